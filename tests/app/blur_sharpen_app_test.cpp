// Effects > Blur and Sharpen > Soften… and Sharpen…, Effects > Special >
// Highpass… as a person uses them, over a square on white, each recorded
// as it runs: Soften at radius 10 with either aperture greys the square's
// edges no farther than the blur reaches from them (the disc by
// floor(1.25 x radius) + 1, the step-doubling passes by the sum of their
// steps) and leaves the square's middle and the paper beyond as they were;
// Sharpen with only red checked changes red alone; Highpass turns the
// square's middle and the paper far from it to the middle grey 128. Undo
// gives every pixel back, and the recording plays back to the same pixels.
// Select > Feather… at 10 on the Magic Wand's selection of the square, then
// Effects > Fill in black: the square stays black and the black fades out
// into the paper no farther than the feather reaches.
#include <cmath>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>

#include "tests/app/fill_flip_fixture.h"
#include "tests/support/native_document_bytes.h"

namespace program_test {
namespace blur_sharpen_app {
namespace {

constexpr int kPictureWidth = 300, kPictureHeight = 200;
// The square, clear of the picture's middle row and column (along which the
// window's paper is looked for).
constexpr int kLeft = 30, kTop = 110, kRight = 130, kBottom = 190;
constexpr int kMiddleRow = (kTop + kBottom) / 2;
constexpr uint32_t kWhite = 0xFCFCFC; // a white the window chrome does not use

// How far a pixel lies from the square's edge, in the steps a box-shaped
// neighbourhood takes to reach across it: 1 for the pixels on either side
// of the edge.
int distance_from_edge(int x, int y)
{
    if (x >= kLeft && x < kRight && y >= kTop && y < kBottom)
        return std::min({x - kLeft, kRight - 1 - x, y - kTop, kBottom - 1 - y}) + 1;
    return std::max({kLeft - x, x - (kRight - 1), kTop - y, y - (kBottom - 1)});
}

// How far the disc of `radius` reaches from an edge, as the program widens
// the area it works on: floor(1.25 x radius) + 1.
int blur_reach_of(double radius)
{
    return radius == 0 ? 0 : int(std::floor(1.25 * radius)) + 1;
}
// How far the step-doubling passes of `radius` reach: steps 1, 2, 4, ... up
// to the largest power of two not above the radius, then one of double that
// (mixed in by a part), each reaching its step: 15 for radius 10.
int passes_reach(double radius)
{
    return (2 << int(std::floor(std::log2(std::max(radius, 1.0))))) - 1;
}

enum class Outcome { kSoftened, kRedSharpened, kHighPassed };

struct EffectCase {
    const char* name;
    int submenu, item; // the Effects submenu and its item
    int amount_steps;  // presses of the amount slider's right arrow, 0.1 each from 3.0
    bool circular;     // the second aperture chosen
    bool red_only;     // Green and Blue unchecked
    uint32_t square;
    Outcome outcome;
};

// Effects: 8 Blur and Sharpen (5 Sharpen, 6 Soften), 9 Special (8 Highpass).
constexpr EffectCase kCases[] = {
    {"SoftenGaussian", 8, 6, 70, false, false, 0x000000, Outcome::kSoftened},
    {"SoftenCircular", 8, 6, 70, true, false, 0x000000, Outcome::kSoftened},
    {"SharpenRedOnly", 8, 5, 0, false, true, 0x505050, Outcome::kRedSharpened},
    {"Highpass", 9, 8, 0, false, false, 0x000000, Outcome::kHighPassed},
};

// The square opened in the program, and what the canvas shows of it.
class SquareProgram : public FillFlipProgram {
  protected:
    bool open_square(uint32_t square)
    {
        const auto picture = [square](int x, int y) {
            return x >= kLeft && x < kRight && y >= kTop && y < kBottom ? square : kWhite;
        };
        return open_picture_file("square.rif", raw_native_document(kPictureHeight, kPictureWidth, picture),
                                 kWhite, kPictureWidth, kPictureHeight, &canvas_);
    }
    // The picture pixel (x, y) as the canvas shows it at 1:1.
    uint32_t shown(const Shot& s, int x, int y) const
    {
        return s.at(canvas_.left + x, canvas_.top + y) & 0xFFFFFF;
    }
    bool fail_at(int x, int y, uint32_t p)
    {
        char text[64];
        std::snprintf(text, sizeof text, "pixel %d,%d shows %06X", x, y, unsigned(p));
        problem_ = text;
        return false;
    }

