// Effects > Blend… as a person uses it: two black rectangles drawn with the
// rectangle tool, both selected with Layers > Select All Layers, blended in
// three steps (typed over the selected count of dialog 303, which shows as
// its golden picture): three black rectangles of the same size show at a
// quarter, a half and three quarters of the way, with paper between them;
// Undo takes the steps away, Redo brings them back, and a script recorded
// around the blend, played after an Undo, makes them again.
#include <string>

#include "tests/app/fill_flip_fixture.h"
#include "tests/app/palette_fixture.h"

namespace program_test {
namespace {

class ShapeBlendApp : public FillFlipProgram {
  protected:
    static constexpr int kDialogWidth = 380, kDialogHeight = 312;
    static constexpr OktRect kOk{272, 280, 292, 360};
    static constexpr int kSelectAllLayersItem = 18;
    static constexpr uint32_t kPaper = 0xC08040;
    static constexpr uint32_t kBlack = 0x000000;
    // The two rectangles: (20, 40)-(61, 81) and 200 pixels right of it; the
    // steps of a three-step blend lie 50, 100 and 150 pixels right of the first.
    static constexpr int kLeft = 20, kTop = 40, kSide = 41, kSpan = 200;

    // Effects > Blend…: with shapes selected the menu's first items are
    // dimmed, so the pointer goes down to the first that lights (Transform,
    // item 4) and from there seven rows and the separator to Blend (item 12).
    bool blend_item()
    {
        int column = 0, top = 0, line = 0;
        if (!press_menu_to_first_lit(kEffectsTitle, &column, &top, &line))
            return false;
        const int y = top + 7 * line + 8;
        move_to(frame_, column, y + line / 2);
        int lit_top = 0, height = 0;
        if (!wait_until([&] { return highlight_in_column(column, &lit_top, &height) && lit_top == y; }, 10))
            return release_outside(menu_titles(frame_));
        button(false);
        return true;
    }
    // The blend's dialog up, its count typed (the count is selected as it
    // opens) and OK pressed; the dialog's content first compared with its
    // golden picture when `golden`.
    bool blend_in_steps(const std::string& count, bool golden)
    {
        if (!blend_item())
            return false;
        std::optional<OktPoint> dialog;
        if (!wait_until([&] { return (dialog = framed_window(kDialogWidth, kDialogHeight)).has_value(); },
                        10))
            return false;
        wait_idle(frame_);
        if (golden) {
            const palette_app::Box content{dialog->h, dialog->v, kDialogWidth, kDialogHeight};
            std::vector<unsigned long> shown =
                pixels(frame_, content.left, content.top, content.width, content.height);
            for (unsigned long& v : shown)
                v &= 0xFFFFFF;
            palette_app::expect_golden(shown, content, "blend_dialog.ppm");
        }
        type_text(frame_, count);
        press_item(*dialog, kOk);
        return wait_until([&] { return !framed_window(kDialogWidth, kDialogHeight); }, 10);
    }
    // The rectangle `dx` right of the first shows black inside (two pixels
    // in from its edges, clear of any outline mark), and the paper shows in
    // the middle of the gaps either side of it.
    static bool step_shows(const Shot& s, const ScreenRect& canvas, int dx)
    {
        const int left = canvas.left + kLeft + dx, top = canvas.top + kTop;
        for (int y = top + 3; y < top + kSide - 3; ++y)
            for (int x = left + 3; x < left + kSide - 3; ++x)
                if (s.at(x, y) != kBlack)
                    return false;
        const int middle = top + kSide / 2;
        return s.at(left - 4, middle) == kPaper && s.at(left + kSide + 4, middle) == kPaper;
    }
    static bool steps_show(const Shot& s, const ScreenRect& canvas)
    {
        return step_shows(s, canvas, 50) && step_shows(s, canvas, 100) && step_shows(s, canvas, 150);
    }
    static bool no_steps(const Shot& s, const ScreenRect& canvas)
    {
        const int middle = canvas.top + kTop + kSide / 2;
        for (int dx : {50, 100, 150})
            if (s.at(canvas.left + kLeft + dx + kSide / 2, middle) != kPaper)
                return false;
        return true;
    }
};

TEST_F(ShapeBlendApp, ThreeStepsShowBetweenTwoRectanglesAndUndoRedoAndReplayFollow)
{
    ASSERT_TRUE(open_document(300, 200, kPaper)) << read_text(log_);
    const ScreenRect canvas = expect_view(ViewPrediction{300, 200, 1.0}, "opened");
    key(frame_, XK_i);
    wait_idle(frame_);
    for (int dx : {0, kSpan}) {
        const Shot before = settled();
        drag(canvas.left + kLeft + dx, canvas.top + kTop, canvas.left + kLeft + dx + kSide - 1,
             canvas.top + kTop + kSide - 1);
        ASSERT_TRUE(wait_until([&] { return settled() != before; }, 10)) << "no rectangle at " << dx;
    }
    ASSERT_TRUE(wait_until(
        [&] { return step_shows(settled(), canvas, 0) && step_shows(settled(), canvas, kSpan); }, 10))
        << "the rectangles are not where they were drawn";
    ASSERT_TRUE(layers_item(kSelectAllLayersItem));
    wait_idle(frame_);

    ASSERT_TRUE(scripts_item(kRecordScript)) << "Record Script could not be chosen";
    ASSERT_TRUE(blend_in_steps("3", true)) << "the blend dialog did not run\n" << read_text(log_);
    EXPECT_TRUE(wait_until([&] { return steps_show(settled(), canvas); }, 10))
        << "the steps are not where predicted";
    EXPECT_TRUE(step_shows(settled(), canvas, 0) && step_shows(settled(), canvas, kSpan)) << "the ends moved";
    ASSERT_TRUE(stop_recording_as("Blend steps"));

    command_key(frame_, XK_z);
    EXPECT_TRUE(wait_until([&] { return no_steps(settled(), canvas); }, 10)) << "Undo kept the steps";
    command_key(frame_, XK_y);
    EXPECT_TRUE(wait_until([&] { return steps_show(settled(), canvas); }, 10))
        << "Redo did not bring them back";

    command_key(frame_, XK_z);
    ASSERT_TRUE(wait_until([&] { return no_steps(settled(), canvas); }, 10));
    ASSERT_TRUE(scripts_item(kPlaybackScript)) << "Playback Script could not be chosen";
    play_last_listed_script();
    EXPECT_TRUE(wait_until([&] { return steps_show(settled(), canvas); }, 20))
        << "the played blend did not make the steps\n"
        << read_text(log_);
}

} // namespace
} // namespace program_test
