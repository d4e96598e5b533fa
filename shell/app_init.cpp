// The start-up steps, in their fixed order. Each step runs only when every
// earlier one succeeded; the library steps (17 to 24) try every library and
// show each failure before start-up ends at step 25.
#include <cstring>

#include "brush/brush_library.h"
#include "brush/brush_looks.h"
#include "brush/brush_params.h"
#include "brush/brush_state.h"
#include "brush/brush_tool.h"
#include "brush/brush_tracking.h"
#include "brush/build_state.h"
#include "brush/captured_dab.h"
#include "brush/method_categories.h"
#include "brush/saved_strokes.h"
#include "brush/variant_files.h"
#include "color/adjust_colors.h"
#include "color/brightness_contrast.h"
#include "color/color_commands.h"
#include "color/color_mask.h"
#include "color/color_set_commands.h"
#include "color/color_set_file.h"
#include "color/color_tables.h"
#include "color/current_colors.h"
#include "color/kromble_apply.h"
#include "color/negative.h"
#include "color/spot_color.h"
#include "effects/align.h"
#include "effects/annotate.h"
#include "effects/apply_screen.h"
#include "effects/blobs.h"
#include "effects/dye_concentration.h"
#include "effects/equalize.h"
#include "effects/express.h"
#include "effects/express_texture.h"
#include "effects/fade.h"
#include "effects/focus_effects.h"
#include "effects/image_processor.h"
#include "effects/pop_art.h"
#include "effects/posterize.h"
#include "effects/variable_blur.h"
#include "fileio/clipboard.h"
#include "fileio/doc_huffman.h"
#include "fileio/document_commands.h"
#include "fileio/gradation_editor.h"
#include "fileio/printable_colors.h"
#include "fileio/twain_acquire.h"
#include "layers/area_fills.h"
#include "layers/canvas_size.h"
#include "layers/channel_list.h"
#include "layers/color_cube.h"
#include "layers/crop_tool.h"
#include "layers/fill_flip.h"
#include "layers/floater_arrangement.h"
#include "layers/floater_attributes.h"
#include "layers/floater_creation.h"
#include "layers/floater_dialogs.h"
#include "layers/floater_transform_tokens.h"
#include "layers/group_collapse.h"
#include "layers/magic_wand.h"
#include "layers/mask_generation.h"
#include "layers/mask_records.h"
#include "layers/numeric_transform.h"
#include "layers/paint_bucket.h"
#include "layers/row_compositor.h"
#include "layers/scale_floater.h"
#include "layers/selection_commands.h"
#include "layers/selection_floating.h"
#include "layers/selection_save_load.h"
#include "layers/shape_floater.h"
#include "materials/fractal_pattern.h"
#include "materials/gradation_commands.h"
#include "materials/gradation_library.h"
#include "materials/library_mover.h"
#include "materials/nozzle_library.h"
#include "materials/paper_commands.h"
#include "materials/paper_library.h"
#include "materials/pattern_capture.h"
#include "materials/pattern_library.h"
#include "materials/portfolio_library.h"
#include "materials/weave_commands.h"
#include "materials/weave_library.h"
#include "media/digital_wet.h"
#include "media/drop_shadow.h"
#include "media/hose_commands.h"
#include "media/impasto_commands.h"
#include "media/impasto_lighting_dialog.h"
#include "media/liquid_ink_layer.h"
#include "media/nozzle.h"
#include "media/watercolor_layer.h"
#include "mosaic/clone_commands.h"
#include "palettes/custom_palettes.h"
#include "palettes/palette_locations.h"
#include "palettes/palette_startup.h"
#include "palettes/palette_table.h"
#include "palettes/palette_windows.h"
#include "palettes/thumb_list.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_events.h"
#include "platform/okt_files.h"
#include "platform/okt_geometry.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "raster/color_overlay.h"
#include "raster/resize_image.h"
#include "raster/tile_scratch.h"
#include "raster/vector_switch.h"
#include "script/command_dispatch.h"
#include "script/recording_auto.h"
#include "script/script_list.h"
#include "script/script_registry.h"
#include "shapes/vector/freehand_curve.h"
#include "shapes/vector/shape_blend.h"
#include "shapes/vector/shape_colors.h"
#include "shapes/vector/shape_render.h"
#include "shell/alerts.h"
#include "shell/app_cursors.h"
#include "shell/app_init_steps.h"
#include "shell/app_startup.h"
#include "shell/clone_source_command.h"
#include "shell/dialog_support.h"
#include "shell/front_view_bindings.h"
#include "shell/function_keys.h"
#include "shell/general_prefs.h"
#include "shell/grid.h"
#include "shell/info_box.h"
#include "shell/mask_mode.h"
#include "shell/menu_not_available.h"
#include "shell/modal_dispatch.h"
#include "shell/monitors.h"
#include "shell/palette_visibility.h"
#include "shell/preferences_dialog.h"
#include "shell/program_folder.h"
#include "shell/property_bar.h"
#include "shell/rulers.h"
#include "shell/settings_resources.h"
#include "shell/shell_commands.h"
#include "shell/splash.h"
#include "shell/startup_services.h"
#include "shell/toolbox.h"
#include "toolkit/recorded_paths.h"
#include "toolkit/text_scan.h"
#include "toolkit/translit_table.h"

