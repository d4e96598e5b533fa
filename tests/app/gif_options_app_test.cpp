// Saving a GIF as a painter does it: a picture of two green blocks on orange
// opened in the program, the left block selected with the magic wand, File >
// Save As with a name ending in .gif, then the GIF Options dialog. Its look
// is kept as a golden picture; the preview is dragged and shows the part of
// the picture the drag brings in; 16 colours and transparency are chosen and
// the threshold slider is moved; OK writes the file, which ImageMagick reads
// as a GIF 89a of 16 colours whose orange is transparent and whose blocks are
// green. A second Save As cancelled in the dialog writes nothing. With the
// three image-map boxes ticked, the maps are written beside the GIF.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "tests/app/file_fixture.h"
#include "tests/app/fill_flip_fixture.h"
#include "tests/app/palette_fixture.h"
#include "tests/support/command_output.h"

namespace program_test {
namespace gif_options_app {
namespace {

constexpr int kPictureWidth = 300, kPictureHeight = 200;
constexpr uint32_t kOrange = 0xC08040, kGreen = 0x30B040;
constexpr int kWandTool = 6;

struct Block {
    int left, top, right, bottom;
    bool in(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};
constexpr Block kLeftBlock{30, 30, 110, 90};
constexpr Block kRightBlock{180, 110, 260, 170};

uint32_t picture(int x, int y)
{
    return kLeftBlock.in(x, y) || kRightBlock.in(x, y) ? kGreen : kOrange;
}

// The still dialog: the resource's width, and its height cut above the
// animation items (their heading's top, 352, less 8).
constexpr int kDialogWidth = 670, kDialogHeight = 344;
// Items of dialog 194 (top, left, bottom, right in the content), from
// resources/intl/gif_options.rtext.
constexpr OktRect kPreviewItem{16, 16, 276, 276};
constexpr OktRect kCancelItem{304, 100, 324, 180};
constexpr OktRect kSixteenColoursItem{78, 308, 98, 420};
constexpr OktRect kTransparencyItem{196, 308, 216, 654};
constexpr OktRect kThresholdItem{242, 404, 262, 612};
constexpr OktRect kNcsaItem{316, 308, 336, 390};
constexpr OktRect kCernItem{316, 398, 336, 480};
constexpr OktRect kClientSideItem{316, 488, 336, 654};

bool near(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift : {16, 8, 0})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

// What a command prints, and whether it ended with status 0.
bool run_tool(const std::string& command, std::string* output)
{
    return run_command(command, output);
}

class GifOptionsApp : public FillFlipProgram {
  protected:
    bool open_picture()
    {
        return open_picture_file("blocks.rif", raw_native_document(kPictureHeight, kPictureWidth, picture),
                                 kOrange, kPictureWidth, kPictureHeight, &canvas_);
    }

    // Every file under the home folder named `name`.
    std::vector<fs::path> files_named(const std::string& name) const
    {
        std::vector<fs::path> found;
        for (const auto& entry : fs::recursive_directory_iterator(home_.path()))
            if (entry.path().filename() == name)
                found.push_back(entry.path());
        return found;
    }
    std::vector<fs::path> all_files() const
    {
        std::vector<fs::path> found;
        for (const auto& entry : fs::recursive_directory_iterator(home_.path()))
            if (entry.is_regular_file() && entry.path().filename() != "program.log")
                found.push_back(entry.path());
        std::sort(found.begin(), found.end());
        return found;
    }

    // File > Save As with `name` typed: the GIF Options dialog's content
    // origin once it shows.
    std::optional<OktPoint> save_as_gif(const std::string& name)
    {
        if (!save_as_named(name))
            return std::nullopt;
        std::optional<OktPoint> at;
        if (!wait_until([&] { return (at = framed_window(kDialogWidth, kDialogHeight)).has_value(); }, 20))
            ADD_FAILURE() << "no GIF Options dialog\n" << read_text(log_);
        return at;
    }

