// The rotate tool driven by the mouse, the rotation setter and state 85.
#include "shell/view_navigation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "platform/okt_input.h"
#include "tests/shell/view_navigation_fixture.h"

namespace view_navigation_rotate_test {
namespace {

using window_test::Script;

constexpr double kPi = std::numbers::pi;

OktFixed fixed_radians(double angle)
{
    return OktFixed(std::lround(angle * 65536.0));
}

// A 200 x 200 picture centred in a 400 x 400 view: its centre is at (200, 200).
class RotateTool : public NavigationTest {
  protected:
    void SetUp() override
    {
        NavigationTest::SetUp();
        ASSERT_NE(open_document(200, 200, 400, 400, true), nullptr);
    }
    void track(OktPoint at, std::vector<std::function<void()>> steps)
    {
        const OktEventRecord down = press(at);
        Script script(std::move(steps));
        rotate_tool_track(&down);
        take_input();
    }
    static constexpr OktPoint kRight{200, 300}; // angle 0 about the centre
    static constexpr OktPoint kBelow{300, 200}; // a quarter turn on
    static constexpr OktPoint kLeft{200, 100};  // half a turn on
};

TEST_F(RotateTool, TheViewTurnsByTheAngleMovedSinceThePressAndDoesNotSpin)
{
    OktFixed first = 0, second = 0;
    track(kRight, {[] { post_move(kBelow); },
                   [&] {
                       first = document_->rotation_angle;
                       post_move(kLeft);
                   },
                   [&] {
                       second = document_->rotation_angle;
                       post_move(kBelow);
                   },
                   [] { post_release(kBelow); }});
    // Moving a quarter turn on turns the view a quarter turn back: 3 pi / 2.
    EXPECT_EQ(first, fixed_radians(3 * kPi / 2));
    EXPECT_EQ(second, fixed_radians(kPi));
    // Back at the same place, the same rotation: not turned again by the whole angle.
    EXPECT_EQ(document_->rotation_angle, first);
    EXPECT_EQ(document_->rotation[0], 0);
    EXPECT_EQ(document_->rotation[1], -65536);
    EXPECT_EQ(document_->rotation[2], 65536);
    EXPECT_EQ(document_->rotation[3], 0);
    EXPECT_EQ(rotation_state_value, first);
}

TEST_F(RotateTool, ShiftSnapsToQuarterTurns)
{
    struct Case {
        const char* name;
        OktPoint to; // the mouse, about the centre (200, 200)
        double rotation;
    };
    // Turning by a moves the view to -a: 30 degrees gives 330, which snaps to 0.
    for (const Case& c :
         {Case{"ThirtyDegrees", {258, 300}, 0.0}, Case{"HundredDegrees", {298, 183}, 3 * kPi / 2},
          Case{"HundredSeventy", {217, 102}, kPi}, Case{"MinusEighty", {102, 217}, kPi / 2}}) {
        SCOPED_TRACE(c.name);
        store_view_rotation(document_, 0);
        recompute_view(document_, 0);
        OktHeadlessPostKey(kOktKeyShift, 0, kOktShiftKey, true);
        const OktPoint to = c.to;
        track(kRight, {[to] { post_move(to); }, [to] { post_release(to); }});
        OktHeadlessPostKey(kOktKeyShift, 0, 0, false);
        take_input();
        EXPECT_EQ(document_->rotation_angle, fixed_radians(c.rotation));
    }
}

TEST_F(RotateTool, AQuickClickOnARotatedViewResetsIt)
{
    set_view_rotation(kPi / 2);
    ASSERT_EQ(document_->rotation_angle, fixed_radians(kPi / 2));
    track(kRight, {[] { post_release(kRight); }});
    EXPECT_EQ(document_->rotation_angle, 0);
    EXPECT_EQ(document_->rotation[0], 0x10000);
    EXPECT_EQ(document_->rotation[1], 0);
    EXPECT_EQ(document_->rotation[3], 0x10000);
    EXPECT_EQ(rotation_state_value, 0);
}

TEST_F(NavigationTest, TheRotationStateWrapsIntoOneTurnAndDrivesTheView)
{
    ASSERT_NE(open_document(100, 100, 400, 400, false), nullptr);
    set_view_rotation(-kPi / 2);
    EXPECT_EQ(document_->rotation_angle, fixed_radians(-kPi / 2));
    EXPECT_EQ(rotation_state_value, fixed_radians(3 * kPi / 2));
    StateValueBinding binding;
    bind_rotation_state(&binding);
    ASSERT_EQ(binding.value, &rotation_state_value);
    *binding.value = fixed_radians(kPi);
    binding.changed();
    EXPECT_EQ(document_->rotation_angle, fixed_radians(kPi));
    EXPECT_EQ(document_->rotation[0], -65536);
    g_front_document = nullptr;
    update_rotation_display(false);
    EXPECT_EQ(rotation_state_value, 0);
    set_view_rotation(1.0); // no front document: nothing
    g_front_document = document_;
    EXPECT_EQ(document_->rotation_angle, fixed_radians(kPi));
}

} // namespace
} // namespace view_navigation_rotate_test
