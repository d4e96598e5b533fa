/*
 * Keeps the current port's two colours at 16 bits a channel and rounds to 8 bits only when
 * OktColorToPixel32 packs a pixel word.
 */
#include "platform/okt_colors.h"

#include "platform/okt_draw_internal.h"

namespace {

// A 16-bit channel to 8 bits, to the nearest: c / 257 rounded.
constexpr uint32_t channel8(uint16_t c)
{
    // 128 is half of 257, and 65535 gives 65663 / 257 = 255, so a channel cannot spill into its
    // neighbour's byte.
    return (uint32_t(c) + 128) / 257;
}

} // namespace

void OktRGBForeColor(const OktRGBColor* color)
{
    okt_draw_internal::current_port().rgbFgColor = *color;
}

void OktRGBBackColor(const OktRGBColor* color)
{
    okt_draw_internal::current_port().rgbBkColor = *color;
}

void OktGetForeColor(OktRGBColor* color)
{
    *color = okt_draw_internal::current_port().rgbFgColor;
}

void OktGetBackColor(OktRGBColor* color)
{
    *color = okt_draw_internal::current_port().rgbBkColor;
}

uint32_t OktColorToPixel32(OktRGBColor color)
{
    return (channel8(color.red) << 16) | (channel8(color.green) << 8) | channel8(color.blue);
}
