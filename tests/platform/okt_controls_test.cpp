// Controls driven by posted clicks on the headless screen, as a program's
// event loop meets them: the mouse-down is taken from the queue, the control
// found under it and tracked while the idle hook moves and releases the
// mouse; results are checked by the part answered, the values and the pixels.
#include "platform/okt_controls.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "platform/okt_fonts.h"
#include "platform/okt_resfile.h"
#include "platform/okt_resources.h"
#include "platform/okt_theme.h"
#include "platform/okt_time.h"
#include "tests/platform/menu_test_support.h"
#include "tests/platform/window_test_support.h"
#include "tests/support/open_resource_files.h"
#include "tests/support/temp_folder.h"

using namespace window_test;

namespace {

// The window's content on the screen (global top, left, bottom, right).
constexpr OktRect kContent{60, 40, 360, 600};

// Runs `f` as the idle hook; gives up (stop) after 5 seconds so that a
// tracking loop whose release never comes cannot hang the test.
class IdleHook {
  public:
    // The headless layer is given a plain function, so the callable and its deadline live in
    // statics shared by the class. One hook can therefore be alive at a time. Declare it after the
    // variables its lambda captures by reference, so that it is unhooked before they go.
    explicit IdleHook(std::function<void()> f)
    {
        fn() = std::move(f);
        deadline() = OktTickCount() + 300;
        OktHeadlessSetIdleHook(&IdleHook::run);
    }
    ~IdleHook()
    {
        // Unhooked first: an idle call that found the function already cleared would throw.
        OktHeadlessSetIdleHook(nullptr);
        fn() = nullptr;
    }
    // A copy's destructor would unhook the function while the first object still relied on it.
    IdleHook(const IdleHook&) = delete;
    IdleHook& operator=(const IdleHook&) = delete;

  private:
    static std::function<void()>& fn()
    {
        static std::function<void()> f;
        return f;
    }
    static uint32_t& deadline()
    {
        static uint32_t d = 0;
        return d;
    }
    static OktIdleAnswer run()
    {
        // The signed difference stays right when the tick counter wraps: with a deadline of 5 and
        // a count of 0xFFFFFFFE it is -7, so the time is not yet up.
        if (int32_t(OktTickCount() - deadline()) > 0)
            return kOktIdleStop;
        fn()();
        return kOktIdleContinue;
    }
};

// What the action procedure saw.
struct Actions {
    int calls = 0;
    std::vector<int16_t> parts;
    std::vector<uint32_t> ticks;
    // Added to the control's value on each call. A test sets it before tracking starts, for
    // example -1 for the up arrow or 10 for a page.
    int16_t step = 1;
    // Lets a hook wait until the calls have ceased for a while before it releases the mouse.
    uint32_t lastTick = 0;
};
// Global because the action procedure is a plain function and has nowhere else to record; SetUp
// starts it afresh for each test.
Actions g_actions;

// Stands for a program's scrolling procedure: tracking does not change the value for an arrow or a
// page, so without this the thumb would never move.
void count_action(OktControl* c, int16_t part)
{
    ++g_actions.calls;
    g_actions.parts.push_back(part);
    g_actions.ticks.push_back(OktTickCount());
    g_actions.lastTick = OktTickCount();
    OktSetControlValue(c, int16_t(OktGetControlValue(c) + g_actions.step));
}

// Text is drawn anti-aliased: a dark pixel is ink.
bool dark(uint32_t c)
{
    // All three channels must be low, so a strong single colour such as 0x0000FF is not taken for
    // ink.
    return ((c >> 16) & 0xFF) < 0x60 && ((c >> 8) & 0xFF) < 0x60 && (c & 0xFF) < 0x60;
}

// Makes a length-prefixed text whose pointer stays valid for the rest of the run. When the outer
// vector grows it moves the inner ones, and their buffers stay where they are. The length has one
// byte, so texts may have up to 255 characters; no terminator is added.
const uint8_t* pstr(const char* s)
{
    static std::vector<std::vector<uint8_t>> kept;
    std::vector<uint8_t> p(1, uint8_t(std::strlen(s)));
    p.insert(p.end(), s, s + std::strlen(s));
    kept.push_back(std::move(p));
    return kept.back().data();
}

class Controls : public WindowTest {
  protected:
    // Leftover controls and menus go before the window is opened. The content is white and the
    // window is the current port when a test begins; the pixel checks and the conversion to local
    // points in click depend on both.
    void SetUp() override
    {
        WindowTest::SetUp();
        OktHeadlessResetControls();
        OktHeadlessResetMenus();
        g_actions = Actions{};
        window_ = open(kContent);
        ASSERT_NE(window_, nullptr);
        settle(kWhite);
        OktSetPort(window_);
    }
    void TearDown() override
    {
        OktHeadlessResetControls();
        OktHeadlessResetMenus();
        WindowTest::TearDown();
    }

    // The defaults fit a check box or radio button that is off. The order is value, minimum,
    // maximum, whereas a stored 'CNTL' has the maximum before the minimum. A failure to make the
    // control is reported, but the null pointer is still returned.
    OktControl* make(OktRect r, int16_t proc, int16_t value = 0, int16_t min = 0, int16_t max = 1,
                     const char* title = "")
    {
        OktControl* c = OktNewControl(window_, &r, pstr(title), true, value, min, max, proc, 0);
        EXPECT_NE(c, nullptr);
        return c;
    }

    // Screen colour at a local point of the window.
    static uint32_t at(int h, int v) { return pixel(h + kContent.left, v + kContent.top); }
    // Local to global for the posting calls: with the content at left 40 and top 60, local (60,
    // 30) is global (100, 90).
    static int16_t gh(int h) { return int16_t(h + kContent.left); }
    static int16_t gv(int v) { return int16_t(v + kContent.top); }

    // A press at the local point (h, v), taken from the queue as the program
    // would, then found and tracked; the mouse-up the tracking leaves is
    // taken away.
    int16_t click(int16_t h, int16_t v, OktControl** hit, OktControlActionProc action = nullptr)
    {
        // Posts the press alone. The release has to come from an idle hook while OktTrackControl
        // runs, so a caller that expects tracking sets up an IdleHook first.
        EXPECT_TRUE(OktHeadlessPostMouse(gh(h), gv(v), 1, true));
        OktEventRecord e;
        EXPECT_TRUE(OktGetNextEvent(kOktMouseDownMask, &e));
        OktPoint pt = e.where;
        // The event's point is global and controls work in local points. The conversion uses the
        // current port, which must be the window's.
        OktGlobalToLocal(&pt);
        int16_t part = OktFindControl(pt, window_, hit);
        // With no part there is nothing to track and no one waits for the release, so the caller
        // posts it afterwards if the button matters later. An inactive control also ends up here,
        // though `hit` names it.
        if (part != kOktNoPart)
            part = OktTrackControl(*hit, pt, action);
        OktFlushEvents(kOktEveryEvent, 0);
        return part;
    }

