// Spot Color: the L*a*b* conversion and its toe, the weighted distance and
// the hue wrap, the level, the layer names by colour class, the note, the
// token's ranges, the engine over a canvas, the new layer with its undo step
// and token, and the "spot_color" text form.
#include "color/spot_color.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/okt_events.h"
#include "platform/okt_headless.h"
#include "platform/okt_input.h"
#include "raster/level_masks.h"
#include "raster/picture.h"
#include "raster/pixel_colour.h"
#include "raster/tile_rows.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "shell/front_document.h"
#include "tests/raster/undo/undo_fixture.h"
#include "tests/script/recorder_fixture.h"
#include "toolkit/circular_list.h"
#include "toolkit/user_abort.h"

namespace {

constexpr uint32_t kRed = 0x00FF0000;
constexpr uint32_t kBlue = 0x000000FF;
constexpr uint32_t kGreen = 0x0000FF00;

// ---- colour conversion and distance ----

TEST(SpotColorLab, WhiteBlackAndTheLinearToe)
{
    const SpotLab white = spot_color_rgb_to_lab(0x00FFFFFF);
    EXPECT_NEAR(white.l, 100.0f, 1e-4f);
    EXPECT_NEAR(white.a, 0.0f, 0.1f);
    EXPECT_NEAR(white.b, 0.0f, 0.1f);
    const SpotLab black = spot_color_rgb_to_lab(0);
    EXPECT_EQ(black.l, 0.0f);
    EXPECT_NEAR(black.a, 0.0f, 1e-4f);
    EXPECT_NEAR(black.b, 0.0f, 1e-4f);
    // Y at most 0.008856: L* = 903.3 Y; (2, 2, 2) has Y = 2 / 255 = 0.00784.
    for (uint32_t v : {1u, 2u}) {
        const float y = float(v) / 255.0f;
        EXPECT_NEAR(spot_color_rgb_to_lab(v * 0x010101u).l, 903.3f * y, 1e-4f) << v;
    }
    // (3, 3, 3) lies above the toe: 116 cbrt(Y) - 16.
    EXPECT_NEAR(spot_color_rgb_to_lab(0x030303).l, 116.0f * std::cbrt(3.0f / 255.0f) - 16.0f, 1e-4f);
    // No linearisation: mid grey is L* = 116 cbrt(128 / 255) - 16, not 53.6.
    EXPECT_NEAR(spot_color_rgb_to_lab(0x808080).l, 116.0f * std::cbrt(128.0f / 255.0f) - 16.0f, 1e-3f);
    // Pure red: a* positive, b* positive; pure blue: b* negative.
    const SpotLab red = spot_color_rgb_to_lab(kRed);
    EXPECT_GT(red.a, 50.0f);
    EXPECT_GT(red.b, 30.0f);
    EXPECT_LT(spot_color_rgb_to_lab(kBlue).b, -50.0f);
}

TEST(SpotColorLab, HueIsAFractionOfATurnAndChromaTheLength)
{
    EXPECT_NEAR(spot_color_lab_hue(SpotLab{50, 10, 0}), 0.0f, 1e-6f);
    EXPECT_NEAR(spot_color_lab_hue(SpotLab{50, 0, 10}), 0.25f, 1e-6f);
    EXPECT_NEAR(spot_color_lab_hue(SpotLab{50, -10, 0}), 0.5f, 1e-6f);
    // Negative angles get a turn added.
    EXPECT_NEAR(spot_color_lab_hue(SpotLab{50, 0, -10}), 0.75f, 1e-6f);
    EXPECT_NEAR(spot_color_lab_chroma(SpotLab{50, 3, -4}), 5.0f, 1e-6f);
}

SpotColorParams weighted(float dist, float hue, float sat, float lum, uint32_t color1)
{
    SpotColorParams p;
    p.dist_weighting = dist;
    p.hue_weighting = hue;
    p.sat_weighting = sat;
    p.lum_weighting = lum;
    p.color1 = color1;
    return p;
}

TEST(SpotColorDistance, EachTermAsWeighted)
{
    const SpotLab white = spot_color_rgb_to_lab(0xFFFFFF), black = spot_color_rgb_to_lab(0);
    const SpotLab red = spot_color_rgb_to_lab(kRed), green = spot_color_rgb_to_lab(kGreen);
    const float dl = white.l - black.l, da = white.a - black.a, db = white.b - black.b;
    const float euclid = std::sqrt(dl * dl + da * da + db * db);
    struct Case {
        const char* what;
        SpotColorParams params;
        uint32_t pixel;
        float want;
    };
    const Case cases[] = {
        {"the colour itself", weighted(1, 1, 1, 1, kRed), kRed, 0.0f},
        {"distance", weighted(1, 0, 0, 0, 0), 0xFFFFFF, euclid * 0.01f},
        {"half distance", weighted(0.5f, 0, 0, 0, 0), 0xFFFFFF, euclid * 0.005f},
        {"lightness only", weighted(0, 0, 0, 1, 0), 0xFFFFFF, 1.0f},
        {"chroma only", weighted(0, 0, 1, 0, kGreen), kRed,
         std::fabs(spot_color_lab_chroma(red) - spot_color_lab_chroma(green)) * 0.01f},
        {"hue only, no 0.01", weighted(0, 1, 0, 0, kGreen), kRed,
         [&] {
             float d = spot_color_lab_hue(red) - spot_color_lab_hue(green);
             d = d > 0.5f ? d - 1.0f : d < -0.5f ? d + 1.0f : d;
             return std::fabs(d);
         }()},
        {"all weightings zero", weighted(0, 0, 0, 0, 0), 0xFFFFFF, 0.0f},
    };
    for (const Case& c : cases) {
        spot_color_params() = c.params;
        EXPECT_NEAR(spot_color_pixel_distance(c.pixel), c.want, 1e-5f) << c.what;
        EXPECT_NEAR(spot_color_distance(spot_color_reference(c.params), c.pixel), c.want, 1e-5f) << c.what;
    }
    spot_color_params() = SpotColorParams{};
}

// Hue differences wrap into 0..0.5: 0.95 and 0.05 of a turn differ by 0.1.
TEST(SpotColorDistance, HueDifferencesWrap)
{
    const uint32_t pixel = 0x2080C0;
    const float h = spot_color_lab_hue(spot_color_rgb_to_lab(pixel));
    SpotColorReference reference = spot_color_reference(weighted(0, 1, 0, 0, pixel));
    const struct {
        float offset, want;
    } cases[] = {{0.9f, 0.1f}, {-0.9f, 0.1f}, {0.1f, 0.1f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {0.7f, 0.3f}};
    for (const auto& c : cases) {
        reference.hue = h + c.offset;
        reference.hue -= std::floor(reference.hue);
        EXPECT_NEAR(spot_color_distance(reference, pixel), c.want, 1e-5f) << c.offset;
    }
}

TEST(SpotColorDistance, ARowBecomesTheFloatsOfItsPixels)
{
    const SpotColorReference reference = spot_color_reference(weighted(1, 0.5f, 0.25f, 0.125f, kRed));
    std::vector<uint32_t> row = {kRed, kRed, 0xFF00FF00, kGreen, 0x12345678, kRed};
    const std::vector<uint32_t> pixels = row;
    spot_color_distance_row(reference, row.data(), int32_t(row.size()));
    for (size_t i = 0; i < row.size(); ++i) {
        float got = 0;
        std::memcpy(&got, &row[i], sizeof got);
        // The top byte is no part of the colour.
        EXPECT_EQ(got, spot_color_distance(reference, pixels[i] & 0xFFFFFF)) << i;
    }
}

TEST(SpotColorLevel, TheWeightingsTimesTheThreshold)
{
    EXPECT_NEAR(spot_color_level(SpotColorParams{}), 0.28f, 1e-7f);
    SpotColorParams p = weighted(0.5f, 0.25f, 1.0f, 0.25f, 0);
    p.threshold = 2.0f;
    EXPECT_NEAR(spot_color_level(p), 4.0f, 1e-6f);
    EXPECT_EQ(spot_color_level(weighted(0, 0, 0, 0, 0)), 0.0f);
}

TEST(SpotColorParams, TheInitialValues)
{
    const SpotColorParams p;
    EXPECT_EQ(p.edge, 1.0f);
    EXPECT_EQ(p.threshold, 0.28f);
    EXPECT_EQ(p.dist_weighting, 1.0f);
    EXPECT_EQ(p.hue_weighting + p.sat_weighting + p.lum_weighting, 0.0f);
}

// ---- names, note, token values ----

TEST(SpotColorNames, ByLightnessThenSaturationThenHue)
{
    struct Case {
        uint32_t hls; // hue, saturation, lightness
        int16_t want;
    };
    const auto hls = [](uint32_t h, uint32_t s, uint32_t l) { return h << 24 | s << 16 | l << 8; };
    const Case cases[] = {
        {hls(100, 255, 240), kSpotNameWhite}, {hls(0, 0, 240), kSpotNameWhite},
        {hls(170, 255, 20), kSpotNameBlack},  {hls(100, 40, 100), kSpotNameGrey},
        {hls(10, 200, 128), kSpotNameBlue},   {hls(40, 200, 128), kSpotNameViolet},
        {hls(85, 200, 128), kSpotNameRed},    {hls(128, 200, 128), kSpotNameYellow},
        {hls(170, 200, 128), kSpotNameGreen}, {hls(213, 200, 128), kSpotNameCyan},
        {hls(245, 200, 128), kSpotNameBlue},
    };
    for (const Case& c : cases) {
        const uint32_t rgb = hls_to_rgb(c.hls);
        // The class comes from the colour's own HLS, which rounding may move
        // a step from what made it: the cases lie clear of the borders.
        EXPECT_EQ(spot_color_name_string(rgb), c.want) << std::hex << c.hls;
    }
    EXPECT_EQ(spot_color_name_string(0xFFFFFF), kSpotNameWhite);
    EXPECT_EQ(spot_color_name_string(0), kSpotNameBlack);
    EXPECT_EQ(spot_color_name_string(0x808080), kSpotNameGrey);
    EXPECT_EQ(spot_color_name_string(kRed), kSpotNameRed);
    EXPECT_EQ(spot_color_name_string(kGreen), kSpotNameGreen);
    EXPECT_EQ(spot_color_name_string(kBlue), kSpotNameBlue);
}

TEST(SpotColorNote, TheTextFormAsACountedStringCutTo255)
{
    SpotColorParams p;
    p.color1 = 0x102030;
    p.color2 = 0xFF0080;
    uint8_t note[256];
    spot_color_note(p, note);
    const std::string want =
        "spot_color edge  1.00000 threshold  0.28000 dist_weighting  1.00000 hue_weighting  "
        "0.00000 sat_weighting  0.00000 lum_weighting  0.00000 red1 16 green1 32 blue1 48 "
        "red2 255 green2 0 blue2 128\n";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(note + 1), note[0]), want);
    // Reals far outside the ranges print wide: the note stops at 255.
    p.edge = 1e30f;
    p.threshold = -1e30f;
    p.dist_weighting = 1e30f;
    spot_color_note(p, note);
    EXPECT_EQ(note[0], 255);
    char whole[512];
    const int n = spot_color_text_form(p, whole, sizeof whole);
    ASSERT_GT(n, 255);
    EXPECT_EQ(std::memcmp(note + 1, whole, 255), 0);
}

