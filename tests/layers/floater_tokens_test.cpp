// The script commands of the floater arrangement and moves: their bytes and
// text lines, the lengths they refuse, and what played tokens do.
#include <gtest/gtest.h>

#include "layers/floater_arrangement.h"
#include "layers/floater_picking.h"
#include "tests/script/recorder_fixture.h"

namespace {

using recorder_test::Bytes;
using recorder_test::hex;
using recorder_test::TextCase;

// Checks the commands in both directions: a text line must turn into given token bytes and print
// back, and a stored token with a wrong length must be refused by its handler. The bytes are
// written in hex as a 2-byte command, a 2-byte variant, a 4-byte length that includes these 8
// header bytes, and then 2-byte values. Two values thus give length 12 (0C) and four give 16 (10).
class FloaterTokenText : public recorder_test::RecorderTest, public testing::WithParamInterface<TextCase> {};

TEST_P(FloaterTokenText, ParsesToTheBytesAndPrintsBack)
{
    expect_text_round_trip(GetParam());
}

// The variant tells paired commands apart, such as 1 for group and 0 for ungroup under 005D.
// Values beyond the range are clamped evenly: 40000 becomes 32767 (7FFF) and -40000 becomes -32767
// (8001), not -32768, so the printed line differs from the one typed.
INSTANTIATE_TEST_SUITE_P(
    Lines, FloaterTokenText,
    testing::Values(
        TextCase{"MoveDelta", "float_move_delta x 40 y -3", "0020 0000 0000000C 0028 FFFD",
                 "float_move_delta x 40 y -3\n"},
        TextCase{"MoveRectangle", "float_move top 10 left 20 bottom 30 right 40",
                 "0020 0000 00000010 000A 0014 001E 0028", "float_move top 10 left 20 bottom 30 right 40\n"},
        TextCase{"MoveDeltaClamped", "float_move_delta x 40000 y -40000", "0020 0000 0000000C 7FFF 8001",
                 "float_move_delta x 32767 y -32767\n"},
        TextCase{"Duplicate", "floating_duplicate_selection", "0060 0000 00000008",
                 "floating_duplicate_selection\n"},
        TextCase{"Group", "floating_group_items", "005D 0001 00000008", "floating_group_items\n"},
        TextCase{"Ungroup", "floating_ungroup_items", "005D 0000 00000008", "floating_ungroup_items\n"},
        TextCase{"ToFront", "floating_bring_to_front", "005E 0001 00000008", "floating_bring_to_front\n"},
        TextCase{"ToBack", "floating_send_to_back", "005E 0000 00000008", "floating_send_to_back\n"},
        TextCase{"ForwardOne", "floating_forward_one", "005F 0001 00000008", "floating_forward_one\n"},
        TextCase{"BackwardOne", "floating_backward_one", "005F 0000 00000008", "floating_backward_one\n"},
        TextCase{"RestoreFrisket", "floating_restore_frisket", "0065 0000 00000008",
                 "floating_restore_frisket\n"},
        TextCase{"Trim", "trim", "0086 0000 00000008", "trim\n"}),
    recorder_test::text_case_name);

class FloaterTokens : public recorder_test::RecorderTest {
  protected:
    // Runs the handler's operation on the one token of `bytes`.
    bool run(ScriptHandler handler, ScriptOp op, const Bytes& bytes)
    {
        Session* s = reading(bytes);
        EXPECT_NE(s, nullptr);
        ScriptToken header{};
        // The header is read here, which leaves the session at the first payload byte, where the
        // handler goes on.
        EXPECT_EQ(session_get_bytes(s, &header, sizeof header, kItemHeader), kSessionReadDone);
        ScriptPlayer player;
        const bool ok = handler(op, s, &header, ScriptContext{nullptr, &player}, 0) != 0;
        session_close(s);
        session_free(s);
        return ok;
    }
};

TEST_F(FloaterTokens, LinesMissingAValueOrWithTextAfterThemAreRefused)
{
    for (const char* line : {"float_move_delta x 4", "float_move top 1 left 2 bottom 3", "trim now",
                             "floating_duplicate_selection 1", "floating_group_items x"}) {
        // The parser is cleared before each line, so that one refused line cannot be the reason
        // the next is refused.
        script_parse_clear();
        EXPECT_TRUE(parse_line(line).empty()) << line;
    }
}

// A token whose length is neither of its forms is refused by every
// operation, before a byte of its payload is taken as a value.
TEST_F(FloaterTokens, DamagedLengthsAreRefused)
{
    // For float_move, 14 (0E) falls between the valid 12 and 16, 10 (0A) holds one value and 20
    // (14) holds six. The other commands carry no values, so a length of 10 is already too long
    // for them.
    const struct {
        ScriptHandler handler;
        const char* stored;
    } cases[] = {
        {script_cmd_float_move, "0020 0000 0000000E 0001 0002 0003"},
        {script_cmd_float_move, "0020 0000 0000000A 0001"},
        {script_cmd_float_move, "0020 0000 00000014 0001 0002 0003 0004 0005 0006"},
        {script_cmd_floating_duplicate_selection, "0060 0000 0000000A 0001"},
        {script_cmd_floating_group_items, "005D 0001 0000000A 0001"},
        {script_cmd_trim, "0086 0000 0000000A 0001"},
    };
    for (const auto& c : cases)
        for (ScriptOp op : {kScriptOpPrintText, kScriptOpExecute, kScriptOpDescribe})
            EXPECT_FALSE(run(c.handler, op, hex(c.stored))) << c.stored << " op " << op;
}

} // namespace
