// Layer writers: colour-only writes, the selection mask of the canvas under a
// floater, the document's own mask, and blends that write nothing. The blends
// are the dithered mixes: the fixture pins the noise and the vector path, and
// the tests of in-between weights run both paths.
#include <gtest/gtest.h>

#include <vector>

#include "raster/layer_rows.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "shell/front_document.h"
#include "tests/raster/pinned_noise.h"
#include "tests/raster/tile_store_fixture.h"

namespace {

// A 600 x 600 document in front with a 300 x 300 floater at (h 100, v 50).
class LayerRowsTest : public TileStoreTest {
  protected:
    void SetUp() override
    {
        TileStoreTest::SetUp();
        document_ = picture_new_default(600, 600, nullptr, 0x00102030, 0);
        ASSERT_NE(document_, nullptr);
        layer_ = layer_new_image(300, 300, 0x80405060);
        ASSERT_NE(layer_, nullptr);
        layer_->h = 100;
        layer_->v = 50;
        g_front_document = document_;
    }
    void TearDown() override
    {
        g_front_document = nullptr;
        picture_release(layer_);
        picture_release(document_);
        TileStoreTest::TearDown();
    }

    static uint32_t at(TileGrid& grid, int16_t y, int16_t x)
    {
        uint32_t value = 0xDEADBEEF;
        EXPECT_TRUE(tile_grid_get_row(&grid, y, x, 1, &value));
        return value;
    }
    // Sets the canvas selection mask (top bytes) of a document row run.
    void set_canvas_mask(int16_t y, int16_t x, const std::vector<uint32_t>& masks)
    {
        ASSERT_TRUE(
            tile_grid_put_row_mask(&document_->color_plane, y, x, int16_t(masks.size()), masks.data()));
    }

