// Effects > Tone and Color > Adjust Colors as a person uses it: over a
// canvas of paper 0xC08040 the saturation slider's thumb dragged past its
// left end takes the saturation to its bottom, where every colour turns
// grey at its own lightness: (192 + 64) / 2 in 12-bit steps is (256 x 4095
// + 255) / 510 = 2056, shown as 2056 >> 4 = 128, so the preview pane and,
// after OK, the whole canvas read 0x808080. Undo brings the paper back;
// the dialog opened again keeps the stored settings, and Cancel changes
// nothing. Recorded as a script (Movie > Scripts > Record), the same run
// played back from the Play Script dialog after Undo gives the same pixels.
#include "tests/app/fill_flip_fixture.h"

namespace program_test {
namespace {

class AdjustColorsApp : public FillFlipProgram {
  protected:
    static constexpr int kToneAndColor = 5, kAdjustColors = 2;
    static constexpr int kDialogWidth = 600, kDialogHeight = 300;
    static constexpr OktRect kPane{16, 16, 216, 216};
    static constexpr OktRect kSaturationSlider{100, 340, 120, 540};
    static constexpr uint32_t kPaper = 0xC08040;
    static constexpr uint32_t kGrey = 0x808080;

    std::optional<OktPoint> open_dialog()
    {
        if (!submenu_item(kEffectsTitle, kEffectsSeparators, kToneAndColor, kAdjustColors))
            return std::nullopt;
        std::optional<OktPoint> dialog;
        wait_until([&] { return (dialog = framed_window(kDialogWidth, kDialogHeight)).has_value(); }, 10);
        return dialog;
    }
    // The thumb in the middle of the slider held, moved slowly past the
    // slider's left end and let go there, as a hand drags it.
    void drag_saturation_to_bottom(OktPoint dialog)
    {
        const ScreenRect slider = item_area(dialog, kSaturationSlider);
        const int y = (slider.top + slider.bottom) / 2;
        const int from = (slider.left + slider.right) / 2;
        move_to(frame_, from, y);
        wait_idle(frame_);
        button(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        for (int x = from; x >= slider.left - 60; x -= 10) {
            move_to(frame_, x, y);
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        button(false);
    }
    // The Play Script dialog (420 x 300): its list's rows are 15 pixels
    // high from 34 down, 12 in; Play is item 1.
    static constexpr int kPlayWidth = 420, kPlayHeight = 300;
    static constexpr int kPlayListTop = 34, kPlayListLeft = 12, kPlayRow = 15;
    static constexpr OktRect kPlayButton{34, 280, 54, 408};

    static bool all_of(const Shot& s, uint32_t colour)
    {
        return !s.pixels.empty() &&
               std::all_of(s.pixels.begin(), s.pixels.end(), [&](uint32_t p) { return p == colour; });
    }
};

TEST_F(AdjustColorsApp, SaturationAtTheBottomTurnsTheCanvasGreyAndUndoBringsItBack)
{
    ASSERT_TRUE(open_document(300, 200, kPaper)) << read_text(log_);
    const ScreenRect canvas = expect_view(ViewPrediction{300, 200, 1.0}, "opened");
    const Shot paper = part(settled(), canvas);
    ASSERT_TRUE(all_of(paper, kPaper)) << "the paper did not show";

    std::optional<OktPoint> dialog = open_dialog();
    ASSERT_TRUE(dialog) << "the Adjust Colors dialog did not show";
    // The pane shows the middle of the canvas, paper throughout, before any change.
    const ScreenRect pane = item_area(*dialog, kPane);
    EXPECT_TRUE(wait_until([&] { return all_of(shot(pane), kPaper); }, 10))
        << "the pane does not show the paper";
    drag_saturation_to_bottom(*dialog);
    EXPECT_TRUE(wait_until([&] { return all_of(shot(pane), kGrey); }, 10)) << "the pane did not turn grey";
    EXPECT_TRUE(all_of(part(still(), canvas), kPaper)) << "the canvas changed before OK";

    key(frame_, XK_Return);
    ASSERT_TRUE(wait_until([&] { return !framed_window(kDialogWidth, kDialogHeight); }, 5));
    EXPECT_TRUE(wait_until([&] { return all_of(part(settled(), canvas), kGrey); }, 10))
        << "OK did not turn the canvas grey";
    command_key(frame_, XK_z);
    EXPECT_TRUE(canvas_shows(canvas, paper)) << "undo did not bring the paper back";

    // The dialog opens with the settings OK stored; Reset and Cancel leave
    // the canvas as it is.
    dialog = open_dialog();
    ASSERT_TRUE(dialog) << "the dialog did not show again";
    EXPECT_TRUE(wait_until([&] { return all_of(shot(item_area(*dialog, kPane)), kGrey); }, 10))
        << "the dialog did not keep the saturation OK stored";
    key(frame_, XK_Escape);
    ASSERT_TRUE(wait_until([&] { return !framed_window(kDialogWidth, kDialogHeight); }, 5));
    EXPECT_TRUE(canvas_shows(canvas, paper)) << "Cancel changed the canvas";
}

TEST_F(AdjustColorsApp, TheRecordedScriptPlaysBackToTheSamePixels)
{
    ASSERT_TRUE(open_document(300, 200, kPaper)) << read_text(log_);
    const ScreenRect canvas = expect_view(ViewPrediction{300, 200, 1.0}, "opened");
    const Shot paper = part(settled(), canvas);

    ASSERT_TRUE(scripts_item(kRecordScript)) << "Record";
    std::optional<OktPoint> dialog = open_dialog();
    ASSERT_TRUE(dialog) << "the Adjust Colors dialog did not show";
    drag_saturation_to_bottom(*dialog);
    EXPECT_TRUE(wait_until([&] { return all_of(shot(item_area(*dialog, kPane)), kGrey); }, 10));
    key(frame_, XK_Return);
    ASSERT_TRUE(wait_until([&] { return !framed_window(kDialogWidth, kDialogHeight); }, 5));
    ASSERT_TRUE(wait_until([&] { return all_of(part(settled(), canvas), kGrey); }, 10));
    const Shot adjusted = part(settled(), canvas);

    // Stop Recording asks for the name, the default selected.
    ASSERT_TRUE(stop_recording_as("adj")) << "Stop Recording";
    command_key(frame_, XK_z);
    ASSERT_TRUE(canvas_shows(canvas, paper)) << "undo did not bring the paper back";

    ASSERT_TRUE(scripts_item(kPlaybackScript)) << "Playback Script";
    std::optional<OktPoint> play;
    ASSERT_TRUE(wait_until([&] { return (play = framed_window(kPlayWidth, kPlayHeight)).has_value(); }, 10))
        << "the Play Script dialog did not show";
    // The automatic recording is the first row, ours the second.
    wait_idle(frame_);
    press_at(play->h + kPlayListLeft + 20, play->v + kPlayListTop + kPlayRow + kPlayRow / 2);
    wait_idle(frame_);
    const ScreenRect button = item_area(*play, kPlayButton);
    press_at((button.left + button.right) / 2, (button.top + button.bottom) / 2);
    ASSERT_TRUE(wait_until([&] { return !framed_window(kPlayWidth, kPlayHeight); }, 5));
    EXPECT_TRUE(canvas_shows(canvas, adjusted)) << "the script did not play back to the same pixels";
}

} // namespace
} // namespace program_test
