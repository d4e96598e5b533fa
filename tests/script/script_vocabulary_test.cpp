/*
 * Pins down the table of script keywords, first on its own and then against the live registry. The
 * table is checked for its size, repeated keywords, paired keywords that share an id, sampled rows
 * and order. The registry tests call script_init_handlers before looking up entries, then compare
 * ids, flags and handlers with the rows. Tokens and extended parameters are numbered separately,
 * so their ids are collected in separate sets.
 */
#include "script/script_vocabulary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "script/script_registry.h"

namespace {

bool vocabulary_has_keyword(const ScriptVocabularyRow& row)
{
    // Some rows have an id but no keyword. Callers test this before strcmp, which must not be
    // given a null pointer.
    return row.keyword != nullptr;
}

// Every row with this keyword, in order.
std::vector<ScriptVocabularyRow> vocabulary_rows_named(const char* keyword)
{
    std::vector<ScriptVocabularyRow> found;
    for (const ScriptVocabularyRow& row : script_vocabulary())
        if (vocabulary_has_keyword(row) && std::strcmp(row.keyword, keyword) == 0)
            found.push_back(row);
    return found;
}

int vocabulary_position_of(const char* keyword)
{
    // Gives the index of the first match, so for a keyword registered twice the later row is not
    // found this way. A missing keyword gives -1.
    int index = 0;
    for (const ScriptVocabularyRow& row : script_vocabulary()) {
        if (vocabulary_has_keyword(row) && std::strcmp(row.keyword, keyword) == 0)
            return index;
        ++index;
    }
    return -1;
}

TEST(ScriptVocabulary, CountsOfRowsKeywordsAndIds)
{
    const auto rows = script_vocabulary();
    EXPECT_EQ(rows.size(), 464u);
    std::set<std::string> distinct;
    std::set<int> tokens, extended;
    std::vector<int> without_keyword;
    int keyword_rows = 0;
    for (const ScriptVocabularyRow& row : rows) {
        if (vocabulary_has_keyword(row)) {
            ++keyword_rows;
            distinct.insert(row.keyword);
        } else {
            EXPECT_EQ(row.form, kKeywordNone);
            without_keyword.push_back(row.id);
        }
        (row.kind == kVocabToken ? tokens : extended).insert(row.id);
    }
    // The counts depend on one another: 464 rows less 3 without a keyword leave 461, and two
    // keywords that occur twice bring the distinct ones to 459. Ids are counted as sets, so
    // keywords sharing an id add it once. Adding a row means updating several of these numbers
    // together.
    EXPECT_EQ(keyword_rows, 461);
    EXPECT_EQ(distinct.size(), 459u);
    EXPECT_EQ(tokens.size(), 286u);
    EXPECT_EQ(extended.size(), 162u);
    // This is the order of the rows in the table, not numeric order.
    EXPECT_EQ(without_keyword, (std::vector<int>{53, 14, 296}));
}

TEST(ScriptVocabulary, OnlyTwoKeywordsAreRegisteredTwice)
{
    std::map<std::string, int> seen;
    for (const ScriptVocabularyRow& row : script_vocabulary())
        if (vocabulary_has_keyword(row))
            ++seen[row.keyword];
    std::vector<std::string> twice;
    for (const auto& [name, count] : seen)
        if (count > 1)
            twice.push_back(name);
    EXPECT_EQ(twice, (std::vector<std::string>{"n_multi_slider", "stroke_playback"}));

    const auto playback = vocabulary_rows_named("stroke_playback");
    // Stops here if the count is wrong, because the lines below index both elements. The order
    // matters too: id 71 comes before 69 in the table.
    ASSERT_EQ(playback.size(), 2u);
    EXPECT_EQ(playback[0].id, 71);
    EXPECT_EQ(playback[1].id, 69);
    const auto multi = vocabulary_rows_named("n_multi_slider");
    ASSERT_EQ(multi.size(), 2u);
    EXPECT_EQ(multi[0].id, 11);
    EXPECT_EQ(multi[1].id, 111);
    EXPECT_EQ(multi[1].kind, kVocabExtended32);
}

// Two neighbouring keywords can share one id and are told apart by a flag of 1 or 0, as color (1)
// and background_color (0) do for token 7. Either flag may come first, so the test asks only that
// the two differ.
TEST(ScriptVocabulary, UniquePairsAreAdjacentShareTheirIdAndSplitTheFlags)
{
    const auto rows = script_vocabulary();
    int pairs = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ScriptVocabularyRow& row = rows[i];
        if (row.form != kKeywordUniqueFlag1 && row.form != kKeywordUniqueFlag0)
            continue;
        // The first of a pair: its partner follows with the other flag.
        ASSERT_LT(i + 1, rows.size());
        const ScriptVocabularyRow& second = rows[i + 1];
        EXPECT_EQ(second.id, row.id) << row.keyword;
        EXPECT_NE(second.form, row.form) << row.keyword;
        EXPECT_TRUE(second.form == kKeywordUniqueFlag1 || second.form == kKeywordUniqueFlag0) << row.keyword;
        EXPECT_EQ(second.registration_flags, row.registration_flags) << row.keyword;
        ++pairs;
        // Steps over the partner just checked. Without this it would be taken as the first of
        // another pair and compared with an unrelated row.
        ++i;
    }
    EXPECT_EQ(pairs, 15);
}

