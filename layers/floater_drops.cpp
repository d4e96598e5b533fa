// layers/floater_drops.cpp: Drop (the selected floaters into the canvas, or
// a nested floater into its parent) and Drop All, each as one undo step that
// keeps the dropped floaters for undo to put back.
#include "layers/floater_drops.h"

#include <algorithm>
#include <vector>

#include "brush/stroke_driver_services.h"
#include "layers/floater_attribute_commands.h"
#include "layers/floater_drops_internal.h"
#include "layers/floater_tree.h"
#include "layers/layer_services.h"
#include "layers/selection_state.h"
#include "platform/okt_geometry.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_kinds.h"
#include "raster/undo/undo_record.h"
#include "script/recording.h"
#include "shell/alerts.h"
#include "shell/menu_state.h"
#include "shell/progress.h"

namespace {

using floater_drops::keep_removed;
using floater_drops::note_position;

constexpr int16_t kUndoLabelDropOne = 34;

// Recording is suppressed for the lifetime of the scope: the drops record
// nothing of their nested steps; the commands record the drop themselves.
class SuppressedRecording {
  public:
    SuppressedRecording() : saved_(suppress_recording()) {}
    ~SuppressedRecording() { set_recording_suppressed(saved_); }
    SuppressedRecording(const SuppressedRecording&) = delete;
    SuppressedRecording& operator=(const SuppressedRecording&) = delete;

  private:
    uint8_t saved_;
};

// A progress report titled by an item of string list 1, closed at the end.
class DropProgress {
  public:
    explicit DropProgress(int16_t title_item)
    {
        uint8_t title[256];
        OktGetIndString(title, kGeneralMessagesList, title_item);
        progress_begin(title);
    }
    ~DropProgress() { progress_end(); }
    DropProgress(const DropProgress&) = delete;
    DropProgress& operator=(const DropProgress&) = delete;
};

OktRect clamped_to_canvas(OktRect rect, const DocumentRecord& document)
{
    rect.top = std::max<int16_t>(rect.top, 0);
    rect.left = std::max<int16_t>(rect.left, 0);
    rect.bottom = std::min(rect.bottom, document.height);
    rect.right = std::min(rect.right, document.width);
    return rect;
}

void unite(OktRect* total, const OktRect& bounds, bool first)
{
    if (first)
        *total = bounds;
    else
        OktUnionRect(total, &bounds, total);
}

// The floaters a drop takes, in order, with the union of their bounds.
struct DropList {
    std::vector<FloaterRecord*> floaters;
    OktRect bounds{};

    void add(FloaterRecord* floater)
    {
        unite(&bounds, floater->bounds, floaters.empty());
        floaters.push_back(floater);
    }
};

DropList selected_floaters()
{
    DropList list;
    for_each_selected_floater(
        [](FloaterRecord* floater, void* context) { static_cast<DropList*>(context)->add(floater); }, &list);
    return list;
}

// Every floater but the groups, in compositing order.
DropList non_group_floaters(DocumentRecord* document)
{
    DropList list;
    const NestedFloaterWalk nested;
    floater_walk_begin(&document->floaters, 1);
    while (FloaterRecord* floater = floater_walk_next())
        if (floater->type != kFloaterGroup)
            list.add(floater);
    return list;
}

// Opens the one undo step of a drop of many floaters: the canvas under them
// is kept, and the current floater comes back current on undo.
UndoRecord* open_drop_step(DocumentRecord* document, int16_t label, const OktRect& rect)
{
    if (!undo_begin(document, UNDO_PIXELS_LAYERS_DROPPED, label)) {
        alert_message(kAlertUndoNotOpened);
        return nullptr;
    }
    UndoRecord* record = floater_drops::newest_record(document);
    record->neighbour = document->current_floater;
    (void)undo_save_canvas_area(document, &rect, 0);
    return record;
}

// Drops one floater of a batch: where it was goes into the record first,
// then the floater itself once it has left the tree.
void drop_into_record(DocumentRecord* document, UndoRecord* record, FloaterRecord* floater, int32_t from,
                      int32_t to)
{
    const bool noted = note_position(record, floater);
    if ((floater->flags & kFloaterHidden) != 0)
        remove_floater(document, floater, false);
    else
        drop_floater_into_canvas(document, floater, from, to, true);
    if (noted)
        keep_removed(record, floater);
    else
        release_floater(floater);
}

} // namespace

