// platform/okt_draw.cpp: drawing a pixel set into a port's pixel map.
#include "platform/okt_draw_batch.h"
#include "platform/okt_draw_internal.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <new>

#include "platform/okt_colors.h"
#include "platform/okt_geometry.h"
#include "platform/okt_screen.h"

namespace {

// Paints sets of pixels into a port's 32-bit pixel map, clipped to the map, the port rectangle and
// the visible and clip regions. Mode, pattern and colours are first reduced to a ModeRule and
// eight values for a row, so the pixel loops need no branch on the mode. Whole regions go through
// draw_region; one-pixel lines and plain rectangles can go row by row through RowPainter while an
// OktDrawBatch is open. Both routes then share the batch's clip area and gather their bounds in
// it, and closing it reports them to the screen once. The record functions paint nothing and only
// collect outlines.
constexpr uint32_t kColourBits = 0x00FFFFFF;

// The value each of the 8 pattern phases of a row stands for: a colour
// (copy, minimum) or an inversion mask (exclusive-or).
using RowValues = std::array<uint32_t, 8>;

// One rule per pen mode: how a pixel combines with its phase's value. The
// top byte of the pixel is the caller's and is kept.
struct CopyRule {
    // The value is or-ed in unmasked, so its top byte must be clear or the caller's byte would
    // change.
    static uint32_t pixel(uint32_t dst, uint32_t value) { return (dst & ~kColourBits) | value; }
};
// A mask of kColourBits inverts the colour and a mask of 0 leaves the pixel alone; drawing the
// same thing twice restores what was there.
struct XorRule {
    static uint32_t pixel(uint32_t dst, uint32_t value) { return dst ^ value; }
};
struct MinRule {
    static uint32_t pixel(uint32_t dst, uint32_t value)
    {
        // The channels are compared in place, without shifting: 0x102030 with 0x201040 gives
        // 0x101030.
        const uint32_t r = std::min(dst & 0xFF0000, value & 0xFF0000);
        const uint32_t g = std::min(dst & 0xFF00, value & 0xFF00);
        const uint32_t b = std::min(dst & 0xFF, value & 0xFF);
        return (dst & ~kColourBits) | r | g | b;
    }
};

// `count` pixels from `row`, the first at pattern phase `phase`.
template <class Rule> void span_as(uint32_t* row, int32_t count, const RowValues& values, int32_t phase)
{
    // The phase wraps after 7: four pixels from phase 6 take values 6, 7, 0 and 1.
    for (int32_t x = 0; x < count; ++x)
        row[x] = Rule::pixel(row[x], values[size_t((phase + x) & 7)]);
}

// `count` pixels from `row` with one value: a pattern row whose bits are all alike.
template <class Rule> void fill_as(uint32_t* row, int32_t count, uint32_t value)
{
    for (int32_t x = 0; x < count; ++x)
        row[x] = Rule::pixel(row[x], value);
}

using SpanFn = void (*)(uint32_t*, int32_t, const RowValues&, int32_t);
using FillFn = void (*)(uint32_t*, int32_t, uint32_t);

// What a mode does: its span rule, and what a pattern bit of 1 and of 0
// stand for.
struct ModeRule {
    SpanFn span;
    FillFn fill;
    uint32_t one, zero;
};

// Binds both loops to one rule at compile time, so the mode is looked up once per drawing and not
// per pixel.
template <class Rule> constexpr ModeRule rule_of(uint32_t one, uint32_t zero)
{
    return {&span_as<Rule>, &fill_as<Rule>, one, zero};
}

// The exclusive-or modes ignore fore and back: a pattern bit selects inversion or no change, and
// kOktNotPatXor swaps the two.
ModeRule mode_rule(int16_t mode, uint32_t fore, uint32_t back)
{
    switch (mode) {
    case kOktPatXor:
        return rule_of<XorRule>(kColourBits, 0);
    case kOktNotPatXor:
        return rule_of<XorRule>(0, kColourBits);
    case kOktAdMin:
        return rule_of<MinRule>(fore, back);
    default:
        return rule_of<CopyRule>(fore, back);
    }
}

// The values of one pattern row for each phase.
RowValues row_values(uint8_t bits, uint32_t one, uint32_t zero)
{
    RowValues values;
    // The high bit is the leftmost pixel: bits of 0xA0 give `one` at phases 0 and 2 and `zero`
    // elsewhere.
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
    // For example, 42 row bytes hold 10 whole pixels, so bounds running from 5 to 20 are cut to
    // end at 15.
    const int32_t rowPixels = (map.rowBytes & kOktRowBytesMask) / 4;
    if (r.right - r.left > rowPixels)
        r.right = int16_t(r.left + rowPixels);
    return r;
}

// A null region sets no limit and leaves the area as it is.
void sect_optional(OktRegion* area, const OktRegion* rgn)
{
    if (rgn)
        OktSectRgn(area, rgn, area);
}

void add_poly_point(OktPolygon& poly, OktPoint pt)
{
    OktRect& box = poly.polyBBox;
    // The first point replaces whatever box was there; widening the old box would keep its corners
    // in. The box runs through the points themselves: (v 2, h 3) and (v 2, h 9) give top and
    // bottom both 2.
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

void port_area(OktPort& port, OktRegion* area)
{
    const OktPixMap* map = OktGetPortPixMap(&port);
    OktRect box{}, extent{};
    // An unusable map leaves the extent empty, so the area comes out empty and callers that test
    // it never reach the map's pixels.
    if (draws_32_bit(map))
        extent = pixel_extent(*map);
    if (!OktSectRect(&extent, &port.portRect, &box)) {
        OktSetEmptyRgn(area);
        return;
    }
    OktRectRgn(area, &box);
    sect_optional(area, port.visRgn);
    sect_optional(area, port.clipRgn);
}

void drawable_area(OktPort& port, const OktRegion& limit, OktRegion* area)
{
    port_area(port, area);
    OktSectRgn(area, &limit, area);
}

void draw_region(OktPort& port, const OktRegion& shape, const Ink& ink)
{
    OktRegion area;
    const OktRegion* drawn = &area;
    DrawBatch* batch = batch_of(port);
    // Without a batch the clip is worked out afresh. With one, a shape inside a rectangular area
    // needs no clipping and is drawn as it stands, without building a region; other shapes are cut
    // to the batch's area.
    if (batch == nullptr)
        drawable_area(port, shape, &area);
    else if (batch->whole_rect && rect_within(shape.bounds, batch->area.bounds))
        drawn = &shape;
    else
        OktSectRgn(&shape, &batch->area, &area);
    // This test must come before the map is used: an empty area is also the result for a port with
    // no map or no 32-bit pixels.
    if (OktEmptyRgn(drawn))
        return;
    const OktPixMap* map = OktGetPortPixMap(&port);
    const ModeRule rule =
        mode_rule(ink.mode, OktColorToPixel32(port.rgbFgColor), OktColorToPixel32(port.rgbBkColor));
    auto* base = static_cast<uint8_t*>(map->baseAddr);
    const size_t rowBytes = size_t(map->rowBytes & kOktRowBytesMask);
    for (const OktRgnBand& band : drawn->bands) {
        for (int32_t y = band.top; y < band.bottom; ++y) {
            // Pattern rows and phases count from the map's corner, not the shape's, so
            // neighbouring shapes join without a seam. With bounds.top at -20, y = -11 is map row
            // 9 and uses pattern row 1.
            const int32_t mapRow = y - map->bounds.top;
            auto* row = reinterpret_cast<uint32_t*>(base + size_t(mapRow) * rowBytes);
            const RowValues values = row_values(ink.pat.pat[mapRow & 7], rule.one, rule.zero);
            for (const OktRgnSpan& span : drawn->spans_of(band)) {
                const int32_t x = span.left - map->bounds.left;
                rule.span(row + x, span.right - span.left, values, x & 7);
            }
        }
    }
    if (batch != nullptr)
        batch->note(drawn->bounds);
    else
        OktScreenNoteDrawn(map, drawn->bounds);
}

// ---- batches

namespace {

// At most one batch is open at a time. This pointer does not own it; the OktDrawBatch that opened
// it does.
DrawBatch* g_open_batch = nullptr;

bool same_color(const OktRGBColor& a, const OktRGBColor& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// The mode's rule for the port's colours, their pixels kept while they stay.
ModeRule batch_rule(DrawBatch& batch, int16_t mode)
{
    const OktPort& port = *batch.port;
    // Colours may change while the batch is open, so they are compared at each use. colors_known
    // covers the first use, when a black port would match the zeroed fields though no pixel had
    // been worked out.
    if (!batch.colors_known || !same_color(batch.fore, port.rgbFgColor) ||
        !same_color(batch.back, port.rgbBkColor)) {
        batch.fore = port.rgbFgColor;
        batch.back = port.rgbBkColor;
        batch.fore_pixel = OktColorToPixel32(port.rgbFgColor);
        batch.back_pixel = OktColorToPixel32(port.rgbBkColor);
        batch.colors_known = true;
    }
    return mode_rule(mode, batch.fore_pixel, batch.back_pixel);
}

// Paints the rows of one ink into the batch's port, each row run clipped to
// the batch's area.
class RowPainter {
  public:
    // The colours are read here once, and the ink is kept by reference, so it must outlive the
    // painter.
    RowPainter(DrawBatch& batch, const Ink& ink)
        : batch_(batch), map_(*batch.map), ink_(ink), rule_(batch_rule(batch, ink.mode)),
          base_(static_cast<uint8_t*>(map_.baseAddr)), row_bytes_(size_t(map_.rowBytes & kOktRowBytesMask))
    {
    }
    ~RowPainter()
    {
        // Reports one box for everything painted. If nothing was, bottom_ is still below top_ and
        // nothing is noted. The painted pixels lie inside the batch's area, so the casts to 16
        // bits lose nothing.
        if (bottom_ > top_)
            batch_.note(OktRect{int16_t(top_), int16_t(left_), int16_t(bottom_), int16_t(right_)});
    }
    RowPainter(const RowPainter&) = delete;
    RowPainter& operator=(const RowPainter&) = delete;

    // Rows [top, bottom), pixels [left, right).
    void rows(int32_t top, int32_t bottom, int32_t left, int32_t right)
    {
        for (int32_t y = top; y < bottom; ++y)
            row(y, left, right);
    }
    void row(int32_t y, int32_t left, int32_t right)
    {
        if (left >= right)
            return;
        const OktRect& box = batch_.area.bounds;
        if (batch_.whole_rect) {
            if (y < box.top || y >= box.bottom)
                return;
            paint(y, std::max<int32_t>(left, box.left), std::min<int32_t>(right, box.right));
            return;
        }
        for (const OktRgnSpan& span : OktRgnRowSpans(&batch_.area, y))
            paint(y, std::max<int32_t>(left, span.left), std::min<int32_t>(right, span.right));
    }

  private:
    void paint(int32_t y, int32_t left, int32_t right)
    {
        // Clipping can leave a reversed run: 10 to 20 against a span of 30 to 40 arrives as 30 to
        // 20 and is dropped here.
        if (left >= right)
            return;
        const int32_t mapRow = y - map_.bounds.top;
        auto* pixels = reinterpret_cast<uint32_t*>(base_ + size_t(mapRow) * row_bytes_);
        const int32_t x = left - map_.bounds.left;
        const uint8_t bits = ink_.pat.pat[mapRow & 7];
        // A row of equal bits needs neither the eight values nor a phase.
        if (bits == 0xFF || bits == 0)
            rule_.fill(pixels + x, right - left, bits != 0 ? rule_.one : rule_.zero);
        else
            rule_.span(pixels + x, right - left, row_values(bits, rule_.one, rule_.zero), x & 7);
        top_ = std::min(top_, y);
        bottom_ = std::max(bottom_, y + 1);
        left_ = std::min(left_, left);
        right_ = std::max(right_, right);
    }

    DrawBatch& batch_;
    const OktPixMap& map_;
    const Ink& ink_;
    const ModeRule rule_;
    uint8_t* base_;
    size_t row_bytes_;
    // The box starts inside out, so the first run painted sets all four sides.
    int32_t top_ = INT32_MAX, left_ = INT32_MAX, bottom_ = INT32_MIN, right_ = INT32_MIN;
};

// Rounds down where the built-in division rounds towards zero: -5 by 4 gives -2, not -1. The
// divisor must be positive.
int64_t floor_div(int64_t n, int64_t d)
{
    const int64_t q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
}

} // namespace

DrawBatch* batch_of(const OktPort& port)
{
    return g_open_batch != nullptr && g_open_batch->port == &port ? g_open_batch : nullptr;
}

bool rect_within(const OktRect& inner, const OktRect& outer)
{
    if (inner.bottom <= inner.top || inner.right <= inner.left)
        return true;
    return inner.top >= outer.top && inner.left >= outer.left && inner.bottom <= outer.bottom &&
           inner.right <= outer.right;
}

void batch_line(DrawBatch& batch, OktPoint a, OktPoint b, const Ink& ink)
{
    // The rounding of OktRasterLine: the minor coordinate to nearest, half up,
    // along the major axis walked from its lower end.
    const bool x_major = std::abs(b.h - a.h) >= std::abs(b.v - a.v);
    // Walking from the lower end keeps `major` at zero or above, as floor_div needs, and makes a
    // line paint the same pixels whichever end it is given first.
    if (x_major ? a.h > b.h : a.v > b.v)
        std::swap(a, b);
    const int32_t major = x_major ? b.h - a.h : b.v - a.v;
    const int32_t minor = x_major ? b.v - a.v : b.h - a.h;
    // Gives floor(i * minor / major + 1/2) in whole numbers. With major 4, a minor of 2 gives
    // offsets 0, 1, 1, 2, 2 and a minor of -2 gives 0, 0, -1, -1, -2. The product can pass 32
    // bits, hence int64_t; a single point has major 0 and must not divide.
    const auto step = [&](int32_t i) {
        return major == 0 ? 0 : int32_t(floor_div(2 * int64_t(i) * minor + major, 2 * int64_t(major)));
    };
    RowPainter painter(batch, ink);
    if (!x_major) {
        for (int32_t i = 0; i <= major; ++i)
            painter.row(a.v + i, a.h + step(i), a.h + step(i) + 1);
        return;
    }
    // Each row's pixels follow one another along the line: one run a row.
    int32_t run_y = a.v, run_left = a.h;
    // A run is painted when the row changes. A line from the origin to h 4, v 2 gives row 0 [0,
    // 1), row 1 [1, 3) and row 2 [3, 5).
    for (int32_t i = 1; i <= major; ++i) {
        const int32_t y = a.v + step(i);
        if (y != run_y) {
            painter.row(run_y, run_left, a.h + i);
            run_y = y;
            run_left = a.h + i;
        }
    }
    // The last run has no row change after it, so it is painted here, with the end pixel included.
    // For a single point this is the only painting.
    painter.row(run_y, run_left, a.h + major + 1);
}

void batch_rect(DrawBatch& batch, const OktRect& r, const Ink& ink)
{
    RowPainter painter(batch, ink);
    painter.rows(r.top, r.bottom, r.left, r.right);
}

void batch_frame(DrawBatch& batch, const OktRect& r, OktPoint pen, const Ink& ink)
{
    if (pen.h <= 0 || pen.v <= 0 || r.bottom <= r.top || r.right <= r.left)
        return;
    RowPainter painter(batch, ink);
    const int32_t inner_top = r.top + pen.v, inner_bottom = r.bottom - pen.v;
    const int32_t inner_left = r.left + pen.h, inner_right = r.right - pen.h;
    // When the pen leaves no hole, the whole rectangle is filled once; overlapping bands would
    // paint pixels twice. A rectangle 10 wide with a pen 5 wide already fills.
    if (inner_bottom <= inner_top || inner_right <= inner_left) {
        painter.rows(r.top, r.bottom, r.left, r.right);
        return;
    }
    // The top and bottom bands take the corners and the sides only the rows between, so no pixel
    // is painted twice, which would undo itself in an exclusive-or mode.
    painter.rows(r.top, inner_top, r.left, r.right);
    for (int32_t y = inner_top; y < inner_bottom; ++y) {
        painter.row(y, r.left, inner_left);
        painter.row(y, inner_right, r.right);
    }
    painter.rows(inner_bottom, r.bottom, r.left, r.right);
}

void record_shape(OktPort& port, const OktRegion& shape)
{
    // Exclusive-or makes an area covered by two framed shapes drop out again, so one shape inside
    // another leaves a hole.
    if (port.rgnSave)
        OktXorRgn(&port.rgnSave->shapes, &shape, &port.rgnSave->shapes);
}

void record_line(OktPort& port, OktPoint a, OktPoint b)
{
    if (port.rgnSave)
        port.rgnSave->edges.push_back(OktRasterEdge{a, b});
    if (OktPolygon* poly = port.polySave) {
        // Only the first line adds its start. Later ones add just their end, so two joined lines
        // give three points.
        if (poly->polyPoints.empty())
            add_poly_point(*poly, a);
        add_poly_point(*poly, b);
    }
}

} // namespace okt_draw_internal

OktDrawBatch::OktDrawBatch()
{
    using okt_draw_internal::g_open_batch;
    // An inner batch keeps batch_ null, and drawing goes on under the outer one.
    if (g_open_batch != nullptr)
        return;
    batch_ = new (std::nothrow) okt_draw_internal::DrawBatch;
    // If memory runs out no batch opens, and drawing takes the ordinary route with a clip for each
    // shape.
    if (batch_ == nullptr)
        return;
    batch_->port = &okt_draw_internal::current_port();
    batch_->map = OktGetPortPixMap(batch_->port);
    okt_draw_internal::port_area(*batch_->port, &batch_->area);
    // One band with one span means the area is exactly its bounds, so clipping to it takes only
    // comparisons.
    batch_->whole_rect = batch_->area.bands.size() == 1 && batch_->area.bands[0].count == 1;
    g_open_batch = batch_;
}

OktDrawBatch::~OktDrawBatch()
{
    // A batch that never opened must not close the outer one.
    if (batch_ == nullptr)
        return;
    okt_draw_internal::g_open_batch = nullptr;
    if (batch_->drawn.bottom > batch_->drawn.top)
        OktScreenNoteDrawn(batch_->map, batch_->drawn);
    delete batch_;
}
