// layers/fill_engine_busy.cpp: dialog 43, shown while a long flood fill runs.
#include "layers/fill_engine.h"

#include "platform/okt_dialog_mgr.h"
#include "platform/okt_time.h"
#include "platform/okt_windows.h"
#include "shell/dialog_placement.h"

void fill_busy_dialog_check(uint32_t start_ticks)
{
    if (fill_state.busy_shown || OktTickCount() - start_ticks <= uint32_t(kFillBusyAfterTicks))
        return;
    // Shown once per fill, even when it cannot be made: the fill goes on.
    fill_state.busy_shown = 1;
    OktDialogRecord* dialog = open_dialog(kFillBusyDialog, nullptr, kOktDialogInFront);
    if (dialog == nullptr)
        return;
    OktShowWindow(dialog);
    OktDrawDialog(dialog);
    fill_state.busy_dialog = dialog;
}

void fill_busy_dialog_close()
{
    if (fill_state.busy_dialog != nullptr)
        OktDisposeDialog(fill_state.busy_dialog);
    fill_state.busy_dialog = nullptr;
    fill_state.busy_shown = 0;
}
