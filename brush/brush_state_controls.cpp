// brush/brush_state_controls.cpp: making a variant current in the brush
// engine and pushing it into the brush controls.
//
// The controls are reached only through the state broadcasts: each row of the
// table (brush_state_controls_table.cpp) names a state, the variant value it
// shows and the kind of brush it applies to; this file works out the kinds the
// current variant belongs to and walks the rows.
#include "brush/brush_state.h"
#include "brush/brush_state_controls_internal.h"

#include "brush/brushstate_services.h"
#include "brush/engine_table.h"
#include "brush/method_categories.h"
#include "brush/stroke_driver.h"
#include "brush/variant_record.h"
#include "script/state_binding.h"

#include <cstring>

using namespace brush_controls;

namespace {

constexpr bool kDrawNow = true;

// Both ends are inside the range.
bool in_range(int32_t value, int32_t first, int32_t last)
{
    return value >= first && value <= last;
}

// The kinds of brush the variant belongs to, one flag per When.
Conditions brush_conditions(const BrushVariant& v)
{
    const int32_t t = v.dab_type;
    const bool is_static = in_range(t, kDabCircular, kLastStaticDabType);
    // The groups overlap on purpose. Dab type 13 is both bristle based and liquid ink, so it sets
    // LiquidInk and Spacing but clears Tip; type 17 sets LiquidInk and Flow yet belongs to neither
    // bristle group.
    const bool bristle_based = in_range(t, 4, 7) || in_range(t, 13, 16) || in_range(t, 18, 21);
    const bool liquid_ink_bristle = in_range(t, 13, 16);
    const bool hose = v.stroke_type == kStrokeImageHose;
    // The method comes from current_brush_method(), and the grain flag below reads
    // current_variant, so v has to be the current variant for the flags to agree with each other.
    const bool bleed = !hose && current_brush_method() != 2;
    // One Angle source among the three ranks is enough, because the ranks share a single direction
    // amount. That row therefore uses a condition of its own instead of an angle_source.
    const bool any_rank_angle = v.rank1_animator == kExpressionAngle ||
                                v.rank2_animator == kExpressionAngle || v.rank3_animator == kExpressionAngle;

    // Every flag starts false. Never is not set below, which is what keeps its rows disabled;
    // Unchanged is not set either and is handled in row_enabled.
    Conditions c{};
    auto set = [&c](When when, bool value) { c[std::size_t(when)] = value; };
    set(When::Static, is_static);
    set(When::Shaped, t == kDabCircular || t == kDabCaptured);
    set(When::Jitter, t != kDabProjection && t != kDabRendered);
    set(When::Grain, current_method_uses_grain());
    set(When::StaticNotHose, is_static && !hose);
    set(When::Resaturation, bleed && t != kDabLineAirbrush);
    set(When::Bleed, bleed);
    set(When::Feature, !is_static && !in_range(t, 9, 12));
    set(When::Flow, in_range(t, 7, 11) || t == 17 || t == 22);
    set(When::Depth, (v.z_drawing_mask & kDrawToDepth) != 0);
    set(When::LiquidInk, in_range(t, 13, 17));
    set(When::Hose, hose);
    set(When::NotHose, !hose);
    set(When::MultiOrRake, v.stroke_type == kStrokeMulti || v.stroke_type == kStrokeRake);
    set(When::StaticBristleDab, t == kDabStaticBristle);
    set(When::SizeRange,
        t != kDabPaletteKnife && t != kDabLiquidInkPaletteKnife && t != kDabWaterColorPaletteKnife);
    set(When::SizeStep, is_static && t != kDabSinglePixel && !hose);
    set(When::Tip, t != kDabSinglePixel && !bristle_based);
    set(When::Spacing, is_static || liquid_ink_bristle);
    set(When::StaticBleed, is_static && bleed);
    set(When::WaterColor, v.wet != 0 || in_range(t, 18, 22));
    set(When::RakeStatic, v.stroke_type == kStrokeRake && is_static);
    set(When::WetMethod,
        in_range(v.pen_type, kMethodGrainDigitalWetSubtractive, kMethodDigitalWetDiffuseSubtractive));
    set(When::BrushSource, in_range(t, kDabLineAirbrush, kDabRendered));
    set(When::DirectionRank, hose && any_rank_angle);
    return c;
}

int32_t read_integer(const BrushVariant& v, const ControlRow& row)
{
    // The field is reached by its byte offset and copied out with memcpy, which needs no
    // alignment. A single byte is read unsigned and two bytes signed, so 0xFF gives 255 but 0xFFFF
    // gives -1. Any width other than 1 or 2 reads four bytes.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&v) + row.offset;
    switch (row.width) {
    case 1:
        return *bytes;
    case 2: {
        int16_t value;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }
    default: {
        int32_t value;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }
    }
}

float read_float(const BrushVariant& v, uint16_t offset)
{
    float value;
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(&v) + offset, sizeof value);
    return value;
}

