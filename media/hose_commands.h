// media/hose_commands.h: the script commands and dialogs beside the image
// hose: "load_nozzle" (token 114), the nozzle options "use_brush_grid"
// (extended 55) and "add_to_mask" (extended 56), and the "Set Nozzle
// Scale" dialog (221) that sizes the brush relative to the current hose
// nozzle's cells. User-interface thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct Session;
struct ScriptContext;
struct ScriptToken;
enum ScriptOp : int16_t;

// The token id kLoadNozzleToken (114) is the nozzle unit's (media/nozzle.h).
constexpr uint16_t kLoadNozzleTokenFlags = 513;
constexpr int16_t kLoadNozzleParamLabel = 254; // raw bytes
constexpr int16_t kExtUseBrushGrid = 55;
constexpr int16_t kExtAddToMask = 56;
constexpr int16_t kUseBrushGridParamLabel = 267;
constexpr int16_t kAddToMaskParamLabel = 266;
constexpr int16_t kStateNozzleUseBrushGrid = 237;
constexpr int16_t kExtBrushSize = 105; // the brush size recorded by the scale dialog

constexpr int16_t kDialogNozzleScale = 221;
constexpr int16_t kNozzleScaleOk = 1;
constexpr int16_t kNozzleScaleCancel = 2;
constexpr int16_t kNozzleScaleField = 3;     // percent of the mean cell size
constexpr int16_t kNozzleScaleReference = 4; // the reference value, 100
// The brush radius range of set_brush_size.
constexpr double kNozzleScaleRadiusMin = 0.1;
constexpr double kNozzleScaleRadiusMax = 4000.0;

// round(100 x diameter / ((cell width + cell height) / 2)); 100 when the
// mean cell size is not above 0 (no nozzle).
int32_t nozzle_scale_percent(double brush_diameter, int32_t cell_width, int32_t cell_height);
// The brush radius for `percent`: (cell width + cell height) x 0.25 x
// percent / 100, clamped to 0.1 .. 4000.
double nozzle_scale_radius(int32_t cell_width, int32_t cell_height, double percent);
// OK of dialog 221 with `percent` typed: the brush radius from the current
// hose nozzle's cells, set (set_brush_size), recorded as extended 105 and
// the dab rebuilt when stale. Without a nozzle there is nothing to scale
// against: the brush keeps its size (false).
bool nozzle_scale_apply(double percent);
// Dialog 221 on the current hose nozzle: OK sets the brush size, records
// extended 105 and rebuilds the dab when stale. True on OK.
bool nozzle_scale_dialog();

// The use-brush-grid option: with the redraw of state 237 (the script
// command) and without it (the menu command from the control's value);
// both record extended 55.
void set_use_brush_grid_refresh(uint8_t on);
void set_use_brush_grid(uint8_t on);
// Writes the use-brush-grid option (extended 55) into one session (a
// session's opening state), or with null into every recording session.
void record_brush_grid_to(Session* session);

// The token's payload (the counted name padded to even length) and its
// text line; false for a payload that holds no whole counted string.
bool load_nozzle_name_from_payload(const uint8_t* bytes, std::size_t size, uint8_t* counted_name);
std::string load_nozzle_text_line(const uint8_t* counted_name);

// The script handlers.
uint8_t script_load_nozzle(ScriptOp operation, Session* session, ScriptToken* header, ScriptContext context,
                           int16_t keyword_flag);
uint8_t script_use_brush_grid(ScriptOp operation, Session* session, ScriptToken* header,
                              ScriptContext context, int16_t keyword_flag);
uint8_t script_add_to_mask(ScriptOp operation, Session* session, ScriptToken* header, ScriptContext context,
                           int16_t keyword_flag);
// Binds "nozzle_scale_dialog" (row 431) and "set_use_brush_grid" (row 557).
void bind_hose_commands();
