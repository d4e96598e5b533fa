// Impasto settings: defaults, the 'EIMP' chunk byte by byte and its refusals,
// the four depth compositing rows, slopes from depth and their shading, and
// giving pictures their settings and depth planes.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "media/impasto_settings.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/vector_switch.h"
#include "tests/raster/tile_store_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Chunk fields are stored with the high byte first, whatever the byte order of the machine.
void put16(Bytes& b, size_t at, uint16_t v)
{
    b[at] = uint8_t(v >> 8);
    b[at + 1] = uint8_t(v);
}
void put32(Bytes& b, size_t at, uint32_t v)
{
    // The shifts run 24, 16, 8, 0, so the highest byte lands at the lowest offset.
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}
// Gives the bits of a float, for comparisons that must be exact. Unlike ==, comparing bits tells
// -0.0 from 0.0.
uint32_t float_bits(float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return v;
}

// The chunk of the default settings with the default light, written out by
// hand: one light of brightness 1.2, concentration 4, direction (-4, 4, 4)
// normalised, white; exposure 1.414, ambient 0.01; depth scale 0.006,
// amount 100, picture 1638, shine 4096, reflection 0.
Bytes default_chunk()
{
    // Starts from zeros, so the first four bytes, the 19 unused light slots and the bytes that no
    // put below reaches are all expected to be 0.
    Bytes b(kImpastoChunkBytes, 0);
    put16(b, 4, 1);
    // A light slot takes 32 bytes from offset 6: concentration at +2, brightness at +4, direction
    // at +8, +12 and +16, colour at +20, +24 and +28. Twenty slots end at 6 + 20 x 32 = 646, where
    // the exposure follows.
    put16(b, 6 + 2, 4);
    put32(b, 6 + 4, 0x3F99999A);  // 1.2
    // Differs from the other two components only in the top bit, the sign of the float.
    put32(b, 6 + 8, 0xBF13CD3A);  // -0.57735
    put32(b, 6 + 12, 0x3F13CD3A); // 0.57735
    put32(b, 6 + 16, 0x3F13CD3A);
    for (size_t c = 0; c < 3; ++c)
        put32(b, 6 + 20 + 4 * c, 0x3F800000);
    put32(b, 646, 0x3FB4FDF4); // 1.414
    for (size_t c = 0; c < 3; ++c)
        put32(b, 650 + 4 * c, 0x3C23D70A); // 0.01
    put32(b, 662, 0x3BC49BA6);             // 0.006
    put16(b, 666, 100);
    put16(b, 668, 1638);
    put16(b, 670, 4096);
    put16(b, 676, 0);
    return b;
}

Bytes chunk_of(const ImpastoSettings& s)
{
    // The filler 0xEE is not 0, so a byte that ToChunk leaves unwritten shows up in a comparison
    // with the expected chunk. ToChunk therefore has to write the unused bytes as well.
    Bytes b(kImpastoChunkBytes, 0xEE);
    s.ToChunk(b.data());
    return b;
}

// A newly made record is already usable: the constructor alone gives the weights, the dialog's
// starting state and one light. The direction (-4, 4, 4) is stored normalised, each component
// being 1 / sqrt(3) in size.
TEST(ImpastoSettingsTest, DefaultsOfTheRecordAndTheDefaultLight)
{
    ImpastoSettings s;
    EXPECT_FLOAT_EQ(s.depthScale, 0.006f);
    EXPECT_EQ(s.amount, 100);
    EXPECT_EQ(s.picture, 1638);
    EXPECT_EQ(s.shine, 4096);
    EXPECT_EQ(s.reflection, 0);
    EXPECT_EQ(s.dialogPosition, (OktPoint{100, 100}));
    EXPECT_EQ(s.previewBrightness, 4096);
    EXPECT_EQ(s.markersShown, 1);
    EXPECT_EQ(s.previewStale, 1);
    EXPECT_EQ(s.sliderValues[kSliderPreviewBrightness], 0x10000);
    EXPECT_EQ(s.dialogWindow, nullptr);
    EXPECT_EQ(s.mapSize, 65);
    EXPECT_EQ(s.lightCapacity, 20);
    ASSERT_EQ(s.lightCount, 1);
    EXPECT_FLOAT_EQ(s.lights[0].brightness, 1.2f);
    EXPECT_EQ(s.lights[0].concentration, 4);
    EXPECT_NEAR(s.lights[0].direction[0], -1.0 / std::sqrt(3.0), 1e-6);
    EXPECT_NEAR(s.lights[0].direction[1], 1.0 / std::sqrt(3.0), 1e-6);
    EXPECT_NEAR(s.lights[0].direction[2], 1.0 / std::sqrt(3.0), 1e-6);
    EXPECT_FLOAT_EQ(s.exposure, 1.414f);
    // The names cross over here: the surface's shine comes from the settings' picture, 1638, and
    // the surface's amount from the settings' shine, 4096. The settings' own amount, 100, does not
    // appear; it scales the slopes in DepthRowToSlopes.
    const SurfaceParameters surface = s.Surface();
    EXPECT_EQ(surface.shine, 1638);  // the highlight's weight
    EXPECT_EQ(surface.amount, 4096); // the diffuse light's weight
    EXPECT_EQ(surface.reflection, 0);
}

