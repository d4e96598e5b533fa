// brush/line_rasterizer_lines.cpp: the steep and shallow line walks of the
// segment renderer.
//
// One template serves both axes and every plane: the axis decides whether a
// line of the walk is a row or a column, the plane type how a cell receives
// its coverage (a colour or depth pixel, a byte, or pigment and water), and
// pick-up is a third parameter, so no branch on any of them runs per pixel.
#include "brush/engine_helpers.h"
#include "brush/line_rasterizer.h"
#include "brush/line_rasterizer_columns.h"
#include "brush/segment_renderer.h"
#include "raster/pixel_map_view.h"
#include "raster/raster_sampling.h"
#include "raster/vector_switch.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

constexpr int32_t kLineHalfPixel = 0x8000;
// A steep or shallow line's half-width never exceeds 1/sqrt(2) of a pixel; the
// cap below one pixel keeps every row within three cells whatever comes in.
constexpr int32_t kLineMaxHalfWidth = 0xFFFF;
// Positions are layer or tile coordinates: 16-bit values.
constexpr float kLineCoordinateLimit = 32767.0f;

int32_t line_saturate(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// The 16.16 floor and ceiling of a 16.16 position, as whole pixels.
int32_t line_floor(int64_t fixed)
{
    return static_cast<int32_t>(fixed >> 16);
}
int32_t line_ceil(int64_t fixed)
{
    return static_cast<int32_t>((fixed + 0xFFFF) >> 16);
}

// One segment end seen along the walk: the major axis is the one walked (y
// for a steep line), the minor one the one the cells lie along.
struct LineEnd {
    float major, minor, opacity, t;
    uint32_t color;
};

// The running values of the walk at the top edge of the current line.
// Opacity, parameter and channels run in 64 bits: their per-line steps may be
// as large as 32 bits hold, and no sum of them can overflow; they are cut to
// 32 bits where they are read. No member initializers: line_setup sets every
// field of the walk's two, and clearing them for every line costs. Aligned,
// a copy is a few vector moves rather than a string move.
struct alignas(16) LineRunning {
    int32_t minor;      // X: the line's minor position, 16.16
    int64_t opacity;    // A, 16.16
    int64_t param;      // T, 16.16
    int64_t channel[3]; // red, green, blue, 16.16
    int32_t depth;      // V: a depth value in 2.14 (a depth pass)
};

// No member initializers either: line_setup sets every field of a walk it
// accepts, and none of a walk it refuses is read.
struct LineWalk {
    int32_t first, end;       // lines drawn, clipped to the tile
    LineEnds ends;            // the segment's own first and last line
    int32_t half_width;       // h
    uint32_t color0;          // the colour of the segment's first line
    LineRunning start;        // at the top edge of line `first`
    LineRunning step;         // per line
    int32_t cell_lo, cell_hi; // the clip along the minor axis
    int32_t box_lo, box_hi;   // the line's box along the minor axis
};

[[gnu::always_inline]] inline void line_advance(LineRunning* r, const LineWalk& walk, bool depthPass)
{
    r->minor += walk.step.minor; // |step| <= 1 pixel and positions stay 16-bit
    r->opacity += walk.step.opacity;
    r->param += walk.step.param;
    for (int i = 0; i < 3; ++i)
        r->channel[i] += walk.step.channel[i];
    if (depthPass) { // the depth runs through single precision, as it always has
        const float sum = static_cast<float>(r->depth) + static_cast<float>(walk.step.depth);
        r->depth = std::isnan(sum)
                       ? 0
                       : line_saturate(static_cast<int64_t>(std::clamp(sum, -2147483648.0f, 2147483520.0f)));
    }
}

// Fractions of the end lines in 1/256: of the first line from the start
// position down to the next whole boundary (256 on a boundary), of the last
// line from its top down to the end position (256 on a boundary).
int32_t line_first_fraction(int32_t fixed)
{
    const int64_t boundary = (int64_t{fixed} & ~int64_t{0xFFFF}) + 0x10000;
    return static_cast<int32_t>((boundary - fixed) >> 8);
}
int32_t line_last_fraction(int32_t fixed)
{
    const int64_t top = (int64_t{fixed} - 1) & ~int64_t{0xFFFF};
    return static_cast<int32_t>((fixed - top) >> 8);
}

// Sets up the walk of the segment a -> b (a.major <= b.major, |minor
// difference| <= major difference) inside the clip; false when it draws
// nothing. The parameter T is carried only with `rowParam` (a row procedure
// reads it), else it stays 0.
bool line_setup(const LineEnd& a, const LineEnd& b, bool depthPass, bool rowParam, int32_t clipMajorLo,
                int32_t clipMajorHi, int32_t clipMinorLo, int32_t clipMinorHi, LineWalk* walk)
{
    for (float coordinate : {a.major, a.minor, b.major, b.minor})
        if (!(std::fabs(coordinate) <= kLineCoordinateLimit))
            return false;
    const float dmajor = b.major - a.major;
    const float dminor = b.minor - a.minor;
    if (!(dmajor > 0.0f) || std::fabs(dminor) > dmajor)
        return false;

    if (dminor == 0.0f) {
        walk->half_width = kLineHalfPixel;
    } else {
        const float length = engine_root(dminor * dminor + dmajor * dmajor);
        walk->half_width = std::clamp(line_fix(0.5f * length / dmajor), kLineHalfPixel, kLineMaxHalfWidth);
    }

    const int32_t major0 = line_fix(a.major);
    const int32_t major1 = line_fix(b.major);
    walk->ends.seg_first = line_floor(major0);
    walk->ends.seg_last = line_ceil(major1) - 1;
    walk->first = std::max(walk->ends.seg_first, clipMajorLo);
    walk->end = std::min(walk->ends.seg_last + 1, clipMajorHi);
    if (walk->first >= walk->end)
        return false;
    walk->ends.fraction_first = line_first_fraction(major0);
    walk->ends.fraction_last = line_last_fraction(major1);
    walk->ends.forward = b.t - a.t > 0.0f;
    walk->color0 = a.color;

    // Each running value starts at its end-a value carried from a.major to the
    // top edge of the segment's first line, then advances line by line to the
    // first line inside the clip: a walk cut by a tile's clip then has the very
    // values of the uncut walk, so neighbouring tiles meet without a seam.
    const int64_t lead = int64_t{walk->ends.seg_first} * 65536 - major0;
    auto carried = [lead](int64_t startValue, int64_t perLine) {
        return startValue + perLine * lead / 65536;
    };
    LineRunning& s = walk->step;
    LineRunning& r = walk->start;
    // A value that does not change along the line has no step: no division.
    const auto per_line = [dmajor](float change) { return change == 0.0f ? 0 : line_fix(change / dmajor); };
    s.minor = per_line(dminor);
    s.opacity = per_line(b.opacity - a.opacity);
    // T is read only by a row procedure.
    s.param = rowParam ? per_line(b.t - a.t) : 0;
    r.minor = line_saturate(carried(line_fix(a.minor), s.minor));
    r.opacity = carried(line_fix(a.opacity), s.opacity);
    r.param = rowParam ? carried(line_fix(a.t), s.param) : 0;
    // A bristle whose paint did not change has one colour along the line.
    const bool one_colour = ((a.color ^ b.color) & 0x00FFFFFFu) == 0;
    for (int i = 0; i < 3; ++i) {
        const int shift = 16 - 8 * i;
        const int32_t c0 = static_cast<int32_t>((a.color >> shift) & 0xFF);
        const int32_t c1 = static_cast<int32_t>((b.color >> shift) & 0xFF);
        s.channel[i] = one_colour ? 0 : per_line(static_cast<float>(c1 - c0));
        r.channel[i] = one_colour ? int64_t{c0} << 16 : carried(int64_t{c0} << 16, s.channel[i]);
    }
    s.depth = r.depth = 0;
    if (depthPass) {
        const uint32_t d0 = a.color & 0xFFFF;
        const uint32_t d1 = b.color & 0xFFFF;
        s.depth = line_fix((static_cast<float>(d1) - static_cast<float>(d0)) / dmajor / 4.0f);
        r.depth = line_saturate(carried(int64_t{d0} << 14, s.depth));
    }
    for (int32_t line = walk->ends.seg_first; line < walk->first; ++line)
        line_advance(&r, *walk, depthPass);

    // The box: lines first..end, and across them from the nearer to the
    // farther of the first line's position and the end position, widened by h.
    const int64_t end_minor = line_fix(b.minor);
    walk->box_lo = line_floor(std::min<int64_t>(r.minor, end_minor) - walk->half_width);
    walk->box_hi = line_ceil(std::max<int64_t>(r.minor, end_minor) + walk->half_width);
    if (walk->box_hi <= clipMinorLo || walk->box_lo >= clipMinorHi)
        return false;
    walk->cell_lo = clipMinorLo;
    walk->cell_hi = clipMinorHi;
    walk->box_lo = std::max(walk->box_lo, clipMinorLo);
    walk->box_hi = std::min(walk->box_hi, clipMinorHi);
    return true;
}

// The cells a line touches: the first cell and up to three coverages, 1/256.
struct LineCells {
    int32_t first;
    int32_t count;
    int32_t coverage[3];
};

[[gnu::always_inline]] inline LineCells line_cells(int32_t position, int32_t halfWidth)
{
    const int32_t lo = position - halfWidth;
    const int32_t hi = position + halfWidth;
    LineCells cells{};
    cells.first = lo >> 16;
    cells.count = ((hi + 0xFFFF) >> 16) - cells.first;
    // Covered widths of the first and last cell, 1/128 (128 on a boundary).
    const int32_t a1 = (((lo & ~0xFFFF) + 0x10000) - lo) >> 9;
    const int32_t a2 = (hi - ((hi - 1) & ~0xFFFF)) >> 9;
    if (cells.count == 1) {
        cells.coverage[0] = 2 * a1;
    } else if (cells.count == 2) {
        cells.coverage[0] = 2 * a1;
        cells.coverage[1] = 2 * a2;
    } else {
        // The outer cells of a three-cell line take half their covered
        // fraction; the middle one the line's whole width, capped.
        cells.coverage[0] = a1;
        cells.coverage[1] = std::min(255, (hi - lo) >> 8);
        cells.coverage[2] = a2;
    }
    return cells;
}

// Cell addressing of one view along the walk: cell (line, c) lies at
// base + origin + line x line_step + c x cell_step, origin placing row 0 of a
// bottom-up view.
template <bool Steep> struct LineView {
    uint8_t* base = nullptr;
    ptrdiff_t origin = 0;
    ptrdiff_t line_step = 0;
    ptrdiff_t cell_step = 0;
    ptrdiff_t line_offset = 0;

    LineView(const PixelMapView& view, int32_t bytesPerCell, int32_t byteOffset)
        : base(static_cast<uint8_t*>(view.base))
    {
        const ptrdiff_t rowStep = view.rowStep;
        origin = (view.topDown ? 0 : rowStep * (1 - ptrdiff_t{view.height})) + byteOffset;
        line_step = Steep ? rowStep : bytesPerCell;
        cell_step = Steep ? bytesPerCell : rowStep;
    }
    void BeginLine(int32_t line) { line_offset = origin + line * line_step; }
    uint8_t* Cell(int32_t c) const { return base + line_offset + c * cell_step; }
};

// A 32-bit pixel per cell: colour, or depth in a depth pass.
template <bool Steep> struct LinePixelPlane {
    LineView<Steep> view;
    explicit LinePixelPlane(const PixelMapView& v) : view(v, 4, 0) {}
    void BeginLine(int32_t line) { view.BeginLine(line); }
    void Deposit(int32_t c, uint32_t color, uint32_t coverage)
    {
        auto* pixel = reinterpret_cast<uint32_t*>(view.Cell(c));
        *pixel = blend_coverage_pixel(color, *pixel, coverage);
    }
    void PickUp(SegmentRenderer& renderer, int32_t c, float weight, int16_t docX, int16_t docY)
    {
        renderer.PickUpPixel(*reinterpret_cast<const uint32_t*>(view.Cell(c)), weight, docX, docY);
    }
};

// One byte per cell: the mask byte of a 32-bit pixel, or an 8-bit plane.
template <bool Steep> struct LineBytePlane {
    LineView<Steep> view;
    LineBytePlane(const PixelMapView& v, int32_t bytesPerCell, int32_t byteOffset)
        : view(v, bytesPerCell, byteOffset)
    {
    }
    void BeginLine(int32_t line) { view.BeginLine(line); }
    void Deposit(int32_t c, uint32_t color, uint32_t coverage)
    {
        uint8_t* byte = view.Cell(c);
        *byte = blend_coverage_byte(color, *byte, coverage);
    }
    void PickUp(SegmentRenderer& renderer, int32_t c, float weight, int16_t, int16_t)
    {
        renderer.PickUpByte(*view.Cell(c), weight);
    }
};

// A water-colour layer: the wet pigment word and the float water value.
template <bool Steep> struct LineWetPlane {
    LineView<Steep> pigment;
    LineView<Steep> water;
    LineWetPlane(const PixelMapView& p, const PixelMapView& w) : pigment(p, 4, 0), water(w, 4, 0) {}
    void BeginLine(int32_t line)
    {
        pigment.BeginLine(line);
        water.BeginLine(line);
    }
    void Deposit(int32_t c, uint32_t color, uint32_t coverage)
    {
        auto* word = reinterpret_cast<uint32_t*>(pigment.Cell(c));
        auto* wet = reinterpret_cast<float*>(water.Cell(c));
        *word = add_pigment_linear(color, *word, coverage);
        *wet = add_water(*wet, coverage);
    }
};

// The coverage of a cell on the segment's first or last line, cut to the
// part of the pixel the segment covers there, so that joined segments add up.
[[gnu::always_inline]] inline int32_t segment_end_rules(int32_t k, const LineWalk& walk, int32_t line)
{
    return line_end_rules(k, walk.ends, line);
}

// The deposit's colour on a line when the row procedure does not set one.
[[gnu::always_inline]] inline uint32_t line_color(const LineWalk& walk, const LineRunning& r, int32_t line,
                                                  bool depthPass)
{
    if (depthPass)
        return static_cast<uint32_t>((int64_t{r.depth} + 0x2000) >> 14);
    if (line == walk.ends.seg_first)
        return walk.color0;
    const auto channel = [&r](int i) {
        return static_cast<uint32_t>(std::clamp<int64_t>((r.channel[i] + 0x8000) >> 16, 0, 255))
               << (16 - 8 * i);
    };
    return channel(0) | channel(1) | channel(2);
}

struct LineMask {
    FloaterRecord* layer = nullptr; // null: no lookups
    int32_t mode = 1;
    int16_t offset_x = 0, offset_y = 0;

    // The coverage times the mask byte (mode 2) or its inverse (mode 3).
    uint32_t Apply(uint32_t w, int32_t x, int32_t y) const
    {
        const uint32_t m = layer_get_color_pixel(layer, static_cast<int16_t>(x + offset_x),
                                                 static_cast<int16_t>(y + offset_y)) >>
                           24;
        w *= mode == 2 ? m : 255 - m;
        return (w + (w >> 8)) >> 8;
    }
};

template <bool Steep, bool PickUp, class Plane>
void line_walk(SegmentRenderer& renderer, const LineWalk& walk, Plane& plane, const LineMask& mask)
{
    const bool depthPass = engine_depth_pass != 0;
    const int32_t h = walk.half_width;
    LineRunning r = walk.start;
    for (int32_t line = walk.first; line < walk.end; ++line, line_advance(&r, walk, depthPass)) {
        uint32_t color = PickUp ? 0 : line_color(walk, r, line, depthPass);
        int32_t opacity = line_saturate(r.opacity);
        if (renderer.row_proc)
            renderer.row_proc(renderer.row_proc_data, line_saturate(r.param), &color, &opacity);
        if (!PickUp && opacity <= 0)
            continue;

        LineCells cells = line_cells(r.minor, h);
        for (int i = 0; i < cells.count; ++i) {
            int32_t& k = cells.coverage[i];
            if (!PickUp && opacity <= 0x10000)
                k = static_cast<int32_t>((int64_t{k} * opacity) >> 16);
            k = segment_end_rules(k, walk, line);
        }

        // The cells are cut to the clip on every line: rounding in the 16.16
        // walk may carry a last line a pixel past the box computed up front.
        const int32_t lo = std::max(0, walk.cell_lo - cells.first);
        const int32_t hi = std::min(cells.count, walk.cell_hi - cells.first);
        plane.BeginLine(line);
        for (int i = lo; i < hi; ++i) {
            const int32_t cell = cells.first + i;
            const int32_t x = Steep ? cell : line;
            const int32_t y = Steep ? line : cell;
            if constexpr (PickUp) {
                plane.PickUp(renderer, cell, static_cast<float>(cells.coverage[i]) / 65536.0f,
                             static_cast<int16_t>(x + mask.offset_x),
                             static_cast<int16_t>(y + mask.offset_y));
            } else {
                uint32_t w = static_cast<uint32_t>(std::min(cells.coverage[i], 255)) * 257;
                if (mask.layer)
                    w = mask.Apply(w, x, y);
                plane.Deposit(cell, color, w);
            }
        }
    }
}

bool line_fits(int64_t first, int64_t last, int64_t headroom)
{
    return std::min(first, last) >= INT32_MIN && std::max(first, last) <= INT32_MAX - headroom;
}

// The fewest columns a shallow walk hands to the eight-column kernel.
constexpr int32_t kLineKernelColumns = 8;

// The columns of a shallow walk from its first line (values `r`) for the
// eight-column kernel; false when a value of the walk leaves 32 bits there
// (the scalar walk then does them).
[[gnu::always_inline]] inline bool line_columns(const LineWalk& walk, const LineRunning& r,
                                                const LineView<false>& pixels, int32_t width,
                                                int32_t maskMode, LineColumnRun* run)
{
    const int32_t span = walk.end - 1 - walk.first;
    if (!line_fits(r.opacity, r.opacity + walk.step.opacity * span, 0))
        return false;
    for (int i = 0; i < 3; ++i)
        if (!line_fits(r.channel[i], r.channel[i] + walk.step.channel[i] * span, 0x8000))
            return false;
    run->row0 = pixels.base + pixels.origin;
    run->row_step = pixels.cell_step;
    run->width = width;
    run->column = walk.first;
    run->count = walk.end - walk.first;
    run->minor = r.minor;
    run->minor_step = walk.step.minor;
    run->opacity = static_cast<int32_t>(r.opacity);
    run->opacity_step = static_cast<int32_t>(walk.step.opacity);
    for (int i = 0; i < 3; ++i) {
        run->channel[i] = static_cast<int32_t>(r.channel[i]);
        run->channel_step[i] = static_cast<int32_t>(walk.step.channel[i]);
    }
    run->half_width = walk.half_width;
    run->row_lo = walk.cell_lo;
    run->row_hi = walk.cell_hi;
    run->mask_mode = maskMode;
    run->ends = walk.ends;
    run->color0 = walk.color0;
    return true;
}

// The walk of the common case, painting 32-bit colour pixels with no row
// procedure, no mask lookups, outside a depth pass and without layer
// transparency: line_walk's arithmetic with blend_coverage_pixel's plain
// blend inline, the end-line rules only on the end lines, and only the cells
// inside the clip worked out. MaskMode is the stroke's mask mode when it is
// 1 (no mask), else 0 and the mode is read from `maskMode`. With `vector`,
// a shallow walk goes to the eight-column kernel.
template <bool Steep, int32_t MaskMode>
void line_walk_plain(const LineWalk& walk, const PixelMapView& view, int32_t maskMode, bool vector)
{
    const int32_t mask_mode = MaskMode != 0 ? MaskMode : maskMode;
    LineView<Steep> pixels(view, 4, 0);
    if constexpr (!Steep) {
        LineColumnRun run;
        // Under a block's width the scalar walk costs less than the kernel's set-up.
        if (vector && walk.end - walk.first >= kLineKernelColumns &&
            line_columns(walk, walk.start, pixels, view.width, mask_mode, &run)) {
            line_columns_plain_avx2(run);
            return;
        }
    }
    const int32_t h = walk.half_width;
    // A line of one colour (a bristle whose paint did not change) has the
    // same colour on every line after its first: worked out once.
    const bool one_colour =
        walk.step.channel[0] == 0 && walk.step.channel[1] == 0 && walk.step.channel[2] == 0;
    const uint32_t after_first = line_color(walk, walk.start, walk.ends.seg_first + 1, false);
    const auto paint_line = [&](int32_t line, const LineRunning& r) {
        const int32_t opacity = line_saturate(r.opacity);
        if (opacity <= 0)
            return;
        const uint32_t color =
            one_colour && line != walk.ends.seg_first ? after_first : line_color(walk, r, line, false);
        const LineCells cells = line_cells(r.minor, h);
        const bool scaled = opacity <= 0x10000;
        const int32_t lo = std::max(0, walk.cell_lo - cells.first);
        const int32_t hi = std::min(cells.count, walk.cell_hi - cells.first);
        pixels.BeginLine(line);
        if (line != walk.ends.seg_first && line != walk.ends.seg_last) {
            for (int i = lo; i < hi; ++i) {
                int32_t k = cells.coverage[i];
                if (scaled) // k <= 256 and opacity <= 0x10000: the product fits 32 bits
                    k = (k * opacity) >> 16;
                auto* pixel = reinterpret_cast<uint32_t*>(pixels.Cell(cells.first + i));
                *pixel = blend_coverage_plain(color, *pixel, std::min(k, 255) * 257, mask_mode);
            }
            return;
        }
        for (int i = lo; i < hi; ++i) {
            int32_t k = cells.coverage[i];
            if (scaled)
                k = static_cast<int32_t>((int64_t{k} * opacity) >> 16);
            k = segment_end_rules(k, walk, line);
            auto* pixel = reinterpret_cast<uint32_t*>(pixels.Cell(cells.first + i));
            *pixel = blend_coverage_plain(color, *pixel, std::min(k, 255) * 257, mask_mode);
        }
    };
    LineRunning r = walk.start;
    for (int32_t line = walk.first; line < walk.end; ++line, line_advance(&r, walk, false))
        paint_line(line, r);
}

// Chooses the plane by the renderer's bound views and runs the walk.
template <bool Steep>
void line_run(SegmentRenderer& renderer, const LineWalk& walk, bool pickUp, const LineMask& mask)
{
    if (renderer.color_view && renderer.mask_byte) {
        LineBytePlane<Steep> plane(*renderer.color_view, 4, 3);
        pickUp ? line_walk<Steep, true>(renderer, walk, plane, mask)
               : line_walk<Steep, false>(renderer, walk, plane, mask);
    } else if (renderer.color_view) {
        LinePixelPlane<Steep> plane(*renderer.color_view);
        if (pickUp) {
            line_walk<Steep, true>(renderer, walk, plane, mask);
        } else if (renderer.water_view) {
            LineWetPlane<Steep> wet(*renderer.color_view, *renderer.water_view);
            line_walk<Steep, false>(renderer, walk, wet, mask);
        } else if (renderer.row_proc == nullptr && mask.layer == nullptr && engine_depth_pass == 0 &&
                   stroke_floater_transparency == 0) {
            const bool vector = !Steep && kernels_use_avx2();
            if (stroke_mask_mode == 1)
                line_walk_plain<Steep, 1>(walk, *renderer.color_view, 1, vector);
            else
                line_walk_plain<Steep, 0>(walk, *renderer.color_view, stroke_mask_mode, vector);
        } else {
            line_walk<Steep, false>(renderer, walk, plane, mask);
        }
    } else if (renderer.byte_view) {
        LineBytePlane<Steep> plane(*renderer.byte_view, 1, 0);
        pickUp ? line_walk<Steep, true>(renderer, walk, plane, mask)
               : line_walk<Steep, false>(renderer, walk, plane, mask);
    }
}

// The steep and shallow entry points differ only in which coordinate is walked.
template <bool Steep>
void line_rasterize(SegmentRenderer& renderer, const LineEnd& a, const LineEnd& b, IntRect* touched,
                    bool pickUp, int16_t docOffsetX, int16_t docOffsetY, FloaterRecord* maskLayer)
{
    touched->SetEmpty();
    const int32_t clipMajorLo = Steep ? renderer.tile_clip_top : renderer.tile_clip_left;
    const int32_t clipMajorHi = Steep ? renderer.tile_clip_bottom : renderer.tile_clip_right;
    const int32_t clipMinorLo = Steep ? renderer.tile_clip_left : renderer.tile_clip_top;
    const int32_t clipMinorHi = Steep ? renderer.tile_clip_right : renderer.tile_clip_bottom;
    LineWalk walk;
    const bool depthPass = engine_depth_pass != 0;
    if (!line_setup(a, b, depthPass, renderer.row_proc != nullptr, clipMajorLo, clipMajorHi, clipMinorLo,
                    clipMinorHi, &walk))
        return;
    if (Steep)
        *touched = IntRect{walk.box_lo, walk.first, walk.box_hi, walk.end};
    else
        *touched = IntRect{walk.first, walk.box_lo, walk.end, walk.box_hi};

    LineMask mask;
    mask.offset_x = docOffsetX;
    mask.offset_y = docOffsetY;
    if (maskLayer && !pickUp && (stroke_mask_mode == 2 || stroke_mask_mode == 3)) {
        mask.layer = maskLayer;
        mask.mode = stroke_mask_mode;
    }
    line_run<Steep>(renderer, walk, pickUp, mask);
}

} // namespace

void SegmentRenderer::RasterizeSteep(float x0, float y0, float opacity0, float t0, uint32_t color0, float x1,
                                     float y1, float opacity1, float t1, uint32_t color1, IntRect* touched,
                                     bool pickUp, int16_t docOffsetX, int16_t docOffsetY,
                                     FloaterRecord* maskLayer)
{
    line_rasterize<true>(*this, LineEnd{y0, x0, opacity0, t0, color0}, LineEnd{y1, x1, opacity1, t1, color1},
                         touched, pickUp, docOffsetX, docOffsetY, maskLayer);
}

void SegmentRenderer::RasterizeShallow(float x0, float y0, float opacity0, float t0, uint32_t color0,
                                       float x1, float y1, float opacity1, float t1, uint32_t color1,
                                       IntRect* touched, bool pickUp, int16_t docOffsetX, int16_t docOffsetY,
                                       FloaterRecord* maskLayer)
{
    line_rasterize<false>(*this, LineEnd{x0, y0, opacity0, t0, color0}, LineEnd{x1, y1, opacity1, t1, color1},
                          touched, pickUp, docOffsetX, docOffsetY, maskLayer);
}
