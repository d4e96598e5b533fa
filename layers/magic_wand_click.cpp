// layers/magic_wand_click.cpp: the magic wand's click, which samples the
// colours under the mouse while the button is held, and its rectangle drag,
// which limits the previous click's selection to the dragged rectangle.
#include "layers/magic_wand.h"

#include <algorithm>

#include "layers/color_cube.h"
#include "layers/floater_drops.h"
#include "layers/layer_adjuster_internal.h"
#include "layers/magic_wand_internal.h"
#include "layers/selection_state.h"
#include "platform/okt_cursors.h"
#include "platform/okt_events.h"
#include "platform/okt_geometry.h"
#include "platform/okt_pen.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/raster_sampling.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "raster/view_mapping.h"
#include "shell/dialog_controls.h"
#include "shell/front_document.h"
#include "toolkit/circular_list.h"

namespace {

// Turns mouse events into colour samples, a limiting rectangle and an applied selection. A click
// goes through magic_wand_select_at, which finds the target, opens the undo step, fills the cubes
// while the button is held, then records and applies. A drag runs from magic_wand_mouse_down
// through magic_wand_idle_feedback to magic_wand_mouse_up, which calls magic_wand_select_at with a
// release event so that the earlier samples are applied again. The phases share the anchor,
// rectangles and flags in magic_wand, and wand_tracking marks a drag under way.
constexpr int16_t kWandDragCursor = 2;

bool is_layer(const DocumentRecord* document, const FloaterRecord* target)
{
    return target != document;
}

// A window point of the front document in the target's coordinates.
OktPoint window_to_target(const DocumentRecord* document, const FloaterRecord* target, OktPoint window)
{
    OktPoint p = picture_window_to_picture_point(*document, window);
    if (is_layer(document, target)) {
        // The floater's position is taken off: a picture point at h 130 over a floater whose h is
        // 100 becomes 30.
        p.h = int16_t(p.h - target->h);
        p.v = int16_t(p.v - target->v);
    }
    return p;
}

// A target point as a window point.
OktPoint target_to_window(const DocumentRecord* document, const FloaterRecord* target, OktPoint p)
{
    if (is_layer(document, target)) {
        p.h = int16_t(p.h + target->h);
        p.v = int16_t(p.v + target->v);
    }
    return picture_to_window_point(*document, p);
}

void set_wand_cursor(int16_t id)
{
    if (const OktCursor* cursor = OktGetCursor(id))
        OktSetCursor(cursor);
}

// The drag's feedback, drawn by inverting so that drawing it again erases it.
void invert_drag_frame(DocumentRecord* document, const OktRect& window_rect)
{
    if (document->window == nullptr)
        return;
    XorFeedbackScope xor_pen(document->window, document->window_rect);
    // The rectangle passed in ends on the last point itself, while a frame excludes its far edges,
    // so one is added: 10 to 20 is framed as 10 to 21.
    const OktRect frame{window_rect.top, window_rect.left, int16_t(window_rect.bottom + 1),
                        int16_t(window_rect.right + 1)};
    OktFrameRect(&frame);
}

// The rectangle spanned by two points, smaller coordinate first on each axis.
OktRect spanned(OktPoint a, OktPoint b)
{
    return OktRect{std::min(a.v, b.v), std::min(a.h, b.h), std::max(a.v, b.v), std::max(a.h, b.h)};
}

// The document and target of a wand operation, or null when it cannot run.
DocumentRecord* wand_document(const OktEventRecord* event)
{
    DocumentRecord* document = front_document();
    if (document == nullptr || event == nullptr)
        return nullptr;
    return document;
}

// The floater the wand works on without changing the tree: the canvas, or
// an image-like current floater; null for any other kind.
FloaterRecord* current_wand_target(DocumentRecord* document)
{
    // The document record doubles as the canvas target, which is why is_layer can compare
    // pointers.
    if (!doc_has_current_floater(document))
        return document;
    FloaterRecord* floater = document->current_floater;
    switch (floater->type) {
    case kFloaterImage:
    case kFloaterWaterColor:
    case kFloaterLiquidInk:
        return floater;
    default:
        return nullptr;
    }
}

} // namespace

// Unlike wand_apply_target this may change the tree: an image floater holding floaters of its own
// first has the one at its list's previous link dropped into it. The canvas is exempt.
FloaterRecord* wand_target(DocumentRecord* document)
{
    if (document == nullptr)
        return nullptr;
    FloaterRecord* target = current_wand_target(document);
    if (target != nullptr && target != document && target->type == kFloaterImage &&
        !list_is_empty(&target->floaters))
        (void)drop_floater_into_parent_layer(document, static_cast<FloaterRecord*>(target->floaters.previous),
                                             0);
    return target;
}