TEST(ImpastoSettingsTest, ChunkOfTheDefaultsByteByByte)
{
    ImpastoSettings s;
    const Bytes expected = default_chunk();
    const Bytes got = chunk_of(s);
    // The sizes must agree before the loop indexes both buffers. The loop then stops at the first
    // byte that differs and names its offset.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i], expected[i]) << "byte " << i;
}

TEST(ImpastoSettingsTest, ChunkRoundTripRestoresEveryFieldAndLeavesTheBufferAlone)
{
    ImpastoSettings from;
    // The count is set directly and the slots are filled by hand, so the values pass into the
    // chunk just as written. Slots 3 to 19 keep what the constructor gave them.
    from.lightCount = 3;
    for (int i = 0; i < 3; ++i) {
        from.lights[i].concentration = int16_t(2 + i);
        from.lights[i].brightness = 0.25f * float(i + 1);
        // For light 0 this is -0.1 x 0 = -0.0, which equals 0.0 under == but has its sign bit set.
        // The bitwise comparison below checks that the sign survives as well.
        from.lights[i].direction[0] = -0.1f * float(i);
        from.lights[i].direction[1] = 0.3f;
        from.lights[i].direction[2] = 0.9f;
        from.lights[i].color[0] = 0.5f;
        from.lights[i].color[1] = 0.125f * float(i);
        from.lights[i].color[2] = 1.0f;
    }
    from.exposure = 0.75f;
    from.ambient[0] = 0.1f;
    from.ambient[1] = 0.2f;
    from.ambient[2] = 0.3f;
    from.depthScale = 0.0125f;
    from.amount = 150;
    from.picture = 1000;
    from.shine = 2000;
    from.reflection = 3000;
    const Bytes chunk = chunk_of(from);
    // A second copy of the bytes, to show that reading the chunk does not swap or change them in
    // place.
    const Bytes before = chunk;

    ImpastoSettings to;
    ASSERT_TRUE(to.FromChunk(chunk.data()));
    EXPECT_EQ(chunk, before);
    EXPECT_EQ(to.lightCount, 3);
    // Runs over all twenty slots and not only the three in use, because the chunk carries every
    // slot.
    for (int i = 0; i < kLightCapacity; ++i) {
        EXPECT_EQ(to.lights[i].concentration, from.lights[i].concentration) << i;
        EXPECT_EQ(float_bits(to.lights[i].brightness), float_bits(from.lights[i].brightness)) << i;
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(float_bits(to.lights[i].direction[c]), float_bits(from.lights[i].direction[c])) << i;
            EXPECT_EQ(float_bits(to.lights[i].color[c]), float_bits(from.lights[i].color[c])) << i;
        }
    }
    EXPECT_EQ(to.exposure, 0.75f);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(to.ambient[c], from.ambient[c]);
    EXPECT_EQ(to.depthScale, 0.0125f);
    EXPECT_EQ(to.amount, 150);
    EXPECT_EQ(to.picture, 1000);
    EXPECT_EQ(to.shine, 2000);
    EXPECT_EQ(to.reflection, 3000);
    // The lighting was prepared from the new values.
    ASSERT_NE(to.lightMap, nullptr);
    // The fixed-point copies count 4096 as 1 and are cut off, not rounded: 0.75 x 4096 = 3072
    // exactly, while 0.3 x 4096 = 1228.8 becomes 1228.
    EXPECT_EQ(to.exposure12, int16_t(0.75f * 4096.0f));
    EXPECT_EQ(to.ambient12[2], int16_t(0.3f * 4096.0f));
    // And the chunk it writes is the one it read.
    EXPECT_EQ(chunk_of(to), chunk);
}

// One field of the default chunk overwritten with a value that must be refused. wide selects a
// 32-bit write for floats; otherwise the low 16 bits of value are written.
struct DamagedChunk {
    const char* name;
    size_t offset; // of a 16-bit or 32-bit field
    uint32_t value;
    bool wide;
};

class ImpastoChunkRefusalTest : public testing::TestWithParam<DamagedChunk> {};

// Bit patterns of single-precision floats: a quiet NaN and positive infinity. They are kept as
// integers because put32 writes them as they are.
constexpr uint32_t kNaN = 0x7FC00000;
constexpr uint32_t kInfinity = 0x7F800000;

// A refusal has to be complete: the chunk is checked before anything is stored, so a damaged field
// near the end cannot leave the lights or weights in front of it half taken over.
TEST_P(ImpastoChunkRefusalTest, RefusedAndTheSettingsUnchanged)
{
    const DamagedChunk& c = GetParam();
    Bytes chunk = default_chunk();
    if (c.wide)
        put32(chunk, c.offset, c.value);
    else
        put16(chunk, c.offset, uint16_t(c.value));
    ImpastoSettings s;
    // The chunk carries the amount 100, so 77 makes a partial load visible. With the default
    // amount, old and new would look the same.
    s.amount = 77;
    const Bytes before = chunk_of(s);
    EXPECT_FALSE(ImpastoSettings::ChunkValid(chunk.data()));
    EXPECT_FALSE(s.FromChunk(chunk.data()));
    EXPECT_EQ(chunk_of(s), before);
}

