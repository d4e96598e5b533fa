/*
 * Checks the row mixes, the mask offset and the blending of filter results through a selection
 * against plain scalar formulas. The mixes run over six fixed elements while the dither noise is
 * pinned, and their results are compared with references computed one byte at a time. The offset
 * and blend tests paint a canvas whose mask byte and colour follow from x and y, run the
 * operation, and compare the whole plane with values computed afresh. In the mask byte, 0 is
 * selected and 255 unselected. A blend needs an undo step saved before the result is written,
 * because the result is mixed with the saved rows.
 */
#include "layers/selection_rows.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/okt_memory.h"
#include "raster/dither_tables.h"
#include "raster/undo/undo_engine.h"
#include "raster/vector_switch.h"
#include "tests/layers/selection_fixture.h"

namespace {

// With the noise pinned to one value and the scalar formula chosen, a
// dithered mix is a + floor(((b - a) x (w >> 1) + n) / 32768) per byte.
constexpr int32_t kNoise = 16384;

// Changes global state for as long as it lives, so a test must declare it before the mix it checks
// and keep it in scope until that mix has run. Because the destructor undoes the change, a test
// that leaves early through a failed ASSERT does not pass pinned noise on to the next one.
class PinnedDither {
  public:
    PinnedDither() : saved_mmx_(g_mmx_available)
    {
        std::array<int32_t, kDitherEntries> values;
        // With the same noise in every entry, the result no longer depends on which entry a pixel
        // picks. 16384 is half of 32768, so the final shift rounds to the nearest value.
        values.fill(kNoise);
        dither_tables_fill(values.data());
        g_mmx_available = 0;
    }
    ~PinnedDither()
    {
        // The flag is put back from the saved copy, while the tables are built anew because their
        // old contents were not kept.
        g_mmx_available = saved_mmx_;
        (void)dither_tables_init();
    }

