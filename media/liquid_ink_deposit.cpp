// media/liquid_ink_deposit.cpp: laying ink into a liquid-ink layer: one dab
// of the liquid-ink airbrush, and the line of dabs a bristle of the
// liquid-ink bristle engines lays along one stroke segment.
//
// What a dab does is the current variant's liquid-ink type: add, soften,
// resist or erase volume, lay or soften colour, through the soft round dabs.
#include <algorithm>
#include <cmath>

#include "brush/bristle_brush.h"
#include "brush/engine_helpers.h"
#include "brush/engine_table.h"
#include "brush/soft_dab.h"
#include "brush/stroke_state.h"
#include "brush/variant_record.h"
#include "media/liquid_ink_layer.h"
#include "mosaic/clone_source.h"
#include "plugins/host/brush_services.h"
#include "raster/engine_random.h"

namespace {

// How strongly a softening dab smooths, per unit of volume factor or pressure.
constexpr float kInkSoftenStrength = 10.0f;

// The variant's liquid-ink type; a value outside 1 .. 9 is InkPlusColor, as
// the brush definition writes it.
int16_t ink_type()
{
    const int16_t type = current_variant.liquid_ink_type;
    return type >= kInkPlusColor && type <= kInkPresoftenedInkPlusColor ? type : int16_t(kInkPlusColor);
}

// The strengths of one dab's operations.
struct InkDabStrengths {
    float amount = 0;          // volume added or erased
    float color = 0;           // how far the ink colour moves toward the dab's
    float soften_volume = 0;   // smoothing of the volume
    float soften_color = 0;    // smoothing of the ink colour
    float soften_color_by = 0; // how far the ink colour moves toward its smoothed copy
    float presoften = 0;       // type 9's smoothing before the volume is added
};

// The operations of the variant's type, at the dab's position.
void run_ink_operations(LiquidInkLayer* layer, SoftDab dab, uint32_t color, const InkDabStrengths& s)
{
    const int16_t type = ink_type();
    dab.amount = s.amount;
    dab.negate = type == kInkResist;
    soft_dab_bounds(&dab);
    switch (type) {
    case kInkPlusColor:
        soft_dab_add_volume(layer, dab);
        soft_dab_paint_color(layer, dab, color, s.color);
        break;
    case kInkOnly:
    case kInkResist:
        soft_dab_add_volume(layer, dab);
        break;
    case kInkColorOnly:
        soft_dab_paint_color(layer, dab, color, s.color);
        break;
    case kInkSoftenInkPlusColor:
        soft_dab_smooth_volume(layer, dab, s.soften_volume);
        soft_dab_smooth_color(layer, dab, s.soften_color, s.soften_color_by);
        break;
    case kInkSoftenInkOnly:
        soft_dab_smooth_volume(layer, dab, s.soften_volume);
        break;
    case kInkSoftenColorOnly:
        soft_dab_smooth_color(layer, dab, s.soften_color, s.soften_color_by);
        break;
    case kInkErase: {
        // A fraction above 1 would carry the volume past empty: erasing
        // stops at -0.5.
        SoftDab erase = dab;
        erase.amount = std::clamp(s.amount, 0.0f, 1.0f);
        if (!(erase.amount == erase.amount))
            erase.amount = 0.0f;
        soft_dab_drain_volume(layer, erase);
        break;
    }
    case kInkPresoftenedInkPlusColor:
        soft_dab_smooth_volume(layer, dab, s.presoften);
        soft_dab_add_volume(layer, dab);
        soft_dab_paint_color(layer, dab, color, s.color);
        break;
    default:
        break;
    }
}

void grow_touched(IntRect* touched, const SoftDab& dab)
{
    if (touched == nullptr)
        return;
    IntRect box;
    box.left = dab.int_left;
    box.top = dab.int_top;
    box.right = dab.int_right;
    box.bottom = dab.int_bottom;
    if (touched->left > touched->right || touched->top > touched->bottom)
        *touched = box;
    else
        touched->Union(box);
}

// One dab at (x, y) and at each of its wrapped positions.
void lay_ink_dab(LiquidInkLayer* layer, float x, float y, float radius, uint32_t color,
                 const InkDabStrengths& strengths, IntRect* touched)
{
    const bool wraps = stroke_document != nullptr && stroke_document->wrap_on != 0;
    int16_t step = 0;
    do {
        SoftDab dab;
        dab.center_x = x;
        dab.center_y = y;
        dab.radius = std::max(radius, 0.0f);
        dab.softness = current_variant.smoothness;
        run_ink_operations(layer, dab, color, strengths);
        soft_dab_bounds(&dab);
        grow_touched(touched, dab);
    } while (wraps && wrap_around_point(&step, &x, &y, stroke_document));
}

float random_unit_float()
{
    return float(engine_random_unit());
}

// The volume factor of a bristle dab at the cursor.
float bristle_volume_factor(const StrokeCursor* cursor)
{
    const BrushVariant& v = current_variant;
    if (v.volume_animator == 1)
        return v.volume;
    const int32_t flags = (v.behavior_flags & kBehaviorVolumeInvert) != 0 ? 1 : 0;
    const float e =
        float(klwExpressionValue(v.volume_animator, flags, brush_fixed(v.direction_volume), 0, cursor)) /
        65536.0f;
    return (v.min_volume + e * (1.0f - v.min_volume)) * v.volume;
}

} // namespace

