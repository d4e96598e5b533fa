// The script commands of the layers list and the floater dialogs:
// floating_name_and_options (91), floater_move (150) and
// floater_list_attributes (256): their stored bytes, the text form both
// ways, the checks of damaged tokens, and what running them records.
#include <string>

#include <gtest/gtest.h>

#include "layers/floater_dialogs.h"
#include "layers/layers_list.h"
#include "tests/layers/floater_tree_fixture.h"
#include "tests/script/recorder_fixture.h"
#include "toolkit/circular_list.h"

namespace {

using recorder_test::Bytes;
using recorder_test::hex;
using recorder_test::TextCase;

class LayerListTokens : public recorder_test::RecordingTest {
  protected:
    bool alerted(int16_t index) const
    {
        for (const AlertLogEntry& entry : alert_log())
            if (entry.index == index)
                return true;
        return false;
    }
};

const TextCase kNameAndOptionsCases[] = {
    // An odd name is padded to an even size: 14 + 4.
    {"odd_name", "floating_name_and_options \"Sky\" top 5 left -3 algorithm 4",
     "005B 0000 00000012 0005 FFFD 0004 03536B79",
     "floating_name_and_options \"Sky\" top 5 left -3 algorithm 4\n"},
    {"even_name", "floating_name_and_options \"Ab\" top 0 left 0 algorithm 0",
     "005B 0000 00000012 0000 0000 0000 02416200",
     "floating_name_and_options \"Ab\" top 0 left 0 algorithm 0\n"},
    {"empty_name", "floating_name_and_options \"\" top -32767 left 32767 algorithm 1",
     "005B 0000 00000010 8001 7FFF 0001 0000",
     "floating_name_and_options \"\" top -32767 left 32767 algorithm 1\n"},
    // An algorithm beyond 5 is 5.
    {"algorithm_12", "floating_name_and_options \"L\" top 1 left 2 algorithm 12",
     "005B 0000 00000010 0001 0002 0005 014C", "floating_name_and_options \"L\" top 1 left 2 algorithm 5\n"},
};

class NameAndOptionsText : public LayerListTokens, public testing::WithParamInterface<TextCase> {};

TEST_P(NameAndOptionsText, ParsesStoresAndPrintsBack)
{
    expect_text_round_trip(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Lines, NameAndOptionsText, testing::ValuesIn(kNameAndOptionsCases),
                         recorder_test::text_case_name);

TEST_F(LayerListTokens, ANameLongerThan31IsCutWhenParsedAndWhenRead)
{
    const std::string forty(40, 'n');
    const Bytes parsed = parse_line("floating_name_and_options \"" + forty + "\" top 0 left 0 algorithm 0");
    ASSERT_EQ(parsed.size(), 14u + 32u);
    EXPECT_EQ(parsed[14], 31);
    // A recorded name of 40 (the length 14 + 42 accounts for it) reads as 31.
    Bytes stored = hex("005B 0000 00000038 0000 0000 0000");
    stored.push_back(40);
    stored.insert(stored.end(), 40, 'n');
    stored.push_back(0);
    EXPECT_EQ(print_tokens(stored),
              "floating_name_and_options \"" + std::string(31, 'n') + "\" top 0 left 0 algorithm 0\n");
}

TEST_F(LayerListTokens, ANameThatDisagreesWithTheTokenLengthIsRefused)
{
    for (const char* damaged : {
             "005B 0000 00000012 0001 0002 0003 05536B79", // claims 5 characters in 3
             "005B 0000 00000012 0001 0002 0003 01536B79", // 1 character, 2 bytes to spare
             "005B 0000 0000000E 0001 0002 0003",          // no name at all
         })
        EXPECT_EQ(run(kScriptOpPrintText, hex(damaged)), 0) << damaged;
    EXPECT_TRUE(recorded_.got.empty());
}

TEST_F(LayerListTokens, RecordingTheAttributesClampsTheAlgorithm)
{
    const uint8_t name[] = {3, 'S', 'k', 'y'};
    record_floater_attributes(name, -4, 7, 9);
    EXPECT_EQ(recorded_.got, hex("005B 0000 00000012 FFFC 0007 0005 03536B79"));
}

// floater_move: both paths, "@" the bottom of the stack and "(2)" the second
// layer, each ended by "~" and padded.
constexpr char kMoveText[] = "floater_move item_size 4\n"
                             "  string_data  (1)~\n"
                             "  floater_move2 to_size 2\n"
                             "  string_data  @~\n";
constexpr char kMoveStored[] = "0096 0000 00000016 00000004 00000002 2831297E 407E";

constexpr char kAttributesText[] = "floater_list_attributes open 1 visible 0 item_size 4\n"
                                   "  string_data  (1)~\n";
constexpr char kAttributesStored[] = "0100 0000 00000012 0100 00000004 2831297E";

TEST_F(LayerListTokens, TheListCommandsReadTheirStringDataAndPrintItBack)
{
    EXPECT_EQ(import_text(kMoveText), hex(kMoveStored));
    EXPECT_EQ(print_tokens(hex(kMoveStored)), kMoveText);
    EXPECT_EQ(import_text(kAttributesText), hex(kAttributesStored));
    EXPECT_EQ(print_tokens(hex(kAttributesStored)), kAttributesText);
    // Blanks between the characters are skipped; data may run over lines.
    EXPECT_EQ(import_text("floater_list_attributes open 1 visible 0 item_size 4\n"
                          "  string_data  ( 1\n"
                          "  string_data  ) ~\n"),
              hex(kAttributesStored));
}

TEST_F(LayerListTokens, ALongPathPrintsSixtyFourCharactersALine)
{
    std::string path;
    for (int i = 0; i < 34; ++i)
        path += "(" + std::to_string(i % 10) + ")";
    path += "~~"; // 104 characters
    const std::string text = "floater_list_attributes open 0 visible 1 item_size 104\n  string_data  " +
                             path.substr(0, 64) + "\n  string_data  " + path.substr(64) + "\n";
    const Bytes stored = import_text(text);
    ASSERT_EQ(stored.size(), 14u + 104u);
    EXPECT_EQ(print_tokens(stored), text);
}

TEST_F(LayerListTokens, DamagedTextIsRefused)
{
    const char* const damaged[] = {
        // a size no data follows: the file ends, nothing is made of the claim
        "floater_list_attributes open 1 visible 0 item_size 100000000\n  string_data  (1)~\n",
        // beyond the limit
        "floater_list_attributes open 1 visible 0 item_size 100000002\n  string_data  (1)~\n",
        // odd: a path is padded to an even size
        "floater_list_attributes open 1 visible 0 item_size 3\n  string_data  (1)\n",
        // a control character in the data
        "floater_list_attributes open 1 visible 0 item_size 4\n  string_data  (\x01)~\n",
        // a line with another first word
        "floater_list_attributes open 1 visible 0 item_size 4\n  hex_data  (1)~\n",
        // the second path's line is missing
        "floater_move item_size 2\n  string_data  @~\n",
        "floater_move item_size 2\n  string_data  @~\n  floater_move3 to_size 2\n  string_data  @~\n",
    };
    for (const char* text : damaged)
        EXPECT_TRUE(import_text(text).empty()) << text;
}

TEST_F(LayerListTokens, SizesThatDisagreeWithTheTokenLengthAreRefused)
{
    for (const char* damaged : {
             "0096 0000 00000016 00000004 00000004 2831297E 407E", // 8 bytes claimed, 6 there
             "0096 0000 00000016 00000002 00000002 2831297E 407E", // 2 bytes left over
             "0096 0000 00000016 FFFFFFFE 00000008 2831297E 407E", // a negative size
             "0096 0000 00000010 00000000",                        // the sizes cut short
             "0100 0000 00000012 0100 00000006 2831297E",          // 6 bytes claimed, 4 there
             "0100 0000 00000012 0100 00000002 2831297E",
             "0100 0000 00000012 0200 00000004 2831297E", // open is 0 or 1
         }) {
        EXPECT_EQ(run(kScriptOpPrintText, hex(damaged)), 0) << damaged;
        EXPECT_EQ(run(kScriptOpExecute, hex(damaged)), 0) << damaged;
    }
    EXPECT_TRUE(recorded_.got.empty());
}

// Layer paths cannot be resolved yet: the commands say so and are recorded
// again, as a replay of the recording would be.
TEST_F(LayerListTokens, RunningAListCommandReportsThePathAndRecordsItAgain)
{
    EXPECT_EQ(run(kScriptOpExecute, hex(kMoveStored)), 1);
    EXPECT_TRUE(alerted(551));
    EXPECT_EQ(recorded_.got, hex(kMoveStored));
    recorded_.got.clear();
    clear_alert_log();
    EXPECT_EQ(run(kScriptOpExecute, hex(kAttributesStored)), 1);
    EXPECT_TRUE(alerted(551));
    EXPECT_EQ(recorded_.got, hex(kAttributesStored));
}

TEST_F(LayerListTokens, ReplayingTheAttributesWithoutADocumentRecordsThemAgain)
{
    const Bytes stored = hex("005B 0000 00000012 0005 FFFD 0004 03536B79");
    EXPECT_EQ(run(kScriptOpExecute, stored), 1);
    EXPECT_EQ(recorded_.got, stored);
}

TEST(FloaterWebLink, TurningTheLinkOffKeepsItsAreaForNextTime)
{
    struct Case {
        uint32_t flags;
        bool on;
        int16_t area;
        uint32_t expected;
    };
    const Case cases[] = {
        {0x0000, true, 1, 0x0C00},  {0x0000, true, 2, 0x1400},  {0x0000, true, 3, 0x2400},
        {0x1C40, true, 1, 0x0C40},  {0x1400, false, 1, 0x1000}, {0x2C02, false, 2, 0x2802},
        {0x0000, false, 3, 0x0000}, {0x0040, true, 9, 0x0C40},
    };
    for (const Case& c : cases)
        EXPECT_EQ(floater_web_link_flags(c.flags, c.on, c.area), c.expected) << std::hex << c.flags;
    EXPECT_EQ(floater_link_area(0x1000), 2);
    EXPECT_EQ(floater_link_area(0x2000), 3);
    EXPECT_EQ(floater_link_area(0x0C00), 1);
    EXPECT_EQ(floater_link_area(0x0000), 1);
    // Off and on again preselects the same area.
    EXPECT_EQ(floater_link_area(floater_web_link_flags(0x1400, false, 1)), 2);
}

} // namespace
