/*
 * Measures, shortens and draws the text of the palettes, with positions and sizes in 16.16 fixed
 * point. Measuring and drawing prepare the text in the same way and walk it character by
 * character, adding the kerning with the previous character and then the advance. Drawing hands
 * whole, small, horizontal text to the font's own DrawChar and fills the glyph outlines for the
 * rest. Shortening measures again after each character it drops. The box and width helpers use the
 * shared interface font, and while that is null widths are 0 and nothing is drawn.
 */
#include "palettes/palette_drawing.h"

#include <cstring>

#include "platform/okt_fixmath.h"
#include "raster/pixel_map_view.h"
#include "shapes/raster/outline_fill.h"
#include "shapes/raster/scan_converter.h"
#include "shapes/raster/shape_outline.h"
#include "text/glyphs/font_manager.h"
#include "toolkit/fixed_affine.h"
#include "toolkit/mb_chars.h"
#include "toolkit/qz_string.h"

CFont* g_interface_font = nullptr;

namespace {

constexpr uint16_t kTextTab = 9;
constexpr uint16_t kTextLineFeed = 10;
constexpr uint16_t kTextReturn = 13;
constexpr uint16_t kTextSpace = 32;
constexpr int32_t kTextFastPathSizeLimit = 20 * kFixedOne;
// Both ellipses are counted strings with their length in the first byte, so they can be measured
// and appended like any other palette text.
constexpr uint8_t kTextEllipsis[] = {3, '.', '.', '.'};
constexpr uint8_t kTextJapaneseEllipsis[] = {2, 0x81, 0x63};
constexpr size_t kTextCountedMax = 255;

// The text as the palettes draw it: at most 1023 bytes, through the
// transliteration table except on a Japanese system.
void prepare_palette_text(TQZString1023& s)
{
    if (!is_japanese_system())
        s.Transliterate(false);
}

// Calls f(code) for each character of the text.
template <class F> void for_each_palette_char(const TQZString& s, F&& f)
{
    const char* p = s.Text();
    for (uint32_t left = s.ByteLength(); left > 0;) {
        // The walk relies on a size between 1 and the bytes left: 0 would loop forever, and a
        // larger one would wrap the unsigned count.
        const uint32_t n = mb_char_size(p, left);
        // The cast through uint8_t keeps a byte above 127 from being sign-extended where char is
        // signed: 0xE9 must stay 0x00E9 and not become 0xFFE9.
        f(n == 2 ? mb_char_value(p) : uint16_t(uint8_t(*p)));
        p += n;
        left -= n;
    }
}

// The pair's kerning at `size`, unless the previous character is a control.
int32_t kerning_after(CFont* font, uint16_t previous, uint16_t current, int32_t size)
{
    // Callers start with previous at 0, so the first character gets no kerning, nor does one that
    // follows a tab or a line end.
    return previous >= kTextSpace ? OktFixMul(font->GetKerning(previous, current), size) : 0;
}

// The next tab stop strictly right of the pen, counted from `start`.
int32_t next_tab_stop(int32_t start, int32_t pen, int32_t tab)
{
    if (tab <= 0)
        return pen;
    // The difference is taken in 64 bits so that it cannot overflow. Division rounds towards zero,
    // so a pen left of the start needs the step down below. With a tab of 25, a pen 25 past the
    // start moves on to 50, and one 5 before the start moves to the start itself.
    int64_t n = (int64_t(pen) - start) / tab;
    if (int64_t(pen) - start < n * tab)
        --n;
    return int32_t(start + tab * (n + 1));
}

// The shared converter, made here when the palettes draw before start-up
// made it (null when memory is short).
CScanConverter* glyph_scan_converter()
{
    (void)make_shared_scan_converter();
    return g_scan_converter;
}

// The character's horizontal advance per em, 16.16.
int32_t glyph_advance(CFont* font, uint16_t c)
{
    int32_t ox = 0, oy = 0, ax = 0, ay = 0;
    font->GetGlyphMetrics(c, &ox, &oy, &ax, &ay);
    return ax;
}

// Draws one character from its outline and moves the pen by its advance. Without a shape nothing
// is drawn and the pen stays. A space skips the filling but still moves the pen.
void draw_outline_char(PixelMapView& view, CFont* font, uint16_t c, int32_t size, FixedPoint* pen,
                       uint32_t color, int32_t coverage_factor, int16_t mode, bool vertical)
{
    CQueue* contours = font->GetGlyphShape(c);
    if (contours == nullptr)
        return;
    if (c != kTextSpace) {
        FixedAffine transform;
        // Vertical text is turned by a quarter: the glyph's x axis runs along y. The pen step at
        // the end follows the same turn, so the advance goes to y and the cross advance is taken
        // from x.
        if (vertical)
            transform.Set(0, size, -size, 0, pen->x, pen->y);
        else
            transform.Set(size, 0, 0, size, pen->x, pen->y);
        const IntRect clip{0, 0, view.width, view.height};
        // The queue is a ring whose head is no contour, so the walk starts after the head and ends
        // on reaching it again.
        for (CQueue* q = contours->next; q != contours; q = q->next) {
            auto* contour = static_cast<CShape*>(q);
            contour->fill_color = color;
            contour->fill_opacity = coverage_factor;
            fill_glyph_outline(glyph_scan_converter(), contour, mode, transform, view, clip);
        }
    }
    // Balances GetGlyphShape, and comes after the last use of the contours because they belong to
    // the font.
    font->ReleaseGlyph(c);
    int32_t ox = 0, oy = 0, ax = 0, ay = 0;
    font->GetGlyphMetrics(c, &ox, &oy, &ax, &ay);
    ax = OktFixMul(size, ax);
    ay = OktFixMul(size, ay);
    if (vertical) {
        pen->y += ax;
        pen->x -= ay;
    } else {
        pen->x += ax;
        pen->y += ay;
    }
}

// Nothing is checked here: the two lengths together must not pass 255, and the buffer must hold
// them plus the length byte. The copy comes first because the old length marks where the tail
// goes.
void append_counted_text(uint8_t* text, const uint8_t* tail)
{
    std::memcpy(text + 1 + text[0], tail + 1, tail[0]);
    text[0] = uint8_t(text[0] + tail[0]);
}

// The bytes of the counted text's last character: 2 when its last byte is
// the second byte of a double-byte character.
uint8_t last_char_bytes(const uint8_t* text)
{
    if (text[0] < 2)
        return 1;
    char copy[kTextCountedMax + 1];
    std::memcpy(copy, text + 1, text[0]);
    copy[text[0]] = '\0';
    return mb_byte_type(copy, int16_t(text[0] - 1)) == 1 ? 2 : 1;
}

} // namespace

