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
    const bool force_x11 = forced && std::strcmp(forced, "x11") == 0;
    if (forced && !force_x11)
        std::fprintf(stderr,
                     "lumarti8: LUMARTI_BACKEND=%s is neither headless nor x11; choosing by DISPLAY\n",
                     forced);
    const char* display = std::getenv("DISPLAY");
    if (force_x11 || (display && *display)) {
        // Opening is the check that the display answers: the connection's
        // set-up is a full exchange with the server.
        if (std::unique_ptr<OktBackend> x11 = OktMakeX11Backend())
            return x11;
        if (force_x11)
            std::fprintf(stderr, "lumarti8: the X display cannot be opened; running without a display\n");
    }
    return OktMakeHeadlessBackend();
}
