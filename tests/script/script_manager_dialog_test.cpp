// The scripts dialog: its rows, the buttons a selection allows, and the
// user's clicks through it (choose, delete, export, switch library),
// played through the headless backend.
#include "script/script_manager_dialog.h"

#include "platform/okt_backend.h"
#include "platform/okt_controls.h"
#include "platform/okt_headless.h"
#include "platform/okt_input.h"
#include "platform/okt_stdfile.h"
#include "platform/okt_windows.h"
#include "script/recording.h"
#include "script/recording_auto.h"
#include "script/script_library_scripts.h"
#include "script/script_manager_dialog_list.h"
#include "script/text_form_import.h"
#include "shell/alerts.h"
#include "tests/platform/window_test_support.h"
#include "tests/script/script_library_fixture.h"
#include "tests/support/open_resource_files.h"
#include "toolkit/file_types.h"

#include <filesystem>
#include <utility>

namespace script_library_test {
namespace {

// The first byte holds the length and the characters follow it, so the text needs no terminator
// and an empty name gives an empty string.
std::string text_of(const uint8_t* counted)
{
    return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

TEST(CountedNames, CompareByteByByteWithPrefixesFirst)
{
    // The list is in ascending order. "B" (0x42) comes before "a" (0x61), so case counts, and "a"
    // comes before "ab" as its prefix. "\xE9" is last only if bytes compare as unsigned; as a
    // signed char it would be negative and sort ahead of "B".
    const char* ordered[] = {"", "B", "a", "ab", "abc", "b", "\xE9"};
    // Seven names make six neighbouring pairs, and the bound i + 1 keeps the second index inside
    // the array. Both directions are checked, so a function that answered true for everything
    // would fail.
    for (size_t i = 0; i + 1 < std::size(ordered); ++i) {
        EXPECT_TRUE(counted_name_less(Counted(ordered[i]), Counted(ordered[i + 1]))) << i;
        EXPECT_FALSE(counted_name_less(Counted(ordered[i + 1]), Counted(ordered[i]))) << i;
    }
    // A name is not less than itself, which a strict ordering for sorting requires.
    EXPECT_FALSE(counted_name_less(Counted("a"), Counted("a")));
}

// One row of the rule table. The name becomes the test's suffix, and a false `selected` makes the
// test pass a null script, whatever the other flags say.
struct ButtonCase {
    const char* name;
    bool selected, being_written, resource_library;
    int16_t button_title;
    ManagerButtons want;
};

// Title 468 changes two answers: a script still being written may be chosen with it but not with
// -1, and a script of a resource library loses all its buttons. The size stays visible for a
// script being written in both variants.
const ButtonCase kButtonCases[] = {
    {"NothingSelected", false, false, false, -1, {false, false, false, false, false}},
    {"Selected", true, false, false, -1, {true, true, true, true, true}},
    {"SelectedInTheChooser", true, false, false, 468, {true, true, true, true, true}},
    {"BeingWritten", true, true, false, -1, {false, false, false, false, true}},
    {"BeingWrittenInTheChooser", true, true, false, 468, {true, false, false, false, true}},
    {"ResourceLibrary", true, false, true, -1, {true, true, true, true, true}},
    {"ResourceLibraryInTheChooser", true, false, true, 468, {false, false, false, false, false}},
};

class Buttons : public testing::TestWithParam<ButtonCase> {};

// The fields are compared one by one, so a failure names the button that broke the rule.
TEST_P(Buttons, FollowTheSelection)
{
    const ButtonCase& c = GetParam();
    LibraryScript script;
    script.being_written = c.being_written;
    const ManagerButtons got =
        manager_buttons(c.selected ? &script : nullptr, c.resource_library, c.button_title);
    EXPECT_EQ(got.choose, c.want.choose);
    EXPECT_EQ(got.remove, c.want.remove);
    EXPECT_EQ(got.info, c.want.info);
    EXPECT_EQ(got.save_text, c.want.save_text);
    EXPECT_EQ(got.show_size, c.want.show_size);
}

INSTANTIATE_TEST_SUITE_P(Rules, Buttons, testing::ValuesIn(kButtonCases),
                         [](const testing::TestParamInfo<ButtonCase>& param_info) {
                             // GoogleTest accepts only letters, digits and underscores here and
                             // needs the suffixes to be unique, so the table's names contain no
                             // spaces.
                             return std::string(param_info.param.name);
                         });

// The dialog on a headless screen, with the program's resources.
class ManagerDialog : public LibraryTest {
  protected:
    static constexpr OktPoint kOrigin{50, 110}; // the dialog's content, global

    void SetUp() override
    {
        // The library fixture comes first, then the backend, and only then are events and windows
        // reset and the resources opened. If the resources fail to open, the fatal assertion ends
        // SetUp and the test body does not run, but TearDown still does.
        LibraryTest::SetUp();
        OktSetBackend(OktMakeHeadlessBackend(window_test::kScreen));
        OktHeadlessResetEvents();
        OktHeadlessResetWindows();
        setenv("LUMARTI_RESOURCE_DIR", LUMARTI_RUNTIME_DIR, 1);
        ASSERT_EQ(OktOpenStandardResources(), kOktNoErr);
        OktSetFileTypeTable(g_fileTypeTable, nullptr);
        // A reply left queued by an earlier test would answer this test's first file dialog.
        OktStdFileClearQueue();
    }
    void TearDown() override
    {
        // Teardown runs roughly backwards: the script system is closed only if an automatic
        // recording is open, and this happens before the library fixture goes away. The backend is
        // removed last, after the window and event resets.
        OktStdFileClearQueue();
        if (auto_record_session())
            close_script_system();
        LibraryTest::TearDown();
        close_open_resource_files();
        unsetenv("LUMARTI_RESOURCE_DIR");
        OktHeadlessResetWindows();
        OktHeadlessResetEvents();
        OktSetBackend(nullptr);
    }

    // Takes the vertical coordinate first, relative to the dialog's content, while the posting
    // call takes the horizontal one first. A click needs both the press and the release.
    static void click_at(int16_t v, int16_t h)
    {
        OktHeadlessPostMouse(int16_t(kOrigin.h + h), int16_t(kOrigin.v + v), 1, true);
        OktHeadlessPostMouse(int16_t(kOrigin.h + h), int16_t(kOrigin.v + v), 1, false);
    }
    // Row `row` of the list (its view starts one pixel inside item 6).
    static void click_row(int row) { click_at(int16_t(35 + 15 * row + 7), 40); }
    // Reads the item's rectangle from whichever dialog is in front when the step runs and clicks
    // its centre; a box from 10 to 30 is hit at 20. Since click_at adds kOrigin, this suits only a
    // dialog whose content lies there.
    static void click_item(int16_t item)
    {
        OktRect box;
        OktGetDialogItem(front(), item, nullptr, nullptr, &box);
        click_at(int16_t((box.top + box.bottom) / 2), int16_t((box.left + box.right) / 2));
    }
    static void press_escape()
    {
        OktHeadlessPostKey(kOktKeyEscape, kOktCharEscape, 0, true);
        OktHeadlessPostKey(kOktKeyEscape, kOktCharEscape, 0, false);
    }
    // The cast is unchecked, so the helpers built on it may run only while a dialog is the front
    // window.
    static OktDialogRecord* front() { return static_cast<OktDialogRecord*>(OktFrontWindow()); }
    // Meant for control items only, since the handle is read as a control. An item without a
    // handle counts as inactive.
    static bool active(int16_t item)
    {
        OktHandle handle = nullptr;
        OktGetDialogItem(front(), item, nullptr, &handle, nullptr);
        return handle && reinterpret_cast<OktControl*>(handle)->hilite == kOktControlActive;
    }
    // The buffer has room for the length byte and 255 characters. It starts zeroed, so an item
    // without a handle reads as the empty string.
    static std::string item_text(int16_t item)
    {
        OktHandle handle = nullptr;
        OktGetDialogItem(front(), item, nullptr, &handle, nullptr);
        uint8_t text[256] = {0};
        if (handle)
            OktGetDialogItemText(handle, text);
        return text_of(text);
    }
    // Which of items 1, 3, 4 and 9 are active, and item 11's text.
    static std::string buttons_state()
    {
        // The digits stand in the order choose, delete, info, export, followed by a space and the
        // size. "1000 20" means that only choose is active and the size reads 20; with nothing
        // selected the result is "0000 " with its trailing space.
        std::string out;
        for (int16_t item : {kManagerChoose, kManagerDelete, kManagerInfo, kManagerExport})
            out += active(item) ? '1' : '0';
        return out + " " + item_text(kManagerSize);
    }
};

TEST_F(ManagerDialog, TheAutomaticRecordingIsListedUnderItsTitleAndChosenByItsEntry)
{
    open_session_library();
    const int16_t zebra = write_script("Zebra", 10);
    ASSERT_GE(write_script("Apple", 20), 0);
    open_auto_record_session();
    ASSERT_NE(auto_record_session(), nullptr);
    // The entry is noted before the dialog runs, to be compared with both the listed id and the
    // dialog's result.
    const int16_t automatic = auto_record_session()->entry;

    // The rows are ordered by the shown title and not by creation: Zebra was written first but
    // comes last, and the recording opened last sits in the middle.
    const std::vector<LibraryScript> rows = collect_library_scripts();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(text_of(rows[0].shown), "Apple");
    EXPECT_EQ(text_of(rows[1].shown), "Automatic Recording");
    EXPECT_EQ(rows[1].id, automatic);
    EXPECT_TRUE(rows[1].being_written);
    EXPECT_EQ(text_of(rows[2].shown), "Zebra");
    EXPECT_EQ(rows[2].id, zebra);

    // The steps are lambdas without captures, so they can reach the vector only because it is
    // static. It therefore outlives the test and must be cleared for a repeated run.
    static std::vector<std::string> seen;
    seen.clear();
    // The steps are set up before the dialog call because that call does not return until the
    // dialog closes. They run in turn meanwhile, so a step that looks at the result of a click
    // comes after the one that posted it.
    window_test::Script script({[] { seen.push_back(buttons_state()); }, [] { click_row(1); },
                                [] {
                                    seen.push_back(buttons_state());
                                    uint8_t title[256];
                                    OktGetWTitle(front(), title);
                                    seen.push_back(text_of(title));
                                },
                                [] { click_item(kManagerChoose); }});
    EXPECT_EQ(script_manager_dialog(468, kManagerTitleOpen), automatic);
    const std::string size = std::to_string(script_size(automatic));
    EXPECT_EQ(seen, (std::vector<std::string>{"0000 ", "1000 " + size, "Scripts"}));
}

TEST_F(ManagerDialog, InThePlayingVariantAScriptBeingWrittenCannotBeChosen)
{
    open_session_library();
    ASSERT_GE(write_script("Apple", 20), 0);
    open_auto_record_session();
    ASSERT_NE(auto_record_session(), nullptr);
    static std::vector<std::string> seen;
    seen.clear();
    // A double click on the automatic recording does not choose it; one on Apple does.
    window_test::Script script({[] {}, [] { click_row(1); }, [] { click_row(1); },
                                [] { seen.push_back(buttons_state()); }, [] { click_row(0); },
                                [] { click_row(0); }});
    // Had the double click on row 1 chosen the recording, the dialog would have returned its entry
    // and the state would not have been noted. Apple sorts first, so it is row 0.
    EXPECT_EQ(script_manager_dialog(-1, kManagerTitlePlay), find_script_by_name(Counted("Apple")));
    ASSERT_EQ(seen.size(), 1u);
    // Only the button digits are compared, because the size is still shown for a script being
    // written.
    EXPECT_EQ(seen[0].substr(0, 4), "0000");
}

TEST_F(ManagerDialog, DeleteRemovesTheScriptAndShowsTheListAgain)
{
    open_resource_library();
    // 70000 does not fit in 16 bits, so the size text also shows that the length is not cut short.
    ASSERT_GE(write_script("Apple", 70000), 0);
    ASSERT_GE(write_script("Pear", 10), 0);
    static std::vector<std::string> seen;
    seen.clear();
    window_test::Script script({[] {}, [] { click_row(0); }, [] { seen.push_back(buttons_state()); },
                                [] { click_item(kManagerDelete); }, [] { seen.push_back(buttons_state()); },
                                [] { press_escape(); }});
    EXPECT_EQ(script_manager_dialog(-1, -1), -1);
    // After the deletion nothing is selected: the buttons are inactive and the size is empty,
    // although Pear is still listed.
    EXPECT_EQ(seen, (std::vector<std::string>{"1111 70000", "0000 "}));
    EXPECT_EQ(find_script_by_name(Counted("Apple")), -1);
    ASSERT_EQ(collect_library_scripts().size(), 1u);
    EXPECT_FALSE(has_resource(kScriptIconType, 0));
}

TEST_F(ManagerDialog, InfoShowsNameArtistStartAndSize)
{
    open_session_library();
    // Four bytes are copied: the length 3 and the letters. An octal escape ends after three
    // digits, so the A is not swallowed as it would be after a hexadecimal one.
    std::memcpy(recording_state().artist_name, "\003Ann", 4);
    Session* session = start_recording(false);
    // The artist name is cleared once recording has started, so the "Ann" shown later must come
    // from the recording and not from the current setting.
    recording_state().artist_name[0] = 0;
    ASSERT_NE(session, nullptr);
    session_flush(session);
    ASSERT_TRUE(name_library_script(session, Counted("Mine")));
    // The entry is read before the session is freed, as the pointer cannot be used afterwards.
    const int16_t id = session->entry;
    session_free(session);
    static std::vector<std::string> seen;
    seen.clear();
    window_test::Script script({[] {}, [] { click_row(0); }, [] { click_item(kManagerInfo); },
                                [] {
                                    // Items 2 to 5 of the info dialog are the name, the start, the
                                    // artist and the size, and become seen[0] to seen[3].
                                    for (int16_t item = 2; item <= 5; ++item)
                                        seen.push_back(item_text(item));
                                    OktRect hidden;
                                    OktGetDialogItem(front(), 10, nullptr, nullptr, &hidden);
                                    seen.push_back(hidden.left >= kOktHiddenItemLeft ? "hidden" : "shown");
                                    // This closes only the info dialog. The next step finds the
                                    // scripts dialog in front again, and the last one closes that.
                                    press_escape();
                                },
                                [] { seen.push_back(item_text(kManagerLibraryName)); },
                                [] { press_escape(); }});
    EXPECT_EQ(script_manager_dialog(-1, -1), -1);
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[0], "Mine");
    // The start depends on the clock, so only the length of its text is checked.
    EXPECT_GT(seen[1].size(), 8u) << "date and time";
    EXPECT_EQ(seen[2], "Ann");
    EXPECT_EQ(seen[3], std::to_string(script_size(id)));
    EXPECT_EQ(seen[4], "hidden");
    EXPECT_EQ(seen[5], "scripts.ssd") << "back in the scripts dialog";
}

// Types "imp" over the preset name of dialog 58 and presses Return.
void name_the_script()
{
    for (const auto& [keycode, character] : {std::pair<uint8_t, uint8_t>{kOktKeyI, 'i'},
                                             {kOktKeyM, 'm'},
                                             {kOktKeyP, 'p'},
                                             {kOktKeyReturn, kOktCharReturn}}) {
        OktHeadlessPostKey(keycode, character, 0, true);
        OktHeadlessPostKey(keycode, character, 0, false);
    }
}

TEST_F(ManagerDialog, ImportStoresANamedScriptWithABlankIcon)
{
    open_resource_library();
    ASSERT_TRUE(write_file_bytes(root_ + "/in.txt", "undo\nredo\n"));
    // The file dialog takes its answer from this queue, so the reply must be there before the
    // import button is clicked.
    OktStdFileQueueReply(root_ + "/in.txt");
    static std::vector<size_t> rows_shown;
    rows_shown.clear();
    // The empty step after the naming gives the import a turn to finish before the rows are
    // counted.
    window_test::Script script({[] {}, [] { click_item(kManagerImport); }, [] { name_the_script(); }, [] {},
                                [] { rows_shown.push_back(collect_library_scripts().size()); },
                                [] { press_escape(); }});
    EXPECT_EQ(script_manager_dialog(-1, -1), -1);
    const int16_t id = find_script_by_name(Counted("imp"));
    ASSERT_GE(id, 0);
    EXPECT_EQ(script_size(id), 16);
    EXPECT_TRUE(has_resource(kScriptIconType, id));
    EXPECT_EQ(rows_shown, std::vector<size_t>{1});
}

TEST_F(ManagerDialog, AFailedImportLeavesNothingInTheLibrary)
{
    open_session_library();
    // The first line is a valid command and the second is not, so the failure comes after part of
    // the text has been accepted. The used count of 0 then shows that no partial script was kept.
    ASSERT_TRUE(write_file_bytes(root_ + "/bad.txt", "undo\nnot_a_command\n"));
    OktStdFileQueueReply(root_ + "/bad.txt");
    window_test::Script script({[] {}, [] { click_item(kManagerImport); }, [] { name_the_script(); }, [] {},
                                [] { press_escape(); }});
    EXPECT_EQ(script_manager_dialog(-1, -1), -1);
    EXPECT_EQ(session_file_used_count(session_library_files().session_file), 0);
    // Fatal, because back() on an empty log would be undefined.
    ASSERT_FALSE(alert_log().empty());
    EXPECT_EQ(alert_log().back().index, kImportErrorAlert);
}

TEST_F(ManagerDialog, ExportWritesTheSelectedScriptsText)
{
    open_session_library();
    ASSERT_TRUE(write_file_bytes(root_ + "/in.txt", "redo\nundo\n"));
    OktFileSpec in;
    in.volume = volume_;
    in.parID = dir_;
    // Seven bytes: the length byte and the six characters of "in.txt".
    std::memcpy(in.name, Counted("in.txt").bytes, 7);
    // The script is imported directly, without the dialog, so the one queued reply is left for the
    // export.
    ASSERT_TRUE(import_script_from_text(in, Counted("Steps")));
    OktStdFileQueueReply(root_ + "/out.txt");
    window_test::Script script(
        {[] {}, [] { click_row(0); }, [] { click_item(kManagerExport); }, [] {}, [] { press_escape(); }});
    EXPECT_EQ(script_manager_dialog(-1, -1), -1);
    // The text comes back unchanged after a round trip through the stored script, with the
    // commands in their original order.
    EXPECT_EQ(read_file_bytes(root_ + "/out.txt"), "redo\nundo\n");
    EXPECT_TRUE(alert_log().empty());
}

TEST_F(ManagerDialog, AnotherLibraryIsChosenThroughTheFileDialog)
{
    open_session_library();
    ASSERT_GE(write_script("Apple", 20), 0);
    // The chosen file holds 500 bytes that are no library. After the switch it is 65536 bytes long
    // and lists no scripts.
    ASSERT_TRUE(write_file_bytes(root_ + "/other.ssd", std::string(500, 'x')));
    OktStdFileQueueReply(root_ + "/other.ssd");
    static std::vector<std::string> seen;
    seen.clear();
    window_test::Script script({[] {}, [] { click_item(kManagerLibrary); },
                                [] { seen.push_back(item_text(kManagerLibraryName)); },
                                [] { press_escape(); }});
    EXPECT_EQ(script_manager_dialog(-1, -1), -1);
    EXPECT_EQ(seen, std::vector<std::string>{"other.ssd"});
    EXPECT_EQ(std::filesystem::file_size(root_ + "/other.ssd"), 65536u);
    // The list now comes from the newly chosen library, so Apple, written to the first one, is not
    // in it.
    EXPECT_TRUE(collect_library_scripts().empty());
}

} // namespace
} // namespace script_library_test
