// shell/menu_state.cpp: the greyed menu bar, the collaboration menus, the
// update pass after every command and the Edit menu's items.
#include "shell/menu_state.h"

#include "fileio/clipboard.h"
#include "layers/selection_state.h"
#include "platform/okt_menus.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/undo/undo_record.h"
#include "script/command_binding.h"
#include "script/dynamic_menu.h"
#include "script/menu_services.h"
#include "script/playback_services.h"
#include "script/player.h"
#include "script/script_list.h"
#include "shell/document_window.h"
#include "shell/front_document.h"
#include "shell/front_view_state.h"
#include "shell/frontview_services.h"
#include "shell/grid.h"
#include "shell/loop_services.h"
#include "shell/toolbox.h"
#include "toolkit/counted_string.h"

namespace {

// The menus greyed as a whole while a modal state holds the bar.
constexpr int16_t kModalMenus[] = {186, 187, 167, 180, 174, 15, 184, 185, 175, 17,  18,
                                   19,  22,  23,  134, 24,  28, 176, 31,  135, 178, 181};
// The menus a collaboration takes away while another site paints, and gives back.
constexpr int16_t kSessionBarMenus[] = {187, 167, 180, 174, 15, 184, 175};
constexpr int16_t kSessionRestoredMenus[] = {167, 180, 15, 185};
constexpr int16_t kSessionHierarchicalMenus[] = {17, 18, 19, 22, 23, 24, 28, 176, 31, 135, 178, 181};
constexpr int16_t kSessionFileMenuId = 186;
// Disabled with the bar when a session starts, but update_menus enables it again during the
// session for the view commands.
constexpr int16_t kViewMenuId = 175;
// The File menu's commands that stay off while another site paints.
constexpr const char* kSessionOffCommands[] = {"New File",
                                               "Open File",
                                               "Place File",
                                               "Clone",
                                               "Set Clone Source",
                                               "Close",
                                               "Invoke Acquire Plugin",
                                               "Invoke Export Plugin",
                                               "Save File",
                                               "Save As File",
                                               "Revert",
                                               "Get Info",
                                               "Page Setup",
                                               "Print"};
// The view commands a collaboration leaves to whoever has a document in front.
constexpr const char* kSessionViewCommands[] = {"Zoom In", "Zoom Out", "Zoom To Fit Screen",
                                                "Toggle Screen Mode"};

// Commands that the enable rules leave on while what they act on is missing
// (the rules give them no index, or one that holds without a document):
// greyed then, so that no item the user can choose does nothing.
struct CommandTarget {
    const char* command;
    bool (*present)();
};

bool front_window_present()
{
    return front_document_window() != nullptr;
}

bool front_document_present()
{
    return front_document() != nullptr;
}

bool selection_present()
{
    const DocumentRecord* document = front_document();
    return document != nullptr && doc_has_selection(document, nullptr);
}

bool rectangular_selection_present()
{
    // Starts at 0, so the selection counts as rectangular only if doc_has_selection says so.
    uint8_t rectangular = 0;
    const DocumentRecord* document = front_document();
    return document != nullptr && doc_has_selection(document, &rectangular) && rectangular != 0;
}

bool perspective_grid_present()
{
    return front_document_window() != nullptr && perspective_grid_on();
}

constexpr CommandTarget kCommandTargets[] = {
    {"Clear Current Canvas", front_document_present}, // View > Redraw
    {"Zoom Actual Pixels", front_window_present},
    {"Reset Zoom", front_window_present},
    {"Center Image", front_window_present},
    {"Reset Rotate", front_window_present},
    {"Float", selection_present},
    {"Canvas Toggle Impasto", front_document_present},
    {"Edit Rectangular Selection", rectangular_selection_present},
    // The perspective grid's line switches act on the grid while it shows.
    {"Toggle Show Vertical Grid", perspective_grid_present},
    {"Toggle Show Horizontal Grid", perspective_grid_present},
};

// This only turns items off. A command whose target is present keeps the state the enable rules
// gave it, so the rules have to run first.
void grey_commands_without_target()
{
    for (const CommandTarget& target : kCommandTargets) {
        if (target.present())
            continue;
        uint8_t counted[256];
        cstr_to_pstr(target.command, counted);
        enable_command_menu_items(counted, false);
    }
}

// Commands without a rule for their check mark: each shows whether what it
// switches is on.
struct CommandCheck {
    const char* command;
    bool (*on)();
};

constexpr CommandCheck kCommandChecks[] = {
    {"Toggle Show Vertical Grid", [] { return perspective_grid.show_vertical != 0; }},
    {"Toggle Show Horizontal Grid", [] { return perspective_grid.show_horizontal != 0; }},
};

// Unlike the greying above, this writes the mark both ways, so a switch that went off loses its
// mark on the next update.
void check_commands_by_state()
{
    for (const CommandCheck& check : kCommandChecks) {
        uint8_t counted[256];
        cstr_to_pstr(check.command, counted);
        check_command_items(counted, check.on());
    }
}

// How many modal requests are open. Only the steps from 0 to 1 and from 1 to 0 touch the menus.
int g_modal_menu_depth = 0;
// True while the menus are cut down because another site paints; it keeps set_menus_session_mode
// from entering or leaving twice.
bool g_session_mode = false;
// Holds only what the last update_edit_menu computed.
EditMenuState g_edit_menu;

// Item 0 stands for the menu as a whole, so its items keep their own states and show them again
// when the menu comes back. A menu that has no handle is skipped.
void enable_whole_menu(int16_t id, bool on)
{
    if (OktMenuHandle menu = OktGetMenuHandle(id)) {
        if (on)
            OktEnableMenuItem(menu, 0);
        else
            OktDisableMenuItem(menu, 0);
    }
}

void set_named_command_items(const char* name, bool on)
{
    uint8_t counted[256];
    cstr_to_pstr(name, counted);
    set_command_items_by_name(counted, on);
}

// The program's own menu stays open but loses its first item, the about box. The bar is drawn here
// directly because update_menus returns early while a modal state holds it.
void grey_menu_bar()
{
    enable_dynamic_menus(false);
    if (OktMenuHandle apple = OktGetMenuHandle(kMenuProgram)) {
        OktEnableMenuItem(apple, 0);
        OktDisableMenuItem(apple, 1);
    }
    for (int16_t id : kModalMenus)
        enable_whole_menu(id, false);
    OktDrawMenuBar();
}

// ---- The Edit menu

constexpr int16_t kEditMenuMessagesList = 1;
constexpr int16_t kUndoLabelsList = 17;
// These four number strings in the messages list, not items of the Edit menu. The first two are
// prefixes to a step's name; the "cannot" ones are the whole text of a disabled item.
constexpr int16_t kUndoPrefix = 68;
constexpr int16_t kRedoPrefix = 69;
constexpr int16_t kCannotUndo = 70;
constexpr int16_t kCannotRedo = 392;
constexpr int kUndoSizeCommandIndex = 100;
constexpr int16_t kTextToolId = 13;

// One label and what replaces it in each item: label 31 reads as 11 in the Undo item and as 7 in
// the Redo item.
struct LabelSwap {
    int16_t from, undo_to, redo_to;
};
// Labels of steps that ran against their label's direction read as the opposite.
constexpr LabelSwap kLabelSwaps[] = {
    {31, 11, 7}, {64, 8, 8}, {93, 6, 6}, {94, 4, 4}, {95, 3, 3}, {99, 5, 5},
};

// Describes the step at the head of the list. An empty list, or a head that is the barrier record,
// gives the disabled "cannot" item and leaves `shown` null; otherwise `shown` points at the
// record, which set_undo_item_text needs when the item is named.
EditMenuItem undo_menu_item(const CircularList* list, const UndoRecord* barrier, bool redo,
                            const UndoRecord** shown)
{
    EditMenuItem item;
    item.prefix = redo ? kCannotRedo : kCannotUndo;
    *shown = nullptr;
    if (list_is_empty(list))
        return item;
    const UndoRecord* record = undo_record_of(list->next);
    if (record == barrier)
        return item;
    *shown = record;
    item.enabled = 1;
    item.prefix = redo ? kRedoPrefix : kUndoPrefix;
    // A step with a name of its own is shown by that name, and neither the label nor the swap
    // table is consulted.
    if (record->name != nullptr) {
        item.named = 1;
        return item;
    }
    item.label = record->label;
    // Only a record that has an alternate and is not the primary one is swapped. A label missing
    // from the table stays as it is.
    if (record->has_alternate && !record->primary)
        for (const LabelSwap& swap : kLabelSwaps)
            if (swap.from == record->label)
                item.label = redo ? swap.redo_to : swap.undo_to;
    return item;
}

// "Undo <name>", "Redo <name>", or the text of an item with nothing to do.
void set_undo_item_text(OktMenuHandle menu, int16_t number, const EditMenuItem& item,
                        const UndoRecord* record)
{
    uint8_t text[256];
    OktGetIndString(text, kEditMenuMessagesList, item.prefix);
    // A disabled item shows its prefix string alone; an enabled one gets a blank and the step's
    // name, from the record or from the label list.
    if (item.enabled) {
        uint8_t name[256] = {};
        if (item.named)
            pstr_copy(name, reinterpret_cast<const uint8_t*>(*record->name));
        else
            OktGetIndString(name, kUndoLabelsList, item.label);
        const uint8_t blank[2] = {1, ' '};
        pstr_append_max254(text, blank);
        pstr_append_max254(text, name);
    }
    OktSetMenuItemText(menu, number, text);
    if (item.enabled)
        OktEnableMenuItem(menu, number);
    else
        OktDisableMenuItem(menu, number);
}

// Judges the newest undo step only. It must be of kind 1 and not a selection step, and the current
// floater must not be a plugin, water colour or liquid ink one.
bool undo_size_command_enabled(DocumentRecord* document)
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
    // A layer step that saved more than cells can be used only while its target still has the
    // saved size: saved at 800 by 600 and now 800 by 300, the command is off. Other steps pass
    // without a size check.
    if (record->is_layer && !record->cells_only && record->target != nullptr)
        return record->target->height == record->saved_height && record->target->width == record->saved_width;
    return true;
}