// The count is a signed 16-bit number, so 0xFFFF reads as -1, and 21 is the first value above the
// capacity. Offset 654 is the second ambient channel, 6 + 12 the second component of the light's
// direction and 0xFF800000 negative infinity. All the light cases damage slot 0, which is in use.
INSTANTIATE_TEST_SUITE_P(Fields, ImpastoChunkRefusalTest,
                         testing::Values(DamagedChunk{"CountNegative", 4, 0xFFFF, false},
                                         DamagedChunk{"CountAbove20", 4, 21, false},
                                         DamagedChunk{"CountLarge", 4, 0x7FFF, false},
                                         DamagedChunk{"ExposureNaN", 646, kNaN, true},
                                         DamagedChunk{"AmbientInfinite", 654, kInfinity, true},
                                         DamagedChunk{"DepthScaleNaN", 662, kNaN, true},
                                         DamagedChunk{"LightBrightnessNaN", 6 + 4, kNaN, true},
                                         DamagedChunk{"LightDirectionInfinite", 6 + 12, 0xFF800000, true},
                                         DamagedChunk{"LightBlueNaN", 6 + 28, kNaN, true}),
                         [](const testing::TestParamInfo<DamagedChunk>& p) {
                             // The name becomes part of the test's name, so it must be unique
                             // within the list and hold only letters, digits and underscores.
                             return std::string(p.param.name);
                         });

TEST(ImpastoSettingsTest, ChunkOfTwentyLightsIsTakenAndUnusedSlotsAreMadeFinite)
{
    Bytes chunk = default_chunk();
    // Slots 1 to 19 are zero here, so a light without brightness, direction or colour is still
    // accepted. The check is about finite numbers and the count.
    put16(chunk, 4, 20);
    ImpastoSettings s;
    EXPECT_TRUE(s.FromChunk(chunk.data()));
    EXPECT_EQ(s.lightCount, 20);

    // A slot beyond the count carries no meaning: a number that is not finite there reads as 0.
    chunk = default_chunk();
    // Offset 6 + 32 x 5 + 4 = 170 is the brightness of slot 5. With a count of 1 the slot is
    // unused, so the same NaN that is refused in slot 0 is let through and cleaned.
    put32(chunk, 6 + 32 * 5 + 4, kNaN);
    ASSERT_TRUE(s.FromChunk(chunk.data()));
    EXPECT_EQ(s.lightCount, 1);
    EXPECT_EQ(s.lights[5].brightness, 0.0f);
}

// ---- Depth compositing rows

struct DepthRowCase {
    const char* name;
    DepthMethodProc row;
    uint32_t v;      // composited word in
    uint32_t depth;  // layer cell (upper 16 bits ignored)
    uint32_t colour; // layer colour: its top byte is the transparency
    uint32_t expected;
};

class DepthRowTest : public testing::TestWithParam<DepthRowCase> {};

TEST_P(DepthRowTest, OnePixel)
{
    const DepthRowCase& c = GetParam();
    // The pixel sits between two neighbours the row must not touch beyond its count.
    uint32_t out[3] = {0x11111111, c.v, 0x22222222};
    const uint32_t depths[2] = {c.depth, 0};
    const uint32_t colours[2] = {c.colour, 0};
    // Each method gets the replace offset, since they share one signature. From the replace cases
    // it is 0x78000: a cell of 0x9000 becomes 0x081000, and the flat 0x8000 becomes the flat
    // 0x080000.
    c.row(out + 1, depths, colours, kImpastoReplaceOffset, 1);
    EXPECT_EQ(out[1], c.expected);
    EXPECT_EQ(out[0], 0x11111111u);
    EXPECT_EQ(out[2], 0x22222222u);
}

