// Grouping the selected floaters and dissolving groups, each as an undo step
// of the layer tree.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "layers/floater_arrangement.h"
#include "layers/floater_attribute_commands.h"
#include "layers/floater_lifecycle.h"
#include "layers/floater_tree.h"
#include "layers/layer_rows.h"
#include "layers/layer_services.h"
#include "layers/selection_state.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_kinds.h"
#include "raster/undo/undo_record.h"
#include "script/recording.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"

namespace {

constexpr int16_t kGroupNameList = 1;
// The longest group name in bytes, not counting the length byte in front of it.
constexpr size_t kGroupNameMax = 31;

// The newest step stands first in undo_list. Call this only after an undo_begin that succeeded: on
// an empty list, next is the list head itself, which is no record.
UndoRecord* newest_step_of(DocumentRecord* document)
{
    return undo_record_of(document->undo_list.next);
}

void name_group(DocumentRecord* document, FloaterRecord* group)
{
    uint8_t pattern[256];
    uint8_t name[256] = {};
    OktGetIndString(pattern, kGroupNameList, kStringGroupName);
    if (make_unique_floater_name(document, pattern, name) != 0)
        return;
    // Names carry their length in byte 0. A unique name of 40 bytes is cut to its first 31, and
    // the group's length byte becomes 31.
    const size_t length = std::min<size_t>(name[0], kGroupNameMax);
    group->name[0] = uint8_t(length);
    std::memcpy(group->name + 1, name + 1, length);
}

// Run over the selected floaters before they move into the group, while each still stands at its
// old place in the tree.
void notify_above(FloaterRecord* floater, void*)
{
    update_dynamic_floaters_above(front_document(), floater);
}

// The undo entries of an ungrouping, one per child, made before the tree
// changes so that running out of memory leaves the group whole.
class UngroupEntries {
  public:
    UngroupEntries() { list_init(&entries_); }
    ~UngroupEntries()
    {
        // Frees what was not handed over: a partly made set after a failed allocate, or the whole
        // set when no undo step was opened. After hand_to the list is empty.
        while (!list_is_empty(&entries_)) {
            CircularList* node = entries_.next;
            list_unlink(node);
            OktDisposePtr(node);
        }
    }
    UngroupEntries(const UngroupEntries&) = delete;
    UngroupEntries& operator=(const UngroupEntries&) = delete;

    bool allocate(int32_t count)
    {
        for (int32_t i = 0; i < count; ++i) {
            void* block = OktNewPtrClear(int32_t(sizeof(UndoOrderEntry)));
            if (block == nullptr)
                return false;
            list_insert_after(entries_.previous, &(new (block) UndoOrderEntry{})->link);
        }
        return true;
    }
    // The next unused entry, filled; entries are used in order.
    void fill_next(FloaterRecord* layer, FloaterRecord* predecessor)
    {
        // Fill at most as many entries as allocate made: after the last one, next is the list
        // head, which must not be written as an entry.
        next_ = next_ == nullptr ? entries_.next : next_->next;
        // The cast needs link to be the first member of UndoOrderEntry, as does the destructor
        // when it disposes of a block by its node's address.
        auto* entry = reinterpret_cast<UndoOrderEntry*>(next_);
        entry->layer = layer;
        entry->predecessor = predecessor;
    }
    // The entries pass to the record, in child order.
    void hand_to(UndoRecord* record)
    {
        while (!list_is_empty(&entries_)) {
            CircularList* node = entries_.next;
            list_unlink(node);
            list_insert_after(record->order_entries.previous, node);
        }
    }

  private:
    CircularList entries_;
    CircularList* next_ = nullptr;
};

// Adds the selected groups in tree order. A selected group is taken whole and not searched, so
// with a selected group H inside a selected group G only G is listed, and H comes out of it still
// a group.
void collect_selected_groups(FloaterRecord* container, std::vector<FloaterRecord*>* groups)
{
    CircularList* head = &container->floaters;
    for (CircularList* node = head->next; node != head; node = node->next) {
        FloaterRecord* floater = static_cast<FloaterRecord*>(node);
        if (floater->type == kFloaterGroup && floater->selected)
            groups->push_back(floater);
        else if (floater->type == kFloaterGroup || !list_is_empty(&floater->floaters))
            collect_selected_groups(floater, groups);
    }
}

} // namespace