TEST(SpotColorParams, TokenValuesAreClampedAndNoNumberIsRefused)
{
    SpotColorParams out;
    out.edge = 42.0f;
    const float wide[6] = {150.0f, -1.0f, 2.0f, 0.5f, -0.5f, 7.0f};
    ASSERT_TRUE(spot_color_params_from_token(wide, 0xAB123456, 0xFF00FF00, &out));
    EXPECT_EQ(out.edge, 100.0f);
    EXPECT_EQ(out.threshold, 0.0f);
    EXPECT_EQ(out.dist_weighting, 1.0f);
    EXPECT_EQ(out.hue_weighting, 0.5f);
    EXPECT_EQ(out.sat_weighting, 0.0f);
    EXPECT_EQ(out.lum_weighting, 1.0f);
    EXPECT_EQ(out.color1, 0x123456u);
    EXPECT_EQ(out.color2, 0x00FF00u);
    for (int i = 0; i < 6; ++i) {
        float bad[6] = {1, 0.28f, 1, 0, 0, 0};
        bad[i] = i % 2 ? std::numeric_limits<float>::infinity() : std::nanf("");
        SpotColorParams kept;
        kept.edge = 9.0f;
        EXPECT_FALSE(spot_color_params_from_token(bad, 0, 0, &kept)) << i;
        EXPECT_EQ(kept.edge, 9.0f) << i;
    }
}

