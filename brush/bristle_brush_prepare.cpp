// brush/bristle_brush_prepare.cpp: building the bristles of the current
// variant.
//
// A palette knife is a row of bristles one feature size apart. The other
// kinds tile the bristle table over a grid of unit cells around the brush
// centre and keep the points that fall inside a disc of the brush radius (in
// table units); a point's strength falls from the centre to the rim and sets
// its bristle's load.
#include <algorithm>
#include <cmath>

#include "brush/bristle_brush.h"
#include "brush/variant_record.h"
#include "raster/engine_random.h"
#include "toolkit/random.h"

namespace {

constexpr float kBristleDiscPi = 3.14159265358979f;
constexpr float kBristleDefaultFeatureSize = 0.1f;

// Keeps the base library's generator and the brush random source where they
// were: preparing must not move the sequences a replayed stroke relies on.
class BristleRandomKept {
  public:
    explicit BristleRandomKept(ParkMillerRandom& brush)
        : brush_(brush), state_(g_randomState), seeded_(g_randomSeeded), seed_(brush.seed)
    {
    }
    ~BristleRandomKept()
    {
        g_randomState = state_;
        g_randomSeeded = seeded_;
        brush_.SetSeed(seed_);
    }
    BristleRandomKept(const BristleRandomKept&) = delete;
    BristleRandomKept& operator=(const BristleRandomKept&) = delete;

  private:
    ParkMillerRandom& brush_;
    int32_t state_;
    uint8_t seeded_;
    int32_t seed_;
};

// A random fraction of the brush random source, N x 2^-31, in (0, 1).
float bristle_random_fraction(ParkMillerRandom& random)
{
    return float(random.Next()) * random.scale;
}

// The load a bristle of strength s starts with: s less up to one half at
// random, never negative.
float bristle_random_load(ParkMillerRandom& random, float strength)
{
    return std::max(0.0f, strength - bristle_random_fraction(random) * 0.5f);
}

// The knife's bristle count, 2 x radius / F truncated; at least 1 and within
// the 16-bit count (a value out of range, or not a number, is not converted).
int16_t knife_bristle_count(float radius, float feature)
{
    const float count = 2 * radius / feature;
    if (!(count >= 1))
        return 1;
    return int16_t(std::min(count, float(INT16_MAX)));
}

// The disc of bristles in table units.
struct BristleDisc {
    float c = 0;            // pixels per table unit
    float radius2 = 0;      // A = L^2
    float unit_scale = 0;   // o = 1 / (c x L): table units to the unit disc
    int32_t half_cells = 0; // t: the grid runs from -t to t
};

// The disc for the variant's radius. A disc that would hold more than about
// kBristleCountLimit table points (or whose size is not a number) shrinks to
// the limit; the count is compared unconverted so that no large brush slips
// past the limit by wrapping.
BristleDisc bristle_disc(float radius, float feature, int32_t table_count, float mean_size)
{
    BristleDisc disc;
    disc.c = feature / mean_size;
    float l = radius / disc.c;
    const float points = std::floor(float(table_count) * l * l * kBristleDiscPi + 0.5f);
    if (!(points <= float(kBristleCountLimit)))
        l = std::sqrt(float(kBristleCountLimit) / (float(table_count) * kBristleDiscPi));
    disc.radius2 = l * l;
    disc.unit_scale = 1 / (disc.c * l);
    disc.half_cells = int32_t(std::ceil(l - 0.5f));
    return disc;
}

// Calls visit(dx, dy, strength) for every table point inside the disc, rows
// outer, then columns, then table points, until visit returns false.
template <typename Visit>
void for_each_disc_point(const BristleDisc& disc, std::span<const BristleTablePoint> table, Visit&& visit)
{
    const int32_t t = disc.half_cells;
    for (int32_t gy = -t; gy <= t; ++gy)
        for (int32_t gx = -t; gx <= t; ++gx)
            for (const BristleTablePoint& p : table) {
                const float dx = float(gx) + p.x - 0.5f, dy = float(gy) + p.y - 0.5f;
                const float d2 = dx * dx + dy * dy;
                if (!(d2 < disc.radius2))
                    continue;
                const float strength = std::min(1.0f, (1 - std::sqrt(d2 / disc.radius2)) * 5);
                if (strength > 0 && !visit(dx, dy, strength))
                    return;
            }
}

} // namespace

float bristle_feature_size(const BrushVariant& variant)
{
    return variant.feature_size == 0 ? kBristleDefaultFeatureSize : variant.feature_size;
}

void CBristleBrush::StartBristle(BristleState& bristle, float load) const
{
    const BrushVariant& v = current_variant;
    bristle.load = load;
    bristle.base_color = vary_paint_color(context->engine_color);
    bristle.current_color = bristle.base_color;
    bristle.volume_factor =
        float(engine_random_unit()) * v.bristle_random_volume + (1 - v.bristle_random_volume);
    bristle.size_factor = float(engine_random_unit()) * v.bristle_random_size + (1 - v.bristle_random_size);
}

void CBristleBrush::Prepare()
{
    assert_stroke_thread();
    if (bristle_engine_is_knife(engine_index))
        PrepareKnife();
    else if (table_points_ != nullptr)
        PrepareDisc();
}

void CBristleBrush::PrepareKnife()
{
    BristleRandomKept kept(*context->random);
    const BrushVariant& v = current_variant;
    bristle_count_ = knife_bristle_count(v.radius, bristle_feature_size(v));
    if (!AllocateBristles(bristle_count_))
        return;
    for (int32_t i = 0; i < bristle_count_; ++i)
        StartBristle(states_[size_t(i)], bristle_random_load(*context->random, 1));
}

void CBristleBrush::PrepareDisc()
{
    BristleRandomKept kept(*context->random);
    const BrushVariant& v = current_variant;
    const BristleDisc disc =
        bristle_disc(v.radius, bristle_feature_size(v), table_count_, mean_bristle_size_);
    int32_t count = 0;
    for_each_disc_point(disc, table_points(), [&count](float, float, float) {
        ++count;
        return count < INT16_MAX;
    });
    bristle_count_ = int16_t(std::max(count, 1));
    if (!AllocateBristles(bristle_count_))
        return;
    const bool spray = bristle_engine_is_spray(engine_index);
    int32_t placed = 0;
    for_each_disc_point(disc, table_points(), [&](float dx, float dy, float strength) {
        BristleState& bristle = states_[size_t(placed)];
        bristle.offset_x = dx * disc.c;
        bristle.offset_y = dy * disc.c;
        if (spray) {
            bristle.offset_x *= disc.unit_scale;
            bristle.offset_y *= disc.unit_scale;
        }
        StartBristle(bristle, bristle_random_load(*context->random, strength));
        return ++placed < bristle_count_;
    });
    if (placed == 0)
        StartBristle(states_[0], bristle_random_load(*context->random, 1));
}