    // A click released where it was pressed.
    int16_t click_in_place(int16_t h, int16_t v, OktControl** hit)
    {
        // Posts a release at each idle call for as long as tracking lasts; whatever is left over
        // goes with the flush at the end of click.
        const IdleHook release([=] { OktHeadlessPostMouse(gh(h), gv(v), 1, false); });
        return click(h, v, hit);
    }

    OktWindowRecord* window_ = nullptr;
};

} // namespace

TEST_F(Controls, APushButtonReleasedInsideIsChosenAndShowsPressedMeanwhile)
{
    // Rectangles are top, left, bottom, right, while the points given to at() and click() are h,
    // v. So this button spans h 20 to 100 and v 20 to 40, and (24, 30) is on its face near the
    // left edge, clear of the short centred title.
    OktControl* button = make({20, 20, 40, 100}, kOktPushButtonProc, 0, 0, 0, "OK");
    EXPECT_EQ(at(24, 30), kOktThemeFace);
    uint32_t during = 0;
    int step = 0;
    const IdleHook hook([&] {
        // The first idle call finds the button just pressed and reads its face; the release waits
        // for the next one.
        if (step++ == 0)
            during = at(24, 30);
        else
            OktHeadlessPostMouse(gh(60), gv(30), 1, false);
    });
    OktControl* hit = nullptr;
    EXPECT_EQ(click(60, 30, &hit), kOktInButton);
    EXPECT_EQ(hit, button);
    EXPECT_EQ(during, kOktThemeFacePressed);
    EXPECT_EQ(at(24, 30), kOktThemeFace);
    EXPECT_EQ(button->hilite, kOktControlActive);
}

TEST_F(Controls, APushButtonReleasedOutsideIsNotChosen)
{
    OktControl* button = make({20, 20, 40, 100}, kOktPushButProc, 0, 0, 0, "Cancel");
    std::vector<uint32_t> seen;
    int step = 0;
    // Moves out, back in and out again for the release. Each idle call first reads the face that
    // the previous move led to, so the three readings are pressed, plain, pressed.
    const IdleHook hook([&] {
        switch (step++) {
        case 0:
            seen.push_back(at(24, 30));
            OktHeadlessPostMove(gh(200), gv(150));
            break;
        case 1:
            seen.push_back(at(24, 30));
            OktHeadlessPostMove(gh(60), gv(30)); // back in: pressed again
            break;
        case 2:
            seen.push_back(at(24, 30));
            OktHeadlessPostMouse(gh(200), gv(150), 1, false);
            break;
        default:
            break;
        }
    });
    OktControl* hit = nullptr;
    EXPECT_EQ(click(60, 30, &hit), kOktNoPart);
    // The control found under the press is still reported; it is the part that says nothing was
    // chosen.
    EXPECT_EQ(hit, button);
    EXPECT_EQ(seen, (std::vector<uint32_t>{kOktThemeFacePressed, kOktThemeFace, kOktThemeFacePressed}));
    EXPECT_EQ(at(24, 30), kOktThemeFace);
}

// The release counts where it happened: a pointer that moved on before the
// tracking noticed the release does not undo the click.
TEST_F(Controls, AReleaseInsideCountsThoughThePointerMovedOnBeforeItWasSeen)
{
    OktControl* button = make({20, 20, 40, 100}, kOktPushButtonProc, 0, 0, 0, "OK");
    int step = 0;
    // Both events are posted in a single idle call, so tracking sees the release when the pointer
    // is already outside. It has to judge by the point stored with the mouse-up, not by where the
    // pointer is now.
    const IdleHook hook([&] {
        if (step++ == 0) {
            OktHeadlessPostMouse(gh(60), gv(30), 1, false);
            OktHeadlessPostMove(gh(200), gv(150));
        }
    });
    OktControl* hit = nullptr;
    EXPECT_EQ(click(60, 30, &hit), kOktInButton);
    EXPECT_EQ(hit, button);
}

TEST_F(Controls, ACheckBoxIsToggledByTheProgramOnEachClickOnItsBoxOrTitle)
{
    // The 13-pixel box: left 20, top 60 + (20 - 13) / 2 = 63; its centre (26, 69).
    OktControl* box = make({60, 20, 80, 150}, kOktCheckBoxProc, 0, 0, 1, "Wrap");
    EXPECT_EQ(at(20, 63), kOktThemeFrame);
    EXPECT_EQ(at(26, 69), kOktThemeLight);
    // The three points are the box's centre, the title, and a spot above the box's top row that is
    // still inside the bounds: the whole rectangle takes clicks. The wanted values alternate
    // because each round toggles what the last one left.
    for (const auto& [h, v, want] : {std::tuple{26, 69, 1}, std::tuple{80, 70, 0}, std::tuple{40, 62, 1}}) {
        OktControl* hit = nullptr;
        const int16_t part = click_in_place(int16_t(h), int16_t(v), &hit);
        ASSERT_EQ(part, kOktInCheckBox);
        ASSERT_EQ(hit, box);
        EXPECT_EQ(OktGetControlValue(box), 1 - want); // tracking leaves the value to the program
        OktSetControlValue(hit, int16_t(1 - OktGetControlValue(hit)));
        EXPECT_EQ(OktGetControlValue(box), want);
        EXPECT_EQ(at(26, 69), want ? kOktThemeMark : kOktThemeLight);
    }
}

TEST_F(Controls, RadioButtonsShowTheOneTheProgramTurnsOn)
{
    OktControl* first = make({100, 20, 120, 150}, kOktRadioButProc, 1, 0, 1, "Pixels");
    OktControl* second = make({120, 20, 140, 150}, kOktRadioButProc, 0, 0, 1, "Inches");
    // Dots at the boxes' centres: (26, 109) and (26, 129).
    EXPECT_EQ(at(26, 109), kOktThemeMark);
    EXPECT_EQ(at(26, 129), kOktThemeLight);
    OktControl* hit = nullptr;
    // Radio buttons answer with the check box part. Nothing links the two buttons: the program has
    // to turn one on and the other off itself.
    ASSERT_EQ(click_in_place(60, 130, &hit), kOktInCheckBox);
    ASSERT_EQ(hit, second);
    OktSetControlValue(second, 1);
    OktSetControlValue(first, 0);
    EXPECT_EQ(at(26, 109), kOktThemeLight);
    EXPECT_EQ(at(26, 129), kOktThemeMark);
}

