// Moving floaters: by an offset, by the move delta, noted for undo; their
// window bounds and the selected floaters' bounds published to the info
// display.
#include "layers/floater_picking.h"

#include <algorithm>
#include <cstdint>

#include "layers/floater_moves_internal.h"
#include "layers/floater_tree.h"
#include "layers/floater_tree_internal.h"
#include "layers/selection_state.h"
#include "platform/okt_geometry.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "raster/undo/undo_engine.h"
#include "raster/view_mapping.h"
#include "script/state_groups.h"
#include "shell/front_document.h"

// The offset shared by the move steps: set it first, then call move_selected_floaters, which reads
// it for the check, the move and the undo note.
FloaterMoveDelta g_floater_move_delta;
// Union of the selected floaters' bounds in document coordinates, as last published; it is left
// alone when there is no current floater.
OktRect g_selected_floaters_bounds;
// The same union in window coordinates, with the handle margins included.
OktRect g_selected_floaters_window_rect;

namespace {

// Floaters whose handles reach further out of their bounds.
constexpr int16_t kWideHandleMargin = 4;
constexpr int16_t kHandleMargin = 2;
constexpr int16_t kSelectionWindowMargin = 2;

// The sums are made in int, so they are exact when tested: a right edge of 32760 moved by 10 gives
// 32770 and is refused.
bool moved_rect_fits(const OktRect& r, int16_t dx, int16_t dy)
{
    return fits_16_bits(r.left + dx) && fits_16_bits(r.right + dx) && fits_16_bits(r.top + dy) &&
           fits_16_bits(r.bottom + dy);
}

// The floater and everything under it stay in 16-bit coordinates after the move.
bool move_fits(const FloaterRecord* floater, int16_t dx, int16_t dy)
{
    if (!fits_16_bits(floater->h + dx) || !fits_16_bits(floater->v + dy) ||
        !moved_rect_fits(floater->bounds, dx, dy))
        return false;
    if (!floater_is_container(floater))
        return true;
    // One descendant that does not fit refuses the whole floater, which lets offset_checked run
    // without a way to fail halfway.
    const CircularList* head = &floater->floaters;
    for (const CircularList* node = head->next; node != head; node = node->next)
        if (!move_fits(static_cast<const FloaterRecord*>(node), dx, dy))
            return false;
    return true;
}

// Call it only after move_fits has passed for the same offset; the narrowing casts below rely on
// that.
void offset_checked(FloaterRecord* floater, int16_t dx, int16_t dy)
{
    floater->h = int16_t(floater->h + dx);
    floater->v = int16_t(floater->v + dy);
    OktOffsetRect(&floater->bounds, dx, dy);
    if (floater_is_image_like(floater))
        layer_trim_current(floater);
    if (!floater_is_container(floater))
        return;
    CircularList* head = &floater->floaters;
    // Children hold their own document coordinates, not ones relative to the container, so each
    // has to be shifted as well.
    for (CircularList* node = head->next; node != head; node = node->next)
        offset_checked(static_cast<FloaterRecord*>(node), dx, dy);
}

// `into` grows to hold `r`; an empty `into` becomes `r`.
void unite(OktRect* into, const OktRect& r)
{
    // SelectedUnion starts from zero rectangles; the two empty tests keep that starting value, and
    // floaters without an area, out of the union.
    if (OktEmptyRect(&r))
        return;
    if (OktEmptyRect(into))
        *into = r;
    else
        OktUnionRect(into, &r, into);
}

int16_t floor_pixel(int32_t fixed)
{
    // The shift rounds down for negative values too: 1.5 gives 1 and -0.5 gives -1.
    return int16_t(fixed >> 16);
}

int16_t ceil_pixel(int32_t fixed)
{
    // Widened to 64 bits so that the added 0xFFFF cannot overflow near the top of the range. 1.25
    // gives 2, while an exact 2.0 stays 2.
    return int16_t((int64_t(fixed) + 0xFFFF) >> 16);
}

int16_t handle_margin(const FloaterRecord* floater)
{
    switch (floater->type) {
    case kFloaterGroup:
    case kFloaterShape:
    case kFloaterPlugin:
        return kWideHandleMargin;
    case kFloaterImage:
        // An image gets the wide margin only with both a layer mask and a pending transform.
        return floater->layer_mask != nullptr && floater->transform_kind != kTransformNone ? kWideHandleMargin
                                                                                           : kHandleMargin;
    default:
        return kHandleMargin;
    }
}

// What unite_selected gathers across its calls; the document is needed to map bounds to the
// window.
struct SelectedUnion {
    DocumentRecord* document;
    OktRect bounds{};
    OktRect window{};
};

void unite_selected(FloaterRecord* floater, void* context)
{
    auto* u = static_cast<SelectedUnion*>(context);
    OktRect bounds{};
    get_floater_bounds(floater, &bounds);
    unite(&u->bounds, bounds);
    OktRect window{};
    get_floater_visual_bounds(u->document, floater, &window);
    unite(&u->window, window);
}

// Calls fn for each selected item of the container that no selected
// container above it carries along: a selected floater is not descended
// into, so a container and its children never move twice.
template <typename Fn> bool each_moved_floater(FloaterRecord* container, Fn fn)
{
    CircularList* head = &container->floaters;
    for (CircularList* node = head->next; node != head;) {
        FloaterRecord* floater = static_cast<FloaterRecord*>(node);
        // The next node is read before `fn` runs, so the walk does not depend on the floater's
        // links afterwards.
        node = node->next;
        // With a selected group holding two selected children, `fn` is called once, for the group.
        // An unselected container is searched for selected items inside it.
        if (floater->selected) {
            if (!fn(floater))
                return false;
        } else if (floater_is_container(floater) && !each_moved_floater(floater, fn)) {
            return false;
        }
    }
    return true;
}

} // namespace