// Add moves the depth by cell - 0x8000 and subtract by the opposite: with 0x9000, 0x080000 becomes
// 0x081000 or 0x07F000. Results are held within 0 and 0xFFFFFF and never carry into the top byte.
// Full transparency must be exact: weights of 256 - t and t alone would give 0x09FE10 at t = 255,
// but the depth has to stay 0x0A0000.
INSTANTIATE_TEST_SUITE_P(
    Methods, DepthRowTest,
    testing::Values(
        DepthRowCase{"NoneLeavesIt", depth_method_none_row, 0xAB123456, 0xFFFF, 0, 0xAB123456},
        DepthRowCase{"AddFlatKeeps", depth_method_add_row, 0xFF080000, 0x8000, 0, 0xFF080000},
        DepthRowCase{"AddRaises", depth_method_add_row, 0x40080000, 0x9000, 0, 0x40081000},
        DepthRowCase{"AddIgnoresUpperBits", depth_method_add_row, 0x40080000, 0xABCD9000, 0, 0x40081000},
        DepthRowCase{"AddClampsAtTheTop", depth_method_add_row, 0x7FFFFFF0, 0xFFFF, 0, 0x7FFFFFFF},
        DepthRowCase{"AddClampsAtZero", depth_method_add_row, 0x01000010, 0x0000, 0, 0x01000000},
        DepthRowCase{"SubtractLowers", depth_method_subtract_row, 0x40080000, 0x9000, 0, 0x4007F000},
        DepthRowCase{"SubtractClampsAtZero", depth_method_subtract_row, 0xFF000100, 0xFFFF, 0, 0xFF000000},
        DepthRowCase{"SubtractClampsAtTheTop", depth_method_subtract_row, 0x20FFFF00, 0x0000, 0, 0x20FFFFFF},
        DepthRowCase{"ReplaceOpaqueSetsDepthPlusOffset", depth_method_replace_row, 0xFF081234, 0x9000,
                     0x00FFFFFF, 0xFF081000},
        DepthRowCase{"ReplaceFlatGivesFlat", depth_method_replace_row, 0xFF0A0000, 0x8000, 0x00123456,
                     0xFF080000},
        DepthRowCase{"ReplaceTransparentLeavesIt", depth_method_replace_row, 0xFF0A0000, 0x9000, 0xFF123456,
                     0xFF0A0000},
        // t = 128: (128 x 0x81000 + 128 x 0xA0000) >> 8.
        DepthRowCase{"ReplaceHalfMixes", depth_method_replace_row, 0x330A0000, 0x9000, 0x80123456,
                     0x33090800}),
    [](const testing::TestParamInfo<DepthRowCase>& p) { return std::string(p.param.name); });

TEST(DepthRowTest, SelectionFollowsTheLayerMethodAndIgnoresOthers)
{
    // The rows depend on their order, because an unknown method keeps the selection of the row
    // before: 4 follows kDepthNone and -1 follows kDepthReplace.
    FloaterRecord layer;
    const struct {
        int16_t method;
        DepthMethodProc expected;
    } cases[] = {{kDepthAdd, depth_method_add_row},
                 {kDepthSubtract, depth_method_subtract_row},
                 {kDepthReplace, depth_method_replace_row},
                 {kDepthNone, depth_method_none_row},
                 {4, depth_method_none_row}, // unknown: the previous selection stays
                 {kDepthReplace, depth_method_replace_row},
                 {-1, depth_method_replace_row}};
    for (const auto& c : cases) {
        layer.depth_method = c.method;
        select_depth_method(&layer);
        EXPECT_EQ(g_depth_method, c.expected) << c.method;
    }
    // Without a layer the selection stays as well, here the one left by the last row of the loop.
    select_depth_method(nullptr);
    EXPECT_EQ(g_depth_method, depth_method_replace_row);
    // The selection is a global, so it is set to the row that changes nothing before other tests
    // run.
    g_depth_method = depth_method_none_row;
}

// ---- Slopes and shading

// The slope bytes of a word.
int32_t slope_x(uint32_t word)
{
    return int8_t(word >> 24);
}
// The shift leaves the x byte above the y byte, and the cast drops it.
int32_t slope_y(uint32_t word)
{
    return int8_t(word >> 16);
}
// 127 g / sqrt(g^2 + 1) toward zero for a gradient along one axis.
int32_t expected_slope(double g)
{
    // With g = 0.3 this is 38.1 / 1.044 = 36.49, cut off to 36.
    return int32_t(std::trunc(127.0 * g / std::sqrt(g * g + 1.0)));
}

TEST(ImpastoSlopeTest, SlopesFromTheLeftNeighbourAndTheRowAbove)
{
    ImpastoSettings s;
    // Row: 0x80000, +100, +100, -2000 (a step down), flat; the row above is 50 lower everywhere.
    const uint32_t current[5] = {0xFF080000, 0xFF080064, 0x00080064, 0xFF07F830, 0xFF080000};
    uint32_t previous[5];
    for (int i = 0; i < 5; ++i)
        previous[i] = current[i] - 50;
    uint32_t out[5];
    // The upper half is filled with bits that must be replaced by the slopes. The lower half,
    // 0x1234, has to survive.
    for (uint32_t& word : out)
        word = 0xAAAA1234;
    s.DepthRowToSlopes(current, previous, out, 0x00080000, 5);
    // amount x depth scale x 0.01 per unit of depth.
    const double unit = double(100.0f * 0.006f * 0.01f);
    // The x difference is left minus this pixel, while the y difference is this pixel minus the
    // one above, so a rise to the right gives a negative x. The first entry is 0 because the left
    // value passed in equals the first depth; the fourth is 100 + 2000.
    const int32_t dx[5] = {0, -100, 0, 2100, -2000};
    for (int i = 0; i < 5; ++i) {
        const double gx = dx[i] * unit, gy = 50 * unit;
        // Both slopes share one length, so a steep x also shrinks y. For the step of 2100, gx =
        // 12.6 and gy = 0.3 give a length of 12.64, hence x = 126 and y = 3, where gy alone gives
        // 36.
        const double r = 1.0 / std::sqrt(gx * gx + gy * gy + 1.0);
        EXPECT_EQ(slope_x(out[i]), std::clamp(int32_t(std::trunc(gx * 127 * r)), -127, 127)) << i;
        EXPECT_EQ(slope_y(out[i]), int32_t(std::trunc(gy * 127 * r))) << i;
        EXPECT_EQ(out[i] & 0xFFFF, 0x1234u) << i;
    }
    EXPECT_EQ(slope_y(out[0]), expected_slope(50 * unit)); // 0.3: 36
    EXPECT_EQ(slope_y(out[0]), 36);
}

