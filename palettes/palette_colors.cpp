// palettes/palette_colors.cpp: the fixed scheme, as the platform draws it.
#include "palettes/palette_colors.h"

#include "platform/okt_theme.h"

uint32_t palette_sys_color(PaletteSysColor which)
{
    switch (which) {
    case PaletteSysColor::ButtonFace:
        return kOktThemeFace;
    case PaletteSysColor::ButtonShadow:
        return kOktThemeShadow;
    case PaletteSysColor::ButtonHighlight:
        return kOktThemeLight;
    case PaletteSysColor::DarkShadow:
        return kOktThemeFrame;
    case PaletteSysColor::Light3D:
        return kOktThemeFaceHot;
    case PaletteSysColor::GreyText:
        return kOktThemeDisabledMark;
    case PaletteSysColor::Menu: // the platform's menus are white
    case PaletteSysColor::MenuBar:
        return 0xFFFFFF;
    case PaletteSysColor::MenuText:
        return 0x000000;
    case PaletteSysColor::InactiveCaptionGradient: // the inactive title bar's grey
        return 0xEEEEEE;
    }
    return 0;
}
