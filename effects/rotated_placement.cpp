// effects/rotated_placement.cpp: the turned and scaled item (rotated_placement.h).
#include "effects/rotated_placement.h"

#include "media/image_hose.h"
#include "media/nozzle.h"
#include "raster/picture.h"
#include "raster/raster_sampling.h"
#include "toolkit/fixed_math.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Places a source rectangle on a destination, scaled and turned about a point, and paints it row
// by row. Prepare stores the placement, derives the matrix from destination back to source, and
// orders the turned corners as top, right, bottom and left. Render calls it first, then walks the
// left and right edges down the rows, stepping the source position along with them, samples each
// span and blends it. Coordinates are 16.16 and the results live in the object, so each Render
// overwrites the last placement.
RotatedPlacement rotated_placement;

namespace {

constexpr double kTwoPi = 6.28318530717958;

// The nearest whole number of a 16.16 value, a half going up.
int32_t near(int32_t v)
{
    // 0x18000, or 1.5, gives 2, while -1.5 gives -1.
    return (v + 0x8000) >> 16;
}

int32_t fixed_from_real(double v)
{
    return int32_t(std::trunc(v * 65536.0 + 0.5));
}

double turn_radians(int32_t angle)
{
    // The angle is a 16.16 fraction of a full turn, so 0x4000 is a quarter.
    return double(angle) / 65536.0 * kTwoPi;
}

// Slope of an edge in 16.16 per row; 0 when both ends lie in one row.
int32_t edge_slope(int32_t from_x, int32_t to_x, int32_t from_row, int32_t to_row)
{
    if (to_row == from_row)
        return 0;
    // The difference is taken in 64 bits so that distant ends cannot overflow. From 0x10000 to
    // 0x50000 over 2 rows the slope is 0x20000, two pixels per row.
    return int32_t((int64_t(to_x) - from_x) / (to_row - from_row));
}

// Where the samples of one span come from: the nozzle grid's level for the
// scale when the source has one, the source's colour plane otherwise.
struct SpanSampler {
    FloaterRecord* source = nullptr;
    // Null selects the colour plane; level, item and the origin are used only with a grid.
    const NozzleGrid* grid = nullptr;
    int32_t level = 0, item = 0;
    int64_t origin_x = 0, origin_y = 0; // the cell's corner, for item coordinates

    void Row(int64_t u, int64_t v, int32_t du, int32_t dv, int32_t count, uint32_t* out) const
    {
        if (grid == nullptr) {
            (void)sample_affine_row(source, kPlaneColor, u, v, du, dv, count, 1, out);
            return;
        }
        // The grid is sampled in the cell's own coordinates, so the cell's corner is subtracted.
        // The clamp keeps a far-off 64-bit position from wrapping when narrowed.
        for (int32_t i = 0; i < count; ++i, u += du, v += dv)
            out[i] = grid->SampleAtScale(int32_t(std::clamp<int64_t>(u - origin_x, INT32_MIN, INT32_MAX)),
                                         int32_t(std::clamp<int64_t>(v - origin_y, INT32_MIN, INT32_MAX)),
                                         level, item);
    }
};

} // namespace

void rotate_point_about(int32_t* x, int32_t* y, int32_t angle, int32_t centre_x, int32_t centre_y)
{
    const double theta = turn_radians(angle);
    const double cx = centre_x / 65536.0, cy = centre_y / 65536.0;
    // Both offsets are taken before *x is overwritten, since each result needs both. A quarter
    // turn carries a point one to the right of the centre to one above it, rows growing downward.
    const double u = *x / 65536.0 - cx, v = *y / 65536.0 - cy;
    *x = fixed_from_real(cx + std::cos(theta) * u + std::sin(theta) * v);
    *y = fixed_from_real(cy - std::sin(theta) * u + std::cos(theta) * v);
}

