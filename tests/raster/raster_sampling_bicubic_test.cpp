// Bicubic sampling: the kernels' worked values at hard edges (each stays in
// its range although the cubic weights overshoot), the 4 x 4 fetch's taps and
// phases in clamp and wrap mode and across tile edges, the choice of kernel by
// element type, and the defined results of narrow pictures, unknown element
// types and absent planes.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <string>
#include <vector>

#include "raster/picture.h"
#include "raster/raster_sampling.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "tests/raster/raster_sampling_fixture.h"
#include "tests/raster/undo/undo_fixture.h"

namespace {

using namespace sampling_test;

using Block = std::array<std::array<uint32_t, 4>, 4>;

// Every row the same four words (left to right).
Block rows_of(std::array<uint32_t, 4> row)
{
    return Block{row, row, row, row};
}

// Every column the same four words (top to bottom).
Block columns_of(std::array<uint32_t, 4> column)
{
    Block block;
    for (int j = 0; j < 4; ++j)
        block[j].fill(column[size_t(j)]);
    return block;
}

// The kernels take C arrays.
struct Taps {
    uint32_t rows[4][4];
    explicit Taps(const Block& block)
    {
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i)
                rows[j][i] = block[size_t(j)][size_t(i)];
    }
};

constexpr int32_t kHalf = 0x8000; // phase 1/2: weights -1/16, 9/16, 9/16, -1/16

// Per byte, left to right: mask 0, 255, 255, 255 overshoots to 270.9; red
// 255, 0, 0, 0 undershoots to -15.9; green (-10 + 180 + 360 - 80) / 16 =
// 28.125; blue (27 + 36) / 16 = 3.9375 rounds up to 4.
constexpr std::array<uint32_t, 4> kHardEdges = {0x00FF0A00, 0xFF001403, 0xFF002804, 0xFF005000};
constexpr uint32_t kHardEdgesAtHalf = 0xFF001C04;

TEST(BicubicKernel, PixelBytesAtHardEdgesStayInRange)
{
    struct Case {
        const char* name;
        Block block;
        int32_t phase_x, phase_y;
        uint32_t expected;
    };
    const Block distinct = {{{0x01020304, 0x05060708, 0x090A0B0C, 0x0D0E0F10},
                             {0x11121314, 0x8899AABB, 0x191A1B1C, 0x1D1E1F20},
                             {0x21222324, 0x25262728, 0x292A2B2C, 0x2D2E2F30},
                             {0x31323334, 0x35363738, 0x393A3B3C, 0x3D3E3F40}}};
    const Case cases[] = {
        {"phase 0 gives the tap", distinct, 0, 0, 0x8899AABB},
        {"phases below 16 are phase 0", distinct, 0xF, 0xF, 0x8899AABB},
        {"across", rows_of(kHardEdges), kHalf, 0, kHardEdgesAtHalf},
        {"across, rows weighed to 1", rows_of(kHardEdges), kHalf, kHalf, kHardEdgesAtHalf},
        {"down", columns_of(kHardEdges), 0, kHalf, kHardEdgesAtHalf},
    };
    for (const Case& c : cases) {
        const Taps taps(c.block);
        EXPECT_EQ(bicubic_pixel(taps.rows, c.phase_x, c.phase_y), c.expected) << c.name;
    }
}

TEST(BicubicKernel, TenBitFieldsClampAndPack)
{
    auto ten = [](uint32_t top, uint32_t high, uint32_t middle, uint32_t low) {
        return top << 30 | high << 20 | middle << 10 | low;
    };
    // Bits 20-29 overshoot, 10-19 undershoot, 0-9 give (27 + 36) / 16 rounded
    // up to 4; the top two bits of the taps are no field and stay clear.
    const Taps taps(
        rows_of({ten(3, 0, 1023, 0), ten(3, 1023, 0, 3), ten(3, 1023, 0, 4), ten(1, 1023, 0, 0)}));
    EXPECT_EQ(bicubic_pixel10(taps.rows, kHalf, 0), ten(0, 1023, 0, 4));
    EXPECT_EQ(bicubic_pixel10(taps.rows, 0, 0), ten(0, 1023, 0, 3));
}

