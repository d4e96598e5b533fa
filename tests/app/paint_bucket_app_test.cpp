// The paint bucket as a person uses it, on bucket_ring.rif (golden folder):
// the program's own save of a 300 x 200 white canvas with a black ring 8
// pixels wide from (60, 40) to (240, 160), whose inner side fades to white
// over 6 pixels (grey 255 k / 7 at the k-th pixel in); the view of it was
// looked at before it was kept. The bucket is picked in the Tools palette
// and used with its first settings (tolerance 32, no feather, anti-alias)
// and the primary colour black:
// - a click inside the ring turns the inside black on the screen and
//   leaves the ring's outside white, as one step that Undo and Redo take
//   back and forth; recorded as a script, the click is kept as tokens 266,
//   88 and 117 and plays back to the same pixels; the soft edge, where
//   the fill meets the fade, matches a golden picture looked at by hand;
// - a press and a drag of 15 window pixels fill the whole inside; a drag
//   of 16 fills only the 32 x 32 square mirrored about the press;
// - the current colour taken as the lock-out colour in the options
//   (a double click on the bucket) makes a click on the black ring do
//   nothing, while a click on white still fills.
#include <algorithm>
#include <filesystem>
#include <sstream>

#include "tests/app/fill_flip_fixture.h"
#include "tests/app/palette_fixture.h"

namespace program_test {
namespace {

constexpr int kBucketWidth = 300, kBucketHeight = 200;
constexpr uint32_t kBucketPaper = 0xFFFFFF, kBlack = 0x000000;
constexpr int kBucketTool = 20;
// The white inside of the ring, the fade excluded, in picture pixels.
constexpr OktRect kInside{54, 74, 146, 226};
// Dialog 121 (400 x 156): the button that takes the current colour.
constexpr int kOptionsWidth = 400, kOptionsHeight = 156;
constexpr OktRect kTakeColor{62, 80, 82, 260};

class PaintBucketApp : public FillFlipProgram {
  protected:
    // The program started with the ring document, the palettes shown, the
    // bucket picked; the canvas on the screen.
    bool open_ring()
    {
        paper_ = kBucketPaper;
        const std::string pictures = home_.path() + "/pictures";
        fs::create_directory(pictures);
        fs::copy_file(std::string(LUMARTI_GOLDEN_DIR) + "/bucket_ring.rif", pictures + "/ring.rif");
        log_ = home_.path() + "/program.log";
        pid_ = start({"ring.rif"}, pictures, log_);
        frame_ = wait_for_ready_frame(30);
        if (frame_ == 0 || !hide_palettes(frame_) || !wait_until([&] { return find_ring(); }, 10))
            return false;
        opened_ = part(settled(), canvas_);
        if (!choose_menu_item(frame_, kWindowMenuTitle, kHidePalettesItem, {}))
            return false;
        const palette_app::Box bucket = palette_app::tool_icon(kBucketTool - 1);
        if (!wait_until([&] { return settled().at(canvas_.left, canvas_.top) == kBucketPaper; }, 10))
            return false;
        click(frame_, bucket.centre_h(), bucket.centre_v());
        wait_idle(frame_);
        return true;
    }
    // The canvas from the ring's top edge: the first row of the screen with
    // 180 black pixels in a run is picture row 40, from column 60.
    bool find_ring()
    {
        const Shot frame = shot(whole_frame());
        for (int y = kMenuBarHeight; y < frame.area.bottom; ++y)
            for (int x = 0, run = 0; x < frame.area.right; ++x) {
                run = (frame.at(x, y) & 0xFFFFFF) == kBlack ? run + 1 : 0;
                if (run == 180 && (x + 1 >= frame.area.right || (frame.at(x + 1, y) & 0xFFFFFF) != kBlack)) {
                    const int left = x - 179 - 60, top = y - 40;
                    canvas_ = ScreenRect{left, top, left + kBucketWidth, top + kBucketHeight};
                    // The window opens at the picture's size: its content is the canvas.
                    content_ = canvas_;
                    return frame.area.contains(canvas_.left, canvas_.top) &&
                           frame.area.contains(canvas_.right - 1, canvas_.bottom - 1);
                }
            }
        return false;
    }
    int x_of(int picture_x) const { return canvas_.left + picture_x; }
    int y_of(int picture_y) const { return canvas_.top + picture_y; }

