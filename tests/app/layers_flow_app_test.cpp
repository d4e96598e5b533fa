// A painter's evening with layers, through the program's own window: a new
// layer painted, renamed in its attributes dialog by a double click on its
// row, hidden and shown by its eye box, the document saved, the program
// quit and started again on the file, and the reopened document showing
// the same rows and the same picture; then Drop All lays the layer into the
// canvas and Undo brings it back.

#include "tests/app/layer_drops_fixture.h"
#include "tests/app/layers_list_fixture.h"
#include "tests/app/palette_fixture.h"

namespace program_test {
namespace {

using layers_list_app::layers_row_rect;
using ListRect = layers_list_app::Rect;

// Where a row's name stands: right of the thumbnail, left of the lock box.
constexpr int kNameLeft = layers_list_app::kThumbLeft + layers_list_app::kThumbSize + 4;
constexpr int kNameRightInset = layers_list_app::kLockSide + 2 * layers_list_app::kLockInset;

// A row as ink: the pixels that differ from its most common colour, so a
// row reads the same whether it is highlighted (the current layer) or not.
using Ink = std::vector<bool>;

class LayersFlowApp : public LayerDropsProgram {
  protected:
    static constexpr int kWidth = 300, kHeight = 200;
    static constexpr int kRow = 70, kFrom = 40, kTo = 260;
    // Not white: the list beside the document is a white block of its own.
    static constexpr uint32_t kPaper = 0xE8D8B0;

    Ink ink(const ListRect& r, int left_inset, int right_inset)
    {
        // Three pixels in from the row's top and bottom, clear of the
        // neighbours' highlight edges.
        const ScreenRect area{r.left + left_inset, r.top + 3, r.right() - right_inset, r.bottom() - 3};
        const Shot s = shot(area);
        std::map<uint32_t, int> counts;
        for (uint32_t p : s.pixels)
            ++counts[p];
        uint32_t background = 0;
        int most = -1;
        for (const auto& [colour, n] : counts)
            if (n > most) {
                most = n;
                background = colour;
            }
        Ink out;
        for (uint32_t p : s.pixels)
            out.push_back(p != background);
        return out;
    }
    Ink name_ink(const ListRect& list, int row)
    {
        return ink(layers_row_rect(list, row), kNameLeft, kNameRightInset);
    }
    Ink eye_ink(const ListRect& list, int row)
    {
        const ListRect r = layers_row_rect(list, row);
        return ink(ListRect{r.left, r.top, layers_list_app::kEyeWidth, r.height}, 1, 1);
    }
    static size_t inked(const Ink& ink) { return size_t(std::count(ink.begin(), ink.end(), true)); }
    // The rows a list shows: those whose name area carries ink.
    int row_count(const ListRect& list)
    {
        int rows = 0;
        while (rows < 4 && inked(name_ink(list, rows)) > 10)
            ++rows;
        return rows;
    }
    bool rows_become(const ListRect& list, int rows)
    {
        return wait_until([&] { return row_count(list) == rows; }, 10);
    }
    ScreenRect stroke_area(const ScreenRect& canvas) const
    {
        return ScreenRect{canvas.left + kFrom + 20, canvas.top + kRow - 6, canvas.left + kTo - 20,
                          canvas.top + kRow + 7};
    }
    static constexpr int kGroupItem = 14, kCollapseGroupItem = 16;

