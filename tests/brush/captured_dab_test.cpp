// The captured dab: its sampler (bilinear with 15-bit fractions, held half
// a pixel in from every edge), and Capture Brush from the canvas.
#include "brush/captured_dab.h"

#include <algorithm>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "brush/brush_library.h"
#include "brush/build_state.h"
#include "brush/dab_builder.h"
#include "brush/variant_record.h"
#include "platform/okt_backend.h"
#include "platform/okt_headless.h"
#include "raster/vector_switch.h"
#include "tests/layers/selection_fixture.h"
#include "tests/support/silent_alerts.h"

namespace {

struct SampleCase {
    const char* name;
    std::vector<uint8_t> pixels;
    int32_t height, width;
    OktFixed x, y;
    uint8_t want;
};

// The 2 x 2 bitmap 0 255 / 100 50.
const std::vector<uint8_t> kSquare = {0, 255, 100, 50};

const SampleCase kCases[] = {
    {"first_pixel_centre", kSquare, 2, 2, 0x8000, 0x8000, 0},
    // The last column's centre is held one step short of it: 255 x 0x7FFF x 2 >> 16.
    {"second_pixel_centre", kSquare, 2, 2, 0x18000, 0x8000, 254},
    // Halfway down both columns: 0 + 100 / 2 = 50 and 255 + (-205 / 2, floored) = 152;
    // halfway across: 50 + 102 / 2 = 101.
    {"middle", kSquare, 2, 2, 0x10000, 0x10000, 101},
    // Left of and far below the bitmap: held to column 0 and to one step
    // short of row 1, so fy = 0x7FFF: 0 + 100 x 65534 >> 16 = 99.
    {"held_in_from_the_edges", kSquare, 2, 2, -5 << 16, 100 << 16, 99},
    // One pixel across has no neighbour: it is its own.
    {"one_pixel", {77}, 1, 1, 0x30000, -0x30000, 77},
    {"one_column", {10, 90}, 2, 1, 0x10000, 0x10000, 50},
    {"origin_is_the_first_pixel", kSquare, 2, 2, 0, 0, 0},
    // Past the right edge of 10 20 30: held in the last two columns, one
    // step short of the last, 20 + 10 x 0x7FFF x 2 >> 16 = 29.
    {"past_the_right_edge", {10, 20, 30}, 1, 3, 50 << 16, 0x8000, 29},
    // Past the bottom of a column 10 / 20 / 40 the same way: 20 + 20 x 65534 >> 16 = 39.
    {"past_the_bottom_edge", {10, 20, 40}, 3, 1, 0x8000, 9 << 16, 39},
};

class CapturedDabSampler : public testing::TestWithParam<SampleCase> {
  protected:
    void TearDown() override { captured_dab = CapturedDabBitmap{}; }
};

TEST_P(CapturedDabSampler, Samples)
{
    const SampleCase& c = GetParam();
    // A copy of exactly the bitmap's size, so that a read past it shows under the sanitizer.
    const std::vector<uint8_t> pixels = c.pixels;
    captured_dab = CapturedDabBitmap{pixels.data(), c.height, c.width, nullptr};
    EXPECT_EQ(sample_captured_dab(c.x, c.y), c.want);
}

INSTANTIATE_TEST_SUITE_P(Cases, CapturedDabSampler, testing::ValuesIn(kCases),
                         [](const auto& c) { return std::string(c.param.name); });

TEST(CapturedDabSamplerWithoutBitmap, GivesNothing)
{
    captured_dab = CapturedDabBitmap{};
    EXPECT_EQ(sample_captured_dab(0x8000, 0x8000), 0);
}

// The sampler written out plainly: the point held half a pixel in from every
// edge, its neighbours found per point, then two vertical mixes and one across.
uint8_t reference_sample(const std::vector<uint8_t>& pixels, int32_t height, int32_t width, OktFixed x,
                         OktFixed y)
{
    const int64_t sx =
        std::clamp<int64_t>(int64_t(x) - 0x8000, 0, std::max<int64_t>(int64_t(width) * 65536 - 65537, 0));
    const int64_t sy =
        std::clamp<int64_t>(int64_t(y) - 0x8000, 0, std::max<int64_t>(int64_t(height) * 65536 - 65537, 0));
    const int32_t column = int32_t(sx >> 16), row = int32_t(sy >> 16);
    const int32_t right = column + 1 < width ? column + 1 : column;
    const int32_t below = row + 1 < height ? row + 1 : row;
    const auto at = [&](int32_t r, int32_t c) {
        return int32_t(pixels.at(size_t(r) * size_t(width) + size_t(c)));
    };
    const int32_t fx = int32_t(sx >> 1) & 0x7FFF, fy = int32_t(sy >> 1) & 0x7FFF;
    const int32_t l = at(row, column) + (((at(below, column) - at(row, column)) * fy * 2) >> 16);
    const int32_t r = at(row, right) + (((at(below, right) - at(row, right)) * fy * 2) >> 16);
    return uint8_t(l + (((r - l) * fx * 2) >> 16));
}

// Points over and around bitmaps of every small shape, the 1-pixel ones
// included, sampled one at a time and a row at a time.
TEST(CapturedDabSamplerForms, MatchThePlainFormEverywhere)
{
    const int32_t sides[] = {1, 2, 3, 7, 64};
    for (const int32_t height : sides) {
        for (const int32_t width : sides) {
            std::vector<uint8_t> pixels(size_t(height) * size_t(width));
            for (size_t i = 0; i < pixels.size(); ++i)
                pixels[i] = uint8_t((i * 2654435761u) >> 13);
            // A bitmap of this shape with the extremes at its corners, so a wrong
            // neighbour or fraction shows as a large difference.
            pixels.front() = 0;
            pixels.back() = 255;
            captured_dab = CapturedDabBitmap{pixels.data(), height, width, nullptr};
            std::vector<OktFixed> xs, ys;
            const OktFixed edges[] = {
                std::numeric_limits<int32_t>::min(), -0x10000, -1, 0, 1, 0x7FFF, 0x8000, 0x8001,
                std::numeric_limits<int32_t>::max()};
            for (const OktFixed e : edges) {
                for (const OktFixed f : edges) {
                    xs.push_back(e), ys.push_back(f);
                }
                // Each side's last centre and one step either side of it.
                for (const OktFixed d : {-1, 0, 1}) {
                    xs.push_back(width * 65536 - 0x8000 + d), ys.push_back(e);
                    xs.push_back(e), ys.push_back(height * 65536 - 0x8000 + d);
                }
            }
            for (OktFixed y = -0x20000; y < (height + 2) << 16; y += 0x2345)
                for (OktFixed x = -0x20000; x < (width + 2) << 16; x += 0x1F3B)
                    xs.push_back(x), ys.push_back(y);
            // The row with the vector kernel where the processor has it, then without.
            for (const bool vector : {true, false}) {
                const bool allowed = set_kernels_allow_avx2(vector);
                std::vector<uint8_t> row(xs.size());
                sample_captured_dab_row(xs.data(), ys.data(), int32_t(xs.size()), row.data());
                (void)set_kernels_allow_avx2(allowed);
                for (size_t k = 0; k < xs.size(); ++k) {
                    const uint8_t want = reference_sample(pixels, height, width, xs[k], ys[k]);
                    ASSERT_EQ(sample_captured_dab(xs[k], ys[k]), want)
                        << height << " x " << width << " at " << xs[k] << ", " << ys[k];
                    ASSERT_EQ(row[k], want) << height << " x " << width << " at " << xs[k] << ", " << ys[k]
                                            << (vector ? " (vector)" : "");
                }
            }
        }
    }
    captured_dab = CapturedDabBitmap{};
}

TEST(CapturedDabSamplerForms, RowWithoutBitmapIsEmpty)
{
    captured_dab = CapturedDabBitmap{};
    const OktFixed xs[] = {0x8000, 0x18000}, ys[] = {0x8000, 0x8000};
    uint8_t out[2] = {9, 9};
    sample_captured_dab_row(xs, ys, 2, out);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
}

TEST(CaptureCoverage, DarkPaintCovers)
{
    const uint32_t row[] = {0xFFFFFF, 0x000000, 0x808080, 0xFF102030, 0x00FF0000};
    uint8_t out[5] = {};
    capture_coverage_row(row, 5, out);
    // (16 + 32 + 48) / 3 = 32, XOR 255 = 223; red alone 85 XOR 255 = 170.
    EXPECT_EQ(std::vector<uint8_t>(out, out + 5), (std::vector<uint8_t>{0, 255, 127, 223, 170}));
}

// Capture Brush on the front document's canvas, with the dab built at once.
class CaptureBrush : public SelectionTest {
  protected:
    void SetUp() override
    {
        SelectionTest::SetUp();
        OktSetBackend(OktMakeHeadlessBackend(OktPoint{400, 640}));
        saved_variant_.Copy(current_variant);
        BrushVariant v;
        v.dab_type = kDabCircular;
        v.radius = 4.0f;
        v.min_radius_fraction = 1.0f;
        v.radius_log = 1.1f;
        v.thinness = 1.0f;
        current_variant.Copy(v);
        current_variant_index = 0;
        for (int16_t y = 0; y < 20; ++y)
            for (int16_t x = 0; x < 30; ++x)
                put_canvas(x, y, x < 10 ? 0xFFFFFFFFu : x < 20 ? 0xFF000000u : 0xFF808080u);
    }
    void TearDown() override
    {
        free_captured_dab();
        free_dab_table();
        current_variant.Copy(saved_variant_);
        last_built_variant = BrushVariant{};
        OktSetBackend(nullptr);
        SelectionTest::TearDown();
    }
    void select(const OktRect& r, uint8_t rectangular = 1)
    {
        document_->has_selection = 1;
        document_->rect_selection = rectangular;
        document_->selection_rect = r;
    }
    static std::vector<uint8_t> captured()
    {
        return std::vector<uint8_t>(captured_dab.pixels,
                                    captured_dab.pixels + captured_dab.height * captured_dab.width);
    }
    // The largest coverage of any mask of the built table.
    static uint8_t strongest_built_coverage()
    {
        uint8_t most = 0;
        for (int32_t i = 0; i < current_dab_table.set_count; ++i)
            for (int32_t k = 0; k < current_dab_table.sets[i]->phases * current_dab_table.sets[i]->phases;
                 ++k)
                if (const DabMask* m = current_dab_table.sets[i]->mask(k))
                    most = std::max(most,
                                    *std::max_element(m->coverage(), m->coverage() + m->height * m->width));
        return most;
    }

