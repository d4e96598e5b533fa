// The tool dispatch table under both modifier schemes, the selection and
// magic wand rules, the space bar and clicks in a background window.
#include <gtest/gtest.h>

#include <string>

#include "shell/document_input_schemes.h"

namespace {

// Feeds made-up clicks to the routing rules and compares the routine chosen, its argument and, for
// the layer adjuster, the modifiers handed on. A ToolClickState holds what is known about the
// click beforehand; the rest is asked through ToolClickQueries, which FakeQueries answers, so no
// window or document is needed. The large tables cover tools, modifiers and selection modes, and
// single tests cover the inputs the tables have no column for, such as cloning, patterns and query
// answers. The space bar and background window rules are called through functions of their own.
constexpr uint16_t MC = kModCmd, MS = kModShift, MO = kModOption;
constexpr bool kAlt = true, kCmd = false; // the two schemes: option picks, cmd picks

using R = ToolRoute;

// Answers the rules' questions from fixed values and notes which were asked.
struct FakeQueries final : ToolClickQueries {
    bool selection = false;
    // -1 means that no handle was hit. Zero cannot serve for that, because it is a real handle.
    int16_t handle = -1;
    bool path = false;
    bool unpaintable = false;
    // Set by in_selection alone and not cleared by the fake, so proving that the question was not
    // asked takes a fresh object.
    bool asked_selection = false;
    bool in_selection() override
    {
        asked_selection = true;
        return selection;
    }
    int16_t transform_handle() override { return handle; }
    bool on_path() override { return path; }
    bool target_unpaintable() override { return unpaintable; }
};

struct RouteCase {
    const char* name;
    int16_t tool;
    uint16_t modifiers;
    bool alt;
    R route;
    // The meaning depends on the route. For the selection tools 0 is new, 1 adds and 2 subtracts;
    // for kZoom 1 zooms in and 0 out; for kGrabber 0 grabs at once, while 1 and 2 zoom in or out
    // first.
    int16_t argument = 0;
    uint16_t adjuster_modifiers = 0; // checked for kLayerAdjuster
};

class ToolTable : public testing::TestWithParam<RouteCase> {};

TEST_P(ToolTable, ReachesTheRoutine)
{
    const RouteCase& c = GetParam();
    ToolClickState click;
    // Fields without a column, such as the selection mode, cloning and pattern, keep their
    // defaults, and the expected routes depend on that. A new default there can change many rows.
    click.tool = c.tool;
    click.modifiers = c.modifiers;
    click.alt_picks_color = c.alt;
    // Left untouched, the fake reports no handle, no path, a paintable target and a click outside
    // the selection.
    FakeQueries queries;
    const ToolRouteResult result = route_tool_click(click, queries);
    // Comparing as int lets a failure print the two route numbers.
    EXPECT_EQ(int(result.route), int(c.route));
    EXPECT_EQ(result.argument, c.argument);
    // Rows for other routes leave adjuster_modifiers at 0, which says nothing about what their
    // results carry, so the comparison must stay inside this condition.
    if (c.route == R::kLayerAdjuster) {
        EXPECT_EQ(result.modifiers, c.adjuster_modifiers);
    }
}

// The modifiers passed to the layer adjuster differ by scheme. When option picks, cmd is what
// called the adjuster and is removed: cmd+shift arrives as shift. When cmd picks, the adjuster
// tool keeps cmd alone as cmd and shift+option as both, but all three together arrive as shift
// only. Tools 14 and 25 mirror each other: cmd on 14 gives the point tool with argument 25, and a
// plain click with 25 gives the select tool with argument 14.
const RouteCase kToolCases[] = {
    // brush, alt-picks-colour scheme
    {"brush_alt_plain_strokes", 1, 0, kAlt, R::kBrushStroke, 0, 0},
    {"brush_alt_option_picks", 1, MO, kAlt, R::kColourPicker, 0, 0},
    {"brush_alt_cmd_adjuster", 1, MC, kAlt, R::kLayerAdjuster, 0, 0},
    {"brush_alt_cmd_shift_adjuster", 1, MC | MS, kAlt, R::kLayerAdjuster, 0, MS},
    {"brush_alt_cmd_option_adjuster", 1, MC | MO, kAlt, R::kLayerAdjuster, 0, MO},
    {"brush_alt_cmd_shift_option_resizes", 1, MC | MS | MO, kAlt, R::kBrushResize, 0, 0},
    {"brush_alt_shift_option_strokes", 1, MS | MO, kAlt, R::kBrushStroke, 0, 0},
    {"brush_alt_shift_strokes", 1, MS, kAlt, R::kBrushStroke, 0, 0},
    // brush, cmd-picks-colour scheme
    {"brush_cmd_cmd_picks", 1, MC, kCmd, R::kColourPicker, 0, 0},
    {"brush_cmd_cmd_option_resizes", 1, MC | MO, kCmd, R::kBrushResize, 0, 0},
    {"brush_cmd_shift_source_points", 1, MS, kCmd, R::kCloneSourcePoints, 0, 0},
    {"brush_cmd_cmd_shift_destination_points", 1, MC | MS, kCmd, R::kCloneDestinationPoints, 0, 0},
    {"brush_cmd_option_strokes", 1, MO, kCmd, R::kBrushStroke, 0, 0},
    // layer adjuster
    {"adjuster_alt_shift_option_picks", 2, MS | MO, kAlt, R::kColourPicker, 0, 0},
    {"adjuster_alt_cmd_bit_cleared", 2, MC | MS, kAlt, R::kLayerAdjuster, 0, MS},
    {"adjuster_cmd_cmd_kept", 2, MC, kCmd, R::kLayerAdjuster, 0, MC},
    {"adjuster_cmd_shift_option_keeps_shift", 2, MC | MS | MO, kCmd, R::kLayerAdjuster, 0, MS},
    {"adjuster_cmd_shift_option_drags", 2, MS | MO, kCmd, R::kLayerAdjuster, 0, MS | MO},
    // crop
    {"crop_alt_cmd_adjuster", 7, MC, kAlt, R::kLayerAdjuster, 0, 0},
    {"crop_alt_option_picks", 7, MO, kAlt, R::kColourPicker, 0, 0},
    {"crop_cmd_cmd_picks", 7, MC, kCmd, R::kColourPicker, 0, 0},
    {"crop_cmd_option_crops", 7, MO, kCmd, R::kCrop, 0, 0},
    // path tool
    {"path_alt_cmd_off_path_adjuster", 8, MC, kAlt, R::kLayerAdjuster, 0, 0},
    {"path_cmd_cmd_picks_paths", 8, MC, kCmd, R::kPathTool, kPathToolPick, 0},
    // shape and text tools
    {"tool9_alt_option_picks", 9, MO, kAlt, R::kColourPicker, 0, 0},
    {"tool9_cmd_option_shape_event", 9, MO, kCmd, R::kShapeToolEvent1, 0, 0},
    {"tool10_cmd_shape_select", 10, MC, kAlt, R::kShapeSelectTool, 0, 0},
    {"tool10_alt_option_picks", 10, MO, kAlt, R::kColourPicker, 0, 0},
    {"tool10_plain_quick_curve", 10, 0, kCmd, R::kFreehandTool, 0, 0},
    {"rect_shape_alt_option_picks", 11, MO, kAlt, R::kColourPicker, 0, 0},
    {"oval_shape_cmd_shape_select", 12, MC, kCmd, R::kShapeSelectTool, 0, 0},
    {"oval_shape_plain_draws", 12, 0, kAlt, R::kShapeToolMouseDown, 12, 0},
    {"text_alt_option_picks", 13, MO, kAlt, R::kColourPicker, 0, 0},
    {"text_cmd_option_types", 13, MO, kCmd, R::kTextTool, 0, 0},
    {"tool14_cmd_point_tool", 14, MC, kAlt, R::kShapePointTool, 25, 0},
    {"tool25_plain_select_tool", 25, 0, kAlt, R::kShapeSelectTool, 14, 0},
    {"tool15_plain_marquee", 15, 0, kAlt, R::kShapeMarqueeTool, 0, 0},
    {"tool16_alt_option_picks", 16, MO, kAlt, R::kColourPicker, 0, 0},
    {"tool17_plain", 17, 0, kCmd, R::kTextOrShapeEvent2, 0, 0},
    {"tool18_plain", 18, 0, kCmd, R::kShapeToolEvent2, 0, 0},
    // dropper, bucket and view tools
    {"dropper_alt_cmd_adjuster", 19, MC | MO, kAlt, R::kLayerAdjuster, 0, MO},
    {"dropper_cmd_cmd_picks", 19, MC, kCmd, R::kColourPicker, 0, 0},
    {"bucket_alt_option_picks", 20, MO, kAlt, R::kColourPicker, 0, 0},
    {"bucket_cmd_cmd_picks", 20, MC, kCmd, R::kColourPicker, 0, 0},
    {"bucket_plain_fills", 20, 0, kCmd, R::kPaintBucket, 0, 0},
    {"magnifier_alt_cmd_adjuster", 21, MC, kAlt, R::kLayerAdjuster, 0, 0},
    {"magnifier_plain_zooms_in", 21, 0, kAlt, R::kZoom, 1, 0},
    {"magnifier_option_zooms_out", 21, MO, kCmd, R::kZoom, 0, 0},
    {"magnifier_cmd_cmd_zooms_in", 21, MC, kCmd, R::kZoom, 1, 0},
    {"grabber_alt_cmd_zooms_in_first", 22, MC, kAlt, R::kGrabber, 1, 0},
    {"grabber_alt_cmd_option_zooms_out_first", 22, MC | MO, kAlt, R::kGrabber, 2, 0},
    {"grabber_cmd_cmd_grabs", 22, MC, kCmd, R::kGrabber, 0, 0},
    {"rotate", 23, MS, kAlt, R::kRotate, 0, 0},
    {"perspective_grid", 24, 0, kAlt, R::kPerspectiveGrid, 0, 0},
    // selection tools' modifiers (mode 2: new)
    {"rect_alt_shift_adds", 3, MS, kAlt, R::kRectSelection, 1, 0},
    {"rect_alt_option_subtracts", 3, MO, kAlt, R::kRectSelection, 2, 0},
    {"rect_alt_shift_option_picks", 3, MS | MO, kAlt, R::kColourPicker, 0, 0},
    {"oval_alt_cmd_option_adjuster", 4, MC | MO, kAlt, R::kLayerAdjuster, 0, MO},
    {"oval_cmd_cmd_subtracts", 4, MC, kCmd, R::kOvalSelection, 2, 0},
    {"rect_cmd_cmd_shift_drags", 3, MC | MS, kCmd, R::kPathTool, kPathToolMove, 0},
    {"tool5_cmd_cmd_shift_drags_mode_1", 5, MC | MS, kCmd, R::kPathTool, 1, 0},
    {"tool5_cmd_shift_adds", 5, MS, kCmd, R::kFreehandTool, 1, 0},
    {"rect_plain_new", 3, 0, kAlt, R::kRectSelection, 0, 0},
};

// The row name becomes part of the test name, so it must be unique in its table and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(ByToolAndModifiers, ToolTable, testing::ValuesIn(kToolCases),
                         [](const testing::TestParamInfo<RouteCase>& p) {
                             return std::string(p.param.name);
                         });

