// GIF files as a person opens them: a GIF that ImageMagick made, interlaced,
// from a picture of coloured squares opens in the program on the command
// line and shows every pixel where the view puts it, in the colours
// ImageMagick itself reads from the file. Every check reads the screen or
// ImageMagick's output against the picture written here.
#include <cstdlib>

#include "tests/app/canvas_fixture.h"
#include "tests/app/file_fixture.h"
#include "tests/app/picture_app_fixture.h"

namespace program_test {
namespace {

constexpr int kGifWidth = 200, kGifHeight = 150;
constexpr uint32_t kGifPaper = 0x3366CC;

// Paper with squares of 10 pixels, 6 apart, in 40 colours (none white,
// grey or the paper's); a margin of paper and the middle row and column,
// by which the fixture finds the window and the canvas.
uint32_t gif_picture(int x, int y)
{
    const bool margin = x < 8 || y < 8 || x >= kGifWidth - 8 || y >= kGifHeight - 8;
    if (margin || x % 16 < 6 || y % 16 < 6 || x / 16 == kGifWidth / 32 || y / 16 == kGifHeight / 32)
        return kGifPaper;
    const int k = (x / 16 + 3 * (y / 16)) % 40;
    return uint32_t(0x40 + k * 4) << 16 | uint32_t(0xF0 - k * 5) << 8 | uint32_t(0x10 + (k % 7) * 30);
}

// Whether the first image of a GIF file is marked interlaced.
bool interlaced(const std::vector<uint8_t>& b)
{
    if (b.size() < 13)
        return false;
    size_t at = 13 + ((b[10] & 0x80) != 0 ? size_t(3) * (size_t(2) << (b[10] & 7)) : 0);
    while (at < b.size() && b[at] == 0x21) {
        at += 2;
        while (at < b.size() && b[at] != 0)
            at += size_t(b[at]) + 1;
        ++at;
    }
    return at + 9 < b.size() && b[at] == 0x2C && (b[at + 9] & 0x40) != 0;
}

class GifFilesApp : public PictureFileProgram {
  protected:
    GifFilesApp() : PictureFileProgram(gif_picture, kGifWidth, kGifHeight) {}
};

} // namespace

TEST_F(GifFilesApp, AnInterlacedGifOfImageMagickOpensShowingItsColours)
{
    const std::string made = home_.path() + "/made";
    fs::create_directory(made);
    const std::vector<uint8_t> rgb = picture_rgb(gif_picture, kGifWidth, kGifHeight);
    write_ppm_at(made + "/in.ppm", rgb, kGifWidth, kGifHeight);
    ASSERT_EQ(
        std::system(("convert '" + made + "/in.ppm' -interlace GIF 'GIF:" + made + "/squares.gif'").c_str()),
        0);
    // ImageMagick keeps the 41 colours exactly: the screen must show them.
    ASSERT_EQ(imagemagick_rgb_as("GIF", made + "/squares.gif"), rgb);
    const std::vector<uint8_t> bytes = file_bytes_at(made + "/squares.gif");
    ASSERT_TRUE(interlaced(bytes)) << "ImageMagick wrote a plain GIF";
    ASSERT_TRUE(open_picture_file("squares.gif", bytes, kGifPaper, kGifWidth, kGifHeight, &canvas_))
        << "canvas " << canvas_ << " in " << content_ << "\n"
        << read_text(log_);
    EXPECT_TRUE(shows_picture()) << wrong_ << " pixels differ from the picture\n" << read_text(log_);
    command_key(frame_, XK_q);
    EXPECT_EQ(wait_exit(pid_, 30), 0) << read_text(log_);
}

} // namespace program_test
