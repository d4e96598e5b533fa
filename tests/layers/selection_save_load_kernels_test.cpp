// The combine rows against the documented load and save tables, and their
// tile-wise application over a plane and a mask grid.
#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "layers/selection_save_load.h"
#include "layers/selection_save_load_internal.h"
#include "raster/tile_rows.h"
#include "tests/raster/tile_store_fixture.h"

namespace {

using selection_save_load::CombineDirection;

constexpr SelectionCombineOp kOps[] = {SelectionCombineOp::Replace, SelectionCombineOp::Add,
                                       SelectionCombineOp::Subtract, SelectionCombineOp::Intersect};

// The tables as documented: load t' from t and L, save L' from L and t.
uint32_t load_value(SelectionCombineOp op, int t, int l)
{
    switch (op) {
    case SelectionCombineOp::Replace:
        return uint32_t(l);
    case SelectionCombineOp::Add:
        return uint32_t(std::max(0, t + l - 255));
    case SelectionCombineOp::Subtract:
        return uint32_t(std::min(255, t + 255 - l));
    case SelectionCombineOp::Intersect:
        return uint32_t(255 - ((255 - l) * (255 - t) + 127) / 255);
    }
    return 0;
}
uint32_t save_value(SelectionCombineOp op, int l, int t)
{
    switch (op) {
    case SelectionCombineOp::Replace:
        return uint32_t(t);
    case SelectionCombineOp::Add:
        return uint32_t(std::max(0, l + t - 255));
    case SelectionCombineOp::Subtract:
        return uint32_t(std::min(255, l + 255 - t));
    case SelectionCombineOp::Intersect:
        return uint32_t(255 - ((255 - l) * (255 - t) + 127) / 255);
    }
    return 0;
}

struct PixelCase {
    const char* name;
    CombineDirection direction;
    SelectionCombineOp op;
    uint8_t view_masked;
    uint8_t t, m; // canvas mask byte, stored mask value before
    uint8_t want; // t' for a load, the stored m' for a save
};
const PixelCase kPixelCases[] = {
    // Worked by hand from the tables.
    {"save_selected_half_op0_new_mask", CombineDirection::Save, SelectionCombineOp::Replace, 0, 0, 0, 255},
    {"save_unselected_half_op0_new_mask", CombineDirection::Save, SelectionCombineOp::Replace, 0, 255, 0, 0},
    {"load_back_selected", CombineDirection::Load, SelectionCombineOp::Replace, 0, 255, 255, 0},
    {"load_back_unselected", CombineDirection::Load, SelectionCombineOp::Replace, 0, 0, 0, 255},
    {"add_full_selection_selects", CombineDirection::Load, SelectionCombineOp::Add, 1, 200, 0, 0},
    {"add_full_selection_over_none", CombineDirection::Load, SelectionCombineOp::Add, 0, 255, 255, 0},
    {"subtract_full_selection_deselects", CombineDirection::Load, SelectionCombineOp::Subtract, 1, 0, 0, 255},
    {"intersect_two_halves", CombineDirection::Load, SelectionCombineOp::Intersect, 1, 127, 127, 191},
    {"intersect_two_halves_selected_polarity", CombineDirection::Load, SelectionCombineOp::Intersect, 0, 127,
     128, 191},
    // L = 255 - 100 = 155, L' = max(0, 155 + 200 - 255) = 100, stored 255 - 100.
    {"save_add_into_selected_polarity", CombineDirection::Save, SelectionCombineOp::Add, 0, 200, 100, 155},
    // L = 10, L' = min(255, 10 + 255 - 50) = 215.
    {"save_subtract", CombineDirection::Save, SelectionCombineOp::Subtract, 1, 50, 10, 215},
    {"save_intersect", CombineDirection::Save, SelectionCombineOp::Intersect, 1, 127, 127, 191},
    // A layer mask (viewMasked 1) loaded with op 0 gives t' = m.
    {"layer_mask_shown_is_unselected", CombineDirection::Load, SelectionCombineOp::Replace, 1, 0, 255, 255},
    {"layer_mask_hidden_is_selected", CombineDirection::Load, SelectionCombineOp::Replace, 1, 255, 0, 0},
};

class CombinePixel : public testing::TestWithParam<PixelCase> {};

// Each case runs at every position of a row long enough for the vector
// path, so the eight-wide and the tail arithmetic both give the worked value.
TEST_P(CombinePixel, MatchesWorkedValue)
{
    const PixelCase& c = GetParam();
    constexpr int32_t kCount = 19;
    std::vector<uint32_t> plane(kCount, (uint32_t(c.t) << 24) | 0x00123456u);
    std::vector<uint8_t> mask(kCount, c.m);
    if (c.direction == CombineDirection::Load) {
        combine_load_row(plane.data(), mask.data(), kCount, c.view_masked, c.op);
        for (uint32_t pixel : plane)
            EXPECT_EQ(pixel, (uint32_t(c.want) << 24) | 0x00123456u) << c.name;
    } else {
        combine_save_row(mask.data(), plane.data(), kCount, c.view_masked, c.op);
        for (uint8_t value : mask)
            EXPECT_EQ(value, c.want) << c.name;
    }
}
INSTANTIATE_TEST_SUITE_P(Cases, CombinePixel, testing::ValuesIn(kPixelCases),
                         [](const testing::TestParamInfo<PixelCase>& param) {
                             return std::string(param.param.name);
                         });

// Every t and m pair of every op, both polarities, through rows whose
// lengths cross the eight-pixel steps; the bytes past the count stay.
TEST(CombineRows, EveryValuePairMatchesTheTables)
{
    std::mt19937 random(271);
    for (int32_t count : {1, 7, 8, 9, 16, 23, 250}) {
        for (SelectionCombineOp op : kOps) {
            for (uint8_t view_masked : {0, 1}) {
                for (int32_t round = 0; round < 40; ++round) {
                    std::vector<uint32_t> plane(size_t(count) + 1);
                    std::vector<uint8_t> mask(size_t(count) + 1);
                    for (auto& p : plane)
                        p = uint32_t(random());
                    for (auto& m : mask)
                        m = uint8_t(random());
                    std::vector<uint32_t> loaded = plane;
                    std::vector<uint8_t> saved = mask;
                    combine_load_row(loaded.data(), mask.data(), count, view_masked, op);
                    combine_save_row(saved.data(), plane.data(), count, view_masked, op);
                    for (int32_t x = 0; x < count; ++x) {
                        const int t = int(plane[x] >> 24);
                        const int l = view_masked ? mask[x] : 255 - mask[x];
                        ASSERT_EQ(loaded[x], (load_value(op, t, l) << 24) | (plane[x] & 0xFFFFFF));
                        const uint32_t stored = save_value(op, l, t);
                        ASSERT_EQ(saved[x], view_masked ? stored : 255 - stored);
                    }
                    EXPECT_EQ(loaded[count], plane[count]);
                    EXPECT_EQ(saved[count], mask[count]);
                }
            }
        }
    }
}

TEST(CombineRows, AnOpOutsideTheFourChangesNothing)
{
    uint32_t pixel = 0x80FFFFFF;
    uint8_t value = 7;
    combine_load_row(&pixel, &value, 1, 1, SelectionCombineOp(4));
    combine_save_row(&value, &pixel, 1, 1, SelectionCombineOp(4));
    EXPECT_EQ(pixel, 0x80FFFFFFu);
    EXPECT_EQ(value, 7);
}

// A canvas of 1,000 x 300 (five tile columns, two rows) and a mask grid of
// (1000 + 3) / 4 elements (two tile columns).
class CombineGrids : public TileStoreTest {
  protected:
    void SetUp() override
    {
        TileStoreTest::SetUp();
        ASSERT_TRUE(
            tile_grid_init(&plane_.grid, nullptr, kWidth, kHeight, 0xFF445566u, kElementPacked, 1, 0, 0));
        ASSERT_TRUE(tile_grid_init(&mask_.grid, nullptr, (kWidth + 3) / 4, kHeight, kMaskFill, kElementPacked,
                                   1, 0, 0));
    }
    void TearDown() override
    {
        tile_grid_free(&plane_.grid); // before the cache closes
        tile_grid_free(&mask_.grid);
        TileStoreTest::TearDown();
    }
    uint32_t canvas_at(int16_t x, int16_t y)
    {
        uint32_t value = 0;
        EXPECT_TRUE(tile_grid_get_row(&plane_.grid, y, x, 1, &value));
        return value;
    }
    // The stored layout: byte (x mod 960) + 960 (y mod 240) of tile (x / 960, y / 240).
    uint8_t& mask_byte(int32_t x, int32_t y, bool write)
    {
        TileSlotHandle tile = tile_grid_get_tile(&mask_.grid, int16_t(x / 960), int16_t(y / 240), write, 0);
        EXPECT_NE(tile, nullptr);
        return reinterpret_cast<uint8_t*>(tile_slot_of(tile)->data)[x % 960 + 960 * (y % 240)];
    }

