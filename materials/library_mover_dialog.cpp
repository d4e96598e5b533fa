// materials/library_mover_dialog.cpp: dialog 45, the library mover, and its
// rename dialog 46.
#include "materials/library_mover.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "brush/brush_looks.h"
#include "materials/gradation_library.h"
#include "materials/library_floater.h"
#include "materials/library_item_list.h"
#include "materials/nozzle_library.h"
#include "materials/paper_library.h"
#include "materials/pattern_library.h"
#include "materials/portfolio_library.h"
#include "palettes/drop_down_list.h"
#include "platform/okt_controls.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_events.h"
#include "platform/okt_geometry.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_text.h"
#include "platform/okt_windows.h"
#include "script/command_dispatch.h"
#include "script/script_library.h"
#include "script/session.h"
#include "script/session_file.h"
#include "shell/alerts.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_files.h"
#include "shell/dialog_placement.h"
#include "shell/dialog_support.h"
#include "shell/menu_state.h"
#include "shell/modal_dispatch.h"
#include "toolkit/counted_string.h"
#include "toolkit/file_dialogs.h"
#include "toolkit/system_services.h"

namespace {

// Taken off the right edge of a side's item box to leave space for the scroll bar: a box whose
// right edge is 200 gives a list that ends at 185.
constexpr int16_t kMoverScrollRoom = 15;
// Both keys are matched against the low byte of a key event's message and stand for the Delete
// button while an item is selected.
constexpr uint32_t kMoverBackspaceKey = 8;
constexpr uint32_t kMoverDeleteKey = 127;

// One side of the mover.
struct MoverSide {
    int16_t reference = -1; // -1: no library; 1 for an open block or session file
    // Set for block storage. It may be the caller's own file, which close_side leaves open.
    PortfolioFile* block = nullptr;
    // Set for session storage. Holding it counts as one in its users field, given back in
    // close_side.
    SessionFile* session = nullptr;
    // Kept so close_side can flush the volume once the file has been written or closed.
    int16_t volume = 0;
    int32_t folder = 0;
    std::string path; // of the file shown, empty when unknown
    OktList* list = nullptr;
    OktRect list_rect{};  // the user item less the scroll bar
    OktRect frame_rect{}; // what the user item frames
    // Set by rebuild_side. The next null event in mover_filter clears it and draws the list.
    bool redraw = false;
};

// Everything one run of the dialog knows. It lives on the stack of library_mover_dialog and is
// reached through g_mover, so no pointer to it may outlive that call. Index 0 is side 1 and index
// 1 is side 2, and 1 - index gives the opposite side.
struct MoverState {
    LibraryKind kind = 0;
    const MoverKindSettings* settings = nullptr;
    MoverStorage storage = MoverStorage::kResource;
    OktDialogRecord* dialog = nullptr;
    MoverSide sides[2];
    // A side showing this reference is updated on closing and not closed, because the file was
    // open before the mover came up. It stays -1 for block and session storage.
    int16_t start_reference = -1; // the kind's library at the start
    PortfolioFile* caller_block = nullptr;
    SessionFile* caller_session = nullptr;
    // The selection.
    bool selected = false;
    int side = 0;
    OktCell cell{0, 0};
    // A counted string: byte 0 is the length, hence the extra byte. It is a copy in the stored
    // character set, so rename and delete can look the item up without reading the list again.
    uint8_t name[kMoverCellNameMax + 1] = {};
    // What the buttons were last set for.
    bool shown_selected = false;
    // No side has index -1, so the first update_mover_buttons call finds a difference and sets the
    // buttons.
    int shown_side = -1;
    OktCell shown_cell{-1, -1};
    int16_t shown_references[2] = {-2, -2};
};

// Non-null exactly while the dialog runs. The helpers in the unnamed namespace mostly use it
// unchecked, while the public functions test it first.
MoverState* g_mover = nullptr;

bool side_holds_library(const MoverSide& side)
{
    return side.reference != -1;
}

// Gives an empty string for a null or empty name and when the path can't be built. Callers take
// empty as unknown, and same_side_path refuses to match on it.
std::string mover_file_path(int16_t volume, int32_t folder, const uint8_t* name)
{
    if (!name || name[0] == 0)
        return {};
    char buffer[1024];
    if (OktGetFullPath(volume, folder, name, buffer, sizeof buffer) != kOktNoErr)
        return {};
    return buffer;
}

void set_item_text(int16_t item, const uint8_t* text)
{
    // An item without a handle is skipped. The text must already be in the display character set,
    // since nothing is converted here.
    if (OktHandle h = dialog_item_handle(g_mover->dialog, item))
        OktSetDialogItemText(h, text);
}

// Entry `entry` of string list `list` in the system set, for drawing.
void load_shown_string(uint8_t* text, int16_t list, int16_t entry)
{
    OktGetIndString(text, list, entry);
    OktMacToWinText(text);
}

void set_item_string(int16_t item, int16_t list, int16_t entry)
{
    CountedString text;
    load_shown_string(text, list, entry);
    set_item_text(item, text);
}

// An item's name (the stored set) shown in a text item.
void set_item_name(int16_t item, const uint8_t* name)
{
    // The conversion works in place, so it is done on a copy. The caller's name has to stay in the
    // stored set to match the names in the file.
    CountedString shown;
    pstr_copy(shown, name);
    OktMacToWinText(shown);
    set_item_text(item, shown);
}

void set_button_enabled_in(OktDialogRecord* dialog, int16_t item, bool enabled)
{
    if (OktControl* control = dialog_item_control(dialog, item))
        OktHiliteControl(control, enabled ? kOktControlActive : kOktControlInactive);
}

void set_button_enabled(int16_t item, bool enabled)
{
    set_button_enabled_in(g_mover->dialog, item, enabled);
}

// Updates the file name and the title of the side's open/close button together. The title is
// chosen from the side's reference, so set or clear the reference before calling. A null or empty
// name blanks the text.
void set_side_name(int index, const uint8_t* name)
{
    CountedString shown = {};
    if (name && name[0] != 0)
        file_name_to_display(name, shown);
    set_item_text(index == 0 ? kMoverName1 : kMoverName2, shown);
    if (OktControl* control =
            dialog_item_control(g_mover->dialog, index == 0 ? kMoverOpenClose1 : kMoverOpenClose2)) {
        CountedString title;
        load_shown_string(title, 1,
                          side_holds_library(g_mover->sides[index]) ? kMoverCloseTitleEntry
                                                                    : kMoverOpenTitleEntry);
        OktSetControlTitle(control, title);
    }
}

// Redraws a side's list and its frame now.
void redraw_side(int index)
{
    MoverSide& side = g_mover->sides[index];
    // The drawing calls work on the current port, so the dialog's port is made current for them
    // and the earlier one is put back at the end.
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    OktSetPort(OktGetDialogPort(g_mover->dialog));
    OktFrameRect(&side.frame_rect);
    if (side.list) {
        // The update paints nothing while the list's drawing mode is off, so it is turned on
        // first.
        OktLSetDrawingMode(true, side.list);
        OktLUpdate(nullptr, side.list);
    }
    OktSetPort(saved);
}

// Reloads a side's list from its file after any change to the contents or to which file is shown.
// The old list is handed to the builder and replaced by what comes back, so don't keep a list
// pointer across this call. Callers follow it with find_mover_selection and update_mover_buttons,
// because the cells may have moved.
void rebuild_side(int index)
{
    MoverSide& side = g_mover->sides[index];
    // The list builders and the block file registry number the sides 1 and 2, while the arrays
    // here use 0 and 1.
    const int16_t number = int16_t(index + 1);
    // The cell procedure and the block file are registered before the build, so that they are in
    // place for this side when its list is made.
    set_library_cell_proc(number, index == 0 ? mover_cell_proc_side1 : mover_cell_proc_side2);
    set_mover_block_file(number, side_holds_library(side) ? side.block : nullptr);
    OktPort* port = OktGetDialogPort(g_mover->dialog);
    switch (g_mover->storage) {
    case MoverStorage::kResource:
        side.list = build_resource_item_list(port, side.list, side.reference, side.list_rect, number,
                                             g_mover->settings->item_type);
        break;
    case MoverStorage::kBlock:
        side.list = build_block_item_list(port, side.list, side_holds_library(side) ? side.block : nullptr,
                                          side.list_rect, number);
        break;
    case MoverStorage::kSession:
        side.list = build_session_item_list(
            port, side.list, side_holds_library(side) ? side.session : nullptr, side.list_rect, number);
        break;
    }
    // Drawing waits for the next null event, so several rebuilds in a row cost one repaint.
    side.redraw = true;
}

// The search starts at the top left cell and moves the cell on to the first selected one. A
// missing list counts as having no selection, and the cell is then 0,0.
bool first_selected(OktList* list, OktCell* cell)
{
    *cell = OktCell{0, 0};
    return list && OktLGetSelect(true, cell, list);
}

// Clears the selection in one pass: OktLGetSelect jumps to the next selected cell, and
// OktLNextCell steps past it until the cells run out.
void deselect_all(OktList* list)
{
    if (!list)
        return;
    OktCell cell{0, 0};
    while (OktLGetSelect(true, &cell, list)) {
        OktLSetSelect(false, cell, list);
        if (!OktLNextCell(true, true, &cell, list))
            break;
    }
}

// Makes a cell the current selection and copies its name out of the list. It does not select the
// cell in the list or touch the buttons; callers do both.
void take_selection(int index, OktCell cell)
{
    g_mover->selected = true;
    g_mover->side = index;
    g_mover->cell = cell;
    mover_cell_name(g_mover->sides[index].list, cell, g_mover->name);
    set_item_name(kMoverItemName, g_mover->name);
}

// Drops the recorded selection and blanks the name shown. The list cells keep their highlight, so
// use deselect_all as well where that must go.
void clear_selection()
{
    g_mover->selected = false;
    g_mover->name[0] = 0;
    set_item_text(kMoverItemName, g_mover->name);
}

// The names of a side's items, for the rename check.
std::vector<std::vector<uint8_t>> side_names(int index)
{
    std::vector<std::vector<uint8_t>> names;
    OktList* list = g_mover->sides[index].list;
    if (!list)
        return names;
    // Walks row by row, then across the columns. Cells with an empty name are left out, so the
    // result holds real items and no padding cells.
    for (int16_t v = list->dataBounds.top; v < list->dataBounds.bottom; ++v)
        for (int16_t h = list->dataBounds.left; h < list->dataBounds.right; ++h) {
            std::vector<uint8_t> name(kMoverCellNameMax + 1);
            mover_cell_name(list, OktCell{v, h}, name.data());
            if (name[0] != 0)
                names.push_back(std::move(name));
        }
    return names;
}

// Tells whether the opposite side already shows this file, which would let a copy read and write
// the same library. The paths are compared byte for byte, and an unknown path matches nothing.
bool same_side_path(int index, const std::string& path)
{
    const MoverSide& other = g_mover->sides[1 - index];
    return side_holds_library(other) && !path.empty() && other.path == path;
}

// ---- Closing and opening sides

void close_side(int index, bool for_button)
{
    // With for_button true the user pressed the side's button, so the name, selection and buttons
    // are reset too. With false the dialog is ending: the file is released, and the reference and
    // path are left as they are.
    MoverState& m = *g_mover;
    MoverSide& side = m.sides[index];
    // The selection is dropped before the file goes, so that rename and delete can't act on an
    // item of a closed library.
    if (for_button && m.selected && m.side == index) {
        clear_selection();
        set_button_enabled(kMoverRename, false);
        set_button_enabled(kMoverDelete, false);
    }
    if (side_holds_library(side)) {
        switch (m.storage) {
        case MoverStorage::kBlock:
            // Unregister the file first, so the side's registered entry does not point to a closed
            // file.
            set_mover_block_file(index + 1, nullptr);
            // The caller's block and a block in use as a library stay open, since others still
            // hold the pointer.
            if (side.block != m.caller_block && !is_library_file_in_use(side.block))
                portfolio_file_close(side.block);
            break;
        case MoverStorage::kSession:
            // The count drops first, whoever owns the session, to match the increment made when
            // the side took it. A caller's session with 1 user goes to 2 at the start and back to
            // 1 here. It is closed when no users are left and it isn't the caller's.
            if (side.session && --side.session->users <= 0 && side.session != m.caller_session)
                (void)session_file_close(side.session);
            break;
        case MoverStorage::kResource:
            // The library the mover started with, or one in use elsewhere, is written out and left
            // open. Other files were opened for this side and are closed.
            if (side.reference == m.start_reference || is_library_resource_file_in_use(side.reference))
                OktUpdateResFile(side.reference);
            else
                OktCloseResFile(side.reference);
            break;
        }
        (void)flush_volume(side.volume);
    }
    side.block = nullptr;
    side.session = nullptr;
    if (!for_button)
        return;
    // The reference is cleared before set_side_name, which reads it to put the Open title back on
    // the button.
    side.reference = -1;
    side.path.clear();
    set_side_name(index, nullptr);
    // New makes a file for side 2, so it is enabled while that side is empty and disabled again in
    // side_opened.
    if (index == 1)
        set_button_enabled(kMoverNew, true);
}

// Shows a file that was opened (or made) on `index`.
void side_opened(int index, const OktFileSpec& file)
{
    // Runs after one of the open functions has succeeded, so the reference is already set and the
    // button gets its Close title.
    MoverSide& side = g_mover->sides[index];
    side.volume = file.volume;
    side.folder = file.parID;
    side.path = mover_file_path(file.volume, file.parID, file.name);
    set_side_name(index, file.name);
    if (index == 1)
        set_button_enabled(kMoverNew, false);
}

// Returns false, leaving the side empty, when the other side shows the file or it can't be opened.
bool open_block_side(int index, const OktFileSpec& file)
{
    MoverState& m = *g_mover;
    MoverSide& side = m.sides[index];
    const std::string path = mover_file_path(file.volume, file.parID, file.name);
    if (same_side_path(index, path)) {
        (void)alert_message(kMoverAlertSameFile);
        return false;
    }
    PortfolioFile* opened = nullptr;
    // When the chosen file is the one the caller already has open, that same object is used. A
    // second object for the file would hold its own view of the contents, and edits made through
    // one would be missing from the other.
    if (m.caller_block &&
        path == mover_file_path(m.caller_block->volume, m.caller_block->folder_id, m.caller_block->name))
        opened = m.caller_block;
    else
        opened = portfolio_file_open(file.name, file.volume, file.parID);
    if (!opened)
        return false;
    side.block = opened;
    // Blocks have no resource reference, so 1 just marks the side as holding a library.
    side.reference = 1;
    return true;
}

bool open_session_side(int index, const OktFileSpec& file)
{
    MoverState& m = *g_mover;
    MoverSide& side = m.sides[index];
    if (same_side_path(index, mover_file_path(file.volume, file.parID, file.name))) {
        (void)alert_message(kMoverAlertSameFile);
        return false;
    }
    SessionFile* opened = session_file_open(file.name, file.volume, file.parID, kOktPermReadWrite);
    if (!opened)
        return false;
    // The path test can't match when a path is unknown, so the objects are compared as well. The
    // session is not closed here, because the other side is still using it.
    if (opened == m.sides[1 - index].session) {
        (void)alert_message(kMoverAlertSameFile);
        return false;
    }
    // Paired with the decrement in close_side.
    ++opened->users;
    side.session = opened;
    side.reference = 1;
    return true;
}

bool open_resource_side(int index, const OktFileSpec& file)
{
    MoverSide& side = g_mover->sides[index];
    if (same_side_path(index, mover_file_path(file.volume, file.parID, file.name))) {
        (void)alert_message(kMoverAlertSameFile);
        return false;
    }
    // The opposite side's reference is passed along with the file. A result of -1 means the open
    // failed, which is also the value for an empty side.
    side.reference = open_mover_resource_file(file, g_mover->sides[1 - index].reference);
    return side.reference != -1;
}

// Run after opening or closing a side, and also after an open that failed. The list is rebuilt
// first because find_mover_selection reads the lists, and the buttons come last because they
// depend on the selection.
void after_side_change(int index)
{
    rebuild_side(index);
    g_mover->sides[0].redraw = g_mover->sides[1].redraw = true;
    find_mover_selection();
    update_mover_buttons();
}

void open_side(int index)
{
    MoverState& m = *g_mover;
    uint32_t types[2] = {};
    // Fills in at most the two types the array has room for and returns how many the file dialog
    // should offer.
    const int16_t count = mover_offered_file_types(m.kind, m.storage == MoverStorage::kSession, types);
    CountedString prompt;
    OktGetIndString(prompt, 1, m.settings->open_prompt);
    OktFileSpec file;
    uint32_t type = 0;
    // Cancelling leaves the side and its list untouched.
    if (!get_file_dialog(&file, &type, prompt, count, types, nullptr, nullptr, nullptr, nullptr))
        return;
    bool opened = false;
    switch (m.storage) {
    case MoverStorage::kBlock:
        opened = open_block_side(index, file);
        break;
    case MoverStorage::kSession:
        opened = open_session_side(index, file);
        break;
    case MoverStorage::kResource:
        opened = open_resource_side(index, file);
        break;
    }
    if (opened)
        side_opened(index, file);
    after_side_change(index);
}

void new_file_for_side2()
{
    // The main loop calls this when side 2 holds no library, so there is no earlier file to close.
    MoverState& m = *g_mover;
    CountedString name, extension, prompt;
    OktGetIndString(name, 1, kMoverUntitledEntry);
    // The extension is a C string and the names are counted strings, so it is converted before
    // being added to the suggested name.
    cstr_to_pstr(m.settings->extension, extension);
    pstr_append(name, extension);
    OktGetIndString(prompt, 1, m.settings->new_file_prompt);
    OktFileSpec file;
    uint32_t type = 0;
    if (!put_file_dialog(&file, &type, prompt, name, nullptr, nullptr, m.settings->file_type, nullptr,
                         nullptr))
        return;
    // Making the file replaces any file of that name: never the one side 1 shows.
    if (same_side_path(1, mover_file_path(file.volume, file.parID, file.name))) {
        (void)alert_message(kMoverAlertSameFile);
        return;
    }
    MoverSide& side = m.sides[1];
    bool opened = false;
    switch (m.storage) {
    case MoverStorage::kBlock:
        // The new file is opened through the same function as the Open button. If creating it
        // fails, the && skips the open and the side stays empty.
        opened = portfolio_file_create(file.name, file.volume, file.parID, m.settings->file_type) &&
                 open_block_side(1, file);
        break;
    case MoverStorage::kSession:
        opened = session_file_create(file.name, file.volume, file.parID) && open_session_side(1, file);
        break;
    case MoverStorage::kResource:
        (void)OktHDelete(file.volume, file.parID, file.name);
        // The file of that name was just deleted, so the resource file starts out empty. It is
        // opened directly here, as the clash with side 1 was ruled out above.
        if (create_resource_file_at(file.name, file.volume, file.parID, m.settings->file_type,
                                    kLibraryCreator) == kOktNoErr) {
            side.reference = open_mover_resource_file(file, m.sides[0].reference);
            opened = side.reference != -1;
        } else {
            (void)alert_message(kMoverAlertCannotOpen);
        }
        break;
    }
    if (opened)
        side_opened(1, file);
    rebuild_side(1);
    find_mover_selection();
    update_mover_buttons();
}

// ---- Rename

bool rename_filter(OktDialogRecord* dialog, OktEventRecord* event, int16_t* item)
{
    // The standard filter gets the first look at each event. One it doesn't take, and that isn't
    // the dialog's, goes to the modal dispatcher, and a false answer from that ends the rename as
    // Cancel does.
    if (standard_dialog_filter(dialog, event, item))
        return true;
    if (!OktIsDialogEvent(event) && !modal_event_dispatch(event, dialog, nullptr, nullptr)) {
        *item = kMoverRenameCancel;
        return true;
    }
    return false;
}

// Both names are in the stored character set. False means nothing was renamed, and the caller then
// leaves the list alone.
bool rename_on_side(int index, const uint8_t* old_name, const uint8_t* new_name)
{
    MoverState& m = *g_mover;
    MoverSide& side = m.sides[index];
    switch (m.storage) {
    case MoverStorage::kBlock:
        return rename_block_library_item(side.block, old_name, new_name);
    case MoverStorage::kSession:
        return rename_session_library_item(side.session, old_name, new_name);
    case MoverStorage::kResource:
        return rename_resource_library_item(m.kind, side.reference, old_name, new_name);
    }
    return false;
}

void rename_selected()
{
    MoverState& m = *g_mover;
    if (!m.selected)
        return;
    OktDialogRecord* dialog = open_dialog(kMoverRenameDialogId, nullptr, kOktDialogInFront);
    if (!dialog)
        return;
    // The mover is hidden while its rename dialog is up and shown again after the loop, however
    // that ends.
    OktHideWindow(m.dialog);
    CountedString title;
    load_shown_string(title, 1, m.settings->rename_title);
    OktSetWTitle(dialog, title);
    OktHandle field = dialog_item_handle(dialog, kMoverRenameName);
    CountedString shown;
    // The field shows a converted copy. The typed text is converted back after OK, so the check
    // and the rename both work in the stored set.
    pstr_copy(shown, m.name);
    OktMacToWinText(shown);
    OktSetDialogItemText(field, shown);
    OktSelectDialogItemText(dialog, kMoverRenameName, 0, 32767);
    OktShowWindow(dialog);
    draw_default_button_ring(dialog);
    (void)disable_menus_for_modal(true);
    // The pointers below refer into these vectors, so names must stay alive and unchanged until
    // the loop ends.
    const std::vector<std::vector<uint8_t>> names = side_names(m.side);
    std::vector<const uint8_t*> pointers;
    for (const auto& name : names)
        pointers.push_back(name.data());
    CountedString text = {};
    bool accepted = false;
    // Each pass through the loop enables OK again according to whether the field has text. A
    // keystroke reported as an item hit comes back round through the continue below.
    for (;;) {
        OktGetDialogItemText(field, text);
        set_button_enabled_in(dialog, kMoverRenameOk, text[0] != 0);
        int16_t item = 0;
        OktModalDialog(rename_filter, &item);
        if (item == kMoverRenameCancel)
            break;
        if (item != kMoverRenameOk)
            continue;
        OktGetDialogItemText(field, text);
        OktWinToMacText(text);
        const int16_t refusal = mover_rename_refusal(text, pointers.data(), int(pointers.size()));
        // A negative answer keeps the dialog open without a word, a positive one is the number of
        // the alert to show, and 0 accepts the name.
        if (refusal < 0)
            continue;
        if (refusal > 0) {
            (void)alert_message(refusal);
            continue;
        }
        accepted = true;
        break;
    }
    (void)disable_menus_for_modal(false);
    OktDisposeDialog(dialog);
    OktShowWindow(m.dialog);
    OktSelectWindow(m.dialog);
    draw_default_button_ring(m.dialog);
    // The selection's side and name were not changed while the dialog was open, so they still
    // identify the item being renamed.
    if (!accepted || !rename_on_side(m.side, m.name, text))
        return;
    rebuild_side(m.side);
    find_mover_selection();
    update_mover_buttons();
}

// ---- The list clicks

void click_in_side(int index, OktPoint point, uint16_t modifiers)
{
    MoverState& m = *g_mover;
    MoverSide& side = m.sides[index];
    if (!side_holds_library(side) || !side.list)
        return;
    // A point in the item's box but outside the list's view is in the scroll bar, which the list
    // manager handles by itself. The selection stays as it was.
    if (!OktPtInRect(point, &side.list->rView)) {
        (void)OktLClick(point, modifiers, side.list); // the scroll bar
        return;
    }
    // Both lists are cleared, so at most one side has a selection after a click.
    deselect_all(m.sides[0].list);
    deselect_all(m.sides[1].list);
    OktCell cell{0, 0};
    bool found = false;
    // The loop tests a cell before moving on, so a list without rows must be kept out of it.
    if (side.list->dataBounds.bottom > side.list->dataBounds.top) {
        do {
            OktRect r;
            OktLRect(&r, cell, side.list);
            if (OktPtInRect(point, &r)) {
                uint8_t name[kMoverCellNameMax + 1];
                mover_cell_name(side.list, cell, name);
                // A click on a cell without a name selects nothing.
                found = name[0] != 0;
                break;
            }
        } while (OktLNextCell(true, true, &cell, side.list));
    }
    if (found)
        OktLSetSelect(true, cell, side.list);
    OktCell selected{0, 0};
    if (first_selected(side.list, &selected))
        take_selection(index, selected);
    else
        clear_selection();
    // Both sides are drawn right away and not at the next null event, because tracking the drag
    // below holds up the event loop and the new highlight should show meanwhile.
    redraw_side(0);
    redraw_side(1);
    update_mover_buttons();

    // Goes in as the point of the press and comes back as the point of release.
    OktPoint up = point;
    const bool dragged = OktListExtension(side.list, kOktListTrackDrag, &up) != 0;
    if (!dragged) {
        (void)OktLClick(point, modifiers, side.list);
        return;
    }
    const MoverSide& other = m.sides[1 - index];
    // A drop counts when the button comes up over the other side's list and that side has a
    // library. Released anywhere else, the drag does nothing.
    if (m.selected && side_holds_library(other) && OktPtInRect(up, &other.list_rect))
        copy_selected_library_item();
}

bool mover_filter(OktDialogRecord* dialog, OktEventRecord* event, int16_t* item)
{
    MoverState& m = *g_mover;
    switch (event->what) {
    case kOktNullEvent:
        // Draws each side marked by rebuild_side once, and clears the mark first.
        for (int i = 0; i < 2; ++i)
            if (m.sides[i].redraw) {
                m.sides[i].redraw = false;
                redraw_side(i);
            }
        return false;
    case kOktActivateEvt:
        if (OktWindowFromHWND(event->message) == dialog) {
            const bool active = (event->modifiers & kOktActiveFlag) != 0;
            OktPort* saved = nullptr;
            OktGetPort(&saved);
            OktSetPort(OktGetDialogPort(dialog));
            for (MoverSide& side : m.sides)
                if (side.list && !side.redraw) {
                    OktLActivate(active, side.list);
                    OktInvalRect(&side.frame_rect);
                }
            OktSetPort(saved);
        }
        break;
    case kOktKeyDown: {
        const uint32_t key = event->message & 0xFF;
        // Reported as a press of the Delete button, so the main loop deletes in one place. Without
        // a selection the key goes to the standard filter like any other.
        if (m.selected && (key == kMoverBackspaceKey || key == kMoverDeleteKey)) {
            *item = kMoverDelete;
            return true;
        }
        return standard_dialog_filter(dialog, event, item);
    }
    case kOktMouseDown: {
        // A click outside the dialog leaves the switch and reaches the modal dispatcher below.
        if (!OktIsDialogEvent(event))
            break;
        // The event gives the point in screen coordinates, while the item boxes and list
        // rectangles are in the dialog's own.
        const OktPoint local = OktGlobalToLocalIn(OktGetDialogPort(dialog), event->where);
        for (int i = 0; i < 2; ++i) {
            OktRect box;
            OktGetDialogItem(dialog, i == 0 ? kMoverList1 : kMoverList2, nullptr, nullptr, &box);
            if (OktPtInRect(local, &box)) {
                click_in_side(i, local, event->modifiers);
                *item = i == 0 ? kMoverList1 : kMoverList2;
                // The click is fully handled by now. The list item is returned to stop further
                // handling, and the main loop does nothing for it.
                return true;
            }
        }
        return false;
    }
    default:
        break;
    }
    if (!OktIsDialogEvent(event))
        (void)modal_event_dispatch(event, dialog, nullptr, nullptr);
    return false;
}

// ---- Side 1 at the start

void start_side1_resource(MoverSide& side, LibraryKind kind)
{
    // Stays null for the kinds in the default case, so side 1 then shows no name and has an empty
    // path.
    const uint8_t* name = nullptr;
    switch (kind) {
    case kLibraryKindPaper:
        side.reference = paper_library_file();
        name = paper_library_name();
        side.volume = paper_library_volume();
        side.folder = paper_library_folder();
        break;
    case kLibraryKindLooks:
        side.reference = get_look_library_file();
        name = get_look_library_name();
        side.volume = get_look_library_volume();
        side.folder = get_look_library_folder();
        break;
    case kLibraryKindScripts:
        side.reference = get_script_library_file();
        name = get_script_library_name();
        side.volume = get_script_library_volume();
        side.folder = get_script_library_folder();
        break;
    case kLibraryKindGradations: {
        const GradationLibraryState& state = gradation_library_state();
        side.reference = state.file;
        name = state.name;
        side.volume = state.volume;
        side.folder = state.folder;
        break;
    }
    default:
        // Selections, weaves and lighting: the reference their kinds register.
        side.reference = open_resource_library(kind);
        break;
    }
    side.path = mover_file_path(side.volume, side.folder, name);
    set_side_name(0, name);
}

// Fills side 1 from what the caller passed or from the kind's current library. It has to run
// before the first rebuild_side(0), which reads the reference and the file pointers. With no
// library, the side starts empty and its button offers Open.
void start_side1(MoverState& m)
{
    MoverSide& side = m.sides[0];
    switch (m.storage) {
    case MoverStorage::kBlock:
        side.block = m.caller_block;
        side.reference = side.block ? 1 : -1;
        if (side.block) {
            side.volume = side.block->volume;
            side.folder = side.block->folder_id;
            side.path = mover_file_path(side.volume, side.folder, side.block->name);
        }
        set_side_name(0, side.block ? side.block->name : nullptr);
        break;
    case MoverStorage::kSession:
        side.session = m.caller_session;
        side.reference = side.session ? 1 : -1;
        if (side.session) {
            // The mover counts as one more user of the caller's session until close_side gives it
            // back.
            ++side.session->users;
            side.volume = side.session->volume;
            side.folder = side.session->folder;
            side.path = side.session->path;
        }
        set_side_name(0, side.session ? side.session->name : nullptr);
        break;
    case MoverStorage::kResource:
        start_side1_resource(side, m.kind);
        break;
    }
    // Remembered so that close_side doesn't close a resource file the mover didn't open.
    m.start_reference = m.storage == MoverStorage::kResource ? side.reference : -1;
}

// Works out the side's rectangles from its dialog item. A box from 10 to 200 across gives a list
// from 10 to 185 and a frame from 9 to 201, so the frame lies just outside the cells and takes in
// the scroll bar.
void setup_side(MoverState& m, int index)
{
    MoverSide& side = m.sides[index];
    OktRect box;
    OktGetDialogItem(m.dialog, index == 0 ? kMoverList1 : kMoverList2, nullptr, nullptr, &box);
    side.list_rect = box;
    side.list_rect.right = int16_t(box.right - kMoverScrollRoom);
    side.frame_rect = box;
    OktInsetRect(&side.frame_rect, -1, -1);
    // Puts the box back unchanged; the call is made to install the drawing procedure on the item.
    OktSetDialogItem(m.dialog, index == 0 ? kMoverList1 : kMoverList2, kOktUserItem, &draw_mover_list_item,
                     &box);
}

// Shared by the two cell procedures. It handles the draw message and ignores the rest, and it
// needs a running mover because the file to draw from comes from the side's state.
void draw_mover_cell(int index, int16_t message, bool selected, const OktRect* cell_rect, const uint8_t* data,
                     int16_t data_len)
{
    if (message != kOktListDrawMsg || !g_mover || !cell_rect)
        return;
    const MoverState& m = *g_mover;
    const MoverSide& side = m.sides[index];
    const bool stored_in_file = m.storage != MoverStorage::kResource;
    // Keeps the length within 0 to kMoverCellNameMax, whatever the list reports.
    const int16_t length = std::clamp<int16_t>(data_len, 0, kMoverCellNameMax);
    draw_library_item_cell(OktGetDialogPort(m.dialog), library_item_resource_type(m.kind), side.reference,
                           m.kind, stored_in_file, side.block, side.session, data, length, *cell_rect,
                           selected, true);
}

// The kind a command asks for: the value it carries (inline rows and keys),
// else the first number of the row's arguments.
LibraryKind mover_kind_of(const CommandCall& call)
{
    // A value of 0 counts as not given, and the row's arguments are read instead.
    if (call.value != 0)
        return LibraryKind(call.value);
    // Reads the leading number and stops at the first other character, so "3,1" gives 3. Text that
    // doesn't start with a number gives 0.
    return LibraryKind(std::atoi(call.row.arguments));
}

bool library_mover_routine(const CommandCall& call)
{
    const LibraryKind kind = mover_kind_of(call);
    switch (kind) {
    case kLibraryKindPortfolio:
    case kLibraryKindPatterns:
    case kLibraryKindNozzles:
        // The kind's open block library becomes side 1. If there is none, side 1 starts empty.
        library_mover_dialog(kind, open_block_library(kind), nullptr);
        break;
    case kLibraryKindScripts: {
        const SessionLibraryFiles& files = session_library_files();
        // The session file is passed on just when the script library is a session file entry. A
        // null here makes the dialog treat scripts as a resource library.
        library_mover_dialog(kind, nullptr, files.kind == kSessionFileEntry ? files.session_file : nullptr);
        break;
    }
    default:
        library_mover_dialog(kind, nullptr, nullptr);
        break;
    }
    return true;
}

} // namespace

