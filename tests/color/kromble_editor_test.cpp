// The Kromble editor without its dialog: the palette tables and the help
// index, the formula line's gaps and drops, the hints, the history ring, and
// stored formulas (their bytes, replacing, the load list's order, damaged
// resources).
#include "color/kromble_editor.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "color/kromble_code.h"
#include "color/kromble_compiler.h"
#include "color/kromble_editor_internal.h"
#include "platform/okt_memory.h"
#include "platform/okt_resfile.h"
#include "platform/okt_resources.h"
#include "tests/shell/alert_screen_fixture.h"
#include "tests/support/temp_folder.h"

namespace kromble_editor_test {

// The first byte is the length and the characters follow it, so the text is taken by count and
// needs no terminating zero.
std::string counted(const uint8_t* text)
{
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

// The inverse of counted(): length byte first, then the characters, with the rest of the 256 bytes
// zero. The text must not exceed 255 bytes, since the length has to fit one byte and the
// characters have to fit behind it.
std::array<uint8_t, 256> make_name(const std::string& text)
{
    std::array<uint8_t, 256> name{};
    name[0] = uint8_t(text.size());
    std::memcpy(name.data() + 1, text.data(), text.size());
    return name;
}

// A formula of tokens named by `names`, each of the given code.
struct Formula {
    // The head of a circular list. Walks start at its next link and end on returning to the head
    // itself, so it has to be linked to itself before tokens are added.
    CircularList list{};
    Formula() { list_init(&list); }
    ~Formula() { kromble_free_tokens(&list); }
    // The destructor frees the tokens, so a copy would free the same ones a second time.
    Formula(const Formula&) = delete;
    Formula& operator=(const Formula&) = delete;
    void add(int16_t code, const std::string& name, int16_t value = 0)
    {
        const std::array<uint8_t, 256> n = make_name(name);
        KrombleToken* t = kromble_new_token(code, value, n.data(), 0);
        // A failed ASSERT leaves only this helper. The calling test goes on, with the formula one
        // token short.
        ASSERT_NE(t, nullptr);
        kromble_append_token(&list, t);
    }
};

// Joins the token names with single spaces in list order, so a test can compare a whole formula
// with one string. An empty list gives an empty string.
std::string names_of(const CircularList* list)
{
    std::string out;
    if (list_is_empty(list))
        return out;
    for (const CircularList* n = list->next; n != list; n = n->next) {
        if (!out.empty())
            out += ' ';
        out += counted(kromble_token_of(n)->name);
    }
    return out;
}

// Gives one digit per token in list order: "010" means that only the middle one of three is
// selected. Any nonzero flag counts as 1.
std::string selected_of(const CircularList* list)
{
    std::string out;
    if (list_is_empty(list))
        return out;
    for (const CircularList* n = list->next; n != list; n = n->next)
        out += kromble_token_of(n)->selected != 0 ? '1' : '0';
    return out;
}

// ---- Palettes and the help index

TEST(KromblePalettes, TheNumberListHoldsTheDocumentedValuesAndNames)
{
    // The stored-formula test gives a token named "1/2" the value 2048, which puts 1 at 4096. On
    // that scale 1365 and 2731 are one and two thirds, rounded to the nearest whole number.
    const int16_t values[] = {0,    4096, 8192, 12288, 16384, 2048, 1365, 2731, 1024,
                              3072, 410,  819,  1229,  1638,  2458, 2867, 3277, 3686};
    // The entries do not follow the position in the list: 92 to 94 belong to the third to fifth
    // values, and the run from 76 resumes after them.
    const int16_t entries[] = {74, 75, 92, 93, 94, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88};
    const std::span<const KromblePaletteEntry> list = kromble_palette_entries(3);
    // Fatal on purpose: with a longer list, the loop below would read past the end of both arrays.
    ASSERT_EQ(list.size(), std::size(values));
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].code, kKrombleNumberToken) << i;
        EXPECT_EQ(list[i].value, values[i]) << i;
        EXPECT_EQ(list[i].name_entry, entries[i]) << i;
    }
}

