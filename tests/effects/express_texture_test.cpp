// Express Texture: the run's constants and the level of a pixel, the canvas
// turned grey from its own luminance as the texture, a mask channel written
// alone, a source that names nothing, and token 149.
#include "effects/express_texture.h"

#include <vector>

#include <gtest/gtest.h>

#include "effects/screen_sources.h"
#include "layers/mask_records.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "shell/alerts.h"
#include "tests/color/current_mask_fixture.h"
#include "tests/layers/floater_drops_fixture.h"
#include "tests/script/recorder_fixture.h"

namespace express_texture_test {
namespace {

using namespace floater_drops_test;

// Unequal sides make swapped coordinates show up. Mind the argument order below:
// make_front_document takes the height first, add_current_document_mask the width.
constexpr int16_t kWidth = 40, kHeight = 30;

// Integer weights of 30, 59 and 11 with the remainder dropped: pure green gives 59 x 255 / 100 =
// 150. The texture side is computed this way, while the base goes through screen_luminance, so the
// two must not be exchanged.
uint32_t truncated_luminance(uint32_t p)
{
    return (30 * ((p >> 16) & 0xFF) + 59 * ((p >> 8) & 0xFF) + 11 * (p & 0xFF)) / 100;
}

TEST(ExpressTextureLevel, FollowsTheConstantsOfTheSettings)
{
    const ExpressTextureConstants k = express_texture_constants(ExpressTextureSettings{});
    // The first threshold is scaled by 255, so 1.1 gives 280.5, rounded to 281. The second is in
    // 16.16 fixed point: 0.8 x 65536 rounds to 52429. The contrast is squared first: 3 x 3 x 65536
    // = 589824.
    EXPECT_EQ(k.t1, 281);
    EXPECT_EQ(k.k2, 52429);
    EXPECT_EQ(k.k3, 589824);
    // Texture 200 weighs in as 160, so base 121 meets the threshold exactly and gives 128, and one
    // level more gives 137. At the dark end base 107 gives -14 x 9 + 128 = 2, while 106 would give
    // -7 and is held at 0.
    const struct {
        uint32_t t, base;
        uint8_t level;
    } cases[] = {
        // ((t x 52429 >> 16) + base - 281) x 9 + 128, held to 0..255.
        {0, 0, 0},
        {255, 255, 255},
        {200, 121, uint8_t((160 + 121 - 281) * 9 + 128)},
        {200, 122, uint8_t((160 + 122 - 281) * 9 + 128)},
        {200, 107, uint8_t((160 + 107 - 281) * 9 + 128)},
        {200, 106, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(express_texture_level(c.t, c.base, k), c.level) << c.t << " " << c.base;
    // A contrast of 0 gives 128 everywhere; a texture weight of 0 leaves the
    // luminance alone to decide.
    const ExpressTextureConstants flat = express_texture_constants({1, 1.1, 0.8, 0.0});
    // The initializer order is source, first threshold, second threshold, contrast. Here the
    // second is 0, so the texture term vanishes and the level for a given base must equal the one
    // for texture 0.
    const ExpressTextureConstants untextured = express_texture_constants({1, 0.5, 0.0, 1.0});
    for (uint32_t t : {0u, 77u, 255u})
        for (uint32_t base : {0u, 128u, 255u}) {
            EXPECT_EQ(express_texture_level(t, base, flat), 128);
            EXPECT_EQ(express_texture_level(t, base, untextured), express_texture_level(0, base, untextured));
        }
    // Values past 4.0 are held there, so the level stays within 32 bits.
    const ExpressTextureConstants most = express_texture_constants({1, 9.0, 9.0, 9.0});
    // The limits are 4 x 255, 4 x 65536 and 16 x 65536. The largest magnitude, -1020 x 1048576 =
    // -1069547520, still fits a signed 32-bit integer; without the limit of 4 it could overflow.
    EXPECT_EQ(most.t1, 1020);
    EXPECT_EQ(most.k2, 262144);
    EXPECT_EQ(most.k3, 1048576);
    EXPECT_EQ(express_texture_level(255, 255, most), 255);
    EXPECT_EQ(express_texture_level(0, 0, most), 0);
}

class ExpressTextureTest : public FloaterDropsTest {
  protected:
    void SetUp() override
    {
        FloaterDropsTest::SetUp();
        make_front_document(kHeight, kWidth, 0);
        // The colour bytes change at different rates, so a mixed-up channel weight gives a wrong
        // level. The top byte reaches 39 x 6 = 234 without wrapping and lets the test see that it
        // is kept.
        fill(document_, [](int32_t x, int32_t y) {
            return uint32_t(x * 6) << 24 | uint32_t((x * 7 + y * 3) & 0xFF) << 16 |
                   uint32_t((x * 5) & 0xFF) << 8 | uint32_t((y * 9) & 0xFF);
        });
        saved_ = express_texture_settings();
        clear_alert_log();
    }
    void TearDown() override
    {
        express_texture_settings() = saved_;
        FloaterDropsTest::TearDown();
    }
    std::vector<uint32_t> plane() { return read_plane(&document_->color_plane, kHeight, kWidth); }
    // The settings must be stored before the call, since express_texture_dialog receives none of
    // them. This helper is unrelated to the recorder fixture's run, which takes an operation and a
    // token.
    void run(ExpressTextureSettings s)
    {
        express_texture_settings() = s;
        express_texture_dialog(1);
    }
    ExpressTextureSettings saved_;
};

TEST_F(ExpressTextureTest, TheImagesOwnLuminanceTurnsTheCanvasGreyAsOneStep)
{
    const std::vector<uint32_t> before = plane();
    const ExpressTextureSettings s{2, 1.1, 0.8, 3.0};
    run(s);
    // Constants are derived from the same settings as the run, so the loop checks how the pixels
    // are read and written rather than the arithmetic already covered above.
    const ExpressTextureConstants k = express_texture_constants(s);
    const std::vector<uint32_t> after = plane();
    for (size_t i = 0; i < after.size(); ++i) {
        const uint32_t p = before[i];
        // Both inputs come from the same old pixel: its truncated luminance as the texture and its
        // screen luminance as the base.
        const uint32_t v = express_texture_level(truncated_luminance(p), screen_luminance(p), k);
        ASSERT_EQ(after[i], (p & 0xFF000000u) | v * 0x010101u) << i;
    }
    EXPECT_EQ(undo_newest_record()->label, kExpressTextureToken);
    EXPECT_EQ(recorded_tokens(), std::vector<int16_t>{kExpressTextureToken});
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(plane(), before);
}

TEST_F(ExpressTextureTest, AMaskChannelTakesTheLevelAndTheColoursStay)
{
    // The pattern peaks at 39 x 3 + 29 x 5 = 262, past a byte, which is why the expected base
    // below is masked with 0xFF.
    MaskRecord* mask = color_test::add_current_document_mask(
        document_, kWidth, kHeight, [](int32_t x, int32_t y) { return x * 3 + y * 5; });
    const std::vector<uint32_t> colours = plane();
    const ExpressTextureSettings s{2, 0.5, 1.0, 2.0};
    run(s);
    const ExpressTextureConstants k = express_texture_constants(s);
    std::vector<uint8_t> row(kWidth);
    for (int16_t y = 0; y < kHeight; ++y) {
        mask_read_row(mask, y, 0, kWidth, row.data());
        for (int16_t x = 0; x < kWidth; ++x) {
            // The texture still comes from the canvas colours; the mask byte takes the place of
            // the base luminance and receives the level.
            const uint32_t texture = truncated_luminance(colours[size_t(y * kWidth + x)]);
            ASSERT_EQ(row[size_t(x)], express_texture_level(texture, uint32_t(x * 3 + y * 5) & 0xFF, k))
                << x << "," << y;
        }
    }
    EXPECT_EQ(plane(), colours);
}

TEST_F(ExpressTextureTest, ASourceThatNamesNothingChangesAndRecordsNothing)
{
    const std::vector<uint32_t> before = plane();
    // 7 lies within the range the text parser accepts, so a well-formed token can still name no
    // source here. The run must then end before it opens an undo step or records a token.
    for (int16_t using_source : {int16_t(0), int16_t(4), int16_t(5), int16_t(7)})
        run({using_source, 1.1, 0.8, 3.0});
    EXPECT_EQ(plane(), before);
    EXPECT_TRUE(list_is_empty(&document_->undo_list));
    EXPECT_TRUE(recorded_tokens().empty());
}

using namespace recorder_test;

// clang-format off
const TextCase kTextCases[] = {
    {"Defaults", "express_texture using 1 thresh1 1.1 thresh2 0.8 contrast 3",
     "0095 0000 0000002E 0001 3FFF 3FFF 8CCC CCCC CCCC D000 3FFE 3FFE CCCC CCCC CCCC D000 "
     "4000 4000 C000 0000 0000 0000",
     "express_texture using 1 thresh1  1.10000 thresh2  0.80000 contrast  3.00000\n"},
    {"Channel", "express_texture using 7 thresh1 0 thresh2 4 contrast 0.5",
     "0095 0000 0000002E 0007 0000 0000 0000 0000 0000 0000 4001 4001 8000 0000 0000 0000 "
     "3FFE 3FFE 8000 0000 0000 0000",
     "express_texture using 7 thresh1  0.00000 thresh2  4.00000 contrast  0.50000\n"},
};
// clang-format on

class ExpressTextureTokenText : public RecorderTest, public testing::WithParamInterface<TextCase> {};

// The length 0x2E = 46 is the 8-byte header, a 2-byte source and three 12-byte extendeds. 1.1 ends
// in D000 because it was widened from a double, which carries 53 significant bits; 3 is exponent
// 4000 with mantissa C000, or 1.5 x 2.
TEST_P(ExpressTextureTokenText, ParsePrintAndParseAgainGiveTheSameBytes)
{
    expect_text_round_trip(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Tokens, ExpressTextureTokenText, testing::ValuesIn(kTextCases), text_case_name);

TEST_F(RecorderTest, ExpressTextureTextIsHeldToItsRangesAndDamagedTokensRefused)
{
    // Source 9 is held to 7, -1 to 0, and both 5 and 8 to 4. The line is accepted with the limits
    // in place of the given values.
    EXPECT_EQ(parse_line("express_texture using 9 thresh1 -1 thresh2 5 contrast 8"),
              hex("0095 0000 0000002E 0007 0000 0000 0000 0000 0000 0000 4001 4001 8000 0000 0000 0000 "
                  "4001 4001 8000 0000 0000 0000"));
    EXPECT_TRUE(parse_line("express_texture using 1 thresh1 1 thresh2 1").empty());
    // The first token is 34 bytes long, one extended short of the full form; the second is a bare
    // header.
    for (const char* stored :
         {"0095 0000 00000022 0001 3FFF 3FFF 8000 0000 0000 0000 3FFF 3FFF 8000 0000 0000 0000",
          "0095 0000 00000008"}) {
        EXPECT_EQ(run(kScriptOpPrintText, hex(stored)), 0) << stored;
        EXPECT_EQ(run(kScriptOpExecute, hex(stored)), 0) << stored;
    }
    // A contrast that is no number is refused; one far past 4 is held there.
    const ExpressTextureSettings saved = express_texture_settings();
    // Exponent 43FF is 1024 above the bias, so this contrast is 1.5 x 2^1024, more than a double
    // can hold. The token must be refused as a whole.
    EXPECT_EQ(
        run(kScriptOpExecute, hex("0095 0000 0000002E 0001 3FFF 3FFF 8000 0000 0000 0000 3FFF 3FFF 8000 "
                                  "0000 0000 0000 43FF 43FF C000 0000 0000 0000")),
        0);
    (void)run(kScriptOpExecute,
              hex("0095 0000 0000002E 0001 3FFF 3FFF 8000 0000 0000 0000 3FFF 3FFF 8000 0000 "
                  "0000 0000 4010 4010 8000 0000 0000 0000"));
    // 4010 stands for 2^17 = 131072, a finite double, so this token is not refused for its size:
    // the limit is what reaches the settings.
    EXPECT_EQ(express_texture_settings().contrast, kExpressTextureMost);
    express_texture_settings() = saved;
}

} // namespace
} // namespace express_texture_test
