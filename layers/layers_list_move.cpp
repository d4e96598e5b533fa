// layers/layers_list_move.cpp: reordering floaters from the layers list: the
// row drag and the floater_move command it records.
#include "layers/layers_list.h"

#include "layers/floater_attribute_commands.h"
#include "layers/floater_picking.h"
#include "layers/floater_tree.h"
#include "layers/layer_rows.h"
#include "layers/layers_list_internal.h"
#include "layers/selection_state.h"
#include "palettes/palette_content_port.h"
#include "platform/okt_geometry.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_kinds.h"
#include "raster/undo/undo_record.h"
#include "script/state_binding.h"
#include "shell/dialog_controls.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"
#include "toolkit/circular_list.h"

namespace {

// The caller may pass the result of a lookup unchecked: null and plain floaters, which have no
// members to measure, are let through.
void refresh_container_bounds(FloaterRecord* top)
{
    if (top != nullptr && (top->type == kFloaterGroup || top->type == kFloaterImage))
        compute_group_bounds(top);
}

// The floater counts as inside itself, so moving it to right after itself is refused too. The
// document's list head is not a floater, so callers sort it out before asking.
bool lies_inside(FloaterRecord* floater, CircularList* node)
{
    auto* target = static_cast<FloaterRecord*>(node);
    return target == floater || find_floater_parent(floater, target) != nullptr;
}

// Opens the step that keeps the floater and its neighbour before the move.
UndoRecord* open_order_step(DocumentRecord* document, FloaterRecord* floater)
{
    if (!undo_begin(document, UNDO_LAYER_ORDER, kTokenFloaterMove))
        return nullptr;
    UndoRecord* record = undo_record_of(document->undo_list.next);
    record->layer = floater;
    // Must be read before the move, while `previous` still gives the old place. For the first
    // floater of a list this is the list head under a cast, so no floater field may be read
    // through it.
    record->neighbour = static_cast<FloaterRecord*>(floater->previous);
    return record;
}

// The list node a drag to row `target` inserts after, coming from `from`:
// the floater on the target row moving up, the one below it moving down,
// and below the last floater row the bottom of the stack.
CircularList* drag_anchor(DocumentRecord* document, int16_t target, int16_t from, int16_t rows)
{
    // The list runs from the bottom of the stack up, so inserting after a node lands one row above
    // it. With 5 rows, a drag from row 1 to row 3 anchors on row 4; to row 4 it anchors on the
    // list head.
    if (target < from)
        return floater_at_row(target);
    if (target >= rows - 1)
        return &document->floaters;
    return floater_at_row(int16_t(target + 1));
}

bool refused_anchor(FloaterRecord* floater, CircularList* anchor, DocumentRecord* document)
{
    if (anchor == &document->floaters)
        return false;
    if (lies_inside(floater, anchor))
        return true;
    // Keeps a drag from dropping a row among the members of an image floater.
    const FloaterRecord* top = find_top_level_group_of(static_cast<FloaterRecord*>(anchor));
    return top != nullptr && top->type == kFloaterImage;
}

} // namespace

void invalidate_document_window(DocumentRecord* document)
{
    if (document == nullptr || document->window == nullptr)
        return;
    // OktInvalRect takes no window, so the scope must make this one current until the function
    // returns.
    PalettePortScope port(document->window);
    OktInvalRect(&document->window->portRect);
}

void invalidate_window_area(DocumentRecord* document, const OktRect& area)
{
    if (document == nullptr || document->window == nullptr)
        return;
    PalettePortScope port(document->window);
    OktInvalRect(&area);
}

