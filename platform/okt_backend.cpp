/*
 * Keeps the single current backend in a function-local static, made headless on first use;
 * replacing it must come before OktScreenReset, which re-makes the framebuffer for the new one.
 */
#include "platform/okt_backend.h"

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
