// Brightness and contrast: the curve and the tables it fills, the reset,
// a replay as one undo step and one token, and the "brightness_contrast"
// token in both forms.
#include "color/brightness_contrast.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "color/color_tables.h"
#include "layers/channel_list.h"
#include "layers/mask_records.h"
#include "platform/okt_events.h"
#include "platform/okt_headless.h"
#include "platform/okt_input.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "script/text_form_describe.h"
#include "shell/front_document.h"
#include "tests/color/current_mask_fixture.h"
#include "tests/raster/undo/undo_fixture.h"
#include "tests/script/recorder_fixture.h"
#include "toolkit/user_abort.h"

namespace brightness_contrast_test {

class BrightnessContrastTables : public testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(alloc_color_tables());
        saved_ = brightness_contrast_state();
    }
    void TearDown() override
    {
        brightness_contrast_state() = saved_;
        identity_color_tables();
    }
    static const ColorCorrectionTables& build(OktFixed brightness, OktFixed contrast)
    {
        brightness_contrast_state().brightness = brightness;
        brightness_contrast_state().contrast = contrast;
        build_brightness_contrast_tables();
        return *color_correction_tables();
    }

    BrightnessContrastState saved_;
};

TEST_F(BrightnessContrastTables, ZeroAndZeroAreTheIdentityWithItsFlag)
{
    build(30000, 30000);
    EXPECT_FALSE(color_tables_identity());
    const ColorCorrectionTables& t = build(0, 0);
    EXPECT_TRUE(color_tables_identity());
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(t.red[i], i);
        EXPECT_EQ(t.green[i], i);
        EXPECT_EQ(t.blue[i], i);
        EXPECT_EQ(t.alpha[i], i);
    }
}

TEST_F(BrightnessContrastTables, EveryTableHoldsTheOneCurveWithItsEndsFixed)
{
    const OktFixed limit = kBrightnessContrastLimit;
    const OktFixed values[][2] = {{limit, limit}, {-limit, -limit}, {limit, -limit}, {-limit, limit},
                                  {1, 0},         {0, -1},          {20000, 60000},  {-70000, 5000}};
    for (const auto& v : values) {
        const ColorCorrectionTables& t = build(v[0], v[1]);
        EXPECT_FALSE(color_tables_identity()) << v[0] << " " << v[1];
        EXPECT_EQ(t.alpha[0], 0) << v[0] << " " << v[1];
        EXPECT_EQ(t.alpha[255], 255) << v[0] << " " << v[1];
        EXPECT_EQ(std::memcmp(t.red, t.alpha, 256), 0);
        EXPECT_EQ(std::memcmp(t.green, t.alpha, 256), 0);
        EXPECT_EQ(std::memcmp(t.blue, t.alpha, 256), 0);
        for (int i = 1; i < 256; ++i)
            EXPECT_GE(t.alpha[i], t.alpha[i - 1]) << "the curve never falls, at " << i;
    }
}

TEST_F(BrightnessContrastTables, ContrastZeroIsAPureGamma)
{
    // g = e^-brightness; with k = 1 the S-curve is the identity, so y = x^g.
    for (OktFixed brightness :
         {OktFixed(45000), OktFixed(-45000), kBrightnessContrastLimit, -kBrightnessContrastLimit}) {
        const ColorCorrectionTables& t = build(brightness, 0);
        const double g = std::exp(-brightness / 65536.0);
        for (int i = 0; i < 256; ++i) {
            const double want = 255.0 * std::pow(i / 255.0, g);
            EXPECT_NEAR(t.alpha[i], want, 1.0) << "brightness " << brightness << " at " << i;
        }
    }
    // Brightness 1.386 (ln 4) gives g = 1/4: level 16 rises to 255 x (16/255)^0.25 = 127.
    EXPECT_NEAR(build(kBrightnessContrastLimit, 0).alpha[16], 127, 1);
}

TEST_F(BrightnessContrastTables, ContrastAloneKeepsTheMiddleAndSteepensAroundIt)
{
    for (OktFixed contrast : {OktFixed(40000), -kBrightnessContrastLimit, kBrightnessContrastLimit}) {
        const ColorCorrectionTables& t = build(0, contrast);
        EXPECT_EQ(brightness_contrast_level(0x8000), 0x8000) << contrast;
        const double k = std::exp(contrast / 65536.0);
        for (int i = 1; i < 255; ++i) {
            const double x = i / 255.0;
            const double want = x < 0.5 ? std::pow(2 * x, k) / 2 : 1 - std::pow(2 * (1 - x), k) / 2;
            EXPECT_NEAR(t.alpha[i], 255.0 * want, 1.0) << "contrast " << contrast << " at " << i;
        }
        if (contrast > 0) {
            EXPECT_LT(t.alpha[64], 64);
            EXPECT_GT(t.alpha[192], 192);
        } else {
            EXPECT_GT(t.alpha[64], 64);
            EXPECT_LT(t.alpha[192], 192);
        }
    }
}

