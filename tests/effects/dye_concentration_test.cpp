// Dye Concentration: the weights of a concentration, the canvas with a
// uniform factor (1.0 keeps the colours, 0 leaves bare paper), the image's
// own luminance as the source, a source that names nothing, and token 17.
#include "effects/dye_concentration.h"

#include <vector>

#include <gtest/gtest.h>

#include "raster/blend_tables.h"
#include "raster/pixel_colour.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "shell/alerts.h"
#include "tests/layers/floater_drops_fixture.h"
#include "tests/script/recorder_fixture.h"

namespace dye_concentration_test {
namespace {

using namespace floater_drops_test;

TEST(DyeWeights, HoldEightThousandOneHundredNinetyTwoForOne)
{
    EXPECT_EQ(dye_weight(1.0), 8192u);
    EXPECT_EQ(dye_weight(0.0), 0u);
    EXPECT_EQ(dye_weight(0.5), 4096u);
    // 8 x 8192 is 65536, one more than 16 bits hold, so the weight stops at 65535.
    EXPECT_EQ(dye_weight(8.0), 65535u);
    // Between the two weights by the modulation value; a minimum above the
    // maximum makes the factor fall as the value rises.
    EXPECT_EQ(dye_modulated_weight(0, 8192, 4096), 4096u);
    EXPECT_EQ(dye_modulated_weight(255, 8192, 4096), 8192u);
    // (255 x -4096 + 127) / 255 truncates toward zero: one above kmax.
    EXPECT_EQ(dye_modulated_weight(255, 4096, 8192), 4097u);
    // The falling case written with positive numbers, since the operands are unsigned: (524288 -
    // 127) / 255 is 2055, and the weight 8192 - 2055 = 6137.
    EXPECT_EQ(dye_modulated_weight(128, 4096, 8192), 8192u - (128u * 4096 - 127) / 255);
}

class DyeTest : public FloaterDropsTest {
  protected:
    void SetUp() override
    {
        FloaterDropsTest::SetUp();
        // The expected colours below are computed with the raster mixing function, so the tables
        // are loaded before any test body runs.
        ASSERT_TRUE(load_blend_tables());
        make_front_document(30, 50, 0);
        // Byte 3 varies with x, up to 245 in the last of the 50 columns, so the tests can see that
        // transparency passes through unchanged.
        fill(document_, [](int32_t x, int32_t y) {
            return uint32_t(x * 5) << 24 | uint32_t((x * 7 + y * 3) & 0xFF) * 0x010203u;
        });
        // The settings are shared by the whole program; the tests overwrite them in run(), and
        // TearDown puts this copy back.
        saved_ = dye_settings();
        clear_alert_log();
    }
    void TearDown() override
    {
        dye_settings() = saved_;
        FloaterDropsTest::TearDown();
    }
    std::vector<uint32_t> plane() { return read_plane(&document_->color_plane, 30, 50); }
    // Puts the values straight into the shared settings and then runs the command, which takes
    // them from there.
    void run(double maximum, double minimum, int16_t using_source)
    {
        dye_settings() = DyeSettings{maximum, minimum, using_source};
        adjust_dye_concentration_dialog(1);
    }
    DyeSettings saved_;
};

TEST_F(DyeTest, AUniformFactorMixesThroughTheDensityTablesAndZeroLeavesPaper)
{
    const std::vector<uint32_t> before = plane();
    // With source 1 the maximum alone counts: the minimum of 0.5 has no effect, and each pixel is
    // mixed at 8192.
    run(1.0, 0.5, 1);
    std::vector<uint32_t> after = plane();
    // The expected colour passes through the mixing function instead of being compared with the
    // old pixel, so any rounding in the tables is in both sides.
    for (size_t i = 0; i < after.size(); ++i)
        ASSERT_EQ(after[i],
                  (before[i] & 0xFF000000u) | (mix_colors_linear_x8(0xFFFFFF, before[i], 8192) & 0x00FFFFFFu))
            << i;
    EXPECT_EQ(undo_newest_record()->label, kDyeConcentrationToken);
    EXPECT_EQ(recorded_tokens(), std::vector<int16_t>{kDyeConcentrationToken});
    const uint32_t paper = mix_colors_linear_x8(0xFFFFFF, 0x000000, 0) & 0x00FFFFFFu;
    // This run starts from the plane the first one left. The saved pixels still serve, because
    // only their byte 3 is used and both runs keep it; at weight 0 the colour no longer matters.
    run(0.0, 0.0, 1);
    after = plane();
    for (size_t i = 0; i < after.size(); ++i)
        ASSERT_EQ(after[i], (before[i] & 0xFF000000u) | paper) << i;
}

TEST_F(DyeTest, TheImageLuminanceVariesTheFactorAndBlackAtMinimumZeroIsPaper)
{
    fill(document_, [](int32_t x, int32_t) { return x < 25 ? 0x000000u : 0x808080u; });
    run(2.0, 0.0, 3);
    const uint32_t paper = mix_colors_linear_x8(0xFFFFFF, 0x000000, 0) & 0x00FFFFFFu;
    const std::vector<uint32_t> after = plane();
    EXPECT_EQ(after[0] & 0x00FFFFFFu, paper) << "black has luminance 0: weight kmin = 0";
    // Grey 0x80 has luminance 128. With weights from 0 to 16384 that gives (128 x 16384 + 127) /
    // 255 = 8224, slightly above the 8192 of an unchanged concentration.
    const uint32_t k = dye_modulated_weight(128, dye_weight(2.0), 0);
    // Index 30 is column 30 of the first row, in the grey part that starts at column 25.
    EXPECT_EQ(after[30] & 0x00FFFFFFu, mix_colors_linear_x8(0xFFFFFF, 0x808080, k) & 0x00FFFFFFu);
}

TEST_F(DyeTest, ASourceThatNamesNothingChangesAndRecordsNothing)
{
    // Maximum 2 would change the colours if a source were found, so an equal plane shows that the
    // command stopped before it wrote, and the empty lists that it left no trace.
    const std::vector<uint32_t> before = plane();
    for (int16_t using_source : {int16_t(5), int16_t(8)})
        run(2.0, 0.0, using_source);
    EXPECT_EQ(plane(), before);
    EXPECT_TRUE(list_is_empty(&document_->undo_list));
    EXPECT_TRUE(recorded_tokens().empty());
}

using namespace recorder_test;

// clang-format off
const TextCase kTextCases[] = {
    {"Defaults", "adjust_dye_concentration maximum 1 minimum 0.5 using 1",
     "0011 0000 00000022 3FFF 3FFF 8000 0000 0000 0000 3FFE 3FFE 8000 0000 0000 0000 0001",
     "adjust_dye_concentration maximum  1.00000 minimum  0.50000 using 1\n"},
    {"Paper", "adjust_dye_concentration maximum 8 minimum 0 using 2",
     "0011 0000 00000022 4002 4002 8000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0002",
     "adjust_dye_concentration maximum  8.00000 minimum  0.00000 using 2\n"},
};
// clang-format on

class DyeTokenText : public RecorderTest, public testing::WithParamInterface<TextCase> {};

// The length 0x22 counts the whole token: 8 bytes of header, 12 for each of the two factors and 2
// for the source.
TEST_P(DyeTokenText, ParsePrintAndParseAgainGiveTheSameBytes)
{
    expect_text_round_trip(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Tokens, DyeTokenText, testing::ValuesIn(kTextCases), text_case_name);

TEST_F(RecorderTest, DyeTextIsHeldToTheDialogsRangeAndDamagedTokensRefused)
{
    // Values out of range are brought to the nearest limit, not refused: 9 becomes 8 (exponent
    // word 4002), -1 becomes 0 and source 12 becomes 8.
    EXPECT_EQ(parse_line("adjust_dye_concentration maximum 9 minimum -1 using 12"),
              hex("0011 0000 00000022 4002 4002 8000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0008"));
    // A missing word is different: without the source the line gives no token at all.
    EXPECT_TRUE(parse_line("adjust_dye_concentration maximum 1 minimum 0.5").empty());
    // The first token is 0x20 bytes long and lacks the source word; the second is a bare header.
    // Both printing and execution must answer 0.
    for (const char* stored :
         {"0011 0000 00000020 3FFF 3FFF 8000 0000 0000 0000 3FFE 3FFE 8000 0000 0000 0000",
          "0011 0000 00000008"}) {
        EXPECT_EQ(run(kScriptOpPrintText, hex(stored)), 0) << stored;
        EXPECT_EQ(run(kScriptOpExecute, hex(stored)), 0) << stored;
    }
}

} // namespace
} // namespace dye_concentration_test
