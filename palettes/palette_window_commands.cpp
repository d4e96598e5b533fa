// The commands of the palette windows and layouts, bound under their
// routine names.
#include "palettes/palette_windows.h"

#include "palettes/palette_locations.h"
#include "script/command_dispatch.h"

namespace {

// "Toggle Tools Palette" and "Toggle Brushes Palette" pass the palette's
// number; "Toggle Controls Palette" passes none.
bool toggle_routine(const CommandCall& call)
{
    const auto number = int16_t(call.value);
    const bool named = number >= kToolsPaletteNumber && number <= kControlsPaletteNumber;
    toggle_palette_window(find_palette_window(named ? number : kControlsPaletteNumber));
    return true;
}

bool save_layout_routine(const CommandCall&)
{
    save_palette_layout();
    return true;
}

bool remove_layout_routine(const CommandCall&)
{
    remove_palette_layout();
    return true;
}

} // namespace

void bind_palette_window_commands()
{
    bind_command_routine("close_palette_window", toggle_routine);
    bind_command_routine("save_palette_layout", save_layout_routine);
    bind_command_routine("remove_palette_layout", remove_layout_routine);
}