// Ids that no row names are exactly the reserved ones, and 0.
TEST(ScriptVocabulary, RowsAndReservationsCoverEveryIdOnce)
{
    // The reserved flags are read from the registry, so it must be filled first; the assertion
    // ends the test if that fails.
    ASSERT_TRUE(script_init_handlers());
    std::set<int> tokens, extended;
    for (const ScriptVocabularyRow& row : script_vocabulary())
        (row.kind == kVocabToken ? tokens : extended).insert(row.id);
    int reserved_tokens = 0;
    for (int id = 0; id < kScriptTokenIdCount; ++id) {
        const bool reserved = (script_token_entry(id)->registration_flags & kTokenReserved) != 0;
        reserved_tokens += reserved;
        // This works in both directions: an id that is neither 0 nor reserved must have a row, and
        // a reserved id or 0 must have none. A row added for a reserved id therefore fails until
        // the reservation is removed.
        EXPECT_EQ(tokens.count(id) == 1, id != 0 && !reserved) << id;
    }
    EXPECT_EQ(reserved_tokens, 47);
    for (int id = 0; id < kScriptExtendedIdCount; ++id) {
        const bool reserved = (script_extended_entry(id)->flags & kExtendedReserved) != 0;
        EXPECT_EQ(extended.count(id) == 1, id != 0 && !reserved) << id;
    }
}

// What the handlers built so far register agrees with their rows.
TEST(ScriptVocabulary, RegisteredKeywordsAndTokensAgreeWithTheirRows)
{
    ASSERT_TRUE(script_init_handlers());
    ASSERT_GT(script_keyword_count(), 0);
    // The registered keywords must appear in the table in the same order, though rows may be
    // skipped between them. Starting from -1 makes the first search begin at row 0.
    int last_row = -1;
    for (int k = 0; k < script_keyword_count(); ++k) {
        const char* name = script_keyword_name(k);
        const auto rows = script_vocabulary();
        // Searching only past the last match enforces the order. It also lets a keyword that is
        // registered twice, such as stroke_playback, reach its second row the second time instead
        // of finding the first again.
        int row_index = last_row + 1;
        while (row_index < int(rows.size()) &&
               !(vocabulary_has_keyword(rows[std::size_t(row_index)]) &&
                 std::strcmp(rows[std::size_t(row_index)].keyword, name) == 0))
            ++row_index;
        ASSERT_LT(row_index, int(rows.size())) << name << " is not in the vocabulary, or is out of order";
        last_row = row_index;
        const ScriptVocabularyRow& row = rows[std::size_t(row_index)];
        // Plain keywords and the 0 half of a pair both register flag 0; only kKeywordUniqueFlag1
        // gives 1.
        EXPECT_EQ(script_keyword(k).flag, row.form == kKeywordUniqueFlag1 ? 1 : 0) << name;
        // Extended parameters live in their own registry table, where the handler and the 32-bit
        // flag are compared. The continue keeps their ids from being looked up as token ids, where
        // the same number means something else.
        if (row.kind != kVocabToken) {
            const ScriptExtendedEntry* extended = script_extended_entry(row.id);
            EXPECT_EQ(extended->handler, script_keyword(k).handler) << name;
            EXPECT_EQ((extended->flags & kExtendedIs32Bit) != 0, row.kind == kVocabExtended32) << name;
            continue;
        }
        const ScriptTokenEntry* entry = script_token_entry(row.id);
        EXPECT_EQ(entry->handler, script_keyword(k).handler) << name;
        EXPECT_EQ(entry->registration_flags, row.registration_flags) << name;
        EXPECT_EQ(entry->runtime_flags, row.runtime_flags) << name;
    }
}

// The expected values for one keyword, in the table below. The keyword must occur in exactly one
// row, so n_multi_slider and stroke_playback cannot be used as samples.
struct VocabularySampleRow {
    const char* keyword;
    int16_t id;
    ScriptVocabularyKind kind;
    uint16_t registration_flags;
    uint16_t runtime_flags;
    ScriptKeywordForm form;
};

