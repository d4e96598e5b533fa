// Kromble tokens and their stored 'QWCM' form: golden bytes, round trips and
// damaged resources.
#include "color/kromble_code.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/color/kromble_test_formula.h"

namespace kromble_code_test {
namespace {

using namespace kromble_test;

// Builds stored formulas byte by byte and checks them against the reader, the writer and the token
// functions. stored_token() lays out one 46-byte token and stored() puts a big-endian count before
// a run of them, so the expected bytes don't come from the code under test. Bytes go through
// kromble_read_formula() into a TestFormula, tokens_of() exposes the result, and
// kromble_write_formula() takes it back to bytes.
std::vector<uint8_t> stored_token(uint8_t selected, uint8_t list, uint16_t code, uint16_t value,
                                  const std::string& name, uint8_t link_byte = 0)
{
    // Offsets in the result: links 0 to 7, selected 8, list 9, code 10 and 11, value 12 and 13,
    // name length 14, name from 15.
    std::vector<uint8_t> out(8, link_byte);
    out.push_back(selected);
    out.push_back(list);
    out.push_back(uint8_t(code >> 8));
    out.push_back(uint8_t(code));
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(name.size()));
    out.insert(out.end(), name.begin(), name.end());
    // 15 bytes of fields plus 31 of name make 46. A shorter name is padded with zeros, which the
    // whole-vector comparisons rely on.
    out.resize(46, 0);
    return out;
}

// The count is passed apart from the tokens so that a test can store one that disagrees with them.
// A negative count goes out as two's complement: -1 becomes FF FF.
std::vector<uint8_t> stored(int16_t count, const std::vector<std::vector<uint8_t>>& tokens)
{
    std::vector<uint8_t> out{uint8_t(uint16_t(count) >> 8), uint8_t(count)};
    for (const auto& t : tokens)
        out.insert(out.end(), t.begin(), t.end());
    return out;
}

// The walk ends on coming back to the head, so the list must already be linked into a ring. The
// pointers belong to the list and last no longer than its tokens.
std::vector<const KrombleToken*> tokens_of(CircularList* list)
{
    std::vector<const KrombleToken*> out;
    for (CircularList* node = list->next; node != list; node = node->next)
        out.push_back(kromble_token_of(node));
    return out;
}

TEST(KrombleStoredFormula, WritesTheDocumentedBytes)
{
    // The second token has a negative code and value to pin the two's complement form: -2 is
    // stored as FFFE and -1 as FFFF.
    TestFormula formula{{kKrombleNumberToken, 2048, "1/2"}, {-2, -1, "ab"}};
    auto* first = kromble_token_of(formula.list()->next);
    first->selected = 1;
    first->list = 3;
    kromble_token_of(formula.list()->previous)->list = 1;
    const std::vector<uint8_t> want =
        stored(2, {stored_token(1, 3, 0x0006, 0x0800, "1/2"), stored_token(0, 1, 0xFFFE, 0xFFFF, "ab")});
    ASSERT_EQ(want.size(), 2u + 46u * 2u);
    EXPECT_EQ(kromble_write_formula(formula.list()), want);
}

TEST(KrombleStoredFormula, EmptyFormulaIsTheCountAlone)
{
    TestFormula formula;
    EXPECT_EQ(kromble_write_formula(formula.list()), (std::vector<uint8_t>{0, 0}));
    // A head that was never linked must write the same two zero bytes as an empty ring.
    CircularList never_linked;
    EXPECT_EQ(kromble_write_formula(&never_linked), (std::vector<uint8_t>{0, 0}));
}

TEST(KrombleStoredFormula, ReadsFieldByFieldAndRoundTrips)
{
    // Links are meaningless in storage: read past, written as zeros.
    const std::vector<uint8_t> with_links =
        stored(3, {stored_token(0, 0, 16, 0, "red", 0xAB), stored_token(1, 1, 7, 0, "=", 0xCD),
                   stored_token(0, 4, 5, 0x7FFF, std::string(31, 'z'), 0xEF)});
    TestFormula formula;
    ASSERT_TRUE(kromble_read_formula(with_links, formula.list()));
    const auto tokens = tokens_of(formula.list());
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[0]->code, 16);
    EXPECT_EQ(tokens[0]->name[0], 3);
    EXPECT_EQ(std::memcmp(tokens[0]->name + 1, "red", 3), 0);
    EXPECT_EQ(tokens[1]->selected, 1);
    EXPECT_EQ(tokens[1]->list, 1);
    EXPECT_EQ(tokens[1]->code, 7);
    EXPECT_EQ(tokens[2]->list, 4);
    EXPECT_EQ(tokens[2]->value, 0x7FFF);
    EXPECT_EQ(tokens[2]->name[0], 31);

