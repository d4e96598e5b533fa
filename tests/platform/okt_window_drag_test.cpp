// Tracking loops on the headless screen, driven from the idle hook: grey
// outlines and their offsets, window drags with the drag hook, the grow box
// and the close and zoom boxes.
//
// Outlines are drawn exclusive-or with the grey pattern aligned to the
// screen, so an outline pixel (h, v) is inverted exactly when h + v is even.
#include "platform/okt_windows.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/okt_headless.h"
#include "tests/platform/window_test_support.h"

using namespace window_test;

namespace {

constexpr uint32_t kInvertedDesktop = kDesktop ^ 0xFFFFFF;
constexpr OktRect kWholeScreen{0, 0, 400, 640};

// The copy is stored row after row; on a screen 640 wide, (120, 110) is at 110 * 640 + 120 =
// 70520. Takes h before v, unlike OktPoint.
uint32_t at(const std::vector<uint32_t>& screen, int h, int v)
{
    return screen[size_t(v) * size_t(kScreen.h) + size_t(h)];
}

// Selects the desktop port after the base SetUp, so regions and points passed to the tracking
// calls are in screen coordinates.
class Tracking : public WindowTest {
  protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        OktPort* desk = nullptr;
        OktGetWMgrPort(&desk);
        OktSetPort(desk); // local = global
    }
};

struct DragCase {
    const char* name;
    OktRect limit, slop;
    int16_t axis;
    int16_t releaseH, releaseV;
    // The vertical offset is in the high 16 bits, the horizontal in the low 16, each in two's
    // complement. A release at (h 100, v 100) is 20 up and 50 left: 0xFFEC and 0xFFCE. With a
    // limit that ends at column 180, a release at column 300 is pinned to 179, so the horizontal
    // offset is 29.
    uint32_t want;
};

// The outline of (100, 100, 150, 200) dragged from (h 150, v 120).
const DragCase kDrags[] = {
    {"down_right", kWholeScreen, kWholeScreen, kOktNoConstraint, 210, 160, (40u << 16) | 60u},
    {"up_left_negative", kWholeScreen, kWholeScreen, kOktNoConstraint, 100, 100, 0xFFECFFCEu},
    {"horizontal_only", kWholeScreen, kWholeScreen, kOktHAxisOnly, 210, 160, 60u},
    {"vertical_only", kWholeScreen, kWholeScreen, kOktVAxisOnly, 210, 160, 40u << 16},
    {"pinned_to_the_limit", {0, 0, 400, 180}, kWholeScreen, kOktNoConstraint, 300, 200, (80u << 16) | 29u},
    {"released_outside_the_slop",
     kWholeScreen,
     {0, 0, 300, 300},
     kOktNoConstraint,
     400,
     160,
     kOktDragCancelled},
};

class DragGrayRgn : public Tracking, public testing::WithParamInterface<DragCase> {};

int g_actions = 0;

} // namespace

TEST_P(DragGrayRgn, AnswersTheOffsetAndLeavesTheScreenAsItWas)
{
    const DragCase& c = GetParam();
    const std::vector<uint32_t> before = screen_copy();
    const OktRegion shape = region({{100, 100, 150, 200}});
    // Each step is played from the idle hook of the tracking loop; the last one is the mouse-up
    // that ends the track. The press is posted before the call, as the loop starts with the button
    // down.
    Script script({[] { OktHeadlessPostMove(170, 130); }, [] { OktHeadlessPostMove(200, 150); },
                   [&] { OktHeadlessPostMouse(c.releaseH, c.releaseV, 1, false); }});
    ASSERT_TRUE(OktHeadlessPostMouse(150, 120, 1, true));
    // The count is global, as the action lambda captures nothing, so it outlives each case and
    // must be cleared.
    g_actions = 0;
    const uint32_t r =
        OktDragGrayRgn(&shape, OktPoint{120, 150}, &c.limit, &c.slop, c.axis, [] { ++g_actions; });
    EXPECT_EQ(r, c.want);
    // Shows that the track ended on the mouse-up of the last step and not earlier.
    EXPECT_EQ(Script::played(), 3u);
    EXPECT_GT(g_actions, 0);
    // Drawing an outline twice by exclusive-or restores the pixels, so a missed or extra erase
    // would show here.
    EXPECT_TRUE(screen_copy() == before);
}