TEST(ToolTable, BrushCreatorCanvasKeepsTheCmdCombinationsFromTheLayerAdjuster)
{
    ToolClickState click;
    click.alt_picks_color = true;
    // Without this flag the same cmd click with the brush goes to the layer adjuster, as
    // brush_alt_cmd_adjuster shows. With it, cmd is ignored and the tool does its plain work.
    click.brush_creator = true;
    click.modifiers = MC;
    FakeQueries queries;
    click.tool = 1;
    EXPECT_EQ(int(route_tool_click(click, queries).route), int(R::kBrushStroke));
    click.tool = 3;
    EXPECT_EQ(int(route_tool_click(click, queries).route), int(R::kRectSelection));
}

TEST(ToolTable, CloningTurnsOptionAndShiftOptionIntoTheClonePoints)
{
    ToolClickState click;
    click.tool = 1;
    click.alt_picks_color = true;
    // With cloning off, option picks the colour and shift+option just strokes, so this flag alone
    // changes both results.
    click.cloning = true;
    FakeQueries queries;
    click.modifiers = MO;
    EXPECT_EQ(int(route_tool_click(click, queries).route), int(R::kCloneSourcePoints));
    click.modifiers = MS | MO;
    EXPECT_EQ(int(route_tool_click(click, queries).route), int(R::kCloneDestinationPoints));
}

