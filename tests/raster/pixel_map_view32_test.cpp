// Pixel-map views of 32-bit pixels: fills, mask bytes, row reads, copies,
// point reads, the samplers and the gradient tints, in both row directions.
#include <gtest/gtest.h>

#include <cstring>

#include "raster/pixel_map_view.h"
#include "tests/raster/pixel_view_fixture.h"

namespace {

// Every pixel differs: 0x100 x y + x, top byte 0x40.
uint32_t pixel32_at(int32_t x, int32_t y)
{
    return 0x40000000u | uint32_t(0x100 * y + x);
}

class ViewOps32 : public testing::TestWithParam<RowOrder> {
  protected:
    BufferView<uint32_t> image(int32_t width, int32_t height)
    {
        BufferView<uint32_t> b(width, height, GetParam());
        b.fill(pixel32_at);
        return b;
    }
};

TEST_P(ViewOps32, FillsAndTheMarker)
{
    BufferView<uint32_t> b(5, 3, GetParam());
    b.view.Fill32(0x11223344);
    EXPECT_EQ(b.at(4, 2), 0x11223344u);
    EXPECT_EQ(b.at(0, 1), 0x11223344u);
    b.view.FillMarker32();
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 5; ++x)
            EXPECT_EQ(b.at(x, y), 0x8D908F00u);
    EXPECT_TRUE(b.spare_untouched());
}

TEST_P(ViewOps32, InvertAndMaskByte)
{
    BufferView<uint32_t> b(3, 2, GetParam());
    b.fill([](int32_t x, int32_t y) { return 0x12345678u + uint32_t(x + 3 * y); });
    b.view.InvertColors32();
    EXPECT_EQ(b.at(0, 0), 0x12CBA987u);
    EXPECT_EQ(b.at(2, 1), 0x12CBA987u - 5);
    b.view.SetMaskByte32(0xA0);
    EXPECT_EQ(b.at(0, 0), 0xA0CBA987u);
    EXPECT_EQ(b.at(1, 1), 0xA0CBA987u - 4);
    EXPECT_TRUE(b.spare_untouched());
}

// The top byte out to coverage and back: the inverse pair.
TEST_P(ViewOps32, MaskByteToCoverageAndBack)
{
    BufferView<uint32_t> b(3, 2, GetParam());
    b.fill([](int32_t x, int32_t y) { return uint32_t(40 * (x + 3 * y)) << 24 | 0x00ABCDEF; });
    BufferView<uint8_t> coverage(4, 2, RowOrder::top_down);
    b.view.MaskByteToCoverage(&coverage.view);
    EXPECT_EQ(coverage.at(0, 0), 255);
    EXPECT_EQ(coverage.at(2, 1), 255 - 200);
    EXPECT_EQ(coverage.at(3, 1), BufferView<uint8_t>::kUntouched); // beyond this view
    b.view.SetMaskByte32(0);
    coverage.view.width = 3;
    coverage.view.Recompute();
    coverage.view.CoverageToMaskByte(&b.view);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x)
            EXPECT_EQ(b.at(x, y), uint32_t(40 * (x + 3 * y)) << 24 | 0x00ABCDEF);
}

TEST_P(ViewOps32, ReadRowWrapped)
{
    BufferView<uint32_t> b = image(4, 3);
    uint32_t out[10] = {};
    b.view.ReadRowWrapped32(2, -1, 10, out);
    const int32_t columns[10] = {3, 0, 1, 2, 3, 0, 1, 2, 3, 0};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(out[i], pixel32_at(columns[i], 2)) << i;
    b.view.ReadRowWrapped32(-4, 5, 1, out); // row -4 is row 2, column 5 is column 1
    EXPECT_EQ(out[0], pixel32_at(1, 2));
}

struct MirrorCase {
    const char* name;
    int16_t x, count;
    int32_t columns[8];
};
const MirrorCase kMirrorCases[] = {
    {"FromZero", 0, 6, {0, 1, 2, 2, 1, 0}},
    {"FromMinusOne", -1, 4, {0, 0, 1, 2}},
    {"AcrossCopies", 4, 8, {1, 0, 0, 1, 2, 2, 1, 0}},
    {"FarLeft", -5, 5, {1, 2, 2, 1, 0}},
};