TEST(BicubicKernel, IntegersAndFloatsStayInThePlanesRange)
{
    struct IntCase {
        const char* name;
        std::array<uint32_t, 4> row;
        double low, high;
        uint32_t expected;
    };
    const IntCase ints[] = {
        {"overshoot clamped", {0, 1000, 1000, 1000}, 0, 1000, 1000},
        {"overshoot inside the range", {0, 1000, 1000, 1000}, 0, 2000, 1063}, // 1062.5 + 0.5
        {"undershoot clamped", {1000, 0, 0, 0}, 0, 2000, 0},
        // -62.5625 + 0.5 truncated, not floored.
        {"negative truncated toward zero", {1001, 0, 0, 0}, -100, 2000, uint32_t(-62)},
        {"words are unsigned",
         {3000000000u, 3000000000u, 3000000000u, 3000000000u},
         0,
         4294967295.0,
         3000000000u},
        {"default range",
         {3000000000u, 3000000000u, 3000000000u, 3000000000u},
         -2147483647.0,
         2147483647.0,
         2147483647u},
    };
    for (const IntCase& c : ints) {
        const Taps taps(rows_of(c.row));
        EXPECT_EQ(bicubic_int(taps.rows, kHalf, kHalf, c.low, c.high), c.expected) << c.name;
    }

    struct FloatCase {
        const char* name;
        std::array<float, 4> row;
        double low, high;
        float expected;
    };
    const FloatCase floats[] = {
        {"overshoot clamped", {0, 1, 1, 1}, 0, 1, 1.0f},
        {"overshoot inside the range", {0, 1, 1, 1}, -10, 10, 1.0625f},
        {"undershoot clamped", {1, 0, 0, 0}, 0, 1, 0.0f},
        {"undershoot inside the range", {1, 0, 0, 0}, -1, 1, -0.0625f},
    };
    for (const FloatCase& c : floats) {
        const Taps taps(rows_of({std::bit_cast<uint32_t>(c.row[0]), std::bit_cast<uint32_t>(c.row[1]),
                                 std::bit_cast<uint32_t>(c.row[2]), std::bit_cast<uint32_t>(c.row[3])}));
        EXPECT_EQ(bicubic_float(taps.rows, kHalf, 0, c.low, c.high), c.expected) << c.name;
    }
}

class BicubicTest : public SamplingTest {
  protected:
    // The block fetched around (x, y) of the colour plane, checked against
    // point reads at columns c .. c + 3 and rows r .. r + 3.
    void expect_block(int32_t x, int32_t y, int32_t c, int32_t r, int32_t phase_x, int32_t phase_y)
    {
        uint32_t rows[4][4];
        int32_t px = -1, py = -1;
        ASSERT_TRUE(layer_fetch_4x4_plane(picture_, kPlaneColor, x, y, rows, &px, &py, nullptr, 0));
        EXPECT_EQ(px, phase_x) << std::hex << x;
        EXPECT_EQ(py, phase_y) << std::hex << y;
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(rows[j][i], at(c + i, r + j)) << "tap " << c + i << "," << r + j;
    }
};

uint32_t distinct_word(int32_t x, int32_t y)
{
    return uint32_t(y) << 16 | uint32_t(x);
}

TEST_F(BicubicTest, FetchReturnsTheBlockAndPhasesClampedInside)
{
    make(8, 10, distinct_word);
    // Half a pixel and one tap up and left of the position.
    expect_block(centre_of(4) + 0x1234, centre_of(3) + 0x4321, 3, 2, 0x1234, 0x4321);
    // The point is kept between the first and the last pixel's centre; the
    // outer taps beyond the edge read the edge pixel (at() clamps likewise).
    expect_block(100 * 0x10000, 100 * 0x10000, 7, 5, 0xFFFF, 0xFFFF);
    expect_block(-0x50000, centre_of(1), -1, 0, 0, 0);
}

TEST_F(BicubicTest, EdgePixelCentresReturnTheEdgePixels)
{
    make(8, 10, distinct_word);
    for (const int32_t c : {0, 9})
        for (const int32_t r : {0, 7})
            EXPECT_EQ(layer_sample_color_bicubic(picture_, centre_of(c), centre_of(r)), at(c, r))
                << "pixel " << c << "," << r;
}

