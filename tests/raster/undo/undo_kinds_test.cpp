// The kinds of undo steps: the kind table and its flip pairs, the exchange of
// saved tiles and of whole planes with their geometry, the resolution, the
// canvas-size, resize and layer-mask-applied steps, and the kinds whose
// objects do not exist yet. Every built exchange done twice must
// give back the state before it bit for bit.
#include "raster/undo/undo_kinds.h"

#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "brush/stroke_state.h"
#include "platform/okt_geometry.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/undo/undo_record.h"
#include "shell/front_document.h"
#include "tests/raster/undo/undo_fixture.h"

namespace {

// Runs the exchange half of undo against hand-built records, with no undo history behind them. The
// fixtures form a chain: the first pairs a small picture with a zeroed record, the second adds a
// layer inside a group, the third adds a list of size entries. A typical case writes numbered
// patterns into the live planes and the record's copies, keeps the elements as vectors, then calls
// undo_swap_record once to check the new state and again to compare with those vectors. The
// changed area, the last stroke point and the front document are globals, so cases set them before
// the call and read them after it.
constexpr OktRect kWholePicture{0, 0, 480, 480};

// The picture is 480 x 480 and a tile is 240 on a side, so each canvas plane has two columns and
// two rows of cells. The record starts zeroed with the document as both owner and target, and
// is_layer stays 0, which makes a pixel step act on the canvas until a derived fixture points it
// at a layer.
class UndoKindsTest : public TileStoreTest {
  protected:
    void SetUp() override
    {
        TileStoreTest::SetUp();
        doc_ = picture_new_default(480, 480, nullptr, 0x00102030, 0);
        ASSERT_NE(doc_, nullptr);
        record_.document = doc_;
        record_.target = doc_;
        record_.kind = UNDO_PIXELS;
    }
    void TearDown() override
    {
        // One case makes doc_ the front document. The global has to let go of it before the
        // picture is released, or it would point at freed memory when the next case runs.
        g_front_document = nullptr;
        // The grids live inside record_ by value, so they are freed by hand. A case seldom fills
        // more than one or two of them, so the free is also called on grids that are still zeroed.
        for (TileGrid* grid : {&record_.colour_snapshot, &record_.plane2_snapshot, &record_.plane3_snapshot,
                               &record_.plane4_snapshot, &record_.layer_copy})
            tile_grid_free(grid);
        picture_release(doc_);
        TileStoreTest::TearDown();
    }

    // A snapshot like `live` whose cell (column, row) holds the pattern `seed` and is saved.
    static void save_pattern(TileGrid& snapshot, const TileGrid& live, int16_t column, int16_t row,
                             uint32_t seed)
    {
        // The grid is made on the first call only, so further calls can save more cells into the
        // same snapshot. The size is rebuilt from whole tiles: 2 columns give 2 * 240 = 480. An
        // ASSERT that fails in here returns from this helper alone and the calling case carries
        // on.
        if (!snapshot.valid) {
            ASSERT_TRUE(tile_grid_init_like(&snapshot, nullptr, int16_t(live.columns * kTileSide),
                                            int16_t(live.rows * kTileSide), &live));
        }
        // The fourth argument is 1 here and in write_tile, where the tile is about to be written,
        // and 0 in the checks that only read the tile back.
        const TileSlotHandle tile = tile_grid_get_tile(&snapshot, column, row, 1, 0);
        ASSERT_NE(tile, nullptr);
        write_pattern(tile_slot_of(tile)->data, seed);
        // The flag is what makes the exchange take this cell; a snapshot cell without it is passed
        // over. Cells are stored row by row, so column 1, row 1 of a two-column grid is cell 1 * 2
        // + 1 = 3.
        snapshot.cells[row * snapshot.columns + column].flags |= CELL_IN_UNDO;
    }