// ---- the engine and the layer ----

class SpotColorTest : public UndoTest {
  protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        saved_ = spot_color_params();
        // Red on the left, blue from column 300 on.
        std::vector<uint32_t> row(kWidth);
        for (int x = 0; x < kWidth; ++x)
            row[size_t(x)] = 0xFF000000u | (x < kSplit ? kRed : kBlue);
        for (int16_t y = 0; y < kHeight; ++y)
            ASSERT_TRUE(tile_grid_put_row(&document_->color_plane, y, 0, kWidth, row.data()));
    }
    void TearDown() override
    {
        spot_color_params() = saved_;
        // What the platform layer still holds of a case's keys (the
        // cancelled run's Escape) would reach the next case's dialog.
        OktHeadlessResetEvents();
        while (!list_is_empty(&document_->undo_list))
            undo_record_free(document_->undo_list.next);
        while (!list_is_empty(&document_->redo_list))
            redo_record_free(document_->redo_list.next);
        UndoTest::TearDown();
    }
    // Row y of a layer, columns [x0, x1) in picture coordinates.
    static std::vector<uint32_t> layer_row(FloaterRecord* layer, int16_t y, int16_t x0, int16_t x1)
    {
        std::vector<uint32_t> out(size_t(x1 - x0));
        EXPECT_TRUE(tile_grid_get_row(&layer->color_plane, int16_t(y - layer->v), int16_t(x0 - layer->h),
                                      int16_t(x1 - x0), out.data()));
        return out;
    }
    int layer_count() { return list_count(&document_->floaters); }
    FloaterRecord* top_layer() { return static_cast<FloaterRecord*>(document_->floaters.previous); }

    static constexpr int16_t kSplit = 300;
    SpotColorParams saved_;
};

