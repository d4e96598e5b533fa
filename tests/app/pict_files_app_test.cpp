// Picture files as a person trades them: a PICT that ImageMagick made from
// a picture of coloured squares opens in the program on the command line
// and shows every pixel where the view puts it; Save As with a ".pct" name
// writes a PICT that ImageMagick reads back to the same pixels, and the
// program opens again showing them; Save As cancelled writes nothing.
// Every check reads the screen or ImageMagick's output against the picture
// written here.
#include <cstdlib>

#include "tests/app/canvas_fixture.h"
#include "tests/app/file_fixture.h"
#include "tests/app/picture_app_fixture.h"

namespace program_test {
namespace {

constexpr int kPictWidth = 240, kPictHeight = 160;
constexpr uint32_t kPictPaper = 0x3366CC;

// Paper with squares of 12 pixels, 8 apart, each its own colour (none
// white, grey or the paper's); a margin of paper and the middle row and
// column, by which the fixture finds the window and the canvas.
uint32_t pict_picture(int x, int y)
{
    const bool margin = x < 8 || y < 8 || x >= kPictWidth - 8 || y >= kPictHeight - 8;
    if (margin || x % 20 < 8 || y % 20 < 8)
        return kPictPaper;
    return uint32_t(0x50 + (x / 20) * 13) << 16 | uint32_t(0x20 + (y / 20) * 23) << 8 |
           uint32_t(0x90 + x % 7);
}

class PictFilesApp : public PictureFileProgram {
  protected:
    PictFilesApp() : PictureFileProgram(pict_picture, kPictWidth, kPictHeight) {}
};

} // namespace

TEST_F(PictFilesApp, ImageMagicksPictOpensAndSaveAsPictReadsBackThereAndHere)
{
    // ImageMagick's PICT of the picture, made from a PPM.
    const std::string made = home_.path() + "/made";
    fs::create_directory(made);
    const std::vector<uint8_t> rgb = picture_rgb(pict_picture, kPictWidth, kPictHeight);
    write_ppm_at(made + "/in.ppm", rgb, kPictWidth, kPictHeight);
    ASSERT_EQ(std::system(("convert '" + made + "/in.ppm' 'PICT:" + made + "/blocks.pct'").c_str()), 0);
    ASSERT_EQ(imagemagick_rgb_as("PICT", made + "/blocks.pct"), rgb);

    ASSERT_TRUE(open_picture_file("blocks.pct", file_bytes_at(made + "/blocks.pct"), kPictPaper, kPictWidth,
                                  kPictHeight, &canvas_))
        << "canvas " << canvas_ << " in " << content_ << "\n"
        << read_text(log_);
    ASSERT_TRUE(shows_picture()) << wrong_ << " pixels differ from the picture\n" << read_text(log_);

    // Save As, cancelled: no file appears in the home folder.
    const std::set<std::string> before = [&] {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(home_.path()))
            names.insert(entry.path().filename().string());
        return names;
    }();
    const std::vector<unsigned long> shown = frame_pixels(frame_);
    ASSERT_TRUE(choose_menu_item(frame_, 1, kFileSaveAs, kFileSeparators)) << read_text(log_);
    ASSERT_TRUE(wait_for_change(frame_, shown, 20)) << "no Save As dialog\n" << read_text(log_);
    type_text(frame_, "never.pct");
    const std::vector<unsigned long> dialog = settled_pixels(frame_);
    key(frame_, XK_Escape);
    ASSERT_TRUE(wait_for_change(frame_, dialog, 20)) << "the Save As dialog stayed\n" << read_text(log_);
    ASSERT_TRUE(shows_picture()) << wrong_ << " pixels differ after the cancelled save\n" << read_text(log_);
    std::set<std::string> after;
    for (const auto& entry : fs::directory_iterator(home_.path()))
        after.insert(entry.path().filename().string());
    EXPECT_EQ(after, before);

    // Save As a PICT, then the program again on it.
    const std::string saved = save_as_quit_and_reopen("copy.pct");
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(imagemagick_rgb_as("PICT", saved), rgb)
        << "ImageMagick does not read the saved PICT as the picture";
    ASSERT_TRUE(wait_until([&] { return find_canvas_by_paper(kPictWidth, kPictHeight, &canvas_); }, 10))
        << read_text(log_);
    EXPECT_TRUE(shows_picture()) << wrong_ << " pixels differ after reopening\n" << read_text(log_);
    command_key(frame_, XK_q);
    EXPECT_EQ(wait_exit(pid_, 30), 0) << read_text(log_);
}

} // namespace program_test