INSTANTIATE_TEST_SUITE_P(Cases, DragGrayRgn, testing::ValuesIn(kDrags),
                         [](const testing::TestParamInfo<DragCase>& p) { return std::string(p.param.name); });

namespace {

OktPort* g_actionPort = nullptr;

} // namespace

TEST_F(Tracking, AnActionThatSelectsAnotherPortMovesNeitherTheOutlineNorTheMouse)
{
    OktWindowRecord* w = open({250, 400, 350, 600});
    settle(kRed);
    // The window's content starts at (h 400, v 250), so a loop that read the mouse or drew through
    // the port the action selects would be off by that much.
    g_actionPort = w;
    const std::vector<uint32_t> before = screen_copy();
    const OktRegion shape = region({{100, 100, 150, 200}});
    Script script({[] { OktHeadlessPostMove(170, 130); }, [] { OktHeadlessPostMouse(210, 160, 1, false); }});
    ASSERT_TRUE(OktHeadlessPostMouse(150, 120, 1, true));
    const uint32_t r = OktDragGrayRgn(&shape, OktPoint{120, 150}, &kWholeScreen, &kWholeScreen,
                                      kOktNoConstraint, [] { OktSetPort(g_actionPort); });
    EXPECT_EQ(r, (40u << 16) | 60u);
    EXPECT_TRUE(screen_copy() == before);
}

TEST_F(Tracking, TheGreyOutlineIsOnePixelOfInvertedGrey)
{
    const OktRegion shape = region({{100, 100, 150, 200}});
    std::vector<uint32_t> during;
    Script script({[] { OktHeadlessPostMove(170, 130); }, [&] { during = screen_copy(); },
                   [] { OktHeadlessPostMouse(170, 130, 1, false); }});
    ASSERT_TRUE(OktHeadlessPostMouse(150, 120, 1, true));
    OktDragGrayRgn(&shape, OktPoint{120, 150}, &kWholeScreen, &kWholeScreen, kOktNoConstraint, nullptr);
    ASSERT_FALSE(during.empty());
    // The outline of (110, 120, 160, 220): 10 down and 20 right.
    EXPECT_EQ(at(during, 120, 110), kInvertedDesktop);
    // 120 + 110 is even, so that pixel is inverted; 121 + 110 is odd and left alone.
    EXPECT_EQ(at(during, 121, 110), kDesktop);
    EXPECT_EQ(at(during, 219, 159), kInvertedDesktop);
    EXPECT_EQ(at(during, 120, 112), kInvertedDesktop);
    // 122 + 112 is even, so this pixel would be inverted if the shape were filled; so would (100,
    // 100) below if the first outline were left behind.
    EXPECT_EQ(at(during, 122, 112), kDesktop); // inside
    EXPECT_EQ(at(during, 100, 100), kDesktop); // where it started
}

namespace {

struct HookCall {
    OktRect proposed;
    OktPoint mouse;
    bool ended;
};
std::vector<HookCall> g_hookCalls;

// Snaps the frame's left edge to a guide at 150 when within 16 pixels.
void snapping_hook(OktRect* proposed, OktPoint mouse, bool ended)
{
    // Snaps left edges from 134 to 166. The right edge moves with the left so that the width
    // stays. The last call is left alone, as it brings the frame already snapped.
    if (!ended && proposed->left >= 150 - 16 && proposed->left <= 150 + 16) {
        const int16_t width = int16_t(proposed->right - proposed->left);
        proposed->left = 150;
        proposed->right = int16_t(150 + width);
    }
    // Stored after the change, so the record shows what the drag is given back.
    g_hookCalls.push_back(HookCall{*proposed, mouse, ended});
}

} // namespace