    ScreenRect canvas_;
    std::string problem_;
};

class BlurSharpenApp : public SquareProgram, public testing::WithParamInterface<EffectCase> {
  protected:
    // Dialogs 534 to 536 as resources/intl/image_processor.rtext lays them
    // out: the amount slider's item, the second aperture, Green, Blue.
    static constexpr int kDialogWidth = 600, kDialogHeight = 270;
    static constexpr OktRect kAmount{24, 232, 44, 584};
    static constexpr OktRect kCircular{88, 232, 108, 400};
    static constexpr OktRect kGreen{192, 328, 212, 416}, kBlue{192, 424, 212, 512};

    // The amount slider's right arrow box pressed `steps` times, each press
    // held a moment as a hand clicks. The slider's frame has a dark top line,
    // the longest dark run about the item's top; the arrow box is the square
    // at its right end.
    bool step_amount(OktPoint dialog, int steps)
    {
        const ScreenRect item = item_area(dialog, kAmount);
        const Shot rows = shot(ScreenRect{item.left, item.top - 4, item.right, item.top + 8});
        int best_end = -1, best_row = -1, best_length = 0;
        for (int y = rows.area.top; y < rows.area.bottom; ++y)
            for (int x = item.left, run = 0; x < item.right; ++x) {
                run = level(rows.at(x, y)) < 100 ? run + 1 : 0;
                if (run > best_length)
                    best_length = run, best_end = x, best_row = y;
            }
        if (best_length < 100)
            return false;
        move_to(frame_, best_end - 7, best_row + 7);
        for (int i = 0; i < steps; ++i) {
            button(true);
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            button(false);
            wait_idle(frame_);
        }
        return true;
    }
    // The case's command chosen, its dialog set as the case says and confirmed.
    bool run_effect(const EffectCase& c)
    {
        const std::optional<OktPoint> dialog =
            open_effect_dialog(c.submenu, c.item, kDialogWidth, kDialogHeight);
        if (!dialog)
            return false;
        wait_idle(frame_);
        if (!step_amount(*dialog, c.amount_steps))
            return false;
        if (c.circular)
            press_item(*dialog, kCircular);
        if (c.red_only) {
            press_item(*dialog, kGreen);
            wait_idle(frame_);
            press_item(*dialog, kBlue);
        }
        wait_idle(frame_);
        key(frame_, XK_Return);
        return dialog_closed(kDialogWidth, kDialogHeight);
    }

