// The eight-column kernel of shallow lines against the scalar walk it stands
// in for, and both against the general walk: the same pixels for lines of
// 1 to 40 columns at every sub-pixel offset, horizontal and sloped, with
// opacity and colour ramps, cut by the tile clip on every side, in top-down
// and bottom-up views and under every mask mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "brush/engine_helpers.h"
#include "brush/line_rasterizer.h"
#include "brush/segment_renderer.h"
#include "raster/pixel_map_view.h"
#include "raster/vector_switch.h"
#include "tests/raster/pixel_view_fixture.h"
#include "toolkit/fixed_math.h"

namespace {

constexpr int kColumnsSide = 48;
constexpr uint32_t kColumnsWhite = 0x00FFFFFF;

// A renderer over a 48 x 48 view whose rows end in spare pixels no line may
// touch (a block of eight columns loaded and stored whole must stay inside
// its row), with the per-stroke flags in their plain state.
class LineColumnsTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        saved_paint_ = dab_paint_record;
        engine_depth_pass = 0;
        stroke_mask_mode = 1;
        stroke_floater_transparency = 0;
        Bind(RowOrder::top_down);
        SetClip(0, 0, kColumnsSide, kColumnsSide);
    }
    void TearDown() override
    {
        set_kernels_allow_avx2(true);
        renderer_.row_proc = nullptr;
        dab_paint_record = saved_paint_;
    }
    void Bind(RowOrder order)
    {
        buffer_ = std::make_unique<BufferView<uint32_t>>(kColumnsSide, kColumnsSide, order, 3);
        Load(std::vector<uint32_t>(size_t(kColumnsSide) * kColumnsSide, 0));
        renderer_.color_view = &buffer_->view;
    }
    void SetClip(int32_t left, int32_t top, int32_t right, int32_t bottom)
    {
        renderer_.tile_clip_left = left;
        renderer_.tile_clip_top = top;
        renderer_.tile_clip_right = right;
        renderer_.tile_clip_bottom = bottom;
    }
    // The image's pixels, row by row from the top, and back.
    std::vector<uint32_t> Pixels()
    {
        std::vector<uint32_t> pixels;
        for (int y = 0; y < kColumnsSide; ++y)
            for (int x = 0; x < kColumnsSide; ++x)
                pixels.push_back(buffer_->at(x, y));
        return pixels;
    }
    void Load(const std::vector<uint32_t>& pixels)
    {
        buffer_->fill([&](int32_t x, int32_t y) { return pixels[size_t(y * kColumnsSide + x)]; });
    }
    // A shallow line as the renderer hands it over (x0 <= x1); t falls for a
    // line drawn against its direction of travel.
    IntRect Shallow(float x0, float y0, float o0, uint32_t c0, float x1, float y1, float o1, uint32_t c1,
                    bool forward = true)
    {
        IntRect touched;
        renderer_.RasterizeShallow(x0, y0, o0, forward ? 0.0f : 1.0f, c0, x1, y1, o1, forward ? 1.0f : 0.0f,
                                   c1, &touched, false, 0, 0, nullptr);
        return touched;
    }
    int Coverage(int x, int y) { return int(buffer_->at(x, y) & 0xFF); }

    std::unique_ptr<BufferView<uint32_t>> buffer_;
    SegmentRenderer renderer_;
    DabPaintRecord saved_paint_;
};

// A row procedure that changes nothing: the walk then takes its general form.
void keep_row(void*, int32_t, uint32_t*, int32_t*) {}

