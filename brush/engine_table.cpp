// brush/engine_table.cpp: the engine context, the table of 19 engines, the
// choice of the current engine and the fixed-point copies of the variant.
#include "brush/engine_table.h"

#include "brush/brush_state.h"
#include "brush/dab_deposit.h"
#include "brush/engtable_services.h"
#include "brush/paint_procs.h"
#include "brush/variant_record.h"

#include <array>
#include <cassert>
#include <cmath>
#include <limits>

// Creates the dab engines, picks the one that paints, and turns the float settings of
// current_variant into the 16.16 words used while painting. brush_engines_init fills the table at
// start-up; until then a selection finds no engine. After a variant change,
// refresh_brush_parameters rewrites the fixed copies and finishes with select_brush_engine, which
// points the shared context at a table entry and has that engine prepared. The stroke side then
// asks stroke_engine for it. The table, the context and the random source are globals that stay
// allocated.
BrushEngineContext* brush_engine_context = nullptr;
CBrush** brush_engine_table = nullptr;
BrushFixedParameters brush_fixed_parameters;
DabTransform dab_transform;

namespace {

// Engine index by dab type; -1 for the built dabs 0 to 3.
constexpr std::array<int16_t, kLastEngineDabType + 1> kEngineIndexByDabType = {
    -1, -1, -1, -1,     // Circular, SinglePixel, StaticBristle, Captured
    0,  1,  6,  7,      // CamelHair, Flat, PaletteKnife, BristleSpray
    2,  3,  8,          // Airbrush, PixelAirbrush, LineAirbrush
    4,  5,              // Projection, Rendered
    9,  10, 11, 12, 13, // the liquid-ink kinds
    14, 15, 16, 17, 18, // the water-colour kinds
};

// Set while an engine prepares.
bool g_engine_preparing = false;

using EngineFactory = CBrush* (*)(int16_t, BrushEngineContext*);

// The factory of each engine index.
EngineFactory engine_factory(int16_t index)
{
    // The cases are engine indices, not dab types: case 8 is the engine of dab type 10, and cases
    // 13 and 18 are the last liquid-ink and the last water-colour kind. A renumbering in
    // kEngineIndexByDabType must be matched here.
    switch (index) {
    case 2:
    case 3:
    case 8:
    case 13:
    case 18:
        return new_spatter_brush;
    case 4:
        return new_pure_airbrush;
    case 5:
        return new_rendered_brush;
    // Twelve of the 19 indices land here: 0, 1, 6, 7, 9 to 12 and 14 to 17. The index passed to
    // the factory is what tells these engines apart.
    default:
        return new_bristle_brush;
    }
}

} // namespace

BrushEngineContext& ensure_brush_engine_context()
{
    if (brush_engine_context == nullptr) {
        auto* random = new ParkMillerRandom;
        // Seeded before the context is published, so no caller gets a context with an unseeded
        // source.
        random->Seed();
        brush_engine_context = new BrushEngineContext{0, random, nullptr};
    }
    return *brush_engine_context;
}

int16_t engine_index_for_dab_type(int32_t dab_type)
{
    // Must precede the lookup, because the array has just the 23 entries 0 to 22. Type 10 gives 8,
    // type 22 gives 18, and type 3 gives -1 from the table itself.
    if (dab_type < 0 || dab_type > kLastEngineDabType)
        return -1;
    return kEngineIndexByDabType[size_t(dab_type)];
}

CBrush::CBrush(int16_t index, BrushEngineContext* engine_context)
    : engine_index(index), context(engine_context)
{
}

void brush_engines_init()
{
    assert_stroke_thread();
    // The table pointer doubles as the mark that the engines exist, so a second call cannot
    // replace engines that the context may point to.
    if (brush_engine_table != nullptr)
        return;
    // Reuses a context that already exists without seeding it again, so a seed set earlier is not
    // reset by this step.
    BrushEngineContext& context = ensure_brush_engine_context();
    brush_engine_table = new CBrush*[kBrushEngineCount];
    for (int16_t index = 0; index < kBrushEngineCount; ++index)
        brush_engine_table[index] = engine_factory(index)(index, &context);
}