    BrushVariant saved_variant_;
};

TEST_F(CaptureBrush, WhiteBlackAndGreyBecomeCoverage)
{
    select(OktRect{2, 8, 4, 22}); // rows 2-3, columns 8-21
    capture_brush();
    ASSERT_NE(captured_dab.pixels, nullptr);
    EXPECT_EQ(captured_dab.height, 2);
    EXPECT_EQ(captured_dab.width, 14);
    std::vector<uint8_t> row = {0, 0};
    row.insert(row.end(), 10, 255);
    row.insert(row.end(), 2, 127);
    std::vector<uint8_t> want = row;
    want.insert(want.end(), row.begin(), row.end());
    EXPECT_EQ(captured(), want);
    EXPECT_EQ(current_variant.dab_type, kDabCaptured);
    EXPECT_FALSE(brush_needs_rebuild());
    EXPECT_EQ(strongest_built_coverage(), 255);
    const std::vector<RecordedHeader> tokens = recorded();
    EXPECT_NE(std::find(tokens.begin(), tokens.end(), RecordedHeader{kCaptureBrushToken, 0}), tokens.end());
}

TEST_F(CaptureBrush, SecondCaptureRebuildsTheDab)
{
    select(OktRect{0, 10, 20, 20}); // black
    capture_brush();
    ASSERT_EQ(strongest_built_coverage(), 255);
    select(OktRect{0, 0, 20, 10}); // white: the same dab shape, no paint at all
    capture_brush();
    EXPECT_EQ(captured(), std::vector<uint8_t>(200, 0));
    EXPECT_EQ(strongest_built_coverage(), 0);
}

TEST_F(CaptureBrush, NeedsARectangularSelectionOnTheCanvas)
{
    capture_brush(); // no selection
    select(OktRect{0, 0, 5, 5}, 0);
    capture_brush(); // traced, not rectangular
    FloaterRecord layer{};
    select(OktRect{0, 0, 5, 5});
    document_->current_floater = &layer;
    capture_brush(); // on a layer
    document_->current_floater = nullptr;
    EXPECT_EQ(captured_dab.pixels, nullptr);
    EXPECT_EQ(current_variant.dab_type, kDabCircular);
    EXPECT_TRUE(recorded().empty());
}

} // namespace
