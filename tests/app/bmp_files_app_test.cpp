// BMP, PCX and Targa files as a painter meets them: a BMP the peer tool
// (ImageMagick's convert) made is opened from the command line and shows
// its squares where the view puts them; the picture is saved through File >
// Save As, its name typed with each format's extension, and the peer tool
// reads each saved file back as the same picture; a Save As cancelled with
// Escape writes nothing. Every check reads the screen or the peer tool's
// view of the files, against the picture written here.
#include <cstdlib>

#include "tests/app/canvas_fixture.h"
#include "tests/app/file_fixture.h"
#include "tests/app/picture_app_fixture.h"

namespace program_test {
namespace {

constexpr int kRasterWidth = 300, kRasterHeight = 200;
constexpr uint32_t kRasterPaper = 0x4080C0;

// Paper with a grid of 10 x 10 squares 20 pixels apart, each its own colour
// (none white, grey or the paper's): a square in the wrong place, a row
// turned over or channels swapped all show. A 10-pixel margin of paper
// lets the fixture find the canvas.
uint32_t raster_picture(int x, int y)
{
    const bool margin = x < 10 || y < 10 || x >= kRasterWidth - 10 || y >= kRasterHeight - 10;
    if (margin || x % 20 >= 10 || y % 20 < 10)
        return kRasterPaper;
    return uint32_t(0x30 + (x / 20) * 13) << 16 | uint32_t(0x20 + (y / 20) * 20) << 8 |
           uint32_t(0xE0 - (x / 20) * 11);
}

class RasterFilesApp : public PictureFileProgram {
  protected:
    RasterFilesApp() : PictureFileProgram(raster_picture, kRasterWidth, kRasterHeight) {}
    std::string pictures() const { return home_.path() + "/pictures"; }

    // The peer tool's RGB of a file, 0x00RRGGBB, turned as the file says
    // it is shown; empty when it cannot read it.
    std::vector<uint32_t> peer_rgb(const std::string& path)
    {
        const std::string out = home_.path() + "/peer.rgb";
        if (std::system(
                ("convert '" + path + "' -auto-orient -depth 8 'rgb:" + out + "' 2>/dev/null").c_str()) != 0)
            return {};
        const std::vector<uint8_t> bytes = file_bytes_at(out);
        std::vector<uint32_t> rgb(bytes.size() / 3);
        for (size_t i = 0; i < rgb.size(); ++i)
            rgb[i] = uint32_t(bytes[3 * i]) << 16 | uint32_t(bytes[3 * i + 1]) << 8 | bytes[3 * i + 2];
        return rgb;
    }
    // The peer tool's BMP of the picture; empty when it is not installed.
    std::vector<uint8_t> peer_bmp()
    {
        const std::vector<uint8_t> rgb = picture_rgb(raster_picture, kRasterWidth, kRasterHeight);
        const std::string raw = home_.path() + "/picture.rgb", bmp = home_.path() + "/peer.bmp";
        write_bytes_at(raw, rgb);
        const std::string command = "convert -size " + std::to_string(kRasterWidth) + "x" +
                                    std::to_string(kRasterHeight) + " -depth 8 'rgb:" + raw +
                                    "' -type TrueColor 'BMP3:" + bmp + "' 2>/dev/null";
        if (std::system(command.c_str()) != 0)
            return {};
        return file_bytes_at(bmp);
    }
    // Pixels of the canvas on the screen that are not the picture's, the
    // pointer (and the brush's outline with it) moved off the canvas.
    int wrong_on_screen()
    {
        move_to(frame_, content_.left + 20, std::max(content_.top - 10, 0));
        return wrong_pixels();
    }
    // Where a Save As put `name`: the folder the dialog starts in is the
    // document's own or the home.
    std::string saved_path(const std::string& name) const
    {
        for (const std::string& folder : {pictures(), home_.path()})
            if (fs::exists(folder + "/" + name))
                return folder + "/" + name;
        return {};
    }
    // File > Save As, the proposed name replaced by `name`, then Return
    // (save) or Escape (cancel); true once the dialog is up.
    bool save_as(const std::string& name, bool cancel)
    {
        const std::vector<unsigned long> shown = settled_pixels(frame_);
        if (!choose_menu_item(frame_, kFileMenu, kSaveAsItem, kFileSeparators) ||
            !wait_for_change(frame_, shown, 20))
            return false;
        type_text(frame_, name);
        key(frame_, cancel ? XK_Escape : XK_Return);
        return true;
    }
};

TEST_F(RasterFilesApp, APeerBmpOpensAndSavesAsBmpPcxAndTargaThatThePeerReads)
{
    const std::vector<uint8_t> bmp = peer_bmp();
    if (bmp.empty())
        FAIL() << "ImageMagick gave no picture: the file is unreadable there, or convert is missing (the "
                  "test command installs it)";
    std::vector<uint32_t> expected;
    for (int y = 0; y < kRasterHeight; ++y)
        for (int x = 0; x < kRasterWidth; ++x)
            expected.push_back(raster_picture(x, y));
    ASSERT_TRUE(open_picture_file("peer.bmp", bmp, kRasterPaper, kRasterWidth, kRasterHeight, &canvas_))
        << "the BMP did not open as a " << kRasterWidth << " x " << kRasterHeight << " canvas\n"
        << read_text(log_);
    int wrong = 0;
    EXPECT_TRUE(wait_until([&] { return (wrong = wrong_on_screen()) == 0; }, 10))
        << wrong << " pixels of the canvas are not the file's";

    // Cancelled: nothing is written.
    ASSERT_TRUE(save_as("cancelled.bmp", true)) << "no Save As dialog\n" << read_text(log_);
    ASSERT_TRUE(wait_until([&] { return wrong_on_screen() == 0; }, 10)) << "the dialog did not go";
    // Each in the format its extension names: BMP "BM", PCX manufacturer
    // 10, Targa an uncompressed true-colour picture (image type 2).
    struct Saved {
        const char* name;
        size_t at;
        uint8_t mark;
    } saves[] = {{"copy.bmp", 0, 'B'}, {"copy.pcx", 0, 10}, {"copy.tga", 2, 2}};
    for (const Saved& save : saves) {
        // Named, not bound: the lambdas below take it.
        const char* const name = save.name;
        const size_t at = save.at;
        const uint8_t mark = save.mark;
        ASSERT_TRUE(save_as(name, false)) << "no Save As dialog for " << name << "\n" << read_text(log_);
        ASSERT_TRUE(wait_until([&] { return !saved_path(name).empty(); }, 20)) << name << "\n"
                                                                               << read_text(log_);
        EXPECT_EQ(file_bytes_at(saved_path(name)).at(at), mark) << name;
        // The file is renamed into place whole once written.
        std::vector<uint32_t> seen;
        EXPECT_TRUE(wait_until([&] { return (seen = peer_rgb(saved_path(name))) == expected; }, 10))
            << name << ": the peer tool reads " << seen.size() << " pixels, not the picture";
    }
    EXPECT_TRUE(saved_path("cancelled.bmp").empty()) << "a cancelled Save As wrote a file";
    const std::vector<uint8_t> targa = file_bytes_at(saved_path("copy.tga"));
    ASSERT_GE(targa.size(), 18u);
    EXPECT_EQ(targa[0], 8) << "the ID is the file's name";
    EXPECT_EQ(std::string(targa.begin() + 18, targa.begin() + 26), "copy.tga");
    quit();
}

} // namespace
} // namespace program_test
