/*
 * Drives the outline drag with scripted mouse input on a headless screen and checks its result,
 * its drawing and what it leaves behind. The fixture opens a window, makes it the current port and
 * takes the button press off the queue, because the drag starts from a press already received.
 * Each test then installs a Script whose steps move or release the mouse while the drag tracks it.
 * Screen copies taken before and after must match, since the outline is drawn by inversion and has
 * to be undone.
 */
#include "shell/drag_outline.h"

#include <gtest/gtest.h>

#include "tests/platform/window_test_support.h"

namespace drag_outline_test {
namespace {

using window_test::Script;

constexpr OktRect kContent{100, 150, 250, 400}; // global
constexpr OktRect kOutline{20, 30, 60, 90};     // local to the window
constexpr OktPoint kStart{40, 50};              // local

int g_actions = 0;

class DragOutline : public window_test::WindowTest {
  protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        window_ = open(kContent);
        settle(window_test::kWhite);
        OktSetPort(window_);
        press(kStart);
        g_actions = 0;
    }
    static OktPoint global(OktPoint local)
    {
        // Points hold v before h, so kStart {40, 50} becomes v 140, h 200.
        return OktPoint{int16_t(kContent.top + local.v), int16_t(kContent.left + local.h)};
    }
    static void press(OktPoint local)
    {
        const OktPoint at = global(local);
        ASSERT_TRUE(OktHeadlessPostMouse(at.h, at.v, 1, true));
        OktEventRecord down;
        ASSERT_TRUE(OktGetNextEvent(kOktMouseDownMask, &down));
    }
    static void move(int16_t dh, int16_t dv)
    {
        const OktPoint at = global(kStart);
        OktHeadlessPostMove(int16_t(at.h + dh), int16_t(at.v + dv));
    }
    static void release(int16_t dh, int16_t dv)
    {
        const OktPoint at = global(kStart);
        OktHeadlessPostMouse(int16_t(at.h + dh), int16_t(at.v + dv), 1, false);
    }
    OktWindowRecord* window_ = nullptr;
};

TEST_F(DragOutline, AReleaseInsideTheSlopDragsNothing)
{
    const std::vector<uint32_t> before = window_test::screen_copy();
    // A value that no drag here would give, to show that the offset is left alone when nothing is
    // dragged.
    OktPoint offset{7, 7};
    bool dragged = true;
    {
        const Script script({[] { move(3, -3); }, [] { release(3, -3); }});
        dragged = drag_outline_rect_at(kOutline, kStart, 4, &offset, [] { ++g_actions; });
        EXPECT_EQ(Script::played(), 2u);
    }
    EXPECT_FALSE(dragged);
    EXPECT_EQ(offset, (OktPoint{7, 7}));
    EXPECT_EQ(g_actions, 0);
    EXPECT_TRUE(window_test::screen_copy() == before);
}

TEST_F(DragOutline, LeavingTheSlopDragsTheOutlineOverTheDesktop)
{
    const std::vector<uint32_t> before = window_test::screen_copy();
    std::vector<uint32_t> during;
    OktPoint offset{};
    bool dragged = false;
    {
        // The copy is its own step between the last move and the release, while the outline is
        // still on the screen.
        const Script script({[] { move(10, 0); }, [] { move(60, 25); },
                             [&] { during = window_test::screen_copy(); }, [] { release(60, 25); }});
        dragged = drag_outline_rect_at(kOutline, kStart, 4, &offset, [] { ++g_actions; });
    }
    EXPECT_TRUE(dragged);
    EXPECT_EQ(offset, (OktPoint{25, 60}));
    EXPECT_GT(g_actions, 0);
    // While dragged, the outline's top edge (its global place moved by the
    // mouse) is every other pixel inverted, the 50% grey; the row above it
    // is untouched.
    ASSERT_FALSE(during.empty());
    // h is 150 + 30 + 60 = 240 and v is 100 + 20 + 25 = 145.
    const int h = kContent.left + kOutline.left + 60, v = kContent.top + kOutline.top + 25;
    const auto inverted_in_row = [&](int row) {
        int n = 0;
        for (int x = h; x < h + 8; ++x) {
            const size_t at = size_t(row) * size_t(window_test::kScreen.h) + size_t(x);
            n += during[at] == (before[at] ^ 0xFFFFFF);
        }
        return n;
    };
    // Eight pixels are looked at, so every other one inverted makes four, whichever phase the
    // pattern has.
    EXPECT_EQ(inverted_in_row(v), 4);
    EXPECT_EQ(inverted_in_row(v - 1), 0);
    EXPECT_TRUE(window_test::screen_copy() == before);
    OktPort* port = nullptr;
    OktGetPort(&port);
    EXPECT_EQ(port, window_); // the caller's port is back
}

TEST_F(DragOutline, ATrackingThatEndsBeforeTheSlopIsLeftIsNoDrag)
{
    OktPoint offset{};
    const Script script({}); // the idle hook stops the tracking at once
    EXPECT_FALSE(drag_outline_rect_at(kOutline, kStart, 4, &offset, nullptr));
}

} // namespace
} // namespace drag_outline_test
