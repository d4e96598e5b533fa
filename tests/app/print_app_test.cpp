// Printing as a painter does it: a picture opened from a file is printed
// through File > Print to a PostScript file in each of the four modes chosen
// in the print dialog (fit to page turned off, so that one picture pixel is
// one printed dot at the picture's 72 ppi), and Ghostscript's rendering of
// each file shows the picture's pixels where the page centres it: the
// composite and colour modes its colours, the grey mode the weighted grey,
// separations four plates. Fit to page turned on and the dialog cancelled
// stays on: the next job prints the picture scaled to the page.
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "tests/app/dialog_fixture.h"
#include "tests/support/command_output.h"

namespace print_app_test {
namespace {

namespace fs = std::filesystem;
using namespace dialog_screen;
using program_test::read_text;
using program_test::wait_until;
using program_test::write_bytes_at;

constexpr int kWidth = 40, kHeight = 30;
constexpr size_t kFileMenu = 1;
constexpr int kPrintItem = 18;
const std::set<int> kFileSeparators = {6, 11, 16, 19, 23};
// Template 1601: the mode radios (1061 to 1064) and fit to page (1045).
constexpr int16_t kPrintDialog = 1601;
constexpr OktPoint kModeAt[4] = {{122, 16}, {122, 210}, {144, 16}, {144, 210}};
constexpr OktPoint kFitAt{192, 16};
// The save dialog that names the file.
constexpr int16_t kSaveDialog = 1611;

uint32_t picture(int x, int y)
{
    return uint32_t(40 + x * 5) << 16 | uint32_t(30 + y * 6) << 8 | uint32_t((x * 3 + y * 7) & 0xFF);
}

// Ghostscript's 72-dpi pages of a file, as RGB: one PPM a page.
struct Page {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    uint32_t at(int x, int y) const
    {
        const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
        return uint32_t(rgb[i]) << 16 | uint32_t(rgb[i + 1]) << 8 | rgb[i + 2];
    }
};
std::vector<Page> render(const std::string& file)
{
    std::vector<uint8_t> out;
    std::vector<Page> pages;
    if (!run_command("gs -q -dSAFER -dBATCH -dNOPAUSE -r72 -sDEVICE=ppmraw -sOutputFile=- '" + file + "'",
                     &out))
        return pages;
    size_t at = 0;
    // A header's next field, past blanks and Ghostscript's comment lines.
    const auto field = [&] {
        while (at < out.size() && (std::isspace(out[at]) || out[at] == '#'))
            if (out[at] == '#')
                while (at < out.size() && out[at] != '\n')
                    ++at;
            else
                ++at;
        std::string text;
        while (at < out.size() && !std::isspace(out[at]))
            text.push_back(char(out[at++]));
        return text;
    };
    while (at + 15 < out.size() && field() == "P6") {
        Page p;
        p.width = std::atoi(field().c_str());
        p.height = std::atoi(field().c_str());
        (void)field();
        ++at;
        const size_t n = size_t(p.width) * size_t(p.height) * 3;
        if (at + n > out.size())
            break;
        p.rgb.assign(out.begin() + long(at), out.begin() + long(at + n));
        at += n;
        pages.push_back(std::move(p));
    }
    return pages;
}

class PrintApp : public DialogScreenTest {
  protected:
    // The program started on a BMP of the picture (ImageMagick makes it).
    bool start_on_picture()
    {
        std::string ppm = "P6 " + std::to_string(kWidth) + " " + std::to_string(kHeight) + " 255\n";
        std::vector<uint8_t> bytes(ppm.begin(), ppm.end());
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const uint32_t c = picture(x, y);
                bytes.insert(bytes.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
            }
        write_bytes_at(home_.path() + "/picture.ppm", bytes);
        if (std::system(("convert '" + home_.path() +
                         "/picture.ppm' -density 72 -units PixelsPerInch 'BMP3:" + home_.path() +
                         "/picture.bmp'")
                            .c_str()) != 0)
            return false;
        std::vector<std::string> environment = child_environment();
        environment.push_back("CUPS_SERVER=" + home_.path() + "/no-cups.sock");
        log_ = home_.path() + "/program.log";
        start_with(environment, {"picture.bmp"}, home_.path(), log_);
        frame_ = wait_for_ready_frame(30);
        return frame_ != Window(0);
    }
    // File > Print: the print dialog's content corner.
    std::optional<OktPoint> open_print_dialog()
    {
        if (!choose_menu_item(frame_, kFileMenu, kPrintItem, kFileSeparators))
            return std::nullopt;
        return wait_for_dialog(dialog(false, kPrintDialog));
    }
    void click_item(OktPoint dialog_at, OktPoint item)
    {
        click(frame_, dialog_at.h + item.h + 8, dialog_at.v + item.v + 9);
        wait_idle(frame_);
    }
    // Print pressed, the file named in the save dialog; its path once written.
    std::string print_to(const std::string& name)
    {
        key(frame_, XK_Return);
        if (!wait_for_dialog(dialog(false, kSaveDialog)).has_value()) {
            ADD_FAILURE() << "no dialog to name the file\n" << read_text(log_);
            return {};
        }
        type_text(frame_, name);
        key(frame_, XK_Return);
        const std::string path = home_.path() + "/" + name;
        if (!wait_until([&] { return fs::exists(path); }, 30)) {
            ADD_FAILURE() << name << " was not written\n" << read_text(log_);
            return {};
        }
        wait_idle(frame_);
        return path;
    }
    // The picture's top-left on a rendered page: a quarter inch in, centred.
    static int left() { return 18 + (576 - kWidth) / 2; }
    static int top() { return 18 + (756 - kHeight) / 2; }

