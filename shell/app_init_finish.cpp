// Start-up steps 30 to 42: the engine tables, plug-ins, tile cache and
// palettes, the tablet, the file named on the command line and the popup
// window of the drop-down lists.
#include "brush/tablet_adapter.h"
#include "color/color_set_file.h"
#include "color/color_set_palette.h"
#include "color/color_tables.h"
#include "fileio/clipboard.h"
#include "fileio/printing.h"
#include "fileio/twain_acquire.h"
#include "layers/floater_attributes.h"
#include "palettes/custom_palettes.h"
#include "palettes/palette_arrangement.h"
#include "palettes/palette_locations.h"
#include "palettes/palette_startup.h"
#include "palettes/palette_table.h"
#include "palettes/palette_windows.h"
#include "platform/okt_memory.h"
#include "platform/okt_menus.h"
#include "platform/okt_windows.h"
#include "raster/blend_tables.h"
#include "raster/cubic_tables.h"
#include "raster/dither_tables.h"
#include "raster/tile_store.h"
#include "script/recording_auto.h"
#include "script/state_binding.h"
#include "shapes/vector/shape_record.h"
#include "shapes/vector/shape_render.h"
#include "shell/alerts.h"
#include "shell/app_init_steps.h"
#include "shell/app_startup.h"
#include "shell/drop_down_selectors.h"
#include "shell/file_open_queue.h"
#include "shell/function_keys.h"
#include "shell/general_prefs.h"
#include "shell/menu_state.h"
#include "shell/network_settings.h"
#include "shell/palette_visibility.h"
#include "shell/property_bar.h"
#include "shell/splash.h"
#include "shell/startup_services.h"
#include "shell/window_object.h"
#include "toolkit/recorded_paths.h"

#include <cstring>

