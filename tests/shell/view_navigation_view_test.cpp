// The view state: scroll extents, margins and unit, the scroll position, the
// visible rectangle, and the scroll bars' arrow steps.
#include "shell/view_navigation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "platform/okt_controls.h"
#include "tests/shell/view_navigation_fixture.h"

namespace view_navigation_view_test {
namespace {

struct ExtentCase {
    const char* name;
    int16_t height, width;
    OktFixed zoom;
    bool quarter_turn;
    int32_t extent_v, extent_h;
    int16_t unit;
};

class ScrollExtents : public NavigationTest, public testing::WithParamInterface<ExtentCase> {};

// Content 400 x 500: margins 320 (v) and 400 (h), each 4/5 of the content.
TEST_P(ScrollExtents, AreThePictureBoundsPlusTwoMargins)
{
    const ExtentCase& c = GetParam();
    DocumentRecord* doc = open_document(c.height, c.width, 400, 500, false);
    ASSERT_NE(doc, nullptr);
    if (c.quarter_turn)
        store_view_rotation(doc, OktFixed(std::lround(std::numbers::pi / 2 * 65536)));
    set_zoom(c.zoom);
    EXPECT_EQ(doc->view_scroll_margin[0], 320);
    EXPECT_EQ(doc->view_scroll_margin[1], 400);
    EXPECT_EQ(doc->view_scroll_extent[0], c.extent_v);
    EXPECT_EQ(doc->view_scroll_extent[1], c.extent_h);
    EXPECT_EQ(doc->view_scroll_unit, c.unit);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScrollExtents,
    testing::Values(ExtentCase{"Actual", 200, 300, 0x10000, false, 640 + 200, 800 + 300, 1},
                    ExtentCase{"Double", 200, 300, 0x20000, false, 640 + 400, 800 + 600, 1},
                    ExtentCase{"QuarterTurnSwapsTheAxes", 200, 300, 0x10000, true, 640 + 300, 800 + 200, 1},
                    // 4000 x 16 = 64000 pixels: the unit grows so that the bar fits 16 bits.
                    ExtentCase{"Huge", 100, 4000, 0x100000, false, 640 + 1600, 800 + 64000, 2}),
    [](const testing::TestParamInfo<ExtentCase>& case_info) { return std::string(case_info.param.name); });

TEST_F(NavigationTest, ACentredViewScrollsToTheMiddleOfItsExtent)
{
    DocumentRecord* doc = open_document(200, 300, 400, 500, false);
    ASSERT_NE(doc, nullptr);
    // Extent 840 x 1100: the picture centre at (420, 550), less half the content.
    EXPECT_EQ(doc->view_scroll_origin[0], 420 - 200);
    EXPECT_EQ(doc->view_scroll_origin[1], 550 - 250);
    EXPECT_EQ(doc->view_scroll_end[0], 420 + 200);
    EXPECT_EQ(doc->view_scroll_end[1], 550 + 250);
    EXPECT_EQ(doc->visible_rect, (OktRect{100, 100, 300, 400}));
}

TEST_F(NavigationTest, TheWindowsOwnViewSizeNeitherChangesNorMovesTheView)
{
    DocumentRecord* doc = open_document(200, 300, 400, 500, false);
    ASSERT_NE(doc, nullptr);
    for (int32_t size : {0, 400, 12345}) {
        doc->view_height = size;
        doc->view_width = size + 1;
        recompute_view(doc, 0);
        EXPECT_EQ(doc->view_height, size);
        EXPECT_EQ(doc->view_width, size + 1);
        EXPECT_EQ(doc->view_scroll_origin[0], 220);
        EXPECT_EQ(doc->view_scroll_origin[1], 300);
        EXPECT_EQ(doc->visible_rect, (OktRect{100, 100, 300, 400}));
    }
}

TEST_F(NavigationTest, TheScrollPositionStaysInsideTheExtent)
{
    DocumentRecord* doc = open_document(200, 300, 400, 500, false);
    ASSERT_NE(doc, nullptr);
    // The picture's bottom-right corner at the window centre: past the extent's end.
    doc->picture_origin = {3000 * 65536, 2000 * 65536};
    recompute_view(doc, 0);
    EXPECT_EQ(doc->view_scroll_end[0], doc->view_scroll_extent[0]);
    EXPECT_EQ(doc->view_scroll_origin[0], doc->view_scroll_extent[0] - 400);
    EXPECT_EQ(doc->view_scroll_end[1], doc->view_scroll_extent[1]);
    doc->picture_origin = {-3000 * 65536, -2000 * 65536};
    recompute_view(doc, 0);
    EXPECT_EQ(doc->view_scroll_origin[0], 0);
    EXPECT_EQ(doc->view_scroll_origin[1], 0);
    EXPECT_EQ(doc->view_scroll_end[1], 500);
}

// An 8 x 8 picture at 90 %: its far edge maps 3.6 pixels beyond the centre,
// which the bounds round to 4, but the last row and column start at 2.7: the
// window pixel at 203 would show a sliver beyond the picture.
TEST_F(NavigationTest, BelowActualSizeTheLastRowAndColumnEndTheVisibleRectangle)
{
    DocumentRecord* doc = open_document(8, 8, 400, 400, false);
    ASSERT_NE(doc, nullptr);
    set_zoom(58982); // 0.9
    EXPECT_EQ(doc->visible_rect, (OktRect{196, 196, 203, 203}));
    // At 200 % nothing is pulled in: 16 whole pixels.
    set_zoom(0x20000);
    EXPECT_EQ(doc->visible_rect, (OktRect{192, 192, 208, 208}));
    // Nor on a rotated view (a turn too small to move a matrix entry).
    doc->rotation_angle = 1;
    set_zoom(58982);
    EXPECT_EQ(doc->visible_rect, (OktRect{196, 196, 204, 204}));
}

TEST_F(NavigationTest, TheVisibleRectangleIsClippedToTheContent)
{
    DocumentRecord* doc = open_document(1000, 1000, 300, 200, false);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->visible_rect, (OktRect{0, 0, 300, 200}));
}

class ScrollBarTest : public NavigationTest {
  protected:
    void SetUp() override
    {
        NavigationTest::SetUp();
        doc_ = open_document(200, 300, 400, 500, true);
        ASSERT_NE(doc_, nullptr);
        const OktRect bar{0, 500, 400, 515};
        vertical_ = OktNewControl(doc_->window, &bar, nullptr, true, int16_t(doc_->view_scroll_origin[0]), 0,
                                  int16_t(doc_->view_scroll_extent[0] - 400), kOktScrollBarProc,
                                  kVerticalScrollBarRef);
        ASSERT_NE(vertical_, nullptr);
    }

