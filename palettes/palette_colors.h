// palettes/palette_colors.h: the system colours the palette objects draw
// with, 0x00RRGGBB.
//
// The platform keeps one fixed colour scheme (its menus, window frames and
// themed bevels), so the answers are constants of that scheme and every
// drawing is the same on every machine. User-interface thread only.
#pragma once
#include <cstdint>

enum class PaletteSysColor : uint8_t {
    ButtonFace,
    ButtonShadow,
    ButtonHighlight,
    DarkShadow,
    Light3D,
    GreyText,
    Menu,
    MenuText,
    MenuBar,
    InactiveCaptionGradient,
};

uint32_t palette_sys_color(PaletteSysColor which);
