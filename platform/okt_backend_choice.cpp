// The backend chosen at start (okt_backend.h).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/okt_backend.h"

std::unique_ptr<OktBackend> OktOpenBackendFromEnvironment()
{
    const char* forced = std::getenv("LUMARTI_BACKEND");
    if (forced && std::strcmp(forced, "headless") == 0)
        return OktMakeHeadlessBackend();
    if (forced && *forced && std::strcmp(forced, "x11") != 0)
        std::fprintf(stderr, "lumarti8: LUMARTI_BACKEND=%s is neither headless nor x11; using x11\n", forced);
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        std::fputs("lumarti8: no X display is reachable: DISPLAY is not set. The program shows its "
                   "window on an X display (LUMARTI_BACKEND=headless runs it without one, for tests).\n",
                   stderr);
        return nullptr;
    }
    // Opening is the check that the display answers: the connection's
    // set-up is a full exchange with the server.
    if (std::unique_ptr<OktBackend> x11 = OktMakeX11Backend())
        return x11;
    std::fprintf(stderr, "lumarti8: no X display is reachable at DISPLAY=%s.\n", display);
    return nullptr;
}