    DocumentRecord* doc_ = nullptr;
    UndoRecord record_{};
};

// Reads the whole plane through the row reader, so cells that hold just one value are compared in
// the same way as cells with a tile. The extent is that of the grid and not of the picture: two
// columns and two rows give 480 * 480 = 230400 elements, including any part of the edge tiles
// beyond the picture.
std::vector<uint32_t> elements_of(TileGrid& grid)
{
    std::vector<uint32_t> out(size_t(grid.rows * kTileSide) * size_t(grid.columns * kTileSide));
    const int16_t width = int16_t(grid.columns * kTileSide);
    for (int16_t y = 0; y < grid.rows * kTileSide; ++y)
        tile_grid_get_row(&grid, y, 0, width, &out[size_t(y) * size_t(width)]);
    return out;
}

// Unlike save_pattern, this needs a grid that is already set up and leaves the cell's flags alone.
// It therefore suits live planes and those copies that are exchanged whole, where no cell has to
// be marked as saved.
void write_tile(TileGrid& grid, int16_t column, int16_t row, uint32_t seed)
{
    const TileSlotHandle tile = tile_grid_get_tile(&grid, column, row, 1, 0);
    ASSERT_NE(tile, nullptr);
    write_pattern(tile_slot_of(tile)->data, seed);
}

// Goes through the row reader because after an exchange the cell may hold a single value and no
// tile to look into. For column 1, row 0 it reads the element at y = 0, x = 240, the first one of
// that tile.
uint32_t tile_element(TileGrid& grid, int16_t column, int16_t row)
{
    uint32_t value = 0;
    tile_grid_get_row(&grid, int16_t(row * kTileSide), int16_t(column * kTileSide), 1, &value);
    return value;
}

// ---- the kind table ----

TEST(UndoKindTable, FlipPairs)
{
    // kind, kind after one exchange
    const int16_t pairs[][2] = {
        {1, 1},
        {2, 2},
        {3, 4},
        {4, 3},
        {5, 5},
        {6, 7},
        {7, 6},
        {8, 8},
        {9, 10},
        {10, 9},
        {11, 11},
        {12, 13},
        {13, 12},
        {14, 15},
        {15, 14},
        {16, 16},
        {17, 17},
        {18, 18},
        {19, 19},
        {20, 20},
        {21, 21},
        {22, 22},
        {23, 23},
        {24, 25},
        {25, 24},
        {26, 26},
        {27, 27},
        {28, 28},
        {29, 29},
        {30, 31},
        {31, 30},
        {32, 32},
        {33, 34},
        {34, 33},
        {35, 35},
        {36, 37},
        {37, 36},
        {38, 39},
        {39, 38},
        {40, 40},
        // not kinds: unchanged
        {0, 0},
        {41, 41},
        {-1, -1},
    };
    // Both directions of each flipping pair are in the list, so 3 to 4 together with 4 to 3 also
    // shows that two exchanges lead back to the first kind.
    for (const auto& pair : pairs)
        EXPECT_EQ(undo_kind_after_swap(pair[0]), pair[1]) << "kind " << pair[0];
}

TEST(UndoKindTable, KindValues)
{
    // The order of this array is the check: the element at index i must have the value i + 1, so
    // UNDO_PIXELS is 1 and UNDO_GROUT_COLOUR, at index 27, is 28. A new kind put in the middle of
    // the enumeration would shift the later ones and fail here.
    const int16_t kinds[] = {UNDO_PIXELS,
                             UNDO_SELECTION,
                             UNDO_LAYER_ADDED,
                             UNDO_LAYER_REMOVED,
                             UNDO_LAYER_ORDER,
                             UNDO_PIXELS_LAYER_ADDED,
                             UNDO_PIXELS_LAYER_REMOVED,
                             UNDO_LAYER_REPLACED,
                             UNDO_PIXELS_LAYERS_BACK,
                             UNDO_PIXELS_LAYERS_DROPPED,
                             UNDO_LAYERS_SWAPPED,
                             UNDO_UNGROUPED,
                             UNDO_GROUPED,
                             UNDO_GROUP_OUT,
                             UNDO_GROUP_IN,
                             UNDO_LAYER_ATTRIBUTES,
                             UNDO_MASK_VIEW,
                             UNDO_OPACITY,
                             UNDO_FEATHER,
                             UNDO_METHODS,
                             UNDO_CANVAS_SIZE,
                             UNDO_RESIZE,
                             UNDO_RESOLUTION,
                             UNDO_TILES_LAID,
                             UNDO_TILES_ERASED,
                             UNDO_TILE_COLOURS,
                             UNDO_MOSAIC_PIXELS,
                             UNDO_GROUT_COLOUR};
    for (int16_t i = 0; i < int16_t(std::size(kinds)); ++i)
        EXPECT_EQ(kinds[i], i + 1);
    // The second run starts at 30, because 29 has no name and does nothing when exchanged. Index
    // 10, UNDO_LAYER_MASK_APPLIED, must therefore be 40, the last value that the flip table treats
    // as a kind.
    const int16_t upper[] = {UNDO_OBJECTS,          UNDO_OBJECTS_UNDONE,     UNDO_SHAPE_ATTRIBUTES,
                             UNDO_MASK_ADDED,       UNDO_MASK_REMOVED,       UNDO_MASK_ATTRIBUTES,
                             UNDO_LAYER_MASK_ADDED, UNDO_LAYER_MASK_REMOVED, UNDO_MASK_FROM_ALPHA_UNDONE,
                             UNDO_MASK_FROM_ALPHA,  UNDO_LAYER_MASK_APPLIED};
    for (int16_t i = 0; i < int16_t(std::size(upper)); ++i)
        EXPECT_EQ(upper[i], i + 30);
}

// ---- dispatch ----

TEST_F(UndoKindsTest, KindsWithoutTheirObjectsAnswerNotAvailable)
{
    // Kind 27 is left out because it is exchanged like plain pixels. Of the four here, 24 and 25
    // would turn into each other after a completed exchange, so for them the unchanged kind shows
    // that the refusal came before the flip.
    const int16_t missing[] = {24, 25, 26, 28};
    for (const int16_t kind : missing) {
        record_.kind = kind;
        EXPECT_EQ(undo_swap_record(&record_), kUndoSwapNotAvailable) << kind;
        EXPECT_EQ(record_.kind, kind) << "a refused exchange must not flip the kind";
    }
}

TEST_F(UndoKindsTest, NonKindsAndKind29DoNothing)
{
    // 0 and 41 lie directly outside the range of kinds, and -3 covers a negative value. The answer
    // differs from the one for kinds that lack their objects: there is nothing to do here, which
    // is not a refusal. A null record gets the same answer.
    for (const int16_t kind : {int16_t(0), int16_t(29), int16_t(41), int16_t(-3)}) {
        record_.kind = kind;
        EXPECT_EQ(undo_swap_record(&record_), kUndoSwapNothing) << kind;
        EXPECT_EQ(record_.kind, kind);
    }
    EXPECT_EQ(undo_swap_record(nullptr), kUndoSwapNothing);
}

// ---- pixels on the canvas ----

TEST_F(UndoKindsTest, CanvasPixelsExchangeSavedTilesOnlyAndTwiceRestore)
{
    // The tiles set up the three cases a cell can be in: (0, 0) has a tile on both sides, (1, 0)
    // has a live tile against a saved single value, and (1, 1) was changed but has no saved flag.
    // The seeds differ, so a pattern found later tells which side it came from.
    TileGrid& live = doc_->color_plane;
    write_tile(live, 0, 0, 1);
    write_tile(live, 1, 1, 2); // written during the step but not saved: never exchanged
    save_pattern(record_.colour_snapshot, live, 0, 0, 3);
    // A uniform saved cell: the canvas was one colour there before the step.
    TileCell& saved_uniform = record_.colour_snapshot.cells[1];
    // Cell 1 is column 1, row 0. It gets the flag and a value but no tile, so the exchange has to
    // move a tile one way and a plain value the other. The snapshot grid must exist by now, which
    // is why save_pattern runs earlier.
    saved_uniform.flags |= CELL_IN_UNDO;
    saved_uniform.value = 0x00ABCDEF;
    write_tile(live, 1, 0, 4);
    record_.stroke_point[0] = 0x50000;
    record_.stroke_point[1] = 0x60000;
    g_last_stroke_point[0] = 0x70000;
    g_last_stroke_point[1] = 0x80000;

    const std::vector<uint32_t> live_before = elements_of(live);
    const std::vector<uint32_t> saved_before = elements_of(record_.colour_snapshot);

    // Both kinds can use the same setup because each pass ends with a second exchange that puts
    // everything back, so the next kind starts from the state held in live_before and
    // saved_before.
    for (const int16_t kind : {UNDO_PIXELS, UNDO_MOSAIC_PIXELS}) {
        record_.kind = kind;
        // The area starts out larger than the expected result. Had the exchange merely widened
        // what was there, the area would still be the whole picture and not the upper two tiles.
        undo_changed_area() = kWholePicture;
        ASSERT_EQ(undo_swap_record(&record_), kUndoSwapDone);
        EXPECT_EQ(record_.kind, kind);
        // Tiles (0, 0) and (1, 0): rows 0..240, columns 0..480.
        EXPECT_EQ(undo_changed_area(), (OktRect{0, 0, 240, 480}));
        EXPECT_EQ(pattern_mismatch(tile_slot_of(tile_grid_get_tile(&live, 0, 0, 0, 0))->data, 3), -1);
        EXPECT_EQ(tile_element(live, 1, 0), 0x00ABCDEFu);
        EXPECT_EQ(pattern_mismatch(tile_slot_of(tile_grid_get_tile(&live, 1, 1, 0, 0))->data, 2), -1);
        EXPECT_EQ(g_last_stroke_point[0], 0x50000);
        EXPECT_EQ(record_.stroke_point[1], 0x80000);
        // The saved flag has to stay with the snapshot cell after its contents are exchanged.
        // Without it the next exchange would pass over the cell and the second call could not
        // restore the canvas.
        EXPECT_NE(record_.colour_snapshot.cells[0].flags & CELL_IN_UNDO, 0u);

        ASSERT_EQ(undo_swap_record(&record_), kUndoSwapDone);
        EXPECT_EQ(elements_of(live), live_before);
        EXPECT_EQ(elements_of(record_.colour_snapshot), saved_before);
        EXPECT_EQ(g_last_stroke_point[0], 0x70000);
        EXPECT_EQ(record_.stroke_point[0], 0x50000);
    }
}

TEST_F(UndoKindsTest, KeptPlanesAreExchangedWithTheirSnapshots)
{
    ASSERT_TRUE(tile_grid_init(&doc_->third_plane, doc_, 480, 480, 0x8000, kElementInt32, 1, 0.0, 0.0));
    write_tile(doc_->third_plane, 1, 1, 7);
    save_pattern(record_.plane3_snapshot, doc_->third_plane, 1, 1, 8);
    // The extra plane takes part through this flag and its own snapshot. The colour snapshot set
    // up below is valid but has no saved cell, so the colour plane must come through unchanged
    // while tile (1, 1) of the third plane is exchanged and alone determines the changed area.
    record_.keeps_plane3 = 1;
    const std::vector<uint32_t> colour_before = elements_of(doc_->color_plane);
    const std::vector<uint32_t> third_before = elements_of(doc_->third_plane);
    ASSERT_TRUE(tile_grid_init_like(&record_.colour_snapshot, nullptr, 480, 480, &doc_->color_plane));

    ASSERT_EQ(undo_swap_record(&record_), kUndoSwapDone);
    EXPECT_EQ(undo_changed_area(), (OktRect{240, 240, 480, 480}));
    EXPECT_EQ(pattern_mismatch(tile_slot_of(tile_grid_get_tile(&doc_->third_plane, 1, 1, 0, 0))->data, 8),
              -1);
    EXPECT_EQ(elements_of(doc_->color_plane), colour_before);

    ASSERT_EQ(undo_swap_record(&record_), kUndoSwapDone);
    EXPECT_EQ(elements_of(doc_->third_plane), third_before);
}

TEST_F(UndoKindsTest, NothingSavedRedrawsNothing)
{
    ASSERT_TRUE(tile_grid_init_like(&record_.colour_snapshot, nullptr, 480, 480, &doc_->color_plane));
    undo_changed_area() = kWholePicture;
    ASSERT_EQ(undo_swap_record(&record_), kUndoSwapDone);
    EXPECT_TRUE(OktEmptyRect(&undo_changed_area()));
}

TEST_F(UndoKindsTest, MaskPlaneCellsWidenTheAreaBy960)
{
    ScopedGrid mask, snapshot;
    ASSERT_TRUE(tile_grid_init(&mask.grid, nullptr, 480, 480, 0, kElementPacked, 1, 0.0, 0.0));
    write_tile(mask.grid, 1, 1, 11);
    save_pattern(snapshot.grid, mask.grid, 1, 1, 12);
    const std::vector<uint32_t> before = elements_of(mask.grid);
    // The cell exchange is called directly here, so the case prepares the area itself. The
    // rectangle is inside out, with top and left at the largest value and bottom and right at the
    // smallest, so that joining the first cell to it gives exactly that cell. The sides come out
    // as 1 * 240 * 4 = 960 and 2 * 240 * 4 = 1920.
    undo_changed_area() = OktRect{32767, 32767, -32767, -32767};
    undo_swap_saved_cells(&mask.grid, &snapshot.grid, 1);
    // Row 1, column 1 of a mask plane: rows 240..480, values 960..1920.
    EXPECT_EQ(undo_changed_area(), (OktRect{240, 960, 480, 1920}));
    EXPECT_EQ(pattern_mismatch(tile_slot_of(tile_grid_get_tile(&mask.grid, 1, 1, 0, 0))->data, 12), -1);
    undo_swap_saved_cells(&mask.grid, &snapshot.grid, 1);
    EXPECT_EQ(elements_of(mask.grid), before);
}

// ---- pixels on a layer ----

class UndoLayerKindsTest : public UndoKindsTest {
  protected:
    void SetUp() override
    {
        UndoKindsTest::SetUp();
        // The group is a member of the fixture and not an allocated layer, so its child list has
        // to be initialised by hand before the layer can be linked in. Its bounds stay zero until
        // an exchange computes them from its one child.
        group_.type = kFloaterGroup;
        list_init(&group_.floaters);
        list_insert_after(&doc_->floaters, &group_);
        layer_ = layer_new_image(240, 240, 0xFF000000);
        ASSERT_NE(layer_, nullptr);
        list_insert_after(&group_.floaters, layer_);
        layer_->h = 100;
        layer_->v = 50;
        layer_->bounds = OktRect{50, 100, 290, 340};
        record_.target = layer_;
        record_.is_layer = 1;
        // Rectangles run top, left, bottom, right, so v goes with the first side and h with the
        // second. Saved origin h 20, v 30 and a 240 x 240 layer give {30, 20, 30 + 240, 20 + 240},
        // in the same way as the live origin 100, 50 gives {50, 100, 290, 340}.
        record_.saved_origin_h = 20;
        record_.saved_origin_v = 30;
        record_.saved_bounds = OktRect{30, 20, 270, 260};
    }
    void TearDown() override
    {
        // The group must leave the document's list before the document is released, because its
        // memory belongs to the fixture. The layer is then unlinked from the group and released
        // separately. It may be null, since gtest runs TearDown even when an assertion ended SetUp
        // early.
        list_unlink(&group_);
        if (layer_ != nullptr) {
            list_unlink(layer_);
            tile_grid_free(&record_.colour_snapshot);
            picture_release(layer_);
        }
        UndoKindsTest::TearDown();
    }

