// Dispatching commands: the call sequence of each family, the inline rows,
// the rows that skip the menu refresh, and the report of routines nobody
// provides yet.
#include <gtest/gtest.h>

#include "script/command_dispatch.h"
#include "script/dispatch_services.h"
#include "tests/script/dispatch_recorder.h"

namespace {

using namespace dispatch_recorder;

// Zoom of the front view in 16.16 fixed point, so 0x10000 is 1.0. The front_view_scale service set
// in SetUp reads it at call time, which lets a test change the zoom between two dispatches just by
// assigning here.
OktFixed g_view_scale = 0x10000;

// The routines the cases below expect, bound to the recorder.
constexpr const char* kFakeRoutines[] = {"set_size_log",
                                         "record_brush_size",
                                         "set_blue",
                                         "set_color_component",
                                         "adjust_colors",
                                         "set_last_effect",
                                         "set_text_align",
                                         "set_text_settings_command",
                                         "set_brush_method_category",
                                         "apply_brush_method_category",
                                         "layout_property_bar",
                                         "play_command",
                                         "set_preserve_transparency",
                                         "run_plugin_by_menu",
                                         "command_file_save",
                                         "command_file_save_as",
                                         "page_setup",
                                         "print_command",
                                         "close_front_document",
                                         "record_close_token",
                                         "set_tool",
                                         "run_floater_plugin",
                                         "set_view_scale",
                                         "set_view_rotation",
                                         "center_view",
                                         "caution_alert",
                                         "save_built_variant",
                                         "set_shape_fill",
                                         "toggle_shape_stroke",
                                         "tracker_save_variant",
                                         "copy_variant_dialog",
                                         "restore_default_variant",
                                         "menu_command_router",
                                         "undo_perform",
                                         "convert_to_selection",
                                         "make_selection",
                                         "record_cubic_intermediates",
                                         "drop_current_floater",
                                         "record_drop_token",
                                         "set_fill_source",
                                         "set_paint_bucket_mode",
                                         "set_bucket_tolerance",
                                         "set_bucket_color_feather",
                                         "toggle_bucket_antialias",
                                         "impasto_ensure",
                                         "impasto_lighting_dialog",
                                         "shape_attributes_dialog",
                                         "commit_floater_transform",
                                         "CThumbListSettings::SetMaskThumbSize"};

// Fixture that puts recorders in place of the real routines, so that a dispatched command leaves a
// list of "routine(value)" entries instead of doing work. It assigns three services; a test that
// needs another one, such as a current floater or a tracker, sets it in its own body.
class CommandDispatch : public testing::Test {
  protected:
    void SetUp() override
    {
        // The variable outlives a test, so it goes back to 1.0 here; otherwise a zoom case could
        // start from the scale an earlier test left.
        g_view_scale = 0x10000;
        start({});
        // One function serves all these names, and the log tells them apart by routine name. A
        // routine that is missing from the list shows up as "not available", as set_grid_flag does
        // further down, so a new case usually needs its routine added there first.
        for (const char* routine : kFakeRoutines)
            bind_command_routine(routine, recording_routine);
        DispatchServices& services = dispatch_services();
        // Zoom commands need a front window: without one they just refresh the menus, which the
        // zoom test checks by replacing this service.
        services.has_front_window = [] { return true; };
        services.has_front_document = [] { return true; };
        services.front_view_scale = [] { return g_view_scale; };
    }
    void TearDown() override { stop(); }
};

// One row of the table: the request as the user interface would send it, and the complete log it
// must produce.
struct DispatchCase {
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters, digits and underscores, as GoogleTest requires.
    const char* label;
    const char* name;
    Control control;
    // Read according to the control: a 16.16 number from a slider (0x28000 is 2.5), the position
    // picked in a popup, 0 or 1 from a check box. Rows without a control pass 0.
    int32_t value;
    // Menu in the high 16 bits and item in the low 16 bits; 0 when no menu was used. (61u << 16) |
    // 2 is logged as 3997698, which is 61 * 65536 + 2.
    uint32_t menu_key;
    // Values are logged in decimal, whatever notation the row uses for its input: -45 * 0x10000
    // appears as -2949120.
    Calls expected;
};

// Some rows show a popup position being converted before the routine sees it. "Set Text Align"
// passes 2 minus the position, so 0 becomes 2; "Set Text Settings For" passes 1 minus it, so 1
// becomes 0; the plug-in floater popup passes position plus one, so 2 becomes 3. The tool popups
// map a position to a tool number, for example 2 to 16 for shape edit, and position 5 there
// selects nothing. Resetting the paint bucket passes a tolerance of 2097152, which is 32.0 in
// 16.16.
const DispatchCase kDispatchCases[] = {
    // Value: the setter with the 16.16 value, then the parameter's recorder.
    {"ValueFromSlider",
     "Set Brush Size",
     Control::kSlider,
     0x28000,
     0,
     {"set_size_log(163840)", "record_brush_size(163840)", "update_menus"}},
    {"ValueThenUpdate",
     "Set Blue",
     Control::kSlider,
     0x8000,
     0,
     {"set_blue(32768)", "set_color_component(32768)", "update_menus"}},
    // A control without a value, or none at all: only the menus refresh.
    {"ValueFromPopup", "Set Brush Size", Control::kPopup, 3, 0, {"update_menus"}},
    {"ValueFromMenu", "Set Brush Size", Control::kNone, 0, (5u << 16) | 2, {"update_menus"}},
    {"LastEffect",
     "Adjust Colors",
     Control::kNone,
     0,
     (40u << 16) | 7,
     {"adjust_colors(0)", "set_last_effect(0)", "update_menus"}},
    {"Choice",
     "Set Brush Method",
     Control::kPopup,
     4,
     0,
     {"set_brush_method_category(4)", "apply_brush_method_category(4)", "layout_property_bar(4)",
      "update_menus"}},
    {"ChoiceTwoMinus", "Set Text Align", Control::kPopup, 0, 0, {"set_text_align(2)", "update_menus"}},
    {"ChoiceOneMinus",
     "Set Text Settings For",
     Control::kPopup,
     1,
     0,
     {"set_text_settings_command(0)", "update_menus"}},
    {"ChoiceFromMenu", "Set Text Align", Control::kNone, 0, (7u << 16) | 1, {"update_menus"}},
    {"OnOff",
     "Toggle Preserve Transparency",
     Control::kCheckBox,
     1,
     0,
     {"set_preserve_transparency(1)", "update_menus"}},
    {"OnOffFromSlider", "Play Script", Control::kSlider, 0x10000, 0, {"update_menus"}},
    {"MenuItemOnlyFromMenu",
     "Invoke Acquire Plugin",
     Control::kNone,
     0,
     (30u << 16) | 3,
     {"run_plugin_by_menu(0)", "update_menus"}},
    {"MenuItemOnlyFromButton", "Invoke Acquire Plugin", Control::kCheckBox, 1, 0, {"update_menus"}},
    {"NoCase", "Adjust Grain Origin", Control::kNone, 0, 0, {"update_menus"}},
    {"UnknownName", "Make Coffee", Control::kNone, 0, 0, {"update_menus"}},
    {"Plain", "Undo", Control::kNone, 0, 0, {"undo_perform(0)", "update_menus"}},
    // The commands that hand over without refreshing the menus.
    {"SaveSkipsRefresh", "Save File", Control::kNone, 0, (3u << 16) | 5, {"command_file_save(0)"}},
    {"SaveAsSkipsRefresh", "Save As File", Control::kNone, 0, 0, {"command_file_save_as(0)"}},
    {"PageSetupSkipsRefresh", "Page Setup", Control::kNone, 0, 0, {"page_setup(0)"}},
    {"PrintSkipsRefresh", "Print", Control::kNone, 0, 0, {"print_command(0)"}},
    // Any pick in the plug-in floater menu runs that plug-in.
    {"PluginFloaterMenu",
     "Some Plugin Name",
     Control::kNone,
     0,
     (149u << 16) | 4,
     {"set_tool(2)", "run_floater_plugin(9764868)", "update_menus"}},
    {"PluginFloaterChoice",
     "Invoke AI Plugin Floater",
     Control::kPopup,
     2,
     0,
     {"set_tool(2)", "run_floater_plugin(3)", "update_menus"}},
    {"RotationInDegrees",
     "Set Rotation Angle",
     Control::kSlider,
     -45 * 0x10000,
     0,
     {"set_view_rotation(-2949120)", "update_menus"}},
    {"ShapeEditTool", "Set Shape Edit Tool", Control::kPopup, 2, 0, {"set_tool(16)", "update_menus"}},
    {"ShapeEditToolOutOfRange", "Set Shape Edit Tool", Control::kPopup, 5, 0, {"update_menus"}},
    {"SelectionTool", "Set Selection Tool", Control::kPopup, 0, 0, {"set_tool(5)", "update_menus"}},
    {"SelectionToolFromMenu", "Set Selection Tool", Control::kNone, 0, (9u << 16) | 1, {"update_menus"}},
    {"ShapeDesignTool", "Set Shape Design Tool", Control::kPopup, 3, 0, {"set_tool(11)", "update_menus"}},
    {"ResetZoom",
     "Reset Zoom",
     Control::kNone,
     0,
     0,
     {"set_view_scale(65536)", "center_view(0)", "update_menus"}},
    {"CubicIntermediatesOnlyRecords",
     "Set N Cubic Intermediates",
     Control::kSlider,
     0x50000,
     0,
     {"record_cubic_intermediates(0)", "update_menus"}},
    {"ResetPaintBucket",
     "Reset Paint Bucket",
     Control::kNone,
     0,
     0,
     {"set_fill_source(0)", "set_paint_bucket_mode(0)", "set_bucket_tolerance(2097152)",
      "set_bucket_color_feather(0)", "toggle_bucket_antialias(1)", "update_menus"}},
    {"ThumbnailSizeFromItem",
     "Thumbnail Mode Masks",
     Control::kNone,
     0,
     (61u << 16) | 2,
     {"CThumbListSettings::SetMaskThumbSize(3997698)", "update_menus"}},
    // The rows that follow their names.
    {"CopyVariant", "Copy Variant", Control::kNone, 0, 0, {"copy_variant_dialog(0)", "update_menus"}},
    {"RestoreDefaultVariant",
     "Restore Default Variant",
     Control::kNone,
     0,
     0,
     {"restore_default_variant(0)", "update_menus"}},
    {"SaveBuiltVariant",
     "Save Built Variant",
     Control::kNone,
     0,
     0,
     {"caution_alert(529)", "save_built_variant(0)", "update_menus"}},
    {"ToggleShapeFill", "Toggle Shape Fill", Control::kCheckBox, 1, 0, {"set_shape_fill(1)", "update_menus"}},
    {"ToggleShapeStroke",
     "Toggle Shape Stroke",
     Control::kCheckBox,
     0,
     0,
     {"toggle_shape_stroke(0)", "update_menus"}},
    {"ConvertToSelectionGoesOn",
     "Convert To Selection",
     Control::kNone,
     0,
     0,
     {"convert_to_selection(0)", "make_selection(0)", "update_menus"}},
};

// Adds the parameter through WithParamInterface because CommandDispatch already derives from
// testing::Test; TestWithParam would bring in that base a second time. Every row gets its own
// SetUp and TearDown, so rows cannot influence one another.
class DispatchSequence : public CommandDispatch, public testing::WithParamInterface<DispatchCase> {};

TEST_P(DispatchSequence, CallsTheRoutinesInOrder)
{
    const DispatchCase& c = GetParam();
    // Compares the whole list, so an extra, missing or reordered call fails the row, and so does a
    // menu refresh where none belongs.
    EXPECT_EQ(dispatch(c.name, c.control, c.value, c.menu_key), c.expected);
}

INSTANTIATE_TEST_SUITE_P(CommandDispatch, DispatchSequence, testing::ValuesIn(kDispatchCases),
                         [](const testing::TestParamInfo<DispatchCase>& case_info) {
                             // Replaces GoogleTest's default numeric suffix, so a failing row is
                             // reported by its label and keeps its name when rows are inserted
                             // above it.
                             return case_info.param.label;
                         });

// A null name leaves the log entirely empty, without even the menu refresh that an unknown name
// such as "Make Coffee" still gets. It calls the dispatcher directly, since the point is the raw
// null pointer.
TEST_F(CommandDispatch, NullNameIsNoRequest)
{
    g_log.clear();
    dispatch_named_command(nullptr, nullptr, 0, 0);
    EXPECT_TRUE(g_log.empty());
}

// The expected steps fit a factor of 0.9, cut to a whole number: zooming in from 65536 gives 65536
// / 0.9 = 72817, zooming out gives 65536 * 0.9 = 58982. A step past a limit lands on it: 15.0 /
// 0.9 would be 16.67 and becomes 16.0, and 688 * 0.9 would be 619 and becomes 655. A view already
// at the limit gets no set_view_scale call at all.
TEST_F(CommandDispatch, ZoomStepsAreClampedAtTheirLimits)
{
    struct ZoomCase {
        const char* name;
        OktFixed scale;
        Calls expected;
    };
    const ZoomCase cases[] = {
        {"Zoom In", 15 * 0x10000, {"set_view_scale(1048576)", "update_menus"}}, // 15.0 -> 16.0
        {"Zoom In", 16 * 0x10000, {"update_menus"}},
        {"Zoom In", 0x10000, {"set_view_scale(72817)", "update_menus"}},
        {"Zoom Out", 688, {"set_view_scale(655)", "update_menus"}}, // 0.0105 -> 0.01
        {"Zoom Out", 655, {"update_menus"}},
        {"Zoom Out", 0x10000, {"set_view_scale(58982)", "update_menus"}},
    };
    for (const ZoomCase& c : cases) {
        g_view_scale = c.scale;
        // The name and scale are added to the message because all cases fail on this same line.
        EXPECT_EQ(dispatch(c.name), c.expected) << c.name << " at " << c.scale;
    }
    // The last case left the scale at 1.0, where "Zoom In" would normally step to 72817, so the
    // missing call can come from the absent window alone and not from a limit.
    dispatch_services().has_front_window = [] { return false; };
    EXPECT_EQ(dispatch("Zoom In"), Calls{"update_menus"});
}

TEST_F(CommandDispatch, CloseRecordsOnlyWhenTheDocumentClosed)
{
    // g_answers sets what the recorder returns for a routine. A routine with no entry lets the
    // command go on, as the "Save Built Variant" row in the table shows, so a test has to ask for
    // a refusal explicitly.
    g_answers["close_front_document"] = false;
    // The parentheses around Calls are needed: the preprocessor would otherwise split the macro's
    // arguments at the commas inside the braces. A list with a single entry can do without them.
    EXPECT_EQ(dispatch("Close"), (Calls{"close_front_document(0)", "update_menus"}));
    g_answers["close_front_document"] = true;
    EXPECT_EQ(dispatch("Close"), (Calls{"close_front_document(0)", "record_close_token(0)", "update_menus"}));
}

TEST_F(CommandDispatch, AnsweredAlertsAndMissingPreconditionsStopTheOperation)
{
    // The alert itself is still logged; the refusal removes just the save that would follow it.
    g_answers["caution_alert"] = false;
    EXPECT_EQ(dispatch("Save Built Variant"), (Calls{"caution_alert(529)", "update_menus"}));
    // Without a current floater there is nothing to drop or record.
    EXPECT_EQ(dispatch("Drop"), Calls{"update_menus"});
    // Until this assignment the test relies on there being no current floater by default, so the
    // order of the two "Drop" checks matters. The tracker checks below work the same way.
    dispatch_services().front_document_has_current_floater = [] { return true; };
    EXPECT_EQ(dispatch("Drop"), (Calls{"drop_current_floater(0)", "record_drop_token(0)", "update_menus"}));
    // Without a tracker the tracker commands do nothing.
    EXPECT_EQ(dispatch("Tracker Save Variant"), Calls{"update_menus"});
    dispatch_services().tracker_present = [] { return true; };
    EXPECT_EQ(dispatch("Tracker Save Variant"), (Calls{"tracker_save_variant(0)", "update_menus"}));
}

// The dialog's argument tells the two uses apart: 1 edits the default shape attributes, 0 those of
// the current floater. "Set Cur Shape Attributes" has no default to fall back on and does nothing
// without a floater.
TEST_F(CommandDispatch, FloaterCommandsFollowTheCurrentFloater)
{
    // No current floater: the default shape attributes, no transform to commit.
    EXPECT_EQ(dispatch("Set Shape Attributes"), (Calls{"shape_attributes_dialog(1)", "update_menus"}));
    EXPECT_EQ(dispatch("Set Cur Shape Attributes"), Calls{"update_menus"});
    // set_last_effect is logged even though there was no transform to commit, so that step does
    // not depend on the commit.
    EXPECT_EQ(dispatch("Commit Transform"), (Calls{"set_last_effect(0)", "update_menus"}));
    // The three services are switched on together, so the checks that follow do not show which of
    // them each command consults.
    dispatch_services().front_document_has_current_floater = [] { return true; };
    dispatch_services().current_floater_is_shapes = [] { return true; };
    dispatch_services().current_floater_has_pending_transform = [] { return true; };
    EXPECT_EQ(dispatch("Set Shape Attributes"), (Calls{"shape_attributes_dialog(0)", "update_menus"}));
    EXPECT_EQ(dispatch("Set Cur Shape Attributes"), (Calls{"shape_attributes_dialog(0)", "update_menus"}));
    EXPECT_EQ(dispatch("Commit Transform"),
              (Calls{"commit_floater_transform(0)", "set_last_effect(0)", "update_menus"}));
    // The lighting dialog only opens when the document has impasto.
    g_answers["impasto_ensure"] = false;
    EXPECT_EQ(dispatch("Impasto Lighting"), (Calls{"impasto_ensure(0)", "update_menus"}));
    g_answers["impasto_ensure"] = true;
    EXPECT_EQ(dispatch("Impasto Lighting"),
              (Calls{"impasto_ensure(0)", "impasto_lighting_dialog(1)", "update_menus"}));
}

TEST_F(CommandDispatch, LastEffectsReplayTheirMenuKeys)
{
    // Index 0 stands for the last effect; the other index is the one before it. The keys differ in
    // both halves, so mixing up the two commands would show.
    dispatch_services().last_effect_menu_key = [](int which) {
        return which == 0 ? 0x00280007u : 0x00290002u;
    };
    // 0x00280007 is menu 40, item 7, logged as 40 * 65536 + 7 = 2621447. The router is a recorder
    // here, so the effect itself does not run and the menus refresh once.
    EXPECT_EQ(dispatch("Last Effect"), (Calls{"menu_command_router(2621447)", "update_menus"}));
    EXPECT_EQ(dispatch("2nd Last Effect"), (Calls{"menu_command_router(2686978)", "update_menus"}));
}

TEST_F(CommandDispatch, UnboundRoutinesAreReportedAndOnlyRefreshTheMenus)
{
    // Binding a null pointer takes the routine away while the other recorders stay in place.
    bind_command_routine("set_size_log", nullptr);
    // The recorder after the setter still runs: each routine stands alone.
    EXPECT_EQ(dispatch("Set Brush Size", Control::kSlider, 0x10000),
              (Calls{"not available 336 set_size_log", "record_brush_size(65536)", "update_menus"}));
    // An inline row whose operation another subsystem has not provided yet is
    // reported under that operation's name and does nothing more.
    EXPECT_EQ(dispatch("Toggle Show Vertical Grid"),
              (Calls{"not available 619 set_grid_flag", "update_menus"}));
    // A command is reported once, under the first routine it reaches that
    // nobody provides, however many more it reaches.
    reset_command_routines();
    // After the reset set_last_effect has no recorder either, yet the log names adjust_colors
    // alone.
    EXPECT_EQ(dispatch("Adjust Colors"), (Calls{"not available 10 adjust_colors", "update_menus"}));
    EXPECT_EQ(dispatch("Adjust Colors"), (Calls{"not available 10 adjust_colors", "update_menus"}))
        << "the next command is reported again";
    // The follow-ups of an operation that ran are not reported: the effect
    // ran, only its note as the last effect is missing.
    bind_command_routine("adjust_colors", recording_routine);
    bind_command_routine("set_last_effect", nullptr);
    EXPECT_EQ(dispatch("Adjust Colors"), (Calls{"adjust_colors(0)", "update_menus"}));
    // A command run from inside another is a command of its own: both are
    // reported, the outer one under its own second step.
    dispatch_services().has_front_window = [] { return true; };
    bind_command_routine("center_view", nullptr);
    // Stands in for a routine that runs another command before it returns. It writes its own
    // entry, without the "(value)" part that recording_routine adds.
    bind_command_routine("zoom_to_fit", [](const CommandCall&) {
        g_log.emplace_back("zoom_to_fit");
        CountedString inner;
        // The dispatcher takes its name as a counted string, so the C literal is converted first.
        cstr_to_pstr("Toggle Show Vertical Grid", inner);
        // Calls the dispatcher directly, so the inner command's entries join the log the outer
        // command is still filling.
        dispatch_named_command(inner, nullptr, 0, 0);
        return true;
    });
    // The order shows the nesting: the inner command reports and refreshes the menus completely,
    // then the outer one goes on to center_view, reports that and refreshes for itself. The inner
    // report does not use up the outer command's single report.
    EXPECT_EQ(dispatch("Zoom To Fit Screen"),
              (Calls{"zoom_to_fit", "not available 619 set_grid_flag", "update_menus",
                     "not available 610 center_view", "update_menus"}));
}

TEST_F(CommandDispatch, MenuPickCommandsDoNothingFromAPaletteButton)
{
    dispatch_services().clone_source_menu_document = [](int16_t) {
        // A non-null marker, not a real document; code that dereferenced it would crash the test.
        return reinterpret_cast<DocumentRecord*>(8);
    };
    dispatch_services().window_menu_document = [](int16_t) { return reinterpret_cast<DocumentRecord*>(8); };
    dispatch_services().palette_window_count = [] { return int16_t(41); };
    dispatch_services().palette_window_exists = [](int16_t) { return true; };
    // The same item number as in the menu pick below, so "Toggle Custom Palette" receives an item
    // that belongs to the custom palettes.
    dispatch_services().first_custom_palette_item = [] { return int16_t(2); };
    // The services above make every pick resolvable, so a lone refresh from the button comes from
    // the missing menu key and not from a missing document or palette. The menu half is a loose
    // check: any entry beyond the refresh passes, whether a report or a recorded call such as
    // run_plugin_by_menu.
    for (const char* name :
         {"Clean Up Palettes", "Set Current Image", "Set Clone Source", "Invoke Acquire Plugin",
          "Invoke Export Plugin", "Toggle Custom Palette", "Set BrushLab Background Image"}) {
        EXPECT_EQ(dispatch(name, Control::kCheckBox, 1), Calls{"update_menus"}) << name;
        // From a menu the pick reaches its operation (here: its routine,
        // reported because nobody provides it in this test).
        EXPECT_NE(dispatch(name, Control::kNone, 0, (20u << 16) | 2), Calls{"update_menus"}) << name;
    }
}

// The script engine's own commands are bound from the start.
TEST_F(CommandDispatch, ScriptAndUndoRoutinesAreBoundFromTheStart)
{
    // SetUp has bound recorders to undo_perform and play_command, which would satisfy the check by
    // themselves; the reset drops them, so what is found afterwards are the default bindings.
    reset_command_routines();
    for (const char* routine :
         {"undo_perform", "redo_perform", "play_command", "pause_command", "single_step_command",
          "stop_command", "toggle_recording", "play_chosen_script", "script_options_dialog",
          "open_script_library_command"}) {
        // Looks up the binding without running it, so no script or undo state is needed.
        EXPECT_NE(bound_command_routine(routine), nullptr) << routine;
    }
    // The counterpart: SetUp had bound this one too, so finding null proves that the reset really
    // removed the recorders.
    EXPECT_EQ(bound_command_routine("set_size_log"), nullptr);
}

} // namespace
