#include "platform/okt_backend.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/okt_screen.h"

namespace {

std::unique_ptr<OktBackend>& current()
{
    static std::unique_ptr<OktBackend> backend;
    return backend;
}

} // namespace

OktBackend& OktCurrentBackend()
{
    std::unique_ptr<OktBackend>& backend = current();
    if (!backend)
        backend = OktMakeHeadlessBackend();
    return *backend;
}

void OktSetBackend(std::unique_ptr<OktBackend> backend)
{
    current() = backend ? std::move(backend) : OktMakeHeadlessBackend();
    OktScreenReset();
}

std::unique_ptr<OktBackend> OktOpenBackendFromEnvironment()
{
    const char* forced = std::getenv("LUMARTI_BACKEND");
    if (forced && std::strcmp(forced, "headless") == 0)
        return OktMakeHeadlessBackend();
    const bool want_x11 = (forced && std::strcmp(forced, "x11") == 0) || std::getenv("DISPLAY");
    if (want_x11) {
        if (std::unique_ptr<OktBackend> x11 = OktMakeX11Backend())
            return x11;
        if (forced)
            std::fprintf(stderr, "lumarti8: the X display cannot be opened; running without a display\n");
    }
    return OktMakeHeadlessBackend();
}
