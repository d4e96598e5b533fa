// JPEG files as a person uses them: a picture cjpeg made opens with the
// colours djpeg decodes on the screen; Save As JPEG shows the options dialog
// (against a golden picture looked at by hand), takes a preset and a step of
// the quality slider, and writes the file identify and djpeg read with that
// quality and density; the preview pans under a drag; Cancel writes nothing.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/app/fill_flip_fixture.h"
#include "tests/app/palette_fixture.h"

namespace program_test {
namespace {

// The picture: paper with a block of another colour off its middle lines
// (where the fixture looks for the paper), both on
// whole 16-pixel coding blocks so that each decodes flat.
constexpr int kWidth = 320, kHeight = 208;
constexpr uint32_t kPaperColour = 0x4080C0, kBlockColour = 0xE0C020;
constexpr int kBlockLeft = 32, kBlockTop = 32, kBlockSide = 48;

// Dialog 196 and its items (top, left, bottom, right in its content).
constexpr int kDialogWidth = 600, kDialogHeight = 316;
constexpr OktRect kOk{280, 504, 300, 584};
constexpr OktRect kCancel{280, 412, 300, 492};
constexpr OktRect kHigh{34, 160, 54, 290};
constexpr OktRect kMedium{56, 24, 76, 150};
constexpr OktRect kQualitySlider{90, 112, 110, 250};
constexpr OktRect kPreview{16, 312, 264, 584};

std::string file_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool shell(const std::string& command)
{
    return std::system((command + " 2>/dev/null").c_str()) == 0;
}

// A binary PPM's pixels (0x00RRGGBB), or nothing.
std::vector<uint32_t> ppm_pixels(const std::string& path, int width, int height)
{
    const std::string bytes = file_text(path);
    const std::string head = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    if (bytes.compare(0, head.size(), head) != 0 || bytes.size() != head.size() + size_t(width * height * 3))
        return {};
    std::vector<uint32_t> pixels;
    for (size_t i = head.size(); i < bytes.size(); i += 3)
        pixels.push_back(uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 |
                         uint8_t(bytes[i + 2]));
    return pixels;
}

class JpegFilesApp : public FillFlipProgram {
  protected:
    // Makes the picture with cjpeg and opens it; `decoded_` receives what
    // djpeg makes of the file.
    bool open_cjpeg_picture()
    {
        const std::string ppm = home_.path() + "/source.ppm", jpeg = home_.path() + "/made.jpg",
                          back = home_.path() + "/decoded.ppm";
        std::string bytes = "P6\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n255\n";
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const bool block = x >= kBlockLeft && x < kBlockLeft + kBlockSide && y >= kBlockTop &&
                                   y < kBlockTop + kBlockSide;
                const uint32_t c = block ? kBlockColour : kPaperColour;
                bytes += char(c >> 16);
                bytes += char(c >> 8);
                bytes += char(c);
            }
        std::ofstream(ppm, std::ios::binary) << bytes;
        if (!shell("cjpeg -quality 95 -outfile '" + jpeg + "' '" + ppm + "'") ||
            !shell("djpeg -pnm -outfile '" + back + "' '" + jpeg + "'")) {
            ADD_FAILURE() << "cjpeg or djpeg failed";
            return false;
        }
        decoded_ = ppm_pixels(back, kWidth, kHeight);
        if (decoded_.empty()) {
            ADD_FAILURE() << "djpeg gave no picture";
            return false;
        }
        const std::string made = file_text(jpeg);
        return open_picture_file("photo.jpg", std::vector<uint8_t>(made.begin(), made.end()), decoded_[0],
                                 kWidth, kHeight, &canvas_);
    }
    // File > Save As `name` in the home folder (where the file dialogs
    // start): true once dialog 196 shows.
    bool save_as_to_options(const std::string& name)
    {
        if (!save_as_named(name))
            return false;
        return wait_until([&] { return (dialog_ = framed_window(kDialogWidth, kDialogHeight)).has_value(); },
                          20);
    }
    // The area once two looks at the idle program agree.
    Shot settled_area(const ScreenRect& r)
    {
        Shot last = shot(r);
        (void)wait_until(
            [&] {
                wait_idle(frame_);
                Shot now = shot(r);
                const bool same = now == last;
                last = std::move(now);
                return same;
            },
            10);
        return last;
    }
    std::string pictures() const { return home_.path() + "/pictures"; }
    size_t temporary_files() const
    {
        size_t count = 0;
        if (fs::exists(home_.path() + "/tmp"))
            for (const auto& entry : fs::directory_iterator(home_.path() + "/tmp"))
                count += entry.path().filename().string().rfind("PreviewTmpFile", 0) == 0;
        return count;
    }

