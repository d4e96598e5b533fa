// The document file commands as the user drives them: a new document saved
// through Save As, closed, opened again through the Open dialog and through
// File > Open Recent, each step by keys and clicks under the X server.
//
// The document window's title is checked against title_sketch.txt beside
// this file: the ink of the title bar's text, '#' for dark pixels.
// LUMARTI_UPDATE_GOLDEN=1 writes the title seen as the new golden one.
#include <algorithm>
#include <cstdlib>

#include "tests/app/file_fixture.h"

namespace program_test {

namespace {

// The folder and the file's name as typed in the Save As dialog.
constexpr char kFolderName[] = "pictures";
constexpr char kSavedName[] = "sketch.rif";
// The open dialog's content (540 by 300, centred across the frame a third
// of the way down below the menu bar), and in it the file list's first row.
constexpr int kOpenDialogWidth = 540, kOpenDialogHeight = 300;
constexpr int kFirstRowX = 60, kFirstRowY = 64;
// Where the File menu's recent documents begin.
constexpr int kFirstRecentItem = 24;
// The front document window's title bar: its grey, and the least width of
// a run of it that is a title bar and not a control.
constexpr unsigned long kActiveTitleGrey = 0xC8C8C8;
constexpr int kLeastTitleRun = 120;
// The close and zoom boxes stand within this distance of the bar's ends.
constexpr int kBoxRoom = 24;

// The ink of a title as rows of '#' (dark) and '.', trimmed to the ink.
using InkRows = std::vector<std::string>;

bool dark(unsigned long pixel)
{
    return ((pixel >> 16) & 0xFF) < 0x60 && ((pixel >> 8) & 0xFF) < 0x60 && (pixel & 0xFF) < 0x60;
}

InkRows trimmed(const InkRows& rows)
{
    size_t top = rows.size(), bottom = 0, left = std::string::npos, right = 0;
    for (size_t y = 0; y < rows.size(); ++y) {
        const size_t first = rows[y].find('#');
        if (first == std::string::npos)
            continue;
        top = std::min(top, y);
        bottom = y + 1;
        left = std::min(left, first);
        right = std::max(right, rows[y].rfind('#') + 1);
    }
    InkRows out;
    for (size_t y = top; y < bottom; ++y)
        out.push_back(rows[y].substr(left, right - left));
    return out;
}

// Cells where two inks differ; a different shape counts every cell.
size_t ink_difference(const InkRows& a, const InkRows& b)
{
    if (a.size() != b.size() || a.empty() || a[0].size() != b[0].size())
        return SIZE_MAX;
    size_t count = 0;
    for (size_t y = 0; y < a.size(); ++y)
        for (size_t x = 0; x < a[y].size(); ++x)
            count += a[y][x] != b[y][x];
    return count;
}

std::string joined(const InkRows& rows)
{
    std::string text;
    for (const std::string& row : rows)
        text += row + "\n";
    return text;
}

class DocumentFileProgram : public ProgramTest {
  protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (IsSkipped())
            return;
        // The file dialogs start in the home folder; the test's own folder
        // inside it is entered by name.
        folder_ = home_.path() + "/" + kFolderName;
        fs::create_directory(folder_);
        log_ = home_.path() + "/program.log";
    }

    int frame_width(Window frame)
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display_, frame, &attributes);
        return attributes.width;
    }
    int frame_height(Window frame)
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display_, frame, &attributes);
        return attributes.height;
    }

    // The ink of the title of the front document window (the title bar in
    // the active grey), or nothing when no such bar is shown.
    InkRows front_title(Window frame)
    {
        const int width = frame_width(frame), height = frame_height(frame);
        const std::vector<unsigned long> all = pixels(frame, 0, 0, width, height);
        for (int y = kMenuBarHeight; y < height; ++y) {
            int run = 0;
            for (int x = 0; x <= width; ++x) {
                if (x < width && all[size_t(y * width + x)] == kActiveTitleGrey) {
                    ++run;
                    continue;
                }
                if (run >= kLeastTitleRun) {
                    // The bar's rows down to the first that is not grey at its
                    // left end, between the boxes.
                    const int left = x - run;
                    InkRows rows;
                    for (int v = y; v < height && all[size_t(v * width + left)] == kActiveTitleGrey; ++v) {
                        std::string row;
                        for (int h = left + kBoxRoom; h < x - kBoxRoom; ++h)
                            row += dark(all[size_t(v * width + h)]) ? '#' : '.';
                        rows.push_back(row);
                    }
                    return trimmed(rows);
                }
                run = 0;
            }
        }
        return {};
    }

    // Waits for the front document's title to be the saved file's.
    void expect_saved_title(Window frame)
    {
        const std::string golden = std::string(LUMARTI_GOLDEN_DIR) + "/title_sketch.txt";
        InkRows seen;
        if (std::getenv("LUMARTI_UPDATE_GOLDEN") != nullptr) {
            ASSERT_TRUE(wait_until([&] { return !(seen = front_title(frame)).empty(); }, 20));
            std::ofstream(golden) << joined(seen);
        }
        InkRows expected;
        std::istringstream in(read_text(golden));
        for (std::string row; std::getline(in, row);)
            expected.push_back(row);
        ASSERT_FALSE(expected.empty()) << golden;
        // Text may be hinted a step apart on another machine.
        const size_t allowed = expected.size() * expected[0].size() / 20;
        EXPECT_TRUE(wait_until(
            [&] {
                seen = front_title(frame);
                return ink_difference(seen, expected) <= allowed;
            },
            20))
            << "expected\n"
            << joined(expected) << "seen\n"
            << joined(seen) << read_text(log_);
    }

    // The left of the open dialog's content and its top.
    std::pair<int, int> open_dialog_origin(Window frame)
    {
        const int width = frame_width(frame), height = frame_height(frame);
        return {std::max(0, (width - kOpenDialogWidth) / 2),
                kMenuBarHeight + std::max(0, (height - kMenuBarHeight - kOpenDialogHeight) / 3)};
    }

    std::string folder_, log_;
};

