// The aperture filter: the rows of the aperture, the memory it asks for, the
// means, high pass and sharpen worked by hand, flat pictures to their edges,
// sliding sums against a direct mean over the aperture, the weighted
// soften's transparent black, a cancel and a large radius.
#include "effects/aperture_filter.h"

#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "platform/okt_headless.h"
#include "platform/okt_input.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "tests/layers/floater_drops_fixture.h"
#include "toolkit/circular_list.h"
#include "toolkit/user_abort.h"

namespace aperture_filter_test {
namespace {

// One aperture and the rows expected from it. Offsets count from the pixel being filtered and both
// ends are inclusive, so {-2, 1} is four pixels wide.
struct KernelCase {
    const char* name;
    float radius, angle, thinness;
    std::vector<std::pair<int, int>> rows; // first and last offset, top row first
};

// Each row takes the chord of the shape at that height, with both ends floored. For radius 2 one
// row off the centre, the half chord is sqrt(3) = 1.73: floor(-1.73) = -2 and floor(1.73) = 1,
// which is why the shape leans left.
const KernelCase kKernelCases[] = {
    {"RadiusOneIsTheCross", 1.0f, 0.0f, 1.0f, {{0, 0}, {-1, 1}, {0, 0}}},
    {"RadiusTwoLeansLeft", 2.0f, 0.0f, 1.0f, {{0, 0}, {-2, 1}, {-2, 2}, {-2, 1}, {0, 0}}},
    {"RadiusHalfIsOneRowOfTwo", 0.5f, 0.0f, 1.0f, {{-1, 0}}},
    {"RadiusZeroIsThePixel", 0.0f, 0.0f, 1.0f, {{0, 0}}},
    // Semi-axes 2 along x and 1 across.
    {"FlatEllipseAlongX", 2.0f, 0.0f, 0.5f, {{0, 0}, {-2, 2}, {0, 0}}},
    // Along the y axis and a tenth as wide: a column two pixels wide (the
    // chords of half-width 0.25 and less, floored at both ends).
    {"UprightThinEllipse",
     2.5f,
     float(std::numbers::pi / 2),
     0.1f,
     {{-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}}},
};

class ApertureKernel : public testing::TestWithParam<KernelCase> {};

TEST_P(ApertureKernel, RowsAreTheFlooredChords)
{
    const KernelCase& c = GetParam();
    // 2 x floor(radius) + 1 is the most rows an aperture can need. A thin one uses fewer: the flat
    // ellipse of radius 2 fills 3 of its 5, so shape.rows and not the size of the vector tells how
    // many are valid.
    std::vector<KernelRow> rows(size_t(2 * std::floor(c.radius) + 1));
    ApertureShape shape;
    ASSERT_TRUE(aperture_build_kernel(c.radius, c.angle, c.thinness, rows.data(), &shape));
    ASSERT_EQ(shape.rows, int16_t(c.rows.size()));
    EXPECT_EQ(shape.dy_top, -shape.dy_bottom);
    int32_t n = 0;
    for (size_t i = 0; i < c.rows.size(); ++i) {
        EXPECT_EQ(rows[i].first, c.rows[i].first) << i;
        // A row stores its first offset and its width, so the last offset is first + width - 1.
        EXPECT_EQ(rows[i].first + rows[i].width - 1, c.rows[i].second) << i;
        n += c.rows[i].second - c.rows[i].first + 1;
    }
    EXPECT_EQ(shape.n, n);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ApertureKernel, testing::ValuesIn(kKernelCases),
                         [](const testing::TestParamInfo<KernelCase>& p) {
                             return std::string(p.param.name);
                         });

TEST(ApertureKernel, RadiusTwoHasFifteenPixelsAndBadValuesNoAperture)
{
    KernelRow rows[5];
    ApertureShape shape;
    ASSERT_TRUE(aperture_build_kernel(2.0f, 0.0f, 1.0f, rows, &shape));
    // 1 + 4 + 5 + 4 + 1 = 15 pixels, with the outermost offsets over all rows in min_first and
    // max_last.
    EXPECT_EQ(shape.n, 15);
    EXPECT_EQ(shape.min_first, -2);
    EXPECT_EQ(shape.max_last, 2);
    // A radius must be finite and not negative. Zero is valid and gives the single pixel.
    for (float bad : {NAN, INFINITY, -1.0f})
        EXPECT_FALSE(aperture_build_kernel(bad, 0.0f, 1.0f, rows, &shape)) << bad;
    EXPECT_FALSE(aperture_build_kernel(2.0f, NAN, 1.0f, rows, &shape));
    // Thinness must be above 0 and at most 1; NaN is refused as well.
    for (float thinness : {NAN, 0.0f, -0.5f, 1.5f})
        EXPECT_FALSE(aperture_build_kernel(2.0f, 0.0f, thinness, rows, &shape)) << thinness;
}

// With radius r and width w the need is 8 x (2r + 1) x (r + 4) + 8w + 129024. For (5, 100) that is
// 792 + 800 + 129024. The width adds to the total and does not multiply the rows, so wide pictures
// stay cheap at large radii.
TEST(ApertureMemory, NeedIsRowsTimesRadiusPlusWidthAndAFixedPart)
{
    EXPECT_EQ(aperture_memory_need(0, 0), 8 * 1 * 4 + 129024);
    EXPECT_EQ(aperture_memory_need(5, 100), 8 * 11 * 9 + 800 + 129024);
    EXPECT_EQ(aperture_memory_need(200, 4000), 8 * 401 * 204 + 32000 + 129024);
}

// Multiplying by 0x010101 repeats the value in the three colour bytes and leaves the top byte 0,
// for v from 0 to 255.
uint32_t grey(int32_t v)
{
    return uint32_t(v) * 0x010101u;
}

// Runs the filter on a 12 x 12 document, small enough that even modest radii reach past the edges.
// The cancel flag and the alert log are globals, so they are cleared before and after each test.
class ApertureRunTest : public floater_drops_test::FloaterDropsTest {
  protected:
    void SetUp() override
    {
        FloaterDropsTest::SetUp();
        make_front_document(kSide, kSide, 0);
        user_cancelled = 0;
        clear_alert_log();
    }
    void TearDown() override
    {
        user_cancelled = 0;
        clear_alert_log();
        FloaterDropsTest::TearDown();
    }
    std::vector<uint32_t> plane() { return read_plane(&document_->color_plane, kSide, kSide); }
    // Reads the whole picture again on each call, so it shows the state after the latest run.
    uint32_t at(int x, int y) { return plane()[size_t(y * kSide + x)]; }
    // The filter over the whole picture inside an undo step of its own.
    bool run(int16_t kind, float radius, float a = 1.0f, float b = 1.0f)
    {
        const OktRect all{0, 0, kSide, kSide};
        EXPECT_TRUE(undo_begin_canvas_area_ex(document_, &all, 0, 21));
        // The meaning of a and b depends on the kind: for sharpen they are the highlight and
        // shadow factors, for motion blur the angle and the thinness.
        const bool done = focus_filter_run(kind, document_, all, radius, a, b, 0, 0);
        // The step is closed after a success alone. On a cancel the filter has already dropped it,
        // and there would be nothing of this run left to close.
        if (done)
            undo_close_step();
        return done;
    }
    static constexpr int16_t kSide = 12;
};

struct MeanCase {
    uint32_t centre;
    uint32_t want; // at the centre and its four neighbours of the cross
};

TEST_F(ApertureRunTest, SoftenMeanRoundsHalfUpOverTheCross)
{
    // (sum + n / 2) / n with n = 5: 255 -> 51, 3 -> 1, 2 -> 0; the top byte kept.
    for (const MeanCase c : {MeanCase{0x00FF0000u, 0x00330000u}, MeanCase{0x00000003u, 0x00000001u},
                             MeanCase{0x00000002u, 0x00000000u}}) {
        fill(document_,
             [&](int32_t x, int32_t y) { return x == 5 && y == 5 ? c.centre | 0x20000000u : 0x20000000u; });
        ASSERT_TRUE(run(kFocusSoften, 1.0f));
        // The cross is symmetric, so each of these five pixels has the bright one in its aperture
        // exactly once and gets the same mean.
        for (auto [x, y] : {std::pair{5, 5}, {4, 5}, {6, 5}, {5, 4}, {5, 6}})
            EXPECT_EQ(at(x, y), c.want | 0x20000000u) << x << "," << y;
        // The diagonal neighbour does not have the bright pixel in its cross and must stay
        // unchanged.
        EXPECT_EQ(at(4, 4), 0x20000000u);
    }
}

TEST_F(ApertureRunTest, FlatPicturesStayFlatAndHighPassGivesMidGreyToTheEdges)
{
    fill(document_, [](int32_t, int32_t) { return grey(0x60); });
    // These kinds leave a flat picture as it was, so one fill serves all three and the high pass,
    // which does change the picture, runs last.
    for (int16_t kind : {kFocusSoften, kFocusSharpen, kFocusMotionBlur}) {
        ASSERT_TRUE(
            run(kind, 3.5f, kind == kFocusMotionBlur ? 0.7f : 1.0f, kind == kFocusMotionBlur ? 0.3f : 1.0f));
        EXPECT_EQ(plane(), std::vector<uint32_t>(kSide * kSide, grey(0x60))) << kind;
    }
    ASSERT_TRUE(run(kFocusHighpass, 3.5f));
    // The high pass stores the difference from the mean around 128, so no difference gives mid
    // grey. The edges agree because the border pixels are repeated outwards.
    EXPECT_EQ(plane(), std::vector<uint32_t>(kSide * kSide, grey(128)));
}

TEST_F(ApertureRunTest, RadiusZeroKeepsThePictureAndHighPassMakesItMidGrey)
{
    fill(document_, [](int32_t x, int32_t y) { return grey((x * 37 + y * 11) & 0xFF); });
    const std::vector<uint32_t> before = plane();
    // An aperture of one pixel has that pixel as its mean, so soften returns it and sharpen finds
    // a difference of 0.
    ASSERT_TRUE(run(kFocusSoften, 0.0f));
    EXPECT_EQ(plane(), before);
    ASSERT_TRUE(run(kFocusSharpen, 0.0f, 1.0f, 1.0f));
    EXPECT_EQ(plane(), before);
    ASSERT_TRUE(run(kFocusHighpass, 0.0f));
    EXPECT_EQ(plane(), std::vector<uint32_t>(kSide * kSide, grey(128)));
}

struct SharpenCase {
    float highlight, shadow;
    int32_t centre, left; // lightness after, of the bright pixel and of its left neighbour
};

// The highlight factor applies where the pixel is above its mean and the shadow factor where it is
// below. Half of each gives 100 + 20 = 120 and 50 - 5 = 45. The floor matters in the third case:
// -760 / 256 is -2.97, and truncating it would leave the neighbour at 48 and not 47.
TEST_F(ApertureRunTest, SharpenBrightensAndDarkensByItsFactorsFlooringTheProduct)
{
    // 100 on 50 over the cross: the centre's mean (300 + 2) / 5 = 60, d = 40;
    // the neighbour's mean 60 too, d = -10. Shadow 0.3 is 76 / 256:
    // floor(-760 / 256) = -3.
    const SharpenCase cases[] = {
        {1.0f, 1.0f, 140, 40}, {0.5f, 0.5f, 120, 45}, {0.0f, 0.3f, 100, 47}, {1.0f, 0.0f, 140, 50}};
    for (const SharpenCase& c : cases) {
        // The run overwrites the picture, so each pair of factors needs a new fill.
        fill(document_, [](int32_t x, int32_t y) { return grey(x == 5 && y == 5 ? 100 : 50); });
        ASSERT_TRUE(run(kFocusSharpen, 1.0f, c.highlight, c.shadow));
        EXPECT_EQ(at(5, 5), grey(c.centre)) << c.highlight;
        EXPECT_EQ(at(4, 5), grey(c.left)) << c.shadow;
        EXPECT_EQ(at(4, 4), grey(50));
    }
}

// The mean over the aperture's rows read pixel by pixel, edges clamped.
std::vector<uint32_t> direct_soften(const std::vector<uint32_t>& in, int side, float radius, float angle,
                                    float thinness)
{
    std::vector<KernelRow> rows(size_t(2 * std::floor(radius) + 1));
    ApertureShape shape;
    EXPECT_TRUE(aperture_build_kernel(radius, angle, thinness, rows.data(), &shape));
    std::vector<uint32_t> out(in.size());
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            int32_t sum[3] = {};
            for (int k = 0; k < shape.rows; ++k)
                for (int i = 0; i < rows[size_t(k)].width; ++i) {
                    // Offsets outside the picture are clamped to the nearest edge pixel, which is
                    // therefore counted once for each offset that lands there.
                    const int sy = std::clamp(y + shape.dy_top + k, 0, side - 1);
                    const int sx = std::clamp(x + rows[size_t(k)].first + i, 0, side - 1);
                    const uint32_t p = in[size_t(sy * side + sx)];
                    for (int c = 0; c < 3; ++c)
                        sum[c] += int32_t((p >> (16 - 8 * c)) & 0xFF);
                }
            // The top byte comes from the pixel itself and takes no part in the mean.
            uint32_t pixel = in[size_t(y * side + x)] & 0xFF000000u;
            for (int c = 0; c < 3; ++c)
                pixel |= uint32_t((sum[c] + shape.n / 2) / shape.n) << (16 - 8 * c);
            out[size_t(y * side + x)] = pixel;
        }
    return out;
}

TEST_F(ApertureRunTest, SlidingSumsGiveTheDirectMeanOverTheAperture)
{
    // A fixed hash of the position gives neighbouring pixels unrelated values, the same on each
    // run, so a sum that adds or drops the wrong pixel shows up. The top byte is masked to 0.
    const auto noise = [](int32_t x, int32_t y) {
        const uint32_t h = uint32_t(x * 2654435761u) ^ uint32_t(y * 40503u + 17u);
        return (h * 2246822519u) & 0x00FFFFFFu;
    };
    struct Shape {
        int16_t kind;
        float radius, angle, thinness;
    };
    // Radius 7 spans 15 rows, more than the 12 of the picture, so apertures pass both edges at
    // once. The tilted blurs have rows whose ends move from one row to the next.
    for (const Shape s :
         {Shape{kFocusSoften, 2.5f, 0.0f, 1.0f}, Shape{kFocusSoften, 7.0f, 0.0f, 1.0f},
          Shape{kFocusMotionBlur, 6.0f, 0.7f, 0.3f}, Shape{kFocusMotionBlur, 5.0f, 2.9f, 0.05f}}) {
        fill(document_, noise);
        // Worked out before the run, which overwrites the picture that direct_soften reads.
        const std::vector<uint32_t> want = direct_soften(plane(), kSide, s.radius, s.angle, s.thinness);
        ASSERT_TRUE(run(s.kind, s.radius, s.angle, s.thinness));
        EXPECT_EQ(plane(), want) << s.radius << " " << s.angle;
    }
}

TEST_F(ApertureRunTest, WeightedSoftenOfClearPixelsIsTransparentBlackUnlessTheTopBytesAreKept)
{
    FloaterRecord* layer =
        add_layer(&document_->floaters, 0, 0, kSide, kSide, [](int32_t, int32_t) { return 0xFF336699u; });
    ASSERT_NE(layer, nullptr);
    layer->mask_in_use = 1;
    const OktRect all{0, 0, kSide, kSide};
    // Under direct masking a top byte of 0xFF means clear, so each pixel has weight 0. With no
    // weight to divide by, the result is black with the top byte 0xFF, and the old colour is gone.
    ASSERT_TRUE(focus_filter_run(kFocusSoften, layer, all, 2.0f, 1.0f, 1.0f, 0, 0));
    EXPECT_EQ(read_plane(&layer->color_plane, kSide, kSide),
              std::vector<uint32_t>(kSide * kSide, 0xFF000000u));
    // Weighted by the top byte itself (masking inverted), a clear layer is
    // its own colour at full weight.
    fill(layer, [](int32_t x, int32_t) { return x < 6 ? 0xFF000000u : 0xFFFFFFFFu; });
    layer->mask_inverted = 1;
    ASSERT_TRUE(focus_filter_run(kFocusSoften, layer, all, 1.0f, 1.0f, 1.0f, 0, 0));
    const std::vector<uint32_t> got = read_plane(&layer->color_plane, kSide, kSide);
    EXPECT_EQ(got[0], 0xFF000000u);
    // The divisor is five weights of 255 = 1275, and 637 is half of it for rounding. Pixel 5 is
    // the last black column, so one arm of its cross is white; for pixel 6 one arm is black.
    EXPECT_EQ(got[5], 0xFF333333u) << "one white of five: (255 x 255 + 637) / 1275 = 51";
    EXPECT_EQ(got[6], 0xFFCCCCCCu) << "four of five: (4 x 65025 + 637) / 1275 = 204";
}

TEST_F(ApertureRunTest, ACancelTakesBackTheRowsAndDropsTheStep)
{
    fill(document_, [](int32_t x, int32_t y) { return grey((x * 20 + y * 7) & 0xFF); });
    const std::vector<uint32_t> before = plane();
    // Escape is queued before the filter starts, so the run finds it while working.
    ASSERT_TRUE(OktHeadlessPostKey(kOktKeyEscape, 0x1B, 0, true));
    ASSERT_TRUE(OktHeadlessPostKey(kOktKeyEscape, 0x1B, 0, false));
    EXPECT_FALSE(run(kFocusSoften, 3.0f));
    EXPECT_EQ(plane(), before);
    // run() does not close the step after a failure, so an empty list shows that the filter itself
    // removed it.
    EXPECT_TRUE(list_is_empty(&document_->undo_list));
    // The filter clears the flag before returning; left set, it would cancel the next command too.
    EXPECT_EQ(user_cancelled, 0);
}

TEST_F(ApertureRunTest, ARadiusOfTwoHundredRunsOnARingOfItsOwnSize)
{
    fill(document_, [](int32_t x, int32_t) { return x < 6 ? grey(0) : grey(250); });
    ASSERT_TRUE(run(kFocusSoften, 200.0f));
    // Every pixel reaches far past both edges: each mean is nearly the same.
    const std::vector<uint32_t> got = plane();
    for (uint32_t p : got) {
        // Half the picture is 0 and half 250, so the mean lies near 125. The pixel farthest from
        // the boundary is 5.5 columns away, which shifts about 5.5 x 401 of some 125,700 pixels,
        // or 4 to 5 levels. The limits leave room for that.
        EXPECT_GE(p & 0xFF, 115u);
        EXPECT_LE(p & 0xFF, 135u);
    }
    EXPECT_TRUE(alert_log().empty());
}

TEST_F(ApertureRunTest, ADegenerateApertureFailsWithoutAMessage)
{
    fill(document_, [](int32_t, int32_t) { return grey(7); });
    // The last argument is the thinness, and NaN gives no aperture. The filter then fails before
    // changing a pixel, and without an alert.
    EXPECT_FALSE(run(kFocusMotionBlur, 5.0f, 0.0f, NAN));
    EXPECT_TRUE(alert_log().empty());
    EXPECT_EQ(plane(), std::vector<uint32_t>(kSide * kSide, grey(7)));
}

} // namespace
} // namespace aperture_filter_test
