// The navigator's preview sampling, the chrome's clicks and the resources
// the navigation shows.
#include "shell/view_navigation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "platform/okt_text.h"
#include "raster/pixmap.h"
#include "raster/tile_rows.h"
#include "shell/grid.h"
#include "shell/mask_mode.h"
#include "shell/menu_state.h"
#include "tests/shell/view_navigation_fixture.h"
#include "tests/support/not_available_notes.h"

namespace view_navigation_navigator_test {
namespace {

// Every picture pixel tells its place: red the row, green the column.
uint32_t marker(int16_t y, int16_t x)
{
    return 0xFF000000u | uint32_t(y) << 16 | uint32_t(x) << 8;
}

class Preview : public NavigationTest {
  protected:
    void fill_markers()
    {
        std::vector<uint32_t> row(size_t(document_->width));
        for (int16_t y = 0; y < document_->height; ++y) {
            for (int16_t x = 0; x < document_->width; ++x)
                row[size_t(x)] = marker(y, x);
            ASSERT_TRUE(tile_grid_put_row(&document_->color_plane, y, 0, document_->width, row.data()));
        }
    }
    static uint32_t at(OktHandle map, int16_t width, int16_t i, int16_t j)
    {
        const auto* pixels = reinterpret_cast<const uint32_t*>(*map + sizeof(PixelMapHeader));
        return pixels[size_t(i) * size_t(width) + size_t(j)] & 0xFFFFFF;
    }
};

struct BudgetCase {
    const char* name;
    int16_t height, width;
    int32_t budget;
    int16_t preview_height, preview_width;
    double scale; // picture pixels per preview pixel
};

class PreviewBudget : public Preview, public testing::WithParamInterface<BudgetCase> {};

TEST_P(PreviewBudget, SizeAndNearestSamples)
{
    const BudgetCase& c = GetParam();
    ASSERT_NE(open_document(c.height, c.width, 400, 400, false), nullptr);
    fill_markers();
    int16_t height = 0, width = 0;
    double scale = 0.0;
    OktHandle map = preview_scale_for_budget(document_, &height, &width, &scale, c.budget);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(height, c.preview_height);
    EXPECT_EQ(width, c.preview_width);
    EXPECT_DOUBLE_EQ(scale, c.scale);
    // Row i samples picture row round(i x scale), column j column round(j x scale),
    // both held to the last ones.
    for (int16_t i = 0; i < height; ++i) {
        for (int16_t j = 0; j < width; ++j) {
            const auto y = int16_t(std::min<long>(std::lround(i * c.scale), c.height - 1));
            const auto x = int16_t(std::min<long>(std::lround(j * c.scale), c.width - 1));
            ASSERT_EQ(at(map, width, i, j), marker(y, x) & 0xFFFFFF) << i << ", " << j;
        }
    }
    OktDisposeHandle(map);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PreviewBudget,
    testing::Values(
        // sqrt(20000 / (100 x 200 x 4)) = 0.5: every second pixel.
        BudgetCase{"Half", 100, 200, 20000, 50, 100, 2.0},
        // sqrt(5000 / 80000) = 0.25.
        BudgetCase{"Quarter", 100, 200, 5000, 25, 50, 4.0},
        // No budget: the picture itself.
        BudgetCase{"NoBudget", 30, 20, 0, 30, 20, 1.0},
        // A budget above the picture enlarges it: 2 x 2 at 2.5 gives 5 x 5, and
        // the last preview row (4 / 2.5 = 1.6) rounds past the picture and is held to its last row.
        BudgetCase{"Enlarged", 2, 2, 100, 5, 5, 0.4}),
    [](const testing::TestParamInfo<BudgetCase>& case_info) { return std::string(case_info.param.name); });

TEST_F(Preview, NoMemoryForThePreviewIsNull)
{
    ASSERT_NE(open_document(100, 200, 400, 400, false), nullptr);
    OktSetMemoryBudget(1);
    int16_t height = 0, width = 0;
    double scale = 0.0;
    EXPECT_EQ(preview_scale_for_budget(document_, &height, &width, &scale, kNavigatorPreviewBudget), nullptr);
    OktSetMemoryBudget(0);
}

TEST_F(NavigationTest, AChromeClickOnTheZoomFieldOpensItAndTheContentIsNotChrome)
{
    ASSERT_NE(open_document(100, 100, 300, 400, true), nullptr);
    OktRect field;
    zoom_field_rect(&field);
    OktEventRecord click = press({int16_t(field.top + 5), int16_t(field.left + 5)});
    OktHeadlessResetEvents();
    EXPECT_TRUE(document_chrome_click(&click));
    EXPECT_NE(document_->zoom_field, nullptr);
    click = press({100, 100});
    OktHeadlessResetEvents();
    EXPECT_FALSE(document_chrome_click(&click));
}

TEST_F(NavigationTest, TheNavigatorCentresItsFrameOnAClickAndClosesOnAClickOutside)
{
    ASSERT_NE(open_document(400, 400, 300, 400, true), nullptr);
    const FixedPoint origin = document_->picture_origin;
    OktWindowRecord* popup = nullptr;
    // The navigator's button is the second at the bottom left.
    const OktEventRecord click = press({290, 20});
    OktHeadlessResetEvents();
    window_test::Script script({[&] {
                                    popup = OktFrontWindow();
                                    // Near the preview's top-left, above the frame.
                                    OktHeadlessPostMouse(int16_t(popup->contentRect.left + 10),
                                                         int16_t(popup->contentRect.top + 10), 1, true);
                                },
                                [&] {
                                    EXPECT_TRUE(menus_disabled_for_modal());
                                    OktHeadlessPostMouse(int16_t(popup->contentRect.left + 10),
                                                         int16_t(popup->contentRect.top + 10), 1, false);
                                },
                                [] { OktHeadlessPostMouse(2, 2, 1, true); }});
    EXPECT_TRUE(document_chrome_click(&click));
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(popup, document_->window) << "the preview pops up in a window of its own";
    EXPECT_EQ(OktFrontWindow(), document_->window) << "and goes with the click outside";
    EXPECT_FALSE(menus_disabled_for_modal());
    // The frame (picture rows 50 to 350) moved up as far as the preview lets
    // it: the view's centre moved up, not sideways.
    EXPECT_EQ(document_->picture_origin.x, origin.x);
    EXPECT_LT(document_->picture_origin.y, origin.y);
}

// The chrome's buttons for features not built yet say so when clicked (a
// 400 x 300 port: the right column's 14-pixel buttons 15 apart from the
// top, the bottom row's 16-pixel buttons 17 apart from the left).
struct NotBuiltButton {
    const char* name;
    OktPoint local;
    const char* note;
};

const NotBuiltButton kNotBuiltButtons[] = {
    {"TracingPaper", {7, 392}, "Tracing paper is not available in this version."},
    {"OutputPreview", {37, 392}, "The output preview is not available in this version."},
};

class NotBuiltChrome : public NavigationTest, public testing::WithParamInterface<NotBuiltButton> {};

TEST_P(NotBuiltChrome, ButtonsTellTheUser)
{
    ASSERT_NE(open_document(100, 100, 300, 400, true), nullptr);
    NotAvailableNotes notes;
    OktEventRecord click = press(GetParam().local);
    take_input();
    EXPECT_TRUE(document_chrome_click(&click));
    EXPECT_EQ(NotAvailableNotes::texts(), std::vector<std::string>{GetParam().note});
    EXPECT_EQ(document_->impasto_shown, 0);
}

INSTANTIATE_TEST_SUITE_P(Buttons, NotBuiltChrome, testing::ValuesIn(kNotBuiltButtons),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// The first button at the bottom left pops up the three mask modes over
// it; the cell the button is released on becomes the mode.
TEST_F(NavigationTest, TheMaskButtonPopsUpTheModesAndTheReleaseChooses)
{
    ASSERT_NE(open_document(100, 100, 300, 400, true), nullptr);
    NotAvailableNotes notes;
    OktWindowRecord* popup = nullptr;
    OktRect popup_rect{};
    // The button stays down from the press while the pop-up tracks it.
    const OktEventRecord click = press({292, 8});
    window_test::Script script({[&] {
        popup = OktFrontWindow();
        popup_rect = popup->contentRect;
        // The third cell: inside the selection.
        OktHeadlessPostMouse(int16_t(popup_rect.left + 130), int16_t(popup_rect.top + 20), 1, false);
    }});
    OktEventRecord event = click;
    EXPECT_TRUE(document_chrome_click(&event));
    ASSERT_NE(popup, nullptr);
    EXPECT_NE(popup, document_->window) << "the modes pop up in a window of their own";
    EXPECT_EQ(popup_rect.right - popup_rect.left, kMaskModePopupWidth);
    EXPECT_EQ(popup_rect.bottom - popup_rect.top, kMaskModePopupHeight);
    EXPECT_EQ(OktFrontWindow(), document_->window) << "the pop-up goes with the release";
    EXPECT_EQ(document_->draw_limit_on, 1);
    EXPECT_EQ(document_->draw_limit_outside, 1);
    EXPECT_TRUE(NotAvailableNotes::texts().empty());
}

// The impasto button gives the document impasto and shows its relief, then hides it.
TEST_F(NavigationTest, ImpastoButtonTogglesTheRelief)
{
    ASSERT_NE(open_document(100, 100, 300, 400, true), nullptr);
    NotAvailableNotes notes;
    for (uint8_t shown : {1, 0}) {
        OktEventRecord click = press(OktPoint{52, 392});
        post_release(OktPoint{52, 392});
        EXPECT_TRUE(document_chrome_click(&click));
        take_input();
        EXPECT_EQ(document_->impasto_shown, shown);
        EXPECT_NE(document_->impasto_settings, nullptr);
        EXPECT_TRUE(document_->third_plane.valid);
    }
    EXPECT_TRUE(NotAvailableNotes::texts().empty());
}

// The grid button shows the grid and hides it again, as Show Grid does.
TEST_F(NavigationTest, GridButtonTogglesTheGrid)
{
    ASSERT_NE(open_document(100, 100, 300, 400, true), nullptr);
    reset_grid_settings();
    NotAvailableNotes notes;
    for (uint8_t shown : {1, 0}) {
        OktEventRecord click = press(OktPoint{22, 392});
        post_release(OktPoint{22, 392});
        EXPECT_TRUE(document_chrome_click(&click));
        take_input();
        EXPECT_EQ(grid_shown, shown);
    }
    EXPECT_TRUE(NotAvailableNotes::texts().empty());
}

TEST(NavigationResources, TheMessagesShownExist)
{
    const int16_t ref = OktOpenResFile(LUMARTI_RUNTIME_DIR "/LumartiIntl.rsr", kOktResReadOnly);
    ASSERT_GT(ref, 0);
    // 11: no memory for the navigator's preview; 521: painting is not allowed.
    for (int16_t index : {11, 521}) {
        uint8_t text[256] = {};
        OktGetIndString(text, 1, index);
        EXPECT_GT(text[0], 0) << index;
    }
    OktCloseResFile(ref);
}

} // namespace
} // namespace view_navigation_navigator_test
