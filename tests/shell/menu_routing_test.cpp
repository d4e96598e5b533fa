// The menu router: the zoom steps of menu 133 with their limits, and the
// menu bar redrawn after a pick.
#include "shell/menu_routing.h"

#include <gtest/gtest.h>

#include <string>

#include "script/menu_services.h"
#include "shell/view_scale.h"
#include "tests/shell/front_view_fixture.h"

namespace menu_routing_test {
namespace {

using front_view_test::FrontViewTest;

struct StepCase {
    const char* name;
    OktFixed (*step)(OktFixed);
    OktFixed from, to;
};

class ZoomStep : public testing::TestWithParam<StepCase> {};

TEST_P(ZoomStep, StaysWithinTheLimits)
{
    EXPECT_EQ(GetParam().step(GetParam().from), GetParam().to);
}

INSTANTIATE_TEST_SUITE_P(Steps, ZoomStep,
                         testing::Values(StepCase{"InFrom14", menu_zoom_in_scale, 14 << 16, 1019448}, // 15.56
                                         StepCase{"InFrom15", menu_zoom_in_scale, 15 << 16, 16 << 16},
                                         StepCase{"InAt16", menu_zoom_in_scale, 16 << 16, 16 << 16},
                                         StepCase{"InJustBelow16", menu_zoom_in_scale, 0xFFFFF, 16 << 16},
                                         StepCase{"OutFromHalf", menu_zoom_out_scale, 0x8000, 29491},
                                         // 0.0105 gives the minimum 0.01, not 0.00945.
                                         StepCase{"OutFrom0_0105", menu_zoom_out_scale, 688, 655},
                                         StepCase{"OutAtTheMinimum", menu_zoom_out_scale, 655, 655}),
                         [](const testing::TestParamInfo<StepCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

constexpr uint32_t menu_key(int16_t menu, int16_t item)
{
    return (uint32_t(uint16_t(menu)) << 16) | uint16_t(item);
}

// The picks of menu 133 zoom the front document through its slider.
TEST_F(FrontViewTest, ScriptsMenuZoomsTheFrontDocument)
{
    DocumentRecord* document = make_document(100, 100, "Doc");
    g_front_document = document;
    document->zoom = 14 << 16;
    menu_command_router(menu_key(kScriptsZoomMenuId, 2), 0, nullptr);
    EXPECT_EQ(document->zoom_slider_value, 78111);
    EXPECT_EQ(document->zoom, 1019434); // 15.56 as the slider shows it

    document->zoom = 688;
    menu_command_router(menu_key(kScriptsZoomMenuId, 4), 0, nullptr);
    EXPECT_EQ(document->zoom, 655);
    EXPECT_EQ(document->zoom_slider_value, kZoomSliderMinimum);

    // At 16.0 a zoom-in does nothing at all: the slider is not touched.
    document->zoom = 16 << 16;
    document->zoom_slider_value = 12345;
    menu_command_router(menu_key(kScriptsZoomMenuId, 3), 0, nullptr);
    EXPECT_EQ(document->zoom, 16 << 16);
    EXPECT_EQ(document->zoom_slider_value, 12345);
}

TEST_F(FrontViewTest, RouterRedrawsADirtyMenuBar)
{
    menu_bar_dirty = true;
    menu_command_router(menu_key(kScriptsZoomMenuId, 4), 0, nullptr); // no front document
    EXPECT_FALSE(menu_bar_dirty);
}

} // namespace
} // namespace menu_routing_test
