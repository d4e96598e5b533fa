#include "shell/screen_constrain.h"

#include <gtest/gtest.h>

#include "tests/platform/window_test_support.h"

namespace screen_constrain_test {
namespace {

using window_test::region;

struct ConstrainCase {
    const char* name;
    OktRect rect, expected;
};

// The desktop below a 20-pixel menu bar on a 640 x 400 screen, and a second
// screen of 360 x 300 to its right.
const OktRegion& two_screens()
{
    static const OktRegion desktop = region({OktRect{20, 0, 400, 640}, OktRect{0, 640, 300, 1000}});
    return desktop;
}

TEST(ConstrainRectToRegion, MovesWhatHangsOffAnEdgeBackByTheHiddenBand)
{
    const ConstrainCase cases[] = {
        {"inside", {100, 100, 200, 200}, {100, 100, 200, 200}},
        {"off the bottom by 40", {300, 100, 440, 200}, {260, 100, 400, 200}},
        {"under the menu bar", {10, 100, 110, 200}, {20, 100, 120, 200}},
        {"off the left by 25", {100, -25, 200, 75}, {100, 0, 200, 100}},
        {"off the second screen's right by 30", {50, 930, 150, 1030}, {50, 900, 150, 1000}},
        {"off the second screen's bottom by 50", {250, 700, 350, 800}, {200, 700, 300, 800}},
        // Hidden on two sides at once: the hidden part's bounds are the whole
        // rectangle, so it goes onto the desktop's bounding box instead (the
        // bottom may reach the menu-bar height below it).
        {"below everything", {500, 100, 600, 200}, {320, 100, 420, 200}},
        {"beyond the right edge", {100, 1100, 200, 1200}, {100, 900, 200, 1000}},
    };
    for (const ConstrainCase& c : cases) {
        OktRect r = c.rect;
        constrain_rect_to_region(&r, &two_screens(), 20);
        EXPECT_EQ(r, c.expected) << c.name;
    }
}

class ConstrainRectToScreens : public window_test::WindowTest {};

TEST_F(ConstrainRectToScreens, UsesTheDesktopOfTheScreen)
{
    const int16_t bottom = window_test::kScreen.v;
    OktRect r{int16_t(bottom - 60), 100, int16_t(bottom + 40), 300};
    constrain_rect_to_screens(&r);
    EXPECT_EQ(r, (OktRect{int16_t(bottom - 100), 100, bottom, 300}));
}

} // namespace
} // namespace screen_constrain_test
