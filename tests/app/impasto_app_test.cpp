// Impasto relief through a person's hands. A variant made from the shipped
// Flat Marker that paints depth only (method Pen, depth 1.0) lays a stroke
// on a plain canvas: the picture gets impasto and shows the stroke's relief.
// Canvas > Impasto > the toggle (Canvas Toggle Impasto) hides it, and the
// canvas is the paper colour everywhere, as a canvas of plain paper is; the
// toggle again shows it, the stroke's edges lit otherwise than the flat
// paper around it. Saved as a native file, the program quit and started on
// the file: the relief is shown as it was. The lit stroke is kept as a
// golden picture, looked at when it was made.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/app/brush_library_fixture.h"
#include "tests/app/fill_flip_fixture.h"
#include "tests/app/palette_fixture.h"

namespace impasto_app_test {
namespace {

using program_test::read_text;
using program_test::ScreenRect;
using program_test::Shot;

constexpr int kCanvasWidth = 320, kCanvasHeight = 200;
constexpr uint32_t kPaper = 0x6890C0;
constexpr char kCategory[] = "Pens";
constexpr char kVariant[] = "Impasto Relief Pen";

// Canvas (title 3): item 6 Impasto (separators 4, 9, 14); Impasto: 1 the
// toggle of the relief.
constexpr size_t kCanvasTitle = 3;
const std::set<int> kCanvasSeparators{4, 9, 14};
constexpr int kImpastoItem = 6, kToggleItem = 1;

// The stroke: along row 100, from column 60 to column 260 of the canvas.
constexpr int kStrokeRow = 100, kStrokeFrom = 60, kStrokeTo = 260;

// Writes a variant made from the shipped Flat Marker that paints depth only.
void lay_relief_variant(const std::string& resources)
{
    brush_library_app::lay_variant_from(
        resources, kCategory, "Flat Marker", kVariant,
        {{"z-drawing-type", "Pen"}, {"z-drawing-mask", "DrawDepth"}, {"depth", "1.0"}, {"smoothing", "0.0"}});
}

class ImpastoApp : public brush_library_app::BrushPicking<program_test::FillFlipProgram> {
  protected:
    bool open_canvas()
    {
        lay_relief_variant(resources());
        if (!open_document(kCanvasWidth, kCanvasHeight, kPaper) ||
            !find_canvas_by_paper(kCanvasWidth, kCanvasHeight, &canvas_))
            return false;
        return bring_palettes_back(frame_);
    }
    // The canvas once it stopped changing (the pointer out of the way).
    Shot canvas_settled()
    {
        move_to(frame_, canvas_.left - 40, canvas_.top - 30);
        return still(canvas_);
    }
    Shot toggled()
    {
        EXPECT_TRUE(submenu_item(kCanvasTitle, kCanvasSeparators, kImpastoItem, kToggleItem))
            << read_text(log_);
        wait_idle(frame_);
        return canvas_settled();
    }
    // Pixels of the canvas that are not the paper colour.
    static int not_paper(const Shot& s)
    {
        int n = 0;
        for (const unsigned long p : s.pixels)
            n += (p & 0xFFFFFF) != kPaper ? 1 : 0;
        return n;
    }
    // Across the stroke at its middle column: the rows whose colour differs
    // from the flat canvas far above it.
    std::vector<int> relief_rows(const Shot& s) const
    {
        const int x = canvas_.left + (kStrokeFrom + kStrokeTo) / 2;
        const unsigned long flat = s.at(x, canvas_.top + 20);
        std::vector<int> rows;
        for (int y = canvas_.top + kStrokeRow - 40; y < canvas_.top + kStrokeRow + 40; ++y)
            if (s.at(x, y) != flat)
                rows.push_back(y - canvas_.top);
        return rows;
    }

    ScreenRect canvas_{};
};

TEST_F(ImpastoApp, TheToggleShowsAndHidesTheReliefAndTheFileKeepsIt)
{
    ASSERT_TRUE(open_canvas()) << read_text(log_);
    const Shot plain = canvas_settled();
    EXPECT_EQ(not_paper(plain), 0);
    ASSERT_NO_FATAL_FAILURE(choose(frame_, kCategory, kVariant));
    drag(canvas_.left + kStrokeFrom, canvas_.top + kStrokeRow, canvas_.left + kStrokeTo,
         canvas_.top + kStrokeRow, 24);
    const Shot lit = canvas_settled();

    // Shown: the flat canvas is lit as a surface facing the viewer, one
    // colour far from the stroke; the stroke's edges are lit otherwise, on
    // both sides of its middle row, and its ends too.
    const int middle = canvas_.left + (kStrokeFrom + kStrokeTo) / 2;
    const unsigned long flat = lit.at(middle, canvas_.top + 20);
    EXPECT_EQ(lit.at(canvas_.left + 10, canvas_.top + 190), flat);
    EXPECT_EQ(lit.at(canvas_.right - 10, canvas_.top + 10), flat);
    const std::vector<int> rows = relief_rows(lit);
    ASSERT_FALSE(rows.empty()) << "the stroke shows no relief\n" << read_text(log_);
    EXPECT_LT(rows.front(), kStrokeRow);
    EXPECT_GT(rows.back(), kStrokeRow);
    EXPECT_NE(lit.at(canvas_.left + kStrokeFrom - 2, canvas_.top + kStrokeRow), flat);

    // Hidden from the menu: the depth-only stroke left the colours as they
    // were, so the canvas is the paper colour everywhere.
    const Shot hidden = toggled();
    EXPECT_EQ(not_paper(hidden), 0) << "the relief did not go";
    // Shown again: as it was.
    const Shot again = toggled();
    EXPECT_EQ(again, lit);
    // A fresh redraw (View > Redraw) gives the same pixels.
    ASSERT_TRUE(choose_view_item(kRedraw));
    EXPECT_EQ(canvas_settled(), lit);

    // The lit stroke as the golden picture keeps it (looked at when made).
    palette_app::expect_golden(std::vector<unsigned long>(lit.pixels.begin(), lit.pixels.end()),
                               palette_app::Box{canvas_.left, canvas_.top, kCanvasWidth, kCanvasHeight},
                               "impasto_lit_stroke.ppm");

    // Saved, quit and opened again: the relief is shown as it was.
    const std::string saved = save_as_quit_and_reopen("relief.rif");
    ASSERT_FALSE(saved.empty());
    Shot reopened;
    program_test::wait_until(
        [&] {
            reopened = canvas_settled();
            return reopened == lit;
        },
        20);
    EXPECT_EQ(reopened, lit) << "the reopened picture does not show its relief\n" << read_text(log_);
}

} // namespace
} // namespace impasto_app_test
