#include "shell/quit_sequence.h"

#include <cstdio>

#include "brush/tablet_adapter.h"
#include "brush/variant_files.h"
#include "color/color_set_file.h"
#include "fileio/clipboard.h"
#include "fileio/document_script_commands.h"
#include "palettes/custom_palettes.h"
#include "platform/okt_menus.h"
#include "raster/tile_store.h"
#include "script/command_dispatch.h"
#include "script/recording_auto.h"
#include "shell/app_init_steps.h"
#include "shell/app_startup.h"
#include "shell/document_window.h"
#include "shell/filecmds_services.h"
#include "shell/front_document.h"
#include "shell/main_event_loop.h"
#include "shell/menu_state.h"
#include "shell/settings_resources.h"
#include "toolkit/resource_file.h"

namespace {

// The File menu item whose state stands for "quitting is possible now".
constexpr int16_t kQuitGateItem = 24;

bool file_menu_allows_quit()
{
    OktMenuHandle menu = OktGetMenuHandle(kFileMenuId);
    return menu == nullptr || (OktIsMenuItemEnabled(menu, 0) && OktIsMenuItemEnabled(menu, kQuitGateItem));
}

// Closes every document, front first; false at the first that stays open
// (the user cancelled its save question). Those closed before stay closed.
bool close_documents_for_quit()
{
    while (front_document_window() != nullptr && front_document() != nullptr) {
        if (!close_front_document())
            return false;
        record_close_token();
    }
    return true;
}

void shut_modules_down_for_quit()
{
    save_current_variant_changes();
    network_disconnect();
    close_script_system();
    tablet_shutdown();
    if (clipboard_is_newer)
        (void)export_clipboard();
    free_resource_file_names();
    event_loop_regions_dispose();
    if (!save_settings_resources())
        std::fputs("lumarti8: the settings could not all be written\n", stderr);
    close_tile_cache();
    delete_tablet();
}

// Every step of the request after the check of the loop's wait.
bool quit_in_order()
{
    if (shutdown_done) {
        quit_requested = 1;
        return true;
    }
    if (mosaic_in_progress || frame_stack_busy)
        return false;
    if (!ask_save_color_set() || !save_mixer_on_quit())
        return false;
    save_custom_palettes();
    if (!file_menu_allows_quit())
        return false;
    if (!close_documents_for_quit())
        return false;
    shut_modules_down_for_quit();
    shutdown_done = 1;
    quit_requested = 1;
    return true;
}

// The menu bar is tracked by the main loop after its wait returns, so the
// Quit command arrives outside the wait; the loop itself is the safe point
// then, unless a modal state holds the menu bar.
bool bound_app_request_quit(const CommandCall&)
{
    return !menus_disabled_for_modal() && quit_in_order();
}

} // namespace

bool app_request_quit()
{
    return in_wait_next_event && quit_in_order();
}

void bind_quit_command()
{
    bind_command_routine("app_request_quit", bound_app_request_quit);
}
