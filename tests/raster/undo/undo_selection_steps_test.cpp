// Selection steps: kind 2 for a selection held by its bytes, a whole-canvas
// pixel step for a traced mask; undo gives back every selection byte and the
// mask bytes, redo the change.
#include <vector>

#include <gtest/gtest.h>

#include "layers/selection_state.h"
#include "raster/selection_services.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_kinds.h"
#include "raster/undo/undo_record.h"
#include "tests/layers/selection_fixture.h"

namespace {

constexpr int16_t kSelectionStepLabel = 30;

// The selection fields of a document copied by value, so a test can take them before and after a
// step and compare them in one go. The defaulted equality also supplies the inequality used below,
// and a member added here joins every comparison.
struct SelectionBytes {
    uint8_t active, traced, rect, from_paths, mask_on, mask_outside, visible;
    OktRect marquee_bounds, selection_rect;
    friend bool operator==(const SelectionBytes&, const SelectionBytes&) = default;
};

// The initialisers follow the declaration order of SelectionBytes. The first seven are all
// uint8_t, so two of them swapped would still compile and would only show as checks on the wrong
// field.
SelectionBytes bytes_of(const DocumentRecord& d)
{
    return {d.has_selection,        d.marquee_traced, d.rect_selection,
            d.selection_from_paths, d.draw_limit_on,  d.draw_limit_outside,
            d.marquee_visible,      d.marquee_bounds, d.selection_rect};
}

using UndoSelectionSteps = SelectionTest;

TEST_F(UndoSelectionSteps, ARectangularSelectionStepIsKind2AndGivesEverythingBack)
{
    set_mask_mode(kMaskModeOutside);
    document_->rect_selection = 1;
    document_->selection_rect = OktRect{5, 6, 70, 80};
    const SelectionBytes before = bytes_of(*document_);

    ASSERT_TRUE(undo_begin_selection(document_, kSelectionStepLabel));
    const UndoRecord* record = undo_record_of(document_->undo_list.next);
    EXPECT_EQ(record->kind, UNDO_SELECTION);
    EXPECT_EQ(record->label, kSelectionStepLabel);
    // Flags and rectangles are both changed while the step is open. The check that the two states
    // differ keeps the test from passing when nothing had to be given back.
    deselect(document_);
    document_->rect_selection = 0;
    document_->selection_rect = OktRect{1, 1, 2, 2};
    const SelectionBytes after = bytes_of(*document_);
    ASSERT_NE(after, before);

    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(bytes_of(*document_), before);
    EXPECT_TRUE(doc_has_selection(document_, nullptr));
    ASSERT_TRUE(redo_perform());
    EXPECT_EQ(bytes_of(*document_), after);
    // Undoing a second time shows that redo left the step usable: the record has to hold the
    // earlier state again after the exchange, not just once.
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(bytes_of(*document_), before);
}

TEST_F(UndoSelectionSteps, ATracedSelectionStepKeepsTheMaskBytesOfTheWholeCanvas)
{
    // The marked pixels are given as x, y, while OktRect runs top, left, bottom, right with the
    // far edges exclusive. Marks at (3, 4) and at the last canvas pixel therefore give the bounds
    // {4, 3, kHeight, kWidth}. The second mark sits in the far corner, so a step that saved less
    // than the whole canvas would fail the comparison after undo.
    put_canvas(3, 4, 0x00102030u);
    put_canvas(kWidth - 1, kHeight - 1, 0x00102030u);
    document_->marquee_traced = 1;
    document_->marquee_bounds = OktRect{4, 3, kHeight, kWidth};
    set_mask_mode(kMaskModeOutside);
    const SelectionBytes before = bytes_of(*document_);
    const std::vector<uint32_t> pixels = canvas_rows();

    ASSERT_TRUE(undo_begin_selection(document_, kSelectionStepLabel));
    const UndoRecord* record = undo_record_of(document_->undo_list.next);
    EXPECT_EQ(record->kind, UNDO_PIXELS);
    // The kind alone does not tell this step from an ordinary pixel step; selection_step marks
    // that it carries selection state as well.
    EXPECT_EQ(record->selection_step, 1);
    put_canvas(3, 4, kCanvasFill);
    put_canvas(kWidth - 1, kHeight - 1, kCanvasFill);
    deselect(document_);
    document_->marquee_traced = 0;
    // The bounds are emptied so that finding the old ones after undo proves they were brought back
    // and not simply left in place.
    document_->marquee_bounds = OktRect{};
    undo_close_step();
    const std::vector<uint32_t> changed = canvas_rows();

    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(canvas_rows(), pixels);
    EXPECT_EQ(bytes_of(*document_).traced, 1);
    EXPECT_EQ(bytes_of(*document_).active, 1);
    EXPECT_EQ(bytes_of(*document_).mask_on, 1);
    // The outline is traced again from the bytes given back.
    EXPECT_EQ(document_->marquee_bounds, before.marquee_bounds);
    // Redo has to bring back both halves of the change: the canvas without the marks and the
    // document without a selection.
    ASSERT_TRUE(redo_perform());
    EXPECT_EQ(canvas_rows(), changed);
    EXPECT_FALSE(doc_has_selection(document_, nullptr));
}

// A step that keeps only the marquee bounds (a drop with its mask) gives back
// just them; one that keeps nothing of the selection leaves it alone.
TEST_F(UndoSelectionSteps, AStepKeepingOnlyTheBoundsExchangesJustThem)
{
    ASSERT_TRUE(undo_begin_canvas_area(document_, nullptr, kSelectionStepLabel));
    UndoRecord* record = undo_record_of(document_->undo_list.next);
    // The bounds are written straight into the record, which leaves the rest of its selection
    // state unkept. The document's flag is set after the step was opened, so its value surviving
    // the undo shows that unkept fields are not exchanged.
    record->saved_marquee_bounds = OktRect{1, 2, 3, 4};
    document_->rect_selection = 1;
    undo_close_step();
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(document_->marquee_bounds, (OktRect{1, 2, 3, 4}));
    EXPECT_EQ(document_->rect_selection, 1);
}

TEST_F(UndoSelectionSteps, ACanvasStepWithPathsKeepsTheStateOverItsRectangle)
{
    set_mask_mode(kMaskModeInside);
    const OktRect area{0, 0, 20, 30};
    // The area is 20 rows by 30 columns. The step is a pixel step limited to it, yet it still
    // keeps the selection state: inside mode is recorded as mask_on 1 with mask_outside 0.
    ASSERT_TRUE(undo_begin_canvas_with_paths(document_, &area, 104));
    const UndoRecord* record = undo_record_of(document_->undo_list.next);
    EXPECT_EQ(record->kind, UNDO_PIXELS);
    EXPECT_EQ(record->label, 104);
    EXPECT_EQ(record->selection_step, 1);
    EXPECT_EQ(record->saved_selection.kept, 1);
    EXPECT_EQ(record->saved_selection.mask_on, 1);
    EXPECT_EQ(record->saved_selection.mask_outside, 0);
    // With undo switched off for the document both openers return false. The flag is cleared again
    // before the fixture is torn down.
    document_->undo_off = 1;
    EXPECT_FALSE(undo_begin_canvas_with_paths(document_, &area, 104));
    EXPECT_FALSE(undo_begin_selection(document_, 30));
    document_->undo_off = 0;
}

} // namespace
