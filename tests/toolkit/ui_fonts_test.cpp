/*
 * Puts string lists 16031 and 31 into a temporary resource file and compares the interface font
 * and small font settings read from them with expected pairs. The load calls read from the file on
 * top, so a TempResFile has to be open and stay alive while they run. The use calls set the
 * current port instead and keep what they first read, so their test opens a second file to show
 * that it changes nothing.
 */
#include "toolkit/ui_fonts.h"

#include <gtest/gtest.h>

#include "platform/okt_quickdraw.h"
#include "tests/toolkit/string_test_support.h"
#include "tests/toolkit/temp_res_file.h"

namespace {

// The lists go into the file opened for the case; the four numbers are what the two load calls
// must then give.
struct FontCase {
    const char* name;
    std::vector<OktResItem> lists;
    int16_t font, size;           // interface font
    int16_t smallFont, smallSize; // small interface font
};

// Items: 1 name, 2 size, 10 small name, 11 small size; "" where a list leaves one out.
std::vector<FontCase> font_cases()
{
    // Name and size come as a pair from one list: with 14 but no name in 16031 and helvetica 18 in
    // 31, the result is 21 and 18, and the 14 is dropped. An unknown name keeps its list's size
    // but falls back to font 3, or 4 for the small font; a missing size gives 9.
    return {
        {"names_from_16031",
         {string_list_resource(16031, {"monaco", "12", "", "", "", "", "", "", "", "times", "10"})},
         4,
         12,
         20,
         10},
        {"capital_geneva_is_not_in_the_table",
         {string_list_resource(16031, {"Geneva", "11", "", "", "", "", "", "", "", "Geneva", "8"})},
         3,
         11,
         4,
         8},
        {"missing_item_1_takes_font_and_size_from_31",
         {string_list_resource(16031, {"", "14"}), string_list_resource(31, {"helvetica", "18"})},
         21,
         18,
         4,
         9},
        {"name_in_31_without_a_size_gives_9",
         {string_list_resource(31, {"symbol", "", "", "", "", "", "", "", "", "systemFont", ""})},
         23,
         9,
         0,
         9},
        {"small_name_from_31_keeps_31_for_its_size",
         {string_list_resource(16031, {"applFont", "10", "", "", "", "", "", "", "", "", "40"}),
          string_list_resource(31, {"", "", "", "", "", "", "", "", "", "geneva", "7"})},
         1,
         10,
         3,
         7},
        {"framework_names_serve_the_small_font_only",
         {string_list_resource(16031, {"Display", "12", "", "", "", "", "", "", "", "Display", "10"})},
         3,
         12,
         21,
         10},
        {"framework_names_are_exact_case",
         {string_list_resource(16031, {"", "", "", "", "", "", "", "", "", "dialog values", "8"})},
         3,
         9,
         4,
         8},
        {"framework_font_0_counts_as_unknown",
         {string_list_resource(16031, {"", "", "", "", "", "", "", "", "", "System", "8"})},
         3,
         9,
         4,
         8},
        {"no_lists_at_all", {}, 3, 9, 4, 9},
    };
}

} // namespace

TEST(UiFonts, SettingsFollowTheListsAndTheirFallbacks)
{
    for (const FontCase& c : font_cases()) {
        // The empty case still needs a file on top, so that nothing below it answers.
        TempResFile file(c.lists.empty() ? std::vector<OktResItem>{string_resource(1, "x")} : c.lists);
        ASSERT_TRUE(file.open()) << c.name;
        // No case expects -1, so an output left unwritten shows up.
        int16_t font = -1, size = -1;
        load_ui_font_setting(font, size);
        EXPECT_EQ(font, c.font) << c.name;
        EXPECT_EQ(size, c.size) << c.name;
        load_ui_small_font_setting(font, size);
        EXPECT_EQ(font, c.smallFont) << c.name;
        EXPECT_EQ(size, c.smallSize) << c.name;
    }
}

TEST(UiFonts, JapaneseSystemReadsItemsFourAndFive)
{
    // The scope object has to live through the load call; under it, monaco 13 is taken and geneva
    // 11 in items 1 and 2 is passed over.
    const JapaneseSystemScope japanese(true);
    TempResFile file({string_list_resource(16031, {"geneva", "11", "", "monaco", "13"})});
    ASSERT_TRUE(file.open());
    int16_t font = -1, size = -1;
    load_ui_font_setting(font, size);
    EXPECT_EQ(font, 4);
    EXPECT_EQ(size, 13);
}

TEST(UiFonts, UseSetsThePortAndReadsTheListsOnce)
{
    OktPort port;
    OktSetPort(&port);
    {
        TempResFile first(
            {string_list_resource(16031, {"times", "13", "", "", "", "", "", "", "", "monaco", "6"})});
        ASSERT_TRUE(first.open());
        use_ui_font();
        EXPECT_EQ(port.txFont, 20);
        EXPECT_EQ(port.txSize, 13);
        use_ui_small_font();
        EXPECT_EQ(port.txFont, 4);
        EXPECT_EQ(port.txSize, 6);
    }
    // Reading this list would give font 23 and size 30; the port must still get 20 and 13.
    TempResFile second(
        {string_list_resource(16031, {"symbol", "30", "", "", "", "", "", "", "", "symbol", "30"})});
    ASSERT_TRUE(second.open());
    use_ui_font();
    EXPECT_EQ(port.txFont, 20);
    EXPECT_EQ(port.txSize, 13);
    EXPECT_EQ(ui_small_font_number(), 4);
    EXPECT_EQ(ui_small_font_size(), 6);
    // The port is a local, so the current-port pointer must not outlive this test.
    OktSetPort(nullptr);
}