class Mirrored : public testing::TestWithParam<MirrorCase> {};

TEST_P(Mirrored, ThreePixelRow)
{
    const MirrorCase& c = GetParam();
    for (const RowOrder order : {RowOrder::top_down, RowOrder::bottom_up}) {
        BufferView<uint32_t> b(3, 2, order);
        b.fill(pixel32_at);
        uint32_t out[8] = {};
        b.view.ReadRowMirrored32(1, c.x, c.count, out);
        for (int i = 0; i < c.count; ++i)
            EXPECT_EQ(out[i], pixel32_at(c.columns[i], 1)) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Mirrored, testing::ValuesIn(kMirrorCases),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// Rows repeat mirrored as well: row 3 of a 3-row view is row 2, row -1 is row 0,
// row 6 is row 0 again.
TEST_P(ViewOps32, MirroredRows)
{
    BufferView<uint32_t> b = image(3, 3);
    uint32_t out = 0;
    const int16_t rows[][2] = {{3, 2}, {-1, 0}, {4, 1}, {6, 0}, {-4, 2}};
    for (const auto& r : rows) {
        b.view.ReadRowMirrored32(r[0], 0, 1, &out);
        EXPECT_EQ(out, pixel32_at(0, r[1])) << r[0];
    }
}

TEST_P(ViewOps32, CopyOntoItselfShifted)
{
    BufferView<uint32_t> b = image(6, 4);
    PixelMapView from, to;
    b.view.SubView(FixedPoint{0, 0}, IntRect{0, 0, 5, 3}, &from);
    b.view.SubView(FixedPoint{0, 0}, IntRect{1, 1, 6, 4}, &to); // one right and one down
    ASSERT_TRUE(from.Overlaps32(to));
    from.CopyTo32(&to);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 5; ++x)
            EXPECT_EQ(b.at(x + 1, y + 1), pixel32_at(x, y)) << x << "," << y;
    EXPECT_EQ(b.at(0, 0), pixel32_at(0, 0));

    BufferView<uint32_t> c = image(6, 4);
    c.view.SubView(FixedPoint{0, 0}, IntRect{1, 1, 6, 4}, &from);
    c.view.SubView(FixedPoint{0, 0}, IntRect{0, 0, 5, 3}, &to); // one left and one up
    from.CopyTo32(&to);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 5; ++x)
            EXPECT_EQ(c.at(x, y), pixel32_at(x + 1, y + 1)) << x << "," << y;
    EXPECT_TRUE(c.spare_untouched());
}

// Row steps that agree after a shift right by one count as equal.
TEST(Overlap32, RowStepsCompareInHalves)
{
    uint32_t pixels[64] = {};
    PixelMapView a, b;
    for (PixelMapView* v : {&a, &b}) {
        v->Clear();
        v->base = pixels;
        v->width = 4;
        v->height = 4;
        v->depth = v->stepDepth = 32;
        v->bytesPerPixel = 4;
        v->topDown = 1;
        v->rowBytes = 40;
    }
    b.rowBytes = 41;
    a.Recompute();
    b.Recompute();
    EXPECT_TRUE(a.Overlaps32(b));
    b.rowBytes = 42;
    b.Recompute();
    EXPECT_FALSE(a.Overlaps32(b));
}

TEST_P(ViewOps32, PointReads)
{
    BufferView<uint32_t> b = image(4, 3);
    EXPECT_EQ(b.view.GetPixel32(3, 0), pixel32_at(3, 0));
    EXPECT_EQ(b.view.GetPixel32(1, 2), pixel32_at(1, 2));
    EXPECT_EQ(b.view.SampleNearest32(2.7f, 1.2f), pixel32_at(2, 1));
    EXPECT_EQ(b.view.SampleNearest32(0.0f, 2.999f), pixel32_at(0, 2));
}

