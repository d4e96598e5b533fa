// The script commands of mask generation: each line's token bytes and
// printed form, damaged tokens refused, and the binary values brought into
// their ranges when played.
#include <gtest/gtest.h>

#include "layers/mask_generation.h"
#include "tests/layers/played_document_fixture.h"
#include "tests/script/recorder_fixture.h"

namespace {

using recorder_test::Bytes;
using recorder_test::hex;
using recorder_test::TextCase;

// The class serves both the parameterised test and the plain TEST_F tests below; the plain ones
// have no parameter and must not call GetParam.
class MaskGenerationTokenText : public recorder_test::RecorderTest,
                                public testing::WithParamInterface<TextCase> {};

TEST_P(MaskGenerationTokenText, ParsesToTheBytesAndPrintsBack)
{
    expect_text_round_trip(GetParam());
}

// A token is a 16-bit code, a 16-bit word, a 32-bit length that counts its own 8-byte header, and
// the values. 0000000C is thus 8 + 4 bytes. The word is 1 for a mask and 0 for a selection. Radii
// are 16.16, so 2.5 is 00028000, and shifts are signed, so -10 is FFF6. Super soften stores the
// wrap flag before the radius, though the text names it last.
INSTANTIATE_TEST_SUITE_P(
    Lines, MaskGenerationTokenText,
    testing::Values(TextCase{"GenerateMask", "generate_mask 4", "0068 0001 0000000C 0004 0000",
                             "generate_mask 4\n"},
                    TextCase{"GenerateSelectionInverted", "generate_selection 6 inverted",
                             "0068 0000 0000000C 0006 0001", "generate_selection 6 inverted\n"},
                    TextCase{"FeatherMask", "feather_mask feather 2.5", "0070 0001 0000000C 00028000",
                             "feather_mask feather   2.500\n"},
                    TextCase{"FeatherSelection", "feather_selection feather 50",
                             "0070 0000 0000000C 00320000", "feather_selection feather  50.000\n"},
                    TextCase{"SuperSoften", "super_soften radius 10 wraps 1",
                             "007F 0000 0000000E 0001 000A0000", "super_soften radius   10.000 wraps 1\n"},
                    TextCase{"SuperSoftenLarge", "super_soften radius 10000 wraps 0",
                             "007F 0000 0000000E 0000 27100000", "super_soften radius 10000.000 wraps 0\n"},
                    TextCase{"ClearTheMask", "clear_the_mask", "008E 0000 00000008", "clear_the_mask\n"},
                    TextCase{"InvertTheMask", "invert_the_mask", "008F 0000 00000008", "invert_the_mask\n"},
                    TextCase{"ShiftPattern", "shift_pattern dx -10 dy 3", "0090 0000 0000000C FFF6 0003",
                             "shift_pattern dx -10 dy 3\n"}),
    recorder_test::text_case_name);

// The lines lack a value or a keyword, or carry one word too many. None may leave a partly written
// token behind.
TEST_F(MaskGenerationTokenText, BadLinesWriteNothing)
{
    for (const char* line :
         {"generate_mask", "generate_mask 4 upside", "feather_mask 3", "super_soften radius 3",
          "shift_pattern dx 3", "clear_the_mask now", "invert_the_mask 1"})
        EXPECT_TRUE(parse_line(line).empty()) << line;
}

TEST_F(MaskGenerationTokenText, DamagedTokensAreRefused)
{
    // The length in each token agrees with its bytes but is wrong for its code, so the size check
    // has to refuse it: 0A gives generate_mask 2 bytes of values where it needs 4, and 0E gives
    // feather 6 instead of 4.
    for (const char* stored :
         {"0068 0001 0000000A 0004", "0070 0000 0000000E 00028000 0000", "007F 0000 0000000C 0001 000A",
          "008E 0000 0000000A 0000", "0090 0000 0000000A FFF6"})
        EXPECT_EQ(print_tokens(hex(stored)), "") << stored;
}

// Played into a document: a source outside 1..6 is refused, the radii
// from the binary form are brought into 0..50 and 0..10000.
class MaskGenerationTokenPlayed : public recorder_test::PlayedDocumentTest {
  protected:
    void SetUp() override
    {
        PlayedDocumentTest::SetUp();
        // Playing a token overwrites these globals, so they are kept for TearDown. The order must
        // match the fields of Saved.
        saved_ = {feather_radius, super_soften_radius, auto_mask_source};
    }
    void TearDown() override
    {
        feather_radius = saved_.feather;
        super_soften_radius = saved_.soften;
        auto_mask_source = saved_.source;
        PlayedDocumentTest::TearDown();
    }
    struct Saved {
        OktFixed feather, soften;
        int16_t source;
    } saved_{};
};

TEST_F(MaskGenerationTokenPlayed, ASourceOutsideOneToSixIsRefused)
{
    // A valid source is set first, so the check after the loop shows that a refused token leaves
    // the setting alone.
    auto_mask_source = 4;
    // 0 and 7 are the nearest values on either side of the range.
    for (const char* stored : {"0068 0000 0000000C 0000 0000", "0068 0000 0000000C 0007 0001"})
        EXPECT_FALSE(play(script_cmd_generate_mask, hex(stored))) << stored;
    EXPECT_EQ(auto_mask_source, 4);
    // The canvas is still white and unselected, so the refused tokens wrote no pixels.
    EXPECT_EQ(canvas_at(5, 5), 0xFFFFFFFFu);
    // Selection from the luminance, inverted: white becomes selected.
    EXPECT_TRUE(play(script_cmd_generate_mask, hex("0068 0000 0000000C 0004 0001")));
    // White gives 255, inverted to 0 in the top byte; the colour bytes stay as they were.
    EXPECT_EQ(canvas_at(5, 5), 0x00FFFFFFu);
}

// Unlike a bad source, a radius out of range is accepted and held at the nearest limit, so each
// play returns true.
TEST_F(MaskGenerationTokenPlayed, BinaryRadiiAreBroughtIntoTheirRanges)
{
    EXPECT_TRUE(play(script_cmd_feather, hex("0070 0000 0000000C 00640000"))); // 100
    EXPECT_EQ(feather_radius, 50 << 16);
    // FFFF0000 read as a signed 16.16 number is -1, so the radius must be taken as signed;
    // unsigned, it would end at 50.
    EXPECT_TRUE(play(script_cmd_feather, hex("0070 0000 0000000C FFFF0000"))); // -1
    EXPECT_EQ(feather_radius, 0);
    EXPECT_TRUE(play(script_cmd_super_soften, hex("007F 0000 0000000E 0001 4E200000"))); // 20000
    EXPECT_EQ(super_soften_radius, 10000 << 16);
    // The most negative 32-bit value has no positive counterpart. The play before left 10000, so
    // the 0 must come from this token.
    EXPECT_TRUE(play(script_cmd_super_soften, hex("007F 0000 0000000E 0000 80000000")));
    EXPECT_EQ(super_soften_radius, 0);
}

} // namespace
