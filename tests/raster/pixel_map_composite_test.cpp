// Compositing through pixel-map views: each wrapper walks the rows of every
// view it is given by that view's own row addressing (bottom-up views and
// padded rows included) and takes its sizes from the view it should; the
// over compositing rule, branch by branch; the mix toward a colour.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "raster/pixel_map_view.h"
#include "raster/row_composite.h"

namespace {

using namespace engine_composite;
template <class T> using Rows = std::vector<std::vector<T>>;

// A view over a buffer of its own, rows given top row first and laid out in
// memory top-down or bottom-up, each row padded by one pixel.
template <class T> class TestView {
  public:
    TestView(const Rows<T>& rows, bool top_down)
        : width_(int32_t(rows[0].size())), height_(int32_t(rows.size())), stride_(width_ + 1),
          top_down_(top_down), pixels_(size_t(stride_ * height_), T(0x5A))
    {
        for (int32_t y = 0; y < height_; ++y)
            for (int32_t x = 0; x < width_; ++x)
                pixels_[index(x, y)] = rows[size_t(y)][size_t(x)];
        view.Clear();
        view.base = pixels_.data();
        view.rowBytes = stride_ * int32_t(sizeof(T));
        view.width = width_;
        view.height = height_;
        view.depth = view.stepDepth = 8 * int32_t(sizeof(T));
        view.bytesPerPixel = int32_t(sizeof(T));
        view.topDown = top_down ? 1 : 0;
        view.Recompute();
        view.valid = 1;
    }

    // The rows top row first; the padding must stay as it was.
    Rows<T> rows() const
    {
        Rows<T> out(size_t(height_), std::vector<T>(size_t(width_), T(0)));
        for (int32_t y = 0; y < height_; ++y) {
            for (int32_t x = 0; x < width_; ++x)
                out[size_t(y)][size_t(x)] = pixels_[index(x, y)];
            EXPECT_EQ(pixels_[index(width_, y)], T(0x5A)) << "padding of row " << y;
        }
        return out;
    }

    PixelMapView view;

  private:
    size_t index(int32_t x, int32_t y) const
    {
        return size_t((top_down_ ? y : height_ - 1 - y) * stride_ + x);
    }

    int32_t width_, height_, stride_;
    bool top_down_;
    std::vector<T> pixels_;
};
using View8 = TestView<uint8_t>;
using View32 = TestView<uint32_t>;

constexpr uint32_t kPaint = 0x11C87814;
constexpr uint32_t kOld = 0x80327DE6;
// Method 0 at full opacity through coverage 255 of the colour: the colour's
// channels with the old top byte.
constexpr uint32_t kPainted = 0x80C87814;

TEST(CompositeColorRows8, BottomUpCoverageIntoTopDownTarget)
{
    const View8 coverage({{255, 0, 0}, {0, 0, 255}}, false);
    View32 target({{kOld, kOld, kOld}, {kOld, kOld, kOld}}, true);
    coverage.view.CompositeColorRows8(&target.view, kPaint, kNormal, kFullOpacity);
    EXPECT_EQ(target.rows(), (Rows<uint32_t>{{kPainted, kOld, kOld}, {kOld, kOld, kPainted}}));
}

TEST(CompositeColorRows8, MethodAndOpacityReachTheRows)
{
    // Multiply at opacity 0x8000, coverage 255: weight ((0x8000 >> 3) x
    // 32767) >> 12 = 32767, h = 16383. The multiply of 0x80 by 0x80 is 0x40,
    // and the mix goes 128 + ((-64 x 16383 + 16384) >> 15) = 96, keeping the
    // destination's top byte.
    const View8 coverage({{255}, {0}}, false);
    View32 target({{0x20808080}, {0x20808080}}, false);
    coverage.view.CompositeColorRows8(&target.view, 0x00808080, kMultiply, 0x8000);
    EXPECT_EQ(target.rows(), (Rows<uint32_t>{{0x20606060}, {0x20808080}}));
}

TEST(CompositeColorBehind8, PaintsBehindRowByRow)
{
    // Transparent pixels take the paint with top byte 255 - coverage; opaque
    // ones stay.
    const View8 coverage({{200, 0}, {0, 100}}, false);
    View32 target({{0xFF000000, 0xFF000000}, {0x00000000, 0xFF000000}}, false);
    coverage.view.CompositeColorBehind8(&target.view, kPaint, 12345, kFullOpacity);
    EXPECT_EQ(target.rows(), (Rows<uint32_t>{{0x37C87814, 0xFF000000}, {0x00000000, 0x9BC87814}}));
}

TEST(CompositeRowsCov8, ThreeViewsEachWithItsOwnDirection)
{
    const View32 source({{0x01111111, 0x02222222}, {0x03333333, 0x04444444}}, false);
    const View8 coverage({{255, 0}, {0, 255}}, true);
    View32 target({{kOld, kOld}, {kOld, kOld}}, false);
    source.view.CompositeRowsCov8(coverage.view, &target.view, kNormal, kFullOpacity);
    EXPECT_EQ(target.rows(), (Rows<uint32_t>{{0x01111111, kOld}, {kOld, 0x04444444}}));
}

TEST(CompositeRowsTrans, SourceTopBytesGiveTheCoverage)
{
    const View32 source({{0x00111111, 0xFF222222}, {0xFF333333, 0x00444444}}, false);
    View32 target({{kOld, kOld}, {kOld, kOld}}, true);
    source.view.CompositeRowsTrans(&target.view, kNormal, kFullOpacity);
    EXPECT_EQ(target.rows(), (Rows<uint32_t>{{0x00111111, kOld}, {kOld, 0x00444444}}));
}

TEST(CompositeColorMaskRows, MaskTopBytesGiveTheCoverage)
{
    const View32 mask({{0x00000000, 0xFF000000}, {0xFF000000, 0x00ABCDEF}}, false);
    View32 target({{kOld, kOld}, {kOld, kOld}}, false);
    mask.view.CompositeColorMaskRows(&target.view, kNormal, kFullOpacity, kPaint);
    EXPECT_EQ(target.rows(), (Rows<uint32_t>{{kPaint, kOld}, {kOld, kPaint}}));
}

TEST(CompositeBehindCov8, PaintsTheSourceBehind)
{
    const View32 source({{kPaint, kPaint}, {kPaint, kPaint}}, true);
    const View8 coverage({{200, 0}, {0, 100}}, false);
    View32 target({{0xFF000000, 0xFF000000}, {0xFF000000, 0xFF000000}}, false);
    source.view.CompositeBehindCov8(coverage.view, &target.view, 0, kFullOpacity);
    EXPECT_EQ(target.rows(), (Rows<uint32_t>{{0x37C87814, 0xFF000000}, {0xFF000000, 0x9BC87814}}));
}

TEST(CompositeBehind, SourceTopBytesGiveThePaintsCoverage)
{
    const View32 source({{0x37C87814, 0xFFC87814}, {0xFFC87814, 0x9BC87814}}, false);
    View32 target({{0xFF000000, 0xFF000000}, {0xFF000000, 0x00000000}}, true);
    source.view.CompositeBehind(&target.view, 0, kFullOpacity);
    EXPECT_EQ(target.rows(), (Rows<uint32_t>{{0x37C87814, 0xFF000000}, {0xFF000000, 0x00000000}}));
}

TEST(CompositeColorBehind32, FullPaintBehindEveryPixel)
{
    // Transparent: the paint, top byte 0; top byte 128: mix(old, paint, 128 x
    // 257), top byte 0; opaque: unchanged.
    View32 target({{0xFF000000, kOld}, {0x00123456, 0xFF000000}}, false);
    target.view.CompositeColorBehind32(kPaint, kFullOpacity);
    EXPECT_EQ(target.rows(), (Rows<uint32_t>{{0x00C87814, 0x007D7A7D}, {0x00123456, 0x00C87814}}));
}

// ---- Over compositing: each branch on one pixel, then the row walk.

struct OverCase {
    const char* name;
    int32_t opacity;
    uint32_t d;
    uint8_t coverage;
    uint32_t want;
};
const OverCase kOverCases[] = {
    {"no_coverage_unchanged", 0x10000, kOld, 0, kOld},
    // a = (0x10000 x 255 + 0x8000) >> 16 = 255: the paint, top byte 0.
    {"full_paint_replaces", 0x10000, kOld, 255, 0x00C87814},
    // a = 128 over a transparent pixel: the paint, top byte 127.
    {"transparent_pixel_takes_the_paint", 0x10000, 0xFF327DE6, 128, 0x7FC87814},
    // Opaque pixel, a = 128, v = 128 x 257 = 32896: red 50 + ((32896 x 150
    // + 0x8000) >> 16) = 125, green 125 - 3, blue 230 - 105; top byte 0.
    {"opaque_pixel_mixes", 0x10000, 0x00327DE6, 128, 0x007D7A7D},
    // t = 128, a = 128: e = 128 + ((127 x 127 x 257) >> 16) = 191, v =
    // (128 << 16) / 191 = 43919: red 50 + 101, green 125 - 3, blue 230 - 141;
    // top byte 255 - 191.
    {"partial_pixel_unites_the_opacities", 0x10000, kOld, 128, 0x40977A59},
    // a = (0x8000 x 200 + 0x8000) >> 16 = 100: e = 100 + ((155 x 127 x 257)
    // >> 16) = 177, v = (100 << 16) / 177 = 37025.
    {"below_full_opacity", 0x8000, kOld, 200, 0x4E877A6F},
    // Outside the contract: a = (0x20000 x 200 + 0x8000) >> 16 = 400 is
    // taken as full paint instead of running the united opacity negative.
    {"opacity_above_full_acts_as_full", 0x20000, kOld, 200, 0x00C87814},
};

class Over : public testing::TestWithParam<OverCase> {};

TEST_P(Over, FollowsTheRuleForSourceAndColour)
{
    const OverCase& c = GetParam();
    const View8 coverage({{c.coverage}}, true);
    const View32 source({{kPaint}}, true);
    View32 by_source({{c.d}}, true);
    by_source.view.CompositeOverCov8(source.view, coverage.view, c.opacity);
    EXPECT_EQ(by_source.rows()[0][0], c.want);
    View32 by_colour({{c.d}}, true);
    by_colour.view.CompositeColorOverCov8(coverage.view, c.opacity, kPaint);
    EXPECT_EQ(by_colour.rows()[0][0], c.want);
}

INSTANTIATE_TEST_SUITE_P(Cases, Over, testing::ValuesIn(kOverCases),
                         [](const testing::TestParamInfo<OverCase>& param) {
                             return std::string(param.param.name);
                         });

TEST(CompositeOverCov8, TakesItsSizeFromTheCoverage)
{
    const View32 source({{kPaint, kPaint, kPaint}, {kPaint, kPaint, kPaint}}, true);
    const View8 coverage({{255, 0}}, false);
    View32 target({{kOld, kOld, kOld}, {kOld, kOld, kOld}}, false);
    target.view.CompositeOverCov8(source.view, coverage.view, kFullOpacity);
    EXPECT_EQ(target.rows(), (Rows<uint32_t>{{0x00C87814, kOld, kOld}, {kOld, kOld, kOld}}));

    View32 by_colour({{kOld, kOld, kOld}, {kOld, kOld, kOld}}, false);
    by_colour.view.CompositeColorOverCov8(coverage.view, kFullOpacity, kPaint);
    EXPECT_EQ(by_colour.rows(), (Rows<uint32_t>{{0x00C87814, kOld, kOld}, {kOld, kOld, kOld}}));
}

TEST(MixToward32, MixesEveryPixelAndClearsTheTopByte)
{
    View32 target({{0x80000000, 0x7F808080}, {0xFFFFFFFF, 0x00000000}}, false);
    // Weight 0x8000, h = 0x4000: 0 toward 255 is 128, 0x80 toward 255 is
    // 128 + ((127 x 16384 + 16384) >> 15) = 192.
    target.view.MixToward32(0x00FFFFFF, 0x8000);
    EXPECT_EQ(target.rows(), (Rows<uint32_t>{{0x00808080, 0x00C0C0C0}, {0x00FFFFFF, 0x00808080}}));
}

TEST(MixToward32, ClampsTheWeight)
{
    View32 below({{0x80123456}}, true);
    below.view.MixToward32(0x00FFFFFF, -5);
    EXPECT_EQ(below.rows()[0][0], 0x00123456u);
    // Above the range the weight is 0xFFFF, h = 0x7FFF, which reaches 255.
    View32 above({{0x80000000}}, true);
    above.view.MixToward32(0x00FFFFFF, 0x30000);
    EXPECT_EQ(above.rows()[0][0], 0x00FFFFFFu);
}

} // namespace
