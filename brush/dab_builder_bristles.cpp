// brush/dab_builder_bristles.cpp: the bristle pattern ('PST2') and the static
// bristle masks drawn from it.
#include "brush/dab_builder_internal.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "brush/variant_record.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "shell/main_event_loop.h"
#include "toolkit/be_io.h"
#include "toolkit/random.h"

namespace {

constexpr OktResType kBristleType = OktFourCC("PST2");
constexpr int16_t kBristleId = 1;
// A 16-bit count, then per bristle x, y and w, unsigned 32-bit fractions of 2^32.
constexpr int32_t kBristleRecordBytes = 12;
// Every build of a variant draws the same bristles.
constexpr int32_t kBristleSeed = 0x1234567;
constexpr double kRandomRange = 2147483647.0;

struct BristlePattern {
    std::unique_ptr<BristlePoint[]> points;
    int32_t count = 0;
    double mean_sqrt_weight = 0;
    double sqrt_count = 0;
};
BristlePattern g_bristles;

// Switches to the program's own resource file for the life of the object.
class ProgramResourceFile {
  public:
    ProgramResourceFile() : saved_(OktCurResFile())
    {
        if (app_res_file > 0)
            OktUseResFile(app_res_file);
    }
    ~ProgramResourceFile() { OktUseResFile(saved_); }
    ProgramResourceFile(const ProgramResourceFile&) = delete;
    ProgramResourceFile& operator=(const ProgramResourceFile&) = delete;

  private:
    int16_t saved_;
};

// The pattern from the resource's data (big-endian); false when the data are
// shorter than the count says or memory fails.
bool read_pattern(const uint8_t* data, int32_t length, BristlePattern& out)
{
    BeReader in(data, size_t(length));
    const int32_t count = in.u16();
    if (!in.ok() || int64_t(count) * kBristleRecordBytes > int64_t(in.remaining()))
        return false;
    std::unique_ptr<BristlePoint[]> points(new (std::nothrow) BristlePoint[size_t(std::max(count, 1))]);
    if (points == nullptr)
        return false;
    constexpr double kFraction = 1.0 / 4294967296.0;
    double root_sum = 0;
    for (int32_t i = 0; i < count; ++i) {
        points[size_t(i)].x = in.u32() * kFraction;
        points[size_t(i)].y = in.u32() * kFraction;
        root_sum += std::sqrt(in.u32() * kFraction);
    }
    out.points = std::move(points);
    out.count = count;
    out.mean_sqrt_weight = count > 0 ? root_sum / count : 0;
    out.sqrt_count = std::sqrt(double(count));
    return true;
}

// Lays one bristle (centre and radius in pixels, intensity k) into the mask,
// keeping the larger byte.
void stamp_bristle(double cx, double cy, double radius, double k, const DabMaskBox& box, uint8_t* out)
{
    const int32_t first_x = std::max<int32_t>(int32_t(std::ceil(cx - radius)), box.left);
    const int32_t last_x = std::min<int32_t>(int32_t(std::floor(cx + radius)), box.left + box.width - 1);
    const int32_t first_y = std::max<int32_t>(int32_t(std::ceil(cy - radius)), box.top);
    const int32_t last_y = std::min<int32_t>(int32_t(std::floor(cy + radius)), box.top + box.height - 1);
    for (int32_t y = first_y; y <= last_y; ++y) {
        uint8_t* row = out + int64_t(y - box.top) * box.width - box.left;
        const double dy = y - cy;
        for (int32_t x = first_x; x <= last_x; ++x) {
            const double distance = std::hypot(x - cx, dy);
            if (distance >= radius)
                continue;
            const double c = std::min(1.0, (1 - distance / radius) * radius);
            row[x] = std::max(row[x], uint8_t(c * k * 255));
        }
    }
}

} // namespace

bool load_bristle_table()
{
    g_bristles = {};
    const ProgramResourceFile program;
    const OktHandle resource = app_res_file > 0 ? OktGet1Resource(kBristleType, kBristleId)
                                                : OktGetResource(kBristleType, kBristleId);
    if (resource == nullptr || *resource == nullptr)
        return false;
    const bool read =
        install_bristle_pattern(reinterpret_cast<const uint8_t*>(*resource), OktGetHandleSize(resource));
    OktReleaseResource(resource);
    return read;
}

bool install_bristle_pattern(const uint8_t* data, int32_t length)
{
    BristlePattern pattern;
    if (length < 0 || !read_pattern(data, length, pattern))
        return false;
    g_bristles = std::move(pattern);
    return true;
}

BristleTable bristle_table()
{
    return {g_bristles.count, g_bristles.points.get(), g_bristles.mean_sqrt_weight, g_bristles.sqrt_count};
}

DabMaskBox static_bristle_box(OktFixed size, OktFixed x_offset, OktFixed y_offset)
{
    const double radius = size / 65536.0;
    const double ox = x_offset / 65536.0, oy = y_offset / 65536.0;
    const int32_t left = floor_short(ox - radius) - 1, top = floor_short(oy - radius) - 1;
    return {top, left, ceil_short(radius + oy) + 1 - top, ceil_short(radius + ox) + 1 - left};
}

void render_static_bristle_mask(const DabMaskShape& shape, const BrushVariant& variant, const DabMaskBox& box,
                                uint8_t* out)
{
    const BristleTable table = bristle_table();
    const double cell = std::pow(double(variant.scale_size), shape.bristle_scale / 65536.0) *
                        double(variant.speckle_scale) * table.sqrt_count;
    if (table.count == 0 || !std::isfinite(cell))
        return;
    // A cell holds at most one bristle per pixel: denser bristles only fill
    // the mask, and their number (from a brush file's hair scale) would grow
    // without bound.
    const double s = std::max(cell, table.sqrt_count);
    const double radius = shape.size / 65536.0;
    // The pattern is fixed to the pixel grid of the integer dab position: its
    // cell (0, 0) starts half a cell up and left of it.
    const double cx = shape.x_offset / 65536.0 / s + 0.5, cy = shape.y_offset / 65536.0 / s + 0.5;
    const double reach = radius / s; // the dab's radius in pattern units
    const double base = double(variant.factor) * table.mean_sqrt_weight;
    const int32_t first_cx = int32_t(std::floor(cx - reach)), last_cx = int32_t(std::floor(cx + reach));
    const int32_t first_cy = int32_t(std::floor(cy - reach)), last_cy = int32_t(std::floor(cy + reach));
    int32_t state = kBristleSeed;
    for (int32_t i = 0; i < table.count; ++i) {
        const BristlePoint& point = table.points[i];
        for (int32_t row = first_cy; row <= last_cy; ++row)
            for (int32_t column = first_cx; column <= last_cx; ++column) {
                const double bx = column + point.x, by = row + point.y;
                const double rho = std::hypot(bx - cx, by - cy);
                if (rho >= reach)
                    continue;
                const double edge = std::min(1.0, (1 - rho / reach) * 5);
                state = park_miller_step(state);
                double a = ((state / kRandomRange - 0.5) * double(variant.rand_rad) + 1) * edge * base;
                if (!(a > 0))
                    continue;
                double k = 1;
                if (a < 1 / s) {
                    k = a * s;
                    a = 1 / s;
                }
                stamp_bristle((bx - 0.5) * s, (by - 0.5) * s, a * s, k, box, out);
            }
    }
}
