// Adjust Colors: the saturation and lightness curves, the row kernel with
// and without a strength source, the using values that name no source, and
// a run over the canvas as one undo step and one token.
#include "color/adjust_colors.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "color/color_mask.h"
#include "raster/dither_tables.h"
#include "raster/picture.h"
#include "raster/pixel_colour.h"
#include "raster/tile_rows.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "tests/raster/undo/undo_fixture.h"

namespace {

using Curve = std::vector<uint16_t>;

Curve saturation_curve(OktFixed v)
{
    Curve curve(kAdjustCurveEntries, 0xBEEF);
    adjust_saturation_curve(v, curve.data());
    return curve;
}

Curve lightness_curve(OktFixed v)
{
    Curve curve(kAdjustCurveEntries, 0xBEEF);
    adjust_lightness_curve(v, curve.data());
    return curve;
}

Curve identity()
{
    Curve curve(kAdjustCurveEntries);
    for (int k = 0; k < kAdjustCurveEntries; ++k)
        curve[size_t(k)] = uint16_t(k);
    return curve;
}

TEST(AdjustCurves, ZeroIsTheIdentityForBoth)
{
    EXPECT_EQ(saturation_curve(0), identity());
    EXPECT_EQ(lightness_curve(0), identity());
}

// -90832 is the bottom of the range: b = 0, so every entry, the top one
// too, is 0 and every pixel turns grey. Beyond the range is held to it.
TEST(AdjustCurves, TheBottomOfTheSaturationRangeIsGrey)
{
    EXPECT_EQ(saturation_curve(-kAdjustSaturationLimit), Curve(kAdjustCurveEntries, 0));
    EXPECT_EQ(saturation_curve(-3 * kAdjustSaturationLimit), Curve(kAdjustCurveEntries, 0));
}

// -45416 gives b = 0.5 exactly: entry k is 4095 x x(k) / 2 rounded, with
// x(k) = k x 262204 >> 14. Worked by hand: x(4094) = 65519, 4095 x 65519 /
// 65536 halved and rounded is 2047; the top entry is 4095 / 2 = 2047.5,
// which rounds up to 2048; x(2) = 32 gives 1.
TEST(AdjustCurves, HalfwayDownTheSaturationIsAStraightHalving)
{
    const Curve c = saturation_curve(-kAdjustSaturationLimit / 2);
    EXPECT_EQ(c[0], 0);
    EXPECT_EQ(c[1], 0);
    EXPECT_EQ(c[2], 1);
    EXPECT_EQ(c[4094], 2047);
    EXPECT_EQ(c[4095], 2048);
    for (int k = 1; k < 4095; ++k) {
        const double x = double((k * 262204) >> 14) / 65536.0;
        EXPECT_NEAR(c[size_t(k)], std::floor(4095.0 * x / 2.0 + 0.5), 1.0) << k;
    }
}

// Above 0 (saturation) and either way (lightness) a power curve with
// exponent e^-v: entry k near 4095 x x(k)^(e^-v), the ends 0 and 4095.
TEST(AdjustCurves, PowerCurvesFollowTheExponentWithFixedEnds)
{
    struct Case {
        const char* name;
        bool saturation;
        OktFixed v;
    };
    const Case cases[] = {
        {"saturation_top", true, kAdjustSaturationLimit},
        {"saturation_part", true, 30000},
        {"lightness_top", false, kAdjustSaturationLimit},
        {"lightness_bottom", false, -kAdjustSaturationLimit},
        {"lightness_small", false, -655},
    };
    for (const Case& c : cases) {
        const Curve curve = c.saturation ? saturation_curve(c.v) : lightness_curve(c.v);
        EXPECT_EQ(curve[0], 0) << c.name;
        EXPECT_EQ(curve[4095], 4095) << c.name;
        const double g = std::exp(-double(c.v) / 65536.0);
        for (int k = 1; k < 4095; ++k) {
            const double x = double((k * 262204) >> 14) / 65536.0;
            const double want = 4095.0 * std::pow(x, g);
            // The fixed-point power is exact to a few units of 1/65536, and
            // reads 0 for a base of 20/65536 or less.
            if (x > 21.0 / 65536.0) {
                EXPECT_NEAR(curve[size_t(k)], want, 2.0) << c.name << " " << k;
            }
            if (k > 1) {
                EXPECT_GE(curve[size_t(k)], curve[size_t(k - 1)]) << c.name << " " << k;
            }
        }
    }
    // Exponent 1/4 lifts the middle: (1/2)^(1/4) x 4095 = 3443.6.
    EXPECT_NEAR(saturation_curve(kAdjustSaturationLimit)[2048], 3443.6, 2.0);
    // Exponent 4 sinks it: (1/2)^4 x 4095 = 255.9.
    EXPECT_NEAR(lightness_curve(-kAdjustSaturationLimit)[2048], 255.9, 2.0);
}

TEST(AdjustCurves, TheOperationsCurvesFollowTheSliderValues)
{
    EXPECT_EQ(adjust_curves(), nullptr);
    adjust_build_saturation_curve(); // no curves: nothing happens
    ASSERT_TRUE(adjust_alloc_curves());
    AdjustCurves* curves = adjust_curves();
    ASSERT_NE(curves, nullptr);
    EXPECT_EQ(Curve(curves->saturation, curves->saturation + kAdjustCurveEntries), identity());
    const AdjustSliderValues saved = adjust_slider_values();
    adjust_slider_values() = AdjustSliderValues{0, -kAdjustSaturationLimit, kAdjustSaturationLimit};
    adjust_build_saturation_curve();
    adjust_build_lightness_curve();
    EXPECT_EQ(Curve(curves->saturation, curves->saturation + kAdjustCurveEntries), saturation_curve(-90832));
    EXPECT_EQ(Curve(curves->lightness, curves->lightness + kAdjustCurveEntries), lightness_curve(90832));
    adjust_identity_curves();
    EXPECT_EQ(Curve(curves->saturation, curves->saturation + kAdjustCurveEntries), identity());
    EXPECT_EQ(Curve(curves->lightness, curves->lightness + kAdjustCurveEntries), identity());
    adjust_slider_values() = saved;
    adjust_free_curves();
    EXPECT_EQ(adjust_curves(), nullptr);
}

TEST(AdjustUsing, ValuesThatNameNoSourceActAsUniform)
{
    // No front document, so no channels and no clone source.
    struct Case {
        int16_t given, want;
    };
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{2, 2}, Case{3, 3}, Case{4, 1}, Case{5, 1}, Case{6, 1},
                         Case{9, 1}, Case{-4, 1}, Case{255, 1}})
        EXPECT_EQ(adjust_validate_using(c.given), c.want) << c.given;
}

