// Effects > Tone and Color > Posterize… and Edit > Fade… as a person uses
// them: over a grey canvas with a dark stroke, Posterize with 4 typed into
// its dialog and Return leaves four levels a channel, each level of the
// picture on its own level (0, 85, 170 or 255); Undo gives the stroke back
// exactly and Redo the levels again. Fade with its slider at 50 % then
// shows every channel half way between the two, and one Undo takes back
// the faded posterize whole.
#include <string>

#include "tests/app/fill_flip_fixture.h"

namespace program_test {
namespace {

class PosterizeFadeApp : public FillFlipProgram {
  protected:
    static constexpr int kToneAndColor = 5, kPosterize = 7, kFade = 3;
    static constexpr int kPosterizeWidth = 420, kPosterizeHeight = 260;
    static constexpr int kFadeWidth = 380, kFadeHeight = 300;
    static constexpr uint32_t kPaper = 0x7A7A7A; // a grey the chrome does not use

    static int four_levels(int v) { return (v * 4 / 256) * 255 / 3; }
    // Each channel of `got` is `map` of the same channel of `was`; problem_
    // names the first that is not.
    template <class Map> bool shows_mapped(const Shot& got, const Shot& was, Map map)
    {
        for (size_t i = 0; i < got.pixels.size(); ++i)
            for (int shift : {0, 8, 16}) {
                const int before = int((was.pixels[i] >> shift) & 0xFF);
                const int now = int((got.pixels[i] >> shift) & 0xFF);
                if (!map(before, now, shift)) {
                    problem_ = "pixel " + std::to_string(i) + ": level " + std::to_string(before) +
                               " shows as " + std::to_string(now);
                    return false;
                }
            }
        return true;
    }
    std::string problem_;
};

TEST_F(PosterizeFadeApp, PosterizeLeavesFourLevelsUndoRedoAndFadeHalfWay)
{
    ASSERT_TRUE(open_document(300, 200, kPaper)) << read_text(log_);
    const ScreenRect canvas = expect_view(ViewPrediction{300, 200, 1.0}, "opened");
    Shot paper;
    EXPECT_TRUE(settle_canvas(canvas, &paper)) << "the canvas did not settle";
    drag(canvas.left + 20, canvas.top + 40, canvas.left + 280, canvas.top + 160, 16);
    ASSERT_TRUE(wait_until([&] { return part(settled(), canvas) != paper; }, 10))
        << "the stroke did not show";
    Shot painted;
    EXPECT_TRUE(settle_canvas(canvas, &painted)) << "the canvas did not settle";

    ASSERT_TRUE(submenu_item(kEffectsTitle, kEffectsSeparators, kToneAndColor, kPosterize));
    ASSERT_TRUE(wait_until([&] { return framed_window(kPosterizeWidth, kPosterizeHeight).has_value(); }, 10))
        << "the Posterize dialog did not show";
    type_text(frame_, "4");
    key(frame_, XK_Return);
    ASSERT_TRUE(wait_until([&] { return !framed_window(kPosterizeWidth, kPosterizeHeight); }, 5));
    const auto posterized = [](int before, int now, int) { return now == four_levels(before); };
    EXPECT_TRUE(wait_until([&] { return shows_mapped(part(still(), canvas), painted, posterized); }, 10))
        << "the canvas is not the four levels of the picture: " << problem_;
    Shot levels;
    EXPECT_TRUE(settle_canvas(canvas, &levels));
    EXPECT_TRUE(redraw_keeps(canvas)) << "a fresh redraw differs from the view after OK";

    command_key(frame_, XK_z);
    EXPECT_TRUE(canvas_shows(canvas, painted)) << "Undo did not give the stroke back";
    command_key(frame_, XK_y);
    ASSERT_TRUE(canvas_shows(canvas, levels)) << "Redo did not bring the levels back";

    ASSERT_TRUE(edit_item(kFade));
    ASSERT_TRUE(wait_until([&] { return framed_window(kFadeWidth, kFadeHeight).has_value(); }, 10))
        << "the Fade dialog did not show";
    key(frame_, XK_Return);
    ASSERT_TRUE(wait_until([&] { return !framed_window(kFadeWidth, kFadeHeight); }, 5));
    // The pointer, left where the menu item was, off the canvas.
    move_to(frame_, canvas.right + 40, canvas.bottom + 40);
    // Half way, within the dithered rounding's one level.
    const auto half = [&](int before, int now, int) {
        const int twice = before + four_levels(before);
        return std::abs(2 * now - twice) <= 2;
    };
    EXPECT_TRUE(wait_until([&] { return shows_mapped(part(still(), canvas), painted, half); }, 10))
        << "the canvas is not half way back: " << problem_;
    command_key(frame_, XK_z);
    EXPECT_TRUE(canvas_shows(canvas, painted)) << "Undo after Fade did not take back the faded posterize";
}

} // namespace
} // namespace program_test
