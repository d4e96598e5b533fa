// palettes/palette_startup_services.h: what loading the palettes asks of the
// saved palette locations, which are not built yet, by their final names.
//
// No locations are saved yet, so every query answers "none": the loader then
// places each palette itself and shows every palette but the hidden panel
// container. User-interface thread only.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/okt_types.h"

constexpr size_t kPaletteEntrySize = 420;
constexpr size_t kLocationsHeaderSize = 34;

// The saved 420-byte entry of palette `number` into `entry`: whether a
// saved record exists (none: false, `entry` untouched).
bool saved_palette_entry(int16_t number, uint8_t* entry);
// The saved rectangle of palette `number` (global): false, none is saved.
bool saved_palette_position(int16_t number, OktRect* rect);
// The 34-byte header of the saved locations: false, none is saved.
bool saved_locations_header(uint8_t* header);

// The interface background colour the compiled interface's settings record
// would give; that record is not read, so it is the colour before reading,
// 0x606060.
uint32_t interface_background_color();
