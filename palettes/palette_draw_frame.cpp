// The frame of a palette window around its content, by the palette flags.
#include "palettes/palette_content.h"

#include "platform/okt_geometry.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_regions.h"
#include "platform/okt_theme.h"
#include "platform/okt_windows.h"
#include "toolkit/system_services.h"

namespace {

// Paints, in the button face, what of `area` lies in the port but outside
// the content, less the scroll column (from the content's top to its
// bottom) of a palette with one.
void paint_margins(const PaletteRecord& palette, const OktRect& area, const OktRect& content)
{
    const OktRect& port = palette.window->portRect;
    OktRect visible{};
    if (!OktSectRect(&area, &port, &visible))
        return;
    OktRegion* margins = OktNewRgn();
    OktRegion* cut = OktNewRgn();
    if (margins != nullptr && cut != nullptr) {
        OktRectRgn(margins, &visible);
        OktRectRgn(cut, &content);
        OktDiffRgn(margins, cut, margins);
        if ((palette.palette_flags & kPaletteListScroll) != 0) {
            const OktRect column{content.top, int16_t(port.right - kPaletteVScrollWidth), content.bottom,
                                 port.right};
            OktRectRgn(cut, &column);
            OktDiffRgn(margins, cut, margins);
        }
        set_fore_color_rgb(kPaletteButtonFaceColor);
        OktPaintRgn(margins);
    }
    OktDisposeRgn(cut);
    OktDisposeRgn(margins);
}

// The size box in the port's bottom-right square; the classic look sits it
// one pixel to the left and two shorter, inside the window's own edge.
void draw_size_box(const OktRect& port)
{
    OktRect box{int16_t(port.bottom - kPaletteHScrollHeight), int16_t(port.right - kPaletteVScrollWidth),
                port.bottom, port.right};
    if (!OktIsThemeActive()) {
        OktOffsetRect(&box, -1, 0);
        box.bottom -= 2;
    }
    OktDrawThemePart(kOktThemeScrollBarClass, kOktThemeSizeBoxPart, kOktThemeNormal, &box);
}

void frame_content(const PaletteRecord& palette, const OktRect& content)
{
    OktRect outline = content;
    OktInsetRect(&outline, -1, -1);
    set_fore_color_rgb(kPaletteDarkShadowColor);
    OktFrameRect(&outline);
    if ((palette.palette_flags & kPaletteLayoutA) == 0)
        return;
    // The bottom line runs on under the scroll column, above the size box.
    const OktRect run{int16_t(outline.bottom - 1), outline.right, outline.bottom,
                      int16_t(outline.right + kPaletteVScrollWidth)};
    OktPaintRect(&run);
}

} // namespace

void draw_palette_frame(const PaletteRecord& palette, const OktRect& area, const OktRect& content)
{
    const uint32_t flags = palette.palette_flags;
    const OktRect& port = palette.window->portRect;
    if ((flags & (kPaletteResizable | kPaletteLayoutA)) != 0) {
        OktClipRect(&port);
        paint_margins(palette, area, content);
        if ((flags & kPaletteResizable) != 0)
            draw_size_box(port);
        frame_content(palette, content);
        return;
    }
    if ((flags & kPaletteHoldsCards) == 0)
        return;
    OktRect outline = port;
    outline.bottom -= 1;
    OktClipRect(&port);
    set_fore_color_rgb(kPaletteDarkShadowColor);
    OktFrameRect(&outline);
}
