// A water-colour stroke as a person paints it, then left alone: a test
// variant laid into the program folder ("Water Colors" / "Wash", a round dab
// painting wet with the wet-diffusion method) is picked from the Brushes
// palette's drop-downs and dragged across a white document while a script
// records. Left to idle, the water flows and carries its pigment out, screen
// after screen, until the layer is dry and the canvas stops changing; the
// dried stroke looks as it did when a person last checked it. Played back
// into a new picture, twice, the recording gives the same pixels each time.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/brush_library_fixture.h"
#include "tests/app/canvas_fixture.h"
#include "tests/app/fill_flip_fixture.h"
#include "tests/app/palette_fixture.h"

namespace watercolor_diffusion_app_test {
namespace {

using namespace brush_library_app;
using program_test::read_text;
using program_test::ScreenRect;
using program_test::Shot;
using program_test::wait_until;

constexpr int kWidth = 300, kHeight = 200;
constexpr uint32_t kPaper = 0xFFFFFF;
constexpr char kCategory[] = "Water Colors", kVariant[] = "Wash";
// The stroke: along row 100 from column 60 to 240.
constexpr int kRow = 100, kFrom = 60, kTo = 240;
const char kGolden[] = "watercolor_diffusion_dried.ppm";

// The shipped felt marker made to paint water colour: method 24 (wet
// diffusion), wet, a 10-pixel radius, its water slow to dry (dry rate 0.02,
// evaporation threshold 0.002) and flowing at half the difference (8
// directions), so that it spreads over many steps.
void lay_wash_variant(const std::string& resources)
{
    namespace fs = std::filesystem;
    const fs::path library = fs::path(resources) / "Brushes" / kShippedLibrary;
    const fs::path category = library / kCategory;
    fs::create_directories(category);
    fs::copy_file(library / "Felt Pens.jpg", library / (std::string(kCategory) + ".jpg"));
    std::string text = read_text((library / "Felt Pens" / "Felt Marker.xml").string());
    const auto replace = [&](const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    };
    replace("variant-name=\"Felt Marker\"", "variant-name=\"Wash\"");
    replace("pen-type=\"Subtractive\"", "pen-type=\"WetDiffuseSubtractive\"");
    replace("wet=\"False\"", "wet=\"True\"");
    replace("radius=\"6.0\"", "radius=\"10.0\"");
    replace("dry-rate=\"0.03\"", "dry-rate=\"0.05\"");
    replace("evaporation-threshold=\"0.53\"", "evaporation-threshold=\"0.002\"");
    replace("diffusion-amount=\"0.87\"", "diffusion-amount=\"0.5\"");
    std::ofstream(category / "Wash.xml", std::ios::binary) << text;
}

// The mean of channel `shift` over the 15 x 15 square round (x, y) of a
// width x height picture, cut to the picture.
double channel_mean(const std::vector<uint32_t>& p, int width, int height, int x, int y, int shift)
{
    int sum = 0, n = 0;
    for (int v = std::max(0, y - 7); v < std::min(height, y + 8); ++v)
        for (int h = std::max(0, x - 7); h < std::min(width, x + 8); ++h, ++n)
            sum += int((p[size_t(v) * size_t(width) + size_t(h)] >> shift) & 0xFF);
    return double(sum) / n;
}

// The canvas against its golden picture (PPM in tests/app/golden/;
// LUMARTI_UPDATE_GOLDEN=1 writes what is seen). How many steps run while
// the stroke is painted depends on the pointer's timing, so the pictures
// are compared through 15 x 15 means of each channel, within 24 levels:
// where the paint lies, how far it spread and its colour.
void expect_like_golden(const Shot& seen, const std::string& name)
{
    const int width = seen.area.width(), height = seen.area.height();
    const std::string path = std::string(LUMARTI_GOLDEN_DIR) + "/" + name;
    if (std::getenv("LUMARTI_UPDATE_GOLDEN") != nullptr) {
        std::FILE* out = std::fopen(path.c_str(), "wb");
        ASSERT_NE(out, nullptr) << path;
        std::fprintf(out, "P6\n%d %d\n255\n", width, height);
        for (uint32_t v : seen.pixels) {
            const unsigned char rgb[3] = {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
            std::fwrite(rgb, 1, 3, out);
        }
        std::fclose(out);
    }
    const std::string bytes = read_text(path);
    const std::string head = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    ASSERT_EQ(bytes.compare(0, head.size(), head), 0) << path;
    ASSERT_EQ(bytes.size(), head.size() + seen.pixels.size() * 3) << path;
    std::vector<uint32_t> golden(seen.pixels.size());
    for (size_t i = 0; i < golden.size(); ++i) {
        const auto* rgb = reinterpret_cast<const unsigned char*>(bytes.data() + head.size() + 3 * i);
        golden[i] = uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
    }
    int unlike = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int shift : {0, 8, 16})
                unlike += std::abs(channel_mean(seen.pixels, width, height, x, y, shift) -
                                   channel_mean(golden, width, height, x, y, shift)) > 24;
    EXPECT_EQ(unlike, 0) << name;
}

class WaterColorDiffusionApp : public BrushPicking<program_test::FillFlipProgram> {
  protected:
    void SetUp() override
    {
        BrushPicking<program_test::FillFlipProgram>::SetUp();
        if (IsSkipped())
            return;
        ASSERT_NO_FATAL_FAILURE(lay_wash_variant(resources()));
    }

