#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "palettes/palette_drawing.h"
#include "platform/okt_memory.h"
#include "raster/pixel_map_view.h"
#include "tests/palettes/test_font.h"
#include "toolkit/mb_chars.h"

namespace palette_text_test {
namespace {

using test_font::TestFont;

constexpr int32_t kPx = kFixedOne;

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

class PaletteText : public testing::Test {
  protected:
    void SetUp() override
    {
        saved_japanese_ = g_isJapanese;
        g_isJapanese = 0;
        g_interface_font = &font_;
    }
    void TearDown() override
    {
        g_interface_font = nullptr;
        g_isJapanese = saved_japanese_;
    }
    // Draws at `size` from pen (3, 12) and answers the pen after.
    FixedPoint draw(const char* text, int32_t size, bool vertical = false,
                    FixedPoint pen = {3 * kPx, 12 * kPx})
    {
        PixelMapView view;
        draw_palette_text(view, &font_, text, size, &pen, 0x123456, 0x15000, 2, vertical);
        return pen;
    }
    // Where each character was drawn, in 16.16 pixels.
    std::vector<int32_t> drawn_x() const
    {
        std::vector<int32_t> out;
        for (const TestFont::Drawn& d : font_.drawn)
            out.push_back(d.x);
        return out;
    }

    TestFont font_;
    int8_t saved_japanese_ = -1;
};

struct MeasureCase {
    const char* text;
    int32_t advance; // at 10 points
};

TEST_F(PaletteText, MeasuringKernsOnlyAfterCharactersFrom32Up)
{
    const MeasureCase cases[] = {
        {"AV", 0x8C000},  // 5 + 5 - 1.25
        {" V", 0x8C000},  // a space kerns
        {"\tV", 0xA0000}, // a tab is measured as a character, and never kerns
        {"\nV", 0xA0000}, // nor a line end
        {"\rV", 0xA0000}, {"\x1FV", 0xA0000}, {"Vi", 0x78000}, // no kerning before the first character
        {"", 0},
    };
    for (const MeasureCase& c : cases)
        EXPECT_EQ(measure_palette_text(&font_, counted(c.text).data(), 10 * kPx), c.advance) << c.text;
    EXPECT_EQ(measure_palette_text(nullptr, counted("AV").data(), 10 * kPx), 0);
    EXPECT_EQ(measure_palette_text(&font_, counted("AV").data(), 12 * kPx), 0xA8000); // 6 + 6 - 1.5
}

TEST_F(PaletteText, WidthsAreRoundedToThePixel)
{
    EXPECT_EQ(palette_text_width(counted("AV").data()), 9); // 8.75
    EXPECT_EQ(palette_text_width(counted("i").data()), 3);  // 2.5 rounds up
    EXPECT_EQ(palette_text_width(counted("Ai").data()), 8); // 7.5
    g_interface_font = nullptr;
    EXPECT_EQ(palette_text_width(counted("AV").data()), 0);
}

struct ShortenCase {
    const char* text;
    int16_t width;
    bool shortened;
    const char* result;
};

TEST_F(PaletteText, ShorteningCutsAtTheEndAndKeepsOneCharacter)
{
    // "AAAA" is 20 pixels; "..." is 7.5, so 8.
    const ShortenCase cases[] = {
        {"AAAA", 20, false, "AAAA"}, // exactly as wide: unchanged
        {"AAAA", 30, false, "AAAA"},
        {"AAAA", 19, true, "AA..."},    // 19 - 8 = 11 holds "AA" (10), not "AAA" (15)
        {"AAAAAA", 23, true, "AAA..."}, // 23 - 8 = 15 holds "AAA" exactly
        {"AAAA", 1, true, "A..."},      // never fewer than one character
        {"AAAA", -5, true, "A..."},
        {"W", 4, true, "W..."},
    };
    for (const ShortenCase& c : cases) {
        std::vector<uint8_t> text = counted(c.text);
        EXPECT_EQ(shorten_palette_text(text.data(), c.width), c.shortened) << c.text << " in " << c.width;
        EXPECT_EQ(text_of(text), c.result) << c.text << " in " << c.width;
    }
}

TEST_F(PaletteText, ShorteningALongTextLeavesRoomForTheEllipsis)
{
    // 255 "W" are 1275 pixels; at 1274, 253 of them (1265) would fit beside
    // the ellipsis, but 253 + 3 bytes do not fit a counted string.
    std::vector<uint8_t> text = counted(std::string(255, 'W'));
    EXPECT_TRUE(shorten_palette_text(text.data(), 1274));
    EXPECT_EQ(text[0], 255);
    EXPECT_EQ(text_of(text), std::string(252, 'W') + "...");
}

TEST_F(PaletteText, OnAJapaneseSystemADoubleByteCharacterGoesWhole)
{
    g_isJapanese = 1;
    // "A" (5) and three double-byte characters (10 each); the ellipsis 0x81 0x63 is 10.
    const std::string text = std::string("A") + "\x82\xA0" + "\x82\xA2" + "\x82\xA4";
    struct Case {
        int16_t width;
        std::string result;
    };
    const Case cases[] = {
        {35, text},                // fits: unchanged
        {34, "A\x82\xA0\x81\x63"}, // 34 - 10 = 24: "A" and one character (15)
        {25, "A\x82\xA0\x81\x63"}, // 15 in 15
        {24, "A\x81\x63"},         // 14: only the "A"
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> b = counted(text);
        shorten_palette_text(b.data(), c.width);
        EXPECT_EQ(text_of(b), c.result) << c.width;
    }
}

struct PathCase {
    int32_t size, pen_y;
    bool vertical, fast;
};

TEST_F(PaletteText, WholeSizesBelow20OnWholeBaselinesUseTheCachedGlyphs)
{
    const PathCase cases[] = {
        {19 * kPx, 5 * kPx, false, true},
        {10 * kPx, 0, false, true},
        {20 * kPx, 5 * kPx, false, false},
        {10 * kPx + kPx / 2, 5 * kPx, false, false},
        {10 * kPx, 5 * kPx + kPx / 2, false, false},
        {10 * kPx, 5 * kPx, true, false},
    };
    for (const PathCase& c : cases) {
        EXPECT_EQ(palette_text_fast_path(c.size, FixedPoint{0, c.pen_y}, c.vertical), c.fast)
            << c.size << " at " << c.pen_y;
        TestFont font;
        PixelMapView view;
        FixedPoint pen{0, c.pen_y};
        draw_palette_text(view, &font, "A", c.size, &pen, 0, 0x10000, 0, c.vertical);
        EXPECT_EQ(font.drawn.size(), c.fast ? 1u : 0u);
        EXPECT_EQ(font.outlines().size(), c.fast ? 0u : 1u);
    }
}

struct TabCase {
    const char* text;
    int32_t size;
    std::vector<int32_t> x; // where each drawn character starts, pixels from the start
    int32_t end;            // the pen after, pixels from the start
};

TEST_F(PaletteText, TabsGoToTheNextStopAndLineEndsStayPut)
{
    // Tab stops every 2.5 x the size: 25 pixels at 10 points, 22.5 rounded to 23 at 9.
    const int32_t a = 5 * kPx / 1;
    const TabCase cases[] = {
        {"\tA", 10 * kPx, {25 * kPx}, 30 * kPx}, // one tab width from the start
        {"AAAAi\tA", 10 * kPx, {0, a, 2 * a, 3 * a, 4 * a, 25 * kPx}, 30 * kPx}, // just before a stop: to it
        {"AAAAA\tA", 10 * kPx, {0, a, 2 * a, 3 * a, 4 * a, 50 * kPx}, 55 * kPx}, // on a stop: to the next
        {"\tV", 10 * kPx, {25 * kPx}, 30 * kPx},                                 // no kerning after a tab
        {"AV", 10 * kPx, {0, 5 * kPx - 0x14000}, 10 * kPx - 0x14000},            // kerning otherwise
        {"A\nV", 10 * kPx, {0, 5 * kPx}, 10 * kPx}, // line ends neither move nor kern
        {"A\r\rB", 10 * kPx, {0, 5 * kPx}, 10 * kPx},
        {"\tA", 9 * kPx, {23 * kPx}, 23 * kPx + 0x48000},
    };
    for (const TabCase& c : cases) {
        font_.drawn.clear();
        const FixedPoint end = draw(c.text, c.size);
        std::vector<int32_t> x;
        for (int32_t v : drawn_x())
            x.push_back(v - 3 * kPx);
        EXPECT_EQ(x, c.x) << c.text;
        EXPECT_EQ(end.x - 3 * kPx, c.end) << c.text;
        EXPECT_EQ(end.y, 12 * kPx) << c.text;
    }
}

TEST_F(PaletteText, TheCachedPathPassesTheColourCoverageAndMode)
{
    draw("Ab", 10 * kPx);
    ASSERT_EQ(font_.drawn.size(), 2u);
    for (const TestFont::Drawn& d : font_.drawn) {
        EXPECT_EQ(d.size, 10 * kPx);
        EXPECT_EQ(d.y, 12 * kPx);
        EXPECT_EQ(d.color, 0x123456u);
        EXPECT_EQ(d.coverage, 0x15000);
        EXPECT_EQ(d.mode, 2);
    }
    EXPECT_EQ(font_.drawn[1].character, 'b');
}

TEST_F(PaletteText, TheOutlinePathFillsEachGlyphButSpacesAndAdvancesByTheGlyph)
{
    // At 20 points 'A' advances (10, 1.25) pixels.
    FixedPoint end = draw("A A", 20 * kPx);
    EXPECT_EQ(font_.outlines(), (std::vector<uint16_t>{'A', ' ', 'A'}));
    EXPECT_EQ(font_.outline_colors, (std::vector<uint32_t>{0x123456, test_font::kUnfilled, 0x123456}));
    EXPECT_EQ(end.x, 3 * kPx + 30 * kPx);
    EXPECT_EQ(end.y, 12 * kPx + 3 * 0x14000);
    // Vertical text runs down: the advance goes to y, the rise to -x.
    end = draw("AA", 20 * kPx, true);
    EXPECT_EQ(end.y, 12 * kPx + 20 * kPx);
    EXPECT_EQ(end.x, 3 * kPx - 2 * 0x14000);
}

TEST_F(PaletteText, WithoutAFontNothingIsDrawn)
{
    PixelMapView view;
    FixedPoint pen{kPx, kPx};
    draw_palette_text(view, nullptr, "AV", 10 * kPx, &pen, 0, 0x10000, 0, false);
    EXPECT_EQ(pen, (FixedPoint{kPx, kPx}));
}

TEST_F(PaletteText, BoxTextDrawsInTheInterfaceFontAtTheMapsPlace)
{
    const PixelMapHandle map = pixmap_new(40, 100);
    const OktRect map_rect{100, 50, 140, 150};
    draw_text_in_box(map, map_rect, counted("Ab").data(), 60, 130, 0xFF8000);
    ASSERT_EQ(font_.drawn.size(), 2u);
    const TestFont::Drawn& first = font_.drawn[0];
    EXPECT_EQ(first.x, 10 * kPx);
    EXPECT_EQ(first.y, 30 * kPx);
    EXPECT_EQ(first.size, 10 * kPx);
    EXPECT_EQ(first.color, 0xFF8000u);
    EXPECT_EQ(first.coverage, 0x13000);
    EXPECT_EQ(first.mode, 0);
    OktDisposeHandle(map);
}

} // namespace
} // namespace palette_text_test
