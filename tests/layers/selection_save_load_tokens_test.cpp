// load_selection (271), save_selection (272) and load_selection_from_layer
// (333): each line's token bytes and printed form, and damaged tokens refused.
#include <gtest/gtest.h>

#include "layers/selection_save_load.h"
#include "tests/script/recorder_fixture.h"

namespace {

using recorder_test::hex;
using recorder_test::TextCase;

class SaveLoadTokenText : public recorder_test::RecorderTest, public testing::WithParamInterface<TextCase> {};

TEST_P(SaveLoadTokenText, ParsesToTheBytesAndPrintsBack)
{
    expect_text_round_trip(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SaveLoadTokenText,
    testing::Values(
        TextCase{"Load", "load_selection mask_type 2 index 1 op 3", "010F 0000 0000000E 0002 0001 0003",
                 "load_selection mask_type 2 index 1 op 3\n"},
        // A layer mask's load is recorded with its kind and must play back as it.
        TextCase{"LoadLayerMask", "load_selection mask_type 4 index 1 op 0",
                 "010F 0000 0000000E 0004 0001 0000", "load_selection mask_type 4 index 1 op 0\n"},
        TextCase{"LoadClamped", "load_selection mask_type 9 index 40 op 7",
                 "010F 0000 0000000E 0004 0020 0003", "load_selection mask_type 4 index 32 op 3\n"},
        TextCase{"SaveNamed", "save_selection mask_type 2 index 0 op 0 record_name_code 1 \"Left\"",
                 "0110 0000 00000016 0002 0000 0000 0001 044C 6566 7400",
                 "save_selection mask_type 2 index 0 op 0 record_name_code 1 \"Left\"\n"},
        TextCase{"SaveOddName", "save_selection mask_type 3 index 2 op 1 record_name_code 1 \"A\"",
                 "0110 0000 00000012 0003 0002 0001 0001 0141",
                 "save_selection mask_type 3 index 2 op 1 record_name_code 1 \"A\"\n"},
        TextCase{"SaveUnnamed", "save_selection mask_type 2 index 1 op 2 record_name_code 0",
                 "0110 0000 00000010 0002 0001 0002 0000",
                 "save_selection mask_type 2 index 1 op 2 record_name_code 0\n"},
        TextCase{"FromLayer", "load_selection_from_layer op 2", "014D 0000 0000000A 0002",
                 "load_selection_from_layer op 2\n"}),
    recorder_test::text_case_name);

TEST_F(SaveLoadTokenText, BadLinesWriteNothing)
{
    for (const char* line :
         {"load_selection mask_type 2 index 1", "load_selection mask_type 2 index 1 op 0 more",
          "save_selection mask_type 2 index 0 op 0 record_name_code 1",
          "save_selection mask_type 2 index 0 op 0", "load_selection_from_layer",
          "load_selection_from_layer op 1 2"})
        EXPECT_TRUE(parse_line(line).empty()) << line;
}

// The wrong length, a name that does not end the token, values outside
// their ranges: refused when printed.
TEST_F(SaveLoadTokenText, DamagedTokensAreRefused)
{
    for (const char* stored : {
             "010F 0000 0000000C 0002 0001",                     // short
             "010F 0000 0000000E 0002 0001 0004",                // op 4
             "010F 0000 0000000E 0005 0001 0000",                // kind 5
             "010F 0000 0000000E 0002 0021 0000",                // index 33
             "0110 0000 00000010 0002 0000 0000 0001",           // named, no name
             "0110 0000 00000012 0002 0000 0000 0001 0A41",      // the name's length past the token
             "0110 0000 00000014 0002 0000 0000 0001 0141 0000", // bytes after the name
             "0110 0000 00000012 0002 0000 0000 0000 0000",      // unnamed, bytes after the code
             "0110 0000 00000010 0002 0000 0000 0002",           // name code 2
             "014D 0000 00000008",                               // no op
             "014D 0000 0000000A FFFF",                          // op -1
         })
        EXPECT_EQ(print_tokens(hex(stored)), "") << stored;
}

} // namespace
