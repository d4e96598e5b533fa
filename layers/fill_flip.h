// layers/fill_flip.h: the whole-area Fill and the flips, and a checkerboard
// painter.
//
// Fill lays the current colour, gradation, clone source or weave into the
// selection, the current floater or the canvas at an opacity; Flip Horizontal
// and Flip Vertical mirror the current mask channel, the selected canvas area
// or the selected floaters. Both open one undo step, show a cancellable
// progress window and record a token. User-interface thread only.
#pragma once
#include <cstdint>

#include "layers/fill_source.h"
#include "platform/okt_types.h"
#include "script/script_registry.h"

struct CircularList;
struct DocumentRecord;
struct FloaterRecord;

constexpr int16_t kFillAskWithDialog = -1;

constexpr int16_t kDialogFill = 222;

constexpr int16_t kTokenFill = 48;          // i16 source; length 10 (8: source 0)
constexpr int16_t kTokenFill3 = 115;        // i16 source; length 10
constexpr int16_t kTokenOpacityFill3 = 145; // i16 source, 10-byte extended in 12; length 22
constexpr int16_t kTokenFlipVertical = 45;  // length 8
constexpr int16_t kTokenFlipHorizontal = 46;

// The Fill command's opacity (0..1). The source is fill_source (shared with
// the paint bucket); source 0 lays fill_state.fill_color, the primary colour
// taken when a fill starts.
extern double fill_opacity;

// The Fill command: `source` -1 with `record` asks with dialog 222, else the
// current fill_source is laid without a dialog; `record` records token 145
// after a successful fill.
void fill_command(int16_t source, uint8_t record);
// The fill of `area` of `target` (the document or the current floater);
// drawn into the dialog's preview with `preview`. False when the fill was
// cancelled or could not be done.
bool perform_fill(FloaterRecord* target, OktRect area, uint8_t preview);
// Records token 145 with fill_source and fill_opacity.
void record_fill();

// The "Flip Horizontal" and "Flip Vertical" commands.
void flip_horizontal();
void flip_vertical();
// Mirrors the colours of `rect` of the canvas, each position keeping its mask
// byte, and the depth plane when there is one. False when cancelled (the
// step is undone) or no row buffer could be had.
bool flip_canvas_area(DocumentRecord* document, OktRect rect, bool horizontal);
// Mirrors `rect` of the current channel's mask.
bool flip_mask_channel(DocumentRecord* document, OktRect rect, bool horizontal);
// Mirrors a floater: shapes about the selected floaters' common bounds,
// groups of image floaters child by child, an image floater through a
// mirrored copy that replaces it.
bool flip_floater(DocumentRecord* document, FloaterRecord* floater, bool horizontal);
// Mirrors every path of the list about the centre of `rect`.
void mirror_paths(CircularList* paths, OktRect rect, bool horizontal);
// Mirrors a path's points, its stored bounds and its sub-paths.
void mirror_path_points(CircularList* path, int32_t centre_x, int32_t centre_y, bool horizontal);

// Paints a checkerboard of `size`-pixel squares into the picture's plane
// `plane`: A where ((x + 1) / size) and ((y + 1) / size) agree in parity, B
// elsewhere. Nothing below size 1.
void fill_checkerboard(FloaterRecord* picture, int16_t plane, uint32_t color_a, uint32_t color_b,
                       int16_t size);

// Binds the command-table routines fill_command, flip_horizontal and flip_vertical.
void bind_fill_flip_commands();

uint8_t script_cmd_fill(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                        int16_t flag);
uint8_t script_cmd_fill_3(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                          int16_t flag);
uint8_t script_cmd_opac_fill_3(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                               int16_t flag);
uint8_t script_cmd_flip_vertical(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                 int16_t flag);
uint8_t script_cmd_flip_horizontal(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                   int16_t flag);