TEST(KromblePalettes, ListsOfferTheDocumentedCodesInOrder)
{
    struct Case {
        int32_t list;
        std::vector<int16_t> codes;
    };
    // List 3 is left out because the test above checks it value by value. The order counts as well
    // as the contents: list 2 puts 80, 84 and 85 straight after 65, and list 1 puts 1 to 4 after
    // 15. The nine entries of list 4 share code 5.
    const Case cases[] = {
        {0, {16, 17, 18, 19, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 37, 38, 39,
             40, 41, 42, 43, 44, 45, 46, 47, 51, 52, 53, 54, 55, 56, 57, 61, 62, 63}},
        {1, {7, 8, 9, 10, 11, 12, 13, 14, 15, 1, 2, 3, 4}},
        {2, {64, 65, 80, 84, 85, 66, 67, 68, 69, 70, 71, 72, 73, 74,
             75, 76, 77, 78, 79, 81, 82, 83, 86, 87, 88, 89, 90}},
        {4, {5, 5, 5, 5, 5, 5, 5, 5, 5}},
    };
    for (const Case& c : cases) {
        std::vector<int16_t> got;
        for (const KromblePaletteEntry& e : kromble_palette_entries(c.list))
            got.push_back(e.code);
        EXPECT_EQ(got, c.codes) << "list " << c.list;
    }
    // A list number just past either end of the range gives an empty span.
    EXPECT_TRUE(kromble_palette_entries(5).empty());
    EXPECT_TRUE(kromble_palette_entries(-1).empty());
}

class KromblePaletteNames : public alert_screen::AlertScreen {};

TEST_F(KromblePaletteNames, BuiltTokensCarryTheirNamesAndList)
{
    CircularList list{};
    kromble_build_palette(0, &list);
    ASSERT_EQ(list_count(&list), 36);
    const KrombleToken* first = kromble_token_at(&list, 0);
    EXPECT_EQ(counted(first->name), "red");
    EXPECT_EQ(first->code, 16);
    EXPECT_EQ(first->list, 0);
    kromble_free_tokens(&list);

    // The same list head is used again. A count of 9 rather than 45 shows that nothing of the
    // first palette's 36 tokens is left in it.
    kromble_build_palette(4, &list);
    ASSERT_EQ(list_count(&list), 9);
    // Variables are told apart by their names, so the nine must differ.
    for (int i = 0; i < 9; ++i)
        for (int j = i + 1; j < 9; ++j)
            EXPECT_NE(counted(kromble_token_at(&list, i)->name), counted(kromble_token_at(&list, j)->name));
    EXPECT_EQ(kromble_token_at(&list, 8)->list, 4);
    kromble_free_tokens(&list);
}

TEST(KrombleHelpIndex, MapsEveryCodeAsTheTableSays)
{
    // code ranges and the entry of their first code (0: none).
    struct Range {
        // Both ends are included, and entries rise by one with the code. Code 40 lies in {37, 47,
        // 16}, so its entry is 16 + 40 - 37 = 19.
        int32_t first, last, entry;
    };
    const Range table[] = {
        {0, 0, 0},    {1, 4, 47},   {5, 6, 0},    {7, 15, 38},  {16, 19, 1},  {20, 22, 0},
        {23, 33, 5},  {34, 36, 0},  {37, 47, 16}, {48, 50, 0},  {51, 57, 27}, {58, 60, 0},
        {61, 63, 34}, {64, 64, 51}, {65, 65, 52}, {66, 75, 56}, {76, 79, 66}, {80, 80, 53},
        {81, 83, 70}, {84, 84, 54}, {85, 85, 55}, {86, 86, 73}, {87, 89, 89}, {90, 90, 104},
    };
    // Counts the codes checked. The ranges run end to end from 0 to 90, which makes 91, and the
    // comparison after the loop fails if the index grows without a new row here.
    int32_t covered = 0;
    for (const Range& r : table)
        for (int32_t code = r.first; code <= r.last; ++code, ++covered)
            EXPECT_EQ(kromble_help_index(code), r.entry == 0 ? 0 : r.entry + code - r.first) << code;
    EXPECT_EQ(covered, kKrombleHelpIndexSize);
    // Codes just outside either end, and the extremes of a 16-bit code, give 0 like the unused
    // codes inside the table.
    for (const int32_t code : {-1, -32768, 91, 32767})
        EXPECT_EQ(kromble_help_index(code), 0) << code;
    EXPECT_EQ(kromble_help_index(87), 89);
    EXPECT_EQ(kromble_help_index(90), 104);
    EXPECT_EQ(kromble_help_index(20), 0);
}