TEST_F(BrightnessContrastTables, VeryDarkLevelsUnderADarkeningGammaFollowTheSameCurve)
{
    // Brightness below 0 makes g > 1; where x^g drops under 2000 the lower
    // branch is taken as 2^(k-1) x^(gk): the same value as (2 x^g)^k / 2.
    build(-kBrightnessContrastLimit, 30000);
    const double g = std::exp(kBrightnessContrastLimit / 65536.0);
    const double k = std::exp(30000 / 65536.0);
    for (int i : {8, 20, 40, 60}) {
        const double x = i * 257 / 65536.0;
        ASSERT_LT(std::pow(x, g) * 65536.0, 2000.0) << i;
        const double want = std::pow(2 * std::pow(x, g), k) / 2 * 65536.0;
        EXPECT_NEAR(brightness_contrast_level(i * 257), want, want * 0.01 + 2) << i;
    }
}

TEST_F(BrightnessContrastTables, ResetPutsBothValuesBackAndTheTablesToTheIdentity)
{
    build(-50000, 70000);
    reset_color_adjust_sliders();
    EXPECT_EQ(brightness_contrast_state().brightness, 0);
    EXPECT_EQ(brightness_contrast_state().contrast, 0);
    EXPECT_TRUE(color_tables_identity());
    EXPECT_EQ(color_correction_tables()->alpha[100], 100);
}

// ---- a replay on the canvas ----

class BrightnessContrastReplay : public UndoTest {
  protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        ASSERT_TRUE(alloc_color_tables());
        identity_color_tables();
        for (int16_t y = 0; y < kHeight; ++y) {
            std::vector<uint32_t> row(kWidth);
            for (int x = 0; x < kWidth; ++x)
                row[size_t(x)] = 0xFF000000u | uint32_t(x & 0xFF) << 16 | uint32_t(y & 0xFF) << 8 |
                                 uint32_t((x + y) & 0xFF);
            ASSERT_TRUE(tile_grid_put_row(&document_->color_plane, y, 0, kWidth, row.data()));
        }
    }
    void TearDown() override
    {
        while (!list_is_empty(&document_->undo_list))
            undo_record_free(document_->undo_list.next);
        while (!list_is_empty(&document_->redo_list))
            redo_record_free(document_->redo_list.next);
        brightness_contrast_state() = BrightnessContrastState{};
        identity_color_tables();
        UndoTest::TearDown();
    }
    std::vector<uint32_t> canvas() { return read_plane(&document_->color_plane, kHeight, kWidth); }
};

TEST_F(BrightnessContrastReplay, MapsEveryColourByteThroughTheCurveAsOneStepAndOneToken)
{
    // The curve the replay must apply, from the tables themselves.
    brightness_contrast_state().brightness = 32768;
    brightness_contrast_state().contrast = -16383;
    build_brightness_contrast_tables();
    ColorCorrectionTables want_tables = *color_correction_tables();
    identity_color_tables();

    const std::vector<uint32_t> before = canvas();
    OktFixed brightness = 32768, contrast = -16383;
    brightness_contrast_dialog(1, &brightness, &contrast);
    const std::vector<uint32_t> after = canvas();
    for (size_t i = 0; i < before.size(); ++i) {
        const uint32_t p = before[i];
        const uint32_t want = (p & 0xFF000000u) | uint32_t(want_tables.red[(p >> 16) & 0xFF]) << 16 |
                              uint32_t(want_tables.green[(p >> 8) & 0xFF]) << 8 | want_tables.blue[p & 0xFF];
        ASSERT_EQ(after[i], want) << i;
    }
    EXPECT_TRUE(color_tables_identity()) << "the tables go back after applying";
    EXPECT_EQ(brightness_contrast_state().brightness, 0);
    ASSERT_EQ(list_count(&document_->undo_list), 1);
    EXPECT_EQ(undo_record_of(document_->undo_list.next)->label, kBrightnessContrastUndoLabel);
    EXPECT_EQ(recorded_tokens(), std::vector<int16_t>{kBrightnessContrastToken});
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(canvas(), before);
}

TEST_F(BrightnessContrastReplay, ZeroAndZeroChangeNoPixel)
{
    const std::vector<uint32_t> before = canvas();
    OktFixed brightness = 0, contrast = 0;
    brightness_contrast_dialog(1, &brightness, &contrast);
    EXPECT_EQ(canvas(), before);
}

