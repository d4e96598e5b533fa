// The interface resources: 'DLOG', 'DITL', 'ALRT', 'MENU', 'CNTL' and 'ICON'
// written byte for byte, their texts in Windows-1252, and the references
// between them checked across the sources of a file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/tools/rescomp_test_support.h"

namespace {

using namespace rescomp_test;

// Resource types are 32-bit numbers made of four characters, the first one highest: 'D' 0x44, 'L'
// 0x4C, 'O' 0x4F, 'G' 0x47 give 0x444C4F47.
constexpr uint32_t kDLOG = 0x444C4F47, kDITL = 0x4449544C, kALRT = 0x414C5254, kMENU = 0x4D454E55,
                   kCNTL = 0x434E544C, kICON = 0x49434F4E;

// A 'DITL' 1 with one user item, for the records that need an item list.
const std::string kItems = "resource 'DITL' 1 { user {0, 0, 1, 1} }\n";

std::string repeated(const std::string& piece, int times)
{
    std::string s;
    for (int k = 0; k < times; ++k)
        s += piece;
    return s;
}

// The record has a fixed order whatever the order in the source: title comes first in the source
// here but lands after refcon and the item list number. Numbers go out high byte first, so 420
// becomes 0x01 0xA4 and refcon -2 becomes 0xFFFFFFFE.
TEST(RescompInterface, DialogsWriteEveryFieldAndPadTheirTitle)
{
    // kItems comes first because items 1 must name a 'DITL' that the source defines; without it
    // the compile would fail.
    const OktResFileModel m =
        compile_ok(kItems + "resource 'DLOG' 128 \"Save changes\" {\n"
                            "    title \"Sauvegarder\xE2\x80\xA6\"   # the ellipsis: 0x85\n"
                            "    bounds {60, 80, 180, 420}\n"
                            "    items 1\n"
                            "    proc 5 visible goaway refcon -2\n"
                            "    position 0xB00A\n"
                            "}\n"
                            "resource 'DLOG' 129 { bounds {-1, -2, 3, 32767} items 1 }\n");
    // 8 bytes of bounds, 6 of proc and flags, 6 of refcon and item list, then a length byte and 12
    // characters make 33. The pad puts the position word at the even offset 34. The ellipsis is
    // three bytes in the UTF-8 source but one character here.
    EXPECT_EQ(data_of(m, kDLOG, 128),
              (Bytes{0x00, 0x3C, 0x00, 0x50, 0x00, 0xB4, 0x01, 0xA4, // bounds
                     0x00, 0x05, 1,    0,    1,    0,                // proc, visible, goaway
                     0xFF, 0xFF, 0xFF, 0xFE, 0x00, 0x01,             // refcon, items
                     12,   'S',  'a',  'u',  'v',  'e',  'g',  'a',  'r', 'd', 'e', 'r', 0x85,
                     0,             // the pad after an odd 33 bytes
                     0xB0, 0x0A})); // position
    // Left out: proc 1, hidden, no close box, refcon 0, no title, no position.
    EXPECT_EQ(data_of(m, kDLOG, 129), (Bytes{0xFF, 0xFF, 0xFF, 0xFE, 0x00, 0x03, 0x7F, 0xFF, // bounds
                                             0x00, 0x01, 0,    0,    0,    0,                // proc, flags
                                             0,    0,    0,    0,    0x00, 0x01,             // refcon, items
                                             0,    0,                                        // title, pad
                                             0x00, 0x00}));                                  // position
}

class RescompItemLists : public TempFolderTest {};

TEST_F(RescompItemLists, WriteEveryKindWithEvenItems)
{
    // The bitmap has to exist before the compile, which is given a source path in the same folder
    // so that the bare name dot.bmp can be found.
    ASSERT_TRUE(write_file_bytes(Path("dot.bmp"), make_bmp(1, 1, 24, false, {0xFFFFFF})));
    // The control, icon and picture that the list refers to are defined here too, since a missing
    // one is an error. Icon 0 is a real id, not a sign for no icon.
    const OktResFileModel m =
        compile_ok("resource 'CNTL' 200 { bounds {0, 0, 1, 1} }\n"
                   "resource 'ICON' 0 { image {\n" +
                       repeated(" \"" + std::string(32, '.') + "\"\n", 32) +
                       "} }\n"
                       "resource 'PICT' 300 { bmp \"dot.bmp\" }\n"
                       "resource 'DITL' 128 {\n"
                       "    button   {1, 2, 3, 4} \"OK\"\n"
                       "    checkbox {5, 6, 7, 8} \"B\xC3\xA9\xC5\xA1\" disabled\n" // é 0xE9, š 0x9A
                       "    radio    {0, 8192, 10, 8292} \"R\"\n"                   // hidden: left 8192
                       "    control  {0, 0, 20, 100} 200\n"
                       "    text     {-1, -1, 0, 0} \"^0\"\n"
                       "    edit     {0, 0, 0, 0} \"\"\n"
                       "    icon     {0, 0, 32, 32} 0 disabled\n"
                       "    picture  {0, 0, 1, 1} 300\n"
                       "    user     {0, 0, 1, 1} disabled\n"
                       "}\n",
                   Path("t.rtext"));
    // The leading word is the item count less one. Each item then has four zero bytes, its
    // rectangle, a type byte, a length byte and its data, with a zero added when the total is odd:
    // the check box takes 14 + 3 = 17 bytes and is padded to 18, so the next item starts at an
    // even offset. Disabled adds 128 to the type. Items that refer to a resource store its
    // two-byte id as data, so control 200 holds 0x00C8.
    const Bytes want{
        0x00, 0x08,                                         // nine items
        0, 0, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 4, 2, 'O', 'K', // button
        0, 0, 0, 0, 0, 5, 0, 6, 0, 7, 0, 8, 5 + 128, 3, 'B', 0xE9, 0x9A,
        0,                                                              // check box, padded
        0, 0, 0, 0, 0, 0, 0x20, 0x00, 0, 10, 0x20, 0x64, 6, 1, 'R', 0,  // radio button,
                                                                        // padded
        0, 0, 0, 0, 0, 0, 0, 0, 0, 20, 0, 100, 7, 2, 0x00, 0xC8,        // control 200
        0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 8, 2, '^', '0', // static text
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 0,                      // edit text, empty
        0, 0, 0, 0, 0, 0, 0, 0, 0, 32, 0, 32, 32 + 128, 2, 0x00, 0x00,  // icon 0
        0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 64, 2, 0x01, 0x2C,          // picture 300
        0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0 + 128, 0,                 // user item
    };
    EXPECT_EQ(data_of(m, kDITL, 128), want);
}

// Each stage is four bits: 8 for default item 2, 4 for show, and the beep count 0 to 3 in the low
// two. Stage 1 gives 4 + 1 = 5, stage 2 gives 8 + 4 + 2 = 0xE, stage 3 gives 0 and stage 4 gives
// 8, so the word reads 0x80E5 with stage 4 in the top bits.
TEST(RescompInterface, AlertsPackTheirStagesStageOneLowest)
{
    // Stage 2 writes its options in another order than stage 1, and 'ALRT' 130 puts items before
    // bounds; neither may change the layout.
    const OktResFileModel m =
        compile_ok(kItems + "resource 'ALRT' 129 {\n"
                            "    bounds {40, 40, 150, 400}\n"
                            "    items 1\n"
                            "    stage 1 show beeps 1\n"
                            "    stage 2 default 2 beeps 2 show\n"
                            "    stage 3 default 1\n"
                            "    stage 4 default 2\n"
                            "    position 0x300A\n"
                            "}\n"
                            "resource 'ALRT' 130 { items 1 bounds {0, 0, 1, 1} stage all "
                            "show beeps 3 }\n"
                            "resource 'ALRT' 131 { items 1 bounds {0, 0, 1, 1} }\n");
    EXPECT_EQ(data_of(m, kALRT, 129),
              (Bytes{0x00, 0x28, 0x00, 0x28, 0x00, 0x96, 0x01, 0x90, 0x00, 0x01, 0x80, 0xE5, 0x30, 0x0A}));
    EXPECT_EQ(data_of(m, kALRT, 130), (Bytes{0, 0, 0, 0, 0, 1, 0, 1, 0x00, 0x01, 0x77, 0x77, 0, 0}));
    // Stages and position may be left out and are then written as zero, so the record keeps its 14
    // bytes.
    EXPECT_EQ(data_of(m, kALRT, 131), (Bytes{0, 0, 0, 0, 0, 1, 0, 1, 0x00, 0x01, 0x00, 0x00, 0, 0}));
}

// After a 14-byte header and the title, an item is its counted text and four bytes: icon, key,
// mark and style. A zero where the next length would stand ends the list, so an item with an empty
// name could not be told from the end.
TEST(RescompInterface, MenusWriteMarksKeysSubmenusAndEnableBits)
{
    // The c and e after \xC3\xA9 are written as \x63\x65 because a C++ hex escape takes in all the
    // hex digits that follow it; plain letters would be read as part of \xA9.
    const OktResFileModel m = compile_ok("resource 'MENU' 130 \"File\" {\n"
                                         "    title \"Fichier\"\n"
                                         "    item \"Ouvrir\xE2\x80\xA6\" key 'O' mark none\n"
                                         "    item \"R\xC3\xA9\x63\x65nts\" submenu 131\n"
                                         "    separator\n"
                                         "    item \"Grille\" mark check disabled\n"
                                         "    item \"Puce\" disabled mark '\xE2\x80\xA2' key '\\''\n"
                                         "}\n"
                                         "resource 'MENU' 131 { title \"R\" disabled item \"a\" }\n");
    // Bit 0 of the enable word stands for the menu and bits 1 to 31 for its items: clearing bits
    // 3, 4 and 5 leaves 0xFFFFFFC7. Item 3 is the separator, which is disabled without being told
    // to. A submenu item uses 0x1B as its key and the submenu's id as its mark, so the id must fit
    // in one byte and the item can have no key or mark of its own. The title comes from the title
    // field, not from the resource name File.
    EXPECT_EQ(data_of(m, kMENU, 130),
              (Bytes{0x00, 0x82, 0,    0,    0,   0,   0,    0,    0, 0, // id, width, height, proc, filler
                     0xFF, 0xFF, 0xFF, 0xC7,                             // items 3, 4 and 5 disabled
                     7,    'F',  'i',  'c',  'h', 'i', 'e',  'r',        // title
                     7,    'O',  'u',  'v',  'r', 'i', 'r',  0x85, 0, 'O',  0,   0, // key O
                     7,    'R',  0xE9, 'c',  'e', 'n', 't',  's',  0, 0x1B, 131, 0, // submenu 131
                     1,    '-',  0,    0,    0,   0,                                // separator
                     6,    'G',  'r',  'i',  'l', 'l', 'e',  0,    0, 0x12, 0,      // check mark
                     4,    'P',  'u',  'c',  'e', 0,   '\'', 0x95, 0,               // bullet mark, key '
                     0}));
    // Disabling the menu clears bit 0 alone; item 1 keeps its own bit set.
    EXPECT_EQ(data_of(m, kMENU, 131), (Bytes{0x00, 0x83, 0, 0,   0, 0,   0, 0, 0, 0, 0xFF, 0xFF,
                                             0xFF, 0xFE, 1, 'R', 1, 'a', 0, 0, 0, 0, 0}));
}

// The enable word has room for 31 items beside the menu's own bit. Item 32 here is a separator
// with no bit to clear, so the word stays all ones; an ordinary item 32 marked disabled is an
// error instead.
TEST(RescompInterface, ItemsPastThirtyOneStayEnabledButSeparatorsThereAreTaken)
{
    std::string menu = "resource 'MENU' 1 { title \"T\"\n";
    for (int k = 1; k <= 31; ++k)
        menu += " item \"i\"\n";
    menu += " separator\n item \"last\"\n}\n";
    const Bytes data = data_of(compile_ok(menu), kMENU, 1);
    // The next line reads up to offset 14, so a shorter record has to stop the test here.
    ASSERT_GE(data.size(), 14u);
    EXPECT_EQ(Bytes(data.begin() + 10, data.begin() + 14), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
    // Header fields 10, enable word 4, title 2, then 31 items of 1 + 1 + 4 bytes, a separator of
    // 6, "last" with 1 + 4 + 4 and the closing zero: 218 bytes.
    EXPECT_EQ(data.size(), 10u + 4 + 2 + 31 * 6 + 6 + 9 + 1);
}

TEST(RescompInterface, ControlsAndIcons)
{
    // The two outer pixels of the first row are set to show which end of a byte the left pixel
    // takes.
    std::string icon = "resource 'ICON' 2 \"caution\" { image {\n \"#" + std::string(30, '.') + "#\"\n";
    for (int k = 1; k < 31; ++k)
        icon += " \"" + std::string(32, '.') + "\"\n";
    icon += " \"" + std::string(32, '#') + "\"\n} }\n";
    // The no-break space is two bytes in UTF-8 and one, 0xA0, in Windows-1252, so the title counts
    // 8 characters. The record stores max before min, though the source gives min first.
    const OktResFileModel m = compile_ok(icon + "resource 'CNTL' 128 {\n"
                                                "    bounds {20, 20, 40, 220}\n"
                                                "    proc 1008 title \"Taille\xC2\xA0:\" value 1 min -1\n"
                                                "    max 3 visible refcon 7\n"
                                                "}\n"
                                                "resource 'CNTL' 129 { bounds {0, 0, 0, 0} }\n");
    // 32 rows of 32 pixels at one bit each make 128 bytes, four to a row.
    Bytes want(128, 0);
    // The leftmost pixel is the highest bit of byte 0 and the rightmost the lowest bit of byte 3.
    want[0] = 0x80, want[3] = 0x01;
    std::fill(want.end() - 4, want.end(), 0xFF);
    EXPECT_EQ(data_of(m, kICON, 2), want);
    EXPECT_EQ(data_of(m, kCNTL, 128), (Bytes{0x00, 0x14, 0x00, 0x14, 0x00, 0x28, 0x00, 0xDC, // bounds
                                             0x00, 0x01, 1,    0,                            // value, visible
                                             0x00, 0x03, 0xFF, 0xFF, 0x03, 0xF0,             // max, min, proc
                                             0x00, 0x00, 0x00, 0x07,                         // refcon
                                             8,    'T',  'a',  'i',  'l',  'l',  'e',  0xA0, ':'}));
    // 22 bytes of fixed fields and the length byte of an empty title. No pad follows: unlike a
    // 'DLOG' title, this one ends the record, as the 31 bytes of 'CNTL' 128 also show.
    EXPECT_EQ(data_of(m, kCNTL, 129), Bytes(22 + 1, 0));
}

struct InterfaceError {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    std::string text;
    const char* want; // the whole message, file and line included
};

const std::vector<InterfaceError>& interface_errors()
{
    // A reference matches by type and id, so 'STR#' 4 does not satisfy items 4. A text of 254
    // letters and two accented ones is 256 characters, one past the limit. Stage all after stage 2
    // counts as writing stage 2 again. Key \x1B is refused as a control character; it is also the
    // byte that marks a submenu item.
    static const std::vector<InterfaceError> cases = {
        // References, checked once every source is read.
        {"dialog_without_its_item_list", "resource 'DLOG' 1 {\n bounds {0, 0, 1, 1}\n items 5\n}\n",
         "t.rtext:3: 'DITL' 5 is not defined in this file"},
        {"alert_without_its_item_list", kItems + "resource 'ALRT' 1 { bounds {0, 0, 1, 1}\n\n items -7 }\n",
         "t.rtext:4: 'DITL' -7 is not defined in this file"},
        {"control_item_without_its_control",
         "resource 'DITL' 1 {\n user {0, 0, 1, 1}\n control {0, 0, 1, 1} 9 }\n",
         "t.rtext:3: 'CNTL' 9 is not defined in this file"},
        {"icon_item_without_its_icon", "resource 'DITL' 1 {\n icon {0, 0, 1, 1} 0 }\n",
         "t.rtext:2: 'ICON' 0 is not defined in this file"},
        {"picture_item_without_its_picture", "resource 'DITL' 1 {\n\n picture {0, 0, 1, 1} 128 }\n",
         "t.rtext:3: 'PICT' 128 is not defined in this file"},
        {"submenu_without_its_menu", "resource 'MENU' 1 { title \"A\"\n item \"b\" submenu 2 }\n",
         "t.rtext:2: 'MENU' 2 is not defined in this file"},
        {"reference_to_another_type",
         "resource 'STR#' 4 { }\nresource 'DLOG' 1 { bounds {0,0,1,1} items 4 }\n",
         "t.rtext:2: 'DITL' 4 is not defined in this file"},
        // Texts: the system set, and 255 bytes a text.
        {"dialog_text_outside_the_set", "resource 'DITL' 1 {\n text {0, 0, 1, 1} \"\xE2\x88\x9E\" }\n",
         "t.rtext:2: character U+221E has no Windows-1252 form"},
        {"menu_title_outside_the_set", "resource 'MENU' 1 {\n title \"\xE3\x81\x82\" }\n",
         "t.rtext:2: character U+3042 has no Windows-1252 form"},
        {"control_title_outside_the_set", "resource 'CNTL' 1 { bounds {0, 0, 1, 1}\n title \"\xCE\xA9\" }\n",
         "t.rtext:2: character U+03A9 has no Windows-1252 form"},
        {"key_outside_the_set", "resource 'MENU' 1 { title \"A\"\n item \"b\" key '\xE2\x88\x9E' }\n",
         "t.rtext:2: character U+221E has no Windows-1252 form"},
        {"item_text_too_long",
         "resource 'DITL' 1 {\n button {0, 0, 1, 1} \"" + std::string(254, 'a') + "\xC3\xA9\xC3\xA9\" }\n",
         "t.rtext:2: a text holds at most 255 characters"},
        {"menu_item_too_long", "resource 'MENU' 1 { title \"A\"\n item \"" + std::string(256, 'i') + "\" }\n",
         "t.rtext:2: a text holds at most 255 characters"},
        {"dialog_title_too_long", "resource 'DLOG' 1 {\n title \"" + repeated("\xE2\x80\xA6", 256) + "\" }\n",
         "t.rtext:2: a text holds at most 255 characters"},
        // Rectangles.
        {"rectangle_side_too_large", "resource 'DITL' 1 {\n user {0, 0,\n 32768, 1} }\n",
         "t.rtext:3: a rectangle's sides lie in -32768..32767, not 32768"},
        {"rectangle_side_too_small", "resource 'DLOG' 1 { bounds {-32769, 0, 0, 0} }\n",
         "t.rtext:1: a rectangle's sides lie in -32768..32767, not -32769"},
        {"rectangle_without_commas", "resource 'CNTL' 1 { bounds {0 0 1 1} }\n",
         "t.rtext:1: ',' between a rectangle's sides was expected"},
        {"rectangle_of_three", "resource 'ALRT' 1 { bounds {0, 0, 1} }\n",
         "t.rtext:1: ',' between a rectangle's sides was expected"},
        {"rectangle_of_five", "resource 'ALRT' 1 { bounds {0, 0, 1, 1, 1} }\n",
         "t.rtext:1: '}' after a rectangle's four sides was expected"},
        // Records.
        {"dialog_without_items", "resource 'DLOG' 1 {\n bounds {0, 0, 1, 1}\n}\n",
         "t.rtext:1: a 'DLOG' resource needs items"},
        {"control_without_bounds", "\nresource 'CNTL' 1 { }\n", "t.rtext:2: a 'CNTL' resource needs bounds"},
        {"field_twice", kItems + "resource 'DLOG' 1 { bounds {0, 0, 1, 1} items 1\n visible\n visible }\n",
         "t.rtext:4: 'visible' is written twice"},
        {"unknown_field", "resource 'ALRT' 1 {\n title \"x\" }\n",
         "t.rtext:2: unknown field 'title' in a 'ALRT' resource"},
        {"refcon_too_large", "resource 'CNTL' 1 { refcon 0x100000000 }\n",
         "t.rtext:1: '0x100000000' is out of range"},
        {"stage_twice", kItems + "resource 'ALRT' 1 { stage 2 show\n stage all }\n",
         "t.rtext:3: a stage is written twice"},
        {"stage_five", "resource 'ALRT' 1 { stage 5 }\n", "t.rtext:1: '5' is out of range"},
        {"four_beeps", "resource 'ALRT' 1 { stage 1 beeps 4 }\n", "t.rtext:1: '4' is out of range"},
        {"default_item_three", "resource 'ALRT' 1 { stage 1 default 3 }\n", "t.rtext:1: '3' is out of range"},
        // Item lists.
        {"empty_item_list", "resource 'DITL' 1 {\n}\n",
         "t.rtext:1: a 'DITL' resource needs at least one item"},
        {"unknown_item_kind", "resource 'DITL' 1 {\n slider {0, 0, 1, 1} }\n",
         "t.rtext:2: an item (button, checkbox, radio, control, text, edit, icon, picture, user) or '}' was "
         "expected"},
        {"button_without_text", "resource 'DITL' 1 { button {0, 0, 1, 1}\n 5 }\n",
         "t.rtext:2: a quoted text was expected"},
        {"icon_item_with_text", "resource 'DITL' 1 { icon {0, 0, 1, 1} \"x\" }\n",
         "t.rtext:1: a number was expected"},
        // Menus.
        {"menu_without_title", "resource 'MENU' 1 {\n item \"a\"\n}\n",
         "t.rtext:1: a 'MENU' resource needs a title"},
        {"menu_with_two_titles", "resource 'MENU' 1 { title \"a\"\n title \"b\" }\n",
         "t.rtext:2: a menu has one title"},
        {"empty_item_name", "resource 'MENU' 1 { title \"a\"\n item \"\" }\n",
         "t.rtext:2: a menu item needs a name"},
        {"name_like_a_separator", "resource 'MENU' 1 { title \"a\"\n item \"-5%\" }\n",
         "t.rtext:2: a name beginning with '-' makes a separator: write separator"},
        {"control_character_key", "resource 'MENU' 1 { title \"a\"\n item \"b\" key '\\x1B' }\n",
         "t.rtext:2: a command key is a printable character"},
        {"key_of_two_characters", "resource 'MENU' 1 { title \"a\"\n item \"b\" key 'ab' }\n",
         "t.rtext:2: a character in single quotes was expected"},
        {"submenu_with_a_key", "resource 'MENU' 1 { title \"a\"\n item \"b\" key 'B' submenu 1 }\n",
         "t.rtext:2: an item with a submenu has no key or mark"},
        {"mark_on_a_submenu_item", "resource 'MENU' 1 { title \"a\"\n item \"b\" submenu 1\n mark check }\n",
         "t.rtext:3: an item with a submenu has no key or mark"},
        {"submenu_id_past_a_byte", "resource 'MENU' 1 { title \"a\"\n item \"b\" submenu 256 }\n",
         "t.rtext:2: '256' is out of range"},
        {"option_twice", "resource 'MENU' 1 { title \"a\"\n item \"b\" key 'B' key 'C' }\n",
         "t.rtext:2: an item, a separator or '}' was expected"},
        {"item_32_disabled",
         "resource 'MENU' 1 { title \"a\"\n" + repeated(" item \"i\"\n", 31) + " item \"j\" disabled\n}\n",
         "t.rtext:33: only items 1 to 31 can be disabled"},
        // Icons.
        {"icon_of_the_wrong_size", "resource 'ICON' 1 { image {\n \"" + std::string(16, '#') + "\"\n } }\n",
         "t.rtext:2: a row of 32 pixels was expected"},
        {"icon_with_a_white_pixel", "resource 'ICON' 1 { image {\n \"" + std::string(31, '#') + "o\"\n } }\n",
         "t.rtext:2: a pixel is one of \".#\", not 'o'"},
        {"icon_with_two_images",
         "resource 'ICON' 1 { image {\n" + repeated(" \"" + std::string(32, '.') + "\"\n", 32) +
             "}\n image { } }\n",
         "t.rtext:35: an 'ICON' resource holds one image"},
    };
    return cases;
}

class RescompInterfaceErrors : public testing::TestWithParam<InterfaceError> {};

// The whole message is compared, so a change to its wording, to the name t.rtext or to the
// reported line fails the case.
TEST_P(RescompInterfaceErrors, ReportFileAndLine)
{
    EXPECT_EQ(compile_error(GetParam().text), GetParam().want);
}

// Without the naming function the tests would only be numbered; with it a failure shows its case.
INSTANTIATE_TEST_SUITE_P(Cases, RescompInterfaceErrors, testing::ValuesIn(interface_errors()),
                         [](const testing::TestParamInfo<InterfaceError>& p) {
                             return std::string(p.param.name);
                         });

class RescompReferences : public TempFolderTest {};

TEST_F(RescompReferences, AreCheckedAcrossTheSourcesOfAFile)
{
    // The references run forward: this menu and the dialog after it point to resources in
    // lists.rtext, whose own icon is defined in icons.rtext, the last source.
    Put("menus.rtext", "resource 'MENU' 1 { title \"A\" item \"b\" submenu 2 }\n");
    Put("dialogs.rtext", "resource 'DLOG' 1 { bounds {0, 0, 1, 1}\n items 3 }\n");
    Put("lists.rtext",
        "resource 'DITL' 3 { icon {0, 0, 1, 1} 0 }\nresource 'MENU' 2 { title \"c\" item \"d\" }\n");
    Put("icons.rtext",
        "resource 'ICON' 0 { image {\n" + repeated(" \"" + std::string(32, '#') + "\"\n", 32) + "} }\n");
    OktResFileModel model;
    std::string error;
    // A resource defined in a later source satisfies an earlier one's reference.
    ASSERT_TRUE(compile_resource_files(
        {Path("menus.rtext"), Path("dialogs.rtext"), Path("lists.rtext"), Path("icons.rtext")}, model, error))
        << error;
    // Two menus, one dialog, one item list and one icon.
    EXPECT_EQ(model.items.size(), 5u);
    // Without the icons, the item list's icon is missing: the error names its line.
    EXPECT_FALSE(compile_resource_files({Path("menus.rtext"), Path("dialogs.rtext"), Path("lists.rtext")},
                                        model, error));
    // The references in menus.rtext and dialogs.rtext are met by lists.rtext, so only the icon is
    // left to report.
    EXPECT_EQ(error, Path("lists.rtext") + ":1: 'ICON' 0 is not defined in this file");
    // Alone, the dialog lacks its item list; what the earlier compiles read must not be carried
    // over.
    EXPECT_FALSE(compile_resource_files({Path("dialogs.rtext")}, model, error));
    EXPECT_EQ(error, Path("dialogs.rtext") + ":2: 'DITL' 3 is not defined in this file");
}

} // namespace
