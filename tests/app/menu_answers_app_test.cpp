// Items that must answer as a person expects, through a person's hands and
// checked on the screen alone: Select > Float lights once something is
// selected; Effects > Second-Last Effect, which reads "Fill…" before any
// effect ran, opens the Fill dialog; Fill on a layer with a stroke, undone
// and filled again, repaints the view exactly as View > Redraw draws it
// afresh; with the layers' marquee shown, Free Transform on a layer shows
// its eight handles, and dragging one leaves none behind.
#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "tests/app/fill_flip_fixture.h"
#include "tests/app/selection_fixture.h"

namespace program_test {
namespace {

constexpr int kAnswersWidth = 300, kAnswersHeight = 200;

// Whether an item's row holds text drawn in black (an enabled item's), not
// only the grey of a dimmed one.
bool row_has_black_text(const std::vector<unsigned long>& row)
{
    return std::any_of(row.begin(), row.end(), [](unsigned long p) {
        return ((p >> 16) & 0xFF) < 0x40 && ((p >> 8) & 0xFF) < 0x40 && (p & 0xFF) < 0x40;
    });
}

class FloatItemApp : public SelectionProgram {
  protected:
    static constexpr int kFloatItem = 5;
};

TEST_F(FloatItemApp, FloatLightsOnceSomethingIsSelected)
{
    ASSERT_TRUE(open_document(kAnswersWidth, kAnswersHeight, 0xF0E8D8)) << read_text(log_);
    const ScreenRect canvas = expect_view(ViewPrediction{kAnswersWidth, kAnswersHeight, 1.0}, "opened");
    const std::vector<unsigned long> nothing_selected = select_item_pixels(kFloatItem);
    ASSERT_FALSE(nothing_selected.empty()) << "the Select menu did not open";
    EXPECT_FALSE(row_has_black_text(nothing_selected)) << "Float is lit with nothing to float";
    // Inverting an empty selection selects everything.
    command_shift_key(XK_i);
    ASSERT_TRUE(wait_ants(canvas, true));
    EXPECT_TRUE(row_has_black_text(select_item_pixels(kFloatItem))) << "Float stays dimmed with a selection";
    quit_without_saving();
}

class EffectsAnswerApp : public FillFlipProgram {
  protected:
    static constexpr int kSecondLastEffect = 2;
    static constexpr int kFillDialogWidth = 420, kFillDialogHeight = 232;
    // Transform > Free Transform.
    static constexpr int kFreeTransform = 6;

