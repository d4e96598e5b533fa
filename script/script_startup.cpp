// Start-up registration of every script command.
#include "media/liquid_ink_layer.h"
#include "script/script_registry.h"
#include "script/script_registry_internal.h"
#include "shapes/vector/freehand_curve.h"
#include "shapes/vector/shape_edit_commands.h"
#include "shapes/vector/shape_point_selection.h"

#include "brush/brush_params.h"
#include "brush/brush_tool.h"
#include "brush/build_state.h"
#include "brush/captured_dab.h"
#include "brush/method_categories.h"
#include "brush/stroke_tokens.h"
#include "brush/variant_selection.h"
#include "color/adjust_colors.h"
#include "color/brightness_contrast.h"
#include "color/color_mask.h"
#include "color/color_set_commands_tokens.h"
#include "color/color_tables.h"
#include "color/color_tokens.h"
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
#include "fileio/document_script_commands.h"
#include "fileio/printable_colors.h"
#include "layers/canvas_size.h"
#include "layers/channel_list.h"
#include "layers/crop_tool.h"
#include "layers/fill_flip.h"
#include "layers/floater_arrangement.h"
#include "layers/floater_attribute_commands.h"
#include "layers/floater_attributes.h"
#include "layers/floater_creation.h"
#include "layers/floater_dialogs.h"
#include "layers/floater_drops.h"
#include "layers/floater_picking.h"
#include "layers/floater_transform_tokens.h"
#include "layers/group_collapse.h"
#include "layers/layers_list.h"
#include "layers/magic_wand.h"
#include "layers/mask_generation.h"
#include "layers/mask_tokens.h"
#include "layers/numeric_transform.h"
#include "layers/paint_bucket_tokens.h"
#include "layers/place_file.h"
#include "layers/scale_floater.h"
#include "layers/selection_commands.h"
#include "layers/selection_floating.h"
#include "layers/selection_save_load.h"
#include "layers/shape_floater.h"
#include "materials/fractal_pattern.h"
#include "materials/gradation_commands.h"
#include "materials/gradation_library.h"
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
#include "media/watercolor_layer.h"
#include "mosaic/clone_commands.h"
#include "mosaic/clone_point_tokens.h"
#include "raster/color_overlay.h"
#include "raster/resize_image.h"
#include "raster/undo/undo_engine.h"
#include "script/header_tokens.h"
#include "script/recording.h"
#include "script/session.h"
#include "shapes/vector/shape_attr_commands.h"
#include "shapes/vector/shape_blend.h"
#include "shapes/vector/shape_color_tokens.h"
#include "shell/change_file_command.h"
#include "shell/clone_source_command.h"
#include "shell/delete_command.h"
#include "shell/file_script_commands.h"
#include "shell/grid.h"
#include "shell/mask_mode.h"
#include "shell/toolbox.h"