// The size and the pen's y must be whole and the size below 20; the pen's x may have a fraction.
// Size 12 on a whole line qualifies, while 12.5 and 20 do not.
bool palette_text_fast_path(int32_t size, const FixedPoint& pen, bool vertical)
{
    return (size & 0xFFFF) == 0 && (pen.y & 0xFFFF) == 0 && !vertical && size < kTextFastPathSizeLimit;
}

int32_t measure_palette_text(CFont* font, const uint8_t* text, int32_t size)
{
    if (font == nullptr || text == nullptr)
        return 0;
    TQZString1023 s;
    s.AssignPString(text);
    prepare_palette_text(s);
    int32_t x = 0;
    uint16_t previous = 0;
    for_each_palette_char(s, [&](uint16_t c) {
        x += kerning_after(font, previous, c, size);
        x += OktFixMul(glyph_advance(font, c), size);
        previous = c;
    });
    return x;
}

int16_t palette_text_width(const uint8_t* text)
{
    // Adding 0x8000, half a pixel, rounds to the nearest whole pixel: 30.5 becomes 31 and 30.25
    // becomes 30.
    return int16_t((measure_palette_text(g_interface_font, text, kPaletteTextSize) + 0x8000) >> 16);
}

// Returns true when the text was changed; a text exactly as wide as the limit is left alone. The
// text can grow in bytes, as when one wide letter gets three dots, so the buffer needs space
// beyond the original string.
bool shorten_palette_text(uint8_t* text, int16_t width)
{
    if (text == nullptr || width >= palette_text_width(text))
        return false;
    const uint8_t* ellipsis = is_japanese_system() ? kTextJapaneseEllipsis : kTextEllipsis;
    // Negative when the width cannot even hold the ellipsis. The loop then still stops at one byte
    // or none, and the result is wider than asked.
    const int32_t room = width - palette_text_width(ellipsis);
    // The ellipsis must also fit the counted string's 255 bytes.
    while (text[0] > 1 && (room < palette_text_width(text) || text[0] + ellipsis[0] > kTextCountedMax)) {
        // Takes away a whole character, so a double-byte one is never cut in half.
        text[0] = uint8_t(text[0] - last_char_bytes(text));
    }
    append_counted_text(text, ellipsis);
    return true;
}

void draw_palette_text(PixelMapView& view, CFont* font, const char* text, int32_t size, FixedPoint* pen,
                       uint32_t color, int32_t coverage_factor, int16_t mode, bool vertical)
{
    if (font == nullptr || text == nullptr || pen == nullptr)
        return;
    // Tab stops are two and a half times the size apart, rounded to whole pixels: size 10 gives
    // 25, size 9 gives 22.5 and so 23. The product is taken in 64 bits because size * 5 could
    // overflow.
    const int32_t tab = ((int64_t(size) * 5 / 2 + 0x8000) >> 16) << 16;
    // Decided once, before the pen moves, so that the whole text is drawn in one way.
    const bool fast = palette_text_fast_path(size, *pen, vertical);
    TQZString1023 s(text);
    prepare_palette_text(s);
    const int32_t start_x = pen->x;
    uint16_t previous = 0;
    for_each_palette_char(s, [&](uint16_t c) {
        if (c == kTextTab) {
            pen->x = next_tab_stop(start_x, pen->x, tab);
        } else if (c != kTextLineFeed && c != kTextReturn) {
            pen->x += kerning_after(font, previous, c, size);
            if (fast)
                font->DrawChar(view, c, size, pen, color, coverage_factor, mode, nullptr);
            else
                draw_outline_char(view, font, c, size, pen, color, coverage_factor, mode, vertical);
        }
        // Control characters are remembered too, which is what stops kerning across a tab or a
        // line end.
        previous = c;
    });
}

void draw_text_in_box(PixelMapHandle map, const OktRect& map_rect, const uint8_t* text, int16_t x, int16_t y,
                      uint32_t color)
{
    if (text == nullptr)
        return;
    char line[kTextCountedMax + 1];
    std::memcpy(line, text + 1, text[0]);
    line[text[0]] = '\0';
    PixelMapView view;
    pixmap_view(map, &view);
    if (view.base == nullptr)
        return;
    // The map's own corner is taken off, so x and y are in the same coordinates as map_rect. Both
    // come out as whole pixels, which meets the fast path's condition on y.
    FixedPoint pen{(x - map_rect.left) * kFixedOne, (y - map_rect.top) * kFixedOne};
    draw_palette_text(view, g_interface_font, line, kPaletteTextSize, &pen, color, kBoxTextCoverage, 0,
                      false);
}
