// The cursor a document window shows before a click: the table by tool and
// modifier scheme, the view tools of the space bar, the crop rectangle's
// alternation, the chrome's tips, the info point, the brush outline rule,
// and the overlay on the headless screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "brush/buildstate_services.h"
#include "brush/variant_record.h"
#include "platform/backend/headless_backend.h"
#include "platform/okt_backend.h"
#include "platform/okt_colors.h"
#include "platform/okt_headless.h"
#include "platform/okt_memory.h"
#include "platform/okt_regions.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/pixel_map_view.h"
#include "raster/pixmap.h"
#include "raster/view_mapping.h"
#include "shell/app_cursors.h"
#include "shell/cursor_feedback.h"
#include "shell/cursor_feedback_internal.h"
#include "shell/document_input_schemes.h"
#include "shell/document_window.h"
#include "shell/front_document.h"
#include "shell/general_prefs.h"
#include "shell/toolbox.h"
#include "tests/shell/window_object_fixture.h"
#include "toolkit/circular_list.h"

namespace {

// Short names for the modifier bits keep the table rows on one line; they are combined with |, so
// C | O is cmd and option held together.
constexpr uint16_t C = kModCmd, S = kModShift, O = kModOption;

// What the document under the mouse answers.
struct Answers {
    bool selection = false;
    // Handle 0 is a real handle, so "none" has to be -1 here and for the path part below.
    int16_t handle = -1; // pending transform handle part
    int16_t path = -1;   // path handle part
    bool path_there = false;
    bool source_hit = false, destination_hit = false;
    bool unpaintable = false;
    // The two defaults both mean that nothing is hit, though they differ: crop part 0 is outside
    // the rectangle, while the grid answers 6 when no part is under the mouse. Crop parts 1 to 8
    // run clockwise from the top-left corner and 9 is the inside.
    int16_t crop = 0, grid = 6;
};
// Answers each query from a fixed record, so the cursor rules can be tested without a document, a
// window or a mouse. A test sets just the answers that matter to it and leaves the rest at
// "nothing there".
struct Under final : CursorQueries {
    explicit Under(const Answers& answers = {}) : a(answers) {}
    Answers a;
    bool in_selection() override { return a.selection; }
    int16_t transform_handle() override { return a.handle; }
    int16_t path_handle() override { return a.path; }
    bool on_path() override { return a.path_there; }
    bool clone_source_hit() override { return a.source_hit; }
    bool clone_destination_hit() override { return a.destination_hit; }
    bool target_unpaintable() override { return a.unpaintable; }
    int16_t crop_part() override { return a.crop; }
    int16_t perspective_grid_part() override { return a.grid; }
};

enum Scheme : uint8_t { B = 0, A = 1 }; // A: alt_picks_color set

// One row of the table: the input state, what lies under the mouse, and the expected choice. The
// id counts only when the action is kId; rows with another action leave it at 0 and it is not
// compared.
struct Case {
    const char* what;
    int16_t tool;
    uint16_t modifiers;
    Scheme scheme;
    Answers under;
    CursorAction action;
    int16_t id = 0;
};

constexpr CursorAction kId = CursorAction::kId;

// Rows are independent, so their order carries no meaning. Many come in pairs that differ in one
// input, to pin down which rule wins: cmd with tool 1 gives 224 in scheme A but 204 in B, and an
// unpaintable target turns the brush's overlay into cursor 160. When a rule changes, look for the
// row of the other scheme too.
const Case kTable[] = {
    // The brush.
    {"A cmd: the layer adjuster's move", 1, C, A, {}, kId, 224},
    {"A cmd+option: its duplicate", 1, C | O, A, {}, kId, 402},
    {"A cmd+shift+option: resize", 1, C | S | O, A, {}, kId, 2},
    {"A option: the colour picker", 1, O, A, {}, kId, 204},
    {"B cmd: the colour picker", 1, C, B, {}, kId, 204},
    {"B cmd+option: resize", 1, C | O, B, {}, kId, 2},
    {"B option paints", 1, O, B, {}, CursorAction::kBrushOverlay},
    {"no modifier paints", 1, 0, A, {}, CursorAction::kBrushOverlay},
    {"an unpaintable target forbids", 1, 0, B, {.unpaintable = true}, kId, 160},
    // The layer adjuster: handles, then its own modifiers.
    {"cmd on side handle 1", 2, C, A, {.handle = 1}, kId, 123},
    {"cmd on side handle 5", 2, C, B, {.handle = 5}, kId, 123},
    {"cmd on top handle 3", 2, C, A, {.handle = 3}, kId, 122},
    {"cmd on corner handle 0", 2, C, A, {.handle = 0}, kId, 217},
    {"handle 0", 2, 0, A, {.handle = 0}, kId, 120},
    {"handle 2", 2, 0, A, {.handle = 2}, kId, 117},
    {"handle 4", 2, 0, A, {.handle = 4}, kId, 116},
    {"handle 6", 2, 0, A, {.handle = 6}, kId, 121},
    {"handle 7", 2, 0, A, {.handle = 7}, kId, 119},
    {"handle 5", 2, 0, A, {.handle = 5}, kId, 118},
    {"option duplicates", 2, O, A, {}, kId, 402},
    {"A shift+option picks", 2, S | O, A, {}, kId, 204},
    {"B shift+option drags, as its click does", 2, S | O, B, {}, kId, 224},
    {"plain move", 2, 0, B, {}, kId, 224},
    // Rectangular and oval selections.
    {"A shift adds", 3, S, A, {}, kId, 156},
    {"A option subtracts", 4, O, A, {}, kId, 157},
    {"A shift+option picks", 3, S | O, A, {}, kId, 204},
    {"B cmd subtracts", 3, C, B, {}, kId, 157},
    {"B cmd+shift over a path handle", 3, C | S, B, {.path = 2}, kId, 217},
    {"new outside the selection", 3, 0, A, {}, kId, 2},
    {"new inside the selection moves", 4, 0, A, {.selection = true}, kId, 216},
    // The third selection tool.
    {"A option subtracts", 5, O, A, {}, kId, 221},
    {"B any with cmd subtracts", 5, C | O, B, {}, kId, 221},
    {"B any with shift adds", 5, S | O, B, {}, kId, 220},
    {"new outside", 5, 0, A, {}, kId, 212},
    {"B cmd+shift moves: shift keeps the add cursor", 5, C | S, B, {}, kId, 220},
    // The magic wand.
    {"A shift adds", 6, S, A, {}, kId, 158},
    {"A option subtracts", 6, O, A, {}, kId, 159},
    {"A cmd: the layer adjuster", 6, C, A, {}, kId, 224},
    {"B cmd subtracts", 6, C, B, {}, kId, 159},
    {"new outside", 6, 0, B, {}, kId, 139},
    {"new inside", 6, 0, B, {.selection = true}, kId, 216},
    // Crop: its picker modifiers, then the rectangle's parts.
    {"A option picks", 7, O, A, {}, kId, 204},
    {"B cmd picks", 7, C, B, {}, kId, 204},
    {"A cmd: the layer adjuster", 7, C, A, {}, kId, 224},
    {"outside", 7, 0, A, {.crop = 0}, kId, 2},
    {"top-left", 7, 0, A, {.crop = 1}, kId, 117},
    {"top", 7, 0, A, {.crop = 2}, kId, 119},
    {"top-right", 7, 0, A, {.crop = 3}, kId, 116},
    {"right", 7, 0, A, {.crop = 4}, kId, 118},
    {"bottom-right", 7, 0, A, {.crop = 5}, kId, 121},
    {"bottom", 7, 0, A, {.crop = 6}, kId, 119},
    {"bottom-left", 7, 0, A, {.crop = 7}, kId, 120},
    {"left", 7, 0, A, {.crop = 8}, kId, 118},
    {"inside", 7, 0, A, {.crop = 9}, CursorAction::kCropInside},
    // The path tool and path feedback.
    {"A cmd off any path", 8, C, A, {}, kId, 224},
    {"A cmd on a path: path feedback", 8, C, A, {.path_there = true}, kId, 216},
    {"path handle 0", 8, 0, B, {.path = 0}, kId, 117},
    {"path handle 2", 8, 0, B, {.path = 2}, kId, 120},
    {"path handle 4", 8, 0, B, {.path = 4}, kId, 121},
    {"path handle 6", 8, 0, B, {.path = 6}, kId, 116},
    {"cmd on path handle 1", 8, C, B, {.path = 1}, kId, 123},
    {"option off a handle", 8, O, B, {}, kId, 405},
    {"shift off a handle keeps the cursor", 8, S, B, {}, CursorAction::kKeep},
    // Shape and text tools.
    {"the pen's own cursors", 9, S, A, {}, CursorAction::kPenTool},
    {"quick curve's own cursors", 10, 0, B, {}, CursorAction::kPenTool},
    {"the pen with cmd", 9, C, B, {}, CursorAction::kLayerAdjuster},
    {"A option picks", 11, O, A, {}, kId, 204},
    {"otherwise the layer adjuster's routine", 11, O, B, {}, CursorAction::kLayerAdjuster},
    {"tool 16", 16, 0, A, {}, kId, 161},
    {"tool 17", 17, S, B, {}, kId, 162},
    {"tool 17 with cmd", 17, C | S, B, {}, CursorAction::kLayerAdjuster},
    // Dropper, bucket and the view tools.
    {"dropper", 19, 0, B, {}, kId, 204},
    {"A cmd on the dropper", 19, C, A, {}, kId, 224},
    {"bucket", 20, 0, A, {}, kId, 200},
    {"bucket on an unpaintable target", 20, 0, A, {.unpaintable = true}, kId, 160},
    {"B cmd on the bucket picks", 20, C, B, {}, kId, 204},
    {"magnifier option alone zooms out (A)", 21, O, A, {}, kId, 209},
    {"magnifier option alone zooms out (B)", 21, O, B, {}, kId, 209},
    {"A cmd with any keys: the layer adjuster", 21, C | S | O, A, {}, kId, 224},
    {"B cmd zooms in", 21, C, B, {}, kId, 208},
    {"A shift+option zooms in", 21, S | O, A, {}, kId, 208},
    {"A grabber cmd", 22, C, A, {}, kId, 208},
    {"A grabber cmd+option", 22, C | O, A, {}, kId, 209},
    {"B grabber cmd grabs", 22, C, B, {}, kId, 205},
    {"rotate", 23, O, A, {}, kId, 140},
    {"grid second point", 24, 0, A, {.grid = 1}, kId, 216},
    {"grid first point", 24, 0, A, {.grid = 2}, kId, 216},
    {"grid second vertical", 24, 0, A, {.grid = 3}, kId, 119},
    {"grid second horizontal", 24, 0, A, {.grid = 4}, kId, 118},
    {"grid first vertical", 24, 0, A, {.grid = 5}, kId, 119},
    {"grid nothing", 24, 0, A, {.grid = 6}, kId, 160},
    {"no tool 0", 0, 0, A, {}, CursorAction::kKeep},
    {"no tool 26", 26, 0, A, {}, CursorAction::kKeep},
};

// Fills only the three inputs that the tables vary. Everything else keeps the defaults of
// ToolClickState, and a test that needs cloning, a selection mode or the brush creator sets it on
// the returned copy.
ToolClickState state_of(int16_t tool, uint16_t modifiers, Scheme scheme)
{
    ToolClickState s;
    s.tool = tool;
    s.modifiers = modifiers;
    s.alt_picks_color = scheme == A;
    return s;
}

TEST(CursorTable, ByToolModifiersAndScheme)
{
    for (const Case& c : kTable) {
        // A new set of answers for each row, so nothing carries over from the row before.
        Under under(c.under);
        const CursorChoice choice = choose_tool_cursor(state_of(c.tool, c.modifiers, c.scheme), under);
        const std::string label = std::string("tool ") + std::to_string(c.tool) + ": " + c.what;
        EXPECT_EQ(int(choice.action), int(c.action)) << label;
        // For the other actions the id has no meaning, so a difference there is not an error.
        if (c.action == kId) {
            EXPECT_EQ(choice.id, c.id) << label;
        }
    }
}

TEST(CursorTable, TheBrushErasesItsOverlayForEveryModifierRuleAndShowsCloneMarkers)
{
    struct Row {
        uint16_t modifiers;
        Scheme scheme;
        bool cloning, source_hit, destination_hit;
        CursorAction action;
        int16_t id;
        bool source_markers, destination_markers;
    };
    // A hit decides between the arrow and cursor 2, while the modifiers decide which markers show,
    // hit or not. In scheme A, option while cloning shows the source markers and shift+option the
    // destination's; in B these are shift and cmd+shift. The last row picks a colour and shows no
    // markers, yet it must still erase the overlay.
    const Row rows[] = {
        {O, A, true, true, false, CursorAction::kArrow, 0, true, false},
        {O, A, true, false, false, kId, 2, true, false},
        {S | O, A, false, false, true, CursorAction::kArrow, 0, false, true},
        {S | O, A, false, false, false, kId, 2, false, true},
        {S, B, false, true, false, CursorAction::kArrow, 0, true, false},
        {C | S, B, false, false, false, kId, 2, false, true},
        {C, B, false, false, false, kId, 204, false, false},
    };
    for (const Row& r : rows) {
        ToolClickState s = state_of(1, r.modifiers, r.scheme);
        s.cloning = r.cloning;
        Under under({.source_hit = r.source_hit, .destination_hit = r.destination_hit});
        const CursorChoice choice = choose_tool_cursor(s, under);
        const std::string label = "modifiers " + std::to_string(r.modifiers);
        EXPECT_EQ(int(choice.action), int(r.action)) << label;
        if (r.action == kId) {
            EXPECT_EQ(choice.id, r.id) << label;
        }
        EXPECT_TRUE(choice.erase_overlay) << label;
        EXPECT_EQ(choice.source_markers, r.source_markers) << label;
        EXPECT_EQ(choice.destination_markers, r.destination_markers) << label;
    }
    // A brush-creator canvas keeps the cmd combinations for the stroke.
    ToolClickState creator = state_of(1, C, A);
    // The same state without this flag gives cursor 224, as the first row of the main table
    // expects.
    creator.brush_creator = true;
    Under under;
    EXPECT_EQ(int(choose_tool_cursor(creator, under).action), int(CursorAction::kBrushOverlay));
}

TEST(CursorTable, SelectionModesAndThePathMaskHidden)
{
    struct Row {
        int16_t tool, mode;
        int16_t id;
    };
    // 2 - mode: 0 subtract, 1 add, 2 new.
    const Row rows[] = {{3, 0, 157}, {3, 1, 156}, {3, 2, 2}, {5, 0, 221}, {5, 1, 220}, {5, 2, 212}};
    // No modifier is held here, so the mode alone chooses, and it leads to the cursors that the
    // modifiers give: tool 3 shows 157 for subtracting and 156 for adding, as it does with option
    // or shift in scheme A.
    for (const Row& r : rows) {
        ToolClickState s = state_of(r.tool, 0, A);
        s.selection_mode = r.mode;
        Under under;
        const CursorChoice choice = choose_tool_cursor(s, under);
        EXPECT_EQ(choice.id, r.id) << "tool " << r.tool << " mode " << r.mode;
        EXPECT_TRUE(choice.hide_path_mask);
    }
    ToolClickState wand = state_of(6, 0, A);
    // The wand has a mode field of its own; selection_mode is left alone here. Mode 1 gives 158,
    // the same cursor as adding with shift.
    wand.wand_mode = 1;
    Under under;
    EXPECT_EQ(choose_tool_cursor(wand, under).id, 158);
}

TEST(CursorTable, ShapeSelectionToolsFollowCmd)
{
    struct Row {
        int16_t tool;
        uint16_t modifiers;
        // The tool to change to, where 0 means that the current one stays.
        int16_t make_tool;
        bool cleared;
    };
    // Only cmd by itself leads to tool 25. Cmd with shift does not count, so tool 25 goes back to
    // 14 even though cmd is down. The modifiers are cleared for cmd alone also when the tool is 25
    // already and no change is needed.
    const Row rows[] = {
        {14, C, 25, true},  // cmd alone: tool 25, the modifiers gone
        {25, C, 0, true},   // already 25
        {25, 0, 14, false}, // without cmd back to 14
        {25, C | S, 14, false}, {14, 0, 0, false},
    };
    for (const Row& r : rows) {
        Under under;
        const CursorChoice choice = choose_tool_cursor(state_of(r.tool, r.modifiers, A), under);
        EXPECT_EQ(choice.make_tool, r.make_tool) << "tool " << r.tool << " modifiers " << r.modifiers;
        EXPECT_EQ(choice.clear_modifiers, r.cleared) << "tool " << r.tool;
        EXPECT_EQ(int(choice.action), int(CursorAction::kLayerAdjuster));
    }
}

TEST(CursorTable, SpaceBarAndSharedSession)
{
    struct Row {
        int16_t tool;
        uint16_t modifiers;
        bool space, painting_allowed;
        CursorAction action;
        int16_t id;
        bool publish;
    };
    // The space bar is looked at before the painting permission: tool 1 with option and space
    // gives 140 even when painting is not allowed. Under the space bar cmd+option gives 209, cmd
    // 208, option 140 and anything else 205; shift makes no difference. The information is
    // published only in the two rows that get as far as the tool's own cursor.
    const Row rows[] = {
        {1, C | O, true, true, kId, 209, false},
        {1, C, true, true, kId, 208, false},
        {1, O, true, true, kId, 140, false},
        {1, 0, true, true, kId, 205, false},
        {1, S, true, true, kId, 205, false},
        {7, C | S | O, true, true, kId, 209, false},
        // The text tool keeps the mouse while painting is allowed.
        {13, 0, true, true, CursorAction::kLayerAdjuster, 0, true},
        {13, 0, true, false, kId, 205, false},
        // A session without the painting floor.
        {1, 0, false, false, kId, 154, false},
        {20, O, false, false, kId, 154, false},
        {1, O, true, false, kId, 140, false},
        {20, 0, false, true, kId, 200, true},
    };
    for (const Row& r : rows) {
        Under under;
        const CursorChoice choice =
            image_area_cursor(state_of(r.tool, r.modifiers, A), r.space, r.painting_allowed, under);
        const std::string label = "tool " + std::to_string(r.tool) + " modifiers " +
                                  std::to_string(r.modifiers) + (r.space ? " space" : "") +
                                  (r.painting_allowed ? "" : " not allowed");
        EXPECT_EQ(int(choice.action), int(r.action)) << label;
        // As in the main table, the id is compared only when the action uses it.
        if (r.action == kId) {
            EXPECT_EQ(choice.id, r.id) << label;
        }
        EXPECT_EQ(choice.publish_info, r.publish) << label;
    }
}

TEST(CursorTable, BackgroundWindows)
{
    struct Row {
        int16_t tool;
        uint16_t modifiers;
        bool alt;
        bool picks;
    };
    // Option picks a colour with tools 1 and 20 but not with tool 2, the selection tools need
    // shift+option, and the dropper picks with no modifier at all. The scheme does not matter for
    // tool 1 with option or for the two selection rows: each pair gives 204 with either setting.
    const Row rows[] = {
        {1, O, true, true},      {1, O, false, true},     {20, O, false, true}, {19, 0, true, true},
        {3, S | O, false, true}, {4, S | O, true, false}, {1, C, false, false}, {2, O, true, false},
    };
    for (const Row& r : rows) {
        const CursorChoice choice = background_window_cursor(r.tool, r.modifiers, r.alt);
        if (r.picks)
            EXPECT_EQ(choice.id, 204) << "tool " << r.tool;
        else
            EXPECT_EQ(int(choice.action), int(CursorAction::kArrow)) << "tool " << r.tool;
    }
}

TEST(CropCursor, AlternatesOnlyAfterMoreThanThirtyTicks)
{
    CropCursorPhase phase;
    // The first step starts the interval, and steps in between do not restart it. At 1030 exactly
    // 30 ticks have passed and 145 stays; at 1031 it is 31 and the cursor changes. The count then
    // starts from 1031, so 1061 is still too early and 1062 changes it back.
    const std::pair<uint32_t, int16_t> steps[] = {
        {1000, 145}, {1020, 145}, {1030, 145}, {1031, 146}, {1050, 146}, {1061, 146}, {1062, 145},
    };
    for (const auto& [tick, id] : steps)
        EXPECT_EQ(phase.step(tick), id) << "tick " << tick;
    // The tick counter wrapping around still counts forward.
    CropCursorPhase wrapping;
    // From FFFFFFF0 to 00000010 hex is 32 ticks in unsigned arithmetic, more than 30. Comparing
    // the two values directly, or as signed numbers of a wider type, would see time running
    // backwards and keep 145.
    EXPECT_EQ(wrapping.step(0xFFFFFFF0u), 145);
    EXPECT_EQ(wrapping.step(0x00000010u), 146);
}

TEST(ChromeTips, ItemsByButton)
{
    // Rectangles are given as top, left, bottom, right, so this port is 400 wide and 300 high.
    const OktRect port{0, 0, 300, 400};
    struct Row {
        int16_t h, v;
        int16_t picture;
        int16_t item;
    };
    // The points at v 290 lie in the strip along the bottom and those at h 390 in the one at the
    // right. In the bottom strip only the first item depends on the picture id (20, 21 and 22 give
    // 5, 6 and 7), and item 9 ends between h 239 and 240. At the right v 5, 20, 35 and 50 hit
    // items 1 to 4, while v 14 falls in the gap between the first two.
    const Row rows[] = {
        {5, 290, 20, 5},   {5, 290, 21, 6},   {5, 290, 22, 7},  {20, 290, 20, 8},  {40, 290, 20, 9},
        {239, 290, 20, 9}, {240, 290, 20, 0}, {390, 5, 20, 1},  {390, 20, 20, 2},  {390, 35, 20, 3},
        {390, 50, 20, 4},  {390, 65, 20, 0},  {390, 14, 20, 0}, {200, 150, 20, 0},
    };
    // The rows list h first, but a point takes v first, hence the swap.
    for (const Row& r : rows)
        EXPECT_EQ(chrome_tip_item(OktPoint{r.v, r.h}, port, r.picture), r.item) << r.h << "," << r.v;
}

TEST(ChromeTips, ShownOnlyAfterElevenTicksAtRest)
{
    OktWindowRecord a{}, b{};
    ChromeRest rest;
    const OktPoint p{10, 10};
    // The first call only notes the window, the point and the time. At 110 ten ticks have passed,
    // which is not enough; at 111 it is eleven.
    EXPECT_FALSE(rest.ready(&a, p, 100, false));
    EXPECT_FALSE(rest.ready(&a, p, 110, false));
    EXPECT_TRUE(rest.ready(&a, p, 111, false));
    EXPECT_FALSE(rest.ready(&a, p, 120, true)) << "a tip is already shown";
    EXPECT_FALSE(rest.ready(&a, OktPoint{10, 11}, 130, false)) << "moved: the time starts again";
    EXPECT_FALSE(rest.ready(&a, OktPoint{10, 11}, 140, false));
    EXPECT_TRUE(rest.ready(&a, OktPoint{10, 11}, 141, false));
    // The mouse has been at this point since 130, far longer than eleven ticks, but a change of
    // window starts the time again just as a move does.
    EXPECT_FALSE(rest.ready(&b, OktPoint{10, 11}, 200, false)) << "another window";
}

TEST(InfoPoint, RepublishedOnAnySixteenSixteenChange)
{
    DocumentRecord one{}, two{};
    InfoPointTracker tracker;
    // A first point of (0, 0) must count as a change, so the tracker cannot treat zero coordinates
    // as "same as before" when it has seen no document yet.
    EXPECT_TRUE(tracker.changed(&one, FixedPoint{0, 0})) << "the first point";
    EXPECT_FALSE(tracker.changed(&one, FixedPoint{0, 0}));
    // In 16.16 numbers 1 is 1/65536 of a pixel, so comparing rounded coordinates would miss this
    // step.
    EXPECT_TRUE(tracker.changed(&one, FixedPoint{1, 0})) << "a change below a pixel";
    EXPECT_TRUE(tracker.changed(&one, FixedPoint{1, 1}));
    EXPECT_FALSE(tracker.changed(&one, FixedPoint{1, 1}));
    // The coordinates are those of the call before; the document alone makes the difference.
    EXPECT_TRUE(tracker.changed(&two, FixedPoint{1, 1})) << "another document";
}

// Mask rows: '#' 0 (inside), '+' 254 (the faintest cover), '.' 255 (outside).
std::vector<uint32_t> preview(const std::vector<std::string>& rows, int32_t stride)
{
    // Everything starts out as a marker value and only the cells of the mask are overwritten. The
    // padding at the end of each row keeps the marker, which shows later whether the outline wrote
    // there.
    std::vector<uint32_t> pixels(rows.size() * size_t(stride), 0xDEADBEEF);
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x) {
            const char c = rows[y][x];
            const uint32_t mask = c == '#' ? 0 : c == '+' ? 254 : 255;
            // The mask sits in the top byte and runs backwards: 0 is full cover and 255 none. The
            // colour below it is white in every cell, so black in the result can only come from
            // the outline.
            pixels[y * size_t(stride) + x] = (mask << 24) | 0x00FFFFFF;
        }
    return pixels;
}