// A cell procedure isn't told which side it draws for, so each side has its own and passes its
// index on.
void mover_cell_proc_side1(int16_t message, bool selected, const OktRect* cell_rect, OktCell /*cell*/,
                           const uint8_t* data, int16_t data_len, OktList* /*list*/)
{
    draw_mover_cell(0, message, selected, cell_rect, data, data_len);
}

void mover_cell_proc_side2(int16_t message, bool selected, const OktRect* cell_rect, OktCell /*cell*/,
                           const uint8_t* data, int16_t data_len, OktList* /*list*/)
{
    draw_mover_cell(1, message, selected, cell_rect, data, data_len);
}

void draw_mover_list_item(OktDialogRecord* dialog, int16_t item)
{
    // Draw requests that come when no mover is running, or for another dialog, are ignored.
    if (!g_mover || dialog != g_mover->dialog)
        return;
    const int index = item == kMoverList1 ? 0 : 1;
    redraw_side(index);
}

// Brings the recorded selection back in line with the lists after a rebuild. Side 2 is looked at
// first, and when it has a selection side 1's is cleared, so the two sides never both keep one.
void find_mover_selection()
{
    if (!g_mover)
        return;
    MoverState& m = *g_mover;
    OktCell cell{0, 0};
    if (first_selected(m.sides[1].list, &cell)) {
        deselect_all(m.sides[0].list);
        take_selection(1, cell);
    } else if (first_selected(m.sides[0].list, &cell)) {
        take_selection(0, cell);
    } else {
        clear_selection();
    }
}