void liquid_ink_deposit_dab(LiquidInkLayer* layer, float x, float y, float radius, uint32_t color,
                            float volume_factor, IntRect* touched)
{
    if (layer == nullptr || !liquid_ink_buffers_alloc(layer->width))
        return;
    InkDabStrengths s;
    s.amount = current_variant.volume * volume_factor;
    s.color = volume_factor;
    s.soften_volume = kInkSoftenStrength * volume_factor;
    s.soften_color = kInkSoftenStrength * volume_factor;
    s.soften_color_by = volume_factor;
    s.presoften = kInkSoftenStrength * volume_factor;
    lay_ink_dab(layer, x, y, radius, color & 0x00FFFFFFu, s, touched);
}

void liquid_ink_deposit_bristles(LiquidInkLayer* layer, BristleInkRecord* ink, const StrokeCursor* cursor,
                                 BristleState* bristle, uint32_t base_color, IntRect* touched)
{
    if (layer == nullptr || ink == nullptr || cursor == nullptr || cursor->point == nullptr ||
        bristle == nullptr || !liquid_ink_buffers_alloc(layer->width))
        return;
    const BrushVariant& v = current_variant;
    const StrokePoint& point = *cursor->point;
    const float to_x = float(point.x) / 65536.0f, to_y = float(point.y) / 65536.0f;
    const float to_pressure = float(point.pressure) / 65536.0f;
    const float dx = to_x - ink->x, dy = to_y - ink->y;
    const float length = std::sqrt(dx * dx + dy * dy);
    const float ux = length > 0.0f ? dx / length : 0.0f, uy = length > 0.0f ? dy / length : 0.0f;
    const float size = (v.bristle_fraction != 0.0f ? v.bristle_fraction : kLiquidInkBristleFraction) *
                       v.feature_size * bristle->size_factor;
    const float factor = bristle_volume_factor(cursor);
    const float opacity = float(dab_paint_record.opacity) / 65536.0f;

    float travelled = 0.0f;
    float remaining = length;
    int32_t dabs = 0;
    float pressure = ink->pressure;
    // Not finite: no dab, and the record is brought to the point below.
    while (std::isfinite(remaining) && remaining > ink->distance && dabs < kLiquidInkDabsPerCall) {
        const float step = std::max(ink->distance, 0.0f);
        travelled += step;
        remaining -= step;
        ++dabs;
        const float x = ink->x + ux * travelled, y = ink->y + uy * travelled;
        pressure = length > 0.0f ? ink->pressure + (to_pressure - ink->pressure) * (travelled / length)
                                 : to_pressure;
        ink->distance = v.advance * size;
        const float radius = size * (1.0f - v.random_size + v.random_size * random_unit_float());
        uint32_t color = base_color;
        if (v.clone_sample != 0 && clone_source_document() != nullptr) {
            uint32_t sampled = 0;
            if (clone_source_color_at(layer, FixedPoint{brush_fixed(x), brush_fixed(y)}, &sampled))
                color = vary_paint_color(sampled);
        }
        InkDabStrengths s;
        s.amount = (1.0f - v.random_volume + v.random_volume * random_unit_float()) * bristle->volume_factor *
                   factor;
        s.color = opacity;
        s.soften_volume = kInkSoftenStrength * pressure;
        s.soften_color = kInkSoftenStrength * to_pressure;
        s.soften_color_by = factor;
        s.presoften = kInkSoftenStrength * to_pressure;
        lay_ink_dab(layer, x, y, radius, color & 0x00FFFFFFu, s, touched);
    }

    if (dabs >= kLiquidInkDabsPerCall && remaining > ink->distance && travelled > 0.0f) {
        // The cap stopped the line: the rest of the segment is laid by the
        // next call, from the last dab on. (At spacing 0 the line cannot
        // advance: the record goes to the point.)
        ink->x += ux * travelled;
        ink->y += uy * travelled;
        ink->pressure = pressure;
    } else {
        ink->distance -= std::isfinite(remaining) ? remaining : 0.0f;
        ink->x = to_x;
        ink->y = to_y;
        ink->pressure = to_pressure;
    }
    ink->tilt = float(point.tilt) / 65536.0f;
    ink->bearing = float(point.bearing) / 65536.0f;
    ink->wheel = float(point.wheel) / 65536.0f;
}