TEST(ToolTable, PendingTransformHandleComesFirstForTheLayerAdjuster)
{
    ToolClickState click;
    click.tool = 2;
    click.alt_picks_color = true;
    click.modifiers = MS | MO; // would pick the colour without a handle
    FakeQueries queries;
    // Handle 0 must take the drag like any other, so the rule has to compare with -1 and not test
    // for non-zero. The casts give both list elements one type, which the braced list needs.
    for (const int16_t handle : {int16_t(0), int16_t(5)}) {
        queries.handle = handle; // the bottom-left corner is handle 0
        const ToolRouteResult result = route_tool_click(click, queries);
        EXPECT_EQ(int(result.route), int(R::kTransformHandleDrag));
        EXPECT_EQ(result.argument, handle);
    }
    // reached from another tool by the cmd scheme too
    click.tool = 19;
    // In the scheme where option picks, cmd turns tool 19 into the layer adjuster, and the handle
    // is then looked for as with tool 2. The fake still holds handle 5 from the loop.
    click.modifiers = MC;
    EXPECT_EQ(int(route_tool_click(click, queries).route), int(R::kTransformHandleDrag));
}

TEST(ToolTable, PathToolOnAPathKeepsTheCmdClick)
{
    ToolClickState click;
    click.tool = 8;
    click.alt_picks_color = true;
    click.modifiers = MC;
    FakeQueries queries;
    // Off a path the same click goes to the layer adjuster (path_alt_cmd_off_path_adjuster), so
    // the rule has to ask on_path before giving the click away.
    queries.path = true;
    const ToolRouteResult result = route_tool_click(click, queries);
    EXPECT_EQ(int(result.route), int(R::kPathTool));
    EXPECT_EQ(result.argument, kPathToolPick);
}

