// The program-wide state of the palette objects: the palette tables and
// the two modes that change what clicks do.
#include "palettes/palette_obj.h"
#include "palettes/palette_records.h"

bool menu_capture_mode = false;
bool plugin_dialog_mode = false;
uint32_t captured_menu_choice = 0;

std::vector<PaletteRecord*> g_palette_window_table;
TQueue g_palette_list;

PaletteRecord* palette_by_number(int number)
{
    if (number < 1 || size_t(number) >= g_palette_window_table.size())
        return nullptr;
    return g_palette_window_table[size_t(number)];
}