// Read off the language's word list and its tables of flags.
const VocabularySampleRow kVocabularySamples[] = {
    {"adjust_dye_concentration", 17, kVocabToken, 0x0002, 0, kKeywordPlain},
    {"variant", 4, kVocabToken, 0x0201, 0, kKeywordPlain},
    {"color", 7, kVocabToken, 0x0001, 0, kKeywordUniqueFlag1},
    {"background_color", 7, kVocabToken, 0x0001, 0, kKeywordUniqueFlag0},
    {"delete", 49, kVocabToken, 0x000A, 0, kKeywordUniqueFlag0},
    {"delete_btn", 49, kVocabToken, 0x000A, 0, kKeywordUniqueFlag1},
    {"new", 19, kVocabToken, 0x0001, 0x0009, kKeywordPlain},
    {"lumarti5_open", 55, kVocabToken, 0x0201, 0x0001, kKeywordUniqueFlag1},
    {"open", 55, kVocabToken, 0x0201, 0x0001, kKeywordUniqueFlag0},
    {"paste", 39, kVocabToken, 0x0022, 0, kKeywordPlain},
    {"clear_friskets", 27, kVocabToken, 0x0012, 0, kKeywordPlain},
    {"undo", 35, kVocabToken, 0x0042, 0, kKeywordPlain},
    {"redo", 154, kVocabToken, 0x0002, 0, kKeywordPlain},
    {"stroke_start", 1, kVocabToken, 0x0102, 0, kKeywordPlain},
    {"script_version_number", 263, kVocabToken, 0x0101, 0, kKeywordPlain},
    {"floating_name_and_options", 91, kVocabToken, 0x0206, 0, kKeywordPlain},
    {"control_point_scan", 255, kVocabToken, 0x0082, 0, kKeywordPlain},
    {"check_out_nozzle", 301, kVocabToken, 0x0000, 0, kKeywordPlain},
    {"create_floater", 288, kVocabToken, 0x0002, 0x0002, kKeywordUniqueFlag0},
    {"image_processor", 304, kVocabToken, 0x0002, 0x0002, kKeywordPlain},
    {"clone_open", 56, kVocabToken, 0x0202, 0x0001, kKeywordPlain},
    {"load_selection_from_layer", 333, kVocabToken, 0x0002, 0, kKeywordPlain},
    {"size_slider", 25, kVocabExtended32, 0, 0, kKeywordPlain},
    {"method", 3, kVocabExtended16, 0, 0, kKeywordPlain},
    {"directional_grain", 151, kVocabExtended16, 0, 0, kKeywordPlain},
    {"impasto_plow_slider", 123, kVocabExtended32, 0, 0, kKeywordPlain},
    {"mixer_brush_size_slider", 165, kVocabExtended32, 0, 0, kKeywordPlain},
};

class VocabularySample : public testing::TestWithParam<VocabularySampleRow> {};

TEST_P(VocabularySample, MatchesTheWordList)
{
    const VocabularySampleRow& want = GetParam();
    const auto rows = vocabulary_rows_named(want.keyword);
    // Guards rows[0] against a missing keyword, and refuses one with two rows, where the sample
    // could not say which is meant.
    ASSERT_EQ(rows.size(), 1u);
    const ScriptVocabularyRow& row = rows[0];
    EXPECT_EQ(row.id, want.id);
    EXPECT_EQ(row.kind, want.kind);
    EXPECT_EQ(row.registration_flags, want.registration_flags);
    EXPECT_EQ(row.runtime_flags, want.runtime_flags);
    EXPECT_EQ(row.form, want.form);
}

std::string vocabulary_sample_name(const testing::TestParamInfo<VocabularySampleRow>& param_info)
{
    // The keyword doubles as the test name, so it must be unique among the samples and hold only
    // letters, digits and underscores.
    return param_info.param.keyword;
}

INSTANTIATE_TEST_SUITE_P(Rows, VocabularySample, testing::ValuesIn(kVocabularySamples),
                         vocabulary_sample_name);

TEST(ScriptVocabulary, RowsStandInRegistrationOrder)
{
    // Fixing row 0 also protects the comparisons below: a missing keyword gives -1, and -1 + 1 = 0
    // could otherwise match a neighbour standing first.
    EXPECT_EQ(vocabulary_position_of("adjust_dye_concentration"), 0);
    EXPECT_EQ(vocabulary_position_of("redo"), vocabulary_position_of("undo") + 1);
    EXPECT_EQ(vocabulary_position_of("undo"), vocabulary_position_of("new_tool") + 1);
    EXPECT_EQ(vocabulary_position_of("script_version_number") + 1, vocabulary_position_of("crop"));
    const auto rows = script_vocabulary();
    EXPECT_STREQ(rows.back().keyword, "mixer_brush_size_slider");
    // Token 53 sits between stroke_end and apply_surface_texture.
    const int end = vocabulary_position_of("stroke_end");
    // A row without a keyword cannot be found by name, so it is reached by its distance from
    // stroke_end.
    EXPECT_EQ(rows[std::size_t(end + 1)].keyword, nullptr);
    EXPECT_EQ(rows[std::size_t(end + 1)].id, 53);
    EXPECT_EQ(vocabulary_position_of("apply_surface_texture"), end + 2);
}

} // namespace