    FloaterRecord group_{};
    FloaterRecord* layer_ = nullptr;
};

TEST_F(UndoLayerKindsTest, SameSizeExchangesTilesMovedByTheOrigin)
{
    // The saved size equals the layer's own 240 x 240, which selects the exchange of single saved
    // cells. Origin and bounds change places too, so the second call finds the layer at 20, 30 and
    // reports its area there.
    record_.saved_height = 240;
    record_.saved_width = 240;
    write_tile(layer_->color_plane, 0, 0, 21);
    save_pattern(record_.colour_snapshot, layer_->color_plane, 0, 0, 22);
    const std::vector<uint32_t> before = elements_of(layer_->color_plane);

    ASSERT_EQ(undo_swap_record(&record_), kUndoSwapDone);
    // Tile (0, 0) moved by the origin before the exchange (100, 50).
    EXPECT_EQ(undo_changed_area(), (OktRect{50, 100, 290, 340}));
    EXPECT_EQ(pattern_mismatch(tile_slot_of(tile_grid_get_tile(&layer_->color_plane, 0, 0, 0, 0))->data, 22),
              -1);
    EXPECT_EQ(layer_->h, 20);
    EXPECT_EQ(layer_->v, 30);
    EXPECT_EQ(layer_->bounds, (OktRect{30, 20, 270, 260}));
    EXPECT_EQ(group_.bounds, (OktRect{30, 20, 270, 260}));
    EXPECT_EQ(record_.saved_origin_h, 100);

    ASSERT_EQ(undo_swap_record(&record_), kUndoSwapDone);
    EXPECT_EQ(undo_changed_area(), (OktRect{30, 20, 270, 260}));
    EXPECT_EQ(elements_of(layer_->color_plane), before);
    EXPECT_EQ(layer_->h, 100);
    EXPECT_EQ(layer_->bounds, (OktRect{50, 100, 290, 340}));
    EXPECT_EQ(group_.bounds, (OktRect{50, 100, 290, 340}));
}

TEST_F(UndoLayerKindsTest, CellsOnlyKeepsTheGeometry)
{
    record_.cells_only = 1;
    record_.saved_height = 480; // a different size is never restored for cells-only steps
    record_.saved_width = 480;
    save_pattern(record_.colour_snapshot, layer_->color_plane, 0, 0, 23);
    ASSERT_EQ(undo_swap_record(&record_), kUndoSwapDone);
    EXPECT_EQ(layer_->height, 240);
    // The record still holds the origin 20, 30 from the fixture, so an h of 100 shows that a
    // cells-only step leaves the place alone as well as the size.
    EXPECT_EQ(layer_->h, 100);
    EXPECT_EQ(undo_changed_area(), (OktRect{50, 100, 290, 340}));
    EXPECT_EQ(pattern_mismatch(tile_slot_of(tile_grid_get_tile(&layer_->color_plane, 0, 0, 0, 0))->data, 23),
              -1);
}

TEST_F(UndoLayerKindsTest, ChangedSizeExchangesWholePlanesAndGeometry)
{
    // Before the step the layer was 480 x 480 with two kept planes.
    ASSERT_TRUE(tile_grid_init_like(&record_.colour_snapshot, doc_, 480, 480, &layer_->color_plane));
    // No cell is marked as saved here. When the sizes differ the planes change hands whole, so a
    // tile counts without its flag.
    write_tile(record_.colour_snapshot, 1, 1, 31);
    // The fill values 5 and 6 serve as name tags: after the exchange a fill of 6 in the layer's
    // fourth plane proves that the record's grid arrived, with no tile written in either.
    ASSERT_TRUE(tile_grid_init(&layer_->fourth_plane, layer_, 240, 240, 5, kElementPacked, 1, 0.0, 0.0));
    ASSERT_TRUE(tile_grid_init(&record_.plane4_snapshot, doc_, 480, 480, 6, kElementPacked, 1, 0.0, 0.0));
    record_.keeps_plane4 = 1;
    write_tile(layer_->color_plane, 0, 0, 32);
    record_.saved_height = 480;
    // 470 is no multiple of the tile side, so the layer's width and the width of its plane differ:
    // the plane still needs 2 columns, 480 elements. The exchange has to carry the width itself
    // and cannot work it out from the grid.
    record_.saved_width = 470;
    record_.saved_content_h = 7;
    record_.saved_content_v = 9;
    layer_->content_h = 1;
    layer_->content_v = 2;
    const std::vector<uint32_t> live_before = elements_of(layer_->color_plane);
    const std::vector<uint32_t> saved_before = elements_of(record_.colour_snapshot);

    undo_changed_area() = kWholePicture;
    ASSERT_EQ(undo_swap_record(&record_), kUndoSwapDone);
    EXPECT_EQ(undo_changed_area(), kWholePicture);
    EXPECT_EQ(layer_->height, 480);
    EXPECT_EQ(layer_->width, 470);
    EXPECT_EQ(layer_->content_h, 7);
    EXPECT_EQ(layer_->content_v, 9);
    EXPECT_EQ(record_.saved_height, 240);
    EXPECT_EQ(record_.saved_content_v, 2);
    EXPECT_EQ(layer_->color_plane.columns, 2);
    // The contents change sides but the owner does not: the grid now in the layer must name the
    // layer, and the one now in the record must name doc_, as its snapshot did before. Exchanging
    // the grid records without setting the owners right would leave each naming the other side.
    EXPECT_EQ(layer_->color_plane.owner, layer_);
    EXPECT_EQ(record_.colour_snapshot.owner, doc_);
    EXPECT_EQ(layer_->fourth_plane.fill, 6u);
    EXPECT_EQ(record_.plane4_snapshot.owner, doc_);
    EXPECT_EQ(elements_of(layer_->color_plane), saved_before);
    EXPECT_EQ(layer_->h, 20);
    EXPECT_EQ(group_.bounds, (OktRect{30, 20, 270, 260}));

    ASSERT_EQ(undo_swap_record(&record_), kUndoSwapDone);
    EXPECT_EQ(layer_->height, 240);
    EXPECT_EQ(layer_->width, 240);
    EXPECT_EQ(layer_->content_h, 1);
    EXPECT_EQ(layer_->color_plane.owner, layer_);
    EXPECT_EQ(layer_->fourth_plane.fill, 5u);
    EXPECT_EQ(elements_of(layer_->color_plane), live_before);
    EXPECT_EQ(elements_of(record_.colour_snapshot), saved_before);
    EXPECT_EQ(layer_->h, 100);
    EXPECT_EQ(group_.bounds, (OktRect{50, 100, 290, 340}));
}

TEST_F(UndoLayerKindsTest, TopLevelAncestorFollowsGroupsAndImageLayersWithChildren)
{
    FloaterRecord* child = layer_new_image(10, 10, 0);
    ASSERT_NE(child, nullptr);
    // The chain is group, image layer, child, so the search has to go down through an image
    // layer's children and still answer with the group at the top. Once the child is unlinked the
    // search from the document can't reach it, and the answer is null.
    list_insert_after(&layer_->floaters, child); // an image layer with a child
    EXPECT_EQ(find_top_level_ancestor(doc_, child), &group_);
    EXPECT_EQ(find_top_level_ancestor(doc_, layer_), &group_);
    EXPECT_EQ(find_top_level_ancestor(doc_, &group_), &group_);
    list_unlink(child);
    EXPECT_EQ(find_top_level_ancestor(doc_, child), nullptr);
    picture_release(child);
}

// ---- resolution ----

TEST_F(UndoKindsTest, ResolutionExchangesBothWays)
{
    record_.kind = UNDO_RESOLUTION;
    doc_->resolution = 72.0f;
    // 300.5 and 72 can be held exactly in a float, so the value survives the trip between record
    // and document and plain equality is enough.
    record_.saved_resolution = 300.5;
    ASSERT_EQ(undo_swap_record(&record_), kUndoSwapDone);
    EXPECT_EQ(doc_->resolution, 300.5f);
    EXPECT_EQ(record_.saved_resolution, 72.0);
    EXPECT_EQ(record_.kind, UNDO_RESOLUTION);
    ASSERT_EQ(undo_swap_record(&record_), kUndoSwapDone);
    EXPECT_EQ(doc_->resolution, 72.0f);
    EXPECT_EQ(record_.saved_resolution, 300.5);
}

// ---- canvas size and resize ----

// A layer's or the canvas's side of a size step: everything the exchange moves.
struct SizeState {
    int16_t height, width, h, v;
    OktRect bounds;
    // The second plane is compared by its contents, and an absent one is kept as an empty vector,
    // so a plane that appears or vanishes shows up as a difference. For the third plane only its
    // presence is recorded.
    std::vector<uint32_t> colour, second;
    uint8_t third_valid;
};

// Adds one entry for the canvas and one for the layer, each holding the size, place and planes its
// owner had before the step. Live planes carry the seeds 31 to 33 and kept ones 41 to 43, and the
// grids differ in shape, so a plane that lands in the wrong place can't be taken for the right
// one.
class UndoSizeKindsTest : public UndoLayerKindsTest {
  protected:
    void SetUp() override
    {
        UndoLayerKindsTest::SetUp();
        // The heads must be linked to themselves before keep() runs, since it appends after the
        // head's previous node, which is null in a zeroed record.
        list_init(&record_.layer_entries);
        list_init(&record_.shape_entries);
        ASSERT_TRUE(tile_grid_init_like(&layer_->second_plane, layer_, 240, 240, &layer_->color_plane));
        write_tile(doc_->color_plane, 1, 1, 31);
        write_tile(layer_->color_plane, 0, 0, 32);
        write_tile(layer_->second_plane, 0, 0, 33);
        // The canvas was 240 x 720 before the step, the layer 480 x 240 at (5, 7).
        keep(canvas_, doc_, 240, 720, 41);
        canvas_.bounds = OktRect{0, 0, 240, 720};
        keep(layer_entry_, layer_, 480, 240, 42);
        ASSERT_TRUE(tile_grid_init_like(&layer_entry_.second, layer_, 240, 480, &layer_->second_plane));
        // Row 1 exists only in the kept second plane, which is 480 high; the live one is 240 high
        // and has one row. The pattern can therefore survive only if the grid moves with its own
        // number of rows.
        write_tile(layer_entry_.second, 0, 1, 43);
        layer_entry_.origin_h = 5;
        layer_entry_.origin_v = 7;
        layer_entry_.bounds = OktRect{7, 5, 487, 245};
    }
    void TearDown() override
    {
        // The entries are members of the fixture and not allocated with the record, so their grids
        // are freed here, before the base class releases the layer and the document that own them.
        for (UndoLayerEntry* entry : {&canvas_, &layer_entry_})
            for (TileGrid* grid : {&entry->colour, &entry->second, &entry->third, &entry->fourth})
                tile_grid_free(grid);
        UndoLayerKindsTest::TearDown();
    }

