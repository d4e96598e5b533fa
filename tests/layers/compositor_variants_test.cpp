// The compositor's other forms: the layers below a floater, columns, whole
// rectangles and the effect preview, checked against the canvas words, the
// blend formulas and composite_row of the same pixels; rectangles that do
// not fit the caller's buffer are refused.
#include <gtest/gtest.h>

#include <vector>

#include "layers/compositor_variants.h"
#include "layers/mask_records.h"
#include "raster/tile_rows.h"
#include "tests/layers/row_compositor_fixture.h"

namespace {

using row_compositor_test::mix_expected;
using row_compositor_test::RowCompositorTest;

constexpr int16_t kVariantsWidth = 12;
constexpr int16_t kVariantsHeight = 7;

uint32_t variants_canvas_word(int32_t x, int32_t y)
{
    return uint32_t(0x10 + 13 * x) << 16 | uint32_t(0x20 + 17 * y) << 8 | uint32_t(0x30 + 3 * (x + y));
}

// Transparencies 0, 100 and 255 across the floater (and on beyond its
// top-left corner, where the checks ask for points outside it).
uint32_t variants_floater_word(int32_t x, int32_t y)
{
    constexpr uint32_t kTransparency[] = {0, 100, 255};
    return kTransparency[((x + y) % 3 + 3) % 3] << 24 | uint32_t(0xE0 - 9 * x) << 16 |
           uint32_t(0x40 + 5 * y) << 8 | 0x77;
}

class CompositorVariantsTest : public RowCompositorTest {
  protected:
    void SetUp() override
    {
        RowCompositorTest::SetUp();
        make_document(kVariantsHeight, kVariantsWidth, variants_canvas_word);
        back_ = add_layer(&document_->floaters, 2, 1, 4, 6, variants_floater_word);
        front_ = add_flat_layer(&document_->floaters, 5, 3, 3, 5, 0x0011AA22);
        ASSERT_NE(back_, nullptr);
        ASSERT_NE(front_, nullptr);
        front_->opacity = 0x8000;
    }

    // What the normal blend at full opacity, masked by transparency, gives
    // for the back floater's pixel over `dest`.
    static uint32_t over_back(uint32_t dest, int32_t x, int32_t y)
    {
        const uint32_t source = variants_floater_word(x - 2, y - 1);
        const uint32_t t = source >> 24;
        if (t == 255)
            return dest;
        if (t == 0)
            return source & 0x00FFFFFFu;
        return mix_expected(dest, source, (255 - t) * 257);
    }

