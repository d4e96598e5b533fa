// A layered Photoshop-format file that the peer tool wrote, opened as a
// person opens it: handed to the running program (a double click in the
// file manager). The document window shows the composite where the view
// puts each picture pixel, and the Layers list holds one row per layer
// above the canvas row, each thumbnail showing its own layer's colour.
// Every expected colour comes from the peer tool, not from this program.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/app/layers_list_fixture.h"

namespace layers_list_app {
namespace psd_files_app {
namespace {

constexpr int kWidth = 240, kHeight = 180;
constexpr uint32_t kGround = 0xC08040;
constexpr uint32_t kPatch = 0x1428DC;
// The patch and the half-transparent veil, in picture pixels.
constexpr int kPatchX = 40, kPatchY = 30, kPatchW = 80, kPatchH = 60;
constexpr int kVeilX = 120, kVeilY = 90;

// The colour the peer tool gives the flattened layers at a picture pixel.
bool peer_flattened_pixel(const std::string& file, int x, int y, uint32_t* rgb)
{
    const std::string command = "convert '" + file + "' -delete 0 -background none -flatten -crop 1x1+" +
                                std::to_string(x) + "+" + std::to_string(y) + " -depth 8 rgb:-";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return false;
    unsigned char bytes[3] = {};
    const size_t got = std::fread(bytes, 1, 3, pipe);
    if (pclose(pipe) != 0 || got != 3)
        return false;
    *rgb = uint32_t(bytes[0]) << 16 | uint32_t(bytes[1]) << 8 | bytes[2];
    return true;
}

bool near(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

class PsdFilesProgram : public LayersListProgram {
  protected:
    // Starts the program, finds the Layers list, writes the peer's file and
    // hands it to the program; finds the picture's top-left by the ground.
    bool open_peer_file()
    {
        const std::string pictures = home_.path() + "/pictures";
        std::filesystem::create_directory(pictures);
        file_ = pictures + "/layers.psd";
        const std::string make =
            "convert -size " + std::to_string(kWidth) + "x" + std::to_string(kHeight) +
            " xc:'rgb(192,128,64)' \\( -size 240x180 xc:'rgb(192,128,64)' -set label Ground \\) "
            "\\( -size 80x60 xc:'rgb(20,40,220)' -set label Patch -set page +40+30 \\) "
            "\\( -size 80x60 xc:'rgba(0,255,0,0.5)' -set label Veil -set page +120+90 \\) "
            "-depth 8 -compress RLE '" +
            file_ + "'";
        if (std::system(make.c_str()) != 0)
            return false;
        log_ = home_.path() + "/program.log";
        start({}, home_.path(), log_);
        frame_ = wait_for_ready_frame(30);
        if (frame_ == 0 || !wait_until([&] { return (list_ = find_list()).has_value(); }, 10))
            return false;
        paper_ = kGround;
        const std::string second_log = home_.path() + "/second.log";
        if (wait_exit(start({"layers.psd"}, pictures, second_log), 10) != 0)
            return false;
        return wait_until([&] { return (canvas_ = find_paper()).has_value(); }, 20);
    }
    // The screen pixel of picture pixel (x, y) at the view's 100 %.
    unsigned long at_picture(int x, int y) { return pixel(canvas_->left + x, canvas_->top + y); }

    std::string file_, log_;
};

TEST_F(PsdFilesProgram, PeerLayersShowInTheWindowAndTheLayersList)
{
    ASSERT_TRUE(open_peer_file()) << program_test::read_text(log_);

    // The patch lies exactly where the view puts picture pixels 40 to 119 of
    // row 60: the picture is shown at 100 % from its top-left corner.
    const int row = kPatchY + kPatchH / 2;
    EXPECT_EQ(at_picture(kPatchX - 1, row), kGround);
    EXPECT_EQ(at_picture(kPatchX, row), kPatch);
    EXPECT_EQ(at_picture(kPatchX + kPatchW - 1, row), kPatch);
    EXPECT_EQ(at_picture(kPatchX + kPatchW, row), kGround);
    // Inside the veil the composite is the peer's flattened colour.
    uint32_t veiled = 0;
    ASSERT_TRUE(peer_flattened_pixel(file_, kVeilX + 10, kVeilY + 10, &veiled));
    EXPECT_TRUE(near(uint32_t(at_picture(kVeilX + 10, kVeilY + 10)), veiled, 2))
        << std::hex << at_picture(kVeilX + 10, kVeilY + 10) << " against the peer's " << veiled;
    uint32_t ground = 0;
    ASSERT_TRUE(peer_flattened_pixel(file_, 5, 5, &ground));
    EXPECT_EQ(at_picture(5, 5), ground);

    // Three rows: the veil on top, the patch, then the canvas; nothing below.
    const auto has_colour = [&](const Rect& r, auto test) {
        for (unsigned long v : pixels(frame_, r.left, r.top, r.width, r.height))
            if (test(uint32_t(v & 0xFFFFFF)))
                return true;
        return false;
    };
    // The veil's half green over the thumbnail's checks.
    const auto greenish = [](uint32_t v) {
        const int r = int(v >> 16), g = int((v >> 8) & 0xFF), b = int(v & 0xFF);
        return g > r + 60 && g > b + 60;
    };
    const auto bluish = [](uint32_t v) {
        const int r = int(v >> 16), g = int((v >> 8) & 0xFF), b = int(v & 0xFF);
        return b > r + 100 && b > g + 100;
    };
    EXPECT_TRUE(wait_until(
        [&] {
            return has_colour(thumbnail(0), greenish) && has_colour(thumbnail(1), bluish) &&
                   count(thumbnail(2), [](unsigned long v) { return v == kGround; }) >
                       size_t(kThumbSize * kThumbSize / 2);
        },
        10))
        << has_colour(thumbnail(0), greenish) << has_colour(thumbnail(1), bluish)
        << count(thumbnail(2), [](unsigned long v) { return v == kGround; }) << " list at " << list_->left
        << "," << list_->top;
    EXPECT_FALSE(has_colour(thumbnail(0), bluish));
    EXPECT_FALSE(has_colour(thumbnail(1), greenish));
    const Rect below = row_rect(3);
    EXPECT_EQ(count(Rect{below.left + 1, below.top + 2, below.width - 2, below.height - 4},
                    [](unsigned long v) { return v == 0xFFFFFF; }),
              size_t((below.width - 2) * (below.height - 4)));
}

} // namespace
} // namespace psd_files_app
} // namespace layers_list_app
