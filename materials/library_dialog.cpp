// materials/library_dialog.cpp: opening or making a library file of a
// kind, and the missing-item dialog of playback.
#include "materials/library_dialog.h"

#include <cstring>

#include "materials/library_file.h"
#include "platform/okt_controls.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_files.h"
#include "platform/okt_resources.h"
#include "platform/okt_stdfile.h"
#include "platform/okt_windows.h"
#include "script/session_file.h"
#include "shell/alerts.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_files.h"
#include "shell/dialog_placement.h"
#include "shell/dialog_support.h"
#include "shell/help_links.h"
#include "shell/network_settings.h"
#include "toolkit/counted_string.h"
#include "toolkit/file_dialogs.h"
#include "toolkit/system_services.h"

namespace {

// Runs the dialogs that open or make a library file, and a separate two-button dialog for an item
// missing in playback. open_library_dialog resets g_dialog and starts the file dialog; its hook
// reads the kind from that state and leaves flags there, which decide what follows when the dialog
// returns. new_library_file_dialog takes its kind from the same state, so open_library_dialog must
// have run first. A resource file made there is left open, with its reference in the state until
// the next open dialog resets it.
constexpr OktPoint kLibraryDialogWhere{40, 40};
constexpr int16_t kNewNameList = 1;
constexpr int16_t kNewNameIndex = 6;
constexpr int16_t kCannotOpenMessage = 19;
// Where the hidden New button goes, and its size.
constexpr int16_t kNewButtonLeft = 150, kNewButtonTop = 148;
constexpr int16_t kNewButtonWidth = 50, kNewButtonHeight = 14;
// The missing-item dialog's items and texts (string list 400): the
// message format, then the two buttons' titles, for variants 0 and 1.
constexpr int16_t kItemNameButton1 = 1;
constexpr int16_t kItemNameButton2 = 2;
constexpr int16_t kItemNameMessage = 3;
constexpr int16_t kItemNameTexts[2][3] = {{30, 32, 33}, {31, 34, 35}};
constexpr int16_t kTitlesList = 400;
constexpr int8_t kReadWrite = 3, kReadOnly = 1;

LibraryDialogState g_dialog;
OktDialogRecord* g_dialog_window = nullptr;

// A kind without a row counts as not hidden; only a row that says so hides the button.
bool new_button_hidden(LibraryKind kind)
{
    const LibraryKindRow* row = library_kind_row(kind);
    return row != nullptr && !row->new_shown;
}

void hide_new_button(OktDialogRecord* dialog)
{
    if (OktControl* button = dialog_item_control(dialog, kLibraryOpenNewItem)) {
        OktMoveControl(button, kNewButtonLeft, kNewButtonTop);
        OktSizeControl(button, kNewButtonWidth, kNewButtonHeight);
    }
    // Hiding goes by item number, so it is done even when no control was found to move.
    OktHideDialogItem(dialog, kLibraryOpenNewItem);
}

// A new selection in the list: remembered, and the preview box redrawn.
void selection_changed(OktDialogRecord* dialog)
{
    OktFileSpec chosen;
    // Without a selection the remembered file stays and nothing is redrawn.
    if (!OktSFGetSelection(dialog, &chosen))
        return;
    // Volume, folder and name together identify the file, so a repeated message for the same
    // selection does not redraw the preview.
    if (chosen.volume == g_dialog.preview_volume && chosen.parID == g_dialog.preview_folder &&
        pstr_equal(chosen.name, g_dialog.preview_name))
        return;
    g_dialog.preview_volume = chosen.volume;
    g_dialog.preview_folder = chosen.parID;
    pstr_copy(g_dialog.preview_name, chosen.name);
    int16_t type = 0;
    OktHandle handle = nullptr;
    // Only the item's box is wanted; the type and handle are there because the call returns all
    // three.
    OktRect box{};
    OktGetDialogItem(dialog, kLibraryOpenPreviewItem, &type, &handle, &box);
    OktInvalRect(&box);
}

// The open dialog's hook. The layer's dialog ends only through Open and
// Cancel, so the web-link and New buttons end it as cancelled; their flags
// tell open_library_dialog what happened.
int16_t library_dialog_hook(int16_t item, OktDialogRecord* dialog)
{
    // Once the dialog is ending, later calls pass through unchanged, so they cannot set a second
    // flag.
    if (g_dialog.finished)
        return item;
    switch (item) {
    case kOktSFHookFirstCall:
        g_dialog_window = dialog;
        // Forgets the last preview, so the first selected file differs from the remembered one and
        // is drawn.
        g_dialog.preview_volume = 0;
        g_dialog.preview_folder = 0;
        g_dialog.preview_name[0] = 0;
        if (new_button_hidden(g_dialog.kind))
            hide_new_button(dialog);
        return item;
    case kOktSFHookSelection:
        selection_changed(dialog);
        return item;
    case kOktSFOpenItem:
    case kOktSFCancelItem:
        g_dialog.finished = true;
        return item;
    case kLibraryOpenWebLinkItem:
        g_dialog.web_link = true;
        g_dialog.finished = true;
        return kOktSFCancelItem;
    case kLibraryOpenNewItem:
        // While the button is hidden, its item passes through without setting a flag.
        if (new_button_hidden(g_dialog.kind))
            return item;
        g_dialog.new_file = true;
        g_dialog.finished = true;
        return kOktSFCancelItem;
    default:
        return item;
    }
}

void open_library_web_page()
{
    NetworkSettings settings;
    network_settings_copy(&settings);
    // One byte longer than the settings slot, for the terminating zero. An empty address opens
    // nothing.
    char address[kNetworkTextSlotSize + 1];
    pstr_to_cstr(settings.web_address, address);
    if (address[0] != '\0')
        (void)open_url(address);
}

// The row's text (list, index) into `out`; empty for none.
void row_text(const int16_t (&text)[2], uint8_t* out)
{
    // A list number of 0 means the row has no such text; the result is then a valid empty string.
    out[0] = 0;
    if (text[0] != 0)
        OktGetIndString(out, text[0], text[1]);
}

} // namespace

