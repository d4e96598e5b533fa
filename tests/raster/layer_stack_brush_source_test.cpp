// The stroke-source sampler: showing over white, picking up the colour under
// a layer, mask selections, and the five-tap mean in the blend tables' space,
// over all taps or only those inside the selection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brush/stroke_state.h"
#include "layers/mask_records.h"
#include "raster/layer_stack_sampling.h"
#include "tests/raster/layer_stack_fixture.h"
#include "tests/raster/row_blend_fixture.h"

namespace {

using layer_stack_test::kClear;
using layer_stack_test::kOpaque;
using layer_stack_test::LayerStackTest;

constexpr int32_t kOnePixel = 0x10000;
constexpr int32_t kFiveTaps = 0x40000; // taps two pixels from the centre

// Linear tables that still tell a mean of forward values from a mean of
// bytes: F(v) = 4 v, back[i] = i / 4.
std::vector<int16_t> times_four_forward()
{
    std::vector<int16_t> forward(kBlendForwardEntries);
    for (int32_t v = 0; v < kBlendForwardEntries; ++v)
        forward[size_t(v)] = int16_t(4 * v);
    return forward;
}
std::vector<uint8_t> quarter_back()
{
    std::vector<uint8_t> back(4 * 255 + 1);
    for (size_t i = 0; i < back.size(); ++i)
        back[i] = uint8_t(i / 4);
    return back;
}

// Layer L at origin (2, 3); its taps around (5, 5) and their document positions.
constexpr int16_t kLayerH = 2, kLayerV = 3;
struct TapPoint {
    int16_t x, y;
    uint32_t red;
};
constexpr TapPoint kLeftTap{3, 5, 10}, kRightTap{7, 5, 20}, kUpTap{5, 3, 30}, kDownTap{5, 7, 40},
    kCentreTap{5, 5, 53};
constexpr TapPoint kTaps[] = {kLeftTap, kRightTap, kUpTap, kDownTap, kCentreTap};

class BrushSourceTest : public LayerStackTest {
  protected:
    void SetUp() override
    {
        LayerStackTest::SetUp();
        make_document(12, 16, [](int32_t, int32_t) { return kOpaque | 0x00102030; });
        layer_ = add_flat_layer(&document_->floaters, kLayerH, kLayerV, 8, 10, kOpaque | 0x00445566);
        stroke_document = document_;
        stroke_target_layer = layer_;
    }
    // Puts each tap's red value into `picture` at the tap (plus `offset`).
    static void put_taps(FloaterRecord* picture, int16_t offset_x = 0, int16_t offset_y = 0)
    {
        for (const TapPoint& tap : kTaps)
            layer_put_color_pixel(picture, int16_t(tap.x + offset_x), int16_t(tap.y + offset_y),
                                  tap.red << 16);
    }
    uint32_t sample(int32_t footprint, int16_t x = kCentreTap.x, int16_t y = kCentreTap.y)
    {
        return brush_sample_source(layer_, kPlaneColor, x, y, footprint);
    }

