#include "shell/palette_visibility.h"

#include <vector>

#include "palettes/palette_records.h"
#include "palettes/palette_table.h"
#include "palettes/palette_windows.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "script/command_binding.h"
#include "script/command_dispatch.h"
#include "shell/activation_services.h"
#include "shell/app_startup.h"
#include "shell/window_object.h"

namespace {

constexpr int16_t kMessageList = 1;
constexpr int16_t kHidePalettesText = 193;
constexpr int16_t kShowPalettesText = 194;
// The command indexes of the items that show or hide palettes 1 to 3, and of
// Hide Palettes.
constexpr int kFirstPaletteItemIndex = 59;
constexpr int kHidePalettesIndex = 67;

bool hidden = false;

FloatingWindowObject* as_floating(WindowObject* object)
{
    return object != nullptr && window_object_has_flag(object, kWindowKindFloating)
               ? static_cast<FloatingWindowObject*>(object)
               : nullptr;
}

// The floating objects, front to back, taken before any of them acts: a
// show_hide or close_box may take its object out of the list.
std::vector<FloatingWindowObject*> floating_objects()
{
    std::vector<FloatingWindowObject*> floating;
    for (WindowObject* object = window_object_first(); object != nullptr; object = window_object_next(object))
        if (FloatingWindowObject* f = as_floating(object))
            floating.push_back(f);
    return floating;
}

void show_hide(FloatingWindowObject* object, bool show)
{
    if (object->show_hide != nullptr)
        object->show_hide(object, show);
    else
        OktShowHide(object->window, show);
}

void refresh_hide_palettes_item()
{
    set_command_item_state(kHidePalettesIndex, 1);
}

// The Window menu's check marks and the texts of the items of palettes 1 to 3.
void refresh_palette_items()
{
    update_palette_menu_checks();
    for (int16_t number = 1; number <= 3; ++number)
        set_command_item_state(kFirstPaletteItemIndex + number - 1, palette_window_visible_rule(number));
}

bool toggle_routine(const CommandCall&)
{
    toggle_hide_palettes();
    return true;
}

// "Clean Up Palettes": a saved layout's item applies that layout, the
// command's own item (before the saved ones) the standard docked one.
bool dock_routine(const CommandCall& call)
{
    dock_palettes(int16_t(call.request.menu_item() - menu_bar_state.first_free_item_201 + 1));
    return true;
}

} // namespace

bool palettes_hidden()
{
    return hidden;
}

void hide_palettes()
{
    for (FloatingWindowObject* floating : floating_objects()) {
        floating->was_shown = floating->shown;
        if (floating->shown != 0) {
            show_hide(floating, false);
            floating->shown = 0;
        }
    }
    hidden = true;
    refresh_palette_items();
}

void show_hidden_palettes()
{
    // Back to front, so that the front-most comes out in front again.
    const std::vector<FloatingWindowObject*> floating = floating_objects();
    for (auto it = floating.rbegin(); it != floating.rend(); ++it)
        if ((*it)->was_shown != 0 && (*it)->restorable != 0) {
            show_hide(*it, true);
            (*it)->shown = 1;
        }
    hidden = false;
    refresh_palette_items();
}

void toggle_hide_palettes()
{
    if (hidden)
        show_hidden_palettes();
    else
        hide_palettes();
    refresh_hide_palettes_item();
    layout_docked_palettes();
}

void show_palettes()
{
    hidden = false;
    refresh_hide_palettes_item();
    for (FloatingWindowObject* floating : floating_objects())
        if (floating->was_shown != 0 && floating->shown == 0 && floating->close_box != nullptr)
            floating->close_box(floating);
    show_frame_stack_window();
}

void update_palettes_hidden_state()
{
    bool any_shown = false;
    for (FloatingWindowObject* floating : floating_objects())
        any_shown = any_shown || floating->shown != 0;
    hidden = !any_shown;
    refresh_hide_palettes_item();
}

void hilite_floating_windows(bool active)
{
    for (FloatingWindowObject* floating : floating_objects())
        if (floating->window != nullptr && floating->window->visible)
            OktHiliteWindow(floating->window, active);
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
    bind_command_routine("dock_palettes", dock_routine);
}
