// brush/brush_params.h: the operations every brush parameter has - set,
// record, slider action, slider binding, script handler and refresh - built
// once over the rows of brush/brush_param_table.h.
//
// A continuous parameter keeps a 16.16 slider value: the slider control
// reads and writes it, the set operation receives it, the record operation
// records it as an extended token 5 and the state broadcasts carry it. Its
// variant field always follows the slider value. Choice and flag parameters
// store 16-bit or 8-bit codes and are recorded as token 6.
//
// Values from outside - tokens played back (scripts, brush looks, another
// site's stream) and palette commands - are clamped to the slider's range
// before they reach the variant; a value the slider itself wrote during a
// drag is taken as it is. User-interface thread only.
#pragma once
#include <cstdint>

#include "brush/brush_param_table.h"
#include "script/script_registry.h"

struct Session;

// ---- Slider values of the parameters the engine table does not keep

// The engine table keeps the slider values of the parameters it re-derives
// itself (brush_fixed_parameters); these are the others, with the values
// they hold until the first refresh.
struct BrushParamSliders {
    int32_t spread = 0x10000;
    int32_t min_spread = 0;
    int32_t flow = 400 << 16;
    int32_t min_flow = 0x555;
    int32_t mouse_pressure = 0x10000;
    int32_t mouse_tilt = 0;
    int32_t mouse_bearing = 0;
    int32_t mouse_wheel = 0x10000;
    int32_t resat = 0;
    int32_t bleed = 0;
    int32_t resat_taper = 0;
    int32_t wet_fringe = 0x10000;
    int32_t post_diffuse = 0;
    int32_t smoothness = 0x10000;
    int32_t volume = 0x10000;
    int32_t min_volume = 0;
    int32_t random_volume = 0;
    int32_t random_size = 0;
    int32_t bristle_fraction = 0;
    int32_t bristle_random_volume = 0;
    int32_t bristle_random_size = 0;
    int32_t depth = 0x10000;
    int32_t smoothing = 0x10000;
    int32_t plow = 0x10000;
    int32_t wetness = 0;
    int32_t pickup = 0;
    int32_t dry_rate = 0;
    int32_t evaporation_threshold = 0;
    int32_t diffusion_amount = 0;
    int32_t capillary_factor = 0;
    int32_t grain_soak_in = 0;
    int32_t diffuse_direction = 0; // the wind direction; no slider is bound to it
    int32_t diffuse_direction_amount = 0;
};
extern BrushParamSliders brush_param_sliders;

// The state of the dab preview, redrawn whenever a parameter changes the dab.
constexpr int kDabPreviewState = 22;

// The token of the wind direction and its largest value (a full turn).
constexpr int16_t kWindDirectionToken = 320;
constexpr float kWindDirectionMaximum = 6.2831855f;

// The refresh conversion: a variant float to a 16.16 slider value
// (x 65536, + 0.5, truncated toward zero; saturating, NaN gives 0).
int32_t param_refresh_value(float field);
// A value from outside clamped to the row's slider range.
int32_t param_clamp(const BrushParamRow& row, int32_t value);

// ---- The generic operations

// Continuous parameters.
void brush_param_set(const BrushParamRow& row, int32_t value);
void brush_param_record(const BrushParamRow& row);
void brush_param_action(const BrushParamRow& row);
// Choice and flag parameters: the palette command's change operation.
void brush_param_change(const BrushParamRow& row, int16_t value);
// The execute operation of a token's value (range checked here); false stops playback.
bool brush_param_execute(const BrushParamRow& row, int32_t value, const ScriptPlayer* player);
// The slider value a slider control bound to `command` moves, or null.
int32_t* brush_param_slider_for_command(int command);
// The action callback of the slider that sends `command`; false when no
// brush parameter has that command.
bool brush_param_slider_action_for_command(int command);

// What the slider palette object hands its binding callback.
struct ParamSliderRecord {
    int32_t* value = nullptr;
};
// The binding callback: points the record at the parameter's slider value;
// false (the record untouched) when the command is not a brush slider's.
bool bind_brush_param_slider(int command, ParamSliderRecord* slider);

// Common helpers of the operations: the variant field from a slider value,
// and the state broadcast of a new value (draw_now: mode 0).
void param_store_field(const BrushParamRow& row, int32_t value);
void param_broadcast(const BrushParamRow& row, int32_t value, bool draw_now);
// The 16.16 whole-number rounding of the 16-bit fields.
constexpr int16_t param_whole(int32_t value)
{
    return int16_t((int64_t(value) + 0x8000) >> 16);
}

// ---- The spread parameter by name (every continuous parameter has the same)

void set_spread(int32_t value);
void record_spread();
void spread_slider_action();
void bind_spread_slider(ParamSliderRecord* slider);
uint8_t script_spread_slider(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                             int16_t keyword_flag);

// ---- Script handlers

// The handler of one brush parameter, by its extended id (a registered id
// of brush_param_rows()); registered by the script engine in its fixed order.
uint8_t brush_param_script(int16_t id, ScriptHandler self, ScriptOp op, Session* session, ScriptToken* header,
                           ScriptContext context, int16_t keyword_flag);
template <int16_t Id>
uint8_t script_brush_param(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                           int16_t keyword_flag)
{
    return brush_param_script(Id, script_brush_param<Id>, op, session, header, context, keyword_flag);
}
// The keyword the count of cubic intermediates (id 111) prints with; the
// older keyword "n_multi_slider" reads as the bristle number (id 11).
inline constexpr char kCubicIntermediatesKeyword[] = "n_cubic_intermediates_slider";

// The wind direction, token 320 (keyword "wind_direction").
uint8_t script_wind_direction(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                              int16_t keyword_flag);
// Writes the current wind direction token into one session; false when it
// could not be stored.
bool session_put_wind_direction(Session* session);
// Records the wind direction as token 320 (the float's bits) into every
// recording session.
void record_wind_direction();

// ---- Refreshes (variant fields into slider values; nothing is broadcast or recorded)

void refresh_well_values();
void refresh_spread_flow_values();
void refresh_mouse_values();
void refresh_volume_bristle_values();
void refresh_impasto_values();
void refresh_watercolor_values();
void refresh_wet_fringe_values();

// ---- Dispatcher commands

// Binds the set, record and change routines of every parameter's palette command.
void bind_brush_param_commands();
