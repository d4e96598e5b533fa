// The colour formula editor as a painter uses it, on a canvas of one blue
// (0x2080C0) opened with the key "n": red, the assignment and green dragged
// from the palette lists into the formula line, blue Option-clicked on and
// taken off again with Backspace; Preview shows red = green (0x8080C0) in
// the preview while the canvas keeps its blue, and the dialog is kept as a
// golden picture; OK lays 0x8080C0 on the canvas and Undo takes it back.
// Opened again, Tab brings the formula back and Apply changes the canvas
// with the editor still open. "min ( red )" draws its message under the
// formula and keeps the editor open; stored under a name, it comes back
// after a restart through Load. The help dialog steps up to its last entry
// and stops there.
#include <string>
#include <thread>

#include "tests/app/fill_flip_fixture.h"
#include "tests/app/palette_fixture.h"

namespace program_test {
namespace kromble_editor_app {
namespace {

constexpr int kWidth = 300, kHeight = 200;
constexpr uint32_t kPaper = 0x2080C0;
constexpr uint32_t kRedIsGreen = 0x8080C0; // red takes green's 0x80
constexpr uint32_t kTokenColor = 0xC6C6E8, kTokenSelected = 0x9494D2;

// Dialog 185 (resources/intl/kromble_editor.rtext): content size and items.
constexpr int kEditorWidth = 700, kEditorHeight = 470;
constexpr OktRect kOk{428, 604, 448, 684};
constexpr OktRect kCancel{428, 508, 448, 588};
constexpr OktRect kHelp{302, 300, 322, 400};
constexpr OktRect kStore{332, 300, 352, 400};
constexpr OktRect kLoad{362, 300, 382, 400};
constexpr OktRect kApply{332, 420, 352, 520};
constexpr OktRect kPreviewButton{302, 420, 322, 520};
constexpr OktRect kFormula{236, 12, 274, 688};
constexpr OktRect kPreview{302, 12, 458, 268};
// Palette list i spans columns 12 + 136 i to 124 + 136 i from row 30; its
// rows are 12 pixels high.
constexpr int kListTop = 30, kRowHeight = 12;

// Dialogs 186 (help) and 189 (load).
constexpr int kHelpWidth = 420, kHelpHeight = 230;
constexpr OktRect kHelpNext{194, 108, 214, 188};
constexpr OktRect kHelpOk{194, 324, 214, 404};
constexpr int kLoadWidth = 340, kLoadHeight = 260;
constexpr OktRect kLoadOk{226, 244, 246, 324};
constexpr OktRect kLoadList{34, 16, 214, 308};

class KrombleEditorApp : public FillFlipProgram {
  protected:
    bool start_on_blue()
    {
        if (!open_document(kWidth, kHeight, kPaper))
            return false;
        canvas_ = expect_view(ViewPrediction{kWidth, kHeight, 1.0}, "opened");
        return true;
    }
    // The key "n" over the picture: the editor's content origin once it shows.
    bool open_editor()
    {
        key(frame_, XK_n);
        return wait_until([&] { return (editor_ = framed_window(kEditorWidth, kEditorHeight)).has_value(); },
                          10);
    }
    bool editor_gone()
    {
        return wait_until([&] { return !framed_window(kEditorWidth, kEditorHeight).has_value(); }, 10);
    }
    // The screen point in the middle of row `row` of palette list `list`.
    OktPoint palette_row(int list, int row) const
    {
        return OktPoint{int16_t(editor_->v + kListTop + row * kRowHeight + kRowHeight / 2),
                        int16_t(editor_->h + 12 + 136 * list + 40)};
    }
    // Drags palette token (list, row) to the right end of the formula line.
    void drag_to_formula(int list, int row)
    {
        const OktPoint from = palette_row(list, row);
        const ScreenRect line = item_area(*editor_, kFormula);
        drag(from.h, from.v, line.right - 20, line.top + 8, 12);
        wait_idle(frame_);
    }
    // Token boxes in the formula line: how many pixels, how many of them
    // selected, and whether the rightmost token column is a selected one.
    struct Tokens {
        int pixels = 0, selected = 0;
        bool last_selected = false;
    };
    Tokens tokens()
    {
        const ScreenRect line = item_area(*editor_, kFormula);
        const Shot s = still(line);
        Tokens t;
        int last_x = -1;
        for (int y = line.top; y < line.bottom; ++y)
            for (int x = line.left; x < line.right; ++x) {
                const uint32_t p = s.at(x, y);
                if (p != kTokenColor && p != kTokenSelected)
                    continue;
                ++t.pixels;
                t.selected += p == kTokenSelected;
                if (x >= last_x) {
                    t.last_selected =
                        x > last_x ? p == kTokenSelected : t.last_selected || p == kTokenSelected;
                    last_x = x;
                }
            }
        return t;
    }
    bool tokens_grow(int* pixels)
    {
        int now = 0;
        const bool grew = wait_until([&] { return (now = tokens().pixels) > *pixels; }, 10);
        *pixels = now;
        return grew;
    }
    uint32_t preview_centre()
    {
        const ScreenRect r = item_area(*editor_, kPreview);
        const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        return shot(ScreenRect{x, y, x + 1, y + 1}).pixels[0];
    }
    bool canvas_is(uint32_t colour)
    {
        return wait_until(
            [&] {
                const Shot s = part(settled(), canvas_);
                for (const uint32_t p : s.pixels)
                    if (p != colour)
                        return false;
                return !s.pixels.empty();
            },
            10);
    }
    // Builds red = green in an empty formula line.
    void build_red_is_green()
    {
        int pixels = tokens().pixels;
        drag_to_formula(0, 0);
        EXPECT_TRUE(tokens_grow(&pixels)) << "red did not land in the formula";
        drag_to_formula(1, 0);
        EXPECT_TRUE(tokens_grow(&pixels)) << "the assignment did not land";
        drag_to_formula(0, 1);
        EXPECT_TRUE(tokens_grow(&pixels)) << "green did not land";
        // The token dropped last is the one selected, at the end.
        const Tokens t = tokens();
        EXPECT_TRUE(t.last_selected);
        EXPECT_GT(t.selected, 0);
        EXPECT_LT(t.selected, t.pixels / 2);
    }

