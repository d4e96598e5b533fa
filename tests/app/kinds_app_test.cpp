// The library open dialog through a person's hands, from the command that
// opens the script library (Movie > Scripts > Open Script Library): it
// shows with the kind's prompt, Cancel leaves everything as it was, and a
// double click on a library opens it (a session file too short to hold an
// index is made anew as an empty one of 65,536 bytes). New asks for a name
// with the kind's new-file prompt, offering the default name with the
// kind's extension, and makes an empty library there.
#include <filesystem>
#include <set>
#include <string>

#include "tests/app/dialog_fixture.h"

namespace kinds_app_test {

using dialog_checks::offset;
using dialog_screen::DialogScreenTest;
using program_test::read_text;
using program_test::wait_until;
namespace fs = std::filesystem;

// Movie (title 8): its separators, then Scripts (item 11), whose fifth item
// (after the separator at 4) is Open Script Library.
constexpr size_t kMovieMenu = 8;
const std::set<int> kMovieSeparators{7, 10};
constexpr int kScriptsItem = 11;
const std::set<int> kScriptsSeparators{4};
constexpr int kOpenLibraryItem = 5;
// The open dialog of the libraries and its items: 2 Cancel, 3 the prompt,
// 5 the file list.
constexpr int16_t kLibraryDialog = 1624;
constexpr int16_t kCancelItem = 2, kPromptItem = 3, kListItem = 5, kNewItem = 7;
// The save dialog New opens: 3 the prompt.
constexpr int16_t kSaveDialog = 1611;
constexpr char kLibrary[] = "Chosen.ssd";
constexpr uintmax_t kShortLibrary = 500, kSessionFileSize = 65536;

class LibraryDialogApp : public DialogScreenTest {
  protected:
    std::string library_path() const { return home_.path() + "/" + kLibrary; }
    std::optional<OktPoint> open_library_dialog()
    {
        if (!choose_submenu_item(kMovieMenu, kScriptsItem, kMovieSeparators, kOpenLibraryItem,
                                 kScriptsSeparators))
            return std::nullopt;
        return wait_for_dialog(dialog(false, kLibraryDialog));
    }
    OktRect item(int16_t number, OktPoint at) const
    {
        return offset(dialog(false, kLibraryDialog).items[size_t(number - 1)].rect, at);
    }
    // The middle of the list's first row of a file: rows one line high
    // inside the list's frame, folders first, each with its yellow glyph
    // before the name; the library is the only file in the folder.
    std::optional<OktPoint> library_row(const OktRect& list)
    {
        constexpr uint32_t kFolderGlyph = 0xE0C060;
        constexpr int kGlyphLeft = 4, kNameIndent = 20, kNameLooked = 60;
        const OktFontInfo f = font();
        const int line = f.ascent + f.descent + f.leading;
        const auto s = shot();
        const auto any_in_row = [&](int top, int from, int to, auto&& is) {
            for (int v = top; v < top + line; ++v)
                for (int h = from; h < to; ++h)
                    if (is(s.at(h, v)))
                        return true;
            return false;
        };
        for (int top = list.top + 1; top + line < list.bottom; top += line) {
            const int left = list.left + 1;
            const bool folder = any_in_row(top, left + kGlyphLeft, left + kNameIndent,
                                           [](uint32_t p) { return p == kFolderGlyph; });
            const bool named = any_in_row(top, left + kNameIndent, left + kNameIndent + kNameLooked,
                                          [](uint32_t p) { return (p & 0xFF) < 0x40; });
            if (!folder && named)
                return OktPoint{int16_t(top + line / 2), int16_t(left + kNameIndent + 10)};
        }
        return std::nullopt;
    }
    OktFontInfo font() const
    {
        const dialog_checks::Measuring measuring;
        OktFontInfo f{};
        OktGetFontInfo(&f);
        return f;
    }
};

TEST_F(LibraryDialogApp, ShowsCancelsWithoutChangeAndOpensTheChosenLibrary)
{
    ASSERT_TRUE(write_file_bytes(library_path(), std::string(kShortLibrary, 'x')));
    start_program();

    std::optional<OktPoint> at = open_library_dialog();
    ASSERT_TRUE(at) << "no library dialog\n" << read_text(home_.path() + "/program.log");
    const OktRect prompt = item(kPromptItem, *at);
    EXPECT_TRUE(shows_exactly(
        shot(), "Open a script library:", OktPoint{int16_t(prompt.top + font().ascent), prompt.left}));

    // Cancel: the dialog goes, the library file is as it was.
    const OktRect cancel = item(kCancelItem, *at);
    click(frame_, (cancel.left + cancel.right) / 2, (cancel.top + cancel.bottom) / 2);
    ASSERT_TRUE(wait_until([&] { return !find_dialog(shot(), dialog(false, kLibraryDialog)); }, 10));
    wait_idle(frame_);
    EXPECT_EQ(fs::file_size(library_path()), kShortLibrary);

    // A double click on the library's row opens it.
    at = open_library_dialog();
    ASSERT_TRUE(at);
    const OktRect list = item(kListItem, *at);
    const std::optional<OktPoint> row = library_row(list);
    ASSERT_TRUE(row) << "the library is not listed";
    click(frame_, row->h, row->v, 2);
    ASSERT_TRUE(wait_until([&] { return !find_dialog(shot(), dialog(false, kLibraryDialog)); }, 10));
    EXPECT_TRUE(wait_until([&] { return fs::file_size(library_path()) == kSessionFileSize; }, 10))
        << "the chosen library was not opened: " << fs::file_size(library_path()) << " bytes\n"
        << read_text(home_.path() + "/program.log");
}

TEST_F(LibraryDialogApp, NewAsksForANameAndMakesAnEmptyLibrary)
{
    start_program();
    const std::optional<OktPoint> at = open_library_dialog();
    ASSERT_TRUE(at) << "no library dialog\n" << read_text(home_.path() + "/program.log");
    const OktRect button = item(kNewItem, *at);
    click(frame_, (button.left + button.right) / 2, (button.top + button.bottom) / 2);
    const std::optional<OktPoint> save = wait_for_dialog(dialog(false, kSaveDialog));
    ASSERT_TRUE(save) << "no save dialog after New";
    const OktRect prompt = offset(dialog(false, kSaveDialog).items[size_t(kPromptItem - 1)].rect, *save);
    EXPECT_TRUE(shows_exactly(
        shot(), "Name the new script library:", OktPoint{int16_t(prompt.top + font().ascent), prompt.left}));
    key(frame_, XK_Return);
    const std::string made = home_.path() + "/Untitled.SSD";
    EXPECT_TRUE(wait_until([&] { return fs::exists(made) && fs::file_size(made) == kSessionFileSize; }, 10))
        << "no empty library named Untitled.SSD\n"
        << read_text(home_.path() + "/program.log");
    EXPECT_TRUE(wait_until([&] { return !find_dialog(shot(), dialog(false, kSaveDialog)); }, 10));
}

} // namespace kinds_app_test