// Sets Rename and Delete from the selection, but skips the work when the selection and both
// references are the same as last time. Call it after any change to them.
void update_mover_buttons()
{
    if (!g_mover)
        return;
    MoverState& m = *g_mover;
    const int16_t references[2] = {m.sides[0].reference, m.sides[1].reference};
    if (m.shown_selected == m.selected && m.shown_side == m.side && m.shown_cell == m.cell &&
        m.shown_references[0] == references[0] && m.shown_references[1] == references[1])
        return;
    set_button_enabled(kMoverRename, m.selected);
    set_button_enabled(kMoverDelete, m.selected);
    m.shown_selected = m.selected;
    m.shown_side = m.side;
    m.shown_cell = m.cell;
    m.shown_references[0] = references[0];
    m.shown_references[1] = references[1];
}

void copy_selected_library_item()
{
    if (!g_mover)
        return;
    MoverState& m = *g_mover;
    OktCell cell{0, 0};
    // The copy goes away from whichever side has the selection, with side 1 tried first. If
    // neither side has one, nothing happens.
    const int from = first_selected(m.sides[0].list, &cell) ? 0 : 1;
    if (from == 1 && !first_selected(m.sides[1].list, &cell))
        return;
    uint8_t name[kMoverCellNameMax + 1];
    mover_cell_name(m.sides[from].list, cell, name);
    MoverSide& source = m.sides[from];
    MoverSide& target = m.sides[1 - from];
    // An unnamed cell can't be copied, and there must be an open library on the other side to copy
    // into.
    if (name[0] == 0 || !side_holds_library(target))
        return;
    switch (m.storage) {
    case MoverStorage::kBlock:
        (void)copy_block_library_item(source.block, target.block, name);
        break;
    case MoverStorage::kSession:
        (void)copy_session_library_item(source.session, target.session, name);
        break;
    case MoverStorage::kResource:
        (void)copy_resource_library_item(m.kind, source.reference, target.reference, name);
        break;
    }
    // Just the receiving list is rebuilt, as copying leaves the source's items alone.
    rebuild_side(1 - from);
    find_mover_selection();
    const bool in_use = m.storage == MoverStorage::kBlock ? is_library_file_in_use(target.block)
                                                          : is_library_resource_file_in_use(target.reference);
    // The library that received the item is also shown in a chooser outside the mover, which would
    // otherwise go on listing the old items.
    if (in_use)
        refresh_kind_selector(m.kind);
    update_mover_buttons();
}

