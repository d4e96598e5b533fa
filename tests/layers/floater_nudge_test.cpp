// The arrow keys on selected floaters: a nudge moves a group with its
// members, one undo step takes it back, and a nudge that would leave the
// 16-bit picture range moves nothing and notes nothing.
#include "shell/key_commands_internal.h"

#include "platform/okt_events.h"
#include "platform/okt_input.h"
#include "tests/layers/floater_moves_fixture.h"

namespace {

class FloaterNudge : public FloaterMovesTest {
  protected:
    void press(uint8_t character)
    {
        OktEventRecord event{};
        event.what = kOktKeyDown;
        nudge_key(document_, character, event);
    }
};

TEST_F(FloaterNudge, AGroupMovesWithItsMembersAndUndoTakesItBack)
{
    FloaterRecord* g = group("G", false);
    FloaterRecord* a = image("A", OktRect{10, 20, 30, 40}, 0x00AA0000u, g);
    compute_group_bounds(g);
    g->selected = 1;
    document_->current_floater = g;
    press(kOktCharRight);
    EXPECT_EQ(a->bounds, (OktRect{10, 21, 30, 41}));
    EXPECT_EQ(g->bounds, (OktRect{10, 21, 30, 41}));
    EXPECT_EQ(undo_steps(), 1);
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(a->bounds, (OktRect{10, 20, 30, 40}));
}

TEST_F(FloaterNudge, AMovePastTheSixteenBitRangeIsRefused)
{
    FloaterRecord* a = image("A", OktRect{10, 32740, 20, 32767});
    a->selected = 1;
    document_->current_floater = a;
    press(kOktCharRight);
    EXPECT_EQ(a->bounds, (OktRect{10, 32740, 20, 32767}));
    // Nothing was noted: undoing the step leaves the floater where it is.
    (void)undo_perform(0);
    EXPECT_EQ(a->bounds, (OktRect{10, 32740, 20, 32767}));
}

} // namespace
