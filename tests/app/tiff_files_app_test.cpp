// TIFF files as a person uses them: a picture the peer tool made is opened
// and shows its colours in the document window; Save As TIFF asks whether
// to write RGB or CMYK, and the files it writes hold, for the peer tools,
// the picture's colours in the form chosen; cancelling the question writes
// nothing; a CMYK file written here opens again with the colours the
// press's inks print, near the picture's own.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "tests/app/dialog_fixture.h"
#include "tests/app/file_fixture.h"
#include "tests/support/command_output.h"

namespace program_test {

namespace {

// The picture: four quadrants of 32 x 24 in colours no control has.
constexpr int kQuadrantWidth = 32, kQuadrantHeight = 24;
constexpr uint32_t kQuadrants[4] = {0xC81E3C, 0x1EB464, 0x2850D2,
                                    0xF0DC14}; // top left, right; bottom left, right
// The question's dialog and its items (OK, Cancel, RGB "Yes", CMYK "No").
constexpr int16_t kQuestionDialog = 317;
constexpr size_t kCancelItem = 1, kCmykItem = 3;
// How far a quadrant's colour may move on its way through the press's inks
// (its three channels together): those the inks cannot print come back
// duller, by up to 72; the desktop's grey lies 186 from the blue.
constexpr int kPrintedDrift = 110;

// Where a solid block of `colour` lies on the screen.
struct Block {
    int left = 0, top = 0, right = 0, bottom = 0; // half-open
    bool found = false;
};

class TiffFilesProgram : public FileProgramTest {
  protected:
    void SetUp() override
    {
        FileProgramTest::SetUp();
        if (IsSkipped())
            return;
        folder_ = home_.path() + "/pictures";
        fs::create_directory(folder_);
        log_ = home_.path() + "/program.log";
    }

    static std::string shell_quote(const std::string& s) { return "'" + s + "'"; }
    static bool run(const std::string& command, std::string* output = nullptr)
    {
        return run_command(command, output);
    }

    // The colours row by row as the peer tool reads them from `path`.
    static std::string peer_pixels(const std::string& path, const char* form)
    {
        std::string bytes;
        EXPECT_TRUE(run("convert " + shell_quote(path) + " -depth 8 " + form + ":-", &bytes)) << path;
        return bytes;
    }

    // The three channels of `a` together within `drift` of `b`'s.
    static bool near(uint32_t a, uint32_t b, int drift)
    {
        int apart = 0;
        for (int shift : {0, 8, 16})
            apart += std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF));
        return apart <= drift;
    }
    // The bounding box of the first colour found within `drift` of `colour`
    // in the frame, and whether every pixel in it has that colour.
    Block block_of(const Pixels& screen, uint32_t colour, int drift = 0)
    {
        Block b{screen.width, screen.height, 0, 0, false};
        size_t count = 0;
        std::optional<uint32_t> found;
        for (int y = kMenuBarHeight; y < screen.height; ++y)
            for (int x = 0; x < screen.width; ++x)
                if (found ? screen.at(x, y) == *found : near(screen.at(x, y), colour, drift)) {
                    found = screen.at(x, y);
                    b.left = std::min(b.left, x);
                    b.top = std::min(b.top, y);
                    b.right = std::max(b.right, x + 1);
                    b.bottom = std::max(b.bottom, y + 1);
                    ++count;
                }
        b.found = count > 0 && count == size_t(b.right - b.left) * size_t(b.bottom - b.top);
        return b;
    }

    // The picture shows as its four quadrants, each solid (in one colour
    // within `drift` of its own) and meeting its neighbours edge to edge,
    // whatever the view's scale.
    bool quadrants_shown(Window frame, int drift = 0)
    {
        const OktPoint size = frame_size(frame);
        const Pixels screen = grab(frame, 0, 0, size.h, size.v);
        if (screen.empty())
            return false;
        Block q[4];
        for (int i = 0; i < 4; ++i)
            if (!(q[i] = block_of(screen, kQuadrants[i], drift)).found)
                return false;
        const int w = q[0].right - q[0].left, h = q[0].bottom - q[0].top;
        return w >= 8 && h >= 6 && q[1].left == q[0].right && q[1].top == q[0].top &&
               q[2].top == q[0].bottom && q[2].left == q[0].left && q[3].left == q[2].right &&
               q[3].top == q[1].bottom && q[2].bottom - q[2].top == q[3].bottom - q[3].top;
    }

