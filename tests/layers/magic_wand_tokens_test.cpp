// The magic wand's script commands: each line's token bytes and printed
// form, binary values held to the text's ranges, damaged tokens refused,
// the parameter descriptors, and a played click selecting as a click does.
#include <gtest/gtest.h>

#include "layers/color_cube.h"
#include "layers/fill_engine.h"
#include "layers/magic_wand.h"
#include "script/text_form_describe.h"
#include "tests/layers/played_document_fixture.h"

namespace {

using recorder_test::hex;
using recorder_test::TextCase;

class MagicWandTokenText : public recorder_test::RecorderTest,
                           public testing::WithParamInterface<TextCase> {};

TEST_P(MagicWandTokenText, ParsesToTheBytesAndPrintsBack)
{
    expect_text_round_trip(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Lines, MagicWandTokenText,
    testing::Values(TextCase{"Options", "magic_wand_options tolerance 32 feather 0 antialias 3 sel_style 0",
                             "010C 0000 00000014 0020 0000 0000 0000 0003 0000",
                             "magic_wand_options tolerance 32 feather 0 antialias 3 sel_style 0\n"},
                    TextCase{"OptionsTop",
                             "magic_wand_options tolerance 255 feather 200 antialias 1 sel_style 2",
                             "010C 0000 00000014 00FF 0000 00C8 0000 0001 0002",
                             "magic_wand_options tolerance 255 feather 200 antialias 1 sel_style 2\n"},
                    // The parse holds each value to its range.
                    TextCase{"OptionsHeld",
                             "magic_wand_options tolerance 300 feather 999 antialias 9 sel_style 7",
                             "010C 0000 00000014 00FF 0000 00FF 0000 0003 0002",
                             "magic_wand_options tolerance 255 feather 255 antialias 3 sel_style 2\n"},
                    TextCase{"Down", "magic_wand_down h 12 v 34", "010B 0000 00000010 0000 000C 0000 0022",
                             "magic_wand_down h 12 v 34\n"},
                    TextCase{"DownHeld", "magic_wand_down h 200000000 v -5",
                             "010B 0000 00000010 05F5 E100 0000 0000", "magic_wand_down h 100000000 v 0\n"},
                    // A drag's release: the point, then its rectangle.
                    TextCase{"DownDragged", "magic_wand_down h 12 v 34 top 1 left 2 bottom 20 right 30",
                             "010B 0000 00000018 0000 000C 0000 0022 0001 0002 0014 001E",
                             "magic_wand_down h 12 v 34 top 1 left 2 bottom 20 right 30\n"},
                    TextCase{"DownDraggedHeld", "magic_wand_down h 12 v 34 top -1 left -2 bottom 20 right 30",
                             "010B 0000 00000018 0000 000C 0000 0022 0000 0000 0014 001E",
                             "magic_wand_down h 12 v 34 top 0 left 0 bottom 20 right 30\n"}),
    recorder_test::text_case_name);

TEST_F(MagicWandTokenText, BadLinesWriteNothing)
{
    for (const char* line : {"magic_wand_options tolerance 32 feather 0 antialias 3",
                             "magic_wand_options tolerance 32 feather 0 antialias 3 sel_style 0 more",
                             "magic_wand_down h 1", "magic_wand_down v 1 h 2", "magic_wand_down h x v 2",
                             "magic_wand_down h 1 v 2 top 1 left 2 bottom 3",
                             "magic_wand_down h 1 v 2 left 1 top 2 bottom 3 right 4",
                             "magic_wand_down h 1 v 2 top 1 left 2 bottom 3 right 4 more"})
        EXPECT_TRUE(parse_line(line).empty()) << line;
}

// The print rounds the 16.16 values to whole numbers, and binary values are
// held to the ranges of the text and the settings.
TEST_F(MagicWandTokenText, BinaryValuesPrintRoundedAndHeld)
{
    EXPECT_EQ(print_tokens(hex("010C 0000 00000014 0020 8000 0010 7FFF 0002 0001")),
              "magic_wand_options tolerance 33 feather 16 antialias 2 sel_style 1\n");
    EXPECT_EQ(print_tokens(hex("010C 0000 00000014 0100 0000 FFFF FFFF 0007 FFFF")),
              "magic_wand_options tolerance 255 feather 0 antialias 3 sel_style 0\n");
}

// A token of any other length is refused before an item is read, and
// printing goes no further.
TEST_F(MagicWandTokenText, DamagedTokensAreRefused)
{
    for (const char* stored :
         {"010C 0000 00000012 0020 0000 0000 0000 0003",
          "010C 0000 00000016 0020 0000 0000 0000 0003 0000 0000", "010C 0000 00000008",
          "010B 0000 0000000E 0000 000C 0000", "010B 0000 00000012 0000 000C 0000 0022 0000",
          "010B 0000 00000008", "010B 0000 00000014 0000 000C 0000 0022 0001 0002",
          "010B 0000 0000001A 0000 000C 0000 0022 0001 0002 0014 001E 0000"}) {
        EXPECT_EQ(print_tokens(hex(stored)), "") << stored;
        EXPECT_EQ(run(kScriptOpExecute, hex(stored)), 0) << stored;
        EXPECT_EQ(run(kScriptOpDescribe, hex(stored)), 0) << stored;
    }
}

// Played, 268 takes its values (held) and the mode; 267 samples the point and
// selects as a click does, with the mode 268 left.
class MagicWandPlayed : public recorder_test::PlayedDocumentTest {
  protected:
    MagicWandPlayed() : PlayedDocumentTest(0xFF808080u) {}
    void SetUp() override
    {
        PlayedDocumentTest::SetUp();
        init_wand_color_tables();
        wand_clear_color_selection();
        fill_state.channel_target = 0;
    }
    void TearDown() override
    {
        wand_release_document(document_);
        PlayedDocumentTest::TearDown();
    }
};

TEST_F(MagicWandPlayed, OptionsThenDownSelectLikeAClick)
{
    for (int16_t y = 5; y < 15; ++y) {
        uint32_t row[10];
        std::fill(std::begin(row), std::end(row), 0xFF404040u);
        ASSERT_TRUE(tile_grid_put_row(&document_->color_plane, y, 20, 10, row));
    }
    ASSERT_EQ(run(kScriptOpExecute, hex("010C 0000 00000014 7FFF FFFF 0000 0000 0002 0001")), 1);
    EXPECT_EQ(magic_wand.tolerance, kWandValueMaximum) << "held to 0xFF0000";
    EXPECT_EQ(magic_wand.anti_alias, 0);
    EXPECT_EQ(magic_wand.contiguous, 1);
    EXPECT_EQ(magic_wand.mode, kWandModeAdd);
    ASSERT_EQ(
        run(kScriptOpExecute, parse_line("magic_wand_options tolerance 0 feather 0 antialias 2 sel_style 0")),
        1);
    ASSERT_EQ(run(kScriptOpExecute, parse_line("magic_wand_down h 25 v 10")), 1);
    EXPECT_EQ(canvas_at(25, 10) >> 24, 0u);
    EXPECT_EQ(canvas_at(20, 5) >> 24, 0u);
    EXPECT_EQ(canvas_at(19, 5) >> 24, 255u);
    EXPECT_EQ(canvas_at(30, 14) >> 24, 255u);
    EXPECT_EQ(document_->has_selection, 1);
    EXPECT_EQ(magic_wand.seed, (OktPoint{10, 25}));
    // A point outside the picture selects nothing and leaves no step.
    ASSERT_EQ(run(kScriptOpExecute, parse_line("magic_wand_down h 5000 v 10")), 1);
    EXPECT_EQ(magic_wand.seed, (OktPoint{10, 25}));
}

std::vector<ParamDescriptor> g_described;

// Tolerance and feather as two-value descriptors over 0..0xFF0000, the flags
// 0..3 and the selection mode 0..2, each at its payload position and with
// its label.
TEST_F(MagicWandPlayed, DescribesTheFourOptions)
{
    g_described.clear();
    describe_walk() = DescribeWalk{};
    describe_walk().row = [](const ParamDescriptor& d, int32_t) { g_described.push_back(d); };
    describe_walk().opened[0] = 1;
    ASSERT_EQ(run(kScriptOpDescribe, hex("010C 0000 00000014 0020 0000 0000 0000 0003 0000")), 1);
    describe_walk() = DescribeWalk{};
    ASSERT_EQ(g_described.size(), 4u);
    const int16_t kinds[] = {kDescribeLongPair, kDescribeLongPair, kDescribeShortRange, kDescribeShortRange};
    const int32_t offsets[] = {8, 12, 16, 18};
    const int32_t maxima[] = {0xFF0000, 0xFF0000, 3, 2};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(g_described[i].kind, kinds[i]) << i;
        EXPECT_EQ(g_described[i].position & 0xFFFF, offsets[i]) << i;
        const int32_t maximum =
            g_described[i].kind == kDescribeLongPair ? g_described[i].d : g_described[i].b;
        EXPECT_EQ(maximum, maxima[i]) << i;
    }
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(g_described[0].label + 1), g_described[0].label[0]),
              "Tolerance");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(g_described[3].label + 1), g_described[3].label[0]),
              "Selection mode");
}

} // namespace
