#include "script/script_registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "brush/captured_dab.h"
#include "raster/undo/undo_engine.h"
#include "shell/alerts.h"

namespace {

// Keywords registered at start-up: the ten header tokens, undo and redo,
// the document file commands (open and lumarti5_open, clone_open, clone,
// close, save, save_as, revert), the dab build command, the brush
// parameters (127, one of them under two keywords, and the wind direction:
// 129), the stroke tokens (stroke_start, pnt, stroke_end, pnt6) and the
// stroke playback commands (stroke_record, stroke_playback twice,
// stroke_stop_playback, auto_playback), the toolbox's new_tool and
// sub_tool, the document windows' commands (delete, delete_btn, delay,
// view_mask), the variant selection's (variant, variant_body,
// restore_current_variant, method, plugin_method), capture_brush, the
// layers' collapse, the layers list's (floating_name_and_options,
// floater_move, floater_list_attributes), the channel list's (select_mask,
// mask_attributes), the floater arrangement and move
// commands (group, ungroup, the four stacking moves, restore_frisket, trim,
// float_move_delta, float_move, floating_duplicate_selection) and the layer
// attributes' (the two masking keywords, shape_fill, show_selection_marquee,
// floating_opacity, floating_feather, shape_linewidth, compositing_method,
// depth_compositing_method, liquid_ink_options, floating_select, the open and
// close group keywords and the three painting options: 16), the new-layer
// and drop commands, the masks' eight, floating, fill and the flips' six, the
// selection commands' (rectangle_selection, the two marquee and two deselect
// keywords, invert_selection, transform_selection, remove_selection,
// reselect: 9), and the mask generation commands (generate_mask,
// generate_selection, feather_mask, feather_selection, super_soften,
// clear_the_mask, invert_the_mask, shift_pattern: 8), saving and loading
// the selection's three, and cloning's (set_clone_source, the four clone
// values and the four clone point tokens: 9), resize_image and
// color_overlay (2), the grid's grid_paper, and negative and correct_colors
// (2), brightness_contrast, spot_color, color_mask and color_select (2), adjust_colors and
// adjust_selected_colors (2), the colour set's five, the magic wand's
// magic_wand_options and magic_wand_down (2), and the paint bucket's (the six
// option and click keywords, seed_fill_data and mask_threshold_slider: 8),
// canvas_size (1), crop (1), the shapes' make_shape (1), free transform's
// free_transform, commit_transform and set_transform (3) and place (1),
// scale_selection and set_duplicate_transform (2), the drop shadow's and the
// hose's create_drop_shadow, load_nozzle, use_brush_grid and add_to_mask (4),
// the water-colour layer's five, create_new_liquid_ink_layer (1) and
// impasto's clear_impasto, impasto_toggle and impasto_lighting (3), the wet paint's dry and diffuse (2), the
// paper library's texture and paper_body (2), the portfolio's
// portfolio_change, portfolio_place and floater_body and the nozzle
// library's nozzle_change, nozzle_body, check_out_nozzle and
// nozzle_scale_slider (7), make_fractal_texture (1), the gradation library's
// gradation, gradation_body and capture_gradation (3), and the patterns'
// capture_pattern, define_pattern, toggle_pattern, pattern_options,
// pattern_change, pattern_body, check_out_pattern and pattern_scale_slider (8),
// printable colours' enforce_printables (1), and the clipboard's cut, copy,
// paste, paste_into_new_picture and clear (5),
// the weave commands' weaving_draft, the four weave sliders, fiber_type,
// get_color and put_color (8), the weave library's weaving and
// weave_body (2), the mask mode's frisket_draw_mode (1), and the tonal
// effects' adjust_dye_concentration, posterize, fade, equalize and
// new_express_in_image (5), the annotations'
// annotation and Align's align (2), the surface effects'
// express_texture, apply_screen and pop_art (3), blobs (1), the shapes'
// shape_fill_color, shape_stroke_color, set_shape_attr and set_def_shape_attr (4),
// the point selection's control_point_scan (1), the focus effects'
// soften, highpass, sharpen and motion_blur (4), the shape blend's blend (1),
// the shape editing commands from pen_point to curve_move (18), the blur
// effects' variable_blur_concentration and image_processor (2), and the
// quick curves' quick_curve_data and quick_curve_close (2).
constexpr int kStartupKeywords = 37 + 129 + 4 + 5 + 2 + 4 + 5 + 1 + 1 + 3 + 2 + 11 + 16 + 8 + 8 + 6 + 9 + 8 +
                                 3 + 9 + 2 + 1 + 2 + 1 + 1 + 2 + 2 + 5 + 2 + 8 + 1 + 1 + 1 + 3 + 1 + 2 + 4 +
                                 5 + 1 + 3 + 2 + 2 + 7 + 1 + 3 + 8 + 1 + 5 + 8 + 2 + 1 + 5 + 2 + 3 + 1 + 4 +
                                 1 + 4 + 1 + 18 + 2 + 2;

uint8_t registry_handler_a(ScriptOp, Session*, ScriptToken*, ScriptContext, int16_t)
{
    return 1;
}

uint8_t registry_handler_b(ScriptOp, Session*, ScriptToken*, ScriptContext, int16_t)
{
    return 1;
}

std::vector<int16_t> registry_alerts()
{
    std::vector<int16_t> indices;
    for (const AlertLogEntry& entry : alert_log())
        indices.push_back(entry.index);
    return indices;
}

class ScriptRegistry : public testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(script_init_handlers());
        clear_alert_log();
    }
    void TearDown() override { clear_alert_log(); }
};

