// The view draw modes against a plain per-pixel walk: each window pixel takes
// the source pixel at the integer parts of its 16.16 coordinates, or is left
// alone outside the source. Run for every mode over the view's loop forms
// (unit, reduced, enlarged, rotated, quarter-turned, half-turned), with the
// source placed so that rows enter and leave it on every side, through the
// AVX2 kernels and through the portable ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "media/impasto_settings.h"
#include "raster/lighting.h"
#include "raster/pixel_colour.h"
#include "raster/row_blenders.h"
#include "raster/vector_switch.h"
#include "shell/view_kernels.h"
#include "tests/raster/pinned_noise.h"
#include "tests/shell/guarded_block.h"

namespace view_kernels_rows_test {
namespace {

constexpr int32_t kSourceStride = 48;
constexpr int32_t kSourceRows = 40;
constexpr int32_t kMaskRowBytes = 960;
const OktRect kSourceRect{2, 3, 28, 37}; // relative to the source origin
const OktPoint kSourceOrigin{50, 100};   // (v, h) in the picture
const OktRect kBandRect{10, 20, 90, 120};
const OktRect kWindow{12, 25, 85, 115};

struct StepCase {
    const char* name;
    ViewSteps steps;
};

// cos and sin of 0.5 radian in 16.16.
constexpr int32_t kCos = 57514, kSin = 31420;
const StepCase kStepCases[] = {
    {"unit", {0x10000, 0, 0, 0x10000}},
    {"reduced_to_a_third", {0x30000, 0, 0, 0x30000}},
    {"enlarged_three_times", {0x5555, 0, 0, 0x5555}},
    {"rotated", {kCos, kSin, -kSin, kCos}},
    {"quarter_turn", {0, 0x10000, -0x10000, 0}},
    {"three_quarter_turn", {0, -0x10000, 0x10000, 0}},
    {"half_turn", {-0x10000, 0, 0, -0x10000}},
    {"enlarged_and_flipped", {-0x6000, 0, 0, 0x7000}},
    // Window rows that repeat a source column rather than a row.
    {"enlarged_quarter_turn", {0, 0x5555, -0x5555, 0}},
    {"turned_and_enlarged", {kCos / 3, kSin / 3, -kSin / 3, kCos / 3}},
};

// The blenders and depth methods the colour modes call, replaced by plain
// per-pixel functions so the reference can apply them pixel by pixel.
uint32_t test_blend(uint32_t destination, uint32_t source)
{
    return (destination * 3u) ^ source;
}
void test_row_blender(uint32_t* destination, const uint32_t* source, int16_t count)
{
    for (int16_t i = 0; i < count; ++i)
        destination[i] = test_blend(destination[i], source[i]);
}
int32_t g_depth_scale_seen = 0;
uint32_t test_depth(uint32_t out, uint32_t depth, const uint32_t* colour)
{
    return out + depth * 5u + (colour ? *colour : 0x1234u);
}
void test_depth_method(uint32_t* out, const uint32_t* depths, const uint32_t* colours, int32_t scale,
                       int16_t count)
{
    g_depth_scale_seen = scale;
    for (int16_t i = 0; i < count; ++i)
        out[i] = test_depth(out[i], depths[i], colours ? colours + i : nullptr);
}

struct Fixture {
    std::vector<uint32_t> source, colours, band;
    std::vector<uint8_t> mask, layer_mask;
    std::vector<uint32_t> scratch = std::vector<uint32_t>(256), scratch2 = std::vector<uint32_t>(256);
    DisplayTables tables;

