// The picture record of raster/picture.h: creation by type, limits, reference
// counts, rebuilding at a new size, trimming, bounds, fills and copies.
// Expected values are worked by hand from the documented rules.
#include "raster/picture.h"

#include <cstring>

#include <gtest/gtest.h>

#include "platform/okt_events.h"
#include "platform/okt_files.h"
#include "platform/okt_memory.h"
#include "raster/tile_rows.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "shell/guides.h"
#include "shell/toolbox.h"
#include "tests/raster/tile_store_fixture.h"

namespace {

// Follows picture records from creation to release, checking sizes, planes and memory as they are
// rebuilt, trimmed, filled and copied. Elements live in grids of 240 by 240 tiles, and a cell of
// one colour holds its value without a tile, which is why many checks count tile rows and columns.
// Typically a test makes a record, reads or writes single elements through two small helpers, and
// releases it at the end. Memory budgets are set just around the call that is to fail, and calls
// that work on the front document need the global set first.
constexpr int32_t kOne = 0x10000;

class PictureTest : public TileStoreTest {
  protected:
    void TearDown() override
    {
        // Tests release their documents themselves, so the global may point at freed memory until
        // it is cleared here.
        g_front_document = nullptr;
        TileStoreTest::TearDown();
    }
};

uint32_t element_at(TileGrid& grid, int16_t y, int16_t x)
{
    // The filler stays visible if the read writes nothing. Grid calls take the row first, then the
    // column.
    uint32_t value = 0xDEADBEEF;
    tile_grid_get_row(&grid, y, x, 1, &value);
    return value;
}

void put_element(TileGrid& grid, int16_t y, int16_t x, uint32_t value)
{
    tile_grid_put_row(&grid, y, x, 1, &value);
}

// True when no cell holds a tile: the flag, the value and the null tile pointer must all agree. A
// grid whose tiles are allocated does not pass, even if they all hold the same colour.
bool every_cell_uniform_with(const TileGrid& grid, uint32_t value)
{
    for (int32_t i = 0; i < grid.rows * grid.columns; ++i) {
        const TileCell& cell = grid.cells[i];
        if ((cell.flags & CELL_UNIFORM) == 0 || cell.value != value || cell.tile != nullptr)
            return false;
    }
    return true;
}

// ---- creation ----

TEST_F(PictureTest, DocumentSizeLimits)
{
    struct Case {
        int16_t height, width;
        bool made;
    };
    const Case cases[] = {{16382, 1, true},  {1, 16382, true}, {1, 1, true},  {16383, 1, false},
                          {1, 16383, false}, {0, 1, false},    {1, 0, false}, {-5, 10, false}};
    for (const Case& c : cases) {
        const int64_t live = OktLiveBytes();
        DocumentRecord* doc = picture_new_default(c.height, c.width, nullptr, 0, 0);
        EXPECT_EQ(doc != nullptr, c.made) << c.height << " x " << c.width;
        if (doc == nullptr) {
            EXPECT_EQ(OktLiveBytes(), live); // nothing allocated
        }
        // Also reached with null for the refused sizes. Live bytes must return to the starting
        // value, so a leak in creation or release shows.
        picture_release(doc);
        EXPECT_EQ(OktLiveBytes(), live);
    }
}

TEST_F(PictureTest, NewDocumentDefaults)
{
    OktFileSpec file;
    const char* long_name = "a picture with a name longer than thirty-one";
    // The name is a counted string: 44 in the first byte, then the characters without a
    // terminating zero.
    file.name[0] = uint8_t(std::strlen(long_name));
    std::memcpy(file.name + 1, long_name, file.name[0]);
    file.volume = -3;
    file.parID = 77;
    // 241 rows and 301 columns are both past one tile side of 240 and within two, so each axis
    // needs a second tile.
    DocumentRecord* doc = picture_new(241, 301, &file, nullptr, 0x00ABCDEF, 1);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->is_document, 1);
    EXPECT_EQ(doc->selected, 1);
    EXPECT_EQ(doc->bounds, (OktRect{0, 0, 241, 301}));
    EXPECT_EQ(doc->color_plane.valid, 1);
    EXPECT_EQ(doc->color_plane.in_use, 1);
    EXPECT_EQ(doc->color_plane.element_type, kElementPacked);
    EXPECT_EQ(doc->color_plane.owner, doc);
    EXPECT_EQ(doc->color_plane.columns, 2); // 301 -> 2 tiles
    EXPECT_EQ(doc->color_plane.rows, 2);    // 241 -> 2 tiles
    EXPECT_TRUE(every_cell_uniform_with(doc->color_plane, 0x00ABCDEF));
    EXPECT_EQ(doc->second_plane.valid, 0);
    EXPECT_EQ(doc->third_plane.valid, 0);
    EXPECT_EQ(doc->fourth_plane.valid, 0);
    EXPECT_EQ(doc->ref_count, 0);
    EXPECT_EQ(doc->channel_counter, 1);
    EXPECT_EQ(doc->current_floater, nullptr);
    // View defaults: origins (200, 200) and (301 / 2, 241 / 2) rounded toward zero.
    EXPECT_EQ(doc->window_rect, (OktRect{100, 100, 300, 300}));
    // The window's centre: (100 + 300) / 2 = 200 on both axes, in 16.16 fixed point. A FixedPoint
    // holds x before y, as the next one shows with 150 for the width of 301.
    EXPECT_EQ(doc->window_origin, (FixedPoint{200 * kOne, 200 * kOne}));
    EXPECT_EQ(doc->picture_origin, (FixedPoint{150 * kOne, 120 * kOne}));
    EXPECT_EQ(doc->zoom, kOne);
    EXPECT_EQ(doc->transforms.picture_to_window,
              (FixedTransform{kOne, 0, 0, kOne, 200 * kOne, 200 * kOne, 150 * kOne, 120 * kOne}));
    // File: the name cut to 31 characters, the whole name kept as the file name.
    EXPECT_EQ(doc->name[0], 31);
    EXPECT_EQ(std::memcmp(doc->name + 1, long_name, 31), 0);
    EXPECT_EQ(doc->file_name[0], file.name[0]);
    EXPECT_EQ(doc->file_volume, -3);
    EXPECT_EQ(doc->file_parent, 77);
    EXPECT_EQ(doc->resolution, 72.0f);
    ASSERT_NE(doc->ruler_settings, nullptr);
    EXPECT_EQ(doc->ruler_settings->unit, 2);
    ASSERT_NE(doc->guides, nullptr);
    EXPECT_TRUE(list_is_empty(&doc->guides->horizontal));
    EXPECT_TRUE(list_is_empty(&doc->undo_list));
    picture_release(doc);
}

