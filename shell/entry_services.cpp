#include "shell/entry_services.h"

#include "shell/main_event_loop.h"
#include "shell/settings_resources.h"

#include "script/command_dispatch.h"
#include "shell/menu_state.h"

#include <cstdio>

namespace {

// The part of the quit sequence that has something to do yet.
bool quit_now()
{
    if (!shutdown_done && !save_settings_resources())
        std::fputs("lumarti8: the settings could not all be written\n", stderr);
    shutdown_done = 1;
    quit_requested = 1;
    return true;
}

// The menu bar is tracked by the main loop after its wait returns, so the
// Quit command arrives outside the wait; the loop itself is the safe point
// then, unless a modal state holds the menu bar.
bool bound_app_request_quit(const CommandCall&)
{
    return !menus_disabled_for_modal() && quit_now();
}

} // namespace

bool app_request_quit()
{
    return in_wait_next_event && quit_now();
}

void bind_quit_command()
{
    bind_command_routine("app_request_quit", bound_app_request_quit);
}

intptr_t net_host_lookup_reply(OktNativeWindow*, uint32_t, uintptr_t, intptr_t)
{
    return 0;
}

void switch_variant_for_tablet_pointer(const TabletProximity&) {}
