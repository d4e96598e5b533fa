// Save As Photoshop in a person's hands: a new document with two layers,
// each painted by a brush stroke, saved through the Save As dialog and the
// colour question. Cancel at the question writes nothing; No (CMYK) writes
// the picture in the separation printer's inks. The RGB file written is read by
// ImageMagick layer by layer: each layer's painted pixels are the colours
// the screen shows where the view puts them, the canvas layer is named and
// the merged image is the paper. Opened again, the file shows the picture
// as painted, and the top stroke moves alone under the layer adjuster.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "tests/app/file_fixture.h"
#include "tests/app/floater_moves_fixture.h"
#include "tests/support/command_output.h"

namespace program_test {
namespace {

std::string run_output(const std::string& command)
{
    std::string out;
    (void)run_command(command, &out);
    return out;
}

// One image of the file as the peer sees it.
struct PeerScene {
    int width = 0, height = 0, x = 0, y = 0;
    std::string label;
    std::vector<uint8_t> rgba;
    int alpha(int px, int py) const
    {
        if (px < 0 || py < 0 || px >= width || py >= height)
            return 0;
        return rgba[size_t(py * width + px) * 4 + 3];
    }
    uint32_t rgb(int px, int py) const
    {
        const size_t at = size_t(py * width + px) * 4;
        return uint32_t(rgba[at]) << 16 | uint32_t(rgba[at + 1]) << 8 | rgba[at + 2];
    }
};

std::vector<PeerScene> peer_scenes(const std::string& file)
{
    std::vector<PeerScene> scenes;
    std::istringstream lines(run_output("identify -format '%w %h %X %Y %l\\n' '" + file + "' 2>/dev/null"));
    for (std::string line; std::getline(lines, line);) {
        PeerScene s;
        std::istringstream fields(line);
        fields >> s.width >> s.height >> s.x >> s.y;
        std::getline(fields >> std::ws, s.label);
        scenes.push_back(s);
    }
    for (size_t i = 0; i < scenes.size(); ++i) {
        const std::string bytes =
            run_output("convert '" + file + "[" + std::to_string(i) + "]' -depth 8 rgba:- 2>/dev/null");
        scenes[i].rgba.assign(bytes.begin(), bytes.end());
    }
    return scenes;
}

// A layer pixel of alpha `a` over the paper, as the view mixes it; the
// view's 8-bit mixes may leave a channel a level or two off the exact value.
bool shown_as_mixed(uint32_t shown, uint32_t layer, int a, uint32_t paper)
{
    for (int shift : {16, 8, 0}) {
        const int c = int(layer >> shift & 255), p = int(paper >> shift & 255);
        const int want = (c * a + p * (255 - a) + 127) / 255;
        const int got = int(shown >> shift & 255);
        if (got < want - 2 || got > want + 2)
            return false;
    }
    return true;
}

class PsdSaveApp : public FloaterMovesProgram {
  protected:
    static constexpr int kWidth = 320, kHeight = 240;
    static constexpr uint32_t kPaper = 0xF0F0E0;

    // File > Save As with `name` typed; true once the colour question is up.
    bool save_as_to_question(const std::string& name)
    {
        const std::vector<unsigned long> before = frame_pixels(frame_);
        if (!choose_menu_item(frame_, 1, kFileSaveAs, kFileSeparators) ||
            !wait_for_change(frame_, before, 20))
            return false;
        const std::vector<unsigned long> dialog = settled_pixels(frame_);
        type_text(frame_, name);
        wait_for_change(frame_, dialog, 5);
        const std::vector<unsigned long> typed = settled_pixels(frame_);
        key(frame_, XK_Return);
        return wait_for_change(frame_, typed, 20);
    }

    // The rectangle of `item` of a dialog or alert of `width` x `height`,
    // placed as they are: centred in the frame below the menu bar.
    ScreenRect placed(int width, int height, const OktRect& item)
    {
        const ScreenRect all = whole_frame();
        const int left = (all.width() - width) / 2;
        const int top = kMenuBarHeight + (all.height() - kMenuBarHeight - height) / 2;
        return ScreenRect{left + item.left, top + item.top, left + item.right, top + item.bottom};
    }
    // Whether the not-available note shows `text` as the platform draws it.
    bool not_available_shown(const std::string& text)
    {
        const ScreenRect all = whole_frame();
        return not_available_note_shows(
            all.width(), all.height(),
            [&](int x, int y, int w, int h) {
                const Shot seen = shot(ScreenRect{x, y, x + w, y + h});
                return Pixels{seen.area.width(), seen.area.height(), seen.pixels};
            },
            text);
    }

    std::vector<std::string> home_files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(home_.path()))
            if (entry.is_regular_file() && entry.path().extension() != ".log")
                names.push_back(entry.path().filename().string());
        return names;
    }
};

