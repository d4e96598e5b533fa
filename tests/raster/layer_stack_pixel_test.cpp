// Layer-stack compositing at one pixel: floater bounds and local positions,
// stacking order, hidden floaters and groups, the stop layer, wrapping, the
// layers-only composite, the paper colour, shapes' rendered layers and the
// footprint mean.
#include <gtest/gtest.h>

#include <string>

#include "raster/layer_stack_sampling.h"
#include "shapes/shapes_services.h"
#include "tests/raster/layer_stack_fixture.h"

namespace {

using layer_stack_test::kClear;
using layer_stack_test::kOpaque;
using layer_stack_test::LayerStackTest;

// Builds a small document, stacks floaters on it and compares the word composited at one point
// with a value worked out by hand. The plain, wrapped and layers-only forms are often asked about
// the same point, so differences in their edge, transparency and top-byte rules show side by side.
// The fixture makes a fresh document before each test, and floaters added later lie in front of
// earlier ones. The last two tests turn to the blend of a single shape pixel and to averaging
// composites around a point.
constexpr uint32_t kCanvasWord = 0x00102030;

// A word naming its position, opaque.
uint32_t position_word(int32_t x, int32_t y)
{
    // The column goes into bits 8 to 15 and the row into the low byte, so column 3, row 4 gives
    // A00304 in the low three bytes. A read with the two swapped, or off by one, gives another
    // word.
    return kOpaque | 0x00A00000 | uint32_t(x) << 8 | uint32_t(y);
}

class StackPixelTest : public LayerStackTest {
  protected:
    void SetUp() override
    {
        LayerStackTest::SetUp();
        // Height comes before width: 12 rows and 16 columns. As the sides differ, clamping or
        // wrapping by the wrong one is noticed.
        make_document(12, 16, [](int32_t, int32_t) { return kCanvasWord; });
    }
};

TEST_F(StackPixelTest, WithoutFloatersTheCanvasPixelKeepsItsSelectionByteOnlyUnwrapped)
{
    layer_put_color_pixel(document_, 4, 5, 0x80123456);
    EXPECT_EQ(composite_pixel(document_, 4, 5), 0x80123456u);
    EXPECT_EQ(composite_pixel_wrapped(document_, nullptr, 4, 5), 0x00123456u);
    // With no floaters at all the layers-only form gives all ones, unlike the 0x00FFFFFF it gives
    // when floaters exist but none covers the point.
    EXPECT_EQ(layers_composite_pixel(document_, 4, 5), 0xFFFFFFFFu);
}

struct BoundsCase {
    const char* name;
    int16_t x, y;
    bool inside;
};

class StackBoundsTest : public StackPixelTest, public testing::WithParamInterface<BoundsCase> {};

// A floater at origin (3, 2), 5 wide and 4 high: bounds left 3, top 2, right 8, bottom 6.
TEST_P(StackBoundsTest, TheLeftAndTopEdgesAreInsideTheRightAndBottomOutside)
{
    const BoundsCase& c = GetParam();
    // The sizes are height 4, then width 5. The two inside corners therefore read floater points
    // (0, 0) and (4, 3).
    add_layer(&document_->floaters, 3, 2, 4, 5, position_word);
    // Inside, the floater is read at the point less its origin.
    const uint32_t expected = c.inside ? position_word(c.x - 3, c.y - 2) : kCanvasWord;
    EXPECT_EQ(composite_pixel(document_, c.x, c.y), expected);
    EXPECT_EQ(composite_pixel_wrapped(document_, nullptr, c.x, c.y), expected);
    EXPECT_EQ(layers_composite_pixel(document_, c.x, c.y), c.inside ? expected : 0x00FFFFFFu);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, StackBoundsTest,
    testing::Values(BoundsCase{"top_left", 3, 2, true}, BoundsCase{"bottom_right", 7, 5, true},
                    BoundsCase{"right_edge", 8, 4, false}, BoundsCase{"bottom_edge", 5, 6, false},
                    BoundsCase{"left_of", 2, 4, false}, BoundsCase{"above", 5, 1, false}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(StackPixelTest, AColumnLeftOfTheOriginIsReadAtColumnZero)
{
    // Bounds reaching left of the origin; the layer repeats, so that a
    // negative column would read another pixel than column 0.
    FloaterRecord* layer = add_layer(&document_->floaters, 6, 0, 4, 4, position_word);
    layer->bounds.left = 2;
    layer->wrap_on = 1;
    layer->wrap_kind = 1;
    // Column 3 lies 3 left of the origin at 6. Wrapped, -3 would become column 1 of the four; the
    // expected word has column 0, so the column is limited before the wrap applies.
    EXPECT_EQ(composite_pixel(document_, 3, 1), position_word(0, 1));
}

TEST_F(StackPixelTest, FloatersBlendInStackingOrderAndTransparencyShowsWhatIsUnder)
{
    add_flat_layer(&document_->floaters, 0, 0, 8, 8, kOpaque | 0x0000FF00);
    FloaterRecord* front = add_flat_layer(&document_->floaters, 0, 0, 8, 8, kOpaque | 0x00FF0000);
    // The clear pixel still carries blue, which must not leak into the green below it.
    layer_put_color_pixel(front, 1, 1, kClear | 0x000000FF);
    EXPECT_EQ(composite_pixel(document_, 0, 0), 0x00FF0000u);
    EXPECT_EQ(composite_pixel(document_, 1, 1), 0x0000FF00u);
    EXPECT_EQ(layers_composite_pixel(document_, 1, 1), 0x0000FF00u);
}

TEST_F(StackPixelTest, HiddenFloatersAndGroupsChangeNothingWhileGroupChildrenComposite)
{
    FloaterRecord* hidden = add_flat_layer(&document_->floaters, 0, 0, 8, 8, 0x00FF0000);
    hidden->flags |= kFloaterHidden;
    EXPECT_EQ(composite_pixel(document_, 2, 2), kCanvasWord);

    // A group spanning the whole document, holding a layer over its left half.
    auto* group = add_record<FloaterRecord>(&document_->floaters, kFloaterGroup, OktRect{0, 0, 12, 16});
    EXPECT_EQ(composite_pixel(document_, 10, 2), kCanvasWord);
    // Height 12, width 8: column 10 lies inside the group but outside its child, so the canvas
    // shows there.
    add_flat_layer(&group->floaters, 0, 0, 12, 8, 0x0000FF00);
    EXPECT_EQ(composite_pixel(document_, 2, 2), 0x0000FF00u);
    EXPECT_EQ(composite_pixel(document_, 10, 2), kCanvasWord);
    EXPECT_EQ(layers_composite_pixel(document_, 2, 2), 0x0000FF00u);
}

TEST_F(StackPixelTest, TheStopLayerAndAllAfterItAreLeftOut)
{
    FloaterRecord* back = add_flat_layer(&document_->floaters, 0, 0, 8, 8, 0x0000FF00);
    FloaterRecord* front = add_flat_layer(&document_->floaters, 0, 0, 8, 8, 0x00FF0000);
    // The stop layer itself is excluded: stopping at the back floater leaves the bare canvas,
    // stopping at the front one leaves the back floater's green.
    EXPECT_EQ(composite_pixel_wrapped(document_, back, 1, 1), kCanvasWord);
    EXPECT_EQ(composite_pixel_wrapped(document_, front, 1, 1), 0x0000FF00u);
    EXPECT_EQ(composite_pixel_wrapped(document_, nullptr, 1, 1), 0x00FF0000u);
}

TEST_F(StackPixelTest, TheWrappedFormBringsThePointIntoTheDocument)
{
    fill(document_, position_word);
    add_layer(&document_->floaters, 0, 0, 2, 2, [](int32_t, int32_t) { return kOpaque | 0x00FFFFFF; });
    // Clamped without a wrap mode.
    EXPECT_EQ(composite_pixel_wrapped(document_, nullptr, -5, 30), position_word(0, 11));
    // Up to here x -5 became 0 and y 30 became 11, the last of the 12 rows.
    document_->wrap_on = 1;
    document_->wrap_kind = 1;
    // 19 - 16 = 3 and -8 + 12 = 4, so a negative coordinate has to wrap to a positive remainder.
    EXPECT_EQ(composite_pixel_wrapped(document_, nullptr, 16 + 3, -12 + 4), position_word(3, 4));
    // Wrapped onto the floater's area, which the unwrapped point misses.
    EXPECT_EQ(composite_pixel_wrapped(document_, nullptr, 17, 13), 0x00FFFFFFu);
    EXPECT_EQ(composite_pixel_wrapped(document_, nullptr, 17, 13), composite_pixel(document_, 1, 1));
}

TEST_F(StackPixelTest, TheLayersOnlyCompositeIsReadAtTheDocumentOrigin)
{
    add_layer(&document_->floaters, 0, 0, 8, 8, position_word);
    document_->h = 2;
    document_->v = 1;
    // The origin is added to the point: 3 + 2 = 5 and 4 + 1 = 5.
    EXPECT_EQ(layers_composite_pixel(document_, 3, 4), position_word(5, 5));
}

TEST_F(StackPixelTest, ALayerPixelShowsOverThePaperColour)
{
    document_->paper_color = 0x80F0E0D0;
    FloaterRecord* layer = add_flat_layer(&document_->floaters, 0, 0, 4, 4, kOpaque | 0x00112233);
    // Same colour as the rest of the layer, so the top byte alone decides between layer and paper.
    // The paper's own top byte 0x80 is dropped from the result.
    layer_put_color_pixel(layer, 1, 0, kClear | 0x00112233);
    EXPECT_EQ(sample_and_blend_pixel(document_, layer, 0, 0), 0x00112233u);
    EXPECT_EQ(sample_and_blend_pixel(document_, layer, 1, 0), 0x00F0E0D0u);
}

TEST_F(StackPixelTest, AShapeDrawsItsRenderedFillThenStroke)
{
    auto* shape = add_record<ShapeRecord>(&document_->floaters, kFloaterShape, OktRect{2, 2, 6, 6});
    shape->h = 2;
    shape->v = 2;
    shape->flags = kFloaterFillOn | kFloaterStrokeOn;
    shape->fill_opacity = shape->stroke_opacity = 0xFFFF;
    shape->stroke_width = 0x10000;
    shape->cached_fill_layer = layer_new_image(4, 4, kOpaque | 0x000000FF);
    shape->cached_stroke_layer = layer_new_image(4, 4, kClear);
    ASSERT_NE(shape->cached_fill_layer, nullptr);
    ASSERT_NE(shape->cached_stroke_layer, nullptr);
    make_blend_normally(shape->cached_fill_layer);
    make_blend_normally(shape->cached_stroke_layer);
    // Shape pixel (1, 0) is document pixel (3, 2). Elsewhere the stroke layer is clear, so the
    // blue fill stays visible.
    layer_put_color_pixel(shape->cached_stroke_layer, 1, 0, kOpaque | 0x00FFFF00);

    EXPECT_EQ(composite_pixel(document_, 2, 2), 0x000000FFu);
    EXPECT_EQ(composite_pixel(document_, 3, 2), 0x00FFFF00u);
    EXPECT_EQ(layers_composite_pixel(document_, 3, 2), 0x00FFFF00u);
    EXPECT_EQ(composite_pixel(document_, 6, 2), kCanvasWord);
}

TEST_F(StackPixelTest, AShapesPixelBlendTakesTheFillOrTheStrokeMethodAndOpacity)
{
    ShapeRecord shape;
    shape.flags = 8u << 20 | 3u << 26; // fill: normal (8); stroke: invert (3)
    shape.fill_opacity = 0xFFFF;
    shape.stroke_opacity = 0;
    uint32_t pixel = 0x80102030;
    blend_pixel_method(&shape, &pixel, kOpaque | 0x00A0B0C0, 0);
    EXPECT_EQ(pixel, 0x80A0B0C0u); // the destination keeps its top byte
    // The last argument picks the method and opacity: 0 the fill's, 1 the stroke's.
    blend_pixel_method(&shape, &pixel, kOpaque | 0x00010203, 1);
    EXPECT_EQ(pixel, 0x80A0B0C0u); // a stroke of opacity 0 draws nothing
}

TEST_F(StackPixelTest, AFootprintFromOneAndAHalfPixelsAveragesFiveComposites)
{
    fill(document_,
         [](int32_t x, int32_t y) { return 0x80000000 | uint32_t(x * 10) << 16 | uint32_t(y * 7); });
    // Below 0x18000 the one composite, selection byte and all.
    EXPECT_EQ(composite_sample_footprint(document_, 5, 5, 0x17FFF), 0x80320023u);
    // 0x40000: taps 2 pixels away. Red 50, 30, 70, 50, 50 -> (250 + 3) / 5 = 50;
    // blue 35, 35, 35, 21, 49 -> (175 + 3) / 5 = 35.
    EXPECT_EQ(composite_sample_footprint(document_, 5, 5, 0x40000), 0x00320023u);
    // A floater over the right tap only: red 50 + 30 + 255 + 50 + 50 = 435 -> 87,
    // green 255 -> 51, blue 35 + 35 + 0 + 21 + 49 = 140 -> 28.
    add_flat_layer(&document_->floaters, 7, 5, 1, 1, 0x00FFFF00);
    // The floater covers just (7, 5), two columns right of the centre. With the 3 added before
    // dividing, 438 / 5 = 87, 258 / 5 = 51 and 143 / 5 = 28, which are 0x57, 0x33 and 0x1C.
    EXPECT_EQ(composite_sample_footprint(document_, 5, 5, 0x40000), 0x0057331Cu);
}

} // namespace