TEST(KrombleHelpIndex, StepsStopAtOneAndAt103)
{
    // Stepping back never goes below 1, and entry 0 leads to 1 in both directions.
    EXPECT_EQ(kromble_help_previous(0), 1);
    EXPECT_EQ(kromble_help_previous(1), 1);
    EXPECT_EQ(kromble_help_previous(50), 49);
    EXPECT_EQ(kromble_help_next(0), 1);
    EXPECT_EQ(kromble_help_next(102), 103);
    EXPECT_EQ(kromble_help_next(103), 103);
    // Code 90 maps to entry 104, which lies beyond the last step. Going forward from there leads
    // back to 103.
    EXPECT_EQ(kromble_help_next(104), 103);
}

TEST(KromblePalettes, VisibleRowsAndTheFirstRowKeepTheListFull)
{
    // The three results fit (height - 1) / 12 in whole numbers: 192 / 12 is 16, 191 / 12 is 15,
    // and a height of 0 gives 0 rather than a negative count.
    EXPECT_EQ(kromble_visible_rows(193), 16);
    EXPECT_EQ(kromble_visible_rows(192), 15);
    EXPECT_EQ(kromble_visible_rows(0), 0);
    // 36 rows, 16 shown: a first row of 30 would leave the bottom empty.
    EXPECT_EQ(kromble_fit_first_row(30, 16, 36), 20);
    // The largest first row that still fills the view is 36 - 16 = 20, so 5 is kept as it is. With
    // 9 rows the same sum is -7, which has to become 0.
    EXPECT_EQ(kromble_fit_first_row(5, 16, 36), 5);
    // Everything fits: the first row is 0.
    EXPECT_EQ(kromble_fit_first_row(3, 16, 9), 0);
    EXPECT_EQ(kromble_fit_first_row(0, 16, 9), 0);
}

// ---- The formula line

TEST(KrombleFormulaLine, TokensLieSideBySideFromTheLeftPlusFour)
{
    const int16_t widths[] = {20, 10, 30};
    // The line begins at 12, so the first token starts at 12 + 4 = 16, the next at 16 + 20 = 36
    // and the last at 36 + 10 = 46.
    const std::vector<int16_t> starts = kromble_token_starts(widths, 12);
    EXPECT_EQ(starts, (std::vector<int16_t>{16, 36, 46}));
    // Gap: before the first token whose start + width / 2 + 1 lies right of h.
    struct Case {
        int16_t h;
        int32_t gap;
    };
    // The turning points are 16 + 10 + 1 = 27, 36 + 5 + 1 = 42 and 46 + 15 + 1 = 62. Each is tried
    // with the value just below it, and anything from 62 on falls into the gap after the last
    // token.
    for (const Case c : {Case{0, 0}, Case{26, 0}, Case{27, 1}, Case{41, 1}, Case{42, 2}, Case{61, 2},
                         Case{62, 3}, Case{500, 3}})
        EXPECT_EQ(kromble_drop_gap(starts, widths, c.h), c.gap) << c.h;
    // Here the gap field holds a token index, or -1 for none. A token covers its start but not its
    // end: the first covers 16 to 35, and 36 already belongs to the second. The last ends before
    // 46 + 30 = 76.
    for (const Case c : {Case{15, -1}, Case{16, 0}, Case{35, 0}, Case{36, 1}, Case{75, 2}, Case{76, -1}})
        EXPECT_EQ(kromble_token_under(starts, widths, c.h), c.gap) << c.h;
    EXPECT_EQ(kromble_drop_gap({}, {}, 40), 0);
}

