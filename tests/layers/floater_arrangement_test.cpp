// Grouping, ungrouping and the stacking moves on a real document, each
// undone and redone, and the duplicates and script moves of the selected
// floaters.
#include "layers/floater_arrangement.h"

#include <gtest/gtest.h>

#include "layers/floater_picking.h"
#include "platform/okt_memory.h"
#include "raster/undo/undo_kinds.h"
#include "shell/alerts.h"
#include "tests/layers/floater_moves_fixture.h"
#include "tests/script/recorder_fixture.h"
#include "tests/support/silent_alerts.h"

namespace {

// A failed ASSERT_TRUE in undo or redo leaves only the helper, not the calling test, so the
// comparison after it still runs.
class FloaterArrangement : public FloaterMovesTest {
  protected:
    void undo() { ASSERT_TRUE(undo_perform(0)); }
    void redo() { ASSERT_TRUE(redo_perform()); }
};

// In the text from tree() floaters stand back to front, a star marks a selected one and
// parentheses hold a group's members. The group takes the place of its frontmost member: C stood
// after B, so the group does too, and A moves forward into it.
TEST_F(FloaterArrangement, GroupingAAndCStandsWhereCStoodHoldingAThenC)
{
    FloaterRecord* a = image("A", OktRect{0, 0, 10, 10});
    image("B", OktRect{0, 0, 10, 10});
    FloaterRecord* c = image("C", OktRect{30, 30, 40, 40});
    select_floater(document_, a, 1, 0, 1);
    select_floater(document_, c, 1, 1, 1);
    // Restarted after the selecting, so that the exact comparison of recorded headers below
    // concerns the grouping alone.
    recorder_.detach();
    recorder_.attach();
    group_floaters();
    EXPECT_EQ(tree(), "B Group 1*(A C)");
    FloaterRecord* group = document_->current_floater;
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->type, kFloaterGroup);
    EXPECT_EQ(group->expanded, 0);
    // The union of both members: A gives top and left 0, C gives bottom and right 40.
    EXPECT_EQ(group->bounds, (OktRect{0, 0, 40, 40}));
    // Grouping and ungrouping share one token and differ in the header's second value: 1 groups, 0
    // ungroups.
    EXPECT_EQ(recorded(), (std::vector<RecordedHeader>{{kTokenFloatingGroupItems, 1}}));
    ASSERT_NE(newest_step(), nullptr);
    EXPECT_EQ(newest_step()->label, kTokenFloatingGroupItems);
    undo();
    // Undo also gives A and C their selection back, while the redo below leaves the new group
    // without its star.
    EXPECT_EQ(tree(), "A* B C*");
    redo();
    EXPECT_EQ(tree(), "B Group 1(A C)");
}

// An image is there but not selected. With nothing to group, neither an undo step nor a token may
// appear.
TEST_F(FloaterArrangement, GroupingNothingSelectedDoesNothing)
{
    image("A", OktRect{0, 0, 10, 10});
    group_floaters();
    EXPECT_EQ(tree(), "A");
    EXPECT_EQ(undo_steps(), 0);
    EXPECT_TRUE(recorded().empty());
}

// The members keep their order between X and Y, all three become selected and the last of them, C,
// becomes current.
TEST_F(FloaterArrangement, UngroupingThreePutsThemWhereTheGroupStood)
{
    image("X", OktRect{0, 0, 10, 10});
    FloaterRecord* g = group("G", false);
    image("Y", OktRect{0, 0, 10, 10});
    image("A", OktRect{0, 0, 10, 10}, 0x00AA0000u, g);
    image("B", OktRect{0, 0, 10, 10}, 0x00AA0000u, g);
    image("C", OktRect{0, 0, 10, 10}, 0x00AA0000u, g);
    select_floater(document_, g, 1, 0, 1);
    ungroup_floaters();
    EXPECT_EQ(tree(), "X A* B* C* Y");
    EXPECT_EQ(current(), "C");
    EXPECT_EQ(recorded(), (std::vector<RecordedHeader>{{kTokenFloatingGroupItems, 0}}));
    undo();
    EXPECT_EQ(tree(), "X G*(A B C) Y");
    redo();
    EXPECT_EQ(tree(), "X A* B* C* Y");
    // A second undo after the redo checks that the step can be played back and forth, with the
    // group's members still complete.
    undo();
    EXPECT_EQ(tree(), "X G*(A B C) Y");
}

// The entries are made before the group leaves the tree: out of memory,
// the group stays whole and in place, and no step is left behind.
TEST_F(FloaterArrangement, UngroupingOutOfMemoryLeavesTheGroupWhole)
{
    FloaterRecord* g = group("G", true);
    image("A", OktRect{0, 0, 10, 10}, 0x00AA0000u, g);
    image("B", OktRect{0, 0, 10, 10}, 0x00AA0000u, g);
    clear_alert_log();
    // One byte above what is in use now, so the next allocation of any real size fails.
    OktSetMemoryBudget(OktLiveBytes() + 1);
    const bool done = ungroup_one(document_, g);
    // The limit goes before the checks, which may need memory themselves. The result is kept in a
    // variable until then.
    OktSetMemoryBudget(0);
    EXPECT_FALSE(done);
    EXPECT_EQ(tree(), "G(A B)");
    EXPECT_EQ(undo_steps(), 0);
    ASSERT_FALSE(alert_log().empty());
    EXPECT_EQ(alert_log().back().index, kAlertUngroupNoMemory);
}