TEST_F(BrightnessContrastReplay, ValuesOutsideTheSlidersAreHeldToThem)
{
    OktFixed brightness = 0x7FFFFFFF, contrast = -0x7FFFFFFF;
    const std::vector<uint32_t> before = canvas();
    brightness_contrast_dialog(1, &brightness, &contrast);
    // The same pixels as the sliders' ends give.
    std::vector<uint32_t> held = canvas();
    ASSERT_TRUE(undo_perform(0));
    ASSERT_EQ(canvas(), before);
    brightness = kBrightnessContrastLimit;
    contrast = -kBrightnessContrastLimit;
    brightness_contrast_dialog(1, &brightness, &contrast);
    EXPECT_EQ(canvas(), held);
}

// With a document mask as the current channel the curve changes the mask's
// values (through the blue table) and not the colours, and the view, which
// showed the mask alone while the command ran, shows the picture again.
TEST_F(BrightnessContrastReplay, ADocumentMaskTakesTheCurveAndTheViewComesBack)
{
    MaskRecord* mask = color_test::add_current_document_mask(document_, kWidth, kHeight,
                                                             [](int32_t x, int32_t y) { return x + 3 * y; });
    ASSERT_NE(mask, nullptr);
    ASSERT_FALSE(HasFailure());
    ChannelNode* node = document_->current_channel;
    brightness_contrast_state().brightness = -30000;
    brightness_contrast_state().contrast = 50000;
    build_brightness_contrast_tables();
    const ColorCorrectionTables want = *color_correction_tables();
    identity_color_tables();

    const std::vector<uint32_t> colours = canvas();
    OktFixed brightness = -30000, contrast = 50000;
    brightness_contrast_dialog(1, &brightness, &contrast);
    EXPECT_EQ(canvas(), colours);
    std::vector<uint8_t> values(kWidth);
    for (int16_t y = 0; y < kHeight; y += 37) {
        mask_read_row(mask, y, 0, kWidth, values.data());
        for (int x = 0; x < kWidth; ++x)
            ASSERT_EQ(values[size_t(x)], want.blue[(x + 3 * y) & 0xFF]) << x << ", " << y;
    }
    EXPECT_EQ(document_->composite_hidden, 0);
    EXPECT_EQ(recorded_tokens(), std::vector<int16_t>{kBrightnessContrastToken});
    document_->current_channel = nullptr;
    remove_channel_node(document_, node);
    remove_user_mask(document_, mask);
}

// Escape during the run: the partial change is taken back, nothing is
// recorded, the latch is cleared, and the tables go back to the identity
// so that the view shows the picture as it is.
TEST_F(BrightnessContrastReplay, ACancelledRunLeavesNothingBehind)
{
    const std::vector<uint32_t> before = canvas();
    OktHeadlessResetEvents();
    ASSERT_TRUE(OktHeadlessPostKey(kOktKeyEscape, 0x1B, 0, true));
    ASSERT_TRUE(OktHeadlessPostKey(kOktKeyEscape, 0x1B, 0, false));
    OktFixed brightness = 40000, contrast = 20000;
    brightness_contrast_dialog(1, &brightness, &contrast);
    OktHeadlessResetEvents();
    EXPECT_EQ(canvas(), before);
    EXPECT_TRUE(list_is_empty(&document_->undo_list));
    EXPECT_TRUE(list_is_empty(&document_->redo_list));
    EXPECT_TRUE(recorded_tokens().empty());
    EXPECT_EQ(user_cancelled, 0);
    EXPECT_TRUE(color_tables_identity());
    EXPECT_EQ(brightness_contrast_state().brightness, 0);
}

TEST_F(BrightnessContrastReplay, WithoutAFrontDocumentNothingHappens)
{
    g_front_document = nullptr;
    OktFixed brightness = 40000, contrast = 0;
    brightness_contrast_dialog(1, &brightness, &contrast);
    g_front_document = document_;
    EXPECT_TRUE(list_is_empty(&document_->undo_list));
    EXPECT_TRUE(recorded_tokens().empty());
    EXPECT_TRUE(color_tables_identity());
}

// ---- the script command ----

using recorder_test::Bytes;
using recorder_test::hex;
using recorder_test::RecorderTest;

