// The rectangle shape tool through a person's hands: a drag and a drag
// with Shift held (a square) on a new document, Undo and Redo. The checks
// read what shows: the exclusive-or frame the drag draws while the button is
// held (on paper of a chosen colour its pixels are that colour inverted,
// along the edges the pointer's path predicts at 100%), the rectangle filled
// with the default fill colour (black) over exactly the pixels the drag
// predicts once it is released, and the Layers list's new rows with their
// default names. A document holding a shape is saved and opened again with
// it.
#include <cmath>

#include "tests/app/brush_library_fixture.h"
#include "tests/app/shape_dialog_fixture.h"

namespace layers_list_app {
namespace {

constexpr uint32_t kPaper = 0xC08040;
constexpr uint32_t kFrameColour = kPaper ^ 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;

bool is_paper(unsigned long v)
{
    return v == kPaper;
}
bool is_lit(unsigned long v)
{
    return v == kHighlight;
}

class ShapeToolsApp : public ShapeDialogProgram {
  protected:
    // Where row `row` shows its name: right of the thumbnail, clear of the
    // lock box.
    palette_app::Box name_box(int row) const
    {
        const Rect r = row_rect(row);
        const int left = r.left + kThumbLeft + kThumbSize + 2;
        return palette_app::Box{left, r.top + 2, r.right() - kLockInset - kLockSide - 2 - left, r.height - 4};
    }
    bool row_shows(int row, const std::string& name)
    {
        return wait_until([&] { return brush_library_app::shows_text(seen(), name_box(row), name); }, 10);
    }
    bool row_lit(int row)
    {
        const Rect r = row_rect(row);
        return count(r, is_lit) * 3 > size_t(r.width * r.height);
    }
    // No row at `row`: the list's white.
    bool row_empty(int row)
    {
        const Rect r = row_rect(row);
        const Rect inner{r.left + 1, r.top + 2, r.width - 2, r.height - 4};
        return count(inner, [](unsigned long v) { return v == 0xFFFFFF; }) ==
               size_t(inner.width * inner.height);
    }
    // Canvas point (x, y) at 100%.
    int at_x(int x) const { return canvas_->left + x; }
    int at_y(int y) const { return canvas_->top + y; }

    // Presses at `from`, moves to `to` in steps (Shift held from the second
    // step when `shift`), and waits, the button still down, for the frame of the
    // canvas rectangle (left, top)-(right, bottom) (right and bottom one past
    // the pointer's pixel); then releases. False, with what was wrong, when
    // the frame did not show.
    bool drag_shows_frame(int fx, int fy, int tx, int ty, bool shift, int left, int top, int right,
                          int bottom, brush_library_app::Reader* during, std::string* problem)
    {
        move_to(frame_, at_x(fx), at_y(fy));
        button(true);
        for (int i = 1; i <= 8; ++i) {
            move_to(frame_, at_x(fx + (tx - fx) * i / 8), at_y(fy + (ty - fy) * i / 8));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            // Shift goes down once the drag is under way, as a person's does.
            if (i == 2 && shift) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                hold_shift(true);
            }
        }
        const bool shown = wait_until(
            [&] {
                *during = seen();
                return frame_shows(*during, left, top, right, bottom, problem);
            },
            5);
        button(false);
        if (shift)
            hold_shift(false);
        return shown;
    }
    void hold_shift(bool down)
    {
        XSetInputFocus(display_, frame_, RevertToParent, CurrentTime);
        XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, XK_Shift_L), down ? True : False, CurrentTime);
        XSync(display_, False);
    }
    // Every edge pixel of the exclusive-or frame but the corners is inverted
    // paper, and beside the edges, inside and out, paper stays.
    bool frame_shows(const brush_library_app::Reader& at, int left, int top, int right, int bottom,
                     std::string* problem) const
    {
        const auto wrong = [&](int x, int y, uint32_t want) {
            if (at(at_x(x), at_y(y)) == want)
                return false;
            *problem = "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
            return true;
        };
        // The corners are drawn twice, by the lines meeting there, and so
        // show the paper again.
        for (int x = left + 1; x < right; ++x)
            if (wrong(x, top, kFrameColour) || wrong(x, bottom, kFrameColour) || wrong(x, top - 1, kPaper) ||
                wrong(x, bottom + 1, kPaper) || wrong(x, top + 1, kPaper))
                return false;
        for (int y = top + 1; y < bottom; ++y)
            if (wrong(left, y, kFrameColour) || wrong(right, y, kFrameColour) || wrong(left - 1, y, kPaper) ||
                wrong(left + 1, y, kPaper) || wrong(right - 1, y, kPaper) || wrong(right + 1, y, kPaper))
                return false;
        return true;
    }
    bool canvas_all_paper()
    {
        return wait_until(
            [&] {
                const Rect inner{canvas_->left, canvas_->top, canvas_->width, canvas_->height};
                return count(inner, is_paper) == size_t(inner.width * inner.height);
            },
            10);
    }
    // Every pixel of the canvas rectangle (left, top)-(right, bottom) (right
    // and bottom one past) is `colour`, and the pixels just outside each side
    // are paper.
    bool rect_filled(int left, int top, int right, int bottom, uint32_t colour)
    {
        return wait_until(
            [&] {
                const brush_library_app::Reader at = seen();
                const auto is = [&](int x, int y, uint32_t want) { return at(at_x(x), at_y(y)) == want; };
                for (int y = top; y < bottom; ++y)
                    for (int x = left; x < right; ++x)
                        if (!is(x, y, colour))
                            return false;
                for (int x = left; x < right; ++x)
                    if (!is(x, top - 1, kPaper) || !is(x, bottom, kPaper))
                        return false;
                for (int y = top; y < bottom; ++y)
                    if (!is(left - 1, y, kPaper) || !is(right, y, kPaper))
                        return false;
                return true;
            },
            10);
    }

    brush_library_app::HeadlessScreen headless_;
};

