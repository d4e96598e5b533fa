// layers/floater_removal.cpp: taking floaters out of the tree: after a drop
// (remove_floater) and for Delete (unlink_floater_choose_next), which also
// chooses the floater that becomes current.
#include "layers/floater_drops.h"

#include "layers/floater_tree.h"
#include "layers/selection_state.h"
#include "raster/picture.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_kinds.h"
#include "raster/undo/undo_record.h"
#include "raster/view_mapping.h"
#include "shell/front_document.h"

uint8_t note_floater_deletion = 0;

namespace {

constexpr int16_t kUndoLabelRemove = 33;
constexpr int16_t kUndoLabelDelete = 49;

FloaterRecord* floater_at(CircularList* node)
{
    return static_cast<FloaterRecord*>(node);
}

// An expanded group stays in the tree: the list shows its members, which are
// removed one by one instead.
bool left_alone(const FloaterRecord* floater)
{
    return floater->type == kFloaterGroup && floater->expanded != 0;
}

void recompute_group(FloaterRecord* container)
{
    if (container != nullptr && container->type == kFloaterGroup)
        compute_group_bounds(container);
}

// The floater that becomes current when `floater`, the current one, leaves
// `parent`'s list: none for the backmost floater of the document; else its
// neighbour behind, else in front (list heads and unwalked records do not
// count), else its group.
FloaterRecord* next_current(DocumentRecord* document, FloaterRecord* parent, FloaterRecord* floater)
{
    CircularList* head = &parent->floaters;
    if (parent == document && floater->previous == head)
        return nullptr;
    if (floater->previous != head) {
        FloaterRecord* behind = floater_at(floater->previous);
        if (behind->depth != 0 && behind->is_document == 0)
            return behind;
    }
    if (floater->next != head && floater_at(floater->next)->depth != 0)
        return floater_at(floater->next);
    return parent == document ? nullptr : parent;
}

} // namespace

void remove_floater(DocumentRecord* document, FloaterRecord* floater, bool with_undo)
{
    if (document == nullptr || floater == nullptr || left_alone(floater))
        return;
    if (with_undo && undo_begin(document, UNDO_LAYER_REMOVED, kUndoLabelRemove)) {
        UndoRecord* record = undo_record_of(document->undo_list.next);
        record->layer = floater;
        record->neighbour = floater_at(floater->previous);
    }
    // The list shows the floater through its top-level group, whose bounds follow.
    FloaterRecord* top = find_top_level_floater(document, floater);
    list_unlink(floater);
    if (top != floater)
        recompute_group(top);
    if (document->current_floater == floater)
        set_current_floater(document, nullptr);
    document->current_masking_transparency = 0;
    document->current_masking_inverted = 0;
    if (with_undo)
        undo_close_step();
    record_delete_floating_selection();
}

void unlink_floater_choose_next(FloaterRecord* floater)
{
    if (floater == nullptr || left_alone(floater))
        return;
    DocumentRecord* front = front_document();
    FloaterRecord* parent = front != nullptr ? find_floater_parent(front, floater) : nullptr;
    const bool current = parent != nullptr && front->current_floater == floater;
    FloaterRecord* chosen = current ? next_current(front, parent, floater) : nullptr;
    const bool kept = note_floater_deletion != 0 && undo_note_object_deleted(floater, nullptr);
    if (!kept)
        list_unlink(floater);
    // Noted in no undo step (undo off), a deleted floater would belong to nobody.
    if (!kept && note_floater_deletion != 0)
        release_floater(floater);
    if (parent != front)
        recompute_group(parent);
    if (current) {
        front->current_floater = chosen;
        g_front_current_floater = chosen;
    }
}

void delete_floating_selection(DocumentRecord* document)
{
    if (document == nullptr)
        return;
    for_each_selected_floater(
        [](FloaterRecord* floater, void* context) {
            update_dynamic_floaters_above(static_cast<DocumentRecord*>(context), floater);
        },
        document);
    const bool opened = undo_begin_objects(kUndoLabelDelete) != nullptr;
    note_floater_deletion = 1;
    // Each removal changes the tree: the next selected floater is taken afresh.
    while (count_selected_floaters(document) > 0) {
        FloaterRecord* floater = nullptr;
        for_each_selected_floater(
            [](FloaterRecord* found, void* context) {
                auto** first = static_cast<FloaterRecord**>(context);
                if (*first == nullptr)
                    *first = found;
            },
            &floater);
        if (floater == nullptr)
            break;
        // A floater that stays (an expanded group) leaves the selection, so
        // that the loop ends.
        if (left_alone(floater)) {
            floater->selected = 0;
        } else {
            picture_invalidate_rect(document, floater->bounds);
            unlink_floater_choose_next(floater);
        }
    }
    set_current_floater(document, document->current_floater);
    document->changed = 1;
    if (opened)
        undo_close_step();
}