TEST_F(SpotColorTest, ZeroWeightingsGiveOpaqueColourTwoOverTheWholeArea)
{
    SpotColorParams& p = spot_color_params();
    p = weighted(0, 0, 0, 0, kRed);
    p.color2 = 0x00336699;
    const OktRect area{10, 20, 60, 90};
    FloaterRecord* layer = layer_new_for_rect(document_, area, 0xFF000000u | p.color2);
    ASSERT_NE(layer, nullptr);
    layer->h = int16_t(area.left - layer->content_h);
    layer->v = int16_t(area.top - layer->content_v);
    ASSERT_TRUE(spot_color_render(document_, layer, area, 0, 0));
    for (int16_t y = area.top; y < area.bottom; ++y)
        for (uint32_t pixel : layer_row(layer, y, area.left, area.right))
            ASSERT_EQ(pixel, 0x00336699u) << y;
    // Outside the area the layer keeps its transparent fill.
    EXPECT_EQ(layer_row(layer, area.top, int16_t(area.right), int16_t(area.right + 1))[0], 0xFF336699u);
    picture_release(layer);
}

// dist 1 and threshold 0.28: red is within the level, blue far beyond it;
// the border is one anti-aliased column.
TEST_F(SpotColorTest, TheCloseColourBecomesOpaqueAndTheFarOneTransparent)
{
    SpotColorParams& p = spot_color_params();
    p = SpotColorParams{};
    p.color1 = kRed;
    p.color2 = kGreen;
    p.edge = 0.0f;
    const OktRect area{0, 0, kHeight, kWidth};
    FloaterRecord* layer = layer_new_for_rect(document_, area, 0xFF000000u | kGreen);
    ASSERT_NE(layer, nullptr);
    layer->h = int16_t(-layer->content_h);
    layer->v = int16_t(-layer->content_v);
    ASSERT_TRUE(spot_color_render(document_, layer, area, 0, 0));
    const std::vector<uint32_t> row = layer_row(layer, 5, 0, kWidth);
    EXPECT_EQ(row[0], kGreen);
    EXPECT_EQ(row[kSplit - 2], kGreen);
    // The last red cell: its right corners are blue, beyond the level by
    // d - 0.28, the left ones within it by 0.28.
    const float above = spot_color_distance(spot_color_reference(p), kBlue) - 0.28f;
    const float share = level_share(-0.28f, above, -0.28f, above);
    EXPECT_GT(share, 0.0f);
    EXPECT_LT(share, 1.0f);
    EXPECT_EQ(row[kSplit - 1], (uint32_t(share * 255.0f + 0.5f) << 24) | kGreen);
    EXPECT_EQ(row[kSplit], 0xFF000000u | kGreen);
    EXPECT_EQ(row[kWidth - 1], 0xFF000000u | kGreen);
    picture_release(layer);
}