TEST(KrombleFormulaLine, APaletteDropInsertsAnOnlySelectedCopy)
{
    Formula f;
    f.add(16, "red");
    f.add(17, "green");
    // Selected beforehand, so that the "010" below proves that an insertion clears the old
    // selection.
    kromble_token_at(&f.list, 0)->selected = 1;
    Formula palette;
    palette.add(7, "=");
    kromble_token_at(&palette.list, 0)->selected = 1;
    ASSERT_TRUE(kromble_insert_copy(&f.list, *kromble_token_at(&palette.list, 0), 1));
    EXPECT_EQ(names_of(&f.list), "red = green");
    EXPECT_EQ(selected_of(&f.list), "010");
    ASSERT_TRUE(kromble_insert_copy(&f.list, *kromble_token_at(&palette.list, 0), 0));
    // A gap far past the end appends the copy instead of failing.
    ASSERT_TRUE(kromble_insert_copy(&f.list, *kromble_token_at(&palette.list, 0), 99));
    EXPECT_EQ(names_of(&f.list), "= red = green =");
    // Of the three inserted copies only the latest is still selected, because each insertion
    // deselects what was there before.
    EXPECT_EQ(selected_of(&f.list), "00001");
    // The palette's own token is not taken.
    EXPECT_EQ(list_count(&palette.list), 1);

    // An empty formula that was never linked takes a drop too.
    CircularList fresh{};
    ASSERT_TRUE(kromble_insert_copy(&fresh, *kromble_token_at(&palette.list, 0), 0));
    EXPECT_EQ(names_of(&fresh), "=");
    kromble_free_tokens(&fresh);
}

TEST(KrombleFormulaLine, DropsOfAFormulaToken)
{
    struct Case {
        const char* what;
        int32_t index, gap;
        bool copy, changed;
        const char* after;
    };
    // Gaps are counted in the formula as it stands before the move. Taking "a" (index 0) to gap 2
    // puts it between "b" and "c", giving "b a c". Gaps index and index + 1 both touch the token
    // itself, so a move there changes nothing, while a copy there doubles the token.
    const Case cases[] = {
        {"onto its own place, before it", 1, 1, false, false, "a b c"},
        {"onto its own place, after it", 1, 2, false, false, "a b c"},
        {"own place with the option key copies", 1, 1, true, true, "a b b c"},
        {"own place after it with the option key", 1, 2, true, true, "a b b c"},
        {"to the start", 2, 0, false, true, "c a b"},
        {"to the end", 0, 3, false, true, "b c a"},
        {"one further right", 0, 2, false, true, "b a c"},
        {"copied to the end", 0, 3, true, true, "a b c a"},
        {"a token that is not there", 5, 0, false, false, "a b c"},
    };
    for (const Case& c : cases) {
        // Built anew for each case, since a drop alters the list.
        Formula f;
        f.add(5, "a");
        f.add(5, "b");
        f.add(5, "c");
        EXPECT_EQ(kromble_drop_formula_token(&f.list, c.index, c.gap, c.copy), c.changed) << c.what;
        EXPECT_EQ(names_of(&f.list), c.after) << c.what;
    }
}

TEST(KrombleFormulaLine, DeleteTakesOutEverySelectedToken)
{
    Formula f;
    for (const char* n : {"a", "b", "c", "d"})
        f.add(5, n);
    // With nothing selected the call reports false, so the caller can tell that the formula is
    // unchanged.
    EXPECT_FALSE(kromble_delete_selected(&f.list));
    kromble_token_at(&f.list, 0)->selected = 1;
    // Both tokens are marked before anything is deleted, so index 2 still means "c". They are not
    // neighbours, and one is the head of the line, so the deletion has to carry on past the first
    // one it finds.
    kromble_token_at(&f.list, 2)->selected = 1;
    EXPECT_TRUE(kromble_delete_selected(&f.list));
    EXPECT_EQ(names_of(&f.list), "b d");
}

// ---- Hints