namespace {

// Runs the last group of start-up work as a chain of stages. app_init_finish joins the three
// larger stages with short-circuit tests, so the first false skips the remaining ones and becomes
// the result, while whatever was already set up stays in place. The splash dialog arrives through
// AppInitState and is closed early in the palette stage. The command-line file is queued only
// after all three stages succeed, and its outcome is ignored, so the popup window alone decides
// the final result.
constexpr int32_t kHeapPurgeDuringStart = 0x7FFC00;
constexpr int32_t kHeapPurgeAtEnd = 0x800000;
constexpr int16_t kAcquireItem = 14;
constexpr int16_t kExportItem = 15;
constexpr int16_t kEffectsMenu = 167;
constexpr int16_t kPluginFiltersItem = 13;

bool start_engine_tables()
{
    // 30, 31.
    if (!cubic_table16_init())
        return false;
    init_lighting();
    init_print_module();
    twain_init_identity();
    write_use_system_background();
    load_palette_widget_pictures();
    // When the dither tables fail, the blend tables are not tried and the identity colour tables
    // are not set up.
    if (!dither_tables_init() || !load_blend_tables())
        return false;
    identity_color_tables();
    return true;
}

// Three failures end this stage: the tile cache, the palettes of the interface resource file (the
// only one with an alert here) and the colour set file. The result of building the colour set
// window is dropped, so start-up continues without it.
bool start_palettes(AppInitState& state)
{
    // 32.
    scan_plugin_folder();
    fill_plugin_menus();
    if (state.splash) {
        close_splash_dialog(state.splash);
        // Cleared together with the dialog, so that a later test of state.splash cannot lead to
        // closing it twice.
        state.splash = nullptr;
    }
    OktPurgeMem(kHeapPurgeDuringStart);
    // 33.
    if (!init_tile_cache())
        return false;
    clear_state_bindings();
    if (!load_all_palettes(interface_res_file)) {
        (void)alert_message(kPalettesNotLoadedMessage);
        return false;
    }
    // 34.
    uint8_t color_set_name[256];
    // Builds a counted string: a length byte, then the characters without a terminator. A
    // 12-character name puts 12 in byte 0 and fills bytes 1 to 12. strnlen keeps the scan inside
    // the preference field even when that holds no terminating zero.
    color_set_name[0] =
        uint8_t(strnlen(general_prefs().color_set_file, sizeof general_prefs().color_set_file));
    std::memcpy(color_set_name + 1, general_prefs().color_set_file, color_set_name[0]);
    if (!read_color_set_file(color_set_name, program_folder.volume, program_folder.dirID))
        return false;
    (void)build_color_set_window();
    // 35.
    refresh_drop_down_selectors();
    load_custom_palettes(nullptr);
    restore_palette_groups();
    remove_unplaced_custom_palettes();
    // 36.
    show_palette_windows();
    // The palette items of the Window menu name what the cards now show.
    update_palette_menu_checks();
    layout_docked_palettes();
    fit_floating_palettes_to_room();
    init_palette_states();
    // The start variant is current: the brush panel shows its row.
    layout_property_bar();
    palette_startup_hook();
    palette_shutdown_hook();
    rebuild_palette_layout_menu();
    enable_last_effect_commands();
    // The keys name commands of the menus, which exist from here on.
    load_function_keys();
    load_network_settings();
    return true;
}

// Leaves the item alone for a positive count; a menu that cannot be found is passed over without
// an error.
void disable_item_when_none(int16_t menu_id, int16_t item, int16_t count)
{
    if (count > 0)
        return;
    if (OktMenuHandle menu = OktGetMenuHandle(menu_id))
        OktDisableMenuItem(menu, item);
}

bool start_services()
{
    // 37.
    open_auto_record_session();
    init_net_session();
    // This is a copy, so the three setters receive the values as they stood here, even if one of
    // them changes the live preferences.
    const GeneralPrefs prefs = general_prefs();
    set_auto_select_layer(prefs.auto_select_layer);
    set_pick_up_underlying_color(prefs.pick_up_underlying_color);
    set_preserve_transparency(prefs.preserve_transparency);
    // 38.
    // The Acquire menu always holds TWAIN Acquire besides the plug-ins.
    disable_item_when_none(kFileMenuId, kAcquireItem, int16_t(plugin_count_acquire() + 1));
    // These two pass the bare count, so 0 plug-ins disables the item, whereas Acquire turns 0 into
    // 1 above and stays enabled.
    disable_item_when_none(kFileMenuId, kExportItem, plugin_count_export());
    disable_item_when_none(kEffectsMenu, kPluginFiltersItem, plugin_count_filter());
    // 39.
    OktPurgeMem(kHeapPurgeAtEnd);
    if (!create_mosaic_tile_heap() || !init_bezier_buffer() || !init_shape_tables())
        return false;
    // 40.
    if (!init_tablet())
        return false;
    // Also reached when no tablet is found: init_tablet fails only when the object cannot be made,
    // and otherwise just records the open state in tablet_present.
    tablet_init_pressure_curve();
    check_scrap_changed();
    lock_output_preview_plugin();
    update_menus();
    update_palettes_hidden_state();
    layout_docked_palettes();
    return true;
}

void queue_command_line_file()
{
    // 41: the first file only; the print dialog is shown before the first print.
    const AppParameters& parameters = app_parameters();
    // Without a file the print flag has no effect.
    if (parameters.files.empty())
        return;
    uint8_t print_dialog_pending = 1;
    (void)queue_open_path(parameters.files.front().c_str(), parameters.print, &print_dialog_pending);
}

bool make_popup_window()
{
    // 42.
    const OktRect bounds{0, 0, 1, 1};
    const uint8_t no_title[1] = {0};
    popup_window = OktNewCWindow(nullptr, &bounds, no_title, false, kOktPlainBoxProc, nullptr, false, 0);
    if (!popup_window)
        return false;
    // Static because popup_window_object keeps pointing here after the function returns.
    static OwnedWindowObject popup_object; // lives as long as the program
    popup_window_object = &popup_object;
    // Must precede attach, which is called through this same object.
    window_object_init(popup_window_object, kWindowKindObjectOwned);
    popup_window_object->attach(popup_window_object, popup_window);
    return true;
}

} // namespace

bool app_init_finish(AppInitState& state)
{
    if (!start_engine_tables() || !start_palettes(state) || !start_services())
        return false;
    queue_command_line_file();
    return make_popup_window();
}
