// A clone dab of a transformed clone type: the cloning span hands each row
// to the clone-type row routine, which fills the colour well with the mapped
// source, and the row routine lays it; across tile edges the pixels under
// the dab are the source's mapped pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "brush/brush_state.h"
#include "brush/dab_methods.h"
#include "brush/stroke_state.h"
#include "mosaic/clone_rows.h"
#include "mosaic/clone_source.h"
#include "raster/raster_sampling.h"
#include "tests/brush/dab_methods_fixture.h"
#include "tests/mosaic/clone_mapping_fixture.h"

namespace {

// Lays the source row where the dab covers.
int32_t copy_source_row(DepositRow* row, DabPaintRecord*)
{
    auto* pixels = static_cast<uint32_t*>(row->destination);
    for (int16_t i = 0; i < row->count; ++i)
        if (row->coverage[i] != 0)
            pixels[i] = row->source[i];
    return row->count;
}

class CloneDabRowsTest : public DabMethodsTest {
  protected:
    void SetUp() override
    {
        DabMethodsTest::SetUp();
        reset_clone_state();
        source_ = clone_test_source(kWidth, kHeight);
        ASSERT_NE(source_, nullptr);
        g_clone_source = source_;
        alloc_dab_work_buffers(64, 64, OktRect{0, 0, kHeight, kWidth});
        current_variant.pen_type = 11;
        current_variant.resat = 1.0f; // the colour well is the dab buffer, filled by the row routine
        paint_procs.dab = dab_proc_clone;
        paint_procs.span = span_proc_color_well;
        paint_procs.row = copy_source_row;
        paint_procs.clone_type = clone_row_affine;
    }
    void TearDown() override
    {
        g_clone_source = nullptr;
        picture_release(source_);
        reset_clone_state();
        DabMethodsTest::TearDown();
    }

    DocumentRecord* source_ = nullptr;
};

TEST_F(CloneDabRowsTest, ADabAcrossTileEdgesLaysTheMappedSource)
{
    // A half turn about (350, 300): (x, y) reads (699 - x, 599 - y).
    use_clone_points(4, {{0, 0, 700, 600}, {10, 0, 690, 600}});
    const std::vector<uint32_t> before = read_plane(&document_->color_plane, kHeight, kWidth);
    TestMask mask = TestMask::disc(41, 18.0);
    const OktPoint centre{241, 239}; // v, h: the dab straddles the tiles' corner at (240, 240)
    dab_proc_clone(mask.get(), centre, nullptr, document_, &dab_paint_record);

    int32_t laid = 0;
    for (int16_t y = int16_t(centre.v - 25); y <= centre.v + 25; ++y)
        for (int16_t x = int16_t(centre.h - 25); x <= centre.h + 25; ++x) {
            const uint32_t now = layer_get_color_pixel(document_, x, y);
            const uint32_t was = before[size_t(y) * kWidth + size_t(x)];
            const uint32_t mapped = clone_test_pixel(699 - x, 599 - y);
            if (now == mapped && now != was)
                ++laid;
            else
                ASSERT_EQ(now, was) << "(" << x << ", " << y << ") is neither the source's nor its own";
        }
    EXPECT_EQ(layer_get_color_pixel(document_, centre.h, centre.v),
              clone_test_pixel(699 - centre.h, 599 - centre.v));
    EXPECT_GT(laid, 900) << "the disc of radius 18 is laid whole";
}

} // namespace