TEST(KrombleHints, TheFirstHintAndWhereItIsDrawn)
{
    struct Case {
        const char* what;
        std::vector<int16_t> codes;
        int16_t entry, x;
    };
    // Each token 10 wide from a line at 0: token i starts at 4 + 10 i.
    const Case cases[] = {
        {"open parenthesis first: at its own x", {3, 16}, 30, 4},
        {"argument separator first: after it", {2, 16}, 32, 14},
        {"separator after an addition", {16, 8, 2}, 22, 34},
        {"parenthesis after an addition", {16, 8, 3, 17, 4}, 22, 34},
        {"separator after a close parenthesis", {66, 3, 16, 4, 2}, 21, 54},
        {"after an assignment", {16, 7, 2}, 25, 34},
        {"after a multiplication", {16, 10, 3}, 23, 34},
        {"after a division", {16, 11, 2}, 24, 34},
        {"after add to", {16, 12, 2}, 26, 34},
        {"after subtract from", {16, 13, 2}, 27, 34},
        {"after multiply by", {16, 14, 3}, 28, 34},
        {"after divide by", {16, 15, 3}, 29, 34},
        {"after a subtraction nothing", {16, 9, 3, 17, 4}, 0, 0},
        {"a sound formula", {16, 7, 66, 3, 17, 2, 18, 4}, 0, 0},
        {"the end token stops the check", {16, 0, 2}, 0, 0},
        {"the first hint wins", {3, 16, 8, 2}, 30, 4},
    };
    for (const Case& c : cases) {
        // Widths run parallel to the codes, one for each token.
        const std::vector<int16_t> widths(c.codes.size(), 10);
        const KrombleHint hint = kromble_formula_hint(c.codes, widths, 0);
        EXPECT_EQ(hint.entry, c.entry) << c.what;
        EXPECT_EQ(hint.x, c.x) << c.what;
    }
}

// ---- History

class KrombleHistory : public testing::Test {
  protected:
    // The history and the current formula are globals shared by all tests, so each test starts by
    // emptying both. The tokens are freed before the head is linked afresh, as they could not be
    // reached afterwards.
    void SetUp() override
    {
        kromble_history_clear();
        kromble_free_tokens(&g_kromble_formula);
        list_init(&g_kromble_formula);
    }
    void TearDown() override
    {
        kromble_history_clear();
        kromble_free_tokens(&g_kromble_formula);
    }
    // Makes the current formula one variable token named `name` and pushes it.
    static void apply(const std::string& name)
    {
        kromble_free_tokens(&g_kromble_formula);
        list_init(&g_kromble_formula);
        const std::array<uint8_t, 256> n = make_name(name);
        kromble_append_token(&g_kromble_formula, kromble_new_token(5, 0, n.data(), 4));
        // Marked so that a test can see the selection dropped when the formula comes back from the
        // history.
        kromble_token_at(&g_kromble_formula, 0)->selected = 1;
        // Pushed along with the token, so that a test can see the end token removed on return: the
        // formula then reads "last" with no second name.
        kromble_append_token(&g_kromble_formula, kromble_new_token(kKrombleEnd, 0, nullptr, 1));
        kromble_history_push();
        // The current formula is emptied after the push, so the history entry has to live on
        // without these tokens.
        kromble_free_tokens(&g_kromble_formula);
        list_init(&g_kromble_formula);
    }
};

TEST_F(KrombleHistory, TabRightAfterOpeningBringsBackTheLastFormula)
{
    apply("first");
    apply("last");
    // Sets browsing back to the newest entry, so the swap that follows brings "last" and not
    // "first".
    kromble_history_reset_browse();
    kromble_history_swap();
    // The trailing end token goes, and nothing comes back selected.
    EXPECT_EQ(names_of(&g_kromble_formula), "last");
    EXPECT_EQ(selected_of(&g_kromble_formula), "0");
}

