// The grabber: its click-to-centre rule, scrolling clamped per axis, and the
// window's pixels moved with the uncovered strip left to redraw.
#include "platform/okt_time.h"
#include "shell/grabber.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/okt_backend.h"
#include "platform/okt_colors.h"
#include "platform/okt_events.h"
#include "platform/okt_headless.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_regions.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "shell/front_document.h"
#include "shell/view_navigation.h"

namespace grabber_test {
namespace {

// The name a table row gives its case.
template <class Case> std::string case_name(const testing::TestParamInfo<Case>& row)
{
    return row.param.name;
}

struct ClickCase {
    const char* name;
    OktPoint last; // moved from (0, 0)
    uint32_t ticks;
    bool centres;
};
const ClickCase kClickCases[] = {
    {"two_pixels_29_ticks", {2, -2}, 29, true}, {"still_quick", {0, 0}, 0, true},
    {"three_pixels_across", {0, 3}, 0, false},  {"three_pixels_down", {-3, 0}, 0, false},
    {"thirty_ticks", {1, 1}, 30, false},
};

class GrabberClickTest : public testing::TestWithParam<ClickCase> {};

TEST_P(GrabberClickTest, CentresOnlyForAShortStillPress)
{
    const ClickCase& c = GetParam();
    EXPECT_EQ(grabber_is_click(OktPoint{0, 0}, c.last, c.ticks), c.centres);
}

INSTANTIATE_TEST_SUITE_P(Rule, GrabberClickTest, testing::ValuesIn(kClickCases), case_name<ClickCase>);

// A 400 x 300 picture in a 200 x 160 content area at unit zoom, scrolled to
// (v 10, h 5) of an extent of (300, 460).
constexpr OktRect kContentGlobal{60, 40, 220, 240};

class GrabberViewTest : public testing::Test {
  protected:
    void SetUp() override
    {
        OktSetBackend(OktMakeHeadlessBackend(OktPoint{400, 640}));
        OktHeadlessResetEvents();
        OktHeadlessResetWindows();
        OktSetPort(nullptr);
        document_.height = 300;
        document_.width = 400;
        document_.zoom = 0x10000;
        document_.window_rect = {0, 0, 160, 200};
        document_.visible_rect = document_.window_rect;
        document_.window_origin = {100 << 16, 80 << 16};
        document_.picture_origin = {150 << 16, 120 << 16};
        recompute_view(&document_, 0);
        set_scroll_state();
        g_front_document = &document_;
    }
    void TearDown() override
    {
        g_front_document = nullptr;
        if (document_.window)
            OktDisposeWindow(document_.window);
        document_.window = nullptr;
        OktHeadlessResetWindows();
        OktHeadlessResetEvents();
        OktSetPort(nullptr);
        OktSetBackend(nullptr);
    }

    // A scroll state of the test's own (the view's recomputation sets its
    // own after every scroll).
    void set_scroll_state()
    {
        document_.view_scroll_origin[0] = 10;
        document_.view_scroll_origin[1] = 5;
        document_.view_scroll_end[0] = 170;
        document_.view_scroll_end[1] = 205;
        document_.view_scroll_extent[0] = 300;
        document_.view_scroll_extent[1] = 460;
    }

    // Opens the document's window with a red square at (50..60, 50..60)
    // local, everything drawn (nothing pending).
    void open_window()
    {
        const uint8_t title[] = {3, 'd', 'o', 'c'};
        document_.window =
            OktNewCWindow(nullptr, &kContentGlobal, title, true, kOktDocumentProc, kOktInFront, true, 0);
        ASSERT_NE(document_.window, nullptr);
        OktSetPort(document_.window);
        OktEraseRect(&document_.window->portRect);
        const OktRGBColor red{0xFFFF, 0, 0};
        OktRGBForeColor(&red);
        const OktRect square{50, 50, 60, 60};
        OktPaintRect(&square);
        OktValidRect(&document_.window->portRect);
    }
    uint32_t pixel_at(int16_t h, int16_t v) const
    {
        return OktHeadlessWindowPixels(document_.window).at(h, v) & 0xFFFFFF;
    }

