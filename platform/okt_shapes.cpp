// platform/okt_shapes.cpp: rectangles, ovals, round rectangles, regions and
// polygons drawn in the current port, region recording, and scrolling.
#include "platform/okt_quickdraw.h"

#include <cstring>
#include <new>

#include "platform/okt_draw_internal.h"
#include "platform/okt_raster.h"
#include "platform/okt_regions.h"
#include "platform/okt_screen.h"

namespace {

// The verb settles two things: which pixels a shape yields (Frame its outline, the others its
// inside) and, through ink_for, the mode and pattern they are drawn with.
enum class Verb : uint8_t { Frame, Paint, Erase, Invert, Fill };

// `fill` is dereferenced for Fill alone, so the other verbs may pass null while a Fill needs a
// real pattern. Erase copies the background pattern whatever the pen mode is.
okt_draw_internal::Ink ink_for(Verb verb, const OktPort& port, const OktPattern* fill)
{
    switch (verb) {
    case Verb::Frame:
    case Verb::Paint:
        return okt_draw_internal::Ink{port.pnMode, port.pnPat};
    case Verb::Erase:
        return okt_draw_internal::Ink{kOktPatCopy, port.bkPat};
    case Verb::Invert:
        return okt_draw_internal::kInvertInk;
    case Verb::Fill:
        return okt_draw_internal::Ink{kOktPatCopy, *fill};
    }
    return okt_draw_internal::Ink{};
}

// Draws a shape known by its pixels (`inside`) and its frame's pixels
// (`frame`, given the pen size); a frame also adds the shape to an open
// region.
template <class Inside, class Frame>
void draw_shape(Verb verb, const OktPattern* fill, Inside inside, Frame frame)
{
    OktPort& port = okt_draw_internal::current_port();
    OktRegion pixels;
    // Recording comes before the pen test because OktOpenRgn lowers pnVis: testing first could
    // drop the shape from the region being built. The whole inside is recorded, not the thin
    // frame.
    if (verb == Verb::Frame && port.rgnSave) {
        inside(&pixels);
        okt_draw_internal::record_shape(port, pixels);
    }
    if (!okt_draw_internal::pen_shown(port))
        return;
    if (verb == Verb::Frame)
        frame(&pixels, port.pnSize);
    else
        inside(&pixels);
    okt_draw_internal::draw_region(port, pixels, ink_for(verb, port, fill));
}

// A rectangle, or the inside of a small oval or round rectangle, in an open
// batch, painted without a region; false where the general path must draw
// it (no batch, a recording, a framed or large round shape).
bool batch_rectangle(Verb verb, const OktRect& r, OktPoint corners, const OktPattern* fill)
{
    // True means the shape is dealt with; false means nothing has been drawn yet, so the caller
    // can fall back to draw_shape without painting twice.
    OktPort& port = okt_draw_internal::current_port();
    okt_draw_internal::DrawBatch* batch = okt_draw_internal::batch_of(port);
    const bool square = corners.h == 0 && corners.v == 0;
    if (batch == nullptr || (verb == Verb::Frame && (port.rgnSave || !square)))
        return false;
    // The runs of the last round shape, kept for the next of its size: the
    // marks of a shape overlay are thousands of equal ovals.
    constexpr size_t kMostRuns = 33;
    // These statics are shared by all ports, since the runs depend on size and corners, not on
    // position or ink. `runs` is in the coordinates of `known`, the rectangle it was computed for.
    static OktRasterRun runs[kMostRuns];
    static size_t n = 0;
    static OktPoint known_size{-1, -1}, known_corners{-1, -1};
    static OktRect known{};
    if (!square) {
        const OktPoint size{int16_t(r.bottom - r.top), int16_t(r.right - r.left)};
        if (size.h != known_size.h || size.v != known_size.v || corners.h != known_corners.h ||
            corners.v != known_corners.v) {
            known = r;
            known_size = size;
            known_corners = corners;
            n = OktRasterRoundRectRuns(r, corners, runs, kMostRuns);
        }
        // The count can exceed the buffer, and such a shape cannot be drawn from `runs`. The count
        // stays cached, so the next shape of this size takes the general path without being
        // measured again.
        if (n > kMostRuns)
            return false;
    }
    if (!okt_draw_internal::pen_shown(port))
        return true;
    const okt_draw_internal::Ink ink = ink_for(verb, port, fill);
    if (verb == Verb::Frame)
        okt_draw_internal::batch_frame(*batch, r, port.pnSize, ink);
    else if (square)
        okt_draw_internal::batch_rect(*batch, r, ink);
    else
        for (size_t i = 0; i < n; ++i) {
            // Cached runs shift by the distance between the two rectangles. With `known` at top
            // 10, left 20 and r at top 15, left 50, dv is 5 and dh 30, so a run of rows 10 to 12
            // and columns 24 to 36 lands on rows 15 to 17 and columns 54 to 66.
            const int32_t dv = r.top - known.top, dh = r.left - known.left;
            okt_draw_internal::batch_rect(*batch,
                                          OktRect{int16_t(runs[i].top + dv), int16_t(runs[i].left + dh),
                                                  int16_t(runs[i].bottom + dv), int16_t(runs[i].right + dh)},
                                          ink);
        }
    return true;
}

void draw_round_rect(Verb verb, const OktRect* r, OktPoint corners, const OktPattern* fill = nullptr)
{
    if (batch_rectangle(verb, *r, corners, fill))
        return;
    draw_shape(
        verb, fill, [&](OktRegion* out) { OktRasterRoundRect(out, *r, corners); },
        [&](OktRegion* out, OktPoint pen) { OktRasterRoundRectFrame(out, *r, corners, pen); });
}

void draw_rgn(Verb verb, const OktRegion* rgn, const OktPattern* fill = nullptr)
{
    draw_shape(
        verb, fill, [&](OktRegion* out) { OktCopyRgn(rgn, out); },
        [&](OktRegion* out, OktPoint pen) {
            // The pen's width and height inside the region's edges.
            if (pen.h <= 0 || pen.v <= 0) {
                OktSetEmptyRgn(out);
                return;
            }
            // The frame is the region minus its inset copy. For a rectangle 20 wide and 10 high
            // with a pen 2 wide and 1 high, the inner part is 16 by 8, leaving 200 - 128 = 72
            // pixels.
            OktRegion inner;
            OktCopyRgn(rgn, &inner);
            OktInsetRgn(&inner, pen.h, pen.v);
            OktDiffRgn(rgn, &inner, out);
        });
}

// Zero in both directions is what batch_rectangle tests for as `square`, the one kind of shape
// whose frame it can batch.
constexpr OktPoint kSquareCorners{0, 0};

// Copies the pixels of `moved` from dh, dv away (moved lies inside the
// area they come from), in an order that reads every source pixel before it
// is overwritten.
void move_pixels(const OktPixMap& map, const OktRegion& moved, int16_t dh, int16_t dv)
{
    auto* base = static_cast<uint8_t*>(map.baseAddr);
    const size_t rowBytes = size_t(map.rowBytes & kOktRowBytesMask);
    // Pixels are 4 bytes wide and coordinates count from the map's bounds. With bounds.top -10,
    // bounds.left 0 and 400-byte rows, pixel (3, -8) is at offset 2 * 400 + 3 * 4 = 812.
    auto pixel = [&](int32_t x, int32_t y) {
        return base + size_t(y - map.bounds.top) * rowBytes + size_t(x - map.bounds.left) * 4;
    };
    const size_t bands = moved.bands.size();
    for (size_t b = 0; b < bands; ++b) {
        // Moving down reads from rows above, so bands and their rows go bottom first. With dv 2,
        // row 4 needs the old row 2; going top first would already have overwritten it.
        const OktRgnBand& band = moved.bands[dv > 0 ? bands - 1 - b : b];
        const auto spans = moved.spans_of(band);
        for (int32_t k = 0; k < band.bottom - band.top; ++k) {
            const int32_t y = dv > 0 ? band.bottom - 1 - k : band.top + k;
            for (size_t s = 0; s < spans.size(); ++s) {
                // Within a row, memmove copes with a span overlapping its own source, but not with
                // one span overwriting another's. With dh 10 and spans 20 to 30 and 35 to 50, the
                // second reads 25 to 40, so it must be copied before the first is written.
                const OktRgnSpan& span = spans[dh > 0 ? spans.size() - 1 - s : s];
                std::memmove(pixel(span.left, y), pixel(span.left - dh, y - dv),
                             size_t(span.right - span.left) * 4);
            }
        }
    }
}

} // namespace