TEST_F(ScriptRegistry, StartUpReservesTheCarriersAndRetiredIds)
{
    EXPECT_TRUE(alert_log().empty());
    for (int id : {5, 6}) {
        EXPECT_EQ(script_token_entry(id)->handler, nullptr);
        EXPECT_EQ(script_token_entry(id)->registration_flags, 0x4001) << id;
    }
    const int retired[] = {82,  83,  84,  85,  137, 138, 151, 152, 155, 180, 181, 182,
                           186, 190, 211, 212, 215, 216, 231, 232, 234, 235, 239, 245,
                           252, 262, 264, 280, 281, 64,  300, 131, 147, 283};
    for (int id : retired)
        EXPECT_EQ(script_token_entry(id)->registration_flags, kTokenReserved) << id;
    EXPECT_EQ(script_token_entry(238)->registration_flags, 0); // between the retired runs
    // "pattern_options", also between them
    EXPECT_EQ(script_token_entry(253)->registration_flags, kTokenFlagHeaderLike);
    for (int id : {5, 6, 40})
        EXPECT_EQ(script_extended_entry(id)->flags, kExtendedReserved) << id;
    EXPECT_EQ(script_token_entry(0)->registration_flags, 0);
    EXPECT_EQ(script_extended_entry(0)->flags, 0);
    EXPECT_EQ(script_token_entry(334), nullptr);
    EXPECT_EQ(script_token_entry(-1), nullptr);
    EXPECT_EQ(script_extended_entry(166), nullptr);
}

TEST_F(ScriptRegistry, StartUpRegistersUndoAndRedoWithTheirKeywords)
{
    const ScriptTokenEntry* undo = script_token_entry(35);
    EXPECT_EQ(undo->handler, &script_undo);
    EXPECT_EQ(undo->registration_flags, 0x0042);
    const ScriptTokenEntry* redo = script_token_entry(154);
    EXPECT_EQ(redo->handler, &script_redo);
    EXPECT_EQ(redo->registration_flags, 0x0002);
    const ScriptTokenEntry* capture = script_token_entry(124);
    EXPECT_EQ(capture->handler, &script_capture_brush);
    EXPECT_EQ(capture->registration_flags, 0x000A);
    // The keywords come in the vocabulary's order: the dye concentration,
    // the annotation, the screen, blobs, the variant, the colour overlay and
    // the colour keywords first, undo and redo after the header tokens, side
    // by side in the pool.
    ASSERT_EQ(script_keyword_count(), kStartupKeywords);
    EXPECT_STREQ(script_keyword_name(0), "adjust_dye_concentration");
    EXPECT_EQ(script_keyword(0).name_offset, 0);
    EXPECT_STREQ(script_keyword_name(1), "annotation");
    EXPECT_EQ(script_keyword(1).name_offset, 25);
    EXPECT_STREQ(script_keyword_name(2), "apply_screen");
    EXPECT_EQ(script_keyword(2).name_offset, 36);
    EXPECT_STREQ(script_keyword_name(3), "blobs");
    EXPECT_EQ(script_keyword(3).name_offset, 49);
    EXPECT_STREQ(script_keyword_name(4), "variant");
    EXPECT_EQ(script_keyword(4).name_offset, 55);
    EXPECT_STREQ(script_keyword_name(5), "color_overlay");
    EXPECT_EQ(script_keyword(5).name_offset, 63);
    EXPECT_STREQ(script_keyword_name(6), "color");
    EXPECT_EQ(script_keyword(6).name_offset, 77);
    EXPECT_STREQ(script_keyword_name(7), "background_color");
    EXPECT_EQ(script_keyword(7).name_offset, 83);
    int undo_index = -1;
    for (int k = 0; k < script_keyword_count(); ++k)
        if (std::strcmp(script_keyword_name(k), "undo") == 0)
            undo_index = k;
    ASSERT_GT(undo_index, 0);
    EXPECT_STREQ(script_keyword_name(undo_index - 1), "new_tool");
    EXPECT_EQ(script_keyword(undo_index).handler, &script_undo);
    EXPECT_STREQ(script_keyword_name(undo_index + 1), "redo");
    EXPECT_EQ(script_keyword(undo_index + 1).name_offset, script_keyword(undo_index).name_offset + 5);
    EXPECT_STREQ(script_keyword_name(kStartupKeywords - 1), "load_selection_from_layer");
}