TEST_F(Controls, AnInactiveControlIsDimmedAndIgnoresClicks)
{
    OktControl* button = make({20, 20, 40, 100}, kOktPushButtonProc, 0, 0, 0, "OK");
    OktControl* bar = make({10, 520, 210, 536}, kOktScrollBarProc, 50, 0, 100);
    OktHiliteControl(button, kOktControlInactive);
    OktHiliteControl(bar, kOktControlInactive);
    EXPECT_EQ(at(20, 20), kOktThemeDisabledFrame);
    // At value 50 the thumb would cover rows 102 to 118, so the track showing in row 110 proves
    // that it is not drawn.
    EXPECT_EQ(at(528, 110), kOktThemeTrack); // no thumb
    int hooks = 0;
    const IdleHook hook([&] { ++hooks; });
    OktControl* hit = nullptr;
    EXPECT_EQ(click(60, 30, &hit), kOktNoPart);
    EXPECT_EQ(hit, button);
    // Called directly as well, because click stops at the missing part and would never get as far
    // as tracking.
    EXPECT_EQ(OktTrackControl(button, OktPoint{30, 60}, nullptr), kOktNoPart);
    EXPECT_EQ(OktTestControl(bar, OktPoint{202, 528}), kOktNoPart);
    EXPECT_EQ(hooks, 0); // nothing was tracked
    // Nothing took part in tracking, so the button pressed by click is still down and is let go
    // before the next press.
    OktHeadlessPostMouse(gh(60), gv(30), 1, false);
    OktHiliteControl(button, kOktControlActive);
    EXPECT_EQ(at(20, 20), kOktThemeFrame);
    EXPECT_EQ(click_in_place(60, 30, &hit), kOktInButton);
}

namespace {

// The change made after the control exists; None checks the clamping done while it is being made.
enum class RangeOp : uint8_t { None, SetValue, SetMin, SetMax };

// A scroll bar is made with the first three numbers, `op` is applied with `arg`, and the last
// three are what must be read back.
struct RangeCase {
    const char* name;
    int16_t value, min, max;
    RangeOp op;
    int16_t arg;
    int16_t wantValue, wantMin, wantMax;
};

// The value is brought into the range, and when the limits cross, the one being set gives way: a
// maximum of -3 under a minimum of 0 becomes 0, and a minimum of 20 over a maximum of 10 becomes
// 10. At creation the maximum gives way, so 5 and 2 become 5 and 5.
const RangeCase kRanges[] = {
    {"made_above_the_maximum", 20, 0, 10, RangeOp::None, 0, 10, 0, 10},
    {"made_below_the_minimum", -5, 0, 10, RangeOp::None, 0, 0, 0, 10},
    {"made_with_the_maximum_below_the_minimum", 3, 5, 2, RangeOp::None, 0, 5, 5, 5},
    {"set_above_the_maximum", 5, 0, 10, RangeOp::SetValue, 11, 10, 0, 10},
    {"set_below_the_minimum", 5, 0, 10, RangeOp::SetValue, -1, 0, 0, 10},
    {"a_lower_maximum_pulls_the_value", 8, 0, 10, RangeOp::SetMax, 4, 4, 0, 4},
    {"a_maximum_below_the_minimum", 8, 0, 10, RangeOp::SetMax, -3, 0, 0, 0},
    {"a_higher_minimum_pushes_the_value", 2, 0, 10, RangeOp::SetMin, 5, 5, 5, 10},
    {"a_minimum_above_the_maximum", 2, 0, 10, RangeOp::SetMin, 20, 10, 10, 10},
};

class Ranges : public Controls, public testing::WithParamInterface<RangeCase> {};

} // namespace

TEST_P(Ranges, HoldTheValueWithinMinimumAndMaximum)
{
    const RangeCase& c = GetParam();
    OktControl* bar = make({10, 520, 210, 536}, kOktScrollBarProc, c.value, c.min, c.max);
    switch (c.op) {
    case RangeOp::None:
        break;
    case RangeOp::SetValue:
        OktSetControlValue(bar, c.arg);
        break;
    case RangeOp::SetMin:
        OktSetControlMinimum(bar, c.arg);
        break;
    case RangeOp::SetMax:
        OktSetControlMaximum(bar, c.arg);
        break;
    }
    EXPECT_EQ(OktGetControlValue(bar), c.wantValue);
    EXPECT_EQ(OktGetControlMinimum(bar), c.wantMin);
    EXPECT_EQ(OktGetControlMaximum(bar), c.wantMax);
}

INSTANTIATE_TEST_SUITE_P(Cases, Ranges, testing::ValuesIn(kRanges),
                         [](const testing::TestParamInfo<RangeCase>& p) {
                             return std::string(p.param.name);
                         });

namespace {

// A vertical bar 16 x 200 at local (520, 10): arrows 16 long, the track from
// v 26 to 194, a 16-pixel thumb travelling 152 pixels.
constexpr OktRect kBar{10, 520, 210, 536};

} // namespace

TEST_F(Controls, HoldingAnArrowRepeatsTheActionAfterAPauseThenSteadily)
{
    OktControl* bar = make(kBar, kOktScrollBarProc, 50, 0, 100);
    OktSetControlAction(bar, &count_action); // tracking given no action uses the control's
    // The pixel just inside the frame of the down arrow's box, which starts at row 194: lit while
    // the arrow is raised, shaded while it is pressed.
    EXPECT_EQ(at(521, 195), kOktThemeLight);
    uint32_t pressedCorner = 0;
    bool released = false;
    const IdleHook hook([&] {
        if (g_actions.calls == 1 && pressedCorner == 0)
            pressedCorner = at(521, 195);
        // The flag keeps the release to a single post, since the hook may run again before
        // tracking ends.
        if (g_actions.calls >= 4 && !released) {
            released = true;
            OktHeadlessPostMouse(gh(528), gv(202), 1, false);
        }
    });
    OktControl* hit = nullptr;
    EXPECT_EQ(click(528, 202, &hit), kOktInDownButton);
    EXPECT_EQ(hit, bar);
    EXPECT_EQ(g_actions.calls, 4);
    EXPECT_EQ(g_actions.parts, (std::vector<int16_t>(4, kOktInDownButton)));
    ASSERT_EQ(g_actions.ticks.size(), 4u);
    // The pause before the first repeat is at least 33 ticks, a little over half a second; later
    // gaps lie between 3 ticks and that pause. Four calls of one step each take the value from 50
    // to 54.
    EXPECT_GE(g_actions.ticks[1] - g_actions.ticks[0], 33u);
    EXPECT_GE(g_actions.ticks[2] - g_actions.ticks[1], 3u);
    EXPECT_LT(g_actions.ticks[2] - g_actions.ticks[1], 33u);
    EXPECT_EQ(OktGetControlValue(bar), 54);
    EXPECT_EQ(pressedCorner, kOktThemeShadow); // the arrow box sunk while held
    EXPECT_EQ(at(521, 195), kOktThemeLight);
}

