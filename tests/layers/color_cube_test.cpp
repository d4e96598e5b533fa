// The magic wand's colour cube: cell indices, growing by the tolerance
// (red wrapping, green and blue stopping at the faces), the feather ramp,
// the blur, the interpolated weights at the cube's edges, the bit rows, and
// the lazily rebuilt weight cube.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "layers/color_cube.h"
#include "platform/okt_memory.h"

namespace {

// The settings as the program starts with them, read before any test runs.
const int32_t kStartRadii[3] = {wand_radii[0], wand_radii[1], wand_radii[2]};
// The copies are needed because reset_wand writes 4 and 255 into both arrays around every test, so
// a test reading the globals would see the fixture's numbers instead of the program's.
const int32_t kStartDecrements[3] = {wand_decrements[0], wand_decrements[1], wand_decrements[2]};

// Packs 0x00RRGGBB. Arguments are not masked, so each must stay within 0..255 or it spills into
// the channel above.
constexpr uint32_t rgb(uint32_t r, uint32_t g, uint32_t b)
{
    return (r << 16) | (g << 8) | b;
}

// Takes cell numbers, not colour levels: red and green 0..63 (level / 4), blue 0..31 (level / 8).
// A green step is a plane of 2048 cells, a blue step a row of 64. Colour (100, 150, 200) is cell
// (25, 37, 25), so 37 * 2048 + 25 * 64 + 25 = 77401.
constexpr int32_t cell(int32_t r, int32_t g, int32_t b)
{
    return g * 2048 + b * 64 + r;
}

// Whole number to 16.16, the form in which wand_derive_settings takes tolerance and feather;
// fixed(32) is 0x200000.
constexpr int32_t fixed(int32_t whole)
{
    return whole << 16;
}

// The wand keeps its cubes, radii, decrements and valid flag in globals, so the fixture puts them
// back both before and after each test; otherwise one test's samples would join the next one's.
class ColorCubeTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        init_wand_color_tables();
        reset_wand();
    }
    void TearDown() override { reset_wand(); }

    static void reset_wand()
    {
        // Goes through pointers to the globals so that the globals themselves become null, not
        // copies of them. Many tests never make some of these cubes, so color_cube_free is called
        // with null here too.
        for (ColorCube** cube : {&wand_sample_cube, &wand_base_cube, &wand_weight_cube}) {
            color_cube_free(*cube);
            *cube = nullptr;
        }
        // With the weight cube gone the flag must drop as well: at 0 the next wand_color_in_cube
        // builds the cube before reading it.
        wand_cube_valid = 0;
        for (int i = 0; i < 3; ++i) {
            wand_radii[i] = 4;
            wand_decrements[i] = 255;
        }
    }

    // One sampled colour with the given 16.16 tolerance and feather.
    static void sample(uint32_t colour, int32_t tolerance, int32_t feather)
    {
        // The order matters: the derived radii are globals first, wand_copy_radii hands them to a
        // sample cube that already exists, and wand_add_color makes a missing one with the radii
        // in force. The build comes last because adding a colour clears wand_cube_valid.
        wand_derive_settings(tolerance, feather);
        wand_copy_radii();
        wand_add_color(colour, false);
        wand_build_weight_cube();
        // A failure here ends only this helper; the calling test goes on.
        ASSERT_EQ(wand_cube_valid, 1);
    }

    // Needs a built weight cube, so call it after sample(). Returned as int, the weight prints as
    // a number when a check fails.
    static int weight(int32_t index) { return wand_weight_cube->data[index]; }
};

TEST_F(ColorCubeTest, ColoursReduceToTheirCellIndex)
{
    struct Case {
        uint32_t pixel;
        int32_t index;
    };
    // Red and green drop their low two bits and blue its low three, so (3, 3, 7) still falls in
    // cell 0 while one more level in a channel moves to that channel's next cell. White gives the
    // last index: 63 * 2048 + 31 * 64 + 63 = 131071.
    const Case cases[] = {
        {rgb(0, 0, 0), 0},
        {rgb(3, 3, 7), 0},
        {rgb(4, 0, 0), 1},
        {rgb(0, 0, 8), 64},
        {rgb(0, 4, 0), 2048},
        {rgb(255, 255, 255), 131071},
        {0xFF000000u | rgb(100, 150, 200), cell(25, 37, 25)}, // the top byte plays no part
    };
    for (const Case& c : cases)
        EXPECT_EQ(color_cube_index(c.pixel), c.index) << std::hex << c.pixel;
}