namespace {

// String list 3 holds file names; the two constants that follow are items in it.
constexpr int16_t kFileNameList = 3;
constexpr int16_t kAppResourceFileName = 68;
constexpr int16_t kPrefsFileName = 8;
constexpr OktResType kTranslitType = OktFourCC("TRSL");
constexpr int16_t kTranslitId = 10000;
constexpr uint32_t kFrameworkOption4100 = 0x1004;

// Fills `out` with a counted string, the length in its first byte, so the buffer needs 256 bytes.
// Callers take a length of 0 to mean that there is no name.
void file_name(uint8_t* out, int16_t index)
{
    OktGetIndString(out, kFileNameList, index);
}

// Opens the resource file named by item `index` of string list 3 in the
// program folder; -1 after alert 251 naming it.
int16_t open_program_resource_file(int16_t index, int8_t permission)
{
    uint8_t name[256];
    file_name(name, index);
    // An empty name is never opened; it takes the same -1 as a failed open, so one test below
    // covers both.
    const int16_t ref = name[0]
                            ? OktHOpenResFile(program_folder.volume, program_folder.dirID, name, permission)
                            : int16_t(-1);
    if (ref == -1)
        alert_cannot_open(name);
    return ref;
}

// The preferences file, created empty on a first run.
bool open_prefs_file()
{
    uint8_t name[256];
    file_name(name, kPrefsFileName);
    OktFileSpec spec;
    // The folder lookup fills in the volume and directory of `spec`. Without a name or a folder
    // there is nothing to open, and the alert is the same for both.
    if (name[0] == 0 || !preferences_folder(&spec.volume, &spec.parID)) {
        alert_cannot_open(name);
        return false;
    }
    std::memcpy(spec.name, name, size_t(name[0]) + 1);
    prefs_file_refnum = OktFSpOpenResFile(&spec, kOktResReadWrite);
    // Only a file that was not found is created. After another error the existing file is left as
    // it is and the function fails, so that a file which merely cannot be opened is not treated as
    // a first run.
    if (prefs_file_refnum == -1 && OktResError() == kOktFileNotFound) {
        OktFSpCreateResFile(&spec, kOktCreatorProgram, OktFourCC("PREF"), 0);
        // The new file is opened only if creating it worked; otherwise prefs_file_refnum is still
        // -1 and the test below reports it.
        if (OktResError() == kOktNoErr)
            prefs_file_refnum = OktFSpOpenResFile(&spec, kOktResReadWrite);
    }
    // Done before the failure test, so the application's file is current on both ways out. Code
    // that wants the preferences file has to select it itself, as app_init_settings does with
    // PrefsFileCurrent.
    OktUseResFile(app_res_file);
    if (prefs_file_refnum == -1) {
        alert_cannot_open(name);
        return false;
    }
    return true;
}

// The table is optional: without the resource the function simply returns, and its caller gets no
// result to test.
void install_translit_resource()
{
    OktHandle h = OktGetResource(kTranslitType, kTranslitId);
    if (!h)
        return;
    // A damaged table leaves transliteration off; start-up goes on.
    (void)install_translit_table(reinterpret_cast<const uint8_t*>(*h), uint32_t(OktSizeResource(h)));
    OktReleaseResource(h);
}

} // namespace

// The name must be set before the message is asked for, because showing an alert uses up ^1. A
// null or empty name leaves that place in the message blank.
void alert_cannot_open(const uint8_t* name)
{
    set_alert_param(1, name);
    (void)alert_message(kAlertCannotOpenFile);
}

