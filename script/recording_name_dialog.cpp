// script/recording_name_dialog.cpp: the dialogs that ask for the name of a
// recording or a brush look.
#include "script/recording_name_dialog.h"

#include "platform/okt_controls.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_resources.h"
#include "script/recording_control.h"
#include "script/script_library.h"
#include "script/script_library_scripts.h"
#include "script/script_list.h"
#include "script/session.h"
#include "shell/alerts.h"
#include "shell/dialog_controls.h"
#include "shell/menu_state.h"

#include <cstring>

namespace {

// Gathers a counted name through a modal dialog and, for scripts and brush looks, settles clashes
// with names already stored. ask_free_name wraps ask_name_in_dialog in a second loop: each refused
// name opens a new dialog, so the field starts from the preset again. Its outputs count only when
// it returns true, since a cancel after a refused name leaves that name and id behind.
constexpr int16_t kNameOkItem = 1;
constexpr int16_t kNameCancelItem = 2;
constexpr int16_t kNameFieldItem = 3;
constexpr int16_t kNameMessagesList = 1;
constexpr int16_t kUntitledMessage = 6;
constexpr int16_t kNameTooLongAlert = 335;
constexpr int16_t kReplaceScriptAlert = 83;
constexpr int16_t kReplaceLookAlert = 95;
constexpr int16_t kScriptOpenInListAlert = 583;

// OK can only be pressed while the name field holds something.
void dim_ok_while_empty(OktDialogRecord* dialog)
{
    uint8_t text[256];
    OktGetDialogItemText(dialog_item_handle(dialog, kNameFieldItem), text);
    auto* ok = reinterpret_cast<OktControl*>(dialog_item_handle(dialog, kNameOkItem));
    if (ok != nullptr)
        OktHiliteControl(ok, text[0] == 0 ? kOktControlInactive : kOktControlActive);
}

} // namespace

bool ask_name_in_dialog(int16_t dialog_id, uint8_t* name)
{
    OktDialogRecord* dialog = OktGetNewDialog(dialog_id, nullptr, kOktDialogInFront);
    if (dialog == nullptr)
        return false;
    uint8_t text[256];
    OktGetIndString(text, kNameMessagesList, kUntitledMessage);
    OktSetDialogItemText(dialog_item_handle(dialog, kNameFieldItem), text);
    OktSelectDialogItemText(dialog, kNameFieldItem, 0, 32767);
    disable_menus_for_modal(true);
    bool chosen = false;
    for (;;) {
        // Done again before each wait, because the event just handled may have emptied or filled
        // the field.
        dim_ok_while_empty(dialog);
        int16_t item = 0;
        OktModalDialog(nullptr, &item);
        if (item == kNameOkItem) {
            OktGetDialogItemText(dialog_item_handle(dialog, kNameFieldItem), text);
            // The first byte is the length: 31 passes, 32 shows the alert and goes round with the
            // typed text still in the field.
            if (text[0] > kScriptNameMax) {
                alert_message(kNameTooLongAlert);
                continue;
            }
            // Copies the length byte too, so a 5-character name moves 6 bytes; a cancel never gets
            // here and leaves the caller's buffer alone.
            std::memcpy(name, text, size_t(text[0]) + 1);
            chosen = true;
            break;
        }
        // A zero or negative item counts as Cancel, so a call that reports no item cannot keep the
        // loop turning.
        if (item == kNameCancelItem || item <= 0)
            break;
    }
    disable_menus_for_modal(false);
    OktDisposeDialog(dialog);
    return chosen;
}

bool ask_script_name(uint8_t* name)
{
    return ask_name_in_dialog(kScriptNameDialog, name);
}

bool ask_free_name(NamedKind kind, int16_t own, uint8_t* name, int16_t* replaced)
{
    const SessionLibraryFiles& files = session_library_files();
    const bool script = kind == NamedKind::script;
    for (;;) {
        if (!ask_name_in_dialog(script ? kScriptNameDialog : kBrushLookNameDialog, name))
            return false;
        const int16_t id = script ? find_script_by_name(name)
                                  : find_named_chunk(files.brush_look_library, kLookFirstChunkType, name);
        *replaced = id == own ? int16_t(-1) : id;
        // With own 130, finding 130 gives -1 and the name is accepted; finding 131 goes on to the
        // questions below.
        if (*replaced < 0)
            return true;
        // Tested before the replace question, so the user is not offered a replacement that would
        // be refused; ids are compared only for a session-file library.
        if (script && files.kind == kSessionFileEntry && id == script_list_shown_script()) {
            alert_message(kScriptOpenInListAlert);
            continue;
        }
        OktParamText(name, nullptr, nullptr, nullptr);
        if (stop_alert(script ? kReplaceScriptAlert : kReplaceLookAlert) == 1)
            return true;
    }
}