    // Soften: every pixel farther than the reach from the edge as it was,
    // grey all over, and the ramp across the middle row's left edge reaching
    // past three quarters of the radius on both sides.
    bool shows_softened(const Shot& before, const Shot& after, int reach)
    {
        for (int y = 0; y < kPictureHeight; ++y)
            for (int x = 0; x < kPictureWidth; ++x) {
                const uint32_t p = shown(after, x, y);
                const bool grey = (p >> 16) == (p & 0xFF) && ((p >> 8) & 0xFF) == (p & 0xFF);
                if (!grey || (distance_from_edge(x, y) > reach && p != shown(before, x, y)))
                    return fail_at(x, y, p);
            }
        for (int x : {kLeft - 8, kLeft - 1, kLeft, kLeft + 7}) {
            const uint32_t p = shown(after, x, kMiddleRow);
            if (p == 0 || p == kWhite)
                return fail_at(x, kMiddleRow, p);
        }
        return true;
    }
    // Sharpen on red alone: green and blue everywhere as they were, red as
    // it was beyond the reach, and red pushed apart across the edge: darker
    // just inside the square, no darker just outside it.
    bool shows_red_sharpened(const Shot& before, const Shot& after, int reach, uint32_t square)
    {
        for (int y = 0; y < kPictureHeight; ++y)
            for (int x = 0; x < kPictureWidth; ++x) {
                const uint32_t p = shown(after, x, y), was = shown(before, x, y);
                if ((p & 0xFFFF) != (was & 0xFFFF) || (distance_from_edge(x, y) > reach && p != was))
                    return fail_at(x, y, p);
            }
        const uint32_t inside = shown(after, kLeft, kMiddleRow),
                       outside = shown(after, kLeft - 1, kMiddleRow);
        if ((inside >> 16) >= (square >> 16))
            return fail_at(kLeft, kMiddleRow, inside);
        if ((outside >> 16) < (kWhite >> 16))
            return fail_at(kLeft - 1, kMiddleRow, outside);
        return true;
    }
    // Highpass: 128 in every channel beyond the reach, darker just inside
    // the square and lighter just outside it.
    bool shows_high_passed(const Shot& after, int reach)
    {
        for (int y = 0; y < kPictureHeight; ++y)
            for (int x = 0; x < kPictureWidth; ++x) {
                const uint32_t p = shown(after, x, y);
                if (distance_from_edge(x, y) > reach && p != 0x808080)
                    return fail_at(x, y, p);
            }
        const uint32_t inside = shown(after, kLeft, kMiddleRow),
                       outside = shown(after, kLeft - 1, kMiddleRow);
        if (level(inside) >= 128)
            return fail_at(kLeft, kMiddleRow, inside);
        if (level(outside) <= 128)
            return fail_at(kLeft - 1, kMiddleRow, outside);
        return true;
    }
};

TEST_P(BlurSharpenApp, ChangesOnlyWhatTheSquareAndRadiusPredictUndoesAndReplays)
{
    const EffectCase& c = GetParam();
    ASSERT_TRUE(open_square(c.square)) << read_text(log_);
    Shot square;
    ASSERT_TRUE(settle_canvas(canvas_, &square)) << "the canvas did not settle";

    ASSERT_TRUE(scripts_item(kRecordScript)) << "Record Script";
    ASSERT_TRUE(run_effect(c)) << "the dialog did not show, take its settings or close";
    ASSERT_TRUE(wait_until([&] { return part(settled(), canvas_) != square; }, 30)) << "nothing changed";
    Shot done;
    ASSERT_TRUE(settle_canvas(canvas_, &done));
    ASSERT_TRUE(stop_recording_as("effect")) << "Stop Recording";

    const double radius = 3.0 + 0.1 * c.amount_steps;
    const int reach = c.circular ? blur_reach_of(radius) : passes_reach(radius);
    switch (c.outcome) {
    case Outcome::kSoftened:
        EXPECT_TRUE(shows_softened(square, done, reach)) << problem_;
        break;
    case Outcome::kRedSharpened:
        EXPECT_TRUE(shows_red_sharpened(square, done, reach, c.square)) << problem_;
        break;
    case Outcome::kHighPassed:
        EXPECT_TRUE(shows_high_passed(done, reach)) << problem_;
        break;
    }

    command_key(frame_, XK_z);
    ASSERT_TRUE(canvas_shows(canvas_, square)) << "Undo did not give every pixel back";
    ASSERT_TRUE(scripts_item(kPlaybackScript)) << "Playback Script";
    play_last_listed_script();
    EXPECT_TRUE(canvas_shows(canvas_, done)) << "the script did not play back to the same pixels";
}

INSTANTIATE_TEST_SUITE_P(Effects, BlurSharpenApp, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<EffectCase>& param) { return param.param.name; });

class FeatherApp : public SquareProgram {
  protected:
    // Select (title 4): 7 Feather, 19 Hide Marquee; its dialog 191 and
    // Effects > Fill's dialog as resources/intl lays them out.
    static constexpr size_t kSelectTitle = 4;
    inline static const std::set<int> kSelectSeparators{6, 11, 16};
    static constexpr int kFeather = 7, kHideMarquee = 19, kWandTool = 6;
    static constexpr int kFeatherWidth = 300, kFeatherHeight = 120;
    static constexpr int kFillWidth = 420, kFillHeight = 232;
    // The feather's reach beyond the selection's edge at 10 pixels: three
    // box passes of half-widths 7, 7 and 10.
    static constexpr int kFeatherReach = 24;