struct BcLineCase {
    const char* name;
    const char* line;
    const char* stored;
    const char* printed;
};
// Each value is stored as x x 65536 rounded to the nearest, and printed to
// five places, so that a printed line reads back as the token it was printed
// from, negative values too (truncating x x 65536 + 0.5 toward zero would
// store -0.25 as -16383 and drift by one each time a printed negative value
// was read back). Values past the sliders are held to +-90832 (about
// +-1.38599).
const BcLineCase kBcLines[] = {
    {"Documented", "brightness_contrast brightness 0.5 contrast -0.25",
     "0043 0000 00000010 00008000 FFFFC000", "brightness_contrast brightness 0.50000 contrast -0.25000\n"},
    {"Zero", "brightness_contrast brightness 0 contrast 0", "0043 0000 00000010 00000000 00000000",
     "brightness_contrast brightness 0.00000 contrast 0.00000\n"},
    {"Held", "brightness_contrast brightness 5 contrast -7", "0043 0000 00000010 000162D0 FFFE9D30",
     "brightness_contrast brightness 1.38599 contrast -1.38599\n"},
    // 0.01 stores 655.36 rounded, 655, which prints as 0.00999.
    {"Small", "brightness_contrast brightness 1 contrast 0.01", "0043 0000 00000010 00010000 0000028F",
     "brightness_contrast brightness 1.00000 contrast 0.00999\n"},
    // -16383 / 65536 prints as -0.24998, which reads back as -16383.
    {"NegativeOffTheGrid", "brightness_contrast brightness -0.24998 contrast -0.00002",
     "0043 0000 00000010 FFFFC001 FFFFFFFF", "brightness_contrast brightness -0.24998 contrast -0.00002\n"},
};

class BrightnessContrastText : public RecorderTest, public testing::WithParamInterface<BcLineCase> {};

TEST_P(BrightnessContrastText, ParsesToTheStoredValuesAndPrintsThem)
{
    const BcLineCase& c = GetParam();
    const Bytes stored = hex(c.stored);
    EXPECT_EQ(parse_line(c.line), stored);
    const std::string printed = print_tokens(stored);
    EXPECT_EQ(printed, c.printed);
    EXPECT_EQ(parse_line(printed.substr(0, printed.size() - 1)), stored) << "read back";
}

std::string bc_line_name(const testing::TestParamInfo<BcLineCase>& param_info)
{
    return param_info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Lines, BrightnessContrastText, testing::ValuesIn(kBcLines), bc_line_name);

TEST_F(RecorderTest, BrightnessContrastRefusesBadLinesAndDamagedTokens)
{
    for (const char* line :
         {"brightness_contrast", "brightness_contrast brightness 0.5", "brightness_contrast contrast 0.5",
          "brightness_contrast brightness 0.5 contrast 0.5 more",
          "brightness_contrast brightness x contrast 0", "brightness_contrast brightness nan contrast 0",
          "brightness_contrast brightness 0 contrast inf", "brightness_contrast brightness 0 contrast -inf",
          "brightness_contrast 1 0.01"})
        EXPECT_TRUE(parse_line(line).empty()) << line;
    for (const char* stored : {"0043 0000 00000008", "0043 0000 0000000C 00008000",
                               "0043 0000 00000014 00008000 00008000 00000000"}) {
        EXPECT_EQ(print_tokens(hex(stored)), "") << stored;
        EXPECT_EQ(run(kScriptOpExecute, hex(stored)), 0) << stored;
    }
}

std::vector<ParamDescriptor> g_bc_described;

TEST_F(RecorderTest, BrightnessContrastDescribesTwoSlidersOverItsTwoValues)
{
    g_bc_described.clear();
    describe_walk() = DescribeWalk{};
    describe_walk().row = [](const ParamDescriptor& d, int32_t) { g_bc_described.push_back(d); };
    describe_walk().opened[0] = 1;
    EXPECT_EQ(run(kScriptOpDescribe, hex("0043 0000 00000010 00008000 FFFFC001")), 1);
    describe_walk() = DescribeWalk{};
    ASSERT_EQ(g_bc_described.size(), 2u);
    const int16_t labels[] = {kBrightnessParamLabel, kContrastParamLabel};
    for (size_t i = 0; i < 2; ++i) {
        const ParamDescriptor& d = g_bc_described[i];
        EXPECT_EQ(d.kind, kDescribeSlider);
        EXPECT_EQ(d.a, labels[i]);
        EXPECT_EQ(d.b, 2) << "display kind";
        EXPECT_EQ(d.c, -90832);
        EXPECT_EQ(d.d, 90832);
        EXPECT_EQ(d.position & 0xFFFF, 8 + 4 * int32_t(i))
            << "brightness just after the header, then contrast";
    }
}

TEST_F(RecorderTest, BrightnessContrastIsRegisteredAsNeedingAPicture)
{
    const ScriptTokenEntry* entry = script_token_entry(kBrightnessContrastToken);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->handler, &brightness_contrast_command);
    EXPECT_EQ(entry->registration_flags, kBrightnessContrastTokenFlags);
}

} // namespace brightness_contrast_test
