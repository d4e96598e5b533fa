// The weave library as a painter meets it, on a new 300 x 200 white picture:
// the preferences file beside the program holds one weave, "Red Twill" (a
// flat 2 + 1 twill of red warp over white weft) with its icon, so the program
// starts with it chosen. Record Script, Effects > Fill with the fourth
// source (the weave), Stop Recording: the canvas shows the twill cell by
// cell as the weave's own tie-up predicts it (here, not from the program),
// and the recording names the weave under the preferences file's recorded
// name. Undo takes the fill away; Playback Script of the recording chooses
// the weave again and lays the same twill. With a second weave, "Blue
// Twill" (shaded, blue warp over yellow weft, a blue icon), Window > Show
// Weaves shows the Weaves card whose selector box holds the red icon;
// dropped down, the list offers both icons; choosing the blue one puts it
// in the box and the card's preview follows with blue and yellow threads.
// A recording of that choice, the H Scale slider dragged and a tie-up cell
// raised in Edit Weave replays to the same weave.
#include "tests/app/fill_flip_fixture.h"

#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/okt_resources.h"

namespace program_test {
namespace {

class WeaveLibraryApp : public FillFlipProgram {
  protected:
    static constexpr int kWidth = 300, kHeight = 200;
    // Dialog 222 (420 x 232) and its fourth source button, the weave.
    static constexpr int kFillDialogWidth = 420, kFillDialogHeight = 232;
    static constexpr OktRect kWeaveSource{88, 200, 108, 404};
    // The weave: cells of 3 x 3 pixels; warp thread c lies on top of weft
    // thread r where (c - r) mod 8 is 0, 1 or 3 (treadle 1 raises shafts 1,
    // 2 and 4, each next treadle the same shafts one further).
    static constexpr int kCell = 3;
    static bool warp_on_top(int x, int y)
    {
        const int step = ((x / kCell - y / kCell) % 8 + 8) % 8;
        return step == 0 || step == 1 || step == 3;
    }
    static constexpr const char* kWeaveName = "Red Twill";
    static constexpr const char* kSecondWeave = "Blue Twill";
    // Window (title 9) > Show Weaves (item 19, a separator at 6).
    static constexpr size_t kWindowTitle = 9;
    static constexpr int kWeavesItem = 19;