    // The question dialog as the compiled resources hold it.
    const dialog_checks::Dialog& question()
    {
        if (question_.items.empty()) {
            const int16_t file = OktOpenResFile((resources() + "/LumartiIntl.rsr").c_str(), kOktResReadOnly);
            EXPECT_GE(file, 0);
            if (file >= 0) {
                question_ = dialog_checks::read_dialog(false, kQuestionDialog);
                OktCloseResFile(file);
            }
            EXPECT_GT(question_.items.size(), kCmykItem);
        }
        return question_;
    }

    // The question's content top-left, found by its frame.
    std::optional<OktPoint> question_on_screen(Window frame)
    {
        const OktPoint size = frame_size(frame);
        const Pixels seen = grab(frame, 0, 0, size.h, size.v);
        if (seen.empty())
            return std::nullopt;
        const dialog_screen::Shot shot{seen.width, seen.height, seen.rgb};
        return dialog_screen::find_dialog_of_size(shot, question().width(), question().height());
    }

    // Save As with `name` typed over the proposed one; true once the RGB or
    // CMYK question shows, its content's top-left in *at.
    ::testing::AssertionResult save_as_until_question(Window frame, const std::string& name, OktPoint* at)
    {
        const std::vector<unsigned long> shown = settled_pixels(frame);
        if (!choose_menu_item(frame, kFileMenu, kSaveAsItem, kFileSeparators))
            return ::testing::AssertionFailure() << "no Save As item\n" << read_text(log_);
        if (!wait_for_change(frame, shown, 20))
            return ::testing::AssertionFailure() << "no Save As dialog\n" << read_text(log_);
        settled_pixels(frame);
        type_path(frame, name);
        key(frame, XK_Return);
        std::optional<OktPoint> found;
        if (!wait_until([&] { return (found = question_on_screen(frame)).has_value(); }, 20))
            return ::testing::AssertionFailure() << "no RGB or CMYK question for " << name << "\n"
                                                 << read_text(log_);
        settled_pixels(frame);
        *at = *found;
        return ::testing::AssertionSuccess();
    }

    void click_item(Window frame, OktPoint at, size_t item)
    {
        const OktRect r = question().items.at(item).rect;
        click(frame, at.h + (r.left + r.right) / 2, at.v + (r.top + r.bottom) / 2);
    }

    std::string folder_, log_;
    dialog_checks::Dialog question_;
};

// The peer's picture: RGB, LZW, 8 bits a sample.
std::string make_peer_picture(const std::string& path)
{
    char colours[4][8];
    for (int i = 0; i < 4; ++i)
        std::snprintf(colours[i], sizeof colours[i], "#%06X", kQuadrants[i]);
    const std::string w = std::to_string(kQuadrantWidth), h = std::to_string(kQuadrantHeight);
    return "convert -size " + std::to_string(2 * kQuadrantWidth) + "x" + std::to_string(2 * kQuadrantHeight) +
           " xc:'" + colours[0] + "' -fill '" + colours[1] + "' -draw 'rectangle " + w + ",0 " +
           std::to_string(2 * kQuadrantWidth - 1) + "," + std::to_string(kQuadrantHeight - 1) + "' -fill '" +
           colours[2] + "' -draw 'rectangle 0," + h + " " + std::to_string(kQuadrantWidth - 1) + "," +
           std::to_string(2 * kQuadrantHeight - 1) + "' -fill '" + colours[3] + "' -draw 'rectangle " + w +
           "," + h + " " + std::to_string(2 * kQuadrantWidth - 1) + "," +
           std::to_string(2 * kQuadrantHeight - 1) + "' -depth 8 -type TrueColor -compress lzw '" + path +
           "'";
}

// The file named `name` under the home folder, wherever the Save As dialog put it.
std::string found_file(const std::string& home, const std::string& name)
{
    for (const auto& entry : fs::recursive_directory_iterator(home))
        if (entry.path().filename() == name)
            return entry.path().string();
    return {};
}

} // namespace