void OktFrameRect(const OktRect* r)
{
    draw_round_rect(Verb::Frame, r, kSquareCorners);
}

void OktPaintRect(const OktRect* r)
{
    draw_round_rect(Verb::Paint, r, kSquareCorners);
}

void OktEraseRect(const OktRect* r)
{
    draw_round_rect(Verb::Erase, r, kSquareCorners);
}

void OktInvertRect(const OktRect* r)
{
    draw_round_rect(Verb::Invert, r, kSquareCorners);
}

void OktFillRect(const OktRect* r, const OktPattern* pat)
{
    draw_round_rect(Verb::Fill, r, kSquareCorners, pat);
}

void OktFrameOval(const OktRect* r)
{
    draw_round_rect(Verb::Frame, r, kOktRasterOvalCorners);
}

void OktPaintOval(const OktRect* r)
{
    draw_round_rect(Verb::Paint, r, kOktRasterOvalCorners);
}

void OktEraseOval(const OktRect* r)
{
    draw_round_rect(Verb::Erase, r, kOktRasterOvalCorners);
}

void OktInvertOval(const OktRect* r)
{
    draw_round_rect(Verb::Invert, r, kOktRasterOvalCorners);
}

void OktFrameRoundRect(const OktRect* r, int16_t ovalWidth, int16_t ovalHeight)
{
    draw_round_rect(Verb::Frame, r, OktPoint{ovalHeight, ovalWidth});
}

