// color/color_tables_frame.h: the frame every colour command runs in.
//
// A colour command changes the pixels of the operation area of the front
// picture, a row at a time, as one undo step: the operation area and its
// target from compute_operation_area (the canvas or the current image layer;
// a group ends the command, another kind of layer is committed to pixels
// first), what the rows carry from the current channel, a pixel undo step, a
// cancellable progress window, the changed row mixed with the unchanged one
// through the selection when the area is not a plain rectangle, and the area
// redrawn. A cancel takes back the partial change at once; the command then
// records nothing. The command itself is one row operation. User-interface
// thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct ChannelNode;
struct DocumentRecord;
struct FloaterRecord;

// What a row carries and which bytes of each pixel word an operation changes.
enum class ColorFrameTarget : uint8_t {
    kColor = 0,        // the colour row; the three colour bytes change
    kTransparency = 1, // the colour row; the top byte (the layer's transparency) changes
    kMask = 2,         // a mask channel's values in the lowest byte of each word; that byte changes
};

// The target of the current channel: kinds 2, 3 and 4 are masks, kind 1 the
// transparency, anything else (or none) the colour.
ColorFrameTarget color_frame_target_of(const ChannelNode* channel);

// Where a command applies.
struct ColorFrame {
    DocumentRecord* document = nullptr;
    FloaterRecord* layer = nullptr; // the document itself, or the current floater
    ChannelNode* channel = nullptr; // the current channel, or null
    ColorFrameTarget target = ColorFrameTarget::kColor;
    OktRect rect{}; // in the target's coordinates, clipped to it, not empty
    bool on_floater = false;
    uint8_t blend = 0; // 1: mix through the selection (not a plain rectangle)
};

// How the scope is found when the current layer is not a plain image layer.
enum class ColorFrameCommit : uint8_t {
    kAsk = 0,    // confirm_commit_layer (menu and dialog commands)
    kSilent = 1, // commit_layers_to_image (script playback)
};

// What the scope's rectangle is clipped by.
enum class ColorFrameClip : uint8_t {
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
bool color_frame_scope(DocumentRecord* document, ColorFrameCommit commit, ColorFrame* out,
                       ColorFrameClip clip = ColorFrameClip::kChannel);

// Opens the pixel undo step of the frame, labelled `label`: on the floater's
// bounds for a floater, on the rectangle for the canvas; told whether a mask
// is current, with the step's mask flag set for the transparency channel.
bool color_frame_begin_undo(const ColorFrame& frame, int16_t label);

// One run of a row: `pixels` holds `count` words of target row `y` from
// column `x` (target coordinates) as the frame's target says; the operation
// changes them in place. Through a selection it may be called on several
// runs of one row (only the selected parts). The top byte must be left as it
// is, except for kTransparency. `context` is the caller's.
using ColorRowOperation = void (*)(void* context, uint32_t* pixels, int32_t count, int32_t y, int32_t x,
                                   ColorFrameTarget target);

enum class ColorFrameResult : uint8_t {
    kDone = 0,
    kNoMemory = 1,  // message 11 shown; no row changed
    kCancelled = 2, // the partial change was taken back (undo_perform); the abort latch is set
};

// The rows of a frame whose undo step is open: each row read, kept when
// blending, changed by `operation`, mixed back through the selection, and
// written; a progress window titled with string `progress_title` of string
// list 1 is updated after each row and can cancel.
ColorFrameResult color_frame_rows(const ColorFrame& frame, ColorRowOperation operation, void* context,
                                  int16_t progress_title);

// After a finished run: the undo step closed, the area redrawn (the whole
// picture for a mask outside a plain rectangle), the picture marked changed
// and the menus updated.
void color_frame_finish(const ColorFrame& frame);

// A whole command on the front document: scope, undo step `label`, rows,
// finish. kDone only when the rows ran to the end; with no scope the result
// is kNoMemory without a message only when memory ran out, so callers test
// for kDone. `ran` (may be null) tells whether a scope was found.
ColorFrameResult run_color_frame(int16_t label, int16_t progress_title, ColorRowOperation operation,
                                 void* context, ColorFrameCommit commit, bool* ran);
