// The anti-aliased line rasterizers: exact coverages of the end rows, the
// seam rule between consecutive segments, opacity, clipping, both axes and
// both row orders, every plane they deposit into, and the pick-up sums.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "brush/engine_helpers.h"
#include "brush/line_rasterizer.h"
#include "brush/segment_renderer.h"
#include "brush/variant_record.h"
#include "raster/blend_tables.h"
#include "raster/picture.h"
#include "raster/pixel_map_view.h"
#include "raster/raster_sampling.h"
#include "tests/raster/tile_store_fixture.h"

namespace {

constexpr int kSide = 32;
constexpr uint32_t kWhite = 0x00FFFFFF;

// A view over a caller's buffer of side x side cells.
PixelMapView make_view(void* pixels, int32_t bytesPerPixel, bool topDown)
{
    PixelMapView view;
    view.rowBytes = kSide * bytesPerPixel;
    view.width = kSide;
    view.height = kSide;
    view.depth = bytesPerPixel * 8;
    view.stepDepth = view.depth;
    view.bytesPerPixel = bytesPerPixel;
    view.topDown = topDown ? 1 : 0;
    view.valid = 1;
    view.Recompute();
    view.base = pixels;
    return view;
}

// A renderer over one 32 x 32 tile of black pixels, the clip the whole tile,
// and the per-stroke flags in their plain state.
class LineRasterizerTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        saved_paint_ = dab_paint_record;
        saved_variant_ = current_variant;
        engine_depth_pass = 0;
        stroke_mask_mode = 1;
        stroke_floater_transparency = 0;
        stroke_pick_up_underlying = 0;
        pixels_.assign(kSide * kSide, 0);
        view_ = make_view(pixels_.data(), 4, true);
        renderer_.color_view = &view_;
        set_clip(0, 0, kSide, kSide);
    }
    void TearDown() override
    {
        engine_depth_pass = 0;
        dab_paint_record = saved_paint_;
        current_variant = saved_variant_;
    }
    void set_clip(int32_t left, int32_t top, int32_t right, int32_t bottom)
    {
        renderer_.tile_clip_left = left;
        renderer_.tile_clip_top = top;
        renderer_.tile_clip_right = right;
        renderer_.tile_clip_bottom = bottom;
    }
    // White from (x0, y0) to (x1, y1), opacity `opacity`, t running 0 -> 1
    // (or 1 -> 0 drawn backward).
    IntRect steep(float x0, float y0, float x1, float y1, float opacity = 1.0f, bool forward = true)
    {
        IntRect touched;
        renderer_.RasterizeSteep(x0, y0, opacity, forward ? 0.0f : 1.0f, kWhite, x1, y1, opacity,
                                 forward ? 1.0f : 0.0f, kWhite, &touched, false, 0, 0, nullptr);
        return touched;
    }
    // White over black leaves the coverage (0..255) in every channel.
    int coverage(int x, int y) const { return int(pixels_[size_t(y * kSide + x)] & 0xFF); }
    std::vector<int> column(int x, int top, int bottom) const
    {
        std::vector<int> values;
        for (int y = top; y < bottom; ++y)
            values.push_back(coverage(x, y));
        return values;
    }
    std::vector<int> row(int y, int left, int right) const
    {
        std::vector<int> values;
        for (int x = left; x < right; ++x)
            values.push_back(coverage(x, y));
        return values;
    }

    std::vector<uint32_t> pixels_;
    PixelMapView view_;
    SegmentRenderer renderer_;
    DabPaintRecord saved_paint_;
    BrushVariant saved_variant_;
};

TEST_F(LineRasterizerTest, VerticalLineCoversOneColumnFully)
{
    // x = 10.0 in the layer is 10.5 after the renderer's half-pixel shift.
    const IntRect touched = steep(10.5f, 4.0f, 10.5f, 12.0f);
    EXPECT_EQ(column(10, 0, 14),
              (std::vector<int>{0, 0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0}));
    EXPECT_EQ(column(9, 0, kSide), std::vector<int>(kSide, 0));
    EXPECT_EQ(column(11, 0, kSide), std::vector<int>(kSide, 0));
    EXPECT_EQ(touched.left, 10);
    EXPECT_EQ(touched.top, 4);
    EXPECT_EQ(touched.right, 11);
    EXPECT_EQ(touched.bottom, 12);
}

