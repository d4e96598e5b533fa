// Custom palettes: their numbers and default names, the cells their buttons
// take, and the palettes file written and read back line for line, damaged
// forms ending the load.
#include "palettes/custom_palettes.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "palettes/floating_palette.h"
#include "palettes/palette_records.h"
#include "palettes/palette_table.h"
#include "palettes/score_card_object.h"
#include "platform/okt_resources.h"
#include "raster/pixmap.h"
#include "script/palette_commands.h"
#include "shell/window_object.h"
#include "tests/palettes/area_window_fixture.h"
#include "toolkit/counted_string.h"
#include "toolkit/mem_mgr.h"
#include "toolkit/qz_strstream.h"

namespace custom_palettes_test {

using Zemra::Lumarti::Commands::CCustomPalCommand;

// The sides are top, left, bottom, right, so this card is 64 high and 200 wide.
constexpr OktRect kRect{100, 100, 164, 300};

// The first byte holds the length and the text follows it without a terminator, so the string is
// built from a pointer and a count. The pointer is dereferenced at once and must not be null.
std::string text_of(const uint8_t* counted)
{
    return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

class CustomPalettes : public AreaWindowTest {
  protected:
    // The base fixture is set up first. The window object list is initialised only while its next
    // link is still null, so a second SetUp inside one test does not start the list again.
    void SetUp() override
    {
        AreaWindowTest::SetUp();
        // An import with windows makes floating palettes, which join the window objects.
        if (window_object_list.next == nullptr)
            window_object_list_init();
    }
    // The order matters. Some tests point a card's owner at the fixture's own palette without
    // adding the card to it, so these links are cut before the cards are removed. The card table
    // is emptied next, then the floating palettes go, and the base fixture comes down last.
    void TearDown() override
    {
        for (score_card_object* card : g_palette_table)
            if (card != nullptr)
                card->owner = nullptr;
        // remove_custom_palettes sets the entries of the array it is given to null, so it gets a
        // copy and not the table itself. The copy still holds the table's null entries, for
        // example those below 40.
        std::vector<score_card_object*> cards(g_palette_table.begin(), g_palette_table.end());
        remove_custom_palettes(cards.data(), static_cast<int>(cards.size()));
        g_palette_table.clear();
        // The size and the entry are read afresh on each turn, so the loop stays inside the table
        // even if a disposal changes it. Entries below the first floating number are left alone.
        for (size_t n = kFirstFloatingPaletteNumber; n < g_palette_window_table.size(); ++n)
            if (g_palette_window_table[n] != nullptr)
                dispose_floating_palette(g_palette_window_table[n]);
        AreaWindowTest::TearDown();
    }

    // With -1 the palette takes the next number; another value asks for that entry. The null name
    // makes the palette take its default name.
    score_card_object* made(int16_t number = -1)
    {
        return new_custom_palette(kRect, number, nullptr, kCustomContentHeight, false);
    }
    // The commands of the card's buttons, in the order added.
    static std::vector<CCustomPalCommand*> commands(const score_card_object* card)
    {
        // One entry is pushed for each child whatever the lookup returns, so size() counts the
        // buttons and an index is the order of adding. The pointers are the live commands: a test
        // that writes through them moves the button on the card.
        std::vector<CCustomPalCommand*> out;
        for_each_in_added_order<palette_obj>(
            card->children, [&](const palette_obj* child) { out.push_back(custom_palette_command(child)); });
        return out;
    }
    // The table is indexed by palette number and has null gaps, which are skipped, so the numbers
    // come out in ascending order.
    static std::vector<int16_t> numbers()
    {
        std::vector<int16_t> out;
        for (const score_card_object* card : g_palette_table)
            if (card != nullptr)
                out.push_back(card->palette_number);
        return out;
    }
    static void read(const std::string& text)
    {
        TQZstrstream in(text.c_str());
        read_custom_palettes(in, false);
    }
    // Every palette as the quit writes it, each given this palette's window.
    std::string saved(bool keep_numbers)
    {
        // All cards go into one stream, in table order, just as the blocks stand in a file. Null
        // entries are passed over.
        TQZstrstream out;
        for (score_card_object* card : g_palette_table) {
            if (card == nullptr)
                continue;
            // A card without an owner writes nothing, so each one is given the fixture's palette
            // before it is written. TearDown takes these links away again.
            card->owner = &palette_;
            write_custom_palette(card, out, keep_numbers);
        }
        // The length is taken from the position before the buffer is frozen, and the string is
        // built from that length, not from a terminating zero. The frozen buffer is the caller's
        // to release, which is done once it has been copied.
        const int32_t length = out.Position();
        char* text = out.Freeze();
        std::string result(text, static_cast<size_t>(length));
        memmgr_free(text);
        return result;
    }
};

TEST_F(CustomPalettes, NumbersStartAt40AndFollowTheTableSize)
{
    score_card_object* first = made();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->palette_number, 40);
    CountedString base{};
    // The default name is built on string 74 of list 400. The check takes at most 29 characters of
    // it and expects two spaces and a 1 after them.
    OktGetIndString(base, 400, 74);
    EXPECT_EQ(text_of(first->name), text_of(base).substr(0, 29) + "  1");
    EXPECT_EQ(first->content_height, 64);
    EXPECT_EQ(first->smallest_content_height, 64);
    EXPECT_EQ(first->collapsed, 0);

    // This takes 41, so the table then has 42 entries. Removing 40 leaves a null entry and does
    // not shorten the table, so the next palette gets 42. Asking for 40 fills the gap, while
    // asking for 41, which is in use, falls back to the table size, now 43.
    EXPECT_EQ(made()->palette_number, 41);
    score_card_object* cards[] = {first};
    remove_custom_palettes(cards, 1);
    EXPECT_EQ(cards[0], nullptr);
    EXPECT_EQ(made()->palette_number, 42);
    EXPECT_EQ(made(40)->palette_number, 40) << "a free entry asked for is reused";
    EXPECT_EQ(made(41)->palette_number, 43) << "a taken one is not";
    EXPECT_EQ(numbers(), (std::vector<int16_t>{40, 41, 42, 43}));
}

TEST_F(CustomPalettes, MenuCommandsExtendTheLastRowAndWideOnesTakeTwoCells)
{
    score_card_object* card = made();
    const uint8_t* wide = reinterpret_cast<const uint8_t*>("\x16Select All The Layers");
    const uint8_t* narrow = reinterpret_cast<const uint8_t*>("\x01X");
    // The hex escape ends at the S, which is not a hex digit, so the first byte is 10, the length
    // of the text.
    const uint8_t* name = reinterpret_cast<const uint8_t*>("\x0aSelect All");
    ASSERT_NE(append_menu_command(card, wide, wide, name), nullptr);
    ASSERT_NE(append_menu_command(card, narrow, narrow, name), nullptr);
    std::vector<CCustomPalCommand*> placed = commands(card);
    ASSERT_EQ(placed.size(), 2u);
    // Here `first` is the row, `second` the column and `third` the number of cells taken. The wide
    // button starts at column 0 and takes two cells, so the narrow one lands at column 2.
    EXPECT_EQ(placed[0]->first, 0);
    EXPECT_EQ(placed[0]->second, 0);
    EXPECT_EQ(placed[0]->third, 2) << "wider than 44 pixels";
    EXPECT_EQ(placed[1]->second, 2);
    EXPECT_EQ(placed[1]->third, 1);

    // Column 1 is covered only by the second half of the wide button.
    EXPECT_TRUE(custom_cells_free(card, 1, 0, 1));
    // The arguments after the card are column, row and span. Cell 0 holds the wide button's start.
    // Columns 1 and 2 are refused together because the narrow button starts at 2. Row 1 is empty,
    // so five cells are free there.
    EXPECT_FALSE(custom_cells_free(card, 0, 0, 1));
    EXPECT_FALSE(custom_cells_free(card, 1, 0, 2));
    EXPECT_TRUE(custom_cells_free(card, 0, 1, 5));

    // This moves the live button and leaves a gap at column 2. The last cell then packs column 3
    // in the high 16 bits and row 0 in the low 16, and the next command goes to column 3 + 1 = 4,
    // not into the gap. A card without buttons answers with all bits set.
    placed[1]->second = 3;
    EXPECT_EQ(custom_palette_last_cell(card), 0x00030000u);
    append_menu_command(card, narrow, narrow, name);
    EXPECT_EQ(commands(card)[2]->second, 4) << "the row's last column was 3";
    EXPECT_EQ(commands(card)[2]->first, 0);
    EXPECT_EQ(custom_palette_last_cell(made()), 0xFFFFFFFFu);
    EXPECT_EQ(append_menu_command(card, nullptr, narrow, name), nullptr);
}

// The lines are the class, the icon, two texts, the cells as column*row*span, and the command's
// name. The percent sign is a placeholder that menu_record fills in.
const std::string kMenuRecord = "class Zemra::Lumarti::Commands::CCmdMenuCmd\nNo Icon\nX\nX\n%*0*1\nUndo\n";

std::string menu_record(int column)
{
    std::string record = kMenuRecord;
    record.replace(record.find('%'), 1, std::to_string(column));
    return record;
}

TEST_F(CustomPalettes, FileBlocksReadBackAndWriteOutLineForLine)
{
    // A card line holds number, content height and name; its command records follow, and an empty
    // line closes the block. The jump from 40 to 44 shows that numbers in the file are kept and
    // not packed together.
    const std::string file = "<card>40,80,Effects</card>\n" + menu_record(0) + menu_record(1) + "\n" +
                             "<card>44,64,More</card>\n" + menu_record(2) + "\n";
    read(file);
    EXPECT_EQ(numbers(), (std::vector<int16_t>{40, 44}));
    ASSERT_EQ(commands(g_palette_table[40]).size(), 2u);
    EXPECT_EQ(g_palette_table[40]->content_height, 80);
    EXPECT_EQ(text_of(g_palette_table[44]->name), "More");
    EXPECT_EQ(saved(true), file);

    // An export writes -1 in place of each number so that the reader hands out new ones. Two
    // characters are replaced each time and the comma stays, so nothing but the numbers differs
    // from the saved text.
    std::string exported = file;
    exported.replace(exported.find("40,"), 2, "-1");
    exported.replace(exported.find("44,"), 2, "-1");
    EXPECT_EQ(saved(false), exported);
}

TEST_F(CustomPalettes, PalettesWithoutAWindowAndCommandsWithoutAnIconAreLeftOut)
{
    // The paper record is dropped because no icon can be found for it, while the menu record, also
    // marked No Icon, still makes a button. One command out of two is left.
    read("<card>40,64,Papers</card>\n"
         "class Zemra::Lumarti::Commands::CCmdSetPaper\nNo Icon\nGrain\nGrain\n0*0*1\nPapers.pap\n" +
         menu_record(1) + "\n");
    ASSERT_EQ(numbers(), (std::vector<int16_t>{40}));
    EXPECT_EQ(commands(g_palette_table[40]).size(), 1u) << "the paper has no icon anywhere";
    // No owner has been set on this card, so the writer must leave the stream at position 0.
    TQZstrstream out;
    write_custom_palette(g_palette_table[40], out, true);
    EXPECT_EQ(out.Position(), 0) << "a card no window shows";
}

TEST_F(CustomPalettes, DamagedBlocksEndTheLoadAndKeepWhatCameBefore)
{
    const std::string good = "<card>40,64,Good</card>\n" + menu_record(0) + "\n";
    // Each block breaks one rule. The number -1 is legal and means a new number, so -2 is the
    // first bad one; 70000 and 99999 do not fit in a signed 16-bit value; a button may not span
    // three cells.
    const struct {
        const char* what;
        std::string block;
    } cases[] = {
        {"a number below -1", "<card>-2,64,Bad</card>\n\n"},
        {"a number beyond 16 bits", "<card>70000,64,Bad</card>\n\n"},
        {"a height beyond 16 bits", "<card>41,99999,Bad</card>\n\n"},
        {"no name", "<card>41,64,</card>\n\n"},
        {"not a card line", "card 41\n\n"},
        {"a negative cell", "<card>41,64,Bad</card>\n" + menu_record(-1) + "\n"},
        {"a span of 3", "<card>41,64,Bad</card>\nclass Zemra::Lumarti::Commands::CCmdMenuCmd\nNo "
                        "Icon\nU\nU\n0*0*3\nUndo\n\n"},
        {"an unreadable record",
         "<card>41,64,Bad</card>\nclass Zemra::Lumarti::Commands::CCmdMenuCmd\nNo Icon\nU\nU\n0*0\nUndo\n\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The damaged block stands between two sound ones: 40 must survive and 50 must not appear.
        // Whether 41 exists is left open, since a card line can be sound and the record under it
        // damaged.
        read(good + c.block + "<card>50,64,After</card>\n\n");
        const std::vector<int16_t> loaded = numbers();
        EXPECT_EQ(loaded.front(), 40);
        EXPECT_TRUE(loaded.back() != 50) << "nothing after the damage is read";
        // Each case needs an empty table, or 40 would already be taken. The pair is called by hand
        // here, and the framework's own SetUp and TearDown stay balanced around it.
        TearDown();
        SetUp();
    }
}

TEST_F(CustomPalettes, ExportWritesCrLfLinesThroughATemporaryFileAndImportAppends)
{
    read("<card>40,64,Kept</card>\n" + menu_record(0) + "\n");
    score_card_object* card = g_palette_table[40];
    // Without an owner the card would write nothing and the exported file would be empty.
    card->owner = &palette_;
    // The process id in the folder name keeps test runs that happen at the same time apart.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("custom-palettes-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "Exported.pal").string();
    ASSERT_TRUE(export_custom_palettes(path.c_str(), &card, 1));
    // Binary mode keeps the carriage returns, which the comparison must see.
    std::ifstream file(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    EXPECT_EQ(bytes,
              "<card>-1,64,Kept</card>\r\nclass Zemra::Lumarti::Commands::CCmdMenuCmd\r\nNo Icon\r\nX\r\n"
              "X\r\n0*0*1\r\nUndo\r\n\r\n");
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    // The folder does not exist, so the file cannot be made, and the export reports this by
    // returning false.
    EXPECT_FALSE(export_custom_palettes((folder / "missing" / "x.pal").string().c_str(), &card, 1));

    // The file carries -1, so the palette gets the table size as its number: the table ends at 40,
    // which gives 41. This also shows that lines ending in CR LF are read.
    load_custom_palettes(path.c_str());
    EXPECT_EQ(numbers(), (std::vector<int16_t>{40, 41})) << "the import takes a new number";
    EXPECT_EQ(text_of(g_palette_table[41]->name), "Kept");
    std::filesystem::remove_all(folder);
}

TEST_F(CustomPalettes, UseCommandRunsTheCommandTheButtonCarries)
{
    struct Counting : CCustomPalCommand {
        bool Execute() override
        {
            ++runs;
            return true;
        }
        int runs = 0;
    };
    score_card_object* card = made();
    auto* command = new Counting();
    command->first = 0;
    command->second = 0;
    command->third = 1;
    // The icon sets the button's size: 2 pixels with 5 above and 5 below make the height of 12
    // checked further down.
    command->icon = pixmap_new(2, 2);
    palette_obj* button = add_library_button(card, command);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->bounds.bottom - button->bounds.top, 12) << "the icon and 5 pixels round it";
    EXPECT_TRUE(button->ExecuteCommandObject());
    EXPECT_EQ(command->runs, 1);
    auto* iconless = new Counting();
    EXPECT_EQ(add_library_button(card, iconless), nullptr) << "a command without an icon adds nothing";
    EXPECT_EQ(commands(card).size(), 1u);
}

TEST_F(CustomPalettes, LongNamesAreCutTo31)
{
    read("<card>40,64," + std::string(600, 'n') + "</card>\n\n");
    EXPECT_TRUE(numbers().empty()) << "a card line beyond 511 characters is not one";
    // The first line had 12 + 600 + 7 = 619 characters and made no card, so 40 is still free. This
    // one has 119 and is accepted, and only its name is shortened.
    read("<card>40,64," + std::string(100, 'n') + "</card>\n\n");
    ASSERT_EQ(numbers(), (std::vector<int16_t>{40}));
    EXPECT_EQ(text_of(g_palette_table[40]->name), std::string(31, 'n'));
}

TEST_F(CustomPalettes, ALoadedPalettePlacedOpenInAWindowShowsItsButtons)
{
    read("<card>40,64,Saved</card>\n" + menu_record(0) + "\n");
    score_card_object* card = g_palette_table[40];
    ASSERT_NE(card, nullptr);
    PaletteRecord* palette = new_floating_palette({100, 100}, {200, 317});
    ASSERT_NE(palette, nullptr);
    int16_t y = 0;
    // The card comes back as the same pointer, so the palette takes the loaded card 40 from the
    // table and does not make another.
    ASSERT_EQ(add_palette_card(palette, nullptr, 40, 0, card->name, -1, true, true, 64, &y), card);
    const palette_obj* button = nullptr;
    // The loop keeps the last child it visits. The file holds one record, so that is the only
    // button.
    for_each_in_added_order<palette_obj>(card->children, [&](const palette_obj* child) { button = child; });
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(card->collapsed);
    EXPECT_EQ(button->state, 0) << "the button of an open card is hidden";
    EXPECT_GE(button->bounds.top, card->bounds.bottom) << "the button is not below the card's strip";
    EXPECT_LE(button->bounds.bottom, card->draw_rect.bottom) << "the card does not draw over its button";
}

} // namespace custom_palettes_test