// '#' black, '.' white, '?' anything else.
std::vector<std::string> picture_of(const std::vector<uint32_t>& pixels, int32_t width, int32_t height,
                                    int32_t stride)
{
    std::vector<std::string> out;
    for (int32_t y = 0; y < height; ++y) {
        std::string row;
        for (int32_t x = 0; x < width; ++x) {
            // The whole pixel is compared, mask byte included. An outside pixel that was left
            // alone is FFFFFFFF hex and prints as '?', so a '.' also proves that the mask was
            // cleared.
            const uint32_t p = pixels[size_t(y) * size_t(stride) + size_t(x)];
            row += p == 0 ? '#' : p == 0x00FFFFFF ? '.' : '?';
        }
        out.push_back(row);
    }
    return out;
}

TEST(BrushOutline, AnyCoverAgainstFourNeighbours)
{
    struct Row {
        const char* what;
        std::vector<std::string> mask;
        std::vector<std::string> outline;
    };
    // A pixel turns black when one of its four neighbours lies on the other side of the edge. In
    // the first case the pixel above the block's corner touches the block and goes black; the
    // preview's own corner touches it only diagonally and stays white, as does the block's centre,
    // which has cover on all sides. In the second case the missing neighbours beyond the preview
    // count as outside, so the block's rim is drawn.
    const Row rows[] = {
        {"a block in the middle: both sides of its edge",
         {".....", ".###.", ".###.", ".###.", "....."},
         {".###.", "#####", "##.##", "#####", ".###."}},
        {"a block filling the preview: beyond the edges is outside",
         {"###", "###", "###"},
         {"###", "#.#", "###"}},
        {"the faintest cover is inside", {"++..."}, {"###.."}},
        {"diagonal neighbours do not count", {"#.", ".#"}, {"##", "##"}},
        {"all outside", {"...", "..."}, {"...", "..."}},
    };
    for (const Row& r : rows) {
        const int32_t width = int32_t(r.mask[0].size()), height = int32_t(r.mask.size());
        const int32_t stride = width + 2; // padding the outline must not read or write
        std::vector<uint32_t> pixels = preview(r.mask, stride);
        // The outline replaces the preview in the same buffer, so the function must still know the
        // original mask of neighbours it has already passed.
        outline_dab_preview(pixels.data(), width, height, stride);
        EXPECT_EQ(picture_of(pixels, width, height, stride), r.outline) << r.what;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = width; x < stride; ++x)
                EXPECT_EQ(pixels[size_t(y) * size_t(stride) + size_t(x)], 0xDEADBEEFu) << r.what;
    }
}