TEST(ToolTable, BucketOnAnUnpaintableTargetIsRefused)
{
    ToolClickState click;
    // alt_picks_color keeps its default here, the scheme in which cmd picks; the second half of
    // the test relies on it.
    click.tool = 20;
    FakeQueries queries;
    queries.unpaintable = true;
    // The target is checked only once the click is known to be a fill, which is why the cmd click
    // below still gets through.
    EXPECT_EQ(int(route_tool_click(click, queries).route), int(R::kUnpaintable));
    click.modifiers = MC; // the picker needs no paintable target
    EXPECT_EQ(int(route_tool_click(click, queries).route), int(R::kColourPicker));
}

TEST(ToolTable, GrabberWithShiftOnAPatternDragsTheOffset)
{
    ToolClickState click;
    click.tool = 22;
    click.modifiers = MS;
    FakeQueries queries;
    // Shift alone is not enough: the first call differs from the second only in the pattern flag.
    EXPECT_EQ(int(route_tool_click(click, queries).route), int(R::kGrabber));
    click.pattern = true;
    EXPECT_EQ(int(route_tool_click(click, queries).route), int(R::kPatternOffset));
}

// ---- the selection rule without a deciding modifier ---------------------------------

struct ModeCase {
    const char* name;
    int16_t tool;
    // 0 subtracts, 1 adds and 2 selects anew, while the negative modes choose another job: -1
    // drags, -2 is the layer adjuster and -3 the colour picker.
    int16_t mode;
    // Changes the outcome only in mode 2, where a click inside drags the selection.
    bool in_selection;
    R route;
    int16_t argument;
};

class SelectionModes : public testing::TestWithParam<ModeCase> {};

TEST_P(SelectionModes, ActionComesFromTheMode)
{
    const ModeCase& c = GetParam();
    // The modifiers stay at their default, so none of them overrides the mode.
    ToolClickState click;
    click.tool = c.tool;
    click.selection_mode = c.mode;
    FakeQueries queries;
    queries.selection = c.in_selection;
    const ToolRouteResult result = route_tool_click(click, queries);
    EXPECT_EQ(int(result.route), int(c.route));
    EXPECT_EQ(result.argument, c.argument);
}