// Runs steps 1 to 7 and gives false at the first one that fails. Nothing here closes the files
// opened by then. On success app_res_file and prefs_file_refnum are both valid, which the later
// steps rely on.
bool app_init_open_files()
{
    // 1. The application's resource file.
    app_res_file = open_program_resource_file(kAppResourceFileName, kOktResReadOnly);
    // No message is needed here, since open_program_resource_file has already named the file in an
    // alert.
    if (app_res_file == -1)
        return false;
    // The program's built-in resources (the compiled palettes and their
    // pictures) live in this file, not in the localized library that was
    // current when the framework started.
    interface_res_file = app_res_file;
    // Makes the file current before step 2 asks for 'TRSL' 10000.
    OktUseResFile(app_res_file);
    // 2. The transliteration table.
    install_translit_resource();
    // 3. The modal-dialog filter (and the drawing of windows a modal loop
    // uncovers), the active colour slot, the palette list.
    install_standard_dialog_filter();
    OktSetModalUpdateHook(&modal_update_other_window);
    init_color_slots();
    // This run of calls gives commands their routines. No result is tested, so start-up goes
    // straight from one to the next. A new module's bind call belongs in this run, ahead of the
    // hook that answers for commands still without a routine.
    bind_palette_visibility_commands();
    bind_property_bar_commands();
    bind_floating_palette_commands();
    bind_palette_window_commands();
    bind_tool_commands();
    bind_mask_mode_commands();
    bind_color_commands();
    bind_gradation_commands();
    bind_fractal_pattern_commands();
    bind_gradation_library_commands();
    bind_gradation_editor_commands();
    bind_impasto_commands();
    bind_clone_commands();
    bind_clone_source_command();
    bind_clone_document_command();
    bind_floater_arrangement_commands();
    bind_floater_transform_commands();
    bind_custom_palette_commands();
    bind_paper_commands();
    bind_paper_library_commands();
    bind_pattern_library_commands();
    bind_pattern_capture_commands();
    bind_weave_commands();
    bind_annotation_commands();
    bind_align_commands();
    bind_shape_color_commands();
    bind_weave_library_commands();
    bind_floater_attribute_commands();
    bind_build_state_commands();
    bind_capture_brush_command();
    bind_method_category_commands();
    bind_variant_file_commands();
    bind_brush_tool_commands();
    bind_brush_library_commands();
    bind_saved_stroke_commands();
    bind_brush_look_commands();
    bind_preferences_commands();
    bind_brush_param_commands();
    bind_front_view_commands();
    bind_shell_commands();
    bind_thumb_size_commands();
    bind_floater_dialog_commands();
    bind_mask_commands();
    bind_script_list_commands();
    bind_floater_creation_commands();
    bind_group_collapse_commands();
    bind_selection_save_load_commands();
    bind_channel_list_commands();
    bind_selection_floating_commands();
    bind_fill_flip_commands();
    bind_clipboard_commands();
    bind_magic_wand_commands();
    bind_crop_commands();
    bind_selection_commands();
    bind_shape_commands();
    bind_freehand_commands();
    bind_blend_commands();
    bind_mask_generation_commands();
    bind_grid_commands();
    bind_info_box_commands();
    bind_resize_image_commands();
    bind_color_overlay_commands();
    bind_color_set_commands();
    bind_negative_commands();
    bind_printable_colors_commands();
    bind_correct_colors_commands();
    bind_brightness_contrast_commands();
    bind_posterize_commands();
    bind_fade_commands();
    bind_equalize_commands();
    bind_express_commands();
    bind_dye_concentration_commands();
    bind_variable_blur_commands();
    bind_image_processor_commands();
    bind_express_texture_commands();
    bind_apply_screen_commands();
    bind_pop_art_commands();
    bind_blobs_commands();
    bind_focus_effects_commands();
    bind_spot_color_commands();
    bind_color_mask_commands();
    bind_ruler_commands();
    bind_color_set_file_commands();
    bind_adjust_colors_commands();
    bind_kromble_commands();
    bind_area_fill_commands();
    bind_paint_bucket_commands();
    bind_canvas_size_commands();
    bind_scale_floater_commands();
    bind_numeric_transform_commands();
    bind_digital_wet_commands();
    bind_drop_shadow_commands();
    bind_hose_commands();
    bind_nozzle_commands();
    bind_liquid_ink_layer_commands();
    bind_impasto_lighting_dialog_commands();
    bind_watercolor_layer_commands();
    bind_nozzle_library_commands();
    bind_portfolio_library_commands();
    bind_library_mover_commands();
    bind_twain_commands();
    // Whatever command still finds no routine says so instead of doing nothing.
    set_command_not_available_hook(alert_command_not_available);
    // 4 to 6.
    if (!init_font_services() || !script_init_handlers() || !init_compositor_buffers())
        return false;
    // 7. The preferences file.
    return open_prefs_file();
}

