// shell/menu_state.cpp: the greyed menu bar, the Edit menu's Undo and Redo
// items and the update pass after every command.
#include "shell/menu_state.h"

#include <algorithm>

#include "platform/okt_menus.h"
#include "raster/picture.h"
#include "raster/undo/undo_record.h"
#include "script/command_binding.h"
#include "script/playback_services.h"
#include "script/player.h"
#include "shell/front_document.h"

namespace {

int g_modal_menu_depth = 0;

} // namespace

void disable_menus_for_modal(bool disable)
{
    const bool was_disabled = g_modal_menu_depth > 0;
    g_modal_menu_depth = disable ? g_modal_menu_depth + 1 : std::max(g_modal_menu_depth - 1, 0);
    if (was_disabled != (g_modal_menu_depth > 0))
        set_menu_bar_enabled(g_modal_menu_depth == 0);
}

bool menus_disabled_for_modal()
{
    return g_modal_menu_depth > 0;
}

namespace {

EditMenuState g_edit_menu;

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
    if (record == barrier)
        return item;
    item.enabled = 1;
    item.prefix = prefix;
    if (record->name != nullptr) {
        item.named = 1;
        return item;
    }
    item.label = record->label;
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
    g_edit_menu = EditMenuState{};
    g_edit_menu.undo.prefix = g_edit_menu.redo.prefix = kNothingPrefix;
    DocumentRecord* document = g_front_document;
    if (document == nullptr)
        return;
    g_edit_menu.undo = menu_item(&document->undo_list, barrier_undo, kUndoPrefix, false);
    g_edit_menu.redo = menu_item(&document->redo_list, barrier_redo, kRedoPrefix, true);
    g_edit_menu.command_100_enabled = command_100_enabled(document);
}

void update_menus()
{
    // Frozen while a script plays or a modal dialog holds the menu bar.
    if (playback_state().playing == 0 && !menus_disabled_for_modal())
        update_all_command_states();
}
