// mosaic/clone_commands.h: the cloning commands of the menus and palettes
// and the variant's clone values as script parameters.
//
// The commands: "Set Clone Type" (the command table's set_clone_type, bound
// to the mapping's set_clone_type with flag 0, state 92), "Toggle 4-Point
// Tiling" (clone-flags 0x4, state 0, enabled for the four-point types 7 and
// 8 only), "Toggle Copy Source Selection" (0x2, state 104) and "Toggle Obey
// Source Selection" (0x1, state 247). The script parameters carry 16-bit
// values: clone_type (extended 78, 0 to 8), obey_source_selection (79),
// copy_source_selection (80) and 4_pt_tiling (81), each 0 or 1; any other
// value is refused. The clone points' tokens are mosaic/clone_point_tokens.h.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "script/script_registry.h"

// Extended parameter ids of the clone values.
constexpr int16_t kExtendedCloneType = 78;
constexpr int16_t kExtendedObeySourceSelection = 79;
constexpr int16_t kExtendedCopySourceSelection = 80;
constexpr int16_t kExtended4PointTiling = 81;

// The toggles: `state` non-zero sets the flag of the current variant; each
// sets its state and records its value.
void toggle_4_point_tiling(int16_t state);
void toggle_copy_source_selection(int16_t state);
void toggle_obey_source_selection(int16_t state);

// Binds the command-table routines above and set_clone_type by name.
void bind_clone_commands();

// Script handlers of the four clone values.
uint8_t script_cmd_clone_type(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                              int16_t keyword_flag);
uint8_t script_cmd_obey_source_selection(ScriptOp op, Session* session, ScriptToken* header,
                                         ScriptContext context, int16_t keyword_flag);
uint8_t script_cmd_copy_source_selection(ScriptOp op, Session* session, ScriptToken* header,
                                         ScriptContext context, int16_t keyword_flag);
uint8_t script_cmd_4_pt_tiling(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                               int16_t keyword_flag);