void compute_paste_items(const DocumentRecord* document)
{
    const FloaterRecord* current = document != nullptr ? document->current_floater : nullptr;
    // While a text floater is selected with the text tool, pasting means text from the scrap, and
    // a copied floater is not considered at all.
    if (current != nullptr && current->selected && current->type == kFloaterText &&
        current_tool == kTextToolId) {
        g_edit_menu.paste_in_new_image = 0;
        g_edit_menu.paste_normal = scrap_has_text() ? 1 : 0;
    } else if (const FloaterRecord* copied = copied_floater()) {
        // Only these types can become a new image. Pasting normally takes any copied floater but
        // needs a document, so with none open a copied image enables "Paste In New Image" alone.
        const bool image_like = copied->type == kFloaterImage || copied->type == kFloaterWaterColor ||
                                copied->type == kFloaterLiquidInk;
        g_edit_menu.paste_in_new_image = image_like ? 1 : 0;
        g_edit_menu.paste_normal = document != nullptr ? 1 : 0;
    } else {
        // Nothing to paste.
        g_edit_menu.paste_in_new_image = 0;
        g_edit_menu.paste_normal = 0;
    }
    set_named_command_items("Paste In New Image", g_edit_menu.paste_in_new_image != 0);
    set_named_command_items("Paste Normal", g_edit_menu.paste_normal != 0);
}

