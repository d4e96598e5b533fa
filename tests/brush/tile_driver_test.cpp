// The tile driver: which tiles a rectangle visits and in what order, clamping
// at the grid's edges, the planes and layout each mode chooses, and the modes'
// conditions.
#include "brush/tile_driver.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "brush/stroke_state.h"
#include "brush/variant_record.h"
#include "raster/picture.h"
#include "tests/raster/tile_store_fixture.h"

namespace {

// The tests run for_each_target_tile over a small layer with record_visit as the callback, which
// appends every visit to two global lists: a short form that can be compared with ==, and the full
// visit with its grids and cells. The fixture's visit() empties both lists first, so they describe
// the latest run alone. Which planes a mode takes, and whether it runs, also depends on the
// globals current_variant and stroke_selection, which the fixture sets up and puts back. One test
// skips the choice by mode and passes planes of its own to visit_target_planes.
struct Visited {
    int16_t column, row, left, top, width;
    friend bool operator==(const Visited&, const Visited&) = default;
};

// Both lists grow together in record_visit, so one index means the same visit in each.
std::vector<Visited> g_visited;
std::vector<TileVisit> g_visits;

// The visit is copied, so tests can read it after the driver has returned. The grid and cell
// pointers inside it still refer to the layer's own planes.
void record_visit(const TileVisitRequest&, const TileVisit& visit)
{
    g_visited.push_back({visit.column, visit.row, visit.tile_left, visit.tile_top, visit.tile_width});
    g_visits.push_back(visit);
}

// A 700 x 600 layer: 3 x 3 tiles, with all four planes.
class TileDriverTest : public TileStoreTest {
  protected:
    void SetUp() override
    {
        TileStoreTest::SetUp();
        layer_ = layer_new_image(kHeight, kWidth, 0);
        ASSERT_NE(layer_, nullptr);
        // The tests need these three planes active beside the colour plane, since wet and depth
        // modes visit nothing when a plane they use is not valid. Note the argument order:
        // tile_grid_init takes the width first, layer_new_image the height.
        for (TileGrid* grid : {&layer_->second_plane, &layer_->third_plane, &layer_->fourth_plane})
            ASSERT_TRUE(tile_grid_init(grid, layer_, kWidth, kHeight, 0, kElementPacked, 1, 0.0, 0.0));
        saved_variant_ = current_variant;
        stroke_selection = nullptr;
        stroke_target_layer = layer_;
        g_visited.clear();
        g_visits.clear();
    }
    // The globals let go of the layer before it is released, so stroke_target_layer is not left
    // pointing at it.
    void TearDown() override
    {
        current_variant = saved_variant_;
        stroke_selection = nullptr;
        stroke_target_layer = nullptr;
        picture_release(layer_);
        TileStoreTest::TearDown();
    }
    // The rectangle is a by-value parameter whose address is good for the length of the call,
    // which is all the driver needs here. Without a paint record the visits are made and no layout
    // is reported.
    std::vector<Visited> visit(int16_t mode, OktRect rect, DabPaintRecord* paint = nullptr)
    {
        g_visited.clear();
        g_visits.clear();
        for_each_target_tile({layer_, mode, &rect, paint, nullptr}, record_visit);
        return g_visited;
    }

