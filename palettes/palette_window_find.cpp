// Finding, showing and hiding palette windows, and the tip pop-up window.
#include "palettes/palette_windows.h"

#include "palettes/palette_loading.h"
#include "palettes/palette_records.h"
#include "platform/okt_windows.h"
#include "shell/window_object.h"

namespace {

constexpr int16_t kPopupWindowDefinition = 3;

} // namespace

OktWindowRecord* new_popup_window(const OktRect& rect)
{
    const uint8_t no_title[1] = {0};
    return OktNewCWindow(nullptr, &rect, no_title, true, kPopupWindowDefinition, kOktInFront, false, 0);
}

// When two palettes share a number, the one added first wins.
PaletteRecord* find_palette_window(int16_t number)
{
    PaletteRecord* found = nullptr;
    for_each_in_added_order<PaletteRecord>(g_palette_list, [&](PaletteRecord* palette) {
        if (found == nullptr && palette->palette_number == number)
            found = palette;
    });
    return found;
}

// Answers null for a null palette, one without a window, or a window whose object is missing or of
// another kind.
PaletteWindowObject* find_palette_window_object(const PaletteRecord* palette)
{
    if (palette == nullptr || palette->window == nullptr)
        return nullptr;
    WindowObject* object = window_object_from_window(palette->window);
    // The flag must be checked before the cast: only a palette-kind object has the fields, such as
    // `toggle`, that callers read through the result.
    if (object == nullptr || !window_object_has_flag(object, kWindowKindPalette))
        return nullptr;
    return static_cast<PaletteWindowObject*>(object);
}

bool palette_window_is_visible(const PaletteRecord* palette)
{
    return palette != nullptr && palette->window != nullptr && palette->window->visible;
}

void toggle_palette_window(PaletteRecord* palette)
{
    PaletteWindowObject* object = find_palette_window_object(palette);
    // Also covers a null palette, since the lookup answers null for it; the number is read below
    // without another test.
    if (object == nullptr || object->toggle == nullptr)
        return;
    (void)object->toggle(object);
    // Docking runs after the toggle, whether the palette was shown or hidden and whatever the
    // toggle answered.
    if (palette->palette_number == kBrushesPaletteNumber || palette->palette_number == kControlsPaletteNumber)
        layout_docked_palettes();
}
