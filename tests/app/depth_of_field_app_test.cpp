// Effects > Blur and Sharpen > Depth of Field… and Sharpen… as a person uses
// them, over a picture with a band whose left part is black and right part
// white. Depth
// of Field with its first settings (radius 1 to 10 by the picture's own
// luminance) leaves every white pixel as it is (radius 1 reaches no
// neighbour), greys the black ones next to the white and leaves black
// every one ten or more pixels from it; Undo gives every pixel back; a
// recording of it played after the Undo gives the same pixels. The Depth of
// Field and Sharpen dialogs as they open, against their golden pictures.
#include <optional>
#include <string>
#include <vector>

#include "tests/app/fill_flip_fixture.h"
#include "tests/app/palette_fixture.h"
#include "tests/support/native_document_bytes.h"

namespace program_test {
namespace depth_of_field_app {
namespace {

constexpr int kPictureWidth = 300, kPictureHeight = 200;
// A band of black then white on the paper grey (by which the canvas is
// found on the screen): rows kTop .. kBottom - 1, black from kLeft, white
// from kBoundary to kRight - 1.
constexpr int kTop = 20, kBottom = 100, kLeft = 20, kBoundary = 140, kRight = 280;
constexpr uint32_t kPaper = 0x7A7A7A; // a grey the chrome does not use
constexpr int kPaperReach = 12;       // how far into the band the paper's grey may spread

uint32_t picture(int x, int y)
{
    if (y < kTop || y >= kBottom || x < kLeft || x >= kRight)
        return kPaper;
    return x < kBoundary ? 0x000000u : 0xFFFFFFu;
}

class DepthOfFieldApp : public FillFlipProgram {
  protected:
    static constexpr int kBlurAndSharpen = 8, kDepthOfField = 2, kSharpen = 5;
    // Dialogs 400 and 535 as resources/intl lays them out.
    static constexpr int kDepthWidth = 600, kDepthHeight = 300;
    static constexpr int kSharpenWidth = 600, kSharpenHeight = 270;

    bool open_halves()
    {
        return open_picture_file("halves.rif", raw_native_document(kPictureHeight, kPictureWidth, picture),
                                 kPaper, kPictureWidth, kPictureHeight, &canvas_);
    }
    std::optional<OktPoint> open_effect(int item, int width, int height)
    {
        return open_effect_dialog(kBlurAndSharpen, item, width, height);
    }
    // Depth of Field chosen (its dialog against its golden picture) and
    // confirmed with its settings as they are.
    bool depth_of_field()
    {
        const std::optional<OktPoint> dialog = open_effect(kDepthOfField, kDepthWidth, kDepthHeight);
        if (!dialog)
            return false;
        expect_dialog_golden(*dialog, kDepthWidth, kDepthHeight, "depth_of_field_dialog.ppm");
        key(frame_, XK_Return);
        return dialog_closed(kDepthWidth, kDepthHeight);
    }
    // What the blur must leave, row by row away from the paper,
    // independently of how it blurs: white stays white, black ten or more
    // columns from the white half stays black, the black column next to it
    // turns a middle grey, and the greys never fall toward the white half.
    bool shows_depth_of_field(const Shot& s)
    {
        for (int y = canvas_.top + kTop + kPaperReach; y < canvas_.top + kBottom - kPaperReach; ++y) {
            int last = -1;
            for (int x = kLeft + kPaperReach; x < kRight; ++x) {
                const uint32_t p = s.at(canvas_.left + x, y) & 0xFFFFFFu;
                const int grey = int(p & 0xFF);
                const bool ok = x >= kBoundary        ? p == 0xFFFFFFu
                                : x <= kBoundary - 10 ? p == 0
                                : x == kBoundary - 1  ? grey >= 64 && grey <= 192
                                                      : grey >= last;
                if (!ok || (p >> 16) != (p & 0xFF) || ((p >> 8) & 0xFF) != (p & 0xFF)) {
                    problem_ = "pixel " + std::to_string(x) + "," + std::to_string(y - canvas_.top) +
                               " shows " + std::to_string(p);
                    return false;
                }
                last = grey;
            }
        }
        return true;
    }
    ScreenRect canvas_;
    std::string problem_;
};

TEST_F(DepthOfFieldApp, ByLuminanceGreysOnlyTheBlackNearTheWhiteAndUndoGivesEveryPixelBack)
{
    ASSERT_TRUE(open_halves()) << read_text(log_);
    Shot halves;
    ASSERT_TRUE(settle_canvas(canvas_, &halves)) << "the canvas did not settle";
    ASSERT_TRUE(scripts_item(kRecordScript)) << "Record Script";
    ASSERT_TRUE(depth_of_field()) << "the Depth of Field dialog did not show or close";
    ASSERT_TRUE(wait_until([&] { return part(settled(), canvas_) != halves; }, 20))
        << "Depth of Field changed nothing";
    Shot blurred;
    ASSERT_TRUE(settle_canvas(canvas_, &blurred));
    EXPECT_TRUE(shows_depth_of_field(blurred)) << problem_;
    EXPECT_TRUE(redraw_keeps(canvas_)) << "a fresh redraw differs from the view after OK";
    ASSERT_TRUE(stop_recording_as("depth")) << "Stop Recording";

    command_key(frame_, XK_z);
    ASSERT_TRUE(canvas_shows(canvas_, halves)) << "Undo did not give every pixel back";

    ASSERT_TRUE(scripts_item(kPlaybackScript)) << "Playback Script";
    play_last_listed_script();
    EXPECT_TRUE(canvas_shows(canvas_, blurred)) << "the script did not play back to the same pixels";
}

TEST_F(DepthOfFieldApp, TheSharpenDialogOpensAsItsGoldenPicture)
{
    ASSERT_TRUE(open_halves()) << read_text(log_);
    const std::optional<OktPoint> dialog = open_effect(kSharpen, kSharpenWidth, kSharpenHeight);
    ASSERT_TRUE(dialog) << "the Sharpen dialog did not show";
    expect_dialog_golden(*dialog, kSharpenWidth, kSharpenHeight, "image_processor_sharpen_dialog.ppm");
    key(frame_, XK_Escape);
    EXPECT_TRUE(dialog_closed(kSharpenWidth, kSharpenHeight));
}

} // namespace
} // namespace depth_of_field_app
} // namespace program_test