const LibraryDialogState& library_dialog_state()
{
    return g_dialog;
}

int16_t library_dialog_created_file()
{
    return g_dialog.created_file;
}

bool open_library_dialog(LibraryKind kind, int16_t* volume, int32_t* folder_id, uint8_t* name)
{
    const LibraryKindRow* row = library_kind_row(kind);
    // Clears the flags and the created file of the last run. The kind is stored before the row is
    // tested, so the state names it even when this returns false.
    g_dialog = LibraryDialogState{};
    g_dialog.kind = kind;
    set_mover_block_file(1, nullptr);
    set_mover_block_file(2, nullptr);
    if (row == nullptr)
        return false;
    g_dialog.block_kind = library_kind_is_block(kind);

    uint8_t prompt[256];
    row_text(row->open_prompt, prompt);
    const uint32_t reset = 0xFFFFFFFF;
    OktSetFileDialogTypes(1, 0, &reset);
    // The row has two type slots, and a zero in the second means the kind has a single type.
    const int16_t type_count = row->file_types[1] != 0 ? 2 : 1;
    OktFileReply reply;
    OktSFPGetFile(kLibraryDialogWhere, prompt, nullptr, type_count, row->file_types, library_dialog_hook,
                  &reply, kLibraryOpenDialogId, nullptr);
    g_dialog_window = nullptr;
    // The hook does nothing more from here on, whichever way the dialog ended.
    g_dialog.finished = true;

    // Turns the reply's reference into a volume and folder. The caller's two variables are passed
    // before the outcome is tested, so they may change even when the function returns false; name
    // does not on a plain cancel.
    int32_t proc = 0;
    (void)OktGetWDInfo(reply.vRefNum, volume, folder_id, &proc);
    // The flags are tested before reply.good, because the hook ends the dialog as cancelled for
    // both buttons and the reply alone cannot tell them from Cancel.
    if (g_dialog.web_link) {
        open_library_web_page();
        return false;
    }
    if (g_dialog.new_file)
        return new_library_file_dialog(volume, folder_id, name);
    if (!reply.good)
        return false;
    pstr_copy(name, reply.fName);
    return true;
}