    static void put16(std::vector<uint8_t>& b, size_t at, int value)
    {
        b[at] = uint8_t(value >> 8);
        b[at + 1] = uint8_t(value);
    }
    static void put32(std::vector<uint8_t>& b, size_t at, uint32_t value)
    {
        for (int k = 0; k < 4; ++k)
            b[at + size_t(k)] = uint8_t(value >> (24 - 8 * k));
    }
    static void put_text(std::vector<uint8_t>& b, size_t at, const char* text)
    {
        std::memcpy(b.data() + at, text, std::strlen(text));
    }
    // The stored 'WEAV' (6,420 bytes, big-endian) of a twill: fibre type,
    // warp and weft colour texts.
    static std::vector<uint8_t> twill(int fiber, const char* warp_colors, const char* weft_colors)
    {
        std::vector<uint8_t> b(6420, 0);
        const int head[6] = {fiber, 3, 2, 1, 2, 1}; // kept 3, warp 2 + 1, weft 2 + 1
        for (int k = 0; k < 6; ++k)
            put16(b, size_t(2 * k), head[k]);
        put_text(b, 12, "1-8 -> 400");
        put_text(b, 1036, warp_colors);
        put_text(b, 2060, "1-8 -> 400");
        put_text(b, 3084, weft_colors);
        put16(b, 4108, 8);
        put16(b, 4110, 8);
        for (int treadle = 0; treadle < 8; ++treadle)
            for (int shaft : {0, 1, 3})
                b[4112 + size_t(treadle) * 32 + size_t((shaft + treadle) % 8)] = 1;
        put32(b, 5136, 0x80808080);
        put_text(b, 5140, ".KWROYLGCBPM");
        // K W R O Y L G C B
        const uint32_t colors[] = {0x000000, 0xFFFFFF, 0xFF0000, 0xFF8000, 0xFFFF00,
                                   0x80FF00, 0x00FF00, 0x00FFFF, 0x0000FF};
        for (size_t k = 0; k < std::size(colors); ++k)
            put32(b, 5396 + 4 * k, colors[k]);
        return b;
    }
    // A 30 x 30 icon of one colour: bounds, then pixels, big-endian.
    static std::vector<uint8_t> icon(uint32_t color)
    {
        std::vector<uint8_t> b(8 + 30 * 30 * 4, 0);
        put16(b, 4, 30);
        put16(b, 6, 30);
        for (size_t k = 0; k < 30 * 30; ++k)
            put32(b, 8 + 4 * k, color);
        return b;
    }
    // The red twill with a red icon, then (with `second`) the blue one with
    // a blue icon, in the preferences file beside the program.
    void write_weave_library(bool second)
    {
        write_new_document_prefs(kWidth, kHeight, 0xFFFFFF);
        const std::string path = resources() + "/Lumarti8 Prefs.rsr";
        const int16_t file = OktOpenResFile(path.c_str(), kOktResReadWrite);
        ASSERT_GT(file, 0) << path;
        const auto add = [](OktResType type, int16_t id, const char* text,
                            const std::vector<uint8_t>& bytes) {
            uint8_t name[32] = {uint8_t(std::strlen(text))};
            std::memcpy(name + 1, text, name[0]);
            OktHandle h = OktNewHandle(int32_t(bytes.size()));
            std::memcpy(*h, bytes.data(), bytes.size());
            OktAddResource(h, type, id, name);
            OktWriteResource(h);
        };
        add(OktFourCC("WEAV"), 1024, kWeaveName, twill(1, "R -> 400", "W -> 400"));
        add(OktFourCC("QWWI"), 1024, kWeaveName, icon(0xFF0000));
        if (second) {
            add(OktFourCC("WEAV"), 1025, kSecondWeave, twill(2, "B -> 400", "Y -> 400"));
            add(OktFourCC("QWWI"), 1025, kSecondWeave, icon(0x0000FF));
        }
        OktCloseResFile(file);
    }
    // The middle of the first square of at least `side` x `side` pixels all
    // of `color` on the screen, or nothing.
    std::optional<OktPoint> square_of(uint32_t color, int side)
    {
        const Shot s = shot(whole_frame());
        const int width = s.area.width(), height = s.area.height();
        // run[x]: how many rows down to this one hold `side` pixels of the
        // colour from x on.
        std::vector<int> across(size_t(width) + 1, 0), run(size_t(width), 0);
        for (int y = 0; y < height; ++y) {
            across[size_t(width)] = 0;
            for (int x = width - 1; x >= 0; --x)
                across[size_t(x)] = s.at(x, y) == color ? across[size_t(x) + 1] + 1 : 0;
            for (int x = 0; x < width; ++x) {
                run[size_t(x)] = across[size_t(x)] >= side ? run[size_t(x)] + 1 : 0;
                if (run[size_t(x)] >= side)
                    return OktPoint{int16_t(y - side / 2), int16_t(x + side / 2)};
            }
        }
        return std::nullopt;
    }
    // Cells of the canvas that show the wrong thread on top: red where the
    // warp lies on top, white where the weft does.
    int wrong_cells(const ScreenRect& canvas)
    {
        const Shot s = part(settled(), canvas);
        int wrong = 0;
        for (int y = 1; y < kHeight; y += kCell)
            for (int x = 1; x < kWidth; x += kCell) {
                const uint32_t p = uint32_t(s.at(canvas.left + x, canvas.top + y));
                const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
                const bool red = r > 200 && g < 60 && b<60, white = r> 200 && g > 200 && b > 200;
                wrong += (warp_on_top(x, y) ? red : white) ? 0 : 1;
            }
        return wrong;
    }
    // The weaving record of the weave under the preferences file's recorded name.
    static std::vector<uint8_t> weaving_record()
    {
        std::vector<uint8_t> payload;
        for (const std::string name : {"Lumarti8 Gradations", kWeaveName}) {
            payload.push_back(uint8_t(name.size()));
            payload.insert(payload.end(), name.begin(), name.end());
            if (payload.size() % 2 != 0)
                payload.push_back(0);
        }
        std::vector<uint8_t> out = {0, 108, 0, 0, 0, 0, 0, uint8_t(8 + payload.size())};
        out.insert(out.end(), payload.begin(), payload.end());
        return out;
    }
    // The Weaves card's source: the selector's box {4, 6, 38, 54}, whose
    // square {4, 6, 38, 40} shows the current weave's icon inside a 1-pixel
    // frame; the preview {4, 60, 38, 194}; the H Scale slider's track {46,
    // 66, 60, 150}; the card 200 wide under an 18-pixel strip whose right end
    // holds its menu's arrow (Edit Weave 2). Dialog 4 (520 x 336): the
    // tie-up grid from (370 + 8, 40 + 10), cells 15 pixels a side, a
    // treadle a column.
    static constexpr OktRect kPreview{4, 60, 38, 194};
    static constexpr int kScaleTrackTop = 46, kScaleTrackBottom = 60, kScaleTrackLeft = 66,
                         kScaleTrackRight = 150;
    static constexpr int kCardWidth = 200, kStrip = 18, kEditWeaveItem = 2;
    static constexpr int kEditWidth = 520, kEditHeight = 336, kGridLeft = 378, kGridTop = 50, kTieUpCell = 15;