    static constexpr int16_t kWidth = 1000, kHeight = 300;
    static constexpr uint32_t kMaskFill = 0x11111111u; // every value 17
    ScopedGrid plane_, mask_;
};

TEST_F(CombineGrids, PixelPastTheFirstMaskTilePairsWithItsByte)
{
    mask_byte(961, 250, true) = 77;
    mask_byte(5, 5, true) = 200;
    ASSERT_TRUE(selection_save_load::combine_grids(&plane_.grid, &mask_.grid, OktRect{0, 0, kHeight, kWidth},
                                                   1, SelectionCombineOp::Replace, CombineDirection::Load));
    EXPECT_EQ(canvas_at(961, 250), 0x4D445566u);
    EXPECT_EQ(canvas_at(5, 5), 0xC8445566u);
    EXPECT_EQ(canvas_at(960, 250), 0x11445566u);
    EXPECT_EQ(canvas_at(999, 299), 0x11445566u);
}

TEST_F(CombineGrids, OnlyTheRectangleIsCombinedEitherWay)
{
    const OktRect rect{10, 250, 245, 970}; // crosses both tile rows and both mask tiles
    // Unselected canvas (t = 255) saved into the selected polarity: L' = 255, m = 0.
    ASSERT_TRUE(selection_save_load::combine_grids(&plane_.grid, &mask_.grid, rect, 0,
                                                   SelectionCombineOp::Replace, CombineDirection::Save));
    for (auto [x, y, inside] : {std::tuple{250, 10, true},
                                {969, 244, true},
                                {961, 100, true},
                                {249, 10, false},
                                {970, 100, false},
                                {300, 9, false},
                                {300, 245, false}})
        EXPECT_EQ(mask_byte(x, y, false), inside ? 0 : 17) << x << "," << y;
    // A half-selected row (t = 127): m = 255 - 127 inside.
    std::vector<uint32_t> row(kWidth, 0x7F000000u);
    ASSERT_TRUE(tile_grid_put_row(&plane_.grid, 100, 0, kWidth, row.data()));
    ASSERT_TRUE(selection_save_load::combine_grids(&plane_.grid, &mask_.grid, rect, 0,
                                                   SelectionCombineOp::Replace, CombineDirection::Save));
    EXPECT_EQ(mask_byte(961, 100, false), 128);
    EXPECT_EQ(mask_byte(249, 100, false), 17);
    // Loaded back over the whole canvas: t' = 255 - m.
    ASSERT_TRUE(selection_save_load::combine_grids(&plane_.grid, &mask_.grid, OktRect{0, 0, kHeight, kWidth},
                                                   0, SelectionCombineOp::Replace, CombineDirection::Load));
    EXPECT_EQ(canvas_at(961, 100), 0x7F000000u);
    EXPECT_EQ(canvas_at(249, 100), 0xEE000000u);
    EXPECT_EQ(canvas_at(250, 10), 0xFF445566u);
    EXPECT_EQ(canvas_at(0, 0), 0xEE445566u);
}

TEST_F(CombineGrids, ATileThatCannotBeHadStopsTheCombine)
{
    shrink_to(1); // the pinned mask tile holds the only slot
    EXPECT_FALSE(selection_save_load::combine_grids(&plane_.grid, &mask_.grid, OktRect{0, 0, kHeight, kWidth},
                                                    1, SelectionCombineOp::Replace, CombineDirection::Load));
}

} // namespace