    // The canvas pixels now (not waiting for them to settle).
    Shot canvas_now() { return part(shot(window_area()), canvas_); }
    static int painted(const Shot& s)
    {
        return int(std::count_if(s.pixels.begin(), s.pixels.end(), [](uint32_t p) { return p != kPaper; }));
    }
    // The canvas once it has not changed for `quiet` shots 25 ms apart
    // (the layer is dry: nothing flows any more), within `seconds`; the
    // number of different pictures seen on the way into `changes`.
    bool dried(Shot* out, int* changes, int quiet = 80, int seconds = 60)
    {
        Shot last = canvas_now();
        int same = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            wait_idle(frame_);
            Shot now = canvas_now();
            if (now == last) {
                if (++same >= quiet) {
                    *out = std::move(now);
                    return true;
                }
                continue;
            }
            same = 0;
            ++*changes;
            last = std::move(now);
        }
        return false;
    }
    // The pointer leaves the canvas so that no brush outline covers it: the
    // brush tool draws one wherever the pointer rests over a picture it
    // would paint.
    void pointer_off_canvas() { move_to(frame_, canvas_.left + 20, std::max(canvas_.top - 30, 0)); }
    void stroke()
    {
        drag(canvas_.left + kFrom, canvas_.top + kRow, canvas_.left + kTo, canvas_.top + kRow, 30);
        pointer_off_canvas();
    }

    // The front picture closed without saving ("Don't Save" is its N key),
    // a new white one of the same size opened with the palettes hidden (so
    // that only it shows paper white), the newest script played into it and
    // its canvas once dry.
    void replay_into_new_picture(Shot* out)
    {
        command_key(frame_, XK_w);
        wait_idle(frame_);
        for (int attempt = 0; attempt < 10 && find_content(); ++attempt) {
            key(frame_, XK_n);
            wait_idle(frame_);
        }
        ASSERT_FALSE(find_content()) << "the picture did not close";
        if (palettes_shown_) {
            ASSERT_TRUE(choose_menu_item(frame_, program_test::kWindowMenuTitle,
                                         program_test::kHidePalettesItem, {}));
            palettes_shown_ = false;
            wait_idle(frame_);
        }
        // The frame once still (the palettes gone), so that the New dialog
        // is what changes it next.
        Shot empty = shot(whole_frame());
        for (int tries = 0; tries < 30; ++tries) {
            wait_idle(frame_);
            Shot now = shot(whole_frame());
            if (now == empty)
                break;
            empty = std::move(now);
        }
        // New (its dialog may be slow to come with no picture open: asked
        // again until a picture shows), and Return takes the dialog's values.
        bool opened = false;
        for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
            command_key(frame_, XK_n);
            if (!wait_until([&] { return shot(whole_frame()) != empty; }, 10))
                continue;
            wait_idle(frame_);
            key(frame_, XK_Return);
            opened = wait_until([&] { return find_content(); }, 10);
        }
        ASSERT_TRUE(opened) << "no new picture";
        canvas_ = expect_view(program_test::ViewPrediction{kWidth, kHeight, 1.0}, "new picture");
        pointer_off_canvas();
        ASSERT_TRUE(wait_until([&] { return painted(canvas_now()) == 0; }, 5))
            << "the new picture is not white";
        ASSERT_TRUE(scripts_item(kPlaybackScript)) << "Playback Script";
        ASSERT_NO_FATAL_FAILURE(play_last_listed_script());
        // The script list's click leaves the pointer over the canvas.
        pointer_off_canvas();
        int changes = 0;
        ASSERT_TRUE(dried(out, &changes)) << "the replay never stopped changing";
    }