// Slopes come from differences alone: a level area gives none at any depth, and the first row,
// which has nothing above it, is handled by passing it as its own previous row.
TEST(ImpastoSlopeTest, FlatDepthAmountZeroAndRowZeroGiveNoSlope)
{
    ImpastoSettings s;
    const uint32_t flat[4] = {0xFF080000, 0xFF080000, 0xFF080000, 0xFF080000};
    uint32_t out[4] = {};
    s.DepthRowToSlopes(flat, flat, out, 0x080000, 4);
    for (uint32_t word : out)
        EXPECT_EQ(word >> 16, 0u);

    // Row 0 is its own previous row: no vertical slope however it climbs.
    const uint32_t ramp[4] = {0x080000, 0x081000, 0x082000, 0x083000};
    s.DepthRowToSlopes(ramp, ramp, out, ramp[0], 4);
    EXPECT_EQ(slope_x(out[0]), 0); // its own depth as the left value
    for (uint32_t word : out)
        EXPECT_EQ(slope_y(word), 0);
    // The ramp climbs to the right, and left minus this pixel is then negative.
    EXPECT_LT(slope_x(out[1]), 0);

    // An amount of 0 makes the factor 0, so even a cliff over the whole depth range becomes flat.
    s.amount = 0;
    const uint32_t cliff[2] = {0x000000, 0xFFFFFF};
    s.DepthRowToSlopes(cliff, flat, out, 0xFFFFFF, 2);
    EXPECT_EQ(out[0] >> 16, 0u);
    EXPECT_EQ(out[1] >> 16, 0u);
}

TEST(ImpastoSlopeTest, SlopesNeverPass127)
{
    ImpastoSettings s;
    s.amount = 200;
    s.depthScale = 1000.0f;
    // Cliffs of the whole range: up from the left, up from above, down from the left.
    const uint32_t current[4] = {0x000000, 0xFFFFFF, 0xFFFFFF, 0x000000};
    const uint32_t previous[4] = {0x000000, 0xFFFFFF, 0x000000, 0x000000};
    uint32_t out[4];
    s.DepthRowToSlopes(current, previous, out, 0x000000, 4);
    for (uint32_t word : out) {
        EXPECT_LE(std::abs(slope_x(word)), 127);
        EXPECT_LE(std::abs(slope_y(word)), 127);
    }
    // Cutting off toward zero may turn a value just below 127 into 126, so both are accepted.
    EXPECT_LE(slope_x(out[1]), -126);
    EXPECT_EQ(slope_y(out[1]), 0);
    EXPECT_EQ(slope_x(out[2]), 0);
    EXPECT_GE(slope_y(out[2]), 126);
    EXPECT_GE(slope_x(out[3]), 126);

    // A depth scale from a file may be huge: the slopes still stay within range, no overflow.
    s.depthScale = 3.0e38f;
    // The factor now exceeds the largest float and becomes infinite. Zero times infinity is not a
    // number, so a flat pixel must still come out as 0 and a cliff must keep its sign and stay
    // within 127.
    s.DepthRowToSlopes(current, previous, out, 0x000000, 4);
    EXPECT_EQ(out[0] >> 16, 0u); // flat stays flat
    EXPECT_LE(slope_x(out[1]), -126);
    EXPECT_GE(slope_y(out[2]), 126);
}

