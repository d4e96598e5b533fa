#include "platform/okt_pen.h"

#include "platform/okt_port_side_internal.h"

namespace {

struct PortPen {
    OktPoint size{1, 1};
};

OktPortSideTable<PortPen>& pens()
{
    static OktPortSideTable<PortPen> table;
    return table;
}

} // namespace

void OktPenSize(int16_t width, int16_t height)
{
    pens().current().size = OktPoint{height, width};
}

OktPoint OktGetPenSize()
{
    return pens().current().size;
}

void OktPenNormal()
{
    pens().current() = PortPen{};
}

void OktFrameRoundRect(const OktRect*, int16_t, int16_t)
{
    // No port has pixels until the display backend draws them.
}