TEST_F(PictureTest, ReleasingADocumentFreesItsGuidesAndNote)
{
    const int64_t live = OktLiveBytes();
    DocumentRecord* doc = picture_new_default(40, 60, nullptr, 0xFFFFFF, 0);
    ASSERT_NE(doc, nullptr);
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(add_guide(doc, i << 16, true), nullptr);
        ASSERT_NE(add_guide(doc, i << 16, false), nullptr);
    }
    doc->link_text = reinterpret_cast<uint8_t*>(OktNewPtrClear(256));
    ASSERT_NE(doc->link_text, nullptr);
    picture_release(doc);
    EXPECT_EQ(OktLiveBytes(), live);
}

TEST_F(PictureTest, NewImageLayer)
{
    EXPECT_EQ(layer_new_image(0, 10, 0), nullptr);
    EXPECT_EQ(layer_new_image(10, 0, 0), nullptr);
    EXPECT_EQ(layer_new_image(-1, 10, 0), nullptr);
    // 481 is one past two tiles, so three columns are needed; 100 rows fit in one.
    FloaterRecord* layer = layer_new_image(100, 481, 0xFF000000);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->is_document, 0);
    EXPECT_EQ(layer->type, kFloaterImage);
    EXPECT_EQ(layer->height, 100);
    EXPECT_EQ(layer->width, 481);
    EXPECT_EQ(layer->color_plane.columns, 3);
    EXPECT_EQ(layer->color_plane.rows, 1);
    EXPECT_TRUE(every_cell_uniform_with(layer->color_plane, 0xFF000000));
    EXPECT_EQ(layer->second_plane.valid, 0);
    EXPECT_EQ(layer->third_plane.valid, 0);
    EXPECT_EQ(layer->fourth_plane.valid, 0);
    EXPECT_EQ(layer->unit_codes[0], 2);
    EXPECT_EQ(layer->unit_codes[1], 2);
    EXPECT_EQ(layer->unit_codes[2], 1);
    EXPECT_EQ(layer->resolution, 72.0f);
    EXPECT_EQ(layer->composite_method, 0);
    EXPECT_EQ(layer->opacity, 0);
    EXPECT_EQ(layer->has_margin, 0);
    picture_release(layer);
}

