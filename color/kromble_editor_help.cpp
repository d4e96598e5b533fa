// color/kromble_editor_help.cpp: help on a formula token (dialog 186): the
// token's name, title and text by its help entry, with buttons that step
// through the entries.
#include "color/kromble_editor.h"

#include "color/kromble_code.h"
#include "color/kromble_editor_internal.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_resources.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_placement.h"
#include "shell/dialog_support.h"

namespace {

constexpr int16_t kHelpItemName = 2, kHelpItemTitle = 3, kHelpItemText = 4;
constexpr int16_t kHelpItemPrevious = 5, kHelpItemNext = 6;

// Entry 0 stands for a token without help: the zeroed buffer is an empty counted string, so all
// three items are blanked. The buffer is declared inside the loop so that text from one list can't
// linger in the next item.
void show_entry(OktDialogRecord* dialog, int32_t entry)
{
    const int16_t lists[] = {kKrombleTokenNameList, kKrombleHelpTitleList, kKrombleHelpTextList};
    const int16_t items[] = {kHelpItemName, kHelpItemTitle, kHelpItemText};
    for (int i = 0; i < 3; ++i) {
        uint8_t text[256] = {};
        if (entry > 0)
            OktGetIndString(text, lists[i], int16_t(entry));
        OktSetDialogItemText(dialog_item_handle(dialog, items[i]), text);
    }
}

} // namespace

void kromble_token_help(const KrombleToken& token)
{
    // Number and variable tokens have no entry in the index, so for them the dialog opens blank at
    // 0; either step button then leads to entry 1.
    int32_t entry = kromble_help_index(token.code);
    OktDialogRecord* dialog = open_and_show_dialog(kKrombleHelpDialog, nullptr, kOktDialogInFront);
    if (dialog == nullptr)
        return;
    show_entry(dialog, entry);
    for (;;) {
        int16_t item = 0;
        OktModalDialog(standard_dialog_filter, &item);
        if (item == kItemOk || item == kItemCancel || item < 0)
            break;
        // Stepping past either end returns the same entry, which is simply drawn again. Other
        // items skip the redraw and wait for the next hit.
        if (item == kHelpItemPrevious)
            entry = kromble_help_previous(entry);
        else if (item == kHelpItemNext)
            entry = kromble_help_next(entry);
        else
            continue;
        show_entry(dialog, entry);
    }
    OktDisposeDialog(dialog);
}
