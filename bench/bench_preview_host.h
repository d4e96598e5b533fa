// bench/bench_preview_host.h: the dialog on the headless screen that the
// effect preview benchmarks open their pane in.
#pragma once
#include <cstdint>

#include "platform/okt_backend.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"

namespace bench_preview_host {

// A dialog of the localized library large enough for a 300 x 300 pane (344 x 460).
constexpr int16_t kHostDialog = 20;

// The headless screen made current, the localized library opened and the
// host dialog shown on it; null when either cannot be had.
inline OktDialogRecord* open_host_dialog()
{
    OktSetBackend(OktMakeHeadlessBackend(OktPoint{1024, 1280}));
    if (OktOpenResFile(LUMARTI_RUNTIME_DIR "/LumartiIntl.rsr", kOktResReadOnly) <= 0)
        return nullptr;
    OktDialogRecord* dialog = OktGetNewDialog(kHostDialog, nullptr, kOktDialogInFront);
    if (dialog == nullptr)
        return nullptr;
    OktMoveWindow(dialog, 100, 100, true);
    OktShowWindow(dialog);
    return dialog;
}

} // namespace bench_preview_host
