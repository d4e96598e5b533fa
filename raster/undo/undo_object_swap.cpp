// The exchange of object steps (kinds 30 and 31): floaters added, deleted,
// relinked, moved and groups whose bounds follow, transform states, and the
// current floater.
// Kind 30 takes the step back, walking the entries from the last with the
// move distances negated; kind 31 puts it forward again from the first.
//
// A shape's points kept in the step (a drag of selected points) are
// exchanged with the live ones and both areas redrawn. Entries of code that
// does not exist yet (shape offsets, plug-in pixels and data, text) make the
// whole step not available: nothing is exchanged.
#include <utility>

#include "layers/floater_attribute_commands.h"
#include "layers/floater_picking.h"
#include "layers/floater_transform.h"
#include "layers/floater_tree.h"
#include "layers/layer_services.h"
#include "layers/selection_commands.h"
#include "layers/selection_marquee.h"
#include "raster/picture.h"
#include "raster/selection_services.h"
#include "raster/undo/undo_kinds_internal.h"
#include "raster/undo/undo_record.h"
#include "raster/view_mapping.h"
#include "shapes/paths/path_mask.h"
#include "shapes/paths/path_services.h"
#include "shapes/shapes_services.h"
#include "shapes/vector/selection_display.h"

namespace {

UndoObjectEntry* entry_at(CircularList* node)
{
    return reinterpret_cast<UndoObjectEntry*>(node);
}

bool entry_available(const UndoObjectEntry* entry)
{
    switch (entry->type) {
    case UNDO_ENTRY_ADDED:
    case UNDO_ENTRY_REMOVED:
    case UNDO_ENTRY_RELINKED:
    case UNDO_ENTRY_MOVED:
    case UNDO_ENTRY_GROUP_BOUNDS:
    case UNDO_ENTRY_PLANES:
    case UNDO_ENTRY_TRANSFORM:
        return true;
    default:
        return false;
    }
}

bool step_available(UndoRecord& record)
{
    CircularList* head = &record.object_entries;
    for (CircularList* node = head->next; node != head; node = node->next)
        if (!entry_available(entry_at(node)))
            return false;
    return true;
}

CircularList* list_node(void* object)
{
    return static_cast<CircularList*>(object);
}

// One entry; false when a move could not be made (nothing of it changed).
bool exchange_entry(UndoObjectEntry* entry, bool back)
{
    switch (entry->type) {
    case UNDO_ENTRY_ADDED: {
        auto* link = static_cast<UndoLinkEntry*>(entry);
        link->position = list_node(link->object)->previous;
        list_unlink(list_node(link->object));
        link->type = UNDO_ENTRY_REMOVED;
        return true;
    }
    case UNDO_ENTRY_REMOVED: {
        auto* link = static_cast<UndoLinkEntry*>(entry);
        list_insert_after(static_cast<CircularList*>(link->position), list_node(link->object));
        link->position = nullptr;
        link->type = UNDO_ENTRY_ADDED;
        return true;
    }
    case UNDO_ENTRY_RELINKED: {
        auto* link = static_cast<UndoLinkEntry*>(entry);
        auto* remembered = static_cast<CircularList*>(link->position);
        link->position = list_node(link->object)->previous;
        list_unlink(list_node(link->object));
        list_insert_after(remembered, list_node(link->object));
        return true;
    }
    case UNDO_ENTRY_MOVED: {
        const auto* moved = static_cast<UndoMovedEntry*>(entry);
        const int16_t sign = back ? -1 : 1;
        return offset_floater(static_cast<FloaterRecord*>(entry->object), int16_t(sign * moved->dh),
                              int16_t(sign * moved->dv));
    }
    case UNDO_ENTRY_GROUP_BOUNDS:
        compute_group_bounds(static_cast<FloaterRecord*>(entry->object));
        return true;
    case UNDO_ENTRY_TRANSFORM: {
        // The saved transform state and the live one change places; the
        // floater is rendered again from its source.
        auto* saved = static_cast<UndoTransformEntry*>(entry);
        auto* floater = static_cast<FloaterRecord*>(entry->object);
        std::swap(saved->transform, floater->transform);
        std::swap(saved->retain_mask, floater->transform_retain_mask);
        std::swap(saved->mark, floater->transform_mark);
        std::swap(saved->interpolation, floater->transform_interpolation);
        (void)render_pending_transform(floater);
        return true;
    }
    default:
        return true;
    }
}

// The kept paths and the selection bytes that go with them, when the step
// keeps paths: the selection is built again from the paths now in place,
// or, when none are, the selection and the mask mode are turned off.
void exchange_paths(UndoRecord& record)
{
    FloaterRecord* target = record.target;
    DocumentRecord* document = record.document;
    if (record.paths.next == nullptr || target == nullptr || document == nullptr)
        return;
    const bool kept_rect = record.saved_b != 0;
    const bool kept_from_paths = record.saved_selection_mode != 0;
    record.saved_b = int16_t(document->rect_selection);
    record.saved_selection_mode = int16_t(document->selection_from_paths);
    swap_list_members(record.paths, target->paths);
    if (list_is_empty(&target->paths)) {
        document->selection_from_paths = 0;
        document->rect_selection = 0;
        set_mask_mode(kMaskModeOff);
        return;
    }
    if (record.selection_step) {
        update_selection_marquee(&document->marquee_bounds);
        document->selection_from_paths = 1;
    } else if (target == document) {
        render_paths_into_selection(document, nullptr, 0);
    } else {
        OktRect changed{};
        make_selection_from_paths(target, &target->paths, &changed);
    }
    document->marquee_traced = 0;
    (void)set_marquee_visible(1);
    if (kept_from_paths) {
        show_path_outlines();
    } else {
        document->selection_from_paths = 0;
        set_mask_mode(kMaskModeOff);
    }
    document->rect_selection = uint8_t(kept_rect);
}

// The floater current before the exchange is kept; the one kept becomes current.
// Exchanges the kept points of each shape with its live ones and redraws
// the shape where it was and where it is now.
void exchange_shape_points(UndoRecord& record)
{
    CircularList* head = &record.shape_entries;
    for (CircularList* node = head->next; node != head; node = node->next) {
        auto& entry = *reinterpret_cast<UndoShapePointsEntry*>(node);
        const OktRect before = entry.bounds;
        swap_shape_points(entry);
        picture_invalidate_rect(record.document, before);
        picture_invalidate_rect(record.document, entry.bounds);
    }
}

void exchange_current(UndoRecord& record)
{
    DocumentRecord* document = record.document;
    FloaterRecord* kept = record.neighbour;
    record.neighbour = document->current_floater;
    set_current_floater(document, kept);
    if (kept != nullptr && kept->type == kFloaterGroup)
        compute_group_bounds(kept);
}

} // namespace

UndoSwapResult undo_swap_objects(UndoRecord& record)
{
    for (CircularList* list : {&record.object_entries, &record.shape_entries})
        if (list->next == nullptr)
            list_init(list);
    if (record.document == nullptr)
        return kUndoSwapDone;
    if (!step_available(record))
        return kUndoSwapNotAvailable;
    const bool back = record.kind == UNDO_OBJECTS;
    CircularList* head = &record.object_entries;
    for (CircularList* node = back ? head->previous : head->next; node != head;) {
        CircularList* following = back ? node->previous : node->next;
        if (!exchange_entry(entry_at(node), back)) {
            // Put back what this exchange already did, so the step stays whole.
            for (CircularList* done = back ? node->next : node->previous; done != head;
                 done = back ? done->next : done->previous)
                exchange_entry(entry_at(done), !back);
            return kUndoSwapFailed;
        }
        node = following;
    }
    exchange_shape_points(record);
    exchange_current(record);
    exchange_paths(record);
    rebuild_channel_list();
    update_ui_for_current_floater(0);
    return kUndoSwapDone;
}