bool move_selected_floaters(DocumentRecord* document, bool note_undo)
{
    const int16_t dx = g_floater_move_delta.dx, dy = g_floater_move_delta.dy;
    // This first pass only checks. It visits the same floaters as the moving pass below, so one
    // that does not fit is found before anything has changed.
    if (document == nullptr || !each_moved_floater(document, [dx, dy](FloaterRecord* floater) {
            return move_fits(floater, dx, dy);
        }))
        return false;
    // Opened after the check, so a refused move leaves no empty undo step behind.
    if (note_undo)
        (void)undo_begin_objects(kUndoLabelFloatMove);
    // The order inside matters: the floater is moved, then noted with the same offset, and the
    // group above it is measured last, when its contents are in their new place.
    each_moved_floater(document, [note_undo](FloaterRecord* floater) {
        move_floater_by_delta(floater);
        if (note_undo)
            note_floater_move(floater);
        update_parent_group_bounds(floater);
        return true;
    });
    return true;
}

bool offset_floater(FloaterRecord* floater, int16_t dx, int16_t dy)
{
    if (floater == nullptr || !move_fits(floater, dx, dy))
        return false;
    // A copy, because offset_checked changes the bounds in place and the old area must still be
    // redrawn.
    const OktRect before = floater->bounds;
    offset_checked(floater, dx, dy);
    // Whoever moves it (a drag, a script, undo), the view shows where it was
    // and where it is now.
    if (DocumentRecord* document = front_document()) {
        picture_invalidate_rect(document, before);
        picture_invalidate_rect(document, floater->bounds);
    }
    return true;
}

void move_floater_by_delta(FloaterRecord* floater)
{
    DocumentRecord* document = front_document();
    if (floater == nullptr || document == nullptr)
        return;
    // Called on both sides of the move, first while the floater has its old bounds and again once
    // it has the new ones, so that both places are covered.
    update_dynamic_floaters_above(document, floater);
    if (!offset_floater(floater, g_floater_move_delta.dx, g_floater_move_delta.dy))
        return;
    update_dynamic_floaters_above(document, floater);
    // The changed mark is set only if it is not already there.
    if (!document->changed)
        set_picture_changed(&document->changed, &kPictureChanged);
}

// The note takes the offset from the global, so it must be made before another move sets a new
// one.
void note_floater_move(FloaterRecord* floater)
{
    (void)undo_note_object_order(floater, g_floater_move_delta.dx, g_floater_move_delta.dy);
}

void update_parent_group_bounds(FloaterRecord* floater)
{
    DocumentRecord* document = front_document();
    if (document == nullptr || floater == nullptr)
        return;
    FloaterRecord* top = find_top_level_floater(document, floater);
    // A floater that is itself top level has no group above it to measure, and a top-level
    // container of another type is left alone.
    if (top != nullptr && top != floater && top->type == kFloaterGroup)
        compute_group_bounds(top);
}

void get_floater_visual_bounds(DocumentRecord* document, FloaterRecord* floater, OktRect* out)
{
    FixedPoint corners[4];
    picture_rect_corners_to_window(*document, floater->bounds, corners);
    // Smallest and largest values are searched over the four corners, so the result does not
    // depend on which corner the view mapping puts leftmost or topmost.
    int32_t min_x = corners[0].x, max_x = corners[0].x, min_y = corners[0].y, max_y = corners[0].y;
    for (const FixedPoint& c : corners) {
        min_x = std::min(min_x, c.x);
        max_x = std::max(max_x, c.x);
        min_y = std::min(min_y, c.y);
        max_y = std::max(max_y, c.y);
    }
    *out = OktRect{floor_pixel(min_y), floor_pixel(min_x), ceil_pixel(max_y), ceil_pixel(max_x)};
    // A negative inset widens. For x from 10.25 to 20.25 and a margin of 4, the edges round
    // outward to 10 and 21 and end as 6 and 25.
    const int16_t margin = handle_margin(floater);
    OktInsetRect(out, int16_t(-margin), int16_t(-margin));
}

void publish_selected_floaters_bounds(bool flag)
{
    DocumentRecord* document = front_document();
    // Zero points are shown here, but the two published globals keep their earlier values.
    if (document == nullptr || document->current_floater == nullptr) {
        info_show_rect_shape_tools(OktPoint{0, 0}, OktPoint{0, 0}, flag);
        return;
    }
    SelectedUnion u{document};
    for_each_selected_floater(unite_selected, &u);
    g_selected_floaters_bounds = u.bounds;
    g_selected_floaters_window_rect = u.window;
    info_show_rect_shape_tools(OktPoint{u.bounds.top, u.bounds.left},
                               OktPoint{u.bounds.bottom, u.bounds.right}, flag);
}

void invalidate_selection_window_rect()
{
    DocumentRecord* document = front_document();
    if (document == nullptr || document->window == nullptr)
        return;
    // A copy is widened, so the document's own rectangle does not grow with each call.
    OktRect area = document->selection_window_rect;
    OktInsetRect(&area, -kSelectionWindowMargin, -kSelectionWindowMargin);
    OktPort* saved = nullptr;
    // Invalidation acts on the current port, so the document's window is made current for it and
    // the caller's port is put back afterwards.
    OktGetPort(&saved);
    OktSetPort(document->window);
    OktInvalRect(&area);
    OktSetPort(saved);
}