TEST_F(LineColumnsTest, HorizontalLineGivesItsTwoRowsTheirCoverageOnEveryInnerColumn)
{
    if (!cpu_has_avx2())
        GTEST_SKIP() << "no AVX2 on this processor";
    // y = 10.25 is 10.75 after the half-pixel shift: the line covers
    // [10.25, 11.25), so row 10 gets 3/4 of every inner column and row 11 1/4.
    for (bool vector : {false, true}) {
        set_kernels_allow_avx2(vector);
        Load(std::vector<uint32_t>(size_t(kColumnsSide) * kColumnsSide, 0));
        const IntRect touched =
            Shallow(3.0f, 10.75f, 1.0f, kColumnsWhite, 40.0f, 10.75f, 1.0f, kColumnsWhite);
        for (int x = 4; x < 39; ++x) {
            ASSERT_EQ(Coverage(x, 9), 0) << x;
            ASSERT_EQ(Coverage(x, 10), 192) << x;
            ASSERT_EQ(Coverage(x, 11), 64) << x;
            ASSERT_EQ(Coverage(x, 12), 0) << x;
        }
        EXPECT_EQ(Coverage(2, 10), 0);
        EXPECT_EQ(Coverage(40, 10), 0);
        EXPECT_EQ(touched.left, 3);
        EXPECT_EQ(touched.right, 40);
        EXPECT_EQ(touched.top, 10);
        EXPECT_EQ(touched.bottom, 12);

        // A line on a row's centre starting within 1/256 short of a column's
        // right edge: its start column's fraction is 0 and its coverage full,
        // so the start rule has nothing to make up and keeps the full 256.
        // Nine columns: long enough for the kernel to take it.
        Shallow(5.999f, 20.5f, 1.0f, kColumnsWhite, 14.0f, 20.5f, 1.0f, kColumnsWhite);
        EXPECT_EQ(Coverage(5, 20), 255);
        EXPECT_EQ(Coverage(6, 20), 255);
        EXPECT_EQ(Coverage(5, 19), 0);
        EXPECT_EQ(Coverage(5, 21), 0);
        EXPECT_TRUE(buffer_->spare_untouched());
    }
}

struct ColumnsCase {
    const char* name;
    float slope; // rows per column
    bool ramps;  // opacity through 1.0 and two colours, else one colour at 0.8
    int32_t clip[4];
    RowOrder order;
    int32_t mask_mode;
};

class LineColumnsAgreeTest : public LineColumnsTest, public ::testing::WithParamInterface<ColumnsCase> {};

// Lines of every length from 1 to 40 columns, starting at every quarter
// pixel and at odd offsets, both directions of travel, drawn over pixels of
// every top byte: the kernel, the scalar plain walk and the general walk lay
// the same pixels, and nothing outside the clip changes.
TEST_P(LineColumnsAgreeTest, KernelEqualsTheScalarWalks)
{
    if (!cpu_has_avx2())
        GTEST_SKIP() << "no AVX2 on this processor";
    const ColumnsCase& c = GetParam();
    stroke_mask_mode = c.mask_mode;
    Bind(c.order);
    SetClip(c.clip[0], c.clip[1], c.clip[2], c.clip[3]);
    uint32_t seed = 77;
    std::vector<uint32_t> start(size_t(kColumnsSide) * kColumnsSide);
    for (uint32_t& p : start)
        p = seed = seed * 1664525u + 1013904223u;

    const auto draw_all = [&] {
        int n = 0;
        for (int length = 1; length <= 40; ++length)
            for (float offset : {0.0f, 0.25f, 0.5f, 0.75f, 0.37f}) {
                const float x0 = -2.0f + offset + float(n % 7);
                const float x1 = std::min(x0 + float(length) + 0.13f * float(n % 3), 49.0f);
                const float y0 = 1.5f + offset + float(n % 41);
                const float y1 = y0 + c.slope * (x1 - x0);
                const float o0 = c.ramps ? 1.3f : 0.8f, o1 = c.ramps ? 0.1f : 0.8f;
                const uint32_t c0 = 0x00C08040u + uint32_t(n);
                const uint32_t c1 = c.ramps ? 0x00204090u : c0;
                Shallow(x0, y0, o0, c0, x1, y1, o1, c1, n % 2 == 0);
                ++n;
            }
    };
    std::vector<uint32_t> results[3];
    for (int pass = 0; pass < 3; ++pass) {
        Load(start);
        set_kernels_allow_avx2(pass == 0);
        renderer_.row_proc = pass == 2 ? keep_row : nullptr;
        draw_all();
        results[pass] = Pixels();
        EXPECT_TRUE(buffer_->spare_untouched()) << "pass " << pass;
    }
    EXPECT_NE(results[0], start);
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(results[1], results[2]);
    for (int y = 0; y < kColumnsSide; ++y)
        for (int x = 0; x < kColumnsSide; ++x)
            if (x < c.clip[0] || x >= c.clip[2] || y < c.clip[1] || y >= c.clip[3]) {
                ASSERT_EQ(results[0][size_t(y * kColumnsSide + x)], start[size_t(y * kColumnsSide + x)])
                    << x << "," << y;
            }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LineColumnsAgreeTest,
    ::testing::Values(ColumnsCase{"Horizontal", 0.0f, false, {0, 0, 48, 48}, RowOrder::top_down, 1},
                      ColumnsCase{"HorizontalRamps", 0.0f, true, {0, 0, 48, 48}, RowOrder::top_down, 1},
                      ColumnsCase{"GentleDown", 0.13f, true, {0, 0, 48, 48}, RowOrder::top_down, 1},
                      ColumnsCase{"SteepestShallowUp", -0.97f, true, {0, 0, 48, 48}, RowOrder::top_down, 1},
                      ColumnsCase{"ClippedOnEverySide", 0.3f, true, {5, 9, 37, 31}, RowOrder::top_down, 1},
                      ColumnsCase{"ClippedHorizontal", 0.0f, false, {3, 11, 29, 23}, RowOrder::top_down, 1},
                      ColumnsCase{"BottomUp", -0.4f, true, {2, 2, 45, 46}, RowOrder::bottom_up, 1},
                      ColumnsCase{"ByTheTopByte", 0.2f, true, {0, 0, 48, 48}, RowOrder::top_down, 2},
                      ColumnsCase{"ByItsInverse", -0.05f, false, {1, 4, 47, 44}, RowOrder::top_down, 3}),
    [](const ::testing::TestParamInfo<ColumnsCase>& param_info) {
        return std::string(param_info.param.name);
    });

