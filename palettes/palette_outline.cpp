#include "palettes/palette_drawing.h"

#include "platform/okt_pen.h"
#include "platform/okt_quickdraw.h"

void xor_window_outline(OktPort* port, OktPort* restore_port, const OktRect& rect)
{
    // One pixel out, and room above for a floating window's title bar.
    const OktRect frame{int16_t(rect.top - 13), int16_t(rect.left - 1), int16_t(rect.bottom + 2),
                        int16_t(rect.right + 2)};
    OktSetPort(port);
    OktPenNormal();
    OktPenPat(&kOktGrayPat);
    OktPenMode(kOktPatXor);
    OktFrameRect(&frame);
    OktPenNormal();
    if (restore_port != nullptr)
        OktSetPort(restore_port);
}
