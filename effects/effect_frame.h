// effects/effect_frame.h: the frame every colour command runs in.
//
// A colour command changes the pixels of the operation area of the front
// picture, a row at a time, as one undo step: the operation area and its
// target from compute_operation_area (the canvas or the current image layer;
// a group ends the command, another kind of layer is committed to pixels
// first), what the rows carry from the current channel, a pixel undo step, a
// cancellable progress window, the changed row mixed with the unchanged one
// through the selection when the area is not a plain rectangle, and the area
// redrawn. A cancel takes back the partial change at once; the command then
// records nothing. The effect itself is one row operation, which the preview
// pane of its dialog runs on the rows it shows, processed and blended
// exactly as the picture's would be. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct ChannelNode;
struct DocumentRecord;
struct FloaterRecord;
struct MaskRecord;

// What a row carries and which bytes of each pixel word an operation changes.
enum class EffectFrameTarget : uint8_t {
    kColor = 0,        // the colour row; the three colour bytes change
    kTransparency = 1, // the colour row; the top byte (the layer's transparency) changes
    kMask = 2,         // a mask channel's values in the lowest byte of each word; that byte changes
};

// The target of the current channel: kinds 2, 3 and 4 are masks, kind 1 the
// transparency, anything else (or none) the colour.
EffectFrameTarget effect_frame_target_of(const ChannelNode* channel);

// Where a command applies.
struct EffectFrame {
    DocumentRecord* document = nullptr;
    FloaterRecord* layer = nullptr; // the document itself, or the current floater
    ChannelNode* channel = nullptr; // the current channel, or null
    EffectFrameTarget target = EffectFrameTarget::kColor;
    OktRect rect{}; // in the target's coordinates, clipped to it, not empty
    bool on_floater = false;
    uint8_t blend = 0; // 1: mix through the selection (not a plain rectangle)
};

// The mask a mask channel's rows come from (null for another target), and
// what target coordinates add to be the mask's (a layer mask starts at its
// own bounds).
MaskRecord* effect_frame_mask(const EffectFrame& frame);
OktPoint effect_frame_mask_offset(const EffectFrame& frame);
// A changed row as the preview pane shows it: a mask's values (lowest byte)
// and a layer's transparency (top byte) as grey, the colour as it is.
void effect_frame_row_to_preview(EffectFrameTarget target, const uint32_t* row, int32_t width, uint32_t* out);

// `rect` grown by `margin` on every side, within the frame's target.
OktRect effect_frame_grown(const EffectFrame& frame, const OktRect& rect, int32_t margin);

// How the scope is found when the current layer is not a plain image layer.
enum class EffectFrameCommit : uint8_t {
    kAsk = 0,    // confirm_commit_layer (menu and dialog commands)
    kSilent = 1, // commit_layers_to_image (script playback)
};

// What the scope's rectangle is clipped by.
enum class EffectFrameClip : uint8_t {
    // The current channel's: the layer's bounds and a layer mask's; a mask
    // channel without its values has no scope.
    kChannel = 0,
    // The layer's bounds alone, whatever channel is current: the target is
    // the colour and no channel is given.
    kLayer = 1,
    // The picture alone (the layer's area as it lies over the canvas, given
    // back in the layer's coordinates), whatever channel is current.
    kPicture = 2,
};

// The scope of a command on the document, without undo: false when there is
// none (null document, a group, a refused commit, an empty area).
bool effect_frame_scope(DocumentRecord* document, EffectFrameCommit commit, EffectFrame* out,
                        EffectFrameClip clip = EffectFrameClip::kChannel);

// Opens the pixel undo step of the frame, labelled `label`: on the floater's
// bounds for a floater, on the rectangle for the canvas; told whether a mask
// is current, with the step's mask flag set for the transparency channel.
bool effect_frame_begin_undo(const EffectFrame& frame, int16_t label);

// One run of a row: `pixels` holds `count` words of target row `y` from
// column `x` (target coordinates) as the frame's target says; the operation
// changes them in place. Through a selection it may be called on several
// runs of one row (only the selected parts). The top byte must be left as it
// is, except for kTransparency. `context` is the caller's.
using EffectRowOperation = void (*)(void* context, uint32_t* pixels, int32_t count, int32_t y, int32_t x,
                                    EffectFrameTarget target);