bool new_library_file_dialog(int16_t* volume, int32_t* folder_id, uint8_t* name)
{
    const LibraryKindRow* row = library_kind_row(g_dialog.kind);
    if (row == nullptr)
        return false;
    uint8_t default_name[256], prompt[256], extension[16];
    OktGetIndString(default_name, kNewNameList, kNewNameIndex);
    cstr_to_pstr(row->new_extension, extension);
    // The extension is added only if the result still fits a counted string: 250 + 5 characters
    // fit, 251 + 5 do not, and the name then stays without it.
    if (default_name[0] + extension[0] <= 255)
        pstr_append(default_name, extension);
    row_text(row->new_prompt, prompt);

    OktFileSpec file;
    uint32_t type = 0;
    // A cancel here leaves the caller's volume, folder and name as they were. After it they are
    // filled in before the file is made, so they are set even if making it fails.
    if (!put_file_dialog(&file, &type, prompt, default_name, nullptr, nullptr, row->file_types[0], nullptr,
                         nullptr))
        return false;
    *volume = file.volume;
    *folder_id = file.parID;
    pstr_copy(name, file.name);

    // The session and block kinds make their file and return that result at once; only a resource
    // file goes on below the switch.
    switch (row->storage) {
    case LibraryStorage::SessionFile:
        return session_file_create(file.name, file.volume, file.parID);
    case LibraryStorage::BlockFile:
        return portfolio_file_create(file.name, file.volume, file.parID, row->file_types[0]);
    case LibraryStorage::ResourceFile:
        break;
    }
    // A file already at that place is deleted first, so the new library does not inherit its
    // resources.
    OktHDelete(file.volume, file.parID, file.name);
    (void)create_resource_file_at(file.name, file.volume, file.parID, row->file_types[0], kLibraryCreator);
    // The reference is -1 when the new file could not be opened; the return value does not show
    // this, so callers read library_dialog_created_file.
    g_dialog.created_file = open_library_resource_file(file.name, file.volume, file.parID);
    return true;
}

// Tries read and write access first, then read only, so a locked library can still be used.
// Returns -1, after an alert, when both fail.
int16_t open_library_resource_file(const uint8_t* name, int16_t volume, int32_t folder_id)
{
    const int16_t saved = OktCurResFile();
    int16_t reference = OktHOpenResFile(volume, folder_id, name, kReadWrite);
    // Opening a resource file can make it the current one, so the caller's is put back after each
    // attempt.
    OktUseResFile(saved);
    if (reference == -1) {
        reference = OktHOpenResFile(volume, folder_id, name, kReadOnly);
        OktUseResFile(saved);
    }
    if (reference == -1)
        (void)alert_message(kCannotOpenMessage);
    return reference;
}

// True means the first button. The second button and a dialog that could not be opened both give
// false.
bool library_item_name_dialog(int16_t kind, const uint8_t* item_name, int16_t variant)
{
    OktDialogRecord* dialog = open_dialog(kLibraryItemNameDialogId, nullptr, kOktDialogInFront);
    if (dialog == nullptr)
        return false;
    // Any variant other than 1 uses the first row, so the index stays within the table.
    const int16_t(&texts)[3] = kItemNameTexts[variant == 1 ? 1 : 0];
    uint8_t format[256], button[256], kind_name[256] = {};
    library_kind_name(kind, kind_name);
    OktGetIndString(format, kTitlesList, texts[0]);
    // The format names its three fields ^0, ^1 and ^2, filled as it is drawn.
    OktParamText(kind_name, item_name, kind_name, nullptr);
    OktSetDialogItemText(dialog_item_handle(dialog, kItemNameMessage), format);
    for (int16_t i = 0; i < 2; ++i) {
        OktGetIndString(button, kTitlesList, texts[1 + i]);
        // An empty string leaves the button with the title it already has.
        if (OktControl* control = dialog_item_control(dialog, int16_t(kItemNameButton1 + i));
            control != nullptr && button[0] != 0)
            OktSetControlTitle(control, button);
    }
    OktShowWindow(dialog);
    draw_default_button_ring(dialog);
    int16_t item = 0;
    // Other items that end a round of the modal loop are ignored; only the two buttons leave it.
    while (item != kItemNameButton1 && item != kItemNameButton2)
        OktModalDialog(standard_dialog_filter, &item);
    OktDisposeDialog(dialog);
    return item == kItemNameButton1;
}
