// Pixel maps made from a layer's colour plane, and from the paper grain.
#include <vector>

#include <gtest/gtest.h>

#include "raster/picture.h"
#include "raster/pixmap.h"
#include "raster/tile_rows.h"
#include "tests/raster/pixmap_test_support.h"
#include "tests/raster/tile_store_fixture.h"

namespace {

// A different pixel at every layer position, with a top byte of its own.
uint32_t value_at(int32_t y, int32_t x)
{
    return uint32_t((y + x) & 0xFF) << 24 | uint32_t(y) << 12 | uint32_t(x);
}

class PixmapLayers : public TileStoreTest {
  protected:
    void SetUp() override
    {
        TileStoreTest::SetUp();
        layer_ = layer_new_image(300, 300, 0xFF000000);
        ASSERT_NE(layer_, nullptr);
        layer_->h = 10;
        layer_->v = 20;
        for (int16_t y = 230; y < 250; ++y)
            for (int16_t x = 230; x < 250; ++x) {
                const uint32_t value = value_at(y, x);
                ASSERT_TRUE(tile_grid_put_row(&layer_->color_plane, y, x, 1, &value));
            }
    }
    void TearDown() override
    {
        picture_release(layer_);
        TileStoreTest::TearDown();
    }

    // Content bounds (document coordinates) over layer rows and columns.
    void set_bounds(int16_t top, int16_t left, int16_t bottom, int16_t right)
    {
        layer_->bounds = OktRect{int16_t(top + layer_->v), int16_t(left + layer_->h),
                                 int16_t(bottom + layer_->v), int16_t(right + layer_->h)};
    }

    FloaterRecord* layer_ = nullptr;
};

TEST_F(PixmapLayers, MapHoldsTheColourPlaneUnderTheBounds)
{
    // Rows 238 to 241 cross from the first tile row into the second.
    set_bounds(238, 237, 242, 240);
    const Map map(layer_to_pixmap(layer_));
    ASSERT_NE(map, nullptr);
    OktRect bounds{};
    pixmap_get_bounds(map.get(), &bounds);
    EXPECT_EQ(bounds, (OktRect{0, 0, 4, 3}));
    std::vector<uint32_t> want;
    for (int y = 238; y < 242; ++y)
        for (int x = 237; x < 240; ++x)
            want.push_back(value_at(y, x));
    EXPECT_EQ(pixels32(map.get()), want);
}

TEST_F(PixmapLayers, MaskMapHoldsTheTopBytes)
{
    set_bounds(239, 238, 241, 242);
    const Map map(layer_mask_to_pixmap8(layer_));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(OktGetHandleSize(map.get()), 8 + 2 * 4);
    // (y + x) & 0xFF of rows 239 and 240, columns 238 to 241.
    EXPECT_EQ(pixels8(map.get()), (std::vector<uint8_t>{221, 222, 223, 224, 222, 223, 224, 225}));
}

// Bounds beyond the plane cannot be read: the map would hold whatever its
// block held before, so there is none.
TEST_F(PixmapLayers, RowsThatCannotBeReadGiveNoMap)
{
    set_bounds(470, 0, 490, 10);
    EXPECT_EQ(layer_to_pixmap(layer_), nullptr);
    EXPECT_EQ(layer_mask_to_pixmap8(layer_), nullptr);
    EXPECT_EQ(layer_to_pixmap(nullptr), nullptr);
    EXPECT_EQ(layer_mask_to_pixmap8(nullptr), nullptr);
}

TEST_F(PixmapLayers, NoFrontDocumentHasNoCurrentLayer)
{
    EXPECT_EQ(current_layer_to_pixmap(), nullptr);
}

// No paper can be loaded yet: the materials stand-in reports none.
TEST(PixmapPaper, NoPaperGivesNoMap)
{
    EXPECT_EQ(paper_grain_to_pixmap8(), nullptr);
    EXPECT_EQ(paper_grain_to_pixmap(0x00FFFFFF, 0), nullptr);
}

} // namespace