// The last cells of the view: a line along the bottom row up to the right
// edge paints there and nowhere past the pixels the view owns.
TEST_F(LineColumnsTest, LineAlongTheLastRowStopsAtTheViewEnd)
{
    if (!cpu_has_avx2())
        GTEST_SKIP() << "no AVX2 on this processor";
    std::vector<uint32_t> results[2];
    for (int vector = 0; vector < 2; ++vector) {
        set_kernels_allow_avx2(vector != 0);
        Load(std::vector<uint32_t>(size_t(kColumnsSide) * kColumnsSide, 0x11111111u));
        Shallow(30.3f, 47.9f, 1.0f, kColumnsWhite, 60.0f, 47.9f, 1.0f, kColumnsWhite);
        results[vector] = Pixels();
        EXPECT_TRUE(buffer_->spare_untouched());
    }
    EXPECT_EQ(results[0], results[1]);
    EXPECT_NE(results[1][size_t(47 * kColumnsSide + 47)], 0x11111111u);
}

// The segment bounds take their 16.16 values from the line rasterizers'
// conversion; for every float it is the toolkit's: rounding half up toward
// zero's side, saturation at both ends, 0 for NaN.
TEST(LineFix, EqualsTheToolkitConversionForFloats)
{
    const float edges[] = {0.0f,
                           -0.0f,
                           0.5f / 65536,
                           -0.5f / 65536,
                           1.5f / 65536,
                           -1.5f / 65536,
                           10.25f,
                           -10.25f,
                           32767.99f,
                           32768.0f,
                           -32768.0f,
                           -32768.004f,
                           1e10f,
                           -1e10f,
                           std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN()};
    for (float f : edges)
        EXPECT_EQ(line_fix(f), fixed_from_double(double(f))) << f;
    uint32_t bits = 12345;
    for (int i = 0; i < 200000; ++i) {
        bits = bits * 1664525u + 1013904223u;
        float f;
        std::memcpy(&f, &bits, sizeof f);
        ASSERT_EQ(line_fix(f), fixed_from_double(double(f))) << f;
        // And positions across and beyond the 16-bit range.
        const float position = (float(bits >> 8) / float(1 << 24) - 0.5f) * 80000.0f;
        ASSERT_EQ(line_fix(position), fixed_from_double(double(position))) << position;
    }
}

} // namespace
