// The colour procedures of a stroke (colour variability, the colour
// expression) and the dab position jitter.
#include <algorithm>
#include <cmath>

#include "brush/dab_deposit.h"
#include "brush/dab_deposit_internal.h"
#include "brush/dabmethods_services.h"
#include "brush/stroke_state.h"
#include "brush/variant_record.h"
#include "color/color_set_file.h"
#include "color/color_set_palette.h"
#include "materials/gradation.h"
#include "platform/okt_fixmath.h"
#include "plugins/host/brush_services.h"
#include "shell/view_render.h"
#include "toolkit/fixed_point.h"
#include "toolkit/random.h"

namespace {

constexpr int32_t kJitterFullTurn = 411776; // 2 pi in 16.16, as the jitter angle uses it

// r + jitter x (2r - 1) for a fresh random r.
int32_t jittered(int32_t value, float jitter)
{
    // A random r of 0x4000 (0.25) gives a spread of -0.5, so with a jitter of 0.5 the value drops
    // by 0.25. The result may leave 0..1.0; the callers wrap or clamp it.
    const int32_t spread = 2 * random_word() - kFixedOne;
    return value + OktFixMul(spread, fixed_of(jitter));
}

// A byte as a 16.16 fraction of 255, and back, rounded.
int32_t byte_fraction(uint32_t byte)
{
    // 255 maps to exactly 1.0, and 128 to 32896, which fraction_byte turns back into 128.
    return int32_t((byte << 16) / 255);
}

uint32_t fraction_byte(int32_t value)
{
    // The clamp takes up what jitter pushed past either end, so a channel cannot spill into its
    // neighbour in the packed colour.
    return uint32_t((std::clamp(value, 0, kFixedOne) * 255 + 0x8000) >> 16);
}

bool jitter_active()
{
    return current_variant.h_jitter > 0 || current_variant.s_jitter > 0 || current_variant.v_jitter > 0;
}

} // namespace

int32_t color_variability_hsv(int16_t operation, uint32_t* color, const DabContext*)
{
    // The two queries touch neither the colour nor the context, which lets
    // select_color_variability_proc ask with null pointers.
    switch (operation) {
    case kColorProcWorksOnHls:
        return 1;
    case kColorProcIsActive:
        return jitter_active() ? 1 : 0;
    case kColorProcCompute:
        break;
    default:
        return 0;
    }
    const uint32_t hls = *color;
    // The hue byte counts 256ths of a turn, hence the plain shift, while saturation and lightness
    // are 255ths. Hue wraps instead of clamping: 0xF8 becomes 0xF800, a move of +0x1000 gives
    // 0x10800, and that wraps to 0x0800, byte 8. One wrap is enough for a jitter of up to 1.0.
    int32_t hue = jittered(int32_t(hls >> 24) << 8, current_variant.h_jitter);
    if (hue < 0)
        hue += kFixedOne;
    else if (hue > kFixedOne)
        hue -= kFixedOne;
    const int32_t saturation = jittered(byte_fraction((hls >> 16) & 0xFF), current_variant.s_jitter);
    const int32_t lightness = jittered(byte_fraction((hls >> 8) & 0xFF), current_variant.v_jitter);
    const uint32_t packed_hue = uint32_t((hue * 256 + 0x8000) >> 16) & 0xFF; // 1.0 wraps to 0
    *color =
        packed_hue << 24 | fraction_byte(saturation) << 16 | fraction_byte(lightness) << 8 | (hls & 0xFF);
    return 1;
}

int32_t color_variability_rgb(int16_t operation, uint32_t* color, const DabContext*)
{
    switch (operation) {
    case kColorProcWorksOnHls:
        return 0;
    case kColorProcIsActive:
        return jitter_active() ? 1 : 0;
    case kColorProcCompute:
        break;
    default:
        return 0;
    }
    const uint32_t rgb = *color;
    // The three jitter fields serve red, green and blue here, each channel with its own random
    // draw. The top byte of the result is zero.
    const int32_t red = jittered(byte_fraction((rgb >> 16) & 0xFF), current_variant.h_jitter);
    const int32_t green = jittered(byte_fraction((rgb >> 8) & 0xFF), current_variant.s_jitter);
    const int32_t blue = jittered(byte_fraction(rgb & 0xFF), current_variant.v_jitter);
    *color = fraction_byte(red) << 16 | fraction_byte(green) << 8 | fraction_byte(blue);
    return 1;
}

