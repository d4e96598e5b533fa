// palettes/palette_colors.h: the system colours the palette objects draw
// with, 0x00RRGGBB.
//
// The platform keeps one fixed colour scheme (its menus, window frames and
// themed bevels), so these are constants of that scheme and every drawing
// is the same on every machine.
#pragma once
#include <cstdint>

#include "platform/okt_theme.h"

constexpr uint32_t kPaletteButtonFaceColor = kOktThemeFace;
constexpr uint32_t kPaletteButtonShadowColor = kOktThemeShadow;
constexpr uint32_t kPaletteButtonHighlightColor = kOktThemeLight;
constexpr uint32_t kPaletteDarkShadowColor = kOktThemeFrame;
constexpr uint32_t kPalette3DLightColor = kOktThemeFaceHot;
constexpr uint32_t kPaletteGreyTextColor = kOktThemeDisabledMark;
// The platform's menus and menu bar are black on white.
constexpr uint32_t kPaletteMenuColor = 0xFFFFFF;
constexpr uint32_t kPaletteMenuBarColor = 0xFFFFFF;
constexpr uint32_t kPaletteMenuTextColor = 0x000000;
// The grey of an inactive window's title bar.
constexpr uint32_t kPaletteInactiveCaptionColor = 0xEEEEEE;

// The window metrics the frame and the content use: the breadth of the
// system's vertical and horizontal scroll bars (this target's are fixed).
constexpr int16_t kPaletteVScrollWidth = 15;
constexpr int16_t kPaletteHScrollHeight = 15;

// The system's selection colours: a selected list row or cell and its text.
constexpr uint32_t kPaletteSelectionColor = 0x0A246A;
constexpr uint32_t kPaletteSelectionTextColor = 0xFFFFFF;