void RotatedPlacement::ComputeMatrices()
{
    const double theta = turn_radians(angle);
    const int32_t s = fixed_from_real(std::sin(theta)), c = fixed_from_real(std::cos(theta));
    // The scales are divisors here, so they must not be zero; Prepare holds them to a minimum.
    const int32_t isx = fixed_div(0x10000, sx), isy = fixed_div(0x10000, sy);
    int32_t* m = inverse;
    m[0] = fixed_mul_round(isx, c);
    m[1] = fixed_mul_round(isy, -s);
    m[3] = fixed_mul_round(isx, s);
    m[4] = fixed_mul_round(isy, c);
    // The offsets need the four factors above, and are chosen so that (dx, dy) maps back to (cx,
    // cy).
    m[2] = fixed_mul_round(-dx, m[0]) + fixed_mul_round(-dy, m[1]) + cx;
    m[5] = fixed_mul_round(-dx, m[3]) + fixed_mul_round(-dy, m[4]) + cy;
}

void RotatedPlacement::ComputeCorners(const OktRect& source)
{
    // Lays out the unturned rectangle so that (cx, cy) lands on (dx, dy). With left 0, cx 8, scale
    // one half and dx 100, the left edge is at 100 - 4 = 96.
    const int32_t x0 = dx - fixed_mul_round(cx - source.left * 65536, sx);
    const int32_t y0 = dy - fixed_mul_round(cy - source.top * 65536, sy);
    const int32_t x1 = x0 + fixed_mul_round((source.right - source.left) * 65536, sx);
    const int32_t y1 = y0 + fixed_mul_round((source.bottom - source.top) * 65536, sy);
    const FixedPoint top_left{x0, y0}, top_right{x1, y0}, bottom_right{x1, y1}, bottom_left{x0, y1};
    // Drops whole turns and makes negative angles positive: -0x4000 becomes 0xC000.
    const int32_t a = angle & 0xFFFF;
    FixedPoint* corners[4] = {&p0, &p1, &p2, &p3};
    const FixedPoint* order[4] = {&top_left, &top_right, &bottom_right, &bottom_left};
    // The corner that turns topmost: the top left up to no turn, then the
    // top right, bottom right and bottom left for each further quarter.
    const int first = a == 0 || a > 0xC000 ? 0 : a <= 0x4000 ? 1 : a <= 0x8000 ? 2 : 3;
    // The order runs clockwise from the topmost corner, so p1 is the rightmost, p2 the lowest and
    // p3 the leftmost. Prepare's bounds and Render's edges rely on this.
    for (int i = 0; i < 4; ++i) {
        *corners[i] = *order[(first + i) % 4];
        rotate_point_about(&corners[i]->x, &corners[i]->y, a, dx, dy);
    }
}

void RotatedPlacement::Prepare(OktRect* out, const OktRect& source, int32_t new_dx, int32_t new_dy,
                               int32_t new_cx, int32_t new_cy, int32_t scale, int32_t new_angle)
{
    // All fields are set before the two computations, which read them from the object.
    dx = new_dx;
    dy = new_dy;
    cx = new_cx;
    cy = new_cy;
    sx = sy = std::max(scale, kPlacementMinScale);
    angle = new_angle;
    ComputeMatrices();
    ComputeCorners(source);
    *out = OktRect{int16_t(near(p0.y)), int16_t(near(p3.x)), int16_t(near(p2.y)), int16_t(near(p1.x))};
}

// Goes from destination to source, the direction Render needs to find the sample for a pixel.
void RotatedPlacement::MapPoint(const FixedPoint& in, FixedPoint* out) const
{
    out->x = fixed_mul_round(inverse[0], in.x) + fixed_mul_round(inverse[1], in.y) + inverse[2];
    out->y = fixed_mul_round(inverse[3], in.x) + fixed_mul_round(inverse[4], in.y) + inverse[5];
}