TEST(AdjustHueShift, HalfATurnIsHalfTheCircle)
{
    EXPECT_EQ(adjust_hue_shift_step(32768), 32768);
    EXPECT_EQ((uint32_t(adjust_hue_shift_step(32768)) & 0xFFFF) >> 4, 2048u);
    EXPECT_EQ(adjust_hue_shift_step(70000), 65535);
    EXPECT_EQ(adjust_hue_shift_step(-32768), -32768);
}

class AdjustKernel : public testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(dither_tables_init());
        identity_into(curves_);
    }
    static void identity_into(AdjustCurves& c)
    {
        for (int k = 0; k < kAdjustCurveEntries; ++k)
            c.saturation[k] = c.lightness[k] = uint16_t(k);
    }
    uint32_t run_one(uint32_t pixel, int32_t shift, const uint8_t* source = nullptr)
    {
        adjust_colors_row(&pixel, source, 1, shift, curves_, nullptr);
        return pixel;
    }
    AdjustCurves curves_;
};

// Half a turn takes red (hue 1365) to hue 3413, cyan; the top byte stays.
// Worked by hand: high 4095, low 1, the ramp at 682 steps 4091, so the
// channels are 1 >> 4, 4091 >> 4 and 4095 >> 4.
TEST_F(AdjustKernel, HalfATurnTakesRedToCyan)
{
    EXPECT_EQ(run_one(0x5AFF0000, 32768), 0x5A00FFFFu);
    // With a source of 255 the shift is (255 x 32768 + 127) / 255 = 32768 too.
    const uint8_t full = 255;
    EXPECT_EQ(run_one(0x5AFF0000, 32768, &full), 0x5A00FFFFu);
    // The other way round the circle lands on the same hue.
    EXPECT_EQ(run_one(0x00FF0000, -32768), 0x0000FFFFu);
    EXPECT_EQ(run_one(0x00FF0000, -32768, &full), 0x0000FFFFu);
}

// Saturation -90832: (200, 100, 50) keeps its lightness (250 x 4095 + 255)
// / 510 = 2007 and becomes grey 2007 >> 4 = 125.
TEST_F(AdjustKernel, TheBottomOfTheSaturationRangeGivesGrey)
{
    adjust_saturation_curve(-kAdjustSaturationLimit, curves_.saturation);
    EXPECT_EQ(run_one(0x40C86432, 0), 0x407D7D7Du);
    EXPECT_EQ(run_one(0x00FF0000, 0), 0x00808080u); // lightness 2048
}