bool group_selected_floaters()
{
    DocumentRecord* document = front_document();
    OktRect bounds{};
    int16_t count = 0;
    FloaterRecord* first = nullptr;
    if (document == nullptr || !get_selected_floaters(&bounds, &count, &first))
        return false;
    FloaterRecord* group = new_group_floater();
    if (group == nullptr)
        return false;
    group->expanded = 0;
    name_group(document, group);
    const bool with_undo = undo_begin(document, UNDO_GROUPED, kTokenFloatingGroupItems);
    for_each_selected_floater(notify_above, nullptr);
    // The group goes where the frontmost selected floater stood: before the
    // node that followed it (the front of the document when none is named).
    CircularList* place = move_selected_floaters_into_group(group, &bounds);
    if (place == nullptr)
        place = &document->floaters;
    // Inserting after place->previous sets the group directly before place; with the list head as
    // place, that is the end of the circular list.
    list_insert_after(place->previous, group);
    if (with_undo) {
        UndoRecord* record = newest_step_of(document);
        record->layer = group;
        record->saved_selection_rect = document->selection_rect;
    }
    update_ui_for_current_floater(1);
    compute_group_bounds(group);
    document->floating_source_cleared = 0;
    document->floating_selection = 0;
    set_current_floater(document, group);
    update_dynamic_floaters_above(document, group);
    rebuild_channel_list();
    update_ui_for_current_floater(0);
    update_menus();
    return true;
}

void group_floaters()
{
    if (!group_selected_floaters())
        return;
    refresh_layers_palette();
    record_group_token(1);
}

bool ungroup_one(DocumentRecord* document, FloaterRecord* group)
{
    if (document == nullptr || group == nullptr || group->type != kFloaterGroup)
        return false;
    UngroupEntries entries;
    // One entry for each child is made before undo_begin, so a failure here leaves no undo step
    // behind.
    if (!entries.allocate(list_count(&group->floaters))) {
        alert_message(kAlertUngroupNoMemory);
        return false;
    }
    update_dynamic_floaters_above(document, group);
    // Read while the group is still linked. For a group that is first in its list this is the list
    // head cast to a floater, fit for linking after but not for reading floater fields.
    FloaterRecord* neighbour = static_cast<FloaterRecord*>(group->previous);
    const bool with_undo = undo_begin(document, UNDO_UNGROUPED, kTokenFloatingGroupItems);
    // Children leave from the back of the group, each placed after the one
    // before it, so that they stand where the group stood in their order.
    CircularList* placed_after = group;
    // With X, G, Y in the list and G holding a, b, c, the passes give X, G, a, Y, then X, G, a, b,
    // Y, then X, G, a, b, c, Y; unlinking G afterwards leaves X, a, b, c, Y.
    while (!list_is_empty(&group->floaters)) {
        FloaterRecord* child = static_cast<FloaterRecord*>(group->floaters.next);
        // Each child is first in the group when it leaves, so its predecessor is the head of the
        // group's own list. Put back after that head in reverse order, c, b, a stand as a, b, c
        // again.
        entries.fill_next(child, static_cast<FloaterRecord*>(&group->floaters));
        list_unlink(child);
        list_insert_after(placed_after, child);
        placed_after = child;
        OktRect bounds{};
        get_floater_bounds(child, &bounds);
        set_current_floater(document, child);
        update_dynamic_floaters_above(document, child);
    }
    list_unlink(group);
    if (with_undo) {
        UndoRecord* record = newest_step_of(document);
        // The record now refers to the emptied group, and its entries point at the list head
        // inside it, so the group may be freed here only when there is no undo step.
        record->layer = group;
        record->neighbour = neighbour;
        record->saved_selection_rect = document->selection_rect;
        entries.hand_to(record);
    } else {
        free_floater(group);
    }
    set_picture_changed(&document->changed, &kPictureChanged);
    return true;
}

void ungroup_selected_floaters()
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    const uint8_t suppressed = suppress_recording();
    std::vector<FloaterRecord*> groups;
    // The groups are gathered before the first is dissolved, because ungroup_one relinks the very
    // nodes this walk follows.
    collect_selected_groups(document, &groups);
    // The first failure ends the run but not the function, so the recording state is still put
    // back below; groups already dissolved stay so.
    for (FloaterRecord* group : groups)
        if (!ungroup_one(document, group))
            break;
    set_recording_suppressed(suppressed);
    rebuild_channel_list();
    update_ui_for_current_floater(1);
}

void ungroup_floaters()
{
    ungroup_selected_floaters();
    refresh_layers_palette();
    record_group_token(0);
}