    const std::vector<uint8_t> zero_links =
        stored(3, {stored_token(0, 0, 16, 0, "red"), stored_token(1, 1, 7, 0, "="),
                   stored_token(0, 4, 5, 0x7FFF, std::string(31, 'z'))});
    EXPECT_EQ(kromble_write_formula(formula.list()), zero_links);
}

TEST(KrombleStoredFormula, NameLengthAbove31IsCut)
{
    std::vector<uint8_t> token = stored_token(0, 4, 5, 0, std::string(31, 'q'));
    // Offset 14 is the name's length byte; the 31 letters behind it stay as they were.
    token[14] = 0xC8; // 200
    TestFormula formula;
    ASSERT_TRUE(kromble_read_formula(stored(1, {token}), formula.list()));
    const KrombleToken* read = tokens_of(formula.list()).at(0);
    EXPECT_EQ(read->name[0], 31);
    EXPECT_EQ(read->name[31], 'q');
    // Writing gives the cut length: 31 comes out where 200 went in, and the other bytes are
    // unchanged.
    token[14] = 31;
    EXPECT_EQ(kromble_write_formula(formula.list()), stored(1, {token}));
}

TEST(KrombleStoredFormula, ReadAppendsAfterTokensAlreadyThere)
{
    TestFormula formula{kRed};
    ASSERT_TRUE(kromble_read_formula(stored(1, {stored_token(0, 1, 0, 0, "")}), formula.list()));
    const auto tokens = tokens_of(formula.list());
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0]->code, 16);
    EXPECT_EQ(tokens[1]->code, kKrombleEnd);
}

TEST(KrombleStoredFormula, CountChecksAgainstTheSize)
{
    const std::vector<uint8_t> one = stored_token(0, 0, 17, 0, "green");
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool ok;
        size_t tokens;
    };
    // 47 bytes, where a count of one needs 2 + 46 = 48.
    std::vector<uint8_t> short_by_one = stored(1, {one});
    short_by_one.pop_back();
    std::vector<uint8_t> trailing = stored(1, {one});
    trailing.insert(trailing.end(), 5, 0x55);
    const Case cases[] = {
        {"empty", {}, false, 0},
        {"one_byte", {0}, false, 0},
        {"count_zero", {0, 0}, true, 0},
        {"negative_count", stored(-1, {one}), false, 0},
        {"most_negative_count", stored(int16_t(-32768), {one}), false, 0},
        {"count_past_the_end", stored(2, {one}), false, 0},
        {"largest_count_nothing_behind", stored(32767, {}), false, 0},
        {"short_by_one_byte", short_by_one, false, 0},
        {"exact", stored(1, {one}), true, 1},
        {"bytes_after_the_tokens", trailing, true, 1},
    };
    for (const Case& c : cases) {
        // A fresh formula for each case shows that a refused read appends nothing. With
        // count_past_the_end the first token is complete, yet the list must stay empty.
        TestFormula formula;
        EXPECT_EQ(kromble_read_formula(c.bytes, formula.list()), c.ok) << c.name;
        EXPECT_EQ(tokens_of(formula.list()).size(), c.tokens) << c.name;
    }
}

TEST(KrombleTokens, NewCopyAndFree)
{
    uint8_t long_name[64];
    // The length byte claims 40 letters and all 40 are there, so the cut to 31 comes from the
    // token's limit and not from the source running out.
    long_name[0] = 40;
    std::memset(long_name + 1, 'x', 40);
    KrombleToken* token = kromble_new_token(kKrombleNumberToken, 1365, long_name, 3);
    ASSERT_NE(token, nullptr);
    EXPECT_EQ(token->name[0], 31);
    EXPECT_EQ(token->list, 3);
    EXPECT_EQ(token->value, 1365);
    token->selected = 1;
    // The second argument decides whether the copy loses its selection; false keeps the 1 set
    // above.
    KrombleToken* kept = kromble_copy_token(*token, false);
    KrombleToken* deselected = kromble_copy_token(*token, true);
    EXPECT_EQ(kept->selected, 1);
    EXPECT_EQ(deselected->selected, 0);
    // 32 bytes cover the length byte and all 31 letters.
    EXPECT_EQ(std::memcmp(deselected->name, token->name, 32), 0);
    CircularList list{};
    kromble_append_token(&list, token);
    kromble_append_token(&list, kept);
    kromble_append_token(&list, deselected);
    EXPECT_EQ(list_count(&list), 3);
    EXPECT_EQ(tokens_of(&list)[1], kept);
    // Frees the original and both copies through the list, so none of the three pointers may be
    // used after this.
    kromble_free_tokens(&list);
    EXPECT_TRUE(list_is_empty(&list));
}

} // namespace
} // namespace kromble_code_test
