#include "platform/okt_backend.h"

std::unique_ptr<OktBackend> OktMakeX11Backend(const char*)
{
    return nullptr; // the X11 presentation is being written
}
