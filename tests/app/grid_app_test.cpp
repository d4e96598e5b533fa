// The grid as a person uses it, on a white 300 x 200 document at 100 %:
// Canvas > Grid > Show Grid draws lines every 12 pixels over the picture
// (against a golden picture, and only where the spacing puts them), Hide
// Grid takes them away, and Effects > Special > Grid Paper with its dialog's
// values paints a grid into the canvas itself, pixel for pixel where its
// lines fall, which Undo takes back; a straight line drawn while the grid
// shows starts and ends on its crossings.
#include "tests/app/fill_flip_fixture.h"

#include <chrono>
#include <thread>

#include "tests/app/palette_fixture.h"

namespace program_test {
namespace {

class GridApp : public FillFlipProgram {
  protected:
    static constexpr int kWidth = 300, kHeight = 200;
    // The bar's titles from 0: Canvas 3 (separators 4, 9, 14; item 12 Grid).
    static constexpr size_t kCanvasTitle = 3;
    inline static const std::set<int> kCanvasSeparators{4, 9, 14};
    static constexpr int kGrid = 12;
    // Grid: 1 Show Grid (Hide Grid while shown).
    static constexpr int kShowGrid = 1;
    // Effects: 9 Special; Special: 6 Grid Paper.
    static constexpr int kSpecial = 9, kGridPaper = 6;
    // Dialog 102's content.
    static constexpr int kDialogWidth = 420, kDialogHeight = 290;
    // The lines' colour as the options start, and the paper's.
    static constexpr uint32_t kLineColour = 0x8080FF, kPaperColour = 0xFFFFFF;
    static constexpr int kSpacing = 12;

    bool grid_item(int item) { return submenu_item(kCanvasTitle, kCanvasSeparators, kGrid, item); }
    bool grid_paper() { return submenu_item(kEffectsTitle, kEffectsSeparators, kSpecial, kGridPaper); }

    static palette_app::Box box_of(const ScreenRect& r)
    {
        return palette_app::Box{r.left, r.top, r.width(), r.height()};
    }
    static std::vector<unsigned long> pixels_of(const Shot& s)
    {
        return std::vector<unsigned long>(s.pixels.begin(), s.pixels.end());
    }
};

TEST_F(GridApp, ShownGridAndGridPaper)
{
    ASSERT_TRUE(open_document(kWidth, kHeight, kPaperColour)) << read_text(log_);
    const ScreenRect canvas = expect_view(ViewPrediction{kWidth, kHeight, 1.0}, "opened");
    ASSERT_EQ(canvas.width(), kWidth);
    ASSERT_EQ(canvas.height(), kHeight);
    const Shot plain = part(settled(), canvas);

    // Show Grid: lines over the picture. A row between two horizontal lines
    // is coloured only in the columns the vertical lines cross, which repeat
    // every 12 pixels.
    ASSERT_TRUE(grid_item(kShowGrid));
    ASSERT_TRUE(wait_until([&] { return !(part(settled(), canvas) == plain); }, 10)) << "no grid showed";
    const Shot shown = part(settled(), canvas);
    const int row = canvas.top + kSpacing / 2;
    std::vector<int> marked;
    for (int x = canvas.left; x < canvas.right; ++x)
        if (shown.at(x, row) != kPaperColour)
            marked.push_back(x - canvas.left);
    ASSERT_FALSE(marked.empty());
    for (int x : marked)
        EXPECT_EQ((x - marked.front()) % kSpacing, 0) << "a vertical line at " << x;
    EXPECT_EQ(marked.size(), size_t((kWidth - 1 - marked.front()) / kSpacing + 1))
        << "a vertical line is missing";
    palette_app::expect_golden(pixels_of(shown), box_of(canvas), "grid_shown.ppm");

    // Hide Grid: the paper as it was.
    ASSERT_TRUE(grid_item(kShowGrid));
    ASSERT_TRUE(wait_until([&] { return part(settled(), canvas) == plain; }, 10)) << "the grid stayed";

    // Grid Paper: the options dialog, OK with its values (12 pixels, one
    // pixel thick, lines both ways): line k covers the pixel from
    // floor(12 k - 0.5), so columns and rows 11, 23, ... take the line's
    // colour and the rest the paper's.
    ASSERT_TRUE(grid_paper());
    ASSERT_TRUE(wait_until([&] { return framed_window(kDialogWidth, kDialogHeight).has_value(); }, 10))
        << "the Grid Options dialog did not show";
    settled();
    key(frame_, XK_Return);
    ASSERT_TRUE(wait_until([&] { return !framed_window(kDialogWidth, kDialogHeight); }, 10));
    ASSERT_TRUE(wait_until([&] { return !(part(settled(), canvas) == plain); }, 10)) << "nothing was painted";
    const Shot painted = part(settled(), canvas);
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bool line = x % kSpacing == kSpacing - 1 || y % kSpacing == kSpacing - 1;
            const uint32_t want = line ? kLineColour : kPaperColour;
            if (painted.at(canvas.left + x, canvas.top + y) != want && ++wrong <= 5)
                ADD_FAILURE() << "Grid Paper at " << x << ", " << y;
        }
    EXPECT_EQ(wrong, 0);
    ASSERT_TRUE(edit_item(kUndo));
    EXPECT_TRUE(canvas_shows(canvas, plain)) << "Undo did not take the grid paper back";