    bool select_item(int item) { return choose_menu_item(frame_, kSelectTitle, item, kSelectSeparators); }
    // Feather of `pixels` typed into its dialog, then Effects > Fill with
    // the current colour (black) through the feathered selection.
    bool feather_and_fill(const std::string& pixels)
    {
        if (!select_item(kFeather) ||
            !wait_until([&] { return framed_window(kFeatherWidth, kFeatherHeight); }, 10))
            return false;
        wait_idle(frame_);
        type_text(frame_, pixels);
        key(frame_, XK_Return);
        if (!dialog_closed(kFeatherWidth, kFeatherHeight) || !effects_item(kFill) ||
            !wait_until([&] { return framed_window(kFillWidth, kFillHeight); }, 10))
            return false;
        wait_idle(frame_);
        key(frame_, XK_Return);
        return dialog_closed(kFillWidth, kFillHeight);
    }
    // The black poured through the feathered square: the square still
    // black, the paper darkened next to it, fading (never darkening) away
    // from it along the middle row, and as it was beyond the reach.
    bool shows_feathered_fill(const Shot& before, const Shot& after)
    {
        for (int y = 0; y < kPictureHeight; ++y)
            for (int x = 0; x < kPictureWidth; ++x) {
                const uint32_t p = shown(after, x, y);
                const bool grey = (p >> 16) == (p & 0xFF) && ((p >> 8) & 0xFF) == (p & 0xFF);
                const bool inside = x >= kLeft && x < kRight && y >= kTop && y < kBottom;
                if (!grey || (inside && p != 0) ||
                    (distance_from_edge(x, y) > kFeatherReach && p != shown(before, x, y)))
                    return fail_at(x, y, p);
            }
        int last = -1;
        for (int x = kRight; x < kRight + kFeatherReach; ++x) {
            const int v = level(shown(after, x, kMiddleRow));
            if (v < last || (x < kRight + 5 && v >= int(kWhite & 0xFF)))
                return fail_at(x, kMiddleRow, shown(after, x, kMiddleRow));
            last = v;
        }
        return true;
    }
    // Each channel of every pixel within one level of `expected`.
    bool near_same(const Shot& got, const Shot& expected)
    {
        for (int y = 0; y < kPictureHeight; ++y)
            for (int x = 0; x < kPictureWidth; ++x) {
                const uint32_t p = shown(got, x, y), e = shown(expected, x, y);
                for (int shift : {0, 8, 16})
                    if (std::abs(int((p >> shift) & 0xFF) - int((e >> shift) & 0xFF)) > 1)
                        return fail_at(x, y, p);
            }
        return true;
    }
};

TEST_F(FeatherApp, FeatherOnAMagicWandSelectionSoftensTheFillsEdgeUndoesAndReplays)
{
    ASSERT_TRUE(open_square(0x000000)) << read_text(log_);
    Shot square;
    ASSERT_TRUE(settle_canvas(canvas_, &square)) << "the canvas did not settle";
    ASSERT_TRUE(choose_tool_in_palette(kWandTool)) << "the Magic Wand";
    click(frame_, canvas_.left + (kLeft + kRight) / 2, canvas_.top + kMiddleRow);
    wait_idle(frame_);
    ASSERT_TRUE(select_item(kHideMarquee)) << "Hide Marquee";

    ASSERT_TRUE(scripts_item(kRecordScript)) << "Record Script";
    ASSERT_TRUE(feather_and_fill("10")) << "the Feather or Fill dialog did not show or close";
    ASSERT_TRUE(wait_until([&] { return part(settled(), canvas_) != square; }, 20)) << "nothing changed";
    Shot filled;
    ASSERT_TRUE(settle_canvas(canvas_, &filled));
    ASSERT_TRUE(stop_recording_as("feather")) << "Stop Recording";
    EXPECT_TRUE(shows_feathered_fill(square, filled)) << problem_;

    command_key(frame_, XK_z);
    ASSERT_TRUE(canvas_shows(canvas_, square)) << "Undo did not give every pixel back";
    command_key(frame_, XK_z);
    ASSERT_TRUE(scripts_item(kPlaybackScript)) << "Playback Script";
    play_last_listed_script();
    // The fill mixes the partly selected pixels with a dither: the replay
    // lays each within one level of the first fill.
    EXPECT_TRUE(wait_until([&] { return near_same(part(settled(), canvas_), filled); }, 10))
        << "the script did not play back to the same fill: " << problem_;
}

} // namespace
} // namespace blur_sharpen_app
} // namespace program_test