bool row_enabled(const BrushVariant& v, const ControlRow& row, const Conditions& c)
{
    // Unchanged counts as true here so that a direction row without a brush condition, such as the
    // opacity one, depends on its source byte alone.
    const bool base = row.when == When::Unchanged || c[std::size_t(row.when)];
    if (row.angle_source == kNoSource)
        return base;
    return base && reinterpret_cast<const uint8_t*>(&v)[row.angle_source] == kExpressionAngle;
}

void push_value(const BrushVariant& v, const ControlRow& row)
{
    // Width 0 marks rows with no integer field; without this test read_integer would take its
    // four-byte case for them.
    const int32_t integer = row.width != 0 ? read_integer(v, row) : 0;
    switch (row.shows) {
    case Shows::Fixed:
        set_state_fixed(row.state, brush_fixed(read_float(v, row.offset) * row.scale), kDrawNow);
        break;
    case Shows::WholeFixed:
        // Shifting as unsigned keeps negative numbers well defined: 3 becomes 0x30000 and -1
        // becomes 0xFFFF0000.
        set_state_fixed(row.state, int32_t(uint32_t(integer) << 16), kDrawNow);
        break;
    case Shows::Number:
        // The bias turns codes that start at 1 into popup items that start at 0, so expression
        // source 1 is sent as 0.
        set_state_value(row.state, int16_t(int64_t(integer) - row.bias), kDrawNow);
        break;
    case Shows::Flag:
        set_state_flag(row.state, (row.mask != 0 ? (uint32_t(integer) & row.mask) : uint32_t(integer)) != 0,
                       kDrawNow);
        break;
    case Shows::FlagValue:
        // Unlike Flag, a mask of 0 does not stand for the whole field here and would give 0 for
        // any value, so these rows need a bit.
        set_state_value(row.state, (uint32_t(integer) & row.mask) != 0 ? 1 : 0, kDrawNow);
        break;
    case Shows::Derived:
        set_state_fixed(row.state, row.derived(), kDrawNow);
        break;
    case Shows::DerivedNumber:
        set_state_value(row.state, int16_t(row.derived()), kDrawNow);
        break;
    case Shows::Nothing:
    case Shows::Step:
        break;
    }
}

} // namespace

// The engine is brought up to date before the rows are walked because some rows show values kept
// outside the variant, such as the size slider, which reads brush_fixed_parameters.
void refresh_brush_controls()
{
    // The variant becomes the brush engine's: its parameter values, paint
    // procedures and dab engine, and the plug-in brush behind its expression
    // sources; then the caution icon and the method popups follow.
    refresh_brush_parameters();
    bind_current_plugin_brush();
    update_brush_caution();
    sync_method_from_variant();

    const BrushVariant& v = current_variant;
    const Conditions conditions = brush_conditions(v);
    for (const ControlRow& row : control_rows()) {
        // Steps run at their place in the table and receive the same flags as the rows. They have
        // no state of their own, so they must not reach the enable call below.
        if (row.shows == Shows::Step) {
            row.step(conditions);
            continue;
        }
        // An Unchanged row still has its control enabled or disabled when it names an angle
        // source; with neither, the enable state is left as it is.
        const bool applies = row.when != When::Unchanged || row.angle_source != kNoSource;
        const bool enabled = row_enabled(v, row, conditions);
        // The value is normally pushed even to a control about to be disabled. Rows marked
        // only_when_enabled, such as the water colour amounts, skip the push, so their states keep
        // the earlier value while another kind of brush is current.
        if (row.shows != Shows::Nothing && (!row.only_when_enabled || enabled))
            push_value(v, row);
        if (applies)
            enable_state_objects(enabled, row.state, kDrawNow);
    }
}
