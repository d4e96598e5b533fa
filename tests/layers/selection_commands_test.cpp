// The selection commands on a canvas whose mask bytes the tests write:
// Invert (twice restores, undo and redo), Deselect keeping the selection and
// Reselect (only inside the kept bounds), the marquee toggle, and the
// rectangle commands, which cannot make their shape yet.
#include "layers/selection_commands.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "layers/selection_marquee.h"
#include "layers/selection_state.h"
#include "platform/okt_resources.h"
#include "raster/selection_services.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "shell/alerts.h"
#include "tests/layers/headless_screen.h"
#include "tests/layers/selection_fixture.h"
#include "tests/support/not_available_notes.h"

namespace {

// Differs from kCanvasFill in the top byte alone, so inverting one gives the other and the tests
// can compare whole pixels.
constexpr uint32_t kSelectedPixel = 0x00102030u; // the fill's colour, mask byte 0

class SelectionCommandsTest : public SelectionTest {
  protected:
    void SetUp() override
    {
        SelectionTest::SetUp();
        // The alert log is shared between tests, so entries of an earlier one are dropped.
        clear_alert_log();
    }
    // Selects `rect` as a traced mask, as a mask command leaves it.
    void select_traced(const OktRect& rect)
    {
        // The right and bottom sides lie outside the selection, as everywhere with OktRect here:
        // {10, 20, 40, 60} covers rows 10 to 39 and columns 20 to 59.
        for (int16_t y = rect.top; y < rect.bottom; ++y)
            for (int16_t x = rect.left; x < rect.right; ++x)
                put_canvas(x, y, kSelectedPixel);
        // The mask bytes have to be written before this, since the outline and its bounds are
        // traced from them.
        update_selection_marquee(nullptr);
        set_mask_mode(kMaskModeOutside);
        // Drops whatever the preparation recorded, so a test sees only the headers of its own
        // commands.
        recorder_.clear();
    }
    std::vector<int16_t> recorded_ids() const
    {
        // The aux values are left out; tests that care about them compare recorded() instead.
        std::vector<int16_t> ids;
        for (const RecordedHeader& h : recorded())
            ids.push_back(h.id);
        return ids;
    }
    bool has_alert(int16_t alert_id) const
    {
        const auto& log = alert_log();
        return std::any_of(log.begin(), log.end(),
                           [&](const AlertLogEntry& e) { return e.alert_id == alert_id; });
    }
};

// ---- invert ----

TEST_F(SelectionCommandsTest, InvertingTwiceRestoresEveryByte)
{
    // Partly selected bytes and colours all differ, so any byte mixed up shows.
    for (int16_t y = 0; y < kHeight; y += 7)
        for (int16_t x = 0; x < kWidth; x += 3)
            put_canvas(x, y, (uint32_t((x * 31 + y * 17) & 0xFF) << 24) | (uint32_t(x * 977 + y) & 0xFFFFFF));
    const std::vector<uint32_t> before = canvas_rows();

    invert_selection(0);
    const std::vector<uint32_t> once = canvas_rows();
    // Flipping the eight top bits turns a mask byte m into 255 - m and leaves the colour alone. At
    // (3, 7) the byte is 93 + 119 = 212 and becomes 43.
    for (size_t i = 0; i < once.size(); ++i)
        ASSERT_EQ(once[i], before[i] ^ 0xFF000000u) << i;
    EXPECT_EQ(document_->marquee_traced, 1);
    EXPECT_EQ(document_->rect_selection, 0);
    EXPECT_EQ(document_->changed, 1);
    EXPECT_EQ(recorded_ids(), std::vector<int16_t>{kTokenInvertSelection});
    // The list's next entry is the newest step, here the one the inversion has just added.
    EXPECT_EQ(undo_record_of(document_->undo_list.next)->label, kLabelInvertSelection);

    invert_selection(0);
    EXPECT_EQ(canvas_rows(), before);
}

// Inverting nothing selected selects everything; undo gives back the mask
// bytes and the state, redo the inversion.
TEST_F(SelectionCommandsTest, InvertUndoesAndRedoes)
{
    const std::vector<uint32_t> before = canvas_rows();
    // The fixture's canvas starts with 255 in every mask byte, so the inversion makes them all 0
    // and the traced bounds span the full canvas.
    invert_selection(0);
    EXPECT_EQ(canvas_at(123, 45), kSelectedPixel);
    EXPECT_EQ(document_->marquee_bounds, (OktRect{0, 0, kHeight, kWidth}));
    EXPECT_TRUE(doc_has_selection(document_, nullptr)) << "the inverted mask is the selection";

    // Redo below needs a step that was undone, so a failure here ends the test.
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(canvas_rows(), before);
    EXPECT_EQ(document_->marquee_traced, 0);
    EXPECT_EQ(document_->marquee_bounds, OktRect{});
    EXPECT_FALSE(doc_has_selection(document_, nullptr));

    ASSERT_TRUE(redo_perform());
    EXPECT_EQ(canvas_at(123, 45), kSelectedPixel);
    EXPECT_EQ(document_->marquee_traced, 1);
    EXPECT_EQ(document_->marquee_bounds, (OktRect{0, 0, kHeight, kWidth}));
}

// ---- Deselect and Reselect ----

TEST_F(SelectionCommandsTest, DeselectKeepsTheSelectionAndReselectRestoresItInsideItsBounds)
{
    const OktRect kept{10, 20, 40, 60};
    select_traced(kept);
    ASSERT_TRUE(doc_has_selection(document_, nullptr));
    // The selection has to be gone before it can be brought back; the same question is answered
    // with yes after remove_selection.
    EXPECT_FALSE(document_can_reselect(document_)); // a selection is active

    remove_selection(document_);
    EXPECT_FALSE(doc_has_selection(document_, nullptr));
    EXPECT_EQ(document_->marquee_traced, 0);
    EXPECT_EQ(document_->draw_limit_on, 0);
    EXPECT_EQ(document_->marquee_bounds, OktRect{});
    EXPECT_EQ(canvas_at(30, 20), kCanvasFill) << "the mask is cleared where it was";
    // The selection is kept in this state and not in an undo step, which is why the undo list
    // stays empty further down.
    ASSERT_NE(document_->reselect_state, nullptr);
    EXPECT_TRUE(document_can_reselect(document_));
    EXPECT_EQ(recorded_ids(), std::vector<int16_t>{kTokenRemoveSelection});
    EXPECT_TRUE(list_is_empty(&document_->undo_list)) << "no undo step";

    // Selected since, outside the kept bounds: Reselect leaves it as it is.
    put_canvas(200, 100, kSelectedPixel);
    recorder_.clear();
    reselect(document_);
    // The first and the last pixel of the kept rectangle are selected again, while the one just
    // past its right side is not.
    EXPECT_EQ(canvas_at(20, 10), kSelectedPixel);
    EXPECT_EQ(canvas_at(59, 39), kSelectedPixel);
    EXPECT_EQ(canvas_at(60, 39), kCanvasFill);
    EXPECT_EQ(canvas_at(200, 100), kSelectedPixel);
    EXPECT_TRUE(doc_has_selection(document_, nullptr));
    EXPECT_EQ(document_->marquee_traced, 1);
    EXPECT_EQ(document_->draw_limit_on, 1);
    // The bounds come back as they were kept and are not widened to take in the pixel selected
    // since at (200, 100).
    EXPECT_EQ(document_->marquee_bounds, kept);
    EXPECT_EQ(recorded_ids(), std::vector<int16_t>{kTokenReselect});
}

TEST_F(SelectionCommandsTest, ReselectWithMaskModeOnRestoresAndDoesNothingMore)
{
    select_traced(OktRect{0, 0, 5, 5});
    remove_selection(document_);
    // Switched on by hand after the deselect. Reselect then still restores the mask and the traced
    // flag, but leaves has_selection at 0 and records no header.
    document_->draw_limit_on = 1;
    recorder_.clear();
    reselect(document_);
    EXPECT_EQ(canvas_at(4, 4), kSelectedPixel);
    EXPECT_EQ(document_->marquee_traced, 1);
    EXPECT_EQ(document_->has_selection, 0);
    EXPECT_TRUE(recorded().empty());
}

TEST_F(SelectionCommandsTest, DeselectWithoutSelectionKeepsNothing)
{
    // Nothing is selected on the fresh canvas, so there is nothing to keep: no state for Reselect
    // is made and no header is recorded.
    remove_selection(document_);
    EXPECT_EQ(document_->reselect_state, nullptr);
    EXPECT_TRUE(recorded().empty());
    EXPECT_FALSE(document_can_reselect(document_));
}

// The canvas may have become smaller since: only what both the kept grid
// and today's canvas hold is written.
TEST_F(SelectionCommandsTest, RestoreWritesOnlyWhatTheGridAndTheCanvasBothHold)
{
    select_traced(OktRect{0, 0, kHeight, kWidth});
    SavedSelection saved(document_);
    ASSERT_TRUE(saved.grid.valid);
    EXPECT_EQ(saved.grid_rect, (OktRect{0, 0, kHeight, kWidth}));
    // Four columns are unselected again in all rows, so a pixel written by Restore stands out.
    // Columns 0 and 99 fall inside the reduced width below, 100 and 499 outside.
    for (int16_t y = 0; y < kHeight; ++y)
        for (int16_t x : {int16_t(0), int16_t(99), int16_t(100), int16_t(kWidth - 1)})
            put_canvas(x, y, kCanvasFill);
    // Only the document's size fields shrink; its colour plane keeps the full size, so the pixels
    // past the reduced edges can still be read and checked.
    document_->height = 50;
    document_->width = 100;
    saved.Restore();
    document_->height = kHeight;
    document_->width = kWidth;
    EXPECT_EQ(canvas_at(0, 0), kSelectedPixel);
    // The last pixel inside 100 x 50 is written; its neighbours one to the right and one below
    // keep the fill.
    EXPECT_EQ(canvas_at(99, 49), kSelectedPixel);
    EXPECT_EQ(canvas_at(100, 49), kCanvasFill);
    EXPECT_EQ(canvas_at(99, 50), kCanvasFill);
}

// ---- the marquee ----

TEST_F(SelectionCommandsTest, ShowingTheMarqueeFirstTracesTheWholeCanvas)
{
    put_canvas(7, 9, kSelectedPixel);
    ASSERT_EQ(document_->marquee_pools, nullptr);
    // The call returns the visibility from before it: 0 here, then 1 when the marquee is hidden
    // again.
    EXPECT_EQ(set_marquee_visible(1), 0);
    EXPECT_NE(document_->marquee_pools, nullptr);
    EXPECT_EQ(document_->marquee_traced, 1);
    // Sides come in the order top, left, bottom, right, so the single pixel at x 7, y 9 gives 9,
    // 7, 10, 8.
    EXPECT_EQ(document_->marquee_bounds, (OktRect{9, 7, 10, 8}));
    EXPECT_EQ(set_marquee_visible(0), 1);
    EXPECT_EQ(document_->marquee_visible, 0);
    g_front_document = nullptr;
    EXPECT_EQ(set_marquee_visible(0), 1) << "without a document";
    g_front_document = document_;
}

TEST_F(SelectionCommandsTest, ToggleRecordsShowAndHideAndTheItemTextFollows)
{
    toggle_selection_marquee(0);
    toggle_selection_marquee(1);
    EXPECT_EQ(recorded(), (std::vector<RecordedHeader>{{kTokenMarquee, 1}, {kTokenMarquee, 0}}));
    EXPECT_TRUE(document_shows_selection_marquee(document_));

    // These strings start with a length byte, so 256 bytes hold the longest one: the count and up
    // to 255 characters.
    uint8_t hide[256], show[256], text[256];
    OktGetIndString(hide, kMarqueeMenuStrings, kMarqueeMenuHideItem);
    OktGetIndString(show, kMarqueeMenuStrings, kMarqueeMenuShowItem);
    marquee_menu_text(text);
    // The comparison takes in the length byte, so a text that is merely the beginning of the other
    // does not pass.
    EXPECT_TRUE(std::equal(text, text + text[0] + 1, hide));
    (void)set_marquee_visible(0);
    marquee_menu_text(text);
    EXPECT_TRUE(std::equal(text, text + text[0] + 1, show));
    g_front_document = nullptr;
    marquee_menu_text(text);
    // Agrees with set_marquee_visible, which also answers 1 when there is no front document.
    EXPECT_TRUE(std::equal(text, text + text[0] + 1, hide)) << "without a document";
    g_front_document = document_;
}

// ---- the rectangle commands without shapes ----

// Until shapes exist no rectangle can be made: the user is told once and
// nothing changes, a selection there before included.
TEST_F(SelectionCommandsTest, RectangleCommandsSelectTheirRectangle)
{
    // The mask's top byte: 0 selected, 255 not; the colours are left alone.
    const auto mask_at = [&](int16_t x, int16_t y) {
        uint32_t pixel = 0;
        // The lambda returns a value, so the check has to be an EXPECT: ASSERT works only where
        // the function returns void.
        EXPECT_TRUE(tile_grid_get_row(&document_->color_plane, y, x, 1, &pixel));
        return pixel >> 24;
    };
    HeadlessScreen screen;
    NotAvailableNotes notes;
    // The rectangle covers columns 1 to 29 and rows 1 to 19. The checks below take its first and
    // last pixel and the nearest ones outside.
    ASSERT_TRUE(make_rect_selection(OktRect{1, 1, 20, 30}, 0));
    EXPECT_TRUE(NotAvailableNotes::texts().empty());
    EXPECT_EQ(mask_at(1, 1), 0u);
    EXPECT_EQ(mask_at(29, 19), 0u);
    EXPECT_EQ(mask_at(30, 10), 255u) << "one past the right side";
    EXPECT_EQ(mask_at(10, 20), 255u) << "one past the bottom";
    EXPECT_EQ(mask_at(0, 0), 255u);
    EXPECT_TRUE(doc_has_selection(document_, nullptr));
    EXPECT_EQ(document_->rect_selection, 1);
    EXPECT_EQ(document_->selection_rect, (OktRect{1, 1, 20, 30}));
    EXPECT_FALSE(list_is_empty(&document_->undo_list));
    EXPECT_FALSE(recorded().empty());
    // The whole canvas, as Select All makes it.
    set_rectangular_selection_to_canvas(document_);
    // This corner was outside the first rectangle, so the change from 255 to 0 shows that the new
    // selection replaced it.
    EXPECT_EQ(mask_at(0, 0), 0u);
    EXPECT_EQ(mask_at(kWidth - 1, kHeight - 1), 0u);
    EXPECT_EQ(document_->rect_selection, 1);
    EXPECT_TRUE(NotAvailableNotes::texts().empty());
}

// ---- drag helpers ----

TEST_F(SelectionCommandsTest, ADragIsLargeBeyondFourPixelsOrTheZoom)
{
    struct Case {
        int32_t zoom;
        int16_t width, height;
        bool large;
    };
    // The zoom has 16 fraction bits, so 0x10000 is 1. The limit is the larger of 4 and the rounded
    // zoom, and one side beyond it is enough. 0x87FFF is just under 8.5 and gives 8; 0x88000 is
    // 8.5 and gives 9, so 9 x 9 is not yet large.
    const Case cases[] = {
        {0x10000, 4, 4, false}, {0x10000, 5, 0, true},  {0x10000, 0, 5, true},
        {0x8000, 4, 4, false},  {0x80000, 8, 8, false}, {0x80000, 9, 1, true},
        {0x87FFF, 8, 8, false}, {0x88000, 9, 9, false}, // the zoom rounds to whole pixels
    };
    for (const Case& c : cases) {
        document_->zoom = c.zoom;
        EXPECT_EQ(drag_rect_is_large(OktRect{10, 10, int16_t(10 + c.height), int16_t(10 + c.width)}), c.large)
            << c.zoom << " " << c.width << "x" << c.height;
    }
}

TEST_F(SelectionCommandsTest, PointsAreClampedToTheCanvasLessTheStep)
{
    // The vertical coordinate comes first: -5 is raised to 0, and 900 is lowered to 500 - 2 = 498.
    OktPoint p{-5, 900};
    clamp_point_to_canvas(document_, &p, 2);
    EXPECT_EQ(p, (OktPoint{0, kWidth - 2}));
    // With step 1 the largest row is 300 - 1 = 299.
    p = OktPoint{400, -1};
    clamp_point_to_canvas(document_, &p, 1);
    EXPECT_EQ(p, (OktPoint{kHeight - 1, 0}));
}

TEST_F(SelectionCommandsTest, TheSquareTakesTheSmallerExtentWithinTheCanvas)
{
    const OktRect canvas{0, 0, kHeight, kWidth};
    OktRect out{};
    // The drag goes 30 down and 80 to the right; the smaller extent, 30, becomes the side of the
    // square.
    constrain_drag_rect(OktPoint{100, 100}, OktPoint{130, 180}, &out, canvas, 1, 1.0);
    EXPECT_EQ(out, (OktRect{100, 100, 130, 130}));
    // Dragged 80 up and 10 to the left, the side is 10 and the square lies above and left of the
    // start, which becomes its lower right corner.
    constrain_drag_rect(OktPoint{100, 100}, OktPoint{20, 90}, &out, canvas, 1, 1.0);
    EXPECT_EQ(out, (OktRect{90, 90, 100, 100}));
    // Toward the right edge only 500 - 1 - 480 = 19 pixels fit: the square follows.
    constrain_drag_rect(OktPoint{200, 480}, OktPoint{290, 800}, &out, canvas, 1, 1.0);
    EXPECT_EQ(out, (OktRect{200, 480, 219, 499}));
}

} // namespace