TEST_F(PictureTest, LayerForRectWithSourceKeepsMargins)
{
    DocumentRecord* doc = picture_new_default(100, 200, nullptr, 0, 0);
    ASSERT_NE(doc, nullptr);
    // rect grown by 50: (-40, -30, 110, 130); source bounds grown: (-50, -50, 150, 250);
    // union 200 x 300: 1 tile row and 2 tile columns.
    FloaterRecord* layer = layer_new_for_rect(doc, OktRect{10, 20, 60, 80}, 0);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->has_margin, 1);
    EXPECT_EQ(layer->color_plane.rows, 1);
    EXPECT_EQ(layer->color_plane.columns, 2);
    // The size is rounded up to whole tiles, 200 to 240 and 300 to 480. The content offsets are
    // the rectangle's corner plus the margin of 50: 20 + 50 = 70 and 10 + 50 = 60.
    EXPECT_EQ(layer->height, 240);
    EXPECT_EQ(layer->width, 480);
    EXPECT_EQ(layer->content_h, 70);
    EXPECT_EQ(layer->content_v, 60);
    picture_release(layer);
    // A negative corner counts as 0.
    layer = layer_new_for_rect(doc, OktRect{-20, -30, 60, 80}, 0);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->content_h, 50);
    EXPECT_EQ(layer->content_v, 50);
    picture_release(layer);
    picture_release(doc);
}

// ---- reference counts ----

TEST_F(PictureTest, ReleaseDropsOneReferenceUntilTheLast)
{
    const int64_t live = OktLiveBytes();
    FloaterRecord* layer = layer_new_image(10, 10, 0);
    ASSERT_NE(layer, nullptr);
    // A count of 3 takes three releases. The call that finds 1 frees the record, so the layer must
    // not be read after it. A new record has count 0 and goes at its first release.
    layer->ref_count = 3;
    picture_release(layer);
    EXPECT_EQ(layer->ref_count, 2);
    EXPECT_EQ(layer->color_plane.valid, 1);
    picture_release(layer);
    EXPECT_EQ(layer->ref_count, 1);
    picture_release(layer); // the last holder frees it
    EXPECT_EQ(OktLiveBytes(), live);
    picture_release(nullptr);
}

TEST_F(PictureTest, ReleaseFreesChildLayersAndAnnotations)
{
    const int64_t live = OktLiveBytes();
    DocumentRecord* doc = picture_new_default(50, 50, nullptr, 0, 0);
    ASSERT_NE(doc, nullptr);
    FloaterRecord* child = layer_new_image(20, 20, 0);
    ASSERT_NE(child, nullptr);
    // The document now owns the child, which gets no release of its own.
    list_insert_after(&doc->floaters, child);
    // A plain block with the list links at its start. Its contents are not set beforehand, as
    // linking fills in the pointers.
    auto* note = reinterpret_cast<CircularList*>(OktNewPtr(64));
    list_insert_after(&doc->annotations, note);
    picture_new_aux_record(doc);
    ASSERT_NE(doc->aux_record, nullptr);
    EXPECT_EQ(doc->aux_record->words[2], 1);
    picture_release(doc);
    EXPECT_EQ(OktLiveBytes(), live);
}

// ---- rebuilding at a new size ----

TEST_F(PictureTest, ResetSizeRebuildsEveryPlaneAtTheNewSize)
{
    DocumentRecord* doc = picture_new_default(100, 100, nullptr, 0x00FFFFFF, 0);
    ASSERT_NE(doc, nullptr);
    // The third plane has its own element type, fill and range, and all of them must survive the
    // rebuild.
    ASSERT_TRUE(tile_grid_init(&doc->third_plane, doc, 100, 100, 0x8000, kElementInt32, 1, 0.0, 65535.0));
    put_element(doc->color_plane, 5, 5, 0x00123456);
    list_insert_after(&doc->floaters, layer_new_image(10, 10, 0));
    // picture_reset_size is given no document: it works on the front one and returns it, or null
    // on failure.
    g_front_document = doc;

    EXPECT_EQ(picture_reset_size(500, 300, 0), doc);
    EXPECT_EQ(doc->height, 500);
    EXPECT_EQ(doc->width, 300);
    EXPECT_EQ(doc->bounds, (OktRect{0, 0, 500, 300}));
    // 500 rows need three tiles of 240 and 300 columns need two.
    EXPECT_EQ(doc->color_plane.rows, 3);
    EXPECT_EQ(doc->color_plane.columns, 2);
    EXPECT_TRUE(every_cell_uniform_with(doc->color_plane, 0x00FFFFFF)); // the content is gone
    EXPECT_EQ(doc->color_plane.owner, doc);
    EXPECT_EQ(doc->third_plane.rows, 3);
    EXPECT_EQ(doc->third_plane.columns, 2);
    EXPECT_EQ(doc->third_plane.element_type, kElementInt32);
    EXPECT_EQ(doc->third_plane.range_max, 65535.0);
    EXPECT_TRUE(every_cell_uniform_with(doc->third_plane, 0x8000));
    EXPECT_TRUE(list_is_empty(&doc->floaters));
    EXPECT_EQ(doc->channel_counter, 1);
    picture_release(doc);
}