    explicit Fixture(uint32_t seed)
    {
        std::mt19937 random(seed);
        auto word = [&] { return uint32_t(random()); };
        source.resize(kSourceStride * kSourceRows);
        colours.resize(source.size());
        for (size_t i = 0; i < source.size(); ++i) {
            source[i] = word();
            colours[i] = word();
            // Some fully opaque and fully transparent pixels for the mask rule.
            if (i % 7 == 0)
                source[i] |= 0xFF000000;
            if (i % 11 == 0)
                source[i] &= 0x00FFFFFF;
        }
        mask.resize(kSourceStride * kSourceRows);
        for (auto& m : mask)
            m = uint8_t(word());
        for (size_t i = 0; i < mask.size(); i += 5)
            mask[i] = i % 2 ? 0 : 255;
        layer_mask.resize(kMaskRowBytes * kSourceRows);
        for (auto& m : layer_mask)
            m = uint8_t(word());
        const int32_t band_pixels = (kBandRect.bottom - kBandRect.top) * (kBandRect.right - kBandRect.left);
        band.resize(band_pixels);
        for (auto& p : band)
            p = word();
        for (int i = 0; i < 256; ++i) {
            tables.red[i] = uint8_t(word());
            tables.green[i] = uint8_t(word());
            tables.blue[i] = uint8_t(word());
            tables.alpha[i] = uint8_t(word());
        }
    }
};

// Few heights and two colours: neighbouring pixels repeat their height
// differences and colour, as flat areas of a painting do.
void make_flat_areas(Fixture& f)
{
    for (size_t i = 0; i < f.source.size(); ++i)
        f.source[i] = 0x080000 + uint32_t((i * 7 / 5) % 3) * 0x180;
    for (size_t i = 0; i < f.band.size(); ++i)
        f.band[i] = (i / 9) % 2 ? 0x808080 : 0x204060;
}

// The 16.16 picture position that puts the source centre at the window
// centre, moved by (shift_h, shift_v) window pixels.
FixedPoint start_for(const ViewSteps& s, int32_t shift_h, int32_t shift_v, int32_t fraction)
{
    const int32_t cx = (kWindow.right - kWindow.left) / 2 + shift_h;
    const int32_t cy = (kWindow.bottom - kWindow.top) / 2 + shift_v;
    const int32_t u = (kSourceOrigin.h + (kSourceRect.left + kSourceRect.right) / 2) * 65536 + fraction;
    const int32_t v = (kSourceOrigin.v + (kSourceRect.top + kSourceRect.bottom) / 2) * 65536 + fraction;
    return {u - cx * s.du_dx - cy * s.du_dy, v - cx * s.dv_dx - cy * s.dv_dy};
}

// What one pixel becomes by the mode's rule; `r`, `c` the source row and column.
uint32_t expected_pixel(ViewDrawMode mode, const Fixture& f, uint32_t band, int32_t r, int32_t c, int32_t x,
                        int32_t y, const ImpastoLight& light)
{
    const uint32_t p = f.source[r * kSourceStride + c];
    const uint32_t m = f.mask[r * kSourceStride + c];
    const DisplayTables& t = f.tables;
    auto translate = [&](uint32_t q) {
        return uint32_t(t.red[(q >> 16) & 0xFF]) << 16 | uint32_t(t.green[(q >> 8) & 0xFF]) << 8 |
               t.blue[q & 0xFF];
    };
    switch (mode) {
    case ViewDrawMode::kCopy:
        return p;
    case ViewDrawMode::kCheckerboard:
        return ((x >> 3) + (y >> 3)) % 2 ? 0xFFFFFF : 0xCCCCCC;
    case ViewDrawMode::kDisplayTables:
        return translate(p);
    case ViewDrawMode::kFloater: {
        const uint32_t tr = p >> 24;
        if (tr == 255)
            return test_blend(band, p);
        const uint32_t lm = f.layer_mask[r * kMaskRowBytes + c];
        return test_blend(band, (p & 0xFFFFFF) | (255 - ((lm * (255 - tr)) >> 8)) << 24);
    }
    case ViewDrawMode::kFloaterDisplayTables:
        return test_blend(band, translate(p) | (p & 0xFF000000));
    case ViewDrawMode::kMaskGrey:
        return m * 0x010101;
    case ViewDrawMode::kMaskGreyTable:
        return t.alpha[m] * 0x010101u;
    case ViewDrawMode::kMaskBlend:
        return test_blend(band, m * 0x01010101);
    case ViewDrawMode::kMaskBlendTable:
        return test_blend(band, t.alpha[m] * 0x010101u);
    case ViewDrawMode::kMaskOverlay:
        return m == 255 ? band : mix_colors_dithered(band, 0x3366CC, ((255 - m) * 0xC000 + 0x8000) >> 8);
    case ViewDrawMode::kMaskTint:
        return m == 0 ? band : mix_colors_dithered(band, 0x3366CC, (m * 0xC000 + 0x8000) >> 8);
    case ViewDrawMode::kHeightAdd: {
        uint32_t out = band;
        depth_method_add_row(&out, &p, nullptr, 0, 1);
        return out;
    }
    case ViewDrawMode::kHeightMethod:
        return test_depth(band, p, &f.colours[r * kSourceStride + c]);
    case ViewDrawMode::kImpastoLight: {
        const auto h = int32_t(p & 0xFFFFFF);
        const int32_t dx = int32_t(f.source[r * kSourceStride + c - 1] & 0xFFFFFF) - h;
        const int32_t dy = h - int32_t(f.source[(r - 1) * kSourceStride + c] & 0xFFFFFF);
        const float gx = float(dx) * light.gain, gy = float(dy) * light.gain;
        const double scale = 1.0 / std::sqrt(double(gx) * gx + double(gy) * gy + 1.0);
        const int16_t colour12[3] = {int16_t(((band >> 16) & 0xFF) * 16), int16_t(((band >> 8) & 0xFF) * 16),
                                     int16_t((band & 0xFF) * 16)};
        return light.lighting->ShadePixel(int16_t(gx * scale * 4096.0), int16_t(gy * scale * 4096.0),
                                          light.surface, colour12, nullptr);
    }
    }
    return band;
}

bool is_mask_mode(ViewDrawMode mode)
{
    return mode >= ViewDrawMode::kMaskGrey && mode <= ViewDrawMode::kMaskTint;
}

// Allows or forbids the AVX2 kernels while it lives.
class Avx2Choice {
  public:
    explicit Avx2Choice(bool allow) : before_(set_kernels_allow_avx2(allow)) {}
    ~Avx2Choice() { set_kernels_allow_avx2(before_); }
    Avx2Choice(const Avx2Choice&) = delete;
    Avx2Choice& operator=(const Avx2Choice&) = delete;