    ScreenRect canvas_;
    std::optional<OktPoint> editor_;
};

TEST_F(KrombleEditorApp, BuildPreviewApplyAndUndoAFormula)
{
    ASSERT_TRUE(start_on_blue()) << read_text(log_);
    ASSERT_TRUE(canvas_is(kPaper));
    ASSERT_TRUE(open_editor()) << "the key n opened no editor\n" << read_text(log_);
    EXPECT_EQ(tokens().pixels, 0) << "the editor opened with a formula";
    build_red_is_green();
    const int three = tokens().pixels;

    // Option-click appends blue without a drag; Backspace takes it off again.
    const OktPoint blue = palette_row(0, 2);
    hold_key(XK_Alt_L, true);
    click(frame_, blue.h, blue.v);
    hold_key(XK_Alt_L, false);
    int four = three;
    EXPECT_TRUE(tokens_grow(&four)) << "Option-click appended nothing";
    EXPECT_TRUE(tokens().last_selected);
    key(frame_, XK_BackSpace);
    EXPECT_TRUE(wait_until([&] { return tokens().pixels == three; }, 10)) << "Backspace kept the token";
    EXPECT_EQ(tokens().selected, 0);

    // Preview shows the formula's result; the canvas keeps its blue.
    press_item(*editor_, kPreviewButton);
    EXPECT_TRUE(wait_until([&] { return preview_centre() == kRedIsGreen; }, 10))
        << std::hex << preview_centre();
    EXPECT_TRUE(canvas_is(kPaper)) << "Preview changed the picture";

    // The editor holding red = green and its preview.
    const ScreenRect whole{editor_->h, editor_->v, editor_->h + kEditorWidth, editor_->v + kEditorHeight};
    const Shot look = still(whole);
    std::vector<unsigned long> seen(look.pixels.begin(), look.pixels.end());
    palette_app::expect_golden(seen, palette_app::Box{whole.left, whole.top, whole.width(), whole.height()},
                               "kromble_editor_red_is_green.ppm");

    // OK applies and closes; Undo restores.
    press_item(*editor_, kOk);
    ASSERT_TRUE(editor_gone()) << "OK left the editor open";
    EXPECT_TRUE(canvas_is(kRedIsGreen)) << "OK did not apply red = green";
    command_key(frame_, XK_z);
    EXPECT_TRUE(canvas_is(kPaper)) << "Undo did not restore the picture";

    // Opened again, Tab brings the formula back; Apply changes the picture
    // and the editor stays.
    ASSERT_TRUE(open_editor());
    EXPECT_EQ(tokens().pixels, 0);
    key(frame_, XK_Tab);
    EXPECT_TRUE(wait_until([&] { return tokens().pixels == three; }, 10)) << "Tab brought back nothing";
    EXPECT_EQ(tokens().selected, 0);
    press_item(*editor_, kApply);
    EXPECT_TRUE(canvas_is(kRedIsGreen)) << "Apply did not change the picture";
    EXPECT_TRUE(framed_window(kEditorWidth, kEditorHeight).has_value()) << "Apply closed the editor";
    press_item(*editor_, kCancel);
    ASSERT_TRUE(editor_gone());
    EXPECT_TRUE(canvas_is(kRedIsGreen)) << "Cancel took back what Apply did";
    command_key(frame_, XK_z);
    EXPECT_TRUE(canvas_is(kPaper)) << "Undo did not take back the application";
    quit_without_saving();
}

TEST_F(KrombleEditorApp, AWrongCallIsShownUnderItsTokenAndAStoredFormulaComesBackAfterARestart)
{
    ASSERT_TRUE(start_on_blue()) << read_text(log_);
    ASSERT_TRUE(open_editor()) << read_text(log_);
    // min ( red ): min is row 5 of the functions, the parentheses rows 11
    // and 12 of the operators.
    int pixels = 0;
    for (const auto& [list, row] : {std::pair{2, 5}, std::pair{1, 11}, std::pair{0, 0}, std::pair{1, 12}}) {
        drag_to_formula(list, row);
        EXPECT_TRUE(tokens_grow(&pixels)) << list << ", " << row;
    }
    const ScreenRect line = item_area(*editor_, kFormula);
    // The bottom band of the line, under the tokens, where messages go.
    const ScreenRect band{line.left + 1, line.top + 16, line.right - 1, line.bottom - 1};
    EXPECT_EQ(dark_pixels(still(band), band), 0);
    press_item(*editor_, kPreviewButton);
    EXPECT_TRUE(wait_until([&] { return dark_pixels(still(band), band) > 20; }, 10))
        << "no message under the formula";
    EXPECT_TRUE(framed_window(kEditorWidth, kEditorHeight).has_value()) << "the error closed the editor";
    EXPECT_TRUE(canvas_is(kPaper));

    // Store it under a name, then restart the program.
    press_item(*editor_, kStore);
    wait_idle(frame_);
    type_text(frame_, "minred");
    key(frame_, XK_Return);
    wait_idle(frame_);
    press_item(*editor_, kCancel);
    ASSERT_TRUE(editor_gone());
    quit_without_saving();

    ASSERT_TRUE(start_on_blue()) << read_text(log_);
    ASSERT_TRUE(open_editor()) << read_text(log_);
    press_item(*editor_, kLoad);
    std::optional<OktPoint> load;
    ASSERT_TRUE(wait_until([&] { return (load = framed_window(kLoadWidth, kLoadHeight)).has_value(); }, 10))
        << "no load dialog";
    const ScreenRect names = item_area(*load, kLoadList);
    click(frame_, names.left + 40, names.top + 9);
    wait_idle(frame_);
    press_item(*load, kLoadOk);
    EXPECT_TRUE(wait_until([&] { return tokens().pixels == pixels; }, 10))
        << "the stored formula did not come back: " << tokens().pixels << " of " << pixels;
    EXPECT_EQ(tokens().selected, 0);

    // Help on "wave" (row 15 of the functions, entry 66) steps to entry
    // 103 in 37 presses of Next, and a further press changes nothing.
    const OktPoint wave = palette_row(2, 15);
    click(frame_, wave.h, wave.v);
    wait_idle(frame_);
    press_item(*editor_, kHelp);
    std::optional<OktPoint> help;
    ASSERT_TRUE(wait_until([&] { return (help = framed_window(kHelpWidth, kHelpHeight)).has_value(); }, 10))
        << "no help dialog";
    const ScreenRect texts{help->h + 16, help->v + 12, help->h + 404, help->v + 182};
    int steps = 0;
    for (int press = 0; press < 40; ++press) {
        const Shot before = still(texts);
        press_item(*help, kHelpNext);
        if (!wait_until([&] { return shot(texts) != before; }, 2))
            break;
        ++steps;
    }
    EXPECT_EQ(steps, 37);
    press_item(*help, kHelpOk);
    EXPECT_TRUE(wait_until([&] { return !framed_window(kHelpWidth, kHelpHeight).has_value(); }, 10));
    press_item(*editor_, kCancel);
    ASSERT_TRUE(editor_gone());
    quit_without_saving();
}

} // namespace
} // namespace kromble_editor_app
} // namespace program_test