TEST_F(KrombleHistory, AfterNineApplicationsTabCyclesThroughEight)
{
    for (int i = 1; i <= 9; ++i)
        apply("f" + std::to_string(i));
    // The ring holds eight formulas, so the ninth push drops the oldest, "f1".
    EXPECT_EQ(kromble_history_count(), 8);
    kromble_history_reset_browse();
    std::vector<std::string> seen;
    for (int i = 0; i < 8; ++i) {
        // Each swap leaves the current formula in the slot it takes from, then moves on to the
        // next older one. The first puts the empty formula where "f9" was, the second puts "f9"
        // where "f8" was, and so on. That is why the tenth swap, at the second slot, finds "f9".
        kromble_history_swap();
        seen.push_back(names_of(&g_kromble_formula));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"f9", "f8", "f7", "f6", "f5", "f4", "f3", "f2"}));
    // From the oldest it wraps to the newest slot, which now holds what was
    // current when browsing began (nothing), and then goes round again.
    kromble_history_swap();
    EXPECT_EQ(names_of(&g_kromble_formula), "");
    kromble_history_swap();
    EXPECT_EQ(names_of(&g_kromble_formula), "f9");
}

TEST_F(KrombleHistory, TheFormulaAndTheEntryChangePlaces)
{
    apply("kept");
    kromble_history_reset_browse();
    const std::array<uint8_t, 256> n = make_name("typed");
    kromble_append_token(&g_kromble_formula, kromble_new_token(5, 0, n.data(), 4));
    kromble_history_swap();
    EXPECT_EQ(names_of(&g_kromble_formula), "kept");
    // With a single entry the second swap comes to the same slot, where the first one left
    // "typed".
    kromble_history_swap();
    EXPECT_EQ(names_of(&g_kromble_formula), "typed");
}

TEST_F(KrombleHistory, EmptyFormulasAndAnEmptyHistoryDoNothing)
{
    // The formula is empty at this point, and pushing it must not use up a slot.
    kromble_history_push();
    EXPECT_EQ(kromble_history_count(), 0);
    kromble_history_reset_browse();
    const std::array<uint8_t, 256> n = make_name("mine");
    kromble_append_token(&g_kromble_formula, kromble_new_token(5, 0, n.data(), 4));
    // With no entry to exchange with, the swap must leave the typed formula alone rather than
    // clear it.
    kromble_history_swap();
    EXPECT_EQ(names_of(&g_kromble_formula), "mine");
}

// ---- Stored formulas

TEST(KrombleLoadList, NamesSortAsSignedBytesWithPrefixesFirst)
{
    std::vector<std::array<uint8_t, 256>> names;
    // Given out of order, with "a", "ab" and "abc" each a prefix of the next. The escape in the
    // fourth name ends at the t, which is not a hex digit.
    for (const std::string s : {"b", "ab", "a", "\xE9t\xE9", "A", "abc"})
        names.push_back(make_name(s));
    std::sort(names.begin(), names.end(),
              [](const auto& a, const auto& b) { return kromble_name_less(a.data(), b.data()); });
    std::vector<std::string> order;
    for (const auto& n : names)
        order.push_back(counted(n.data()));
    // 0xE9 is negative as a signed byte, so it sorts before every letter.
    EXPECT_EQ(order, (std::vector<std::string>{"\xE9t\xE9", "A", "a", "ab", "abc", "b"}));
    const auto a = make_name("a");
    // A name is not less than itself. std::sort relies on this, as it requires a strict ordering.
    EXPECT_FALSE(kromble_name_less(a.data(), a.data()));
}

