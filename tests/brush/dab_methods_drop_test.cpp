// The drop methods: nothing before the stroke has a direction, pixels taken
// whole (never blended) from along the stroke by the hard drops, the tint
// toward the paint colour, and undo of a drop dab.
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "plugins/host/brush_services.h"
#include "raster/dither_tables.h"
#include "tests/brush/dab_methods_fixture.h"

namespace {

class DropTest : public DabMethodsTest {
  protected:
    void SetUp() override
    {
        DabMethodsTest::SetUp();
        ASSERT_TRUE(dither_tables_init());
        alloc_dab_work_buffers(21, 21, OktRect{-10, -10, 11, 11});
        ASSERT_NE(dab_work_buffers.plane_a, nullptr);
        saved_state_ = stroke_state;
        saved_size_ = current_dab_size;
        current_variant.pen_type = kMethodHardDrop;
        paint_procs.dab = dab_proc_drop;
        paint_procs.span = nullptr;
        paint_procs.row = nullptr;
        dab_paint_record.grain = 0;
        dab_paint_record.opacity257 = 0;
        dab_paint_record.opacity258 = 0;
        dab_paint_record.primary_color = 0x00123456;
        current_dab_size = 10 << 16;
        stroke_state.direction = 0; // along +x
        before_ = read_plane(&document_->color_plane, kHeight, kWidth);
    }
    void TearDown() override
    {
        alloc_dab_work_buffers(0, 0, OktRect{});
        stroke_state = saved_state_;
        current_dab_size = saved_size_;
        DabMethodsTest::TearDown();
    }
    void drop_at(int16_t v, int16_t h)
    {
        dab_proc_drop(disc_.get(), OktPoint{v, h}, nullptr, document_, &dab_paint_record);
    }
    std::vector<uint32_t> plane() { return read_plane(&document_->color_plane, kHeight, kWidth); }
    uint32_t before_at(int32_t y, int32_t x) const { return before_[size_t(y) * kWidth + size_t(x)]; }

    TestMask disc_ = TestMask::disc(21, 9.0);
    std::vector<uint32_t> before_;
    StrokeState saved_state_;
    int32_t saved_size_ = 0;
};

TEST_F(DropTest, NothingMovesBeforeTheStrokeHasADirection)
{
    stroke_state.direction = kNoStrokeDirection;
    dab_paint_record.grain = 0x10000;
    dab_paint_record.opacity257 = 257;
    drop_at(200, 200);
    EXPECT_EQ(plane(), before_);
}

TEST_F(DropTest, ZeroGrainAndOpacityLeaveThePictureUnchanged)
{
    drop_at(200, 200);
    EXPECT_EQ(plane(), before_);
    current_variant.pen_type = kMethodDrop; // bilinear, sampled at the pixel centre
    drop_at(300, 300);
    EXPECT_EQ(plane(), before_);
}

TEST_F(DropTest, HardDropTakesWholePixelsFromAlongTheStroke)
{
    dab_paint_record.grain = 0x10000; // full coverage drags by the dab size, 10 pixels
    drop_at(200, 200);
    const std::vector<uint32_t> after = plane();
    // The dab's centre row: each covered pixel holds the one 10 pixels to its left.
    for (int32_t x = 192; x <= 208; ++x)
        EXPECT_EQ(after[size_t(200) * kWidth + size_t(x)], before_at(200, x - 10)) << x;
    // Every pixel of the dab is one of the picture's own: none is blended.
    const std::set<uint32_t> originals(before_.begin(), before_.end());
    for (int32_t y = 190; y <= 210; ++y)
        for (int32_t x = 190; x <= 210; ++x)
            EXPECT_TRUE(originals.count(after[size_t(y) * kWidth + size_t(x)])) << x << "," << y;
    // Outside the dab nothing changed.
    EXPECT_EQ(after[size_t(200) * kWidth + 180], before_at(200, 180));
    EXPECT_EQ(after[size_t(215) * kWidth + 200], before_at(215, 200));

    undo_close_step();
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(plane(), before_);
}

TEST_F(DropTest, OpacityTintsCoveredPixelsTowardThePaintColour)
{
    dab_paint_record.opacity257 = 257; // 257 x 255: the whole way
    drop_at(200, 200);
    const std::vector<uint32_t> after = plane();
    for (int32_t x = 192; x <= 208; ++x) {
        const uint32_t pixel = after[size_t(200) * kWidth + size_t(x)];
        EXPECT_EQ(pixel & 0x00FFFFFFu, 0x00123456u) << x;
        EXPECT_EQ(pixel >> 24, before_at(200, x) >> 24) << x; // the canvas keeps its mask byte
    }
}

} // namespace