TEST_F(Controls, AnArrowLeftBehindStopsRepeatingAndAnswersNoPart)
{
    OktControl* bar = make(kBar, kOktScrollBarProc, 50, 0, 100);
    g_actions.step = -1;
    int step = 0;
    uint32_t left = 0;
    const IdleHook hook([&] {
        if (step == 0) {
            OktHeadlessPostMove(gh(300), gv(100));
            left = OktTickCount();
            ++step;
        } else if (step == 1 && OktTickCount() - left > 45) {
            // More than 45 ticks have gone by outside the arrow, longer than the 33-tick pause
            // before a repeat, so a repeat that wrongly went on would have been counted by now.
            OktHeadlessPostMouse(gh(300), gv(100), 1, false);
            ++step;
        }
    });
    OktControl* hit = nullptr;
    // The press itself calls the action once, before the pointer leaves, which accounts for the
    // single call and the value of 49.
    EXPECT_EQ(click(528, 15, &hit, &count_action), kOktNoPart);
    EXPECT_EQ(g_actions.calls, 1);
    EXPECT_EQ(OktGetControlValue(bar), 49);
}

TEST_F(Controls, APagePartRepeatsUntilTheThumbReachesTheMouse)
{
    // Pressed 100 pixels down the track: from value 50 (thumb 102..118) on
    // the thumb covers row 126 once the value is 60 (thumb 117..133).
    OktControl* bar = make(kBar, kOktScrollBarProc, 0, 0, 100);
    // Six steps of 10 lead from 0 to 60. At 50 the thumb ends at row 118, above the mouse; at 60
    // its top is 26 + 152 * 60 / 100 = 117, so it reaches row 126 and paging must stop.
    g_actions.step = 10;
    uint32_t pagePressed = 0;
    bool released = false;
    const IdleHook hook([&] {
        if (g_actions.calls == 1 && pagePressed == 0)
            pagePressed = at(528, 180);
        // The button stays down for more than 12 ticks after the sixth call, to give a seventh the
        // chance to show up.
        if (g_actions.calls >= 6 && OktTickCount() - g_actions.lastTick > 12 && !released) {
            released = true;
            OktHeadlessPostMouse(gh(528), gv(126), 1, false);
        }
    });
    OktControl* hit = nullptr;
    EXPECT_EQ(click(528, 126, &hit, &count_action), kOktNoPart); // released over the thumb
    EXPECT_EQ(g_actions.calls, 6);
    EXPECT_EQ(g_actions.parts, (std::vector<int16_t>(6, kOktInPageDown)));
    EXPECT_EQ(OktGetControlValue(bar), 60);
    EXPECT_EQ(pagePressed, kOktThemeTrackPressed);
    EXPECT_EQ(at(528, 180), kOktThemeTrack);
    EXPECT_EQ(at(528, 125), kOktThemeFace); // the thumb, 117..133
}

namespace {

// The thumb starts at rows 26 to 42, so the press is at row 34, and a thumb travelling freely has
// its middle at 34 plus the distance moved.
struct DragCase {
    const char* name;
    int16_t moveBy;      // pixels down from the press on the thumb's middle
    int16_t wantValue;   // round(position x 100 / 152)
    int16_t thumbMiddle; // where the thumb is drawn during the drag
};

// 76 of the 152 pixels is half the range, 50. One pixel is 100 / 152 = 0.66, which rounds to 1.
// Distances beyond either end are held at 152 and 0, for the drawn thumb as well as for the value.
const DragCase kDrags[] = {
    {"half_way", 76, 50, 34 + 76},
    {"past_the_end", 400, 100, 34 + 152},
    {"back_before_the_start", -50, 0, 34},
    {"one_pixel", 1, 1, 35},
};

class ThumbDrags : public Controls, public testing::WithParamInterface<DragCase> {};

} // namespace

TEST_P(ThumbDrags, SetTheValueFromTheThumbsPlaceAtTheRelease)
{
    const DragCase& c = GetParam();
    OktControl* bar = make(kBar, kOktScrollBarProc, 0, 0, 100);
    int step = 0;
    uint32_t during = 0;
    int16_t valueDuring = -1;
    const IdleHook hook([&] {
        // Move first, then read and release in the next idle call, when the thumb has been redrawn
        // at its new place.
        if (step == 0)
            OktHeadlessPostMove(gh(528), gv(34 + c.moveBy));
        else if (step == 1) {
            during = at(528, c.thumbMiddle);
            valueDuring = OktGetControlValue(bar);
            OktHeadlessPostMouse(gh(528), gv(34 + c.moveBy), 1, false);
        }
        ++step;
    });
    OktControl* hit = nullptr;
    // An action is passed although a thumb drag must not call it; the count of 0 below checks
    // that.
    EXPECT_EQ(click(528, 34, &hit, &count_action), kOktInThumb);
    EXPECT_EQ(during, kOktThemeFacePressed);
    // The thumb follows the mouse, but the control's value does not change until the release.
    EXPECT_EQ(valueDuring, 0);
    EXPECT_EQ(OktGetControlValue(bar), c.wantValue);
    EXPECT_EQ(g_actions.calls, 0);
    EXPECT_EQ(at(528, c.thumbMiddle), kOktThemeFace);
}

INSTANTIATE_TEST_SUITE_P(Cases, ThumbDrags, testing::ValuesIn(kDrags),
                         [](const testing::TestParamInfo<DragCase>& p) { return std::string(p.param.name); });

namespace {

struct FindCase {
    const char* name;
    int16_t h, v;
    int16_t part;
    int control; // index into the made controls; -1 none
};

// 0: the vertical bar at value 50 (thumb 102..118); 1: a horizontal bar
// 16 x 300 at (100, 230) at value 50 (arrows to 116 and from 384, thumb
// 242..258); 2: a push button with a separator (3) across it; 4: a check box.
const FindCase kFinds[] = {
    {"up_arrow", 528, 12, kOktInUpButton, 0},
    {"down_arrow", 528, 208, kOktInDownButton, 0},
    {"page_up", 528, 60, kOktInPageUp, 0},
    {"thumb", 528, 110, kOktInThumb, 0},
    {"page_down", 528, 150, kOktInPageDown, 0},
    {"left_arrow", 105, 238, kOktInUpButton, 1},
    {"right_arrow", 390, 238, kOktInDownButton, 1},
    {"page_left", 200, 238, kOktInPageUp, 1},
    {"horizontal_thumb", 250, 238, kOktInThumb, 1},
    {"page_right", 300, 238, kOktInPageDown, 1},
    {"through_the_separator", 60, 30, kOktInButton, 2},
    {"check_box_title", 100, 70, kOktInCheckBox, 4},
    {"nothing_there", 300, 100, kOktNoPart, -1},
};

class FindParts : public Controls, public testing::WithParamInterface<FindCase> {};

} // namespace

