// The layer adjuster's drag loop and its release.
#include <cstdlib>

#include "layers/floater_attribute_commands.h"
#include "layers/floater_moves_internal.h"
#include "layers/floater_picking.h"
#include "layers/floater_tree.h"
#include "layers/layer_adjuster.h"
#include "layers/layer_adjuster_internal.h"
#include "layers/selection_state.h"
#include "platform/okt_events.h"
#include "platform/okt_geometry.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/view_mapping.h"
#include "script/state_groups.h"
#include "shell/dialog_controls.h"
#include "shell/document_window.h"
#include "shell/menu_state.h"
#include "shell/view_render.h"

namespace {

// The redraw area grows by this many view pixels (times the reduction).
constexpr int32_t kRedrawMargin = 4;
constexpr OktPoint kHidden{kFloaterDragHidden, kFloaterDragHidden};

// The outline drawn in another document window while the pointer is over it.
struct OtherWindowOutline {
    // `at` is the pointer in global coordinates; `size` holds the height in v and the width in h,
    // in pixels of the front window.
    OktPoint at{};
    OktPoint size{};

    void draw() const { draw_layer_drag_outline(at, size); }
    // Drawn twice, the XOR outline is gone.
    void erase()
    {
        // Without this guard a call with nothing on screen would draw an outline instead of
        // removing one.
        if (g_layer_drag.feedback != DragFeedback::kOtherWindow)
            return;
        draw();
        g_layer_drag.feedback = DragFeedback::kNone;
        g_layer_drag.target_window = nullptr;
    }
    void show(OktWindowRecord* window, OktPoint global)
    {
        if (g_layer_drag.feedback == DragFeedback::kOtherWindow && g_layer_drag.target_window == window &&
            at == global)
            return;
        // Must come before `at` changes, since the old outline is only undone at its old place. It
        // also clears the feedback and the target window, so both are set again afterwards.
        erase();
        at = global;
        g_layer_drag.feedback = DragFeedback::kOtherWindow;
        g_layer_drag.target_window = window;
        draw();
    }
};

OtherWindowOutline g_outline;

// The document window other than the front one under the global point, or null.
OktWindowRecord* other_document_window(DocumentRecord* document, OktPoint global)
{
    OktWindowRecord* window = nullptr;
    (void)OktFindWindow(global, &window);
    if (window == nullptr || window == document->window || document_for_window(window) == nullptr)
        return nullptr;
    return window;
}

bool outside_slop(OktPoint point, OktPoint anchor)
{
    // Strictly more than 5 pixels on either axis: 5 is still inside, 6 is out.
    return std::abs(point.h - anchor.h) > kDragStartSlop || std::abs(point.v - anchor.v) > kDragStartSlop;
}

// The picture displacement from the anchor, in whole steps of the view's
// pixel size.
OktPoint displacement(DocumentRecord* document, OktPoint anchor, OktPoint point)
{
    const int16_t step = view_scale_divisor(document);
    const OktPoint from = picture_window_to_picture_point(*document, anchor);
    const OktPoint to = picture_window_to_picture_point(*document, point);
    // Integer division truncates towards zero, so both directions snap alike: with a step of 4, a
    // displacement of 10 becomes 8 and -10 becomes -8.
    return OktPoint{int16_t((to.v - from.v) / step * step), int16_t((to.h - from.h) / step * step)};
}

OktRect shifted_rect(OktRect area, OktPoint delta)
{
    OktOffsetRect(&area, delta.h, delta.v);
    return area;
}

// Shows the floaters displaced by `offset` over what they covered before.
void show_offset(DocumentRecord* document, OktPoint offset, const OktRect& old_area, OktRect* drawn)
{
    // The view renderer takes the displacement from this global, so it is set before the redraw
    // below.
    g_floater_drag_offset = offset;
    const OktRect now = offset == kHidden ? old_area : shifted_rect(old_area, offset);
    // Joining the previous place and the new one lets a single redraw both uncover what was hidden
    // and paint the floaters.
    OktRect area = *drawn;
    OktUnionRect(&area, &now, &area);
    redraw_drag_area(document, area);
    *drawn = now;
}

} // namespace