    // Neither side is a multiple of 240: 700 = 2 * 240 + 220 and 600 = 2 * 240 + 120. The third
    // column and row are therefore only partly covered, yet their tiles are still reported as 240
    // wide.
    static constexpr int16_t kHeight = 600;
    static constexpr int16_t kWidth = 700;
    FloaterRecord* layer_ = nullptr;
    BrushVariant saved_variant_;
};

struct RangeCase {
    const char* name;
    OktRect rect; // top, left, bottom, right
    std::vector<Visited> tiles;
};

// The position follows from the cell, so tile(2, 1) has its left at 480 and its top at 240.
Visited tile(int16_t column, int16_t row)
{
    return {column, row, int16_t(column * 240), int16_t(row * 240), 240};
}

// Right and bottom are exclusive, so the last column is (right - 1) / 240: 240 gives column 0 and
// 241 gives column 1. Both ends are then held to the grid. For {300, 500, 310, 5000} the columns
// run from 500 / 240 = 2 to 4999 / 240 = 20, cut to 2, and the rows from 1 to 1, which leaves tile
// (2, 1).
const RangeCase kRangeCases[] = {
    {"one_tile", {0, 0, 240, 240}, {tile(0, 0)}},
    {"right_241_two_tiles_left_first", {0, 0, 240, 241}, {tile(0, 0), tile(1, 0)}},
    {"four_tiles_row_0_first", {0, 0, 241, 241}, {tile(0, 0), tile(1, 0), tile(0, 1), tile(1, 1)}},
    {"negative_left_starts_at_column_0", {10, -300, 20, 250}, {tile(0, 0), tile(1, 0)}},
    {"negative_top_starts_at_row_0", {-500, 10, 20, 20}, {tile(0, 0)}},
    {"right_beyond_last_column_stops_there", {300, 500, 310, 5000}, {tile(2, 1)}},
    {"bottom_beyond_last_row_stops_there", {500, 0, 3000, 10}, {tile(0, 2)}},
    {"whole_grid_and_more",
     {-1, -1, 721, 721},
     {tile(0, 0), tile(1, 0), tile(2, 0), tile(0, 1), tile(1, 1), tile(2, 1), tile(0, 2), tile(1, 2),
      tile(2, 2)}},
    // Truncating (right - 1) / 240 toward zero gives column 0 for a right
    // edge between -238 and 0: the rectangle still lies wholly to the left.
    {"wholly_left_near_edge", {0, -20, 10, -5}, {}},
    {"right_edge_at_0", {0, -20, 10, 0}, {}},
    {"wholly_above", {-30, 0, 0, 10}, {}},
    {"left_at_column_count", {0, 720, 10, 800}, {}},
    {"top_at_row_count", {720, 0, 800, 10}, {}},
    {"empty", {10, 10, 10, 10}, {}},
};

class TileRangeTest : public TileDriverTest, public ::testing::WithParamInterface<RangeCase> {};

// Comparing whole vectors checks the order of the visits as well as the set of tiles.
TEST_P(TileRangeTest, VisitsTheTouchedTilesRowByRow)
{
    EXPECT_EQ(visit(kTileModeColor, GetParam().rect), GetParam().tiles);
}

// The case name becomes part of the test's name, so it has to be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, TileRangeTest, ::testing::ValuesIn(kRangeCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(TileDriverTest, VisitCarriesTheCellsOfEveryChosenGridAtTheSamePosition)
{
    // 250 / 240 is 1 both across and down, which is the centre tile, cell 1 * 3 + 1 = 4 in each
    // plane.
    current_variant.pen_type = 22;
    current_variant.dab_type = 0;
    ASSERT_EQ(visit(kTileModeWet, {250, 250, 260, 260}).size(), 1u);
    // This reference lasts only until the next visit() empties g_visits.
    const TileVisit& v = g_visits[0];
    EXPECT_EQ(v.main_grid, &layer_->color_plane);
    EXPECT_EQ(v.second_grid, &layer_->second_plane);
    EXPECT_EQ(v.third_grid, &layer_->fourth_plane);
    EXPECT_EQ(v.main_cell, &layer_->color_plane.cells[4]);
    EXPECT_EQ(v.second_cell, &layer_->second_plane.cells[4]);
    EXPECT_EQ(v.third_cell, &layer_->fourth_plane.cells[4]);
    EXPECT_EQ(v.mode, kTileModeWet);
    EXPECT_EQ(v.tile_height, 240);
}

TEST_F(TileDriverTest, WetModeChoosesPlanesByMethodAndDabType)
{
    // Method 23 takes the third plane as its second grid, where method 22 in the test above takes
    // the second plane.
    current_variant.pen_type = 23; // WetRemoveDensity
    current_variant.dab_type = 13; // liquid ink
    ASSERT_EQ(visit(kTileModeWet, {0, 0, 10, 10}).size(), 1u);
    EXPECT_EQ(g_visits[0].second_grid, &layer_->third_plane);
    EXPECT_EQ(g_visits[0].third_grid, &layer_->second_plane);

    // 17 and 18 are the two sides of a boundary: up to 17 the third grid is the second plane, from
    // 18 it is the fourth.
    current_variant.dab_type = 17;
    ASSERT_EQ(visit(kTileModeWet, {0, 0, 10, 10}).size(), 1u);
    EXPECT_EQ(g_visits[0].third_grid, &layer_->second_plane);
    current_variant.dab_type = 18;
    ASSERT_EQ(visit(kTileModeWet, {0, 0, 10, 10}).size(), 1u);
    EXPECT_EQ(g_visits[0].third_grid, &layer_->fourth_plane);

    // Any of the three grids inactive: nothing is visited.
    layer_->fourth_plane.valid = 0;
    EXPECT_TRUE(visit(kTileModeWet, {0, 0, 10, 10}).empty());
    layer_->fourth_plane.valid = 1;
}

TEST_F(TileDriverTest, LayoutFollowsThePlaneAndIsWrittenOnlyWhenVisiting)
{
    // 9 is a marker that none of the layouts writes, so finding it afterwards proves the field was
    // left alone.
    DabPaintRecord paint{};
    paint.bytes_per_pixel = 9;
    paint.byte_index = 9;
    // Mode 3 writes no layout.
    EXPECT_EQ(visit(kTileModeFourth, {0, 0, 10, 10}, &paint).size(), 1u);
    EXPECT_EQ(g_visits[0].main_grid, &layer_->fourth_plane);
    EXPECT_EQ(paint.bytes_per_pixel, 9);
    // Mode 2 on an ordinary layer: the mask byte of each colour pixel.
    EXPECT_EQ(visit(kTileModeMask, {0, 0, 10, 10}, &paint).size(), 1u);
    EXPECT_EQ(g_visits[0].main_grid, &layer_->color_plane);
    EXPECT_EQ(paint.bytes_per_pixel, 4);
    EXPECT_EQ(paint.byte_index, 3);
    // Mode 4 needs the depth plane and writes the colour layout.
    EXPECT_EQ(visit(kTileModeDepth, {0, 0, 10, 10}, &paint).size(), 1u);
    EXPECT_EQ(g_visits[0].third_grid, &layer_->third_plane);
    EXPECT_EQ(paint.byte_index, 0);
    layer_->third_plane.valid = 0;
    // The marker is set again because the successful depth visit has just written 0 here.
    paint.byte_index = 9;
    EXPECT_TRUE(visit(kTileModeDepth, {0, 0, 10, 10}, &paint).empty());
    EXPECT_EQ(paint.byte_index, 9);
    layer_->third_plane.valid = 1;
    // An inactive colour plane stops every mode.
    layer_->color_plane.valid = 0;
    for (int16_t mode = kTileModeColor; mode <= kTileModeDepth; ++mode)
        EXPECT_TRUE(visit(mode, {0, 0, 10, 10}).empty()) << mode;
    layer_->color_plane.valid = 1;
}

TEST_F(TileDriverTest, PaintingAChannelStopsThePictureModes)
{
    // Kind 2 is the selection that stands for a channel being painted. All planes of the layer
    // stay valid, so the empty results below come from the selection and not from a missing plane.
    StrokeSelection channel;
    channel.kind = 2;
    stroke_selection = &channel;
    current_variant.pen_type = 2;
    for (int16_t mode : {kTileModeColor, kTileModeWet, kTileModeDepth})
        EXPECT_TRUE(visit(mode, {0, 0, 10, 10}).empty()) << mode;
    // The channel's own plane is the mask record's; without one, nothing.
    EXPECT_TRUE(visit(kTileModeMask, {0, 0, 10, 10}).empty());
    // The digital-wet methods paint the colour plane even then.
    current_variant.pen_type = 36;
    EXPECT_EQ(visit(kTileModeColor, {0, 0, 10, 10}).size(), 1u);
}

TEST_F(TileDriverTest, OneBytePlaneTilesAre960PixelsWide)
{
    // A channel plane of 2000 x 300 pixels: 500 elements across, 3 x 2 tiles.
    TileGrid channel_plane;
    // One element holds four one-byte pixels, so 2000 pixels make 500 elements, and a tile of 240
    // elements spans 960 pixels.
    ASSERT_TRUE(tile_grid_init(&channel_plane, nullptr, 500, 300, 0, kElementPacked, 1, 0.0, 0.0));
    TargetPlanes planes;
    planes.visit = true;
    planes.main_grid = &channel_plane;
    planes.tile_width = kTileWidthMaskPlane;
    planes.writes_layout = true;
    planes.bytes_per_pixel = 1;
    planes.byte_index = 0;
    DabPaintRecord paint{};
    // Columns run from 900 / 960 = 0 to 2099 / 960 = 2 and rows from 230 / 240 = 0 to 249 / 240 =
    // 1, which makes six visits.
    const OktRect rect{230, 900, 250, 2100};
    visit_target_planes({layer_, kTileModeMask, &rect, &paint, nullptr}, planes, record_visit);
    const std::vector<Visited> expected = {{0, 0, 0, 0, 960},     {1, 0, 960, 0, 960},
                                           {2, 0, 1920, 0, 960},  {0, 1, 0, 240, 960},
                                           {1, 1, 960, 240, 960}, {2, 1, 1920, 240, 960}};
    EXPECT_EQ(g_visited, expected);
    EXPECT_EQ(paint.bytes_per_pixel, 1);
    EXPECT_EQ(paint.byte_index, 0);
    // This grid belongs to the test and not to the layer, so releasing the layer would not free
    // it.
    tile_grid_free(&channel_plane);
}

TEST_F(TileDriverTest, ModeOutsideTheTableIsAProgramError)
{
    // Mode 5 is one past kTileModeDepth. In a debug build the death test runs the call in a child
    // process, so the list here stays empty in any case; the last check counts in release builds,
    // where the call runs in this process.
    const OktRect rect{0, 0, 10, 10};
    // Debug builds stop at the assertion; release builds visit nothing.
    EXPECT_DEBUG_DEATH(for_each_target_tile({layer_, 5, &rect, nullptr, nullptr}, record_visit), "");
    EXPECT_TRUE(g_visited.empty());
}

} // namespace
