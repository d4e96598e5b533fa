// materials/gradation_geometry.cpp: where the gradation lies over a fill,
// and its rows.
#include "materials/gradation.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <new>

#include "materials/angle_tables.h"
#include "materials/gradation_radial.h"
#include "platform/okt_fixmath.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "shell/front_document.h"
#include "toolkit/fixed_math.h"
#include "toolkit/fixed_point.h"

namespace {

// The geometry the last set-up computed.
struct Geometry {
    // Linear, in 2.30: the change per column and per row, and the value at
    // the rectangle's top-left.
    int32_t column_step = 0, row_step = 0, start = 0;
    // Angular and spiral: the angle as a fraction of a turn (16.16).
    int32_t angle_offset = 0;
    // Radial and spiral: the largest distance from the centre (16.16).
    int32_t largest_distance = 0;
};

Geometry& geometry()
{
    static Geometry g;
    return g;
}

// Collects the set-up points and derives the geometry from them.
class GeometryBuilder {
  public:
    GeometryBuilder()
    {
        const GradationFillArea& area = gradation_fill_area();
        rect_ = area.rect;
        centre_ = area.centre;
        const int32_t angle = current_gradation_angle();
        cos_ = OktFracCos(angle);
        sin_ = OktFracSin(angle);
    }

    void add(int32_t column, int32_t row)
    {
        const int32_t projection =
            OktFracMul((row - rect_.top) << 16, -sin_) + OktFracMul((column - rect_.left) << 16, cos_);
        lowest_ = std::min(lowest_, projection);
        highest_ = std::max(highest_, projection);
        any_ = true;
        farthest_ = std::max(farthest_, fixed_hypot((column - centre_.h) << 16, (row - centre_.v) << 16));
    }

    // The linear steps are consistent with each other: the value at a
    // set-up point is its projection's place between the lowest and the
    // highest, exactly 0 at the lowest and at least 1.0 at the highest, so
    // neither end pixel falls into the other end's colour by a rounding.
    void finish() const
    {
        Geometry& g = geometry();
        const int16_t type = current_gradation_type();
        if (type == kGradationLinear) {
            g.column_step = g.row_step = g.start = 0;
            const int64_t range = any_ ? int64_t(highest_) - lowest_ : 0;
            // 1 / range in 2.30 per pixel, rounded up.
            const int64_t k = range > 0 ? ((int64_t(kFixedOne) << 30) + range - 1) / range : 0;
            if (k > 0 && k <= std::numeric_limits<int32_t>::max()) {
                g.column_step = OktFracMul(cos_, int32_t(k));
                g.row_step = OktFracMul(-sin_, int32_t(k));
                g.start = int32_t(-((int64_t(lowest_) * k) >> 16));
            }
        }
        if (type == kGradationAngular || type == kGradationSpiral)
            g.angle_offset = OktFixDiv(current_gradation_angle(), kTwoPiFixed);
        if (type == kGradationRadial || type == kGradationSpiral)
            g.largest_distance = farthest_;
    }

    // Adds the ends of every run of set pixels of one row.
    template <typename IsSet> void add_runs(int32_t row, int32_t width, IsSet is_set)
    {
        int32_t x = 0;
        while (x < width) {
            while (x < width && !is_set(x))
                ++x;
            if (x == width)
                break;
            const int32_t first = x;
            while (x < width && is_set(x))
                ++x;
            add(rect_.left + first, row);
            add(rect_.left + x, row);
        }
    }

    const OktRect& rect() const { return rect_; }

  private:
    OktRect rect_;
    OktPoint centre_;
    int32_t cos_ = 0, sin_ = 0;
    int32_t lowest_ = std::numeric_limits<int32_t>::max(), highest_ = std::numeric_limits<int32_t>::min();
    int32_t farthest_ = 0;
    bool any_ = false;
};

} // namespace

GradationFillArea& gradation_fill_area()
{
    static GradationFillArea area;
    return area;
}

