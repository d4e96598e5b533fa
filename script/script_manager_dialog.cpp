// script/script_manager_dialog.cpp: the scripts dialog.
#include "script/script_manager_dialog.h"

#include "palettes/drop_down_list.h"
#include "script/player_controls.h"
#include "script/recording_control.h"
#include "script/recording_name_dialog.h"
#include "script/script_library.h"
#include "script/script_library_info.h"
#include "script/script_library_paths.h"
#include "script/script_library_scripts.h"
#include "script/script_library_text.h"
#include "script/script_manager_dialog_list.h"
#include "script/session.h"
#include "shell/dialog_files.h"

#include "platform/okt_alerts.h"
#include "platform/okt_controls.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_events.h"
#include "platform/okt_geometry.h"
#include "platform/okt_lists.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_stdfile.h"
#include "shell/alerts.h"
#include "shell/dialog_controls.h"

#include <string>
#include <vector>

namespace {

constexpr int16_t kManagerMessagesList = 1;
constexpr int16_t kManagerTitlesList = 400;
constexpr int16_t kManagerPromptLibrary = 179;
constexpr int16_t kManagerPromptImport = 240;
constexpr int16_t kManagerPromptExport = 231;
constexpr int16_t kManagerDefaultExportName = 6;
// Taken off the right of the list's view in open_manager, because the list draws its vertical
// scroll bar outside the view; without it the bar would fall outside the framed box.
constexpr int16_t kManagerScrollBarWidth = 15;
constexpr uint32_t kManagerTextFileType = OktFourCC("TEXT");

// The dialog while it is up: one at a time (it is modal).
struct ManagerDialog {
    // An index into string list 1, or -1 to keep the button's own title. It also picks the
    // variant: only with -1 can resource libraries be opened here and their scripts acted on.
    int16_t button_title = -1;
    int16_t window_title = -1;
    OktDialogRecord* dialog = nullptr;
    OktList* list = nullptr;
    // Row i of the list shows rows[i]. Both are filled together in open_manager and must not be
    // changed separately, or a selection would stand for the wrong script.
    std::vector<LibraryScript> rows;
    int16_t shown_selection = -2; // the row the buttons were last set for
    bool library_changed = false;
};

// The draw procedure and the event filter receive no context argument, so they reach the dialog's
// state through this pointer. script_manager_dialog sets it before the dialog opens and puts the
// previous value back at the end.
ManagerDialog* g_manager = nullptr;

void set_manager_item_text(OktDialogRecord* dialog, int16_t item, const uint8_t* text)
{
    if (OktHandle handle = dialog_item_handle(dialog, item))
        OktSetDialogItemText(handle, text);
}

void enable_button(OktDialogRecord* dialog, int16_t item, bool enabled)
{
    if (auto* control = reinterpret_cast<OktControl*>(dialog_item_handle(dialog, item)))
        OktHiliteControl(control, enabled ? kOktControlActive : kOktControlInactive);
}

int16_t selected_row(const ManagerDialog& manager)
{
    // The search starts at the cell passed in, here row 0, column 0, and overwrites it with the
    // selected cell it finds. Without a selection the result is -1.
    OktCell cell{};
    return manager.list && OktLGetSelect(true, &cell, manager.list) ? cell.v : int16_t(-1);
}

// The pointer goes into manager.rows, so it holds only until open_manager fills the rows again.
// Null means no selection or a row outside the vector.
const LibraryScript* selected_script(const ManagerDialog& manager)
{
    const int16_t row = selected_row(manager);
    return row >= 0 && size_t(row) < manager.rows.size() ? &manager.rows[size_t(row)] : nullptr;
}

ManagerButtons buttons_for(const ManagerDialog& manager, const LibraryScript* script)
{
    return manager_buttons(script, session_library_files().kind == kSessionResourceChunks,
                           manager.button_title);
}

// Sets the buttons and the size item for the selection, when it changed.
void show_selection(ManagerDialog& manager)
{
    const int16_t row = selected_row(manager);
    // The test compares row numbers, not scripts. After the rows are rebuilt the same number may
    // mean another script, which is why open_manager resets shown_selection.
    if (row == manager.shown_selection)
        return;
    manager.shown_selection = row;
    const LibraryScript* script = selected_script(manager);
    const ManagerButtons buttons = buttons_for(manager, script);
    enable_button(manager.dialog, kManagerChoose, buttons.choose);
    enable_button(manager.dialog, kManagerDelete, buttons.remove);
    enable_button(manager.dialog, kManagerInfo, buttons.info);
    enable_button(manager.dialog, kManagerExport, buttons.save_text);
    // A counted string: a size of 2048 gives the length byte 4 and then the four digits. With
    // nothing to show the length stays 0, which empties the item and removes the previous script's
    // size.
    uint8_t text[256] = {0};
    if (buttons.show_size && script) {
        const std::string size = std::to_string(script_size(script->id));
        text[0] = uint8_t(size.size());
        size.copy(reinterpret_cast<char*>(text + 1), size.size());
    }
    set_manager_item_text(manager.dialog, kManagerSize, text);
}

// The list item: its frame, then its cells.
void draw_list_item(OktDialogRecord* dialog, int16_t item)
{
    OktRect box;
    OktGetDialogItem(dialog, item, nullptr, nullptr, &box);
    OktFrameRect(&box);
    if (g_manager && g_manager->list)
        OktLUpdate(nullptr, g_manager->list);
}

// Clicks in the list select its rows; a double click on a row that may be
// chosen ends the dialog as item 1 would.
bool manager_filter(OktDialogRecord* dialog, OktEventRecord* event, int16_t* item)
{
    ManagerDialog& manager = *g_manager;
    if (event->what != kOktMouseDown || !manager.list)
        return false;
    // The event carries a screen position, while the item's box and the list use the dialog
    // window's own coordinates.
    const OktPoint local = OktGlobalToLocalIn(OktGetDialogPort(dialog), event->where);
    OktRect box;
    OktGetDialogItem(dialog, kManagerList, nullptr, nullptr, &box);
    if (!OktPtInRect(local, &box))
        return false;
    const bool double_click = OktLClick(local, event->modifiers, manager.list);
    // This has to happen here. A plain click returns false and the list's item is disabled, so
    // OktModalDialog does not return to the loop that would otherwise update the buttons.
    show_selection(manager);
    const LibraryScript* script = selected_script(manager);
    // The list's item is disabled, so the dialog itself makes nothing of the click.
    if (!double_click || !script || !buttons_for(manager, script).choose)
        return false;
    *item = kManagerDoubleClick;
    // True makes OktModalDialog return at once with the item number set above, which act_on_item
    // treats like kManagerChoose.
    return true;
}

// Builds the window, the rows and the list from the current library; this is also how changes
// become visible, as the dialog is closed and opened anew after them. On false nothing is left
// open, so the caller must not call close_manager.
bool open_manager(ManagerDialog& manager)
{
    manager.dialog = OktGetNewDialog(kScriptManagerDialogId, nullptr, kOktDialogInFront);
    if (!manager.dialog)
        return false;
    uint8_t text[256];
    if (manager.window_title == kManagerTitleOpen || manager.window_title == kManagerTitlePlay) {
        OktGetIndString(text, kManagerTitlesList, manager.window_title);
        OktSetWTitle(manager.dialog, text);
    }
    if (manager.button_title != -1) {
        OktGetIndString(text, kManagerMessagesList, manager.button_title);
        if (auto* control = reinterpret_cast<OktControl*>(dialog_item_handle(manager.dialog, kManagerChoose)))
            OktSetControlTitle(control, text);
    }
    set_manager_item_text(manager.dialog, kManagerLibraryName, get_script_library_name());

    manager.rows = collect_library_scripts();
    OktRect box;
    OktGetDialogItem(manager.dialog, kManagerList, nullptr, nullptr, &box);
    OktRect view = box;
    // One pixel on each side is left for the frame that draw_list_item draws. A box from 0 to 200
    // across gives a view from 1 to 184: 199 after the inset, less 15 for the scroll bar.
    OktInsetRect(&view, 1, 1);
    view.right = int16_t(view.right - kManagerScrollBarWidth);
    // No rows and one column; the loop below adds the rows one at a time.
    const OktRect bounds{0, 0, 0, 1};
    // With at most one selected row, selected_row can take the first selected cell it finds as the
    // whole selection.
    OktSetNextListFlags(kOktLOnlyOne);
    // The list starts with drawing off, so that filling it does not redraw the window for each
    // row; drawing is turned on after the loop.
    manager.list =
        OktLNew(&view, &bounds, OktPoint{kManagerRowHeight, 0}, 0, manager.dialog, false, false, false, true);
    if (!manager.list) {
        OktDisposeDialog(manager.dialog);
        manager.dialog = nullptr;
        return false;
    }
    for (size_t i = 0; i < manager.rows.size(); ++i) {
        const LibraryScript& row = manager.rows[i];
        // When row i is added the list already holds i rows, so it goes to the end and the list
        // keeps the sorted order of manager.rows.
        const int16_t at = OktLAddRow(1, int16_t(i), manager.list);
        OktLSetCell(row.shown + 1, row.shown[0], OktCell{at, 0}, manager.list);
    }
    OktLSetDrawingMode(true, manager.list);
    // Disabled, so that clicks do not end OktModalDialog; manager_filter handles them. The draw
    // procedure is installed once the list is filled.
    OktSetDialogItem(manager.dialog, kManagerList, kOktUserItem | kOktItemDisable, &draw_list_item, &box);
    // -2 is neither a row nor the -1 of an empty selection, so the call below cannot return early
    // and sets the buttons of the new window.
    manager.shown_selection = -2;
    show_selection(manager);
    return true;
}

void close_manager(ManagerDialog& manager)
{
    // The list goes first, while the window holding its scroll bar still exists.
    OktLDispose(manager.list);
    manager.list = nullptr;
    OktDisposeDialog(manager.dialog);
    manager.dialog = nullptr;
}

// False when the user cancels or no file spec can be made from the reply. The type is written even
// then, so it counts only after true; callers that do not need it pass null.
bool choose_file(int16_t prompt_index, int16_t type_count, const uint32_t* types, OktFileSpec* file,
                 uint32_t* type)
{
    uint8_t prompt[256];
    OktGetIndString(prompt, kManagerMessagesList, prompt_index);
    OktFileReply reply;
    OktSFGetFile(OktPoint{0, 0}, prompt, nullptr, type_count, types, nullptr, &reply);
    if (type)
        *type = reply.fType;
    return reply.good && file_spec_from_reply(reply, file);
}

void switch_library(ManagerDialog& manager)
{
    // The session type must stay first: a count of 1 offers only the first entry.
    const uint32_t types[] = {kScriptLibrarySessionType, kScriptLibraryResourceType};
    // The chooser variants open scripts the palette can show: session files only.
    const int16_t count = manager.button_title == -1 ? 2 : 1;
    OktFileSpec file;
    uint32_t type = 0;
    if (!choose_file(kManagerPromptLibrary, count, types, &file, &type))
        return;
    // Reached only once a file has been chosen, so cancelling the file dialog stops nothing, and
    // done before the library changes.
    stop_command(true);
    // ORed in, so that a later failure does not wipe out an earlier change made in the same run of
    // the dialog.
    manager.library_changed |= open_chosen_script_library(file, type);
}

void import_text(ManagerDialog& manager)
{
    OktFileSpec file;
    uint8_t name[256];
    int16_t replaced = -1; // the import replaces it once the new script is stored
    if (!choose_file(kManagerPromptImport, 1, &kManagerTextFileType, &file, nullptr) ||
        !ask_free_name(NamedKind::script, -1, name, &replaced))
        return;
    manager.library_changed |= import_script_from_text(file, name);
}

void export_text(const LibraryScript& script)
{
    uint8_t prompt[256], default_name[256];
    OktGetIndString(prompt, kManagerMessagesList, kManagerPromptExport);
    OktGetIndString(default_name, kManagerMessagesList, kManagerDefaultExportName);
    OktFileReply reply;
    OktSFPutFile(OktPoint{0, 0}, prompt, default_name, nullptr, &reply);
    OktFileSpec file;
    if (reply.good && file_spec_from_reply(reply, &file))
        (void)export_script_as_text(script.id, file);
}

// What the dialog does next after an item.
enum class ManagerStep { Stay, Reopen, End };

// Carries out one item and tells the loop how to go on. Reopen is for items that may alter the
// library and so the rows; Stay keeps the window and its selection.
ManagerStep act_on_item(ManagerDialog& manager, int16_t item, int16_t* chosen)
{
    const LibraryScript* script = selected_script(manager);
    switch (item) {
    case kManagerChoose:
    case kManagerDoubleClick:
        *chosen = script ? script->id : int16_t(-1);
        return ManagerStep::End;
    case kManagerDelete:
        if (script && delete_script_by_name(script->name)) {
            flush_volume(get_script_library_volume());
            manager.library_changed = true;
        }
        return ManagerStep::Reopen;
    case kManagerInfo:
        if (script)
            script_info_dialog(script->name);
        return ManagerStep::Stay;
    case kManagerLibrary:
        switch_library(manager);
        return ManagerStep::Reopen;
    case kManagerImport:
        import_text(manager);
        return ManagerStep::Reopen;
    case kManagerExport:
        if (script)
            export_text(*script);
        return ManagerStep::Stay;
    case kManagerCancel:
    case 0: // no dialog in front any more
        return ManagerStep::End;
    default:
        return ManagerStep::Stay;
    }
}

} // namespace

int16_t script_manager_dialog(int16_t button_title, int16_t window_title)
{
    ManagerDialog manager;
    manager.button_title = button_title;
    manager.window_title = window_title;
    ManagerDialog* const outer = g_manager;
    g_manager = &manager;
    int16_t chosen = -1;
    for (ManagerStep step = ManagerStep::Reopen; step == ManagerStep::Reopen;) {
        if (!open_manager(manager)) {
            (void)alert_message(kAlertDialogNotOpened);
            break;
        }
        do {
            // Stays 0 if OktModalDialog returns without reporting an item, and act_on_item then
            // ends the dialog instead of looping forever.
            int16_t item = 0;
            OktModalDialog(manager_filter, &item);
            step = act_on_item(manager, item, &chosen);
            // Runs before close_manager even when the step is End, as it needs the list and the
            // window.
            show_selection(manager);
        } while (step == ManagerStep::Stay);
        close_manager(manager);
    }
    g_manager = outer;
    // One refresh covers all changes made while the dialog was up. A failed reopening also gets
    // here, so changes made before it still reach the selector.
    if (manager.library_changed)
        refresh_script_selector();
    return chosen;
}