TEST_F(PsdSaveApp, TwoLayersSavedAsPhotoshopOpenLayerByLayerInImageMagick)
{
    ASSERT_TRUE(open_document(kWidth, kHeight, kPaper)) << read_text(log_);
    const ScreenRect canvas = expect_view(ViewPrediction{kWidth, kHeight, 1.0}, "opened");
    const ScreenRect first{canvas.left + 30, canvas.top + 30, canvas.left + 120, canvas.top + 90};
    // Both strokes stay clear of the canvas's middle row and column, where
    // the window's content is found again after the file is reopened.
    const ScreenRect second{canvas.left + 180, canvas.top + 140, canvas.left + 290, canvas.top + 210};
    ASSERT_TRUE(paint_new_layer(first)) << read_text(log_);
    ASSERT_TRUE(paint_new_layer(second)) << read_text(log_);
    const Shot painted = settled();
    const std::vector<std::string> files_before = home_files();

    // Cancel at the colour question ends the save: nothing is written and
    // the document shows as it was.
    ASSERT_TRUE(save_as_to_question("kept.psd")) << "no colour question\n" << read_text(log_);
    const std::vector<unsigned long> question = settled_pixels(frame_);
    key(frame_, XK_Escape);
    ASSERT_TRUE(wait_for_change(frame_, question, 20)) << read_text(log_);
    ASSERT_TRUE(wait_until([&] { return settled() == painted; }, 20)) << read_text(log_);
    EXPECT_EQ(home_files(), files_before);

    // No is CMYK, through the separation tables: the file is written with
    // ink channels, which ImageMagick reads as CMYK, the paper (a light warm
    // grey) under little ink, yellow the most of it.
    // The question (140 x 340) has its No radio at {66, 24, 86, 200}.
    ASSERT_TRUE(save_as_to_question("cmyk.psd")) << "no colour question\n" << read_text(log_);
    const ScreenRect no = placed(340, 140, OktRect{66, 24, 86, 200});
    const std::vector<unsigned long> asked = settled_pixels(frame_);
    click(frame_, no.left + 8, (no.top + no.bottom) / 2, 1);
    ASSERT_TRUE(wait_for_change(frame_, asked, 10)) << "the No radio did not take the click";
    settled_pixels(frame_);
    key(frame_, XK_Return);
    const std::string cmyk_file = home_.path() + "/cmyk.psd";
    ASSERT_TRUE(wait_until([&] { return fs::exists(cmyk_file); }, 20)) << read_text(log_);
    ASSERT_TRUE(wait_until([&] { return part(settled(), canvas) == part(painted, canvas); }, 20))
        << read_text(log_);
    const std::string space = run_output("identify -format '%[colorspace]' '" + cmyk_file + "[0]' 2>&1");
    EXPECT_NE(space.find("CMYK"), std::string::npos) << space;
    const std::string inks =
        run_output("convert '" + cmyk_file + "[0]' -crop 1x1+0+0 -depth 8 cmyk:- 2>/dev/null");
    ASSERT_EQ(inks.size(), 4u) << inks;
    const int cyan = uint8_t(inks[0]), magenta = uint8_t(inks[1]), yellow = uint8_t(inks[2]),
              black = uint8_t(inks[3]);
    EXPECT_TRUE(cyan < 96 && magenta < 96 && yellow < 96 && black < 96 && yellow >= cyan && yellow >= magenta)
        << "paper inks " << cyan << " " << magenta << " " << yellow << " " << black;

    // OK takes RGB, the answer the question starts with (the choice of No
    // is not kept).
    ASSERT_TRUE(save_as_to_question("layers.psd")) << "no colour question\n" << read_text(log_);
    key(frame_, XK_Return);
    const std::string file = home_.path() + "/layers.psd";
    ASSERT_TRUE(wait_until([&] { return fs::exists(file); }, 20)) << read_text(log_);
    // The window now bears the file's name; its picture is as it was.
    ASSERT_TRUE(wait_until([&] { return part(settled(), canvas) == part(painted, canvas); }, 20))
        << read_text(log_);

    // The merged image, the canvas layer, then the two painted layers. The
    // merged image is the picture as the screen shows it, strokes and all;
    // the canvas layer is the paper.
    const std::vector<PeerScene> scenes = peer_scenes(file);
    ASSERT_EQ(scenes.size(), 4u) << run_output("identify '" + file + "' 2>&1");
    EXPECT_EQ(scenes[1].label, "Canvas");
    for (int i : {0, 1}) {
        ASSERT_EQ(scenes[size_t(i)].width, kWidth);
        ASSERT_EQ(scenes[size_t(i)].height, kHeight);
        ASSERT_EQ(scenes[size_t(i)].rgba.size(), size_t(kWidth * kHeight * 4));
    }
    int stroke_pixels = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            ASSERT_EQ(scenes[1].rgb(x, y), kPaper) << x << "," << y;
            const uint32_t shown = painted.at(canvas.left + x, canvas.top + y);
            ASSERT_TRUE(shown_as_mixed(shown, scenes[0].rgb(x, y), 255, kPaper))
                << std::hex << shown << " " << scenes[0].rgb(x, y) << std::dec << " merged at " << x << ","
                << y;
            stroke_pixels += scenes[0].rgb(x, y) != kPaper ? 1 : 0;
        }
    EXPECT_GT(stroke_pixels, 1000) << "the strokes are in the merged image";
    // Every painted pixel of a layer that no layer above covers shows on the
    // screen as its colour mixed over the paper by its alpha, where the view
    // puts it (actual pixels).
    const PeerScene& top = scenes[3];
    for (size_t i : {2u, 3u}) {
        const PeerScene& layer = scenes[i];
        ASSERT_EQ(layer.rgba.size(), size_t(layer.width * layer.height * 4)) << i;
        int compared = 0;
        for (int y = 0; y < layer.height; ++y) {
            for (int x = 0; x < layer.width; ++x) {
                const int a = layer.alpha(x, y);
                if (a == 0)
                    continue;
                const int dx = layer.x + x, dy = layer.y + y;
                if (i == 2 && top.alpha(dx - top.x, dy - top.y) != 0)
                    continue;
                ASSERT_TRUE(
                    shown_as_mixed(painted.at(canvas.left + dx, canvas.top + dy), layer.rgb(x, y), a, kPaper))
                    << std::hex << painted.at(canvas.left + dx, canvas.top + dy) << " " << layer.rgb(x, y)
                    << std::dec << " alpha " << a << " layer " << i << " at " << dx << "," << dy;
                ++compared;
            }
        }
        EXPECT_GT(compared, 500) << "layer " << i;
    }
    // Each layer lies over its stroke.
    const ScreenRect boxes[] = {first, second};
    for (size_t i : {2u, 3u}) {
        const ScreenRect& box = boxes[i - 2];
        EXPECT_LE(canvas.left + scenes[i].x, box.left);
        EXPECT_GE(canvas.left + scenes[i].x + scenes[i].width, box.right);
        EXPECT_LE(canvas.top + scenes[i].y, box.top);
        EXPECT_GE(canvas.top + scenes[i].y + scenes[i].height, box.bottom);
    }

    // Quit and open the file again: its layers show the picture as it was
    // painted, and a drag with the layer adjuster moves the top stroke alone.
    quit();
    pid_ = start({file}, home_.path(), log_);
    frame_ = wait_for_ready_frame(30);
    ASSERT_NE(frame_, 0u) << read_text(log_);
    // The palettes stay hidden as the quit left them.
    ScreenRect reopened;
    ASSERT_TRUE(wait_until([&] { return find_canvas_by_paper(kWidth, kHeight, &reopened); }, 20))
        << read_text(log_);
    const int ox = reopened.left - canvas.left, oy = reopened.top - canvas.top;
    // `r` (the first window's place) of the painted picture shows moved by (dx, dy).
    const auto shows = [&](const Shot& now, const ScreenRect& r, int dx, int dy) {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (now.at(x + ox + dx, y + oy + dy) != painted.at(x, y))
                    return false;
        return true;
    };
    ASSERT_TRUE(wait_until([&] { return shows(settled(), canvas, 0, 0); }, 20)) << "not the painted picture";
    // The drag starts on an opaque pixel of the top layer near its middle:
    // the adjuster takes the layer under the pointer, and the spray leaves
    // gaps in the stroke.
    int cx = 0, cy = 0;
    for (int best = INT32_MAX, y = 0; y < top.height; ++y)
        for (int x = 0; x < top.width; ++x) {
            const int px = canvas.left + top.x + x, py = canvas.top + top.y + y;
            const int distance = std::abs(px - (second.left + second.right) / 2) +
                                 std::abs(py - (second.top + second.bottom) / 2);
            if (top.alpha(x, y) == 255 && distance < best) {
                best = distance;
                cx = px + ox;
                cy = py + oy;
            }
        }
    ASSERT_NE(cx, 0) << "no opaque pixel in the top layer";
    drag_with({XK_Control_L}, cx, cy, cx - 40, cy);
    EXPECT_TRUE(wait_until(
        [&] {
            const Shot now = settled();
            return shows(now, second, -40, 0) && shows(now, first, 0, 0);
        },
        20))
        << "the top stroke did not move on its own";
    quit_without_saving();
}

} // namespace
} // namespace program_test
