#include "palettes/palette_startup.h"

#include <cstring>

#include "brush/variant_selection.h"
#include "color/current_colors.h"
#include "layers/floater_attribute_commands.h"
#include "layers/selection_state.h"
#include "palettes/palette_drawing.h"
#include "palettes/palette_loading.h"
#include "palettes/palette_loading_internal.h"
#include "palettes/palette_locations.h"
#include "palettes/palette_obj.h"
#include "palettes/palette_records.h"
#include "palettes/palette_states.h"
#include "palettes/palette_windows.h"
#include "platform/okt_fonts.h"
#include "platform/okt_resources.h"
#include "platform/okt_theme.h"
#include "platform/okt_windows.h"
#include "script/command_binding.h"
#include "script/state_binding.h"
#include "shapes/raster/scan_converter.h"
#include "shell/app_startup.h"
#include "shell/loop_services.h"
#include "shell/startup_services.h"
#include "shell/toolbox.h"
#include "text/glyphs/font_manager.h"
#include "toolkit/font_list.h"
#include "toolkit/qz_string.h"

FontManager g_font_manager;
int16_t g_interface_font_number = kUnknownFontNumber;

namespace {

// Items of the menu command bindings that follow the palettes' windows.
constexpr int kToolsShownItemState = 59;
constexpr int kBrushesShownItemState = 60;
constexpr int kControlsShownItemState = 61;
// Entry offsets of the saved palette locations.
constexpr size_t kEntryClosed = 4;
constexpr size_t kEntryShown = 6;
constexpr size_t kEntryShownBeforeHide = 7;
// States whose objects are asked to redraw once the palettes are up.
constexpr int kRedrawAtStartStates[] = {379, 381};

// The saved entry of a palette, or what a palette the locations do not know
// starts with: open and shown, except the panel container.
void palette_entry(int16_t number, uint8_t* entry)
{
    std::memset(entry, 0, kPaletteEntrySize);
    if (saved_palette_entry(number, entry))
        return;
    entry[kEntryShown] = number == 4 ? 0 : 1;
    entry[kEntryShownBeforeHide] = entry[kEntryShown];
}

// The per-palette hook after a palette's state is chosen: nothing to do.
void palette_loaded_hook(PaletteRecord*) {}

// The per-number rules of the compiled palettes.
void apply_fixed_role(PaletteRecord* palette, const uint8_t* entry)
{
    switch (palette->palette_number) {
    case 1:
        palette->current_state = OktIsThemeActive() ? 2 : 1;
        palette->closed = entry[kEntryClosed];
        set_command_item_state(kToolsShownItemState, entry[kEntryShown]);
        break;
    case 2:
        palette->current_state = 0;
        palette->closed = entry[kEntryClosed];
        set_command_item_state(kBrushesShownItemState, entry[kEntryShown]);
        break;
    case kControlsPaletteNumber:
        palette->current_state = 0;
        set_tool(kToolBrush);
        set_command_item_state(kControlsShownItemState, entry[kEntryShown]);
        break;
    case 4:
        palette->current_state = 0;
        palette->closed = 1;
        break;
    default:
        break;
    }
}

// The state the palette starts in, its objects shown, and the window at its
// size; only a foldable palette starts folded.
void show_initial_state(PaletteRecord* palette)
{
    PaletteStateRecord* state =
        palette->current_state == 0 ? nullptr : find_palette_state(palette, palette->current_state);
    const bool foldable = (palette->palette_flags & kPaletteFoldable) != 0;
    palette->current_state_record = state;
    if (state == nullptr)
        palette->current_state = 0;
    const uint8_t closed = state != nullptr ? state->closed : palette->closed;
    const int16_t width = state != nullptr ? state->width : palette->width;
    const int16_t height = state != nullptr ? state->height : palette->height;
    const int16_t closed_height = state != nullptr ? state->closed_height : palette->closed_height;
    OktSizeWindow(palette->window, width, foldable && closed != 0 ? closed_height : height, false);
    set_objects_visible(palette->current_objects(), true);
}

void prepare_loaded_palette(PaletteRecord* palette, int16_t file)
{
    uint8_t entry[kPaletteEntrySize];
    palette_entry(palette->palette_number, entry);
    invalidate_palette_window(palette);
    if (file == interface_res_file)
        apply_fixed_role(palette, entry);
    show_initial_state(palette);
    invalidate_palette_window(palette);
    palette_loaded_hook(palette);
    const bool hidden_for_good = palette->palette_number == 4;
    (void)attach_palette_window_object(palette, !hidden_for_good && entry[kEntryShown] != 0,
                                       !hidden_for_good && entry[kEntryShownBeforeHide] != 0);
}

} // namespace

bool load_all_palettes(int16_t file)
{
    int16_t count = 0;
    {
        ResFileScope restore;
        OktUseResFile(file);
        count = OktCount1Resources(kPaletteResType);
    }
    if (count <= 0)
        return false;
    for (int16_t index = 1; index <= count; ++index)
        if (PaletteRecord* palette = load_palette_resource(file, index))
            prepare_loaded_palette(palette, file);
    OktSetResLoad(true);
    place_palettes_by_default();
    set_tool(kToolBrush);
    layout_controls_palette();
    layout_docked_palettes();
    install_palette_drag_hook();
    return true;
}

bool init_font_services()
{
    // A start after an earlier one in the same process keeps its converter.
    if (!make_shared_scan_converter())
        return false;
    // The one manager over the system's fonts, filled once.
    if (g_font_manager.fonts().Empty()) {
        g_font_manager.Init(font_list_instance(), g_scan_converter);
        g_font_manager.AddSystemFonts();
    }
    uint8_t name[256];
    OktGetIndString(name, kInterfaceFontList, kInterfaceFontItem);
    TQZString255 font_name;
    font_name.AssignPString(name);
    g_interface_font = g_font_manager.FindFont(font_name);
    int16_t number = 0;
    if (name[0] != 0)
        OktGetFNum(name, &number);
    // 0 is the system font's number too: an unknown name is told apart.
    g_interface_font_number = number != 0 ? number : kUnknownFontNumber;
    return true;
}
void init_palette_states()
{
    if (g_palette_list.list_empty())
        return;
    // The paper, gradation and pattern controls, the collaboration list, the
    // fill source and the selection outline have no owners yet.
    init_color_slots();
    sync_brush_controls();
    refresh_layer_palettes();
    publish_selection_rectangle(0);
    for (int id : kRedrawAtStartStates)
        redraw_state_objects(id, false);
}

void palette_startup_hook() {}

void palette_shutdown_hook() {}

void show_palette_windows()
{
    for (PaletteRecord* palette : g_palette_window_table) {
        if (palette == nullptr)
            continue;
        WindowObject* object = window_object_from_window(palette->window);
        if (object == nullptr || object->shown == 0 || !window_object_has_flag(object, kWindowKindFloating) ||
            !window_object_has_flag(object, kWindowKindPalette))
            continue;
        OktShowWindow(palette->window);
    }
}
