// brush/brushparams_services.cpp: stand-ins for the change operations of
// the dab and stroke options, expression sources, colour variability and
// wet-media options, and for the dab build state's preview refresh. Each
// only stores, broadcasts and records, as the parameter's row says.
#include "brush/brushparams_services.h"

#include <cmath>

#include "brush/brush_params.h"
#include "brush/variant_record.h"
#include "script/recording.h"
#include "script/state_binding.h"

namespace {

// Looks up a parameter's row by id and lets the row say which variant field, bit, slider and state
// take part. The shared helpers write current_variant and pass the value on to that state; a few
// options without a helper name their field and state directly. The change_ functions also record,
// while the set_ functions never do. Sliders therefore work in two steps: set_ applies a value,
// and the matching record_ function later records what the slider holds.
constexpr int kDabPreviewState = 22;

// The lookup result is dereferenced unchecked, so each id used in this unit must have a row in the
// parameter table.
const BrushParamRow& row(int16_t id)
{
    return *brush_param_row(id);
}

// A code stored as it is, broadcast and recorded.
void store_code(int16_t id, int16_t value)
{
    // The row decides the width of the store. A field kind other than long or short leaves the
    // variant as it is, yet the value is still broadcast and recorded.
    const BrushParamRow& r = row(id);
    if (r.field.kind == ParamFieldKind::kLong)
        current_variant.*r.field.l = value;
    else if (r.field.kind == ParamFieldKind::kShort)
        current_variant.*r.field.s = value;
    set_state_value(r.state, value, true);
    record_param16(id, value);
}

// A pop-up index: the source byte is index + 1.
void change_source(int16_t id, int16_t index)
{
    const BrushParamRow& r = row(id);
    // Index 2 is stored and recorded as code 3 and broadcast as 2 again. The code is narrowed to a
    // byte before both uses, so the record and the field agree.
    const auto code = uint8_t(index + 1);
    current_variant.*r.field.b = code;
    record_param16(id, code);
    set_state_value(r.state, int16_t(code - 1), true);
}

// A flag bit of the variant, recorded and broadcast.
void change_flag(int16_t id, int16_t flag, bool record)
{
    const BrushParamRow& r = row(id);
    const bool on = flag != 0;
    // The two kinds differ only in the width of the word holding the bit. Both change that single
    // bit and keep its neighbours, because several flags can share one word.
    if (r.field.kind == ParamFieldKind::kBit32) {
        uint32_t& word = current_variant.*r.field.w;
        word = on ? (word | r.field.bit) : (word & ~r.field.bit);
    } else if (r.field.kind == ParamFieldKind::kBit16) {
        int16_t& word = current_variant.*r.field.s;
        // The word goes through its unsigned pattern so that a set top bit is not sign-extended
        // before the result is narrowed back to 16 bits.
        word = int16_t(on ? (uint16_t(word) | r.field.bit) : (uint16_t(word) & ~r.field.bit));
    }
    // Callers that only apply a value pass false here; the variant and the state are updated
    // either way. Any nonzero flag is recorded as 1.
    if (record)
        record_param16(id, on ? 1 : 0);
    set_state_flag(r.state, on ? 1 : 0, true);
}

// A continuous amount with a plain float field.
void set_amount(int16_t id, int32_t value)
{
    const BrushParamRow& r = row(id);
    *r.slider = value;
    // The slider keeps the fixed-point value and the field its stored form. Both are written
    // before the broadcast, and record_amount later relies on the slider.
    param_store_field(r, value);
    set_state_fixed(r.state, value, true);
}

// Takes no value: it records whatever set_amount last left in the slider, so that function has to
// run first. Many slider movements can then end in one recorded value.
void record_amount(int16_t id)
{
    const BrushParamRow& r = row(id);
    // The field is stored again from the slider, so the variant matches the recorded value even if
    // the field was changed in between.
    param_store_field(r, *r.slider);
    record_param32(id, *r.slider);
    set_state_fixed(r.state, *r.slider, false);
}

} // namespace

// ---- Dab build state

void refresh_dab_preview(int16_t flag)
{
    // The flag is inverted on the way: 0 passes true to the redraw, anything else passes false.
    redraw_state_objects(kDabPreviewState, flag == 0);
}

