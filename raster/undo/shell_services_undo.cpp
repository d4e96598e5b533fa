/*
 * Derives the Edit menu's Undo and Redo items from the newest records of the front document's two
 * lists, and keeps the undo-levels count. update_edit_menu rebuilds one shared state, and
 * edit_menu_state returns a reference to it, so a reader sees the last update's result and the
 * next update changes it in place. The levels setters pass the count to the pool and keep a copy
 * for get_undo_levels.
 */
#include "raster/undo/shell_services_undo.h"

#include "raster/picture.h"
#include "raster/shell_services.h"
#include "raster/undo/undo_record.h"

namespace {

EditMenuState g_edit_menu;
int16_t g_stored_undo_levels = kUndoDefaultLevels;

constexpr int16_t kUndoPrefix = 68;
constexpr int16_t kRedoPrefix = 69;
constexpr int16_t kNothingPrefix = 70;

struct LabelSwap {
    int16_t from, undo_to, redo_to;
};
// Labels of steps that ran against their label's direction read as the opposite.
constexpr LabelSwap kLabelSwaps[] = {
    {31, 11, 7}, {64, 8, 8}, {93, 6, 6}, {94, 4, 4}, {95, 3, 3}, {99, 5, 5},
};

EditMenuItem menu_item(const CircularList* list, const UndoRecord* barrier, int16_t prefix, bool redo)
{
    EditMenuItem item;
    item.prefix = kNothingPrefix;
    if (list_is_empty(list))
        return item;
    const UndoRecord* record = undo_record_of(list->next);
    // A barrier record at the head of the list disables the item just as an empty list does.
    if (record == barrier)
        return item;
    item.enabled = 1;
    item.prefix = prefix;
    if (record->name != nullptr) {
        item.named = 1;
        return item;
    }
    item.label = record->label;
    // With an alternate and primary clear, label 31 becomes 11 for Undo and 7 for Redo; labels
    // outside the table stay. Comparing with the record's label keeps one replacement from
    // triggering another.
    if (record->has_alternate && !record->primary)
        for (const LabelSwap& swap : kLabelSwaps)
            if (swap.from == record->label)
                item.label = redo ? swap.redo_to : swap.undo_to;
    return item;
}

bool command_100_enabled(DocumentRecord* document)
{
    if (list_is_empty(&document->undo_list))
        return false;
    const UndoRecord* record = undo_record_of(document->undo_list.next);
    if (record->kind != 1 || record->selection_step)
        return false;
    const FloaterRecord* current = document->current_floater;
    if (current != nullptr && (current->type == kFloaterPlugin || current->type == kFloaterWaterColor ||
                               current->type == kFloaterLiquidInk))
        return false;
    // A layer resized since the step no longer matches the saved height and width, which turns the
    // command off.
    if (record->is_layer && !record->cells_only && record->target != nullptr)
        return record->target->height == record->saved_height && record->target->width == record->saved_width;
    return true;
}

} // namespace

const EditMenuState& edit_menu_state()
{
    return g_edit_menu;
}

void update_edit_menu()
{
    // Resetting first leaves both items disabled when no document is in front.
    g_edit_menu = EditMenuState{};
    g_edit_menu.undo.prefix = g_edit_menu.redo.prefix = kNothingPrefix;
    DocumentRecord* document = g_front_document;
    if (document == nullptr)
        return;
    g_edit_menu.undo = menu_item(&document->undo_list, barrier_undo, kUndoPrefix, false);
    g_edit_menu.redo = menu_item(&document->redo_list, barrier_redo, kRedoPrefix, true);
    g_edit_menu.command_100_enabled = command_100_enabled(document);
}

void update_menus() {}

void set_picture_changed(DocumentRecord* document, uint8_t changed)
{
    document->changed = changed;
}

void set_undo_levels(int16_t* count)
{
    undo_set_levels(*count);
    g_stored_undo_levels = *count;
}

void get_undo_levels(int16_t* count)
{
    *count = g_stored_undo_levels;
}

void load_undo_levels(const int8_t* stored)
{
    int16_t levels = stored ? *stored : kUndoDefaultLevels;
    // Clamped before both uses, so the preference and the pool are given the same count.
    if (levels > kUndoPoolSize)
        levels = kUndoPoolSize;
    g_stored_undo_levels = levels;
    undo_set_levels(levels);
}
