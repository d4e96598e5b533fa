// palettes/floating_palette_services.cpp: no floating palettes yet.
#include "palettes/floating_palette_services.h"

#include "palettes/palette_locations.h"

PaletteRecord* new_floating_palette(OktPoint, OktPoint)
{
    return nullptr;
}

void dispose_floating_palette(PaletteRecord*) {}

void place_palette_cards(PaletteRecord*, const PaletteCardRow*, int) {}

std::vector<PaletteCardRow> store_palette_cards(const PaletteRecord*)
{
    return {PaletteCardRow{0, 0, 0, 0, 0}};
}

bool layout_floating_palette(PaletteRecord*, bool, bool)
{
    return false;
}

void fit_floating_palette_height(PaletteRecord*, palette_obj*, bool) {}

void update_palette_scroll_bar(PaletteRecord*, bool) {}

void floating_palette_scroll_range(PaletteRecord*, int16_t* minimum, int16_t* total, int16_t* offset,
                                   int16_t* visible)
{
    *minimum = *total = *offset = *visible = 0;
}

void scroll_floating_palette(PaletteRecord*, int16_t) {}

void drag_scroll_floating_palette(PaletteRecord*, const OktEventRecord&) {}

void refresh_floating_palette(PaletteRecord*) {}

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
