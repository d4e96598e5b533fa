/*
 * Lays a polyline onto a layer's tiles as bodies, caps and joins, each sampled at pixel centres.
 * AddSegment holds every accepted segment back until the next one arrives, because a body can only
 * share its overlaps once the neighbours on both sides are known; Finish releases the last one. A
 * body or disc becomes a small piece value, draw_piece bounds it and hands it to the tile walk,
 * and raster_piece takes each pixel through the piece's Sample, then Coverage, then DepositPixel.
 * previous_, before_ and start_bisector_ carry the state between calls, so segments must come in
 * path order with Finish after the last.
 */
#include "shapes/raster/segment_stroker.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "brush/engine_helpers.h"
#include "brush/spatter_brush_tiles.h"
#include "brush/tile_driver.h"
#include "brush/variant_record.h"
#include "raster/picture.h"
#include "raster/row_composite.h"
#include "raster/tile_store.h"

namespace {

float dot(StrokerPoint a, StrokerPoint b)
{
    return a.x * b.x + a.y * b.y;
}

StrokerPoint minus(StrokerPoint a, StrokerPoint b)
{
    return {a.x - b.x, a.y - b.y};
}

// An exact comparison is enough: the vectors tested here are either unit directions or the default
// {} that means "no test".
bool is_zero(StrokerPoint v)
{
    return v.x == 0.0f && v.y == 0.0f;
}

// Narrows [*x0, *x1] to the x on the line at height y where lo <= u . q <
// hi; false when nothing is left.
bool narrow_to_slab(StrokerPoint u, float lo, float hi, float y, float* x0, float* x1)
{
    // On this row u . q is u.x * x + rest, so the slab's two limits can be solved directly for x.
    const float rest = u.y * y;
    // A slab parallel to the row takes all of it or none, so the span is left as it was.
    if (u.x == 0.0f)
        return rest >= lo && rest < hi;
    // With a negative u.x the limits come out reversed: lo = 1, hi = 3, rest = 0, u.x = -0.5 give
    // a = -2 and b = -6, hence the swap.
    float a = (lo - rest) / u.x, b = (hi - rest) / u.x;
    if (a > b)
        std::swap(a, b);
    *x0 = std::max(*x0, a);
    *x1 = std::min(*x1, b);
    // A span of a single point still counts. The spans only bound the work, and Sample decides
    // each pixel.
    return *x0 <= *x1;
}

// What one pixel centre of a piece gives: its distance from the axis or
// centre, the radius there and the position along the segment.
struct PieceSample {
    float distance = 0, radius = 0, position = 0;
};

// Whether q lies in the band within `reach_extra` beyond its radius.
bool band_sample(const StrokerBand& band, float reach_extra, StrokerPoint q, PieceSample* out)
{
    const StrokerPoint v = minus(q, band.start);
    // The direction has unit length, so t is the distance in pixels from the start measured along
    // the axis.
    const float t = dot(v, band.direction);
    // Half-open, so where two collinear bands meet, a point on the joint belongs to the later one
    // only. The negated form also turns away a NaN.
    if (!(t >= 0.0f && t < band.length))
        return false;
    // For radii 2 and 4 and a length of 10, a point at t = 5 gives along = 0.5 and a radius of 3.
    const float along = t / band.length;
    const float radius = band.start_radius + (band.end_radius - band.start_radius) * along;
    // The cross product with a unit vector is the perpendicular distance from the axis.
    const float distance = std::fabs(v.x * band.direction.y - v.y * band.direction.x);
    if (!(distance < radius + reach_extra))
        return false;
    *out = {distance, radius, along};
    return true;
}

// A segment's body. Where it overlaps the band before it or after it, the
// bisector at the shared joint gives the pixel to the later band when it
// lies ahead of (or on) the joint's cut and to the earlier one otherwise; a
// zero bisector (a reversal) gives the whole overlap to the later band.
struct BodyPiece {
    StrokerBand band;
    // Borrowed, as is `after`: both bands must stay in place while the piece is drawn. Null means
    // no neighbour on that side, and the bisector is then not looked at.
    const StrokerBand* before = nullptr;
    StrokerPoint start_bisector;
    const StrokerBand* after = nullptr;
    StrokerPoint end_bisector;
    float reach_extra = 0;

