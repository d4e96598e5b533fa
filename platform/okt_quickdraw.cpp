#include "platform/okt_quickdraw.h"

namespace {

OktPort g_screenPort{};
OktPort* g_currentPort = &g_screenPort;

} // namespace

void OktGetPort(OktPort** port)
{
    *port = g_currentPort;
}

void OktSetPort(OktPort* port)
{
    g_currentPort = port ? port : &g_screenPort;
}

OktPort* OktScreenPort()
{
    return &g_screenPort;
}