    FloaterRecord* back_ = nullptr;
    FloaterRecord* front_ = nullptr;
};

TEST_F(CompositorVariantsTest, BelowTheBackmostFloaterIsTheCanvas)
{
    std::vector<uint32_t> row(kVariantsWidth, 0xDEADBEEF);
    for (int16_t y = 0; y < kVariantsHeight; ++y) {
        composite_row_below(document_, back_, y, 0, kVariantsWidth, row.data());
        for (int32_t x = 0; x < kVariantsWidth; ++x)
            ASSERT_EQ(row[size_t(x)], variants_canvas_word(x, y)) << x << "," << y;
    }
}

// Below the front floater: the canvas with the back floater alone.
TEST_F(CompositorVariantsTest, BelowAFloaterLeavesItAndWhatIsInFrontOut)
{
    std::vector<uint32_t> row(kVariantsWidth);
    composite_row_below(document_, front_, 3, 0, kVariantsWidth, row.data());
    for (int32_t x = 0; x < kVariantsWidth; ++x) {
        const uint32_t canvas = variants_canvas_word(x, 3);
        ASSERT_EQ(row[size_t(x)], x >= 2 && x < 8 ? over_back(canvas, x, 3) : canvas) << x;
    }
    // Without a stop floater everything takes part, as in composite_row.
    std::vector<uint32_t> below(kVariantsWidth);
    composite_row_below(document_, nullptr, 3, 0, kVariantsWidth, below.data());
    EXPECT_EQ(below, composite(3, 0, kVariantsWidth));
}

// Each column equals the column of composite_row results (the pinned noise
// makes every mix independent of the order pixels are mixed in); so does a
// column below a floater.
TEST_F(CompositorVariantsTest, ColumnsEqualTheColumnsOfRows)
{
    std::vector<std::vector<uint32_t>> rows;
    for (int16_t y = 0; y < kVariantsHeight; ++y)
        rows.push_back(composite(y, 0, kVariantsWidth));
    std::vector<uint32_t> column(kVariantsHeight);
    std::vector<uint32_t> below(kVariantsHeight);
    for (int16_t x = 0; x < kVariantsWidth; ++x) {
        composite_column(document_, 0, x, kVariantsHeight, column.data(), 0);
        composite_column_below(document_, back_, 0, x, kVariantsHeight, below.data());
        for (int32_t y = 0; y < kVariantsHeight; ++y) {
            ASSERT_EQ(column[size_t(y)], rows[size_t(y)][size_t(x)]) << x << "," << y;
            ASSERT_EQ(below[size_t(y)], variants_canvas_word(x, y)) << x << "," << y;
        }
    }
}

// A picture one pixel wide: its column is the composite_row of each row.
TEST_F(CompositorVariantsTest, AOnePixelWidePictureColumnEqualsItsRows)
{
    picture_release(document_);
    make_document(kVariantsHeight, 1, variants_canvas_word);
    FloaterRecord* floater = add_layer(&document_->floaters, 0, 2, 4, 1, variants_floater_word);
    ASSERT_NE(floater, nullptr);
    std::vector<uint32_t> column(kVariantsHeight, 0xDEADBEEF);
    composite_column(document_, 0, 0, kVariantsHeight, column.data(), 0);
    for (int16_t y = 0; y < kVariantsHeight; ++y) {
        const uint32_t canvas = variants_canvas_word(0, y);
        const uint32_t source = variants_floater_word(0, y - 2);
        const uint32_t t = source >> 24;
        uint32_t expected = canvas;
        if (y >= 2 && y < 6)
            expected = t == 255 ? canvas
                       : t == 0 ? source & 0x00FFFFFFu
                                : mix_expected(canvas, source, (255 - t) * 257);
        EXPECT_EQ(column[size_t(y)], expected) << y;
        EXPECT_EQ(column[size_t(y)], composite(y, 0, 1)[0]) << y;
    }
}

// A rectangle into a buffer wider than it: each row equals composite_row of
// it, and the buffer beyond the rectangle's width is left alone.
TEST_F(CompositorVariantsTest, RectanglesEqualRowsAndStayInTheirColumns)
{
    constexpr int32_t kStride = 9;
    constexpr int32_t kRows = 5;
    const OktRect rect{1, 3, 6, 10}; // rows 1..5, columns 3..9
    std::vector<uint32_t> buffer(size_t(kStride * kRows), 0xDEADBEEF);
    ASSERT_TRUE(composite_rect(document_, buffer.data(), kRows, kStride, rect));
    for (int16_t y = rect.top; y < rect.bottom; ++y) {
        const std::vector<uint32_t> row = composite(y, rect.left, int16_t(rect.right - rect.left));
        const auto start = buffer.begin() + (y - rect.top) * kStride;
        EXPECT_EQ(std::vector<uint32_t>(start, start + 7), row) << y;
        EXPECT_EQ(start[7], 0xDEADBEEF);
        EXPECT_EQ(start[8], 0xDEADBEEF);
    }
}

// The caller's rows x width bound the rectangle: one row or one column too
// many, or an empty rectangle, is refused with nothing written.
TEST_F(CompositorVariantsTest, RectanglesThatDoNotFitAreRefused)
{
    struct Case {
        OktRect rect;
        int32_t rows, width;
    };
    const Case cases[] = {
        {OktRect{0, 0, 4, 4}, 3, 4},
        {OktRect{0, 0, 4, 4}, 4, 3},
        {OktRect{2, 2, 2, 6}, 4, 4},
        {OktRect{2, 6, 4, 2}, 4, 4},
    };
    std::vector<uint32_t> buffer(16, 0xDEADBEEF);
    const EffectPreview effect{buffer.data(), 0, document_};
    for (const Case& c : cases) {
        EXPECT_FALSE(composite_rect(document_, buffer.data(), c.rows, c.width, c.rect));
        EXPECT_FALSE(composite_rect_with_effect(document_, buffer.data(), c.rows, c.width, c.rect, effect));
    }
    EXPECT_EQ(buffer, std::vector<uint32_t>(16, 0xDEADBEEF));
}

// An effect on the canvas: its result takes the canvas's place under the
// floaters; the part of the rectangle outside the picture shows the outside
// grey.
TEST_F(CompositorVariantsTest, AnEffectOnTheCanvasIsShownUnderTheFloaters)
{
    const OktRect rect{int16_t(kVariantsHeight - 2), int16_t(kVariantsWidth - 3),
                       int16_t(kVariantsHeight + 1), int16_t(kVariantsWidth + 1)};
    constexpr int32_t kRows = 3;
    constexpr int32_t kColumns = 4;
    std::vector<uint32_t> result(kRows * kColumns, 0x00404040);
    std::vector<uint32_t> out(kRows * kColumns, 0xDEADBEEF);
    ASSERT_TRUE(composite_rect_with_effect(document_, out.data(), kRows, kColumns, rect,
                                           EffectPreview{result.data(), 0, document_}));
    for (int32_t r = 0; r < kRows; ++r) {
        for (int32_t c = 0; c < kColumns; ++c) {
            const int32_t y = rect.top + r;
            const int32_t x = rect.left + c;
            uint32_t expected = kOutsidePicturePixel;
            if (y < kVariantsHeight && x < kVariantsWidth) {
                expected = 0x00404040;
                if (x >= 5 && x < 10 && y >= 3 && y < 6)
                    expected = mix_expected(expected, 0x0011AA22, 0x8000);
            }
            EXPECT_EQ(out[size_t(r * kColumns + c)], expected) << x << "," << y;
        }
    }
}

// An effect on a floater with the layer flag: the result is blended over the
// floater's plane with its blender, in the floater's place.
TEST_F(CompositorVariantsTest, AnEffectOnAFloaterTakesItsPlace)
{
    const OktRect rect{3, 0, 4, kVariantsWidth};
    std::vector<uint32_t> result(kVariantsWidth, 0x00FF00FF);
    std::vector<uint32_t> out(kVariantsWidth, 0xDEADBEEF);
    ASSERT_TRUE(composite_rect_with_effect(document_, out.data(), 1, kVariantsWidth, rect,
                                           EffectPreview{result.data(), 1, back_}));
    for (int32_t x = 0; x < kVariantsWidth; ++x) {
        uint32_t expected = variants_canvas_word(x, 3);
        if (x >= 2 && x < 8)
            expected = 0x00FF00FF; // opaque effect pixels over the back floater's plane
        if (x >= 5 && x < 10)
            expected = mix_expected(expected, 0x0011AA22, 0x8000);
        EXPECT_EQ(out[size_t(x)], expected) << x;
    }
}

// The 2 x 2 sample at a point: canvas pixels with the floaters over them
// blended as in composite_row; a document showing its mask shows its canvas
// as the grey of each pixel's top byte.
TEST_F(CompositorVariantsTest, SamplesBlendTheFloatersOverTheCanvasAsShown)
{
    CompositeSample sample;
    sample.document = document_;
    sample.stop = front_;
    sample.x = (3 << 16) + 0x8000; // a pixel centre: the block starts there
    sample.y = (2 << 16) + 0x8000;
    ASSERT_TRUE(sample_composite(&sample));
    EXPECT_EQ(sample.fx, 0);
    EXPECT_EQ(sample.fy, 0);
    EXPECT_EQ(sample.top[0], over_back(variants_canvas_word(3, 2), 3, 2));
    EXPECT_EQ(sample.bottom[1], over_back(variants_canvas_word(4, 3), 4, 3));

    back_->flags |= kFloaterHidden;
    std::vector<uint32_t> row(kVariantsWidth);
    ASSERT_TRUE(tile_grid_get_row(&document_->color_plane, 2, 0, kVariantsWidth, row.data()));
    row[3] = 0x80123456;
    ASSERT_TRUE(tile_grid_put_row(&document_->color_plane, 2, 0, kVariantsWidth, row.data()));
    document_->show_mask = 1;
    ASSERT_TRUE(sample_composite(&sample));
    EXPECT_EQ(sample.top[0], 0x00808080u);
    EXPECT_FALSE(sample_composite(nullptr));
}

} // namespace
