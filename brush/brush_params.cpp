// brush/brush_params.cpp: the set, record and slider operations of every
// brush parameter, over the rows of the parameter table.
#include "brush/brush_params.h"

#include <algorithm>
#include <cmath>

#include "brush/brush_state.h"
#include "brush/build_state.h"
#include "brush/engine_table.h"
#include "brush/stroke_state.h"
#include "script/recording.h"
#include "script/state_binding.h"
#include "shell/input_services.h"

// Applies brush parameter changes to the current variant by reading table rows, so one set of
// functions serves sliders, palette commands and script playback. A continuous value goes into the
// row's 16.16 slider value, from there into the variant field, and then out as state broadcasts or
// recorded tokens. Choices and flags skip the slider and store a code directly. A hook on the row
// replaces the generic steps entirely, so it has to do its own storing and broadcasting.
BrushParamSliders brush_param_sliders;

namespace {

// The thirteen direction amounts that the direction fan-out sets.
constexpr int16_t kFirstDirectionId = 152;
// Inclusive: ids 152 to 164 make the thirteen, and each needs a row because the fan-out
// dereferences the lookup unchecked.
constexpr int16_t kLastDirectionId = 164;

bool has(const BrushParamRow& row, uint32_t trait)
{
    return (row.traits & trait) != 0;
}

// The stores of the impasto depth and smoothing into the paint record: the
// 16.16 word and its 8.8 form.
void store_impasto_words(const BrushParamRow& row)
{
    // Reads the variant, not the slider, so param_store_field must have run first. A depth of 1.0
    // gives 0x10000 in the 16.16 word and 0x100 in the 8.8 one.
    if (has(row, kTraitDepthWord)) {
        dab_paint_record.impasto_depth = param_refresh_value(current_variant.depth);
        dab_paint_record.impasto_depth8 = uint16_t(dab_paint_record.impasto_depth >> 8);
    } else if (has(row, kTraitSmoothingWord)) {
        dab_paint_record.impasto_smoothing = param_refresh_value(current_variant.smoothing);
        dab_paint_record.impasto_smoothing8 = uint16_t(dab_paint_record.impasto_smoothing >> 8);
    }
}

// The flag or code a choice parameter stores.
void store_choice(const BrushParamRow& row, int16_t value)
{
    BrushVariant& v = current_variant;
    const ParamField& f = row.field;
    const bool on = value != 0;
    switch (f.kind) {
    case ParamFieldKind::kShort:
        v.*f.s = value;
        break;
    case ParamFieldKind::kLong:
        v.*f.l = value;
        break;
    case ParamFieldKind::kByte:
        // A source keeps its code, so 3 stays 3, while any other byte field is reduced to 0 or 1.
        v.*f.b = has(row, kTraitSource) ? uint8_t(value) : uint8_t(on ? 1 : 0);
        break;
    case ParamFieldKind::kBit32:
        v.*f.w = on ? (v.*f.w | f.bit) : (v.*f.w & ~f.bit);
        break;
    case ParamFieldKind::kBit16:
        // Going through uint16_t keeps a set top bit from being sign-extended during the mask.
        v.*f.s = int16_t(on ? (uint16_t(v.*f.s) | f.bit) : (uint16_t(v.*f.s) & ~f.bit));
        break;
    default:
        break;
    }
}

// The state broadcast of a flag: on/off, or the value itself for the two
// random options.
void broadcast_flag(const BrushParamRow& row, int16_t value, bool draw_now)
{
    if (has(row, kTraitValueBroadcast))
        set_state_value(row.state, value, draw_now);
    else
        set_state_flag(row.state, value != 0 ? 1 : 0, draw_now);
}

} // namespace

int32_t param_refresh_value(float field)
{
    return brush_fixed(field);
}

int32_t param_clamp(const BrushParamRow& row, int32_t value)
{
    // Needs minimum <= maximum. A row that leaves both at their default of 0 turns every value
    // into 0.
    return std::clamp(value, row.range_minimum, row.range_maximum);
}

