// Layer-stack compositing over 2 x 2 neighbourhoods: the canvas fetch passed
// through, floaters blended two pixels a row by their own edge rules, the
// 16.16 bounds test, the stop layer, shapes' rendered layers and their
// failure, and the channel mix at 128 and sixteen times scale.
#include <gtest/gtest.h>

#include <string>

#include "raster/layer_stack_sampling.h"
#include "shapes/shapes_services.h"
#include "tests/raster/layer_stack_fixture.h"

namespace {

using layer_stack_test::kClear;
using layer_stack_test::kOpaque;
using layer_stack_test::LayerStackTest;

constexpr int32_t kFixedOne = 0x10000;

uint32_t canvas_word(int32_t x, int32_t y)
{
    return uint32_t(x * 13) << 16 | uint32_t(y * 17) << 8 | uint32_t(x + y);
}

struct Fetched {
    uint32_t top[2] = {}, bottom[2] = {};
    int32_t fx = -1, fy = -1;
    friend bool operator==(const Fetched&, const Fetched&) = default;
};

class StackFetchTest : public LayerStackTest {
  protected:
    void SetUp() override
    {
        LayerStackTest::SetUp();
        make_document(10, 12, canvas_word);
    }
    Fetched fetch(int32_t x, int32_t y, const FloaterRecord* stop = nullptr, const FixedRect* rect = nullptr,
                  int32_t offset = 0)
    {
        Fetched f;
        composite_fetch_2x2_except(document_, stop, x, y, f.top, f.bottom, &f.fx, &f.fy, rect, offset);
        return f;
    }
    Fetched canvas_alone(int32_t x, int32_t y, const FixedRect* rect = nullptr, int32_t offset = 0)
    {
        Fetched f;
        EXPECT_TRUE(
            layer_fetch_2x2_plane(document_, kPlaneColor, x, y, f.top, f.bottom, &f.fx, &f.fy, rect, offset));
        return f;
    }
};

TEST_F(StackFetchTest, WithoutFloatersItIsTheCanvasFetchWithTheCallersRectangle)
{
    document_->wrap_on = 1;
    document_->wrap_kind = 2;
    const FixedRect rect{2 * kFixedOne, 1 * kFixedOne, 6 * kFixedOne, 5 * kFixedOne};
    const int32_t x = 5 * kFixedOne + 0x3000, y = 4 * kFixedOne + 0xC000; // taps past the rectangle's corner
    Fetched f;
    composite_fetch_2x2(document_, x, y, f.top, f.bottom, &f.fx, &f.fy, &rect, 3 * kFixedOne);
    EXPECT_EQ(f, canvas_alone(x, y, &rect, 3 * kFixedOne));
    EXPECT_EQ(f.fx, 0x5800);
    EXPECT_EQ(f.fy, 0x2000);
}

TEST_F(StackFetchTest, AFloaterIsBlendedTwoPixelsARowWithItsOwnEdgeClamp)
{
    // Opaque 3 x 3 layer at origin (4, 2), each pixel naming its position, and
    // transparent at its local (1, 1).
    FloaterRecord* layer = add_layer(&document_->floaters, 4, 2, 3, 3, [](int32_t x, int32_t y) {
        return kOpaque | 0x00800000 | uint32_t(x) << 8 | uint32_t(y);
    });
    layer_put_color_pixel(layer, 1, 1, kClear);
    // Between the centres of document pixels (4, 2) and (5, 3).
    const Fetched f = fetch(4 * kFixedOne + 0xC000, 2 * kFixedOne + 0xC000);
    EXPECT_EQ(f.top[0], 0x00800000u);
    EXPECT_EQ(f.top[1], 0x00800100u);
    EXPECT_EQ(f.bottom[0], 0x00800001u);
    EXPECT_EQ(f.bottom[1], canvas_word(5, 3)); // transparent: the canvas shows
    EXPECT_EQ(f.fx, 0x2000);
    EXPECT_EQ(f.fy, 0x2000);
    // Past the centre of the layer's last column its clamp keeps both taps
    // inside it (columns 1 and 2), where the canvas would read on.
    const Fetched edge = fetch(6 * kFixedOne + 0xC000, 2 * kFixedOne + 0x8000);
    EXPECT_EQ(edge.top[0], 0x00800100u);
    EXPECT_EQ(edge.top[1], 0x00800200u);
    // The fractions are the canvas's, not the clamped layer's (0x7FFF).
    EXPECT_EQ(edge.fx, 0x2000);
}

struct EdgeCase {
    const char* name;
    int32_t x, y;
    bool inside;
};

class StackFetchEdgeTest : public StackFetchTest, public testing::WithParamInterface<EdgeCase> {};

// A white floater with bounds left 3, top 2, right 6, bottom 5.
TEST_P(StackFetchEdgeTest, TheBoundsAreTestedAt16Point16)
{
    const EdgeCase& c = GetParam();
    add_flat_layer(&document_->floaters, 3, 2, 3, 3, kOpaque | 0x00FFFFFF);
    const Fetched f = fetch(c.x, c.y);
    if (c.inside)
        EXPECT_EQ(f.top[0], 0x00FFFFFFu);
    else
        EXPECT_EQ(f, canvas_alone(c.x, c.y));
}

INSTANTIATE_TEST_SUITE_P(Edges, StackFetchEdgeTest,
                         testing::Values(EdgeCase{"left_top", 3 * kFixedOne + 0x8000, 2 * kFixedOne + 0x8000,
                                                  true},
                                         EdgeCase{"before_right", 6 * kFixedOne - 1, 4 * kFixedOne, true},
                                         EdgeCase{"on_right", 6 * kFixedOne, 4 * kFixedOne, false},
                                         EdgeCase{"on_bottom", 4 * kFixedOne, 5 * kFixedOne, false},
                                         EdgeCase{"before_left", 3 * kFixedOne - 1, 4 * kFixedOne, false}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(StackFetchTest, HiddenFloatersAndFloatersFromTheStopLayerOnAreLeftOut)
{
    FloaterRecord* back = add_flat_layer(&document_->floaters, 0, 0, 10, 12, kOpaque | 0x0000FF00);
    FloaterRecord* front = add_flat_layer(&document_->floaters, 0, 0, 10, 12, kOpaque | 0x00FF0000);
    const int32_t x = 3 * kFixedOne + 0x8000, y = 3 * kFixedOne + 0x8000;
    EXPECT_EQ(fetch(x, y, back), canvas_alone(x, y));
    EXPECT_EQ(fetch(x, y, front).top[0], 0x0000FF00u);
    EXPECT_EQ(composite_sample_bilinear_except(document_, back, x, y), canvas_word(3, 3));
    EXPECT_EQ(composite_sample_bilinear(document_, x, y), 0x00FF0000u);
    front->flags |= kFloaterHidden;
    EXPECT_EQ(composite_sample_bilinear(document_, x, y), 0x0000FF00u);
}

TEST_F(StackFetchTest, TheBilinearSampleMixesTheCompositeAndClearsTheTopByte)
{
    fill(document_, [](int32_t x, int32_t y) { return 0xC0000000 | canvas_word(x, y); });
    // Half way between the centres of (2, 3) and (3, 3): red 26 and 39 -> 32
    // (26 + floor(13 x 16384 / 32768)), green 51, blue 5 and 6 -> 5.
    EXPECT_EQ(composite_sample_bilinear(document_, 3 * kFixedOne, 3 * kFixedOne + 0x8000), 0x00203305u);
}

class StackShapeFetchTest : public StackFetchTest {
  protected:
    // A shape over (2, 2) .. (6, 6) whose rendered fill is opaque blue.
    ShapeRecord* add_filled_shape(int16_t point_count)
    {
        auto* shape = add_record<ShapeRecord>(&document_->floaters, kFloaterShape, OktRect{2, 2, 6, 6});
        shape->flags = kFloaterFillOn;
        shape->fill_opacity = 0xFFFF;
        shape->point_count = point_count;
        shape->cached_fill_layer = layer_new_image(4, 4, kOpaque | 0x000000FF);
        EXPECT_NE(shape->cached_fill_layer, nullptr);
        make_blend_normally(shape->cached_fill_layer);
        shape->cached_fill_layer->h = 2;
        shape->cached_fill_layer->v = 2;
        return shape;
    }
    static constexpr int32_t kX = 3 * kFixedOne + 0x8000, kY = 3 * kFixedOne + 0x8000;
};

TEST_F(StackShapeFetchTest, ARenderedFillIsBlendedAtItsOwnOrigin)
{
    add_filled_shape(4);
    const Fetched f = fetch(kX, kY);
    EXPECT_EQ(f.top[0], 0x000000FFu);
    EXPECT_EQ(f.bottom[1], 0x000000FFu);
}

TEST_F(StackShapeFetchTest, AShapeOfOnePointTakesNoPart)
{
    add_filled_shape(1);
    EXPECT_EQ(fetch(kX, kY), canvas_alone(kX, kY));
}

TEST_F(StackShapeFetchTest, AShapeWhoseMissingLayerCannotBeRenderedIsLeftOutAndKeepsItsOldLayer)
{
    ShapeRecord* shape = add_filled_shape(4);
    FloaterRecord* old_fill = shape->cached_fill_layer;
    // The stroke is wanted now and has no rendered layer; rendering fails.
    shape->flags |= kFloaterStrokeOn;
    shape->stroke_width = 0x20000;
    EXPECT_EQ(fetch(kX, kY), canvas_alone(kX, kY));
    EXPECT_EQ(shape->cached_fill_layer, old_fill);
    EXPECT_EQ(shape->cached_stroke_layer, nullptr);
    // A stroke of width 0 is not wanted: the fill layer serves again.
    shape->stroke_width = 0;
    EXPECT_EQ(fetch(kX, kY).top[0], 0x000000FFu);
}

struct ChannelCase {
    const char* name;
    uint32_t a, b, c, d;
    int32_t fx, fy;
    uint16_t red, green, blue; // at 128 times scale
};

class BilinearChannelsTest : public testing::TestWithParam<ChannelCase> {};

TEST_P(BilinearChannelsTest, ChannelsAt128TimesScaleWithFlooredSteps)
{
    const ChannelCase& c = GetParam();
    const uint32_t top[2] = {c.a, c.b}, bottom[2] = {c.c, c.d};
    uint16_t red = 0, green = 0, blue = 0;
    bilinear_channels(top, bottom, c.fx, c.fy, &red, &green, &blue);
    EXPECT_EQ(red, c.red);
    EXPECT_EQ(green, c.green);
    EXPECT_EQ(blue, c.blue);
}

INSTANTIATE_TEST_SUITE_P(
    Values, BilinearChannelsTest,
    testing::Values(
        // Red 10, 20 over 30, 40 at (0.5, 0.5): left 1280 + 1280, right 2560 + 1280,
        // 2560 + 640 = 3200 (25 x 128). Green and blue stay at their corners' values.
        ChannelCase{"halves", 0xFF0A0000, 0x00140000, 0x001E0000, 0x00280000, 0x4000, 0x4000, 3200, 0, 0},
        // Blue 200 over 100, B = D = 0, fy = 1: left 25600 + floor(-100 / 256) =
        // 25599; at fx = 32767: 25599 + floor(-25599 x 32767 / 32768) = 0.
        ChannelCase{"negative_floor", 0x000000C8, 0, 0x00000064, 0, 0x7FFF, 1, 0, 0, 0},
        // The same with fx = 0: the left column alone.
        ChannelCase{"left_column", 0x000000C8, 0, 0x00000064, 0, 0, 1, 0, 0, 25599},
        // Green 255 everywhere is 255 x 128 at any fraction.
        ChannelCase{"flat", 0x0000FF00, 0x0000FF00, 0x0000FF00, 0x0000FF00, 0x1234, 0x7654, 0, 32640, 0}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(StackFetchTest, ChannelsOfTheCompositeAreAtSixteenTimesScale)
{
    // Between (2, 2), (3, 2), (2, 3), (3, 3) at fractions 0x2000 and 0x6000:
    // red 26, 39, 26, 39 -> left 3328, right 4992, 3328 + floor(1664 x 0x2000 /
    // 32768) = 3744 -> 468; green 34, 34, 51, 51 -> 4352 + floor(2176 x 0x6000 /
    // 32768) = 5984 -> 748; blue 4, 5, 5, 6 -> left 512 + 96 = 608, right 736,
    // 608 + 32 = 640 -> 80.
    add_flat_layer(&document_->floaters, 8, 8, 1, 1, kOpaque);
    uint16_t red = 0, green = 0, blue = 0;
    composite_sample_channels(document_, 2 * kFixedOne + 0x8000 + 0x4000, 2 * kFixedOne + 0x8000 + 0xC000,
                              &red, &green, &blue);
    EXPECT_EQ(red, 468);
    EXPECT_EQ(green, 748);
    EXPECT_EQ(blue, 80);
}

} // namespace