    std::vector<uint32_t> decoded_;
    ScreenRect canvas_{};
    std::optional<OktPoint> dialog_;
};

TEST_F(JpegFilesApp, APictureCjpegMadeShowsTheColoursDjpegDecodes)
{
    ASSERT_TRUE(open_cjpeg_picture()) << read_text(log_);
    // At 100% each picture pixel is one screen pixel.
    Shot seen;
    ASSERT_TRUE(settle_canvas(canvas_, &seen)) << "the canvas did not settle";
    ASSERT_EQ(seen.pixels.size(), decoded_.size());
    size_t differ = 0;
    for (size_t i = 0; i < decoded_.size(); ++i)
        differ += seen.pixels[i] != decoded_[i];
    EXPECT_EQ(differ, 0u) << "pixels that differ from djpeg's";
    EXPECT_NE(seen.at(canvas_.left + kBlockLeft + 20, canvas_.top + kBlockTop + 20), decoded_[0])
        << "the block shows";
}

TEST_F(JpegFilesApp, SaveAsThroughTheOptionsDialogWritesTheChosenQuality)
{
    ASSERT_TRUE(open_cjpeg_picture()) << read_text(log_);
    ASSERT_TRUE(save_as_to_options("saved.jpg")) << "no JPEG options dialog\n" << read_text(log_);
    const ScreenRect whole{dialog_->h, dialog_->v, dialog_->h + kDialogWidth, dialog_->v + kDialogHeight};
    // The dialog as it opens: the options as they stand (100%, the brush
    // library's last write) and the preview of the picture's middle.
    const Shot opened = settled_area(whole);
    std::vector<unsigned long> seen(opened.pixels.begin(), opened.pixels.end());
    palette_app::expect_golden(seen, palette_app::Box{whole.left, whole.top, whole.width(), whole.height()},
                               "jpeg_options_dialog.ppm");
    // The picture behind the dialog is drawn again where the file dialog covered it.
    ASSERT_TRUE(canvas_.right <= whole.left || canvas_.bottom <= whole.top) << "the dialog covers the canvas";
    Shot behind;
    ASSERT_TRUE(settle_canvas(canvas_, &behind)) << "the canvas did not settle";
    ASSERT_EQ(behind.pixels.size(), decoded_.size());
    size_t stale = 0;
    for (size_t i = 0; i < decoded_.size(); ++i)
        stale += behind.pixels[i] != decoded_[i];
    EXPECT_EQ(stale, 0u) << "pixels of the picture behind the options dialog not drawn again";

    // Medium (65%), then five steps of the slider's right arrow box (the
    // last 16 pixels of its frame): 0x10000 × 0.65 rounds to 42598, a step
    // is 0x10000 / 100 = 655, so the slider shows 70% and holds 45873, which
    // is 69.99...% and library quality 69; it selects the 80% preset.
    press_item(*dialog_, kMedium);
    const ScreenRect slider = item_area(*dialog_, kQualitySlider);
    for (int step = 0; step < 5; ++step) {
        move_to(frame_, slider.right - 9, (slider.top + slider.bottom) / 2 - 1);
        button(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        button(false);
        wait_idle(frame_);
    }
    // The High radio is filled: its circle (the item's first 16 pixels) darker
    // than Medium's.
    (void)settled_area(whole);
    const OktRect high_circle{kHigh.top, kHigh.left, kHigh.bottom, int16_t(kHigh.left + 16)};
    const OktRect medium_circle{kMedium.top, kMedium.left, kMedium.bottom, int16_t(kMedium.left + 16)};
    EXPECT_GT(dark_in_item(*dialog_, high_circle), dark_in_item(*dialog_, medium_circle) + 4)
        << "70% selects the 80% preset";

    press_item(*dialog_, kOk);
    const std::string saved = home_.path() + "/saved.jpg";
    ASSERT_TRUE(wait_until([&] { return fs::exists(saved) && fs::file_size(saved) > 0; }, 20))
        << read_text(log_);
    ASSERT_TRUE(wait_until([&] { return temporary_files() == 0; }, 10)) << "the preview file stayed";
    const std::string report = home_.path() + "/identify.txt";
    ASSERT_TRUE(shell("identify -format '%Q %x %y %w %h' '" + saved + "' > '" + report + "'"));
    EXPECT_EQ(file_text(report), "69 72 72 320 208");
    const std::string back = home_.path() + "/saved.ppm";
    ASSERT_TRUE(shell("djpeg -pnm -outfile '" + back + "' '" + saved + "'"));
    const std::vector<uint32_t> pixels = ppm_pixels(back, kWidth, kHeight);
    ASSERT_EQ(pixels.size(), decoded_.size());
    // The block comes back near its colour.
    const uint32_t block = pixels[size_t((kBlockTop + 24) * kWidth + kBlockLeft + 24)];
    for (int shift : {0, 8, 16})
        EXPECT_NEAR(int((block >> shift) & 0xFF),
                    int((decoded_[size_t((kBlockTop + 24) * kWidth + kBlockLeft + 24)] >> shift) & 0xFF), 6);
}

TEST_F(JpegFilesApp, CancelWritesNothingAndDraggingPansThePreview)
{
    ASSERT_TRUE(open_cjpeg_picture()) << read_text(log_);
    ASSERT_TRUE(save_as_to_options("never.jpg")) << "no JPEG options dialog\n" << read_text(log_);
    const ScreenRect preview = item_area(*dialog_, kPreview);
    const Shot before = settled_area(preview);

    // The picture (320 wide) is wider than the preview (272): a drag of 20
    // pixels to the left moves what shows 20 pixels to the left (the pan
    // may go 136 - 112 = 24 pixels that way before the picture's edge).
    const int x = (preview.left + preview.right) / 2, y = (preview.top + preview.bottom) / 2;
    move_to(frame_, x, y);
    button(true);
    for (int step = 1; step <= 4; ++step) {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        move_to(frame_, x - 5 * step, y);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    button(false);
    const Shot after = settled_area(preview);
    ASSERT_NE(after, before) << "the preview did not move";
    size_t differ = 0, compared = 0;
    for (int v = preview.top; v < preview.bottom; ++v)
        for (int h = preview.left; h + 20 < preview.right; ++h, ++compared)
            differ += after.at(h, v) != before.at(h + 20, v);
    EXPECT_LT(differ, compared / 100) << "the preview did not move by the drag";

    press_item(*dialog_, kCancel);
    ASSERT_TRUE(wait_until([&] { return !framed_window(kDialogWidth, kDialogHeight); }, 10));
    ASSERT_TRUE(wait_until([&] { return temporary_files() == 0; }, 10)) << "the preview file stayed";
    EXPECT_FALSE(fs::exists(home_.path() + "/never.jpg"));
    EXPECT_FALSE(fs::exists(pictures() + "/never.jpg"));
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(pictures()))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 1u) << "only the opened picture";
}

} // namespace
} // namespace program_test