TEST_F(ScriptRegistry, StartingAgainGivesTheSameTablesWithoutAlerts)
{
    set_script_token_flags(35, 0x0008);
    ASSERT_TRUE(script_init_handlers());
    EXPECT_TRUE(alert_log().empty());
    EXPECT_EQ(script_keyword_count(), kStartupKeywords);
    EXPECT_EQ(script_token_entry(35)->runtime_flags, 0);
}

TEST_F(ScriptRegistry, TokenRegistrationRefusesBadAndTakenIds)
{
    register_script_token(334, registry_handler_a, 2);
    register_script_token(-1, registry_handler_a, 2);
    register_script_token(35, registry_handler_a, 2); // taken by undo
    register_script_token(82, registry_handler_a, 2); // reserved
    register_script_token(5, registry_handler_a, 2);  // carrier
    EXPECT_EQ(registry_alerts(), (std::vector<int16_t>{460, 460, 461, 461, 461}));
    EXPECT_EQ(script_token_entry(35)->handler, &script_undo);
    EXPECT_EQ(script_token_entry(82)->handler, nullptr);
    EXPECT_EQ(script_token_entry(5)->handler, nullptr);

    register_script_token(276, registry_handler_a, 0x0101); // custom_tile: not built
    EXPECT_EQ(script_token_entry(276)->handler, &registry_handler_a);
    EXPECT_EQ(script_token_entry(276)->registration_flags, 0x0101);
    EXPECT_EQ(alert_log().size(), 5u);
}

TEST_F(ScriptRegistry, RunTimeFlagsAreOredInAndSurviveRegistration)
{
    // Token 276 (custom_tile) has no handler yet.
    set_script_token_flags(276, kTokenRunSwitchesDocuments);
    set_script_token_flags(276, kTokenRunNewPicture);
    register_script_token(276, registry_handler_a, 0x0001);
    EXPECT_EQ(script_token_entry(276)->runtime_flags, 0x0009);
    EXPECT_EQ(script_token_entry(276)->registration_flags, 0x0001);
    set_script_token_flags(400, 1);
    EXPECT_EQ(registry_alerts(), (std::vector<int16_t>{460}));
}

TEST_F(ScriptRegistry, ExtendedRegistrationKeepsTheWidthAndRefusesRepeats)
{
    register_script_extended(64, registry_handler_a, 1);
    register_script_extended(63, registry_handler_a, 0x100); // low byte 0: a 16-bit value
    EXPECT_EQ(script_extended_entry(64)->flags, kExtendedIs32Bit);
    EXPECT_EQ(script_extended_entry(63)->flags, 0);
    register_script_extended(64, registry_handler_b, 1);
    register_script_extended(63, registry_handler_b, 1); // flags 0, but it has a handler
    register_script_extended(40, registry_handler_b, 1); // reserved
    register_script_extended(166, registry_handler_b, 1);
    register_script_extended(-1, registry_handler_b, 1);
    EXPECT_EQ(registry_alerts(), (std::vector<int16_t>{463, 463, 463, 462, 462}));
    EXPECT_EQ(script_extended_entry(64)->handler, &registry_handler_a);
    EXPECT_EQ(script_extended_entry(63)->handler, &registry_handler_a);
}

