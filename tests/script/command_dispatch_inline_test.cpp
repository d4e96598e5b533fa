// The dispatcher's inline rows over a hand-built front document: what each
// row calls, with which document, and what it changes itself (layer locks,
// paper colour, the palette-layout check mark), and the rows whose operation
// another subsystem has not provided yet.
#include <gtest/gtest.h>

#include "tests/support/shown_palette.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "layers/selection_state.h"
#include "platform/okt_menus.h"
#include "script/command_binding.h"
#include "script/dynamic_menu.h"
#include "script/enable_rule_selection.h"
#include "script/enable_rule_services.h"
#include "shell/grid.h"
#include "shell/modal_level.h"
#include "tests/layers/floater_tree_fixture.h"
#include "tests/script/dispatch_recorder.h"
#include "tests/support/silent_alerts.h"
#include "toolkit/counted_string.h"

namespace {

using namespace dispatch_recorder;

// Sends commands by name through dispatch() and compares the calls that come back: recorded
// routines with their argument, "not available" reports, and normally a closing update_menus.
// SetUp makes document_ the front document and lets start() put recorders behind the named
// routines. g_answers decides what a recorder answers, and g_documents remembers the document it
// was handed. Services are replaced by lambdas without captures, so what they see is kept in the
// globals here, which SetUp clears before a test.
FloaterRecord* g_wet_target = nullptr;       // the target last asked about
FloaterRecord* g_wet_layer_holder = nullptr; // the one target that has a wet layer
OktRect g_edited_rect{};
// Grid changes in the order they were made; the tests compare the sequence as well as the values.
std::vector<std::pair<DispatchGridFlag, int8_t>> g_grid_flags;
int g_front_invalidations = 0;

// Routine names stay referenced by the binding: keep them for the whole run.
const char* strdup_routine(const std::string& name)
{
    static std::vector<std::unique_ptr<std::string>> names;
    // Held through unique_ptr because the vector moves its elements when it grows. Moving a short
    // string can move its characters too, and pointers handed out earlier would then dangle.
    names.push_back(std::make_unique<std::string>(name));
    return names.back()->c_str();
}

class InlineRows : public FloaterTreeTest {
  protected:
    void SetUp() override
    {
        // The base fixture must run first: it provides document_, which the lines below fill in.
        FloaterTreeTest::SetUp();
        reset_enable_rule_stand_ins();
        set_modal_level(0);
        // The document is built by hand, so its lists are set up here before a command can walk
        // them.
        list_init(&document_->undo_list);
        list_init(&document_->redo_list);
        list_init(&document_->channels);
        g_front_document = document_;
        g_wet_target = nullptr;
        g_wet_layer_holder = nullptr;
        g_edited_rect = {};
        g_grid_flags.clear();
        g_front_invalidations = 0;
        // A routine that a row calls but that nobody has bound shows up as "not available" in the
        // results, so the routines these tests expect are named here.
        start({"DigitalWet::Dry",
               "DigitalWet::DiffuseInto",
               "float_selection",
               "plugin_floater_options",
               "shape_attributes_dialog",
               "send_floater_options",
               "set_paper_color",
               "refresh_layers_palette",
               "set_clone_source_command",
               "set_clone_source",
               "activate_document",
               "command_file_new",
               "brightness_contrast_dialog",
               "set_last_effect",
               "toggle_tracing_paper",
               "toggle_impasto_display",
               "grid_options_dialog",
               "set_grid_horizontal_color",
               "set_grid_vertical_color",
               "send_plugin_selector",
               "invalidate_document_windows",
               "refresh_color_controls",
               "update_document_window_title",
               "close_palette_window",
               "toggle_floating_palette"});
        DispatchServices& services = dispatch_services();
        // Notes who was asked before answering, so a test can tell a wrong target from a right one
        // without a wet layer.
        services.has_digital_wet_layer = [](FloaterRecord* target) {
            g_wet_target = target;
            return target == g_wet_layer_holder;
        };
        services.invalidate_front_window = [](bool) { ++g_front_invalidations; };
    }
    void TearDown() override
    {
        stop();
        reset_enable_rule_stand_ins();
        // The modal level outlives the fixture, and the palette-layout test leaves it at 2.
        set_modal_level(0);
        FloaterTreeTest::TearDown();
    }
    FloaterRecord* add_current(FloaterRecord* parent, int16_t type)
    {
        FloaterRecord* floater = add(parent, type);
        // Commands act on current_floater, so it is set along with the new layer.
        document_->current_floater = floater;
        return floater;
    }
    void give_rect_selection(OktRect rect)
    {
        // The two flags and the rectangle are set together, so the document holds a selection that
        // is known to be rectangular.
        document_->has_selection = 1;
        document_->rect_selection = 1;
        document_->selection_rect = rect;
    }
};

TEST_F(InlineRows, DocumentRowsNeedAFrontDocument)
{
    g_front_document = nullptr;
    for (const char* name : {"Dry Canvas", "Diffuse Digital Water Color", "Float", "Plugin Floater Option",
                             "Toggle Floater Lock", "Set Paper Color", "Edit Rectangular Selection"}) {
        // Just the menu update: without a document a row must neither call its routine nor report
        // a missing one.
        EXPECT_EQ(dispatch(name), Calls{"update_menus"}) << name;
    }
}

TEST_F(InlineRows, WaterColourRowsPickTheirTarget)
{
    // "Dry Canvas" dries an image layer's wet paint, else the canvas's;
    // "Diffuse Digital Water Color" takes any current layer.
    FloaterRecord* shape = add_current(document_, kFloaterShape);
    // The canvas has the wet paint while a shape is current. Drying falls back to the canvas;
    // diffusing asks the shape, finds no wet layer and does nothing.
    g_wet_layer_holder = document_;
    EXPECT_EQ(dispatch("Dry Canvas"), (Calls{"DigitalWet::Dry(0)", "update_menus"}));
    EXPECT_EQ(g_wet_target, document_);
    EXPECT_EQ(dispatch("Diffuse Digital Water Color"), Calls{"update_menus"});
    EXPECT_EQ(g_wet_target, shape);

    FloaterRecord* image = add_current(document_, kFloaterImage);
    // Now the image layer is both wet and current, so the two rows agree on their target.
    g_wet_layer_holder = image;
    EXPECT_EQ(dispatch("Dry Canvas"), (Calls{"DigitalWet::Dry(0)", "update_menus"}));
    EXPECT_EQ(g_wet_target, image);
    EXPECT_EQ(dispatch("Diffuse Digital Water Color"), (Calls{"DigitalWet::DiffuseInto(0)", "update_menus"}));
    // The routine is handed the whole document, even though the wet layer belongs to the image.
    EXPECT_EQ(g_documents["DigitalWet::DiffuseInto"], document_);
}

TEST_F(InlineRows, FloatDeselectsOnlyAfterTheSelectionFloated)
{
    EXPECT_EQ(dispatch("Float"), Calls{"update_menus"}); // no selection
    give_rect_selection({10, 10, 20, 20});
    // A failed float must keep the selection; dropping it first would lose it with no floater in
    // return.
    g_answers["float_selection"] = false;
    EXPECT_EQ(dispatch("Float"), (Calls{"float_selection(0)", "update_menus"}));
    EXPECT_TRUE(doc_has_selection(document_, nullptr));
    g_answers["float_selection"] = true;
    EXPECT_EQ(dispatch("Float"), (Calls{"float_selection(0)", "update_menus"}));
    EXPECT_EQ(g_documents["float_selection"], document_);
    // float_selection is a recorder here, so it is the row itself that clears the selection.
    EXPECT_FALSE(doc_has_selection(document_, nullptr));
}

TEST_F(InlineRows, FloaterOptionsByKind)
{
    const struct {
        int16_t type;
        Calls calls;
    } cases[] = {
        {kFloaterLiquidInk, {"plugin_floater_options(0)", "update_menus"}},
        {kFloaterShape, {"shape_attributes_dialog(0)", "update_menus"}},
        {kFloaterPlugin, {"send_floater_options(0)", "update_menus"}},
        {kFloaterImage, {"update_menus"}},
        {kFloaterText, {"update_menus"}},
    };
    EXPECT_EQ(dispatch("Plugin Floater Option"), Calls{"update_menus"}); // the canvas is current
    // Each round adds a layer and makes it current. The earlier ones stay in the document and must
    // not influence the choice.
    for (const auto& c : cases) {
        add_current(document_, c.type);
        EXPECT_EQ(dispatch("Plugin Floater Option"), c.calls) << c.type;
    }
}

TEST_F(InlineRows, FloaterLockCoversAGroupAndEverythingInIt)
{
    // group holds inner and inner holds leaf, so the lock has to go down two levels. outside is a
    // sibling that must stay as it was.
    FloaterRecord* group = add_group(document_);
    FloaterRecord* inner = add_group(group);
    FloaterRecord* leaf = add(inner, kFloaterImage);
    FloaterRecord* outside = add(document_, kFloaterImage);
    document_->current_floater = group;
    // One palette refresh for the whole group, not one per layer.
    EXPECT_EQ(dispatch("Toggle Floater Lock"), (Calls{"refresh_layers_palette(0)", "update_menus"}));
    for (FloaterRecord* f : {group, inner, leaf})
        EXPECT_NE(f->flags & kFloaterLocked, 0u);
    EXPECT_EQ(outside->flags & kFloaterLocked, 0u);
    // The second toggle has to clear what the first one set, down to the leaf.
    dispatch("Toggle Floater Lock");
    for (FloaterRecord* f : {group, inner, leaf})
        EXPECT_EQ(f->flags & kFloaterLocked, 0u);
    // A single layer keeps its other flags.
    document_->current_floater = outside;
    // Assignment replaces the flags, so the layer is hidden and unlocked before the toggle.
    outside->flags = kFloaterHidden;
    dispatch("Toggle Floater Lock");
    EXPECT_EQ(outside->flags, kFloaterHidden | kFloaterLocked);
}

TEST_F(InlineRows, PaperColourComesFromThePrimaryColour)
{
    document_->paper_color = 0xFFFFFF;
    // Without a primary_color_pixel service the row reports the missing part and leaves the paper
    // colour alone.
    EXPECT_EQ(dispatch("Set Paper Color"), (Calls{"not available 437 primary_color", "update_menus"}));
    EXPECT_EQ(document_->paper_color, 0xFFFFFFu);
    // The colour comes back through the pointer, and the answer true lets the row go on.
    dispatch_services().primary_color_pixel = [](uint32_t* pixel) {
        *pixel = 0x00336699;
        return true;
    };
    EXPECT_EQ(dispatch("Set Paper Color"), (Calls{"set_paper_color(0)", "update_menus"}));
    // The row stores the colour in the document itself; the recorder behind set_paper_color
    // changes nothing.
    EXPECT_EQ(document_->paper_color, 0x00336699u);
    EXPECT_EQ(g_documents["set_paper_color"], document_);
}

TEST_F(InlineRows, RectangularSelectionIsEditedInNumbers)
{
    EXPECT_EQ(dispatch("Edit Rectangular Selection"), Calls{"update_menus"}); // no selection
    give_rect_selection({10, 20, 30, 40});
    // Neither the dialog nor the operation is there yet, and the dialog is the one reported.
    EXPECT_EQ(dispatch("Edit Rectangular Selection"),
              (Calls{"not available 123 document_size_dialog", "update_menus"}));
    // With the dialog there but not the operation that applies it, the
    // dialog does not open: the numbers typed into it would go nowhere.
    DispatchServices& services = dispatch_services();
    // Fails the test if it is called, as the check for the second service must come before the
    // dialog opens.
    services.document_size_dialog = [](OktRect*, int16_t*) {
        ADD_FAILURE() << "the dialog opened";
        return true;
    };
    EXPECT_EQ(dispatch("Edit Rectangular Selection"),
              (Calls{"not available 123 edit_rectangular_selection", "update_menus"}));
    // The dialog is given the current rectangle and edits it in place. {1, 2, 3, 4} is top 1, left
    // 2, bottom 3, right 4, hence the left of 2 and the bottom of 3 checked below.
    services.document_size_dialog = [](OktRect* rect, int16_t*) {
        EXPECT_EQ(rect->top, 10);
        *rect = {1, 2, 3, 4};
        return true;
    };
    services.edit_rectangular_selection = [](const OktRect& rect, int16_t) { g_edited_rect = rect; };
    dispatch("Edit Rectangular Selection");
    EXPECT_EQ(g_edited_rect.left, 2);
    EXPECT_EQ(g_edited_rect.bottom, 3);
    // A cancelled dialog changes nothing.
    g_edited_rect = {};
    // A bottom still at 0 afterwards shows that the answer false kept the edit operation from
    // being called.
    services.document_size_dialog = [](OktRect*, int16_t*) { return false; };
    dispatch("Edit Rectangular Selection");
    EXPECT_EQ(g_edited_rect.bottom, 0);
}

TEST_F(InlineRows, BrightnessContrastAsksAboutTracingPaper)
{
    // Tracing paper is not in use yet, so the dialog is reached without a question.
    EXPECT_EQ(dispatch("Brightness/Contrast"),
              (Calls{"brightness_contrast_dialog(0)", "set_last_effect(0)", "update_menus"}));
    // With tracing paper over a clone source alert 81 is asked first. Its
    // first answer (a silent alert's) turns tracing paper off and goes on.
    enable_rule_stand_ins().tracing_paper_usable = true;
    EXPECT_EQ(dispatch("Brightness/Contrast"),
              (Calls{"toggle_tracing_paper(0)", "brightness_contrast_dialog(0)", "set_last_effect(0)",
                     "update_menus"}));
    // Turning tracing paper off redraws the front window once.
    EXPECT_EQ(g_front_invalidations, 1);
    // Any other answer ends the command: a shown alert that is missing from
    // the resources beeps and answers 2.
    const LiveAlerts live_alerts;
    // The recorder did not really turn tracing paper off, so the question comes up again. This
    // time the dialog is not reached and the redraw count stays at 1.
    EXPECT_EQ(dispatch("Brightness/Contrast"), Calls{"update_menus"});
    EXPECT_EQ(g_front_invalidations, 1);
}

TEST_F(InlineRows, MenuPicksOfDocuments)
{
    DispatchServices& services = dispatch_services();
    // Static, so that the lambdas below can use it without a capture.
    static DocumentRecord* listed = nullptr;
    listed = make<DocumentRecord>(kFloaterImage);
    services.clone_source_menu_document = [](int16_t item) { return item == 3 ? listed : nullptr; };
    services.window_menu_document = [](int16_t index) { return index == 1 ? listed : g_front_document; };
    services.first_image_item = [] { return int16_t(4); };

    // The menu key has the menu id in the high half and the item in the low half. Item 1 runs the
    // command form, item 2 yields no document and does nothing, and item 3 makes listed the
    // source.
    EXPECT_EQ(dispatch("Set Clone Source", Control::kNone, 0, (20u << 16) | 1),
              (Calls{"set_clone_source_command(0)", "update_menus"}));
    EXPECT_EQ(dispatch("Set Clone Source", Control::kNone, 0, (20u << 16) | 2), Calls{"update_menus"});
    enable_rule_stand_ins().tracing_paper_usable = true;
    EXPECT_EQ(dispatch("Set Clone Source", Control::kNone, 0, (20u << 16) | 3),
              (Calls{"set_clone_source(0)", "update_menus"}));
    EXPECT_EQ(g_documents["set_clone_source"], listed);
    EXPECT_EQ(g_front_invalidations, 1); // tracing paper shows the new source

    // Item 5 is entry 1 of the image list; the front document is not activated again.
    EXPECT_EQ(dispatch("Set Current Image", Control::kNone, 0, (20u << 16) | 5),
              (Calls{"activate_document(0)", "update_menus"}));
    EXPECT_EQ(g_documents["activate_document"], listed);
    // Item 4 is entry 0, the front document itself, so there is nothing to activate.
    EXPECT_EQ(dispatch("Set Current Image", Control::kNone, 0, (20u << 16) | 4), Calls{"update_menus"});
    // listed is not part of document_'s tree and has to be freed here.
    free_tree(listed);
}

TEST_F(InlineRows, BrushLabFrontsItsCanvasWithoutRefreshingTheMenus)
{
    // No canvas document is known yet, so the row asks command_file_new for one.
    EXPECT_EQ(dispatch("Brush Lab"), (Calls{"command_file_new(1)", "update_menus"}));
    dispatch_services().brush_creator_canvas_document = [] { return g_front_document; };
    // Once there is a canvas it is activated, and the result has no update_menus, unlike the
    // dispatch above.
    EXPECT_EQ(dispatch("Brush Lab"), Calls{"activate_document(0)"});
    EXPECT_EQ(g_documents["activate_document"], document_);
}

TEST_F(InlineRows, GridRows)
{
    EXPECT_EQ(dispatch("Reset Grid Position"), (Calls{"not available 278 set_grid_flag", "update_menus"}));
    DispatchServices& services = dispatch_services();
    services.set_grid_flag = [](DispatchGridFlag flag, int8_t value) {
        g_grid_flags.emplace_back(flag, value);
    };
    // Spacing goes into the same list so that its order can be checked. It borrows the
    // kResetPosition label, so the entry {kResetPosition, 100} further down is a spacing of 100
    // and not a position reset; 100 still fits the int8_t.
    services.set_grid_spacing = [](int32_t spacing) {
        g_grid_flags.emplace_back(DispatchGridFlag::kResetPosition, static_cast<int8_t>(spacing));
    };
    dispatch("Reset Grid Position");
    dispatch("Toggle Show Vertical Grid");
    dispatch("Toggle Show Horizontal Grid");
    using Flags = std::vector<std::pair<DispatchGridFlag, int8_t>>;
    // The toggle rows pass -1 to flip the present state, while the perspective reset below passes
    // 1 to switch the lines on.
    EXPECT_EQ(g_grid_flags, (Flags{{DispatchGridFlag::kResetPosition, 1},
                                   {DispatchGridFlag::kShowVertical, -1},
                                   {DispatchGridFlag::kShowHorizontal, -1}}));
    EXPECT_EQ(g_front_invalidations, 0); // no front window
    // The rows so far redrew nothing for want of a front window, so one is claimed from here on.
    services.has_front_window = [] { return true; };
    g_grid_flags.clear();
    // The colours appear in decimal: 8421631 is 0x8080FF and 8388863 is 0x8000FF.
    EXPECT_EQ(
        dispatch("Reset Perspective Grid"),
        (Calls{"set_grid_horizontal_color(8421631)", "set_grid_vertical_color(8388863)", "update_menus"}));
    EXPECT_EQ(g_grid_flags, (Flags{{DispatchGridFlag::kShowVertical, 1},
                                   {DispatchGridFlag::kShowHorizontal, 1},
                                   {DispatchGridFlag::kResetPosition, 100}}));
    // One redraw covers both colours, both flags and the spacing.
    EXPECT_EQ(g_front_invalidations, 1);
    // Grid Options redraws the grid only when confirmed with the grid shown.
    EXPECT_EQ(dispatch("Grid Options"), (Calls{"grid_options_dialog(1)", "update_menus"}));
    EXPECT_EQ(g_front_invalidations, 1);
    // With the grid shown, the dialog's answer decides: false leaves the count at 1, true brings
    // it to 2.
    grid_shown = 1;
    g_answers["grid_options_dialog"] = false;
    dispatch("Grid Options");
    EXPECT_EQ(g_front_invalidations, 1);
    g_answers["grid_options_dialog"] = true;
    dispatch("Grid Options");
    EXPECT_EQ(g_front_invalidations, 2);
}

struct DisplayCase {
    // Becomes part of the test name, where the spaces of a command name are not allowed.
    const char* label;
    const char* name;
    // 0 means that no menu item was picked, as when a button sends the command.
    uint32_t menu_key;
    bool output_preview_plugin;
    Calls expected;
};

// Output preview without its plugin still updates the window title. With it, the row also calls
// the plugin, invalidates the windows and refreshes the colour controls, once with 0 and once with
// 1. The custom palette row has no menu item to choose a palette by, so nothing is toggled.
const DisplayCase kDisplayCases[] = {
    {"OutputPreviewWithoutPlugin",
     "Output Preview Options",
     0,
     false,
     {"update_document_window_title(0)", "update_menus"}},
    {"OutputPreviewWithPlugin",
     "Output Preview Options",
     0,
     true,
     {"send_plugin_selector(0)", "invalidate_document_windows(0)", "refresh_color_controls(0)",
      "refresh_color_controls(1)", "update_document_window_title(0)", "update_menus"}},
    {"BrushesPalette", "Toggle Brushes Palette", 0, false, {"close_palette_window(2)", "update_menus"}},
    {"ToolsPalette", "Toggle Tools Palette", 0, false, {"close_palette_window(1)", "update_menus"}},
    {"Impasto", "Canvas Toggle Impasto", 0, false, {"toggle_impasto_display(0)", "update_menus"}},
    {"TracingPaper", "Canvas Toggle Tracing Paper", 0, false, {"toggle_tracing_paper(0)", "update_menus"}},
    {"CustomPaletteFromButton", "Toggle Custom Palette", 0, false, {"update_menus"}},
};

class DisplayRows : public InlineRows, public testing::WithParamInterface<DisplayCase> {};

TEST_P(DisplayRows, CallTheirRoutines)
{
    const DisplayCase& c = GetParam();
    // Set for each case before the dispatch, as the row looks for the plugin when it runs.
    enable_rule_stand_ins().output_preview_plugin = c.output_preview_plugin;
    EXPECT_EQ(dispatch(c.name, Control::kNone, 0, c.menu_key), c.expected);
}

INSTANTIATE_TEST_SUITE_P(CommandDispatch, DisplayRows, testing::ValuesIn(kDisplayCases),
                         [](const testing::TestParamInfo<DisplayCase>& case_info) {
                             return case_info.param.label;
                         });

TEST_F(InlineRows, TextToolResetRestoresEachSettingAndShowsIt)
{
    // The order counts, because the lists are compared whole. Where a routine has a _from_slider
    // or _from_menu partner, the partner follows it with the same argument.
    const Calls expected = {"set_text_shadow_state(0)",
                            "set_text_settings_command(0)",
                            "set_text_align(0)",
                            "set_text_blur(0)",
                            "set_text_blur_from_slider(0)",
                            "set_text_blur_direction(0)",
                            "set_text_blur_direction_from_slider(0)",
                            "set_text_composite_method(0)",
                            "set_text_curve_style(0)",
                            "set_text_curve_centering(0)",
                            "set_text_curve_centering_from_slider(0)",
                            "set_text_font(1)",
                            "set_text_font_from_menu(1)",
                            "set_text_leading(65536)",
                            "set_text_leading_from_slider(65536)",
                            "set_text_opacity(65536)",
                            "set_text_opacity_from_slider(65536)",
                            "set_text_point_size(1572864)",
                            "set_text_point_size_from_slider(1572864)",
                            "set_text_tracking(0)",
                            "set_text_tracking_from_slider(0)",
                            "update_menus"};
    // Unbound, the command is reported once, under the first routine it
    // reaches.
    EXPECT_EQ(dispatch("Reset Text Tool"),
              (Calls{"not available 684 set_text_shadow_state", "update_menus"}));
    for (const std::string& call : expected) {
        // A call such as set_text_font(1) is cut at the bracket to get the routine's name.
        // update_menus has no bracket and is passed over. The name is a temporary, so
        // strdup_routine keeps a copy for the binding.
        const size_t paren = call.find('(');
        if (paren != std::string::npos)
            bind_command_routine(strdup_routine(call.substr(0, paren)), recording_routine);
    }
    // The names bound came from the expected list itself, so a further unbound routine called by
    // the row would show up as an extra report.
    EXPECT_EQ(dispatch("Reset Text Tool"), expected);
}

// The toggles leave their menu items checked as the state they changed.
TEST_F(InlineRows, TogglesCheckTheirItemsByTheNewState)
{
    CountedString title;
    cstr_to_pstr("Window", title);
    OktMenuHandle menu = OktNewMenu(301, title);
    CountedString text;
    cstr_to_pstr("Item", text);
    OktAppendMenu(menu, text);
    // Leftover slots and records are dropped before the new menu is given its slot.
    reset_dynamic_menus();
    reset_command_bindings();
    DynamicMenu* slot = create_dynamic_menu(menu, 1);
    ASSERT_NE(slot, nullptr);
    EnableRuleStandIns& state = enable_rule_stand_ins();
    // Palette 1 is the tools palette and 2 the brushes palette, the same numbers that
    // close_palette_window gets in the display cases.
    ShownPalette tools(1), brushes(2);
    const struct {
        const char* command;
        int index;
        ShownPalette* palette;
        bool* on;
    } cases[] = {
        {"Toggle Brushes Palette", 60, &brushes, nullptr},
        {"Toggle Tools Palette", 59, &tools, nullptr},
        {"Canvas Toggle Tracing Paper", 11, nullptr, &state.tracing_paper_usable},
    };
    for (const auto& c : cases) {
        // Item 1 serves the three commands in turn, so the record of the previous one must go
        // before the next is added.
        reset_command_bindings();
        ASSERT_TRUE(
            add_bound_item(c.index, make_bound_item(slot, 1, kCheckWhenTrue, kSenseOffWhenFalse, nullptr)));
        for (bool shown : {true, false}) {
            // The state is set by hand because the recorders behind the toggles change nothing.
            // After the dispatch the mark must match that state, both when on and when off.
            if (c.palette != nullptr)
                c.palette->set_shown(shown);
            else
                *c.on = shown;
            dispatch(c.command);
            EXPECT_EQ(OktGetItemMark(menu, 1) != kOktNoMark, shown) << c.command;
        }
    }
    // Impasto's item is checked while the depth is hidden.
    reset_command_bindings();
    // Nothing has switched the depth display on, so the mark is expected after the toggle.
    ASSERT_TRUE(add_bound_item(10, make_bound_item(slot, 1, kCheckWhenTrue, kSenseOffWhenFalse, nullptr)));
    dispatch("Canvas Toggle Impasto");
    EXPECT_NE(OktGetItemMark(menu, 1), kOktNoMark);
    // The records refer to the slot and the slot to the menu, so they are taken down in that
    // order.
    reset_command_bindings();
    reset_dynamic_menus();
    OktDisposeMenu(menu);
}

TEST_F(InlineRows, CustomPaletteItemsCountOnlyPalettesWithWindows)
{
    DispatchServices& services = dispatch_services();
    // Palette numbers have gaps: 40, 42 and 45 have windows. Items start at 5, so item 6 is the
    // second existing palette, 42, and item 7 the third, 45.
    services.palette_window_count = [] { return int16_t(46); };
    services.palette_window_exists = [](int16_t number) {
        return number == 40 || number == 42 || number == 45;
    };
    services.first_custom_palette_item = [] { return int16_t(5); };
    EXPECT_EQ(dispatch("Toggle Custom Palette", Control::kNone, 0, (30u << 16) | 6),
              (Calls{"toggle_floating_palette(42)", "update_menus"}));
    EXPECT_EQ(dispatch("Toggle Custom Palette", Control::kNone, 0, (30u << 16) | 7),
              (Calls{"toggle_floating_palette(45)", "update_menus"}));
    // Item 8 would be a fourth palette with a window; there is none, so nothing is toggled.
    EXPECT_EQ(dispatch("Toggle Custom Palette", Control::kNone, 0, (30u << 16) | 8), Calls{"update_menus"});
}

TEST_F(InlineRows, PaletteLayoutMovesTheCheckMark)
{
    CountedString title;
    cstr_to_pstr("Layouts", title);
    OktMenuHandle menu = OktNewMenu(300, title);
    for (const char* item : {"One", "Two", "Three"}) {
        CountedString text;
        cstr_to_pstr(item, text);
        OktAppendMenu(menu, text);
    }
    // Inserted so that the menu can be found from the id 300 in the key, which is all the row is
    // given.
    OktInsertMenu(menu, 0);
    // The first layout starts out checked, so the test can see the old mark go as well as the new
    // one come.
    OktCheckMenuItem(menu, 1, true);
    // With no menu item in the call there is no layout to choose, so the modal level stays at 0.
    EXPECT_EQ(dispatch("Set Palette Layout", Control::kCheckBox, 1), Calls{"update_menus"});
    EXPECT_EQ(get_modal_level(), 0);
    dispatch("Set Palette Layout", Control::kNone, 0, (300u << 16) | 3);
    // Item 3 gives level 2: levels count from 0 where items count from 1.
    EXPECT_EQ(get_modal_level(), 2);
    EXPECT_EQ(OktGetItemMark(menu, 1), 0);
    EXPECT_NE(OktGetItemMark(menu, 3), 0);
    // Taken out of the menu bar before its handle is disposed of.
    OktDeleteMenu(300);
    OktDisposeMenu(menu);
}

} // namespace