TEST_F(BicubicTest, WrappedBlocksReadTheWrappedPixels)
{
    constexpr int16_t kW = 7, kH = 5;
    make_random(kH, kW);
    struct Mode {
        int16_t kind, offset;
    };
    for (const Mode mode : {Mode{1, 0}, Mode{2, 5}, Mode{3, 4}}) {
        set_wrap(mode.kind, mode.offset);
        // Every block, those reaching over the right and bottom edges included.
        for (int32_t r = 0; r < kH; ++r)
            for (int32_t c = 0; c < kW; ++c) {
                SCOPED_TRACE(testing::Message() << "kind " << mode.kind << " block " << c << "," << r);
                expect_block(centre_of(c + 1) + 0x3000, centre_of(r + 1) + 0xC000, c, r, 0x3000, 0xC000);
            }
    }
    // Tile kind: a whole period away in either direction is the same sample.
    set_wrap(1, 0);
    for (const int32_t x : {-0x4321, 0x12345, 0x68000})
        for (const int32_t y : {-0x1000, 0x34567}) {
            const uint32_t value = layer_sample_color_bicubic(picture_, x, y);
            EXPECT_EQ(layer_sample_color_bicubic(picture_, x + kW * 0x10000, y), value);
            EXPECT_EQ(layer_sample_color_bicubic(picture_, x - 2 * kW * 0x10000, y + kH * 0x10000), value);
        }
}

TEST_F(BicubicTest, BlocksAcrossTileEdgesReadLikeTheInside)
{
    make_random(250, 250);
    for (const int32_t c : {233, 236, 237, 239, 240})
        for (const int32_t r : {100, 237, 239}) {
            SCOPED_TRACE(testing::Message() << "block " << c << "," << r);
            expect_block(centre_of(c + 1) + 0x100, centre_of(r + 1) + 0x200, c, r, 0x100, 0x200);
        }
}

TEST_F(BicubicTest, UniformTilesGiveTheirValue)
{
    release();
    picture_ = layer_new_image(300, 300, 0x11223344);
    ASSERT_NE(picture_, nullptr);
    EXPECT_EQ(layer_sample_color_bicubic(picture_, 0x123456, 0x654321), 0x11223344u);
    EXPECT_EQ(layer_sample_color_bicubic(picture_, centre_of(239), centre_of(239) + 0x5000), 0x11223344u);
}

TEST_F(BicubicTest, PicturesNarrowerThanTheBlockReadTheirNearestPixels)
{
    make(1, 1, [](int32_t, int32_t) { return 0x80402010u; });
    for (const int32_t p : {-0x50000, 0, 0x8000, 0x1C000, 0x90000})
        EXPECT_EQ(layer_sample_color_bicubic(picture_, p, -p), 0x80402010u) << p;
    // Three columns, two rows: the block's taps repeat the last column and row.
    make(2, 3, distinct_word);
    uint32_t rows[4][4];
    int32_t px = -1, py = -1;
    ASSERT_TRUE(layer_fetch_4x4_plane(picture_, kPlaneColor, 0x50000, 0x50000, rows, &px, &py, nullptr, 0));
    EXPECT_EQ(px, 0xFFFF);
    EXPECT_EQ(py, 0xFFFF);
    const int32_t columns[4] = {0, 1, 2, 2}, lines[4] = {0, 0, 1, 1};
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(rows[j][i], distinct_word(columns[i], lines[j])) << i << "," << j;
}

// ---- the planes' samplers ----

using PlaneSampler = uint32_t (*)(FloaterRecord*, int32_t, int32_t);

struct PlaneKernelCase {
    const char* name;
    int32_t element_type;
    double low, high;
    uint32_t below, above;                  // the words left and right of the step
    uint32_t undershoot, middle, overshoot; // samples before, on and after the step
};

// A step between columns 3 and 4 sampled with taps L L L H (undershoot),
// L L H H (the mid value, weights symmetric) and L H H H (overshoot).
const PlaneKernelCase kPlaneKernelCases[] = {
    {"packed", kElementPacked, 0, 0, 0x00000000, 0xFFFFFFFF, 0x00000000, 0x80808080, 0xFFFFFFFF},
    {"integer", kElementInt32, 0, 1000, 0, 1000, 0, 500, 1000},
    {"float", kElementFloat, 0, 1, std::bit_cast<uint32_t>(0.0f), std::bit_cast<uint32_t>(1.0f),
     std::bit_cast<uint32_t>(0.0f), std::bit_cast<uint32_t>(0.5f), std::bit_cast<uint32_t>(1.0f)},
    {"ten_bit", kElementRgb10, 0, 0, 0, 0x3FFFFFFF, 0, 0x20080200, 0x3FFFFFFF},
    {"unknown_type", 7, 0, 0, 0x00000000, 0xFFFFFFFF, 0, 0, 0},
};

class BicubicPlaneKernel : public BicubicTest, public testing::WithParamInterface<PlaneKernelCase> {};

