/*
 * Draws and measures counted strings as labels in the current port. Both paths turn the size kind
 * and the main screen's resolution into a text size and set the font before asking for any width,
 * because widths depend on the port's font. Drawing also sets the colour, shortens a copy of the
 * text to fit, and returns the extent of what was really drawn, while measuring returns that of
 * the whole text.
 */
#include "shell/label_drawing.h"

#include <cstring>

#include "platform/okt_colors.h"
#include "platform/okt_fonts.h"
#include "platform/okt_pen.h"
#include "platform/okt_pixmaps.h"

// Both stay 0 until other code sets them; until then a highlighted label is drawn black like any
// other.
int16_t palette_label_font = 0;
uint32_t palette_highlight_color = 0;

namespace {

constexpr int16_t kLabelLargeKind = 1;
constexpr int16_t kLargePoints = 10;
constexpr int16_t kSmallPoints = 8;
// What a pixel map without a resolution stands for.
constexpr int16_t kLabelDefaultResolution = 72;

// a x b / c rounded half away from zero, as the system's MulDiv.
int32_t label_mul_div(int32_t a, int32_t b, int32_t c)
{
    // The product is 64-bit so it cannot overflow. With c = 72, 8 x 96 gives (768 + 36) / 72 = 11,
    // and -768 gives -11. c must be above zero.
    const int64_t product = int64_t(a) * b;
    const int64_t half = c / 2;
    return int32_t(product >= 0 ? (product + half) / c : (product - half) / c);
}

void set_label_font(int16_t size_kind)
{
    OktTextFont(palette_label_font);
    OktTextSize(label_text_size(size_kind, label_screen_resolution()));
}

bool label_text_empty(const uint8_t* text)
{
    return text == nullptr || text[0] == 0;
}

int16_t label_left(const OktRect& rect, int16_t width, int16_t alignment)
{
    switch (alignment) {
    case kLabelAlignRight:
        return int16_t(rect.right - width);
    case kLabelAlignCenter:
        // A width of 20 between 10 and 60 starts at 10 + 30 / 2 = 25.
        return int16_t(rect.left + (rect.right - rect.left - width) / 2);
    default:
        return rect.left;
    }
}

void set_label_color(uint32_t color)
{
    // Multiplying by 257 widens 8 bits to 16 with both ends kept: 0xFF becomes 0xFFFF and 0x80
    // becomes 0x8080.
    const OktRGBColor rgb{uint16_t(((color >> 16) & 0xFF) * 257), uint16_t(((color >> 8) & 0xFF) * 257),
                          uint16_t((color & 0xFF) * 257)};
    OktRGBForeColor(&rgb);
}

} // namespace

int16_t label_text_size(int16_t size_kind, int16_t resolution)
{
    const int16_t points = size_kind == kLabelLargeKind ? kLargePoints : kSmallPoints;
    return int16_t(label_mul_div(points, resolution, 72));
}

int16_t label_screen_resolution()
{
    const OktDevice* screen = OktGetMainDevice();
    // vRes is fixed-point with the whole number in its upper 16 bits.
    if (screen == nullptr || screen->gdPMap == nullptr || (screen->gdPMap->vRes >> 16) <= 0)
        return kLabelDefaultResolution;
    return int16_t(screen->gdPMap->vRes >> 16);
}

LabelExtent draw_label_text(const uint8_t* text, const OktRect& rect, int16_t size_kind, int16_t alignment,
                            bool highlighted)
{
    return draw_label_text_color(text, rect, size_kind, alignment, highlighted ? palette_highlight_color : 0);
}

LabelExtent draw_label_text_color(const uint8_t* text, const OktRect& rect, int16_t size_kind,
                                  int16_t alignment, uint32_t color)
{
    if (label_text_empty(text))
        return {};
    set_label_color(color);
    set_label_font(size_kind);
    uint8_t shown[256];
    // The length byte is at most 255, so the copy always fits; the caller's text is not shortened.
    std::memcpy(shown, text, size_t(text[0]) + 1);
    OktTruncString(int16_t(rect.right - rect.left), shown, kOktTruncEnd);

    OktFontInfo info;
    OktGetFontInfo(&info);
    const LabelExtent extent{int16_t(info.ascent + info.descent), OktStringWidth(shown)};
    // In a rectangle from 20 to 40, ascent 9 and descent 3 give 40 - 4 - 3 = 33, so the text fills
    // 24 to 36.
    const int16_t baseline =
        int16_t(rect.bottom - (rect.bottom - rect.top - extent.height) / 2 - info.descent);
    OktMoveTo(label_left(rect, extent.width, alignment), baseline);
    OktDrawString(shown);
    return extent;
}

LabelExtent measure_label_text(const uint8_t* text, int16_t size_kind)
{
    if (label_text_empty(text))
        return {};
    set_label_font(size_kind);
    OktFontInfo info;
    OktGetFontInfo(&info);
    return {int16_t(info.ascent + info.descent), OktStringWidth(text)};
}

void reset_port_colors()
{
    const OktRGBColor black{0, 0, 0};
    const OktRGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
    OktRGBForeColor(&black);
    OktRGBBackColor(&white);
}
