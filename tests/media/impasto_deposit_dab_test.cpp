// tests/media/impasto_deposit_dab_test.cpp: impasto dabs through the paint
// procedures, the dab deposit and the depth span walk into a canvas's depth
// plane.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "brush/dab_deposit.h"
#include "brush/paint_procs.h"
#include "brush/variant_record.h"
#include "media/impasto_deposit.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "tests/brush/dab_methods_fixture.h"

namespace impasto_deposit_dab_test {
namespace {

// The 700 x 600 canvas of the dab-method tests with a flat depth plane, and
// a variant that paints depth only.
class ImpastoDabTest : public DabMethodsTest {
  protected:
    void SetUp() override
    {
        DabMethodsTest::SetUp();
        // The step the dabs save their tiles in is opened again with the plane there.
        undo_close_step();
        ASSERT_TRUE(tile_grid_init(&document_->third_plane, document_, kWidth, kHeight, kImpastoFlatDepth,
                                   kElementInt32, 1, 0.0, 0.0));
        ASSERT_TRUE(undo_begin_canvas(document_, 0, 7, nullptr));
        current_variant.depth = 1.0f;
        current_variant.z_drawing_mask = 0x02; // depth, no colour
        dab_paint_record.impasto_depth = 0x10000;
        dab_paint_record.impasto_depth8 = 0x100;
    }
    void TearDown() override
    {
        tile_grid_free(&document_->third_plane);
        DabMethodsTest::TearDown();
    }

    uint32_t depth_at(int16_t x, int16_t y)
    {
        uint32_t cell = 0;
        EXPECT_TRUE(tile_grid_get_row(&document_->third_plane, y, x, 1, &cell));
        return cell & 0xFFFF;
    }
    uint32_t color_at(int16_t x, int16_t y)
    {
        uint32_t pixel = 0;
        EXPECT_TRUE(tile_grid_get_row(&document_->color_plane, y, x, 1, &pixel));
        return pixel;
    }

    // One dab of `mask` centred on (x, y) by depth method `method`, through
    // the procedures the paint methods install for it.
    void dab(int16_t method, int32_t flags, TestMask& mask, int16_t x, int16_t y)
    {
        current_variant.z_drawing_type = method;
        current_variant.z_drawing_mask = int16_t(0x02 | flags);
        dab_paint_record.impasto_draw_to = method;
        dab_paint_record.impasto_draw_method = flags;
        select_paint_procs();
        ASSERT_NE(paint_procs.impasto, nullptr);
        deposit_dab_spans(mask.get(), OktPoint{y, x}, 1);
    }
};

TEST_F(ImpastoDabTest, APenDabRaisesTheDepthUnderItByOneStep)
{
    TestMask mask = TestMask::disc(5, 2.0);
    const uint32_t colour_before = color_at(100, 100);
    dab(1, 0, mask, 100, 100);
    EXPECT_EQ(depth_at(100, 100), kImpastoFlatDepth + 511);
    EXPECT_EQ(depth_at(102, 100), kImpastoFlatDepth + 511); // on the disc's rim
    EXPECT_EQ(depth_at(102, 102), kImpastoFlatDepth);       // outside the disc: coverage 0
    EXPECT_EQ(depth_at(103, 100), kImpastoFlatDepth);
    EXPECT_EQ(color_at(100, 100), colour_before); // depth only
    dab(1, 0, mask, 100, 100);
    EXPECT_EQ(depth_at(100, 100), kImpastoFlatDepth + 2 * 511);
}

TEST_F(ImpastoDabTest, ASubtractingDabLowersAndPenLimitBringsBackToFlat)
{
    TestMask mask(1, 1, 255);
    dab(1, kImpastoSubtractFlag, mask, 200, 150);
    EXPECT_EQ(depth_at(200, 150), kImpastoFlatDepth - 511);
    dab(kImpastoMethodPenLimit, 0, mask, 200, 150);
    EXPECT_EQ(depth_at(200, 150), kImpastoFlatDepth);
    dab(kImpastoMethodPenLimit, 0, mask, 200, 150);
    EXPECT_EQ(depth_at(200, 150), kImpastoFlatDepth); // not past flat
}

TEST_F(ImpastoDabTest, ADabAcrossATileEdgeChangesBothTiles)
{
    // Tiles are 240 pixels wide: a dab at x = 240 reaches x 238 to 242.
    TestMask mask(1, 5, 255);
    dab(1, 0, mask, 240, 10);
    for (int16_t x = 238; x <= 242; ++x)
        EXPECT_EQ(depth_at(x, 10), kImpastoFlatDepth + 511) << "x " << x;
    EXPECT_EQ(depth_at(237, 10), kImpastoFlatDepth);
    EXPECT_EQ(depth_at(243, 10), kImpastoFlatDepth);
}

} // namespace
} // namespace impasto_deposit_dab_test