    bool fill_dialog_shows()
    {
        return wait_until([&] { return framed_window(kFillDialogWidth, kFillDialogHeight).has_value(); }, 10);
    }
    bool fill_dialog_gone()
    {
        return wait_until([&] { return !framed_window(kFillDialogWidth, kFillDialogHeight).has_value(); },
                          10);
    }
    // A new layer with a stroke across the canvas's upper half.
    void layer_with_stroke(const ScreenRect& canvas)
    {
        ASSERT_TRUE(layers_item(kNewLayer));
        drag(canvas.left + 40, canvas.top + 50, canvas.left + 200, canvas.top + 70, 16);
        const ScreenRect stroke{canvas.left + 60, canvas.top + 40, canvas.left + 180, canvas.top + 80};
        ASSERT_TRUE(wait_until([&] { return dark_in(stroke) > 20; }, 10)) << "the stroke did not show";
    }
    // Fill… with the dialog's OK: the current colour over the layer.
    void fill_with_ok()
    {
        ASSERT_TRUE(effects_item(kFill));
        ASSERT_TRUE(fill_dialog_shows()) << "Fill… showed no dialog";
        settled();
        key(frame_, XK_Return);
        ASSERT_TRUE(fill_dialog_gone());
    }
    // The canvas once settled, then what View > Redraw draws afresh: the two
    // must be the same picture.
    void expect_repaint_equals_redraw(const ScreenRect& canvas, const char* when)
    {
        Shot repainted;
        ASSERT_TRUE(settle_canvas(canvas, &repainted)) << when;
        ASSERT_TRUE(choose_view_item(kRedraw)) << when;
        Shot redrawn;
        ASSERT_TRUE(settle_canvas(canvas, &redrawn)) << when;
        EXPECT_TRUE(repainted == redrawn) << "the repaint after " << when << " differs from a fresh redraw";
    }
    // The 7 x 7 squares of (nearly) pure black the canvas shows, by their
    // top-left corners: the layer adjuster's handles, drawn inverted, so that
    // a dab of the stroke under one shows through it white (no airbrush dab
    // is that solid).
    std::vector<std::pair<int, int>> solid_black_squares(const ScreenRect& canvas)
    {
        const Shot s = part(settled(), canvas);
        std::vector<std::pair<int, int>> found; // top-left corners, each square once
        for (int y = canvas.top; y + 7 <= canvas.bottom; ++y)
            for (int x = canvas.left; x + 7 <= canvas.right; ++x) {
                const bool near = std::any_of(found.begin(), found.end(), [&](const auto& f) {
                    return std::abs(f.first - x) < 7 && std::abs(f.second - y) < 7;
                });
                if (near)
                    continue;
                int black = 0;
                for (int v = y; v < y + 7; ++v)
                    for (int h = x; h < x + 7; ++h)
                        black += (s.at(h, v) & 0xFFFFFF) == 0 ? 1 : 0;
                if (black >= 44)
                    found.emplace_back(x, y);
            }
        return found;
    }
    // Ctrl+Shift+H: the layers' marquee, and with it their handles, shown or
    // hidden.
    void toggle_marquee()
    {
        hold_key(XK_Shift_L, true);
        command_key(frame_, XK_h);
        hold_key(XK_Shift_L, false);
    }
};

TEST_F(EffectsAnswerApp, SecondLastEffectReadingFillOpensTheFillDialog)
{
    ASSERT_TRUE(open_document(kAnswersWidth, kAnswersHeight, 0xFFFFFF)) << read_text(log_);
    ASSERT_TRUE(effects_item(kSecondLastEffect));
    EXPECT_TRUE(fill_dialog_shows()) << "the item said something else than opening Fill";
    key(frame_, XK_Escape);
    EXPECT_TRUE(fill_dialog_gone());
    quit_without_saving();
}

TEST_F(EffectsAnswerApp, AFillOnALayerRepaintsAsAFreshRedrawAlsoAfterUndo)
{
    ASSERT_TRUE(open_document(kAnswersWidth, kAnswersHeight, 0xFFFFFF)) << read_text(log_);
    const ScreenRect canvas = expect_view(ViewPrediction{kAnswersWidth, kAnswersHeight, 1.0}, "opened");
    layer_with_stroke(canvas);
    fill_with_ok();
    expect_repaint_equals_redraw(canvas, "the fill");
    command_key(frame_, XK_z);
    expect_repaint_equals_redraw(canvas, "its undo");
    fill_with_ok();
    expect_repaint_equals_redraw(canvas, "the second fill");
    // The whole layer took the colour: the paper shows nowhere.
    const Shot filled = part(settled(), canvas);
    EXPECT_TRUE(std::none_of(filled.pixels.begin(), filled.pixels.end(), [](uint32_t p) {
        return (p & 0xFFFFFF) == 0xFFFFFF;
    })) << "part of the layer shows no fill";
    quit_without_saving();
}

// The handles follow the layers' marquee: with it shown, Free Transform
// shows the eight at once, and a corner dragged leaves none behind: the
// repaint is what a fresh redraw draws.
TEST_F(EffectsAnswerApp, FreeTransformShowsItsEightHandlesAndADragLeavesNoneBehind)
{
    ASSERT_TRUE(open_document(kAnswersWidth, kAnswersHeight, 0xFFFFFF)) << read_text(log_);
    const ScreenRect canvas = expect_view(ViewPrediction{kAnswersWidth, kAnswersHeight, 1.0}, "opened");
    layer_with_stroke(canvas);
    ASSERT_TRUE(solid_black_squares(canvas).empty()) << "handles before any transform";
    // The brush is current: the marquee shown shows no handles yet. The key
    // comes before the menu click in the program's queue.
    toggle_marquee();
    ASSERT_TRUE(flip_item(kFreeTransform));
    std::vector<std::pair<int, int>> squares;
    ASSERT_TRUE(wait_until([&] { return (squares = solid_black_squares(canvas)).size() == 8; }, 10))
        << "Free Transform showed " << squares.size() << " handles, not 8";
    // The bottom-right corner: the square farthest down and right.
    const auto corner = *std::max_element(squares.begin(), squares.end(), [](const auto& a, const auto& b) {
        return a.first + a.second < b.first + b.second;
    });
    drag(corner.first + 3, corner.second + 3, corner.first - 60, corner.second - 20, 10);
    EXPECT_TRUE(wait_until([&] { return (squares = solid_black_squares(canvas)).size() == 8; }, 10))
        << squares.size() << " handles after the drag, not 8";
    expect_repaint_equals_redraw(canvas, "the corner drag");
    quit_without_saving();
}

} // namespace
} // namespace program_test