// The overlay in a front document window on the headless screen.
class BrushOverlay : public window_object_fixture::WindowObjectTest {
  protected:
    static constexpr OktRect kContent{60, 40, 160, 240}; // image area local (0,0)-(185,85)
    // 1.0 as a 16.16 number.
    static constexpr int32_t kOne = 0x10000;

    void SetUp() override
    {
        WindowObjectTest::SetUp();
        // The base fixture must be set up before a window can be opened in it.
        record_ = open<DocumentWindowObject>("front", kWindowKindDocument, kContent);
        record_->document = &document_;
        document_.window = record_->window;
        // The document is only filled with zeros, which does not make a list head: an empty
        // circular list has to be initialised before window code walks it.
        for (CircularList* list :
             {&document_.undo_list, &document_.redo_list, &document_.floaters, &document_.paths,
              &document_.annotations, &document_.user_masks, &document_.channels})
            list_init(list);
        document_.zoom = kOne;
        // The content is 200 by 100; without the 15 pixels of each scroll bar, 185 by 85 remain
        // for the image.
        document_.window_rect = OktRect{0, 0, 85, 185};
        const int32_t identity[4] = {kOne, 0, 0, kOne};
        // Zoom one, zero points and the identity matrix keep picture and window coordinates the
        // same, so the tests can use one set of numbers for both.
        view_transform_set(&document_.transforms, FixedPoint{}, FixedPoint{}, kOne, identity);
        g_front_document = &document_;
        g_front_document_window = record_->window;
        // The tool and the outline image are globals; both are kept here and put back by TearDown.
        saved_tool_ = current_tool;
        saved_outline_ = brush_outline_image;
        current_tool = kToolBrush;
        current_variant.dab_type = kDabCircular;
        // A 5 x 5 outline: a black ring around a white middle.
        brush_outline_image.map = pixmap_new(5, 5);
        PixelMapView view;
        pixmap_view(brush_outline_image.map, &view);
        // rowBytes counts bytes and may include padding, so the step from one row to the next is
        // rowBytes / 4 pixels and not 5.
        for (int32_t y = 0; y < 5; ++y)
            for (int32_t x = 0; x < 5; ++x)
                static_cast<uint32_t*>(view.base)[y * view.rowBytes / 4 + x] =
                    (x == 0 || y == 0 || x == 4 || y == 4) ? 0 : 0x00FFFFFF;
        brush_outline_image.valid = 1;
        // A middle grey tells all states apart: inverted, 80 becomes 7F in each channel, while a
        // black or white background could be mistaken for the outline's own colours.
        fill_window(0x00808080);
        // The arrow, the crosshair and the watch come from the platform's file.
        platform_ = OktOpenResFile(LUMARTI_RUNTIME_DIR "/OKTPORT.RSR", kOktResReadOnly);
        library_ = OktOpenResFile(LUMARTI_RUNTIME_DIR "/LumartiIntl.rsr", kOktResReadOnly);
        // A file number above zero means the file is open. The cursors are loaded only after both
        // are, and TearDown closes just those that pass the same test.
        ASSERT_GT(platform_, 0);
        ASSERT_GT(library_, 0);
        ASSERT_TRUE(load_app_cursors());
    }
    void TearDown() override
    {
        // The overlay goes first, while its window and the outline image still exist.
        erase_brush_cursor_overlay();
        forget_brush_cursor_overlay();
        // The map in use is disposed of before the saved record is put back; the other way round
        // its handle would be lost and the saved one freed.
        OktDisposeHandle(brush_outline_image.map);
        brush_outline_image = saved_outline_;
        g_front_document = nullptr;
        g_front_document_window = nullptr;
        current_tool = saved_tool_;
        // Closed in the reverse of the order in which they were opened.
        for (int16_t file : {library_, platform_})
            if (file > 0)
                OktCloseResFile(file);
        WindowObjectTest::TearDown();
    }
    void fill_window(uint32_t colour)
    {
        OktSetPort(record_->window);
        // Multiplying by 257 spreads 8 bits over the 16 of a colour channel: 80 becomes 8080 and
        // FF becomes FFFF, so black and white stay exact.
        OktRGBColor rgb{uint16_t(((colour >> 16) & 0xFF) * 257), uint16_t(((colour >> 8) & 0xFF) * 257),
                        uint16_t((colour & 0xFF) * 257)};
        OktRGBForeColor(&rgb);
        OktPaintRect(&record_->window->portRect);
    }
    uint32_t pixel(int16_t h, int16_t v) const
    {
        // The top byte is dropped, so the tests compare colour only.
        return OktHeadlessWindowPixels(record_->window).at(h, v) & 0x00FFFFFF;
    }
    // Sends the mouse to a point of the window through the same entry that a real move takes, so
    // the choice of cursor, the overlay and its erasing are tested together. The point is in the
    // window's own coordinates, as the ring's pixels show.
    void move(int16_t h, int16_t v)
    {
        OktEventRecord event;
        event.what = kOktNullEvent;
        event.where = OktPoint{v, h};
        document_mouse_moved(record_, &event);
    }