// ShadeRow is held to ShadePixel, which serves as the reference for one pixel at a time.
TEST(ImpastoShadeTest, ShadingIsTheLightingOfTheSlopeTimesSixteen)
{
    ImpastoSettings s;
    s.PrepareLighting();
    ASSERT_NE(s.lightMap, nullptr);
    const uint32_t colours[4] = {0xFF804020, 0x00804020, 0x00FFFFFF, 0x00102030};
    // Slopes: flat, flat, the steepest to one side, a mixed one; low bits to be replaced.
    const uint32_t slopes[4] = {0x00001234, 0x00000000, 0x7F810000, 0xE0300000};
    uint32_t separate[4];
    s.ShadeRow(colours, slopes, separate, 4);
    // ShadePixel takes the slope bytes times 16. The third word, 0x7F81, is 127 and -127; the
    // fourth, 0xE030, is -32 and 48.
    const int16_t normals[4][2] = {{0, 0}, {0, 0}, {127 * 16, -127 * 16}, {-32 * 16, 48 * 16}};
    for (int i = 0; i < 4; ++i) {
        // Colour bytes are scaled the same way, so 255 becomes 4080, a little below the 4096 that
        // stands for 1.
        const int16_t colour12[3] = {int16_t(((colours[i] >> 16) & 0xFF) * 16),
                                     int16_t(((colours[i] >> 8) & 0xFF) * 16),
                                     int16_t((colours[i] & 0xFF) * 16)};
        EXPECT_EQ(separate[i], s.ShadePixel(normals[i][0], normals[i][1], s.Surface(), colour12, nullptr))
            << i;
    }
    // The transparency byte does not enter; a slope changes the light.
    EXPECT_EQ(separate[0], separate[1]);
    EXPECT_NE(separate[2], separate[0]);
    // In place (the compositor passes one buffer) gives the same.
    uint32_t in_place[4];
    std::memcpy(in_place, slopes, sizeof slopes);
    // Slopes and result share a buffer, so each slope has to be read before its word is
    // overwritten.
    s.ShadeRow(colours, in_place, in_place, 4);
    EXPECT_EQ(std::vector<uint32_t>(in_place, in_place + 4), std::vector<uint32_t>(separate, separate + 4));
}

// Without a map the row falls back to the plain colour with its top byte cleared. The steep slope
// in the first word has no influence and must not remain in the result.
TEST(ImpastoShadeTest, WithoutALightMapColoursStayUnlit)
{
    ImpastoSettings s;
    s.FreeLightMap();
    const uint32_t colours[2] = {0x80AABBCC, 0x00102030};
    uint32_t out[2] = {0x7F7F0000, 0};
    s.ShadeRow(colours, out, out, 2);
    EXPECT_EQ(out[0], 0x00AABBCCu);
    EXPECT_EQ(out[1], 0x00102030u);
}

// ---- Pictures and layers

class ImpastoPictureTest : public TileStoreTest {
  protected:
    // The picture is released first, while what the base fixture set up is still in place.
    void TearDown() override
    {
        picture_release(picture_);
        TileStoreTest::TearDown();
    }
    DocumentRecord* picture_ = nullptr;
};

TEST_F(ImpastoPictureTest, EnsureGivesSettingsAndAFlatDepthPlaneOnce)
{
    // The height comes first: 30 rows of 40 columns, which is why row 29 is the last row read
    // below.
    picture_ = picture_new_default(30, 40, nullptr, 0x00FFFFFF, 0);
    ASSERT_NE(picture_, nullptr);
    EXPECT_FALSE(document_shows_impasto(picture_));
    ASSERT_TRUE(impasto_ensure(picture_));
    ImpastoSettings* settings = picture_->impasto_settings;
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->lightCount, 1);
    EXPECT_NE(settings->lightMap, nullptr);
    const TileGrid& plane = picture_->third_plane;
    ASSERT_TRUE(plane.valid);
    EXPECT_EQ(plane.element_type, kElementInt32);
    // 0x8000 lies in the middle of the range 0 to 65535, so the relief can go up or down from the
    // flat start.
    EXPECT_EQ(plane.fill, 0x8000u);
    EXPECT_EQ(plane.range_min, 0.0);
    EXPECT_EQ(plane.range_max, 65535.0);
    uint32_t row[40];
    ASSERT_TRUE(tile_grid_get_row(&picture_->third_plane, 29, 0, 40, row));
    for (uint32_t cell : row)
        EXPECT_EQ(cell, 0x8000u);
    // The relief starts hidden.
    EXPECT_EQ(picture_->impasto_shown, 0);
    EXPECT_FALSE(document_shows_impasto(picture_));
    picture_->impasto_shown = 1;
    EXPECT_TRUE(document_shows_impasto(picture_));

    // A value that differs from the default, so a second call that reset or replaced the settings
    // would be noticed.
    settings->amount = 5;
    ASSERT_TRUE(impasto_ensure(picture_));
    EXPECT_EQ(picture_->impasto_settings, settings);
    EXPECT_EQ(settings->amount, 5);
}

// Lighting and depth can be given separately: impasto_ensure_lighting makes only the settings, and
// a later impasto_ensure adds what is still needed without replacing them.
TEST_F(ImpastoPictureTest, LightingAloneGivesNoDepthPlane)
{
    picture_ = picture_new_default(10, 10, nullptr, 0x00FFFFFF, 0);
    ASSERT_NE(picture_, nullptr);
    ASSERT_TRUE(impasto_ensure_lighting(picture_));
    ASSERT_NE(picture_->impasto_settings, nullptr);
    EXPECT_NE(picture_->impasto_settings->lightMap, nullptr);
    EXPECT_EQ(picture_->impasto_settings->lightCount, 1);
    EXPECT_FALSE(picture_->third_plane.valid);
    // impasto_ensure keeps the settings it finds.
    ImpastoSettings* settings = picture_->impasto_settings;
    ASSERT_TRUE(impasto_ensure(picture_));
    EXPECT_EQ(picture_->impasto_settings, settings);
    EXPECT_FALSE(impasto_ensure(nullptr));
    EXPECT_FALSE(impasto_ensure_lighting(nullptr));
    // Also clears the picture's pointer, so releasing the picture in TearDown does not meet
    // settings that are already gone.
    impasto_settings_destroy(picture_);
    EXPECT_EQ(picture_->impasto_settings, nullptr);
}

