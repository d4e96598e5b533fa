// layers/layer_rows_bulk.cpp: selecting and deselecting every row, and
// moving the selected rows into a new group.
#include "layers/layer_rows.h"

#include <new>

#include "layers/floater_attribute_commands.h"
#include "layers/floater_picking.h"
#include "layers/floater_tree.h"
#include "layers/layer_services.h"
#include "layers/layers_list.h"
#include "layers/selection_state.h"
#include "platform/okt_geometry.h"
#include "platform/okt_memory.h"
#include "raster/picture.h"
#include "raster/undo/undo_record.h"
#include "shapes/shapes_services.h"
#include "shapes/vector/shape_point_selection.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"
#include "toolkit/circular_list.h"

namespace {

// Each operation here hands a visit function to one of the row walks and passes its state through
// the walk's untyped context pointer. Selecting and moving use the expanded walk, so members of
// collapsed groups are left alone, while deselecting adds a second, full walk to reach them. A
// visit returns 1 to go on; the one that moves floaters returns 0 when it cannot allocate an undo
// entry. Selecting then asks get_selected_floaters for the floater to make current.
struct RowsOf {
    DocumentRecord* document;
    bool redraw; // the document's rows are the ones the palette shows
};

// Rows already selected are passed over, so the point display, the row drawing and the dynamic
// floater update run only for newly selected ones. It still returns 1 for them, so the walk goes
// on to the members of an expanded group.
int16_t select_row(FloaterRecord*, FloaterRecord* floater, int16_t row, int16_t, void* context)
{
    const auto* rows = static_cast<const RowsOf*>(context);
    if (floater->selected != 0)
        return 1;
    floater->selected = 1;
    show_shape_tree_points(floater);
    draw_layer_row(nullptr, floater, row);
    update_dynamic_floaters_above(rows->document, floater);
    return 1;
}

int16_t deselect_row(FloaterRecord*, FloaterRecord* floater, int16_t row, int16_t, void* context)
{
    const auto* rows = static_cast<const RowsOf*>(context);
    floater->selected = 0;
    hide_shape_tree_points(floater);
    // The row number counts rows of the walked document, so it fits the palette only when the
    // palette shows that document.
    if (rows->redraw)
        draw_layer_row(nullptr, floater, row);
    return 1;
}

// Runs on the full walk and draws nothing: there the counter includes members of collapsed groups
// and is no longer a palette row number.
int16_t deselect_floater(FloaterRecord*, FloaterRecord* floater, int16_t, int16_t, void*)
{
    floater->selected = 0;
    hide_shape_tree_points(floater);
    return 1;
}

// While `any` is false, neither `bounds` nor `after_first` has been set. A null `record` means the
// moves are made without order entries.
struct IntoGroup {
    DocumentRecord* document;
    FloaterRecord* group;
    UndoRecord* record;
    OktRect* bounds;
    bool any = false;
    CircularList* after_first = nullptr;
};

// Visits run front to back and each floater goes in right after the group's list head, ahead of
// those moved before it. Selected rows A, B, C thus end up in the list as C, B, A, whose last item
// A is still the frontmost.
int16_t move_row_into_group(FloaterRecord*, FloaterRecord* floater, int16_t, int16_t, void* context)
{
    auto* move = static_cast<IntoGroup*>(context);
    if (floater->selected == 0)
        return 1;
    // Taken before the unlink. This neighbour lies in front of the first selected floater, so it
    // was visited earlier, found unselected and left in place.
    if (!move->any)
        move->after_first = floater->next;
    OktRect visual{};
    get_floater_visual_bounds(move->document, floater, &visual);
    if (move->any)
        OktUnionRect(move->bounds, &visual, move->bounds);
    else
        *move->bounds = visual;
    move->any = true;
    if (move->record != nullptr) {
        char* block = OktNewPtrClear(int32_t(sizeof(UndoOrderEntry)));
        if (block == nullptr)
            return 0;
        auto* entry = new (block) UndoOrderEntry{};
        entry->layer = floater;
        // Read while the floater is still linked; after the move `previous` would describe its
        // place in the group.
        entry->predecessor = static_cast<FloaterRecord*>(floater->previous);
        // Back-most first, so that putting them back in list order finds
        // every predecessor already in its place.
        list_insert_after(&move->record->order_entries, &entry->link);
    }
    list_unlink(floater);
    list_insert_after(&move->group->floaters, floater);
    floater->selected = 0;
    hide_shape_tree_points(floater);
    return 1;
}

} // namespace

void select_all_rows()
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    RowsOf rows{document, true};
    LayerRowWalk walk;
    walk_layer_rows_expanded(walk, document, select_row, &rows, 1);
    OktRect bounds{};
    int16_t count = 0;
    FloaterRecord* first = nullptr;
    // Every shown row is selected by now, so `first` is the floater of row 0. The call fails only
    // when the document shows no floaters.
    if (!get_selected_floaters(&bounds, &count, &first)) {
        set_current_floater(document, nullptr);
        update_menus();
        return;
    }
    set_current_floater(document, first);
    update_menus();
    record_item_selection_path(1);
    refresh_floater_list_rows();
    rebuild_channel_list();
    update_ui_for_current_floater(1);
}

int16_t deselect_all_floaters_of(DocumentRecord* document)
{
    if (document == nullptr)
        return 0;
    DocumentRecord* previous = g_front_document;
    g_front_document = document;
    // Compared with the saved pointer, because g_front_document already equals `document` here and
    // would always match.
    RowsOf rows{document, document == previous};
    LayerRowWalk shown;
    walk_layer_rows_expanded(shown, document, deselect_row, &rows, 1);
    LayerRowWalk all;
    walk_floaters_all(all, document, deselect_floater, nullptr, 1);
    g_front_document = previous;
    // The visit never stops the full walk, so its counter covers every floater, including those in
    // collapsed groups.
    return all.count;
}

CircularList* move_selected_floaters_into_group(FloaterRecord* group, OktRect* bounds)
{
    DocumentRecord* document = front_document();
    if (document == nullptr || group == nullptr)
        return nullptr;
    // The newest record is the one after the list head. In an empty list that link leads back to
    // the head, which is no record, hence the test.
    UndoRecord* newest =
        list_is_empty(&document->undo_list) ? nullptr : undo_record_of(document->undo_list.next);
    IntoGroup move{document, group, newest, bounds};
    LayerRowWalk walk;
    walk_layer_rows_expanded(walk, document, move_row_into_group, &move, 1);
    // Still null when no shown floater was selected; `bounds` is then left unwritten.
    return move.after_first;
}