TEST_F(PictureTest, ResetSizeFailureLosesNothing)
{
    DocumentRecord* doc = picture_new_default(100, 100, nullptr, 0, 0);
    ASSERT_NE(doc, nullptr);
    put_element(doc->color_plane, 7, 9, 0x00ABCDEF);
    FloaterRecord* child = layer_new_image(10, 10, 0);
    list_insert_after(&doc->floaters, child);
    g_front_document = doc;
    clear_alert_log();

    // 16000 x 16000 needs 67 x 67 cells (over 100 KB); only 20 KB are left.
    OktSetMemoryBudget(OktLiveBytes() + 20000);
    // The new cells cannot be had, so the old planes, size and layers must still be in place
    // afterwards. Dropping any of them before the new memory is secured would lose the picture.
    EXPECT_EQ(picture_reset_size(16000, 16000, 0), nullptr);
    OktSetMemoryBudget(0);
    ASSERT_EQ(alert_log().size(), 1u);
    EXPECT_EQ(alert_log()[0].index, kAlertResizeFailed);
    EXPECT_EQ(doc->height, 100);
    EXPECT_EQ(doc->width, 100);
    EXPECT_EQ(doc->color_plane.rows, 1);
    EXPECT_EQ(element_at(doc->color_plane, 7, 9), 0x00ABCDEFu);
    EXPECT_EQ(doc->floaters.next, child); // layers kept too
    picture_release(doc);
}

TEST_F(PictureTest, ResetSizeOfTheSameSize)
{
    DocumentRecord* doc = picture_new_default(100, 100, nullptr, 0, 0);
    ASSERT_NE(doc, nullptr);
    put_element(doc->color_plane, 1, 2, 0x00111111);
    list_insert_after(&doc->floaters, layer_new_image(10, 10, 0));
    g_front_document = doc;
    // Without force only the undo history goes.
    EXPECT_EQ(picture_reset_size(100, 100, 0), doc);
    EXPECT_FALSE(list_is_empty(&doc->floaters));
    // With force the document is cleared but keeps its planes.
    EXPECT_EQ(picture_reset_size(100, 100, 1), doc);
    EXPECT_TRUE(list_is_empty(&doc->floaters));
    // The pixel survives here, while a change of size refills the planes.
    EXPECT_EQ(element_at(doc->color_plane, 1, 2), 0x00111111u);
    picture_release(doc);
    // doc has just been freed, and the next call reads the global.
    g_front_document = nullptr;
    EXPECT_EQ(picture_reset_size(100, 100, 1), nullptr);
}

// ---- trimming ----

// A margin layer of rows x columns tiles at (h, v) with a second plane.
FloaterRecord* margin_layer(int16_t rows, int16_t columns, int16_t h, int16_t v)
{
    // Whole tiles on both axes, so a trim can add or remove a tile row without splitting one. The
    // height comes first here, but the grid call below takes the width first.
    FloaterRecord* layer =
        layer_new_image(int16_t(rows * kTileSide), int16_t(columns * kTileSide), 0xFF000000);
    if (layer == nullptr)
        return nullptr;
    if (!tile_grid_init(&layer->second_plane, layer, layer->width, layer->height, 0, kElementFloat, 1, 0.0,
                        0.0)) {
        // A half-built layer is released here, so callers need only check for null.
        picture_release(layer);
        return nullptr;
    }
    layer->has_margin = 1;
    layer->h = h;
    layer->v = v;
    // Top, left, bottom, right in document coordinates, covering the whole layer. With top equal
    // to v and left equal to h, the content starts at the layer's own corner.
    layer->bounds = {v, h, int16_t(v + layer->height), int16_t(h + layer->width)};
    return layer;
}

TEST_F(PictureTest, TrimAddsATileRowAboveASmallOverhang)
{
    // Document 480 x 480; overhangs: top 10, left 100, bottom 720 - 10 - 480 = 230, right 140.
    FloaterRecord* layer = margin_layer(3, 3, -100, -10);
    ASSERT_NE(layer, nullptr);
    put_element(layer->color_plane, 100, 100, 0x00000001);
    // The top overhang of 10 gains a tile and becomes 10 + 240 = 250; the others, from 100 to 230,
    // are left alone.
    layer_trim(layer, 480, 480);
    EXPECT_EQ(layer->v, -250); // overhang 250
    EXPECT_EQ(layer->h, -100);
    EXPECT_EQ(layer->height, 960);
    EXPECT_EQ(layer->width, 720);
    EXPECT_EQ(layer->color_plane.rows, 4);
    // The planes must keep the same tile layout, as one element position serves them all.
    EXPECT_EQ(layer->second_plane.rows, 4);
    EXPECT_EQ(layer->second_plane.columns, 3);
    EXPECT_EQ(layer->content_v, 0 + 240);                             // bounds top - v was 0
    EXPECT_EQ(element_at(layer->color_plane, 340, 100), 0x00000001u); // content moved down a tile
    // Bounds clipped to the layer, in document coordinates.
    EXPECT_EQ(layer->bounds, (OktRect{-10, -100, 710, 620}));
    picture_release(layer);
}