TEST_P(FindParts, AnswerThePartAndTheControl)
{
    const FindCase& c = GetParam();
    // The order must match the indices in kFinds. The separator covers rows 28 to 32 of the push
    // button, but it has no part, so a point in row 30 has to reach the button beneath.
    const OktControl* made[] = {
        make(kBar, kOktScrollBarProc, 50, 0, 100),
        make({230, 100, 246, 400}, kOktScrollBarProc, 50, 0, 100),
        make({20, 20, 40, 100}, kOktPushButtonProc),
        make({28, 10, 32, 110}, kOktSeparatorProc),
        make({60, 20, 80, 150}, kOktCheckBoxProc, 0, 0, 1, "Wrap"),
    };
    OktControl* hit = nullptr;
    EXPECT_EQ(OktFindControl(OktPoint{c.v, c.h}, window_, &hit), c.part);
    EXPECT_EQ(hit, c.control < 0 ? nullptr : made[c.control]);
}

INSTANTIATE_TEST_SUITE_P(Points, FindParts, testing::ValuesIn(kFinds),
                         [](const testing::TestParamInfo<FindCase>& p) { return std::string(p.param.name); });

TEST_F(Controls, ScrollBarsWithoutARangeShowNoThumbAndHaveNoParts)
{
    OktControl* bar = make(kBar, kOktScrollBarProc, 0, 0, 0);
    // With minimum and maximum equal there is nowhere to scroll, so even the arrows answer no
    // part.
    EXPECT_EQ(OktTestControl(bar, OktPoint{12, 528}), kOktNoPart);
    EXPECT_EQ(OktTestControl(bar, OktPoint{30, 528}), kOktNoPart);
    EXPECT_EQ(at(528, 34), kOktThemeTrack);
    EXPECT_EQ(at(528, 14), kOktThemeFace); // the arrow's face, dimmed: flat
    EXPECT_EQ(at(521, 11), kOktThemeFace);
    // Giving the bar a range is enough to bring it to life: the thumb appears at the top of the
    // track, rows 26 to 42, and the arrow gets its lit edge back without a separate draw call.
    OktSetControlMaximum(bar, 10);
    EXPECT_EQ(OktTestControl(bar, OktPoint{30, 528}), kOktInThumb);
    EXPECT_EQ(at(521, 11), kOktThemeLight);
}

TEST_F(Controls, EachKindDrawsItsFaceInTheThemesColours)
{
    make({20, 20, 40, 100}, kOktPushButtonProc, 0, 0, 0, "OK");
    // For a bevel button the maximum is the number of an icon, not a limit.
    make({20, 120, 60, 160}, kOktBevelButtonProc, 0, 3, 32000, "B"); // no 'ICON' 32000: the title
    make({60, 20, 80, 150}, kOktCheckBoxProc, 1, 0, 1, "Wrap");
    make({100, 20, 120, 150}, kOktRadioButProc, 1, 0, 1, "Pixels");
    make({150, 20, 152, 200}, kOktSeparatorProc);
    make({160, 20, 260, 22}, kOktSeparatorProc);
    make(kBar, kOktScrollBarProc, 100, 0, 100);
    // Push and bevel: framed raised faces with their titles in the middle.
    EXPECT_EQ(at(20, 20), kOktThemeFrame);
    EXPECT_EQ(at(21, 21), kOktThemeLight);
    EXPECT_EQ(at(98, 38), kOktThemeShadow);
    EXPECT_EQ(at(120, 20), kOktThemeFrame);
    // The exact pixels of the text depend on the font, so the test asks for ink anywhere in the
    // middle of the push button.
    bool titleInk = false;
    for (int v = 22; v < 38; ++v)
        for (int h = 40; h < 80; ++h)
            titleInk |= dark(at(h, v));
    EXPECT_TRUE(titleInk);
    // Check box crossed, radio dotted.
    EXPECT_EQ(at(23, 66), kOktThemeMark);
    EXPECT_EQ(at(26, 109), kOktThemeMark);
    // Separators: a shaded line with a lit one below (or right of) it.
    EXPECT_EQ(at(100, 150), kOktThemeShadow);
    EXPECT_EQ(at(100, 151), kOktThemeLight);
    EXPECT_EQ(at(20, 200), kOktThemeShadow);
    EXPECT_EQ(at(21, 200), kOktThemeLight);
    // The bar at its maximum: the thumb at the end of the track (178..194).
    EXPECT_EQ(at(528, 186), kOktThemeFace);
    // Row 100 lies far above the thumb and shows plain track; column 520 is the bar's own frame.
    EXPECT_EQ(at(528, 100), kOktThemeTrack);
    EXPECT_EQ(at(520, 100), kOktThemeFrame);
    // The down arrow's triangle: 14 x 14 inside its frame, 3 rows from row
    // 195 + 5 about column 521 + 6, 5, 3 and 1 pixels wide.
    EXPECT_EQ(at(525, 200), kOktThemeMark);
    EXPECT_EQ(at(529, 200), kOktThemeMark);
    EXPECT_EQ(at(524, 200), kOktThemeFace);
    EXPECT_EQ(at(527, 202), kOktThemeMark);
    EXPECT_EQ(at(526, 202), kOktThemeFace);
}

TEST_F(Controls, LongTitlesAreClippedToTheControl)
{
    const char* longTitle = "A title far too long for the small control it belongs to, running on and on";
    make({20, 20, 40, 100}, kOktPushButtonProc, 0, 0, 0, longTitle);
    make({60, 20, 80, 150}, kOktCheckBoxProc, 0, 0, 1, longTitle);
    // Right of the button (which ends at 100) and of the check box (at 150).
    for (int v = 15; v < 90; ++v) {
        for (int h = 100; h < 400; ++h) {
            // Skips the check box's own area, where its title may be drawn; the button ends at 100
            // and needs no such exception.
            if (h < 150 && v >= 60 && v < 80)
                continue;
            ASSERT_EQ(at(h, v), kWhite) << h << ", " << v;
        }
    }
}

TEST_F(Controls, HidingShowingMovingAndDisposingRedrawWhatTheyMust)
{
    OktControl* button = make({20, 20, 40, 100}, kOktPushButtonProc, 0, 0, 0, "OK");
    OktHideControl(button);
    // Hiding erases the control at once and also adds its bounds to the window's update region, so
    // that the program redraws whatever belongs beneath it.
    EXPECT_EQ(at(20, 20), kWhite);
    OktControl* hit = nullptr;
    EXPECT_EQ(OktFindControl(OktPoint{30, 60}, window_, &hit), kOktNoPart);
    OktRegion update;
    OktCopyRgn(window_->updateRgn, &update);
    EXPECT_TRUE(OktRectInRgn(&button->bounds, &update));
    OktShowControl(button);
    EXPECT_EQ(at(20, 20), kOktThemeFrame);

    // The call takes h before v and keeps the size of 80 by 20, so the bounds become top 100, left
    // 200, bottom 120, right 280.
    OktMoveControl(button, 200, 100);
    EXPECT_EQ(at(20, 20), kWhite);
    EXPECT_EQ(at(200, 100), kOktThemeFrame);
    OktRect bounds;
    OktGetControlBounds(button, &bounds);
    EXPECT_EQ(bounds, (OktRect{100, 200, 120, 280}));
    OktSizeControl(button, 40, 30);
    // At 40 by 30 the new bottom right pixel is (239, 129). The old corner at (279, 119) must have
    // been erased.
    EXPECT_EQ(at(239, 129), kOktThemeFrame);
    EXPECT_EQ(at(279, 119), kWhite);

    OktSetControlVisibility(button, false, false);
    EXPECT_EQ(at(200, 100), kOktThemeFrame); // hidden without drawing
    // Made visible again, still without drawing, so that the disposal that follows deals with a
    // visible control and has to erase it.
    OktSetControlVisibility(button, true, false);
    OktDisposeControl(button);
    EXPECT_EQ(at(200, 100), kWhite);
    EXPECT_EQ(OktFindControl(OktPoint{110, 210}, window_, &hit), kOktNoPart);
    // The control layer has to recognise a pointer it has given up: setting is ignored and reading
    // gives 0.
    OktSetControlValue(button, 1); // stale: ignored
    EXPECT_EQ(OktGetControlValue(button), 0);
}