    DocumentRecord* document_ = nullptr;
    FloaterRecord* layer_ = nullptr;
    PinnedNoise noise_{kVectorPath};
};

TEST_F(LayerRowsTest, UnlimitedDrawingWritesOnlyTheColour)
{
    std::vector<uint32_t> fresh(4, 0x00123456);
    ASSERT_TRUE(layer_put_color_row(layer_, 10, 238, 4, fresh.data(), nullptr));
    for (int16_t x = 238; x < 242; ++x)
        EXPECT_EQ(at(layer_->color_plane, 10, x), 0x80123456u) << x;
    EXPECT_EQ(at(layer_->color_plane, 10, 242), 0x80405060u);

    std::vector<uint32_t> column(3, 0xFF00AA00);
    ASSERT_TRUE(layer_put_color_column(layer_, 239, 7, 3, column.data(), nullptr));
    for (int16_t y = 239; y < 242; ++y)
        EXPECT_EQ(at(layer_->color_plane, y, 7), 0x8000AA00u) << y;
    EXPECT_EQ(at(layer_->color_plane, 242, 7), 0x80405060u);
}

TEST_F(LayerRowsTest, LimitedDrawingOnAFloaterFollowsTheCanvasMaskUnderIt)
{
    document_->draw_limit_on = 1;
    // Canvas row 60 (layer row 10), canvas columns 110.. (layer columns 10..).
    set_canvas_mask(60, 110, {0xFF000000, 0x00000000, 0xFF000000});
    std::vector<uint32_t> fresh(3, 0x00AABBCC);
    ASSERT_TRUE(layer_put_color_row(layer_, 10, 10, 3, fresh.data(), nullptr));
    EXPECT_EQ(at(layer_->color_plane, 10, 10), 0x80405060u); // mask 255: the old element stays
    EXPECT_EQ(at(layer_->color_plane, 10, 11), 0x80AABBCCu); // mask 0: the new colour, old top byte
    EXPECT_EQ(at(layer_->color_plane, 10, 12), 0x80405060u);

    // A given old row is what the mask keeps.
    const std::vector<uint32_t> old = {0x11010101, 0x22020202, 0x33030303};
    ASSERT_TRUE(layer_put_color_row(layer_, 10, 10, 3, fresh.data(), old.data()));
    EXPECT_EQ(at(layer_->color_plane, 10, 10), 0x11010101u);
    EXPECT_EQ(at(layer_->color_plane, 10, 11), 0x22AABBCCu);

    // An unmasked canvas lets everything through, and so does the canvas fill
    // (top byte 0) beyond the canvas.
    std::vector<uint32_t> past(10, 0x00777777);
    ASSERT_TRUE(layer_put_color_row(layer_, 20, 290, 10, past.data(), nullptr)); // canvas x 390..399
    layer_->h = 550;                                                             // canvas x 840..849
    std::vector<uint32_t> outside(10, 0x00666666);
    ASSERT_TRUE(layer_put_color_row(layer_, 21, 290, 10, outside.data(), nullptr));
    EXPECT_EQ(at(layer_->color_plane, 20, 299), 0x80777777u);
    EXPECT_EQ(at(layer_->color_plane, 21, 299), 0x80666666u);
}

TEST_F(LayerRowsTest, LimitedDrawingOnTheDocumentKeepsItsOwnMask)
{
    document_->draw_limit_on = 1;
    set_canvas_mask(5, 239, {0xFF000000, 0x00000000});
    std::vector<uint32_t> fresh(2, 0x00ABCDEF);
    ASSERT_TRUE(layer_put_color_row(document_, 5, 239, 2, fresh.data(), nullptr));
    EXPECT_EQ(at(document_->color_plane, 5, 239), 0xFF102030u);
    EXPECT_EQ(at(document_->color_plane, 5, 240), 0x00ABCDEFu);

    set_canvas_mask(239, 9, {0xFF000000});
    std::vector<uint32_t> column(2, 0x00ABCDEF);
    ASSERT_TRUE(layer_put_color_column(document_, 239, 9, 2, column.data(), nullptr));
    EXPECT_EQ(at(document_->color_plane, 239, 9), 0xFF102030u);
    EXPECT_EQ(at(document_->color_plane, 240, 9), 0x00ABCDEFu);
}

TEST_F(LayerRowsTest, BlendWithCanvasMixesInPlaceAndWritesNothing)
{
    const std::vector<uint32_t> old = {0xFF111111, 0x00222222};
    // No selection: by old's own top byte, taking it.
    std::vector<uint32_t> fresh = {0x00AAAAAA, 0x77BBBBBB};
    ASSERT_TRUE(layer_blend_row_with_canvas(layer_, 0, 0, 2, fresh.data(), old.data(), 0));
    EXPECT_EQ(fresh[0], 0xFF111111u);
    EXPECT_EQ(fresh[1], 0x00BBBBBBu);

    // With a selection, a floater follows the canvas under it (row 50, columns 100..).
    document_->has_selection = 1;
    set_canvas_mask(50, 100, {0x00000000, 0xFF000000});
    fresh = {0x77AAAAAA, 0x77BBBBBB};
    ASSERT_TRUE(layer_blend_row_with_canvas(layer_, 0, 0, 2, fresh.data(), old.data(), 0));
    EXPECT_EQ(fresh[0], 0xFFAAAAAAu); // colour mixed, old's top byte kept
    EXPECT_EQ(fresh[1], 0x00222222u);
    fresh = {0x77AAAAAA, 0x77BBBBBB};
    ASSERT_TRUE(layer_blend_row_with_canvas(layer_, 0, 0, 2, fresh.data(), old.data(), 1));
    EXPECT_EQ(fresh[0], 0x77AAAAAAu); // all four bytes mixed
    EXPECT_EQ(fresh[1], 0x00222222u);

    // The keep-mask variant keeps old's low byte.
    fresh = {0x77AAAAAA, 0x77BBBBBB};
    ASSERT_TRUE(layer_blend_row_with_canvas_keep_mask(layer_, 0, 0, 2, fresh.data(), old.data()));
    EXPECT_EQ(fresh[0], 0x77AAAA11u);
    EXPECT_EQ(fresh[1], 0x00222222u);

    EXPECT_EQ(at(layer_->color_plane, 0, 0), 0x80405060u);
    EXPECT_EQ(layer_->color_plane.cells[0].flags & CELL_UNIFORM, CELL_UNIFORM);
}

TEST_F(LayerRowsTest, BlendsTakeOneNoiseEntryPerElementInOrder)
{
    for (uint8_t path : {kScalarPath, kVectorPath}) {
        const PinnedNoise noise(path, {5461, 27306});
        document_->has_selection = 0;
        // By old's top byte 0x80: w = 0x80 x 257, w15 = 16448; 0 -> 3 per channel.
        // Scalar: floor((3 x 16448 + n) / 32768), 1 at n = 5461 and 2 at 27306.
        // Vector: floor(128 x 3 x 16448 / 65536) = 96, floor((96 + m) / 64),
        // 1 at m = 10 and 2 at m = 53.
        const std::vector<uint32_t> old = {0x80030303, 0x80030303};
        std::vector<uint32_t> fresh = {0x00000000, 0x00000000};
        ASSERT_TRUE(layer_blend_row_with_canvas(layer_, 0, 0, 2, fresh.data(), old.data(), 0));
        EXPECT_EQ(fresh[0], 0x80010101u) << int(path);
        EXPECT_EQ(fresh[1], 0x80020202u) << int(path);

        // All four bytes by the canvas mask 0x80, with the next entries (n =
        // 16384, m = 32): 0 -> 6 gives 3 (115072 / 32768; (192 + 32) / 64),
        // 0 -> 3 gives 2 (65728 / 32768; (96 + 32) / 64).
        document_->has_selection = 1;
        set_canvas_mask(50, 100, {0x80000000, 0x80000000});
        const std::vector<uint32_t> old4 = {0x06030303, 0x06030303};
        fresh = {0x00000000, 0x00000000};
        ASSERT_TRUE(layer_blend_row_with_canvas(layer_, 0, 0, 2, fresh.data(), old4.data(), 1));
        EXPECT_EQ(fresh[0], 0x03020202u) << int(path);
        EXPECT_EQ(fresh[1], 0x03020202u) << int(path);
        EXPECT_EQ(path == kScalarPath ? g_dither_table.position() : g_dither_table_x4.position(), 4);
    }
}

TEST_F(LayerRowsTest, NullLayersAndRowsAreIgnored)
{
    std::vector<uint32_t> row(4, 0);
    EXPECT_FALSE(layer_put_color_row(nullptr, 0, 0, 4, row.data(), nullptr));
    EXPECT_FALSE(layer_put_color_column(nullptr, 0, 0, 4, row.data(), nullptr));
    EXPECT_FALSE(layer_blend_row_with_canvas(nullptr, 0, 0, 4, row.data(), row.data(), 0));
    EXPECT_FALSE(layer_blend_row_with_canvas_keep_mask(nullptr, 0, 0, 4, row.data(), row.data()));
    EXPECT_FALSE(layer_put_color_row(layer_, 0, 0, 4, nullptr, nullptr));
    EXPECT_EQ(at(layer_->color_plane, 0, 0), 0x80405060u);
}

} // namespace
