// shapes/vector/shape_swatch.cpp: the colour swatches of the shape dialogs.
#include "platform/okt_colors.h"
#include "platform/okt_geometry.h"
#include "platform/okt_pen.h"
#include "platform/okt_quickdraw.h"
#include "shapes/vector/shape_attributes_internal.h"

// Draws one colour box: a black frame, a red one inside it when chosen, then the colour, or a
// cross when mixed. The box is a copy, so insetting it leaves the caller's alone, and the pen ends
// black either way.
void draw_shape_swatch(OktRect box, uint32_t color, bool mixed, bool chosen)
{
    const OktRGBColor black{};
    const OktRGBColor highlight{0xFFFF, 0, 0};
    OktEraseRect(&box);
    OktRGBForeColor(&black);
    OktFrameRect(&box);
    OktInsetRect(&box, 1, 1);
    if (chosen) {
        OktRGBForeColor(&highlight);
        OktFrameRect(&box);
    }
    OktInsetRect(&box, 1, 1);
    if (mixed) {
        OktRGBForeColor(&black);
        OktMoveTo(box.left, box.top);
        OktLineTo(int16_t(box.right - 1), int16_t(box.bottom - 1));
        OktMoveTo(box.left, int16_t(box.bottom - 1));
        OktLineTo(int16_t(box.right - 1), box.top);
        return;
    }
    // Multiplying by 257 repeats the byte, so 0x80 becomes 0x8080 and 0xFF reaches full 0xFFFF.
    const OktRGBColor paint{uint16_t(((color >> 16) & 0xFF) * 257), uint16_t(((color >> 8) & 0xFF) * 257),
                            uint16_t((color & 0xFF) * 257)};
    OktRGBForeColor(&paint);
    OktPaintRect(&box);
    OktRGBForeColor(&black);
}
