#include "shell/palette_visibility.h"

#include <vector>

#include "palettes/palette_records.h"
#include "palettes/palette_windows.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "script/command_dispatch.h"
#include "shell/loop_services.h"
#include "shell/startup_services.h"
#include "shell/window_object.h"

namespace {

constexpr int16_t kMessageList = 1;
constexpr int16_t kHidePalettesText = 193;
constexpr int16_t kShowPalettesText = 194;

bool hidden = false;

FloatingWindowObject* as_floating(WindowObject* object)
{
    return object != nullptr && window_object_has_flag(object, kWindowKindFloating)
               ? static_cast<FloatingWindowObject*>(object)
               : nullptr;
}

void show_hide(FloatingWindowObject* object, bool show)
{
    if (object->show_hide != nullptr)
        object->show_hide(object, show);
    else
        OktShowHide(object->window, show);
}

bool toggle_routine(const CommandCall&)
{
    toggle_hide_palettes();
    return true;
}

} // namespace

bool palettes_hidden()
{
    return hidden;
}

void hide_palettes()
{
    for (WindowObject* object = window_object_first(); object != nullptr;
         object = window_object_next(object)) {
        FloatingWindowObject* floating = as_floating(object);
        if (floating == nullptr)
            continue;
        floating->was_shown = floating->shown;
        if (floating->shown != 0) {
            show_hide(floating, false);
            floating->shown = 0;
        }
    }
    hidden = true;
}

void show_hidden_palettes()
{
    // Back to front, so that the front-most comes out in front again.
    std::vector<FloatingWindowObject*> floating;
    for (WindowObject* object = window_object_first(); object != nullptr; object = window_object_next(object))
        if (FloatingWindowObject* f = as_floating(object))
            floating.push_back(f);
    for (auto it = floating.rbegin(); it != floating.rend(); ++it)
        if ((*it)->was_shown != 0 && (*it)->restorable != 0) {
            show_hide(*it, true);
            (*it)->shown = 1;
        }
    hidden = false;
}

void toggle_hide_palettes()
{
    if (hidden)
        show_hidden_palettes();
    else
        hide_palettes();
    layout_docked_palettes();
}

void show_palettes()
{
    hidden = false;
    for (WindowObject* object = window_object_first(); object != nullptr;) {
        WindowObject* next = window_object_next(object);
        FloatingWindowObject* floating = as_floating(object);
        if (floating != nullptr && floating->was_shown != 0 && floating->shown == 0 && floating->close_box)
            floating->close_box(floating);
        object = next;
    }
}

void update_palettes_hidden_state()
{
    bool any_shown = false;
    for (WindowObject* object = window_object_first(); object != nullptr; object = window_object_next(object))
        if (FloatingWindowObject* floating = as_floating(object); floating != nullptr && floating->shown != 0)
            any_shown = true;
    hidden = !any_shown;
}

int16_t palette_window_visible_rule(int16_t number)
{
    const PaletteRecord* palette = palette_by_number(number);
    WindowObject* object = palette == nullptr ? nullptr : window_object_from_window(palette->window);
    FloatingWindowObject* floating = as_floating(object);
    if (floating == nullptr)
        return 2;
    return floating->shown != 0 ? 1 : 0;
}

void hide_palettes_menu_text(uint8_t* out)
{
    OktGetIndString(out, kMessageList, hidden ? kShowPalettesText : kHidePalettesText);
}

void bind_palette_visibility_commands()
{
    bind_command_routine("toggle_hide_palettes", toggle_routine);
}