    DocumentRecord document_{};
    DocumentWindowObject* record_ = nullptr;
    int16_t saved_tool_ = 1;
    BrushOutlineImage saved_outline_{};
    int16_t library_ = 0, platform_ = 0;
};

TEST_F(BrushOverlay, FollowsTheMouseAndNeverStaysWhenItLeavesTheImage)
{
    // The preferences are shared by the whole program, so each overlay test sets the one it
    // depends on before moving the mouse.
    general_prefs().brush_outline = 1;
    move(50, 40);
    ASSERT_TRUE(brush_cursor_overlay_shown());
    EXPECT_EQ(OktCurrentHeadlessBackend()->cursor_id(), 155);
    // The ring is centred on the point: corners at (48, 38) and (52, 42).
    EXPECT_EQ(pixel(48, 38), 0x007F7F7Fu) << "inverted";
    EXPECT_EQ(pixel(52, 42), 0x007F7F7Fu);
    EXPECT_EQ(pixel(50, 40), 0x00808080u) << "the white middle leaves the picture";

    move(60, 40);
    // Moving must take away the old ring as well as draw the new one. The two do not overlap here:
    // the old spans h 48 to 52 and the new 58 to 62.
    EXPECT_EQ(pixel(48, 38), 0x00808080u) << "the old ring went";
    EXPECT_EQ(pixel(58, 38), 0x007F7F7Fu);

    move(195, 40); // over the vertical scroll bar
    EXPECT_FALSE(brush_cursor_overlay_shown());
    // These are opposite corners of the last ring, which was centred on (60, 40). Checking both
    // shows that the whole ring was removed and not just its first rows.
    EXPECT_EQ(pixel(58, 38), 0x00808080u);
    EXPECT_EQ(pixel(62, 42), 0x00808080u);

    // With the preference off the tool cursor shows instead.
    general_prefs().brush_outline = 0;
    // Back at the first point, the pixel where a ring would have its corner must stay grey.
    move(50, 40);
    EXPECT_FALSE(brush_cursor_overlay_shown());
    EXPECT_EQ(pixel(48, 38), 0x00808080u);
    general_prefs().brush_outline = 1;
}