TEST_F(ScriptRegistry, ExtendedTokensMustMatchTheirRegistration)
{
    register_script_extended(50, registry_handler_a, 1);
    register_script_extended(3, registry_handler_a, 0);
    struct Case {
        ScriptToken header;
        ScriptTokenStatus want;
    };
    const Case cases[] = {
        {script_param32_header(50), ScriptTokenStatus::Ok},
        {script_param16_header(3), ScriptTokenStatus::Ok},
        {script_param16_header(50), ScriptTokenStatus::BadExtended},  // 32-bit id carried by token 6
        {script_param32_header(3), ScriptTokenStatus::BadExtended},   // 16-bit id carried by token 5
        {script_param32_header(40), ScriptTokenStatus::BadExtended},  // reserved
        {script_param32_header(165), ScriptTokenStatus::BadExtended}, // nobody registered it
        {script_param32_header(200), ScriptTokenStatus::BadExtended}, // outside the table
        {{5, 50, 16}, ScriptTokenStatus::BadExtended},                // a run past the value
        {{6, 3, 8}, ScriptTokenStatus::BadExtended},                  // no room for the value
        {{35, 200, 8}, ScriptTokenStatus::Ok},                        // not an extended token
    };
    for (const Case& c : cases)
        EXPECT_EQ(check_extended_token(c.header), c.want) << c.header.id << " " << c.header.aux;
}

TEST_F(ScriptRegistry, PlainKeywordsKeepDuplicatesInOrder)
{
    register_script_keyword("stroke_playback", registry_handler_a);
    register_script_keyword("stroke_playback", registry_handler_b);
    constexpr int n = kStartupKeywords;
    ASSERT_EQ(script_keyword_count(), n + 2);
    EXPECT_STREQ(script_keyword_name(n), "stroke_playback");
    EXPECT_STREQ(script_keyword_name(n + 1), "stroke_playback");
    EXPECT_EQ(script_keyword(n).handler, &registry_handler_a);
    EXPECT_EQ(script_keyword(n + 1).handler, &registry_handler_b);
    EXPECT_TRUE(alert_log().empty());
}

TEST_F(ScriptRegistry, UniqueKeywordsRefuseANameAlreadyThereAndKeepTheLowByteOfTheFlag)
{
    register_script_keyword_unique("probe_mask", registry_handler_a, 1);
    register_script_keyword_unique("probe_select", registry_handler_a, 0);
    register_script_keyword_unique("feather_ring", registry_handler_a, 0x0100);
    register_script_keyword_unique("probe_mask", registry_handler_b, 1);
    register_script_keyword_unique("undo", registry_handler_b, 1);  // registered plainly at start
    register_script_keyword_unique("Color", registry_handler_b, 1); // case counts
    EXPECT_EQ(registry_alerts(), (std::vector<int16_t>{459, 459}));
    constexpr int n = kStartupKeywords;
    ASSERT_EQ(script_keyword_count(), n + 4);
    EXPECT_EQ(script_keyword(n).flag, 1);
    EXPECT_EQ(script_keyword(n + 1).flag, 0);
    EXPECT_EQ(script_keyword(n + 2).flag, 0);
    EXPECT_STREQ(script_keyword_name(n + 3), "Color");
}

TEST_F(ScriptRegistry, TheFiveHundredAndFirstKeywordIsRefused)
{
    for (int i = script_keyword_count(); i < kScriptKeywordCapacity; ++i)
        register_script_keyword(("k" + std::to_string(i)).c_str(), registry_handler_a);
    ASSERT_EQ(script_keyword_count(), 500);
    EXPECT_TRUE(alert_log().empty());
    register_script_keyword("one_more", registry_handler_a);
    register_script_keyword_unique("one_more_unique", registry_handler_a, 1);
    EXPECT_EQ(registry_alerts(), (std::vector<int16_t>{458, 458}));
    EXPECT_EQ(script_keyword_count(), 500);
    // Names stay reachable by offset after the pool has grown many times.
    EXPECT_STREQ(script_keyword_name(0), "adjust_dye_concentration");
    EXPECT_STREQ(script_keyword_name(499), "k499");
}

TEST_F(ScriptRegistry, PoolOffsetsFollowTheNamesAndTheirTerminators)
{
    const int32_t first = keyword_pool_add("ab");
    const int32_t second = keyword_pool_add("");
    const int32_t third = keyword_pool_add("c");
    EXPECT_EQ(second, first + 3);
    EXPECT_EQ(third, second + 1);
}

} // namespace
