#include "platform/okt_fonts.h"

#include "platform/okt_colors.h"
#include "platform/okt_draw_internal.h"
#include "platform/okt_pixmaps_internal.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_screen.h"
#include "platform/plat_fonts.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Framework font numbers, the names OktGetFNum knows them by and the
// fontconfig family each is drawn with. Every number names the same family
// so that text measures the same on every machine that has the project's
// fonts installed.
struct FontEntry {
    int16_t number;
    const char* name;
    const char* family;
    int16_t default_points;
};

constexpr FontEntry kFonts[] = {
    {0, "System", "DejaVu Sans", 12}, // also stands in for unknown numbers
    {1, "Application", "DejaVu Sans", 9},   {3, "Dialog", "DejaVu Sans", 7},
    {4, "Dialog Values", "DejaVu Sans", 9}, {21, "Display", "DejaVu Sans", 14},
};

constexpr int32_t kScreenDpi = 96;
constexpr int32_t kPointsPerInch = 72;

const FontEntry& font_entry(int16_t number)
{
    for (const FontEntry& entry : kFonts) {
        if (entry.number == number)
            return entry;
    }
    return kFonts[0];
}

PlatFontRequest port_font(const OktPort& port)
{
    const FontEntry& entry = font_entry(port.txFont);
    const int32_t points = port.txSize > 0 ? port.txSize : entry.default_points;
    return PlatFontRequest{
        .family = entry.family,
        .bold = (port.txFace & kOktBold) != 0,
        .italic = (port.txFace & kOktItalic) != 0,
        .pixel_size = (points * kScreenDpi + kPointsPerInch / 2) / kPointsPerInch,
    };
}

int16_t measure(const uint8_t* bytes, size_t count)
{
    const int32_t width = plat_text_width(port_font(okt_draw_internal::current_port()), bytes, count);
    return int16_t(std::min<int32_t>(width, std::numeric_limits<int16_t>::max()));
}

int16_t clamp16(int64_t v)
{
    return int16_t(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

constexpr uint8_t kEllipsis = 0x85; // in the system set
constexpr uint8_t kHalfCoverage = 128;

// Where a port's text goes: the part of its 32-bit pixels that drawing may
// touch, the ink colour and how coverage mixes it in.
class TextCanvas {
  public:
    // False when the port has nothing text can be drawn into.
    bool open(OktPort& port);
    // Draws a glyph with its top-left pixel at (x, y), local coordinates.
    void draw(const PlatGlyph& glyph, int32_t x, int32_t y);
    // Marks what was drawn on the screen when the port draws there.
    void note_drawn() const;

  private:
    void blend_span(uint8_t* row, const uint8_t* coverage, int32_t n) const;

    const OktPixMap* map_ = nullptr;
    OktPixelGrid grid_;
    OktRegion area_; // port rectangle, visible and clip regions, pixel map
    uint32_t ink_ = 0;
    bool xor_ = false;
    OktPixelBox drawn_; // union of the glyph boxes drawn
};

bool TextCanvas::open(OktPort& port)
{
    map_ = OktGetPortPixMap(&port);
    if (!okt_pixel_grid(map_, &grid_) || grid_.depth != 32)
        return false;
    OktRegion anywhere;
    OktRectRgn(&anywhere, &kOktWideOpenRect);
    okt_draw_internal::drawable_area(port, anywhere, &area_);
    xor_ = port.txMode == kOktTextXor;
    ink_ = OktColorToPixel32(port.txMode == kOktTextBic ? port.rgbBkColor : port.rgbFgColor);
    return !OktEmptyRgn(&area_);
}

void TextCanvas::draw(const PlatGlyph& glyph, int32_t x, int32_t y)
{
    if (!glyph.coverage)
        return;
    const OktPixelBox glyph_box{x, y, x + glyph.width, y + glyph.rows};
    const OktPixelBox box = okt_box_sect(okt_box_sect(glyph_box, okt_box_of(area_.bounds)), grid_.box);
    if (box.empty())
        return;
    drawn_ = drawn_.empty()
                 ? box
                 : OktPixelBox{std::min(drawn_.left, box.left), std::min(drawn_.top, box.top),
                               std::max(drawn_.right, box.right), std::max(drawn_.bottom, box.bottom)};
    for (int32_t row = box.top; row < box.bottom; ++row) {
        const uint8_t* coverage = glyph.coverage + size_t(row - y) * size_t(glyph.width);
        for (const OktRgnSpan& span : OktRgnRowSpans(&area_, row)) {
            const int32_t left = std::max<int32_t>(span.left, box.left);
            const int32_t right = std::min<int32_t>(span.right, box.right);
            if (left < right)
                blend_span(grid_.row(row) + 4 * (left - grid_.box.left), coverage + (left - x), right - left);
        }
    }
}

void TextCanvas::blend_span(uint8_t* row, const uint8_t* coverage, int32_t n) const
{
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t cover = coverage[i];
        if (cover == 0)
            continue;
        uint32_t pixel;
        std::memcpy(&pixel, row + 4 * i, 4);
        if (xor_) {
            if (cover >= kHalfCoverage)
                pixel ^= kOktColourBits;
        } else {
            uint32_t mixed = pixel & ~kOktColourBits;
            for (int shift : {16, 8, 0})
                mixed |= okt_mix255((pixel >> shift) & 0xFF, (ink_ >> shift) & 0xFF, cover) << shift;
            pixel = mixed;
        }
        std::memcpy(row + 4 * i, &pixel, 4);
    }
}

void TextCanvas::note_drawn() const
{
    if (!drawn_.empty())
        OktScreenNoteDrawn(map_, okt_rect_of(drawn_));
}

// Draws the bytes at the pen and moves the pen by their width.
void draw_bytes(const uint8_t* bytes, size_t count)
{
    OktPort& port = okt_draw_internal::current_port();
    const PlatFontRequest font = port_font(port);
    TextCanvas canvas;
    int64_t pen = port.pnLoc.h;
    if (!canvas.open(port)) {
        port.pnLoc.h = clamp16(pen + plat_text_width(font, bytes, count));
        return;
    }
    const int32_t baseline = port.pnLoc.v;
    for (size_t i = 0; i < count; ++i) {
        PlatGlyph glyph;
        if (!plat_glyph(font, bytes[i], &glyph))
            break; // no font: nothing is drawn and, as measuring says, no width
        canvas.draw(glyph, int32_t(pen) + glyph.left, baseline - glyph.top);
        pen += glyph.advance;
    }
    port.pnLoc.h = clamp16(pen);
    canvas.note_drawn();
}

} // namespace