TEST_F(PictureTest, TrimRemovesAnEmptyTileRowAboveALargeOverhang)
{
    // Document 320 x 480; overhangs: top 300, left 100, bottom 480 + 300 ... = 100, right 140.
    FloaterRecord* layer = margin_layer(3, 3, -100, -300);
    ASSERT_NE(layer, nullptr);
    put_element(layer->color_plane, 300, 300, 0x00000002); // tile row 1: row 0 is empty
    // The first tile row is empty, so it can go: 300 - 240 = 60 is left above, and the pixel moves
    // from row 300 to row 60. The bottom overhang of 720 - 300 - 320 = 100 stays.
    layer_trim(layer, 320, 480);
    EXPECT_EQ(layer->v, -60); // overhang 60
    EXPECT_EQ(layer->height, 480);
    EXPECT_EQ(layer->color_plane.rows, 2);
    EXPECT_EQ(layer->second_plane.rows, 2);
    EXPECT_EQ(element_at(layer->color_plane, 60, 300), 0x00000002u);
    picture_release(layer);
}

TEST_F(PictureTest, TrimNeverRemovesContent)
{
    // Top overhang 300 again, but the first tile row holds content.
    FloaterRecord* layer = margin_layer(3, 3, -100, -300);
    ASSERT_NE(layer, nullptr);
    // One pixel in the first tile row is enough to keep it.
    put_element(layer->color_plane, 10, 10, 0x00000003);
    layer_trim(layer, 320, 480);
    EXPECT_EQ(layer->v, -300);
    EXPECT_EQ(layer->color_plane.rows, 3);
    EXPECT_EQ(element_at(layer->color_plane, 10, 10), 0x00000003u);
    picture_release(layer);
}

TEST_F(PictureTest, TrimFailsWholeWithoutMemory)
{
    FloaterRecord* layer = margin_layer(3, 3, -100, -10);
    ASSERT_NE(layer, nullptr);
    // The cache at its floor has no tile memory to give back; 100 bytes cannot hold
    // two new arrays of 4 x 3 cells.
    shrink_to(kMinimumSlots);
    OktSetMemoryBudget(OktLiveBytes() + 100);
    layer_trim(layer, 480, 480);
    OktSetMemoryBudget(0);
    EXPECT_EQ(layer->v, -10);
    EXPECT_EQ(layer->height, 720);
    EXPECT_EQ(layer->color_plane.rows, 3);
    // Neither plane may have grown: with different row counts, one element position would no
    // longer mean the same place in both.
    EXPECT_EQ(layer->second_plane.rows, 3);
    picture_release(layer);
}

TEST_F(PictureTest, TrimLeavesLayersWithoutMarginAlone)
{
    FloaterRecord* layer = margin_layer(3, 3, -100, -10);
    ASSERT_NE(layer, nullptr);
    layer->has_margin = 0;
    layer_trim(layer, 480, 480);
    EXPECT_EQ(layer->color_plane.rows, 3);
    layer->has_margin = 1;
    layer->transform_kind = kTransformPyramid; // under a transform
    layer_trim(layer, 480, 480);
    EXPECT_EQ(layer->color_plane.rows, 3);
    // Only the tag was set, with no transform data behind it, so it is taken back before the
    // release.
    layer->transform_kind = kTransformNone;
    layer->has_margin = 0;
    picture_release(layer);
}

// ---- bounds ----

