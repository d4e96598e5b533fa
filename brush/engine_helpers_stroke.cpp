// brush/engine_helpers_stroke.cpp: what the engines read from the stroke (a
// cursor's float sample, a parameter's expression value, the impasto depth
// step) and the hand-over of a touched area back to it.
#include "brush/engine_helpers.h"

#include "brush/stroke_driver.h"
#include "brush/variant_record.h"
#include "platform/okt_fixmath.h"
#include "platform/okt_geometry.h"
#include "plugins/host/brush_services.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "shell/front_document.h"

namespace {

constexpr float kSampleFixedToFloat = 1.0f / 65536.0f;
constexpr float kSampleTwoPi = 6.2831855f;
constexpr float kSampleHalfPi = 1.5707964f;

// How a parameter asks for its expression value: its animator, the shift
// that brings its invert bit to bit 0 of the flags word, and its direction.
struct ExpressionInputs {
    uint8_t BrushVariant::*animator;
    int shift;
    float BrushVariant::*direction;
};

constexpr int kDepthInvertBit = 16;

constexpr ExpressionInputs kExpressionInputs[] = {
    {&BrushVariant::radius_animator, 3, &BrushVariant::direction_size},
    {&BrushVariant::jitter_animator, 7, &BrushVariant::direction_jitter},
    {&BrushVariant::opacity_animator, 8, &BrushVariant::direction_opacity},
    {&BrushVariant::feature_size_animator, 14, &BrushVariant::direction_feature},
    {&BrushVariant::resat_animator, 12, &BrushVariant::direction_resaturation},
    {&BrushVariant::bleed_animator, 13, &BrushVariant::direction_bleed},
    {&BrushVariant::flow_animator, 15, &BrushVariant::direction_flow},
    {&BrushVariant::depth_animator, kDepthInvertBit, &BrushVariant::direction_depth},
};

// The flags word: the invert bit in bit 0 and, except for depth, the
// behaviour bits from eight above it in bits 8 and up.
int32_t expression_flags(BrushExpression parameter, uint32_t behavior)
{
    const int shift = kExpressionInputs[int(parameter)].shift;
    if (parameter == BrushExpression::Depth)
        return int32_t((behavior >> shift) & 1);
    return int32_t((behavior >> shift) & ~0xFEu);
}

} // namespace

void stroke_cursor_to_sample(const StrokeCursor* cursor, StrokeSample* out)
{
    if (cursor == nullptr || cursor->point == nullptr)
        return;
    const StrokePoint& p = *cursor->point;
    out->x = float(p.x) * kSampleFixedToFloat;
    out->y = float(p.y) * kSampleFixedToFloat;
    out->pressure = float(p.pressure) * kSampleFixedToFloat;
    out->pressure3 = out->pressure * out->pressure * out->pressure;
    float bearing = float(p.bearing) * kSampleFixedToFloat * kSampleTwoPi;
    const int32_t rotation = stroke_document != nullptr ? stroke_document->rotation_angle : 0;
    if (rotation != 0) {
        bearing -= float(rotation) * kSampleFixedToFloat;
        if (bearing < 0)
            bearing += kSampleTwoPi;
        if (bearing >= kSampleTwoPi)
            bearing -= kSampleTwoPi;
    }
    out->bearing = bearing;
    out->tilt = float(p.tilt) * kSampleFixedToFloat * kSampleHalfPi;
    out->wheel = float(p.wheel) * kSampleFixedToFloat;
}

int32_t brush_expression_value(BrushExpression parameter, const StrokeCursor* cursor)
{
    const BrushVariant& v = current_variant;
    const ExpressionInputs& inputs = kExpressionInputs[int(parameter)];
    return klwExpressionValue(v.*inputs.animator, expression_flags(parameter, v.behavior_flags),
                              brush_fixed(v.*inputs.direction), 0, cursor);
}

float brush_expression(BrushExpression parameter, const StrokeCursor* cursor)
{
    return float(brush_expression_value(parameter, cursor)) * kSampleFixedToFloat;
}

void set_stroke_impasto_depth(const StrokeCursor* cursor)
{
    const int32_t depth =
        OktFixMul(brush_expression_value(BrushExpression::Depth, cursor), brush_fixed(current_variant.depth));
    dab_paint_record.impasto_depth = depth;
    dab_paint_record.impasto_depth8 = uint16_t(depth >> 8);
}

void CBrush::FlushTouchedRect(const IntRect& rect)
{
    if (rect.left > rect.right || rect.top > rect.bottom)
        return;
    OktRect area;
    rect.ToMacRect(&area);
    // Through the refresh batching as a dab of weight 1 is, or the paint
    // stays off the screen until something else redraws the window.
    stroke_add_dirty_rect(area, 1);
    if (DocumentRecord* front = front_document())
        set_picture_changed(&front->changed, &kPictureChanged);
}