void RotatedPlacement::Render(FloaterRecord* destination, FloaterRecord* source, const OktRect& source_rect,
                              int32_t new_dx, int32_t new_dy, int32_t new_cx, int32_t new_cy, int32_t scale,
                              int32_t new_angle, bool grain, int32_t item)
{
    if (destination == nullptr || source == nullptr)
        return;
    OktRect bounds;
    Prepare(&bounds, source_rect, new_dx, new_dy, new_cx, new_cy, scale, new_angle);
    SpanSampler sampler{source};
    if (const NozzleGrid* grid = source->nozzle_grid; grid != nullptr && grid->level_count > 0) {
        sampler.grid = grid;
        // The level is the 16.16 logarithm of the reduction: full size gives 0 and half size,
        // 0x8000, gives 0x10000.
        sampler.level = fixed_from_real(std::log2(65536.0 / sx));
        sampler.item = item;
        sampler.origin_x = int64_t(source_rect.left) * 65536;
        sampler.origin_y = int64_t(source_rect.top) * 65536;
    }
    const int32_t y0 = near(p0.y), y1 = near(p1.y), y2 = near(p2.y), y3 = near(p3.y);
    // The left side runs p0, p3, p2 and the right side p0, p1, p2, each bending once at its middle
    // corner.
    const int32_t left_upper = edge_slope(p0.x, p3.x, y0, y3), left_lower = edge_slope(p3.x, p2.x, y3, y2);
    const int32_t right_upper = edge_slope(p0.x, p1.x, y0, y1), right_lower = edge_slope(p1.x, p2.x, y1, y2);
    // The middle of the pixel row that holds p0.y; f is negative when p0.y
    // lies in the row's lower half.
    const int32_t ym = (p0.y & ~0xFFFF) + 0x8000, f = ym - p0.y;
    // Moves both edges from the corner's exact height to the middle of its row, where the row is
    // sampled.
    int32_t left = p0.x + fixed_mul_round(left_upper, f), right = p0.x + fixed_mul_round(right_upper, f);
    FixedPoint start;
    MapPoint(FixedPoint{left, ym}, &start);
    // Only the first position goes through the matrix. After that m0 and m3 step one pixel right,
    // and m1 and m4 one row down.
    int64_t u = start.x, v = start.y;
    const int32_t m0 = inverse[0], m1 = inverse[1], m3 = inverse[3], m4 = inverse[4];
    // A span never runs wider than the placed rectangle; a rectangle with no
    // width (a damaged placement) paints nothing.
    const int32_t capacity = near(p1.x) - near(p3.x) + 3;
    if (capacity <= 0)
        return;
    std::vector<uint32_t> span(static_cast<size_t>(capacity));
    int32_t left_slope = left_upper, right_slope = right_upper;
    // The rows are split at p3, where the left edge bends. The right edge may bend in either part,
    // so its bend is tested inside the loop.
    const auto rows = [&](int32_t from, int32_t to, bool single_pixel_spans) {
        for (int32_t r = from; r < to; ++r) {
            if (r == y1) {
                // Restarting from the corner itself drops the rounding gathered along the upper
                // edge.
                right = p1.x;
                right_slope = right_lower;
            }
            const int32_t xl = near(left), xr = near(right);
            // Both ends belong to the span, so 5 to 7 is 3 pixels; the cap keeps it inside the
            // buffer.
            const int32_t count = std::min(xr - xl + 1, capacity);
            if (xr >= xl)
                sampler.Row(u, v, m0, m3, count, span.data());
            if (xr > xl || single_pixel_spans)
                layer_blend_row_at(destination, span.data(), xl, r, count, grain);
            left += left_slope;
            right += right_slope;
            // The next span starts k pixels from this one, so the source moves one row down and k
            // pixels across. A left edge going from 10 to 8 gives k = -2.
            const int64_t k = int64_t(near(left)) - xl;
            u += m1 + k * m0;
            v += m4 + k * m3;
        }
    };
    rows(y0, y3, false);
    // The left edge is snapped to p3, and the source position shifts by the same whole pixels to
    // stay matched to it. The loop has already made the row step.
    const int64_t k = int64_t(near(p3.x)) - near(left);
    left = p3.x;
    left_slope = left_lower;
    u += k * m0;
    v += k * m3;
    // Unlike the upper part, this one also paints spans a single pixel wide.
    rows(y3, y2, true);
}