int32_t color_variability_gradient(int16_t operation, uint32_t* color, const DabContext*)
{
    switch (operation) {
    case kColorProcWorksOnHls:
        return 0;
    case kColorProcIsActive:
        // Active whatever the jitters are, as the colour is drawn afresh and the incoming one is
        // ignored.
        return 1;
    case kColorProcCompute:
        *color = gradation_color_at(random_word());
        return 1;
    default:
        return 0;
    }
}

// With r in 0..0xFFFF the index stays within 0..count-1: r 0x8000 in a set of 10 picks entry 5. An
// r of 0x10000 would land one past the last entry, so callers must stay below it.
bool pick_color_set_entry(const ColorSetEntries& set, int32_t r, uint32_t* color)
{
    // An empty set has no entry to pick: the colour stays.
    if (set.entries == nullptr || set.count <= 0)
        return false;
    *color = set.entries[(int64_t(r) * set.count) >> 16].rgb;
    return true;
}

int32_t color_variability_color_set(int16_t operation, uint32_t* color, const DabContext*)
{
    switch (operation) {
    case kColorProcWorksOnHls:
        return 0;
    case kColorProcIsActive:
        return 1;
    case kColorProcCompute:
        break;
    default:
        return 0;
    }
    ColorSetEntries set;
    // Without a current set the procedure reports failure and the colour stays as it was.
    if (!current_color_set(&set))
        return 0;
    return pick_color_set_entry(set, random_word(), color) ? 1 : 0;
}

int32_t color_expression_proc(int16_t operation, uint32_t* color, const DabContext* context)
{
    switch (operation) {
    case kColorProcWorksOnHls:
        return 0;
    case kColorProcIsActive:
        return current_variant.graduation_animator != kExpressionNone ? 1 : 0;
    case kColorProcCompute:
        break;
    default:
        return 0;
    }
    // The expression moves each channel from the secondary colour (at 0) to the incoming one (at
    // 1.0): 200 against a secondary 100 at 0.5 gives 150. The top byte is carried over unchanged.
    const int32_t e = dab_expression(kColorAmount, context);
    const uint32_t c = *color;
    const uint32_t s = dab_paint_record.secondary_color;
    uint32_t result = c & 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int32_t cc = int32_t((c >> shift) & 0xFF);
        const int32_t sc = int32_t((s >> shift) & 0xFF);
        const int64_t moved = sc + ((int64_t(e) * (cc - sc) + 0x8000) >> 16);
        result |= uint32_t(std::clamp<int64_t>(moved, 0, 255)) << shift;
    }
    *color = result;
    return 1;
}

void dab_position_jitter(StrokePoint* point, const DabContext* context)
{
    if (!(current_variant.jitter > 0))
        return;
    const int32_t angle = OktFixMul(random_word(), kJitterFullTurn);
    const int32_t r2 = random_word();
    // The offset is polar: a random direction, and a random length that scales with whatever
    // current_dab_size holds at the call.
    const int32_t amount =
        OktFixMul(OktFixMul(OktFixMul(r2, fixed_of(current_variant.jitter)), current_dab_size),
                  dab_expression(kJitterAmount, context));
    // Shifting by 14 brings the 2.30 cosine and sine to 16.16: 0x40000000 becomes 0x10000.
    point->x += OktFixMul(amount, OktFracCos(angle) >> 14);
    point->y += OktFixMul(amount, OktFracSin(angle) >> 14);
}

void select_color_variability_proc()
{
    StrokeState& state = stroke_state;
    state.jitter_procedure = current_variant.jitter > 0 ? dab_position_jitter : nullptr;
    // Starting from the installed procedure means an unknown variability type keeps it, be it null
    // or the colour expression.
    ColorProcedure chosen = state.color_procedure;
    switch (current_variant.color_variability_type) {
    case 0:
        chosen = color_variability_hsv;
        break;
    case 1:
        chosen = color_variability_rgb;
        break;
    case 2:
        chosen = color_variability_gradient;
        break;
    case 3:
        chosen = color_variability_color_set;
        break;
    default:
        break;
    }
    // This slot keeps the choice even when the test below replaces the colour procedure.
    state.variability_procedure = chosen;
    state.color_procedure = chosen;
    state.refresh_procedure = render_document_view;
    // Variability wins over the colour expression. HSV and RGB give way when their three jitters
    // are all zero; gradient and colour set always answer active, so the expression is not used
    // with them.
    if (chosen == nullptr || chosen(kColorProcIsActive, nullptr, nullptr) == 0)
        state.color_procedure =
            current_variant.graduation_animator == kExpressionNone ? nullptr : color_expression_proc;
}