void drop_floater_into_canvas(DocumentRecord* document, FloaterRecord* floater, int32_t progress_from,
                              int32_t progress_to, bool batched)
{
    UndoRecord* record = nullptr;
    if (!batched) {
        // On its own the drop keeps the canvas under the floater.
        const OktRect rect = clamped_to_canvas(floater->bounds, *document);
        if (undo_begin(document, UNDO_PIXELS_LAYER_REMOVED, kUndoLabelDropOne) &&
            undo_save_canvas_area(document, &rect, 0)) {
            record = floater_drops::newest_record(document);
            record->layer = floater;
            record->neighbour = static_cast<FloaterRecord*>(floater->previous);
        }
    }
    composite_floater_into_canvas(document, floater, progress_from, progress_to);
    document->changed = 1;
    picture_invalidate_rect(document, floater->bounds);
    record_drop_floating_selection(true);
    update_dynamic_floaters_above(document, floater);
    remove_floater(document, floater, false);
    document->changed = 1;
    if (record != nullptr)
        undo_close_step();
}

uint8_t drop_current_floater(DocumentRecord* document)
{
    if (document == nullptr)
        return 0;
    if (drop_floater_into_parent_layer(document, nullptr, 0))
        return 1;
    const SuppressedRecording suppressed;
    const DropList list = selected_floaters();
    const int32_t share = floater_drops::progress_share(int32_t(list.floaters.size()));
    const OktRect rect = clamped_to_canvas(list.bounds, *document);
    UndoRecord* record = open_drop_step(document, kUndoLabelDrop, rect);
    if (record == nullptr)
        return 0;
    floater_drops::keep_selection(record, document);
    {
        const DropProgress progress(kDropProgressTitle);
        int32_t position = 0;
        for (FloaterRecord* floater : list.floaters) {
            drop_into_record(document, record, floater, position, position + share);
            position += share;
        }
    }
    undo_close_step();
    rebuild_channel_list();
    update_ui_for_current_floater(1);
    selection_outline_visible(document, true);
    deselect_current_floater(document, 0);
    floater_drops::retrace_selection(document, &rect);
    update_menus();
    return 1;
}

void drop_all_floaters(DocumentRecord* document)
{
    if (document == nullptr)
        return;
    const SuppressedRecording suppressed;
    deselect_current_floater(document, 0);
    const DropList list = non_group_floaters(document);
    const int32_t share = floater_drops::progress_share(int32_t(list.floaters.size()));
    const OktRect rect = clamped_to_canvas(list.bounds, *document);
    UndoRecord* record = open_drop_step(document, kUndoLabelDropAll, rect);
    if (record == nullptr)
        return;
    {
        const DropProgress progress(kDropAllProgressTitle);
        int32_t position = 0;
        for (FloaterRecord* floater : list.floaters) {
            drop_into_record(document, record, floater, position, position + share);
            position += share;
        }
    }
    deselect_current_floater(document, 0);
    // What is left are the groups, emptied: they go into the record too.
    while (!list_is_empty(&document->floaters)) {
        auto* group = static_cast<FloaterRecord*>(document->floaters.next);
        const bool noted = note_position(record, group);
        list_unlink(group);
        if (noted)
            keep_removed(record, group);
        else
            release_floater(group);
    }
    document->changed = 1;
    undo_close_step();
    picture_invalidate_rect(document, rect);
    update_menus();
}
