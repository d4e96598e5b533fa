// The script commands "adjust_colors" (token 110) and
// "adjust_selected_colors" (token 111): stored bytes, text both ways, bad
// lines and damaged tokens, and what a replay may set.
#include "color/adjust_colors.h"

#include <gtest/gtest.h>

#include "tests/script/recorder_fixture.h"

namespace {

using recorder_test::hex;
using recorder_test::TextCase;

class AdjustTokenText : public recorder_test::RecorderTest, public testing::WithParamInterface<TextCase> {};

TEST_P(AdjustTokenText, ParsesToTheBytesAndPrintsBack)
{
    expect_text_round_trip(GetParam());
}

// 22 bytes: the header, hue shift, saturation, value (16.16), using. 50
// bytes: the header, nine 16.16 values, the colour, using. Reals become
// 16.16 rounded to nearest: 0.2 is 13107.2, stored 13107; 0.1 is 6553.6,
// stored 6554.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Lines, AdjustTokenText,
    testing::Values(
        TextCase{"Colors", "adjust_colors using 3 h 0.5 s -0.25 v 1",
                 "006E 0000 00000016 00008000 FFFFC000 00010000 0003",
                 "adjust_colors using 3 h    0.50000 s   -0.25000 v    1.00000\n"},
        // using is held to 0..7, h to -0.5..0.5, s and v to -1.4..1.4.
        TextCase{"ColorsHeld", "adjust_colors using 9 h -0.9 s 2 v -7",
                 "006E 0000 00000016 FFFF8000 00016666 FFFE999A 0007",
                 "adjust_colors using 7 h   -0.50000 s    1.39999 v   -1.39999\n"},
        TextCase{"Selected",
                 "adjust_selected_colors using 2 h 0.25 s 0.5 v -0.5 hf 0.2 he 0.1 sf 1 se 0.5 vf 1 ve 0.5 "
                 "red 10 green 20 blue 30",
                 "006F 0000 00000032 00004000 00008000 FFFF8000 00003333 0000199A 00010000 00008000"
                 " 00010000 00008000 000A141E 0002",
                 "adjust_selected_colors using 2 h 0.250 s 0.500 v -0.500 hf 0.200 he 0.100 sf 1.000 se 0.500 "
                 "vf 1.000 ve 0.500 red 10 green 20 blue 30\n"},
        // Extents are held to 0..2, feathers to 0..1, colours to 0..255.
        TextCase{"SelectedHeld",
                 "adjust_selected_colors using 300 h 0 s 0 v 0 hf 3 he 2 sf -1 se -1 vf 2 ve 1 "
                 "red 256 green -1 blue 255",
                 "006F 0000 00000032 00000000 00000000 00000000 00020000 00010000 00000000 00000000"
                 " 00020000 00010000 00FF00FF 00FF",
                 "adjust_selected_colors using 255 h 0.000 s 0.000 v 0.000 hf 2.000 he 1.000 sf 0.000 se 0.000 "
                 "vf 2.000 ve 1.000 red 255 green 0 blue 255\n"}),
    recorder_test::text_case_name);
// clang-format on

// A value between two 16.16 steps prints to five places and reads back as
// the same step: -0.24998 is -16382.69, stored -16383.
TEST_F(AdjustTokenText, PrintedValuesReadBackAsTheSameStep)
{
    EXPECT_EQ(parse_line("adjust_colors using 1 h -0.24998 s 0.3 v -1.3"),
              hex("006E 0000 00000016 FFFFC001 00004CCD FFFEB333 0001"));
    EXPECT_EQ(print_tokens(hex("006E 0000 00000016 FFFFC001 00004CCD FFFEB333 0001")),
              "adjust_colors using 1 h   -0.24998 s    0.30000 v   -1.30000\n");
}

TEST_F(AdjustTokenText, BadLinesWriteNothingAndDamagedTokensAreRefused)
{
    for (const char* line : {
             "adjust_colors",
             "adjust_colors using 1 h 0 s 0",
             "adjust_colors using 1 h 0 s 0 v 0 more",
             "adjust_colors h 0 using 1 s 0 v 0",
             "adjust_colors using 1 h nan s 0 v 0",
             "adjust_selected_colors using 1 h 0 s 0 v 0 hf 0 he 0 sf 0 se 0 vf 0 ve 0 red 1 green 2",
             "adjust_selected_colors using 1 h 0 s 0 v 0 he 0 hf 0 sf 0 se 0 vf 0 ve 0 red 1 green 2 blue 3",
             "adjust_selected_colors using 1 h 0 s 0 v 0 hf 0 he 0 sf 0 se 0 vf 0 ve 0 red 1 green 2 blue 3 "
             "x",
         })
        EXPECT_TRUE(parse_line(line).empty()) << line;
    for (const char* stored : {
             "006E 0000 00000008",
             "006E 0000 00000014 00008000 FFFF8001 00010000",
             "006E 0000 00000018 00008000 FFFF8001 00010000 0003 0000",
             "006F 0000 00000030 00004000 00008000 FFFF8001 00003333 0000199A 00010000 00008000"
             " 00010000 00008000 000A141E",
             "006F 0000 00000034 00004000 00008000 FFFF8001 00003333 0000199A 00010000 00008000"
             " 00010000 00008000 000A141E 0002 0000",
         })
        EXPECT_EQ(print_tokens(hex(stored)), "") << stored;
}

// A replay stores the values held to the dialogs' ranges; with no picture
// open nothing else happens.
TEST_F(AdjustTokenText, AReplayStoresTheSettingsHeldToTheDialogRanges)
{
    const AdjustColorsSettings saved = adjust_colors_settings();
    const AdjustSelectedColorsSettings saved_selected = adjust_selected_colors_settings();
    EXPECT_EQ(run(kScriptOpExecute, hex("006E 0000 00000016 7FFFFFFF 80000000 00010000 0004")), 1);
    const AdjustColorsSettings& s = adjust_colors_settings();
    EXPECT_EQ(s.hue_shift, 0.5);
    EXPECT_EQ(s.saturation, -90832.0 / 65536.0);
    EXPECT_EQ(s.value, 1.0);
    EXPECT_EQ(s.using_source, 4);

    EXPECT_EQ(run(kScriptOpExecute, hex("006F 0000 00000032 00004000 00008000 FFFF8001 00030000 FFFFFFFF"
                                        " 00010000 00008000 00010000 00020000 FF0A141E 0009")),
              1);
    const AdjustSelectedColorsSettings& t = adjust_selected_colors_settings();
    EXPECT_EQ(t.hue_shift, 0.25);
    EXPECT_EQ(t.saturation, 0.5);
    EXPECT_EQ(t.value, -32767.0 / 65536.0);
    EXPECT_EQ(t.hue_extent, 2.0);
    EXPECT_EQ(t.hue_feather, 0.0);
    EXPECT_EQ(t.saturation_extent, 1.0);
    EXPECT_EQ(t.saturation_feather, 0.5);
    EXPECT_EQ(t.lightness_extent, 1.0);
    EXPECT_EQ(t.lightness_feather, 1.0);
    EXPECT_EQ(t.selection_color, 0x000A141Eu);
    EXPECT_EQ(t.using_source, 9);
    adjust_colors_settings() = saved;
    adjust_selected_colors_settings() = saved_selected;
}

} // namespace