// A, B, C, D back to front; A at the back moves. Each case gives the
// bounds of the others and the order after the move.
struct StackCase {
    const char* name;
    void (*command)();
    OktRect b, c, d;
    const char* order;
    // Expected label of the undo step: 95 for the moves by one, 94 for the moves to either end.
    int16_t label;
};

// Shares no area with A, so a move by one passes over it without stopping.
constexpr OktRect kFar{200, 200, 210, 210};
constexpr OktRect kOver{5, 5, 15, 15}; // meets A (0, 0, 10, 10)

// In the first case A passes B, which it does not meet, and stops just in front of C, the first
// floater it overlaps. D overlaps too but stays in front, which gives B C A D. With no overlap at
// all nothing stops A before the front.
const StackCase kStackCases[] = {
    {"ForwardOnePastTheFirstOverlap", move_floater_forward_one, kFar, kOver, kOver, "B C A D", 95},
    {"ForwardOneWithoutOverlapGoesToTheFront", move_floater_forward_one, kFar, kFar, kFar, "B C D A", 95},
    {"BackOneOnTheBackmostStays", move_floater_back_one, kOver, kOver, kOver, "A B C D", 95},
    {"ToFront", move_floater_to_front, kOver, kOver, kOver, "B C D A", 94},
    {"ToBackOnTheBackmostStays", move_floater_to_back, kOver, kOver, kOver, "A B C D", 94},
};

class FloaterStacking : public FloaterArrangement, public testing::WithParamInterface<StackCase> {};

TEST_P(FloaterStacking, MovesTheCurrentFloaterAndUndoesIt)
{
    const StackCase& c = GetParam();
    FloaterRecord* a = image("A", OktRect{0, 0, 10, 10});
    image("B", c.b);
    image("C", c.c);
    image("D", c.d);
    // A is made current without being selected: the stacking commands work on the current floater.
    document_->current_floater = a;
    c.command();
    // Drops the selection stars, so that only the order is compared.
    auto names = [this] {
        std::string text = tree();
        std::erase(text, '*');
        return text;
    };
    EXPECT_EQ(names(), c.order);
    ASSERT_EQ(undo_steps(), 1); // also when nothing moved
    EXPECT_EQ(newest_step()->kind, UNDO_LAYER_ORDER);
    EXPECT_EQ(newest_step()->label, c.label);
    undo();
    EXPECT_EQ(names(), "A B C D");
    redo();
    EXPECT_EQ(names(), c.order);
}

// Each case's name becomes part of the test's name, so it must be unique and made of characters
// googletest accepts there.
INSTANTIATE_TEST_SUITE_P(Cases, FloaterStacking, testing::ValuesIn(kStackCases),
                         [](const testing::TestParamInfo<StackCase>& param_info) {
                             return param_info.param.name;
                         });

// C at 0..10 misses B at 200..210 but meets A at 5..15. It therefore passes B and lands just
// behind A, giving C A B. The recorded header carries 0 for the backward direction.
TEST_F(FloaterArrangement, BackOneGoesBeforeTheNearestOverlapBehind)
{
    image("A", kOver);
    image("B", kFar);
    FloaterRecord* c = image("C", OktRect{0, 0, 10, 10});
    document_->current_floater = c;
    move_floater_back_one();
    std::string text = tree();
    std::erase(text, '*');
    EXPECT_EQ(text, "C A B");
    EXPECT_EQ(recorded(), (std::vector<RecordedHeader>{{kTokenFloatingForwardBack, 0}}));
}

TEST_F(FloaterArrangement, TrimWithAShapeCurrentDoesNothing)
{
    FloaterRecord* a = image("A", OktRect{0, 0, 10, 10});
    a->type = kFloaterShape;
    document_->current_floater = a;
    clear_alert_log();
    trim_floater();
    EXPECT_EQ(undo_steps(), 0);
    EXPECT_TRUE(alert_log().empty());
    EXPECT_TRUE(recorded().empty());
    // Put back so that the fixture takes the record down as the kind it was made as.
    a->type = kFloaterImage;
}

