// tests/media/impasto_deposit_test.cpp: the impasto depth row routines and
// the ploughed block operations, by their formulas.
#include "media/impasto_deposit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "brush/dab_methods.h"
#include "brush/stroke_state.h"
#include "brush/variant_record.h"
#include "raster/pixel_colour.h"

namespace impasto_deposit_test {
namespace {

using Routine = int32_t (*)(DepositRow*, DabPaintRecord*);

// One row of depth cells with its coverage, grain, source and mask rows, and
// the paint record and process-wide state the routines read.
class ImpastoDepositTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        saved_variant_ = current_variant;
        saved_record_ = dab_paint_record;
        saved_under_ = depth_under_dab;
        set_depth(1.0);
        set_smoothing(0.0);
    }
    void TearDown() override
    {
        current_variant = saved_variant_;
        dab_paint_record = saved_record_;
        depth_under_dab = saved_under_;
    }

    void set_depth(double depth)
    {
        paint.impasto_depth = int32_t(depth * 65536.0);
        paint.impasto_depth8 = uint16_t(paint.impasto_depth >> 8);
    }
    void set_smoothing(double smoothing)
    {
        paint.impasto_smoothing = int32_t(smoothing * 65536.0);
        paint.impasto_smoothing8 = uint16_t(paint.impasto_smoothing >> 8);
    }

    // Lays one row of `depths` with `routine`; the other rows are sized to it.
    void lay(Routine routine, uint16_t mode = 1)
    {
        const size_t n = depths.size();
        coverage.resize(n, 255);
        grain.resize(n, 255);
        source.resize(n, 0x00FFFFFF);
        mask.resize(n, 0xFF000000u);
        DepositRow row;
        row.mode = mode;
        row.count = int16_t(n);
        row.coverage = coverage.data();
        row.grain = grain.data();
        row.source = source.data();
        row.mask_row = mask.data();
        row.float_row = depths.data();
        looked_at = routine(&row, &paint);
    }

    DabPaintRecord paint;
    std::vector<uint32_t> depths;
    std::vector<uint8_t> coverage;
    std::vector<uint8_t> grain;
    std::vector<uint32_t> source;
    std::vector<uint32_t> mask;
    int32_t looked_at = -1;

  private:
    BrushVariant saved_variant_;
    DabPaintRecord saved_record_;
    uint32_t saved_under_ = 0;
};

struct StepCase {
    const char* name;
    Routine routine;
    double depth;
    int32_t flags;
    uint8_t grain;
    uint32_t source;
    int32_t start;
    int32_t expected;
};

