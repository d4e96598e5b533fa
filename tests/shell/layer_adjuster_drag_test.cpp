// The layer adjuster's drag on the headless screen: a press on a floater,
// the pointer's moves handed in one by one while the button is down, and the
// release. A move within 5 pixels of the press moves nothing and records
// nothing; a drag moves the selected floaters by the picture distance, as
// one undo step and one recorded delta.
#include "layers/layer_adjuster.h"

#include <vector>

#include <gtest/gtest.h>

#include "layers/floater_picking.h"
#include "layers/floater_tree.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "shell/view_render.h"
#include "tests/layers/selection_fixture.h"
#include "tests/shell/pointer_path_hook.h"
#include "tests/shell/view_navigation_fixture.h"
#include "tests/shell/window_drag_fixture.h"
#include "toolkit/be_io.h"

namespace layer_adjuster_drag_test {
namespace {

class LayerAdjusterDrag : public WindowDragTest {
  protected:
    void SetUp() override
    {
        WindowDragTest::SetUp();
        if (HasFatalFailure())
            return;
        floater_ = layer_new_image(40, 40, 0x00AA0000u);
        ASSERT_NE(floater_, nullptr);
        floater_->h = 100;
        floater_->v = 60;
        floater_->bounds = OktRect{60, 100, 100, 140};
        floater_->opacity = 0xFFFF;
        list_insert_after(&document_->floaters, floater_);
        recorder_.attach();
        g_layer_drag = LayerDragState{}; // no earlier click to make a double click of the first
    }
    // A press at `from` (window = picture here), the moves of `path`, the release.
    int16_t drag(OktPoint from, std::vector<OktPoint> path, uint8_t copy = 0)
    {
        PointerPathHook::start(std::move(path), copy != 0 ? &copy_made : nullptr);
        OktEventRecord down = press(from);
        OktHeadlessSetIdleHook(&PointerPathHook::run);
        const int16_t result = drag_floater_or_selection(&down, copy, 0, 0);
        OktHeadlessSetIdleHook(nullptr);
        take_input();
        return result;
    }
    // The Alt drag's copy is linked in beside the floater.
    static bool copy_made()
    {
        return g_front_document != nullptr && list_count(&g_front_document->floaters) == 2;
    }
    FloaterRecord* floater_ = nullptr;
};

TEST_F(LayerAdjusterDrag, FivePixelsFromThePressMoveNothing)
{
    drag(OktPoint{80, 120}, {{82, 123}, {84, 125}, {85, 115}, {75, 120}});
    EXPECT_EQ(floater_->bounds, (OktRect{60, 100, 100, 140}));
    EXPECT_EQ(document_->current_floater, floater_); // picked and selected all the same
    EXPECT_EQ(steps(), 0);
    EXPECT_TRUE(recorder_.bytes().empty());
    EXPECT_EQ(g_floater_drag_offset, (OktPoint{}));
}

TEST_F(LayerAdjusterDrag, ADragMovesTheFloaterAsOneStepAndOneRecordedDelta)
{
    EXPECT_EQ(drag(OktPoint{80, 120}, {{81, 124}, {85, 140}, {83, 160}}), 1);
    EXPECT_EQ(floater_->bounds, (OktRect{63, 140, 103, 180}));
    EXPECT_EQ(floater_->h, 140);
    EXPECT_EQ(floater_->v, 63);
    ASSERT_EQ(steps(), 1);
    EXPECT_EQ(undo_record_of(document_->undo_list.next)->label, kUndoLabelFloatMove);
    const std::vector<uint8_t> delta{0x00, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x28, 0x00, 0x03};
    EXPECT_EQ(recorder_.bytes(), delta);
    EXPECT_EQ(g_floater_drag_offset, (OktPoint{}));
}

TEST_F(LayerAdjusterDrag, ADragBackToItsPlaceLeavesNoStepAndNoToken)
{
    drag(OktPoint{80, 120}, {{80, 140}, {95, 160}, {80, 120}});
    EXPECT_EQ(floater_->bounds, (OktRect{60, 100, 100, 140}));
    EXPECT_EQ(steps(), 0);
    EXPECT_TRUE(recorder_.bytes().empty());
}

TEST_F(LayerAdjusterDrag, WithOptionACopyMovesAndTheOriginalStays)
{
    EXPECT_EQ(drag(OktPoint{80, 120}, {{80, 130}, {80, 160}}, 1), 1);
    EXPECT_EQ(floater_->bounds, (OktRect{60, 100, 100, 140}));
    ASSERT_NE(floater_->next, &document_->floaters);
    auto* copy = static_cast<FloaterRecord*>(floater_->next);
    EXPECT_EQ(copy->bounds, (OktRect{60, 140, 100, 180}));
    EXPECT_EQ(document_->current_floater, copy);
    EXPECT_EQ(floater_->selected, 0);
}

TEST_F(LayerAdjusterDrag, APressOnThePaperStartsARubberBandThatSelectsWhatItMeets)
{
    drag(OktPoint{10, 10}, {{30, 40}, {70, 110}});
    EXPECT_EQ(floater_->selected, 1);
    EXPECT_EQ(floater_->bounds, (OktRect{60, 100, 100, 140}));
    floater_->selected = 0;
    document_->current_floater = nullptr;
    // A band over the floater's corner under 3 view pixels a side selects nothing.
    drag(OktPoint{59, 99}, {{60, 100}, {61, 101}});
    EXPECT_EQ(floater_->selected, 0);
}

} // namespace
} // namespace layer_adjuster_drag_test
