// brush/brush_params_refresh.cpp: the group refreshes that copy the current
// variant's fields into the parameters' slider values when a variant becomes
// current. They write slider values only: nothing is broadcast or recorded.
#include <cmath>

#include "brush/brush_params.h"
#include "brush/media_options.h"
#include "brush/variant_record.h"

namespace {

// The mouse tilt and bearing are stored as fractions of a quarter and of a
// whole turn; their sliders are angles.
constexpr float kQuarterTurnRadians = 1.5707901f;
// Both factors lie slightly under the exact angles, so a stored fraction of 1.0 gives 6.2831802,
// just short of two pi.
constexpr float kWholeTurnRadians = 6.2831802f;

// Returns the shared slider record by reference, so each assignment below lands directly in
// brush_param_sliders.
BrushParamSliders& sliders()
{
    return brush_param_sliders;
}

} // namespace

// Copies the two plain fields, then leaves the resaturation taper to its own refresh.
void refresh_well_values()
{
    const BrushVariant& v = current_variant;
    sliders().resat = param_refresh_value(v.resat);
    sliders().bleed = param_refresh_value(v.bleed);
    refresh_resat_taper();
}

void refresh_spread_flow_values()
{
    const BrushVariant& v = current_variant;
    sliders().spread = param_refresh_value(v.spread);
    sliders().flow = param_refresh_value(v.flow);
    sliders().min_flow = param_refresh_value(v.min_flow);
}

void refresh_mouse_values()
{
    const BrushVariant& v = current_variant;
    // Without this flag the variant carries no mouse settings to apply, so the four sliders keep
    // the values they had under the previous variant.
    if ((v.dab_flags & kDabFlagSaveRestoreMouseParams) == 0)
        return;
    sliders().mouse_pressure = param_refresh_value(v.mouse_pressure);
    // Scaled before conversion, because the slider holds radians: a stored tilt of 0.5 gives about
    // 0.7854, and a stored bearing of 0.25 gives about 1.5708 on the next line.
    sliders().mouse_tilt = param_refresh_value(v.mouse_tilt * kQuarterTurnRadians);
    sliders().mouse_bearing = param_refresh_value(v.mouse_bearing * kWholeTurnRadians);
    sliders().mouse_wheel = param_refresh_value(v.mouse_wheel);
}

// Field for field, with no scaling. A slider left out of its group's refresh would go on showing
// the previous variant's value.
void refresh_volume_bristle_values()
{
    const BrushVariant& v = current_variant;
    sliders().smoothness = param_refresh_value(v.smoothness);
    sliders().volume = param_refresh_value(v.volume);
    sliders().min_volume = param_refresh_value(v.min_volume);
    sliders().random_volume = param_refresh_value(v.random_volume);
    sliders().random_size = param_refresh_value(v.random_size);
    sliders().bristle_fraction = param_refresh_value(v.bristle_fraction);
    sliders().bristle_random_volume = param_refresh_value(v.bristle_random_volume);
    sliders().bristle_random_size = param_refresh_value(v.bristle_random_size);
}

void refresh_impasto_values()
{
    const BrushVariant& v = current_variant;
    sliders().depth = param_refresh_value(v.depth);
    sliders().smoothing = param_refresh_value(v.smoothing);
    sliders().plow = param_refresh_value(v.plow);
}

void refresh_watercolor_values()
{
    const BrushVariant& v = current_variant;
    sliders().wetness = param_refresh_value(v.wetness);
    sliders().pickup = param_refresh_value(v.pickup);
    sliders().dry_rate = param_refresh_value(v.dry_rate);
    sliders().evaporation_threshold = param_refresh_value(v.evaporation_threshold);
    sliders().diffusion_amount = param_refresh_value(v.diffusion_amount);
    sliders().capillary_factor = param_refresh_value(v.capillary_factor);
    sliders().grain_soak_in = param_refresh_value(v.grain_soak_in);
    // This is the field the wind direction token sets; it is copied as it stands, without the turn
    // scaling the mouse bearing needs.
    sliders().diffuse_direction = param_refresh_value(v.diffuse_direction);
    sliders().diffuse_direction_amount = param_refresh_value(v.diffuse_direction_amount);
}

void refresh_wet_fringe_values()
{
    const BrushVariant& v = current_variant;
    sliders().wet_fringe = param_refresh_value(v.wet_fringe);
    // A whole number placed in the upper 16 bits instead of going through param_refresh_value: 3
    // becomes 196608 and -1 becomes -65536. The shift is done unsigned because shifting a negative
    // signed value left is undefined before C++20.
    sliders().post_diffuse = int32_t(uint32_t(int32_t(v.post_diffuse)) << 16);
}