    // The card's top-left, from the current weave's icon of one colour in
    // the box: the first 32 x 32 block of the colour.
    bool find_weaves_card(uint32_t icon_color)
    {
        return wait_until(
            [&] {
                const Shot s = shot(whole_frame());
                for (int y = s.area.top + 1; y + 32 <= s.area.bottom; ++y)
                    for (int x = s.area.left + 1; x + 32 <= s.area.right; ++x) {
                        if (s.at(x, y) != icon_color || s.at(x - 1, y) == icon_color ||
                            s.at(x, y - 1) == icon_color)
                            continue;
                        bool block = true;
                        for (int v = 0; v < 32 && block; ++v)
                            for (int u = 0; u < 32 && block; ++u)
                                block = s.at(x + u, y + v) == icon_color;
                        if (block) {
                            card_ = OktPoint{int16_t(y - 5), int16_t(x - 7)};
                            return true;
                        }
                    }
                return false;
            },
            10);
    }
    ScreenRect preview_area() const { return item_area(card_, kPreview); }
    // The weave of the icon of `color` chosen in the dropped selector: the
    // box clicked, the row pressed on its name right of its icon.
    bool choose_listed_weave(uint32_t color)
    {
        settled();
        click(frame_, card_.h + 30, card_.v + 21);
        std::optional<OktPoint> listed;
        if (!wait_until(
                [&] { return (listed = square_of(color, 8)).has_value() && listed->v > card_.v + 38; }, 10))
            return false;
        wait_idle(frame_);
        press_at(listed->h + 40, listed->v);
        return wait_until([&] { return square_of(color, 32).has_value(); }, 10);
    }
    // The H Scale slider's knob (where the track's filled part ends) dragged
    // `dx` pixels to the right.
    bool drag_h_scale(int dx)
    {
        const int y = card_.v + (kScaleTrackTop + kScaleTrackBottom) / 2;
        const Shot s = shot(whole_frame());
        int knob = -1;
        for (int x = card_.h + kScaleTrackLeft; x < card_.h + kScaleTrackRight && knob < 0; ++x)
            if (s.at(x, y) != s.at(x + 1, y) && s.at(x + 1, y) == 0xC0C0C0)
                knob = x;
        if (knob < 0)
            return false;
        move_to(frame_, knob, y);
        button(true);
        for (int step = 4; step <= dx; step += 4) {
            move_to(frame_, knob + step, y);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        button(false);
        return true;
    }
    // Edit Weave from the card's menu: the tie-up cell of `treadle` and
    // `shaft` clicked, then OK (Return); false when dialog 4 did not show or go.
    bool toggle_tie_up_cell(int treadle, int shaft)
    {
        strip_menu(frame_, card_.h + kCardWidth - 6, card_.v - kStrip / 2, kEditWeaveItem);
        std::optional<OktPoint> dialog;
        if (!wait_until([&] { return (dialog = framed_window(kEditWidth, kEditHeight)).has_value(); }, 10))
            return false;
        settled();
        const int x = dialog->h + kGridLeft + treadle * kTieUpCell + kTieUpCell / 2;
        const int y = dialog->v + kGridTop + shaft * kTieUpCell + kTieUpCell / 2;
        press_at(x, y);
        if (!wait_until([&] { return shot(ScreenRect{x, y, x + 1, y + 1}).pixels[0] == 0; }, 5))
            return false;
        key(frame_, XK_Return);
        return wait_until([&] { return !framed_window(kEditWidth, kEditHeight); }, 10);
    }

    OktPoint card_{};

    // Effects > Fill with the weave, confirmed; false when the dialog did not show or go.
    bool fill_with_weave()
    {
        if (!effects_item(kFill))
            return false;
        std::optional<OktPoint> dialog;
        if (!wait_until(
                [&] { return (dialog = framed_window(kFillDialogWidth, kFillDialogHeight)).has_value(); },
                10))
            return false;
        settled();
        press_at(dialog->h + kWeaveSource.left + 8, dialog->v + (kWeaveSource.top + kWeaveSource.bottom) / 2);
        wait_idle(frame_);
        key(frame_, XK_Return);
        return wait_until([&] { return !framed_window(kFillDialogWidth, kFillDialogHeight); }, 10);
    }
};

TEST_F(WeaveLibraryApp, TheLibrarysWeaveFillsTheCanvasAndARecordingReplaysIt)
{
    ASSERT_NO_FATAL_FAILURE(write_weave_library(false));
    ASSERT_TRUE(open_document(kWidth, kHeight, 0xFFFFFF)) << read_text(log_);
    const ScreenRect canvas = expect_view(ViewPrediction{kWidth, kHeight, 1.0}, "opened");
    const Shot opened = part(settled(), canvas);

    ASSERT_TRUE(scripts_item(kRecordScript)) << "Record Script";
    ASSERT_TRUE(fill_with_weave()) << "the Fill dialog did not show and go";
    ASSERT_TRUE(wait_until([&] { return wrong_cells(canvas) == 0; }, 10))
        << wrong_cells(canvas) << " cells show the wrong thread on top\n"
        << read_text(log_);
    Shot woven;
    ASSERT_TRUE(settle_canvas(canvas, &woven)) << "the woven canvas did not settle";

    ASSERT_TRUE(stop_recording_as("woven")) << "Stop Recording";
    EXPECT_TRUE(some_file_holds(weaving_record())) << "the recording does not name the weave";

    command_key(frame_, XK_z);
    ASSERT_TRUE(canvas_shows(canvas, opened)) << "Undo did not take the fill away";

    ASSERT_TRUE(scripts_item(kPlaybackScript)) << "Playback Script";
    ASSERT_NO_FATAL_FAILURE(play_last_listed_script());
    EXPECT_TRUE(canvas_shows(canvas, woven)) << "the replayed recording did not weave the same canvas";
}

TEST_F(WeaveLibraryApp, ChoosingAWeaveInTheDroppedSelectorPutsItInTheBoxAndThePreview)
{
    ASSERT_NO_FATAL_FAILURE(write_weave_library(true));
    ASSERT_TRUE(open_document(kWidth, kHeight, 0xFFFFFF)) << read_text(log_);
    ASSERT_TRUE(choose_menu_item(frame_, kWindowTitle, kWeavesItem, {6})) << "Show Weaves";
    std::optional<OktPoint> box;
    ASSERT_TRUE(wait_until([&] { return (box = square_of(0xFF0000, 20)).has_value(); }, 10))
        << "the Weaves card shows no box with the red weave's icon\n"
        << read_text(log_);
    EXPECT_FALSE(square_of(0x0000FF, 8).has_value()) << "the blue icon shows before the list drops";
    settled();
    click(frame_, box->h, box->v);
    std::optional<OktPoint> blue;
    ASSERT_TRUE(wait_until([&] { return (blue = square_of(0x0000FF, 8)).has_value(); }, 10))
        << "the dropped list shows no blue icon";
    wait_idle(frame_);
    // The row of the blue icon, pressed on its name to the icon's right.
    press_at(blue->h + 40, blue->v);
    ASSERT_TRUE(wait_until([&] { return square_of(0x0000FF, 20).has_value(); }, 10))
        << "the box does not show the blue weave's icon";
    EXPECT_FALSE(square_of(0xFF0000, 20).has_value()) << "the red icon is still in the box";
    // The preview beside the box: blue and yellow threads, no red ones.
    const OktPoint in_box = *square_of(0x0000FF, 20);
    const ScreenRect preview{in_box.h + 30, in_box.v - 14, in_box.h + 150, in_box.v + 14};
    ASSERT_TRUE(wait_until(
        [&] {
            const Shot p = shot(preview);
            bool yellow = false, blueish = false, red = false;
            for (const uint32_t c : p.pixels) {
                const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
                yellow = yellow || (r > 140 && g > 140 && b < 60);
                blueish = blueish || (b > 140 && r < 60 && g < 60);
                red = red || (r > 200 && g < 60 && b < 60);
            }
            return yellow && blueish && !red;
        },
        10))
        << "the preview did not follow the chosen weave";
}

// A recording of the weave chosen in the selector, the H Scale slider
// dragged and a tie-up cell raised in Edit Weave plays back to the same
// weave: after the red twill is chosen again, Playback Script of it brings
// the preview back pixel for pixel and the box the blue icon.
TEST_F(WeaveLibraryApp, ARecordedChoiceSliderAndTieUpReplayToTheSameWeave)
{
    ASSERT_NO_FATAL_FAILURE(write_weave_library(true));
    ASSERT_TRUE(open_document(kWidth, kHeight, 0xFFFFFF)) << read_text(log_);
    ASSERT_TRUE(choose_menu_item(frame_, kWindowTitle, kWeavesItem, {6})) << "Show Weaves";
    ASSERT_TRUE(find_weaves_card(0xFF0000)) << "no box with the red weave's icon\n" << read_text(log_);

    ASSERT_TRUE(scripts_item(kRecordScript)) << "Record Script";
    ASSERT_TRUE(choose_listed_weave(0x0000FF)) << "the blue twill was not chosen";
    const Shot chosen = still(preview_area());
    ASSERT_TRUE(drag_h_scale(20)) << "the slider's knob";
    ASSERT_TRUE(wait_until([&] { return shot(preview_area()) != chosen; }, 10))
        << "the columns did not widen";
    const Shot scaled = still(preview_area());
    ASSERT_TRUE(toggle_tie_up_cell(0, 2)) << "Edit Weave";
    ASSERT_TRUE(wait_until([&] { return shot(preview_area()) != scaled; }, 10))
        << "the tie-up did not change";
    ASSERT_TRUE(stop_recording_as("woven")) << "Stop Recording";
    const Shot recorded = still(preview_area());

    ASSERT_TRUE(choose_listed_weave(0xFF0000)) << "the red twill was not chosen again";
    ASSERT_TRUE(wait_until([&] { return shot(preview_area()) != recorded; }, 10));

    ASSERT_TRUE(scripts_item(kPlaybackScript)) << "Playback Script";
    ASSERT_NO_FATAL_FAILURE(play_last_listed_script());
    EXPECT_TRUE(wait_until([&] { return shot(preview_area()) == recorded; }, 20))
        << "the replayed recording did not make the same weave";
    EXPECT_TRUE(square_of(0x0000FF, 32).has_value()) << "the box does not show the blue weave's icon";
}

} // namespace
} // namespace program_test