    // An entry for `owner` holding a colour plane of height x width with tile (0, 0) = seed.
    void keep(UndoLayerEntry& entry, FloaterRecord* owner, int16_t height, int16_t width, uint32_t seed)
    {
        entry.layer = owner;
        entry.height = height;
        entry.width = width;
        // The grid call takes width before height, the reverse of this helper's own order. For the
        // canvas entry, 240 high and 720 wide, that gives 3 columns and 1 row.
        ASSERT_TRUE(tile_grid_init_like(&entry.colour, owner, width, height, &owner->color_plane));
        write_tile(entry.colour, 0, 0, seed);
        // The node before the head of a circular list is its tail, so entries keep the order of
        // the calls: the canvas first, then the layer.
        list_insert_after(record_.layer_entries.previous, &entry.link);
    }

    static SizeState state_of(FloaterRecord& owner)
    {
        return {owner.height,
                owner.width,
                owner.h,
                owner.v,
                owner.bounds,
                elements_of(owner.color_plane),
                owner.second_plane.valid ? elements_of(owner.second_plane) : std::vector<uint32_t>{},
                owner.third_plane.valid};
    }
    static void expect_state(FloaterRecord& owner, const SizeState& want, const char* what)
    {
        const SizeState got = state_of(owner);
        EXPECT_EQ(got.height, want.height) << what;
        EXPECT_EQ(got.width, want.width) << what;
        EXPECT_EQ(got.h, want.h) << what;
        EXPECT_EQ(got.v, want.v) << what;
        EXPECT_TRUE(got.bounds == want.bounds) << what;
        EXPECT_EQ(got.colour, want.colour) << what;
        EXPECT_EQ(got.second, want.second) << what;
        EXPECT_EQ(got.third_valid, want.third_valid) << what;
    }