  private:
    uint8_t saved_mmx_;
};

// Mixes the lowest `bytes` bytes and leaves the higher ones 0, so that a caller can OR in a byte
// of its own.
uint32_t mix_reference(uint32_t a, uint32_t b, uint32_t byte_weight, int bytes)
{
    // Widens the byte weight to 16 bits and halves it: 255 gives 65535, then 32767, and 128 gives
    // 32896, then 16448.
    const int32_t w15 = int32_t((byte_weight & 0xFF) * 257) >> 1;
    uint32_t result = 0;
    for (int shift = 0; shift < 8 * bytes; shift += 8) {
        const int32_t ca = int32_t((a >> shift) & 0xFF), cb = int32_t((b >> shift) & 0xFF);
        // The shift has to floor negative values too. From 1 to 0 at weight 255 the sum is -32767
        // + 16384 = -16383, which shifts to -1 and gives 0; division truncating towards zero would
        // leave 1. From 0x7F to 0x81 at weight 128 it is 32896 + 16384 = 49280, which shifts to 1
        // and gives 0x80.
        result |= uint32_t(ca + (((cb - ca) * w15 + kNoise) >> 15)) << shift;
    }
    return result;
}
uint32_t colour_reference(uint32_t out, uint32_t in, uint32_t byte_weight)
{
    // The top byte is the mask, which comes from `in` unmixed whatever the weight.
    return mix_reference(out, in, byte_weight, 3) | (in & 0xFF000000u);
}
uint32_t pixels_reference(uint32_t out, uint32_t in, uint32_t byte_weight)
{
    return mix_reference(out, in, byte_weight, 4);
}
uint32_t keep_low_reference(uint32_t out, uint32_t in, uint32_t byte_weight)
{
    // All four bytes are mixed first, then the low one is replaced by that of `in`.
    return (pixels_reference(out, in, byte_weight) & ~0xFFu) | (in & 0xFF);
}

constexpr int16_t kMixCount = 6;
// Weight bytes 0 and 255 give out and in exactly; the others exercise the rounding.
const uint32_t kMixOut[kMixCount] = {0x10203040, 0xFF00FF00, 0x80808080, 0x00000000, 0x7F7F7F7F, 0x12345678};
const uint32_t kMixIn[kMixCount] = {0xF0E0D0C0, 0x00FF00FF, 0x00FF0080, 0xFFFFFFFF, 0x80808081, 0xFEDCBA00};
// Twelve entries serve both step widths. One element per pixel reads the top bytes 00, 01, FF, 02,
// 80, 03; two per pixel read 00, FF, 80, 7F, 01, C8. The small values in the odd places make a
// wrong step show up as a wrong weight.
const uint32_t kMixWeights[2 * kMixCount] = {0x00000000, 0x01000000, 0xFF000000, 0x02000000,
                                             0x80000000, 0x03000000, 0x7F000000, 0x04000000,
                                             0x01000000, 0x05000000, 0xC8000000, 0x06000000};

// Gives the mixes one signature so that a single test body can run them. Those without a weight
// row are wrapped in lambdas that drop the argument, and `weight_of` tells the reference where
// that mix finds its weight: in the row, or in the top or low byte of `in`.
struct MixCase {
    const char* name;
    void (*mix)(uint32_t* out, const uint32_t* in, const uint32_t* weight, int16_t count);
    uint32_t (*weight_of)(uint32_t in, const uint32_t* weights, int i);
    uint32_t (*reference)(uint32_t out, uint32_t in, uint32_t byte_weight);
};

uint32_t weight_row_byte(uint32_t, const uint32_t* weights, int i)
{
    return weights[i] >> 24;
}

const MixCase kMixCases[] = {
    {"colour_by_weight_row", mix_row_by_weight_row, weight_row_byte, colour_reference},
    {"colour_by_source_top",
     [](uint32_t* o, const uint32_t* in, const uint32_t*, int16_t n) { mix_row_by_source_top(o, in, n); },
     [](uint32_t in, const uint32_t*, int) { return in >> 24; }, colour_reference},
    {"pixels_by_weight_row", mix_pixels_by_weight_row, weight_row_byte, pixels_reference},
    // The weight row steps two elements per pixel.
    {"pixels_by_weight_row_keep_low", mix_pixels_by_weight_row_keep_low,
     [](uint32_t, const uint32_t* weights, int i) { return weights[2 * i] >> 24; }, keep_low_reference},
    {"pixels_by_source_low",
     [](uint32_t* o, const uint32_t* in, const uint32_t*, int16_t n) { mix_pixels_by_source_low(o, in, n); },
     [](uint32_t in, const uint32_t*, int) { return in & 0xFF; }, keep_low_reference},
};

class RowMix : public testing::TestWithParam<MixCase> {};

TEST_P(RowMix, MatchesTheFormulaPerElement)
{
    const MixCase& c = GetParam();
    PinnedDither pinned;
    uint32_t out[kMixCount];
    std::copy(std::begin(kMixOut), std::end(kMixOut), out);
    c.mix(out, kMixIn, kMixWeights, kMixCount);
    for (int i = 0; i < kMixCount; ++i)
        EXPECT_EQ(out[i], c.reference(kMixOut[i], kMixIn[i], c.weight_of(kMixIn[i], kMixWeights, i)))
            << "element " << i;

    // Counts of 0 and below leave the row alone.
    for (int16_t count : {int16_t(0), int16_t(-3)}) {
        // The row still holds mixed values from the run before, so it is filled again first.
        std::copy(std::begin(kMixOut), std::end(kMixOut), out);
        c.mix(out, kMixIn, kMixWeights, count);
        EXPECT_TRUE(std::equal(std::begin(out), std::end(out), std::begin(kMixOut)));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RowMix, testing::ValuesIn(kMixCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(RowMix, ClearMaskBytesSelectsEveryElement)
{
    uint32_t row[3] = {0xFF123456, 0x80ABCDEF, 0x00000001};
    // Clearing the top byte makes it 0, which is selected, and the colour bytes stay as they were.
    clear_row_mask_bytes(row, 2);
    EXPECT_EQ(row[0], 0x00123456u);
    EXPECT_EQ(row[1], 0x00ABCDEFu);
    EXPECT_EQ(row[2], 0x00000001u);
}

// ---- moving the mask -------------------------------------------------------------

uint32_t mask_at(int32_t x, int32_t y)
{
    // 7 is odd, so 256 neighbouring pixels in a row have 256 different mask bytes, and a shift of
    // one pixel changes each value. Negative coordinates also wrap into 0 to 255.
    return uint32_t((x * 7 + y * 13) & 0xFF);
}
uint32_t colour_at(int32_t x, int32_t y)
{
    return uint32_t(x * 0x101 + y * 0x10000) & 0xFFFFFF;
}

class MaskOffset : public SelectionTest {
  protected:
    // Writes whole rows straight into the plane. The ASSERT inside ends only this helper, not the
    // test that called it.
    void paint_mask_pattern()
    {
        std::vector<uint32_t> row(kWidth);
        for (int16_t y = 0; y < kHeight; ++y) {
            for (int32_t x = 0; x < kWidth; ++x)
                row[size_t(x)] = mask_at(x, y) << 24 | colour_at(x, y);
            ASSERT_TRUE(tile_grid_put_row(&document_->color_plane, y, 0, kWidth, row.data()));
        }
    }
    // The canvas as the move should leave it.
    static std::vector<uint32_t> expected(int32_t dx, int32_t dy)
    {
        std::vector<uint32_t> pixels(size_t(kHeight) * kWidth);
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) {
                // Looks backwards from the target to its source. With dx = 3, column 3 takes the
                // mask of column 0, while columns 0 to 2 have no source and become 255,
                // unselected. The colours are read at x, y because they must not move.
                const int32_t sx = x - dx, sy = y - dy;
                const bool inside = sx >= 0 && sx < kWidth && sy >= 0 && sy < kHeight;
                pixels[size_t(y) * kWidth + size_t(x)] =
                    (inside ? mask_at(sx, sy) : 0xFF) << 24 | colour_at(x, y);
            }
        return pixels;
    }
};

struct OffsetCase {
    const char* name;
    int16_t dx, dy;
};
const OffsetCase kOffsetCases[] = {
    {"none", 0, 0},
    {"right", 3, 0},
    {"left", -3, 0},
    {"down", 0, 2},
    {"up", 0, -2},
    {"up_right", 5, -7},
    // Across tile edges (tiles are 240 pixels).
    {"down_left_across_tiles", -250, 130},
    {"whole_width", 500, 0},
    {"whole_height_up", 0, -300},
    {"beyond_the_canvas", 20000, 20000},
};

// Adds the parameter to the fixture here rather than in MaskOffset, which also serves plain TEST_F
// tests and is the base of FilterBlend.
class MaskOffsets : public MaskOffset, public testing::WithParamInterface<OffsetCase> {};

TEST_P(MaskOffsets, MoveMaskBytesOnly)
{
    const OffsetCase& c = GetParam();
    paint_mask_pattern();
    EXPECT_TRUE(offset_selection_mask(document_, c.dx, c.dy));
    EXPECT_EQ(canvas_rows(), expected(c.dx, c.dy));
}

INSTANTIATE_TEST_SUITE_P(Cases, MaskOffsets, testing::ValuesIn(kOffsetCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(MaskOffset, WithoutRowBuffersNothingMoves)
{
    paint_mask_pattern();
    // The limit is set only after painting, so that the offset is the step that runs short: a row
    // needs 500 x 4 = 2000 bytes and 100 are left.
    OktSetMemoryBudget(OktLiveBytes() + 100); // less than one row of 500 elements
    EXPECT_FALSE(offset_selection_mask(document_, 1, 1));
    OktSetMemoryBudget(0);
    EXPECT_EQ(canvas_rows(), expected(0, 0));
}

// ---- filter results through the selection ------------------------------------------

class FilterBlend : public MaskOffset {
  protected:
    void SetUp() override
    {
        MaskOffset::SetUp();
        ASSERT_TRUE(undo_pool_init());
    }
    void TearDown() override
    {
        // The document's steps go back to the pool before the pool closes.
        g_front_document = nullptr;
        // The pointer is cleared after the release so that nothing run later in the teardown finds
        // a released document.
        picture_release(document_);
        document_ = nullptr;
        picture_release(floater_);
        undo_pool_close();
        MaskOffset::TearDown();
    }
    // A filter's result over the rectangle: new colours, the mask bytes kept.
    void write_result(const OktRect& r)
    {
        for (int16_t y = r.top; y < r.bottom; ++y)
            for (int16_t x = r.left; x < r.right; ++x)
                put_canvas(x, y, (mask_at(x, y) << 24) | result_at(x, y));
    }
    FloaterRecord* floater_ = nullptr; // released after the document whose steps name it

    static uint32_t result_at(int32_t x, int32_t y)
    {
        // The XOR with a constant keeps the result's colours apart from those of colour_at, so
        // mixed, old and new pixels can be told from one another.
        return uint32_t(0xC0FFEE ^ (x * 0x3F + y * 0x1F00)) & 0xFFFFFF;
    }
};

TEST_F(FilterBlend, CanvasResultIsMixedWithTheSavedRowsByTheMask)
{
    paint_mask_pattern();
    const OktRect rect{100, 200, 260, 330}; // across a tile corner
    // Must come before write_result, so that the saved rows hold the painted pattern and not the
    // filter's colours.
    ASSERT_TRUE(undo_begin_canvas_area(document_, &rect, 1));
    write_result(rect);
    // Taken after the result is written; pixels outside the rectangle keep these values as their
    // expectation.
    std::vector<uint32_t> want = canvas_rows();
    PinnedDither pinned;
    for (int32_t y = rect.top; y < rect.bottom; ++y)
        for (int32_t x = rect.left; x < rect.right; ++x) {
            // Serves as both the colour to return to and the weight. At x 200, y 100 the mask byte
            // is (1400 + 1300) & 0xFF = 140, so a little over half of the old colour comes back.
            const uint32_t before = mask_at(x, y) << 24 | colour_at(x, y);
            // Selected (0) takes the result, unselected (255) keeps what was there.
            want[size_t(y) * kWidth + size_t(x)] =
                colour_reference((mask_at(x, y) << 24) | result_at(x, y), before, before >> 24);
        }

    EXPECT_TRUE(blend_filter_result_by_selection(document_, rect));
    EXPECT_EQ(canvas_rows(), want);
}

TEST_F(FilterBlend, FloaterResultIsMixedByTheCanvasMaskUnderIt)
{
    paint_mask_pattern();
    document_->has_selection = 1;
    constexpr int16_t kH = 30, kV = 20, kSide = 260;
    // Held in the fixture's member so that TearDown releases it even if a later assertion ends the
    // test.
    floater_ = layer_new_image(kSide, kSide, 0x40000000u);
    ASSERT_NE(floater_, nullptr);
    FloaterRecord* floater = floater_;
    floater->h = kH;
    floater->v = kV;
    // x and y are swapped so that the floater's colours differ from those of the canvas below. Its
    // top byte is 0x40 throughout, so a blend weighted by the floater's own byte instead of the
    // canvas mask would fail.
    auto before_at = [](int32_t x, int32_t y) { return 0x40000000u | colour_at(y, x); };
    auto floater_result_at = [](int32_t x, int32_t y) { return 0x40000000u | result_at(y, x); };
    std::vector<uint32_t> row(kSide);
    auto fill_floater = [&](auto value_at) {
        for (int16_t y = 0; y < kSide; ++y) {
            for (int32_t x = 0; x < kSide; ++x)
                row[size_t(x)] = value_at(x, y);
            ASSERT_TRUE(tile_grid_put_row(&floater->color_plane, y, 0, kSide, row.data()));
        }
    };
    fill_floater(before_at);
    // The filter host saves the area it filters before the filter writes.
    ASSERT_TRUE(undo_begin_layer(document_, floater, 0, 1, nullptr));
    ASSERT_TRUE(undo_save_area(document_, floater, OktRect{0, 0, kSide, kSide}, 0));
    fill_floater(floater_result_at);

    // The fields run top, left, bottom, right, in the floater's own coordinates.
    const OktRect rect{230, 5, 250, 255}; // across the floater's first tile edge
    PinnedDither pinned;
    std::vector<uint32_t> want(size_t(kSide) * kSide);
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x) {
            const bool inside = y >= rect.top && y < rect.bottom && x >= rect.left && x < rect.right;
            // The mask is looked up at the floater's place on the canvas. Floater pixel x 5, y 230
            // lies over canvas x 35, y 250, whose weight is (245 + 3250) & 0xFF = 167; without the
            // offset it would be 209.
            want[size_t(y) * kSide + size_t(x)] =
                inside ? colour_reference(floater_result_at(x, y), before_at(x, y), mask_at(x + kH, y + kV))
                       : floater_result_at(x, y);
        }

    EXPECT_TRUE(blend_filter_result_by_selection(floater, rect));
    std::vector<uint32_t> got(size_t(kSide) * kSide);
    for (int16_t y = 0; y < kSide; ++y)
        ASSERT_TRUE(tile_grid_get_row(&floater->color_plane, y, 0, kSide, &got[size_t(y) * kSide]));
    // Finds the first differing pixel, so a failure gives one position instead of up to 67,600
    // messages. If there is none, the index equals the size, and the message that would read past
    // the end is not evaluated.
    const auto first_difference = std::mismatch(got.begin(), got.end(), want.begin()).first - got.begin();
    EXPECT_EQ(first_difference, got.end() - got.begin())
        << "at x " << first_difference % kSide << ", y " << first_difference / kSide << std::hex << ": got "
        << got[size_t(first_difference)] << ", want " << want[size_t(first_difference)];
}

TEST_F(FilterBlend, WithoutRowBuffersNothingChanges)
{
    paint_mask_pattern();
    const OktRect rect{0, 0, 10, 500};
    ASSERT_TRUE(undo_begin_canvas_area(document_, &rect, 1));
    write_result(rect);
    const std::vector<uint32_t> written = canvas_rows();
    // Set after the undo step and the write, so that only the blend runs under the limit. It must
    // fail before changing any pixel, leaving the filter's result whole.
    OktSetMemoryBudget(OktLiveBytes() + 100); // less than two rows of 500 elements
    EXPECT_FALSE(blend_filter_result_by_selection(document_, rect));
    OktSetMemoryBudget(0);
    EXPECT_EQ(canvas_rows(), written);
}

TEST_F(FilterBlend, WithoutASavedStepNothingChanges)
{
    paint_mask_pattern();
    // No undo step was begun, so there are no earlier rows to mix with; the call reports failure
    // and the painted pattern stays.
    EXPECT_FALSE(blend_filter_result_by_selection(document_, OktRect{0, 0, 10, 10}));
    EXPECT_EQ(canvas_rows(), expected(0, 0));
}

} // namespace