TEST_F(Controls, AWindowsControlsGoWithItAndNeverReachANewWindow)
{
    make({20, 20, 40, 100}, kOktPushButtonProc);
    OktControl* killed = make({60, 20, 80, 150}, kOktCheckBoxProc);
    OktControl* hit = nullptr;
    OktKillControls(window_);
    EXPECT_EQ(at(20, 20), kWhite);
    EXPECT_EQ(OktFindControl(OktPoint{30, 60}, window_, &hit), kOktNoPart);
    OktDraw1Control(killed); // stale: nothing drawn
    EXPECT_EQ(at(20, 63), kWhite);

    // This control is left to go with its window. The next window has the same place on the
    // screen, so anything that survived would be found or drawn at the points checked below.
    OktControl* old = make({20, 20, 40, 100}, kOktPushButtonProc);
    OktDisposeWindow(window_);
    window_ = open(kContent);
    settle(kWhite);
    OktSetPort(window_);
    EXPECT_EQ(OktFindControl(OktPoint{30, 60}, window_, &hit), kOktNoPart);
    EXPECT_EQ(hit, nullptr);
    OktDrawControls(window_);
    EXPECT_EQ(at(20, 20), kWhite);
    EXPECT_EQ(OktGetControlValue(old), 0);
    // A control needs a window and a known definition; without a window, or with the unknown
    // number 17, none is made.
    EXPECT_EQ(OktNewControl(nullptr, &kBar, pstr(""), true, 0, 0, 1, kOktScrollBarProc, 0), nullptr);
    EXPECT_EQ(OktNewControl(window_, &kBar, pstr(""), true, 0, 0, 1, 17, 0), nullptr);
}

TEST_F(Controls, ClickingATabSelectsItAndTabTitlesComeFromTabData)
{
    OktControl* tabs = make({150, 300, 280, 550}, kOktSmallTabsProc, 1, 0, 0);
    const char* titles[] = {"One", "Two", "Three"};
    for (int16_t i = 1; i <= 3; ++i) {
        // The maximum is the number of tabs and has to be raised before a tab's data can be set,
        // since a tab number above it is refused.
        OktSetControlMaximum(tabs, i);
        uint8_t info[260] = {};
        // The title is a length byte at offset 4 followed by its characters.
        info[4] = uint8_t(std::strlen(titles[i - 1]));
        std::memcpy(info + 5, titles[i - 1], info[4]);
        EXPECT_EQ(OktSetControlData(tabs, i, kOktTabInfoTag, 260, info), kOktNoErr);
    }
    // The tabs were made with a maximum of 0, which holds the value at 0, so the first tab is
    // selected once the maximum allows it.
    OktSetControlValue(tabs, 1);
    OktFontInfo font;
    OktGetFontInfo(&font);
    const int strip = font.ascent + font.descent + 6;
    // Tabs side by side from h 304, each its title's width plus 8 each side.
    int left[4] = {304};
    // Each tab starts where the one before it ends; the first is 4 pixels in from the control's
    // left edge at 300.
    for (int i = 0; i < 3; ++i)
        left[i + 1] = left[i] + OktStringWidth(pstr(titles[i])) + 16;
    EXPECT_EQ(at(left[0] + 3, 150 + 3), kOktThemeLight); // the selected tab, standing taller
    EXPECT_EQ(at(left[0], 150), kOktThemeFrame);
    EXPECT_EQ(at(left[1] + 3, 150 + 3), kOktThemeFace);
    // A tab that is not selected starts lower, so the top row above it still shows the window.
    EXPECT_EQ(at(left[1] + 3, 150), kWhite);
    EXPECT_EQ(at(left[0] + 3, 150 + strip - 1), kOktThemeLight); // open into the pane
    EXPECT_EQ(at(left[1] + 3, 150 + strip - 1), kOktThemeFrame); // the pane's top line
    EXPECT_EQ(at(400, 279), kOktThemeFrame);

    OktControl* hit = nullptr;
    EXPECT_EQ(click_in_place(int16_t(left[2] + 5), int16_t(150 + strip / 2), &hit), 3);
    EXPECT_EQ(hit, tabs);
    // Unlike a check box, the tabs change their own value when clicked; the part answered is the
    // number of the tab.
    EXPECT_EQ(OktGetControlValue(tabs), 3);
    EXPECT_EQ(at(left[2] + 3, 150 + 3), kOktThemeLight);
    EXPECT_EQ(at(left[0] + 3, 150 + 3), kOktThemeFace);
    EXPECT_EQ(OktFindControl(OktPoint{200, 400}, window_, &hit), kOktNoPart); // the pane is no part

    // A three-letter title that exactly fills the 8 bytes. The refusals then differ in one thing
    // at a time: tab 0, tab 4 of 3, a size that cuts the title, another tag, and a control that
    // has no tabs.
    uint8_t info[8] = {0, 0, 0, 0, 3, 'A', 'B', 'C'};
    EXPECT_EQ(OktSetControlData(tabs, 0, kOktTabInfoTag, 8, info), kOktControlDataNotSupported);
    EXPECT_EQ(OktSetControlData(tabs, 4, kOktTabInfoTag, 8, info), kOktControlDataNotSupported);
    EXPECT_EQ(OktSetControlData(tabs, 1, kOktTabInfoTag, 7, info), kOktControlDataNotSupported);
    EXPECT_EQ(OktSetControlData(tabs, 1, 0x6E616D65, 8, info), kOktControlDataNotSupported);
    OktControl* button = make({20, 20, 40, 100}, kOktPushButtonProc);
    EXPECT_EQ(OktSetControlData(button, 1, kOktTabInfoTag, 8, info), kOktControlDataNotSupported);
}