  private:
    bool before_;
};

using RowsParam = std::tuple<ViewDrawMode, StepCase>;

class ViewRowsTest : public testing::TestWithParam<RowsParam> {
  protected:
    void SetUp() override
    {
        saved_blender_ = g_row_blender;
        saved_depth_ = g_depth_method;
        g_row_blender = &test_row_blender;
        g_depth_method = &test_depth_method;
        lighting_.InitDefaults();
        lighting_.Prepare();
        light_.lighting = &lighting_;
        light_.surface = {1200, 3000, 0};
        light_.gain = impasto_gain(150, 0.01f);
    }
    void TearDown() override
    {
        g_row_blender = saved_blender_;
        g_depth_method = saved_depth_;
        lighting_.FreeLightMap();
    }

    LightingSettings lighting_;
    ImpastoLight light_;

  private:
    // The vector mixes with every noise value half a level: they round to
    // nearest, so the reference's mixes and the kernels' agree whatever
    // noise earlier mixes left.
    PinnedNoise noise_{kVectorPath};
    RowBlender saved_blender_;
    DepthMethodProc saved_depth_;
};

TEST_P(ViewRowsTest, MatchesPerPixelNearestWalk)
{
    const auto [mode, step_case] = GetParam();
    const ViewSteps& s = step_case.steps;
    // Mode 13 lights from the left and upper neighbours: its source leaves
    // out the first row and column, as the view passes it.
    OktRect source_rect = kSourceRect;
    const int32_t band_width = kBandRect.right - kBandRect.left;
    // The AVX2 kernels where the processor has them, then the portable ones.
    for (const bool avx2 : {true, false}) {
        const Avx2Choice choice(avx2);
        uint32_t seed = 1;
        for (int32_t shift_v : {-30, 0, 30}) {
            for (int32_t shift_h : {-40, 0, 40}) {
                Fixture f(seed++);
                if (mode == ViewDrawMode::kImpastoLight)
                    make_flat_areas(f);
                const int32_t fraction = int32_t(seed * 7919 % 65536);
                ViewRows rows;
                rows.mode = mode;
                rows.steps = s;
                rows.window = kWindow;
                rows.start = start_for(s, shift_h, shift_v, fraction);
                rows.source_origin = kSourceOrigin;
                rows.source_rect = source_rect;
                rows.band = f.band.data();
                rows.band_rect = kBandRect;
                rows.scratch = f.scratch.data();
                rows.scratch2 = f.scratch2.data();
                rows.tables = &f.tables;
                rows.light = &light_;
                rows.colour = 0x3366CC;
                rows.opacity = 0xC000;
                if (is_mask_mode(mode)) {
                    rows.source = f.mask.data();
                    rows.source_stride = kSourceStride;
                } else {
                    rows.source = f.source.data();
                    rows.source_stride = kSourceStride;
                }
                if (mode == ViewDrawMode::kFloater)
                    rows.mask_rows = f.layer_mask.data();
                if (mode == ViewDrawMode::kHeightMethod)
                    rows.colour_source = f.colours.data();

                std::vector<uint32_t> want = f.band;
                int32_t inside = 0;
                for (int32_t y = kWindow.top; y < kWindow.bottom; ++y) {
                    for (int32_t x = kWindow.left; x < kWindow.right; ++x) {
                        const int32_t dx = x - kWindow.left, dy = y - kWindow.top;
                        const int32_t u =
                            rows.start.x - kSourceOrigin.h * 65536 + dx * s.du_dx + dy * s.du_dy;
                        const int32_t v =
                            rows.start.y - kSourceOrigin.v * 65536 + dx * s.dv_dx + dy * s.dv_dy;
                        const int32_t c = u >> 16, r = v >> 16;
                        if (c < source_rect.left || c >= source_rect.right || r < source_rect.top ||
                            r >= source_rect.bottom)
                            continue;
                        ++inside;
                        uint32_t& pixel = want[(y - kBandRect.top) * band_width + x - kBandRect.left];
                        pixel = expected_pixel(mode, f, pixel, r, c, x, y, light_);
                    }
                }
                ASSERT_GT(inside, 0);
                g_depth_scale_seen = 0;
                if (is_mask_mode(mode))
                    draw_mask_rows(rows);
                else
                    draw_view_rows(rows);
                ASSERT_EQ(f.band, want) << "shift " << shift_h << ", " << shift_v << (avx2 ? ", AVX2" : "");
                if (mode == ViewDrawMode::kHeightMethod) {
                    EXPECT_EQ(g_depth_scale_seen, 0x78000);
                }
            }
        }
    }
}

const ViewDrawMode kAllModes[] = {
    ViewDrawMode::kCopy,
    ViewDrawMode::kCheckerboard,
    ViewDrawMode::kDisplayTables,
    ViewDrawMode::kFloater,
    ViewDrawMode::kFloaterDisplayTables,
    ViewDrawMode::kMaskGrey,
    ViewDrawMode::kMaskGreyTable,
    ViewDrawMode::kMaskBlend,
    ViewDrawMode::kMaskBlendTable,
    ViewDrawMode::kMaskOverlay,
    ViewDrawMode::kMaskTint,
    ViewDrawMode::kHeightAdd,
    ViewDrawMode::kHeightMethod,
    ViewDrawMode::kImpastoLight,
};

std::string rows_case_name(const testing::TestParamInfo<RowsParam>& info)
{
    return "mode" + std::to_string(int(std::get<0>(info.param))) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(AllModes, ViewRowsTest,
                         testing::Combine(testing::ValuesIn(kAllModes), testing::ValuesIn(kStepCases)),
                         rows_case_name);

// With a blend that makes each pixel from its two pixels alone, an enlarged
// view blends a band row that held what the row above held, from the same
// source pixels, into what the row above became. Against the same walk with
// every row blended (no second scratch row): band rows repeated in runs of
// one to four, some with one pixel changed, windows 1 to 17 pixels wide.
TEST_F(ViewRowsTest, RepeatedRowsBlendAsEveryRowBlended)
{
    g_row_blender = &blend_row_normal;
    g_row_blender_opacity = 0xB333;
    ASSERT_TRUE(row_blender_is_pointwise());
    const int32_t band_width = kBandRect.right - kBandRect.left;
    uint32_t seed = 1;
    for (const StepCase& step_case : kStepCases) {
        for (const ViewDrawMode mode : {ViewDrawMode::kFloater, ViewDrawMode::kFloaterDisplayTables}) {
            for (int32_t width = 1; width <= 17; ++width) {
                Fixture f(seed++);
                for (int32_t y = 1; y < kBandRect.bottom - kBandRect.top; ++y) {
                    uint32_t* row = f.band.data() + y * band_width;
                    if (y % (1 + y / 20) != 0)
                        std::copy_n(row - band_width, band_width, row);
                    if (y % 7 == 3)
                        row[(y * 13) % band_width] ^= 0x010101;
                }
                ViewRows rows;
                rows.mode = mode;
                rows.steps = step_case.steps;
                rows.window = {kWindow.top, int16_t(kWindow.left + seed % 5), kWindow.bottom,
                               int16_t(kWindow.left + seed % 5 + width)};
                rows.start =
                    start_for(step_case.steps, int32_t(seed % 9) - 4, 0, int32_t(seed * 7919 % 65536));
                rows.source = f.source.data();
                rows.source_origin = kSourceOrigin;
                rows.source_stride = kSourceStride;
                rows.source_rect = kSourceRect;
                rows.band_rect = kBandRect;
                rows.scratch = f.scratch.data();
                rows.tables = &f.tables;
                if (mode == ViewDrawMode::kFloater)
                    rows.mask_rows = f.layer_mask.data();
                std::vector<uint32_t> every_row = f.band;
                rows.band = every_row.data();
                draw_view_rows(rows);
                rows.band = f.band.data();
                rows.scratch2 = f.scratch2.data();
                draw_view_rows(rows);
                ASSERT_EQ(f.band, every_row)
                    << step_case.name << ", mode " << int(mode) << ", width " << width;
            }
        }
    }
}

// A window rectangle reaching past the band draws the band's part only, from
// the source pixels that part maps to.
TEST(ViewRowsBand, WindowBeyondTheBandIsCutToIt)
{
    std::vector<uint32_t> source(64 * 64);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = uint32_t(i);
    // A 6 x 8 band with guard words on both sides.
    std::vector<uint32_t> memory(16 + 6 * 8 + 16, 0xA5A5A5A5);
    ViewRows rows;
    rows.mode = ViewDrawMode::kCopy;
    rows.band = memory.data() + 16;
    rows.band_rect = {20, 30, 26, 38};
    rows.window = {15, 25, 40, 50};
    rows.start = {5 << 16, 7 << 16}; // window (25, 15) shows source (5, 7)
    rows.source = source.data();
    rows.source_stride = 64;
    rows.source_rect = {0, 0, 64, 64};
    draw_view_rows(rows);
    for (int32_t i = 0; i < 16; ++i) {
        EXPECT_EQ(memory[size_t(i)], 0xA5A5A5A5u);
        EXPECT_EQ(memory[memory.size() - 1 - size_t(i)], 0xA5A5A5A5u);
    }
    // Band (x 30, y 20) is window offset (5, 5): source column 10, row 12.
    EXPECT_EQ(rows.band[0], uint32_t(12 * 64 + 10));
    EXPECT_EQ(rows.band[6 * 8 - 1], uint32_t(17 * 64 + 17));
}

// A walk reads its source ahead of drawing (a turned view the source box of
// its window rectangle): with the source's last pixel and its layer mask's
// last byte at the ends of their memory, no read reaches past them, at every
// turn, and the band shows the nearest pixels.
TEST(ViewRowsBand, ReadsNothingPastTheSourceAtAnyTurn)
{
    // 40 columns: the mask's last byte ends a word, so its rows start on one.
    constexpr int32_t kColumns = 40, kRows = 29;
    view_test::GuardedBlock pixels_block(size_t(kColumns) * kRows * 4);
    auto* source = reinterpret_cast<uint32_t*>(pixels_block.last(size_t(kColumns) * kRows * 4));
    // Mask rows 960 bytes apart; the last row holds only the source's columns.
    const size_t mask_bytes = size_t(kMaskRowBytes) * (kRows - 1) + kColumns;
    view_test::GuardedBlock mask_block(mask_bytes);
    uint8_t* mask = mask_block.last(mask_bytes);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(mask, nullptr);
    for (int32_t i = 0; i < kColumns * kRows; ++i)
        source[i] = uint32_t(i) | 0xFF000000; // opaque: the mask leaves them as they are
    for (size_t i = 0; i < mask_bytes; ++i)
        mask[i] = uint8_t(i);
    const RowBlender saved = g_row_blender;
    g_row_blender = &test_row_blender;
    for (const int32_t degrees : {0, 10, 30, 45, 90, 135, 180, 200, 270, 330}) {
        const double radians = degrees * M_PI / 180.0;
        const auto c = int32_t(std::lround(std::cos(radians) * 0x8000)); // 200%
        const auto s = int32_t(std::lround(std::sin(radians) * 0x8000));
        for (const ViewDrawMode mode : {ViewDrawMode::kCopy, ViewDrawMode::kFloater}) {
            std::vector<uint32_t> band(100 * 120, 0x5A5A5A5A);
            ViewRows rows;
            rows.mode = mode;
            rows.steps = {c, s, -s, c};
            rows.band = band.data();
            rows.band_rect = {0, 0, 100, 120};
            rows.window = rows.band_rect;
            // The source centre at the window centre.
            rows.start = {(kColumns << 15) - 60 * c + 50 * s, (kRows << 15) - 60 * s - 50 * c};
            rows.source = source;
            rows.source_stride = kColumns;
            rows.source_rect = {0, 0, kRows, kColumns};
            std::vector<uint32_t> scratch(256);
            rows.scratch = scratch.data();
            if (mode == ViewDrawMode::kFloater)
                rows.mask_rows = mask;
            draw_view_rows(rows);
            // The window centre shows the source's centre pixel.
            const uint32_t centre = source[(kRows / 2) * kColumns + kColumns / 2];
            const uint32_t want = mode == ViewDrawMode::kCopy ? centre : test_blend(0x5A5A5A5A, centre);
            EXPECT_EQ(band[50 * 120 + 60], want) << degrees << " degrees, mode " << int(mode);
        }
    }
    g_row_blender = saved;
}

} // namespace
} // namespace view_kernels_rows_test
