// fileio/printable_colors.h: the Printable Colors command.
//
// Brings the pixels of the operation area (the current layer or the canvas,
// within its selection) into the gamut of the separation printer: each pixel
// goes to CMYK and back through the separations colour model
// (fileio/separations.h), its top byte kept. From the menu it shows dialog
// 104 with a live preview first; from a script it runs at once. One undo
// step (label 10); records "enforce_printables" (token 10, no parameters).
// The model is loaded for the run when it is not loaded already, and then
// released again. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct FloaterRecord;
struct ScriptContext;
struct ScriptToken;
struct Session;
enum ScriptOp : int16_t;

constexpr int16_t kPrintableColorsToken = 10;
constexpr uint16_t kPrintableColorsTokenFlags = 2;
constexpr int32_t kPrintableColorsTokenLength = 8;
constexpr int16_t kPrintableColorsUndoLabel = 10;
constexpr int16_t kPrintableColorsDialog = 104;
constexpr int16_t kPrintableColorsPreviewItem = 3;
constexpr int16_t kPrintableColorsProgressTitle = 191; // string list 1
constexpr int16_t kPrintableColorsNoMemory = 11;       // message of string list 1

// Each pixel's low 24 bits become the RGB of its CMYK conversion; `words`
// holds `count` CMYK words of room. False when the model is not ready.
bool printable_colors_row(uint32_t* pixels, uint32_t* words, int32_t count);

// The command: `from_script` 0 from the menu (dialog 104, asking before a
// non-image layer is turned into pixels), 1 from a script. Nothing without a
// front picture or on a group.
void printable_colors(uint8_t from_script);

// Converts the rectangle's rows of `layer` (mask_blend: through the
// selection mask), or with `preview` the rows under the preview pane. False
// when a row buffer cannot be had (alert 11), when the run was cancelled (the
// rows written are taken back) or without a preview.
bool printable_colors_apply(FloaterRecord* layer, const OktRect& rect, uint8_t mask_blend, uint8_t preview);

// Records the token {10, 0, 8} into every recording session.
void printable_colors_record();

// "enforce_printables": register, parse, print, execute.
uint8_t script_cmd_enforce_printables(ScriptOp operation, Session* session, ScriptToken* header,
                                      ScriptContext context, int16_t);

// Binds the menu's "printable_colors" routine.
void bind_printable_colors_commands();