TEST(SpotColorPreview, PixelsMoveTowardColourTwoByTheirCoverage)
{
    const uint32_t result[] = {0xFF000000, 0x00000000, 0x80000000, 0xFE000000};
    uint32_t source[] = {0x12345678, 0x7F000000, 0x11AA00FF, 0x00FFFFFF};
    spot_color_preview_mix_row(result, source, 4, 0x000000FF);
    EXPECT_EQ(source[0], 0x12345678u); // 255: untouched
    // 0: by 255/256, so 0 -> 255 x 255 / 256 = 254 for blue.
    EXPECT_EQ(source[1], 0x7F0000FEu);
    // 128: by 127/256: red 170 - 170 x 127 / 256 = 86, blue stays, the top byte too.
    EXPECT_EQ(source[2], 0x115600FFu);
    // 254: by 1/256: red and green 255 - 255/256 = 255 - 0 (truncated).
    EXPECT_EQ(source[3], 0x00FFFFFFu);
}

// The replay: one object step holding a new top layer named by colour 2,
// its note, token 306; undo takes the layer away, and a second replay of
// the same token gives the same pixels.
TEST_F(SpotColorTest, AReplayMakesOneNamedLayerInOneStepWithItsTokenAndNote)
{
    SpotColorParams& p = spot_color_params();
    p = SpotColorParams{};
    p.color1 = kBlue;
    p.color2 = kRed;
    ASSERT_EQ(layer_count(), 0);
    spot_color_dialog(1);
    ASSERT_EQ(layer_count(), 1);
    FloaterRecord* layer = top_layer();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(layer->name + 1), layer->name[0]), "Red Spot 1");
    ASSERT_NE(layer->link_text, nullptr);
    uint8_t note[256];
    spot_color_note(p, note);
    EXPECT_EQ(std::memcmp(layer->link_text, note, size_t(note[0]) + 1), 0);
    ASSERT_EQ(list_count(&document_->undo_list), 1);
    EXPECT_EQ(undo_record_of(document_->undo_list.next)->label, kSpotColorUndoLabel);
    EXPECT_EQ(recorded_tokens(), std::vector<int16_t>{kSpotColorToken});
    const std::vector<uint32_t> first = layer_row(layer, 7, 0, kWidth);
    EXPECT_EQ(first[kSplit + 2], kRed);       // blue found: opaque red
    EXPECT_EQ(first[10], 0xFF000000u | kRed); // red is far from blue

    spot_color_dialog(1);
    ASSERT_EQ(layer_count(), 2);
    FloaterRecord* second = top_layer();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(second->name + 1), second->name[0]), "Red Spot 2");
    for (int16_t y : {int16_t(0), int16_t(7), int16_t(kHeight - 1)})
        EXPECT_EQ(layer_row(second, y, 0, kWidth), layer_row(layer, y, 0, kWidth)) << y;

    ASSERT_TRUE(undo_perform(0));
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(layer_count(), 0);
}