TEST_F(BrushOverlay, ARedrawForgetsItSoTheEraseLeavesFreshPixels)
{
    general_prefs().brush_outline = 1;
    move(50, 40);
    ASSERT_TRUE(brush_cursor_overlay_shown());
    redraw_document_window(&document_); // paints over the ring
    // Read after the redraw and before the erase, so it is what the erase must leave alone. If the
    // redraw did not forget the overlay, erasing it would put changes meant for the old pixels
    // onto the new ones.
    const uint32_t fresh = pixel(48, 38);
    EXPECT_FALSE(brush_cursor_overlay_shown());
    erase_brush_cursor_overlay();
    EXPECT_EQ(pixel(48, 38), fresh);
    // One point was under the ring and the other under its white middle, so a trace of the ring
    // would make them differ.
    EXPECT_EQ(pixel(52, 42), pixel(50, 40)) << "the ring's pixels as fresh as the middle";
}

TEST_F(BrushOverlay, ClearedWithTheBrushToolOnly)
{
    general_prefs().brush_outline = 1;
    move(50, 40);
    // The tool is changed directly, so nothing but the call below can have an effect on the
    // overlay.
    current_tool = 2;
    clear_brush_cursor_if_brush_tool();
    EXPECT_TRUE(brush_cursor_overlay_shown());
    current_tool = kToolBrush;
    clear_brush_cursor_if_brush_tool();
    EXPECT_FALSE(brush_cursor_overlay_shown());
    EXPECT_EQ(pixel(48, 38), 0x00808080u);
}