void invalidate_brush_outline() {}

// ---- Dab type, stroke type, brush source, brush tip

void change_dab_type(int32_t dab_type)
{
    store_code(57, int16_t(dab_type));
}

void change_stroke_type(int16_t stroke_type)
{
    store_code(58, stroke_type);
}

void set_multiple_bristles(int16_t flag)
{
    // Shares stroke_type with set_new_brush_model, so the later call wins, and a zero flag from
    // either clears what the other one set. Here nonzero means 1, there it means 2.
    current_variant.stroke_type = flag != 0 ? 1 : 0;
}

void set_new_brush_model(int16_t flag)
{
    current_variant.stroke_type = flag != 0 ? 2 : 0;
    set_state_value(310, current_variant.stroke_type, true);
}

void change_brush_source(int16_t source)
{
    store_code(107, source);
}

void set_brush_tip(int16_t index)
{
    // The variant holds a code one above the pop-up index, while state 76 takes the index: index 2
    // is stored as 3 and broadcast as 2.
    current_variant.profile = index + 1;
    set_state_value(76, index, true);
}

void set_brush_tip_code(int16_t code)
{
    // Takes the stored form instead of the index, so the subtraction moves to the broadcast: code
    // 3 shows as item 2, just as set_brush_tip(2) does.
    current_variant.profile = code;
    set_state_value(76, int16_t(code - 1), true);
}

// ---- Expression sources, ranks and inversions

void change_expression_palette_radius(int16_t index)
{
    change_source(19, index);
}
void change_expression_palette_angle(int16_t index)
{
    change_source(24, index);
}
void change_expression_palette_feature_size(int16_t index)
{
    change_source(82, index);
}
void change_expression_palette_flow(int16_t index)
{
    change_source(83, index);
}
void change_expression_palette_jitter(int16_t index)
{
    change_source(20, index);
}
void change_expression_palette_concentration(int16_t index)
{
    change_source(22, index);
}
void change_expression_palette_penetration(int16_t index)
{
    change_source(21, index);
}
void change_expression_palette_color(int16_t index)
{
    change_source(23, index);
}
void change_expression_palette_bleed(int16_t index)
{
    change_source(48, index);
}
void change_expression_palette_resaturation(int16_t index)
{
    change_source(47, index);
}
void change_expression_palette_depth(int16_t index)
{
    change_source(114, index);
}
void change_expression_palette_volume(int16_t index)
{
    change_source(135, index);
}
void change_rank_1(int16_t index)
{
    // The ranks use the same byte encoding as the expression sources, so index 0 is stored as 1
    // here too.
    change_source(52, index);
}
void change_rank_2(int16_t index)
{
    change_source(53, index);
}
void change_rank_3(int16_t index)
{
    change_source(54, index);
}

void change_expression_size_invert(int16_t, int16_t flag)
{
    // The first argument is ignored in all the inversion handlers; the parameter id alone selects
    // the bit.
    change_flag(85, flag, true);
}
void change_expression_angle_invert(int16_t, int16_t flag)
{
    change_flag(90, flag, true);
}
void change_expression_feature_size_invert(int16_t, int16_t flag)
{
    change_flag(93, flag, true);
}
void change_expression_flow_invert(int16_t, int16_t flag)
{
    change_flag(94, flag, true);
}
void change_expression_jitter_invert(int16_t, int16_t flag)
{
    change_flag(86, flag, true);
}
void change_expression_opacity_invert(int16_t, int16_t flag)
{
    change_flag(87, flag, true);
}
void change_expression_grain_invert(int16_t, int16_t flag)
{
    change_flag(88, flag, true);
}
void change_expression_color_invert(int16_t, int16_t flag)
{
    change_flag(89, flag, true);
}
void change_expression_bleed_invert(int16_t, int16_t flag)
{
    change_flag(92, flag, true);
}
void change_expression_resaturation_invert(int16_t, int16_t flag)
{
    change_flag(91, flag, true);
}
void change_expression_depth_invert(int16_t, int16_t flag)
{
    change_flag(115, flag, true);
}
void change_expression_rank_1_invert(int16_t, int16_t flag)
{
    change_flag(116, flag, true);
}
void change_expression_rank_2_invert(int16_t, int16_t flag)
{
    change_flag(117, flag, true);
}
void change_expression_rank_3_invert(int16_t, int16_t flag)
{
    change_flag(118, flag, true);
}
void change_expression_volume_invert(int16_t, int16_t flag)
{
    change_flag(136, flag, true);
}