    ScreenRect on_screen(OktPoint origin, OktRect item) const
    {
        return ScreenRect{origin.h + item.left, origin.v + item.top, origin.h + item.right,
                          origin.v + item.bottom};
    }
    // A click in the middle of the item; true once the item looks different
    // (a radio button or check box taking the click).
    bool click_item(OktPoint origin, OktRect item)
    {
        const ScreenRect r = on_screen(origin, item);
        const Shot before = shot(r);
        click(frame_, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        return wait_until([&] { return shot(r) != before; }, 10);
    }
    // The preview's screen pixel showing picture point (x, y) when the
    // preview's source starts at picture column `source_left`: the item is
    // narrower than the picture and taller than it, so the rows are centred.
    uint32_t preview_pixel(OktPoint origin, int source_left, int x, int y)
    {
        const ScreenRect item = on_screen(origin, kPreviewItem);
        const int top = item.top + (item.height() - kPictureHeight) / 2;
        const int h = item.left + x - source_left, v = top + y;
        return shot(ScreenRect{h, v, h + 1, v + 1}).pixels[0];
    }

    ScreenRect canvas_;
};

TEST_F(GifOptionsApp, SaveAsGifThroughTheOptionsDialogAndCancelWritesNothing)
{
    ASSERT_TRUE(open_picture()) << read_text(log_);
    ASSERT_TRUE(choose_tool_in_palette(kWandTool)) << "the wand could not be chosen";
    const Shot unselected = shot(canvas_);
    click(frame_, canvas_.left + 70, canvas_.top + 60);
    ASSERT_TRUE(wait_until([&] { return shot(canvas_) != unselected; }, 10)) << "no selection shows";

    const std::optional<OktPoint> dialog = save_as_gif("blocks.gif");
    ASSERT_TRUE(dialog.has_value());
    const OktPoint origin = *dialog;

    // The dialog as it first shows, against the golden picture.
    const ScreenRect whole{origin.h, origin.v, origin.h + kDialogWidth, origin.v + kDialogHeight};
    Shot look = shot(whole);
    ASSERT_TRUE(wait_until(
        [&] {
            wait_idle(frame_);
            Shot again = shot(whole);
            const bool same = again == look;
            look = std::move(again);
            return same;
        },
        10));
    std::vector<unsigned long> seen(look.pixels.begin(), look.pixels.end());
    palette_app::expect_golden(seen, palette_app::Box{whole.left, whole.top, whole.width(), whole.height()},
                               "gif_options_dialog.ppm");

    // The preview shows the middle of the wider picture: its source starts
    // at 300 / 2 - 260 / 2 = 20, so picture column 25, left of the block,
    // is orange at the preview's left edge.
    EXPECT_TRUE(near(preview_pixel(origin, 20, 25, 60), kOrange, 12))
        << std::hex << preview_pixel(origin, 20, 25, 60);
    EXPECT_TRUE(near(preview_pixel(origin, 20, 70, 60), kGreen, 12));
    // A drag to the left brings the picture's right part in, up to its
    // edge: the source then starts at 300 - 260 = 40, and column 45 of the
    // block is at the edge.
    const ScreenRect preview = on_screen(origin, kPreviewItem);
    drag(preview.left + 200, preview.top + 130, preview.left + 100, preview.top + 130, 10);
    EXPECT_TRUE(wait_until([&] { return near(preview_pixel(origin, 40, 45, 60), kGreen, 12); }, 10))
        << "the dragged preview does not show the picture's right part";
    EXPECT_TRUE(near(preview_pixel(origin, 40, 299, 20), kOrange, 12));

    // 16 colours, transparency (offered: the picture has a selection), and
    // the threshold slider dragged to its right end.
    EXPECT_TRUE(click_item(origin, kSixteenColoursItem));
    EXPECT_TRUE(click_item(origin, kTransparencyItem));
    // Transparency shows in the preview: the orange becomes the grey of the
    // transparent colour, or its half-value grid lines.
    EXPECT_TRUE(wait_until(
        [&] {
            const uint32_t p = preview_pixel(origin, 40, 150, 20);
            return near(p, 0xC0C0C0, 4) || near(p, 0x606060, 4);
        },
        10))
        << "the preview shows no transparency";
    const ScreenRect slider = on_screen(origin, kThresholdItem);
    const Shot slider_before = shot(slider);
    drag((slider.left + slider.right) / 2, (slider.top + slider.bottom) / 2, slider.right + 100,
         (slider.top + slider.bottom) / 2, 10);
    EXPECT_TRUE(wait_until([&] { return shot(slider) != slider_before; }, 10)) << "the slider did not move";

    key(frame_, XK_Return);
    std::vector<fs::path> saved;
    ASSERT_TRUE(wait_until([&] { return !(saved = files_named("blocks.gif")).empty(); }, 20))
        << read_text(log_);
    wait_idle(frame_);

    // ImageMagick's reading of the file.
    std::string out;
    ASSERT_TRUE(run_tool("identify -verbose '" + saved[0].string() + "' 2>&1", &out)) << out;
    EXPECT_NE(out.find("Format: GIF"), std::string::npos) << out;
    EXPECT_NE(out.find("Geometry: 300x200+0+0"), std::string::npos) << out;
    EXPECT_NE(out.find("Colormap entries: 16"), std::string::npos) << out;
    const std::vector<uint8_t> head = file_bytes_at(saved[0].string());
    ASSERT_GE(head.size(), 6u);
    EXPECT_EQ(std::string(head.begin(), head.begin() + 6), "GIF89a");
    ASSERT_TRUE(run_tool("convert '" + saved[0].string() + "' -depth 8 rgba:- 2>/dev/null", &out));
    ASSERT_EQ(out.size(), size_t(kPictureWidth) * kPictureHeight * 4);
    auto rgba = [&](int x, int y) {
        const auto* p =
            reinterpret_cast<const uint8_t*>(out.data()) + (size_t(y) * kPictureWidth + size_t(x)) * 4;
        return std::array<uint8_t, 4>{p[0], p[1], p[2], p[3]};
    };
    // Inside the selected block: opaque green. Outside the selection: the
    // orange, and the unselected right block, are transparent.
    for (const auto& [x, y] : {std::pair{70, 60}, std::pair{35, 35}, std::pair{105, 85}}) {
        const auto p = rgba(x, y);
        EXPECT_EQ(p[3], 255) << x << ", " << y;
        EXPECT_TRUE(near(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2], kGreen, 12)) << x << ", " << y;
    }
    for (const auto& [x, y] : {std::pair{5, 5}, std::pair{200, 40}, std::pair{220, 140}, std::pair{299, 199}})
        EXPECT_EQ(rgba(x, y)[3], 0) << x << ", " << y;

