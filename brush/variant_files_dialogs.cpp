// The name dialogs of "Save Variant" (27) and "Save Brush" (7): one loop
// serves both; dialog 27 adds the colours check box.
#include "brush/variant_files.h"

#include "brush/variant_files_internal.h"
#include "platform/okt_controls.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_events.h"
#include "platform/okt_input.h"
#include "shell/alerts.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_placement.h"
#include "shell/dialog_support.h"
#include "shell/menu_state.h"
#include "shell/modal_dispatch.h"
#include "toolkit/counted_string.h"

namespace {

constexpr int16_t kSaveVariantDialog = 27;
constexpr int16_t kCategoryNameDialog = 7;
constexpr int16_t kNameItemOk = 1;
constexpr int16_t kNameItemCancel = 2;
constexpr int16_t kNameItemField = 3;
constexpr int16_t kNameItemColours = 6;
constexpr int16_t kNameTooLongMessage = 335;

// Return and Enter press OK even while it is dimmed, so that a name too
// long is told why it is refused; other keys get the standard verdict;
// other windows keep working, and a modal state that must end cancels.
bool name_dialog_filter(OktDialogRecord* dialog, OktEventRecord* event, int16_t* item)
{
    const auto character = uint8_t(event->message & 0xFF);
    if (event->what == kOktKeyDown && (character == kOktCharReturn || character == kOktCharEnter)) {
        *item = kNameItemOk;
        return true;
    }
    if (standard_dialog_filter(dialog, event, item))
        return true;
    if (!OktIsDialogEvent(event) && !modal_event_dispatch(event, dialog, nullptr, nullptr)) {
        *item = kNameItemCancel;
        return true;
    }
    return false;
}

// Runs dialog `dialog_id` on the counted `name`, which only an accepted name
// (at most kMaxTypedVariantName characters) replaces; `colours` is the check
// box of dialog 27, null for dialog 7.
bool run_name_dialog(int16_t dialog_id, uint8_t* name, bool* colours)
{
    OktDialogRecord* dialog = open_and_show_dialog(dialog_id, nullptr, kOktDialogInFront);
    if (dialog == nullptr)
        return false;
    OktHandle field = dialog_item_handle(dialog, kNameItemField);
    OktSetDialogItemText(field, name);
    OktSelectDialogItemText(dialog, kNameItemField, 0, 32767);
    if (colours != nullptr)
        if (OktControl* box = dialog_item_control(dialog, kNameItemColours))
            OktSetControlValue(box, *colours ? 1 : 0);
    disable_menus_for_modal(true);
    bool confirmed = false;
    CountedString text;
    for (;;) {
        OktGetDialogItemText(field, text);
        if (OktControl* ok = dialog_item_control(dialog, kNameItemOk))
            OktHiliteControl(ok, typed_name_verdict(text) == TypedName::kAcceptable ? kOktControlActive
                                                                                    : kOktControlInactive);
        int16_t item = 0;
        OktModalDialog(name_dialog_filter, &item);
        if (item == kNameItemCancel)
            break;
        if (item == kNameItemColours && colours != nullptr) {
            *colours = !*colours;
            if (OktControl* box = dialog_item_control(dialog, kNameItemColours))
                OktSetControlValue(box, *colours ? 1 : 0);
            continue;
        }
        if (item != kNameItemOk)
            continue;
        OktGetDialogItemText(field, text);
        const TypedName verdict = typed_name_verdict(text);
        if (verdict == TypedName::kTooLong) {
            (void)alert_message(kNameTooLongMessage);
            continue;
        }
        if (verdict == TypedName::kEmpty)
            continue;
        slashes_to_dashes(text);
        pstr_copy(name, text);
        confirmed = true;
        break;
    }
    OktDisposeDialog(dialog);
    disable_menus_for_modal(false);
    return confirmed;
}

} // namespace

TypedName typed_name_verdict(const uint8_t* name)
{
    if (name[0] == 0)
        return TypedName::kEmpty;
    return name[0] > kMaxTypedVariantName ? TypedName::kTooLong : TypedName::kAcceptable;
}

void slashes_to_dashes(uint8_t* name)
{
    for (int i = 1; i <= name[0]; ++i)
        if (name[i] == '/')
            name[i] = '-';
}

bool save_variant_dialog(uint8_t* name, bool& colours)
{
    return run_name_dialog(kSaveVariantDialog, name, &colours);
}

bool category_name_dialog(uint8_t* name)
{
    return run_name_dialog(kCategoryNameDialog, name, nullptr);
}