TEST_F(PictureTest, UpdateBoundsWithoutContentTakesTheDocumentClipped)
{
    DocumentRecord* doc = picture_new_default(500, 400, nullptr, 0, 0);
    ASSERT_NE(doc, nullptr);
    g_front_document = doc;
    FloaterRecord* layer = layer_new_image(480, 480, 0xFF000000);
    ASSERT_NE(layer, nullptr);
    layer->h = -100;
    layer->v = 50;
    layer->bounds_dirty = 1;
    // A colour change under a transparent top byte is no content.
    put_element(layer->color_plane, 3, 3, 0xFF123456);
    // The clipped rectangle goes back to document coordinates by adding v 50 and h -100: (0 + 50,
    // 100 - 100, 450 + 50, 480 - 100) = (50, 0, 500, 380).
    layer_update_bounds(layer, 0);
    // In layer coordinates the document is (-50, 100, 450, 500), clipped to (0, 100, 450, 480).
    EXPECT_EQ(layer->bounds, (OktRect{50, 0, 500, 380}));
    EXPECT_EQ(layer->bounds_dirty, 0);

    for (int16_t x = 10; x < 20; ++x)
        put_element(layer->color_plane, 250, x, 0x00123456);
    // Now the ten pixels count, as their top byte differs from the fill's. Row 250 becomes 300 and
    // columns 10 to 19 become -90 to -81, with bottom and right one past the last pixel. The
    // bounds are worked out again although bounds_dirty is already 0.
    layer_update_bounds(layer, 0);
    EXPECT_EQ(layer->bounds, (OktRect{300, -90, 301, -80}));
    picture_release(layer);
    picture_release(doc);
}

TEST_F(PictureTest, ContentTilesUnderAMask)
{
    ScopedGrid g;
    ASSERT_TRUE(tile_grid_init(&g.grid, nullptr, 1000, 1000, 0xFF000000, kElementPacked, 1, 0.0, 0.0));
    // -1 is no tile index, so outputs written along with a false result would show.
    int16_t r0 = -1, c0 = -1, r1 = -1, c1 = -1;
    EXPECT_FALSE(tile_grid_content_tiles(&g.grid, &r0, &c0, &r1, &c1, 0xFF000000));
    EXPECT_EQ(r0, -1);               // outputs untouched
    // The cell helper takes the column first: this is row 2, column 1, as the outputs below show.
    // Changing the value of a uniform cell makes its whole tile differ.
    g.cell(1, 2).value = 0xFF00FF00; // differs only below the mask
    EXPECT_FALSE(tile_grid_content_tiles(&g.grid, &r0, &c0, &r1, &c1, 0xFF000000));
    EXPECT_TRUE(tile_grid_content_tiles(&g.grid, &r0, &c0, &r1, &c1, 0xFFFFFFFF));
    EXPECT_EQ(r0, 2);
    EXPECT_EQ(c0, 1);
    EXPECT_EQ(r1, 2);
    EXPECT_EQ(c1, 1);
    g.cell(3, 0).value = 0x00000000;
    g.cell(0, 3).value = 0x00000000;
    // Row 0, column 3 and row 3, column 0 differ in the top byte. The result spans both, and its
    // last row and column are included.
    EXPECT_TRUE(tile_grid_content_tiles(&g.grid, &r0, &c0, &r1, &c1, 0xFF000000));
    EXPECT_EQ(r0, 0);
    EXPECT_EQ(c0, 0);
    EXPECT_EQ(r1, 3);
    EXPECT_EQ(c1, 3);
}

TEST_F(PictureTest, ContentRectNarrowsToDifferingElements)
{
    ScopedGrid g;
    ASSERT_TRUE(tile_grid_init(&g.grid, nullptr, 480, 480, 0xFF000000, kElementPacked, 1, 0.0, 0.0));
    put_element(g.grid, 100, 300, 0x00000000);
    // Column 239 is the last of the first tile column and row 250 lies in the second tile row, so
    // the result joins parts from several tiles.
    put_element(g.grid, 250, 239, 0x80000000);
    put_element(g.grid, 260, 400, 0xFF00FF00); // same top byte as the fill
    OktRect r{0, 0, 480, 480};
    EXPECT_TRUE(tile_grid_content_rect(&g.grid, &r, 0xFF000000));
    // Bottom and right are one past the last hit: 250 + 1 and 300 + 1. Without the mask the pixel
    // at row 260, column 400 would widen them to 261 and 401.
    EXPECT_EQ(r, (OktRect{100, 239, 251, 301}));
    OktRect none{0, 0, 90, 480};
    EXPECT_FALSE(tile_grid_content_rect(&g.grid, &none, 0xFF000000));
    EXPECT_EQ(none, (OktRect{0, 0, 90, 480})); // left as it was
}

TEST_F(PictureTest, ContentBoundsUniteTheThirdPlane)
{
    FloaterRecord* layer = layer_new_image(720, 720, 0xFF000000);
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(tile_grid_init(&layer->third_plane, layer, 720, 720, 0x8000, kElementInt32, 1, 0.0, 0.0));
    int16_t r0 = 0, c0 = 0, r1 = 0, c1 = 0;
    EXPECT_FALSE(layer_content_bounds(layer, &r0, &c0, &r1, &c1));
    put_element(layer->color_plane, 10, 500, 0x00000000); // tile (row 0, column 2)
    // 0x8001 differs from the fill only in its lowest bit, so this plane is not compared by the
    // top byte.
    put_element(layer->third_plane, 600, 20, 0x8001);     // tile (row 2, column 0)
    EXPECT_TRUE(layer_content_bounds(layer, &r0, &c0, &r1, &c1));
    EXPECT_EQ(r0, 0);
    EXPECT_EQ(c0, 0);
    EXPECT_EQ(r1, 2);
    EXPECT_EQ(c1, 2);
    picture_release(layer);
}