TEST_F(LineRasterizerTest, FullCoverageDepositsTheWholeColour)
{
    // A mid grey pixel moved by 65535 / 65536 lands on the colour itself.
    std::fill(pixels_.begin(), pixels_.end(), 0x00404040u);
    steep(10.5f, 4.0f, 10.5f, 12.0f);
    EXPECT_EQ(pixels_[size_t(6 * kSide + 10)] & 0xFFFFFF, kWhite);
}

// A 45 degree line has h = 46341: its rows touch two or three cells by where
// the line crosses the row; the outer cells of a three-cell row take half
// their covered width, the two cells of a two-cell row all of theirs.
struct DiagonalCase {
    const char* name;
    float x0;
    int first_cell;
    std::vector<int> cells;
};

class LineDiagonalTest : public LineRasterizerTest, public ::testing::WithParamInterface<DiagonalCase> {};

TEST_P(LineDiagonalTest, RowsHaveTheExactCoverages)
{
    const DiagonalCase& c = GetParam();
    steep(c.x0, 4.0f, c.x0 + 8.0f, 12.0f);
    for (int y = 4; y < 12; ++y) {
        const int shift = y - 4;
        const int first = c.first_cell + shift;
        EXPECT_EQ(row(y, first, first + int(c.cells.size())), c.cells) << "row " << y;
        EXPECT_EQ(coverage(first - 1, y), 0) << "row " << y;
        EXPECT_EQ(coverage(first + int(c.cells.size()), y), 0) << "row " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, LineDiagonalTest,
                         ::testing::Values(DiagonalCase{"ThreeCells", 4.5f, 3, {26, 255, 26}},
                                           DiagonalCase{"TwoCells", 4.25f, 3, {116, 244}}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(LineRasterizerTest, ConsecutiveSegmentsJoinWithoutASeam)
{
    steep(10.5f, 4.0f, 10.5f, 10.25f);
    EXPECT_EQ(coverage(10, 10), 64); // the first segment's last row: f = 64
    EXPECT_EQ(coverage(10, 9), 255);

    std::vector<uint32_t> first = pixels_;
    std::fill(pixels_.begin(), pixels_.end(), 0);
    steep(10.5f, 10.25f, 10.5f, 16.0f);
    EXPECT_EQ(coverage(10, 10), 255); // the second's start row: f = 192, D = 192, g = 255

    // Together: row 10 is as full as the rows on either side.
    pixels_ = first;
    steep(10.5f, 10.25f, 10.5f, 16.0f);
    EXPECT_EQ(column(10, 8, 13), (std::vector<int>{255, 255, 255, 255, 255}));
}

TEST_F(LineRasterizerTest, StartAndEndRulesFollowTheDirectionOfTravel)
{
    // 10.25 .. 12.75: forward, row 10 gets the start rule and row 12 the
    // plain rule, both with f = 192; backward the rules change rows.
    steep(10.5f, 10.25f, 10.5f, 12.75f, 1.0f, true);
    EXPECT_EQ(column(10, 9, 14), (std::vector<int>{0, 255, 255, 192, 0}));
    std::fill(pixels_.begin(), pixels_.end(), 0);
    steep(10.5f, 10.25f, 10.5f, 12.75f, 1.0f, false);
    EXPECT_EQ(column(10, 9, 14), (std::vector<int>{0, 192, 255, 255, 0}));
}

TEST_F(LineRasterizerTest, OneRowSegmentTakesBothRules)
{
    // Rows 10.25 .. 10.75: start rule (f = 192) then end rule (f = 192).
    steep(10.5f, 10.25f, 10.5f, 10.75f);
    EXPECT_EQ(column(10, 9, 12), (std::vector<int>{0, (255 * 192) >> 8, 0}));
}

struct OpacityCase {
    const char* name;
    float opacity;
    int inner;
};

class LineOpacityTest : public LineRasterizerTest, public ::testing::WithParamInterface<OpacityCase> {};

TEST_P(LineOpacityTest, InnerRowsScaleByTheOpacityUpToOne)
{
    steep(10.5f, 4.0f, 10.5f, 12.0f, GetParam().opacity);
    EXPECT_EQ(column(10, 5, 11), std::vector<int>(6, GetParam().inner));
}

INSTANTIATE_TEST_SUITE_P(Opacity, LineOpacityTest,
                         ::testing::Values(OpacityCase{"Zero", 0.0f, 0}, OpacityCase{"Negative", -0.5f, 0},
                                           OpacityCase{"Half", 0.5f, 128}, OpacityCase{"One", 1.0f, 255},
                                           OpacityCase{"OneAndAHalf", 1.5f, 255}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(LineRasterizerTest, OpacityRampIsInterpolatedPerRow)
{
    IntRect touched;
    // Opacity 0 at row 0's top edge to 1 at row 8's: row r paints r / 8.
    renderer_.RasterizeSteep(10.5f, 0.0f, 0.0f, 0.0f, kWhite, 10.5f, 8.0f, 1.0f, 1.0f, kWhite, &touched,
                             false, 0, 0, nullptr);
    EXPECT_EQ(column(10, 0, 8), (std::vector<int>{0, 32, 64, 96, 128, 160, 192, 224}));
}

TEST_F(LineRasterizerTest, ColourIsInterpolatedAfterTheFirstRow)
{
    IntRect touched;
    // Red 0 -> 0x80 over 8 rows, blue 0x80 -> 0: 16 a row; the first row
    // takes colour0 itself.
    renderer_.RasterizeSteep(10.5f, 0.0f, 1.0f, 0.0f, 0x00000080, 10.5f, 8.0f, 1.0f, 1.0f, 0x00800000,
                             &touched, false, 0, 0, nullptr);
    for (int y = 0; y < 8; ++y)
        EXPECT_EQ(pixels_[size_t(y * kSide + 10)] & 0xFFFFFF,
                  uint32_t(16 * y) << 16 | uint32_t(0x80 - 16 * y))
            << "row " << y;
}

// Row procedure: records the parameter of every row and paints its own
// colour; a row whose opacity it sets to 0 is skipped.
struct RowProcLog {
    std::vector<int32_t> params;
};

void logging_row_proc(void* data, int32_t t, uint32_t* color, int32_t* opacity)
{
    auto* log = static_cast<RowProcLog*>(data);
    if (log->params.size() == 2)
        *opacity = 0;
    log->params.push_back(t);
    *color = 0x00102030u + uint32_t(log->params.size());
}

TEST_F(LineRasterizerTest, RowProcedureSetsColourAndOpacityPerRow)
{
    RowProcLog log;
    renderer_.row_proc = logging_row_proc;
    renderer_.row_proc_data = &log;
    steep(10.5f, 0.0f, 10.5f, 4.0f);
    EXPECT_EQ(log.params, (std::vector<int32_t>{0, 0x4000, 0x8000, 0xC000}));
    EXPECT_EQ(pixels_[size_t(0 * kSide + 10)] & 0xFFFFFF, 0x00102031u);
    EXPECT_EQ(pixels_[size_t(1 * kSide + 10)] & 0xFFFFFF, 0x00102032u);
    EXPECT_EQ(pixels_[size_t(2 * kSide + 10)], 0u);
    EXPECT_EQ(pixels_[size_t(3 * kSide + 10)] & 0xFFFFFF, 0x00102034u);
}

// Segments drawn into the tile clipped at its four quarters give the pixels
// of the same segments drawn with the whole tile as the clip: the clip, not
// the box, decides each pixel, so tiles meet without a seam.
TEST_F(LineRasterizerTest, QuarterClipsTogetherEqualTheWholeClip)
{
    struct Segment {
        float x0, y0, x1, y1;
    };
    const std::array<Segment, 4> segments{{{3.3f, 2.1f, 28.9f, 29.7f},
                                           {20.7f, 1.6f, 11.2f, 30.4f},
                                           {2.2f, 15.5f, 30.1f, 17.25f},
                                           {29.0f, 12.3f, 1.0f, 19.9f}}};
    auto draw = [&](const Segment& s) {
        IntRect touched;
        const bool shallow = std::abs(s.x1 - s.x0) > std::abs(s.y1 - s.y0);
        Segment o = s;
        if (shallow && o.x1 < o.x0)
            o = {s.x1, s.y1, s.x0, s.y0};
        if (!shallow && o.y1 < o.y0)
            o = {s.x1, s.y1, s.x0, s.y0};
        if (shallow)
            renderer_.RasterizeShallow(o.x0, o.y0, 0.8f, 0.0f, 0x00C08040, o.x1, o.y1, 0.6f, 1.0f, 0x00204080,
                                       &touched, false, 0, 0, nullptr);
        else
            renderer_.RasterizeSteep(o.x0, o.y0, 0.8f, 0.0f, 0x00C08040, o.x1, o.y1, 0.6f, 1.0f, 0x00204080,
                                     &touched, false, 0, 0, nullptr);
    };
    for (const Segment& s : segments)
        draw(s);
    const std::vector<uint32_t> whole = pixels_;

    std::fill(pixels_.begin(), pixels_.end(), 0);
    for (const Segment& s : segments)
        for (int quarter = 0; quarter < 4; ++quarter) {
            const int left = quarter % 2 * 16, top = quarter / 2 * 16;
            set_clip(left, top, left + 16, top + 16);
            draw(s);
        }
    EXPECT_EQ(pixels_, whole);
}

// A row procedure that changes nothing: the walk then deposits through
// blend_coverage_pixel rather than its inline plain blend.
void unchanged_row_proc(void*, int32_t, uint32_t*, int32_t*) {}

struct PlainWalkCase {
    const char* name;
    int32_t mask_mode;
};

class LinePlainWalkTest : public LineRasterizerTest, public ::testing::WithParamInterface<PlainWalkCase> {};

// Lines in every direction and both orders, ends on and off whole pixels,
// opacities ramping through 1.0, clipped to part of the tile, over pixels of
// every top byte: the walk of the plain case (no row procedure) lays what the
// general walk lays.
TEST_P(LinePlainWalkTest, EqualsTheGeneralWalk)
{
    stroke_mask_mode = GetParam().mask_mode;
    uint32_t seed = 2024;
    const auto next = [&seed](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * float(seed >> 8) / float(1 << 24);
    };
    std::vector<uint32_t> start(pixels_.size());
    for (uint32_t& p : start)
        p = seed = seed * 1664525u + 1013904223u;
    struct Line {
        float x0, y0, x1, y1, o0, o1, t0;
        uint32_t c0, c1;
    };
    std::vector<Line> lines;
    for (int i = 0; i < 60; ++i) {
        Line l{next(-3, 35),
               next(-3, 35),
               next(-3, 35),
               next(-3, 35),
               next(0.0f, 1.4f),
               next(0.0f, 1.4f),
               i % 3 == 0 ? 1.0f : 0.0f,
               seed & 0xFFFFFF,
               (seed >> 7) & 0xFFFFFF};
        if (i % 4 == 0)
            l.x0 = std::floor(l.x0), l.y0 = std::floor(l.y0), l.y1 = l.y0 + float(i % 8);
        if (i % 5 == 0)
            l.c1 = l.c0; // one colour along the line
        // Ordered as the renderer hands them over.
        const bool shallow = std::abs(l.x1 - l.x0) > std::abs(l.y1 - l.y0);
        if (shallow ? l.x1 < l.x0 : l.y1 < l.y0)
            std::swap(l.x0, l.x1), std::swap(l.y0, l.y1);
        lines.push_back(l);
    }
    set_clip(2, 3, 29, 30);
    std::vector<uint32_t> results[2];
    for (int general = 0; general < 2; ++general) {
        pixels_ = start;
        renderer_.row_proc = general ? unchanged_row_proc : nullptr;
        for (const Line& l : lines) {
            IntRect touched;
            if (std::abs(l.x1 - l.x0) > std::abs(l.y1 - l.y0))
                renderer_.RasterizeShallow(l.x0, l.y0, l.o0, l.t0, l.c0, l.x1, l.y1, l.o1, 1.0f - l.t0, l.c1,
                                           &touched, false, 0, 0, nullptr);
            else
                renderer_.RasterizeSteep(l.x0, l.y0, l.o0, l.t0, l.c0, l.x1, l.y1, l.o1, 1.0f - l.t0, l.c1,
                                         &touched, false, 0, 0, nullptr);
        }
        results[general] = pixels_;
    }
    renderer_.row_proc = nullptr;
    EXPECT_NE(results[0], start);
    EXPECT_EQ(results[0], results[1]);
}

INSTANTIATE_TEST_SUITE_P(MaskModes, LinePlainWalkTest,
                         ::testing::Values(PlainWalkCase{"NoMask", 1}, PlainWalkCase{"ByTheTopByte", 2},
                                           PlainWalkCase{"ByItsInverse", 3}),
                         [](const ::testing::TestParamInfo<PlainWalkCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

TEST_F(LineRasterizerTest, NothingLandsOutsideTheClip)
{
    set_clip(8, 8, 24, 24);
    const IntRect touched = steep(4.6f, 2.0f, 27.9f, 30.0f);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            if (x < 8 || x >= 24 || y < 8 || y >= 24) {
                ASSERT_EQ(coverage(x, y), 0) << x << "," << y;
            }
    EXPECT_GT(coverage(16, 16) + coverage(15, 16) + coverage(17, 16), 0);
    EXPECT_GE(touched.left, 8);
    EXPECT_GE(touched.top, 8);
    EXPECT_LE(touched.right, 24);
    EXPECT_LE(touched.bottom, 24);
}

TEST_F(LineRasterizerTest, SegmentsThatDrawNothingLeaveTouchedEmpty)
{
    struct Miss {
        float x0, y0, x1, y1;
    };
    const std::array<Miss, 4> misses{{
        {10.5f, 5.0f, 10.5f, 5.0f},   // zero length
        {40.5f, 5.0f, 41.5f, 12.0f},  // right of the clip
        {10.5f, 35.0f, 11.5f, 40.0f}, // below it
        {10.5f, 1e30f, 10.5f, 2e30f}, // beyond any 16-bit position
    }};
    for (const Miss& m : misses) {
        const IntRect touched = steep(m.x0, m.y0, m.x1, m.y1);
        EXPECT_GT(touched.left, touched.right);
    }
    EXPECT_EQ(pixels_, std::vector<uint32_t>(kSide * kSide, 0));
}

// The shallow rasterizer is the steep one with the axes exchanged: a shallow
// segment gives the transpose of its transposed steep segment's pixels.
TEST_F(LineRasterizerTest, ShallowIsTheTransposeOfSteep)
{
    struct Segment {
        float major0, minor0, major1, minor1, opacity0, opacity1;
    };
    const std::array<Segment, 3> segments{{{2.25f, 7.5f, 29.75f, 3.2f, 1.0f, 0.4f},
                                           {5.0f, 10.5f, 20.0f, 10.5f, 0.7f, 0.7f},
                                           {1.6f, 3.3f, 30.2f, 28.1f, 0.2f, 1.3f}}};
    for (const Segment& s : segments) {
        std::fill(pixels_.begin(), pixels_.end(), 0);
        IntRect steepTouched, shallowTouched;
        renderer_.RasterizeSteep(s.minor0, s.major0, s.opacity0, 0.0f, 0x00FF8000, s.minor1, s.major1,
                                 s.opacity1, 1.0f, 0x000080FF, &steepTouched, false, 0, 0, nullptr);
        std::vector<uint32_t> transposed(pixels_.size());
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                transposed[size_t(x * kSide + y)] = pixels_[size_t(y * kSide + x)];
        std::fill(pixels_.begin(), pixels_.end(), 0);
        renderer_.RasterizeShallow(s.major0, s.minor0, s.opacity0, 0.0f, 0x00FF8000, s.major1, s.minor1,
                                   s.opacity1, 1.0f, 0x000080FF, &shallowTouched, false, 0, 0, nullptr);
        EXPECT_EQ(pixels_, transposed);
        EXPECT_EQ(shallowTouched.left, steepTouched.top);
        EXPECT_EQ(shallowTouched.top, steepTouched.left);
        EXPECT_EQ(shallowTouched.right, steepTouched.bottom);
        EXPECT_EQ(shallowTouched.bottom, steepTouched.right);
    }
}

TEST_F(LineRasterizerTest, BottomUpViewGetsTheSameRows)
{
    steep(3.3f, 1.2f, 20.9f, 30.6f, 0.9f);
    const std::vector<uint32_t> topDown = pixels_;
    std::fill(pixels_.begin(), pixels_.end(), 0);
    view_ = make_view(pixels_.data(), 4, false);
    steep(3.3f, 1.2f, 20.9f, 30.6f, 0.9f);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            ASSERT_EQ(pixels_[size_t((kSide - 1 - y) * kSide + x)], topDown[size_t(y * kSide + x)])
                << x << "," << y;
}

TEST_F(LineRasterizerTest, MaskByteFlagPaintsOnlyTheTopByte)
{
    std::fill(pixels_.begin(), pixels_.end(), 0x00123456u);
    renderer_.mask_byte = 1;
    IntRect touched;
    renderer_.RasterizeSteep(10.5f, 4.0f, 1.0f, 0.0f, 0xFF, 10.5f, 12.0f, 1.0f, 1.0f, 0xFF, &touched, false,
                             0, 0, nullptr);
    EXPECT_EQ(pixels_[size_t(6 * kSide + 10)], 0xFF123456u);
    EXPECT_EQ(pixels_[size_t(6 * kSide + 11)], 0x00123456u);
}

TEST_F(LineRasterizerTest, SelectionBytePlaneGetsTheCoverage)
{
    std::vector<uint8_t> bytes(kSide * kSide, 0);
    PixelMapView byteView = make_view(bytes.data(), 1, true);
    renderer_.color_view = nullptr;
    renderer_.byte_view = &byteView;
    IntRect touched;
    renderer_.RasterizeSteep(10.5f, 10.25f, 1.0f, 0.0f, 0xFF, 10.5f, 12.75f, 1.0f, 1.0f, 0xFF, &touched,
                             false, 0, 0, nullptr);
    EXPECT_EQ(bytes[size_t(10 * kSide + 10)], 255);
    EXPECT_EQ(bytes[size_t(12 * kSide + 10)], 192);
    EXPECT_EQ(bytes[size_t(12 * kSide + 11)], 0);
}

TEST_F(LineRasterizerTest, DepthPassDepositsTheInterpolatedDepthFromTheFirstRow)
{
    // With full smoothing and no depth step the deposit moves the depth to
    // the row's value less the last 1/65536 of the way.
    engine_depth_pass = 1;
    current_variant.dab_type = kDabCamelHair;
    dab_paint_record.impasto_smoothing = 0x10000;
    dab_paint_record.impasto_smoothing8 = 0x100;
    dab_paint_record.impasto_depth8 = 0;
    dab_paint_record.impasto_draw_method = 0;
    IntRect touched;
    // Depth 1000 at y = 4.5 to 3000 at 12.5: DV = 62.5 / 4 in 2.14; row 4's
    // value is V at its top edge, (1000 << 14) - DV / 2, that is 875.
    renderer_.RasterizeSteep(10.5f, 4.5f, 1.0f, 0.0f, 1000, 10.5f, 12.5f, 1.0f, 1.0f, 3000, &touched, false,
                             0, 0, nullptr);
    EXPECT_EQ(pixels_[size_t(4 * kSide + 10)], 875u - 1);
    EXPECT_EQ(pixels_[size_t(5 * kSide + 10)], 1125u - 1);
    EXPECT_EQ(pixels_[size_t(8 * kSide + 10)], 1875u - 1);
}

// A selection byte plane painted under a mask layer (the picture), read at
// the pixel's document position: the tile's position plus the offset.
class LineMaskLayerTest : public TileStoreTest {};

TEST_F(LineMaskLayerTest, MaskModesWeighTheCoverageByTheMaskByte)
{
    const int32_t savedMode = stroke_mask_mode;
    DocumentRecord* mask = picture_new_default(64, 64, nullptr, 0xFF000000u, 0);
    ASSERT_NE(mask, nullptr);
    // Mask byte 255 except on document row 7 (tile row 6 with offset 1): 0.
    for (int16_t x = 0; x < 64; ++x)
        layer_put_color_pixel(mask, x, 7, 0x00000000u);
    std::vector<uint8_t> bytes(kSide * kSide, 0);
    PixelMapView byteView = make_view(bytes.data(), 1, true);
    SegmentRenderer renderer;
    renderer.byte_view = &byteView;
    renderer.tile_clip_right = kSide;
    renderer.tile_clip_bottom = kSide;
    struct ModeCase {
        int32_t mode;
        int masked_row, clear_row;
    };
    for (const ModeCase& c : {ModeCase{1, 255, 255}, ModeCase{2, 255, 0}, ModeCase{3, 0, 255}}) {
        std::fill(bytes.begin(), bytes.end(), 0);
        stroke_mask_mode = c.mode;
        IntRect touched;
        renderer.RasterizeSteep(10.5f, 4.0f, 1.0f, 0.0f, 0xFF, 10.5f, 12.0f, 1.0f, 1.0f, 0xFF, &touched,
                                false, 3, 1, mask);
        EXPECT_EQ(bytes[size_t(5 * kSide + 10)], c.masked_row) << "mode " << c.mode;
        EXPECT_EQ(bytes[size_t(6 * kSide + 10)], c.clear_row) << "mode " << c.mode;
    }
    stroke_mask_mode = savedMode;
    picture_release(mask);
}

// ---- Water-colour deposits

class PigmentTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        saved_ = g_blend_tables;
        saved_variant_ = current_variant;
        forward_.fill(0);
        forward_[0] = 1137;
        forward_[0x40] = 400;
        forward_[0x80] = -300; // a table may hold negative densities
        g_blend_tables.forward = forward_.data();
    }
    void TearDown() override
    {
        g_blend_tables = saved_;
        current_variant = saved_variant_;
    }
    std::array<int16_t, 256> forward_{};
    BlendTables saved_{};
    BrushVariant saved_variant_;
};

constexpr uint32_t pigment(uint32_t red, uint32_t green, uint32_t blue)
{
    return red << 20 | green << 10 | blue;
}

TEST_F(PigmentTest, DensitiesAddByCoverageAndClamp)
{
    struct Case {
        const char* name;
        uint32_t color, word, coverage, expected;
    };
    const Case cases[] = {
        // Pure black at full coverage adds (1137 x 65535) >> 16 = 1136: clamped at 1023.
        {"black full", 0x000000, pigment(0, 0, 0), 65535, pigment(1023, 1023, 1023)},
        // 0x40 adds (400 x 65535) >> 16 = 399; white adds 0.
        {"grey full", 0x40FF40, pigment(100, 7, 1000), 65535, pigment(499, 7, 1023)},
        {"half coverage", 0x404040, pigment(0, 0, 0), 32768, pigment(200, 200, 200)},
        // A negative density takes paint away, down to 0, never wrapping to 1023.
        {"negative density", 0x808080, pigment(100, 500, 0), 65535, pigment(0, 200, 0)},
        {"top bits cleared", 0xFFFFFF, 0xC0000000u | pigment(1, 2, 3), 65535, pigment(1, 2, 3)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(add_pigment_linear(c.color, c.word, c.coverage), c.expected) << c.name;
}

TEST_F(PigmentTest, WaterGrowsByCoverageTimesWetness)
{
    current_variant.wetness = 0.5f;
    EXPECT_FLOAT_EQ(add_water(0.25f, 65535), 0.25f + 65535.0f * 0.5f / 65536.0f);
    EXPECT_FLOAT_EQ(add_water(0.25f, 0), 0.25f);
}

TEST_F(PigmentTest, WaterColourLayerTakesPigmentAndWaterAlongTheLine)
{
    current_variant.wetness = 2.0f;
    std::vector<uint32_t> words(kSide * kSide, pigment(10, 10, 10));
    std::vector<float> water(kSide * kSide, 0.0f);
    PixelMapView pigmentView = make_view(words.data(), 4, true);
    PixelMapView waterView = make_view(water.data(), 4, true);
    SegmentRenderer renderer;
    renderer.color_view = &pigmentView;
    renderer.water_view = &waterView;
    renderer.tile_clip_right = kSide;
    renderer.tile_clip_bottom = kSide;
    IntRect touched;
    renderer.RasterizeSteep(10.5f, 4.0f, 1.0f, 0.0f, 0x400000, 10.5f, 12.0f, 1.0f, 1.0f, 0x400000, &touched,
                            false, 0, 0, nullptr);
    EXPECT_EQ(words[size_t(6 * kSide + 10)], pigment(10 + 399, 1023, 1023));
    EXPECT_FLOAT_EQ(water[size_t(6 * kSide + 10)], 65535.0f * 2.0f / 65536.0f);
    EXPECT_EQ(words[size_t(6 * kSide + 11)], pigment(10, 10, 10));
    EXPECT_EQ(water[size_t(6 * kSide + 11)], 0.0f);
}

// ---- Pick-up

TEST_F(LineRasterizerTest, PickUpWeighsEveryCoveredPixelAndIgnoresOpacity)
{
    for (int y = 0; y < kSide; ++y)
        pixels_[size_t(y * kSide + 10)] = uint32_t(y) << 16 | 0x80;
    const std::vector<uint32_t> before = pixels_;
    IntRect touched;
    // Rows 4 .. 7 at full coverage, opacity 0: picking up still counts them.
    renderer_.RasterizeSteep(10.5f, 4.0f, 0.0f, 0.0f, kWhite, 10.5f, 8.0f, 0.0f, 1.0f, kWhite, &touched, true,
                             0, 0, nullptr);
    EXPECT_EQ(pixels_, before);
    EXPECT_FLOAT_EQ(renderer_.weight_sum, 4 * 256 / 65536.0f);
    EXPECT_FLOAT_EQ(renderer_.red_sum / renderer_.weight_sum, (4 + 5 + 6 + 7) / 4.0f);
    EXPECT_FLOAT_EQ(renderer_.blue_sum / renderer_.weight_sum, 128.0f);
    EXPECT_FLOAT_EQ(renderer_.green_sum, 0.0f);
}

TEST_F(LineRasterizerTest, PickUpOfTransparentLayerPaintSeesItOverWhite)
{
    stroke_floater_transparency = 1;
    renderer_.PickUpPixel(0x80000000u, 1.0f, 0, 0); // black, transparency 128
    renderer_.PickUpPixel(0x00102030u, 1.0f, 0, 0); // opaque: as it is
    EXPECT_FLOAT_EQ(renderer_.red_sum, 128.0f + 0x10);
    EXPECT_FLOAT_EQ(renderer_.green_sum, 128.0f + 0x20);
    EXPECT_FLOAT_EQ(renderer_.blue_sum, 128.0f + 0x30);
    EXPECT_FLOAT_EQ(renderer_.weight_sum, 2.0f);
}

TEST_F(LineRasterizerTest, PickUpInADepthPassSumsSignedDepths)
{
    engine_depth_pass = 1;
    renderer_.PickUpPixel(0x8000, 0.5f, 0, 0);
    renderer_.PickUpPixel(0xFFFFFFFFu, 0.5f, 0, 0);
    EXPECT_FLOAT_EQ(renderer_.depth_sum, 0.5f * 0x8000 - 0.5f);
    EXPECT_FLOAT_EQ(renderer_.weight_sum, 1.0f);
    EXPECT_FLOAT_EQ(renderer_.red_sum, 0.0f);
}

TEST_F(LineRasterizerTest, PickUpFromMaskBytesSumsTheTopByte)
{
    for (int y = 0; y < kSide; ++y)
        pixels_[size_t(y * kSide + 10)] = 0x60FFFFFFu;
    renderer_.mask_byte = 1;
    IntRect touched;
    renderer_.RasterizeSteep(10.5f, 4.0f, 1.0f, 0.0f, 0, 10.5f, 6.0f, 1.0f, 1.0f, 0, &touched, true, 0, 0,
                             nullptr);
    EXPECT_FLOAT_EQ(renderer_.mask_sum / renderer_.weight_sum, 96.0f);
    EXPECT_FLOAT_EQ(renderer_.red_sum, 0.0f);
}

} // namespace