TEST_F(TiffFilesProgram, OpenAPeerFileAndSaveItAsRgbAndCmyk)
{
    const std::string peer = folder_ + "/peer.tif";
    ASSERT_TRUE(run(make_peer_picture(peer)));
    const std::string source = peer_pixels(peer, "rgb");
    ASSERT_EQ(source.size(), size_t(4 * kQuadrantWidth * kQuadrantHeight * 3));

    const pid_t pid = start({peer}, home_.path(), log_);
    const Window frame = wait_for_ready_frame(30);
    ASSERT_NE(frame, 0u) << read_text(log_);
    ASSERT_TRUE(hide_palettes(frame)) << read_text(log_);
    ASSERT_TRUE(wait_until([&] { return quadrants_shown(frame); }, 20))
        << "the picture's colours are not on the screen\n"
        << read_text(log_);

    // RGB: the question's first answer, as it comes up, taken with Return.
    OktPoint at{};
    ASSERT_TRUE(save_as_until_question(frame, "saved.tif", &at));
    key(frame, XK_Return);
    std::string saved;
    ASSERT_TRUE(wait_until([&] { return !(saved = found_file(home_.path(), "saved.tif")).empty(); }, 20))
        << read_text(log_);
    ASSERT_TRUE(wait_until([&] { return !question_on_screen(frame).has_value(); }, 20));
    std::string info;
    ASSERT_TRUE(run("tiffinfo " + shell_quote(saved) + " 2>&1", &info));
    EXPECT_NE(info.find("RGB color"), std::string::npos) << info;
    EXPECT_EQ(peer_pixels(saved, "rgb"), source);

    // CMYK: the second answer clicked, then OK.
    ASSERT_TRUE(save_as_until_question(frame, "cmyk.tif", &at));
    click_item(frame, at, kCmykItem);
    settled_pixels(frame);
    key(frame, XK_Return);
    std::string cmyk;
    ASSERT_TRUE(wait_until([&] { return !(cmyk = found_file(home_.path(), "cmyk.tif")).empty(); }, 20))
        << read_text(log_);
    ASSERT_TRUE(wait_until([&] { return !question_on_screen(frame).has_value(); }, 20));
    ASSERT_TRUE(run("tiffinfo " + shell_quote(cmyk) + " 2>&1", &info));
    EXPECT_NE(info.find("separated"), std::string::npos) << info;
    // The inks come from the separation tables: each quadrant is one ink
    // word, and the ink opposite its colour's strongest channel (cyan for
    // red, magenta for green, yellow for blue) is the least of the three.
    const std::string inks = peer_pixels(cmyk, "cmyk");
    ASSERT_EQ(inks.size(), source.size() / 3 * 4);
    const size_t width = 2 * kQuadrantWidth;
    const auto corner_of = [&](size_t qx, size_t qy) {
        return qy * kQuadrantHeight * width + qx * kQuadrantWidth;
    };
    for (size_t i = 0; i < source.size() / 3; ++i) {
        const size_t corner = corner_of(i % width / kQuadrantWidth, i / width / kQuadrantHeight);
        for (size_t c = 0; c < 4; ++c)
            ASSERT_EQ(inks[4 * i + c], inks[4 * corner + c]) << "pixel " << i << " ink " << c;
    }
    for (size_t q = 0; q < 4; ++q) {
        const size_t corner = corner_of(q % 2, q / 2);
        const uint32_t colour = kQuadrants[q];
        const int channel[3] = {int(colour >> 16 & 0xFF), int(colour >> 8 & 0xFF), int(colour & 0xFF)};
        const size_t strongest = size_t(std::max_element(channel, channel + 3) - channel);
        for (size_t c = 0; c < 3; ++c)
            EXPECT_LE(uint8_t(inks[4 * corner + strongest]), uint8_t(inks[4 * corner + c]))
                << std::hex << colour << std::dec << " ink " << c;
    }

    // Cancel at the question ends the save: nothing is written.
    ASSERT_TRUE(save_as_until_question(frame, "never.tif", &at));
    const std::vector<unsigned long> asking = settled_pixels(frame);
    click_item(frame, at, kCancelItem);
    ASSERT_TRUE(wait_for_change(frame, asking, 20));
    settled_pixels(frame);
    EXPECT_TRUE(found_file(home_.path(), "never.tif").empty());
    ASSERT_EQ(quit(frame, pid), 0) << read_text(log_);

    // The CMYK file opens again with the picture's colours, in a program
    // started afresh (its palettes shown again to be hidden).
    for (const std::string& preferences : preference_files())
        fs::remove(preferences);
    const pid_t second = start({cmyk}, home_.path(), log_);
    const Window reopened = wait_for_ready_frame(30);
    ASSERT_NE(reopened, 0u) << read_text(log_);
    ASSERT_TRUE(hide_palettes(reopened)) << read_text(log_);
    // Through the inks come back the colours the press can print, near the
    // picture's own.
    EXPECT_TRUE(wait_until([&] { return quadrants_shown(reopened, kPrintedDrift); }, 20))
        << "the CMYK file's colours are not on the screen\n"
        << read_text(log_);
    EXPECT_EQ(quit(reopened, second), 0) << read_text(log_);
}

} // namespace program_test