TEST_F(ColorCubeTest, LayoutOfBothKinds)
{
    ColorCube* bits = color_cube_new(kColorCubeBitmap);
    ColorCube* weights = color_cube_new(kColorCubeWeight);
    ASSERT_NE(bits, nullptr);
    ASSERT_NE(weights, nullptr);
    // Both kinds divide the colour space alike; only the storage below differs. A bitmap row packs
    // 64 cells into 8 bytes, so a plane is 32 * 8 = 256 bytes and the cube 64 * 256 = 16384, an
    // eighth of the weight cube's one byte per cell.
    for (const ColorCube* c : {bits, weights}) {
        EXPECT_EQ(c->cells_red, 64);
        EXPECT_EQ(c->cells_green, 64);
        EXPECT_EQ(c->cells_blue, 32);
        EXPECT_EQ(c->cell_width_red, 4);
        EXPECT_EQ(c->cell_width_green, 4);
        EXPECT_EQ(c->cell_width_blue, 8);
        EXPECT_EQ(c->cell_count, 131072);
        EXPECT_EQ(c->scale_base, 64);
    }
    EXPECT_EQ(bits->row_step, 8);
    EXPECT_EQ(bits->plane_step, 256);
    EXPECT_EQ(bits->data_size, 16384);
    EXPECT_EQ(weights->row_step, 64);
    EXPECT_EQ(weights->plane_step, 2048);
    EXPECT_EQ(weights->data_size, 131072);
    color_cube_free(bits);
    color_cube_free(weights);
}

TEST_F(ColorCubeTest, NewCubeFailsWholeWithoutMemory)
{
    const int64_t live = OktLiveBytes();
    OktSetMemoryBudget(live + 1000); // room for the record, not for its data
    ColorCube* cube = color_cube_new(kColorCubeWeight);
    // A budget of 0 lifts the limit again; it is global and would otherwise starve the tests that
    // follow.
    OktSetMemoryBudget(0);
    EXPECT_EQ(cube, nullptr);
    EXPECT_EQ(OktLiveBytes(), live); // the record went back with the data's failure
}

TEST_F(ColorCubeTest, SettingsStartAtRadiusFourWithoutFeather)
{
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(kStartRadii[i], 4);
        EXPECT_EQ(kStartDecrements[i], 255);
    }
    EXPECT_EQ(wand_cube_valid, 0);
    // Sampled before any change of the settings: four cells of red, two of blue.
    wand_copy_radii();
    // Level 128 is red cell 32 and blue cell 16. Radius 4 takes red to cell 36 (144..147), so 148
    // is out; blue cells are twice as wide, so the same radius reaches only cell 18 (144..151),
    // and 152 is out.
    wand_add_color(rgb(128, 128, 128), false);
    // No build is called beforehand: the flag is 0, so this lookup builds the weight cube itself.
    EXPECT_TRUE(wand_color_in_cube(rgb(128 + 16, 128, 128)));
    EXPECT_FALSE(wand_color_in_cube(rgb(128 + 20, 128, 128)));
    EXPECT_TRUE(wand_color_in_cube(rgb(128, 128, 128 + 16)));
    EXPECT_FALSE(wand_color_in_cube(rgb(128, 128, 128 + 24)));
}

TEST_F(ColorCubeTest, DerivedSettingsRoundTheFixedValues)
{
    struct Case {
        int32_t tolerance, feather, radius, decrement;
    };
    // The radius is the rounded tolerance divided by 4, remainder dropped: 255 gives 63. The
    // decrement is 255 minus the rounded feather: 200 gives 55, and a full feather gives 0, no
    // loss per cell.
    const Case cases[] = {
        {0, 0, 0, 255},
        {fixed(32), fixed(200), 8, 55},
        {fixed(35) + 0x7FFF, fixed(0) + 0x8000, 8, 254}, // 35.49 -> 35 -> 8; 0.5 -> 1
        {fixed(255), fixed(255), 63, 0},
    };
    for (const Case& c : cases) {
        wand_derive_settings(c.tolerance, c.feather);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(wand_radii[i], c.radius) << c.tolerance;
            EXPECT_EQ(wand_decrements[i], c.decrement) << c.feather;
        }
    }
    // A sample cube made later takes the radii in force; one that exists
    // takes them when they are copied.
    wand_derive_settings(fixed(20), 0);
    // With no sample cube yet there is nothing to copy into, and the call must not make one.
    wand_copy_radii();
    EXPECT_EQ(wand_sample_cube, nullptr);
    wand_add_color(rgb(1, 2, 3), false);
    ASSERT_NE(wand_sample_cube, nullptr);
    EXPECT_EQ(wand_sample_cube->radius_green, 5);
    wand_derive_settings(fixed(12), 0);
    // Deriving changes only the global radii (12 / 4 = 3); the existing cube keeps its 5 until
    // wand_copy_radii runs.
    EXPECT_EQ(wand_sample_cube->radius_red, 5);
    wand_copy_radii();
    EXPECT_EQ(wand_sample_cube->radius_red, 3);
    EXPECT_EQ(wand_sample_cube->radius_green, 3);
    EXPECT_EQ(wand_sample_cube->radius_blue, 3);
}