void param_store_field(const BrushParamRow& row, int32_t value)
{
    BrushVariant& v = current_variant;
    const ParamField& f = row.field;
    // Choice kinds and kNone fall through to default, so a parameter without a field can still be
    // set, broadcast and recorded.
    switch (f.kind) {
    case ParamFieldKind::kFloat:
        // With a factor of 2, slider value 0x8000 is 0.5 and stores 1.0.
        v.*f.f = float(value) * (1.0f / 65536.0f) * f.factor;
        break;
    case ParamFieldKind::kWhole:
        // Rounds to the nearest whole number, halves upward: 0x28000 (2.5) stores 3.
        v.*f.s = param_whole(value);
        if (has(row, kTraitCubicCount))
            brush_fixed_parameters.ncubicintermediates_count = v.*f.s;
        break;
    default:
        break;
    }
}

void param_broadcast(const BrushParamRow& row, int32_t value, bool draw_now)
{
    // For 0x28000 a whole-number row broadcasts 3, and other rows broadcast 0x28000 itself.
    if (has(row, kTraitWhole))
        set_state_value(row.state, param_whole(value), draw_now);
    else
        set_state_fixed(row.state, value, draw_now);
}

// Applies a value without recording or clamping it; brush_param_execute does both around this
// call. A row with neither a set hook nor a slider is left untouched.
void brush_param_set(const BrushParamRow& row, int32_t value)
{
    if (row.hooks != nullptr && row.hooks->set != nullptr) {
        row.hooks->set(value);
        return;
    }
    if (row.slider == nullptr)
        return;
    *row.slider = value;
    // The field has to be stored before the engine is prepared and before the impasto words are
    // derived, since the latter are computed from the variant.
    param_store_field(row, value);
    if (has(row, kTraitPrepare))
        brush_engine_prepare();
    if (has(row, kTraitFixedBroadcast))
        set_state_fixed(row.state, value, true);
    else
        param_broadcast(row, value, true);
    store_impasto_words(row);
    if (has(row, kTraitOutline))
        invalidate_brush_outline();
}

void brush_param_record(const BrushParamRow& row)
{
    if (row.hooks != nullptr && row.hooks->record != nullptr) {
        row.hooks->record();
        return;
    }
    if (row.slider == nullptr)
        return;
    // Takes the value already in the slider, so the token, the field and the broadcast all agree
    // with what the control last wrote.
    const int32_t value = *row.slider;
    param_store_field(row, value);
    store_impasto_words(row);
    if (has(row, kTraitPrepare))
        brush_engine_prepare();
    if (has(row, kTraitOutline))
        invalidate_brush_outline();
    record_param32(row.id, value);
    // Only one ending runs, the first that matches: a row with both the grain and the quiet trait
    // still calls set_dab_grain.
    if (has(row, kTraitRecordGrain)) {
        set_dab_grain(value);
    } else if (has(row, kTraitRecordOpacity)) {
        set_dab_opacity(value);
    } else if (has(row, kTraitRecordRebuild)) {
        brush_build_if_stale();
        redraw_state_objects(kDabPreviewState, true);
        invalidate_brush_outline();
    } else if (!has(row, kTraitRecordQuiet)) {
        param_broadcast(row, value, true);
    }
}

// The slider callback: it updates the variant and broadcasts with draw_now false, but records
// nothing and does not prepare the engine. Those steps belong to brush_param_record.
void brush_param_action(const BrushParamRow& row)
{
    if (row.hooks != nullptr && row.hooks->action != nullptr) {
        row.hooks->action();
        return;
    }
    if (row.slider == nullptr)
        return;
    const int32_t value = *row.slider;
    if (has(row, kTraitOutline))
        redraw_state_objects(kDabPreviewState, false);
    param_store_field(row, value);
    store_impasto_words(row);
    if (has(row, kTraitOutline))
        invalidate_brush_outline();
    if (has(row, kTraitRecordRebuild))
        refresh_dab_preview(1);
    param_broadcast(row, value, false);
}