namespace {

// Token ids no handler may take: retired commands, kept so that old scripts
// holding them are recognised and never run as something else.
constexpr int16_t kReservedTokens[] = {82,  83,  84,  85,  137, 138, 151, 152, 155, 180, 181, 182,
                                       186, 190, 211, 212, 215, 216, 231, 232, 234, 235, 239, 240,
                                       241, 242, 243, 244, 245, 246, 247, 248, 249, 250, 251, 252,
                                       262, 264, 280, 281, 64,  300, 131, 147, 283};
// These ids go to the extended table, not to the plain token table that the array above feeds, so
// the same number may stand in both without a clash: extended 5 and token 5 are separate entries.
// A new extended handler must not take 5, 6 or 40, and retiring an extended command means taking
// its handler out of the list below and adding its id here. The array holds bare ids because the
// loop in script_init_handlers passes the same null handler and zero flags for each.
constexpr int16_t kReservedExtended[] = {5, 6, 40};

// The command handlers, in the order of script_vocabulary(): the order
// decides which entry comes first for a keyword registered twice. A
// subsystem adds its handlers here at the place of their rows; ids whose
// handler is not built stay unregistered, and playback stops at them.
constexpr ScriptHandler kStartupHandlers[] = {
    adjust_dye_concentration_command,
    annotation_command,
    apply_screen_command,
    blobs_command,
    script_variant,
    script_color_overlay,
    script_color,
    script_posterize_using_color_set,
    script_open_color_set,
    script_new_color_set,
    script_add_color,
    script_color_set_square_store,
    brightness_contrast_command,
    script_cmd_delete,
    script_cmd_flip_vertical,
    script_cmd_flip_horizontal,
    script_cmd_fill,
    script_cmd_generate_mask,
    script_cmd_feather,
    script_cmd_super_soften,
    script_cmd_shift_pattern,
    script_cmd_clear_the_mask,
    script_cmd_invert_the_mask,
    script_cmd_opac_fill_3,
    script_cmd_fill_3,
    script_cmd_enforce_printables,
    equalize_command,
    fade_command,
    script_cmd_clone_open,
    script_cmd_clone,
    script_cmd_floating_item_masking,
    script_cmd_floating_group_items,
    script_cmd_drop_command,
    script_cmd_drop_all,
    script_cmd_floating_bring_to_front,
    script_cmd_floating_forward_one,
    script_cmd_floating_restore_frisket,
    script_cmd_trim,
    script_cmd_collapse,
    script_cmd_floating_opacity,
    script_cmd_floating_feather,
    script_cmd_floating_select,
    script_floating_name_and_options,
    script_cmd_floating_group,
    script_make_fractal_texture,
    script_cmd_frisket_draw_mode,
    script_cmd_marquee,
    new_express_in_image_command,
    script_cmd_grid_paper,
    express_texture_command,
    soften_command,
    highpass_command,
    sharpen_command,
    motion_blur_command,
    script_stroke_playback_at,
    negative_command,
    color_mask_command,
    adjust_colors_command,
    adjust_selected_colors_command,
    script_cmd_new,
    script_cmd_new_3,
    script_cmd_save,
    script_cmd_save_as,
    script_cmd_open,
    script_cmd_close,
    script_cmd_set_clone_source,
    script_dry,
    script_stroke_record,
    script_stroke_stop_playback,
    script_stroke_playback,
    script_auto_playback,
    script_change_file,
    script_texture,
    script_grain_position,
    capture_pattern_script_command,
    define_pattern_command,
    script_capture_brush,
    posterize_command,
    portfolio_change_command,
    portfolio_place_command,
    script_start_time,
    script_end_time,
    script_artist_name,
    script_reference_rectangle,
    script_playback_session,
    script_start_random,
    script_version_mark,
    script_instruction,
    script_view_rotation,
    script_cmd_scale_selection,
    script_load_nozzle,
    script_canvas_size,
    script_create_drop_shadow,
    script_cmd_cut,
    script_cmd_copy,
    script_cmd_paste,
    script_cmd_paste_into_new_picture,
    script_cmd_clear,
    script_cmd_paint_bucket_options_3,
    script_cmd_paint_bucket_click_3,
    script_cmd_seed_fill_data,
    script_cmd_paint_bucket_limit_rect,
    script_gradation,
    script_gradation_body,
    script_gradation_options,
    script_express_in_image,
    script_capture_gradation,
    script_cmd_paint_bucket_options,
    script_cmd_paint_bucket_click,
    script_cmd_float_selection,
    script_cmd_drop_floating_selection,
    script_cmd_float_move,
    script_cmd_rectangle_selection,
    script_cmd_deselect,
    script_cmd_delete_floating_selection,
    script_cmd_floating_duplicate_selection,
    script_stroke_start,
    script_pnt,
    script_stroke_end,
    script_stroke_run,
    script_new_tool,
    script_undo,
    script_redo,
    script_weaving,
    script_weaving_draft,
    script_cmd_fill_rect_token,
    script_brush_param<25>,
    script_brush_param<105>,
    script_brush_param<26>,
    script_brush_param<106>,
    script_brush_param<27>,
    script_brush_param<31>,
    script_brush_param<28>,
    script_brush_param<29>,
    script_brush_param<30>,
    script_brush_param<60>,
    script_brush_param<59>,
    script_brush_param<61>,
    script_brush_param<62>,
    script_h_scale_slider,
    script_v_scale_slider,
    script_h_thick_slider,
    script_v_thick_slider,
    script_brush_param<35>,
    script_brush_param<36>,
    script_brush_param<34>,
    script_scale_slider,
    script_paper_brightness_slider,
    script_paper_contrast_slider,
    script_mask_threshold_slider,
    script_brush_param<49>,
    script_brush_param<16>,
    script_brush_param<44>,
    script_brush_param<13>,
    script_brush_param<12>,
    script_brush_param<11>,
    script_brush_param<43>,
    script_brush_param<42>,
    script_brush_param<41>,
    script_brush_param<15>,
    script_brush_param<14>,
    script_brush_param<8>,
    script_brush_param<10>,
    script_brush_param<9>,
    script_brush_param<2>,
    script_brush_param<1>,
    script_brush_param<32>,
    script_build,
    script_grain_inverted,
    script_brush_param<17>,
    script_brush_param<37>,
    script_method,
    script_brush_param<18>,
    script_brush_param<38>,
    script_brush_param<39>,
    script_brush_param<45>,
    script_cmd_delay,
    script_brush_param<46>,
    script_brush_param<19>,
    script_brush_param<20>,
    script_brush_param<21>,
    script_brush_param<22>,
    script_brush_param<23>,
    script_brush_param<24>,
    script_brush_param<47>,
    script_brush_param<48>,
    script_brush_param<52>,
    script_brush_param<53>,
    script_brush_param<54>,
    script_use_brush_grid,
    script_add_to_mask,
    script_brush_param<57>,
    script_brush_param<58>,
    script_cmd_show_selection_marquee,
    script_cmd_drop_with_mask,
    script_fiber_type,
    script_get_color,
    script_put_color,
    script_cmd_compositing_method,
    nozzle_change_command,
    pattern_change_command,
    nozzle_scale_slider_command,
    pattern_scale_slider_command,
    script_variant_body,
    script_cmd_save_as_eps,
    script_paper_body,
    script_weave_body,
    pattern_body_command,
    nozzle_body_command,
    shape_edit_command<kTokenPenPoint>,
    shape_edit_command<kTokenControlPointMove>,
    script_cmd_make_shape,
    control_point_wing_change_command,
    shape_edit_command<kTokenJoin>,
    shape_edit_command<kTokenMakeCompoundPath>,
    shape_edit_command<kTokenReleaseCompoundPaths>,
    shape_edit_command<kTokenDeleteControlPoints>,
    script_cmd_convert_to_floater,
    align_command,
    blend_command,
    shape_edit_command<kTokenDuplicateShapes>,
    shape_edit_command<kTokenAveragePoints>,
    shape_edit_command<kTokenDeleteBack>,
    quick_curve_data_command,
    quick_curve_close_command,
    shape_edit_command<kTokenAdjustShapeHandles>,
    shape_edit_command<kTokenRotateShapes>,
    shape_edit_command<kTokenSkewShapes>,
    script_cmd_shape_linewidth,
    script_cmd_shape_fill_color,
    script_cmd_shape_stroke_color,
    script_cmd_shape_fill,
    script_cmd_free_transform,
    script_cmd_commit_transform,
    script_cmd_set_transform,
    script_cmd_place,
    script_cmd_view_mask,
    floater_body_command,
    shape_edit_command<kTokenScissorsClick>,
    shape_edit_command<kTokenControlPointAdd>,
    shape_edit_command<kTokenControlPointSub>,
    shape_edit_command<kTokenCornerClick>,
    script_resize_image,
    set_shape_attr_command,
    set_def_shape_attr_command,
    script_cmd_set_duplicate_transform,
    script_cmd_revert,
    script_printable_colors_only,
    script_sub_tool,
    correct_colors_command,
    pattern_options_command,
    script_cmd_clone_click,
    script_floater_move,
    control_point_scan_command,
    script_floater_list_attributes,
    shape_edit_command<kTokenCurveMove>,
    variable_blur_concentration_command,
    script_version_number,
    script_cmd_crop,
    script_cmd_paint_bucket_options_5,
    script_cmd_new_mask,
    script_cmd_delete_mask,
    script_cmd_new_layer_mask,
    script_cmd_delete_layer_mask,
    script_cmd_apply_layer_mask,
    script_cmd_new_layer_mask_from_trans,
    script_cmd_load_selection,
    script_cmd_save_selection,
    script_cmd_copy_mask,
    script_cmd_magic_wand_options,
    script_cmd_magic_wand_down,
    pop_art_command,
    script_cmd_clone_src_add,
    script_cmd_clone_dest_add,
    script_cmd_clone_type,
    script_cmd_obey_source_selection,
    script_cmd_copy_source_selection,
    script_cmd_4_pt_tiling,
    script_cmd_invert_selection,
    script_select_mask,
    script_cmd_transform_selection,
    script_cmd_clone_move,
    script_plugin_method,
    script_cmd_create_water_color,
    toggle_pattern_command,
    script_mask_attributes,
    script_diffuse,
    script_set_paper_color,
    script_brush_param<108>,
    script_brush_param<107>,
    script_brush_param<84>,
    script_brush_param<85>,
    script_brush_param<86>,
    script_brush_param<88>,
    script_brush_param<87>,
    script_brush_param<89>,
    script_brush_param<90>,
    script_brush_param<91>,
    script_brush_param<92>,
    script_brush_param<93>,
    script_brush_param<94>,
    script_brush_param<82>,
    script_brush_param<83>,
    script_brush_param<95>,
    script_brush_param<96>,
    script_brush_param<97>,
    script_brush_param<98>,
    script_brush_param<99>,
    script_brush_param<100>,
    script_brush_param<101>,
    script_brush_param<102>,
    script_brush_param<103>,
    script_brush_param<104>,
    script_brush_param<109>,
    script_brush_param<110>,
    script_brush_param<152>,
    script_brush_param<153>,
    script_brush_param<154>,
    script_brush_param<155>,
    script_brush_param<156>,
    script_brush_param<157>,
    script_brush_param<158>,
    script_brush_param<159>,
    script_brush_param<160>,
    script_brush_param<161>,
    script_brush_param<162>,
    script_brush_param<163>,
    script_brush_param<164>,
    script_brush_param<111>,
    script_brush_param<112>,
    script_brush_param<113>,
    script_brush_param<114>,
    script_brush_param<115>,
    script_brush_param<116>,
    script_brush_param<117>,
    script_brush_param<118>,
    script_brush_param<119>,
    script_brush_param<120>,
    script_brush_param<121>,
    script_brush_param<122>,
    script_pnt6,
    script_stroke_points,
    script_brush_param<123>,
    script_cmd_layer_option<kExtendedAutoSelectLayer>,
    script_cmd_layer_option<kExtendedPreserveTransparency>,
    script_cmd_depth_compositing_method,
    script_clear_impasto,
    script_impasto_toggle,
    script_impasto_lighting,
    script_cmd_copy_mask_to_floater,
    check_out_nozzle_script_command,
    check_out_pattern_script_command,
    image_processor_command,
    script_spot_color,
    script_cmd_layer_option<kExtendedPickUpUnderlyingColor>,
    script_brush_param<130>,
    script_brush_param<131>,
    script_brush_param<132>,
    script_brush_param<133>,
    script_brush_param<134>,
    script_brush_param<135>,
    script_brush_param<136>,
    script_brush_param<137>,
    script_brush_param<138>,
    script_brush_param<139>,
    script_brush_param<140>,
    script_brush_param<141>,
    script_brush_param<142>,
    script_brush_param<143>,
    script_brush_param<144>,
    script_brush_param<145>,
    script_brush_param<146>,
    script_brush_param<147>,
    script_brush_param<148>,
    script_brush_param<149>,
    script_brush_param<150>,
    script_cmd_create_new_water_color_layer,
    script_create_new_liquid_ink_layer,
    script_restore_current_variant,
    script_wind_direction,
    script_directional_grain,
    script_cmd_dry_water_color_layer,
    script_cmd_wet_entire_water_color_layer,
    script_cmd_load_background_into_water_color_layer,
    script_cmd_diffuse_water_color_layer,
    script_cmd_liquid_ink_options,
    script_cmd_remove_selection,
    script_cmd_reselect,
    script_cmd_load_selection_from_layer,
};

} // namespace

