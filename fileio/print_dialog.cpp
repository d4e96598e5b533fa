// fileio/print_dialog.cpp: the print mode and options of the job dialog.
#include "fileio/print_dialog.h"

#include "platform/okt_print.h"
#include "toolkit/user_abort.h"

// Carries the chosen print mode from one print dialog to the next and adapts the dialog's items to
// it. print_dialog_hook runs before the dialog to install the procedure and copy the stored mode
// into a working one, and afterwards stores the working mode if the dialog was accepted. In
// between, print_dialog_proc handles the clicks and has show_mode refresh the items. The two check
// boxes have no working copy: a click changes the stored option at once.
int16_t g_print_mode = 1;
uint8_t g_print_mode1_option = 0;
uint8_t g_print_option = 1;

namespace {

// While the dialog is open: the mode shown and the dialog's record.
int16_t g_working_mode = 1;
OktPrintDialogRecord* g_dialog_record = nullptr;

constexpr int16_t kMaxPrintPage = 4;

// The mode's page range: separations print up to four plates.
void show_mode(OktDialogRecord* window, bool select_all_pages)
{
    OktPrCheckRadioButton(window, kPrintItemFirstMode, kPrintItemLastMode,
                          int16_t(kPrintItemFirstMode - 1 + g_working_mode));
    OktPrShowDlgItem(window, kPrintItemGrey, g_working_mode == 1);
    if (g_working_mode == 1)
        OktPrCheckDlgButton(window, kPrintItemGrey, g_print_mode1_option != 0);
    const bool plates = g_working_mode == 3;
    // Only mode 3 offers a page range, 1 to 4. The other modes are a single page, so their range
    // items are disabled below.
    if (g_dialog_record != nullptr)
        g_dialog_record->max_page = plates ? kMaxPrintPage : 1;
    for (int16_t id : {kOktPdItemPages, kOktPdItemFrom, kOktPdItemTo, kOktPdItemFromLabel, kOktPdItemToLabel})
        OktPrEnableDlgItem(window, id, plates);
    // After a click on a mode without plates, a range chosen under mode 3 must not stay selected.
    // The first display passes false and leaves the selection alone.
    if (!plates && select_all_pages)
        OktPrCheckRadioButton(window, kOktPdItemAll, kOktPdItemPages, kOktPdItemAll);
}

} // namespace

void print_dialog_hook(int32_t before, int32_t accepted, int32_t /*unused*/, void* print_dialog)
{
    auto* record = static_cast<OktPrintDialogRecord*>(print_dialog);
    if (record == nullptr || (record->flags & (kOktPdPrintSetup | kOktPdReturnDefault)) != 0)
        return;
    if (before) {
        record->flags |= kOktPdEnablePrintHook | kOktPdEnablePrintTemplate | kOktPdNoSelection;
        record->hook = print_dialog_proc;
        record->instance = g_toolkitInstance;
        record->template_id = kPrintDialogTemplate;
        g_working_mode = g_print_mode;
        record->min_page = 1;
        // The widest range to start with; show_mode lowers it to 1 for the modes without plates.
        record->max_page = kMaxPrintPage;
        g_dialog_record = record;
        return;
    }
    record->flags &=
        ~(kOktPdEnablePrintHook | kOktPdEnablePrintTemplate | kOktPdNoSelection | kOktPdNoPageNums);
    if (accepted)
        g_print_mode = g_working_mode;
    g_dialog_record = nullptr;
}

intptr_t print_dialog_proc(OktDialogRecord* window, uint32_t message, uintptr_t wparam, intptr_t lparam)
{
    if (message == kOktWmInitDialog) {
        if (lparam != 0)
            g_dialog_record = reinterpret_cast<OktPrintDialogRecord*>(lparam);
        OktPrCheckDlgButton(window, kPrintItemFit, g_print_option != 0);
        OktPrShowDlgItem(window, kPrintItemHidden, false);
        show_mode(window, false);
        return 1;
    }
    if (message != kOktWmCommand)
        return 0;
    const int16_t id = int16_t(wparam & 0xFFFF);
    switch (id) {
    case kPrintItemGrey:
        g_print_mode1_option = g_print_mode1_option ? 0 : 1;
        OktPrCheckDlgButton(window, kPrintItemGrey, g_print_mode1_option != 0);
        return 1;
    case kPrintItemFit:
        g_print_option = g_print_option ? 0 : 1;
        OktPrCheckDlgButton(window, kPrintItemFit, g_print_option != 0);
        return 1;
    default:
        if (id >= kPrintItemFirstMode && id <= kPrintItemLastMode) {
            // Control 1063 gives 1063 - 1061 + 1 = mode 3. g_print_mode waits for the hook's
            // accepted call.
            g_working_mode = int16_t(id - kPrintItemFirstMode + 1);
            show_mode(window, true);
            return 1;
        }
        return 0;
    }
}