// Bytes, from the least significant: e, f, g, h = (0, 200, 100, 50),
// (255, 0, 0, 255), 17 everywhere, (1, 0, 0, 0). At (0.5, 0.5) both weights
// are trunc(0.5 x 32767) = 16383: blue 0 -> 50 down the left, 200 -> 125 down
// the right, 50 -> 87 across; green 128; red 17; top 1.
TEST_P(ViewOps32, BilinearWrapSample)
{
    BufferView<uint32_t> b(2, 2, GetParam());
    b.at(0, 0) = 0x0111FF00;
    b.at(1, 0) = 0x001100C8;
    b.at(0, 1) = 0x00110064;
    b.at(1, 1) = 0x0011FF32;
    uint32_t out = 0;
    EXPECT_EQ(b.view.SampleBilinearWrap32(0.5f, 0.5f, &out), 0x01118057u);
    EXPECT_EQ(out, 0x01118057u);
    // Weights 8191 across and 24575 down: blue 75 down the left, 88 down the right, 78 across.
    EXPECT_EQ(b.view.SampleBilinearWrap32(0.25f, 0.75f, &out) & 0xFF, 78u);
    // From the last column and row the neighbours wrap to column 0 and row 0.
    b.at(1, 1) = 0;
    b.at(0, 1) = 200;
    b.at(1, 0) = 100;
    b.at(0, 0) = 50;
    EXPECT_EQ(b.view.SampleBilinearWrap32(1.5f, 1.5f, &out), 87u);
}

TEST_P(ViewOps32, QuarterSamples)
{
    BufferView<uint32_t> b(2, 2, GetParam());
    b.at(0, 0) = 0x00000000;
    b.at(1, 0) = 0x00C800C8; // 200 in red and blue
    b.at(0, 1) = 0x00000000;
    b.at(1, 1) = 0x00C800C8;
    uint32_t out = 0;
    // l = 2: ((0 x 2 + 50 x 2) >> 2) = 25 above and below, 25 x 4 = 100.
    EXPECT_EQ(b.view.SampleQuarter32(FixedPoint{0x8000, 0}, &out), 0x00640064u);
    EXPECT_EQ(out, 0x00640064u);
    // Down a column: 0 above 200, m = 1: 0 x 3 + 50 x 1 = 50.
    b.at(0, 1) = 0x000000C8;
    EXPECT_EQ(b.view.SampleQuarter32(FixedPoint{0, 0x4000}, &out) & 0xFF, 50u);
    // Four equal pixels come back whole, not rounded to a multiple of 4.
    b.fill([](int32_t, int32_t) { return 0x01020305u; });
    EXPECT_EQ(b.view.SampleQuarter32(FixedPoint{0x8000, 0x8000}, &out), 0x01020305u);
    // In the last column and row the pixel stands for its missing neighbours.
    b.at(1, 1) = 0x000000C8;
    EXPECT_EQ(b.view.SampleQuarter32(FixedPoint{0x1C000, 0x1C000}, &out), 0x000000C8u);
}

TEST_P(ViewOps32, FracSamples)
{
    BufferView<uint32_t> b(2, 2, GetParam());
    b.at(0, 0) = 0xFF00FF00;
    b.at(1, 0) = 0x00FF00FF;
    b.at(0, 1) = 0xFF00FF00;
    b.at(1, 1) = 0x00FF00FF;
    uint32_t out = 0;
    // fx = 0x80: (255 x 128) >> 8 = 127 in every byte, the lanes kept apart.
    EXPECT_EQ(b.view.SampleFrac32(FixedPoint{0x8000, 0}, &out), 0x7F7F7F7Fu);
    EXPECT_EQ(out, 0x7F7F7F7Fu);
    // Down: 0 above 255 with fy = 0x40: (255 x 64) >> 8 = 63.
    b.at(0, 0) = 0;
    b.at(1, 0) = 0;
    b.at(0, 1) = 0x000000FF;
    b.at(1, 1) = 0x000000FF;
    EXPECT_EQ(b.view.SampleFrac32(FixedPoint{0x00FF, 0x40FF}, &out), 63u); // low bits of the fraction ignored
    b.fill([](int32_t, int32_t) { return 0x01020305u; });
    EXPECT_EQ(b.view.SampleFrac32(FixedPoint{0x8000, 0x8000}, &out), 0x01020305u);
}

