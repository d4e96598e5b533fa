// The brush's context menu: its size items change the current variant's
// radius by the preferences' step, held within 1 and 750, and record the
// new size as parameter 105.
#include <algorithm>

#include "palettes/context_menu.h"
#include "platform/okt_events.h"
#include "shell/general_prefs.h"
#include "tests/brush/controls_fixture.h"

namespace {

using namespace controls_test;

// The step lives in the shared general preferences, which every case below writes, so it is saved
// before a test and put back after it; otherwise the last step written would carry into later
// tests.
class BrushContextMenu : public ControlsTest {
  protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        saved_step_ = general_prefs().brush_size_step;
    }
    void TearDown() override
    {
        general_prefs().brush_size_step = saved_step_;
        ControlsTest::TearDown();
    }
    float saved_step_ = 1.0f;
};

TEST_F(BrushContextMenu, SizeItemsStepTheRadiusAndRecordIt)
{
    struct Case {
        float radius, step;
        int16_t item;
        float radius_after;
    };
    // Item 1 adds the step and item 2 takes it away. From 4 with a step of 3 the result is 1,
    // exactly the lower limit, while 749.75 plus 1 would be 750.75 and is held at 750.
    const Case cases[] = {
        {750, 1, 1, 750},     {1, 1, 2, 1},
        {10, 2.5f, 1, 12.5f}, {10, 0, 2, 9}, // a step of 0 counts as 1
        {4, 3, 2, 1},         {749.75f, 1, 1, 750},
    };
    OktEventRecord event{};
    for (const Case& c : cases) {
        current_variant.radius = c.radius;
        general_prefs().brush_size_step = c.step;
        // Two cases end at 750, so a token left from an earlier pass could satisfy the search
        // below.
        sink_.got.clear();
        make_tool_context_menu(1)->Execute(&event, c.item);
        EXPECT_FLOAT_EQ(current_variant.radius, c.radius_after) << c.radius << " item " << c.item;
        const std::vector<Recorded> tokens = recorded();
        // The size is recorded in 16.16 fixed point, the added half rounding it: 12.5 becomes
        // 819200.
        const Recorded size = param32(105, int32_t(c.radius_after * 65536.0f + 0.5f));
        EXPECT_NE(std::find(tokens.begin(), tokens.end(), size), tokens.end())
            << c.radius << " item " << c.item << ": the size is not recorded";
    }
}

TEST_F(BrushContextMenu, SeparatorsDoNothing)
{
    current_variant.radius = 20;
    OktEventRecord event{};
    for (int16_t item : {3, 7}) {
        make_tool_context_menu(1)->Execute(&event, item);
        EXPECT_EQ(current_variant.radius, 20) << item;
    }
    // Nothing clears the record inside the loop, so this one check covers both items.
    EXPECT_TRUE(recorded().empty());
}

} // namespace