void delete_selected_library_item()
{
    if (!g_mover || !g_mover->selected)
        return;
    MoverState& m = *g_mover;
    MoverSide& side = m.sides[m.side];
    bool deleted = false;
    switch (m.storage) {
    case MoverStorage::kBlock:
        deleted = remove_library_item(side.block, m.name);
        break;
    case MoverStorage::kSession: {
        const int16_t index = session_file_find_entry(side.session, m.name);
        // The steps run in order and stop at the first failure: a negative index means the name
        // wasn't found, and the file is flushed after a successful delete.
        deleted =
            index >= 0 && session_file_delete_entry(side.session, index) && session_file_flush(side.session);
        break;
    }
    case MoverStorage::kResource:
        deleted = delete_resource_library_item(m.kind, side.reference, m.name);
        // A resource item that wasn't deleted leaves the list and the selection as they were.
        // Block and session storage go on to rebuild the list either way.
        if (!deleted)
            return;
        break;
    }
    (void)deleted;
    rebuild_side(m.side);
    find_mover_selection();
    const bool in_use = m.storage == MoverStorage::kBlock ? is_library_file_in_use(side.block)
                                                          : is_library_resource_file_in_use(side.reference);
    if (in_use)
        refresh_kind_selector(m.kind);
    // Any selection the rebuild brought back is cleared, so pressing Delete again can't remove a
    // neighbouring item by accident.
    deselect_all(m.sides[0].list);
    deselect_all(m.sides[1].list);
    clear_selection();
    update_mover_buttons();
}

