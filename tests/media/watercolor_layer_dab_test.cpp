// A water-colour method's dab on a water-colour layer: the pigment goes into
// the wet pigment plane and the water into the water plane, through the
// tile driver's planes, the wet span and the method's row routine.
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "brush/dab_methods.h"
#include "brush/row_deposit_more.h"
#include "layers/floater_lifecycle.h"
#include "media/watercolor_layer.h"
#include "raster/tile_rows.h"
#include "raster/undo/undo_engine.h"
#include "tests/brush/dab_methods_fixture.h"
#include "tests/media/watercolor_test_paper.h"

namespace watercolor_layer_dab_test {
namespace {

class WaterColorDab : public DabMethodsTest {
  protected:
    void SetUp() override
    {
        DabMethodsTest::SetUp();
        undo_close_step();
        ASSERT_NO_FATAL_FAILURE(watercolor_test_paper::install());
        forward_.assign(256, 0);
        forward_[0] = 1137; // black's density; white's is 0
        dab_paint_record.density_forward = forward_.data();
        dab_paint_record.primary_color = 0x00000000;
        dab_paint_record.opacity257 = 257;
        dab_paint_record.grain257 = 0;
        current_variant.pen_type = 22;
        current_variant.opacity = 1.0f;
        current_variant.wetness = 10.0f;
        const OktRect rect{0, 0, 100, 100};
        layer_ = watercolor_layer_new_for_rect(document_, &rect);
        ASSERT_NE(layer_, nullptr);
        stroke_target_layer = layer_;
        ASSERT_TRUE(undo_begin_layer(document_, layer_, 0, 1, nullptr));
    }
    void TearDown() override
    {
        undo_close_step();
        stroke_target_layer = nullptr;
        // The layer is ours (no undo step keeps it), freed while its tiles' cache lives.
        free_floater(layer_);
        current_paper() = CurrentPaper{};
        DabMethodsTest::TearDown();
    }
    uint32_t word(TileGrid* grid, int16_t x, int16_t y)
    {
        uint32_t value = 0;
        EXPECT_TRUE(tile_grid_get_row(grid, y, x, 1, &value));
        return value;
    }
    float water(int16_t x, int16_t y)
    {
        const uint32_t bits = word(&layer_->second_plane, x, y);
        float value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    std::vector<int16_t> forward_;
    WaterColorLayer* layer_ = nullptr;
};

TEST_F(WaterColorDab, BlackPaintGoesIntoThePigmentPlaneAndWaterIntoTheWaterPlane)
{
    paint_procs.dab = dab_proc_wet_layer;
    paint_procs.span = span_proc_wet_grain;
    paint_procs.row = deposit_row_grain_wet_subtractive;
    TestMask disc = TestMask::disc(11, 5.0);
    dab_proc_wet_layer(disc.get(), OktPoint{50, 50}, nullptr, layer_, &dab_paint_record);

    // The centre: each channel moved from 0 toward 1137 by the same strength,
    // all three alike (black is no colour), and water by coverage x wetness.
    const uint32_t centre = word(&layer_->fourth_plane, 50, 50);
    EXPECT_GT(pigment_red(centre), 0u);
    EXPECT_EQ(pigment_red(centre), pigment_green(centre));
    EXPECT_EQ(pigment_green(centre), pigment_blue(centre));
    EXPECT_EQ(centre >> 30, 0u);
    EXPECT_FLOAT_EQ(water(50, 50), 255.0f * 1.0f * 10.0f * 0.003921569f);
    // Nothing settled, nothing drawn yet, nothing outside the dab.
    EXPECT_EQ(word(&layer_->third_plane, 50, 50), 0u);
    EXPECT_EQ(word(&layer_->color_plane, 50, 50), 0xFFFFFFFFu);
    EXPECT_EQ(word(&layer_->fourth_plane, 60, 50), 0u);
    EXPECT_EQ(water(60, 50), 0.0f);
    // Rendered, the pigment is a grey.
    const OktRect area{50, 50, 51, 51};
    ASSERT_TRUE(watercolor_render_rect(layer_, &area, 0));
    const uint32_t shown = word(&layer_->color_plane, 50, 50);
    EXPECT_EQ(shown >> 16 & 0xFF, shown & 0xFF);
    EXPECT_EQ(shown >> 8 & 0xFF, shown & 0xFF);
    EXPECT_LT(shown & 0xFF, 255u);
}

} // namespace
} // namespace watercolor_layer_dab_test