// ---- fills ----

TEST_F(PictureTest, FillKeepsTheTopByteUnlessWholePixel)
{
    FloaterRecord* layer = layer_new_image(300, 300, 0x80FFFFFF);
    ASSERT_NE(layer, nullptr);
    // Columns 230 to 249 cross the tile edge at 240, so the fill has to be split over two tiles. A
    // 0 before the last argument keeps the top byte of each pixel; a 1 there writes the word
    // whole.
    layer_fill_rect(layer, OktRect{10, 230, 20, 250}, 0x00112233, 0, 1);
    EXPECT_EQ(element_at(layer->color_plane, 10, 230), 0x80112233u);
    EXPECT_EQ(element_at(layer->color_plane, 19, 249), 0x80112233u);
    EXPECT_EQ(element_at(layer->color_plane, 20, 249), 0x80FFFFFFu); // outside
    EXPECT_EQ(element_at(layer->color_plane, 19, 250), 0x80FFFFFFu);
    layer_fill_rect(layer, OktRect{10, 230, 20, 250}, 0x00445566, 1, 0);
    EXPECT_EQ(element_at(layer->color_plane, 15, 240), 0x00445566u);
    picture_release(layer);
}

TEST_F(PictureTest, FillWritesEachPlaneByLayerType)
{
    struct Case {
        int16_t type;
        uint32_t second, third, fourth;
    };
    // The image layer's third plane takes its own fill (0x8000).
    const Case cases[] = {{kFloaterWaterColor, 0, 0, 0},
                          {kFloaterLiquidInk, 0xFF000000, 0xBF000000, 0x77777777},
                          {kFloaterImage, 0x77777777, 0x8000, 0x77777777}};
    for (const Case& c : cases) {
        FloaterRecord* layer = layer_new_image(50, 50, 0);
        ASSERT_NE(layer, nullptr);
        layer->type = c.type;
        ASSERT_TRUE(
            tile_grid_init(&layer->second_plane, layer, 50, 50, 0x77777777, kElementFloat, 1, 0.0, 0.0));
        ASSERT_TRUE(tile_grid_init(&layer->third_plane, layer, 50, 50, 0x8000, kElementInt32, 1, 0.0, 0.0));
        ASSERT_TRUE(
            tile_grid_init(&layer->fourth_plane, layer, 50, 50, 0x77777777, kElementRgb10, 1, 0.0, 0.0));
        // This differs from the plane's fill, so the 0x8000 expected for the image layer can only
        // come from the write. 0x77777777 in the other planes means they were not touched.
        put_element(layer->third_plane, 4, 4, 0x1234);
        layer_fill_rect(layer, OktRect{0, 0, 10, 10}, 0x00ABCDEF, 1, 0);
        EXPECT_EQ(element_at(layer->color_plane, 4, 4), 0x00ABCDEFu) << c.type;
        EXPECT_EQ(element_at(layer->second_plane, 4, 4), c.second) << c.type;
        EXPECT_EQ(element_at(layer->third_plane, 4, 4), c.third) << c.type;
        EXPECT_EQ(element_at(layer->fourth_plane, 4, 4), c.fourth) << c.type;
        // Back to the type the layer was made with before it is freed.
        layer->type = kFloaterImage;
        picture_release(layer);
    }
}

// ---- copies ----

TEST_F(PictureTest, CopyDownWithinOneLayerGoesBottomUp)
{
    FloaterRecord* layer = layer_new_image(20, 20, 0);
    ASSERT_NE(layer, nullptr);
    for (int16_t y = 0; y < 5; ++y)
        put_element(layer->color_plane, y, 3, 0x100u + uint32_t(y));
    // Rows 0 to 3 go to rows 1 to 4, so source and destination overlap by three rows. Copied from
    // the top, row 1 would be overwritten before it is read, and 0x100 would run down to row 4.
    copy_layer_rect(OktRect{0, 3, 4, 4}, 3, 1, 0xFFFFFFFF, layer, layer);
    EXPECT_EQ(element_at(layer->color_plane, 0, 3), 0x100u);
    for (int16_t y = 1; y < 5; ++y)
        EXPECT_EQ(element_at(layer->color_plane, y, 3), 0x100u + uint32_t(y - 1)) << y;
    picture_release(layer);
}