// Full coverage, no smoothing, no selection: each method's step by its formula.
TEST_F(ImpastoDepositTest, EachMethodStepsByItsFormula)
{
    const StepCase cases[] = {
        {"pen_1_0", impasto_dab_depth_uniform, 1.0, 0, 255, 0, 0x8000, 0x8000 + 511},
        {"pen_3_0", impasto_dab_depth_uniform, 3.0, 0, 255, 0, 0x8000, 0x8000 + 1535},
        {"pen_subtract", impasto_dab_depth_uniform, 1.0, kImpastoSubtractFlag, 255, 0, 0x8000, 0x8000 - 511},
        {"pen_raise_at_top", impasto_dab_depth_uniform, 1.0, 0, 255, 0, 0xFFFF, 0xFFFF},
        {"pen_raise_near_top", impasto_dab_depth_uniform, 3.0, 0, 255, 0, 0xFF00, 0xFFFF},
        {"pen_lower_at_bottom", impasto_dab_depth_uniform, 1.0, kImpastoSubtractFlag, 255, 0, 0, 0},
        {"pen_lower_near_bottom", impasto_dab_depth_uniform, 3.0, kImpastoSubtractFlag, 255, 0, 100, 0},
        {"pen_depth_0", impasto_dab_depth_uniform, 0.0, 0, 255, 0, 0x8000, 0x8000},
        // ((65535 x 256 >> 8) x 255) >> 15
        {"grain_full", impasto_dab_depth_from_source_byte, 1.0, 0, 255, 0, 0x8000, 0x8000 + 509},
        {"grain_none", impasto_dab_depth_from_source_byte, 1.0, 0, 0, 0, 0x8000, 0x8000},
        {"grain_inverted", impasto_dab_depth_from_source_byte, 1.0, kImpastoInvertFlag, 0, 0, 0x8000,
         0x8000 + 509},
        {"grain_half_subtract", impasto_dab_depth_from_source_byte, 1.0, kImpastoSubtractFlag, 128, 0, 0x8000,
         0x8000 - 255},
        // L = 4095 for white: (4095 x 65535) >> 19
        {"luminance_white", impasto_dab_depth_from_pixel, 1.0, 0, 0, 0x00FFFFFF, 0x8000, 0x8000 + 511},
        {"luminance_black", impasto_dab_depth_from_pixel, 1.0, 0, 0, 0x00000000, 0x8000, 0x8000},
        {"luminance_black_inverted", impasto_dab_depth_from_pixel, 1.0, kImpastoInvertFlag, 0, 0x00000000,
         0x8000, 0x8000 + 511},
        // red: L = 77 x 255 >> 4 = 1227, (1227 x 65535) >> 19 = 153
        {"luminance_red", impasto_dab_depth_from_pixel, 1.0, 0, 0, 0x00FF0000, 0x8000, 0x8000 + 153},
        {"luminance_top_byte_ignored", impasto_dab_depth_from_pixel, 1.0, 0, 0, 0xFF000000, 0x8000, 0x8000},
        // saturation 255: (255 x 65535) >> 12, eight times the other steps
        {"saturation_red", impasto_dab_depth_from_color, 1.0, 0, 0, 0x00FF0000, 0x4000, 0x4000 + 4079},
        {"saturation_grey", impasto_dab_depth_from_color, 1.0, 0, 0, 0x00808080, 0x4000, 0x4000},
        {"saturation_grey_inverted", impasto_dab_depth_from_color, 1.0, kImpastoInvertFlag, 0, 0x00808080,
         0x4000, 0x4000 + 4079},
        {"saturation_subtract", impasto_dab_depth_from_color, 1.0, kImpastoSubtractFlag, 0, 0x0000FF00,
         0x8000, 0x8000 - 4079},
        {"saturation_clamped", impasto_dab_depth_from_color, 3.0, 0, 0, 0x000000FF, 0xF000, 0xFFFF},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        set_depth(c.depth);
        paint.impasto_draw_method = c.flags;
        depths.assign(3, 0xABCD0000u | uint32_t(c.start));
        grain.assign(3, c.grain);
        source.assign(3, c.source);
        lay(c.routine);
        EXPECT_EQ(looked_at, 3);
        for (uint32_t cell : depths) {
            EXPECT_EQ(cell & 0xFFFF, uint32_t(c.expected));
            EXPECT_EQ(cell >> 16, 0xABCDu); // the upper half of a cell is kept
        }
    }
}

TEST_F(ImpastoDepositTest, SaturatedPixelsHaveFullSaturationByte)
{
    // The method-5 cases above rest on this.
    EXPECT_EQ((rgb_to_hls(0x00FF0000) >> 16) & 0xFF, 255u);
    EXPECT_EQ((rgb_to_hls(0x00808080) >> 16) & 0xFF, 0u);
}

TEST_F(ImpastoDepositTest, CoverageZeroNeverChangesADepthNotEvenByLevelling)
{
    set_smoothing(1.0);
    depth_under_dab = 0xF000;
    const Routine routines[] = {impasto_dab_depth_uniform,    impasto_dab_depth_erase,
                                impasto_dab_depth_plow,       impasto_dab_depth_from_source_byte,
                                impasto_dab_depth_from_pixel, impasto_dab_depth_from_color};
    for (Routine routine : routines) {
        for (uint16_t mode : {uint16_t(1), uint16_t(2), uint16_t(3)}) {
            SCOPED_TRACE(std::to_string(mode));
            depths = {0x1234, 0x8000, 0xFFFF};
            coverage.assign(3, 0);
            source.assign(3, 0x00FF0000);
            mask.assign(3, 0x80000000u);
            lay(routine, mode);
            EXPECT_EQ(depths, (std::vector<uint32_t>{0x1234, 0x8000, 0xFFFF}));
        }
    }
}

TEST_F(ImpastoDepositTest, SelectionModesWeightTheCoverageByTheMaskByte)
{
    struct Case {
        uint16_t mode;
        uint32_t mask;
        int32_t step;
    };
    // f = (m x 255 x 257 + 128) >> 8 (65279 for m = 255); step = f x 256 >> 15.
    const Case cases[] = {
        {1, 0x00000000u, 511}, // no selection: the mask is not read
        {2, 0x00000000u, 0},
        {2, 0xFF000000u, 509},
        {2, 0x80FFFFFFu, 256},
        {3, 0xFF000000u, 0},
        {3, 0x00000000u, 509},
        {3, 0x7F000000u, 256},
        {0, 0xFF000000u, 0}, // modes other than 1 to 3 lay
                             // nothing
        {4, 0xFF000000u, 0},
    };
    set_smoothing(1.0);
    depth_under_dab = 0xF000; // a pixel the selection keeps out is not levelled either
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.mask >> 24));
        set_smoothing(c.step == 0 ? 1.0 : 0.0);
        depths.assign(2, 0x8000);
        mask.assign(2, c.mask);
        lay(impasto_dab_depth_uniform, c.mode);
        EXPECT_EQ(depths[0], uint32_t(0x8000 + c.step));
    }
}

