#include "platform/okt_quickdraw.h"

namespace {

OktPort g_screenPort{};
OktPort* g_currentPort = &g_screenPort;

// Where local (0, 0) of the current port lies on the screen.
OktPoint local_origin()
{
    const OktPixMap* map = g_currentPort->portPixMap;
    return map ? OktPoint{int16_t(-map->bounds.top), int16_t(-map->bounds.left)} : OktPoint{};
}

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

void OktGlobalToLocal(OktPoint* pt)
{
    const OktPoint origin = local_origin();
    pt->v = int16_t(pt->v - origin.v);
    pt->h = int16_t(pt->h - origin.h);
}

void OktLocalToGlobal(OktPoint* pt)
{
    const OktPoint origin = local_origin();
    pt->v = int16_t(pt->v + origin.v);
    pt->h = int16_t(pt->h + origin.h);
}
