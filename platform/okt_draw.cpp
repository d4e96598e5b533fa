// platform/okt_draw.cpp: drawing a pixel set into a port's pixel map.
#include "platform/okt_draw_internal.h"

#include <algorithm>
#include <array>

#include "platform/okt_colors.h"
#include "platform/okt_geometry.h"
#include "platform/okt_screen.h"

namespace {

constexpr uint32_t kColourBits = 0x00FFFFFF;

// The value each of the 8 pattern phases of a row stands for: a colour
// (copy, minimum) or an inversion mask (exclusive-or).
using RowValues = std::array<uint32_t, 8>;

// One rule per pen mode: how a pixel combines with its phase's value. The
// top byte of the pixel is the caller's and is kept.
struct CopyRule {
    static uint32_t pixel(uint32_t dst, uint32_t value) { return (dst & ~kColourBits) | value; }
};
struct XorRule {
    static uint32_t pixel(uint32_t dst, uint32_t value) { return dst ^ value; }
};
struct MinRule {
    static uint32_t pixel(uint32_t dst, uint32_t value)
    {
        const uint32_t r = std::min(dst & 0xFF0000, value & 0xFF0000);
        const uint32_t g = std::min(dst & 0xFF00, value & 0xFF00);
        const uint32_t b = std::min(dst & 0xFF, value & 0xFF);
        return (dst & ~kColourBits) | r | g | b;
    }
};

// `count` pixels from `row`, the first at pattern phase `phase`.
template <class Rule> void span_as(uint32_t* row, int32_t count, const RowValues& values, int32_t phase)
{
    for (int32_t x = 0; x < count; ++x)
        row[x] = Rule::pixel(row[x], values[size_t((phase + x) & 7)]);
}

using SpanFn = void (*)(uint32_t*, int32_t, const RowValues&, int32_t);

// What a mode does: its span rule, and what a pattern bit of 1 and of 0
// stand for.
struct ModeRule {
    SpanFn span;
    uint32_t one, zero;
};

ModeRule mode_rule(int16_t mode, uint32_t fore, uint32_t back)
{
    switch (mode) {
    case kOktPatXor:
        return {&span_as<XorRule>, kColourBits, 0};
    case kOktNotPatXor:
        return {&span_as<XorRule>, 0, kColourBits};
    case kOktAdMin:
        return {&span_as<MinRule>, fore, back};
    default:
        return {&span_as<CopyRule>, fore, back};
    }
}

// The values of one pattern row for each phase.
RowValues row_values(uint8_t bits, uint32_t one, uint32_t zero)
{
    RowValues values;
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = (bits >> (7 - i)) & 1 ? one : zero;
    return values;
}

bool draws_32_bit(const OktPixMap* map)
{
    return map && map->baseAddr && map->pixelSize == 32 && (map->rowBytes & kOktRowBytesMask) >= 4;
}

// The map's bounds, no wider than its rows: bounds wider than the row bytes
// describe would write one row's pixels into the next.
OktRect pixel_extent(const OktPixMap& map)
{
    OktRect r = map.bounds;
    const int32_t rowPixels = (map.rowBytes & kOktRowBytesMask) / 4;
    if (r.right - r.left > rowPixels)
        r.right = int16_t(r.left + rowPixels);
    return r;
}

void sect_optional(OktRegion* area, const OktRegion* rgn)
{
    if (rgn)
        OktSectRgn(area, rgn, area);
}

void add_poly_point(OktPolygon& poly, OktPoint pt)
{
    OktRect& box = poly.polyBBox;
    if (poly.polyPoints.empty())
        box = OktRect{pt.v, pt.h, pt.v, pt.h};
    box = OktRect{std::min(box.top, pt.v), std::min(box.left, pt.h), std::max(box.bottom, pt.v),
                  std::max(box.right, pt.h)};
    poly.polyPoints.push_back(pt);
}

} // namespace

namespace okt_draw_internal {

OktPort& current_port()
{
    OktPort* port = nullptr;
    OktGetPort(&port);
    return *port;
}

bool pen_shown(const OktPort& port)
{
    return port.pnVis >= 0;
}

void drawable_area(OktPort& port, const OktRegion& limit, OktRegion* area)
{
    const OktPixMap* map = OktGetPortPixMap(&port);
    OktRect box{}, extent{};
    if (draws_32_bit(map))
        extent = pixel_extent(*map);
    if (!OktSectRect(&extent, &port.portRect, &box)) {
        OktSetEmptyRgn(area);
        return;
    }
    OktRectRgn(area, &box);
    OktSectRgn(area, &limit, area);
    sect_optional(area, port.visRgn);
    sect_optional(area, port.clipRgn);
}

void draw_region(OktPort& port, const OktRegion& shape, const Ink& ink)
{
    OktRegion area;
    drawable_area(port, shape, &area);
    if (OktEmptyRgn(&area))
        return;
    const OktPixMap* map = OktGetPortPixMap(&port);
    const ModeRule rule =
        mode_rule(ink.mode, OktColorToPixel32(port.rgbFgColor), OktColorToPixel32(port.rgbBkColor));
    auto* base = static_cast<uint8_t*>(map->baseAddr);
    const size_t rowBytes = size_t(map->rowBytes & kOktRowBytesMask);
    for (const OktRgnBand& band : area.bands) {
        for (int32_t y = band.top; y < band.bottom; ++y) {
            const int32_t mapRow = y - map->bounds.top;
            auto* row = reinterpret_cast<uint32_t*>(base + size_t(mapRow) * rowBytes);
            const RowValues values = row_values(ink.pat.pat[mapRow & 7], rule.one, rule.zero);
            for (const OktRgnSpan& span : area.spans_of(band)) {
                const int32_t x = span.left - map->bounds.left;
                rule.span(row + x, span.right - span.left, values, x & 7);
            }
        }
    }
    OktScreenNoteDrawn(map, area.bounds);
}

void record_shape(OktPort& port, const OktRegion& shape)
{
    if (port.rgnSave)
        OktXorRgn(&port.rgnSave->shapes, &shape, &port.rgnSave->shapes);
}

void record_line(OktPort& port, OktPoint a, OktPoint b)
{
    if (port.rgnSave)
        port.rgnSave->edges.push_back(OktRasterEdge{a, b});
    if (OktPolygon* poly = port.polySave) {
        if (poly->polyPoints.empty())
            add_poly_point(*poly, a);
        add_poly_point(*poly, b);
    }
}

} // namespace okt_draw_internal