TEST_F(ShapeToolsApp, DragARectangleAndAShiftSquareThenUndoAndRedo)
{
    ASSERT_TRUE(start_with_document(kPaper)) << program_test::read_text(home_.path() + "/program.log");
    ASSERT_TRUE(canvas_all_paper());
    // The rectangle shape tool by its letter.
    key(frame_, XK_i);
    wait_idle(frame_);

    // A drag from (20, 30) to (120, 80) frames (20, 30)-(121, 81) while held.
    std::string problem;
    brush_library_app::Reader during;
    EXPECT_TRUE(drag_shows_frame(20, 30, 120, 80, false, 20, 30, 121, 81, &during, &problem)) << problem;
    // Released: a new row on top, lit, named "Rectangle 1"; the canvas row
    // below it; the rectangle filled black where the frame stood.
    ASSERT_TRUE(wait_until([&] { return !row_empty(1); }, 10)) << "no new row";
    EXPECT_TRUE(row_lit(0));
    EXPECT_TRUE(row_empty(2));
    EXPECT_TRUE(rect_filled(20, 30, 121, 81, kBlack)) << "the rectangle is not filled where the drag put it";

    // With Shift held the drag from (140, 20) toward (220, 60) is a square
    // of the smaller side: (140, 20)-(181, 61).
    brush_library_app::Reader square;
    EXPECT_TRUE(drag_shows_frame(140, 20, 220, 60, true, 140, 20, 181, 61, &square, &problem)) << problem;
    EXPECT_EQ(square(at_x(200), at_y(20)), kPaper) << "the frame went on to the pointer";
    ASSERT_TRUE(wait_until([&] { return !row_empty(2); }, 10)) << "no second shape row";
    EXPECT_TRUE(row_lit(0));
    // The first shape, no longer current, shows its name black on white.
    EXPECT_TRUE(row_shows(1, "Rectangle 1"));
    EXPECT_TRUE(rect_filled(140, 20, 181, 61, kBlack));
    EXPECT_TRUE(rect_filled(20, 30, 121, 81, kBlack));

    // Undo takes the square's row and pixels away; Redo brings them back.
    // By their keys: the black square now lies under the Edit menu's left
    // column, where the menu's own highlight would be looked for.
    command_key(frame_, XK_z);
    EXPECT_TRUE(wait_until([&] { return row_empty(2); }, 10)) << "undo kept the square";
    EXPECT_TRUE(wait_until([&] { return seen()(at_x(160), at_y(40)) == kPaper; }, 10))
        << "the square's pixels stayed";
    command_key(frame_, XK_y);
    EXPECT_TRUE(wait_until([&] { return !row_empty(2); }, 10)) << "redo did not bring the square back";
    EXPECT_TRUE(rect_filled(140, 20, 181, 61, kBlack)) << "redo did not draw the square again";
    // The canvas row clicked: neither shape is current, both names show.
    const Rect canvas_row = row_rect(2);
    click(frame_, canvas_row.left + 110, canvas_row.top + canvas_row.height / 2);
    ASSERT_TRUE(wait_until([&] { return row_lit(2); }, 10));
    EXPECT_TRUE(row_shows(0, "Rectangle 2"));
    EXPECT_TRUE(row_shows(1, "Rectangle 1"));
}

