// Saving separations as a painter does it: a picture of two blocks on
// orange opened in the program, File > Save As with a name ending in .eps,
// then the EPS Options dialog, where the grey composite is chosen and OK
// pressed. Ghostscript renders the main file as the picture's grey (green x
// 59 + red x 30 + blue x 11) / 100, worked here from the picture itself, and
// each of the four plates beside it as a picture of the same size whose
// blocks and paper are each one ink level; a second Save As cancelled in the
// dialog writes nothing.
#include <chrono>
#include <thread>

#include "tests/app/file_fixture.h"
#include "tests/app/fill_flip_fixture.h"
#include "tests/support/command_output.h"

namespace program_test {
namespace eps_files_app {
namespace {

constexpr int kPictureWidth = 300, kPictureHeight = 200;
constexpr uint32_t kOrange = 0xC08040, kBlue = 0x2050C0;

struct Block {
    int left, top, right, bottom;
    bool in(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};
constexpr Block kLeftBlock{30, 30, 110, 90};
constexpr Block kRightBlock{180, 110, 260, 170};

uint32_t picture(int x, int y)
{
    return kLeftBlock.in(x, y) || kRightBlock.in(x, y) ? kBlue : kOrange;
}

uint8_t grey_of(uint32_t rgb)
{
    return uint8_t((((rgb >> 8) & 0xFF) * 59 + ((rgb >> 16) & 0xFF) * 30 + (rgb & 0xFF) * 11) / 100);
}

// Dialog 79: its size and items (top, left, bottom, right in the content),
// from resources/intl/eps_writer.rtext.
constexpr int kDialogWidth = 380, kDialogHeight = 250;
constexpr OktRect kGreyItem{176, 192, 196, 262};

class EpsFilesApp : public FillFlipProgram {
  protected:
    bool open_picture()
    {
        return open_picture_file("blocks.rif", raw_native_document(kPictureHeight, kPictureWidth, picture),
                                 kOrange, kPictureWidth, kPictureHeight, &canvas_);
    }
    std::vector<fs::path> files_named(const std::string& name) const
    {
        std::vector<fs::path> found;
        for (const auto& entry : fs::recursive_directory_iterator(home_.path()))
            if (entry.path().filename() == name)
                found.push_back(entry.path());
        return found;
    }
    // File > Save As with `name` typed: the EPS Options dialog's content
    // origin once it shows.
    std::optional<OktPoint> save_as_eps(const std::string& name)
    {
        if (!save_as_named(name))
            return std::nullopt;
        std::optional<OktPoint> at;
        if (!wait_until([&] { return (at = framed_window(kDialogWidth, kDialogHeight)).has_value(); }, 20))
            ADD_FAILURE() << "no EPS Options dialog\n" << read_text(log_);
        return at;
    }
    // Ghostscript's grey samples of an EPS file, one byte a point at 72 dpi;
    // empty when it cannot render it.
    static std::string rendered_grey(const fs::path& file)
    {
        std::string out;
        if (!run_command("gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -r72 -dGrayValues=256 -sDEVICE=bit "
                         "-sOutputFile=- '" +
                             file.string() + "' 2>/dev/null",
                         &out))
            return {};
        return out;
    }

    ScreenRect canvas_;
};

TEST_F(EpsFilesApp, SaveAsEpsThroughTheOptionsDialogWritesTheCompositeAndThePlates)
{
    ASSERT_TRUE(run_command<std::string>("gs --version >/dev/null 2>&1", nullptr))
        << "Ghostscript (gs) is missing (the test command installs it)";
    ASSERT_TRUE(open_picture()) << read_text(log_);
    const std::optional<OktPoint> dialog = save_as_eps("blocks.eps");
    ASSERT_TRUE(dialog.has_value());
    const ScreenRect grey = item_area(*dialog, kGreyItem);
    const Shot before = shot(grey);
    click(frame_, (grey.left + grey.right) / 2, (grey.top + grey.bottom) / 2);
    EXPECT_TRUE(wait_until([&] { return shot(grey) != before; }, 10))
        << "the Grey button did not take the click";
    key(frame_, XK_Return);

    const char* const plates[] = {"blocks.K.eps", "blocks.M.eps", "blocks.Y.eps", "blocks.C.eps"};
    std::vector<fs::path> saved;
    ASSERT_TRUE(wait_until([&] { return !(saved = files_named("blocks.C.eps")).empty(); }, 30))
        << read_text(log_);
    ASSERT_TRUE(wait_until([&] { return !(saved = files_named("blocks.eps")).empty(); }, 10))
        << read_text(log_);
    const fs::path folder = saved[0].parent_path();
    wait_idle(frame_);

    const std::string composite = rendered_grey(saved[0]);
    ASSERT_EQ(composite.size(), size_t(kPictureWidth * kPictureHeight))
        << "Ghostscript did not render the file";
    int wrong = 0;
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x)
            wrong += uint8_t(composite[size_t(y * kPictureWidth + x)]) != grey_of(picture(x, y));
    EXPECT_EQ(wrong, 0) << "pixels of the grey composite are not the picture's grey";

    int plates_with_blocks = 0;
    for (const char* name : plates) {
        const std::string plate = rendered_grey(folder / name);
        ASSERT_EQ(plate.size(), size_t(kPictureWidth * kPictureHeight)) << name;
        const char paper = plate[0], block = plate[size_t(kLeftBlock.top * kPictureWidth + kLeftBlock.left)];
        int off = 0;
        for (int y = 0; y < kPictureHeight; ++y)
            for (int x = 0; x < kPictureWidth; ++x)
                off += plate[size_t(y * kPictureWidth + x)] != (picture(x, y) == kBlue ? block : paper);
        EXPECT_EQ(off, 0) << name << ": the blocks and the paper are not one ink level each";
        plates_with_blocks += block != paper;
    }
    EXPECT_GE(plates_with_blocks, 2) << "the blue blocks show on too few plates";

    // Cancelled in the options dialog: nothing is written.
    const std::optional<OktPoint> again = save_as_eps("cancelled.eps");
    ASSERT_TRUE(again.has_value());
    key(frame_, XK_Escape);
    EXPECT_TRUE(wait_until([&] { return !framed_window(kDialogWidth, kDialogHeight).has_value(); }, 10))
        << "the dialog stayed";
    wait_idle(frame_);
    EXPECT_TRUE(files_named("cancelled.eps").empty());
    EXPECT_TRUE(files_named("cancelled.C.eps").empty());

    command_key(frame_, XK_q);
    EXPECT_EQ(wait_exit(pid_, 30), 0) << read_text(log_);
}

} // namespace
} // namespace eps_files_app
} // namespace program_test
