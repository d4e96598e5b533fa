// A recording of the art materials replayed, as a person makes and plays
// one: Record Script on a new 300 x 200 white picture, Effects > Fill with
// the gradient, the shipped portfolio's Landscape dragged from the Image
// Portfolio card onto the canvas, Stop Recording and a name. The recording
// starts from the libraries the program opened at start (the shipped ones
// beside it): the saved script holds the current paper under its library's
// recorded name (the first of its alias pair in list 3), the portfolio
// library's choice under its recorded name (string 26 of list 3), the
// current gradation's under the recorded name of the program's own library
// (string 7), and the placed item's name. (No pattern is current until one
// is chosen, so none is recorded.) Undo takes the item and the fill
// away; Playback Script of the recording shows the canvas exactly as it
// stood before Undo.
#include "tests/app/fill_flip_fixture.h"

#include <string>
#include <vector>

namespace program_test {
namespace {

class LibraryReplayApp : public FillFlipProgram {
  protected:
    static constexpr int kWidth = 300, kHeight = 200;
    // Window (title 9) > Image Portfolio (item 21, a separator at 6).
    static constexpr size_t kWindowTitle = 9;
    static constexpr int kImagePortfolioItem = 21;
    // Dialog 222 (420 x 232) and its gradient source button.
    static constexpr int kFillDialogWidth = 420, kFillDialogHeight = 232;
    static constexpr OktRect kGradientSource{40, 200, 60, 404};

