// The focus effects: their tokens' bytes and text lines, the values the text
// and a played token are held to, damaged tokens, and played tokens on a
// picture (undo step, recorded token, growth of a masked layer).
#include "effects/focus_effects.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "effects/aperture_filter.h"
#include "layers/channel_list.h"
#include "layers/mask_records.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "tests/color/current_mask_fixture.h"
#include "tests/layers/floater_drops_fixture.h"
#include "tests/script/recorder_fixture.h"
#include "tests/script/stored_token_play.h"
#include "toolkit/circular_list.h"
#include "toolkit/user_abort.h"

namespace focus_effects_test {
namespace {

using recorder_test::hex;
using recorder_test::TextCase;

// The settings as the program starts, kept apart from what tests play.
struct Settings {
    // The order of these slots is shared by now(), restore() and the tests that index them: 5, 6
    // and 7 are the motion blur's radius, angle and thinness. Change them together.
    float values[8];
    static Settings now()
    {
        return {{soften_radius, highpass_radius, sharpen_radius, sharpen_highlight, sharpen_shadow,
                 motion_blur_radius, motion_blur_angle, motion_blur_thinness}};
    }
    // It is const because it writes through pointers to the global settings, not to this snapshot.
    void restore() const
    {
        float* const all[8] = {&soften_radius,     &highpass_radius,     &sharpen_radius,
                               &sharpen_highlight, &sharpen_shadow,      &motion_blur_radius,
                               &motion_blur_angle, &motion_blur_thinness};
        for (int i = 0; i < 8; ++i)
            *all[i] = values[i];
    }
};
// Taken while the program's globals are initialised, before the test runner starts a case, so no
// played token can have changed the values yet.
const Settings kAtStart = Settings::now();

// Reads the snapshot and not the live globals, which keeps the result independent of the order in
// which tests run.
TEST(FocusSettings, MotionBlurStartsAtRadiusTenAngleZeroThinnessATenth)
{
    EXPECT_EQ(kAtStart.values[5], 10.0f);
    EXPECT_EQ(kAtStart.values[6], 0.0f);
    EXPECT_EQ(kAtStart.values[7], 0.1f);
}

class FocusTokenText : public recorder_test::RecorderTest, public testing::WithParamInterface<TextCase> {};

// The tokens carry 32-bit floats after an 8-byte header: 12 bytes for one value, 20 for three.
// 40A00000 is 5.0, for example.
TEST_P(FocusTokenText, ParsesToTheBytesAndPrintsBack)
{
    expect_text_round_trip(GetParam());
}

// The lower limits differ: soften stops at 0.0999 (3DCC985F), high-pass and sharpen at a radius of
// 1, and highlight and shadow stay within 0 to 1. Numbers print ten characters wide with five
// decimals.
INSTANTIATE_TEST_SUITE_P(
    Lines, FocusTokenText,
    testing::Values(TextCase{"Soften", "soften radius 5", "0015 0000 0000000C 40A00000",
                             "soften radius    5.00000\n"},
                    TextCase{"SoftenAtItsLeast", "soften radius 0", "0015 0000 0000000C 3DCC985F",
                             "soften radius    0.09990\n"},
                    TextCase{"Highpass", "highpass radius 2.5", "0016 0000 0000000C 40200000",
                             "highpass radius    2.50000\n"},
                    TextCase{"HighpassHeldToOne", "highpass radius 0.25", "0016 0000 0000000C 3F800000",
                             "highpass radius    1.00000\n"},
                    TextCase{"SharpenHeldToItsRanges", "sharpen radius 0.5 highlight 2 shadow -1",
                             "0014 0000 00000014 3F800000 3F800000 00000000",
                             "sharpen radius    1.00000 highlight    1.00000 shadow    0.00000\n"},
                    TextCase{"MotionBlur", "motion_blur radius 7.5 angle 0.5 thinness 0.25",
                             "0009 0000 00000014 40F00000 3F000000 3E800000",
                             "motion_blur radius    7.50000 angle    0.50000 thinness    0.25000\n"}),
    recorder_test::text_case_name);

using FocusTokens = recorder_test::RecorderTest;

TEST_F(FocusTokens, MotionBlurTextIsHeldToPiAndItsThinnest)
{
    // Angle 4 is held to pi as a float (40490FDB) and thinness 0 to 0.0099 (3C22339C), so the
    // ellipse keeps a finite length.
    EXPECT_EQ(parse_line("motion_blur radius 10 angle 4 thinness 0"),
              hex("0009 0000 00000014 41200000 40490FDB 3C22339C"));
    EXPECT_EQ(print_tokens(hex("0009 0000 00000014 41200000 40490FDB 3C22339C")),
              "motion_blur radius   10.00000 angle    3.14159 thinness    0.00990\n");
}

TEST_F(FocusTokens, DescribingATokenReadsItWholeAndLeavesTheSettings)
{
    const Settings before = Settings::now();
    for (const char* stored :
         {"0014 0000 00000014 40000000 3F000000 3E800000", "0009 0000 00000014 40F00000 3F000000 3E800000",
          "0015 0000 0000000C 40A00000"}) {
        EXPECT_EQ(run(kScriptOpDescribe, hex(stored)), 1) << stored;
        const Settings after = Settings::now();
        // Exact comparison is right here: the values are copied, not computed, so the slightest
        // difference means that describing wrote a setting.
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(after.values[i], before.values[i]) << stored << " setting " << i;
    }
}

TEST_F(FocusTokens, LinesMissingAValueOrWithTextAfterThemAreRefused)
{
    for (const char* line : {"soften", "soften radius 3 4", "sharpen radius 2 highlight 1",
                             "motion_blur radius 3 angle 1", "highpass radius x"}) {
        // Each line starts from a cleared parser, so what a refused line leaves behind cannot
        // decide the result of the next.
        script_parse_clear();
        EXPECT_TRUE(parse_line(line).empty()) << line;
    }
}

TEST_F(FocusTokens, TokensOfAnotherLengthAreRefusedBeforeAnItemIsRead)
{
    // The right length depends on the token: 0x14 is correct for sharpen and motion blur but is
    // refused here for high-pass, and 0x0C is correct for soften but refused for sharpen.
    for (const char* stored :
         {"0015 0000 00000010 40A00000 40A00000", "0015 0000 00000008", "0016 0000 00000014 40A00000 0 0",
          "0014 0000 0000000C 40A00000", "0009 0000 00000018 40A00000 3F800000 3F800000 3F800000"}) {
        EXPECT_EQ(run(kScriptOpPrintText, hex(stored)), 0) << stored;
        EXPECT_EQ(run(kScriptOpExecute, hex(stored)), 0) << stored;
        EXPECT_EQ(run(kScriptOpDescribe, hex(stored)), 0) << stored;
    }
}

// Any id other than the first three gets the motion blur handler, so a new focus token needs its
// own case here before it can be played.
ScriptHandler handler_of(int16_t id)
{
    switch (id) {
    case kSoftenToken:
        return soften_command;
    case kHighpassToken:
        return highpass_command;
    case kSharpenToken:
        return sharpen_command;
    default:
        return motion_blur_command;
    }
}

class FocusPlayTest : public floater_drops_test::FloaterDropsTest {
  protected:
    void SetUp() override
    {
        FloaterDropsTest::SetUp();
        make_front_document(kSide, kSide, 0);
        // One white pixel on flat grey gives the filters an edge to work on; on a flat canvas,
        // softening or sharpening would leave nothing to compare.
        fill(document_, [](int32_t x, int32_t y) { return (x == 8 && y == 8) ? 0x00FFFFFFu : 0x00404040u; });
        saved_ = Settings::now();
        // The cancel flag is global. It is cleared before and after the case so that a cancel set
        // elsewhere cannot carry over.
        user_cancelled = 0;
        clear_alert_log();
    }
    void TearDown() override
    {
        saved_.restore();
        user_cancelled = 0;
        FloaterDropsTest::TearDown();
    }
    // Plays the bytes through the same handler a script would reach, chosen by the id in the
    // token's header.
    uint8_t play(const std::vector<uint8_t>& stored)
    {
        return execute_stored_token(stored, [](const ScriptToken& header) { return handler_of(header.id); });
    }
    std::vector<uint32_t> plane() { return read_plane(&document_->color_plane, kSide, kSide); }
    static constexpr int16_t kSide = 16;
    Settings saved_;
};

struct PlayCase {
    const char* name;
    const char* stored;
    int16_t token;
};

class FocusPlay : public FocusPlayTest, public testing::WithParamInterface<PlayCase> {};

TEST_P(FocusPlay, OneStepLabelledWithTheTokenAndTheTokenRecorded)
{
    const PlayCase& c = GetParam();
    const std::vector<uint32_t> before = plane();
    ASSERT_EQ(play(hex(c.stored)), 1);
    // A return value of 1 alone would not show that the filter ran, so the pixels must differ as
    // well.
    EXPECT_NE(plane(), before);
    ASSERT_EQ(list_count(&document_->undo_list), 1);
    EXPECT_EQ(undo_newest_record()->label, c.token);
    EXPECT_EQ(recorded_tokens(), std::vector<int16_t>{c.token});
    // The comparison is for exact equality, top byte included: the step must have saved the tiles
    // before the filter wrote to them.
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(plane(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Tokens, FocusPlay,
    testing::Values(PlayCase{"Soften", "0015 0000 0000000C 40000000", kSoftenToken},
                    PlayCase{"Highpass", "0016 0000 0000000C 40000000", kHighpassToken},
                    PlayCase{"Sharpen", "0014 0000 00000014 40000000 3F800000 3F800000", kSharpenToken},
                    PlayCase{"MotionBlur", "0009 0000 00000014 40A00000 3F000000 3DCCCCCD",
                             kMotionBlurToken}),
    [](const testing::TestParamInfo<PlayCase>& p) { return std::string(p.param.name); });

TEST_F(FocusPlayTest, APlayedTokenIsHeldToTheScriptRangesAndNaNIsRefused)
{
    // Angle 4, thinness 0 (an infinitely long ellipse), radius 1000.
    ASSERT_EQ(play(hex("0009 0000 00000014 447A0000 40800000 00000000")), 1);
    // The stored floats are 1000, 4 and 0. Unlike a damaged token, one out of range still plays,
    // and the held values are what stay in the settings.
    EXPECT_EQ(motion_blur_radius, 100.0f);
    EXPECT_EQ(motion_blur_angle, float(3.14159265358979));
    EXPECT_EQ(motion_blur_thinness, 0.0099f);
    // 3A83126F is 0.001, below the soften minimum.
    ASSERT_EQ(play(hex("0015 0000 0000000C 3A83126F")), 1);
    EXPECT_EQ(soften_radius, 0.0999f);
    // The two plays above were recorded; without this the empty check at the end would fail.
    clear_recorded_tokens();
    const std::vector<uint32_t> before = plane();
    // A NaN compares false with both limits, so a plain range clamp could let it through. It is
    // placed in the middle item here, and the next token uses one with the sign bit set.
    EXPECT_EQ(play(hex("0014 0000 00000014 40000000 7FC00000 3F800000")), 0);
    EXPECT_EQ(play(hex("0015 0000 0000000C FFC00000")), 0);
    EXPECT_EQ(plane(), before);
    EXPECT_TRUE(recorded_tokens().empty());
}

TEST_F(FocusPlayTest, AMaskChannelIsFilteredAloneAndTheColoursStay)
{
    // On a flat mask the blurred value equals the original, so the high-pass difference is 0 and
    // the result is its mid-point of 128, whatever the level of 40.
    MaskRecord* mask =
        color_test::add_current_document_mask(document_, kSide, kSide, [](int32_t, int32_t) { return 40; });
    ASSERT_NE(mask, nullptr);
    const std::vector<uint32_t> colours = plane();
    ASSERT_EQ(play(hex("0016 0000 0000000C 40400000")), 1);
    std::vector<uint8_t> row(kSide);
    for (int16_t y = 0; y < kSide; ++y) {
        mask_read_row(mask, y, 0, kSide, row.data());
        EXPECT_EQ(row, std::vector<uint8_t>(kSide, 128)) << "a flat mask high-passes to 128, row " << y;
    }
    EXPECT_EQ(plane(), colours);
    document_->current_channel = nullptr;
}

TEST_F(FocusPlayTest, TheTransparencyChannelChangesOnlyTheTopByte)
{
    // A top byte of 0 is opaque and 0xFF is clear. The checker puts four pixels of the other kind
    // around each inner one.
    FloaterRecord* layer = add_layer(&document_->floaters, 0, 0, kSide, kSide, [](int32_t x, int32_t y) {
        return (x + y) % 2 ? 0xFF204060u : 0x00204060u;
    });
    ASSERT_NE(layer, nullptr);
    layer->selected = 1;
    set_current_floater(document_, layer);
    ChannelNode transparency;
    transparency.kind = kChannelKindUnused;
    transparency.owner = layer;
    document_->current_channel = &transparency;
    // 3F800000 is radius 1, whose disc is the pixel and its four direct neighbours.
    ASSERT_EQ(play(hex("0015 0000 0000000C 3F800000")), 1);
    const std::vector<uint32_t> got = read_plane(&layer->color_plane, kSide, kSide);
    // The cross over a checker: an opaque pixel has four clear neighbours,
    // (4 x 255 + 2) / 5 = 204; a clear one four opaque, (255 + 2) / 5 = 51.
    EXPECT_EQ(got[size_t(5 * kSide + 5)], 0xCC204060u);
    // Column 6 of row 5 has an odd sum and starts clear, so it drops to 51 = 0x33, while its even
    // neighbour rises to 204 = 0xCC.
    EXPECT_EQ(got[size_t(5 * kSide + 6)], 0x33204060u);
    for (uint32_t p : got)
        EXPECT_EQ(p & 0x00FFFFFFu, 0x00204060u);
    // The channel node is local to this test, so the document must let go of it before the fixture
    // is torn down.
    document_->current_channel = nullptr;
}

TEST_F(FocusPlayTest, SoftenOnAMaskedLayerGrowsItsAreaByTheRadiusAndRecomputesItsBounds)
{
    // The opaque square covers pixels 6 to 9 in both directions. The rectangles below end at 10
    // because their far edges are exclusive.
    FloaterRecord* layer = add_layer(&document_->floaters, 0, 0, kSide, kSide, [](int32_t x, int32_t y) {
        return x >= 6 && x < 10 && y >= 6 && y < 10 ? 0x00FFFFFFu : 0xFF000000u;
    });
    ASSERT_NE(layer, nullptr);
    layer->mask_in_use = 1;
    layer->bounds = OktRect{6, 6, 10, 10};
    layer->operation_rect = OktRect{6, 6, 10, 10};
    // The document and the front-document global each keep a pointer to the current layer, so both
    // are set to the same one.
    document_->current_floater = layer;
    g_front_current_floater = layer;
    // Radius 1.5: every pixel within the cross-like disc of the square turns partly opaque.
    ASSERT_EQ(play(hex("0015 0000 0000000C 3FC00000")), 1);
    // The radius of 1.5 is rounded up to 2 whole pixels on each side: 6 - 2 = 4 and 10 + 2 = 12.
    EXPECT_EQ(layer->operation_rect, (OktRect{4, 4, 12, 12}));
    // The disc of radius 1.5 reaches two pixels left and one right.
    EXPECT_EQ(layer->bounds, (OktRect{5, 5, 11, 12}));
    const std::vector<uint32_t> got = read_plane(&layer->color_plane, kSide, kSide);
    EXPECT_LT(got[size_t(5 * kSide + 7)] >> 24, 0xFFu) << "the softened edge spreads above the square";
    // Row 3 is three rows above the square and outside the grown area, so it must still be fully
    // clear.
    EXPECT_EQ(got[size_t(3 * kSide + 7)] >> 24, 0xFFu);
}

} // namespace
} // namespace focus_effects_test
