// Express In Image: the ramp index of a luminance and its bias, the canvas
// through the gradation as one step (the colour always, whatever channel is
// current), and token 148.
#include "effects/express.h"

#include <vector>

#include <gtest/gtest.h>

#include "effects/effect_frame.h"
#include "materials/gradation.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "shell/alerts.h"
#include "tests/layers/floater_drops_fixture.h"
#include "tests/script/recorder_fixture.h"

namespace express_test {
namespace {

using namespace floater_drops_test;

// Turns a bias into 16.16 fixed point, rounded to nearest: 0.25 becomes 16384 and 1.0 becomes
// 65536. The bias must not be negative, since the result is unsigned.
uint32_t offset_of(double bias)
{
    return uint32_t(65536.0 * bias + 0.5);
}

// Black at the start, white at the end; bias 0.5 wraps a mid-grey round to
// the start; bias 1.0 is bias 0 for every pixel but white.
TEST(ExpressRampIndex, FollowsLuminanceAndTheBias)
{
    // The weighted sum 30r + 59g + 11b reaches 25500 at white; it is scaled to 65536 and divided
    // by 16 for the index. Grey 128 gives 32896, so index 2056. A total of 65536 stays 4096 for
    // white at bias 0 but wraps to 0 for black at bias 1, so the ramp needs 4097 entries.
    const struct {
        uint32_t pixel;
        double bias;
        uint32_t index;
    } cases[] = {
        {0x000000, 0.0, 0},
        {0xFFFFFF, 0.0, 4096},
        {0x808080, 0.0, 128u * 100 * 65536 / 25500 / 16},
        {0xFF0000, 0.0, 30u * 255 * 65536 / 25500 / 16},
        {0x808080, 0.5, (128u * 100 * 65536 / 25500 + 32768) % 65536 / 16},
        {0x000000, 0.5, 2048},
        {0xFFFFFF, 1.0, 0},
        {0x808080, 1.0, 128u * 100 * 65536 / 25500 / 16},
        {0x000000, 1.0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(express_ramp_index(c.pixel, offset_of(c.bias)), c.index)
            << std::hex << c.pixel << " " << c.bias;
    // A mid-grey at bias 0.5 lands near the gradation's start.
    EXPECT_LT(express_ramp_index(0x808080, offset_of(0.5)), 16u);
}

class ExpressTest : public FloaterDropsTest {
  protected:
    void SetUp() override
    {
        FloaterDropsTest::SetUp();
        make_front_document(40, 60, 0);
        // The grey x * 4 + y runs from 0 to 275 before it is cut to a byte, so the 60 by 40 canvas
        // holds all 256 luminances.
        fill(document_, [](int32_t x, int32_t y) { return uint32_t((x * 4 + y) & 0xFF) * 0x010101u; });
        saved_ = express_in_image_bias;
        clear_alert_log();
    }
    void TearDown() override
    {
        express_in_image_bias = saved_;
        FloaterDropsTest::TearDown();
    }
    double saved_ = 0.0;
};

TEST_F(ExpressTest, TheCanvasTakesTheRampColourOfEachLuminanceAsOneStep)
{
    // A quarter turn shifts the index by 1024 of 4096, so a run that ignored the bias would not
    // match.
    express_in_image_bias = 0.25;
    const std::vector<uint32_t> before = read_plane(&document_->color_plane, 40, 60);
    express_in_image(1);
    // The ramp is fetched after the run because the run is what makes the gradation when there is
    // none.
    const uint32_t* ramp = gradation_ramp();
    ASSERT_NE(ramp, nullptr) << "a two-point gradation was made";
    const std::vector<uint32_t> after = read_plane(&document_->color_plane, 40, 60);
    // The expected colour is looked up from the pixel as it was before the run. The ramp entry's
    // own top byte is masked off and the canvas keeps its own.
    for (size_t i = 0; i < after.size(); ++i)
        ASSERT_EQ(after[i], (before[i] & 0xFF000000u) |
                                (ramp[express_ramp_index(before[i], offset_of(0.25))] & 0x00FFFFFFu))
            << i;
    EXPECT_EQ(undo_newest_record()->label, kExpressInImageToken);
    EXPECT_EQ(recorded_tokens(), std::vector<int16_t>{kExpressInImageToken});
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(read_plane(&document_->color_plane, 40, 60), before);
}

using namespace recorder_test;

// clang-format off
const TextCase kTextCases[] = {
    {"Zero", "new_express_in_image bias 0", "0094 0000 00000014 0000 0000 0000 0000 0000 0000",
     "new_express_in_image bias  0.00000\n"},
    {"Half", "new_express_in_image bias 0.5", "0094 0000 00000014 3FFE 3FFE 8000 0000 0000 0000",
     "new_express_in_image bias  0.50000\n"},
    {"One", "new_express_in_image bias 1", "0094 0000 00000014 3FFF 3FFF 8000 0000 0000 0000",
     "new_express_in_image bias  1.00000\n"},
};
// clang-format on

class ExpressTokenText : public RecorderTest, public testing::WithParamInterface<TextCase> {};

// 0094 is token 148, and the length 0x14 = 20 is the 8-byte header plus one 12-byte extended. That
// number stores its exponent word twice: 3FFE is one below the bias 3FFF, so with mantissa 8000
// the value is 1.0 x 2^-1 = 0.5.
TEST_P(ExpressTokenText, ParsePrintAndParseAgainGiveTheSameBytes)
{
    expect_text_round_trip(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Tokens, ExpressTokenText, testing::ValuesIn(kTextCases), text_case_name);

TEST_F(RecorderTest, ExpressTextIsClampedAndDamagedTokensRefused)
{
    EXPECT_EQ(parse_line("new_express_in_image bias 7"),
              hex("0094 0000 00000014 3FFF 3FFF 8000 0000 0000 0000"));
    EXPECT_TRUE(parse_line("new_express_in_image 0.5").empty());
    // Only a 12-byte value is accepted: the first token carries 8 bytes of data, the second none.
    for (const char* stored : {"0094 0000 00000010 3FFF 8000 0000 0000", "0094 0000 00000008"}) {
        EXPECT_EQ(run(kScriptOpPrintText, hex(stored)), 0) << stored;
        EXPECT_EQ(run(kScriptOpExecute, hex(stored)), 0) << stored;
    }
    // An extended that is no number, or far past 1, leaves a bias on the gradation.
    const double saved = express_in_image_bias;
    // Exponent 7FFF with mantissa C000 is a NaN; 4010 is 17 above the bias, so the second value is
    // 2^17 = 131072. The return value is ignored because either refusing or holding the value
    // satisfies the rule.
    for (const char* stored : {"0094 0000 00000014 7FFF 7FFF C000 0000 0000 0000",
                               "0094 0000 00000014 4010 4010 8000 0000 0000 0000"}) {
        (void)run(kScriptOpExecute, hex(stored));
        // A NaN fails both comparisons, so this catches one that was stored as well as a value out
        // of range.
        EXPECT_TRUE(express_in_image_bias >= 0.0 && express_in_image_bias <= 1.0) << stored;
    }
    // The bias outlives the test and this fixture's cases play tokens that may change it, so it is
    // put back by hand.
    express_in_image_bias = saved;
}

} // namespace
} // namespace express_test
