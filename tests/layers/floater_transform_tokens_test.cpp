// The script commands of free transform: their bytes, their text lines, the
// values and lengths they refuse, and what recording writes.
#include <gtest/gtest.h>

#include "layers/floater_transform_tokens.h"
#include "tests/script/recorder_fixture.h"

namespace {

using recorder_test::Bytes;
using recorder_test::hex;
using recorder_test::TextCase;

// Runs once per TextCase, so a bare command is covered by adding one row: a case name, the line to
// parse, its bytes in hex and the text expected back. The input has no line break while the
// printed text ends in one.
class FloaterTransformTokenText : public recorder_test::RecorderTest,
                                  public testing::WithParamInterface<TextCase> {};

TEST_P(FloaterTransformTokenText, ParsesToTheBytesAndPrintsBack)
{
    expect_text_round_trip(GetParam());
}

// Neither command carries values, so its token is only the 8-byte header: a 16-bit opcode, a zero
// 16-bit word and a 32-bit length that counts the header itself.
INSTANTIATE_TEST_SUITE_P(
    Lines, FloaterTransformTokenText,
    testing::Values(TextCase{"Free", "free_transform", "00B8 0000 00000008", "free_transform\n"},
                    TextCase{"Commit", "commit_transform", "00B9 0000 00000008", "commit_transform\n"}),
    recorder_test::text_case_name);

// retain 1, interpolation 1, source (0, 0), forwards (1.5, -0.5; 0.25, 2),
// backwards (0.5, 0.125; -0.0625, 0.375), dest (10, -20.5).
constexpr const char* kSetTransformBytes = "00B7 0000 0000003C 0001 0001"
                                           " 00000000 00000000 00018000 FFFF8000 00004000 00020000"
                                           " 00008000 00002000 FFFFF000 00006000 000A0000 FFEB8000";
// The same values as the bytes, divided by 65536: FFFF8000 is -0.5 and FFEB8000 is -20.5. Numbers
// are padded to eight characters, hence two spaces before 1.50000 but one before -0.50000.
constexpr const char* kSetTransformText =
    "set_transform retain_mask 1 interpolation 1 source_x  0.00000 source_y  0.00000 forwards_xx  1.50000 "
    "forwards_xy -0.50000\n"
    "settransform2 forwards_yx  0.25000 forwards_yy  2.00000 backwards_xx  0.50000 backwards_xy  0.12500\n"
    "settransform3 backwards_yx -0.06250 backwards_yy  0.37500 dest_x 10.00000 dest_y -20.50000\n";

class FloaterTransformTokens : public recorder_test::RecordingTest {};

// The length 3C is 60: 8 header bytes, two 16-bit options and twelve 32-bit fixed values (8 + 4 +
// 48).
TEST_F(FloaterTransformTokens, SetTransformIsSixtyBytesInThreeLines)
{
    EXPECT_EQ(import_text(kSetTransformText), hex(kSetTransformBytes));
    EXPECT_EQ(print_tokens(hex(kSetTransformBytes)), kSetTransformText);
}

TEST_F(FloaterTransformTokens, SetTransformRefusesBadValuesAndLines)
{
    // These continuation lines are valid by themselves, so each case below fails only for the one
    // thing it changes.
    const std::string second = "settransform2 forwards_yx 0 forwards_yy 1 backwards_xx 1 backwards_xy 0\n";
    const std::string third = "settransform3 backwards_yx 0 backwards_yy 1 dest_x 0 dest_y 0\n";
    const std::string first = "set_transform retain_mask 1 interpolation 0 source_x 0 source_y 0 ";
    // A 16.16 value runs from -32768 to just under 32768, so 40000 and -32768.5 fall outside. A
    // refused command must yield no bytes at all, not a partial token.
    for (const std::string& text : {
             first + "forwards_xx 40000 forwards_xy 0\n" + second + third,    // past 16.16
             first + "forwards_xx -32768.5 forwards_xy 0\n" + second + third, // below it
             first + "forwards_xx 1 forwards_xy 0\n" + third + second,        // lines swapped
             first + "forwards_xx 1 forwards_xy 0\n" + second,                // a line missing
             first + "forwards_xx 1 forwards_xy 0 more\n" + second + third,   // text after the values
         })
        EXPECT_TRUE(import_text(text).empty()) << text;
    // The retain flag is clamped to 0..1; the interpolation is taken as it is.
    const Bytes clamped = import_text("set_transform retain_mask 7 interpolation 2 source_x 0 source_y 0 "
                                      "forwards_xx 1 forwards_xy 0\n" +
                                      second + third);
    // Stops here on a wrong size, since the next line builds iterators up to byte 12.
    ASSERT_EQ(clamped.size(), 60u);
    // Bytes 8 to 11 are the two options after the header: retain 7 becomes 1, interpolation 2
    // stays 2.
    EXPECT_EQ(Bytes(clamped.begin() + 8, clamped.begin() + 12), hex("0001 0002"));
}

// A token of any other length is refused by every operation.
TEST_F(FloaterTransformTokens, DamagedLengthsAreRefused)
{
    // Each length field agrees with the bytes that follow it (3A is 58, one 16-bit word short of
    // 60), so the refusal comes from the length being wrong for that opcode.
    for (const char* stored :
         {"00B7 0000 0000003A 0001 0001 00000000 00000000 00000000 00000000 00000000 "
          "00000000 00000000 00000000 00000000 00000000 00000000 0000",
          "00B7 0000 00000008", "00B8 0000 0000000A 0000", "00B9 0000 0000000C 00000000"})
        for (const ScriptOp op : {kScriptOpPrintText, kScriptOpExecute, kScriptOpDescribe})
            EXPECT_EQ(run(op, hex(stored)), 0) << stored << " op " << op;
}

// A live transform records 0 for its source point: replay takes the point
// from the floater it plays on.
TEST_F(FloaterTransformTokens, RecordingWritesZeroForTheSourcePoint)
{
    // The nonzero source point matters: with (0, 0) this test could not tell a written zero from a
    // copied value.
    FloaterTransform t = identity_floater_transform(12 << 16, 34 << 16);
    t.dest_x = 5 << 16;
    record_set_transform(t, 1, 0);
    record_free_transform();
    record_commit_transform();
    // The destination ends as 5 and 0x22, which is 34: x was set above, y still comes from the
    // identity transform's point.
    EXPECT_EQ(recorded_.got, hex("00B7 0000 0000003C 0001 0000 00000000 00000000 00010000 00000000 00000000 "
                                 "00010000 00010000 00000000 00000000 00010000 00050000 00220000"
                                 " 00B8 0000 00000008 00B9 0000 00000008"));
    // Only the first 60 bytes are printed, which cuts off the two 8-byte commands recorded after
    // it.
    const std::string printed = print_tokens(Bytes(recorded_.got.begin(), recorded_.got.begin() + 60));
    EXPECT_NE(printed.find("source_x  0.00000 source_y  0.00000"), std::string::npos) << printed;
}

} // namespace