TEST_F(BrushOverlay, CursorRegionIsTheFrontContentLessTheBars)
{
    OktRegion* region = OktNewRgn();
    EXPECT_EQ(document_cursor_region(record_, OktPoint{40, 50}, true, region), kMouseRegionFinal);
    // (84, 184) is the last pixel of the image area, since a rectangle's bottom and right edges
    // are not part of it. A region built one pixel too small would fail here.
    EXPECT_TRUE(OktPtInRgn(OktPoint{84, 184}, region));
    EXPECT_FALSE(OktPtInRgn(OktPoint{40, 190}, region)) << "the vertical bar";
    // The result depends on the point as well as on the flag: the same window gives
    // kMouseRegionFinal over the image, but kMouseRegionAdd over a bar or when the flag is false.
    EXPECT_EQ(document_cursor_region(record_, OktPoint{40, 190}, true, region), kMouseRegionAdd);
    EXPECT_EQ(document_cursor_region(record_, OktPoint{40, 50}, false, region), kMouseRegionAdd);
    g_front_document_window = nullptr;
    // Emptied first, because the earlier calls filled it; otherwise a region left alone would look
    // the same as one written again.
    OktSetEmptyRgn(region);
    EXPECT_EQ(document_cursor_region(record_, OktPoint{40, 50}, true, region), kMouseRegionNone);
    EXPECT_TRUE(OktEmptyRgn(region)) << "another window leaves the region alone";
    OktDisposeRgn(region);
}

} // namespace