// With the selection to blend through, the layer takes the result where
// the canvas mask selects (0) and keeps its transparent fill where it does
// not (255); all four bytes are mixed, the transparency among them.
TEST_F(SpotColorTest, TheBlendKeepsTheLayerTransparentOutsideTheSelection)
{
    std::vector<uint32_t> row(kWidth);
    for (int16_t y = 0; y < kHeight; ++y) {
        ASSERT_TRUE(tile_grid_get_row(&document_->color_plane, y, 0, kWidth, row.data()));
        for (uint32_t& p : row)
            p = (p & 0xFFFFFF) | (y < 100 ? 0u : 0xFF000000u);
        ASSERT_TRUE(tile_grid_put_row(&document_->color_plane, y, 0, kWidth, row.data()));
    }
    document_->has_selection = 1;
    SpotColorParams& p = spot_color_params();
    p = weighted(0, 0, 0, 0, kRed);
    p.color2 = kGreen;
    const OktRect area{0, 0, kHeight, kWidth};
    FloaterRecord* layer = layer_new_for_rect(document_, area, 0xFF000000u | kGreen);
    ASSERT_NE(layer, nullptr);
    layer->h = int16_t(-layer->content_h);
    layer->v = int16_t(-layer->content_v);
    ASSERT_TRUE(spot_color_render(document_, layer, area, 1, 0));
    for (int16_t y : {int16_t(0), int16_t(99)})
        for (uint32_t pixel : layer_row(layer, y, 0, kWidth))
            ASSERT_EQ(pixel, kGreen) << y;
    // The row blender mixes by 255 / 256: the unselected transparency
    // comes back as 254 or 255, never as the result's 0.
    for (int16_t y : {int16_t(100), int16_t(kHeight - 1)})
        for (uint32_t pixel : layer_row(layer, y, 0, kWidth)) {
            ASSERT_GE(pixel >> 24, 0xFEu) << y;
            ASSERT_EQ(pixel & 0xFFFFFF, kGreen) << y;
        }
    document_->has_selection = 0;
    picture_release(layer);
}

// Escape during the run: the layer goes at once, and nothing is kept in
// the history or the recording.
TEST_F(SpotColorTest, ACancelledRunLeavesNoLayerNoStepAndNoToken)
{
    spot_color_params() = SpotColorParams{};
    OktHeadlessPostKey(kOktKeyEscape, 0x1B, 0, true);
    spot_color_dialog(1);
    user_cancelled = 0;
    OktFlushEvents(0xFFFF, 0);
    EXPECT_EQ(layer_count(), 0);
    EXPECT_TRUE(list_is_empty(&document_->undo_list));
    EXPECT_TRUE(recorded_tokens().empty());
    // Without the cancel the same run makes its layer.
    spot_color_dialog(1);
    EXPECT_EQ(layer_count(), 1);
    EXPECT_EQ(recorded_tokens(), std::vector<int16_t>{kSpotColorToken});
}

TEST_F(SpotColorTest, NoFrontDocumentDoesNothing)
{
    g_front_document = nullptr;
    spot_color_dialog(1);
    g_front_document = document_;
    EXPECT_EQ(layer_count(), 0);
    EXPECT_TRUE(list_is_empty(&document_->undo_list));
    EXPECT_TRUE(recorded_tokens().empty());
}