// Gives each test a resource file of its own in a temporary folder and makes it the current one,
// so formulas are stored there and not in the file that was current before.
class KrombleStore : public testing::Test {
  protected:
    void SetUp() override
    {
        // If an ASSERT in here fails, the test body is skipped but TearDown still runs, which is
        // why TearDown checks file_ before closing it.
        ASSERT_FALSE(folder_.path().empty());
        // Remembered before the new file is opened, so that TearDown can make it current again.
        saved_ = OktCurResFile();
        const std::string path = folder_.path() + "/prefs.rsr";
        std::vector<uint8_t> empty;
        // The file starts as the serialised form of a model without resources, so the counts in
        // the tests begin at zero.
        ASSERT_EQ(OktSerializeResFile(OktResFileModel{}, empty), OktResFileStatus::Ok);
        ASSERT_TRUE(write_file_bytes(path, empty.data(), empty.size()));
        file_ = OktOpenResFile(path.c_str(), kOktResReadWrite);
        ASSERT_GT(file_, 0);
        OktUseResFile(file_);
        kromble_history_clear();
        kromble_free_tokens(&g_kromble_formula);
        list_init(&g_kromble_formula);
    }
    void TearDown() override
    {
        if (file_ > 0)
            OktCloseResFile(file_);
        OktUseResFile(saved_);
        kromble_history_clear();
        kromble_free_tokens(&g_kromble_formula);
    }
    // The bytes of stored formula `name`, or empty.
    std::vector<uint8_t> stored(const std::string& name)
    {
        const auto n = make_name(name);
        OktHandle h = OktGet1NamedResource(kKrombleFormulaResType, n.data());
        if (h == nullptr)
            return {};
        // The bytes are copied out before the handle is released, so the result does not depend on
        // the resource staying loaded. A missing resource and one of zero length both give an
        // empty vector.
        std::vector<uint8_t> bytes(size_t(OktGetHandleSize(h)));
        std::memcpy(bytes.data(), *h, bytes.size());
        OktReleaseResource(h);
        return bytes;
    }
    // Stores the bytes just as given, without going through kromble_put_formula, so a test can
    // plant contents that the editor itself would not write.
    void add_raw(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        OktHandle h = OktNewHandle(int32_t(bytes.size()));
        ASSERT_NE(h, nullptr);
        // An empty vector may return a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (!bytes.empty())
            std::memcpy(*h, bytes.data(), bytes.size());
        const auto n = make_name(name);
        OktAddResource(h, kKrombleFormulaResType, OktUnique1ID(kKrombleFormulaResType), n.data());
        ASSERT_EQ(OktResError(), 0);
        // Written out before the handle is released in the next step.
        OktWriteResource(h);
        OktReleaseResource(h);
    }

    // Destroyed only after TearDown has run, so the resource file inside the folder is closed by
    // then.
    TempFolder folder_;
    int16_t saved_ = 0;
    int16_t file_ = 0;
};

TEST_F(KrombleStore, AFormulaIsStoredAsItsCountAndTokenRecords)
{
    Formula f;
    f.add(16, "red");
    f.add(6, "1/2", 2048);
    const auto name = make_name("half red");
    ASSERT_TRUE(kromble_put_formula(&f.list, name.data()));
    const std::vector<uint8_t> bytes = stored("half red");
    // A two-byte count, then 46 bytes for each token.
    ASSERT_EQ(bytes.size(), 2u + 46u * 2u);
    // Whatever is not set below must be stored as zero. That includes the eight link bytes of each
    // record, so no list pointers reach the file.
    std::vector<uint8_t> want(2 + 46 * 2, 0);
    // The count is big-endian, so 2 goes into the second byte. Within a record the code's low byte
    // is at 11, the value at 12 and 13, the name's length at 14 and its characters from 15 on. The
    // second record starts at 2 + 46 = 48.
    want[1] = 2;
    // Record 1: links (8), selected 0, list 0, code 16, value 0, "red".
    want[2 + 11] = 16;
    want[2 + 14] = 3;
    std::memcpy(&want[2 + 15], "red", 3);
    // Record 2: code 6, value 2048 big-endian, "1/2".
    want[48 + 11] = 6;
    want[48 + 12] = 0x08;
    want[48 + 14] = 3;
    std::memcpy(&want[48 + 15], "1/2", 3);
    EXPECT_EQ(bytes, want);
}

TEST_F(KrombleStore, StoringUnderAnExistingNameLeavesOneResourceWithTheNewFormula)
{
    Formula first, second;
    first.add(16, "red");
    second.add(17, "green");
    second.add(18, "blue");
    const auto name = make_name("mine");
    ASSERT_TRUE(kromble_put_formula(&first.list, name.data()));
    ASSERT_TRUE(kromble_put_formula(&second.list, name.data()));
    // A count of one shows that the second store replaced the resource instead of adding another
    // under the same name.
    EXPECT_EQ(OktCount1Resources(kKrombleFormulaResType), 1);
    EXPECT_EQ(stored("mine"), kromble_write_formula(&second.list));
}