void OktTextFont(int16_t font)
{
    okt_draw_internal::current_port().txFont = font;
}

void OktTextSize(int16_t size)
{
    okt_draw_internal::current_port().txSize = size;
}

void OktTextFace(uint8_t face)
{
    okt_draw_internal::current_port().txFace = face;
}

void OktGetFNum(const uint8_t* name, int16_t* number)
{
    *number = 0;
    for (const FontEntry& entry : kFonts) {
        if (std::strlen(entry.name) == name[0] && std::memcmp(entry.name, name + 1, name[0]) == 0) {
            *number = entry.number;
            return;
        }
    }
}

int16_t OktStringWidth(const uint8_t* text)
{
    return measure(text + 1, text[0]);
}

int16_t OktCharWidth(int16_t ch)
{
    const uint8_t byte = uint8_t(ch);
    return measure(&byte, 1);
}

int16_t OktTextWidth(const void* text, int16_t first, int16_t count)
{
    if (!text || first < 0 || count <= 0)
        return 0;
    return measure(static_cast<const uint8_t*>(text) + first, size_t(count));
}

void OktGetFontInfo(OktFontInfo* info)
{
    PlatFontMetrics m;
    if (!plat_font_metrics(port_font(okt_draw_internal::current_port()), &m)) {
        *info = OktFontInfo{};
        return;
    }
    *info = OktFontInfo{clamp16(m.ascent), clamp16(m.descent), clamp16(m.max_advance), clamp16(m.leading)};
}

void OktTextMode(int16_t mode)
{
    okt_draw_internal::current_port().txMode = mode;
}

void OktDrawString(const uint8_t* text)
{
    draw_bytes(text + 1, text[0]);
}

void OktDrawText(const void* text, int16_t first, int16_t count)
{
    if (!text || first < 0 || count <= 0)
        return;
    draw_bytes(static_cast<const uint8_t*>(text) + first, size_t(count));
}

void OktDrawChar(int16_t ch)
{
    const uint8_t byte = uint8_t(ch);
    draw_bytes(&byte, 1);
}

bool OktTruncString(int16_t width, uint8_t* text, int16_t /*where: only the end is offered*/)
{
    if (measure(text + 1, text[0]) <= width)
        return false;
    const int32_t ellipsis = measure(&kEllipsis, 1);
    if (ellipsis > width) {
        text[0] = 0;
        return true;
    }
    size_t kept = text[0];
    while (kept > 0 && measure(text + 1, kept) + ellipsis > width)
        --kept;
    text[kept + 1] = kEllipsis;
    text[0] = uint8_t(kept + 1);
    return true;
}