// ---- the script command ----

using recorder_test::hex;
using recorder_test::TextCase;

class SpotColorTokenText : public recorder_test::RecorderTest,
                           public testing::WithParamInterface<TextCase> {};

TEST_P(SpotColorTokenText, ParsesToTheBytesAndPrintsBack)
{
    expect_text_round_trip(GetParam());
}

// 40 bytes: the header, six big-endian floats, colour 1, colour 2.
INSTANTIATE_TEST_SUITE_P(
    Lines, SpotColorTokenText,
    testing::Values(
        TextCase{"Initial",
                 "spot_color edge 1 threshold 0.28 dist_weighting 1 hue_weighting 0 sat_weighting 0 "
                 "lum_weighting 0 red1 255 green1 0 blue1 0 red2 0 green2 0 blue2 255",
                 "0132 0000 00000028 3F800000 3E8F5C29 3F800000 00000000 00000000 00000000 00FF0000 000000FF",
                 "spot_color edge  1.00000 threshold  0.28000 dist_weighting  1.00000 hue_weighting  0.00000 "
                 "sat_weighting  0.00000 lum_weighting  0.00000 red1 255 green1 0 blue1 0 red2 0 green2 0 "
                 "blue2 255\n"},
        // The text form holds every value to its range.
        TextCase{
            "Held",
            "spot_color edge 150 threshold -1 dist_weighting 2 hue_weighting 0.5 sat_weighting 0.25 "
            "lum_weighting 0.125 red1 300 green1 -5 blue1 7 red2 1 green2 2 blue2 3",
            "0132 0000 00000028 42C80000 00000000 3F800000 3F000000 3E800000 3E000000 00FF0007 00010203",
            "spot_color edge 100.00000 threshold  0.00000 dist_weighting  1.00000 hue_weighting  0.50000 "
            "sat_weighting  0.25000 lum_weighting  0.12500 red1 255 green1 0 blue1 7 red2 1 green2 2 "
            "blue2 3\n"}),
    recorder_test::text_case_name);

TEST_F(SpotColorTokenText, BadLinesWriteNothingAndDamagedTokensAreRefused)
{
    for (const char* line :
         {"spot_color", "spot_color edge 1 threshold 0.28",
          "spot_color edge 1 threshold 0.28 dist_weighting 1 hue_weighting 0 sat_weighting 0 lum_weighting 0 "
          "red1 1 green1 2 blue1 3 red2 4 green2 5",
          "spot_color edge 1 threshold 0.28 dist_weighting 1 hue_weighting 0 sat_weighting 0 lum_weighting 0 "
          "red1 1 green1 2 blue1 3 red2 4 green2 5 blue2 6 more"})
        EXPECT_TRUE(parse_line(line).empty()) << line;
    for (const char* stored :
         {"0132 0000 00000008",
          "0132 0000 00000024 3F800000 3E8F5C29 3F800000 00000000 00000000 00000000 00FF0000",
          "0132 0000 0000002C 3F800000 3E8F5C29 3F800000 00000000 00000000 00000000 00FF0000 000000FF "
          "00000000"})
        EXPECT_EQ(print_tokens(hex(stored)), "") << stored;
}

// A played real that is no number is refused, and the parameters stay.
TEST_F(SpotColorTokenText, APlayedRealThatIsNoNumberIsRefused)
{
    const SpotColorParams saved = spot_color_params();
    spot_color_params().edge = 3.0f;
    EXPECT_EQ(run(kScriptOpExecute, hex("0132 0000 00000028 3F800000 7FC00000 3F800000 00000000 00000000 "
                                        "00000000 00FF0000 000000FF")),
              0);
    EXPECT_EQ(spot_color_params().edge, 3.0f);
    spot_color_params() = saved;
}

} // namespace