TEST_P(BicubicPlaneKernel, EachPlaneSamplerUsesItsPlanesElementType)
{
    const PlaneKernelCase& c = GetParam();
    struct Plane {
        const char* name;
        PlaneSampler sampler;
        int16_t code;
    };
    const Plane planes[] = {
        {"second", layer_sample_plane1_bicubic, kPlaneSecond},
        {"fourth", layer_sample_plane3_bicubic, kPlaneFourth},
        {"third", layer_sample_plane4_bicubic, kPlaneThird},
    };
    constexpr int16_t kW = 8, kH = 6;
    for (const Plane& plane : planes) {
        SCOPED_TRACE(plane.name);
        make(kH, kW, [](int32_t, int32_t) { return 0u; });
        TileGrid* grid = picture_plane(picture_, plane.code);
        ASSERT_TRUE(tile_grid_init(grid, picture_, kW, kH, 0, kElementPacked, 1, c.low, c.high));
        for (int16_t y = 0; y < kH; ++y)
            for (int16_t x = 0; x < kW; ++x)
                layer_put_pixel(picture_, plane.code, x, y, x < 4 ? c.below : c.above);
        grid->element_type = c.element_type;
        const int32_t y = centre_of(2);
        EXPECT_EQ(plane.sampler(picture_, centre_of(2) + kHalf, y), c.undershoot);
        EXPECT_EQ(plane.sampler(picture_, centre_of(3) + kHalf, y), c.middle);
        EXPECT_EQ(plane.sampler(picture_, centre_of(4) + kHalf, y), c.overshoot);
        // The other planes are absent.
        for (const Plane& other : planes) {
            if (other.code == plane.code)
                continue;
            EXPECT_EQ(other.sampler(picture_, centre_of(4) + kHalf, y), 0u) << other.name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ElementTypes, BicubicPlaneKernel, testing::ValuesIn(kPlaneKernelCases),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

TEST_F(BicubicTest, PixelCentresAreExact)
{
    make_random(9, 8);
    // Clamp mode keeps the block inside, so only centres with a column or row on
    // each side and two after it are reached at phase 0; wrapped, every one is.
    for (const bool wrap : {false, true}) {
        picture_->wrap_on = wrap ? 1 : 0;
        picture_->wrap_kind = 1;
        for (int32_t y = wrap ? 0 : 1; y < (wrap ? 9 : 7); ++y)
            for (int32_t x = wrap ? 0 : 1; x < (wrap ? 8 : 6); ++x)
                EXPECT_EQ(layer_sample_color_bicubic(picture_, centre_of(x), centre_of(y)), at(x, y))
                    << x << "," << y;
    }
}

TEST_F(BicubicTest, AbsentPlanesGiveZero)
{
    make(6, 6, [](int32_t, int32_t) { return 0x12345678u; });
    uint32_t rows[4][4];
    int32_t px = -1, py = -1;
    for (const int16_t plane : {kPlaneNone, kPlaneSecond, int16_t(5)}) {
        EXPECT_FALSE(
            layer_fetch_4x4_plane(picture_, plane, centre_of(2), centre_of(2), rows, &px, &py, nullptr, 0));
        EXPECT_EQ(px | py, 0);
        for (const auto& row : rows)
            for (const uint32_t tap : row)
                EXPECT_EQ(tap, 0u);
    }
    EXPECT_EQ(layer_sample_color_bicubic(nullptr, 0, 0), 0u);
    EXPECT_EQ(layer_sample_plane1_bicubic(nullptr, 0, 0), 0u);
}

TEST_F(BicubicTest, AnUnreadableTileGivesZero)
{
    make(250, 250, [](int32_t x, int32_t y) { return distinct_word(x, y) | 0x80000000u; });
    make_unreadable(&picture_->color_plane, 0, 0);
    // Inside the tile, and across its edge through row reads.
    for (const int32_t x : {centre_of(5), centre_of(238)}) {
        uint32_t rows[4][4];
        int32_t px = -1, py = -1;
        EXPECT_FALSE(layer_fetch_4x4_plane(picture_, kPlaneColor, x + 0x1000, centre_of(5) + 0x1000, rows,
                                           &px, &py, nullptr, 0));
        EXPECT_EQ(px | py, 0);
        for (const auto& row : rows)
            for (const uint32_t tap : row)
                EXPECT_EQ(tap, 0u);
        EXPECT_EQ(layer_sample_color_bicubic(picture_, x, centre_of(5)), 0u);
    }
    EXPECT_EQ(layer_sample_color_bicubic(picture_, centre_of(245), centre_of(5)), at(245, 5));
}

} // namespace
