#include "shell/entry_services.h"

#include "shell/main_event_loop.h"
#include "shell/settings_resources.h"

#include "script/command_dispatch.h"

#include <cstdio>

namespace {

bool bound_app_request_quit(const CommandCall&)
{
    return app_request_quit();
}

} // namespace

bool app_request_quit()
{
    if (!in_wait_next_event)
        return false;
    if (!shutdown_done && !save_settings_resources())
        std::fputs("lumarti8: the settings could not all be written\n", stderr);
    shutdown_done = 1;
    quit_requested = 1;
    return true;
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