void brush_param_change(const BrushParamRow& row, int16_t value)
{
    if (row.hooks != nullptr && row.hooks->change != nullptr) {
        row.hooks->change(value);
        return;
    }
    // Continuous rows change through their slider, so without a change hook the command is ignored
    // here.
    if (row.is_continuous())
        return;
    // A flag or option: store, record and broadcast.
    const int16_t stored = has(row, kTraitSource) ? value : int16_t(value != 0 ? 1 : 0);
    store_choice(row, stored);
    record_param16(row.id, stored);
    broadcast_flag(row, stored, true);
}

bool brush_param_execute(const BrushParamRow& row, int32_t value, const ScriptPlayer* player)
{
    if (row.is_continuous()) {
        // Clamping comes before the fan-out and the hook, so both receive a value within the row's
        // range.
        value = param_clamp(row, value);
        // Sets and records each direction amount under its own id; the fan-out row's own id is not
        // recorded.
        if (has(row, kTraitFanOut)) {
            for (int16_t id = kFirstDirectionId; id <= kLastDirectionId; ++id) {
                brush_param_set(*brush_param_row(id), value);
                record_param32(id, value);
            }
            return true;
        }
        // The hook records what it applied, so recording here as well would duplicate the token.
        // Its result decides whether playback goes on.
        if (row.hooks != nullptr && row.hooks->execute != nullptr)
            return row.hooks->execute(value, player);
        brush_param_set(row, value);
        record_param32(row.id, value);
        return true;
    }
    if (row.hooks != nullptr && row.hooks->execute != nullptr)
        return row.hooks->execute(value, player);
    const auto code = int16_t(value);
    if (has(row, kTraitSource)) {
        store_choice(row, code);
        // The state is numbered one below the stored code: code 3 broadcasts 2, and code 0
        // broadcasts -1.
        set_state_value(row.state, int16_t(code - 1), false);
        record_param16(row.id, code);
        return true;
    }
    const int16_t on = code != 0 ? 1 : 0;
    store_choice(row, on);
    // With kTraitValueBroadcast the state gets the token's value while the field and the recorded
    // token get 0 or 1: a code of 4 stores 1, broadcasts 4 and records 1.
    broadcast_flag(row, has(row, kTraitValueBroadcast) ? code : on, true);
    record_param16(row.id, on);
    return true;
}

int32_t* brush_param_slider_for_command(int command)
{
    const BrushParamRow* row = brush_param_row_for_command(command);
    // Null also results for a choice row, or for a continuous row that has no slider value.
    return row != nullptr && row->is_continuous() ? row->slider : nullptr;
}

bool brush_param_slider_action_for_command(int command)
{
    const BrushParamRow* row = brush_param_row_for_command(command);
    if (row == nullptr || !row->is_continuous())
        return false;
    brush_param_action(*row);
    // True means the command belongs to a continuous parameter, even if the action had no slider
    // to work on.
    return true;
}

bool bind_brush_param_slider(int command, ParamSliderRecord* slider)
{
    int32_t* value = brush_param_slider_for_command(command);
    if (value == nullptr || slider == nullptr)
        return false;
    // The record points at the live value rather than a copy, so what the control writes is what
    // the action and record operations read.
    slider->value = value;
    return true;
}

// ---- Spread by name

namespace {
// A compile-time constant because it is also the template argument of the script handler below.
constexpr int16_t kSpreadId = 95;
}

void set_spread(int32_t value)
{
    brush_param_set(*brush_param_row(kSpreadId), value);
}

void record_spread()
{
    brush_param_record(*brush_param_row(kSpreadId));
}

void spread_slider_action()
{
    brush_param_action(*brush_param_row(kSpreadId));
}

void bind_spread_slider(ParamSliderRecord* slider)
{
    // The record must not be null; it is written without a check.
    slider->value = &brush_param_sliders.spread;
}

uint8_t script_spread_slider(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                             int16_t keyword_flag)
{
    // The template instance also passes itself on as the handler, so brush_param_script receives
    // both the id and the function registered for it.
    return script_brush_param<kSpreadId>(op, session, header, context, keyword_flag);
}