// ---- Colour variability

void change_color_variability_type(int16_t type)
{
    store_code(108, type);
}
void set_hue_variability(int32_t value)
{
    // Applies without recording; record_hue_variability must follow with the same id, 35, for the
    // value to reach a recording.
    set_amount(35, value);
}
void set_saturation_variability(int32_t value)
{
    set_amount(36, value);
}
void set_value_variability(int32_t value)
{
    set_amount(34, value);
}
void record_hue_variability()
{
    record_amount(35);
}
void record_saturation_variability()
{
    record_amount(36);
}
void record_value_variability()
{
    record_amount(34);
}

// ---- Impasto, liquid ink, resaturation taper, clone colour, wind

void change_impasto_draw_to(int16_t choice)
{
    // The two low bits hold the choice and the rest of the mask is kept: 0x6 becomes 0x5 for
    // choice 0, stays 0x6 for choice 1 and becomes 0x7 for choice 2.
    int16_t& mask = current_variant.z_drawing_mask;
    if (choice == 0)
        mask = int16_t((mask & ~0x2) | 0x1);
    else if (choice == 1)
        mask = int16_t((mask & ~0x1) | 0x2);
    else if (choice == 2)
        mask = int16_t(mask | 0x3);
    // The whole mask is recorded, not the choice. A choice outside 0 to 2 leaves the mask alone
    // but still records it.
    record_param16(119, mask);
}

void change_impasto_depth_method(int16_t index)
{
    current_variant.z_drawing_type = int16_t(index + 1);
    // Records the stored code, one above the index, and broadcasts nothing.
    record_param16(120, current_variant.z_drawing_type);
}

void change_impasto_invert(int16_t, int16_t flag)
{
    change_flag(121, flag, true);
}
void change_impasto_negative_depth(int16_t, int16_t flag)
{
    change_flag(122, flag, true);
}
void set_impasto_invert(int16_t flag)
{
    // Same bit and broadcast as change_impasto_invert, but nothing is recorded.
    change_flag(121, flag, false);
}
void set_impasto_negative_depth(int16_t flag)
{
    change_flag(122, flag, false);
}

void change_liquid_ink_type(int16_t index)
{
    current_variant.liquid_ink_type = int16_t(index + 1);
    set_state_value(50, index, true);
    // The index is recorded here, not the stored code: index 2 puts 3 in the variant, while the
    // state and the record get 2.
    record_param16(133, index);
}

// 10.0 turns tapering off and keeps the distance; another value is the log
// of the distance.
void set_resat_taper(int32_t value)
{
    brush_param_sliders.resat_taper = value;
    // The off value must be tested before the exponential, or it would be taken for a distance. A
    // value of 0 gives distance 1.0, and 65536 (1.0) gives about 2.718.
    if (value == kResatTaperOff) {
        current_variant.tapering_resat = 0;
    } else {
        current_variant.tapering_resat = 1;
        current_variant.resat_taper_dist = float(std::exp(value / 65536.0));
    }
    set_state_fixed(42, value, true);
}
void record_resat_taper()
{
    // The parameter is recorded under 44 but its state is 42, so the two numbers must not be
    // merged.
    record_param32(44, brush_param_sliders.resat_taper);
    set_state_fixed(42, brush_param_sliders.resat_taper, true);
}
void resat_taper_slider_action()
{
    set_state_fixed(42, brush_param_sliders.resat_taper, false);
}

void toggle_use_clone_color()
{
    // Any nonzero value counts as on and goes to 0, so after a toggle the field is exactly 0 or 1.
    current_variant.clone_sample = current_variant.clone_sample == 0 ? 1 : 0;
    record_param16(18, current_variant.clone_sample);
    set_state_value(330, current_variant.clone_sample, true);
}

void set_use_clone_color(int16_t flag)
{
    current_variant.clone_sample = flag != 0 ? 1 : 0;
    set_state_value(330, current_variant.clone_sample, true);
}

void update_wind_direction_text(int16_t) {}