std::vector<uint8_t> first_bytes(const std::string& path, size_t count)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes(count);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(count));
    bytes.resize(size_t(in.gcount()));
    return bytes;
}

} // namespace

TEST_F(DocumentFileProgram, NewSaveCloseOpenAndOpenRecent)
{
    const pid_t pid = start({}, home_.path(), log_);
    const Window frame = wait_for_ready_frame(30);
    ASSERT_NE(frame, 0u) << read_text(log_);
    // The document windows' titles are looked for where no palette stands.
    ASSERT_TRUE(hide_palettes(frame)) << read_text(log_);
    const std::vector<unsigned long> empty = settled_pixels(frame);

    // File > New, its settings as they stand.
    command_key(frame, XK_n);
    ASSERT_TRUE(wait_for_change(frame, empty, 20)) << "no New dialog\n" << read_text(log_);
    const std::vector<unsigned long> new_dialog = settled_pixels(frame);
    key(frame, XK_Return);
    ASSERT_TRUE(wait_for_change(frame, new_dialog, 20)) << read_text(log_);
    ASSERT_TRUE(wait_until([&] { return !front_title(frame).empty(); }, 20)) << "no document window\n"
                                                                             << read_text(log_);
    const InkRows untitled = front_title(frame);

    // Save As from the File menu (Save stays dimmed while nothing has
    // changed): the name typed replaces the proposed one, which comes up
    // selected.
    const std::vector<unsigned long> shown = settled_pixels(frame);
    ASSERT_TRUE(choose_menu_item(frame, kFileMenu, kSaveAsItem, kFileSeparators)) << read_text(log_);
    ASSERT_TRUE(wait_for_change(frame, shown, 20)) << "no Save As dialog\n" << read_text(log_);
    const std::vector<unsigned long> save_as = settled_pixels(frame);
    type_text(frame, kFolderName);
    key(frame, XK_Return);
    ASSERT_TRUE(wait_for_change(frame, save_as, 20)) << "the folder was not entered\n" << read_text(log_);
    type_text(frame, kSavedName);
    key(frame, XK_Return);
    const std::string saved = folder_ + "/" + kSavedName;
    ASSERT_TRUE(wait_until([&] { return fs::exists(saved); }, 20)) << read_text(log_);
    expect_saved_title(frame);
    EXPECT_NE(untitled, front_title(frame));

    // Saved, Close asks nothing: the frame is as it was before New.
    command_key(frame, XK_w);
    ASSERT_TRUE(wait_until([&] { return frame_pixels(frame) == empty; }, 20)) << read_text(log_);

    // A native document: its first block's header starts with the format's
    // version (0x00020000, or 0x00022000 with plane slots).
    const std::vector<uint8_t> head = first_bytes(saved, 64);
    ASSERT_EQ(head.size(), 64u);
    EXPECT_EQ(head[0], 0x00);
    EXPECT_EQ(head[1], 0x02);
    EXPECT_TRUE(head[2] == 0x00 || head[2] == 0x20) << int(head[2]);
    EXPECT_EQ(head[3], 0x00);

    // Open: the dialog lists the folder the save was made in, the file its
    // only entry; a double click on it opens it.
    command_key(frame, XK_o);
    ASSERT_TRUE(wait_for_change(frame, empty, 20)) << "no Open dialog\n" << read_text(log_);
    const auto [left, top] = open_dialog_origin(frame);
    click(frame, left + kFirstRowX, top + kFirstRowY, 2);
    expect_saved_title(frame);
    command_key(frame, XK_w);
    ASSERT_TRUE(wait_until([&] { return frame_pixels(frame) == empty; }, 20)) << read_text(log_);

    // File > Open Recent: the saved file is the one entry, inserted after
    // the separator before Quit and followed by a separator of its own.
    std::set<int> separators = kFileSeparators;
    separators.insert(kFirstRecentItem + 1);
    ASSERT_TRUE(choose_menu_item(frame, kFileMenu, kFirstRecentItem, separators)) << read_text(log_);
    expect_saved_title(frame);

    command_key(frame, XK_q);
    ASSERT_EQ(wait_exit(pid, 30), 0) << read_text(log_);

    // The entry stays in the preferences file ('P6RD' 3, 962 bytes): a
    // big-endian count of 1, then five 128-byte counted folders and five
    // 64-byte counted names; a folder is stored with its closing slash.
    const std::vector<std::string> preferences = preference_files();
    ASSERT_EQ(preferences.size(), 1u) << read_text(log_);
    const int16_t file = OktOpenResFile(preferences[0].c_str(), kOktResReadOnly);
    ASSERT_GE(file, 0);
    OktHandle recent = OktGet1Resource(OktFourCC("P6RD"), 3);
    ASSERT_TRUE(recent && *recent);
    ASSERT_EQ(OktGetHandleSize(recent), 962);
    const auto* stored = reinterpret_cast<const uint8_t*>(*recent);
    EXPECT_EQ(stored[0], 0);
    EXPECT_EQ(stored[1], 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stored + 2 + 5 * 128 + 1), stored[2 + 5 * 128]),
              kSavedName);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stored + 3), stored[2]), folder_ + "/");
    OktCloseResFile(file);
}

} // namespace program_test