FloaterRecord* wand_apply_target(DocumentRecord* document)
{
    return document == nullptr ? nullptr : current_wand_target(document);
}

// The step is begun before rect_selection is cleared, so that change falls inside it.
void wand_open_step(DocumentRecord* document)
{
    (void)undo_begin_canvas_with_paths(document, nullptr, kWandUndoLabel);
    if (doc_has_selection(document, nullptr))
        document->rect_selection = 0;
}

void wand_abandon_step()
{
    undo_close_step();
}

// The far edges are excluded: a width of 100 takes h from 0 to 99. The 32-bit parameters let
// callers test a point before narrowing it.
bool wand_point_in(const FloaterRecord* target, int32_t h, int32_t v)
{
    return target != nullptr && h >= 0 && v >= 0 && h < target->width && v < target->height;
}

// Points outside are left out one by one: at the corner (0, 0) the pixel, its right neighbour and
// the one below are sampled, three of five.
void wand_sample_around(FloaterRecord* target, int16_t h, int16_t v)
{
    static constexpr int16_t kAround[5][2] = {{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    const bool on_layer = !target->is_document;
    for (const auto& step : kAround) {
        const int32_t x = h + step[0], y = v + step[1];
        if (wand_point_in(target, x, y))
            wand_add_color(layer_get_color_pixel(target, int16_t(x), int16_t(y)), on_layer);
    }
}

void wand_begin_samples(DocumentRecord* document, FloaterRecord* target, int16_t h, int16_t v)
{
    if (wand_base_cube != nullptr)
        color_cube_clear(wand_base_cube);
    if (wand_sample_cube != nullptr)
        color_cube_clear(wand_sample_cube);
    // A fresh sample weighs the whole target again: the limit of an earlier
    // drag belongs to that drag.
    magic_wand.drag_limit = 0;
    magic_wand.seed = OktPoint{v, h};
    magic_wand.seed_document = document;
    wand_copy_radii();
    if (wand_sample_cube != nullptr) {
        wand_sample_cube->mode = 1;
        // record_magic_wand reads the seed back from the cube for the click's token.
        wand_sample_cube->seed_h = h;
        wand_sample_cube->seed_v = v;
    }
    wand_cube_valid = 0;
    wand_sample_around(target, h, v);
}

// Serves a click and a drag's release, told apart by event->what, with event->where in window
// points. The result is 0 on every path.
int16_t magic_wand_select_at(OktEventRecord* event, int16_t mode)
{
    DocumentRecord* document = wand_document(event);
    if (document == nullptr)
        return 0;
    FloaterRecord* target = wand_target(document);
    if (target == nullptr)
        return 0;
    const bool release = event->what == kOktMouseUp;
    const OktPoint p = window_to_target(document, target, event->where);
    // A drag's release may lie beyond the target (its rectangle is clipped to
    // it): only a click must land inside. A click beside it changes nothing,
    // so it leaves no step behind either.
    if (!release && !wand_point_in(target, p.h, p.v))
        return 0;
    wand_open_step(document);
    magic_wand.mode = mode;
    // A release skips the sampling, which keeps the previous click's cubes and seed, and the
    // drag_limit magic_wand_mouse_up has just set; wand_begin_samples would reset them all.
    if (!release) {
        wand_begin_samples(document, target, p.h, p.v);
        OktPoint last = event->where;
        for (;;) {
            OktPoint now{};
            int16_t kind = 0;
            wait_mouse_move_or_up(document->window, &now, &kind);
            if (kind != kTrackMouseMoved)
                break;
            // Without this test a report at the same place would feed the same pixels in again.
            if (now == last)
                continue;
            last = now;
            const OktPoint q = window_to_target(document, target, now);
            if (wand_point_in(target, q.h, q.v))
                wand_sample_around(target, q.h, q.v);
        }
    }
    const bool force_contiguous =
        (event->modifiers & kWandForceContiguousModifiers) == kWandForceContiguousModifiers;
    // Recorded after the sampling, since the token takes its seed from the sample cube and its
    // limit from magic_wand.
    record_magic_wand(force_contiguous);
    magic_wand.selection_pending = 1;
    wand_apply(force_contiguous);
    return 0;
}

bool magic_wand_mouse_down(OktEventRecord* event)
{
    DocumentRecord* document = wand_document(event);
    if (document == nullptr)
        return false;
    FloaterRecord* target = wand_target(document);
    if (target == nullptr)
        return false;
    const OktPoint anchor = window_to_target(document, target, event->where);
    magic_wand.drag_anchor = anchor;
    // One pixel in size, as the far edges are excluded. The window rectangle starts at zero size,
    // so an unmoved mouse measures as no drag.
    magic_wand.drag_rect = OktRect{anchor.v, anchor.h, int16_t(anchor.v + 1), int16_t(anchor.h + 1)};
    const OktPoint window = target_to_window(document, target, anchor);
    magic_wand.drag_window_rect = OktRect{window.v, window.h, window.v, window.h};
    set_wand_cursor(kWandDragCursor);
    wand_tracking = 1;
    magic_wand.drag_shown = 0;
    return true;
}

void magic_wand_idle_feedback(OktEventRecord*)
{
    if (!wand_tracking)
        return;
    DocumentRecord* document = front_document();
    FloaterRecord* target = wand_apply_target(document);
    if (document == nullptr || target == nullptr)
        return;
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    // The mouse is read in the current port's coordinates, so the document's window is made
    // current for the call and the former port restored.
    if (document->window != nullptr)
        OktSetPort(document->window);
    OktPoint mouse{};
    OktGetMouse(&mouse);
    OktSetPort(saved);
    const OktPoint point = window_to_target(document, target, mouse);
    const OktRect rect = spanned(magic_wand.drag_anchor, point);
    const OktRect window = spanned(target_to_window(document, target, OktPoint{rect.top, rect.left}),
                                   target_to_window(document, target, OktPoint{rect.bottom, rect.right}));
    if (magic_wand.drag_shown && window == magic_wand.drag_window_rect)
        return;
    // The old frame is erased with the stored rectangle, so this must come before that rectangle
    // is replaced.
    if (magic_wand.drag_shown)
        invert_drag_frame(document, magic_wand.drag_window_rect);
    magic_wand.drag_shown = 0;
    // Both sides must be zero to skip the frame, so a purely horizontal or vertical drag still
    // shows.
    if (window.bottom <= window.top && window.right <= window.left)
        return;
    // The far pixel is included: an anchor at 10 and a mouse at 14 give 10 to 15. The window
    // rectangle goes without, because invert_drag_frame adds the one.
    magic_wand.drag_rect = OktRect{rect.top, rect.left, int16_t(rect.bottom + 1), int16_t(rect.right + 1)};
    magic_wand.drag_window_rect = window;
    invert_drag_frame(document, window);
    magic_wand.drag_shown = 1;
}

void magic_wand_mouse_up(OktEventRecord* event)
{
    if (!wand_tracking)
        return;
    // Cleared before the remaining tests, so the drag is over whichever of them returns early.
    wand_tracking = 0;
    DocumentRecord* document = wand_document(event);
    if (document == nullptr)
        return;
    if (magic_wand.drag_shown)
        invert_drag_frame(document, magic_wand.drag_window_rect);
    magic_wand.drag_shown = 0;
    FloaterRecord* target = wand_apply_target(document);
    if (target == nullptr)
        return;
    const OktRect& window = magic_wand.drag_window_rect;
    OktRect rect = magic_wand.drag_rect;
    // The size is measured in window points, not target pixels, and one long side is enough. A
    // smaller drag lifts the limit and takes the whole target.
    if (window.right - window.left > kWandDragMinimum || window.bottom - window.top > kWandDragMinimum) {
        magic_wand.drag_limit = 1;
        rect.left = std::max<int16_t>(rect.left, 0);
    } else {
        magic_wand.drag_limit = 0;
        rect = OktRect{0, 0, target->height, target->width};
    }
    // The rectangle is cut to the target: with a width of 100, a right edge of 140 becomes 100.
    const OktRect whole{0, 0, target->height, target->width};
    OktRect inside{};
    (void)OktSectRect(&rect, &whole, &inside);
    magic_wand.drag_rect = inside;
    // The release arrives in global coordinates; the click takes window points.
    OktEventRecord release = *event;
    // Set so that magic_wand_select_at skips its sampling; working on a copy leaves the caller's
    // event unchanged.
    release.what = kOktMouseUp;
    if (document->window != nullptr)
        release.where = OktGlobalToLocalIn(document->window, event->where);
    magic_wand_select_at(&release, kWandModeNew);
}
