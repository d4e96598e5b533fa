// The content rectangle of a palette window.
#include "palettes/palette_content.h"

#include "platform/okt_windows.h"

void palette_content_rect(const PaletteRecord* palette, OktRect* out)
{
    *out = OktRect{};
    if (palette == nullptr || palette->window == nullptr)
        return;
    OktRect rect = palette->window->portRect;
    // In a port at (0, 0), 200 wide and 100 high, without kPaletteLayoutA, the content runs from 1
    // to 99 down and from 1 to 199 less the scroll-bar width across.
    if ((palette->palette_flags & kPaletteHoldsCards) != 0) {
        rect.top += 1;
        rect.left += 1;
        rect.right -= 1 + kPaletteVScrollWidth;
        rect.bottom -= (palette->palette_flags & kPaletteLayoutA) != 0 ? kPaletteHScrollHeight : 1;
    }
    *out = rect;
}
