// The mask script commands: each line's token bytes and printed form, and
// damaged lines and tokens refused.
#include <gtest/gtest.h>

#include "layers/mask_records.h"
#include "raster/picture.h"
#include "tests/layers/played_document_fixture.h"
#include "tests/script/recorder_fixture.h"

namespace {

using recorder_test::hex;
using recorder_test::TextCase;

// The plain TEST_F tests below share this fixture but run without a parameter, so only the TEST_P
// body may call GetParam.
class MaskTokenText : public recorder_test::RecorderTest, public testing::WithParamInterface<TextCase> {};

TEST_P(MaskTokenText, ParsesToTheBytesAndPrintsBack)
{
    expect_text_round_trip(GetParam());
}

// A token here is a 16-bit command number, a zero word, a 32-bit length and then 16-bit arguments,
// high byte first. The length counts the 8 header bytes too: new_mask has two arguments, 8 + 4 =
// 0x0C, and copy_mask four, 8 + 8 = 0x10. The last string of a case is the printed line with its
// newline; it differs from the input where a number was clamped, as index 40 is stored as 0x0020
// and prints as 32.
INSTANTIATE_TEST_SUITE_P(
    Lines, MaskTokenText,
    testing::Values(
        TextCase{"NewMask", "new_mask mask_type 2 index 3", "010D 0000 0000000C 0002 0003",
                 "new_mask mask_type 2 index 3\n"},
        TextCase{"DeleteMask", "delete_mask mask_type 3 index 32", "010E 0000 0000000C 0003 0020",
                 "delete_mask mask_type 3 index 32\n"},
        TextCase{"CopyMask", "copy_mask src_mask_type 1 index 0 dest_mask_type 2 index 0",
                 "0111 0000 00000010 0001 0000 0002 0000",
                 "copy_mask src_mask_type 1 index 0 dest_mask_type 2 index 0\n"},
        TextCase{"CopyMaskToFloater", "copy_mask_to_floater", "0112 0000 00000008", "copy_mask_to_floater\n"},
        TextCase{"NewLayerMask", "new_layer_mask", "0149 0000 00000008", "new_layer_mask\n"},
        TextCase{"DeleteLayerMask", "delete_layer_mask", "014A 0000 00000008", "delete_layer_mask\n"},
        TextCase{"ApplyLayerMask", "apply_layer_mask", "014B 0000 00000008", "apply_layer_mask\n"},
        TextCase{"NewLayerMaskFromTrans", "new_layer_mask_from_trans", "014C 0000 00000008",
                 "new_layer_mask_from_trans\n"},
        // Numbers outside their ranges are brought into them.
        TextCase{"NewMaskClamped", "new_mask mask_type 9 index 40", "010D 0000 0000000C 0003 0020",
                 "new_mask mask_type 3 index 32\n"},
        TextCase{"CopyMaskClamped", "copy_mask src_mask_type 0 index -1 dest_mask_type 5 index 33",
                 "0111 0000 00000010 0001 0000 0003 0020",
                 "copy_mask src_mask_type 1 index 0 dest_mask_type 3 index 32\n"}),
    recorder_test::text_case_name);

TEST_F(MaskTokenText, BadLinesWriteNothing)
{
    // In turn: the index missing, the keywords in the wrong order, the last index missing, then
    // extra words after a complete command, with and without arguments.
    for (const char* line : {"new_mask mask_type 2", "delete_mask index 1 mask_type 2",
                             "copy_mask src_mask_type 2 index 1 dest_mask_type 2", "new_layer_mask now",
                             "new_mask mask_type 2 index 1 more"})
        EXPECT_TRUE(parse_line(line).empty()) << line;
}

TEST_F(MaskTokenText, DamagedTokensAreRefused)
{
    // Each length agrees with the bytes given, so it is the wrong size for the command that is
    // refused: 10 where new_mask has 12, 12 where copy_mask has 16, and 10 or 12 where the command
    // is a bare 8-byte header.
    for (const char* stored : {"010D 0000 0000000A 0002", "0111 0000 0000000C 0001 0000",
                               "0149 0000 0000000A 0000", "014C 0000 0000000C 0000 0000"})
        EXPECT_EQ(print_tokens(hex(stored)), "") << stored;
}

// Played into a document: new_mask fails (stopping playback) when the new
// mask is not the recorded one; delete_mask of a missing index does nothing.
class MaskTokensPlayed : public recorder_test::PlayedDocumentTest {
  protected:
    MaskTokensPlayed() : PlayedDocumentTest(0x00FFFFFF) {}
};

TEST_F(MaskTokensPlayed, NewMaskStopsWhereTheMaskGetsAnotherIndex)
{
    EXPECT_EQ(run(kScriptOpExecute, hex("010D 0000 0000000C 0002 0001")), 1);
    EXPECT_EQ(user_masks_of(document_).size(), 1u);
    // The same bytes fail the second time because index 1 is taken. The mask made by the failed
    // command stays in the document, which is why the count below is 2.
    EXPECT_EQ(run(kScriptOpExecute, hex("010D 0000 0000000C 0002 0001")), 0) << "the second mask is index 2";
    EXPECT_EQ(run(kScriptOpExecute, hex("010E 0000 0000000C 0002 0009")), 1);
    EXPECT_EQ(user_masks_of(document_).size(), 2u) << "no ninth mask to delete";
    EXPECT_EQ(run(kScriptOpExecute, hex("010E 0000 0000000C 0002 0001")), 1);
    EXPECT_EQ(user_masks_of(document_).size(), 1u);
}

} // namespace