// The oval tool: a drag from (40, 40) to (140, 100) makes the oval of the
// box (40, 40)-(141, 101): a pixel a pixel and a half inside its ellipse is
// the default fill colour all round, one as far outside is paper.
TEST_F(ShapeToolsApp, DragAnOvalFillsItsEllipse)
{
    ASSERT_TRUE(start_with_document(kPaper)) << program_test::read_text(home_.path() + "/program.log");
    ASSERT_TRUE(canvas_all_paper());
    key(frame_, XK_j);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    move_to(frame_, at_x(40), at_y(40));
    button(true);
    for (int i = 1; i <= 8; ++i) {
        move_to(frame_, at_x(40 + 100 * i / 8), at_y(40 + 60 * i / 8));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    button(false);
    ASSERT_TRUE(wait_until([&] { return !row_empty(1); }, 10)) << "no oval row";
    const double cx = 90.5, cy = 70.5, rx = 50.5, ry = 30.5;
    const auto ellipse_right = [&] {
        const brush_library_app::Reader at = seen();
        for (int k = 0; k < 48; ++k) {
            const double a = k * 2 * M_PI / 48;
            const auto pixel = [&](double r) {
                return at(at_x(int(std::floor(cx + (rx + r) * std::cos(a)))),
                          at_y(int(std::floor(cy + (ry + r) * std::sin(a)))));
            };
            if (pixel(-1.5) != kBlack || pixel(1.5) != kPaper)
                return false;
        }
        return true;
    };
    EXPECT_TRUE(wait_until(ellipse_right, 10)) << "the oval is not its ellipse";
}

// A document holding a shape is saved in the program's own file (Save,
// the name the dialog offers) and opens again with its shape: the file is
// there whole, and the reopened window's list shows the shape's row, lit
// as the current layer, above the canvas's.
TEST_F(ShapeToolsApp, ADocumentWithAShapeIsSavedAndOpensWithIt)
{
    const std::string log = home_.path() + "/program.log";
    ASSERT_TRUE(start_with_document(kPaper)) << program_test::read_text(log);
    key(frame_, XK_i);
    wait_idle(frame_);
    std::string problem;
    brush_library_app::Reader during;
    ASSERT_TRUE(drag_shows_frame(20, 30, 120, 80, false, 20, 30, 121, 81, &during, &problem)) << problem;
    ASSERT_TRUE(wait_until([&] { return !row_empty(1); }, 10)) << "no shape row";

    const std::vector<unsigned long> before = frame_pixels(frame_);
    command_key(frame_, XK_s);
    ASSERT_TRUE(wait_for_change(frame_, before, 20)) << "no Save dialog\n" << program_test::read_text(log);
    key(frame_, XK_Return);
    // Saved when the file is there and the temporary file it was written
    // to is gone; a save that fails leaves neither.
    const std::string saved = home_.path() + "/Untitled-1.rif";
    const auto only_the_file = [&] {
        size_t others = 0;
        for (const auto& entry : std::filesystem::directory_iterator(home_.path()))
            others += entry.path().filename().string().rfind(".lumarti-save-", 0) == 0;
        return std::filesystem::exists(saved) && others == 0;
    };
    ASSERT_TRUE(wait_until(only_the_file, 20)) << "the document was not saved\n"
                                               << program_test::read_text(log);

    // Closed (nothing to ask: it is saved) and opened again by its name.
    command_key(frame_, XK_w);
    ASSERT_TRUE(wait_until([&] { return row_empty(0); }, 20)) << "the document stayed open";
    ASSERT_EQ(wait_exit(start({saved}, home_.path(), home_.path() + "/second.log"), 10), 0)
        << program_test::read_text(home_.path() + "/second.log");
    ASSERT_TRUE(wait_until([&] { return !row_empty(1); }, 20)) << program_test::read_text(log);
    EXPECT_TRUE(row_empty(2));
    EXPECT_TRUE(row_lit(0));
    EXPECT_FALSE(row_lit(1)) << "the canvas row is lit beside the shape's";
    // The current row shows its name in the selection's colours, which the
    // name check does not read; once the canvas row is chosen it shows black
    // on white.
    const Rect canvas_row = row_rect(1);
    click(frame_, canvas_row.left + 110, canvas_row.top + canvas_row.height / 2);
    ASSERT_TRUE(wait_until([&] { return row_lit(1); }, 10));
    EXPECT_TRUE(row_shows(0, "Rectangle 1"));
}

// The shape attributes dialog through the Layers list: a double click on
// the rectangle's row opens it (the dialog's frame of its resource's size
// shows, as its golden picture); an empty name dims OK; its Fill switch takes the fill off the rectangle at
// once, and Cancel puts it back; the same change with OK stays, one step that Undo takes back.
class ShapeAttributesApp : public ShapeToolsApp {
  protected:
    static constexpr int kDialogWidth = kAttributesWidth, kDialogHeight = kAttributesHeight;
    static constexpr int kFillSwitchH = 30, kFillSwitchV = 173; // item 15, dialog-local
    static constexpr int kCancelH = 308, kCancelV = 330;        // item 2
    static constexpr int kOkH = 400, kOkV = 330;                // item 1

    std::optional<OktPoint> dialog_shown() { return dialog_of(kDialogWidth, kDialogHeight); }
    bool dialog_gone()
    {
        return wait_until([&] { return !dialog_shown().has_value(); }, 10);
    }
};

TEST_F(ShapeAttributesApp, TheFillSwitchChangesTheShapeLiveCancelRestoresItAndOkKeepsIt)
{
    ASSERT_TRUE(start_with_document(kPaper)) << program_test::read_text(home_.path() + "/program.log");
    key(frame_, XK_i);
    wait_idle(frame_);
    std::string problem;
    brush_library_app::Reader during;
    ASSERT_TRUE(drag_shows_frame(20, 30, 120, 80, false, 20, 30, 121, 81, &during, &problem)) << problem;
    ASSERT_TRUE(wait_until([&] { return !row_empty(1); }, 10)) << "no shape row";
    ASSERT_TRUE(rect_filled(20, 30, 121, 81, kBlack));

    // Opened, the fill switched off, then Cancel: the rectangle is black again.
    std::optional<OktPoint> at = open_attributes_by_row();
    ASSERT_TRUE(at.has_value()) << "no shape attributes dialog\n"
                                << program_test::read_text(home_.path() + "/program.log");
    // Dialog 305 as it opens on the black rectangle (looked at when kept).
    const palette_app::Box content{at->h, at->v, kDialogWidth, kDialogHeight};
    wait_idle(frame_);
    std::vector<unsigned long> shown =
        pixels(frame_, content.left, content.top, content.width, content.height);
    for (unsigned long& v : shown)
        v &= 0xFFFFFF;
    palette_app::expect_golden(shown, content, "shape_attributes_dialog.ppm");
    // The name (selected as the dialog opens) erased: OK is dimmed and a
    // click on it leaves the dialog up.
    key(frame_, XK_BackSpace);
    wait_idle(frame_);
    click(frame_, at->h + kOkH, at->v + kOkV);
    wait_idle(frame_);
    EXPECT_TRUE(dialog_shown().has_value()) << "OK closed the dialog without a name";
    click(frame_, at->h + kFillSwitchH, at->v + kFillSwitchV);
    wait_idle(frame_);
    click(frame_, at->h + kCancelH, at->v + kCancelV);
    ASSERT_TRUE(dialog_gone());
    EXPECT_TRUE(rect_filled(20, 30, 121, 81, kBlack)) << "Cancel did not restore the fill";

    // The same with OK: the rectangle's pixels are paper; Undo fills it again.
    at = open_attributes_by_row();
    ASSERT_TRUE(at.has_value());
    click(frame_, at->h + kFillSwitchH, at->v + kFillSwitchV);
    wait_idle(frame_);
    click(frame_, at->h + kOkH, at->v + kOkV);
    ASSERT_TRUE(dialog_gone());
    EXPECT_TRUE(rect_filled(20, 30, 121, 81, kPaper)) << "OK did not keep the fill off";
    command_key(frame_, XK_z);
    EXPECT_TRUE(rect_filled(20, 30, 121, 81, kBlack)) << "Undo did not fill the rectangle again";
}

} // namespace
} // namespace layers_list_app