    FloaterRecord* layer_ = nullptr;
    row_blend_test::ScopedBlendTables tables_{times_four_forward(), quarter_back()};
};

struct OverWhiteCase {
    const char* name;
    uint32_t pixel, shown;
};

class BrushSourceOverWhiteTest : public BrushSourceTest, public testing::WithParamInterface<OverWhiteCase> {};

TEST_P(BrushSourceOverWhiteTest, TheTargetsTransparencyShowsOverWhite)
{
    const OverWhiteCase& c = GetParam();
    layer_put_color_pixel(layer_, 5, 5, c.pixel);
    stroke_sample_over_white = 1;
    EXPECT_EQ(sample(kOnePixel), c.shown);
    // All five taps alike: the mean of equal values is that value.
    fill(layer_, [&c](int32_t, int32_t) { return c.pixel; });
    EXPECT_EQ(sample(kFiveTaps), c.shown);
    // A layer other than the target is read as it is.
    stroke_target_layer = document_;
    EXPECT_EQ(sample(kOnePixel), c.pixel);
}

INSTANTIATE_TEST_SUITE_P(
    Pixels, BrushSourceOverWhiteTest,
    testing::Values(OverWhiteCase{"opaque_keeps_its_colour", 0x00123456, 0x00123456},
                    OverWhiteCase{"transparent_is_white", 0xFF123456, 0x00FFFFFF},
                    // t = 128: k = 127 x 257; 0 -> 255 - 127, 100 -> 255 - 77, 255 stays.
                    OverWhiteCase{"half_transparent", 0x800064FF, 0x0080B2FF}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(BrushSourceTest, PickingUpShowsTheLayersBelowButNotTheLayerOrThoseAbove)
{
    // Green below L, red above it; L transparent.
    FloaterRecord* below = add_flat_layer(&document_->floaters, 0, 0, 12, 16, kOpaque | 0x0000FF00);
    list_unlink(below);
    list_insert_after(&document_->floaters, below);
    add_flat_layer(&document_->floaters, 0, 0, 12, 16, kOpaque | 0x00FF0000);
    fill(layer_, [](int32_t, int32_t) { return kClear | 0x000000FF; });
    layer_put_color_pixel(layer_, 1, 1, kOpaque | 0x00445566);
    stroke_pick_up_underlying = 1;
    stroke_sample_over_white = 1; // picking up comes first
    EXPECT_EQ(sample(kOnePixel), 0x0000FF00u);
    EXPECT_EQ(sample(kFiveTaps), 0x0000FF00u);
    // An opaque pixel is its own colour.
    EXPECT_EQ(sample(kOnePixel, 1, 1), 0x00445566u);
}

TEST_F(BrushSourceTest, AMaskSelectionReadsItsMaskAsGrey)
{
    MaskRecord mask_record{};
    ASSERT_TRUE(
        tile_grid_init(&mask_record.mask_pixels, nullptr, 240, 240, 0x40404040, kElementPacked, 1, 0.0, 0.0));
    StrokeSelection selection;
    selection.kind = 2;
    selection.mask = &mask_record;
    stroke_selection = &selection;
    EXPECT_EQ(sample(kOnePixel), 0x00404040u);
    EXPECT_EQ(sample(kFiveTaps), 0x00404040u);
    // The canvas selection (kind 1) is no mask: the layer is read.
    selection.kind = 1;
    EXPECT_EQ(sample(kOnePixel), 0x00445566u);
    tile_grid_free(&mask_record.mask_pixels);
}

TEST_F(BrushSourceTest, FiveTapsAreAveragedThroughTheBlendTables)
{
    put_taps(layer_);
    // Red 10 + 20 + 30 + 40 + 53 -> F sum 612 -> back[(612 + 3) / 5 = 123] = 30
    // (the byte mean would be 31).
    EXPECT_EQ(sample(kFiveTaps), 0x001E0000u);
    // Limited painting counts only for the target.
    document_->draw_limit_on = 1;
    stroke_target_layer = document_;
    EXPECT_EQ(sample(kFiveTaps), 0x001E0000u);
}

struct SourceLimitCase {
    const char* name;
    std::vector<TapPoint> marked; // canvas top byte 0xFF under these taps
    uint8_t outside;
    uint32_t red;
};

class BrushSourceLimitTest : public BrushSourceTest, public testing::WithParamInterface<SourceLimitCase> {};

TEST_P(BrushSourceLimitTest, OnlyTapsInsideTheSelectionCount)
{
    const SourceLimitCase& c = GetParam();
    put_taps(layer_);
    for (const TapPoint& tap : c.marked)
        layer_put_color_pixel(document_, int16_t(tap.x + kLayerH), int16_t(tap.y + kLayerV), 0xFF000000);
    document_->draw_limit_on = 1;
    document_->draw_limit_outside = c.outside;
    EXPECT_EQ(sample(kFiveTaps), c.red << 16);
}

INSTANTIATE_TEST_SUITE_P(Selections, BrushSourceLimitTest,
                         testing::Values(
                             // 10, 20, 53: F sum 332 -> back[(332 + 2) / 3 = 111] = 27.
                             SourceLimitCase{"three_inside", {kLeftTap, kRightTap, kCentreTap}, 0, 27},
                             // Outside mode: up and down, n = 2: back[(280 + 1) / 2] = 35.
                             SourceLimitCase{
                                 "two_inside_outside_mode", {kLeftTap, kRightTap, kCentreTap}, 1, 35},
                             // No tap inside: the centre alone, back[(212 + 1) / 1] = 53.
                             SourceLimitCase{"none_inside_centre_alone", {}, 0, 53},
                             // Only the centre outside in outside mode: the four others,
                             // back[(400 + 2) / 4 = 100] = 25.
                             SourceLimitCase{"all_but_centre", {kCentreTap}, 1, 25}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(BrushSourceTest, MeansRoundToNearest)
{
    // Tables of F(v) = v, so that sums are not multiples of four.
    std::vector<int16_t> forward(kBlendForwardEntries);
    std::vector<uint8_t> back(256);
    for (int32_t v = 0; v < 256; ++v) {
        forward[size_t(v)] = int16_t(v);
        back[size_t(v)] = uint8_t(v);
    }
    row_blend_test::ScopedBlendTables identity(forward, back);
    put_taps(layer_);
    // Five taps: (153 + 3) / 5 = 31 where truncation gives 30.
    EXPECT_EQ(sample(kFiveTaps), 0x001F0000u);
    // Left and centre inside: (63 + 1) / 2 = 32 where truncation gives 31.
    layer_put_color_pixel(document_, kLeftTap.x + kLayerH, kLeftTap.y + kLayerV, 0xFF000000);
    layer_put_color_pixel(document_, kCentreTap.x + kLayerH, kCentreTap.y + kLayerV, 0xFF000000);
    document_->draw_limit_on = 1;
    EXPECT_EQ(sample(kFiveTaps), 0x00200000u);
}

TEST_F(BrushSourceTest, OnTheDocumentItselfATapsOwnSelectionByteDecides)
{
    stroke_target_layer = document_;
    put_taps(document_);
    // Left and centre inside: 10 and 53, F sum 252 -> back[(252 + 1) / 2 = 126]
    // = 31 (the byte mean would be 32).
    layer_put_color_pixel(document_, kLeftTap.x, kLeftTap.y, 0xFF000000 | kLeftTap.red << 16);
    layer_put_color_pixel(document_, kCentreTap.x, kCentreTap.y, 0xFF000000 | kCentreTap.red << 16);
    document_->draw_limit_on = 1;
    EXPECT_EQ(brush_sample_source(document_, kPlaneColor, kCentreTap.x, kCentreTap.y, kFiveTaps),
              0x001F0000u);
}

} // namespace
