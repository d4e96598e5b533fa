// layers/group_collapse_dialog.cpp: the warning before a group holding more
// than plain image floaters is collapsed (dialog 205), with its box that
// stops the question for the rest of the program's run.
#include "layers/group_collapse.h"

#include "platform/okt_controls.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_placement.h"
#include "shell/dialog_support.h"
#include "shell/menu_state.h"

uint8_t g_collapse_dont_ask = 0;

namespace {

void show_dont_ask(OktDialogRecord* dialog)
{
    if (OktControl* box = dialog_item_control(dialog, kCollapseWarningDontAsk))
        OktSetControlValue(box, g_collapse_dont_ask != 0 ? 1 : 0);
}

} // namespace

bool group_collapse_allowed(const FloaterRecord* floater)
{
    if (floater == nullptr || g_collapse_dont_ask != 0)
        return true;
    OktDialogRecord* dialog = open_and_show_dialog(kDialogCollapseWarning, nullptr, kOktDialogInFront);
    // A warning that cannot be shown is a refusal: nothing is lost.
    if (dialog == nullptr)
        return false;
    show_dont_ask(dialog);
    disable_menus_for_modal(true);
    int16_t item = 0;
    for (;;) {
        OktModalDialog(standard_dialog_filter, &item);
        if (item == kCollapseWarningOk || item == kCollapseWarningCancel)
            break;
        if (item == kCollapseWarningDontAsk) {
            g_collapse_dont_ask = g_collapse_dont_ask != 0 ? 0 : 1;
            show_dont_ask(dialog);
        }
    }
    OktDisposeDialog(dialog);
    disable_menus_for_modal(false);
    return item == kCollapseWarningOk;
}
