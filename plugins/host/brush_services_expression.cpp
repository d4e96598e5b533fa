#include "plugins/host/brush_services.h"

#include <algorithm>

#include "brush/brush_tracking.h"
#include "brush/stroke_state.h"
#include "brush/variant_record.h"
#include "mosaic/clone_source.h"
#include "platform/okt_fixmath.h"
#include "plugins/host/brush_services_internal.h"
#include "raster/picture.h"
#include "shell/input_services.h"
#include "toolkit/fixed_math.h"
#include "toolkit/random.h"

namespace {

constexpr int32_t kExpressionFullTurn = 411775; // 2 pi in 16.16
constexpr int32_t kExpressionHalfTurn = 205887;

// The stroke's velocity value: where the last evaluation left it.
int32_t g_stroke_velocity_value = 0;

int32_t clamp_unit(int32_t value)
{
    return std::clamp(value, 0, kFixedOne);
}

// 1.0 - min(1.0, speed / scale) ^ power, moved from the stroke's previous
// value by at most kVelocityStepLimit, so a jerk of the pen does not jump
// the brush.
int32_t velocity_value(const DabContext* context)
{
    BrushTracking tracking;
    get_brush_tracking(&tracking);
    const int32_t speed = context != nullptr ? std::max(context->velocity, 0) : 0;
    const int32_t ratio = tracking.velocity_scale > 0
                              ? std::min(fixed_div(speed, tracking.velocity_scale), kFixedOne)
                              : kFixedOne;
    const int32_t target = clamp_unit(kFixedOne - fixed_pow(ratio, tracking.velocity_power));
    g_stroke_velocity_value = std::clamp(target, g_stroke_velocity_value - kVelocityStepLimit,
                                         g_stroke_velocity_value + kVelocityStepLimit);
    return g_stroke_velocity_value;
}

// The travel direction against `angle` (kind 0: the squared cosine between
// them) or the travel angle as a fraction of a full or a half turn.
int32_t direction_value(const DabContext* context, int32_t angle, int16_t kind)
{
    const int32_t dx = context != nullptr ? context->direction_x : 0;
    const int32_t dy = context != nullptr ? context->direction_y : 0;
    if (dx == 0 && dy == 0)
        return 0;
    if (kind == kExpressionKindAmount) {
        // cos and sin come as 2.30 fractions; the product is 16.16.
        const int64_t cosine = (int64_t(dx) * OktFracCos(angle) + int64_t(dy) * OktFracSin(angle)) >> 30;
        return int32_t(std::min<int64_t>((cosine * cosine) >> 16, kFixedOne));
    }
    const int32_t turn = kind == kExpressionKindAngle ? kExpressionHalfTurn : kExpressionFullTurn;
    int32_t travel = OktFixATan2(dx, dy) % turn;
    if (travel < 0)
        travel += turn;
    return int32_t((int64_t(travel) << 16) / turn);
}

// One of the point's channels; a missing context is a neutral dab.
int32_t channel_value(const DabContext* context, int32_t StrokePoint::*channel, int32_t neutral)
{
    if (context == nullptr || context->point == nullptr)
        return neutral;
    return context->point->*channel;
}

// (0.30 r + 0.59 g + 0.11 b) x 257 of the clone source under the point; 1.0
// while there is no clone source to read.
int32_t source_luminance(const DabContext* context)
{
    if (g_clone_source == nullptr || context == nullptr || context->point == nullptr)
        return kFixedOne;
    uint32_t pixel = 0;
    if (klwGetPixel(g_clone_source, kKlwPlaneColor, &pixel, int16_t(context->point->x >> 16),
                    int16_t(context->point->y >> 16)) != kKlwNoError)
        return kFixedOne;
    const uint32_t red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
    // The weights 19661, 38666 and 7209 sum to 65536: white gives 255 << 16.
    const uint32_t luminance = red * 19661 + green * 38666 + blue * 7209;
    return int32_t((uint64_t(luminance) * 257 + 0x8000) >> 16);
}

} // namespace

int32_t klwExpressionValue(int16_t source, int32_t flags, int32_t direction_angle, int16_t kind,
                           const DabContext* context)
{
    assert_stroke_thread();
    int32_t value = 0;
    switch (source) {
    case kExpressionNone:
        value = kFixedOne;
        break;
    case kExpressionVelocity:
        value = velocity_value(context);
        break;
    case kExpressionAngle:
        value = direction_value(context, direction_angle, kind);
        break;
    case kExpressionPressure:
        value = channel_value(context, &StrokePoint::pressure, kFixedOne);
        break;
    case kExpressionWheel:
        value = channel_value(context, &StrokePoint::wheel, kFixedOne);
        break;
    case kExpressionTilt:
        value = channel_value(context, &StrokePoint::tilt, 0);
        break;
    case kExpressionBearing:
        value = channel_value(context, &StrokePoint::bearing, 0);
        break;
    case kExpressionClone:
        value = source_luminance(context);
        break;
    case kExpressionRandom:
        value = random_word();
        break;
    default:
        // Not a source: the flags word stands for the value itself.
        return clamp_unit(flags);
    }
    value = clamp_unit(value);
    return (flags & 0xFF) != 0 ? kFixedOne - value : value;
}

void klwResetStrokeValue()
{
    assert_stroke_thread();
    g_stroke_velocity_value = 0;
}