TEST_F(ImpastoDepositTest, RowsWithoutWhatTheyReadLayNothing)
{
    depths.assign(2, 0x8000);
    DepositRow row;
    row.count = 2;
    std::vector<uint8_t> full(2, 255);
    row.coverage = full.data();
    // No depth row.
    EXPECT_EQ(impasto_dab_depth_uniform(&row, &paint), 0);
    row.float_row = depths.data();
    // No grain row, no source row, no mask row in a selection mode.
    EXPECT_EQ(impasto_dab_depth_from_source_byte(&row, &paint), 0);
    EXPECT_EQ(impasto_dab_depth_from_pixel(&row, &paint), 0);
    EXPECT_EQ(impasto_dab_depth_from_color(&row, &paint), 0);
    EXPECT_EQ(impasto_dab_depth_plow(&row, &paint), 0);
    row.mode = 2;
    EXPECT_EQ(impasto_dab_depth_uniform(&row, &paint), 0);
    row.mode = 1;
    row.count = 0;
    EXPECT_EQ(impasto_dab_depth_uniform(&row, &paint), 0);
    row.count = -3;
    EXPECT_EQ(impasto_dab_depth_erase(&row, &paint), 0);
    EXPECT_EQ(depths, (std::vector<uint32_t>{0x8000, 0x8000}));
    row.count = 2;
    EXPECT_EQ(impasto_dab_depth_uniform(&row, &paint), 2);
    EXPECT_EQ(depths[1], 0x8000u + 511);
}

TEST_F(ImpastoDepositTest, PenLimitMovesTowardFlatAndNeverCrossesIt)
{
    struct Case {
        int32_t start;
        double depth;
        double smoothing;
        uint32_t reference;
        int32_t expected;
    };
    const Case cases[] = {
        {0xA000, 1.0, 0.0, 0, 0xA000 - 511},
        {0x6000, 1.0, 0.0, 0, 0x6000 + 511},
        {0x8100, 1.0, 0.0, 0, 0x8000}, // raised, within one step: stops at flat
        {0x7F00, 3.0, 0.0, 0, 0x8000}, // sunken
        {0x8000, 3.0, 0.0, 0, 0x8000},
        {0x8001, 1.0, 0.0, 0, 0x8000},
        {0x7FFF, 1.0, 0.0, 0, 0x8000},
        // Levelling toward a reference on the other side of flat stops at flat too.
        {0x9000, 0.0, 1.0, 0x1000, 0x8000},
        {0x7000, 0.0, 1.0, 0xF000, 0x8000},
        {0x9000, 1.0, 1.0, 0x2000, 0x8000},
        // Levelling on the same side goes on as the other methods level.
        {0xC000, 0.0, 1.0, 0xA000, 0xA000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " " + std::to_string(c.reference));
        set_depth(c.depth);
        set_smoothing(c.smoothing);
        depth_under_dab = c.reference;
        depths.assign(1, uint32_t(c.start));
        lay(impasto_dab_depth_erase);
        EXPECT_EQ(int32_t(depths[0]), c.expected);
        if (c.start > 0x8000) {
            EXPECT_GE(depths[0], 0x8000u);
        }
        if (c.start < 0x8000) {
            EXPECT_LE(depths[0], 0x8000u);
        }
    }
    // Many dabs on a raised cell end exactly at flat and stay there.
    set_depth(3.0);
    set_smoothing(0.0);
    depths.assign(1, 0xFFFF);
    for (int dab = 0; dab < 40; ++dab)
        lay(impasto_dab_depth_erase);
    EXPECT_EQ(depths[0], 0x8000u);
}