TEST_F(Tracking, DragWindowMovesWhereTheHookSnapsAndTellsItTheEnd)
{
    OktWindowRecord* w = open({100, 100, 200, 300});
    OktWindowRecord* other = open({250, 400, 350, 600});
    settle(kRed);
    g_hookCalls.clear();
    OktSetDragWindowHook(&snapping_hook);
    Script script({[] { OktHeadlessPostMove(260, 130); }, [] { OktHeadlessPostMouse(261, 131, 1, false); }});
    ASSERT_TRUE(OktHeadlessPostMouse(200, 90, 1, true));
    OktDragWindow(w, OktPoint{90, 200}, &kWholeScreen);

    // Frame (80, 99, 202, 302) moved 41 down; its left edge snapped to 150.
    ASSERT_GE(g_hookCalls.size(), 3u);
    EXPECT_TRUE(g_hookCalls.back().ended);
    // The mouse went 61 right and 41 down: left 99 + 61 = 160 is within 16 of 150, so it becomes
    // 150 and the right edge 150 + 203 = 353. The point is still the real mouse, not a snapped
    // one.
    EXPECT_EQ(g_hookCalls.back().proposed, (OktRect{121, 150, 243, 353}));
    EXPECT_EQ(g_hookCalls.back().mouse, (OktPoint{131, 261}));
    for (size_t i = 0; i + 1 < g_hookCalls.size(); ++i)
        EXPECT_FALSE(g_hookCalls[i].ended);
    // The first call comes before any movement is applied, and 99 is too far from the guide to
    // snap.
    EXPECT_EQ(g_hookCalls.front().proposed, (OktRect{80, 99, 202, 302}));
    OktRect bounds;
    ASSERT_TRUE(OktGetWindowBounds(w, kOktContentRgn, &bounds));
    // The content lies 20 below and 1 right of the frame's top-left: 121 + 20 and 150 + 1.
    EXPECT_EQ(bounds, (OktRect{141, 151, 241, 351}));
    EXPECT_EQ(OktNextWindow(nullptr), w); // dragging selected it
    EXPECT_EQ(OktNextWindow(w), other);
    EXPECT_EQ(pixel(151 + 10, 141 + 10), kRed); // the content came along
    EXPECT_EQ(pixel(120, 150), kDesktop);
}

TEST_F(Tracking, ADragReleasedOutsideItsLimitLeavesTheWindow)
{
    OktWindowRecord* w = open({100, 100, 200, 300});
    g_hookCalls.clear();
    OktSetDragWindowHook(&snapping_hook);
    // The release at (h 500, v 350) is beyond both the right edge 400 and the bottom edge 300. The
    // hook still gets its final call.
    const OktRect limit{20, 0, 300, 400};
    Script script({[] { OktHeadlessPostMouse(500, 350, 1, false); }});
    ASSERT_TRUE(OktHeadlessPostMouse(200, 90, 1, true));
    OktDragWindow(w, OktPoint{90, 200}, &limit);
    OktRect bounds;
    ASSERT_TRUE(OktGetWindowBounds(w, kOktContentRgn, &bounds));
    EXPECT_EQ(bounds, (OktRect{100, 100, 200, 300}));
    ASSERT_FALSE(g_hookCalls.empty());
    EXPECT_TRUE(g_hookCalls.back().ended);
}