void select_brush_engine()
{
    assert_stroke_thread();
    const int32_t dab_type = current_variant.dab_type;
    // Returns before the colour step too, so a pre-built dab leaves the previous engine current in
    // the context; stroke_engine hides it by checking the dab type.
    if (dab_type <= kLastStaticDabType)
        return;
    const int16_t index = engine_index_for_dab_type(dab_type);
    // A null table entry is stored as it is, and stroke_engine then reports no engine. Assigned
    // before set_engine_color, which would otherwise prepare the previous engine.
    if (index >= 0 && brush_engine_table != nullptr)
        ensure_brush_engine_context().current_engine = brush_engine_table[index];
    // Takes the current colour and prepares the engine.
    set_engine_color();
}

void brush_engine_prepare()
{
    assert_stroke_thread();
    CBrush* engine = stroke_engine();
    if (engine == nullptr)
        return;
    // Engines are not re-entrant: nothing an engine does while preparing may
    // prepare an engine again.
    assert(!g_engine_preparing);
    g_engine_preparing = true;
    engine->Prepare();
    g_engine_preparing = false;
}

CBrush* stroke_engine()
{
    // The type is only range-checked here, not compared with the engine. After a change from type
    // 4 to type 8 the old engine is still returned until select_brush_engine runs.
    const int32_t dab_type = current_variant.dab_type;
    if (dab_type < kFirstEngineDabType || dab_type > kLastEngineDabType || brush_engine_context == nullptr)
        return nullptr;
    return brush_engine_context->current_engine;
}

int32_t brush_random_seed()
{
    return ensure_brush_engine_context().random->seed;
}

void brush_random_set_seed(int32_t seed)
{
    ensure_brush_engine_context().random->SetSeed(seed);
}

