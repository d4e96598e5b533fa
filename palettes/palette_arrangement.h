// palettes/palette_arrangement.h: the floating palettes brought back at start
// from the saved palette locations, and the switch between the standard and
// the compact colour card. User-interface thread only.
#pragma once
#include <cstdint>

// Colour mode bits of the general preferences' byte 1.
constexpr uint8_t kCompactColorsMode = 0x20;
constexpr uint8_t kColorsModeOther = 0x40;

// Makes a floating palette for every floating entry of the kept saved
// locations; then, in compact-colours mode, swaps the colour cards.
void restore_palette_groups();
// Shrinks every shown floating palette that reaches over the window below
// it in its column (such as the docked Controls bar) so that it ends there;
// start-up calls it once the docked palettes have their places.
void fit_floating_palettes_to_room();
// Exchanges cards 1 and 7 (places and numbers); false unless both exist.
bool swap_colour_cards(bool fit);
// The Standard Colors and Compact Colors commands; true when they switched.
bool use_standard_colors_palette();
bool use_compact_colors_palette();

// Whether the colour mode is compact now.
bool compact_colors_mode();

// Card kind class by number: 1 list-like (may stretch), 2 portfolios,
// 3 fixed-size content.
int palette_kind_class(int32_t palette_number);
bool palette_kind_stretches(int32_t palette_number);