TEST_F(KrombleStore, AFailedStoreKeepsTheOldFormula)
{
    Formula old_formula, big;
    old_formula.add(16, "red");
    const auto name = make_name("kept");
    ASSERT_TRUE(kromble_put_formula(&old_formula.list, name.data()));
    big.add(17, "green");
    // Set only after both formulas are built, because their tokens need memory too. The result is
    // kept in a variable so that the budget is lifted before the checks, which read the resource
    // and build the expected bytes.
    OktSetMemoryBudget(1);
    const bool stored_big = kromble_put_formula(&big.list, name.data());
    OktSetMemoryBudget(0);
    EXPECT_FALSE(stored_big);
    EXPECT_EQ(stored("kept"), kromble_write_formula(&old_formula.list));
}

TEST_F(KrombleStore, TheLoadListIsSortedAndLoadingReplacesTheFormula)
{
    Formula a, b;
    a.add(16, "red");
    b.add(17, "green");
    // Stored while selected, so that the "0" after loading shows that the flag does not come back.
    kromble_token_at(&b.list, 0)->selected = 1;
    for (const char* n : {"zeta", "alpha", "al"}) {
        const auto name = make_name(n);
        // Only "zeta" holds the green formula, so loading it by name cannot be confused with
        // loading either of the others.
        ASSERT_TRUE(kromble_put_formula(std::string(n) == "zeta" ? &b.list : &a.list, name.data()));
    }
    std::vector<std::string> names;
    for (const auto& n : kromble_stored_formula_names())
        names.push_back(counted(n.data()));
    EXPECT_EQ(names, (std::vector<std::string>{"al", "alpha", "zeta"}));

    // The formula that was there goes into the history first.
    const auto typed = make_name("typed");
    kromble_append_token(&g_kromble_formula, kromble_new_token(5, 0, typed.data(), 4));
    const auto zeta = make_name("zeta");
    ASSERT_TRUE(kromble_load_named_formula(zeta.data()));
    EXPECT_EQ(names_of(&g_kromble_formula), "green");
    EXPECT_EQ(selected_of(&g_kromble_formula), "0");
    EXPECT_EQ(kromble_history_count(), 1);
    // The load left one entry in the history, so this swap returns the formula that it replaced.
    kromble_history_swap();
    EXPECT_EQ(names_of(&g_kromble_formula), "typed");
}

TEST_F(KrombleStore, DamagedOrMissingFormulasLoadNothing)
{
    const auto typed = make_name("typed");
    kromble_append_token(&g_kromble_formula, kromble_new_token(5, 0, typed.data(), 4));
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // One record needs 2 + 46 = 48 bytes. The count says 1, but only 47 bytes are left.
    std::vector<uint8_t> short_by_one(2 + 46, 0);
    short_by_one[1] = 1;
    short_by_one.pop_back();
    // The first two are too short to hold the count. 0xFFFF is -1 as a signed count, and 0x7FFF
    // claims 32767 records, over 1.5 million bytes, where only two bytes follow.
    const Case cases[] = {
        {"empty", {}},
        {"one byte", {0}},
        {"negative count", {0xFF, 0xFF}},
        {"count past the end", {0x7F, 0xFF, 0, 0}},
        {"a record one byte short", short_by_one},
    };
    for (const Case& c : cases) {
        add_raw(c.name, c.bytes);
        const auto name = make_name(c.name);
        EXPECT_FALSE(kromble_load_named_formula(name.data())) << c.name;
        // A failed load must leave the current formula as it was, so the bytes have to be checked
        // before anything is replaced.
        EXPECT_EQ(names_of(&g_kromble_formula), "typed") << c.name;
    }
    const auto missing = make_name("missing");
    EXPECT_FALSE(kromble_load_named_formula(missing.data()));
    // None of the failed loads may push "typed" into the history either; that step belongs to a
    // load that succeeds.
    EXPECT_EQ(kromble_history_count(), 0);
}

} // namespace kromble_editor_test