int32_t brush_fixed(float value)
{
    // Values no 16.16 word can hold (an infinite logarithm of a zero radius,
    // a division by a zero thinness) saturate instead of overflowing.
    const double scaled = double(value) * 65536.0 + 0.5;
    // NaN fails both comparisons below and would reach the integer conversion, which is undefined
    // for it. It can come from 0 / 0 or the logarithm of a negative number.
    if (std::isnan(scaled))
        return 0;
    // An out-of-range conversion to int32_t is undefined, so the limits are tested on the double.
    // 32768.0 scales to 2147483648.5 and gives the maximum.
    if (scaled >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (scaled <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    // 0.5 becomes 32768.5 and is cut to 32768, while -1.0 becomes -65535.5 and is cut to -65535,
    // one unit short of -65536.
    return int32_t(scaled);
}

void refresh_dab_transform()
{
    // The angle is in radians. The two matrices are inverses of each other: with angle 0 and
    // thinness 0.5, inverse is {65536, 0, 0, 131072} and forward is {65536, 0, 0, 32768}.
    const float a = current_variant.base_angle;
    const float t = current_variant.thinness;
    const float c = std::cos(a);
    const float s = std::sin(a);
    dab_transform.inverse[0] = brush_fixed(c);
    dab_transform.inverse[1] = brush_fixed(-s);
    dab_transform.inverse[2] = brush_fixed(s / t);
    dab_transform.inverse[3] = brush_fixed(c / t);
    dab_transform.forward[0] = brush_fixed(c);
    dab_transform.forward[1] = brush_fixed(t * s);
    dab_transform.forward[2] = brush_fixed(-s);
    dab_transform.forward[3] = brush_fixed(t * c);
}

void refresh_brush_parameters()
{
    assert_stroke_thread();
    const BrushVariant& v = current_variant;
    BrushFixedParameters& p = brush_fixed_parameters;
    const float ln_radius = std::log(v.radius);
    p.radius_ln = brush_fixed(ln_radius);
    refresh_dab_transform();
    refresh_well_values();
    // Whole numbers become 16.16 by a shift, exactly and without brush_fixed: 3 becomes 196608.
    // Values above 32767 do not fit.
    p.clone_jitter_amount = int32_t(v.clone_jitter_amount) << 16;
    p.clone_jitter_time_threshold = int32_t(v.clone_jitter_time_threshold) << 16;
    p.njitter = int32_t(v.njitter) << 16;
    p.ncubicintermediates = int32_t(v.ncubicintermediates) << 16;
    p.ncubicintermediates_count = v.ncubicintermediates;
    refresh_spread_flow_values();
    // When this flag is clear the step is skipped; the damping flag below works the same way, so
    // p.damping then keeps the value of an earlier variant.
    if (v.dab_flags & kDabFlagSaveRestoreMouseParams)
        refresh_mouse_values();
    p.feature_size = brush_fixed(v.feature_size);
    p.min_feature_size = brush_fixed(v.min_feature_size);
    if (v.dab_flags & kDabFlagSaveRestoreDamping)
        p.damping = brush_fixed(v.damping);
    // Sizes range over [ln(f r), ln r]; without a minimum fraction, from one
    // pixel (ln 1 = 0) to the radius.
    const float f = v.min_radius_fraction;
    // Handled apart because ln 0 is minus infinity and would saturate both words. Copying the
    // centre makes centre minus half-width exactly 0; for radius 20 both are about 1.498, so the
    // range is 0 to 2.996.
    if (f == 0.0f) {
        p.size_log_center = brush_fixed(ln_radius / 2);
        p.size_log_half_width = p.size_log_center;
    } else {
        // For radius 20 and fraction 0.25 the centre is (ln 5 + ln 20) / 2, about 2.303, and the
        // half-width about 0.693, which spans ln 5 to ln 20.
        p.size_log_center = brush_fixed((std::log(f * v.radius) + ln_radius) / 2);
        p.size_log_half_width = brush_fixed(-std::log(f) / 2);
    }
    p.min_radius_fraction = brush_fixed(v.min_radius_fraction);
    // Converts the variant's own radius_log field, whereas radius_ln above is computed from the
    // radius.
    p.radius_log = brush_fixed(v.radius_log);
    p.base_angle = brush_fixed(v.base_angle);
    p.thinness = brush_fixed(v.thinness);
    p.delta_angle = brush_fixed(v.delta_angle);
    p.min_angle = brush_fixed(v.min_angle);
    p.factor = brush_fixed(v.factor);
    p.rand_rad = brush_fixed(v.rand_rad);
    p.speckle_scale = brush_fixed(v.speckle_scale);
    p.scale_size = brush_fixed(v.scale_size);
    p.direction_angle = brush_fixed(v.direction_angle);
    p.direction_bleed = brush_fixed(v.direction_bleed);
    p.direction_color = brush_fixed(v.direction_color);
    p.direction_depth = brush_fixed(v.direction_depth);
    p.direction_feature = brush_fixed(v.direction_feature);
    p.direction_flow = brush_fixed(v.direction_flow);
    p.direction_grain = brush_fixed(v.direction_grain);
    p.direction_jitter = brush_fixed(v.direction_jitter);
    p.direction_opacity = brush_fixed(v.direction_opacity);
    p.direction_rank = brush_fixed(v.direction_rank);
    p.direction_resaturation = brush_fixed(v.direction_resaturation);
    p.direction_size = brush_fixed(v.direction_size);
    p.direction_volume = brush_fixed(v.direction_volume);
    p.grain = brush_fixed(v.grain);
    p.advance = brush_fixed(v.advance);
    p.min_advance = brush_fixed(v.min_advance);
    p.jitter = brush_fixed(v.jitter);
    p.h_jitter = brush_fixed(v.h_jitter);
    p.s_jitter = brush_fixed(v.s_jitter);
    p.v_jitter = brush_fixed(v.v_jitter);
    p.opacity = brush_fixed(v.opacity);
    p.contact_angle = brush_fixed(v.contact_angle);
    p.bristle_scale = brush_fixed(v.bristle_scale);
    p.turn = brush_fixed(v.turn);
    refresh_volume_bristle_values();
    refresh_impasto_values();
    refresh_watercolor_values();
    refresh_wet_fringe_values();
    select_paint_procs();
    select_color_variability_proc();
    // Kept last because it prepares the engine, and engines read the fixed copies written above;
    // run earlier, they would prepare from the previous variant's values.
    select_brush_engine();
}
