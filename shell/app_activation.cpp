// The program coming to the front and going to the background.
#include "shell/palette_visibility.h"

#include "fileio/clipboard.h"
#include "palettes/palette_windows.h"
#include "platform/okt_controls.h"
#include "platform/okt_windows.h"
#include "shell/activation_services.h"
#include "shell/app_startup.h"
#include "shell/filecmds_services.h"
#include "shell/front_document.h"
#include "shell/loop_services.h"
#include "shell/main_event_loop.h"
#include "shell/window_object.h"
#include "toolkit/pen_tablet.h"

// Undoes app_suspend: marks the program as in front, turns the tablet on and highlights the
// floating windows, then the front document window if there is one.
void app_resume(intptr_t clipboard_may_have_changed)
{
    app_in_front = 1;
    if (tablet != nullptr)
        tablet->Enable();
    if (clipboard_may_have_changed != 0)
        check_scrap_changed();
    hilite_floating_windows(true);
    OktWindowRecord* front = front_document_window();
    if (front == nullptr)
        return;
    // Only the highlighting depends on the window's state; its controls are redrawn either way.
    if (!front->hilited)
        OktHiliteWindow(front, true);
    OktDrawControls(front);
}

void app_suspend()
{
    // After shutdown the windows, tablet and clipboard are left alone.
    if (shutdown_done != 0)
        return;
    // Taken before the tool tip is hidden and the floating windows change, as the start of the
    // walk below.
    OktWindowRecord* front = OktFrontWindow();
    app_in_front = 0;
    if (tablet != nullptr)
        tablet->Disable();
    if (clipboard_is_newer)
        (void)export_clipboard();
    auto_clone_running = 0;
    if (get_tool_tip_window() != nullptr)
        hide_tool_tip();
    hilite_floating_windows(false);
    // Walks the windows from the front one back, skipping those that are not document windows.
    for (OktWindowRecord* window = front; window != nullptr; window = OktNextWindow(window)) {
        if (!is_document_window(window))
            continue;
        if (window->hilited)
            OktHiliteWindow(window, false);
        OktDrawControls(window);
    }
}
