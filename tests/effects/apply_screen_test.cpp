// Apply Screen: the thresholds as levels, the three colours chosen by
// luminance plus the modulation (the image's own luminance, a channel),
// thresholds of 2.0 and 0, a source that names nothing, and token 15.
#include "effects/apply_screen.h"

#include <vector>

#include <gtest/gtest.h>

#include "layers/mask_records.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "shell/alerts.h"
#include "tests/color/current_mask_fixture.h"
#include "tests/layers/floater_drops_fixture.h"
#include "tests/script/recorder_fixture.h"

namespace apply_screen_test {
namespace {

using namespace floater_drops_test;

constexpr int16_t kWidth = 48, kHeight = 20;
// The top bytes are zero, so a pixel's own top byte can be or-ed onto a colour, and the three
// differ, so a wrong choice shows.
constexpr uint32_t kOne = 0xF0E0D0, kTwo = 0x123456, kThree = 0x0A0B0C;

TEST(ScreenThresholdLevel, IsTheThresholdTimes255HeldToTwo)
{
    // 1.1 x 255 is 280.5 and gives 281, so a half goes up. 9.0 gives the same 510 as 2.0, which is
    // also the largest sum of two byte values.
    const struct {
        double threshold;
        int32_t level;
    } cases[] = {{0.0, 0}, {0.8, 204}, {1.1, 281}, {2.0, 510}, {9.0, 510}, {-1.0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(screen_threshold_level(c.threshold), c.level) << c.threshold;
}

class ApplyScreenTest : public FloaterDropsTest {
  protected:
    void SetUp() override
    {
        FloaterDropsTest::SetUp();
        make_front_document(kHeight, kWidth, 0);
        // Greys from black up with a varied top byte; the first column black.
        fill(document_, [](int32_t x, int32_t y) {
            // The grey is at most 47 x 5 + 19 = 254, so the product with 0x010101 fills the three
            // colour bytes without a carry. The top byte x + y varies up to 66, so a run that
            // disturbed it would be caught.
            return uint32_t(x + y) << 24 | uint32_t(x * 5 + (x > 0 ? y : 0)) * 0x010101u;
        });
        // run() overwrites these shared settings, so a copy is kept for TearDown.
        saved_ = apply_screen_settings();
        clear_alert_log();
    }
    void TearDown() override
    {
        apply_screen_settings() = saved_;
        FloaterDropsTest::TearDown();
    }
    std::vector<uint32_t> plane() { return read_plane(&document_->color_plane, kHeight, kWidth); }
    void run(int16_t using_source, double t1, double t2)
    {
        apply_screen_settings() = ApplyScreenSettings{kOne, kTwo, kThree, t1, t2, using_source};
        apply_screen(1);
    }
    // Each pixel as the screen chooses by L = rounded luminance + s against
    // the two levels.
    void expect_screen(const std::vector<uint32_t>& before, int32_t t1, int32_t t2,
                       const std::vector<uint32_t>& modulation)
    {
        // t1 and t2 are levels from 0 to 510, not thresholds, and the modulation holds one value
        // for each pixel in the plane's row order.
        const std::vector<uint32_t> after = plane();
        for (size_t i = 0; i < after.size(); ++i) {
            const uint32_t grey = before[i] & 0xFF; // r = g = b
            // The rounding gives a grey back unchanged: 140 gives 14050 / 100 = 140.
            const int32_t l = int32_t((100 * grey + 50) / 100 + modulation[i]);
            // Both comparisons are strict and the first level is tried first. With levels 281 and
            // 204 a sum of 282 gives colour 1, 281 gives colour 2 and 204 gives colour 3.
            const uint32_t color = l > t1 ? kOne : l > t2 ? kTwo : kThree;
            ASSERT_EQ(after[i], (before[i] & 0xFF000000u) | color) << i;
        }
    }
    ApplyScreenSettings saved_;
};

// Source 2 makes the sum twice the grey: 141 gives 282 and colour 1, 103 gives 206 and colour 2,
// 102 gives 204 and colour 3.
TEST_F(ApplyScreenTest, TheImagesLuminanceAddsToItselfAgainstTheThresholdsAsOneStep)
{
    const std::vector<uint32_t> before = plane();
    run(2, 1.1, 0.8);
    std::vector<uint32_t> luminance(before.size());
    for (size_t i = 0; i < before.size(); ++i)
        luminance[i] = before[i] & 0xFF;
    expect_screen(before, 281, 204, luminance);
    EXPECT_EQ(undo_newest_record()->label, kApplyScreenToken);
    EXPECT_EQ(recorded_tokens(), std::vector<int16_t>{kApplyScreenToken});
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(plane(), before);
}

TEST_F(ApplyScreenTest, ThresholdsOfTwoAndZeroLeaveColourTwoAboveBlackAndColourThreeAtIt)
{
    const std::vector<uint32_t> before = plane();
    // The levels are 510 and 0. Even 255 + 255 is not above 510, so colour 1 is out of reach, and
    // only the black first column has a sum of 0.
    run(2, 2.0, 0.0);
    const std::vector<uint32_t> after = plane();
    for (size_t i = 0; i < after.size(); ++i)
        ASSERT_EQ(after[i], (before[i] & 0xFF000000u) | ((before[i] & 0xFF) == 0 ? kThree : kTwo)) << i;
    // A first threshold below the second never chooses colour 2.
    ASSERT_TRUE(undo_perform(0));
    // The levels are now 128 and 383, and a sum above 383 is above 128 too, so the first
    // comparison takes it.
    run(2, 0.5, 1.5);
    for (uint32_t p : plane())
        ASSERT_NE(p & 0x00FFFFFFu, kTwo);
}

TEST_F(ApplyScreenTest, AChannelModulatesByItsValueAtEachPixel)
{
    MaskRecord* channel = color_test::add_current_document_mask(
        document_, kWidth, kHeight, [](int32_t x, int32_t y) { return (x * 11 + y * 13) & 0xFF; });
    const std::vector<uint32_t> before = plane();
    // Source 5 names the mask just added. At x 20, y 2 the grey 102 and the mask's 246 make 348,
    // colour 1; at x 10, y 3, 53 + 149 = 202 gives colour 3.
    run(5, 1.1, 0.8);
    std::vector<uint32_t> mask(before.size());
    for (size_t i = 0; i < mask.size(); ++i)
        mask[i] = uint32_t(int32_t(i % kWidth) * 11 + int32_t(i / kWidth) * 13) & 0xFF;
    expect_screen(before, 281, 204, mask);
    // The colour changes whatever channel is current: the mask stays.
    std::vector<uint8_t> row(kWidth);
    for (int16_t y = 0; y < kHeight; ++y) {
        mask_read_row(channel, y, 0, kWidth, row.data());
        for (int16_t x = 0; x < kWidth; ++x)
            ASSERT_EQ(row[size_t(x)], mask[size_t(y * kWidth + x)]) << x << "," << y;
    }
}

TEST_F(ApplyScreenTest, ASourceThatNamesNothingChangesAndRecordsNothing)
{
    const std::vector<uint32_t> before = plane();
    // No mask was added here, so 5 names nothing, although it works in the test above.
    for (int16_t using_source : {int16_t(0), int16_t(4), int16_t(5), int16_t(7)})
        run(using_source, 1.1, 0.8);
    EXPECT_EQ(plane(), before);
    EXPECT_TRUE(list_is_empty(&document_->undo_list));
    EXPECT_TRUE(recorded_tokens().empty());
}

using namespace recorder_test;

// clang-format off
const TextCase kTextCases[] = {
    {"Defaults",
     "apply_screen using 1 threshold1 1.1 threshold2 0.8 red1 255 green1 255 blue1 255 red2 0 green2 128 "
     "blue2 0 red3 0 green3 0 blue3 0",
     "000F 0000 0000002E 00FFFFFF 00008000 00000000 3FFF 3FFF 8CCC CCCC CCCC D000 "
     "3FFE 3FFE CCCC CCCC CCCC D000 0001",
     "apply_screen using 1 threshold1  1.10000 threshold2  0.80000 red1 255 green1 255 blue1 255 red2 0 "
     "green2 128 blue2 0 red3 0 green3 0 blue3 0\n"},
    {"Colours", 
     "apply_screen using 6 threshold1 2 threshold2 0 red1 1 green1 2 blue1 3 red2 16 green2 32 blue2 48 "
     "red3 250 green3 251 blue3 252",
     "000F 0000 0000002E 00010203 00102030 00FAFBFC 4000 4000 8000 0000 0000 0000 "
     "0000 0000 0000 0000 0000 0000 0006",
     "apply_screen using 6 threshold1  2.00000 threshold2  0.00000 red1 1 green1 2 blue1 3 red2 16 green2 32 "
     "blue2 48 red3 250 green3 251 blue3 252\n"},
};
// clang-format on

class ApplyScreenTokenText : public RecorderTest, public testing::WithParamInterface<TextCase> {};

// The printed line may differ from the typed one, as a threshold of 2 comes back as 2.00000; the
// stored bytes must not differ.
TEST_P(ApplyScreenTokenText, ParsePrintAndParseAgainGiveTheSameBytes)
{
    expect_text_round_trip(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Tokens, ApplyScreenTokenText, testing::ValuesIn(kTextCases), text_case_name);

TEST_F(RecorderTest, ApplyScreenTextIsHeldToTheDialogsRangesAndDamagedTokensRefused)
{
    // Values out of range are corrected, not refused: source 0 becomes 1, thresholds 7 and -3
    // become 2 and 0, red 300 becomes 255 and blue -5 becomes 0.
    EXPECT_EQ(parse_line("apply_screen using 0 threshold1 7 threshold2 -3 red1 300 green1 0 blue1 0 red2 0 "
                         "green2 0 blue2 0 red3 0 green3 0 blue3 -5"),
              hex("000F 0000 0000002E 00FF0000 00000000 00000000 4000 4000 8000 0000 0000 0000 "
                  "0000 0000 0000 0000 0000 0000 0001"));
    // A line that ends before its last words gives no token at all.
    EXPECT_TRUE(parse_line("apply_screen using 1 threshold1 1 threshold2 1 red1 0").empty());
    // The length counts the eight bytes before the payload: 0x14 is 8 + 12, the three colours
    // alone, and 8 is no payload. Both lengths fit their bytes, so the tokens are refused for
    // being too short.
    for (const char* stored : {"000F 0000 00000014 00FFFFFF 00008000 00000000", "000F 0000 00000008"}) {
        EXPECT_EQ(run(kScriptOpPrintText, hex(stored)), 0) << stored;
        EXPECT_EQ(run(kScriptOpExecute, hex(stored)), 0) << stored;
    }
    // A threshold that is no number is refused; one far past 2 is held there.
    const ApplyScreenSettings saved = apply_screen_settings();
    EXPECT_EQ(
        run(kScriptOpExecute, hex("000F 0000 0000002E 00FFFFFF 00008000 00000000 43FF 43FF C000 0000 0000 "
                                  "0000 3FFE 3FFE 8000 0000 0000 0000 0001")),
        0);
    (void)run(kScriptOpExecute,
              hex("000F 0000 0000002E 00FFFFFF 00008000 00000000 4010 4010 8000 0000 0000 0000 "
                  "3FFE 3FFE 8000 0000 0000 0000 0001"));
    EXPECT_EQ(apply_screen_settings().threshold1, kScreenMostThreshold);
    // The executed token changed the shared settings, and this test does not use the fixture that
    // restores them.
    apply_screen_settings() = saved;
}

} // namespace
} // namespace apply_screen_test