    // A token as the script file keeps it: the 8-byte header (id, aux 0,
    // total length) and its payload of counted names, each padded to an
    // even length.
    static std::vector<uint8_t> token(uint16_t id, const std::vector<std::string>& names)
    {
        std::vector<uint8_t> payload;
        for (const std::string& name : names) {
            payload.push_back(uint8_t(name.size()));
            payload.insert(payload.end(), name.begin(), name.end());
            if (payload.size() % 2 != 0)
                payload.push_back(0);
        }
        const uint32_t length = uint32_t(8 + payload.size());
        std::vector<uint8_t> out = {
            uint8_t(id >> 8),     uint8_t(id),    0, 0, uint8_t(length >> 24), uint8_t(length >> 16),
            uint8_t(length >> 8), uint8_t(length)};
        out.insert(out.end(), payload.begin(), payload.end());
        return out;
    }
    // The middle of the Landscape's cell in the Image Portfolio card: of its
    // lake (red 50, green 100 to 125, blue 160 in the picture), the only
    // such colour on the screen.
    std::optional<OktPoint> landscape_cell()
    {
        const Shot s = shot(whole_frame());
        const auto near = [](int a, int b) { return a >= b - 8 && a <= b + 8; };
        ScreenRect lake{s.area.right, s.area.bottom, s.area.left, s.area.top};
        for (int y = s.area.top; y < s.area.bottom; ++y)
            for (int x = s.area.left; x < s.area.right; ++x) {
                const uint32_t p = uint32_t(s.at(x, y));
                const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
                if (near(r, 50) && near(b, 160) && g >= 95 && g <= 130) {
                    lake = ScreenRect{std::min(lake.left, x), std::min(lake.top, y),
                                      std::max(lake.right, x + 1), std::max(lake.bottom, y + 1)};
                }
            }
        if (lake.right <= lake.left || lake.right - lake.left > 40)
            return std::nullopt;
        return OktPoint{int16_t(lake.top - 2), int16_t((lake.left + lake.right) / 2)};
    }
    // Whether a file of the home holds a token `id` whose payload, past its
    // first `skip` bytes, starts with the counted, padded `name` (whatever
    // else the payload holds and so its length).
    bool some_file_holds_token_naming(uint16_t id, size_t skip, const std::string& name)
    {
        const std::vector<uint8_t> named = token(id, {name});
        const std::string counted(named.begin() + 8, named.end());
        for (const auto& entry : fs::recursive_directory_iterator(home_.path())) {
            if (!entry.is_regular_file())
                continue;
            const std::string text = read_text(entry.path().string());
            for (size_t at = 0; at + 8 + skip + counted.size() <= text.size(); ++at)
                if (uint8_t(text[at]) == named[0] && uint8_t(text[at + 1]) == named[1] && text[at + 2] == 0 &&
                    text[at + 3] == 0 && text.compare(at + 8 + skip, counted.size(), counted) == 0)
                    return true;
        }
        return false;
    }
};

TEST_F(LibraryReplayApp, ARecordingStartsFromTheOpenLibrariesAndPlaysBackToTheSameCanvas)
{
    ASSERT_TRUE(open_document(kWidth, kHeight, 0xFFFFFF)) << read_text(log_);
    const ScreenRect canvas = expect_view(ViewPrediction{kWidth, kHeight, 1.0}, "opened");
    const Shot opened = part(settled(), canvas);

    ASSERT_TRUE(scripts_item(kRecordScript)) << "Record Script";
    ASSERT_TRUE(effects_item(kFill));
    std::optional<OktPoint> dialog;
    ASSERT_TRUE(wait_until(
        [&] { return (dialog = framed_window(kFillDialogWidth, kFillDialogHeight)).has_value(); }, 10))
        << "the Fill dialog did not show";
    settled();
    press_at(dialog->h + kGradientSource.left + 8,
             dialog->v + (kGradientSource.top + kGradientSource.bottom) / 2);
    wait_idle(frame_);
    key(frame_, XK_Return);
    ASSERT_TRUE(wait_until([&] { return !framed_window(kFillDialogWidth, kFillDialogHeight); }, 10));
    // The gradient lays more than one colour over the whole canvas.
    ASSERT_TRUE(wait_until(
        [&] {
            const Shot now = part(settled(), canvas);
            return now != opened && std::any_of(now.pixels.begin(), now.pixels.end(),
                                                [&](auto p) { return p != now.pixels.front(); });
        },
        10))
        << "the fill with the gradient did not show";
    Shot filled;
    ASSERT_TRUE(settle_canvas(canvas, &filled)) << "the filled canvas did not settle";

    // The Landscape dragged from its cell onto the canvas lies over the fill.
    ASSERT_TRUE(choose_menu_item(frame_, kWindowTitle, kImagePortfolioItem, {6})) << "Image Portfolio";
    std::optional<OktPoint> cell;
    ASSERT_TRUE(wait_until([&] { return (cell = landscape_cell()).has_value(); }, 10))
        << "the Image Portfolio card shows no Landscape";
    drag(cell->h, cell->v, canvas.left + 150, canvas.top + 100, 30);
    ASSERT_TRUE(wait_until([&] { return part(settled(), canvas) != filled; }, 10))
        << "the Landscape was not placed";
    Shot placed;
    ASSERT_TRUE(settle_canvas(canvas, &placed)) << "the placed item did not settle";

    ASSERT_TRUE(stop_recording_as("materials")) << "Stop Recording";
    // The state the recording starts from: the shipped libraries' choices.
    EXPECT_TRUE(some_file_holds_token_naming(8, 0, "Lumarti8 Papers"))
        << "the current paper was not recorded";
    EXPECT_TRUE(some_file_holds(token(102, {"Lumarti8 Portfolio"})))
        << "the portfolio library's choice was not recorded";
    EXPECT_TRUE(some_file_holds_token_naming(107, 0, "Lumarti8 Gradations"))
        << "the current gradation's choice was not recorded";

    EXPECT_TRUE(some_file_holds_token_naming(103, 4, "Landscape")) << "the placed item was not recorded";

    command_key(frame_, XK_z);
    ASSERT_TRUE(canvas_shows(canvas, filled)) << "Undo did not take the item away";
    command_key(frame_, XK_z);
    ASSERT_TRUE(canvas_shows(canvas, opened)) << "Undo did not take the fill away";

    ASSERT_TRUE(scripts_item(kPlaybackScript)) << "Playback Script";
    ASSERT_NO_FATAL_FAILURE(play_last_listed_script());
    EXPECT_TRUE(canvas_shows(canvas, placed)) << "the replayed recording did not show the canvas it made";
}

} // namespace
} // namespace program_test