INSTANTIATE_TEST_SUITE_P(Rows, ViewOps32, testing::Values(RowOrder::top_down, RowOrder::bottom_up),
                         row_order_name);

TEST(GradientShape, Shapes)
{
    EXPECT_EQ(gradient_shape(1, 0.5), 0.5);
    EXPECT_EQ(gradient_shape(2, 0.5), 0.25);
    EXPECT_EQ(gradient_shape(3, 0.5), 0.75);
    EXPECT_EQ(gradient_shape(1, 0.25), 3 * 0.0625 - 2 * 0.015625);
    EXPECT_EQ(gradient_shape(0, 0.3), 0.3);
    EXPECT_EQ(gradient_shape(9, 0.3), 0.3);
    EXPECT_EQ(gradient_shape(-1, 0.3), 0.3);
}

// ---- Gradient tints

// A line at weight W takes each colour byte v to v + (W x (colour - v) >> 12).
uint32_t tinted32(uint32_t pixel, uint32_t color, int32_t w)
{
    uint32_t result = pixel & 0xFF000000;
    for (int shift = 0; shift < 24; shift += 8) {
        const auto v = int32_t((pixel >> shift) & 0xFF), c = int32_t((color >> shift) & 0xFF);
        result |= uint32_t((v + ((w * (c - v)) >> 12)) & 0xFF) << shift;
    }
    return result;
}

struct ViewTintCase {
    const char* name;
    int16_t direction;
    int32_t weights[4]; // by row (directions 0 and 2) or by column (1 and 3)
};
// b = 0, c = 1, linear: t = a = 1, 0.75, 0.5, 0.25 from the strong edge, so
// W = 4096, 2304, 1024, 256.
const ViewTintCase kViewTintCases[] = {
    {"DownFromTop", 0, {4096, 2304, 1024, 256}},
    {"AcrossFromLeft", 1, {4096, 2304, 1024, 256}},
    {"DownToBottom", 2, {256, 1024, 2304, 4096}},
    {"AcrossToRight", 3, {256, 1024, 2304, 4096}},
};

class Tint32 : public testing::TestWithParam<std::tuple<ViewTintCase, RowOrder>> {};

TEST_P(Tint32, WeightsPerLine)
{
    const auto& [c, order] = GetParam();
    BufferView<uint32_t> b(4, 4, order);
    b.fill([](int32_t x, int32_t y) { return 0x40000000u | uint32_t(200 - 10 * (x + y)); });
    const uint32_t color = 0x00FF8040;
    b.view.GradientTint32(color, c.direction, 0.0, 1.0, 0);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x) {
            const int32_t w = c.weights[c.direction % 2 == 0 ? y : x];
            EXPECT_EQ(b.at(x, y), tinted32(0x40000000u | uint32_t(200 - 10 * (x + y)), color, w))
                << x << "," << y;
        }
    EXPECT_TRUE(b.spare_untouched());
}

INSTANTIATE_TEST_SUITE_P(Cases, Tint32,
                         testing::Combine(testing::ValuesIn(kViewTintCases),
                                          testing::Values(RowOrder::top_down, RowOrder::bottom_up)),
                         [](const auto& case_info) {
                             return std::string(std::get<0>(case_info.param).name) +
                                    (std::get<1>(case_info.param) == RowOrder::top_down ? "TopDown"
                                                                                        : "BottomUp");
                         });