namespace {

// The outline image's pixels, row after row; `width` takes its width.
std::vector<uint32_t> outline_pixels(int32_t& width)
{
    PixelMapView view;
    pixmap_view(brush_outline_image.map, &view);
    OktRect bounds{};
    pixmap_get_bounds(brush_outline_image.map, &bounds);
    width = bounds.right - bounds.left;
    std::vector<uint32_t> pixels;
    for (int32_t y = 0; y < bounds.bottom - bounds.top; ++y) {
        // Rows are found by rowBytes but copied by width, so the result has no padding and an
        // index modulo the width is the column. outline_span relies on that.
        const auto* row = static_cast<const uint32_t*>(view.base) + size_t(y) * size_t(view.rowBytes / 4);
        pixels.insert(pixels.end(), row, row + width);
    }
    return pixels;
}

// Whether every pixel of the outline image is plain black or white (the
// outline), rather than a preview that keeps its mask (255 outside).
bool outlined()
{
    int32_t width = 0;
    const std::vector<uint32_t> pixels = outline_pixels(width);
    // A preview's outside pixels have 255 in the top byte, so a single one of them is enough to
    // make this false.
    return std::all_of(pixels.begin(), pixels.end(), [](uint32_t p) { return p == 0 || p == 0x00FFFFFF; });
}

// The columns the outline's black pixels span, across all rows: the ring
// marks both sides of the dab's edge, so about one more than its diameter.
int32_t outline_span()
{
    // Starting values that a real column replaces at once; last stays -1 when there is no black
    // pixel, and the span is then 0.
    int32_t width = 0, first = INT32_MAX, last = -1;
    const std::vector<uint32_t> pixels = outline_pixels(width);
    for (size_t i = 0; i < pixels.size(); ++i)
        if ((pixels[i] & 0x00FFFFFF) == 0) {
            // The columns are taken over all rows together, so the widest part of the ring sets
            // the result. Black pixels in columns 3 to 12 give 12 - 3 + 1 = 10.
            first = std::min(first, int32_t(i % size_t(width)));
            last = std::max(last, int32_t(i % size_t(width)));
        }
    return last < 0 ? 0 : last - first + 1;
}

TEST_F(BrushOverlay, OutlineOnlyAboveSixPixelsAndNeverForStaticBristles)
{
    // The loop writes to the global brush, and TearDown does not restore it, so the test has to.
    const BrushVariant saved = current_variant;
    struct Row {
        int32_t dab_type;
        float radius;
        int16_t side; // the preview's side for that size
        bool outline;
    };
    // The limit applies to the side of the preview, not to the dab: a radius of 1 is only 2 pixels
    // across but has a preview of 7 and gets an outline, while 0.5 has one of 5 and does not. The
    // last row is 12 wide, well above the limit, so there it is the dab type that prevents the
    // outline.
    const Row rows[] = {
        {kDabCircular, 5.0f, 15, true},
        {kDabCircular, 1.0f, 7, true},
        {kDabCircular, 0.5f, 5, false},
        {kDabStaticBristle, 5.0f, 12, false},
    };
    for (const Row& r : rows) {
        current_variant.dab_type = r.dab_type;
        current_variant.radius = r.radius;
        current_variant.thinness = 1.0f;
        build_brush_cursor_outline();
        // Both checks below read the map, so a missing one must end the test here.
        ASSERT_NE(brush_outline_image.map, nullptr);
        OktRect bounds{};
        pixmap_get_bounds(brush_outline_image.map, &bounds);
        EXPECT_EQ(bounds.right - bounds.left, r.side) << "dab type " << r.dab_type << " radius " << r.radius;
        EXPECT_EQ(outlined(), r.outline) << "dab type " << r.dab_type << " radius " << r.radius;
    }
    current_variant = saved;
}

TEST_F(BrushOverlay, OutlineSpansTheDabAtTheViewsZoom)
{
    const BrushVariant saved = current_variant;
    struct Row {
        int32_t profile; // cusp (soft) to flat (hard)
        float radius;
        OktFixed zoom;
    };
    // The rows vary one thing at a time: the radius with profile 1, then the profile, then the
    // zoom. Soft profiles matter because their faint rim counts as cover and must not make the
    // ring much smaller or larger than the dab.
    const Row rows[] = {
        {1, 4.0f, kOne},  {1, 8.0f, kOne},  {1, 16.0f, kOne},    {1, 16.0f, 2 * kOne},
        {1, 40.0f, kOne}, {2, 8.0f, kOne},  {3, 8.0f, kOne},     {4, 8.0f, kOne},
        {5, 8.0f, kOne},  {6, 40.0f, kOne}, {3, 8.0f, kOne / 2},
    };
    for (const Row& r : rows) {
        current_variant.dab_type = kDabCircular;
        current_variant.profile = r.profile;
        current_variant.radius = r.radius;
        current_variant.thinness = 1.0f;
        // Setting the zoom of the front document is enough; the view transform stays at one and
        // the outline must still follow.
        document_.zoom = r.zoom;
        build_brush_cursor_outline();
        // Radius 16 at twice the size gives 2 * 16 * 2 = 64 pixels, and radius 8 at half size
        // gives 8.
        const double diameter = 2.0 * r.radius * r.zoom / kOne;
        // The ring marks both sides of the edge, which alone adds about one pixel; the tolerance
        // of 2 leaves room for that and for rounding to whole pixels.
        EXPECT_NEAR(outline_span(), diameter, 2.0)
            << "profile " << r.profile << " radius " << r.radius << " zoom " << r.zoom / double(kOne);
    }
    current_variant = saved;
}

} // namespace