void OktPaintRoundRect(const OktRect* r, int16_t ovalWidth, int16_t ovalHeight)
{
    draw_round_rect(Verb::Paint, r, OktPoint{ovalHeight, ovalWidth});
}

void OktFrameRgn(const OktRegion* rgn)
{
    draw_rgn(Verb::Frame, rgn);
}

void OktPaintRgn(const OktRegion* rgn)
{
    draw_rgn(Verb::Paint, rgn);
}

void OktEraseRgn(const OktRegion* rgn)
{
    draw_rgn(Verb::Erase, rgn);
}

void OktInvertRgn(const OktRegion* rgn)
{
    draw_rgn(Verb::Invert, rgn);
}

void OktFillRgn(const OktRegion* rgn, const OktPattern* pat)
{
    draw_rgn(Verb::Fill, rgn, pat);
}

// A port has one open polygon at a time: a second call returns null and leaves the first open.
// pnVis drops only on success, so each open is matched by one raise in OktClosePoly. The caller
// keeps the pointer and frees it with OktKillPoly.
OktPolygon* OktOpenPoly()
{
    OktPort& port = okt_draw_internal::current_port();
    if (port.polySave)
        return nullptr;
    port.polySave = new (std::nothrow) OktPolygon;
    if (port.polySave)
        --port.pnVis;
    return port.polySave;
}

// Only detaches the polygon from the port; the object lives on for drawing. Without an open
// polygon pnVis must stay untouched, or the pen's count would drift.
void OktClosePoly()
{
    OktPort& port = okt_draw_internal::current_port();
    if (!port.polySave)
        return;
    port.polySave = nullptr;
    ++port.pnVis;
}