TEST_F(ImpastoPictureTest, ALayerGetsADepthPlaneOfItsSize)
{
    picture_ = picture_new_default(10, 10, nullptr, 0x00FFFFFF, 0);
    ASSERT_NE(picture_, nullptr);
    // The record stands alone and is not in the picture's list, so only its own size can decide
    // the grid: 300 columns need two tiles across, 7 rows need one.
    FloaterRecord layer;
    layer.width = 300;
    layer.height = 7;
    ASSERT_TRUE(impasto_depth_plane_init(&layer));
    EXPECT_EQ(layer.third_plane.columns, 2);
    EXPECT_EQ(layer.third_plane.rows, 1);
    EXPECT_EQ(layer.third_plane.fill, 0x8000u);
    // The same address after the second call shows that the plane was kept. A new one would lose
    // the depth already painted.
    const TileCell* cells = layer.third_plane.cells;
    EXPECT_TRUE(impasto_depth_plane_init(&layer)); // already there: kept
    EXPECT_EQ(layer.third_plane.cells, cells);
    // Nothing else owns this layer, and releasing the picture does not reach it, so the test frees
    // its plane itself.
    tile_grid_free(&layer.third_plane);
    EXPECT_FALSE(impasto_depth_plane_init(nullptr));
}

} // namespace

namespace {

// The shading of a whole row is ShadePixel of each pixel's slope and colour,
// for every pair of slope bytes and for weights and ambient other than the
// defaults; rows of any length (the last pixels of a row included).
struct ShadeWeights {
    const char* name;
    int16_t picture, shine;
    // Whether the AVX2 kernels may be used; false forces the portable code, which has to give the
    // same words.
    bool avx2;
};

class ImpastoShadeRowTest : public testing::TestWithParam<ShadeWeights> {};

// The first two rows differ only in the kernel allowed, so both paths are held to the same
// reference. Weights above 4096, more than 1, check the range beyond the usual one.
INSTANTIATE_TEST_SUITE_P(Weights, ImpastoShadeRowTest,
                         testing::Values(ShadeWeights{"Within", 3000, 2500, true},
                                         ShadeWeights{"WithinPortable", 3000, 2500, false},
                                         ShadeWeights{"Full", 4096, 4096, true},
                                         ShadeWeights{"BeyondOne", 8000, 6000, true}),
                         [](const testing::TestParamInfo<ShadeWeights>& p) {
                             return std::string(p.param.name);
                         });

TEST_P(ImpastoShadeRowTest, EverySlopeShadesAsTheLightingSays)
{
    // The call returns the previous setting, which is kept for the end of the test.
    const bool allowed = set_kernels_allow_avx2(GetParam().avx2);
    ImpastoSettings s;
    s.picture = GetParam().picture;
    s.shine = GetParam().shine;
    s.ambient[0] = 0.2f;
    s.ambient[1] = 0.0f;
    s.ambient[2] = 0.05f;
    const float direction[3] = {0.5f, -0.2f, 0.8f};
    const float colour[3] = {0.2f, 0.9f, 0.4f};
    ASSERT_TRUE(s.AddLight(1.7f, direction, colour, 2));
    s.PrepareLighting();
    ASSERT_NE(s.lightMap, nullptr);
    std::vector<uint32_t> slopes, colours;
    // x takes all 255 values and y every third, which makes 255 x 85 = 21675 pixels. That fits the
    // int16_t count of ShadeRow, which 255 x 255 would not. 21675 is no multiple of 4 or 8, so the
    // last pixels of a row are tested too.
    for (int32_t sx = -127; sx <= 127; ++sx)
        for (int32_t sy = -127; sy <= 127; sy += 3) {
            // The low half is filled with bits that are not part of the slope and must not affect
            // the shading.
            slopes.push_back(uint32_t(uint8_t(sx)) << 24 | uint32_t(uint8_t(sy)) << 16 | 0x5A5A);
            // The large multiplier scatters the colours over all bits, the top byte included. The
            // product wraps as unsigned arithmetic allows.
            colours.push_back(uint32_t(sx * 977 + sy * 131) * 2654435761u);
        }
    std::vector<uint32_t> out(slopes.size());
    s.ShadeRow(colours.data(), slopes.data(), out.data(), int16_t(out.size()));
    for (size_t i = 0; i < out.size(); ++i) {
        const uint32_t c = colours[i];
        const int16_t colour12[3] = {int16_t(((c >> 16) & 0xFF) * 16), int16_t(((c >> 8) & 0xFF) * 16),
                                     int16_t((c & 0xFF) * 16)};
        ASSERT_EQ(out[i], s.ShadePixel(int16_t(int8_t(slopes[i] >> 24) * 16),
                                       int16_t(int8_t(slopes[i] >> 16) * 16), s.Surface(), colour12, nullptr))
            << i;
    }
    // A change of the lights is seen by the next row.
    const uint32_t before = out[100];
    s.lights[0].brightness = 0.1f;
    s.lights[1].brightness = 0.1f;
    // Both lights are dimmed, and PrepareLighting has to be called before the change counts.
    // Whatever ShadeRow keeps between rows must then follow the new lighting.
    s.PrepareLighting();
    s.ShadeRow(colours.data(), slopes.data(), out.data(), 101);
    EXPECT_NE(out[100], before);
    // The setting is global, so the earlier value is put back for the tests that follow.
    set_kernels_allow_avx2(allowed);
}

// Twenty lights of brightness -1 take the light map below -32768 in sum: it
// is held there, and the shading is black.
TEST(ImpastoShadeTest, NegativeLightsAreHeldAndShadeBlack)
{
    ImpastoSettings s;
    // Drops the default light, so all twenty slots are free for the dark ones.
    s.lightCount = 0;
    const float direction[3] = {0.0f, 0.0f, 1.0f};
    const float white[3] = {1.0f, 1.0f, 1.0f};
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(s.AddLight(-1.0f, direction, white, 0));
    s.exposure = 2.0f;
    s.ambient[0] = s.ambient[1] = s.ambient[2] = 0.0f;
    s.PrepareLighting();
    ASSERT_NE(s.lightMap, nullptr);
    // The middle cell of the 65 x 65 map. -32768 is the lowest 16-bit value; a sum that wrapped
    // instead of being held could turn up positive and shade bright.
    EXPECT_EQ(s.lightMap[32 * 65 + 32].red, -32768);
    const uint32_t colour = 0x00FFFFFF;
    uint32_t out = 0;
    // out serves as both slope and result: it starts at 0, which is a flat pixel.
    s.ShadeRow(&colour, &out, &out, 1);
    EXPECT_EQ(out & 0x00FFFFFFu, 0u);
}

// The slopes of rows of several lengths, each pixel by the single-precision
// formula, whatever the start of the row.
class ImpastoSlopeRowTest : public testing::TestWithParam<bool> {};

INSTANTIATE_TEST_SUITE_P(Kernels, ImpastoSlopeRowTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& p) { return p.param ? "Avx2" : "Portable"; });

