// Drawing into a palette's window and putting the port back.
#include "palettes/palette_content_port.h"

#include "platform/okt_colors.h"
#include "platform/okt_windows.h"

PalettePortScope::PalettePortScope(OktWindowRecord* window)
{
    OktGetPort(&saved_port_);
    if (window == nullptr)
        return;
    port_ = window;
    OktSetPort(port_);
    OktGetForeColor(&saved_fore_);
    saved_clip_ = OktNewRgn();
    if (saved_clip_ != nullptr)
        OktGetClip(saved_clip_);
}

PalettePortScope::~PalettePortScope()
{
    if (port_ != nullptr) {
        OktSetPort(port_);
        if (saved_clip_ != nullptr)
            OktSetClip(saved_clip_);
        OktDisposeRgn(saved_clip_);
        OktRGBForeColor(&saved_fore_);
    }
    OktSetPort(saved_port_);
}

void palette_invalidate_rect(OktWindowRecord* window, const OktRect& rect)
{
    if (window == nullptr)
        return;
    PalettePortScope scope(window);
    OktInvalRect(&rect);
}