    // The x on the line at height y the band can cover (a little wider).
    bool RowSpan(float y, float* x0, float* x1) const
    {
        // The larger radius serves for the whole length, and the extra pixel absorbs float
        // rounding, so the span errs on the wide side.
        const float reach = std::max(band.start_radius, band.end_radius) + reach_extra + 1.0f;
        const StrokerPoint normal{band.direction.y, -band.direction.x};
        const float along = dot(band.start, band.direction), across = dot(band.start, normal);
        // The covered stretch is the intersection of two slabs, one between the band's ends and
        // one between its sides.
        return narrow_to_slab(band.direction, along - 1.0f, along + band.length + 1.0f, y, x0, x1) &&
               narrow_to_slab(normal, across - reach, across + reach, y, x0, x1);
    }

    bool Sample(StrokerPoint q, PieceSample* out) const
    {
        if (!band_sample(band, reach_extra, q, out))
            return false;
        PieceSample other;
        // The joint with the later band is that band's start. For directions (1, 0) then (0, 1)
        // the bisector is (1, 1): an overlap pixel at (-1, 2) from the joint gives 1 and goes to
        // the later band, one at (-2, 1) gives -1 and stays here.
        if (after != nullptr && band_sample(*after, reach_extra, q, &other) &&
            dot(minus(q, after->start), end_bisector) >= 0.0f)
            return false;
        // The exact complement of the test above, taken at the same joint from the other side.
        // Changing only one of the two comparisons would leave gaps or paint pixels twice along
        // the cut.
        if (before != nullptr && band_sample(*before, reach_extra, q, &other) &&
            dot(minus(q, band.start), start_bisector) < 0.0f)
            return false;
        return true;
    }
};

// Part of a disc: the points v from the centre with v . ahead_of >= 0 and
// v . behind < 0 (a zero vector drops its test). A start cap is behind its
// direction, an end cap ahead of it, a join wedge ahead of the earlier
// direction and behind the later one.
struct DiscPiece {
    // The cut lines match band_sample's half-open ends: a start cap takes t < 0 where the body
    // begins at t = 0, and an end cap takes t >= length where the body stops.
    StrokerPoint centre;
    float radius = 0;
    StrokerPoint ahead_of, behind;
    float position = 0;
    float reach_extra = 0;

    bool RowSpan(float y, float* x0, float* x1) const
    {
        const float reach = radius + reach_extra + 1.0f, dy = y - centre.y;
        if (!(std::fabs(dy) < reach))
            return false;
        // Half the chord of the widened disc at this height. The check before it keeps the root's
        // argument positive.
        const float half = std::sqrt(reach * reach - dy * dy);
        *x0 = std::max(*x0, centre.x - half);
        *x1 = std::min(*x1, centre.x + half);
        return *x0 <= *x1;
    }