// Mode and argument are different numberings: mode 0 gives argument 2 (subtract) and mode 2 gives
// argument 0 (new). Modes 0 and 1 are tried inside a selection to show that they do not turn into
// a drag, and mode -1 outside one to show that it drags anyway.
const ModeCase kModeCases[] = {
    {"rect_mode0_subtracts", 3, 0, true, R::kRectSelection, 2},
    {"rect_mode1_adds", 3, 1, true, R::kRectSelection, 1},
    {"rect_mode2_new", 3, 2, false, R::kRectSelection, 0},
    {"rect_mode2_inside_drags", 3, 2, true, R::kPathTool, kPathToolMove},
    {"oval_mode2_new", 4, 2, false, R::kOvalSelection, 0},
    {"tool5_mode0_subtracts", 5, 0, false, R::kFreehandTool, 2},
    {"tool5_mode2_inside_drags", 5, 2, true, R::kPathTool, kPathToolMove},
    {"rect_mode_minus1_drags", 3, -1, false, R::kPathTool, kPathToolMove},
    {"rect_mode_minus2_adjuster", 3, -2, false, R::kLayerAdjuster, 0},
    {"oval_mode_minus3_picks", 4, -3, false, R::kColourPicker, 0},
};

INSTANTIATE_TEST_SUITE_P(ByMode, SelectionModes, testing::ValuesIn(kModeCases),
                         [](const testing::TestParamInfo<ModeCase>& p) { return std::string(p.param.name); });

TEST(SelectionModes, AddAndSubtractDoNotLookAtTheSelection)
{
    ToolClickState click;
    click.tool = 3;
    click.modifiers = MS;
    FakeQueries queries;
    // A rule that did consult the selection would be tempted into a drag here; the click must add
    // and leave the question unasked.
    queries.selection = true;
    EXPECT_EQ(route_tool_click(click, queries).argument, 1);
    EXPECT_FALSE(queries.asked_selection);
}

// ---- magic wand --------------------------------------------------------------------

struct WandCase {
    const char* name;
    uint16_t modifiers;
    bool alt;
    int16_t mode;
    // 0 selects anew, 1 adds, 2 subtracts, 3 is the layer adjuster and 4 drags.
    int16_t action;
};

class WandActions : public testing::TestWithParam<WandCase> {};

TEST_P(WandActions, FromModeAndModifiers)
{
    const WandCase& c = GetParam();
    // wand_action gets no queries, so it cannot tell whether the click is inside the selection.
    // Action 0 is settled later, in route_tool_click.
    EXPECT_EQ(wand_action(c.modifiers, c.alt, c.mode), c.action);
}

// Most modifier rows use mode 2, whose own result is 0, so any other action must come from the
// modifiers. With option picking, cmd beats option: cmd+option gives 3, not 2. With cmd picking,
// option decides nothing, so the last row falls back to mode 1 and adds.
const WandCase kWandCases[] = {
    {"mode0_subtract", 0, kAlt, 0, 2},
    {"mode1_add", 0, kCmd, 1, 1},
    {"mode2_new", 0, kAlt, 2, 0},
    {"alt_cmd_adjuster", MC, kAlt, 2, 3},
    {"alt_cmd_option_adjuster", MC | MO, kAlt, 2, 3},
    {"alt_shift_adds", MS, kAlt, 2, 1},
    {"alt_option_subtracts", MO, kAlt, 2, 2},
    {"alt_shift_option_drags", MS | MO, kAlt, 2, 4},
    {"cmd_shift_adds", MS, kCmd, 2, 1},
    {"cmd_cmd_subtracts", MC, kCmd, 2, 2},
    {"cmd_cmd_shift_drags", MC | MS, kCmd, 2, 4},
    {"cmd_option_uses_mode", MO, kCmd, 1, 1},
};

INSTANTIATE_TEST_SUITE_P(ByScheme, WandActions, testing::ValuesIn(kWandCases),
                         [](const testing::TestParamInfo<WandCase>& p) { return std::string(p.param.name); });