// "Last Effect" and "2nd Last Effect" follow the menu item each remembers.
void enable_effect_repeats()
{
    constexpr const char* kCommands[] = {"Last Effect", "2nd Last Effect"};
    for (int which = 0; which < 2; ++which) {
        const uint32_t key = last_effect_menu_key(which);
        // The key holds the menu id in its high half and the item in its low half: 0x00B40003 is
        // item 3 of menu 180. Zero means that no effect is remembered.
        OktMenuHandle menu = key != 0 ? OktGetMenuHandle(int16_t(key >> 16)) : nullptr;
        // Both the menu as a whole and the item must be enabled, so an effect in a greyed menu
        // cannot be repeated from here.
        const bool on = menu != nullptr && OktIsMenuItemEnabled(menu, 0) &&
                        OktIsMenuItemEnabled(menu, int16_t(key & 0xFFFF));
        set_named_command_items(kCommands[which], on);
    }
}

} // namespace

// Calls nest, and the result is the state before the call. Two disables and then two enables
// return 0, 1, 1, 1: the first greys the bar and the last updates the menus. An enable at depth 0
// changes nothing, so a caller must pair its calls to keep the count right.
uint8_t disable_menus_for_modal(bool disable)
{
    const bool was_disabled = g_modal_menu_depth > 0;
    if (disable) {
        if (g_modal_menu_depth++ == 0)
            grey_menu_bar();
    } else if (g_modal_menu_depth > 0 && --g_modal_menu_depth == 0) {
        // The depth is already 0 here; otherwise update_menus would return at its modal check.
        update_menus();
    }
    return was_disabled ? 1 : 0;
}