namespace {

// The edges are local to the window, with right and bottom left out.
bool ink_in(int left, int top, int right, int bottom)
{
    for (int v = top; v < bottom; ++v)
        for (int h = left; h < right; ++h)
            if (dark(pixel(h + kContent.left, v + kContent.top)))
                return true;
    return false;
}

// The global centre of `item` when `menu` pops up with item `shown` at the
// global point `at` (measured in the screen port's font, as menus are).
OktPoint item_centre(OktMenuHandle menu, OktPoint at, int16_t shown, int16_t item)
{
    // Measuring sets the font of the current port, so the screen port is made current for it and
    // the caller's port is put back afterwards.
    OktPort* port = nullptr;
    OktGetPort(&port);
    OktSetPort(nullptr);
    // Laid out twice: once at the origin to learn how far the shown item lies from the frame's
    // corner, then moved back by that much so the item lands on `at`. For item 1 the distance is
    // the 1-pixel frame in both directions.
    const menu_test::Laid origin = menu_test::lay_out(menu, OktPoint{0, 0});
    const OktRect& s = origin.items[size_t(shown - 1)];
    const menu_test::Laid placed =
        menu_test::lay_out(menu, OktPoint{int16_t(at.v - s.top), int16_t(at.h - s.left)});
    OktSetPort(port);
    return placed.center(item);
}

} // namespace

TEST_F(Controls, APopUpShowsItsItemAndTakesTheItemChosenFromItsMenu)
{
    const OktMenuHandle colours = menu_test::make_menu(140, "Colours", "Red;Green;Blue");
    // Inserted so that the control can find the menu by its number, 140.
    OktInsertMenu(colours, kOktHierMenu);
    // Menu 140, a 60-pixel title column: the field from h 80 to 200.
    OktControl* popup = make({20, 20, 40, 200}, kOktPopupMenuProc, 0, 140, 60, "Colour");
    // The numbers given as minimum and maximum were the menu's number and the title's width. Once
    // the menu is found they are replaced by the range of its items, and the value of 0 becomes 1.
    EXPECT_EQ(OktGetControlMinimum(popup), 1);
    EXPECT_EQ(OktGetControlMaximum(popup), 3);
    EXPECT_EQ(OktGetControlValue(popup), 1);
    EXPECT_TRUE(ink_in(20, 20, 80, 40)); // the title
    EXPECT_EQ(at(80, 20), kOktThemeShadow);
    EXPECT_EQ(at(182, 22), kOktThemeFrame); // the drop-down button: from 200 - 20 + 2
    EXPECT_TRUE(ink_in(82, 21, 180, 39));   // "Red"
    const std::vector<uint32_t> before = screen_copy();

    // The menu pops up with the current item over the field's top-left.
    const OktPoint blue = item_centre(colours, OktPoint{gv(20), gh(80)}, 1, 3);
    int step = 0;
    OktControl* hit = nullptr;
    {
        // The inner block ends this hook before the next one is made, as two cannot be alive
        // together.
        const IdleHook hook([&] {
            if (step == 0)
                OktHeadlessPostMove(blue.h, blue.v);
            else if (step == 1)
                OktHeadlessPostMouse(blue.h, blue.v, 1, false);
            ++step;
        });
        EXPECT_EQ(click(100, 30, &hit), kOktInMenu);
    }
    EXPECT_EQ(hit, popup);
    EXPECT_EQ(OktGetControlValue(popup), 3);
    EXPECT_FALSE(screen_copy() == before); // "Blue" now
    EXPECT_TRUE(ink_in(82, 21, 180, 39));

    // Moved off the menu and released there: nothing chosen.
    const std::vector<uint32_t> showingBlue = screen_copy();
    step = 0;
    {
        const IdleHook hook([&] {
            if (step == 0)
                OktHeadlessPostMove(gh(400), gv(250));
            else if (step == 1)
                OktHeadlessPostMouse(gh(400), gv(250), 1, false);
            ++step;
        });
        EXPECT_EQ(click(100, 30, &hit), kOktNoPart);
    }
    EXPECT_EQ(OktGetControlValue(popup), 3);
    // The whole screen is compared, so a menu that left anything behind or failed to restore what
    // it covered would show.
    EXPECT_TRUE(screen_copy() == showingBlue);

    const OktMenuHandle sizes = menu_test::make_menu(141, "Sizes", "Small;Large");
    // The new menu is handed over directly and need not be installed. It has two items, so the
    // wanted value of 5 is held at 2.
    OktSetControlPopupMenu(popup, sizes, 5);
    EXPECT_EQ(OktGetControlMaximum(popup), 2);
    EXPECT_EQ(OktGetControlValue(popup), 2);
    OktSetControlPopupMenu(popup, nullptr, 1);
    EXPECT_EQ(OktGetControlMaximum(popup), 1);
    EXPECT_FALSE(ink_in(82, 21, 180, 39));
    int hooks = 0;
    const IdleHook hook([&] { ++hooks; });
    EXPECT_EQ(click(100, 30, &hit), kOktNoPart); // no menu: nothing to track
    EXPECT_EQ(hooks, 0);
    OktHeadlessPostMouse(gh(100), gv(30), 1, false);
}

namespace {

using Bytes = std::vector<uint8_t>;

// A 'CNTL' as stored: bounds, value, visible, filler, max, min, procID,
// refCon, title.
Bytes cntl(OktRect r, int16_t value, uint8_t visible, int16_t max, int16_t min, int16_t proc, int32_t refCon,
           const std::string& title)
{
    // Numbers are stored high byte first. The fields before the title take 22 bytes: 8 for the
    // bounds, 2 for the value, 1 each for visible and filler, 2 each for maximum, minimum and
    // definition, and 4 for the reference.
    Bytes b;
    const auto put16 = [&b](int32_t v) {
        b.push_back(uint8_t(uint16_t(v) >> 8));
        b.push_back(uint8_t(v));
    };
    for (const int16_t v : {r.top, r.left, r.bottom, r.right})
        put16(v);
    put16(value);
    b.push_back(visible);
    b.push_back(0);
    put16(max);
    put16(min);
    put16(proc);
    // The reference is written as two halves, the high one first; put16 keeps the low 16 bits of
    // what it is given.
    put16(refCon >> 16);
    put16(refCon);
    b.push_back(uint8_t(title.size()));
    b.insert(b.end(), title.begin(), title.end());
    return b;
}

// 22 bytes of fields, the length byte and six letters make 29. Must stay above kDamaged, whose
// entries are cut from it while the file's constants are being set up in order.
const Bytes kGoodCntl = cntl({10, 20, 26, 220}, 7, 1, 40, 2, kOktScrollBarProc, 0x12345678, "Scroll");

// The array of five holds four characters and the terminator, so a type of another length does not
// compile.
OktResItem resource(const char (&type)[5], int16_t id, Bytes data)
{
    OktResItem r;
    r.type = OktFourCC(type);
    r.id = id;
    r.data = std::move(data);
    return r;
}

Bytes cut(Bytes b, size_t n)
{
    b.resize(n);
    return b;
}

struct CntlCase {
    const char* name;
    Bytes data;
};

// The first cuts stop one byte short of the 22 bytes of fields, then right after them, then one
// letter before the end of a title whose length says six. The rest have their full length but hold
// crossed edges or the unknown definition 17.
const CntlCase kDamaged[] = {
    {"empty", {}},
    {"shorter_than_its_fields", cut(kGoodCntl, 21)},
    {"no_title_length", cut(kGoodCntl, 22)},
    {"title_past_the_end", cut(kGoodCntl, kGoodCntl.size() - 1)},
    {"upside_down", cntl({30, 20, 10, 220}, 7, 1, 40, 2, kOktScrollBarProc, 0, "")},
    {"right_of_left_reversed", cntl({10, 220, 26, 20}, 7, 1, 40, 2, kOktScrollBarProc, 0, "")},
    {"unknown_definition", cntl({10, 20, 26, 220}, 7, 1, 40, 2, 17, 0, "")},
};

class ControlResources : public Controls {
  protected:
    void TearDown() override
    {
        close_open_resource_files();
        Controls::TearDown();
    }