    bool palettes_shown_ = false;
    ScreenRect canvas_;
};

TEST_F(WaterColorDiffusionApp, AStrokeSpreadsOnIdleUntilDryAndItsRecordingPlaysBackAlike)
{
    ASSERT_TRUE(open_document(kWidth, kHeight, kPaper)) << read_text(log_);
    canvas_ = expect_view(program_test::ViewPrediction{kWidth, kHeight, 1.0}, "opened");
    ASSERT_EQ(canvas_.width(), kWidth) << "the whole picture shows";
    ASSERT_TRUE(bring_palettes_back(frame_)) << "the palettes did not come back";
    palettes_shown_ = true;
    ASSERT_NO_FATAL_FAILURE(choose(frame_, kCategory, kVariant));

    ASSERT_TRUE(scripts_item(kRecordScript)) << "Record Script";
    wait_idle(frame_);
    stroke();
    // Right after the stroke the water is still flowing: the canvas keeps
    // changing, and the paint reaches further than it did at first.
    const Shot first = canvas_now();
    Shot dry;
    int changes = 0;
    ASSERT_TRUE(dried(&dry, &changes)) << "the canvas never stopped changing" << read_text(log_);
    EXPECT_GE(changes, 2) << "the stroke did not spread step by step";
    EXPECT_GT(painted(dry), painted(first)) << "the paint did not spread";
    // Where the view puts the path, the paint shows all along it (the dab
    // is 10 pixels round: the row and 3 rows either side), and nothing
    // lies far from it.
    for (int x = kFrom + 10; x < kTo - 10; x += 10) {
        bool dark = false;
        for (int y = kRow - 3; y <= kRow + 3 && !dark; ++y)
            dark = dry.at(canvas_.left + x, canvas_.top + y) != kPaper;
        EXPECT_TRUE(dark) << "no paint at column " << x;
    }
    for (int x = 0; x < kWidth; ++x)
        for (int y : {0, 40, kHeight - 40, kHeight - 1})
            EXPECT_EQ(dry.at(canvas_.left + x, canvas_.top + y), kPaper) << "paint at " << x << ", " << y;
    expect_like_golden(dry, kGolden);

    ASSERT_TRUE(stop_recording_as("wash")) << "Stop Recording";

    // Played back twice, each time into a new white picture, the recording
    // gives the same pixels both times: its start_random restarts the
    // generators, and each of its diffusion steps runs where it was
    // recorded (a played session takes no steps of its own), so the water
    // flows the same way.
    Shot replays[2];
    for (Shot& replayed : replays) {
        ASSERT_NO_FATAL_FAILURE(replay_into_new_picture(&replayed));
        EXPECT_GT(painted(replayed), 0) << "the replay painted nothing";
    }
    EXPECT_TRUE(replays[0].pixels == replays[1].pixels) << "two replays of one recording differ";
}

} // namespace
} // namespace watercolor_diffusion_app_test
