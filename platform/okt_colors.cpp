#include "platform/okt_colors.h"

#include "platform/okt_port_side_internal.h"

namespace {

struct PortColors {
    OktRGBColor fore{0, 0, 0};
    OktRGBColor back{0xFFFF, 0xFFFF, 0xFFFF};
};

OktPortSideTable<PortColors>& colors()
{
    static OktPortSideTable<PortColors> table;
    return table;
}

} // namespace

void OktRGBForeColor(const OktRGBColor* color)
{
    colors().current().fore = *color;
}

void OktRGBBackColor(const OktRGBColor* color)
{
    colors().current().back = *color;
}

void OktGetForeColor(OktRGBColor* color)
{
    *color = colors().current().fore;
}

void OktGetBackColor(OktRGBColor* color)
{
    *color = colors().current().back;
}