// Identity curves and no shift leave each pixel's hue, saturation and
// lightness as they were: the pixel comes back as its own 12-bit form.
TEST_F(AdjustKernel, IdentityCurvesKeepTheTwelveBitColour)
{
    std::vector<uint32_t> row(4096);
    for (uint32_t i = 0; i < row.size(); ++i)
        row[i] = (i * 0x9E3779B1u) ^ (i << 28);
    std::vector<uint32_t> want(row.size());
    for (size_t i = 0; i < row.size(); ++i) {
        HLS12 hls;
        rgb_to_hls12(row[i], &hls);
        want[i] = hls12_to_rgb(hls) | (row[i] & 0xFF000000u);
    }
    adjust_colors_row(row.data(), nullptr, int32_t(row.size()), 0, curves_, nullptr);
    EXPECT_EQ(row, want);
}

// A source byte of 0 (a black pixel under image luminance) takes no
// adjustment at all; 255 takes the curve's change less at most one
// 12-bit step ((d x 65535) >> 16).
TEST_F(AdjustKernel, TheSourceByteScalesTheAdjustment)
{
    adjust_saturation_curve(-kAdjustSaturationLimit, curves_.saturation);
    adjust_lightness_curve(kAdjustSaturationLimit, curves_.lightness);
    const uint8_t none = 0, full = 255;
    for (uint32_t pixel : {0x00C86432u, 0x00FF0000u, 0x00102030u, 0x00000000u}) {
        HLS12 hls;
        rgb_to_hls12(pixel, &hls);
        EXPECT_EQ(run_one(pixel, 20000, &none), hls12_to_rgb(hls)) << std::hex << pixel;
        const uint32_t uniform = run_one(pixel, 0);
        const uint32_t varied = run_one(pixel, 0, &full);
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(int((varied >> shift) & 0xFF), int((uniform >> shift) & 0xFF), 1)
                << std::hex << pixel;
    }
    // Half strength moves the saturation half way: (0 - 4095) x 32896 >> 16 = -2056.
    const uint8_t half = 128;
    adjust_lightness_curve(0, curves_.lightness);
    uint32_t red = 0x00FF0000;
    adjust_colors_row(&red, &half, 1, 0, curves_, nullptr);
    EXPECT_EQ(red, hls12_to_rgb(HLS12{1365, 4095 - 2056, 2048}));
}

// Weight 0 keeps the pixel exactly; full weight (held to 65535) gives the
// adjusted colour exactly; the weights are read at the unadjusted colour.
TEST_F(AdjustKernel, TheClosenessWeightMixesTowardTheAdjustedColour)
{
    adjust_saturation_curve(-kAdjustSaturationLimit, curves_.saturation);
    ColorWeightTables far{}, near{};
    near.hue.fill(kColorWeightFull);
    near.saturation.fill(kColorWeightFull);
    near.lightness.fill(kColorWeightFull);
    std::vector<uint32_t> row(300), kept, full;
    for (uint32_t i = 0; i < row.size(); ++i)
        row[i] = (i << 24) ^ (i * 0x2F6B1D3u & 0xFFFFFF);
    kept = full = row;
    adjust_colors_row(row.data(), nullptr, int32_t(row.size()), 8192, curves_, &far);
    EXPECT_EQ(row, kept);
    adjust_colors_row(row.data(), nullptr, int32_t(row.size()), 8192, curves_, &near);
    adjust_colors_row(full.data(), nullptr, int32_t(full.size()), 8192, curves_, nullptr);
    EXPECT_EQ(row, full);
    // Only the hue of pure red counts: red turns grey, green stays.
    ColorWeightTables red_only = near;
    red_only.hue.fill(0);
    red_only.hue[1365] = kColorWeightFull;
    uint32_t pair[2] = {0x11FF0000, 0x2200FF00};
    adjust_colors_row(pair, nullptr, 2, 0, curves_, &red_only);
    EXPECT_EQ(pair[0], 0x11808080u);
    EXPECT_EQ(pair[1], 0x2200FF00u);
}

// ---- runs over the canvas ----

class AdjustRun : public UndoTest {
  protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        ASSERT_TRUE(dither_tables_init());
        saved_ = adjust_colors_settings();
        saved_selected_ = adjust_selected_colors_settings();
        std::vector<uint32_t> row(kWidth);
        for (int16_t y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x)
                row[size_t(x)] = 0xFF000000u | uint32_t(x & 0xFF) << 16 | uint32_t(y & 0xFF) << 8 | 0x40;
            ASSERT_TRUE(tile_grid_put_row(&document_->color_plane, y, 0, kWidth, row.data()));
        }
    }
    void TearDown() override
    {
        adjust_colors_settings() = saved_;
        adjust_selected_colors_settings() = saved_selected_;
        while (!list_is_empty(&document_->undo_list))
            undo_record_free(document_->undo_list.next);
        while (!list_is_empty(&document_->redo_list))
            redo_record_free(document_->redo_list.next);
        UndoTest::TearDown();
    }
    std::vector<uint32_t> canvas() { return read_plane(&document_->color_plane, kHeight, kWidth); }

    AdjustColorsSettings saved_;
    AdjustSelectedColorsSettings saved_selected_;
};