    UndoLayerEntry canvas_{};
    UndoLayerEntry layer_entry_{};
};

TEST_F(UndoSizeKindsTest, CanvasSizeExchangesPlanesSizesAndPlacesAndTwiceRestores)
{
    record_.kind = UNDO_CANVAS_SIZE;
    // The entry keeps the shift that goes with the coming direction, so the exchange reverses both
    // signs: 12 and -34 become -12 and 34, and a second exchange turns them back.
    canvas_.dh = 12;
    canvas_.dv = -34;
    const SizeState doc_before = state_of(*doc_);
    const SizeState layer_before = state_of(*layer_);
    const std::vector<uint32_t> kept_colour = elements_of(layer_entry_.colour);
    const std::vector<uint32_t> kept_canvas = elements_of(canvas_.colour);

    ASSERT_EQ(undo_swap_record(&record_), kUndoSwapDone);
    EXPECT_EQ(record_.kind, UNDO_CANVAS_SIZE);
    EXPECT_EQ(doc_->height, 240);
    EXPECT_EQ(doc_->width, 720);
    EXPECT_TRUE(doc_->bounds == (OktRect{0, 0, 240, 720}));
    EXPECT_EQ(elements_of(doc_->color_plane), kept_canvas);
    EXPECT_EQ(doc_->color_plane.columns, 3);
    EXPECT_EQ(doc_->color_plane.rows, 1);
    EXPECT_EQ(canvas_.height, 480);
    EXPECT_EQ(canvas_.width, 480);
    EXPECT_EQ(canvas_.dh, -12);
    EXPECT_EQ(canvas_.dv, 34);
    EXPECT_EQ(layer_->h, 5);
    EXPECT_EQ(layer_->v, 7);
    EXPECT_EQ(layer_entry_.origin_h, 100);
    EXPECT_EQ(layer_entry_.origin_v, 50);
    EXPECT_TRUE(layer_->bounds == (OktRect{7, 5, 487, 245}));
    EXPECT_EQ(elements_of(layer_->color_plane), kept_colour);
    EXPECT_EQ(layer_->second_plane.rows, 2);
    EXPECT_FALSE(layer_->third_plane.valid) << "a plane the layer does not have stays absent";

    ASSERT_EQ(undo_swap_record(&record_), kUndoSwapDone);
    expect_state(*doc_, doc_before, "canvas");
    expect_state(*layer_, layer_before, "layer");
    EXPECT_EQ(canvas_.dh, 12);
    EXPECT_EQ(canvas_.dv, -34);
    EXPECT_EQ(elements_of(layer_entry_.colour), kept_colour);
}

// Two annotation nodes on one side, one on the other: each list must come out
// whole and correctly linked both ways.
TEST_F(UndoSizeKindsTest, ResizeExchangesPlanesListsResolutionAndTwiceRestores)
{
    record_.kind = UNDO_RESIZE;
    record_.document = doc_;
    doc_->resolution = 150.0f;
    record_.saved_resolution = 75.0;
    // The nodes are locals with nothing behind them but their links, which is enough to follow
    // them from list to list. Two on one side against one on the other shows that the order within
    // a list is kept as well.
    CircularList live_notes[2]{}, kept_note{};
    list_insert_after(&doc_->annotations, &live_notes[0]);
    list_insert_after(&live_notes[0], &live_notes[1]);
    list_init(&canvas_.annotations);
    list_insert_after(&canvas_.annotations, &kept_note);
    list_init(&canvas_.paths);
    // The canvas's mosaic: a tile in the document, a kept bucket in the entry, the two values.
    CircularList live_tile{}, kept_bucket{};
    list_init(&doc_->mosaic_tiles);
    list_init(&doc_->mosaic_tile_nodes);
    list_insert_after(&doc_->mosaic_tiles, &live_tile);
    list_init(&canvas_.mosaic_tiles);
    list_init(&canvas_.mosaic_buckets);
    list_insert_after(&canvas_.mosaic_buckets, &kept_bucket);
    doc_->mosaic_value_a = 0x20000, doc_->mosaic_value_b = -3;
    canvas_.mosaic_a = 0x10000, canvas_.mosaic_b = 7;
    const SizeState doc_before = state_of(*doc_);
    const SizeState layer_before = state_of(*layer_);

    ASSERT_EQ(undo_swap_record(&record_), kUndoSwapDone);
    EXPECT_EQ(record_.kind, UNDO_RESIZE);
    EXPECT_TRUE(list_is_empty(&doc_->mosaic_tiles));
    // The first and last nodes of a circular list point at its head, so exchanging two heads means
    // relinking those nodes too. The checks look from the head to the node and from the node to
    // the head, and an emptied list must point at itself and not at the other list.
    EXPECT_EQ(canvas_.mosaic_tiles.next, &live_tile);
    EXPECT_EQ(live_tile.next, &canvas_.mosaic_tiles);
    EXPECT_EQ(doc_->mosaic_tile_nodes.next, &kept_bucket);
    EXPECT_EQ(kept_bucket.previous, &doc_->mosaic_tile_nodes);
    EXPECT_TRUE(list_is_empty(&canvas_.mosaic_buckets));
    EXPECT_EQ(doc_->mosaic_value_a, 0x10000);
    EXPECT_EQ(doc_->mosaic_value_b, 7);
    EXPECT_EQ(canvas_.mosaic_a, 0x20000);
    EXPECT_EQ(doc_->height, 240);
    EXPECT_EQ(doc_->width, 720);
    EXPECT_EQ(doc_->resolution, 75.0f);
    EXPECT_EQ(record_.saved_resolution, 150.0);
    EXPECT_EQ(doc_->annotations.next, &kept_note);
    EXPECT_EQ(kept_note.previous, &doc_->annotations);
    EXPECT_EQ(kept_note.next, &doc_->annotations);
    EXPECT_EQ(list_count(&canvas_.annotations), 2);
    EXPECT_EQ(canvas_.annotations.previous, &live_notes[1]);
    EXPECT_EQ(live_notes[1].next, &canvas_.annotations);
    EXPECT_TRUE(layer_entry_.selection_rect == layer_->bounds) << "a layer stores its new bounds";
    EXPECT_TRUE(group_.bounds == layer_->bounds) << "top-level groups are recomputed";

    ASSERT_EQ(undo_swap_record(&record_), kUndoSwapDone);
    expect_state(*doc_, doc_before, "canvas");
    expect_state(*layer_, layer_before, "layer");
    EXPECT_EQ(doc_->resolution, 150.0f);
    EXPECT_EQ(record_.saved_resolution, 75.0);
    EXPECT_EQ(doc_->annotations.next, &live_notes[0]);
    EXPECT_EQ(live_notes[1].next, &doc_->annotations);
    EXPECT_EQ(doc_->annotations.previous, &live_notes[1]);
    EXPECT_EQ(canvas_.annotations.next, &kept_note);
    EXPECT_EQ(kept_note.previous, &canvas_.annotations);
    EXPECT_TRUE(list_is_empty(&canvas_.paths));
    EXPECT_TRUE(list_is_empty(&doc_->paths));
    EXPECT_EQ(doc_->mosaic_tiles.next, &live_tile);
    EXPECT_EQ(live_tile.previous, &doc_->mosaic_tiles);
    EXPECT_EQ(canvas_.mosaic_buckets.next, &kept_bucket);
    EXPECT_TRUE(list_is_empty(&doc_->mosaic_tile_nodes));
    EXPECT_EQ(doc_->mosaic_value_a, 0x20000);
    EXPECT_EQ(doc_->mosaic_value_b, -3);
    // After the second exchange the notes and the mosaic tile are back in the document's lists.
    // They are locals, so they must be out of those lists before TearDown releases the document.
    list_unlink(&live_tile);
    list_unlink(&kept_bucket);
    list_unlink(&live_notes[0]);
    list_unlink(&live_notes[1]);
}

// The size kinds exchange whole grid records: every resident tile must then
// name the record that holds it now, or a tile paged out later (or lost) is
// written through a grid that belongs to the other side, or to a freed entry.
bool tiles_name_their_grid(const TileGrid& grid)
{
    const int32_t count = int32_t(grid.columns) * grid.rows;
    int32_t resident = 0;
    for (int32_t i = 0; i < count; ++i)
        if (TileSlotHandle tile = grid.cells[i].tile) {
            ++resident;
            if (tile_slot_of(tile)->grid != &grid)
                return false;
        }
    // A grid with no tile at all would otherwise pass without a single comparison. The fixture
    // writes one tile into each of the six grids checked below, so the count can't be zero there.
    return resident > 0;
}

TEST_F(UndoSizeKindsTest, SizeExchangesRepointResidentTilesAtTheirNewRecords)
{
    for (int16_t kind : {UNDO_RESIZE, UNDO_CANVAS_SIZE}) {
        record_.kind = kind;
        record_.document = doc_;
        // Pass 0 checks the grids after they have changed sides and pass 1 after they have come
        // back. The second pass also restores the fixture's state, so the next kind starts from
        // the same planes.
        for (int pass = 0; pass < 2; ++pass) {
            ASSERT_EQ(undo_swap_record(&record_), kUndoSwapDone) << kind;
            for (const TileGrid* grid : {&doc_->color_plane, &canvas_.colour, &layer_->color_plane,
                                         &layer_entry_.colour, &layer_->second_plane, &layer_entry_.second})
                EXPECT_TRUE(tiles_name_their_grid(*grid)) << "kind " << kind << " pass " << pass;
            EXPECT_EQ(layer_->color_plane.owner, layer_) << kind;
            EXPECT_EQ(doc_->color_plane.owner, doc_) << kind;
        }
    }
}

// A mask entry needs the mask's plane; until a mask can exist the step is
// refused as a whole before anything is exchanged.

// ---- layer mask applied ----

// Kind 40 exchanges the colour plane with its copy whole or not at all: a tile
// that cannot be read, even after rows were exchanged, or row buffers that
// cannot be had leave both planes and the kind as they were, and say so.
TEST_F(UndoKindsTest, LayerMaskAppliedThatCannotMoveEveryRowChangesNothing)
{
    struct Case {
        const char* what;
        // Each case supplies the one thing that goes wrong. The lambdas capture nothing, so they
        // convert to a plain function pointer and receive the layer and the record as arguments.
        void (*fault)(FloaterRecord& layer, UndoRecord& record);
    };
    // The unreadable tile is in row 1, so the 240 element rows above it can already have been
    // exchanged when the failure is met, and those have to be put back. The third case sets the
    // memory budget to what is in use now, which leaves no room for the row buffers.
    const Case cases[] = {
        {"copy unreadable below the first tile row",
         [](FloaterRecord&, UndoRecord& record) { make_unreadable(&record.layer_copy, 0, 1); }},
        {"layer unreadable below the first tile row",
         [](FloaterRecord& layer, UndoRecord&) { make_unreadable(&layer.color_plane, 0, 1); }},
        {"no row buffers", [](FloaterRecord&, UndoRecord&) { OktSetMemoryBudget(OktLiveBytes()); }},
    };
    for (const Case& c : cases) {
        FloaterRecord* layer = layer_new_image(480, 240, 0);
        ASSERT_NE(layer, nullptr);
        record_.kind = UNDO_LAYER_MASK_APPLIED;
        record_.layer = layer;
        ASSERT_TRUE(tile_grid_init_like(&record_.layer_copy, nullptr, 240, 480, &layer->color_plane));
        for (int16_t row = 0; row < 2; ++row) {
            write_tile(layer->color_plane, 0, row, uint32_t(61 + row));
            write_tile(record_.layer_copy, 0, row, uint32_t(63 + row));
        }
        c.fault(*layer, record_);
        // The reference is taken after the fault is in place, so whatever the row reader yields
        // for an unreadable tile is the same before and after and doesn't count as a change.
        const std::vector<uint32_t> live = elements_of(layer->color_plane);
        const std::vector<uint32_t> copy = elements_of(record_.layer_copy);

        EXPECT_EQ(undo_swap_record(&record_), kUndoSwapFailed) << c.what;
        // The budget is a global setting, so it goes back to zero straight after the exchange,
        // before the planes are read again and before the next case allocates its layer.
        OktSetMemoryBudget(0);
        EXPECT_EQ(record_.kind, UNDO_LAYER_MASK_APPLIED) << c.what;
        EXPECT_TRUE(elements_of(layer->color_plane) == live) << c.what;
        EXPECT_TRUE(elements_of(record_.layer_copy) == copy) << c.what;
        // The copy and the layer are made anew for each case because a tile made unreadable would
        // spoil the next one. The layer was never linked into the document, so nothing else
        // releases it.
        tile_grid_free(&record_.layer_copy);
        picture_release(layer);
    }
}

TEST_F(UndoLayerKindsTest, LayerMaskAppliedExchangesTheColourPlaneWithItsCopy)
{
    record_.kind = UNDO_LAYER_MASK_APPLIED;
    record_.layer = layer_;
    ASSERT_TRUE(tile_grid_init_like(&record_.layer_copy, nullptr, 240, 240, &layer_->color_plane));
    write_tile(layer_->color_plane, 0, 0, 51);
    write_tile(record_.layer_copy, 0, 0, 52);
    const std::vector<uint32_t> live = elements_of(layer_->color_plane);
    const std::vector<uint32_t> copy = elements_of(record_.layer_copy);
    // If both planes held the same elements, an exchange that did nothing would satisfy the checks
    // below, so the case stops here unless they differ.
    ASSERT_NE(live, copy);
    doc_->changed = 0;
    // The document is marked as changed through this global, so it has to name doc_ for the mark
    // to show. The flag is cleared just before, so that a non-zero value can only come from the
    // exchange.
    g_front_document = doc_;

    ASSERT_EQ(undo_swap_record(&record_), kUndoSwapDone);
    EXPECT_EQ(record_.kind, UNDO_LAYER_MASK_APPLIED);
    EXPECT_EQ(elements_of(layer_->color_plane), copy);
    EXPECT_EQ(elements_of(record_.layer_copy), live);
    EXPECT_NE(doc_->changed, 0) << "the front document is marked changed";
    ASSERT_EQ(undo_swap_record(&record_), kUndoSwapDone);
    EXPECT_EQ(elements_of(layer_->color_plane), live);
    EXPECT_EQ(elements_of(record_.layer_copy), copy);
}

} // namespace