// Each copy stands directly in front of its source and takes over the selection. The copy of the
// last source, D, becomes current, and one undo removes all three copies.
TEST_F(FloaterArrangement, DuplicatingThreeCopiesEachRightAfterItsSource)
{
    FloaterRecord* a = image("A", OktRect{0, 0, 10, 10});
    image("B", OktRect{20, 20, 30, 30});
    FloaterRecord* c = image("C", OktRect{40, 40, 50, 50});
    FloaterRecord* d = image("D", OktRect{60, 60, 70, 70});
    select_floater(document_, a, 1, 0, 1);
    select_floater(document_, c, 1, 1, 1);
    select_floater(document_, d, 1, 1, 1);
    duplicate_selected_floaters();
    EXPECT_EQ(tree(), "A A* B C C* D D*");
    EXPECT_EQ(document_->current_floater, d->next);
    EXPECT_EQ(static_cast<FloaterRecord*>(c->next)->bounds, c->bounds);
    ASSERT_FALSE(recorded().empty());
    // Only the last header is compared, since the selecting above may have recorded tokens of its
    // own.
    EXPECT_EQ(recorded().back(), (RecordedHeader{kTokenFloatingDuplicateSelection, 0}));
    undo();
    EXPECT_EQ(tree(), "A B C D");
}

// Plays one stored token (big-endian bytes) through its handler.
bool play(ScriptHandler handler, const std::vector<uint8_t>& stored)
{
    // The whole token sits in one memory block marked as the last chunk, so the handler reads it
    // without asking for more data.
    Session session;
    session.kind = kSessionResourceChunks;
    session.buffer = OktNewHandle(int32_t(stored.size()));
    std::copy(stored.begin(), stored.end(), reinterpret_cast<uint8_t*>(*session.buffer));
    session.cursor = reinterpret_cast<uint8_t*>(*session.buffer);
    session.available = int32_t(stored.size());
    session.flags = kSessionLastChunk;
    ScriptToken header{};
    // The header is read first because the handler takes it as an argument and expects the session
    // to stand at the values behind it.
    EXPECT_EQ(session_get_bytes(&session, &header, sizeof header, kItemHeader), kSessionReadDone);
    ScriptPlayer player;
    const bool ok = handler(kScriptOpExecute, &session, &header, ScriptContext{nullptr, &player}, 0) != 0;
    OktDisposeHandle(session.buffer);
    return ok;
}

TEST_F(FloaterArrangement, FloatMoveByRectangleMovesByTheTopLeftDifferenceAndRecordsTheDelta)
{
    FloaterRecord* a = image("A", OktRect{10, 20, 30, 40});
    FloaterRecord* b = image("B", OktRect{50, 60, 70, 80});
    FloaterRecord* c = image("C", OktRect{0, 0, 5, 5});
    select_floater(document_, a, 1, 0, 1);
    select_floater(document_, b, 1, 1, 1);
    // The token's rectangle is measured against this one. Only the difference of the top left
    // corners counts.
    document_->selection_rect = OktRect{10, 20, 30, 40};
    recorder_.detach();
    recorder_.attach();
    // top 13, left 15: dy = 13 - 10, dx = 15 - 20.
    ASSERT_TRUE(play(script_cmd_float_move, recorder_test::hex("0020 0000 00000010 000D 000F 0063 0063")));
    // The size stays 20 by 20: the token's bottom and right, 0x63 or 99, play no part.
    EXPECT_EQ(a->bounds, (OktRect{13, 15, 33, 35}));
    EXPECT_EQ(b->bounds, (OktRect{53, 55, 73, 75}));
    EXPECT_EQ(c->bounds, (OktRect{0, 0, 5, 5}));
    EXPECT_EQ(g_floater_move_delta.dx, -5);
    EXPECT_EQ(g_floater_move_delta.dy, 3);
    // Recorded in the short form of 12 bytes, with dx before dy: FFFB is -5 and 0003 is 3. The
    // rectangle form that was played has top before left.
    EXPECT_EQ(recorder_.bytes(), recorder_test::hex("0020 0000 0000000C FFFB 0003"));
    ASSERT_EQ(undo_steps(), 1);
    EXPECT_EQ(newest_step()->label, kUndoLabelFloatMove);
    undo();
    EXPECT_EQ(a->bounds, (OktRect{10, 20, 30, 40}));
    EXPECT_EQ(b->bounds, (OktRect{50, 60, 70, 80}));
}

// Both forms of the token are refused before any floater moves, so bounds, undo steps and
// recording stay untouched.
TEST_F(FloaterArrangement, AScriptMoveThatWouldLeaveSixteenBitsIsRefused)
{
    FloaterRecord* a = image("A", OktRect{10, 32000, 30, 32100});
    select_floater(document_, a, 1, 0, 1);
    recorder_.detach();
    recorder_.attach();
    // A dx of 0x7FFF would put the left edge at 32000 + 32767 = 64767, beyond the 32767 a
    // coordinate can hold.
    EXPECT_FALSE(play(script_cmd_float_move, recorder_test::hex("0020 0000 0000000C 7FFF 0000")));
    // Here the difference itself is too large: 32767 - (-32768) = 65535 does not fit a signed
    // 16-bit delta.
    document_->selection_rect = OktRect{-32768, -32768, 0, 0};
    EXPECT_FALSE(play(script_cmd_float_move, recorder_test::hex("0020 0000 00000010 7FFF 7FFF 7FFF 7FFF")));
    EXPECT_EQ(a->bounds, (OktRect{10, 32000, 30, 32100}));
    EXPECT_EQ(undo_steps(), 0);
    EXPECT_TRUE(recorder_.bytes().empty());
}

} // namespace