TEST_F(PictureTest, CopyUnderAMaskAndClipped)
{
    FloaterRecord* source = layer_new_image(10, 10, 0x11223344);
    FloaterRecord* dest = layer_new_image(10, 10, 0xAABBCCDD);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(dest, nullptr);
    // 6 x 6 from (0, 0) to (7, 7): only 3 x 3 fit.
    copy_layer_rect(OktRect{0, 0, 6, 6}, 7, 7, 0x00FFFFFF, source, dest);
    // The mask takes the low three bytes from the source and leaves 0xAA in place.
    EXPECT_EQ(element_at(dest->color_plane, 9, 9), 0xAA223344u);
    EXPECT_EQ(element_at(dest->color_plane, 7, 7), 0xAA223344u);
    EXPECT_EQ(element_at(dest->color_plane, 6, 9), 0xAABBCCDDu);
    // A source rectangle starting above the source moves the destination with it.
    copy_layer_rect(OktRect{-2, 0, 2, 1}, 0, 0, 0xFFFFFFFF, source, dest);
    // Source rows -2 and -1 do not exist, so destination rows 0 and 1 stay as they were, and
    // source rows 0 and 1 land on 2 and 3.
    EXPECT_EQ(element_at(dest->color_plane, 1, 0), 0xAABBCCDDu);
    EXPECT_EQ(element_at(dest->color_plane, 2, 0), 0x11223344u);
    EXPECT_EQ(element_at(dest->color_plane, 3, 0), 0x11223344u);
    EXPECT_EQ(element_at(dest->color_plane, 4, 0), 0xAABBCCDDu);
    picture_release(source);
    picture_release(dest);
}

TEST_F(PictureTest, PadEdgeTilesWithTheInterfaceBackground)
{
    DocumentRecord* doc = picture_new_default(250, 100, nullptr, 0x00FFFFFF, 0);
    ASSERT_NE(doc, nullptr);
    picture_pad_edge_tiles(doc); // padded 480 x 240
    // Column 100 is the first past the picture; the padding runs to the end of the tile.
    EXPECT_EQ(element_at(doc->color_plane, 0, 100), 0xFF606060u);
    EXPECT_EQ(element_at(doc->color_plane, 479, 239), 0xFF606060u);
    EXPECT_EQ(element_at(doc->color_plane, 250, 0), 0xFF606060u);
    EXPECT_EQ(element_at(doc->color_plane, 249, 99), 0x00FFFFFFu);
    EXPECT_EQ(element_at(doc->color_plane, 0, 0), 0x00FFFFFFu);
    picture_release(doc);
}

// ---- pending input ----

void drain_events()
{
    OktEventRecord e;
    // Each call removes one event, so the loop ends when the queue is empty and the body has
    // nothing to do.
    while (OktGetNextEvent(kOktEveryEvent, &e)) {
    }
}

TEST_F(PictureTest, InputPendingSkipsAndTakesSpaces)
{
    drain_events();
    // The tool and the event queue are global, so both are brought to a known state first.
    current_tool = 0;
    ASSERT_EQ(OktPPostEvent(kOktKeyDown, ' ', nullptr), 0);
    EXPECT_FALSE(input_event_pending());
    EXPECT_EQ(OktGetEvQHdr()->head, nullptr); // the space was taken

    ASSERT_EQ(OktPPostEvent(kOktKeyDown, 'a', nullptr), 0);
    EXPECT_TRUE(input_event_pending());
    drain_events();
    ASSERT_EQ(OktPPostEvent(kOktMouseDown, 0, nullptr), 0);
    EXPECT_TRUE(input_event_pending());
    drain_events();

    // The text tool on a text layer wants its spaces.
    DocumentRecord* doc = picture_new_default(10, 10, nullptr, 0, 0);
    FloaterRecord* text = layer_new_image(5, 5, 0);
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(text, nullptr);
    text->type = kFloaterText;
    doc->current_floater = text;
    g_front_document = doc;
    current_tool = 13;
    ASSERT_EQ(OktPPostEvent(kOktKeyDown, ' ', nullptr), 0);
    // The space now counts as input and stays queued, with tool 13 chosen and a front document
    // whose current floater is a text layer.
    EXPECT_TRUE(input_event_pending());
    EXPECT_NE(OktGetEvQHdr()->head, nullptr);
    drain_events();
    current_tool = 0;
    text->type = kFloaterImage;
    // The layer was only pointed to by current_floater and never put on the document's list, so it
    // needs its own release.
    picture_release(text);
    picture_release(doc);
}

} // namespace
