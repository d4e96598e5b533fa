// layers/group_collapse.h: merging layers into one image layer without going
// through the canvas. Collapse turns a group into one image floater in its
// place; a group can be rendered into a new layer for other features (drop
// shadows); a floater whose look needs more than its own pixels keeps a
// rendered copy that compositing draws in its place.
//
// All rest on render_group_into_layer, which draws a floater or a subtree
// into a target image layer a row at a time through blend_layer_row: unlike
// the compositor's blenders, which paint onto an opaque canvas, it keeps and
// combines transparency. User-interface thread only.
#pragma once
#include <cstdint>

#include "script/script_registry.h"

struct DocumentRecord;
struct FloaterRecord;

constexpr int16_t kTokenCollapse = 136;
constexpr int16_t kCollapseTokenFlags = 6;
// The collapse warning: OK, Cancel and the do-not-ask-again box.
constexpr int16_t kDialogCollapseWarning = 205;
constexpr int16_t kCollapseWarningOk = 1;
constexpr int16_t kCollapseWarningCancel = 2;
constexpr int16_t kCollapseWarningDontAsk = 4;
// String 479 of list 1: the collapse's progress title.
constexpr int16_t kStringCollapseProgress = 479;

// The collapse's progress: pieces merged so far and their total (below 1:
// no progress is reported).
struct CollapseProgress {
    int32_t done = 0;
    int32_t total = 0;
};
extern CollapseProgress g_collapse_progress;
// Set while a collapse shows its progress, for code that runs meanwhile.
extern uint8_t g_collapse_progress_shown;
// The collapse warning is not shown again in this run of the program.
extern uint8_t g_collapse_dont_ask;

// ---- Merging ---------------------------------------------------------------------

// Blends `count` layer pixels over target pixels, both with transparency in
// the top byte (255 clear). Item masking takes the coverage from the source's
// top byte (inverted: the byte itself, else 255 minus it); `opacity` is
// 0..0xFFFF. Colours are mixed with the dither noise.
void blend_layer_row(const uint32_t* source, uint32_t* target, int32_t count, uint8_t item_masking_on,
                     uint8_t item_masking_inverted, uint16_t opacity);

// Draws `source` (a floater or a whole subtree, back to front) into the image
// layer `target`, each layer with its own masking and opacity, depth merged
// too. With `apply_layer_masks` applied layer masks are multiplied in; with
// `show_progress` each piece advances g_collapse_progress.
void render_group_into_layer(FloaterRecord* source, FloaterRecord* target, bool apply_layer_masks,
                             bool show_progress);

// The number of pieces merging `container` takes; a group's bounds and
// origin become those of its content.
int32_t group_prepare_collapse(FloaterRecord* container);

// ---- Collapse --------------------------------------------------------------------

// Replaces the group by one image floater holding its content, with the undo
// notes; the new floater, or null for a non-group or when memory is short.
FloaterRecord* collapse_group(FloaterRecord* group);
// The collapse command on the front document's current floater: warns first
// when the group holds more than plain image floaters.
void collapse_floater_group();
// Binds the collapse command's routine ("collapse_floater_group"); a
// start-up step.
void bind_group_collapse_commands();
// Records token 136 into every recording session.
void record_collapse_token();
// "collapse" (token 136): collapses without asking.
uint8_t script_cmd_collapse(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                            int16_t flag);

// True when some descendant is not an image floater, or an image floater
// carries a pending transform.
bool group_has_non_image_content(const FloaterRecord* floater);
// Asks with dialog 205 whether to collapse anyway (true at once for null or
// when the user chose not to be asked again).
bool group_collapse_allowed(const FloaterRecord* floater);
// Enable rule: the current floater is a group holding no water-colour layer
// and no image floater with a compositing method other than 0.
bool current_group_collapsible();

// The group's content as a new image layer of the front document, not
// inserted anywhere; null when memory is short.
FloaterRecord* render_group_to_picture(FloaterRecord* group);

// ---- Rendered copies -------------------------------------------------------------

// The floater's rendered copy, or null.
FloaterRecord* floater_rendered_copy(FloaterRecord* floater);
// True when the rendered copy must be made again before it is used.
bool floater_rendering_stale(const FloaterRecord* floater);
// Notes that the floater's rendered copy must be made again.
void mark_floater_rendering_stale(FloaterRecord* floater);
// Frees the floater's rendered copy (which first gives back the layer mask
// it borrowed) and marks the floater stale.
void discard_floater_rendering(FloaterRecord* floater);
// Makes the floater's rendered copy again; an image floater needs none and
// is returned itself. Null when memory is short.
FloaterRecord* refresh_floater_rendering(FloaterRecord* floater);
