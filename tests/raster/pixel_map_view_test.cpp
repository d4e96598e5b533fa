// Pixel-map views: the life cycle, and the 8-bit operations on views in
// both row directions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/okt_memory.h"
#include "raster/engine_block.h"
#include "raster/pixel_map_view.h"
#include "tests/raster/pixel_view_fixture.h"

namespace {

// ---- Life cycle

struct CreateCase {
    const char* name;
    PixelMapView* (PixelMapView::*create)(const IntRect&);
    int32_t bytes_per_pixel;
};
const CreateCase kCreators[] = {
    {"Create8", &PixelMapView::Create8, 1},
    {"Create16", &PixelMapView::Create16, 2},
    {"Create32", &PixelMapView::Create32, 4},
};

class Creators : public testing::TestWithParam<CreateCase> {};

TEST_P(Creators, ThreeByTwoView)
{
    const CreateCase& c = GetParam();
    PixelMapView view;
    view.aux = 7;
    view.aux2 = 9;
    EXPECT_EQ((view.*c.create)(IntRect{0, 0, 3, 2}), &view);
    ASSERT_NE(view.base, nullptr);
    EXPECT_EQ(engine_block_size(view.base), size_t(6 * c.bytes_per_pixel));
    EXPECT_EQ(view.width, 3);
    EXPECT_EQ(view.height, 2);
    EXPECT_EQ(view.rowBytes, 3 * c.bytes_per_pixel);
    EXPECT_EQ(view.depth, 8 * c.bytes_per_pixel);
    EXPECT_EQ(view.stepDepth, 8 * c.bytes_per_pixel);
    EXPECT_EQ(view.bytesPerPixel, c.bytes_per_pixel);
    EXPECT_EQ(view.topDown, 1);
    EXPECT_EQ(view.rowPad, 0);
    EXPECT_EQ(view.rowUsed, view.rowBytes);
    EXPECT_EQ(view.rowStep, view.rowBytes);
    EXPECT_EQ(view.rowAdvance, 0);
    EXPECT_EQ(view.aux, 0u);
    EXPECT_EQ(view.aux2, 0u);
    EXPECT_EQ(view.valid, 1);
    EXPECT_EQ(view.ownsPixels, 1);
    view.Release();
}

TEST_P(Creators, ZeroSizeOwnsAnEmptyBlock)
{
    PixelMapView view;
    (view.*GetParam().create)(IntRect{5, 5, 5, 9});
    ASSERT_NE(view.base, nullptr);
    EXPECT_EQ(engine_block_size(view.base), 0u);
    EXPECT_EQ(view.width, 0);
    EXPECT_EQ(view.height, 4);
    view.Release();
}

// A negative side, or two (whose product looks like a real size), or a side
// that wraps in 16 bits, or a size beyond an engine block: a valid, empty
// view without pixels, and nothing allocated.
TEST_P(Creators, ImpossibleSizesGiveAnEmptyViewWithoutPixels)
{
    const IntRect rejected[] = {
        {10, 10, 0, 0},      // -10 x -10
        {0, 10, 5, 0},       // 5 x -10
        {0, 0, 40000, 2},    // 40000 is -25536 in 16 bits
        {0, 0, 32767, 32767} // beyond an engine block at 4 bytes a pixel
    };
    for (const IntRect& rect : rejected) {
        if (rect.right == 32767 && GetParam().bytes_per_pixel < 4)
            continue; // 32767 x 32767 pixels of 1 or 2 bytes still fit one block
        const int64_t live = OktLiveBytes();
        PixelMapView view;
        (view.*GetParam().create)(rect);
        EXPECT_EQ(OktLiveBytes(), live);
        EXPECT_EQ(view.valid, 1);
        EXPECT_EQ(view.base, nullptr);
        EXPECT_EQ(view.width, 0);
        EXPECT_EQ(view.height, 0);
        EXPECT_EQ(view.rowBytes, 0);
        view.Fill8(0); // walks no rows
        view.Release();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Creators, testing::ValuesIn(kCreators),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(PixelMapViewLife, ClearKeepsTheShape)
{
    PixelMapView view;
    view.Create8(IntRect{0, 0, 4, 4});
    void* pixels = view.base;
    view.aux2 = 3;
    view.Clear();
    EXPECT_EQ(view.valid, 0);
    EXPECT_EQ(view.base, nullptr);
    EXPECT_EQ(view.aux2, 0u);
    EXPECT_EQ(view.ownsPixels, 0);
    EXPECT_EQ(view.width, 4);
    view.Release(); // an undescribed view: nothing to free
    engine_free(pixels);
}

TEST(PixelMapViewLife, ReleaseFreesOwnedPixelsOnce)
{
    const int64_t live = OktLiveBytes();
    PixelMapView view;
    view.Create32(IntRect{0, 0, 64, 64});
    EXPECT_GT(OktLiveBytes(), live);
    PixelMapView alias;
    alias.Alias(&view);
    alias.Release(); // not owning
    EXPECT_GT(OktLiveBytes(), live);
    view.Release();
    EXPECT_EQ(OktLiveBytes(), live);
    EXPECT_EQ(view.valid, 0);
    EXPECT_EQ(view.ownsPixels, 0);
    view.Release(); // harmless
    EXPECT_EQ(OktLiveBytes(), live);
}

TEST(PixelMapViewLife, AliasCopiesAValidView)
{
    uint8_t pixels[40] = {};
    PixelMapView source;
    source.Clear();
    source.base = pixels;
    source.rowBytes = 10;
    source.width = 8;
    source.height = -4; // a caller's stray sign
    source.depth = source.stepDepth = 8;
    source.bytesPerPixel = 1;
    source.topDown = 5;
    source.aux = 11;
    source.aux2 = 12;
    source.valid = 1;
    source.ownsPixels = 1;

    PixelMapView alias;
    EXPECT_EQ(alias.Alias(&source), &alias);
    EXPECT_EQ(alias.valid, 1);
    EXPECT_EQ(alias.ownsPixels, 0);
    EXPECT_EQ(alias.base, pixels);
    EXPECT_EQ(alias.height, 4);
    EXPECT_EQ(alias.topDown, 1);
    EXPECT_EQ(alias.aux, 11u);
    EXPECT_EQ(alias.aux2, 12u);
    EXPECT_EQ(alias.rowUsed, 8);
    EXPECT_EQ(alias.rowPad, 2);
    EXPECT_EQ(alias.rowStep, 10);
    EXPECT_EQ(alias.rowAdvance, 2);
}

TEST(PixelMapViewLife, AliasOfNothingIsInvalid)
{
    PixelMapView alias;
    alias.valid = 1;
    alias.ownsPixels = 1;
    alias.width = 6;
    alias.Alias(nullptr);
    EXPECT_EQ(alias.valid, 0);
    EXPECT_EQ(alias.ownsPixels, 0);
    EXPECT_EQ(alias.width, 6);

    PixelMapView invalid;
    invalid.width = 3;
    alias.valid = 1;
    alias.ownsPixels = 1;
    alias.Alias(&invalid);
    EXPECT_EQ(alias.valid, 0);
    EXPECT_EQ(alias.ownsPixels, 0);
    EXPECT_EQ(alias.width, 6);
}

class SubViews : public testing::TestWithParam<RowOrder> {};

// {1, 1, 3, 3} moved by (-1, -1) is {0, 0, 2, 2}: at base top-down, and 8 rows
// above base bottom-up (memory rows 8 and 9 hold image rows 1 and 0).
TEST_P(SubViews, CutAt32Bits)
{
    BufferView<uint32_t> buffer(10, 10, GetParam(), 0);
    buffer.view.aux = 4;
    buffer.view.aux2 = 5;
    PixelMapView part;
    part.aux2 = 99;
    buffer.view.SubView(FixedPoint{1, 1}, IntRect{1, 1, 3, 3}, &part);
    const size_t rows_up = GetParam() == RowOrder::top_down ? 0 : 8;
    EXPECT_EQ(part.base, buffer.memory() + rows_up * 10);
    EXPECT_EQ(part.width, 2);
    EXPECT_EQ(part.height, 2);
    EXPECT_EQ(part.rowBytes, 40);
    EXPECT_EQ(part.topDown, buffer.view.topDown);
    EXPECT_EQ(part.rowStep, buffer.view.rowStep);
    EXPECT_EQ(part.rowPad, 32);
    EXPECT_EQ(part.aux, 0u);
    EXPECT_EQ(part.aux2, 99u);
    EXPECT_EQ(part.valid, 1);
    EXPECT_EQ(part.ownsPixels, 0);
    EXPECT_EQ(part.GetPixel32(1, 1), buffer.at(1, 1));
    buffer.at(1, 1) = 0x12345678;
    EXPECT_EQ(part.GetPixel32(1, 1), 0x12345678u);
}

TEST_P(SubViews, InvertedRectangleIsEmpty)
{
    BufferView<uint8_t> buffer(6, 6, GetParam());
    PixelMapView part;
    buffer.view.SubView(FixedPoint{0, 0}, IntRect{4, 1, 2, 3}, &part);
    EXPECT_EQ(part.valid, 1);
    EXPECT_EQ(part.width, 0);
    EXPECT_EQ(part.height, 0);
    buffer.view.SubView(FixedPoint{0, 0}, IntRect{1, 4, 3, 2}, &part);
    EXPECT_EQ(part.width, 0);
    EXPECT_EQ(part.height, 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, SubViews, testing::Values(RowOrder::top_down, RowOrder::bottom_up),
                         row_order_name);

TEST(PixelMapViewLife, Create16RowsAndSubView)
{
    PixelMapView view;
    view.Create16(IntRect{0, 0, 10, 3});
    ASSERT_NE(view.base, nullptr);
    EXPECT_EQ(view.rowBytes, 20);
    EXPECT_EQ(view.bytesPerPixel, 2);
    EXPECT_EQ(view.depth, 16);
    PixelMapView part;
    view.SubView(FixedPoint{0, 0}, IntRect{2, 0, 4, 3}, &part);
    EXPECT_EQ(part.base, static_cast<char*>(view.base) + 4);
    EXPECT_EQ(part.width, 2);
    EXPECT_EQ(part.height, 3);
    view.Release();
}

// Without a row step every row reads the memory of row 0.
TEST(PixelMapViewLife, NoRowStepRepeatsOneRow)
{
    BufferView<uint8_t> buffer(3, 3, RowOrder::top_down, 0);
    buffer.fill([](int32_t x, int32_t y) { return 10 * y + x; });
    buffer.view.stepDepth = 0;
    buffer.view.Recompute();
    EXPECT_EQ(buffer.view.rowStep, 0);
    EXPECT_EQ(buffer.view.rowAdvance, -3);
    EXPECT_EQ(buffer.view.GetPixel8(2, 2), 2);
}

// ---- 8-bit operations, in both row directions

class ViewOps8 : public testing::TestWithParam<RowOrder> {
  protected:
    // An image whose every pixel differs: 16 x y + x.
    BufferView<uint8_t> image(int32_t width, int32_t height)
    {
        BufferView<uint8_t> b(width, height, GetParam());
        b.fill([](int32_t x, int32_t y) { return 16 * y + x; });
        return b;
    }
};

TEST_P(ViewOps8, FillAndRowPointers)
{
    BufferView<uint8_t> b(5, 3, GetParam());
    b.view.Fill8(0xC3);
    for (int32_t y = 0; y < 3; ++y) {
        EXPECT_EQ(b.view.RowPointer8(y), &b.at(0, y));
        for (int32_t x = 0; x < 5; ++x)
            EXPECT_EQ(b.at(x, y), 0xC3);
    }
    EXPECT_TRUE(b.spare_untouched());
}

TEST_P(ViewOps8, ReadRowWrappedRepeatsTheRow)
{
    BufferView<uint8_t> b = image(4, 3);
    uint8_t out[10] = {};
    b.view.ReadRowWrapped(1, -1, 10, out);
    const uint8_t want[10] = {19, 16, 17, 18, 19, 16, 17, 18, 19, 16}; // columns 3, 0, 1, 2, ...
    EXPECT_EQ(std::memcmp(out, want, 10), 0);

    b.view.ReadRowWrapped(-1, 2, 2, out); // row -1 is row 2
    EXPECT_EQ(out[0], 34);
    EXPECT_EQ(out[1], 35);
    b.view.ReadRowWrapped(3, 0, 1, out); // row 3 is row 0
    EXPECT_EQ(out[0], 0);

    uint8_t untouched[2] = {7, 7};
    b.view.ReadRowWrapped(0, 0, 0, untouched);
    EXPECT_EQ(untouched[0], 7);
    BufferView<uint8_t> empty(0, 3, GetParam());
    empty.view.ReadRowWrapped(0, 0, 2, untouched);
    EXPECT_EQ(untouched[0], 7);
}

TEST_P(ViewOps8, PointReadsAreZeroOutside)
{
    BufferView<uint8_t> b = image(4, 3);
    EXPECT_EQ(b.view.GetPixel8(3, 2), 35);
    EXPECT_EQ(b.view.GetPixel8(1, 0), 1);
    EXPECT_EQ(b.view.GetPixel8(4, 0), 0);
    EXPECT_EQ(b.view.GetPixel8(0, 3), 0);
    EXPECT_EQ(b.view.GetPixel8(-1, 0), 0);
    EXPECT_EQ(b.view.GetPixel8(0, -1), 0);

    EXPECT_EQ(b.view.SampleNearest8(1.9f, 0.2f), 1);
    EXPECT_EQ(b.view.SampleNearest8(0.0f, 2.999f), 32); // just below the height: row 2
    EXPECT_EQ(b.view.SampleNearest8(4.0f, 0.0f), 0);
    EXPECT_EQ(b.view.SampleNearest8(0.0f, 3.0f), 0);
    EXPECT_EQ(b.view.SampleNearest8(-0.01f, 0.0f), 0);
    EXPECT_EQ(b.view.SampleNearest8(std::nanf(""), 0.0f), 0);

    EXPECT_EQ(b.view.SampleBilinear8(0.0f, 2.999f), 32); // the last row repeats itself
    EXPECT_EQ(b.view.SampleBilinear8(4.0f, 0.0f), 0);
    EXPECT_EQ(b.view.SampleBilinear8(0.0f, 3.0f), 0);
}

// A = (0, 0), B = (1, 0), C = (0, 1), D = (1, 1) of a 2 x 2 view; each step
// takes the floor, and the last column and row repeat the edge.
TEST_P(ViewOps8, BilinearSamples)
{
    BufferView<uint8_t> b(2, 2, GetParam());
    b.at(0, 0) = 100;
    b.at(1, 0) = 0;
    b.at(0, 1) = 200;
    b.at(1, 1) = 255;
    // FX = FY = 32768: L = 100 + (100 x 32768 >> 16) = 150, R = 0 + (255 x 32768 >> 16) = 127,
    // result 150 + (-23 x 32768 >> 16) = 150 - 12 = 138.
    EXPECT_EQ(b.view.SampleBilinear8(0.5f, 0.5f), 138);
    // FX = round(0.3f x 65536) = 19661: 100 + floor(-100 x 19661 / 65536) = 100 - 31.
    EXPECT_EQ(b.view.SampleBilinear8(0.3f, 0.0f), 69);
    // Last column: B = A = 0 and D = C = 255: 0 + (255 x 32768 >> 16) = 127 on both sides.
    EXPECT_EQ(b.view.SampleBilinear8(1.5f, 0.5f), 127);
    // Last row: A = 200, B = 255, C = A, D = B; FX = 16384: 200 + (55 x 16384 >> 16) = 213.
    EXPECT_EQ(b.view.SampleBilinear8(0.25f, 1.5f), 213);
    EXPECT_EQ(b.view.SampleBilinear8(2.0f, 0.0f), 0);
}

// Both views start one pixel apart in the same rows: the copy runs backward
// and leaves the image intact, one pixel to the right.
TEST_P(ViewOps8, CopyOntoItselfShiftedRight)
{
    BufferView<uint8_t> b = image(6, 3);
    PixelMapView from, to;
    b.view.SubView(FixedPoint{0, 0}, IntRect{0, 0, 5, 3}, &from);
    b.view.SubView(FixedPoint{0, 0}, IntRect{1, 0, 6, 3}, &to);
    ASSERT_TRUE(from.Overlaps(to));
    from.CopyTo(&to);
    for (int32_t y = 0; y < 3; ++y) {
        EXPECT_EQ(b.at(0, y), 16 * y);
        for (int32_t x = 1; x < 6; ++x)
            EXPECT_EQ(b.at(x, y), 16 * y + x - 1) << x << "," << y;
    }
    EXPECT_TRUE(b.spare_untouched());
}

// Shifts by a whole image row, down and up. Bottom-up views store their rows
// the other way round, so the rows must be taken in memory order rather than
// in image order for the copy to read each row before it is overwritten.
TEST_P(ViewOps8, CopyOntoItselfShiftedByARow)
{
    for (const int32_t shift : {1, -1}) {
        BufferView<uint8_t> b = image(3, 5);
        PixelMapView from, to;
        const int32_t top = shift > 0 ? 0 : 1;
        b.view.SubView(FixedPoint{0, 0}, IntRect{0, top, 3, top + 4}, &from);
        b.view.SubView(FixedPoint{0, 0}, IntRect{0, top + shift, 3, top + shift + 4}, &to);
        from.CopyTo(&to);
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 3; ++x)
                EXPECT_EQ(b.at(x, top + shift + y), 16 * (top + y) + x) << shift << ": " << x << "," << y;
    }
}

TEST_P(ViewOps8, CopyBetweenSeparateViews)
{
    BufferView<uint8_t> from = image(4, 3);
    BufferView<uint8_t> to(4, 3, GetParam() == RowOrder::top_down ? RowOrder::bottom_up : RowOrder::top_down);
    EXPECT_FALSE(from.view.Overlaps(to.view));
    from.view.CopyTo(&to.view);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(to.at(x, y), 16 * y + x);
    EXPECT_TRUE(to.spare_untouched());
}

TEST_P(ViewOps8, OverlapNeedsTheSameRowStep)
{
    BufferView<uint8_t> b = image(8, 4);
    PixelMapView left, right, last_row;
    b.view.SubView(FixedPoint{0, 0}, IntRect{0, 0, 4, 2}, &left);
    b.view.SubView(FixedPoint{0, 0}, IntRect{2, 1, 6, 3}, &right);
    b.view.SubView(FixedPoint{0, 0}, IntRect{0, 3, 8, 4}, &last_row);
    EXPECT_TRUE(left.Overlaps(right));
    EXPECT_TRUE(right.Overlaps(left));
    EXPECT_FALSE(left.Overlaps(last_row));
    PixelMapView flipped = right;
    flipped.topDown = !flipped.topDown;
    flipped.Recompute();
    EXPECT_FALSE(left.Overlaps(flipped));
}

struct UnionCase {
    const char* name;
    uint8_t other, self, want;
};
const UnionCase kUnionCases[] = {
    {"NothingNew", 0, 77, 77},  {"FullOther", 255, 77, 255}, {"EmptySelf", 77, 0, 77},
    {"FullSelf", 77, 255, 255}, {"Halves", 128, 128, 191}, // 128 + (127 x 128 x 257 >> 16)
    {"Quarter", 64, 200, 213},                             // 64 + (191 x 200 x 257 >> 16) = 64 + 149
};

class UnionCoverage : public testing::TestWithParam<UnionCase> {};

TEST_P(UnionCoverage, OnePixel)
{
    const UnionCase& c = GetParam();
    BufferView<uint8_t> self(1, 1, RowOrder::top_down), other(1, 1, RowOrder::top_down);
    self.at(0, 0) = c.self;
    other.at(0, 0) = c.other;
    self.view.UnionCoverage8(other.view);
    EXPECT_EQ(self.at(0, 0), c.want);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnionCoverage, testing::ValuesIn(kUnionCases),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// Over the other view's size, row by row in each view's own direction.
TEST_P(ViewOps8, UnionCoversTheOtherViewsSize)
{
    BufferView<uint8_t> self(4, 3, GetParam());
    self.fill([](int32_t, int32_t) { return 0; });
    BufferView<uint8_t> other(2, 2, RowOrder::top_down);
    other.fill([](int32_t x, int32_t y) { return 10 * y + x + 1; });
    self.view.UnionCoverage8(other.view);
    EXPECT_EQ(self.at(0, 0), 1);
    EXPECT_EQ(self.at(1, 1), 12);
    EXPECT_EQ(self.at(2, 0), 0);
    EXPECT_EQ(self.at(0, 2), 0);
}

TEST_P(ViewOps8, CoverageIntoTheMaskByte)
{
    BufferView<uint8_t> coverage(3, 2, GetParam());
    coverage.fill([](int32_t x, int32_t y) { return x == 0 ? 255 : 100 * y + x; });
    BufferView<uint32_t> target(4, 2, RowOrder::top_down);
    target.fill([](int32_t x, int32_t) { return 0x77123456u + uint32_t(x); });
    coverage.view.CoverageToMaskByte(&target.view);
    EXPECT_EQ(target.at(0, 0), 0x00123456u); // fully covered: opaque
    EXPECT_EQ(target.at(1, 0), 0xFE123457u);
    EXPECT_EQ(target.at(2, 1), uint32_t(255 - 102) << 24 | 0x123458u);
    EXPECT_EQ(target.at(3, 1), 0x77123459u); // beyond the coverage view
}

INSTANTIATE_TEST_SUITE_P(Rows, ViewOps8, testing::Values(RowOrder::top_down, RowOrder::bottom_up),
                         row_order_name);

TEST(FillPixels, StoresExactlyCountWords)
{
    uint32_t words[6] = {1, 1, 1, 1, 1, 1};
    fill_pixels(words + 1, 0, 9);
    EXPECT_EQ(words[1], 1u);
    fill_pixels(words + 1, 4, 9);
    const uint32_t want[6] = {1, 9, 9, 9, 9, 1};
    EXPECT_EQ(std::memcmp(words, want, sizeof want), 0);
}

} // namespace
