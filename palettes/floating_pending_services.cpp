// palettes/floating_pending_services.cpp: the saved-locations entry reader
// the floating palettes use, until the palette locations are built. No
// locations are saved yet (the saved entries answer none), so the entry it
// gives names no palette.
#include "palettes/palette_locations.h"

PaletteLocationEntry decode_palette_entry(const uint8_t* /*bytes*/)
{
    return PaletteLocationEntry{};
}