bool menus_disabled_for_modal()
{
    return g_modal_menu_depth > 0;
}

// Enters the mode when a session is on and painting is not allowed, and leaves it when the session
// ends or painting is allowed again, even with `on` still true. Repeating a call in an unchanged
// situation does nothing.
void set_menus_session_mode(bool on)
{
    const bool painting_allowed = net_painting_allowed();
    if (on && !painting_allowed && !g_session_mode) {
        g_session_mode = true;
        enable_whole_menu(kMenuProgram, true);
        for (int16_t id : kSessionBarMenus)
            enable_whole_menu(id, false);
        enable_whole_menu(kMenuWindow, true);
        rebuild_image_menus();
        enable_whole_menu(kSessionFileMenuId, true);
        // The File menu was enabled as a whole just above, so its commands are switched off one by
        // one, and "Quit" is kept available.
        for (const char* name : kSessionOffCommands)
            set_named_command_items(name, false);
        set_named_command_items("Quit", true);
        OktDrawMenuBar();
        for (int16_t id : kSessionHierarchicalMenus)
            enable_whole_menu(id, false);
    } else if (g_session_mode && (!on || painting_allowed)) {
        // Cleared before update_menus runs below, so that the update takes the full path and not
        // the one for a session.
        g_session_mode = false;
        for (int16_t id : kSessionRestoredMenus)
            enable_whole_menu(id, true);
        rebuild_image_menus();
        for (int16_t id : kSessionHierarchicalMenus)
            enable_whole_menu(id, true);
        update_menus();
    }
}

bool menus_in_session_mode()
{
    return g_session_mode;
}

const EditMenuState& edit_menu_state()
{
    return g_edit_menu;
}

void update_edit_menu()
{
    g_edit_menu = EditMenuState{};
    // With no document the undo and redo items are not computed, and these prefixes supply their
    // "cannot" texts.
    g_edit_menu.undo.prefix = kCannotUndo;
    g_edit_menu.redo.prefix = kCannotRedo;
    DocumentRecord* document = front_document();
    // Runs without a document too, because a copied image can still be pasted into a new one.
    compute_paste_items(document);
    const UndoRecord* undo_record = nullptr;
    const UndoRecord* redo_record = nullptr;
    if (document != nullptr) {
        g_edit_menu.undo = undo_menu_item(&document->undo_list, barrier_undo, false, &undo_record);
        g_edit_menu.redo = undo_menu_item(&document->redo_list, barrier_redo, true, &redo_record);
        g_edit_menu.command_100_enabled = undo_size_command_enabled(document) ? 1 : 0;
        set_command_item_state(kUndoSizeCommandIndex, g_edit_menu.command_100_enabled);
    }
    if (OktMenuHandle edit = OktGetMenuHandle(kMenuEdit)) {
        set_undo_item_text(edit, kMenuEditUndoItem, g_edit_menu.undo, undo_record);
        set_undo_item_text(edit, kMenuEditRedoItem, g_edit_menu.redo, redo_record);
    }
}

// Does nothing during script playback, under a modal state, while a menu pick is awaited, or when
// thumbnails render as the script list updates. The bar is not marked dirty then, so the caller
// cannot count on a redraw.
void update_menus()
{
    if (playback_state().playing != 0 || menus_disabled_for_modal() || menu_pick_awaited() ||
        (thumbnail_render_busy() && script_list_updating()))
        return;
    if (g_session_mode) {
        enable_whole_menu(kViewMenuId, true);
        const bool window_in_front = front_document_window() != nullptr;
        for (const char* name : kSessionViewCommands)
            set_named_command_items(name, window_in_front);
    } else {
        // The order matters: the general rules set the states, the next call greys commands
        // without a target, and the effect repeats come last because they read the enabled state
        // of other items.
        update_all_command_states();
        grey_commands_without_target();
        check_commands_by_state();
        enable_effect_repeats();
    }
    // Only marks the bar; menu_command_router draws it after the pick, so several updates in one
    // command cost one redraw.
    menu_bar_dirty = true;
}
