// The effect frame's rows in a dialog's preview pane (the Fill dialog's,
// 160 x 160): the part of the operation area the pane shows processed as a
// run would process it, through an oval selection too, with nothing of the
// picture changed; a mask channel shown as grey.
#include <vector>

#include <gtest/gtest.h>

#include "effects/effect_frame.h"
#include "effects/posterize.h"
#include "platform/okt_pixmaps.h"
#include "raster/dither_tables.h"
#include "raster/picture.h"
#include "shell/effect_preview.h"
#include "shell/front_document.h"
#include "tests/color/current_mask_fixture.h"
#include "tests/raster/undo/undo_fixture.h"
#include "tests/shell/fill_dialog_fixture.h"

namespace effect_frame_preview_test {
namespace {

using fill_dialog_test::kPane;
using fill_dialog_test::kPaneSide;

uint32_t canvas_word(int32_t x, int32_t y)
{
    return uint32_t((x * 3 & 0xFF) << 16 | (y * 5 & 0xFF) << 8 | ((x + y) & 0xFF));
}

class EffectFramePreview : public fill_dialog_test::FillDialogTest {
  protected:
    void SetUp() override
    {
        FillDialogTest::SetUp();
        ASSERT_TRUE(dither_tables_init());
    }
    void TearDown() override
    {
        effect_preview_close();
        g_front_document = nullptr;
        FillDialogTest::TearDown();
    }
    static const uint32_t* display()
    {
        return static_cast<uint32_t*>(effect_preview_state().display_map->baseAddr);
    }
    EffectFrame scope()
    {
        EffectFrame frame;
        EXPECT_TRUE(effect_frame_scope(document_, EffectFrameCommit::kSilent, &frame));
        return frame;
    }
};

// A canvas smaller than the pane shows from its top-left: every shown pixel
// is the posterized canvas, and the picture itself stays as it was.
TEST_F(EffectFramePreview, ShowsTheProcessedRowsAndLeavesThePicture)
{
    make_document(120, 140, canvas_word);
    g_front_document = document_;
    const std::vector<uint32_t> before = read_plane(&document_->color_plane, 120, 140);
    const EffectFrame frame = scope();
    ASSERT_TRUE(effect_preview_open(dialog_, document_, frame.rect, kPane, 1, 0));
    posterize_apply(frame, 2, 1);
    uint8_t table[256];
    posterize_build_table(table, 2);
    for (int32_t y = 0; y < 120; ++y)
        for (int32_t x = 0; x < 140; ++x) {
            const uint32_t p = canvas_word(x, y);
            const uint32_t want =
                uint32_t(table[p >> 16 & 0xFF]) << 16 | uint32_t(table[p >> 8 & 0xFF]) << 8 | table[p & 0xFF];
            ASSERT_EQ(display()[y * kPaneSide + x] & 0x00FFFFFFu, want) << x << "," << y;
        }
    EXPECT_EQ(read_plane(&document_->color_plane, 120, 140), before);
}

// Through a selection the pane shows what the run gives: the selected part
// changed, the rest as it is.
TEST_F(EffectFramePreview, ThroughASelectionShowsWhatTheRunGives)
{
    const auto selected = [](int32_t x, int32_t y) {
        return (x - 60) * (x - 60) + (y - 50) * (y - 50) < 1600;
    };
    make_document(100, 120, [&](int32_t x, int32_t y) {
        return canvas_word(x, y) | (selected(x, y) ? 0u : 0xFF000000u);
    });
    document_->has_selection = 1;
    document_->marquee_traced = 1;
    document_->marquee_bounds = OktRect{10, 20, 90, 100};
    g_front_document = document_;
    const EffectFrame frame = scope();
    ASSERT_EQ(frame.blend, 1);
    ASSERT_TRUE(effect_preview_open(dialog_, document_, frame.rect, kPane, 1, 0));
    posterize_apply(frame, 2, 1);
    // The pane looks at the operation area, the selection's bounds.
    const OktRect r = frame.rect;
    std::vector<uint32_t> shown;
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x)
            shown.push_back(display()[(y - r.top) * kPaneSide + (x - r.left)] & 0x00FFFFFFu);
    effect_preview_close();
    posterize_levels = 2;
    posterize(1);
    const std::vector<uint32_t> after = read_plane(&document_->color_plane, 100, 120);
    size_t i = 0;
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x, ++i)
            ASSERT_EQ(shown[i], after[size_t(y) * 120 + size_t(x)] & 0x00FFFFFFu) << x << "," << y;
    posterize_levels = 8;
}

TEST_F(EffectFramePreview, AMaskChannelShowsAsGrey)
{
    make_document(60, 80, canvas_word);
    g_front_document = document_;
    (void)color_test::add_current_document_mask(document_, 80, 60, [](int32_t x, int32_t) { return x * 3; });
    const EffectFrame frame = scope();
    ASSERT_EQ(frame.target, EffectFrameTarget::kMask);
    ASSERT_TRUE(effect_preview_open(dialog_, document_, frame.rect, kPane, 0, 0));
    posterize_apply(frame, 2, 1);
    for (int32_t x = 0; x < 80; ++x) {
        const uint32_t grey = (x * 3 & 0xFF) < 128 ? 0u : 0xFFu;
        ASSERT_EQ(display()[10 * kPaneSide + x] & 0x00FFFFFFu, grey * 0x010101u) << x;
    }
    document_->current_channel = nullptr;
}

} // namespace
} // namespace effect_frame_preview_test
