/*
 * Checks how palette text is measured, shortened and drawn, against advances and kerning asked of
 * the test font itself, so the expected numbers do not depend on the face. Sizes, pens and
 * advances are 16.16 fixed point, while palette_text_width answers whole pixels. Measuring and
 * shortening take a buffer with its length in the first byte; draw_palette_text takes a C string
 * and moves the pen it is given. The width, shortening and box functions use g_interface_font,
 * which the fixture sets and clears along with the Japanese flag.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "palettes/palette_drawing.h"
#include "platform/okt_memory.h"
#include "raster/pixel_map_view.h"
#include "tests/palettes/pixmap_probe.h"
#include "tests/palettes/test_font.h"
#include "toolkit/mb_chars.h"

namespace palette_text_test {
namespace {

using test_font::TestFont;

constexpr int32_t kPx = kFixedOne;

// The buffer always has 256 bytes, the most a length byte can describe, so shortening can write
// its ellipsis in place. The text must not be longer than 255 bytes.
std::vector<uint8_t> counted(const std::string& text)
{
    std::vector<uint8_t> b(256, 0);
    b[0] = uint8_t(text.size());
    std::memcpy(b.data() + 1, text.data(), text.size());
    return b;
}
std::string text_of(const std::vector<uint8_t>& b)
{
    return std::string(reinterpret_cast<const char*>(b.data() + 1), b[0]);
}

// A white 32-bit view of 60 x 200 pixels over a map it owns.
struct Canvas {
    // Declared before the view, so the pixels are there when the constructor sets the view over
    // them and are freed after it.
    probe::Map map{probe::filled(60, 200, 0x00FFFFFF)};
    PixelMapView view;
    Canvas()
    {
        view.Clear();
        view.InitOver(probe::pixels(map.handle), 200 * 4, 200, 60, 32, 32, 4, true, false);
    }
    // Pixels no longer white, and whether one is exactly the colour.
    int inked(uint32_t colour, bool* exact) const
    {
        // exact is only ever turned on, so the caller has to start it at false. The whole 32 bits
        // are compared, so a pixel whose top byte alone changed counts as inked too.
        int n = 0;
        for (int v = 0; v < 60; ++v)
            for (int h = 0; h < 200; ++h) {
                const uint32_t p = probe::at(map.handle, h, v);
                n += p != 0xFFFFFF;
                *exact = *exact || p == colour;
            }
        return n;
    }
};

class PaletteText : public testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_NE(font_.get(), nullptr);
        saved_japanese_ = g_isJapanese;
        g_isJapanese = 0;
        g_interface_font = font_.get();
    }
    // The global borrows font_, which goes away with the fixture, so it is cleared here.
    void TearDown() override
    {
        g_interface_font = nullptr;
        g_isJapanese = saved_japanese_;
    }
    // Draws at `size` from pen (3, 12) and answers the pen after.
    FixedPoint draw(const char* text, int32_t size, bool vertical = false,
                    FixedPoint pen = {3 * kPx, 12 * kPx})
    {
        draw_palette_text(canvas_.view, font_.get(), text, size, &pen, 0x123456, 0x10000, 0, vertical);
        return pen;
    }
    // The font's kerning is for a size of one, so it is multiplied by the size in fixed point.
    int32_t kern(uint16_t a, uint16_t b, int32_t size) const { return OktFixMul(font_.kerning(a, b), size); }

    TestFont font_;
    Canvas canvas_;
    int8_t saved_japanese_ = -1;
};

TEST_F(PaletteText, MeasuringKernsOnlyAfterCharactersFrom32Up)
{
    const int32_t s = 10 * kPx;
    // Without a pair that really kerns, the sums below would hold even if kerning were left out.
    ASSERT_LT(font_.kerning('A', 'V'), 0) << "the face kerns A V";
    struct Case {
        const char* text;
        int32_t advance;
    };
    // The first character of a pair decides: a space is 32 and kerns, 0x1F is the last that does
    // not. In the fifth row the escape ends at 1F, because V is no hex digit; a letter from A to F
    // there would become part of it.
    const Case cases[] = {
        {"AV", font_.at('A', s) + kern('A', 'V', s) + font_.at('V', s)},
        {" V", font_.at(' ', s) + kern(' ', 'V', s) + font_.at('V', s)},
        {"\tV", font_.at('\t', s) + font_.at('V', s)}, // a tab is measured as a character, and never kerns
        {"\nV", font_.at('\n', s) + font_.at('V', s)},
        {"\x1FV", font_.at(0x1F, s) + font_.at('V', s)},
        {"VA", font_.at('V', s) + kern('V', 'A', s) + font_.at('A', s)},
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(measure_palette_text(font_.get(), counted(c.text).data(), s), c.advance) << c.text;
    EXPECT_EQ(measure_palette_text(nullptr, counted("AV").data(), s), 0);
    EXPECT_GT(measure_palette_text(font_.get(), counted("AV").data(), 12 * kPx),
              measure_palette_text(font_.get(), counted("AV").data(), s));
}

TEST_F(PaletteText, WidthsAreRoundedToThePixel)
{
    for (const char* text : {"AV", "i", "Ai", "Layers"}) {
        const int32_t w = measure_palette_text(font_.get(), counted(text).data(), kPaletteTextSize);
        // Adding half a pixel before the shift rounds to the nearest: 12.5 becomes 13 and 12.25
        // becomes 12.
        EXPECT_EQ(palette_text_width(counted(text).data()), int16_t((w + 0x8000) >> 16)) << text;
    }
    g_interface_font = nullptr;
    EXPECT_EQ(palette_text_width(counted("AV").data()), 0);
}

TEST_F(PaletteText, ShorteningCutsAtTheEndAndKeepsOneCharacter)
{
    // The limits are measured with the function that shortening is judged by, so the cases hold
    // for any face.
    const int16_t full = palette_text_width(counted("AAAA").data());
    const int16_t ellipsis = palette_text_width(counted("...").data());
    const int16_t two = palette_text_width(counted("AA").data());
    struct Case {
        int16_t width;
        bool shortened;
        const char* result;
    };
    // With a limit of 1 or -5 the result is wider than asked, and the answer is still true because
    // the text was changed.
    const Case cases[] = {
        {full, false, "AAAA"}, // exactly as wide: unchanged
        {int16_t(full + 10), false, "AAAA"},
        {int16_t(two + ellipsis), true, "AA..."},
        {1, true, "A..."}, // never fewer than one character
        {-5, true, "A..."},
    };
    for (const Case& c : cases) {
        // Shortening works in place, so each case needs a fresh copy.
        std::vector<uint8_t> text = counted("AAAA");
        EXPECT_EQ(shorten_palette_text(text.data(), c.width), c.shortened) << c.width;
        EXPECT_EQ(text_of(text), c.result) << c.width;
    }
}

TEST_F(PaletteText, ShorteningALongTextLeavesRoomForTheEllipsis)
{
    // The length byte is already at its highest value, so the dots have to replace characters;
    // three more bytes would wrap the length to 2.
    std::vector<uint8_t> text = counted(std::string(255, 'W'));
    const int16_t all = palette_text_width(text.data());
    EXPECT_TRUE(shorten_palette_text(text.data(), int16_t(all - 1)));
    EXPECT_LE(text[0], 255);
    EXPECT_EQ(text_of(text).substr(text[0] - 3), "...");
    // The first byte that is no W must be the first dot, so nothing else in the text was
    // disturbed.
    EXPECT_EQ(text_of(text).find_first_not_of('W'), size_t(text[0] - 3));
}

TEST_F(PaletteText, OnAJapaneseSystemADoubleByteCharacterGoesWhole)
{
    // Set before the font is made, because the font takes its mode when it is built.
    g_isJapanese = 1;
    TestFont wide; // made in double-byte mode
    ASSERT_NE(wide.get(), nullptr);
    g_interface_font = wide.get();
    // Seven bytes: one for A, then three characters of two bytes each. The single byte makes the
    // pairs start at odd offsets.
    const std::string text = std::string("A") + "\x82\xA0" + "\x82\xA2" + "\x82\xA4";
    const int16_t whole = palette_text_width(counted(text).data());
    ASSERT_GT(whole, palette_text_width(counted("A").data()));
    for (int16_t width = whole; width > 0; width = int16_t(width - 3)) {
        std::vector<uint8_t> b = counted(text);
        shorten_palette_text(b.data(), width);
        const std::string got = text_of(b);
        if (got == text)
            continue;
        // Whole characters, then the double-byte ellipsis.
        ASSERT_GE(got.size(), 3u) << width;
        EXPECT_EQ(got.substr(got.size() - 2), "\x81\x63") << width;
        // Without the two bytes of the ellipsis and the one of A, an even number must remain. One
        // character kept gives 5 bytes and 5 - 3 = 2; half a character would give 4 and leave 1.
        EXPECT_EQ((got.size() - 2 - 1) % 2, 0u) << width;
    }
}

TEST_F(PaletteText, WholeSizesBelow20OnWholeBaselinesUseTheCachedGlyphs)
{
    struct Case {
        int32_t size, pen_y;
        bool vertical, fast;
    };
    // Each refused row breaks a single condition: size 20 or more, a size with a fraction, a
    // baseline between pixels, vertical text. 19 is the largest whole size that passes.
    const Case cases[] = {
        {19 * kPx, 5 * kPx, false, true},
        {10 * kPx, 0, false, true},
        {20 * kPx, 5 * kPx, false, false},
        {10 * kPx + kPx / 2, 5 * kPx, false, false},
        {10 * kPx, 5 * kPx + kPx / 2, false, false},
        {10 * kPx, 5 * kPx, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(palette_text_fast_path(c.size, FixedPoint{0, c.pen_y}, c.vertical), c.fast)
            << c.size << " at " << c.pen_y;
    // Both paths lay the colour in: at 19 points from the cache, at 24 as an outline.
    for (int32_t size : {19 * kPx, 24 * kPx}) {
        // A fresh canvas for each size, so ink from the cached glyphs cannot pass for ink from the
        // outlines.
        Canvas canvas;
        FixedPoint pen{4 * kPx, 40 * kPx};
        draw_palette_text(canvas.view, font_.get(), "Il", size, &pen, 0x123456, 0x10000, 0, false);
        bool exact = false;
        EXPECT_GT(canvas.inked(0x123456, &exact), 20) << size;
        EXPECT_TRUE(exact) << size;
        // Both paths must move the pen by the same rule, advance plus kerning, or text would jump
        // in width between 19 and 20 points.
        EXPECT_EQ(pen.x, 4 * kPx + font_.at('I', size) + kern('I', 'l', size) + font_.at('l', size)) << size;
    }
    EXPECT_EQ(font_.get()->bitmap_count(), 2) << "one bitmap a glyph, from the cache path only";
}

TEST_F(PaletteText, TabsGoToTheNextStopAndLineEndsStayPut)
{
    // Tab stops every 2.5 x the size: 25 pixels at 10 points, 22.5 rounded to 23 at 9.
    const int32_t s = 10 * kPx;
    struct Case {
        const char* text;
        int32_t size;
        int32_t end; // the pen after, from the start
    };
    // Stops count from where the pen started, not from the edge of the canvas, and a tab that
    // stands on a stop goes on to the next: 25, then 50. Drawing differs from measuring here,
    // which adds tabs and line ends as ordinary characters.
    const Case cases[] = {
        {"\tA", s, 25 * kPx + font_.at('A', s)},
        {"\tV", s, 25 * kPx + font_.at('V', s)},          // no kerning after a tab
        {"A\nV", s, font_.at('A', s) + font_.at('V', s)}, // line ends neither move nor kern
        {"A\r\rB", s, font_.at('A', s) + font_.at('B', s)},
        {"\tA", 9 * kPx, 23 * kPx + font_.at('A', 9 * kPx)},
        {"\t\tA", s, 50 * kPx + font_.at('A', s)},
    };
    for (const Case& c : cases) {
        const FixedPoint end = draw(c.text, c.size);
        EXPECT_EQ(end.x - 3 * kPx, c.end) << c.text;
        EXPECT_EQ(end.y, 12 * kPx) << c.text;
    }
}

TEST_F(PaletteText, TheOutlinePathAdvancesByTheGlyphAndVerticalTextRunsDown)
{
    // 20 is the first whole size that takes the outline path.
    const int32_t s = 20 * kPx;
    FixedPoint end = draw("A A", s);
    // The space takes part in two pairs, A with space and space with A, so both kernings are
    // added.
    EXPECT_EQ(end.x,
              3 * kPx + 2 * font_.at('A', s) + font_.at(' ', s) + kern('A', ' ', s) + kern(' ', 'A', s));
    EXPECT_EQ(end.y, 12 * kPx);
    end = draw("AA", s, true);
    // The advance goes to y; the pair's kerning still moves x.
    EXPECT_EQ(end.y, 12 * kPx + 2 * font_.at('A', s));
    EXPECT_EQ(end.x, 3 * kPx + kern('A', 'A', s));
}

TEST_F(PaletteText, WithoutAFontNothingIsDrawn)
{
    // Neither the pen nor the canvas may change when there is no font.
    FixedPoint pen{kPx, kPx};
    draw_palette_text(canvas_.view, nullptr, "AV", 10 * kPx, &pen, 0, 0x10000, 0, false);
    EXPECT_EQ(pen, (FixedPoint{kPx, kPx}));
    bool exact = false;
    EXPECT_EQ(canvas_.inked(0, &exact), 0);
}

TEST_F(PaletteText, BoxTextDrawsInTheInterfaceFontAtTheMapsPlace)
{
    const probe::Map map(probe::filled(40, 100, 0x00FFFFFF));
    // The map's corner is at h 50, v 100, so the text point h 60, v 130 falls at 60 - 50 = 10 and
    // 130 - 100 = 30 inside the map.
    const OktRect map_rect{100, 50, 140, 150};
    draw_text_in_box(map.handle, map_rect, counted("Ab").data(), 60, 130, 0x000000);
    // The baseline's left end at (10, 30) in the map: ink above it, right of it, none below.
    int above = 0, below = 0, left = 0;
    for (int v = 0; v < 40; ++v)
        for (int h = 0; h < 100; ++h) {
            if (probe::at(map.handle, h, v) == 0xFFFFFF)
                continue;
            // Rows 21 to 30 count as above and rows from 32 down as below; ink in row 31, just
            // under the baseline, counts as neither. The letters of Ab have no descenders.
            above += v < 31 && v > 20 && h >= 10;
            below += v >= 32;
            left += h < 10;
        }
    EXPECT_GT(above, 10);
    EXPECT_EQ(below, 0);
    EXPECT_EQ(left, 0);
}

} // namespace
} // namespace palette_text_test
