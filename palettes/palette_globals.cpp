// The program-wide state of the palette objects: the hot object, the
// focused edit field and the two modes that change what clicks do.
#include "palettes/palette_obj.h"
#include "palettes/palette_records.h"

bool menu_capture_mode = false;
bool plugin_dialog_mode = false;
uint32_t captured_menu_choice = 0;

std::vector<PaletteRecord*> g_palette_window_table;
TQueue g_palette_list;

namespace {
palette_obj* hot = nullptr;
palette_obj* focused = nullptr;
} // namespace

palette_obj* hot_object()
{
    return hot;
}

void set_hot_object(palette_obj* object)
{
    hot = object;
}

palette_obj* get_focused_edit_text()
{
    return focused;
}

void set_focused_edit_text(palette_obj* object)
{
    focused = object;
}

void forget_palette_object(const palette_obj* object)
{
    if (hot == object)
        hot = nullptr;
    if (focused == object)
        focused = nullptr;
}

PaletteRecord* palette_by_number(int number)
{
    if (number < 1 || size_t(number) >= g_palette_window_table.size())
        return nullptr;
    return g_palette_window_table[size_t(number)];
}