TEST_F(Tracking, GrowWindowAnswersTheNewSizeWithinTheLimitsAndDoesNotResize)
{
    OktWindowRecord* w = open({100, 100, 200, 300});
    settle(kRed);
    const std::vector<uint32_t> before = screen_copy();
    const OktRect limits{32, 32, 1000, 1000};
    std::vector<uint32_t> during;
    {
        Script script({[] { OktHeadlessPostMove(340, 220); }, [&] { during = screen_copy(); },
                       [] { OktHeadlessPostMouse(340, 220, 1, false); }});
        ASSERT_TRUE(OktHeadlessPostMouse(290, 190, 1, true));
        // From press to release is 50 right and 30 down, so 200 wide becomes 250 and 100 high
        // becomes 130; the height is in the high half.
        EXPECT_EQ(OktGrowWindow(w, OktPoint{190, 290}, &limits), (130u << 16) | 250u);
    }
    // The outline of the grown frame (80, 99, 232, 352).
    ASSERT_FALSE(during.empty());
    EXPECT_EQ(at(during, 351, 231), kInvertedDesktop);
    EXPECT_TRUE(screen_copy() == before);
    OktRect bounds;
    ASSERT_TRUE(OktGetWindowBounds(w, kOktContentRgn, &bounds));
    EXPECT_EQ(bounds, (OktRect{100, 100, 200, 300}));

    // Each track leaves its mouse-up queued for the program, as the main
    // loop expects; the next track starts from a clean queue.
    OktFlushEvents(kOktMouseDownMask | kOktMouseUpMask, 0);
    {
        Script script({[] { OktHeadlessPostMouse(290, 190, 1, false); }});
        ASSERT_TRUE(OktHeadlessPostMouse(290, 190, 1, true));
        // Released where it was pressed, the size is unchanged, and the answer is 0 instead of the
        // old size.
        EXPECT_EQ(OktGrowWindow(w, OktPoint{190, 290}, &limits), 0u);
    }
    OktFlushEvents(kOktMouseDownMask | kOktMouseUpMask, 0);
    {
        const OktRect tight{50, 60, 120, 400}; // min height 50, min width 60, max 120 x 400
        Script script({[] { OktHeadlessPostMouse(0, 0, 1, false); }});
        ASSERT_TRUE(OktHeadlessPostMouse(290, 190, 1, true));
        // The drag asks for 100 - 190 and 200 - 290, both -90, so both minimums apply.
        EXPECT_EQ(OktGrowWindow(w, OktPoint{190, 290}, &tight), (50u << 16) | 60u);
    }
}

namespace {

struct BoxCase {
    const char* name;
    int16_t part;
    int16_t pressH, pressV; // inside the box
    int16_t releaseH, releaseV;
    bool inside;
};

// The close box of content (100, 100, 200, 300) is (84, 107, 95, 118), its
// zoom box (84, 282, 95, 293).
const BoxCase kBoxes[] = {
    {"close_released_inside", kOktInGoAway, 112, 89, 113, 90, true},
    {"close_released_outside", kOktInGoAway, 112, 89, 200, 150, false},
    {"zoom_released_inside", kOktInZoomOut, 290, 92, 290, 92, true},
    {"zoom_released_outside", kOktInZoomOut, 290, 92, 250, 89, false},
};

class TrackBox : public Tracking, public testing::WithParamInterface<BoxCase> {};

} // namespace

TEST_P(TrackBox, ShowsThePressAndAnswersWhereTheButtonWentUp)
{
    const BoxCase& c = GetParam();
    OktWindowRecord* w = open({100, 100, 200, 300});
    settle(kRed);
    const uint32_t unpressed = pixel(c.pressH, c.pressV);
    // Starts as the unpressed colour, so the check for black fails if the sampling step never ran.
    uint32_t pressed = unpressed;
    Script script({[&] { pressed = pixel(c.pressH, c.pressV); },
                   [&] { OktHeadlessPostMouse(c.releaseH, c.releaseV, 1, false); }});
    ASSERT_TRUE(OktHeadlessPostMouse(c.pressH, c.pressV, 1, true));
    const bool inside = c.part == kOktInGoAway ? OktTrackGoAway(w, OktPoint{c.pressV, c.pressH})
                                               : OktTrackBox(w, OktPoint{c.pressV, c.pressH}, c.part);
    EXPECT_EQ(inside, c.inside);
    EXPECT_EQ(unpressed, kWhite);
    EXPECT_EQ(pressed, 0u); // drawn pressed: black
    // The box is drawn released again wherever the button went up, and the window is still in
    // place: the track only answers.
    EXPECT_EQ(pixel(c.pressH, c.pressV), kWhite);
}

INSTANTIATE_TEST_SUITE_P(Boxes, TrackBox, testing::ValuesIn(kBoxes),
                         [](const testing::TestParamInfo<BoxCase>& p) { return std::string(p.param.name); });