// Runs steps 8 to 16 and needs the files opened by app_init_open_files. It leaves two things in
// `state` for its caller: whether a saved palette layout was found, and the start-up dialog. When
// it gives false after step 13 that dialog is still open, and app_init closes it.
bool app_init_settings(AppInitState& state)
{
    // 8. Libraries kept in the preferences file.
    if (!open_brush_look_library_from_prefs() || !open_lighting_library_from_prefs() ||
        !open_gradation_library_from_prefs() || !open_weave_library_from_prefs())
        return false;
    // 9. Brush tracking and the palette layout for this screen size.
    load_brush_tracking();
    {
        // The inner block limits `prefs_file` to the loading of the palette locations. The answer
        // goes into `state` because step 11 and app_init_finish come after the block has ended.
        PrefsFileCurrent prefs_file;
        state.layout_loaded = load_saved_palette_locations(palette_locations_id());
    }
    // Without saved locations the standard layout is set up before the frame window is placed; the
    // same flag then keeps place_frame_window from using a saved rectangle.
    if (!state.layout_loaded)
        init_standard_palette_layout();
    // 10.
    init_movie_module();
    // 11. The frame window.
    place_frame_window(state.layout_loaded);
    // 12. Remembered folders and undo levels.
    load_saved_folders();
    load_undo_prefs();
    // Makes the application's file current for the steps that follow, whichever file the loading
    // of folders and undo levels left selected.
    OktUseResFile(app_res_file);
    // Drops the events queued so far, so that clicks and keys from the first part of start-up do
    // not reach the start-up dialog or the windows after it.
    OktFlushEvents(kOktEveryEvent, 0);
    // 13. The start-up dialog.
    state.splash = open_splash_dialog();
    // 14.
    OktSetOptionBits(0, 0, kFrameworkOption4100, kFrameworkOption4100);
    empty_open_document_list();
    // 15. Tables, each failing start-up when it cannot be had, and the brush
    // state (its tables, the dab engines and the start brush).
    if (!init_row_codec_tables() || !alloc_tile_scratch() || !init_path_tables() || !brush_state_init())
        return false;
    // A failure gives no message at this point; it only returns false, which makes app_init close
    // the start-up dialog.
    if (!build_char_class_table())
        return false;
    // 16. Cursors and the settings resources.
    init_wand_color_tables();
    // load_app_cursors has already shown its message box when it gives false, so this only ends
    // start-up.
    if (!load_app_cursors())
        return false;
    (void)load_general_prefs(); // a record that could not be written back still holds the defaults
    // Has to follow load_general_prefs, because it copies values out of the record which that call
    // fills.
    apply_general_prefs_at_start();
    // The defaults go in first and the saved shape preferences after them; the other way round the
    // defaults would replace what was loaded. The result of the load is dropped, so a failure
    // there does not end start-up.
    init_default_shape_attributes();
    (void)load_shape_prefs();
    clear_function_keys();
    init_plugin_palette_list();
    return true;
}

// Runs the whole of start-up and tells the caller whether the program can go on. `state` lives
// only for this call and carries the layout flag and the start-up dialog from app_init_settings to
// app_init_finish.
bool app_init()
{
    AppInitState state;
    // The && chain keeps the order and stops at the first false: if the settings fail, for
    // example, neither the libraries nor the menus are touched.
    const bool ok = app_init_open_files() && app_init_settings(state) && app_init_libraries() &&
                    app_init_menus() && app_init_finish(state);
    // The dialog is tested as well because a failure can come before step 13 has opened it. After
    // a success nothing is closed here.
    if (!ok && state.splash)
        close_splash_dialog(state.splash);
    return ok;
}

// Shows the frame window at its saved place, or without a given rectangle when there is no usable
// one.
void place_frame_window(bool layout_loaded)
{
    OktRect saved{};
    // The saved rectangle counts only if the palette layout was loaded, the rectangle could be
    // read and it is not empty. One of {0, 0, 0, 0}, for instance, is passed over and
    // show_frame_window gets null.
    const bool use_saved = layout_loaded && get_palette_state_rect(&saved) && !OktEmptyRect(&saved);
    show_frame_window(use_saved ? &saved : nullptr);
}

// Copies the preferences that other modules read from variables of their own. These are copies, so
// a later change to the record does not reach them by itself.
void apply_general_prefs_at_start()
{
    const GeneralPrefs& prefs = general_prefs();
    // MMX needs both the processor and the user's option: detected but with the option bit clear
    // gives 0.
    mmx_available = (mmx_detected && (prefs.option_bits & kPrefsOptionUseMmx)) ? 1 : 0;
    // SSE2 follows detection alone, so clearing the MMX option does not change it.
    sse2_available = sse2_detected;
    // Two variables hold the MMX answer; this one is set from the first and must be kept equal to
    // it wherever the answer changes.
    g_mmx_available = mmx_available;
    // The function returns a reference, so the assignment stores the number of days in the
    // recorder's own setting.
    auto_record_keep_days() = prefs.recording_keep_days;
}