// Rebuilds the script vocabulary from nothing, in a fixed order: empty the tables, reset the
// session and recording state, enter the ids that have no handler, then let each handler in
// kStartupHandlers enter itself. Clearing has to stay first, since a clear placed any later would
// wipe entries already made. Because the tables are emptied on each call, a second call builds the
// same entries again instead of adding to the old ones, but it also resets the session list and
// the recording suppression.
bool script_init_handlers()
{
    // The tables are fixed arrays with the program's lifetime: there is no
    // allocation here that could fail.
    script_registries_clear();
    // The session list and the recording suppression are put in their starting state before the
    // first handler is called, so no handler runs its registration against what an earlier session
    // left behind. Moving these two calls below the handler loop would also throw away whatever a
    // handler had set up there while registering.
    session_list_reset();
    // The value is set outright to 0, not counted down, so the result does not depend on how many
    // times suppression was raised before. Anything that wants recording suppressed during
    // start-up has to ask for it after this line.
    set_recording_suppressed(0);
    // The two parameter tokens are registered by hand because they need a second flag. The loop
    // over kReservedTokens passes kTokenReserved alone, so moving these ids into that array would
    // lose kTokenFlagHeaderLike. The flags are joined with a bitwise or, so code that looks at an
    // entry must test the bit it wants and not compare the whole value with kTokenReserved. Like
    // the ids in the array, both have a null handler, so a lookup that finds them has nothing to
    // call.
    register_script_token(kScriptParam32Token, nullptr, kTokenReserved | kTokenFlagHeaderLike);
    // The 16-bit form gets exactly the same flags as the 32-bit form above; keep the two calls in
    // step, so that code testing for header-like tokens treats both forms alike.
    register_script_token(kScriptParam16Token, nullptr, kTokenReserved | kTokenFlagHeaderLike);
    // The ids need not be sorted, as 64 after 281 shows: each one makes its own entry and no step
    // here relies on the order. They are entered before the handlers, so the reserved ids are
    // already in the table when the first handler registers. An id belongs either in this array or
    // to a handler, not to both; before giving a command a new id, look it up in kReservedTokens
    // first.
    for (int16_t id : kReservedTokens)
        register_script_token(id, nullptr, kTokenReserved);
    // Unlike the plain tokens above, these entries get 0 for flags, so kTokenReserved cannot be
    // used to recognise them. What marks extended 5, 6 and 40 here is the null handler, and code
    // that looks up an extended entry has to test for it before calling.
    for (int16_t id : kReservedExtended)
        register_script_extended(id, nullptr, 0);
    // Each handler is called once with the register operation, null for both pointers, a default
    // context and 0 for the last argument. A handler must therefore look at the operation first
    // and return before it touches the pointers or the context. The templates appear once per
    // argument because each instantiation is a function of its own: script_brush_param<25> and
    // script_brush_param<105> are two calls, made in that order, and an index left out of the list
    // is never registered here. The result is cast to void, so a handler cannot stop the loop and
    // the ones after it still run.
    for (ScriptHandler handler : kStartupHandlers)
        (void)handler(kScriptOpRegister, nullptr, nullptr, ScriptContext{}, 0);
    // The result is true on every path and does not take in what the handlers returned, so a
    // caller learns from it that the sequence ran to its end, not that a given command is present.
    // To find that out, look the command up in the registry.
    return true;
}