    void click_row(const ListRect& list, int row, bool shift = false)
    {
        const ListRect r = layers_row_rect(list, row);
        const int x = r.left + kNameLeft + 20, y = r.top + r.height / 2;
        if (!shift) {
            click(frame_, x, y);
            return;
        }
        const KeyCode key = XKeysymToKeycode(display_, XK_Shift_L);
        XTestFakeKeyEvent(display_, key, True, CurrentTime);
        click(frame_, x, y);
        XTestFakeKeyEvent(display_, key, False, CurrentTime);
        XFlush(display_);
    }
    // The list's rows, as the screen shows them, from its frame down.
    palette_app::Box list_box(const ListRect& list, int rows) const
    {
        return palette_app::Box{list.left, list.top, list.width, rows * layers_list_app::kRowHeight + 2};
    }
    std::vector<unsigned long> list_pixels(const ListRect& list, int rows)
    {
        const palette_app::Box b = list_box(list, rows);
        std::vector<unsigned long> p = pixels(frame_, b.left, b.top, b.width, b.height);
        for (unsigned long& v : p)
            v &= 0xFFFFFF;
        return p;
    }
};

TEST_F(LayersFlowApp, PaintRenameHideSaveReopenAndDropAll)
{
    const std::optional<ListRect> found = open_document_beside_list(kWidth, kHeight, kPaper);
    ASSERT_TRUE(found.has_value()) << "no Layers list or no document\n" << read_text(log_);
    const ListRect list = *found;
    const ScreenRect canvas = expect_view(ViewPrediction{kWidth, kHeight, 1.0}, "opened");
    ASSERT_TRUE(rows_become(list, 1))
        << "a new document lists its canvas alone " << inked(name_ink(list, 0)) << " "
        << inked(name_ink(list, 1)) << " " << list.left << "," << list.top;

    // New Layer: a second row, the new layer's at the top; paint lands in it.
    ASSERT_TRUE(layers_item(kNewLayer));
    ASSERT_TRUE(rows_become(list, 2)) << "New Layer added no row";
    const ScreenRect painted = stroke_area(canvas);
    drag(canvas.left + kFrom, canvas.top + kRow, canvas.left + kTo, canvas.top + kRow, 16);
    ASSERT_TRUE(wait_until([&] { return dark_in(painted) > 20; }, 10)) << "the stroke did not show";

    // A double click on the row's name opens its attributes; the typed name
    // replaces the old one (which comes up selected) and shows in the row.
    const Ink first_name = name_ink(list, 0);
    const ListRect top_row = layers_row_rect(list, 0);
    const std::vector<unsigned long> before_dialog = frame_pixels(frame_);
    click(frame_, top_row.left + kNameLeft + 20, top_row.top + top_row.height / 2, 2);
    ASSERT_TRUE(wait_for_change(frame_, before_dialog, 10)) << "no attributes dialog";
    wait_idle(frame_);
    type_text(frame_, "Sky wash");
    key(frame_, XK_Return);
    ASSERT_TRUE(wait_until([&] { return name_ink(list, 0) != first_name; }, 10)) << "the name did not change";
    const Ink renamed = name_ink(list, 0);
    ASSERT_TRUE(edit_item(kUndo));
    EXPECT_TRUE(wait_until([&] { return name_ink(list, 0) == first_name; }, 10)) << "Undo kept the new name";
    ASSERT_TRUE(edit_item(kRedo));
    EXPECT_TRUE(wait_until([&] { return name_ink(list, 0) == renamed; }, 10)) << "Redo did not rename";

    // The eye box hides the layer's paint and shows it again.
    const Shot shown = part(settled(), painted);
    const Ink eye_open = eye_ink(list, 0);
    const ListRect eye{top_row.left, top_row.top, layers_list_app::kEyeWidth, top_row.height};
    click(frame_, eye.left + eye.width / 2, eye.top + eye.height / 2);
    EXPECT_TRUE(wait_until([&] { return dark_in(painted) == 0; }, 10)) << "the hidden layer still shows";
    EXPECT_NE(eye_ink(list, 0), eye_open) << "the eye box did not change";
    click(frame_, eye.left + eye.width / 2, eye.top + eye.height / 2);
    EXPECT_TRUE(wait_until([&] { return part(settled(), painted) == shown; }, 10))
        << "the layer did not come back";

    // Save As (the file dialogs start in the home folder), then quit.
    const Shot picture = part(settled(), canvas);
    const std::vector<Ink> rows = {name_ink(list, 0), name_ink(list, 1)};
    // Started again on the file: the same two rows and the same picture. The
    // window opens where the first one stood (the first document window's
    // place), its picture where the view transform put the first.
    ASSERT_FALSE(save_as_quit_and_reopen("evening.rif").empty());
    ASSERT_TRUE(wait_until([&] { return part(shot(whole_frame()), canvas).pixels == picture.pixels; }, 20))
        << "the reopened picture differs\n"
        << read_text(log_);
    // The palettes stand where they stood when the program quit.
    const std::optional<ListRect> again = list;
    ASSERT_TRUE(rows_become(*again, 2)) << "the reopened document lost its layer";
    EXPECT_EQ(name_ink(*again, 0), rows[0]) << "the layer's name or thumbnail changed";
    EXPECT_EQ(name_ink(*again, 1), rows[1]) << "the canvas row changed";
    const ScreenRect reopened = canvas;

    // Drop All: one row left, the look kept; Undo brings the layer's row back.
    ASSERT_TRUE(drop_layers_item(kDropAll));
    EXPECT_TRUE(rows_become(*again, 1)) << "Drop All left a layer";
    EXPECT_EQ(part(settled(), reopened).pixels, picture.pixels) << "Drop All changed the look";
    ASSERT_TRUE(edit_item(kUndo));
    EXPECT_TRUE(rows_become(*again, 2)) << "Undo did not bring the layer back";
    EXPECT_TRUE(wait_until([&] { return name_ink(*again, 0) == rows[0]; }, 10));
    EXPECT_EQ(part(settled(), reopened).pixels, picture.pixels);
}

TEST_F(LayersFlowApp, GroupOpenLockHideAndCollapse)
{
    const std::optional<ListRect> found = open_document_beside_list(kWidth, kHeight, kPaper);
    ASSERT_TRUE(found.has_value()) << "no Layers list or no document\n" << read_text(log_);
    const ListRect list = *found;
    ASSERT_TRUE(layers_item(kNewLayer));
    ASSERT_TRUE(rows_become(list, 2));
    ASSERT_TRUE(layers_item(kNewLayer));
    ASSERT_TRUE(rows_become(list, 3)) << "two new layers and the canvas";

    // A click on the top row and a shift-click on the next select both;
    // Group puts them in one collapsed group row above the canvas.
    click_row(list, 0);
    click_row(list, 1, true);
    const std::vector<Ink> names = {name_ink(list, 0), name_ink(list, 1)};
    ASSERT_TRUE(layers_item(kGroupItem)) << "Group is dimmed with two layers selected";
    ASSERT_TRUE(rows_become(list, 2)) << "the group did not take the two rows";
    const Ink group_name = name_ink(list, 0);
    ASSERT_TRUE(edit_item(kUndo));
    EXPECT_TRUE(rows_become(list, 3)) << "Undo left the group";
    EXPECT_EQ(name_ink(list, 0), names[0]);
    EXPECT_EQ(name_ink(list, 1), names[1]);
    ASSERT_TRUE(edit_item(kRedo));
    EXPECT_TRUE(rows_become(list, 2)) << "Redo did not group";
    EXPECT_EQ(name_ink(list, 0), group_name);

    // The group's picture box opens it: its two layers show below it,
    // indented; the lock box locks the first, the eye box hides the second.
    const ListRect group_row = layers_row_rect(list, 0);
    click(frame_, group_row.left + layers_list_app::kThumbLeft + 8, group_row.top + group_row.height / 2);
    ASSERT_TRUE(rows_become(list, 4)) << "the group did not open";
    const ListRect first = layers_row_rect(list, 1), second = layers_row_rect(list, 2);
    click(frame_, first.right() - layers_list_app::kLockInset - layers_list_app::kLockSide / 2,
          first.bottom() - layers_list_app::kLockInset - layers_list_app::kLockSide / 2);
    click(frame_, second.left + layers_list_app::kEyeWidth / 2, second.top + second.height / 2);
    // The list as a person sees it then (looked at: the open group's row,
    // the locked layer with its padlock, the hidden one with an empty eye
    // box, the canvas row).
    // Both clicks are drawn once the list shows that picture; a loaded
    // machine may take a while.
    const std::vector<unsigned long> looked_at =
        palette_app::golden_pixels(list_box(list, 4), "layers_open_group.ppm");
    EXPECT_TRUE(wait_until([&] { return list_pixels(list, 4) == looked_at; }, 10));
    const std::vector<unsigned long> open = list_pixels(list, 4);
    palette_app::expect_golden(open, list_box(list, 4), "layers_open_group.ppm");

    // A group holding a locked layer does not collapse: the lock comes off
    // first. Collapse Group asks (dialog 205; Return collapses): one layer
    // row is left above the canvas; Undo brings the open group back.
    click(frame_, first.right() - layers_list_app::kLockInset - layers_list_app::kLockSide / 2,
          first.bottom() - layers_list_app::kLockInset - layers_list_app::kLockSide / 2);
    EXPECT_TRUE(wait_until([&] { return list_pixels(list, 4) != open; }, 10)) << "the lock stayed";
    click_row(list, 0);
    const std::vector<unsigned long> before_dialog = frame_pixels(frame_);
    ASSERT_TRUE(layers_item(kCollapseGroupItem)) << "Collapse Group is dimmed";
    if (wait_for_change(frame_, before_dialog, 5) && rows_become(list, 4)) {
        wait_idle(frame_);
        key(frame_, XK_Return);
    }
    EXPECT_TRUE(rows_become(list, 2)) << "the group did not collapse";
    ASSERT_TRUE(edit_item(kUndo));
    EXPECT_TRUE(rows_become(list, 4)) << "Undo did not bring the group back";
}

} // namespace
} // namespace program_test