void setup_gradation_geometry()
{
    GeometryBuilder builder;
    const OktRect& r = builder.rect();
    builder.add(r.left, r.top);
    builder.add(r.right, r.top);
    builder.add(r.left, r.bottom);
    builder.add(r.right, r.bottom);
    builder.finish();
}

bool begin_gradation_fill()
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return false;
    GeometryBuilder builder;
    const OktRect& r = builder.rect();
    const int32_t width = r.right - r.left;
    if (width <= 0 || r.bottom <= r.top) {
        builder.finish();
        return true;
    }
    FloaterRecord* target = document->current_floater != nullptr ? document->current_floater : document;
    std::unique_ptr<uint32_t[]> row(new (std::nothrow) uint32_t[size_t(width)]);
    if (!row)
        return false;
    for (int32_t y = r.top; y < r.bottom; ++y) {
        // The rectangle in the target's own coordinates.
        if (!tile_grid_get_row(&target->color_plane, int16_t(y - target->v), int16_t(r.left - target->h),
                               int16_t(width), row.get()))
            continue;
        builder.add_runs(y, width, [&](int32_t x) { return (row[size_t(x)] >> 24) < 255; });
    }
    builder.finish();
    return true;
}

void setup_gradation_geometry_for_bucket()
{
    GeometryBuilder builder;
    const GradationFillArea& area = gradation_fill_area();
    const OktRect& r = builder.rect();
    const int32_t width = r.right - r.left;
    if (area.mask != nullptr && width > 0)
        for (int32_t y = r.top; y < r.bottom; ++y) {
            const uint8_t* bits = area.mask + size_t(y - r.top) * size_t(area.mask_row_bytes);
            builder.add_runs(y, width, [&](int32_t x) { return (bits[x >> 3] & (0x80 >> (x & 7))) != 0; });
        }
    builder.finish();
}

void render_gradation_row(int16_t column, int16_t row, int16_t count, uint32_t* pixels)
{
    if (count <= 0 || !build_gradation_ramp())
        return;
    const uint32_t* ramp = gradation_ramp();
    const Geometry& g = geometry();
    const GradationFillArea& area = gradation_fill_area();
    const int16_t dy = int16_t(row - area.centre.v);
    switch (current_gradation_type()) {
    case kGradationLinear: {
        // 2.30 arithmetic that wraps as the position leaves 0..2: the index
        // then falls into the end colour's entries.
        uint32_t v = uint32_t(row - area.rect.top) * uint32_t(g.row_step) + uint32_t(g.start) +
                     uint32_t(column - area.rect.left) * uint32_t(g.column_step);
        for (int16_t i = 0; i < count; ++i, v += uint32_t(g.column_step))
            pixels[i] = ramp[(int32_t(v) >> 18) & 0x1FFF];
        return;
    }
    case kGradationRadial:
        if (g.largest_distance <= 0) // every pixel is at the farthest distance
            std::fill(pixels, pixels + count, ramp[kGradationRampEnd]);
        else
            radial_gradation_row(ramp, column - area.centre.h, dy, count, 65536.0 / g.largest_distance,
                                 pixels);
        return;
    case kGradationSpiral: {
        const int32_t spirality = current_gradation_spirality();
        for (int16_t i = 0; i < count; ++i) {
            const int16_t dx = int16_t(column + i - area.centre.h);
            // Only the low 16 bits count: the sum wraps, as angles do.
            const uint32_t u =
                uint32_t(fixed_atan2(dy, dx)) + uint32_t(g.angle_offset) +
                uint32_t(OktFixMul(spirality, OktFixDiv(table_vector_length(dx, dy), g.largest_distance)));
            pixels[i] = ramp[(u & 0xFFFF) >> 4];
        }
        return;
    }
    default: // angular
        for (int16_t i = 0; i < count; ++i) {
            const int16_t dx = int16_t(column + i - area.centre.h);
            pixels[i] = ramp[((uint32_t(fixed_atan2(dy, dx)) + uint32_t(g.angle_offset)) >> 4) & 0xFFF];
        }
        return;
    }
}
