// The script commands of the annotations (87) and of Align (172): their
// bytes and text lines, the values the text clamps, and damaged lengths.
#include <gtest/gtest.h>

#include "effects/align.h"
#include "effects/annotate.h"
#include "tests/script/recorder_fixture.h"

namespace effect_tokens_test {
namespace {

using recorder_test::hex;
using recorder_test::TextCase;

class EffectTokenText : public recorder_test::RecorderTest, public testing::WithParamInterface<TextCase> {};

TEST_P(EffectTokenText, ParsesToTheBytesAndPrintsBack)
{
    expect_text_round_trip(GetParam());
}

// Both tokens have an 8-byte header followed by 16-bit words, four for 87 (length 0x10) and two
// for 172 (length 0x0C). Negative coordinates are two's complement, -30 being FFE2. Align holds
// its values to 0 to 3, so 7 and -2 are stored, and printed back, as 3 and 0.
INSTANTIATE_TEST_SUITE_P(
    Lines, EffectTokenText,
    testing::Values(TextCase{"Annotation", "annotation source x 10 y 20 dest x -30 y 40",
                             "0057 0000 00000010 000A 0014 FFE2 0028",
                             "annotation source x 10 y 20 dest x -30 y 40\n"},
                    TextCase{"Align", "align h_just 1 v_just 3", "00AC 0000 0000000C 0001 0003",
                             "align h_just 1 v_just 3\n"},
                    TextCase{"AlignClamped", "align h_just 7 v_just -2", "00AC 0000 0000000C 0003 0000",
                             "align h_just 3 v_just 0\n"}),
    recorder_test::text_case_name);

using EffectTokens = recorder_test::RecorderTest;

TEST_F(EffectTokens, LinesMissingAWordOrWithTextAfterThemAreRefused)
{
    // In turn: the last coordinate missing, the word source missing, a number too many, one value
    // missing, and the right words in the wrong order.
    for (const char* line :
         {"annotation source x 1 y 2 dest x 3", "annotation x 1 y 2 dest x 3 y 4",
          "annotation source x 1 y 2 dest x 3 y 4 5", "align h_just 1", "align v_just 1 h_just 2"}) {
        // Clears the parser before each line, so that every line is judged by itself.
        script_parse_clear();
        EXPECT_TRUE(parse_line(line).empty()) << line;
    }
}

TEST_F(EffectTokens, DamagedLengthsAreRefused)
{
    // Each command is given one word too few and one too many. The length field agrees with the
    // bytes present, so the refusal rests on the size the command requires.
    for (const char* stored :
         {"0057 0000 0000000E 0001 0002 0003", "0057 0000 00000012 0001 0002 0003 0004 0005",
          "00AC 0000 0000000A 0001", "00AC 0000 0000000E 0001 0002 0003"}) {
        EXPECT_EQ(run(kScriptOpPrintText, hex(stored)), 0) << stored;
        EXPECT_EQ(run(kScriptOpExecute, hex(stored)), 0) << stored;
    }
}

TEST_F(EffectTokens, WithoutAPictureTheyDoNothing)
{
    // Well-formed tokens answer 1 even with no picture to work on, unlike the 0 of a damaged one.
    EXPECT_EQ(run(kScriptOpExecute, hex("0057 0000 00000010 0001 0002 0003 0004")), 1);
    EXPECT_EQ(run(kScriptOpExecute, hex("00AC 0000 0000000C 0000 0000")), 1);
}

} // namespace
} // namespace effect_tokens_test