    std::string log_;
};

TEST_F(PrintApp, EachModePrintsThePictureToAFileAndFitToPageSurvivesCancel)
{
    if (!run_command<std::string>("gs --version", nullptr))
        GTEST_SKIP() << "Ghostscript (gs) is not installed";
    ASSERT_TRUE(start_on_picture()) << "the program did not start on the picture\n" << read_text(log_);
    wait_idle(frame_);

    // Fit to page off (it stays so), then each mode in turn.
    for (int mode = 1; mode <= 4; ++mode) {
        const std::optional<OktPoint> at = open_print_dialog();
        ASSERT_TRUE(at.has_value()) << "no print dialog for mode " << mode << "\n" << read_text(log_);
        if (mode == 1)
            click_item(*at, kFitAt);
        click_item(*at, kModeAt[mode - 1]);
        const std::string file = print_to("mode" + std::to_string(mode) + ".ps");
        ASSERT_FALSE(file.empty());
        const std::vector<Page> pages = render(file);
        ASSERT_EQ(pages.size(), mode == 3 ? 4u : 1u) << "mode " << mode;
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const uint32_t c = picture(x, y), r = c >> 16, g = (c >> 8) & 255, b = c & 255;
                uint32_t want = c;
                if (mode == 4) {
                    const uint32_t grey = (30 * r + 59 * g + 11 * b) / 100;
                    want = grey * 0x010101;
                }
                if (mode == 3) {
                    // A plate is grey: white where its ink is none.
                    const uint32_t seen = pages[3].at(left() + x, top() + y);
                    wrong += (seen >> 16) != (seen & 255);
                    continue;
                }
                wrong += pages[0].at(left() + x, top() + y) != want;
            }
        EXPECT_EQ(wrong, 0) << "mode " << mode << ": pixels of the print that are not the picture's";
        EXPECT_EQ(pages[0].at(left() - 2, top() - 2), 0xFFFFFFu) << "paper round the picture, mode " << mode;
    }

    // Fit to page turned on in a cancelled dialog stays on.
    std::optional<OktPoint> at = open_print_dialog();
    ASSERT_TRUE(at.has_value());
    click_item(*at, kFitAt);
    key(frame_, XK_Escape);
    ASSERT_TRUE(
        wait_until([&] { return !find_dialog(shot(), dialog(false, kPrintDialog)).has_value(); }, 10));
    at = open_print_dialog();
    ASSERT_TRUE(at.has_value());
    click_item(*at, kModeAt[1]);
    const std::string fitted = print_to("fitted.ps");
    ASSERT_FALSE(fitted.empty());
    const std::vector<Page> pages = render(fitted);
    ASSERT_EQ(pages.size(), 1u);
    // 40 x 30 fitted to 8 x 10.5 in: 0.995 x 8 / 40 in a pixel, 14.328 dots.
    const double scale = 0.995 * 8.0 / kWidth * 72;
    const int printed_w = int(kWidth * scale + 0.5), printed_h = int(kHeight * scale + 0.5);
    const int x0 = 18 + (576 - printed_w) / 2, y0 = 18 + (756 - printed_h) / 2;
    EXPECT_EQ(pages[0].at(x0 + int(scale * 10.5), y0 + int(scale * 20.5)), picture(10, 20));
    EXPECT_EQ(pages[0].at(x0 + printed_w - 3, y0 + printed_h - 3), picture(kWidth - 1, kHeight - 1));
}

} // namespace
} // namespace print_app_test