TEST_F(ImpastoDepositTest, LevellingPullsTowardTheDepthUnderTheDab)
{
    set_depth(0.0);
    depth_under_dab = 0x9000;
    depths.assign(1, 0x8000);
    set_smoothing(0.0);
    lay(impasto_dab_depth_uniform);
    EXPECT_EQ(depths[0], 0x8000u); // smoothing 0: nothing pulled
    set_smoothing(1.0);
    lay(impasto_dab_depth_uniform);
    // (0x1000 x 65535 >> 16) x 256 >> 8
    EXPECT_EQ(depths[0], 0x8FFFu);
    depths.assign(1, 0xA000);
    lay(impasto_dab_depth_uniform);
    EXPECT_EQ(depths[0], 0x9000u); // (-0x1000 x 65535) >> 16 rounds down to -0x1000
    // Half smoothing at half coverage: (0x1000 x 32896 >> 16) x 128 >> 8 = 1028
    set_smoothing(0.5);
    depths.assign(1, 0x8000);
    coverage.assign(1, 128);
    lay(impasto_dab_depth_uniform);
    EXPECT_EQ(depths[0], 0x8000u + 1028);
    // Then the step: levelled, then raised by 511.
    set_smoothing(1.0);
    set_depth(1.0);
    coverage.assign(1, 255);
    depths.assign(1, 0x8000);
    lay(impasto_dab_depth_uniform);
    EXPECT_EQ(depths[0], 0x8FFFu + 511);
}

TEST_F(ImpastoDepositTest, PloughMovesTowardThePloughedDepth)
{
    struct Case {
        uint8_t coverage;
        uint32_t depth;
        uint32_t source;
        uint32_t expected;
    };
    const Case cases[] = {
        // f = 65535: ((0) e + 65535 s) >> 16, a copy to within its last step
        {255, 0x1000, 0x9000, 0x8FFF},
        {255, 0x1000, 0xFFFF9000u, 0x8FFF}, // only the low 16 bits of the source are a depth
        {255, 0x9000, 0x9000, 0x8FFF},
        {255, 0xFFFF, 0xFFFF, 0xFFFE},
        // f = 32896: (32639 x 0x4000 + 32896 x 0xC000) >> 16, about halfway
        {128, 0x4000, 0xC000, 32831},
        {128, 0xC000, 0x4000, 32703},
    };
    set_depth(3.0);
    paint.impasto_draw_method = kImpastoSubtractFlag; // the plough has no direction
    set_smoothing(1.0);
    depth_under_dab = 0; // and no levelling
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.coverage) + " " + std::to_string(c.source));
        depths.assign(1, 0x55550000u | c.depth);
        coverage.assign(1, c.coverage);
        source.assign(1, c.source);
        lay(impasto_dab_depth_plow);
        EXPECT_EQ(depths[0], 0x55550000u | c.expected);
    }
}

TEST_F(ImpastoDepositTest, BiasRowStepsTheBlockByTheDepth)
{
    struct Case {
        const char* name;
        int32_t method;
        int32_t flags;
        double depth;
        uint32_t cell;
        uint32_t expected;
    };
    // a = depth (16.16) >> 12: 16 at 1.0, 48 at 3.0.
    const Case cases[] = {
        {"add", 1, 0, 1.0, 0x12348000u, 0x8010},
        {"subtract", 1, kImpastoSubtractFlag, 1.0, 0x8000, 0x7FF0},
        {"add_3", 3, 0, 3.0, 0x8000, 0x8030},
        {"clamped_top", 1, 0, 3.0, 0xFFF0, 0xFFFF},
        {"clamped_bottom", 1, kImpastoSubtractFlag, 3.0, 0x0010, 0},
        {"limit_raised", 2, 0, 1.0, 0x8008, 0x8000},
        {"limit_sunken", 2, kImpastoSubtractFlag, 1.0, 0x7FF8, 0x8000},
        {"limit_far", 2, 0, 1.0, 0xA000, 0xA000 - 16},
        {"limit_far_sunken", 2, 0, 3.0, 0x1000, 0x1000 + 48},
        {"depth_below_a_step", 1, 0, 0.01, 0x12348000u, 0x12348000u}, // a = 0: nothing, bits kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dab_paint_record = {};
        dab_paint_record.impasto_draw_to = c.method;
        dab_paint_record.impasto_draw_method = c.flags;
        dab_paint_record.impasto_depth = int32_t(c.depth * 65536.0);
        uint32_t cells[3] = {c.cell, c.cell, c.cell};
        impasto_depth_bias_row(cells, 3);
        for (uint32_t cell : cells)
            EXPECT_EQ(cell, c.expected);
    }
}

// The block operations read the variant's smoothing.
class DirectionalAverageTest : public ImpastoDepositTest {
  protected:
    // (d (0xFFFF - w) + a w + 0x8000) >> 16 with w of smoothing 1.0 (32768).
    static uint32_t mixed(uint32_t depth, uint32_t average)
    {
        constexpr uint64_t w = 32768;
        return uint32_t((uint64_t(depth) * (0xFFFF - w) + uint64_t(average) * w + 0x8000) >> 16);
    }
};