bool move_floater_after(DocumentRecord* document, FloaterRecord* floater, CircularList* after)
{
    if (after != &document->floaters && lies_inside(floater, after))
        return false;
    // Looked up before the unlink, since afterwards the floater can no longer be found under its
    // old group.
    FloaterRecord* old_top = find_top_level_floater(document, floater);
    list_unlink(floater);
    list_insert_after(after, floater);
    FloaterRecord* new_top = find_top_level_floater(document, floater);
    if (old_top != floater)
        refresh_container_bounds(old_top);
    // A move within one group has the same top before and after, and its bounds were just computed
    // above. A top equal to the floater means it joined no group.
    if (new_top != old_top && new_top != floater)
        refresh_container_bounds(new_top);
    set_picture_changed(&document->changed, &kPictureChanged);
    return true;
}

void floater_move_command(FloaterRecord* floater, CircularList* after)
{
    DocumentRecord* document = front_document();
    // The same refusals as in move_floater_after, made earlier so that a refused move opens no
    // undo step.
    if (document == nullptr || floater == nullptr || after == nullptr || after == floater ||
        (after != &document->floaters && lies_inside(floater, after)))
        return;
    OktRect area{};
    get_floater_visual_bounds(document, floater, &area);
    (void)open_order_step(document, floater);
    (void)move_floater_after(document, floater, after);
    OktRect moved{};
    get_floater_visual_bounds(document, floater, &moved);
    OktUnionRect(&area, &moved, &area);
    invalidate_window_area(document, area);
    redraw_state_objects(kLayersListState, true);
    update_menus();
}

void drag_layer_row(CFloThumbList* list, OktWindowRecord* window, const OktRect& rect, FloaterRecord* floater,
                    int16_t row)
{
    DocumentRecord* document = front_document();
    const int16_t h = list->RowHeight();
    CircularList* first_place = floater->previous;
    UndoRecord* step = nullptr;
    bool moved = false;
    int16_t current = row;
    for (;;) {
        OktPoint point{};
        int16_t kind = 0;
        wait_mouse_move_or_up(window, &point, &kind);
        if (kind == kTrackMouseUp)
            break;
        const int16_t rows = count_layer_rows(document);
        const int16_t visible = layer_list_visible_rows();
        int16_t first = document->layers_list_first_row;
        // Each mouse report scrolls by one row at most. The extra 1 leaves room for the canvas
        // row: with 10 floater rows and 6 visible, the first row can reach 5.
        if (point.v < rect.top && first > 0)
            document->layers_list_first_row = --first;
        else if (point.v >= rect.bottom && first + visible < rows + 1)
            document->layers_list_first_row = ++first;
        if (first != list->FirstVisibleRow())
            redraw_state_objects(kLayersListState, true);
        int32_t target = first + (point.v - rect.top) / h;
        target = std::clamp<int32_t>(target, first, first + visible - 1);
        // The canvas row is no target. With no floater rows this gives -1, which the next test
        // skips.
        target = std::min<int32_t>(target, rows - 1);
        if (target < 0 || target == current)
            continue;
        CircularList* anchor = drag_anchor(document, int16_t(target), current, rows);
        if (refused_anchor(floater, anchor, document))
            continue;
        // Opened just before the first real move, so a drag that never leaves its row has no step
        // and later moves share this one.
        if (!moved && document->undo_off == 0)
            step = open_order_step(document, floater);
        moved = true;
        (void)move_floater_after(document, floater, anchor);
        current = int16_t(target);
        redraw_state_objects(kLayersListState, true);
    }
    if (!moved)
        return;
    if (floater->previous == first_place) {
        if (step != nullptr)
            undo_record_free(&step->link);
        return;
    }
    // Recorded from where it started: put back, recorded, and moved again.
    CircularList* last_place = floater->previous;
    // Selection paths depend on where floaters stand, and playback resolves both before moving
    // anything. They must therefore be taken with the floater in its first place. Plain list calls
    // are enough here, as the bounds already fit the last place.
    list_unlink(floater);
    list_insert_after(first_place, floater);
    update_dynamic_floaters_above(document, floater);
    record_move_between(floater, last_place);
    list_unlink(floater);
    list_insert_after(last_place, floater);
    update_dynamic_floaters_above(document, floater);
    invalidate_document_window(document);
}