// The rows engine changes the rectangle only; without curves it refuses.
TEST_F(AdjustRun, TheEngineChangesOnlyTheRectangle)
{
    const std::vector<uint32_t> before = canvas();
    const OktRect rect{10, 20, 30, 50}; // top, left, bottom, right
    EXPECT_FALSE(adjust_colors_apply(document_, rect, kAdjustUniform, 0, 0));
    EXPECT_EQ(canvas(), before);
    ASSERT_TRUE(adjust_alloc_curves());
    adjust_saturation_curve(-kAdjustSaturationLimit, adjust_curves()->saturation);
    ASSERT_TRUE(adjust_colors_apply(document_, rect, kAdjustUniform, 0, 0));
    adjust_free_curves();
    const std::vector<uint32_t> after = canvas();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const size_t i = size_t(y) * kWidth + size_t(x);
            if (y >= 10 && y < 30 && x >= 20 && x < 50) {
                const uint32_t p = after[i];
                EXPECT_EQ(p >> 24, 0xFFu);
                EXPECT_TRUE(((p >> 16) & 0xFF) == (p & 0xFF) && ((p >> 8) & 0xFF) == (p & 0xFF))
                    << x << "," << y;
            } else {
                EXPECT_EQ(after[i], before[i]) << x << "," << y;
            }
        }
}

// A replay is one undo step labelled 110 and one token 110; using 4 with no
// clone source gives what using 1 gives.
TEST_F(AdjustRun, AReplayIsOneStepAndOneTokenAndUsing4WithoutACloneIsUniform)
{
    const std::vector<uint32_t> before = canvas();
    AdjustColorsSettings& s = adjust_colors_settings();
    s.hue_shift = 0.25;
    s.saturation = -0.5;
    s.value = 0.3;
    s.using_source = kAdjustUniform;
    adjust_colors(1);
    const std::vector<uint32_t> uniform = canvas();
    EXPECT_NE(uniform, before);
    ASSERT_EQ(list_count(&document_->undo_list), 1);
    EXPECT_EQ(undo_record_of(document_->undo_list.next)->label, kAdjustColorsUndoLabel);
    EXPECT_EQ(recorded_tokens(), std::vector<int16_t>{kAdjustColorsToken});
    EXPECT_EQ(adjust_curves(), nullptr) << "the curves live for one operation";
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(canvas(), before);

    s.using_source = kAdjustCloneLuminance;
    adjust_colors(1);
    EXPECT_EQ(canvas(), uniform);
    EXPECT_EQ(s.using_source, kAdjustUniform);
}

// With the start extents around pure red: red (hue distance 0, inside every
// core) turns fully grey, blue (hue distance 1365, beyond 818 + 81) keeps
// its colour; one step labelled 111 and one token 111.
TEST_F(AdjustRun, SelectedColorsChangeTheChosenColourOnly)
{
    uint32_t row[4] = {0xFFFF0000, 0xFF0000FF, 0xFFFF0000, 0xFF0000FF};
    for (int16_t y = 0; y < kHeight; ++y)
        for (int16_t x = 0; x < kWidth; x += 4)
            ASSERT_TRUE(
                tile_grid_put_row(&document_->color_plane, y, x, int16_t(std::min(4, kWidth - x)), row));
    AdjustSelectedColorsSettings& s = adjust_selected_colors_settings();
    s = AdjustSelectedColorsSettings{};
    s.saturation = -kAdjustSaturationLimit / 65536.0;
    s.selection_color = 0x00FF0000;
    adjust_selected_colors(1);
    const std::vector<uint32_t> after = canvas();
    for (size_t i = 0; i < after.size(); ++i)
        ASSERT_EQ(after[i], (i % kWidth) % 2 == 0 ? 0xFF808080u : 0xFF0000FFu) << i;
    ASSERT_EQ(list_count(&document_->undo_list), 1);
    EXPECT_EQ(undo_record_of(document_->undo_list.next)->label, kAdjustSelectedColorsUndoLabel);
    EXPECT_EQ(recorded_tokens(), std::vector<int16_t>{kAdjustSelectedColorsToken});
    EXPECT_EQ(color_weight_tables(), nullptr) << "the weights live for one operation";
}

} // namespace