TEST(WandActions, EachActionReachesItsRoutine)
{
    ToolClickState click;
    click.tool = 6;
    click.alt_picks_color = true;
    FakeQueries queries;
    // Action 4 in this scheme; unlike the selection tools' drag, it goes to the wand's own
    // mouse-down routine.
    click.modifiers = MS | MO;
    EXPECT_EQ(int(route_tool_click(click, queries).route), int(R::kWandMouseDown));
    click.modifiers = MC;
    EXPECT_EQ(int(route_tool_click(click, queries).route), int(R::kLayerAdjuster));
    click.modifiers = MO;
    ToolRouteResult result = route_tool_click(click, queries);
    EXPECT_EQ(int(result.route), int(R::kWandSelectAt));
    // The action itself is handed on as the argument, here 2 for subtract.
    EXPECT_EQ(result.argument, 2);
    // action 0: a click inside the selection drags it, elsewhere selects anew
    click.modifiers = 0;
    result = route_tool_click(click, queries);
    EXPECT_EQ(int(result.route), int(R::kWandSelectAt));
    EXPECT_EQ(result.argument, 0);
    // Nothing in the click changes, only the answer about the selection, and that turns action 0
    // from a new selection into a drag.
    queries.selection = true;
    result = route_tool_click(click, queries);
    EXPECT_EQ(int(result.route), int(R::kPathTool));
    EXPECT_EQ(result.argument, kPathToolMove);
}

// ---- the space bar ------------------------------------------------------------------

TEST(SpaceBar, TurnsAnyToolIntoAViewTool)
{
    struct Case {
        uint16_t modifiers;
        bool pattern;
        R route;
        int16_t argument;
    };
    // Cmd zooms, in without option (1) and out with it (0). Option rotates only on its own:
    // shift+option falls back to the grabber. Shift matters only when there is a pattern to
    // offset.
    const Case cases[] = {
        {MC, false, R::kZoom, 1},         {MC | MO, false, R::kZoom, 0},    {MO, false, R::kRotate, 0},
        {0, false, R::kGrabber, 0},       {MS, true, R::kPatternOffset, 0}, {MS, false, R::kGrabber, 0},
        {MS | MO, false, R::kGrabber, 0},
    };
    for (const Case& c : cases) {
        ToolClickState click;
        click.tool = 1;
        click.modifiers = c.modifiers;
        click.pattern = c.pattern;
        // The second argument says whether painting is allowed; the pattern row needs it to be
        // true.
        const ToolRouteResult result = space_bar_route(click, true);
        EXPECT_EQ(int(result.route), int(c.route)) << c.modifiers;
        EXPECT_EQ(result.argument, c.argument) << c.modifiers;
    }
}

TEST(SpaceBar, TextToolKeepsTheClickWhilePaintingIsAllowed)
{
    ToolClickState click;
    click.tool = 13;
    // kNone means that the space bar does not claim the click. Without painting the text tool
    // loses this exception and grabs like the others.
    EXPECT_EQ(int(space_bar_route(click, true).route), int(R::kNone));
    EXPECT_EQ(int(space_bar_route(click, false).route), int(R::kGrabber));
    // without the painting floor a pattern is not dragged
    click.tool = 1;
    click.modifiers = MS;
    click.pattern = true;
    // With true as the second argument, the same click gives kPatternOffset in the table above.
    EXPECT_EQ(int(space_bar_route(click, false).route), int(R::kGrabber));
}

// ---- a click in a background window --------------------------------------------------

TEST(BackgroundClick, PicksTheColourOnlyForTheListedTools)
{
    struct Case {
        int16_t tool;
        uint16_t modifiers;
        bool alt;
        bool cloning;
        bool picks;
    };
    // Tool 19 picks without a modifier, while the brush needs the scheme's picking key, and
    // cloning takes option away from it. Tool 3 does not pick here even with shift+option,
    // although that combination picks in the ordinary table (rect_alt_shift_option_picks).
    const Case cases[] = {
        {1, MO, kAlt, false, true},       {1, MO, kAlt, true, false},       {1, MC, kCmd, false, true},
        {1, MO, kCmd, false, false},      {19, 0, kAlt, false, true},       {2, MS | MO, kAlt, false, true},
        {2, MS | MO, kCmd, false, false}, {7, MO, kAlt, false, true},       {7, MC, kCmd, false, true},
        {11, MC, kAlt, false, true},      {13, MO, kAlt, false, true},      {20, MO, kCmd, false, false},
        {20, MC, kCmd, false, true},      {3, MS | MO, kAlt, false, false}, {6, 0, kAlt, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(background_click_picks_colour(c.tool, c.modifiers, c.alt, c.cloning), c.picks)
            << "tool " << c.tool << " modifiers " << c.modifiers << " alt " << c.alt;
}

} // namespace
