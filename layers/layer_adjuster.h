// layers/layer_adjuster.h: the layer adjuster's mouse-down: picking and
// selecting floaters, dragging the selected floaters (a copy with Option),
// floating the selection under the click, dragging into another document
// window or onto the portfolio, and the rubber band.
//
// One drag at a time; it runs inside the mouse-down call and ends on
// release. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct DocumentRecord;
struct FloaterRecord;
struct OktEventRecord;
struct OktWindowRecord;

// The pointer must leave this many pixels around the click before a drag moves anything.
constexpr int16_t kDragStartSlop = 5;
// A rubber band narrower and shorter than this many view pixels selects nothing.
constexpr int16_t kRubberBandMinimum = 3;
// Undo labels of the drag: a copy that did not move, a floater handed to the portfolio.
constexpr int16_t kUndoLabelCopyInPlace = 31;
constexpr int16_t kUndoLabelToPortfolio = 33;

// The drag's feedback outside the front window.
enum class DragFeedback : int16_t {
    kNone = 0,
    kLibraryTarget = 2, // the portfolio drop target is highlighted
    kOtherWindow = 3,   // an outline is drawn in another document window
};

// The drag state (the drag delta itself is the view renderer's
// g_floater_drag_offset).
struct LayerDragState {
    DragFeedback feedback = DragFeedback::kNone;
    OktWindowRecord* target_window = nullptr; // null: the front window
    uint8_t started = 0;                      // the pointer left the slop zone
    uint32_t last_click_time = 0;
    OktPoint last_click_point{};
};
extern LayerDragState g_layer_drag;

// The layer adjuster's mouse-down; `copy` Option held, `use_current` drags
// the current floater without picking, `layers_only` skips the selection.
// Returns 1 when a floater was dragged or copied, else 0.
int16_t drag_floater_or_selection(OktEventRecord* event, uint8_t copy, uint8_t use_current,
                                  uint8_t layers_only);
// Tracks a rubber band from the click and selects (or with `extend` toggles)
// the floaters it meets.
void rubber_band_select_floaters(OktEventRecord* event, uint8_t extend);
// Selects (toggles with `extend`) the pickable floaters of the document
// (expanded groups too) whose bounds meet the picture rectangle, then makes
// the first selected current.
void select_floaters_in_rect(DocumentRecord* document, const OktRect& rect, uint8_t extend);
// The window the running drag's pointer is over (null: the front window).
void drag_target_window(OktWindowRecord** out);
// The XOR outline of a dragged floater in the target (or front) window.
void draw_floater_drag_outline(FloaterRecord* floater);
// Frames the portfolio's item area in XOR; a second call removes it.
void highlight_library_drop_target(uint8_t erase);
