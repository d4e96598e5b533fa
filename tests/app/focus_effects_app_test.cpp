// Effects > Blur and Sharpen > Motion Blur… as a person uses it, over a black
// square on white: the dialog as it opens against its golden picture; the
// angle slider moved changes the pane, and Cancel leaves the picture and the
// settings as they were; OK at the starting settings (radius 10, angle 0,
// thinness 0.1) smears the square's left and right edges over ten pixels
// each way and leaves its middle, its top and bottom edges and the paper
// far from it as they were; Undo gives every pixel back, and the recording
// plays back to the same pixels.
#include <optional>
#include <vector>

#include "tests/app/fill_flip_fixture.h"
#include "tests/app/palette_fixture.h"
#include "tests/support/native_document_bytes.h"

namespace program_test {
namespace focus_effects_app {
namespace {

constexpr int kPictureWidth = 300, kPictureHeight = 200;
// The square, clear of the picture's middle row and column (along which the
// window's paper is looked for).
constexpr int kLeft = 30, kTop = 110, kRight = 130, kBottom = 190;
constexpr uint32_t kWhite = 0xFCFCFC; // a white the window chrome does not use

uint32_t picture(int x, int y)
{
    return x >= kLeft && x < kRight && y >= kTop && y < kBottom ? 0x000000 : kWhite;
}

class FocusEffectsApp : public FillFlipProgram {
  protected:
    // Effects: 8 Blur and Sharpen; Blur and Sharpen: 4 Motion Blur.
    static constexpr int kBlurAndSharpen = 8, kMotionBlur = 4;
    // Dialog 103 as resources/intl/focus_effects.rtext lays it out.
    static constexpr int kDialogWidth = 400, kDialogHeight = 352;
    static constexpr ScreenRect kPane{100, 16, 300, 216};
    static constexpr int kAngleRow = 264, kCancelH = 248, kCancelV = 322;

    bool open_square()
    {
        return open_picture_file("square.rif", raw_native_document(kPictureHeight, kPictureWidth, picture),
                                 kWhite, kPictureWidth, kPictureHeight, &canvas_);
    }
    std::optional<OktPoint> open_motion_blur()
    {
        return open_effect_dialog(kBlurAndSharpen, kMotionBlur, kDialogWidth, kDialogHeight);
    }
    bool closed() { return dialog_closed(kDialogWidth, kDialogHeight); }
    Shot pane(OktPoint origin)
    {
        return still(ScreenRect{origin.h + kPane.left, origin.v + kPane.top, origin.h + kPane.right,
                                origin.v + kPane.bottom});
    }
    // The picture pixel (x, y) as the canvas shows it at 1:1.
    static uint32_t shown(const Shot& s, const ScreenRect& canvas, int x, int y)
    {
        return s.at(canvas.left + x, canvas.top + y) & 0xFFFFFF;
    }

    ScreenRect canvas_;
};

TEST_F(FocusEffectsApp, MotionBlurDialogOpensAsItsGoldenPicture)
{
    ASSERT_TRUE(open_square()) << read_text(log_);
    const std::optional<OktPoint> dialog = open_motion_blur();
    ASSERT_TRUE(dialog) << "the Motion Blur dialog did not show";
    expect_dialog_golden(*dialog, kDialogWidth, kDialogHeight, "motion_blur_dialog.ppm");
    key(frame_, XK_Escape);
    ASSERT_TRUE(closed());
}

TEST_F(FocusEffectsApp, TheAngleChangesThePaneCancelKeepsThePictureAndOkSmearsSideways)
{
    ASSERT_TRUE(open_square()) << read_text(log_);
    Shot square;
    ASSERT_TRUE(settle_canvas(canvas_, &square)) << "the canvas did not settle";

    std::optional<OktPoint> dialog = open_motion_blur();
    ASSERT_TRUE(dialog) << "the Motion Blur dialog did not show";
    const Shot at_zero = pane(*dialog);
    // A press on the angle slider's track, right of its thumb at 0.
    click(frame_, dialog->h + 340, dialog->v + kAngleRow);
    EXPECT_TRUE(wait_until([&] { return pane(*dialog) != at_zero; }, 10))
        << "the pane did not follow the angle";
    click(frame_, dialog->h + kCancelH, dialog->v + kCancelV);
    ASSERT_TRUE(closed()) << "Cancel did not close the dialog";
    EXPECT_TRUE(canvas_shows(canvas_, square)) << "Cancel changed the picture";

    ASSERT_TRUE(scripts_item(kRecordScript)) << "Record Script";
    dialog = open_motion_blur();
    ASSERT_TRUE(dialog) << "the Motion Blur dialog did not show again";
    EXPECT_TRUE(pane(*dialog) == at_zero) << "Cancel did not give the angle back";
    key(frame_, XK_Return);
    ASSERT_TRUE(closed());
    ASSERT_TRUE(wait_until([&] { return part(settled(), canvas_) != square; }, 20))
        << "Motion Blur changed nothing";
    Shot blurred;
    ASSERT_TRUE(settle_canvas(canvas_, &blurred));
    ASSERT_TRUE(stop_recording_as("motion")) << "Stop Recording";

    // The aperture at radius 10, thinness 0.1: offsets -10 .. 10 on the row,
    // the pixel above and below. Rows through the square: paper up to 10
    // pixels before its edge, black from 10 pixels inside it.
    for (int y : {kTop + 2, (kTop + kBottom) / 2, kBottom - 3}) {
        for (int x : {0, kLeft - 11, kRight + 10, kPictureWidth - 1})
            EXPECT_EQ(shown(blurred, canvas_, x, y), kWhite) << x << "," << y;
        for (int x : {kLeft + 10, (kLeft + kRight) / 2, kRight - 11})
            EXPECT_EQ(shown(blurred, canvas_, x, y), 0x000000u) << x << "," << y;
        for (int x : {kLeft - 5, kLeft, kLeft + 5, kRight - 5, kRight + 5}) {
            const int v = level(shown(blurred, canvas_, x, y));
            EXPECT_GT(v, 0) << x << "," << y;
            EXPECT_LT(v, 255) << x << "," << y;
        }
    }
    // The top and bottom edges move by no more than the pixel above and below.
    for (int x : {kLeft + 20, (kLeft + kRight) / 2}) {
        EXPECT_EQ(shown(blurred, canvas_, x, kTop - 2), kWhite) << x;
        EXPECT_EQ(shown(blurred, canvas_, x, kTop + 1), 0x000000u) << x;
        EXPECT_EQ(shown(blurred, canvas_, x, kBottom + 1), kWhite) << x;
    }

    command_key(frame_, XK_z);
    ASSERT_TRUE(canvas_shows(canvas_, square)) << "Undo did not give every pixel back";
    ASSERT_TRUE(scripts_item(kPlaybackScript)) << "Playback Script";
    play_last_listed_script();
    EXPECT_TRUE(canvas_shows(canvas_, blurred)) << "the script did not play back to the same pixels";
}

} // namespace
} // namespace focus_effects_app
} // namespace program_test