TEST_F(DirectionalAverageTest, OnePixelOfMotionAveragesTheNeighbourInItsDirection)
{
    current_variant.smoothing = 1.0f;
    struct Case {
        const char* name;
        int32_t dy, dx;
        int32_t row, column; // the neighbour of the centre cell
    };
    const Case cases[] = {
        {"right", 0, 1, 1, 2},
        {"left", 0, -1, 1, 0},
        {"down", 1, 0, 2, 1},
        {"up", -1, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 3 x 3 cells in a block of stride 4; the fourth column is not the block's.
        std::vector<uint32_t> block(12);
        for (int32_t i = 0; i < 12; ++i)
            block[size_t(i)] = 0x77770000u | uint32_t(1000 + 100 * i);
        const std::vector<uint32_t> before = block;
        impasto_depth_directional_average(block.data(), 4, 3, 3, c.dy, c.dx);
        const uint32_t centre = before[5] & 0xFFFF;
        const uint32_t neighbour = before[size_t(c.row * 4 + c.column)] & 0xFFFF;
        EXPECT_EQ(block[5], 0x77770000u | mixed(centre, neighbour));
        for (int32_t row = 0; row < 3; ++row)
            EXPECT_EQ(block[size_t(row * 4 + 3)], before[size_t(row * 4 + 3)]);
    }
    // At the block's edge the walk stays on the edge: the cell averages itself.
    std::vector<uint32_t> edge = {500, 700};
    impasto_depth_directional_average(edge.data(), 2, 1, 2, 0, 1);
    EXPECT_EQ(edge[0], mixed(500, 700));
    EXPECT_EQ(edge[1], mixed(700, 700));
}

TEST_F(DirectionalAverageTest, TheWalkFollowsTheErrorTerm)
{
    current_variant.smoothing = 1.0f;
    // dx = 4, dy = 2 (major along columns, h from -2): from (0, 0) the walk
    // reaches (0,1) (1,1) (1,2) (1,3) (2,3) (2,4).
    std::vector<uint32_t> block(15);
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 5; ++c)
            block[size_t(r * 5 + c)] = uint32_t(1000 + 10 * r + c);
    impasto_depth_directional_average(block.data(), 5, 3, 5, 2, 4);
    const uint32_t average = (1001 + 1011 + 1012 + 1013 + 1023 + 1024) / 6;
    EXPECT_EQ(block[0], mixed(1000, average));
    // dx = 1, dy = 3 (major along rows, h from -1): (1,0) (1,1) (2,1) (3,1).
    std::vector<uint32_t> tall(8);
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t c = 0; c < 2; ++c)
            tall[size_t(r * 2 + c)] = uint32_t(2000 + 10 * r + c);
    impasto_depth_directional_average(tall.data(), 2, 4, 2, 3, 1);
    EXPECT_EQ(tall[0], mixed(2000, (2010 + 2011 + 2021 + 2031) / 4));
}

TEST_F(DirectionalAverageTest, NothingWithoutMotionOrSmoothing)
{
    std::vector<uint32_t> block = {100, 5000, 9000, 60000};
    const std::vector<uint32_t> before = block;
    current_variant.smoothing = 1.0f;
    impasto_depth_directional_average(block.data(), 2, 2, 2, 0, 0);
    EXPECT_EQ(block, before);
    current_variant.smoothing = 0.0009f;
    impasto_depth_directional_average(block.data(), 2, 2, 2, 1, 1);
    EXPECT_EQ(block, before);
    // Half smoothing mixes a quarter in: w = 0.5 x 0.5 x 65536 + 0.5 = 16384.
    current_variant.smoothing = 0.5f;
    impasto_depth_directional_average(block.data(), 2, 2, 2, 0, 1);
    EXPECT_EQ(block[0], uint32_t((100ull * (0xFFFF - 16384) + 5000ull * 16384 + 0x8000) >> 16));
}

TEST_F(DirectionalAverageTest, LongMotionsSumInSixtyFourBits)
{
    // 70,000 steps over cells of 0xFFFF sum past 2^32.
    current_variant.smoothing = 1.0f;
    std::vector<uint32_t> block = {0x1234FFFFu, 0xFFFF};
    impasto_depth_directional_average(block.data(), 2, 1, 2, 0, 70000);
    EXPECT_EQ(block[0], 0x12340000u | mixed(0xFFFF, 0xFFFF));
    EXPECT_EQ(block[1], mixed(0xFFFF, 0xFFFF));
    // A long diagonal on a block of one cell.
    std::vector<uint32_t> one = {40000};
    impasto_depth_directional_average(one.data(), 1, 1, 1, -50000, 50000);
    EXPECT_EQ(one[0], mixed(40000, 40000));
}

} // namespace
} // namespace impasto_deposit_test
