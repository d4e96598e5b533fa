// The script commands of new layers, conversions and drops: each line's
// token bytes and printed form, damaged tokens refused, and create_floater
// played into a document.
#include <cstdlib>

#include <gtest/gtest.h>

#include "layers/floater_creation.h"
#include "layers/floater_drops.h"
#include "layers/floater_tree.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/tile_store.h"
#include "raster/undo/undo_record.h"
#include "shell/front_document.h"
#include "tests/layers/played_document_fixture.h"
#include "tests/script/recorder_fixture.h"

namespace {

using recorder_test::Bytes;
using recorder_test::hex;
using recorder_test::TextCase;

// Parameterised and plain tests share this fixture for its parse and print helpers. A TEST_F here
// must not call GetParam(), which is valid only in the TEST_P.
class DropTokenText : public recorder_test::RecorderTest, public testing::WithParamInterface<TextCase> {};

TEST_P(DropTokenText, ParsesToTheBytesAndPrintsBack)
{
    expect_text_round_trip(GetParam());
}

// Each case gives a name, the line typed, the token bytes and the line printed back. The bytes are
// a command word, a second word, a 32-bit length that counts the 8-byte header too, then the
// arguments as 16-bit words, high byte first. So -3 is FFFD, 300 is 012C, and four arguments give
// 8 + 8 = 0x10. The two create commands share 0120 and differ in the second word.
INSTANTIATE_TEST_SUITE_P(
    Lines, DropTokenText,
    testing::Values(
        TextCase{"CreateFloater", "create_floater x 10 y 10 width 5 height 5",
                 "0120 0000 00000010 000A 000A 0005 0005", "create_floater x 10 y 10 width 5 height 5\n"},
        TextCase{"CreateWaterColor", "create_water_color x -3 y 7 width 300 height 2",
                 "0120 0001 00000010 FFFD 0007 012C 0002",
                 "create_water_color x -3 y 7 width 300 height 2\n"},
        // Sizes below 1 are taken as 1.
        TextCase{"CreateSizeAtLeastOne", "create_floater x 0 y 0 width 0 height -4",
                 "0120 0000 00000010 0000 0000 0001 0001", "create_floater x 0 y 0 width 1 height 1\n"},
        TextCase{"ConvertToFloater", "convert_to_floater", "00C3 0000 00000008", "convert_to_floater\n"},
        TextCase{"DropCommand", "drop_command", "0059 0000 00000008", "drop_command\n"},
        TextCase{"DropAll", "drop_all", "0064 0000 00000008", "drop_all\n"},
        TextCase{"DropWithMask", "drop_with_mask checked", "0006 0042 0000000A 0001",
                 "drop_with_mask checked\n"},
        TextCase{"DropWithoutMask", "drop_with_mask unchecked", "0006 0042 0000000A 0000",
                 "drop_with_mask unchecked\n"},
        TextCase{"DropFloatingSelection", "drop_floating_selection", "0022 0000 0000000A 0000",
                 "drop_floating_selection\n"},
        TextCase{"DropFloatingSelectionMasked", "drop_floating_selection masked", "0022 0000 0000000A 0001",
                 "drop_floating_selection masked\n"},
        TextCase{"DeleteFloatingSelection", "delete_floating_selection", "0021 0000 00000008",
                 "delete_floating_selection\n"}),
    recorder_test::text_case_name);

TEST_F(DropTokenText, BadLinesWriteNothing)
{
    // A missing argument, an extra word and an unknown option each have to spoil the whole line:
    // an empty result means no partial token was written either.
    for (const char* line :
         {"create_floater x 10 y 10 width 5", "create_floater x 10 y 10 width 5 height 5 more",
          "drop_command now", "drop_floating_selection unmasked", "drop_with_mask maybe"})
        EXPECT_TRUE(parse_line(line).empty()) << line;
}

// Tokens of the wrong length are refused when printed, and printing goes no further.
TEST_F(DropTokenText, DamagedTokensAreRefused)
{
    // Each stored length agrees with the bytes that follow, so the refusal comes from the size the
    // command itself requires. The first has three words where four are needed, 8 + 6 = 0x0E, and
    // the last has a word that drop_command does not take.
    for (const char* stored :
         {"0120 0000 0000000E 000A 000A 0005", "0022 0000 00000008", "0022 0000 0000000C 0001 0000",
          "0021 0000 0000000A 0000", "0059 0000 0000000A 0000"})
        EXPECT_EQ(print_tokens(hex(stored)), "") << stored;
}

// A played create_floater makes its layer for the document's selection, not
// for the rectangle it carries: with none, the whole canvas.
class CreateFloaterPlayed : public recorder_test::PlayedDocumentTest {
  protected:
    CreateFloaterPlayed() : PlayedDocumentTest(0x00FFFFFF) {}
    // Both create commands have the token 0120, so the one handler plays create_floater as well.
    // The second word, 0 here, makes the layer an image floater.
    bool play(const Bytes& bytes) { return PlayedDocumentTest::play(script_cmd_create_water_color, bytes); }
};

TEST_F(CreateFloaterPlayed, MakesACanvasSizedLayer)
{
    // The line goes through the parser first, so the test covers the path from typed text to the
    // layer in the document.
    ASSERT_TRUE(play(parse_line("create_floater x 10 y 10 width 5 height 5")));
    FloaterRecord* floater = document_->current_floater;
    ASSERT_NE(floater, nullptr);
    EXPECT_EQ(floater->type, kFloaterImage);
    EXPECT_EQ(floater->bounds.top, 0);
    EXPECT_EQ(floater->bounds.left, 0);
    // The canvas is 40 high and 60 wide. Had the carried rectangle been used, the bounds would run
    // from 10 to 15 both ways.
    EXPECT_EQ(floater->bounds.bottom, 40);
    EXPECT_EQ(floater->bounds.right, 60);
    // Playing checks the length too: three argument words instead of four make the handler report
    // failure.
    EXPECT_FALSE(play(hex("0120 0000 0000000E 000A 000A 0005")));
}

} // namespace