    // Builds a real resource file and opens it the way a program would. An assertion that fails
    // here ends this helper alone, so the test goes on and reports the missing resource too.
    void open_with(const std::vector<OktResItem>& items)
    {
        OktResFileModel m;
        m.items = items;
        Bytes bytes;
        ASSERT_EQ(OktSerializeResFile(m, bytes), OktResFileStatus::Ok);
        ASSERT_TRUE(folder_.made());
        const std::string path = folder_ / "controls.rsrc";
        ASSERT_TRUE(write_file_bytes(path, bytes));
        ASSERT_GT(OktOpenResFile(path.c_str(), kOktResReadOnly), 0);
    }

    TempFolder folder_;
};

class DamagedCntl : public ControlResources, public testing::WithParamInterface<CntlCase> {};

} // namespace

TEST_P(DamagedCntl, IsRefused)
{
    open_with({resource("CNTL", 128, GetParam().data)});
    EXPECT_EQ(OktGetNewControl(128, window_), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedCntl, testing::ValuesIn(kDamaged),
                         [](const testing::TestParamInfo<CntlCase>& p) { return std::string(p.param.name); });

// Reads back every stored field of a visible control, then checks that a 'CNTL' marked invisible
// makes a control without drawing it, and that a number with no resource gives null.
TEST_F(ControlResources, ACntlMakesTheControlItDescribes)
{
    open_with({resource("CNTL", 128, kGoodCntl),
               resource("CNTL", 129, cntl({50, 20, 70, 120}, 0, 0, 0, 0, kOktPushButProc, 0, "Hidden"))});
    OktControl* bar = OktGetNewControl(128, window_);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->bounds, (OktRect{10, 20, 26, 220}));
    EXPECT_EQ(OktGetControlValue(bar), 7);
    EXPECT_EQ(OktGetControlMinimum(bar), 2);
    EXPECT_EQ(OktGetControlMaximum(bar), 40);
    EXPECT_EQ(bar->procID, kOktScrollBarProc);
    EXPECT_EQ(OktGetControlReference(bar), 0x12345678);
    uint8_t title[256];
    OktGetControlTitle(bar, title);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(title + 1), title[0]), "Scroll");
    EXPECT_TRUE(bar->visible);
    EXPECT_EQ(at(20, 10), kOktThemeFrame);

    OktControl* hidden = OktGetNewControl(129, window_);
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->visible);
    EXPECT_EQ(at(20, 50), kWhite);
    EXPECT_EQ(OktGetNewControl(130, window_), nullptr); // missing
}

TEST_F(ControlResources, ABevelButtonShowsTheIconItsMaximumNames)
{
    // An icon is 32 rows of 4 bytes, one bit a pixel with the leftmost in the high bit. So 0x80 in
    // the first byte of a row sets its left pixel.
    Bytes icon(128, 0);
    for (int row = 0; row < 32; ++row)
        icon[size_t(row) * 4] = 0x80;                         // the left column
    std::fill(icon.begin(), icon.begin() + 4, uint8_t(0xFF)); // and the top row
    open_with({resource("ICON", 803, icon)});
    make({100, 100, 140, 140}, kOktBevelButtonProc, 0, 3, 803, "");
    // Centred: the icon's top-left at (100 + 4, 100 + 4).
    EXPECT_EQ(at(104, 104), kOktThemeMark);
    // The last of the icon's 32 columns is 104 + 31 = 135; column 136 already shows the button's
    // face.
    EXPECT_EQ(at(135, 104), kOktThemeMark);
    EXPECT_EQ(at(104, 135), kOktThemeMark);
    EXPECT_EQ(at(105, 105), kOktThemeFace);
    EXPECT_EQ(at(136, 104), kOktThemeFace);
}

TEST_F(ControlResources, APopUpMakesAMenuNoneInstalledAndDisposesItWithItself)
{
    // 'MENU' 141: id, width, height, procID, filler, enable flags, title,
    // then each item's name, icon, command, mark and style, and a zero byte.
    const Bytes menu = {0, 141, 0,   0,   0,   0,   0,   0,   0,   0,   0xFF, 0xFF, 0xFF, 0xFF,
                        4, 'S', 'i', 'z', 'e', 5,   'S', 'm', 'a', 'l', 'l',  0,    0,    0,
                        0, 5,   'L', 'a', 'r', 'g', 'e', 0,   0,   0,   0,    0};
    open_with({resource("CNTL", 128, cntl({20, 20, 40, 200}, 0, 1, 0, 141, kOktPopupMenuProc, 0, "")),
               resource("MENU", 141, menu)});
    // Checked first, so that a menu found after the control is made must have come from the
    // resource.
    ASSERT_EQ(OktGetMenuHandle(141), nullptr);
    OktControl* popup = OktGetNewControl(128, window_);
    ASSERT_NE(popup, nullptr);
    const OktMenuHandle made = OktGetMenuHandle(141);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(OktCountMenuItems(made), 2);
    EXPECT_EQ(OktGetControlMaximum(popup), 2);
    OktDisposeControl(popup);
    EXPECT_EQ(OktGetMenuHandle(141), nullptr);

    // An installed menu stays the caller's.
    const OktMenuHandle own = menu_test::make_menu(141, "Own", "One");
    OktInsertMenu(own, kOktHierMenu);
    popup = OktGetNewControl(128, window_);
    // The installed menu has one item and the resource two, so a maximum of 1 shows that the
    // installed one was used.
    EXPECT_EQ(OktGetControlMaximum(popup), 1);
    OktDisposeControl(popup);
    EXPECT_EQ(OktGetMenuHandle(141), own);
}