TEST_F(ColorCubeTest, ToleranceZeroMarksOnlyTheSampledCell)
{
    sample(rgb(100, 150, 200), 0, 0);
    struct Case {
        uint32_t colour;
        bool in;
    };
    // The sampled cell covers red 100..103, green 148..151 and blue 200..207. Each false case lies
    // one level beyond one of its six faces.
    const Case cases[] = {
        {rgb(100, 150, 200), true},  {rgb(103, 151, 207), true},  {rgb(99, 150, 200), false},
        {rgb(104, 150, 200), false}, {rgb(100, 147, 200), false}, {rgb(100, 152, 200), false},
        {rgb(100, 150, 199), false}, {rgb(100, 150, 208), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wand_color_in_cube(c.colour), c.in) << std::hex << c.colour;
        EXPECT_EQ(weight(color_cube_index(c.colour)), c.in ? 255 : 0);
    }
}

TEST_F(ColorCubeTest, ToleranceThirtyTwoGrowsEightEightAndFourCells)
{
    // Cell (32, 32, 16): red and green reach cells 24..40, blue 12..20.
    sample(rgb(128, 128, 128), fixed(32), 0);
    struct Case {
        int32_t r, g, b;
        bool in;
    };
    // Tolerance 32 is radius 8, halved to 4 for the wider blue cells. The growth is a box, so the
    // corner (40, 40, 20) is in although it is at the limit on all three axes.
    const Case cases[] = {
        {40, 32, 16, true}, {41, 32, 16, false}, {24, 32, 16, true},  {23, 32, 16, false},
        {32, 40, 16, true}, {32, 41, 16, false}, {32, 24, 16, true},  {32, 23, 16, false},
        {32, 32, 20, true}, {32, 32, 21, false}, {32, 32, 12, true},  {32, 32, 11, false},
        {40, 40, 20, true}, {24, 24, 12, true},  {41, 40, 20, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(weight(cell(c.r, c.g, c.b)), c.in ? 255 : 0) << c.r << " " << c.g << " " << c.b;
    // Counting the whole cube catches stray marks that the listed cells would miss. The box has 2
    // * 8 + 1 = 17 cells in red and green and 2 * 4 + 1 = 9 in blue, 2601 in all.
    int marked = 0;
    for (int32_t i = 0; i < 131072; ++i)
        marked += weight(i) == 255;
    EXPECT_EQ(marked, 17 * 17 * 9);
}

TEST_F(ColorCubeTest, RedWrapsWhileGreenAndBlueStopAtTheFaces)
{
    // Red 252..255 (cell 63) at tolerance 8 reaches red 0..7; green cell 62 and
    // blue cell 0 grow only into the cube.
    sample(rgb(253, 250, 3), fixed(8), 0);
    struct Case {
        uint32_t colour;
        bool in;
    };
    // Radius 2, or 1 in blue. Red cells 61..63 continue at 0 and 1, giving levels 244..255 and
    // 0..7. Green cells 60..63 start at level 240, and blue cells 0..1 end at level 15. The last
    // two cases would be true if green or blue wrapped.
    const Case cases[] = {
        {rgb(0, 250, 3), true},     {rgb(7, 250, 3), true},    {rgb(8, 250, 3), false},
        {rgb(244, 250, 3), true},   {rgb(243, 250, 3), false}, {rgb(253, 255, 3), true},
        {rgb(253, 240, 3), true},   {rgb(253, 239, 3), false}, {rgb(253, 250, 15), true},
        {rgb(253, 250, 16), false}, {rgb(253, 0, 3), false},   {rgb(253, 250, 255), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wand_color_in_cube(c.colour), c.in) << std::hex << c.colour;
}

TEST_F(ColorCubeTest, FeatherRampsOutsideTheGrownCells)
{
    // Feather 200: decrement 55 per cell of city-block distance.
    sample(rgb(128, 128, 128), 0, fixed(200));
    struct Case {
        int32_t r, g, b, w;
    };
    // Each weight is 255 - 55 * (red steps + green steps + blue steps), not below 0. Cell (33, 34,
    // 17) is 1 + 2 + 1 = 4 steps away: 255 - 220 = 35. Five steps would need 275, so the weight is
    // 0. A blue step costs as much as a red one, though its cell is twice as wide.
    const Case cases[] = {
        {32, 32, 16, 255}, {33, 32, 16, 200}, {34, 32, 16, 145}, {36, 32, 16, 35},  {37, 32, 16, 0},
        {28, 32, 16, 35},  {32, 33, 16, 200}, {32, 27, 16, 0},   {32, 32, 17, 200}, {32, 32, 12, 35},
        {33, 33, 16, 145}, {33, 33, 17, 90},  {33, 34, 17, 35},
    };
    for (const Case& c : cases)
        EXPECT_EQ(weight(cell(c.r, c.g, c.b)), c.w) << c.r << " " << c.g << " " << c.b;
}

TEST_F(ColorCubeTest, FeatherOfTwoFiftyFiveFillsTheCube)
{
    // A feather of 255 makes the decrement 0, so the one sampled cell carries its full weight to
    // the far corner of the cube.
    sample(rgb(10, 20, 30), 0, fixed(255));
    for (int32_t i = 0; i < 131072; ++i)
        ASSERT_EQ(weight(i), 255) << i;
}

// The cube's feather against feather_line run over every line of each axis
// in turn, on cubes of scattered values of every size.
TEST_F(ColorCubeTest, FeatherMatchesTheLineByLineRamp)
{
    // The fixed seed gives the same values on each run, so a failing cell can be found again.
    std::mt19937 random(3);
    ColorCube* cube = color_cube_new(kColorCubeWeight);
    ASSERT_NE(cube, nullptr);
    std::vector<uint8_t> want(131072);
    for (const int32_t a : {1, 7, 55, 128, 200, 254}) {
        for (int32_t i = 0; i < 131072; ++i) {
            const uint32_t roll = random() % 1000;
            // About 3 cells in 1000 are full and 3 more hold a random byte. Such sparse peaks of
            // unequal height let ramps from different cells meet and overlap.
            want[size_t(i)] = roll < 3 ? 255 : roll < 6 ? uint8_t(random()) : 0;
        }
        // The cube must get its copy before the reference lines below are feathered in place in
        // want.
        std::memcpy(cube->data, want.data(), want.size());
        const int32_t decrements[3] = {a, a, a};
        color_cube_feather(cube, decrements);
        // Red lines lie along a row: 64 cells, step 1. Green lines then step 2048 from plane to
        // plane, and blue lines have 32 cells at step 64. Each pass works on the result of the one
        // before, which is how weights reach cells off the axes.
        for (int32_t line = 0; line < 2048; ++line)
            feather_line(want.data() + line * 64, 64, 1, a);
        for (int32_t b = 0; b < 32; ++b)
            for (int32_t r = 0; r < 64; ++r)
                feather_line(want.data() + b * 64 + r, 64, 2048, a);
        for (int32_t g = 0; g < 64; ++g)
            for (int32_t r = 0; r < 64; ++r)
                feather_line(want.data() + g * 2048 + r, 32, 64, a);
        for (int32_t i = 0; i < 131072; ++i)
            ASSERT_EQ(cube->data[i], want[size_t(i)]) << "decrement " << a << " cell " << i;
    }
    color_cube_free(cube);
}

TEST_F(ColorCubeTest, FeatherSkipsAnAxisAboveTwoFiftyFour)
{
    ColorCube* weights = color_cube_new(kColorCubeWeight);
    ASSERT_NE(weights, nullptr);
    weights->data[cell(10, 10, 10)] = 255;
    // In the order red, green, blue. Only green ramps, leaving 255 - 100 = 155 one cell to either
    // side.
    const int32_t decrements[3] = {255, 100, 255};
    color_cube_feather(weights, decrements);
    EXPECT_EQ(weights->data[cell(11, 10, 10)], 0);
    EXPECT_EQ(weights->data[cell(10, 11, 10)], 155);
    EXPECT_EQ(weights->data[cell(10, 9, 10)], 155);
    EXPECT_EQ(weights->data[cell(10, 10, 11)], 0);
    color_cube_free(weights);
}

TEST_F(ColorCubeTest, BaseCubeJoinsUngrownAndSubtractModeRemoves)
{
    wand_copy_radii();
    wand_base_cube = color_cube_new(kColorCubeBitmap);
    ASSERT_NE(wand_base_cube, nullptr);
    const int32_t base_cell = color_cube_index(rgb(0, 0, 0));
    // Bits run from the high end of each byte: cell 0 is 0x80 of byte 0, and cell 10 would be 0x80
    // >> 2 = 0x20 of byte 1.
    wand_base_cube->data[base_cell >> 3] |= uint8_t(0x80 >> (base_cell & 7));
    // The base cube has to be in place before this build, which joins it to the grown sample.
    // Tolerance 16 is radius 4, so red cell 50 reaches cell 54, levels 216..219.
    sample(rgb(200, 200, 200), fixed(16), 0);
    EXPECT_TRUE(wand_color_in_cube(rgb(0, 0, 0)));
    EXPECT_FALSE(wand_color_in_cube(rgb(4, 0, 0))); // the base is not grown
    EXPECT_TRUE(wand_color_in_cube(rgb(216, 200, 200)));

    // A subtracting sample clears its grown cells from the base.
    ColorCube* from = color_cube_new(kColorCubeBitmap);
    ColorCube* into = color_cube_new(kColorCubeBitmap);
    std::memset(into->data, 0xFF, 16384);
    from->data[100] = 0x0F;
    // Mode 2 marks a subtracting cube. With the target in another mode its bits are cleared: 0xFF
    // without 0x0F leaves 0xF0, and byte 101, where the source is 0, keeps its value.
    from->mode = 2;
    color_cube_combine(from, into);
    EXPECT_EQ(into->data[100], 0xF0);
    EXPECT_EQ(into->data[101], 0xFF);
    into->mode = 2; // both subtract: the bits are gained
    std::memset(into->data, 0, 16384);
    color_cube_combine(from, into);
    EXPECT_EQ(into->data[100], 0x0F);
    color_cube_free(from);
    color_cube_free(into);
}

TEST_F(ColorCubeTest, CopyTakesSettingsAndSameSizedData)
{
    ColorCube* from = color_cube_new(kColorCubeBitmap);
    ColorCube* to = color_cube_new(kColorCubeBitmap);
    ColorCube* weights = color_cube_new(kColorCubeWeight);
    from->mode = 2;
    from->seed_h = 12;
    from->seed_v = -7;
    from->radius_red = 5;
    from->radius_green = 6;
    from->radius_blue = 7;
    // The last byte of a bitmap cube: it arrives only if the full 16384 bytes are copied.
    from->data[16383] = 0x5A;
    color_cube_copy(from, to);
    EXPECT_EQ(to->mode, 2);
    EXPECT_EQ(to->seed_h, 12);
    EXPECT_EQ(to->seed_v, -7);
    EXPECT_EQ(to->radius_red, 5);
    EXPECT_EQ(to->radius_green, 6);
    EXPECT_EQ(to->radius_blue, 7);
    EXPECT_EQ(to->data[16383], 0x5A);
    color_cube_copy(from, weights); // sizes differ: settings only
    EXPECT_EQ(weights->radius_blue, 7);
    // Still the 0 it was created with: the bitmap's 0x5A must not land in the larger weight cube.
    EXPECT_EQ(weights->data[16383], 0);
    color_cube_clear(to);
    EXPECT_EQ(to->data[16383], 0);
    for (ColorCube* c : {from, to, weights})
        color_cube_free(c);
}

TEST_F(ColorCubeTest, SampleOnALayerIsReadOverWhite)
{
    // Black at transparency 128 over white: 255 - ((255 x 257 x 127 + 32768) >> 16) = 128.
    wand_derive_settings(0, 0);
    wand_copy_radii();
    wand_add_color(0x80000000u | rgb(0, 0, 0), true);
    EXPECT_EQ(wand_cube_valid, 0);
    EXPECT_TRUE(wand_color_in_cube(rgb(128, 128, 128)));
    EXPECT_FALSE(wand_color_in_cube(rgb(0, 0, 0)));
    // Off a layer the top byte is ignored.
    wand_add_color(0x80000000u | rgb(0, 0, 0), false);
    // The lookups above rebuilt the cube and set the flag, so this 0 comes from the new sample.
    // The lookup below builds again and sets it to 1.
    EXPECT_EQ(wand_cube_valid, 0);
    EXPECT_TRUE(wand_color_in_cube(rgb(0, 0, 0)));
    EXPECT_EQ(wand_cube_valid, 1);
}

TEST_F(ColorCubeTest, BlurLineTakesRunningMeansWithRepeatedEnds)
{
    struct Case {
        std::vector<uint8_t> line;
        int32_t radius;
        std::vector<uint8_t> blurred;
    };
    // The window is 2 * radius + 1 cells, and the end cells stand in for those beyond the line.
    // For 255, 0, 0 at radius 1 the first mean is (255 + 255 + 0) / 3 = 170 and the second 255 / 3
    // = 85. A line shorter than the window works too: seven times 9 is still 9.
    const Case cases[] = {
        {{0, 0, 0, 255, 0, 0, 0}, 3, {36, 36, 36, 36, 36, 36, 36}},
        {{255, 0, 0, 0, 0}, 1, {170, 85, 0, 0, 0}},
        {{0, 0, 0, 0, 200}, 2, {0, 0, 40, 80, 120}},
        {{9}, 3, {9}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> line = c.line;
        // Scratch has room for the line with radius repeated cells at each end: 7 + 2 * 3 = 13 for
        // the first case.
        std::vector<uint8_t> scratch(line.size() + 2 * size_t(c.radius));
        blur_line(line.data(), int32_t(line.size()), 1, c.radius, scratch.data());
        EXPECT_EQ(line, c.blurred);
    }
}

TEST_F(ColorCubeTest, CubeBlurRunsAlongEveryAxis)
{
    // A full layer of 255 across one axis' value spreads 3 cells both ways
    // along that axis only.
    struct Case {
        int axis; // 0 red, 1 green, 2 blue
        int32_t at;
    };
    // Each layer lies more than 3 cells from the faces, so the repeated ends do not alter the
    // spread.
    for (const Case c : {Case{0, 10}, Case{1, 40}, Case{2, 16}}) {
        ColorCube* cube = color_cube_new(kColorCubeWeight);
        ASSERT_NE(cube, nullptr);
        // The inverse of cell(): the remainder by 64 is red, the plane number green, the row
        // within the plane blue.
        auto coordinate = [&](int32_t i) {
            return c.axis == 0 ? i % 64 : c.axis == 1 ? i / 2048 : (i / 64) % 32;
        };
        for (int32_t i = 0; i < 131072; ++i)
            cube->data[i] = coordinate(i) == c.at ? 255 : 0;
        color_cube_blur(cube, 3);
        for (int32_t i = 0; i < 131072; ++i) {
            const int32_t d = std::abs(coordinate(i) - c.at);
            // Along the axis one full cell in a window of seven gives 255 / 7 = 36. Across the
            // other two axes the values are constant, so their passes leave 36 and 0 as they are.
            ASSERT_EQ(cube->data[i], d <= 3 ? 36 : 0) << "axis " << c.axis << " cell " << i;
        }
        color_cube_free(cube);
    }
}

TEST_F(ColorCubeTest, InterpolatedWeightsStayInsideTheCube)
{
    // Feather 100 (decrement 155). At red cell 63 the next cell is red 0 of
    // the same row; at the top green and blue cells the cell stands for the
    // next. A reader that stepped past the row or the cube would see other
    // cells (or memory beyond the weight cube).
    struct Case {
        uint32_t sampled, pixel;
        int16_t mode;
        uint32_t top;
    };
    // A pixel's place within its cell sets the mix: red or green level 3 is 3 / 4 of the way, 192
    // of 256, and blue level 7 is 7 / 8, 224 of 256. Modes 0 and 1 put 255 minus the weight in the
    // top byte, mode 2 the weight itself.
    const Case cases[] = {
        // white: c0 = 255, red 0 of the row 0: (255 x 256 - 255 x 192 + 128) >> 8 = 64
        {rgb(255, 255, 255), rgb(255, 255, 255), 0, 255 - 64},
        {rgb(255, 255, 255), rgb(255, 255, 255), 2, 64},
        // red 0 sampled at the top green and blue cells, read from red 63: 191
        {rgb(0, 255, 255), rgb(255, 255, 255), 2, 191},
        {rgb(0, 255, 255), rgb(255, 255, 255), 1, 255 - 191},
        // inside: red 0 to red 1 (100) at fr 192: 255 x 256 - 155 x 192 -> 139
        {rgb(0, 0, 0), rgb(3, 0, 0), 2, 139},
        // green toward the next plane (100) at fg 192: 139, blue at fb 224: 119
        {rgb(0, 0, 0), rgb(0, 3, 0), 2, 139},
        {rgb(0, 0, 0), rgb(0, 0, 7), 2, 119},
        {rgb(0, 0, 0), rgb(0, 0, 0), 2, 255},
    };
    for (const Case& c : cases) {
        // Samples add up in the sample cube, so without the reset the earlier cases' colours would
        // still carry weight.
        reset_wand();
        sample(c.sampled, 0, fixed(100));
        // The 0xAA must vanish: the top byte is replaced by the weight, and the colour passes
        // through unchanged.
        const uint32_t weighed = wand_pixel_weight(0xAA000000u | c.pixel, c.mode);
        EXPECT_EQ(weighed >> 24, c.top) << std::hex << c.sampled << " " << c.pixel << " mode " << c.mode;
        EXPECT_EQ(weighed & 0xFFFFFF, c.pixel);
    }
}

TEST_F(ColorCubeTest, UnfeatheredWeightIsTheCell)
{
    sample(rgb(255, 255, 255), 0, 0);
    // White lies 3 / 4 of the way to the next red cell, and mixing would give 64 as in the
    // feathered case. Without feather the cell's own 255 is used. The third pixel has weight 0,
    // which mode 1 turns into 255.
    EXPECT_EQ(wand_pixel_weight(rgb(255, 255, 255), 2), 0xFF000000u | rgb(255, 255, 255));
    EXPECT_EQ(wand_pixel_weight(rgb(255, 255, 255), 0), rgb(255, 255, 255));
    EXPECT_EQ(wand_pixel_weight(rgb(0, 255, 255), 1), 0xFF000000u | rgb(0, 255, 255));
}

// The bit of an MSB-first row.
bool bit_of(const std::vector<uint8_t>& row, int64_t j)
{
    // Bit 10 is in byte 1, shifted down by 7 - 2 = 5. The index must lie within the row; callers
    // wrap or check it first.
    return (row[size_t(j / 8)] >> (7 - j % 8)) & 1;
}

TEST_F(ColorCubeTest, BitRowsRotateAndShiftBothWays)
{
    struct Case {
        std::vector<uint8_t> row;
        int32_t count;
        std::vector<uint8_t> rotated, shifted;
    };
    // A positive count moves bits toward the end of the row. In the first row, bits 0 and 23 move
    // by 1: bit 0 becomes 1, and bit 23 comes round to 0 when rotated (0xC0) but is lost when
    // shifted (0x40). Counts beyond the row's length wrap for rotation, so -25 on 24 bits acts as
    // -1, while a shift leaves only zeros.
    const Case cases[] = {
        {{0x80, 0x00, 0x01}, 1, {0xC0, 0x00, 0x00}, {0x40, 0x00, 0x00}},
        {{0x80, 0x00, 0x01}, -1, {0x00, 0x00, 0x03}, {0x00, 0x00, 0x02}},
        {{0x80, 0x00, 0x01}, 9, {0x00, 0xC0, 0x00}, {0x00, 0x40, 0x00}},
        {{0x80, 0x00, 0x01}, 24, {0x80, 0x00, 0x01}, {0x00, 0x00, 0x00}},
        {{0x80, 0x00, 0x01}, -25, {0x00, 0x00, 0x03}, {0x00, 0x00, 0x00}},
        {{0x80, 0, 0, 0, 0, 0, 0, 0x01}, 1, {0xC0, 0, 0, 0, 0, 0, 0, 0}, {0x40, 0, 0, 0, 0, 0, 0, 0}},
        {{0x80, 0, 0, 0, 0, 0, 0, 0x01}, -1, {0, 0, 0, 0, 0, 0, 0, 0x03}, {0, 0, 0, 0, 0, 0, 0, 0x02}},
        {{0x01, 0, 0, 0, 0, 0, 0, 0x80}, 1, {0, 0x80, 0, 0, 0, 0, 0, 0x40}, {0, 0x80, 0, 0, 0, 0, 0, 0x40}},
        {{0xFF, 0, 0, 0, 0, 0, 0, 0}, 60, {0xF0, 0, 0, 0, 0, 0, 0, 0x0F}, {0, 0, 0, 0, 0, 0, 0, 0x0F}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> out(c.row.size()), scratch(c.row.size());
        rotate_bit_row(c.row.data(), out.data(), scratch.data(), int32_t(c.row.size()), c.count);
        EXPECT_EQ(out, c.rotated) << "rotate " << c.count;
        shift_bit_row(c.row.data(), out.data(), scratch.data(), int32_t(c.row.size()), c.count);
        EXPECT_EQ(out, c.shifted) << "shift " << c.count;
    }

    // Every count on random rows against the bit-by-bit definition, the
    // 8-byte rows of the cube and other lengths, also in place.
    std::mt19937 random(47);
    for (int32_t length : {1, 3, 8, 13}) {
        std::vector<uint8_t> row(static_cast<size_t>(length)), out(row.size()), scratch(row.size());
        for (auto& b : row)
            b = uint8_t(random());
        const int64_t bits = int64_t(length) * 8;
        // The range runs 3 past the row's length both ways, covering zero, exact full turns and
        // counts beyond them.
        for (int32_t count = -int32_t(bits) - 3; count <= int32_t(bits) + 3; ++count) {
            rotate_bit_row(row.data(), out.data(), scratch.data(), length, count);
            // Bit j comes from bit j - count. The remainder of a negative number is negative in
            // C++, hence the added length: j 0, count 1 on 24 bits gives -1, then 23.
            for (int64_t j = 0; j < bits; ++j)
                ASSERT_EQ(bit_of(out, j), bit_of(row, (((j - count) % bits) + bits) % bits))
                    << length << " " << count << " " << j;
            shift_bit_row(row.data(), out.data(), scratch.data(), length, count);
            for (int64_t j = 0; j < bits; ++j) {
                const int64_t from = j - count;
                // The range test must come before bit_of, which would otherwise index outside the
                // row. Bits shifted in from there are 0.
                ASSERT_EQ(bit_of(out, j), from >= 0 && from < bits && bit_of(row, from))
                    << length << " " << count << " " << j;
            }
            std::vector<uint8_t> same = row;
            rotate_bit_row(same.data(), same.data(), scratch.data(), length, count);
            // The shift was the last to write out, so the rotation is made again before comparing.
            rotate_bit_row(row.data(), out.data(), scratch.data(), length, count);
            ASSERT_EQ(same, out) << "in place " << length << " " << count;
        }
    }
}

TEST_F(ColorCubeTest, OrAndBytes)
{
    const uint8_t source[3] = {0xF0, 0x0F, 0x55};
    uint8_t ored[3] = {0x01, 0x10, 0xAA};
    uint8_t anded[3] = {0x3C, 0x3C, 0xFF};
    // Only two of the three bytes are joined, so ored[2] shows whether the length is respected.
    or_bytes(source, ored, 2);
    and_bytes(source, anded, 3);
    EXPECT_EQ(ored[0], 0xF1);
    EXPECT_EQ(ored[1], 0x1F);
    EXPECT_EQ(ored[2], 0xAA); // past the length
    EXPECT_EQ(anded[0], 0x30);
    EXPECT_EQ(anded[1], 0x0C);
    EXPECT_EQ(anded[2], 0x55);
}

TEST_F(ColorCubeTest, FailedBuildLeavesTheCubeInvalidAndClear)
{
    sample(rgb(50, 50, 50), fixed(8), 0);
    // The new sample clears the flag while the weight cube still holds the weights of the first
    // build.
    wand_add_color(rgb(200, 10, 10), false);
    wand_cube_valid = 1; // a rebuild asked for even so
    const int64_t live = OktLiveBytes();
    OktSetMemoryBudget(live + 100); // no room for the temporary cubes
    wand_build_weight_cube();
    // Lifted before the checks, since a failing ASSERT would leave the test with the limit still
    // in force.
    OktSetMemoryBudget(0);
    EXPECT_EQ(OktLiveBytes(), live);
    EXPECT_EQ(wand_cube_valid, 0);
    // The old weights must not survive a failed build, or cells from the first sample would pass
    // for current ones.
    for (int32_t i = 0; i < 131072; ++i)
        ASSERT_EQ(weight(i), 0) << i;
    // The failure costs only the weights: both samples are still in the sample cube, so this
    // lookup, finding the flag at 0 and memory free again, brings both colours back.
    EXPECT_TRUE(wand_color_in_cube(rgb(200, 10, 10))); // the next test rebuilds it
    EXPECT_TRUE(wand_color_in_cube(rgb(50, 50, 50)));
}

} // namespace