    // Save As again, cancelled in the options dialog: no file is written
    // and nothing is left behind.
    const std::vector<fs::path> before = all_files();
    const std::optional<OktPoint> again = save_as_gif("cancelled.gif");
    ASSERT_TRUE(again.has_value());
    const ScreenRect cancel = on_screen(*again, kCancelItem);
    click(frame_, (cancel.left + cancel.right) / 2, (cancel.top + cancel.bottom) / 2);
    EXPECT_TRUE(wait_until([&] { return !framed_window(kDialogWidth, kDialogHeight).has_value(); }, 10))
        << "the dialog stayed";
    EXPECT_TRUE(files_named("cancelled.gif").empty());
    EXPECT_EQ(all_files(), before);

    command_key(frame_, XK_q);
    EXPECT_EQ(wait_exit(pid_, 30), 0) << read_text(log_);
}

// The three image-map boxes ticked: the maps are written beside the GIF,
// named after it, each naming the picture and counting its floaters (none
// here), lines ending in CR LF.
TEST_F(GifOptionsApp, TheImageMapsTickedAreWrittenBesideTheGif)
{
    ASSERT_TRUE(open_picture()) << read_text(log_);
    const std::optional<OktPoint> dialog = save_as_gif("mapped.gif");
    ASSERT_TRUE(dialog.has_value());
    for (const OktRect& item : {kNcsaItem, kCernItem, kClientSideItem})
        EXPECT_TRUE(click_item(*dialog, item)) << item.left;
    key(frame_, XK_Return);
    std::vector<fs::path> saved;
    ASSERT_TRUE(wait_until([&] { return !(saved = files_named("mapped.gifCS.htm")).empty(); }, 20))
        << read_text(log_);
    const fs::path folder = saved[0].parent_path();
    const std::string ncsa = read_text((folder / "mapped.gifNCSA.map").string());
    EXPECT_EQ(ncsa.substr(0, 47), "#\r\n# WWW NCSA Image Map file for 'mapped.gif'\r\n") << ncsa;
    EXPECT_NE(ncsa.find("\r\n# 0 total floaters, 0 have URLs\r\n"), std::string::npos) << ncsa;
    const std::string cern = read_text((folder / "mapped.gifCERN.map").string());
    EXPECT_NE(cern.find("# WWW CERN Image Map file for 'mapped.gif'\r\n"), std::string::npos) << cern;
    const std::string html = read_text(saved[0].string());
    EXPECT_NE(html.find("<img src=\"mapped.gif\" usemap=\"#mapped.gif\">\r\n"), std::string::npos) << html;
    EXPECT_TRUE(fs::exists(folder / "mapped.gif"));
    command_key(frame_, XK_q);
    EXPECT_EQ(wait_exit(pid_, 30), 0) << read_text(log_);
}

} // namespace
} // namespace gif_options_app
} // namespace program_test