void redraw_drag_area(DocumentRecord* document, const OktRect& area)
{
    OktRect grown = area;
    const int32_t reduction = picture_reduction_factor(*document);
    // Rounds the 16.16 product up, in 64 bits so that it cannot overflow: a reduction of 1.0 gives
    // 4 pixels, 1.3 gives 5.2 and so 6.
    const int16_t margin = int16_t((kRedrawMargin * int64_t(reduction) + 0xFFFF) >> 16);
    OktInsetRect(&grown, int16_t(-margin), int16_t(-margin));
    (void)render_document_view(document, &grown, nullptr);
}

OktPoint track_floater_drag(DocumentRecord* document, OktPoint anchor, const OktRect& old_area)
{
    g_layer_drag.started = 0;
    g_layer_drag.feedback = DragFeedback::kNone;
    g_layer_drag.target_window = nullptr;
    const OktRect window_area = picture_rect_to_window_rect(*document, old_area);
    g_outline.size = OktPoint{int16_t(window_area.bottom - window_area.top),
                              int16_t(window_area.right - window_area.left)};
    OktPoint delta{};
    OktRect drawn = old_area;
    AdjusterPortScope port(document->window);
    OktSetMouseCapture(true);
    for (;;) {
        OktPoint point{};
        int16_t kind = 0;
        wait_mouse_move_or_up(document->window, &point, &kind);
        // The release point itself is not evaluated: the result is the displacement of the last
        // move handled. An outline still up in another window is left for finish_floater_drag,
        // which reads the feedback state to choose between copying and moving.
        if (kind != kTrackMouseMoved)
            break;
        OktPoint global = point;
        OktLocalToGlobal(&global);
        if (OktWindowRecord* other = other_document_window(document, global)) {
            g_outline.show(other, global);
            // Hides the floaters in the front window once, on entering the other one; further
            // moves there only shift the outline.
            if (g_floater_drag_offset != kHidden)
                show_offset(document, kHidden, old_area, &drawn);
            continue;
        }
        g_outline.erase();
        // The slop is tested only until it is first left; after that the pointer may return to the
        // click and bring the floaters back to no displacement.
        if (!g_layer_drag.started) {
            if (!outside_slop(point, anchor))
                continue;
            g_layer_drag.started = 1;
        }
        const OktPoint now = displacement(document, anchor, point);
        // The second test matters on return from another window: `delta` may be unchanged while
        // the offset is still kHidden, and the floaters must then be shown again.
        if (now == delta && g_floater_drag_offset == delta)
            continue;
        delta = now;
        const OktRect at = shifted_rect(old_area, delta);
        info_show_rect_shape_tools(OktPoint{at.top, at.left}, OktPoint{at.bottom, at.right}, true);
        show_offset(document, delta, old_area, &drawn);
    }
    OktSetMouseCapture(false);
    return delta;
}

bool finish_floater_drag(DocumentRecord* document, OktPoint delta, const OktRect& old_area, bool copied)
{
    if (g_layer_drag.feedback == DragFeedback::kOtherWindow) {
        // Looked up before the erase, which sets the target window to null.
        DocumentRecord* target = document_for_window(g_layer_drag.target_window);
        g_outline.erase();
        g_floater_drag_offset = OktPoint{};
        redraw_drag_area(document, old_area);
        copy_layers_into_document(document, target);
        refresh_layer_palettes();
        update_menus();
        return true;
    }
    // Cleared before the move: the floaters now take the displacement into their own positions,
    // and a leftover offset would show them shifted twice.
    g_floater_drag_offset = OktPoint{};
    if (document->current_floater == nullptr || delta == OktPoint{})
        return false;
    // The move takes its displacement from this global, not from an argument, so it is filled in
    // first.
    g_floater_move_delta = FloaterMoveDelta{delta.h, delta.v};
    if (!move_selected_floaters(document, !copied)) {
        // Refused (it would leave 16-bit coordinates): shown back in place.
        redraw_drag_area(document, shifted_rect(old_area, delta));
        redraw_drag_area(document, old_area);
        return false;
    }
    record_float_move_delta(delta.h, delta.v);
    OktRect bounds{};
    get_floater_bounds(document->current_floater, &bounds);
    refresh_layer_palettes();
    update_menus();
    return true;
}