// Rebuilds the chooser that lists this kind's items. It runs after a copy into or a delete from a
// library in use, and once more when the mover closes.
void refresh_kind_selector(LibraryKind kind)
{
    switch (kind) {
    case kLibraryKindPaper:
        refresh_paper_selector();
        break;
    case kLibraryKindLooks:
        refresh_look_selector();
        break;
    case kLibraryKindScripts:
        refresh_script_selector();
        break;
    case kLibraryKindPortfolio:
        refresh_portfolio_list();
        break;
    case kLibraryKindGradations:
        refresh_gradation_selector();
        break;
    case kLibraryKindPatterns:
        refresh_pattern_selector();
        break;
    case kLibraryKindNozzles:
        refresh_nozzle_selector();
        break;
    default:
        // Selections and weaves have no chooser that lists a library's
        // items yet; lighting has none.
        break;
    }
}

void library_mover_dialog(LibraryKind kind, PortfolioFile* caller_block, SessionFile* caller_session)
{
    // Scripts are the one kind that can come from a session file, and then only if the caller
    // passed one.
    const bool session = kind == kLibraryKindScripts && caller_session != nullptr;
    const MoverKindSettings* settings = mover_kind_settings(kind, session);
    // A kind without settings has no mover, and a second mover can't open over a running one,
    // since both would share g_mover.
    if (!settings || g_mover)
        return;
    // The port to go back to is the caller's: the new dialog becomes the
    // current port, and it is gone once the mover closes.
    OktPort* saved_port = nullptr;
    OktGetPort(&saved_port);
    OktDialogRecord* dialog = open_dialog(kMoverDialogId, nullptr, kOktDialogInFront);
    if (!dialog) {
        (void)alert_message(kMoverAlertNoMemory);
        return;
    }
    MoverState state;
    state.kind = kind;
    state.settings = settings;
    state.storage = mover_storage(kind, session);
    state.dialog = dialog;
    state.caller_block = caller_block;
    state.caller_session = caller_session;
    // Must be set before the setup calls below, because the helpers they use reach the dialog and
    // the sides through it.
    g_mover = &state;
    // Item 2 opens and closes side 1: Escape, and a loop told to stop, end
    // the dialog as Done does.
    dialog->cancelItem = kMoverDone;

    CountedString text;
    load_shown_string(text, 1, settings->title);
    OktSetWTitle(dialog, text);
    set_item_string(kMoverKindText, kMoverKindTextList, settings->kind_text);
    // The order matters from here: setup_side gives the list rectangles, start_side1 gives the
    // file, and rebuild_side needs both.
    setup_side(state, 0);
    setup_side(state, 1);
    start_side1(state);
    // Side 2 starts with no library, so this blanks its name and gives its button the Open title.
    set_side_name(1, nullptr);
    rebuild_side(0);
    rebuild_side(1);
    set_button_enabled(kMoverRename, false);
    set_button_enabled(kMoverHidden10, false);
    set_button_enabled(kMoverDelete, false);
    clear_selection();
    update_mover_buttons();
    (void)disable_menus_for_modal(true);
    for (int16_t hidden : {kMoverHidden10, kMoverHidden11, kMoverHidden12})
        OktHideDialogItem(dialog, hidden);
    OktShowWindow(dialog);
    OktSelectWindow(dialog);
    draw_default_button_ring(dialog);

    for (;;) {
        int16_t item = 0;
        OktModalDialog(mover_filter, &item);
        // An item of 0 also ends the dialog, as Done does.
        if (item == kMoverDone || item == 0)
            break;
        switch (item) {
        case kMoverOpenClose1:
        case kMoverOpenClose2: {
            const int index = item == kMoverOpenClose1 ? 0 : 1;
            // One button does both jobs: it closes the library the side holds, or asks for one
            // when the side is empty.
            if (side_holds_library(state.sides[index])) {
                close_side(index, true);
                after_side_change(index);
            } else {
                open_side(index);
            }
            break;
        }
        case kMoverNew:
            if (!side_holds_library(state.sides[1]))
                new_file_for_side2();
            break;
        case kMoverRename:
            rename_selected();
            break;
        case kMoverDelete:
            delete_selected_library_item();
            break;
        default:
            break;
        }
    }

    // The lists go before the files, because their cells are drawn from the files the sides hold.
    for (MoverSide& side : state.sides) {
        OktLDispose(side.list);
        side.list = nullptr;
    }
    release_library_list_definitions();
    close_side(0, false);
    close_side(1, false);
    // close_side unregisters a block file only for a side that still holds one, so both numbers
    // are cleared here as well.
    set_mover_block_file(1, nullptr);
    set_mover_block_file(2, nullptr);
    OktDisposeDialog(dialog);
    (void)disable_menus_for_modal(false);
    // Cleared after close_side, which works through it, and before the state it points to goes
    // away on return.
    g_mover = nullptr;
    refresh_kind_selector(kind);
    OktSetPort(saved_port);
}

// Ties the command's name to library_mover_routine, which picks the kind and the caller's file
// before it opens the dialog.
void bind_library_mover_commands()
{
    bind_command_routine("library_mover_dialog", library_mover_routine);
}
