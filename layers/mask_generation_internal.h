// layers/mask_generation_internal.h: what the mask generation files share:
// the planes the box passes run over, and the pass driver itself.
#pragma once
#include <cstdint>

#include "layers/mask_generation.h"

struct TileGrid;

// A rectangle that may reach past 16 bits while the passes grow it.
struct BoxArea {
    int32_t top = 0, left = 0, bottom = 0, right = 0;
    constexpr int32_t height() const { return bottom - top; }
    constexpr int32_t width() const { return right - left; }
    constexpr bool empty() const { return bottom <= top || right <= left; }
    constexpr BoxArea grown(int32_t by) const { return {top - by, left - by, bottom + by, right + by}; }
};

// The colour bytes a box pass reads and writes (through the layer writers).
struct BoxPlane {
    FloaterRecord* layer = nullptr; // the layer whose colour plane it is
    TileGrid* grid = nullptr;
    int32_t width = 0, height = 0; // the picture the lines wrap or clamp in
    uint8_t wraps = 0;
};

// The plane of a layer's colour bytes.
BoxPlane colour_box_plane(FloaterRecord* layer, uint8_t wraps);

bool read_plane_line(const BoxPlane& plane, int32_t index, int32_t start, int32_t n, bool column,
                     int32_t lines, uint32_t* out);
bool write_plane_line(const BoxPlane& plane, int32_t index, int32_t start, int32_t n, bool column,
                      int32_t lines, uint32_t* in);

// The current channel's mask plane: its values, and where its element (0, 0)
// lies in picture coordinates.
struct MaskPlane {
    int32_t kind = 0; // the channel kind, 2 to 4
    void* mask = nullptr;
    TileGrid* grid = nullptr;
    int32_t left = 0, top = 0, width = 0, height = 0;
};
// False, with `out` cleared, when the current channel is not a mask with values.
bool current_mask_plane(DocumentRecord* document, MaskPlane* out);
bool channel_mask_plane(DocumentRecord* document, const ChannelNode* node, MaskPlane* out);
// The current channel is a mask (kinds 2 to 4).
bool current_channel_is_mask(const DocumentRecord* document);
// True when the document's selection is active and not exactly its rectangle:
// new mask values are then mixed with the old through it.
bool selection_is_shaped(const DocumentRecord* document);
// `count` canvas elements of picture row `y` from `x` (their top bytes the
// selection; 255 outside the canvas) with the mask's values there in the low byte.
void read_selection_with_mask(DocumentRecord* document, const MaskPlane& mask, int16_t y, int16_t x,
                              int16_t count, uint32_t* row);

// The target of Auto Mask and Super Soften in the front document (put in
// `front`): the document with its `selection_rect`, or the current floater
// with its `operation_rect`. Null without a document, for a group, or when
// another kind or a pending transform is not committed (asked unless
// non_interactive).
FloaterRecord* mask_command_target(uint8_t non_interactive, DocumentRecord** front, OktRect* area);
// After a routine failed inside an open step: a cancel has undone the step
// already, otherwise the step is closed; the cancel flag is cleared.
void end_failed_step();

// The script's shift: dx and dy brought into 0..width - 1 and 0..height - 1,
// both planes shifted in one undo step, the outline traced again, the
// brought-in values recorded. Nothing without a document.
void shift_pattern_by(DocumentRecord* document, int16_t dx, int16_t dy);

enum class BoxResult : uint8_t { kDone, kNoMemory, kCancelled };
// Runs the box passes of `radius` over `rect` of the plane with progress
// titled by string `title` of list 1: rows, then bands of columns, of the
// area grown by r; a second pass over the area grown again by the first
// pass's half-width. `written` gets the final area clipped to the picture.
// Memory short: alert 11. Cancelled: user_cancelled stays set.
BoxResult run_box_passes(const BoxPlane& plane, const OktRect& rect, OktFixed radius, int16_t title,
                         OktRect* written);
