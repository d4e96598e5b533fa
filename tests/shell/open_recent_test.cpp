// The Open Recent list: its stored form, and how opening and saving change
// the list, the File menu's items and the preferences file.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/okt_menus.h"
#include "script/command_binding.h"
#include "script/dynamic_menu.h"
#include "shell/app_init_steps.h"
#include "shell/file_commands.h"
#include "shell/open_recent.h"
#include "tests/shell/settings_test_support.h"
#include "tests/support/silent_alerts.h"

namespace open_recent_test {
namespace {

using Bytes = std::vector<uint8_t>;

// Tests the list of recent documents at two levels: its fixed-size record as bytes, with damaged
// records that must decode to nothing, and the live list behind a small File menu. The menu tests
// add, remove or open entries through the program's own functions, then compare the menu's items
// and the record read back from the preferences file. The list, the failing index, the menus and
// the command bindings are globals, so the fixture resets them before and after each test.
std::string counted_text(const uint8_t* counted)
{
    return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

// Makes a counted string of at most 255 characters, the most its length byte can tell.
std::array<uint8_t, 256> counted(const std::string& text)
{
    std::array<uint8_t, 256> out{};
    out[0] = uint8_t(text.size());
    std::memcpy(out.data() + 1, text.data(), text.size());
    return out;
}

// Fills a field of the list: a length byte, at most N - 1 characters, and zeros to the end. The
// zeros matter because the lists and the encoded records are compared whole.
template <size_t N> std::array<uint8_t, N> field(const std::string& text)
{
    std::array<uint8_t, N> out{};
    out[0] = uint8_t(text.size());
    std::memcpy(out.data() + 1, text.data(), text.size());
    return out;
}

TEST(OpenRecentRecord, EncodesTheTableBigEndianAndReadsItBack)
{
    OpenRecentList list;
    list.count = 2;
    list.folders[0] = field<128>("/pictures/");
    list.folders[1] = field<128>("/work/");
    list.names[0] = field<64>("sky.rif");
    list.names[1] = field<64>("a");
    uint8_t stored[kOpenRecentSize];
    encode_open_recent(list, stored);

    // The expected bytes are put together by hand, not by the encoder. The count takes the first
    // two bytes, high byte first. Five folder fields of 128 bytes follow from 2, so the names, of
    // 64 bytes each, begin at 2 + 5 * 128 = 642.
    Bytes expected(kOpenRecentSize, 0);
    expected[1] = 2;
    const auto put = [&](size_t at, const std::string& text) {
        expected[at] = uint8_t(text.size());
        std::memcpy(expected.data() + at + 1, text.data(), text.size());
    };
    put(2, "/pictures/");
    put(2 + 128, "/work/");
    put(642, "sky.rif");
    put(642 + 64, "a");
    EXPECT_EQ(Bytes(stored, stored + kOpenRecentSize), expected);
    EXPECT_EQ(decode_open_recent(stored, kOpenRecentSize), list);
}

struct BadRecord {
    const char* name;
    // Spoils one byte of a valid two-entry record, or none where the size alone is wrong. A plain
    // function pointer is enough because the lambdas capture nothing.
    void (*damage)(uint8_t* stored);
    int32_t size;
};

class OpenRecentBadRecord : public testing::TestWithParam<BadRecord> {};

TEST_P(OpenRecentBadRecord, GivesAnEmptyList)
{
    OpenRecentList list;
    list.count = 2;
    list.folders[0] = list.folders[1] = field<128>("/p/");
    list.names[0] = field<64>("one");
    list.names[1] = field<64>("two");
    // Two bytes longer than a record, so that the oversized case still reads inside the array.
    uint8_t stored[kOpenRecentSize + 2] = {};
    encode_open_recent(list, stored);
    GetParam().damage(stored);
    // One bad entry discards the whole list, the good first entry included.
    EXPECT_EQ(decode_open_recent(stored, GetParam().size), OpenRecentList{});
}

// The limits come from the layout: six is one more than the five places, and a length of 64 or 128
// leaves no room for the length byte in a field of that size. Setting byte 0 to 0xFF makes the
// count 0xFF02, which is -254 as a signed word.
INSTANTIATE_TEST_SUITE_P(
    Records, OpenRecentBadRecord,
    testing::Values(BadRecord{"CountSix", [](uint8_t* s) { s[1] = 6; }, kOpenRecentSize},
                    BadRecord{"CountZero", [](uint8_t* s) { s[1] = 0; }, kOpenRecentSize},
                    BadRecord{"CountNegative", [](uint8_t* s) { s[0] = 0xFF; }, kOpenRecentSize},
                    BadRecord{"EmptySecondName", [](uint8_t* s) { s[642 + 64] = 0; }, kOpenRecentSize},
                    BadRecord{"NameLongerThanItsField", [](uint8_t* s) { s[642] = 64; }, kOpenRecentSize},
                    BadRecord{"PathLongerThanItsField", [](uint8_t* s) { s[2] = 128; }, kOpenRecentSize},
                    BadRecord{"ShortRecord", [](uint8_t*) {}, kOpenRecentSize - 1},
                    BadRecord{"LongRecord", [](uint8_t*) {}, kOpenRecentSize + 2}),
    [](const testing::TestParamInfo<BadRecord>& case_info) { return std::string(case_info.param.name); });

// A File menu of three items (New, a separator, Quit) in the dynamic table,
// over a preferences file of the test's own; documents live in its folder.
class OpenRecentMenu : public PrefsFileTest {
  protected:
    void SetUp() override
    {
        PrefsFileTest::SetUp();
        OktHeadlessResetMenus();
        reset_dynamic_menus();
        reset_command_bindings();
        open_recent_list() = OpenRecentList{};
        open_recent_failing_index = -1;
        const uint8_t title[] = {4, 'F', 'i', 'l', 'e'};
        menu_ = OktNewMenu(kFileMenuId, title);
        // Semicolons part the items. In each one the text before the bar is what the menu shows
        // and the text after it names the command, as menu_items() reads them back.
        OktAppendMenu(menu_, counted("New|New File;(-;Quit|Quit").data());
        OktInsertMenu(menu_, 0);
        refresh_dynamic_menu(menu_);
        build_open_recent_menu(); // nothing stored yet: only the place of the entries
        // Stored folders are compared with this text exactly, so links in the path are resolved
        // and a closing slash is added.
        folder_path_ = std::filesystem::canonical(folder_.path()).string() + "/";
    }
    void TearDown() override
    {
        open_recent_list() = OpenRecentList{};
        open_recent_failing_index = -1;
        reset_dynamic_menus();
        reset_command_bindings();
        OktHeadlessResetMenus();
        PrefsFileTest::TearDown();
    }
    // Reports a document of the test's folder as opened. Only the name is recorded here; no file
    // of that name is created.
    void opened(const std::string& name)
    {
        open_recent_add(scope_.volume(), scope_.dir(), counted(name).data());
    }
    // The texts of the File menu, with the command each dynamic item names.
    std::vector<std::string> menu_items() const
    {
        std::vector<std::string> out;
        const DynamicMenu* slot = find_dynamic_menu(kFileMenuId);
        // Menu items count from 1, and the dynamic table is indexed by the same number. Items
        // beyond the table's count are given without a bar, so a table that fell behind the menu
        // shows up in the comparison.
        for (int16_t item = 1; item <= OktCountMenuItems(menu_); ++item) {
            uint8_t text[256];
            OktGetMenuItemText(menu_, item, text);
            std::string entry = counted_text(text);
            if (slot != nullptr && item <= slot->count)
                entry += "|" + counted_text(slot->items[size_t(item)]->command);
            out.push_back(entry);
        }
        return out;
    }
    // The names of the list stored in the preferences file.
    std::vector<std::string> stored_names()
    {
        // Reads the file and not the list in memory, so each check also proves that the change was
        // saved.
        const Bytes bytes = Stored(kOpenRecentType, kOpenRecentId);
        const OpenRecentList list = decode_open_recent(bytes.data(), int32_t(bytes.size()));
        std::vector<std::string> out;
        for (int i = 0; i < list.count; ++i) {
            EXPECT_EQ(counted_text(list.folders[size_t(i)].data()), folder_path_);
            out.push_back(counted_text(list.names[size_t(i)].data()));
        }
        return out;
    }

    OktMenuHandle menu_ = nullptr;
    std::string folder_path_;
};

TEST_F(OpenRecentMenu, ASixthDocumentDropsTheOldestEntryAndItsItem)
{
    // Each new document goes to the front, so after five of them "a" is last and is the one "f"
    // pushes out. The entries stand between two separators; the one closing the group has an empty
    // command, which tells it from the menu's own "-|-".
    for (const char* name : {"a", "b", "c", "d", "e"})
        opened(name);
    EXPECT_EQ(menu_items(), (std::vector<std::string>{"New|New File", "-|-", "e|Open Recent", "d|Open Recent",
                                                      "c|Open Recent", "b|Open Recent", "a|Open Recent", "-|",
                                                      "Quit|Quit"}));
    opened("f");
    EXPECT_EQ(menu_items(), (std::vector<std::string>{"New|New File", "-|-", "f|Open Recent", "e|Open Recent",
                                                      "d|Open Recent", "c|Open Recent", "b|Open Recent", "-|",
                                                      "Quit|Quit"}));
    EXPECT_EQ(stored_names(), (std::vector<std::string>{"f", "e", "d", "c", "b"}));
}

TEST_F(OpenRecentMenu, ADocumentListedAlreadyKeepsItsPlace)
{
    opened("a");
    opened("b");
    // Opening "a" again neither moves it to the front nor lists it twice.
    opened("a");
    EXPECT_EQ(stored_names(), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(menu_items()[2], "b|Open Recent");
}

TEST_F(OpenRecentMenu, OpeningThroughTheListNeverReorders)
{
    opened("a");
    opened("b");
    // Any index other than -1 stands for an opening through the list that is still under way.
    // Until it is back at -1, adding changes nothing, whether the name is listed already or is
    // new.
    open_recent_failing_index = 1;
    opened("a");
    opened("new");
    open_recent_failing_index = -1;
    EXPECT_EQ(stored_names(), (std::vector<std::string>{"b", "a"}));
}

TEST_F(OpenRecentMenu, RemovingTheOnlyEntryRemovesTheSeparator)
{
    opened("only");
    // New, its separator, the entry, the closing separator and Quit. Removing the entry takes the
    // closing separator with it and leaves three items.
    EXPECT_EQ(menu_items().size(), 5u);
    open_recent_remove(0);
    EXPECT_EQ(menu_items(), (std::vector<std::string>{"New|New File", "-|-", "Quit|Quit"}));
    EXPECT_TRUE(stored_names().empty());
}

TEST_F(OpenRecentMenu, AnEntryThatCannotBeOpenedIsRemoved)
{
    opened("gone.rif"); // no such file in the folder
    opened("kept");
    ASSERT_EQ(menu_items()[3], "gone.rif|Open Recent");
    // The command takes a menu item number. With two items ahead of the group the base is 2, so
    // base + 2 is item 4, the second entry; menu_items() counts from 0, hence the 3 above.
    command_open_recent(int16_t(open_recent_base + 2));
    EXPECT_EQ(open_recent_failing_index, -1);
    EXPECT_EQ(stored_names(), (std::vector<std::string>{"kept"}));
    EXPECT_EQ(menu_items(),
              (std::vector<std::string>{"New|New File", "-|-", "kept|Open Recent", "-|", "Quit|Quit"}));
}

TEST_F(OpenRecentMenu, NamesTooLongForTheirFieldAreNotListed)
{
    // A 64-byte field holds a length byte and 63 characters. The name of 64 is left out altogether
    // instead of being cut short.
    opened(std::string(64, 'n'));
    opened(std::string(63, 'n'));
    EXPECT_EQ(stored_names(), (std::vector<std::string>{std::string(63, 'n')}));
}

TEST_F(OpenRecentMenu, TheStoredListBecomesTheMenuAtStartUp)
{
    OpenRecentList list;
    list.count = 2;
    list.folders[0] = list.folders[1] = field<128>(folder_path_);
    list.names[0] = field<64>("first");
    list.names[1] = field<64>("second");
    uint8_t stored[kOpenRecentSize];
    encode_open_recent(list, stored);
    // The record is put into the file directly, and the list in memory is still empty, so the
    // items can only come from what the build reads.
    Add(kOpenRecentType, kOpenRecentId, Bytes(stored, stored + kOpenRecentSize));
    build_open_recent_menu();
    // The base is the number of items ahead of the entries, here New and its separator.
    EXPECT_EQ(open_recent_base, 2);
    EXPECT_EQ(menu_items(), (std::vector<std::string>{"New|New File", "-|-", "first|Open Recent",
                                                      "second|Open Recent", "-|", "Quit|Quit"}));
}

TEST_F(OpenRecentMenu, ABadStoredListGivesNoItems)
{
    // The value 1 only selects the second case and is never stored: that record keeps count 2,
    // while its second folder and name were left empty.
    for (const uint8_t bad_count : {uint8_t(6), uint8_t(1)}) {
        OpenRecentList list;
        list.count = 2;
        list.folders[0] = field<128>(folder_path_);
        list.names[0] = field<64>("first");
        uint8_t stored[kOpenRecentSize];
        encode_open_recent(list, stored);
        stored[1] = bad_count == 6 ? 6 : 2; // count 6, or a second entry with an empty name
        Add(kOpenRecentType, kOpenRecentId, Bytes(stored, stored + kOpenRecentSize));
        build_open_recent_menu();
        EXPECT_EQ(menu_items(), (std::vector<std::string>{"New|New File", "-|-", "Quit|Quit"}));
        EXPECT_EQ(open_recent_list().count, 0);
    }
}

} // namespace
} // namespace open_recent_test
