// The lighting model: default lights, light map entries worked by hand from
// the shading formulas, the bilinear lookup, pixel shading and the preview.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/okt_memory.h"
#include "raster/lighting.h"
#include "raster/pixel_map_view.h"
#include "shell/alerts.h"
#include "toolkit/int_rect.h"

namespace {

// Checks the shading arithmetic in stages: floats become fixed-point fields where 4096 stands for
// 1, lights are summed into a square map with one entry per surface normal, and the map is then
// interpolated, turned into pixels or drawn as a sphere. Prepare has to run before anything that
// relies on mapHalf or on the settings' own map. Tests that skip it set mapHalf themselves or hand
// a map and its size to the call. A map made by Prepare belongs to the settings and is freed in
// TearDown.
struct LightingFixture : ::testing::Test {
    LightingSettings settings{};
    void SetUp() override { settings.InitDefaults(); }
    void TearDown() override { settings.FreeLightMap(); }

    const LightMapEntry& entry(int row, int column) const
    {
        return settings.lightMap[row * settings.mapSize + column];
    }
};

// A map whose entries name their cell: specular 100 x row + column,
// red 7 x column, green 7 x row, blue constant.
std::vector<LightMapEntry> cell_named_map(int n)
{
    std::vector<LightMapEntry> map(size_t(n) * n);
    for (int row = 0; row < n; ++row) {
        for (int column = 0; column < n; ++column) {
            // Different steps along rows and columns let a swapped index show. The largest value,
            // 6464 in the last cell of a map of side 65, still fits in 16 bits.
            map[size_t(row) * n + column] = {int16_t(100 * row + column), int16_t(7 * column),
                                             int16_t(7 * row), 500};
        }
    }
    return map;
}

std::vector<LightMapEntry> uniform_map(int n, LightMapEntry value)
{
    return std::vector<LightMapEntry>(size_t(n) * n, value);
}

TEST_F(LightingFixture, DefaultsHoldOneWhiteLightFromTheUpperLeft)
{
    EXPECT_EQ(settings.mapSize, 65);
    EXPECT_EQ(settings.lightMap, nullptr);
    EXPECT_EQ(settings.lightCapacity, 20);
    // The fixed-point defaults do not come from the floats beside them: 400 and 4096 stand here
    // until Prepare replaces them with values such as 40 and 5791.
    EXPECT_EQ(settings.ambient12[0], 400);
    EXPECT_EQ(settings.exposure12, 4096);
    EXPECT_FLOAT_EQ(settings.exposure, 1.414f);
    EXPECT_FLOAT_EQ(settings.ambient[2], 0.01f);
    EXPECT_EQ(settings.defaultsReady, 1);
    EXPECT_EQ(settings.defaultShorts[1], 2457);
    EXPECT_EQ(settings.defaultColor, 0xFFFFFF);
    ASSERT_EQ(settings.lightCount, 1);
    const LightRecord& light = settings.lights[0];
    EXPECT_EQ(light.concentration, 4);
    EXPECT_FLOAT_EQ(light.brightness, 1.2f);
    EXPECT_NEAR(light.direction[0], -0.57735f, 1e-5f);
    EXPECT_NEAR(light.direction[1], 0.57735f, 1e-5f);
    EXPECT_NEAR(light.direction[2], 0.57735f, 1e-5f);
}

TEST_F(LightingFixture, PrepareTakesTheFixedPointFieldsFromTheFloats)
{
    settings.Prepare();
    EXPECT_EQ(settings.exposure12, 5791); // trunc(1.414 x 4096)
    EXPECT_EQ(settings.ambient12[1], 40); // trunc(0.01 x 4096)
    EXPECT_EQ(settings.mapHalf, 32);
    ASSERT_NE(settings.lightMap, nullptr);
}

TEST_F(LightingFixture, CentreEntryIsTheFacingNormalLitByTheDefaultLight)
{
    settings.Prepare();
    ASSERT_NE(settings.lightMap, nullptr);
    // Normal (0, 0, 1): diffuse 1.2 x 0.57735 x 1.414 = 0.97966, x 4096.
    const LightMapEntry& centre = entry(32, 32);
    // The fraction is cut off, 4012.6 to 4012. Ambient is not part of the entry: it would add 40
    // here, and is instead added when a pixel is shaded.
    EXPECT_EQ(centre.red, 4012);
    EXPECT_EQ(centre.green, 4012);
    EXPECT_EQ(centre.blue, 4012);
    // Half-way vector (-0.577, 0.577, 1.577): cos^2 = 0.78868, squared four
    // times: 0.02242; x 1.2 x 1.414 x 4096 = 155.8.
    EXPECT_EQ(centre.specular, 155);
}

TEST_F(LightingFixture, BrightestEntryLiesTowardTheLight)
{
    settings.Prepare();
    ASSERT_NE(settings.lightMap, nullptr);
    // Map rows run with y from -1 to 1: the light's (-0.577, 0.577) is at
    // row 32 + 18.5, column 32 - 18.5.
    int best = 0;
    for (int i = 1; i < 65 * 65; ++i) {
        if (settings.lightMap[i].red > settings.lightMap[best].red) {
            best = i;
        }
    }
    // The index splits back into row and column. The light falls midway between cells, at row 50.5
    // and column 13.5, hence the tolerance of one cell.
    EXPECT_NEAR(best / 65, 51, 1);
    EXPECT_NEAR(best % 65, 13, 1);
    // Full diffuse: 1.2 x 1.414 x 4096 = 6950.
    EXPECT_NEAR(settings.lightMap[best].red, 6950, 5);
}

TEST_F(LightingFixture, NormalFacingAwayGetsOnlyTheSpecularTerm)
{
    // With the count at 0, AddLight reuses the default light's slot, so the sum holds the new
    // light alone.
    settings.lightCount = 0;
    settings.exposure = 1.0f;
    const float toward[3] = {1.0f, 0.0f, 0.0f};
    const float white[3] = {1.0f, 1.0f, 1.0f};
    // The final 0 means the squared cosine is not squared again, unlike the four times for the
    // default light.
    ASSERT_TRUE(settings.AddLight(1.0f, toward, white, 0));
    // n . L = -0.6; the half-way vector (1, 0, 1) gives s = 0.2, v = 0.04 / 2.
    const float normal[3] = {-0.6f, 0.0f, 0.8f};
    LightMapEntry out;
    settings.LightSum(normal, &out);
    EXPECT_EQ(out.red, 0);
    EXPECT_EQ(out.blue, 0);
    EXPECT_EQ(out.specular, 81); // trunc(0.02 x 4096)
}

TEST_F(LightingFixture, EntriesAreLimitedTo32767)
{
    // LightSum takes the float exposure directly, so no Prepare is needed. Diffuse comes to 1.2 x
    // 1000 x 4096, about 4.9 million, and specular to about 110,000; without the limit neither
    // would fit in 16 bits.
    settings.exposure = 1000.0f;
    const float normal[3] = {-0.57735f, 0.57735f, 0.57735f};
    LightMapEntry out;
    settings.LightSum(normal, &out);
    EXPECT_EQ(out.red, 32767);
    EXPECT_EQ(out.specular, 32767);
}

TEST_F(LightingFixture, LightsBeyondTheTwentySlotsAreRefused)
{
    const float up[3] = {0.0f, 0.0f, 2.0f};
    const float red[3] = {1.0f, 0.0f, 0.0f};
    // Counting starts at 1 because the default light already holds slot 0; 19 more fill the 20.
    for (int i = 1; i < kLightCapacity; ++i) {
        ASSERT_TRUE(settings.AddLight(1.0f, up, red, 1));
    }
    EXPECT_EQ(settings.lightCount, 20);
    const float exposure = settings.exposure;
    EXPECT_FALSE(settings.AddLight(1.0f, up, red, 1));
    EXPECT_EQ(settings.lightCount, 20);
    EXPECT_EQ(settings.exposure, exposure); // the field after the slots is untouched
    EXPECT_FLOAT_EQ(settings.lights[19].direction[2], 1.0f);
}

TEST_F(LightingFixture, PrepareWithoutMemoryAlertsAndLeavesTheMapMissing)
{
    clear_alert_log();
    // A map of 65 x 65 entries of four 16-bit values takes 33,800 bytes, so 1000 spare bytes
    // cannot hold it.
    OktSetMemoryBudget(OktLiveBytes() + 1000);
    settings.Prepare();
    // The budget is lifted before the checks, because it would otherwise carry on into later
    // tests.
    OktSetMemoryBudget(0);
    EXPECT_EQ(settings.lightMap, nullptr);
    ASSERT_EQ(alert_log().size(), 1u);
    EXPECT_EQ(alert_log()[0].index, kLightingOutOfMemoryAlert);
    EXPECT_EQ(settings.exposure12, 5791); // the fixed-point fields are still set
}

struct SampleCase {
    const char* name;
    int16_t x, y;
    LightMapEntry want;
};

class SampleLightMapTest : public LightingFixture, public ::testing::WithParamInterface<SampleCase> {};

TEST_P(SampleLightMapTest, InterpolatesRowsThenColumns)
{
    const std::vector<LightMapEntry> map = cell_named_map(65);
    // Needed for mapHalf, which the defaults leave at 0. The entries themselves come from the map
    // passed in, not from the one Prepare builds.
    settings.Prepare();
    LightMapEntry got;
    // One cell is 4096 units of 32 x, so x 64 is half a cell: red is 224 + (2048 x 7 >> 12) = 227,
    // while specular gains 2048 x 1 >> 12 = 0.
    settings.SampleLightMap(map.data(), GetParam().x, GetParam().y, &got);
    EXPECT_EQ(got.specular, GetParam().want.specular);
    EXPECT_EQ(got.red, GetParam().want.red);
    EXPECT_EQ(got.green, GetParam().want.green);
    EXPECT_EQ(got.blue, GetParam().want.blue);
}

// ex = 32 x; fractions are ex & 0xFFF. At 4096 the last cell (63) is read
// with fraction 4095: 6363 + (4095 x 100 >> 12) = 6462, then
// + (4095 x 1 >> 12) = 0; red 441 + (4095 x 7 >> 12) = 447.
INSTANTIATE_TEST_SUITE_P(Points, SampleLightMapTest,
                         ::testing::Values(SampleCase{"Centre", 0, 0, {3232, 224, 224, 500}},
                                           SampleCase{"HalfCellRight", 64, 0, {3232, 227, 224, 500}},
                                           SampleCase{"HalfCellDown", 0, 64, {3282, 224, 227, 500}},
                                           SampleCase{"FarCorner", 4096, 4096, {6462, 447, 447, 500}},
                                           SampleCase{"NearCorner", -4096, -4096, {0, 0, 0, 500}}),
                         [](const auto& test) { return std::string(test.param.name); });

// Shades against a uniform map, so the normal's position does not change the light looked up, and
// the expected colours follow from the surface amounts and colour.
struct ShadeFixture : LightingFixture {
    std::vector<LightMapEntry> map;
    void use_map(LightMapEntry value)
    {
        map = uniform_map(65, value);
        // The settings only borrow the vector's storage. Each call replaces the vector's contents
        // and sets the pointer again, as the storage may have moved.
        settings.lightMap = map.data();
        settings.mapHalf = 32;
        settings.ambient12[0] = settings.ambient12[1] = settings.ambient12[2] = 0;
    }
    // The vector owns this map, so the pointer is dropped rather than passed to FreeLightMap,
    // which the base TearDown would call.
    void TearDown() override { settings.lightMap = nullptr; }
};

TEST_F(ShadeFixture, FullColourUnderAFullLightIsWhite)
{
    const int16_t color[3] = {4096, 4096, 4096};
    use_map({0, 4096, 4096, 4096});
    // The three amounts are specular, diffuse and reflection, with 4096 as the whole.
    EXPECT_EQ(settings.ShadePixel(100, -200, {0, 4096, 0}, color, nullptr), 0x00FFFFFFu);
    // 9000 would come to 560 in an 8-bit channel and spill into its neighbour if it were not
    // limited.
    use_map({0, 9000, 9000, 9000}); // over-exposed stays at 255
    EXPECT_EQ(settings.ShadePixel(100, -200, {0, 4096, 0}, color, nullptr), 0x00FFFFFFu);
}

TEST_F(ShadeFixture, AmbientDiffuseAndSpecularAddPerChannel)
{
    use_map({1024, 2048, 1024, 0});
    settings.ambient12[2] = 400;
    const int16_t color[3] = {4096, 2048, 4096};
    // red: (4096 x (2048 x 2048 >> 12)) >> 12 = 1024; green: 2048 x 512 >> 12 = 256;
    // blue: the ambient 400. Specular (2048 x 1024) >> 12 = 512 each.
    // (v x 255 + 2048) >> 12: 1536 -> 96, 768 -> 48, 912 -> 57.
    EXPECT_EQ(settings.ShadePixel(0, 0, {2048, 2048, 0}, color, nullptr), 0x00603039u);
}

struct StubPicture {
    // A position still at -1 after shading shows that the sampler was not called.
    int32_t x16 = -1, y16 = -1;
};

void stub_sample(const void* context, int32_t x16, int32_t y16, int16_t rgb12[3])
{
    auto* seen = static_cast<StubPicture*>(const_cast<void*>(context));
    seen->x16 = x16;
    seen->y16 = y16;
    rgb12[0] = 4096;
    rgb12[1] = 0;
    rgb12[2] = 2048;
}

TEST_F(ShadeFixture, ReflectionMixesTheMirroredPictureIn)
{
    use_map({0, 4096, 4096, 4096});
    StubPicture seen;
    const ReflectionSource source{100, 50, stub_sample, &seen};
    const int16_t grey[3] = {2048, 2048, 2048};
    // Half reflection: 2048 + (sample - 2048) / 2 -> 3072, 1024, 2048.
    EXPECT_EQ(settings.ShadePixel(0, 2048, {0, 4096, 2048}, grey, &source), 0x00BF4080u);
    EXPECT_EQ(seen.x16, 50 << 16);       // the middle column
    // Positions are 16.16 fixed point, so this is row 12.5 of 50.
    EXPECT_EQ(seen.y16, (50 << 16) / 4); // a quarter of the way down
    // Without a reflection amount the picture is not asked.
    seen = {};
    EXPECT_EQ(settings.ShadePixel(0, 0, {0, 4096, 0}, grey, &source), 0x00808080u);
    EXPECT_EQ(seen.x16, -1);
}

struct ScaleCase {
    const char* name;
    int16_t specular, channel;
    int16_t want;
};

class ExposureScaleTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ExposureScaleTest, IsTwoToThe24OverTheBrightestSum)
{
    std::vector<LightMapEntry> map = uniform_map(5, {0, 10, 10, 10});
    // Index 7 is row 1, column 2, and of its colours only green is set, so the search has to look
    // past the first entry and the first channel. With a sum of 8192 the scale is 16777216 / 8192
    // = 2048.
    map[7] = {GetParam().specular, 0, GetParam().channel, 0};
    EXPECT_EQ(light_map_exposure_scale(map.data(), 5), GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(Sums, ExposureScaleTest,
                         ::testing::Values(ScaleCase{"Brightest4096", 1000, 3096, 4096},
                                           ScaleCase{"Brightest8192", 4096, 4096, 2048},
                                           ScaleCase{"TooDarkFor16Bits", 0, 512, 256},
                                           ScaleCase{"SumWrapsAt16Bits", 32767, 32767, 512}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(LightMapExposureScale, NullMapGivesZero)
{
    EXPECT_EQ(light_map_exposure_scale(nullptr, 65), 0);
}

struct PreviewFixture : LightingFixture {
    PixelMapView view{};
    void TearDown() override
    {
        view.Release();
        LightingFixture::TearDown();
    }
};

TEST_F(PreviewFixture, SphereIsLitInsideTheDiscAndBlackOutside)
{
    const std::vector<LightMapEntry> map = uniform_map(9, {1024, 2048, 1024, 0});
    ASSERT_NE(view.Create32(IntRect{0, 0, 5, 5}), nullptr);
    ASSERT_NE(view.base, nullptr);
    view.Fill32(0x12345678);
    // The side 9 passed in is used in place of mapSize during the call. 1536 x 255 >> 12 is cut
    // off to 95 here, while ShadePixel adds 2048 first and gets 96 from the same sum.
    settings.DrawPreviewSphere(&view, map.data(), 9, 2048);
    // Halved: specular 512, channels 1024, 512, 0; ((512 + c) x 255) >> 12.
    const auto pixel = [&](int x, int y) { return reinterpret_cast<uint32_t*>(view.RowPointer8(y))[x]; };
    EXPECT_EQ(pixel(2, 2), 0x005F3F1Fu);
    EXPECT_EQ(pixel(0, 2), 0x005F3F1Fu); // on the rim
    // Pixels outside the disc are written as 0, not left at 0x12345678.
    EXPECT_EQ(pixel(0, 0), 0u);
    EXPECT_EQ(pixel(4, 4), 0u);
    EXPECT_EQ(settings.mapSize, 65); // restored after the call
    EXPECT_EQ(settings.mapHalf, 0);
}

TEST_F(PreviewFixture, OnePixelViewShowsTheCentreInsteadOfDividingByZero)
{
    const std::vector<LightMapEntry> map = uniform_map(9, {0, 4096, 0, 4096});
    // One column and two rows. The first and last column coincide, which leaves no width to divide
    // by.
    ASSERT_NE(view.Create32(IntRect{0, 0, 1, 2}), nullptr);
    ASSERT_NE(view.base, nullptr);
    settings.DrawPreviewSphere(&view, map.data(), 9, 4096);
    EXPECT_EQ(reinterpret_cast<uint32_t*>(view.RowPointer8(0))[0], 0x00FF00FFu);
    EXPECT_EQ(reinterpret_cast<uint32_t*>(view.RowPointer8(1))[0], 0x00FF00FFu);
}

TEST_F(PreviewFixture, NullMapDrawsNothing)
{
    ASSERT_NE(view.Create32(IntRect{0, 0, 3, 3}), nullptr);
    view.Fill32(0x12345678);
    settings.DrawPreviewSphere(&view, nullptr, 9, 4096);
    EXPECT_EQ(reinterpret_cast<uint32_t*>(view.RowPointer8(1))[1], 0x12345678u);
}

} // namespace
