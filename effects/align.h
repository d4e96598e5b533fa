// effects/align.h: Align (dialog 308, token 172): the selected layers of the
// front document lined up by their left edges, centres or right edges and
// by their top edges, centres or bottom edges within the smallest rectangle
// that holds them all, in one undo step.
//
// Image-like layers are measured by their visible pixels, groups and plug-in
// layers by their bounds, shapes by their 16.16 geometry; text layers stay
// where they are and do not widen the rectangle. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"
#include "script/script_registry.h"

struct FloaterRecord;

constexpr int16_t kAlignDialog = 308;
constexpr int16_t kTokenAlign = 172;
constexpr int16_t kAlignFirstPicture = 133; // + 4 x h_just + v_just
// h_just: 0 left, 1 centre, 2 right, 3 unchanged; v_just: 0 top, 1 centre,
// 2 bottom, 3 unchanged.
constexpr int16_t kAlignUnchanged = 3;

void align_command_handler();
// Dialog 308 with the last accepted pair; true on OK, the pair then kept.
bool align_dialog(int16_t* h_just, int16_t* v_just);
void align_selected_layers(int16_t h_just, int16_t v_just);
// The bounds of the layer's visible pixels in canvas coordinates; false when
// it has none (or no buffer can be had).
bool layer_content_bounds(FloaterRecord* floater, OktRect* out);
void align_record(int16_t h_just, int16_t v_just);
uint8_t align_command(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                      int16_t flag);
void bind_align_commands();