// Worked values for row 1 (W = 2304) and row 3 (W = 256) of direction 0:
// 255 -> 143 and 15, 128 -> 72 and 8, 64 -> 36 and 4; 200 toward 0 at 2304
// takes 200 + floor(-112.5) = 87.
TEST(GradientTint, WorkedBytes)
{
    BufferView<uint32_t> b(2, 4, RowOrder::top_down);
    b.fill([](int32_t x, int32_t) { return x == 0 ? 0x7F000000u : 0x000000C8u; });
    b.view.GradientTint32(0x00FF8040, 0, 0.0, 1.0, 0);
    EXPECT_EQ(b.at(0, 0), 0x7FFF8040u);
    EXPECT_EQ(b.at(0, 1), 0x7F8F4824u);
    EXPECT_EQ(b.at(0, 3), 0x7F0F0804u);
    b.fill([](int32_t, int32_t) { return 0x000000C8u; });
    b.view.GradientTint32(0x00000000, 0, 0.0, 1.0, 0);
    EXPECT_EQ(b.at(1, 1), 87u);
}

// Amounts above 1.0 overshoot and wrap in the byte: W = 8192 takes 0 toward
// 255 to 510, kept as 254.
TEST(GradientTint, OvershootWrapsInTheByte)
{
    BufferView<uint32_t> b(1, 2, RowOrder::top_down);
    b.fill([](int32_t, int32_t) { return 0x80000000u; });
    b.view.GradientTint32(0x00FFFFFF, 0, 2.0, 2.0, 0);
    EXPECT_EQ(b.at(0, 0), 0x80FEFEFEu);
}

TEST(GradientTint, DirectionsBeyondThreeAndEmptyViewsDoNothing)
{
    BufferView<uint32_t> b(3, 3, RowOrder::top_down);
    b.fill(pixel32_at);
    b.view.GradientTint32(0x00FFFFFF, 4, 1.0, 1.0, 0);
    b.view.GradientTint32(0x00FFFFFF, -1, 1.0, 1.0, 0);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 3; ++x)
            EXPECT_EQ(b.at(x, y), pixel32_at(x, y));
    BufferView<uint32_t> empty(3, 0, RowOrder::top_down);
    empty.view.GradientTint32(0x00FFFFFF, 0, 1.0, 1.0, 0);
}

// A view showing part of a gradient gets exactly the pixels the whole
// gradient would give there, in every direction and shape.
TEST(GradientTint, InRectMatchesTheWholeGradient)
{
    const IntRect gradient{10, 20, 17, 25}; // 7 x 5
    const IntRect area{12, 21, 15, 24};     // columns 2..4, rows 1..3 of the gradient
    for (int16_t direction = 0; direction < 4; ++direction)
        for (int16_t shape = 0; shape < 4; ++shape) {
            BufferView<uint32_t> whole(7, 5, RowOrder::top_down);
            whole.fill(pixel32_at);
            whole.view.GradientTint32(0x00FF8040, direction, 0.2, 0.9, shape);
            for (const RowOrder order : {RowOrder::top_down, RowOrder::bottom_up}) {
                BufferView<uint32_t> part(3, 3, order);
                part.fill([](int32_t x, int32_t y) { return pixel32_at(x + 2, y + 1); });
                part.view.GradientTintInRect32(0x00FF8040, direction, 0.2, 0.9, shape, area, gradient);
                for (int32_t y = 0; y < 3; ++y)
                    for (int32_t x = 0; x < 3; ++x)
                        EXPECT_EQ(part.at(x, y), whole.at(x + 2, y + 1))
                            << "direction " << direction << " shape " << shape << " at " << x << "," << y;
            }
        }
}

TEST(GradientTint, InRectStaysInsideTheView)
{
    BufferView<uint32_t> part(2, 2, RowOrder::bottom_up);
    part.fill(pixel32_at);
    part.view.GradientTintInRect32(0x00FFFFFF, 0, 1.0, 1.0, 0, IntRect{0, 0, 5, 5}, IntRect{0, 0, 5, 5});
    EXPECT_EQ(part.at(0, 0), 0x40FFFFFFu);
    EXPECT_TRUE(part.spare_untouched());
    // An inverted gradient rectangle has no lines.
    part.fill(pixel32_at);
    part.view.GradientTintInRect32(0x00FFFFFF, 0, 1.0, 1.0, 0, IntRect{0, 0, 2, 2}, IntRect{0, 5, 2, 0});
    EXPECT_EQ(part.at(0, 0), pixel32_at(0, 0));
}

} // namespace
