// The per-dab values of image-hose strokes: the nozzle ranks, angle and scale.
#include <cmath>

#include "brush/dab_deposit.h"
#include "brush/dab_deposit_internal.h"
#include "brush/dabmethods_services.h"
#include "brush/stroke_state.h"
#include "brush/variant_record.h"
#include "media/nozzle.h"
#include "plugins/host/brush_services.h"
#include "raster/picture.h"
#include "toolkit/fixed_math.h"

namespace {

constexpr double kHoseFullTurn = 6.283185307179586;
constexpr int32_t kFirstDabVelocity = 0xA0000; // 10.0: the stroke has not moved yet

// An angle in radians as a 16.16 fraction of a turn.
int32_t turn_fraction(double radians)
{
    // A quarter turn, pi/2, gives 0x4000. The result is not wrapped, so negative angles stay
    // negative until a caller narrows them to 16 bits.
    return int32_t(std::lround(radians / kHoseFullTurn * 65536.0));
}

int32_t view_rotation_turns()
{
    if (stroke_document == nullptr)
        return 0;
    return turn_fraction(stroke_document->rotation_angle / 65536.0);
}

} // namespace

uint16_t hose_dab_angle(const DabContext* context)
{
    const BrushVariant& variant = current_variant;
    // With no expression and no base angle only the view rotation counts. The cast wraps modulo
    // one turn: a view turned by 0x4000 gives 0xC000.
    if (variant.angle_animator == kExpressionNone && variant.base_angle == 0.0f)
        return uint16_t(-view_rotation_turns());
    int32_t g =
        fixed_mul_round(dab_expression(kHoseAngleAmount, context), turn_fraction(variant.delta_angle));
    if (variant.min_angle * kHoseFullTurn > 0.001) {
        // Rounds to the nearest step: with a quantum of 0x1000, 0x2900 becomes 0x3000. The base
        // angle is added afterwards, so the steps count from it.
        const int32_t quantum = turn_fraction(variant.min_angle);
        if (quantum > 0)
            g = int32_t(std::lround(double(g) / quantum)) * quantum;
    }
    return uint16_t(g + turn_fraction(variant.base_angle) - view_rotation_turns());
}

bool hose_dab_values(const DabContext* context, HoseDabValues* values)
{
    const BrushVariant& variant = current_variant;
    // A rank that follows kExpressionAngle cannot be evaluated on the first dab, so the call fails
    // before it writes any value.
    const bool first_dab = context == nullptr || context->velocity == kFirstDabVelocity;
    for (const DabExpressionAmount& rank : kRankAmounts)
        if (first_dab && variant.*rank.source == kExpressionAngle)
            return false;
    for (int i = 0; i < 3; ++i) {
        if (variant.*kRankAmounts[i].source == kExpressionSequential) {
            values->rank[i] = kHoseRankUnset;
            continue;
        }
        const int32_t value = dab_expression(kRankAmounts[i], context);
        // 1.0 is held to 0xFFFF so that a rank stays below one whole.
        values->rank[i] = value >= 0x10000 ? 0xFFFF : value;
    }
    values->angle = hose_dab_angle(context);
    int16_t cell_height = 0, cell_width = 0;
    current_nozzle_cell(&cell_height, &cell_width);
    const double mean = (cell_height + cell_width) / 2.0;
    // Also catches a cell size left at zero, which would otherwise be a divisor below.
    if (mean < 1) {
        values->scale = 0x10000;
        return true;
    }
    const double e = dab_expression(kSizeAmount, context) / 65536.0;
    const double fraction = variant.min_radius_fraction;
    // The expression runs from the minimum fraction to the full diameter. Radius 20, fraction 0.5
    // and expression 0.5 give 30 pixels; over a cell of mean side 60 that is scale 0x8000.
    values->scale =
        int32_t(std::lround((e * (1.0 - fraction) + fraction) * variant.radius * 2.0 / mean * 65536.0));
    return true;
}