TEST_P(ImpastoSlopeRowTest, RowsOfEveryLengthFollowTheFormula)
{
    const bool allowed = set_kernels_allow_avx2(GetParam());
    ImpastoSettings s;
    s.amount = 170;
    uint32_t seed = 12345;
    // A simple generator with a fixed seed, so each run and both kernels see the same rows. Its
    // arithmetic wraps in 32 bits.
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    // Lengths below, at and just above multiples of 4 and 8, so full groups of pixels, leftovers
    // and rows too short for a group all occur.
    for (int16_t count :
         {int16_t(1), int16_t(3), int16_t(4), int16_t(5), int16_t(8), int16_t(9), int16_t(37)}) {
        std::vector<uint32_t> current(static_cast<size_t>(count)), previous(current), out(current);
        for (int16_t i = 0; i < count; ++i) {
            // A cell is either the flat level or a depth from 0x70000 to 0x8FFFF below a random
            // top byte, which the slopes have to ignore.
            current[size_t(i)] =
                next() % 2 == 0 ? 0xFF080000u : (next() & 0xFF000000u) | (next() % 0x20000 + 0x70000);
            previous[size_t(i)] = 0x70000 + next() % 0x20000;
            out[size_t(i)] = next();
        }
        const uint32_t left = 0x70000 + next() % 0x20000;
        // Keeps the words as they were, since the lower half of each has to come through
        // unchanged.
        const std::vector<uint32_t> before = out;
        s.DepthRowToSlopes(current.data(), previous.data(), out.data(), left, count);
        // Computed in single precision and in this order, because the results are compared exactly
        // and another rounding could move a slope by one.
        const float k = float(s.amount) * s.depthScale * 0.01f;
        for (int16_t i = 0; i < count; ++i) {
            const auto d = int32_t(current[size_t(i)] & 0xFFFFFF);
            // Only the first pixel uses the left value passed in; the others use their neighbour
            // in the row, again without its top byte.
            const auto l = int32_t((i == 0 ? left : current[size_t(i) - 1]) & 0xFFFFFF);
            const auto up = int32_t(previous[size_t(i)] & 0xFFFFFF);
            const float gx = float(l - d) * k, gy = float(d - up) * k;
            const float r = 1.0f / std::sqrt(gx * gx + gy * gy + 1.0f);
            const int32_t sx = std::clamp(int32_t(gx * 127.0f * r), -127, 127);
            const int32_t sy = std::clamp(int32_t(gy * 127.0f * r), -127, 127);
            ASSERT_EQ(out[size_t(i)],
                      uint32_t(sx) << 24 | (uint32_t(sy) & 0xFF) << 16 | (before[size_t(i)] & 0xFFFF))
                << count << " " << i;
        }
    }
    set_kernels_allow_avx2(allowed);
}

} // namespace