// An open polygon is closed first, since deleting it alone would leave polySave dangling and pnVis
// one too low.
void OktKillPoly(OktPolygon* poly)
{
    if (!poly)
        return;
    OktPort& port = okt_draw_internal::current_port();
    if (port.polySave == poly) // killed while still open
        OktClosePoly();
    delete poly;
}

void OktFramePoly(const OktPolygon* poly)
{
    OktPort& port = okt_draw_internal::current_port();
    const std::vector<OktPoint>& points = poly->polyPoints;
    // Lines go to the recording before the pen test, as in draw_shape. Starting at 1 pairs each
    // point with its predecessor: n points give n - 1 lines, fewer than two give none, and no
    // closing line is added.
    for (size_t i = 1; i < points.size(); ++i)
        okt_draw_internal::record_line(port, points[i - 1], points[i]);
    if (!okt_draw_internal::pen_shown(port))
        return;
    OktRegion pixels;
    OktRasterPolyline(&pixels, points, port.pnSize);
    okt_draw_internal::draw_region(port, pixels, ink_for(Verb::Frame, port, nullptr));
}

void OktPaintPoly(const OktPolygon* poly)
{
    OktPort& port = okt_draw_internal::current_port();
    if (!okt_draw_internal::pen_shown(port))
        return;
    OktRegion pixels;
    OktRasterPolygon(&pixels, poly->polyPoints);
    okt_draw_internal::draw_region(port, pixels, ink_for(Verb::Paint, port, nullptr));
}

// A call during a recording is ignored and keeps what is recorded so far. If the allocation fails,
// the pen count is unchanged and the matching OktCloseRgn yields an empty region.
void OktOpenRgn()
{
    OktPort& port = okt_draw_internal::current_port();
    if (port.rgnSave)
        return;
    port.rgnSave = new (std::nothrow) OktRgnRecording;
    if (port.rgnSave)
        --port.pnVis;
}

void OktCloseRgn(OktRegion* dst)
{
    OktPort& port = okt_draw_internal::current_port();
    OktRgnRecording* recording = port.rgnSave;
    if (!recording) {
        OktSetEmptyRgn(dst);
        return;
    }
    port.rgnSave = nullptr;
    ++port.pnVis;
    OktRegion lines;
    OktRasterEdges(&lines, recording->edges);
    // Exclusive-or makes overlaps cancel: an outline of lines inside a recorded rectangle becomes
    // a hole in the result.
    OktXorRgn(&recording->shapes, &lines, dst);
    delete recording;
}

void OktScrollRect(const OktRect* r, int16_t dh, int16_t dv, OktRegion* updateRgn)
{
    OktPort& port = okt_draw_internal::current_port();
    OktRegion rect, area;
    OktRectRgn(&rect, r);
    okt_draw_internal::drawable_area(port, rect, &area);
    // The pixels that receive a valid pixel: those whose source lies in the area too.
    OktRegion moved;
    // Shifting the area and cutting it with itself leaves the pixels with a source inside. For an
    // area of columns 0 to 100 and dh 10, `moved` is 10 to 100 and `uncovered` 0 to 10; a shift of
    // 100 or more leaves `moved` empty and all of it uncovered.
    OktCopyRgn(&area, &moved);
    OktOffsetRgn(&moved, dh, dv);
    OktSectRgn(&moved, &area, &moved);
    OktRegion uncovered;
    OktDiffRgn(&area, &moved, &uncovered);
    if (const OktPixMap* map = OktGetPortPixMap(&port); map && !OktEmptyRgn(&moved)) {
        move_pixels(*map, moved, dh, dv);
        // move_pixels writes straight into the map's memory without going through draw_region, so
        // the screen is told of the change here.
        OktScreenNoteDrawn(map, moved.bounds);
    }
    okt_draw_internal::draw_region(port, uncovered, ink_for(Verb::Erase, port, nullptr));
    if (updateRgn)
        OktCopyRgn(&uncovered, updateRgn);
}
