// layers/floater_dialogs_info.cpp: Get Info (dialog 1002), the document's
// note and link text and whether it is the image map's default area.
#include "layers/floater_dialogs.h"

#include <algorithm>
#include <cstring>

#include "layers/floater_lifecycle.h"
#include "platform/okt_controls.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "shell/alerts.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_placement.h"
#include "shell/dialog_support.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"

namespace {

// Runs one modal session on the front document: fills the dialog from its fields, keeps the edits
// in the dialog and in a local flag, and writes them back only after OK, so Cancel has nothing to
// restore. The note is read before the dialog is disposed of, because its field goes away with it.
// The file name is shown but not read back.
enum : int16_t {
    kInfoOk = 1,
    kInfoCancel = 2,
    kInfoNote = 3,
    kInfoFileName = 4,
    kInfoDefaultLink = 5,
};

constexpr int16_t kUntitledMessage = 6;

void set_check(OktDialogRecord* dialog, bool on)
{
    if (OktControl* box = dialog_item_control(dialog, kInfoDefaultLink))
        OktSetControlValue(box, on ? 1 : 0);
}

} // namespace

void get_info_dialog()
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    OktDialogRecord* dialog = open_and_show_dialog(kDialogGetInfo, nullptr, kOktDialogInFront);
    if (dialog == nullptr)
        return;
    // A length byte of 0 is a counted string of no characters, shown when the document's link text
    // is null.
    const uint8_t empty[1] = {0};
    OktSetDialogItemText(dialog_item_handle(dialog, kInfoNote),
                         document->link_text != nullptr ? document->link_text : empty);
    uint8_t name[256];
    // The length byte is copied along with the characters, hence the + 1: a name of 8 characters
    // takes 9 bytes.
    if (document->file_name[0] != 0)
        std::memcpy(name, document->file_name, size_t(document->file_name[0]) + 1);
    else
        OktGetIndString(name, kGeneralMessagesList, kUntitledMessage);
    OktSetDialogItemText(dialog_item_handle(dialog, kInfoFileName), name);
    OktSelectDialogItemText(dialog, kInfoNote, 0, 32767);
    bool default_link = (document->flags & kDocumentDefaultLink) != 0;
    set_check(dialog, default_link);
    disable_menus_for_modal(true);
    bool accepted = false;
    for (bool open = true; open;) {
        // An item left at 0 falls into the default case, which closes the dialog without
        // accepting.
        int16_t item = 0;
        OktModalDialog(standard_dialog_filter, &item);
        switch (item) {
        case kInfoOk:
            accepted = true;
            open = false;
            break;
        case kInfoDefaultLink:
            // Only the local copy flips; the document's flag waits for OK.
            default_link = !default_link;
            set_check(dialog, default_link);
            break;
        case kInfoNote:
        case kInfoFileName:
            break;
        default: // Cancel, or the dialog went away
            open = false;
            break;
        }
    }
    uint8_t note[256];
    OktGetDialogItemText(dialog_item_handle(dialog, kInfoNote), note);
    disable_menus_for_modal(false);
    OktDisposeDialog(dialog);
    if (!accepted)
        return;
    ensure_floater_link_text(document);
    // The buffer is tested again after the call above; if it is null the note is skipped and the
    // flag is still stored.
    if (document->link_text != nullptr) {
        const uint8_t length = std::min<uint8_t>(note[0], kFloaterLinkChars);
        document->link_text[0] = length;
        std::memcpy(document->link_text + 1, note + 1, length);
    }
    document->flags =
        default_link ? document->flags | kDocumentDefaultLink : document->flags & ~kDocumentDefaultLink;
    // Reached on every OK, even when nothing was edited.
    set_picture_changed(&document->changed, &kPictureChanged);
}