    bool Sample(StrokerPoint q, PieceSample* out) const
    {
        const StrokerPoint v = minus(q, centre);
        if (!is_zero(ahead_of) && dot(v, ahead_of) < 0.0f)
            return false;
        if (!is_zero(behind) && dot(v, behind) >= 0.0f)
            return false;
        const float distance = std::hypot(v.x, v.y);
        if (!(distance < radius + reach_extra))
            return false;
        *out = {distance, radius, position};
        return true;
    }
};

// Carries the piece's type through the tile walk's untyped data pointer. The job and its piece
// live in the callers' frames, so they serve only while the walk runs.
template <class Piece> struct PieceJob {
    const SegmentStroker* stroker;
    const Piece* piece;
};

// Samples every pixel centre of the area and deposits what the piece covers.
template <class Piece> void raster_piece(const EngineTile& tile, const IntRect& area, void* data)
{
    const auto& job = *static_cast<const PieceJob<Piece>*>(data);
    for (int32_t y = area.top; y < area.bottom; ++y) {
        uint32_t* row = tile.pixels + y * kTileSide;
        // `area` counts from the tile's corner, while the pieces work in layer pixels. Sampling in
        // layer coordinates lets a shape continue across tile borders without a seam.
        const int32_t layer_y = tile.top + y;
        const float qy = float(layer_y) + 0.5f;
        // The pixel centres of the row the piece can cover, inside the area.
        float x0 = float(tile.left + area.left), x1 = float(tile.left + area.right);
        if (!job.piece->RowSpan(qy, &x0, &x1))
            continue;
        // Subtracting 0.5 turns a position into the index of the pixel centred there, and the
        // rounding widens outward. x0 = 10.2 gives pixel 9, whose centre at 9.5 Sample can still
        // refuse. Clipping to the area keeps the writes inside the tile.
        const int32_t first = std::max(area.left, int32_t(std::floor(x0 - 0.5f)) - tile.left);
        const int32_t end = std::min(area.right, int32_t(std::ceil(x1 - 0.5f)) + 1 - tile.left);
        for (int32_t x = first; x < end; ++x) {
            const int32_t layer_x = tile.left + x;
            PieceSample s;
            if (!job.piece->Sample({float(layer_x) + 0.5f, qy}, &s))
                continue;
            // Uses the radius at this very pixel, so a tapering band keeps its falloff in
            // proportion to its width.
            const int32_t coverage = job.stroker->Coverage(s.distance, s.radius);
            if (coverage > 0)
                row[x] = job.stroker->DepositPixel(coverage, row[x], s.position, layer_x, layer_y);
        }
    }
}

// The pixels whose centres may lie within [lo, hi], clipped to the layer;
// empty when they miss it.
IntRect piece_pixels(const FloaterRecord* layer, StrokerPoint lo, StrokerPoint hi)
{
    // Clamping happens in float before the conversion, because a coordinate far off the layer
    // would not fit an int32_t.
    const auto clamp_x = [&](float v) { return std::clamp(v, 0.0f, float(layer->width)); };
    const auto clamp_y = [&](float v) { return std::clamp(v, 0.0f, float(layer->height)); };
    IntRect r;
    // Floor and ceil round outward: 3.2 to 7.1 becomes pixels 3 up to but not including 8.
    r.left = int32_t(std::floor(clamp_x(lo.x)));
    r.top = int32_t(std::floor(clamp_y(lo.y)));
    r.right = int32_t(std::ceil(clamp_x(hi.x)));
    r.bottom = int32_t(std::ceil(clamp_y(hi.y)));
    // A piece wholly off one side has both limits clamped to the same edge and ends up here.
    if (r.right <= r.left || r.bottom <= r.top)
        return {};
    return r;
}

template <class Piece>
void draw_piece(FloaterRecord* layer, const SegmentStroker* stroker, const Piece& piece,
                const IntRect& pixels, IntRect* touched)
{
    if (pixels.right <= pixels.left || pixels.bottom <= pixels.top)
        return;
    PieceJob<Piece> job{stroker, &piece};
    for_each_engine_tile(layer, kTileModeColor, pixels, raster_piece<Piece>, &job);
    // Adds the whole bounding rectangle, which may be larger than the pixels that really changed.
    touched->Union(pixels);
}

// The accumulated rectangle, or the empty rectangle when nothing was drawn.
void finish_touched(IntRect* touched)
{
    if (touched->right <= touched->left || touched->bottom <= touched->top)
        *touched = {};
}

bool is_finite(StrokerPoint p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

} // namespace

uint8_t segment_profile_entry(int16_t kind, int32_t i)
{
    // Entry 4096, the last, gives exactly 0x10000. At i = 2048, x is 0.5 and the square, smooth
    // and round profiles yield 64, 128 and 191.
    const int64_t x = int64_t(i) * 16; // 16.16, 0 .. 1.0
    const int64_t x2 = (x * x) >> 16;
    int64_t f = 0;
    switch (kind) {
    case kSegmentProfileSquare:
        f = x2;
        break;
    case kSegmentProfileSmooth:
        f = 3 * x2 - 2 * ((x2 * x) >> 16);
        break;
    case kSegmentProfileRound: {
        const int64_t rest = 0x10000 - x;
        f = 0x10000 - ((rest * rest) >> 16);
        break;
    }
    default:
        return 0;
    }
    return uint8_t(std::clamp<int64_t>((f * 255 + 0x8000) >> 16, 0, 255));
}

SegmentStroker::SegmentStroker(FloaterRecord* layer, uint32_t colour, float opacity)
    : colour_(colour), opacity_(opacity), layer_(layer)
{
}

void SegmentStroker::SetProfile(int16_t kind)
{
    if (kind == profile_kind_)
        return;
    // Recorded before the table is built, so after a failed allocation the same kind is not tried
    // again and keeps its linear falloff.
    profile_kind_ = kind;
    if (kind != kSegmentProfileSquare && kind != kSegmentProfileSmooth && kind != kSegmentProfileRound) {
        // Coverage takes a non-null table as the sign to use it, so a kind without one must leave
        // the pointer null.
        profile_.reset();
        return;
    }
    // An existing table is refilled in place when switching between the three tabulated kinds.
    if (profile_ == nullptr)
        profile_.reset(new (std::nothrow) uint8_t[kSegmentProfileEntries]);
    if (profile_ == nullptr)
        return; // linear falloff
    for (int32_t i = 0; i < kSegmentProfileEntries; ++i)
        profile_[size_t(i)] = segment_profile_entry(kind, i);
}

// Called with 0 it gives just the extra reach, which is how the pieces get their reach_extra.
float SegmentStroker::Reach(float radius) const
{
    return profile_kind_ == kSegmentProfileSolid ? radius + 0.5f : radius;
}

int32_t SegmentStroker::Coverage(float distance, float radius) const
{
    if (profile_kind_ == kSegmentProfileSolid) {
        // A ramp one pixel wide centred on the rim: at radius 5, distance 4.5 gives 255, distance
        // 5 gives 128 and distance 5.5 gives 0.
        const float inside = std::clamp(radius + 0.5f - distance, 0.0f, 1.0f);
        return int32_t(std::lround(inside * 255.0f));
    }
    // The division relies on a radius above 0; AddSegment's minimum of half a pixel provides it.
    const float d = distance / radius;
    if (!(d < 1.0f))
        return 0;
    // The table runs from rim to axis: d = 0.25 reads entry 3072.
    if (profile_ != nullptr)
        return profile_[size_t(std::clamp(int32_t((1.0f - d) * 4096.0f), 0, kSegmentProfileEntries - 1))];
    return int32_t((1.0f - d) * 255.0f);
}

uint32_t SegmentStroker::DepositPixel(int32_t coverage, uint32_t pixel, float position, int32_t x,
                                      int32_t y) const
{
    uint32_t colour = colour_;
    if (current_variant.brush_source == kBrushSourceGradient)
        colour = sample_gradation_color(position);
    else if (current_variant.brush_source == kBrushSourcePattern)
        colour = sample_source_layer((float(y) + 0.5f) / float(std::max<int16_t>(layer_->height, 1)),
                                     (float(x) + 0.5f) / float(std::max<int16_t>(layer_->width, 1)));
    // A NaN has to be caught first, since clamp would let it through to lround.
    const float opacity = std::isnan(opacity_) ? 0.0f : std::clamp(opacity_, 0.0f, 1.0f);
    const int64_t scaled = int64_t(std::lround(opacity * 65536.0f));
    // The factor 257 stretches 0 .. 255 to 0 .. 65535, so full coverage at full opacity gives
    // 65535 and just fits. Coverage 128 at opacity 0.5 gives 16448.
    const auto weight = uint16_t((int64_t(coverage) * scaled * 257) >> 16);
    return (mix_colors_weight(pixel, colour, weight) & 0x00FFFFFFu) | (pixel & 0xFF000000u);
}

void SegmentStroker::DrawBody(const StrokerBand& band, const StrokerBand* after, StrokerPoint end_bisector,
                              IntRect* touched)
{
    // The start side comes from the stroker's state and the end side from the caller, so before_
    // and start_bisector_ must still describe the joint at band.start.
    BodyPiece piece{band,       has_before_ ? &before_ : nullptr, start_bisector_, after, end_bisector,
                    Reach(0.0f)};
    // Each end is widened by its own radius, which also encloses the tapered sides between them.
    const float r0 = Reach(band.start_radius), r1 = Reach(band.end_radius);
    const StrokerPoint lo{std::min(band.start.x - r0, band.end.x - r1),
                          std::min(band.start.y - r0, band.end.y - r1)};
    const StrokerPoint hi{std::max(band.start.x + r0, band.end.x + r1),
                          std::max(band.start.y + r0, band.end.y + r1)};
    draw_piece(layer_, this, piece, piece_pixels(layer_, lo, hi), touched);
}

void SegmentStroker::DrawDisc(StrokerPoint centre, float radius, StrokerPoint ahead_of, StrokerPoint behind,
                              float position, IntRect* touched)
{
    const DiscPiece piece{centre, radius, ahead_of, behind, position, Reach(0.0f)};
    // The box covers the full disc even for a cap or wedge; Sample cuts away the rest.
    const float r = Reach(radius);
    draw_piece(layer_, this, piece,
               piece_pixels(layer_, {centre.x - r, centre.y - r}, {centre.x + r, centre.y + r}), touched);
}

void SegmentStroker::AddSegment(StrokerPoint p0, StrokerPoint p1, float start_width, float end_width,
                                IntRect* out)
{
    IntRect touched;
    touched.SetEmpty();
    const StrokerPoint delta = minus(p1, p0);
    const float length = std::hypot(delta.x, delta.y);
    // The length is checked as well as the points, because the difference of two finite points can
    // overflow to infinity. A refused segment leaves the state alone, so the next one joins the
    // last accepted segment.
    if (is_finite(p0) && is_finite(p1) && std::isfinite(start_width) && std::isfinite(end_width) &&
        std::isfinite(length) && length > 0.0f) {
        StrokerBand band;
        band.start = p0;
        band.end = p1;
        // A zero or negative width also ends up at 0.5, which keeps Coverage's division defined.
        band.start_radius = std::max(start_width / 2.0f, 0.5f);
        band.end_radius = std::max(end_width / 2.0f, 0.5f);
        band.direction = {delta.x / length, delta.y / length};
        band.length = length;
        if (!has_previous_) {
            // Only the cap can be drawn now; the body waits until it is known what follows it.
            DrawDisc(p0, band.start_radius, {}, band.direction, 0.0f, &touched);
        } else {
            const StrokerPoint bisector{previous_.direction.x + band.direction.x,
                                        previous_.direction.y + band.direction.y};
            // Must run before before_ and start_bisector_ are replaced below: the body still needs
            // them for the joint at its own start.
            DrawBody(previous_, &band, bisector, &touched);
            // The wedge takes the earlier segment's end radius and its gradient position 1, so it
            // continues that body around the corner.
            DrawDisc(p0, previous_.end_radius, previous_.direction, band.direction, 1.0f, &touched);
            before_ = previous_;
            has_before_ = true;
            start_bisector_ = bisector;
        }
        previous_ = band;
        has_previous_ = true;
    }
    finish_touched(&touched);
    if (out != nullptr)
        *out = touched;
}

void SegmentStroker::Finish(IntRect* out)
{
    IntRect touched;
    touched.SetEmpty();
    if (has_previous_) {
        // Nothing follows, so only the overlap with before_ is shared out.
        DrawBody(previous_, nullptr, {}, &touched);
        DrawDisc(previous_.end, previous_.end_radius, previous_.direction, {}, 1.0f, &touched);
    }
    // With both flags down the next AddSegment begins a new stroke with its own start cap, and a
    // second Finish draws nothing.
    has_previous_ = false;
    has_before_ = false;
    finish_touched(&touched);
    if (out != nullptr)
        *out = touched;
}

std::unique_ptr<SegmentStroker> new_segment_stroker(FloaterRecord* layer, int16_t profile_kind,
                                                    uint32_t colour, float opacity)
{
    if (layer == nullptr)
        return nullptr;
    std::unique_ptr<SegmentStroker> stroker(new (std::nothrow) SegmentStroker(layer, colour, opacity));
    if (stroker != nullptr)
        stroker->SetProfile(profile_kind);
    return stroker;
}
