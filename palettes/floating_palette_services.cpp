// palettes/floating_palette_services.cpp: what the palette windows and the
// palette locations call of the floating palettes, the card table and the
// palette arrangement, until those land (their headers are theirs).
//
// No floating palette exists yet: nothing is made, laid out, scrolled or
// swapped, a palette holds no cards and the colours are never compact.
// Deleted when the floating palettes' own routines arrive.
#include "palettes/floating_palette.h"
#include "palettes/palette_arrangement.h"
#include "palettes/palette_table.h"

PaletteRecord* new_floating_palette(OktPoint, OktPoint)
{
    return nullptr;
}

void dispose_floating_palette(PaletteRecord*) {}

void place_palette_cards(PaletteRecord*, const PaletteCardRow*, size_t) {}

size_t store_palette_cards(const PaletteRecord*, PaletteCardRow* rows, size_t capacity)
{
    if (capacity > 0)
        rows[0] = PaletteCardRow{};
    return 0;
}

bool layout_floating_palette(PaletteRecord*, bool, bool)
{
    return false;
}

void fit_floating_palette_height(PaletteRecord*, score_card_object*, bool) {}

void update_palette_scroll_bar(PaletteRecord*, bool) {}

void floating_palette_scroll_range(const PaletteRecord*, int32_t* minimum, int32_t* total, int32_t* offset,
                                   int32_t* visible)
{
    *minimum = *total = *offset = *visible = 0;
}

void scroll_floating_palette(PaletteRecord*, int32_t) {}

int16_t floating_palette_scroll_offset(const PaletteRecord*)
{
    return 0;
}

void drag_scroll_floating_palette(PaletteRecord*, const OktEventRecord&) {}

void refresh_floating_palette(const PaletteRecord*) {}

bool swap_colour_cards(bool)
{
    return false;
}

bool use_standard_colors_palette()
{
    return false;
}

bool use_compact_colors_palette()
{
    return false;
}

bool compact_colors_mode()
{
    return false;
}
