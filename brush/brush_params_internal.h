// brush/brush_params_internal.h: the execute hooks of the choice parameters
// whose token runs a change operation, shared by the parameter table and
// the operations. Each records what it applied, as its parameter's handler
// does. User-interface thread only.
#pragma once
#include <cstdint>

struct ScriptPlayer;

bool execute_dab_type(int32_t value, const ScriptPlayer* player);
bool execute_stroke_type(int32_t value, const ScriptPlayer* player);
bool execute_multiple_bristles(int32_t value, const ScriptPlayer* player);
bool execute_new_brush_model(int32_t value, const ScriptPlayer* player);
bool execute_brush_source(int32_t value, const ScriptPlayer* player);
bool execute_brush_tip(int32_t value, const ScriptPlayer* player);
bool execute_color_variability_type(int32_t value, const ScriptPlayer* player);
bool execute_liquid_ink_type(int32_t value, const ScriptPlayer* player);
bool execute_use_clone_color(int32_t value, const ScriptPlayer* player);
bool execute_impasto_draw_to(int32_t value, const ScriptPlayer* player);
bool execute_impasto_depth_method(int32_t value, const ScriptPlayer* player);
bool execute_impasto_invert(int32_t value, const ScriptPlayer* player);
bool execute_impasto_negative_depth(int32_t value, const ScriptPlayer* player);