    // The screen with the inside of the ring (or `square` of it) filled with
    // `colour`, the rest as opened.
    Shot predicted(uint32_t colour, OktRect square = kInside) const
    {
        Shot out = opened_;
        for (int y = square.top; y < square.bottom; ++y)
            for (int x = square.left; x < square.right; ++x)
                out.pixels[size_t(y) * size_t(kBucketWidth) + size_t(x)] = colour;
        return out;
    }
    // Whether the canvas shows `want` everywhere but the fade (which the
    // soft fill mixes and the golden picture checks).
    bool shows_outside_fade(const Shot& want)
    {
        return wait_until(
            [&] {
                const Shot now = part(settled(), canvas_);
                for (int y = 0; y < kBucketHeight; ++y)
                    for (int x = 0; x < kBucketWidth; ++x) {
                        const bool fade = y >= 48 && y < 152 && x >= 68 && x < 232 &&
                                          !(y >= kInside.top && y < kInside.bottom && x >= kInside.left &&
                                            x < kInside.right);
                        const size_t i = size_t(y) * size_t(kBucketWidth) + size_t(x);
                        if (!fade && (now.pixels[i] & 0xFFFFFF) != (want.pixels[i] & 0xFFFFFF)) {
                            std::ostringstream at;
                            at << std::hex << "(" << std::dec << x << ", " << y << ") shows " << std::hex
                               << (now.pixels[i] & 0xFFFFFF) << ", not " << (want.pixels[i] & 0xFFFFFF);
                            mismatch_ = at.str();
                            return false;
                        }
                    }
                return true;
            },
            10);
    }
    // A press at the picture point, a slow drag of `by` window pixels down
    // and right, a release there.
    void drag_by(int x, int y, int by)
    {
        move_to(frame_, x_of(x), y_of(y));
        wait_idle(frame_);
        button(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        for (int step = 1; step <= by; ++step) {
            move_to(frame_, x_of(x) + step, y_of(y) + step);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        button(false);
    }
    ScreenRect canvas_{};
    Shot opened_;
    std::string mismatch_; // the first pixel shows_outside_fade found wrong
};

TEST_F(PaintBucketApp, AClickFillsInsideTheRingAsOneStepAndPlaysBackFromItsScript)
{
    ASSERT_TRUE(open_ring()) << read_text(log_);
    ASSERT_TRUE(scripts_item(kRecordScript)) << "Record Script";
    click(frame_, x_of(150), y_of(100));
    const Shot filled_want = predicted(kBlack);
    ASSERT_TRUE(shows_outside_fade(filled_want))
        << "the inside is not black, or more was filled: " << mismatch_;
    Shot filled;
    ASSERT_TRUE(settle_canvas(canvas_, &filled));
    // Where the fill meets the fade: the top-left corner of the inside.
    const ScreenRect corner{x_of(60), y_of(40), x_of(100), y_of(72)};
    palette_app::expect_golden(pixels(frame_, corner.left, corner.top, corner.width(), corner.height()),
                               palette_app::Box{corner.left, corner.top, corner.width(), corner.height()},
                               "bucket_soft_fill.ppm");

    ASSERT_TRUE(stop_recording_as("bucket")) << "Stop Recording";
    // paint_bucket_options_5 (what 0, with 0, tolerance 32, feather 0,
    // anti-alias 1), paint_bucket_limit_rect (the whole canvas) and
    // paint_bucket_click_3 (150, 100), one after the other.
    const std::vector<uint8_t> tokens = {0x01, 0x0A, 0, 0, 0, 0, 0, 18, 0, 0,   0, 0,  0, 32,  0,    0,
                                         0,    1,                                                          //
                                         0x00, 0x58, 0, 0, 0, 0, 0, 16, 0, 0,   0, 0,  0, 200, 0x01, 0x2C, //
                                         0x00, 0x75, 0, 0, 0, 0, 0, 12, 0, 150, 0, 100};
    EXPECT_TRUE(some_file_holds(tokens)) << "the click was not recorded as 266, 88 and 117";
    ASSERT_TRUE(edit_item(kUndo));
    EXPECT_TRUE(canvas_shows(canvas_, opened_)) << "Undo did not take the fill back";
    command_key(frame_, XK_y);
    EXPECT_TRUE(canvas_shows(canvas_, filled)) << "Redo did not fill again";
    ASSERT_TRUE(edit_item(kUndo));
    ASSERT_TRUE(canvas_shows(canvas_, opened_));
    // No other step: Undo is dimmed (its item does not light) and the canvas stays as opened.
    EXPECT_FALSE(edit_item(kUndo)) << "the fill left more than one step";
    EXPECT_TRUE(canvas_shows(canvas_, opened_));

    // Played back, the script fills the same pixels.
    ASSERT_TRUE(scripts_item(kPlaybackScript)) << "Playback Script";
    // Our recording is the last of the list's rows.
    ASSERT_NO_FATAL_FAILURE(play_last_listed_script());
    EXPECT_TRUE(canvas_shows(canvas_, filled)) << "the played script did not fill the same pixels";
}

TEST_F(PaintBucketApp, ADragOfSixteenPixelsLimitsTheFillToTheMirroredSquare)
{
    ASSERT_TRUE(open_ring()) << read_text(log_);
    drag_by(150, 100, 15);
    EXPECT_TRUE(shows_outside_fade(predicted(kBlack)))
        << "a drag of 15 pixels did not fill the whole inside: " << mismatch_;
    ASSERT_TRUE(edit_item(kUndo));
    ASSERT_TRUE(canvas_shows(canvas_, opened_)) << "Undo did not take the fill back";

    drag_by(150, 100, 16);
    EXPECT_TRUE(canvas_shows(canvas_, predicted(kBlack, OktRect{84, 134, 116, 166})))
        << "a drag of 16 pixels did not fill just the square mirrored about the press";
    ASSERT_TRUE(edit_item(kUndo));
    EXPECT_TRUE(canvas_shows(canvas_, opened_)) << "Undo did not take the limited fill back";
}

TEST_F(PaintBucketApp, TheLockOutColourMakesAClickOnItDoNothing)
{
    ASSERT_TRUE(open_ring()) << read_text(log_);
    const palette_app::Box bucket = palette_app::tool_icon(kBucketTool - 1);
    click(frame_, bucket.centre_h(), bucket.centre_v(), 2);
    std::optional<OktPoint> options;
    ASSERT_TRUE(
        wait_until([&] { return (options = framed_window(kOptionsWidth, kOptionsHeight)).has_value(); }, 10))
        << "the paint bucket options did not show";
    settled();
    const ScreenRect take = item_area(*options, kTakeColor);
    press_at((take.left + take.right) / 2, (take.top + take.bottom) / 2);
    wait_idle(frame_);
    key(frame_, XK_Return);
    ASSERT_TRUE(wait_until([&] { return !framed_window(kOptionsWidth, kOptionsHeight); }, 5));

    // The ring is the current colour, black: a click on it does nothing. A
    // fill of black over black would not show, so the proof is that it
    // left no step: Undo stays dimmed.
    click(frame_, x_of(64), y_of(100));
    wait_idle(frame_);
    EXPECT_TRUE(canvas_shows(canvas_, opened_)) << "a click on the lock-out colour changed the canvas";
    EXPECT_FALSE(edit_item(kUndo)) << "a click on the lock-out colour left a step";
    // White is not locked out; its fill is one step.
    click(frame_, x_of(150), y_of(100));
    EXPECT_TRUE(shows_outside_fade(predicted(kBlack))) << "a click on white did not fill: " << mismatch_;
    ASSERT_TRUE(edit_item(kUndo));
    EXPECT_TRUE(canvas_shows(canvas_, opened_));
}

} // namespace
} // namespace program_test