    // Snapping: b paints straight lines, a click sets the line's start and
    // each next click paints to it. With the grid shown every point moves
    // to the nearest crossing: A (31, 17) to (36, 12), B (31, 185) to
    // (36, 180) and C (281, 17) to (276, 12). The brush sprays, so each line
    // is painted four times: A B A B A down column 36, then C A C A along
    // row 12, where the points as clicked would give column 31 and row 17.
    key(frame_, XK_b);
    settled();
    ASSERT_TRUE(grid_item(kShowGrid));
    ASSERT_TRUE(wait_until([&] { return part(settled(), canvas) == shown; }, 10)) << "the grid did not show";
    const std::pair<int, int> a{31, 17}, b{31, 185}, c{281, 17};
    for (const auto& [x, y] : {a, b, a, b, a, c, a, c, a}) {
        move_to(frame_, canvas.left + x, canvas.top + y);
        settled();
        wait_idle(frame_);
        click(frame_, canvas.left + x, canvas.top + y);
        // The spray goes on after the release; the next click would end it.
        wait_idle(frame_);
        settled();
    }
    // Freehand again takes the end marker away; the pointer's brush outline
    // goes with the pointer off the picture.
    key(frame_, XK_v);
    move_to(frame_, canvas.right + 200, canvas.bottom + 200);
    settled();
    ASSERT_TRUE(grid_item(kShowGrid));
    ASSERT_TRUE(wait_until([&] { return !(part(settled(), canvas) == shown); }, 10));
    // The middle of what each line left, away from the corner where they
    // meet, is the line's column or row (the row a little below 12: the
    // spray above it is cut off at the picture's top).
    const Shot lines = part(settled(), canvas);
    const auto middle = [&](int left, int top, int right, int bottom, bool across) {
        double sum = 0;
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (lines.at(canvas.left + x, canvas.top + y) != kPaperColour) {
                    sum += across ? y : x;
                    ++count;
                }
        EXPECT_GT(count, 40) << "no line in " << left << ", " << top;
        return count > 0 ? sum / count : -1.0;
    };
    EXPECT_NEAR(middle(0, 40, 80, 160, false), 36.0, 2.5) << "the line down is not on the grid's column";
    EXPECT_NEAR(middle(80, 0, 260, 60, true), 12.0, 2.5) << "the line across is not on the grid's row";
}

} // namespace
} // namespace program_test