enum class EffectFrameResult : uint8_t {
    kDone = 0,
    kNoMemory = 1,  // message 11 shown; no row changed
    kCancelled = 2, // the partial change was taken back (undo_perform); the abort latch is set
};

// The rows of a frame whose undo step is open: each row read, kept when
// blending, changed by `operation`, mixed back through the selection, and
// written; a progress window titled with string `progress_title` of string
// list 1 is updated after each row and can cancel.
EffectFrameResult effect_frame_rows(const EffectFrame& frame, EffectRowOperation operation, void* context,
                                    int16_t progress_title);

// Row `y` of the frame's rectangle as a run reads it: the colour row, or a
// mask channel's values in the lowest byte of each word.
void effect_frame_read_row(const EffectFrame& frame, int16_t y, uint32_t* row);

// After a finished run: the undo step closed, the area redrawn (the whole
// picture for a mask outside a plain rectangle), the picture marked changed
// and the menus updated.
void effect_frame_finish(const EffectFrame& frame);

// A whole command on the front document: scope, undo step `label`, rows,
// finish. kDone only when the rows ran to the end; with no scope the result
// is kNoMemory without a message only when memory ran out, so callers test
// for kDone. `ran` (may be null) tells whether a scope was found.
EffectFrameResult run_effect_frame(int16_t label, int16_t progress_title, EffectRowOperation operation,
                                   void* context, EffectFrameCommit commit, bool* ran);

// The frame's rows shown in the open preview pane: the part of the frame's
// rectangle the pane shows, read, changed by `operation` and mixed through
// the selection as a run would, then composed (a mask or the transparency as
// grey). Nothing in the picture changes. False when no preview of the
// frame's layer is open or no row could be had.
bool effect_frame_preview(const EffectFrame& frame, EffectRowOperation operation, void* context);
// The preview item's drawing: the watch cursor, effect_frame_preview (the
// source as it is when it cannot run), the arrow again, the pane drawn.
void effect_frame_draw_preview(const EffectFrame& frame, EffectRowOperation operation, void* context);

// The preview item's drawing for an effect with a loop of its own: the
// watch cursor, `run` over the part of the frame's rectangle the pane shows
// (the source as it is when it is false or the pane shows another layer),
// the arrow again, the pane drawn.
void effect_frame_draw_preview_by(const EffectFrame& frame,
                                  bool (*run)(const EffectFrame& frame, const OktRect& shown));

// One effect's own parts on the frame's road.
struct EffectRoad {
    int16_t token = 0;          // the effect's token id, also its undo step's label
    int16_t progress_title = 0; // string of list 1
    EffectRowOperation operation = nullptr;
    void* context = nullptr;
    // Builds the effect's tables from its parameters, before the rows.
    void (*prepare)(void* context) = nullptr;
    // The dialog, from the menu: true for OK with the parameters stored;
    // Cancel leaves them as they were.
    bool (*dialog)(const EffectFrame& frame) = nullptr;
    // Changes the scope the dialog left, before the undo step opens (may
    // be null).
    void (*adjust)(EffectFrame* frame) = nullptr;
    // Records the effect's token with the parameters just applied.
    void (*record)() = nullptr;
    // A layer to convert is confirmed even from a script.
    bool confirm_always = false;
    // What the scope is clipped by (kLayer: the colour, whatever channel is
    // current).
    EffectFrameClip clip = EffectFrameClip::kChannel;
};

// The whole road on the front document: the scope (a layer to convert is
// confirmed from the menu and converted silently from a script), the
// dialog from the menu (from_script 0) or none from a script (1), the undo
// step, the rows, the finish, and the token recorded. True when the rows ran
// to the end and the token was recorded; on every other way out nothing
// changed and nothing was recorded (rows that cannot be had drop the empty
// step; a cancel leaves user_cancelled clear).
bool run_effect(const EffectRoad& road, uint8_t from_script);