    DocumentRecord* doc_ = nullptr;
    OktControl* vertical_ = nullptr;
};

TEST_F(ScrollBarTest, AnArrowStepMovesTheBarEightUnitsAndTheViewEightPixels)
{
    const int16_t value = OktGetControlValue(vertical_);
    const int32_t origin = doc_->view_scroll_origin[0];
    scroll_bar_action_state = {kOktInDownButton, kScrollArrowStep, value};
    scroll_bar_action(vertical_, kOktInDownButton);
    EXPECT_EQ(OktGetControlValue(vertical_), value + 8);
    EXPECT_EQ(doc_->view_scroll_origin[0], origin + 8);
    EXPECT_EQ(scroll_bar_action_state.previous, value + 8);
    // Another part than the one tracked changes nothing.
    scroll_bar_action(vertical_, kOktInUpButton);
    EXPECT_EQ(OktGetControlValue(vertical_), value + 8);
}

TEST_F(ScrollBarTest, StepsStopAtTheBarsEnds)
{
    OktSetControlValue(vertical_, 3);
    scroll_bar_action_state = {kOktInUpButton, -kScrollArrowStep, 3};
    scroll_bar_action(vertical_, kOktInUpButton);
    EXPECT_EQ(OktGetControlValue(vertical_), 0);
    EXPECT_EQ(scroll_bar_action_state.previous, 0);
    // At the end the value does not change and nothing scrolls.
    const int32_t origin = doc_->view_scroll_origin[0];
    scroll_bar_action(vertical_, kOktInUpButton);
    EXPECT_EQ(doc_->view_scroll_origin[0], origin);
}

TEST_F(ScrollBarTest, AClickOnTheUpArrowScrollsUpByEightPixels)
{
    const int32_t origin = doc_->view_scroll_origin[0];
    const OktPoint arrow{3, 507};
    const OktEventRecord down = press(arrow);
    window_test::Script script({[arrow] { post_release(arrow); }});
    OktSetPort(doc_->window);
    track_scroll_bar(vertical_, OktTestControl(vertical_, arrow), down.where);
    EXPECT_EQ(doc_->view_scroll_origin[0], origin - 8);
    EXPECT_EQ(OktGetControlValue(vertical_), origin - 8);
}

} // namespace
} // namespace view_navigation_view_test