    DocumentRecord document_;
};

TEST_F(GrabberViewTest, ScrollIsClampedOnEachAxisAlone)
{
    const FixedPoint before = document_.picture_origin;
    // Left past the edge stops at position 0; down is not limited.
    scroll_view_by(nullptr, &document_, -20, 20);
    EXPECT_EQ(document_.picture_origin.x, before.x - 5 * 65536);
    EXPECT_EQ(document_.picture_origin.y, before.y + 20 * 65536);

    // Down past the far edge stops at the limit (300 - 170 = 130); across is free.
    document_.picture_origin = before;
    set_scroll_state();
    scroll_view_by(nullptr, &document_, 30, 1000);
    EXPECT_EQ(document_.picture_origin.x, before.x + 30 * 65536);
    EXPECT_EQ(document_.picture_origin.y, before.y + 130 * 65536);
}

TEST_F(GrabberViewTest, ScrollAtTheEdgeDoesNothing)
{
    document_.view_scroll_origin[1] = 0;
    const FixedPoint before = document_.picture_origin;
    open_window();
    scroll_view_by(document_.window, &document_, -8, 0);
    EXPECT_EQ(document_.picture_origin, before);
    EXPECT_TRUE(OktEmptyRgn(document_.window->updateRgn));
}

TEST_F(GrabberViewTest, ScrollAtHalfTurnMovesThePictureTheOtherWay)
{
    document_.rotation[0] = document_.rotation[3] = -0x10000;
    recompute_view(&document_, 0);
    const FixedPoint before = document_.picture_origin;
    scroll_view_by(nullptr, &document_, 7, -4);
    EXPECT_EQ(document_.picture_origin.x, before.x - 7 * 65536);
    EXPECT_EQ(document_.picture_origin.y, before.y + 4 * 65536);
}

TEST_F(GrabberViewTest, SmallScrollMovesPixelsAndLeavesTheStripToRedraw)
{
    open_window();
    scroll_view_by(document_.window, &document_, 5, 3);
    // The picture follows the hand: the square moved up and left.
    EXPECT_EQ(pixel_at(45, 47), 0xFF0000u);
    EXPECT_EQ(pixel_at(54, 56), 0xFF0000u);
    EXPECT_NE(pixel_at(55, 57), 0xFF0000u);
    const OktRegion* pending = document_.window->updateRgn;
    EXPECT_TRUE(OktPtInRgn(OktPoint{100, 197}, pending)); // right strip
    EXPECT_TRUE(OktPtInRgn(OktPoint{158, 100}, pending)); // bottom strip
    EXPECT_FALSE(OktPtInRgn(OktPoint{100, 100}, pending));
}

// A current floater (which may draw beyond the picture) makes the scroll
// move the whole content, outside the picture's own area too.
TEST_F(GrabberViewTest, ACurrentFloaterMovesTheWholeContent)
{
    FloaterRecord floater;
    open_window();
    document_.visible_rect = {0, 0, 40, 40}; // the picture covers the top-left corner only
    document_.current_floater = &floater;
    scroll_view_by(document_.window, &document_, 5, 3);
    EXPECT_EQ(pixel_at(45, 47), 0xFF0000u);
    EXPECT_NE(pixel_at(59, 59), 0xFF0000u);
    document_.current_floater = nullptr;
}

TEST_F(GrabberViewTest, PendingUpdateMovesWithThePicture)
{
    open_window();
    const OktRect stale{20, 30, 30, 40};
    OktInvalRect(&stale);
    scroll_view_by(document_.window, &document_, 4, 2);
    EXPECT_TRUE(OktPtInRgn(OktPoint{18, 26}, document_.window->updateRgn));
    EXPECT_FALSE(OktPtInRgn(OktPoint{29, 39}, document_.window->updateRgn));
}

TEST_F(GrabberViewTest, LargeScrollRedrawsTheWholeContent)
{
    open_window();
    scroll_view_by(document_.window, &document_, 200, 0);
    EXPECT_EQ(document_.window->updateRgn->bounds, document_.window_rect);
}

TEST_F(GrabberViewTest, DragFollowsThePointerAndAStillClickCentres)
{
    open_window();
    OktEventRecord down{};
    down.what = kOktMouseDown;
    down.where = {80, 100}; // local, as the window's click hands it on
    down.when = OktTickCount();
    grabber_begin(down);
    ASSERT_TRUE(grabber_active());

    const FixedPoint before = document_.picture_origin;
    ASSERT_TRUE(OktHeadlessPostMove(kContentGlobal.left + 90, kContentGlobal.top + 84));
    OktButton(); // the layer takes the posted move
    grabber_track();
    // Ten pixels left and four down: the view moves right and up.
    EXPECT_EQ(document_.picture_origin.x, before.x + 10 * 65536);
    EXPECT_EQ(document_.picture_origin.y, before.y - 4 * 65536);
    EXPECT_FALSE(grabber_end());
    EXPECT_FALSE(grabber_active());

    grabber_begin(down);
    EXPECT_TRUE(grabber_end());
    // The picture centre is now what the window centre shows.
    EXPECT_EQ(document_.picture_origin.x, 200 * 65536);
    EXPECT_EQ(document_.picture_origin.y, 150 * 65536);
}

} // namespace
} // namespace grabber_test
