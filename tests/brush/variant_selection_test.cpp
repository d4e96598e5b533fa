// Choosing variants: the old library and variant names of scripts, and the
// category cell cache of the variant drop-down.
#include "brush/variant_selection.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "brush/brush_library.h"
#include "brush/variant_record.h"
#include "platform/okt_menus.h"
#include "tests/brush/brush_library_fixture.h"
#include "tests/brush/controls_fixture.h"
#include "tests/support/temp_folder.h"
#include "toolkit/qz_string.h"

namespace {

// Byte 0 holds the length and the characters follow with no terminator, so the text is built from
// an explicit count rather than read as a C string.
std::string selection_text_of(const uint8_t* counted)
{
    return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

// ---- Old names, from string lists 3 and 16

class OldNames : public controls_test::ControlsTest {};

// The list holds pairs of a current name and its old name. Reading from old looks for the second
// name of a pair and puts the first; writing to old looks for the first and puts the second with
// ".brs" behind it.
TEST_F(OldNames, LibraryPairsMapOnceEachWay)
{
    // Pair (30, 31) and pair (46, 47) name each other's libraries.
    use_strings(
        {{3,
          {{1, "Lumarti8 Brushes"}, {2, "Lumarti7 Brushes"}, {30, "X"}, {31, "Y"}, {46, "Y"}, {47, "X"}}}});
    struct Case {
        const char* name;
        const char* from_old;
        const char* to_old;
    };
    // The suffix comes only with a match: "Lumarti7 Brushes" is no pair's first name, so going to
    // old leaves it bare. "Y" from old matches pair (30, 31) and becomes "X"; going on to pair
    // (46, 47) would turn it back into "Y".
    const Case cases[] = {
        {"Lumarti7 Brushes", "Lumarti8 Brushes", "Lumarti7 Brushes"},
        {"Lumarti8 Brushes", "Lumarti8 Brushes", "Lumarti7 Brushes.brs"},
        // The first pair that matches applies, and only once.
        {"Y", "X", "X.brs"},
        {"X", "Y", "Y.brs"},
        {"Other", "Other", "Other"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        // Both functions rewrite the counted string in place, so each direction gets its own copy.
        // The result can be longer than the input: the 16 characters of "Lumarti8 Brushes" grow to
        // 20 with the suffix.
        Counted from(c.name), to(c.name);
        map_library_name_from_old(from.bytes);
        map_library_name_to_old(to.bytes);
        EXPECT_EQ(selection_text_of(from.bytes), c.from_old) << c.name;
        EXPECT_EQ(selection_text_of(to.bytes), c.to_old) << c.name;
    }
}

TEST_F(OldNames, ReplacementsApplyOnceSoPairsNamingEachOtherEnd)
{
    // The strings go in fours: category and variant to look for, then the category and variant to
    // put in their place. The first four turn Old/A into New/B and the second four turn it back.
    use_strings(
        {{16, {{1, "Old"}, {2, "A"}, {3, "New"}, {4, "B"}, {5, "New"}, {6, "B"}, {7, "Old"}, {8, "A"}}}});
    Counted category("Old"), variant("A");
    // Has to start at zero and be passed on unchanged from call to call, because it carries which
    // replacements have been applied.
    uint32_t used = 0;
    ASSERT_TRUE(replace_old_variant_name(category.bytes, variant.bytes, &used));
    EXPECT_EQ(selection_text_of(category.bytes) + "/" + selection_text_of(variant.bytes), "New/B");
    ASSERT_TRUE(replace_old_variant_name(category.bytes, variant.bytes, &used));
    EXPECT_EQ(selection_text_of(category.bytes) + "/" + selection_text_of(variant.bytes), "Old/A");
    // Old/A matches the first four again, but that replacement is already marked in used. A caller
    // that repeats until false therefore ends even when entries form a circle.
    EXPECT_FALSE(replace_old_variant_name(category.bytes, variant.bytes, &used));
    EXPECT_EQ(selection_text_of(category.bytes) + "/" + selection_text_of(variant.bytes), "Old/A");
}

TEST_F(OldNames, OnlyTheWholePairIsReplaced)
{
    use_strings({{16, {{1, "Pens"}, {2, "Fine"}, {3, "Inks"}, {4, "Fine Ink"}}}});
    // Only the first element needs to spell out std::pair, since the list's element type is
    // deduced from it. The three cases are a matching category with another variant, the new
    // category with the old variant, and an empty variant.
    for (auto [category, variant] : {std::pair{"Pens", "Coarse"}, {"Inks", "Fine"}, {"Pens", ""}}) {
        Counted c(category), v(variant);
        uint32_t used = 0;
        EXPECT_FALSE(replace_old_variant_name(c.bytes, v.bytes, &used)) << category << "/" << variant;
        EXPECT_EQ(selection_text_of(c.bytes), category);
        EXPECT_EQ(selection_text_of(v.bytes), variant);
    }
}

// ---- The category cell cache

using Cell = CDropDownListControl::CellInfo;

class CellCache : public testing::Test {
  protected:
    // The cache is shared by the whole process, so cells left by one test would count towards the
    // next one's limit of six.
    void TearDown() override { clear_variant_icon_cache(); }
    // Stores one cell named after the category.
    static void store(const std::string& category)
    {
        // The counted temporary is gone after this statement and the cell itself after the
        // function, so the tests rely on the cell copying its name and on the cache cloning the
        // cell.
        Cell cell(nullptr, Counted(category + " cell").bytes);
        const Cell* cells[] = {&cell};
        cache_category_cells(Counted(category).bytes, cells);
    }
    static bool cached(const std::string& category)
    {
        // The clones a hit hands out are dropped on return; only whether the key was found matters
        // here.
        CategoryCells cells;
        return lookup_category_cells(Counted(category).bytes, &cells);
    }
};

TEST_F(CellCache, LookupHandsOutClonesOfWhatWasStored)
{
    Cell first(nullptr, Counted("Fine").bytes), second(nullptr, Counted("Coarse").bytes);
    const Cell* cells[] = {&first, &second};
    cache_category_cells(Counted("Pens").bytes, cells);
    CategoryCells out;
    ASSERT_TRUE(lookup_category_cells(Counted("Pens").bytes, &out));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_NE(out[0].get(), &first);
    EXPECT_EQ(selection_text_of(out[0]->name), "Fine");
    EXPECT_EQ(selection_text_of(out[1]->name), "Coarse");
    // A second lookup is a fresh copy: what the first handed out is the caller's.
    out[0]->name[1] = 'X';
    CategoryCells again;
    ASSERT_TRUE(lookup_category_cells(Counted("Pens").bytes, &again));
    EXPECT_EQ(selection_text_of(again[0]->name), "Fine");
}

TEST_F(CellCache, ASeventhCategoryEvictsTheSmallestKey)
{
    // The empty key (the category list) sorts first and goes first.
    for (const char* category : {"", "b", "c", "d", "e", "f"})
        store(category);
    // The cache holds six categories and is full, so the empty key makes way and "a" to "f"
    // remain.
    store("a");
    EXPECT_FALSE(cached(""));
    for (const char* category : {"a", "b", "c", "d", "e", "f"})
        EXPECT_TRUE(cached(category)) << category;
    // Byte-wise: "Z" (0x5A) sorts before "b", so it is the next to go.
    store("Z");
    // "Z" is smaller than "a" too, so it survives its own arrival only because room is made before
    // the new key goes in. Evicting after the insertion would throw out "Z" at once.
    EXPECT_FALSE(cached("a"));
    EXPECT_TRUE(cached("Z"));
    store("g");
    EXPECT_FALSE(cached("Z"));
    EXPECT_TRUE(cached("b"));
}

TEST_F(CellCache, StoringAgainReplacesWithoutEvicting)
{
    for (const char* category : {"a", "b", "c", "d", "e", "f"})
        store(category);
    // The cache is full at this point. Making room before checking whether the key is already held
    // would lose "a" here.
    store("c");
    for (const char* category : {"a", "b", "c", "d", "e", "f"})
        EXPECT_TRUE(cached(category)) << category;
}

TEST_F(CellCache, ClearingForgetsEverything)
{
    store("a");
    EXPECT_FALSE(cached("b"));
    clear_variant_icon_cache();
    EXPECT_FALSE(cached("a"));
}

} // namespace

// ---- The variant menu of the brush's context menu

namespace {

class VariantMenu : public BrushLibraryTest {
  protected:
    void SetUp() override
    {
        BrushLibraryTest::SetUp();
        // The current category is a global that the test overwrites. It is saved after the base
        // set-up and put back before the base tear-down, so the base class finds it as it left it.
        std::memcpy(saved_category_, current_category_name, sizeof saved_category_);
    }
    void TearDown() override
    {
        std::memcpy(current_category_name, saved_category_, sizeof saved_category_);
        BrushLibraryTest::TearDown();
    }
    // Writes a variant of the category "Pens" with that method.
    static void write_variant(const char* name, int16_t method)
    {
        BrushVariant variant;
        variant.radius = 4.0f;
        variant.min_radius_fraction = 1.0f;
        variant.radius_log = 1.1f;
        variant.thinness = 1.0f;
        variant.pen_type = method;
        TQZString1023 path;
        // A failed ASSERT leaves only this helper, not the test that called it. The category's
        // folder has to exist before the file is written.
        ASSERT_TRUE(variant_file_path(Counted("Pens"), Counted(name), path));
        ASSERT_TRUE(write_variant_file(variant, path));
    }

    uint8_t saved_category_[64] = {};
};

} // namespace

TEST_F(VariantMenu, OneItemPerVariantDisabledWhenItCannotBeChosen)
{
    UseLibrary("Lib");
    // Five bytes are the length byte and the four letters of "Pens".
    std::memcpy(current_category_name, Counted("Pens").bytes, 5);
    Folder("Lib/Pens");
    write_variant("Good", 2);
    write_variant("Plug-in", 101); // its plug-in brush is not installed
    File("Lib/Pens/Damaged.xml", "not a brush definition");

    OktMenuHandle menu = OktNewMenu(1504, nullptr);
    ASSERT_NE(menu, nullptr);
    OktAppendMenu(menu, Counted("Larger;Smaller"));
    // The 2 keeps the items already in the menu, "Larger" and "Smaller", and the variants follow
    // from item 3 on, which makes five in all.
    fill_variant_menu(menu, 2);
    ASSERT_EQ(OktCountMenuItems(menu), 5);
    // The items come in name order, not in the order the files were written. A file that cannot be
    // read still gets its item, named after the file without ".xml", but disabled.
    const std::pair<const char*, bool> items[] = {{"Damaged", false}, {"Good", true}, {"Plug-in", false}};
    for (int16_t i = 0; i < 3; ++i) {
        uint8_t text[256] = {};
        OktGetMenuItemText(menu, int16_t(3 + i), text);
        EXPECT_EQ(selection_text_of(text), items[i].first);
        EXPECT_EQ(OktIsMenuItemEnabled(menu, int16_t(3 + i)), items[i].second) << items[i].first;
    }
    OktDeleteMenu(1504);
    OktDisposeMenu(menu);
}
