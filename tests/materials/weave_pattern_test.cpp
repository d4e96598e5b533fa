// The weave pattern language: worked results of every operator, the parser's
// precedences, the result limits with the error each cut reports, the
// rejections with their error indices, the bounded pools, and the note that
// getpat_with_alerts shows.
#include "materials/weave_pattern.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "tests/support/not_available_notes.h"

namespace weave_pattern_test {

// One evaluation as a test sees it. ok and error are independent: a result cut at a limit has ok
// set and a non-zero error, and a text refused for a foreign character has ok clear and error 0.
struct Evaluated {
    bool ok = false;
    std::string symbols;
    int16_t error = 0;
};

// Runs one text from a clean state, so a case depends neither on the pools nor on the alphabet
// left by the case before it. The pattern's symbols are copied out before the block from getpat is
// released, so the caller owns nothing.
Evaluated evaluate(const std::string& text, const char* alphabet = kPatThreadAlphabet)
{
    pat_reset();
    pat_set_alphabet(alphabet);
    Evaluated e;
    char* result = getpat(text.c_str());
    e.ok = result != nullptr;
    if (result)
        e.symbols = result;
    // Reached for a refused text as well, so the pointer handed over here may be null. The error
    // is read last and belongs to this getpat call, since nothing after it evaluates another text.
    OktDisposePtr(result);
    e.error = pat_last_error();
    return e;
}

// Builds the long expected strings: times("12", 510) is 1,020 symbols, which is exactly the result
// limit. A count of 0 gives an empty string.
std::string times(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

const char* const kColors = kPatDefaultColorAlphabet;

// 1 to 8 up to 1,000 symbols, then back from the symbol before the last
// until the result holds 1,020.
std::string palindrome_cut()
{
    // l holds 1,000 symbols with indices 0 to 999. The way back starts at index 998, a 7, because
    // the last symbol is not doubled, and adds 20 symbols down to index 979, a 4.
    const std::string l = times("12345678", 125);
    std::string out = l;
    // The index is unsigned, so counting it below 0 would wrap around. The size test ends the loop
    // after 20 steps, long before that can happen.
    for (size_t i = l.size() - 2; out.size() < size_t(kPatResultMax); --i)
        out += l[i];
    return out;
}

// One accepted text with its full expected result. The alphabet is part of the case because
// ranges, templates and walks step through alphabet positions, so the same text can give other
// symbols under another alphabet.
struct ResultCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold
    // letters, digits and underscores alone, as GoogleTest demands of parameter names.
    const char* name;
    std::string text;
    const char* alphabet;
    std::string want;
    int16_t error; // the cut's error, or 0 when nothing was cut
};

// Worked by hand from the operators' definitions.
const ResultCase kResultCases[] = {
    {"range_extended_to_400", "1-8 -> 400", kPatThreadAlphabet, times("12345678", 50), 0},
    {"block_by_digit", "1234[]2", kPatThreadAlphabet, "11223344", 0},
    {"block_keyword_any_case", "1234 BLOCK 2", kPatThreadAlphabet, "11223344", 0},
    {"block_zero_digit_is_ten", "1[]0", kPatThreadAlphabet, "1111111111", 0},
    {"block_by_escapes", "12[]{3}{0}", kPatThreadAlphabet, "111", 0},
    {"range_up_one_prime", "1-'8", kPatThreadAlphabet, "1234567812345678", 0},
    {"range_down", "8-1", kPatThreadAlphabet, "87654321", 0},
    {"range_wraps_past_8", "7<2", kPatThreadAlphabet, "7812", 0},
    {"upto_to_itself_goes_round", "1 upto 1", kPatThreadAlphabet, "123456781", 0},
    {"two_primes_two_more_cycles", "1<''1", kPatThreadAlphabet, "1" + times("23456781", 3), 0},
    {"walk_end_keeps_operand_case", "A<C", kPatThreadAlphabet, "aBc", 0},
    {"range_then_rest_of_right", "12-345", kPatThreadAlphabet, "12345", 0},
    {"palindrome", "1234|", kPatThreadAlphabet, "123432", 0},
    {"palindrome_of_two_unchanged", "12 pal", kPatThreadAlphabet, "12", 0},
    {"palindrome_after_concat", "12,34|", kPatThreadAlphabet, "123432", 0},
    {"reverse_binds_before_concat", "12`,34", kPatThreadAlphabet, "2134", 0},
    {"permute_by_blocks", "12345 permute 21", kPatThreadAlphabet, "21431", 0},
    {"bracket_list_with_bar", "[ab2 c3|]", kColors, "aabbcccbb", 0},
    {"bracket_list_keeps_case", "[Ab2,c1]", kColors, "AAbbc", 0},
    {"bracket_run_without_count_adds_nothing", "[ab c3]", kColors, "ccc", 0},
    {"concat_before_repeat", "1*3,5", kPatThreadAlphabet, times("1", 35), 0},
    {"repeat_equal_precedence_left_first", "12*2 rev", kPatThreadAlphabet, "2121", 0},
    {"template", "12:123", kPatThreadAlphabet, "123234", 0},
    {"template_reduced_by_8", "8:2", kPatThreadAlphabet, "1", 0},
    {"interleave", "12~345", kPatThreadAlphabet, "132415", 0},
    {"extend", "123->5", kPatThreadAlphabet, "12312", 0},
    {"extend_keyword", "12 ext 5", kPatThreadAlphabet, "12121", 0},
    {"pbox", "312 pbox abc", kPatThreadAlphabet, "cab", 0},
    {"reverse", "123`", kPatThreadAlphabet, "321", 0},
    {"rotate_moves_last_to_front", "1234#1", kPatThreadAlphabet, "4123", 0},
    {"rotate_by_length_unchanged", "1234 rot 4", kPatThreadAlphabet, "1234", 0},
    {"downup", "8><1,4", kPatThreadAlphabet, "8765432123456787654", 0},
    {"updown", "1<>8", kPatThreadAlphabet, "12345678", 0},
    {"concat", "1 concat 2", kPatThreadAlphabet, "12", 0},
    {"parentheses_group", "(1,2)*2", kPatThreadAlphabet, "1212", 0},
    {"colour_word_lower_cased", "K -> 4", kColors, "kkkk", 0},
    // "0" has the smaller character code: a walk down from 1 that never
    // meets position 10 and stops at the limit.
    {"one_to_zero_cut_at_limit", "1-0", kPatThreadAlphabet,
     "1" + times("87654321", 128).substr(0, kPatResultMax - 1), kPatErrWalkDownLong},
    {"block_cut_at_1019", "1234567890[]{127}", kPatThreadAlphabet,
     times("1", 127) + times("2", 127) + times("3", 127) + times("4", 127) + times("5", 127) +
         times("6", 127) + times("7", 127) + times("8", 127) + times("9", 3),
     kPatErrBlockLong},
    {"repeat_cut", "12*1000", kPatThreadAlphabet, times("12", 510), kPatErrRepeatLong},
    {"template_cut", "(1->1000):12", kPatThreadAlphabet, times("12", 510), kPatErrTemplateLong},
    {"palindrome_cut", "(1-8->1000)|", kPatThreadAlphabet, palindrome_cut(), kPatErrPalindromeLong},
    {"interleave_cut", "(1->1000)~2", kPatThreadAlphabet, times("12", 510), kPatErrInterleaveLong},
    {"concat_stops_at_1020", "(1->1000),(2->100)", kPatThreadAlphabet, times("1", 1000) + times("2", 20), 0},
    {"extend_past_1020_stops_there", "1->1023", kPatThreadAlphabet, times("1", 1020), 0},
    {"walk_end_symbol_stops_at_1020", "(1->1020)<2", kPatThreadAlphabet, times("1", 1020), kPatErrWalkUpLong},
    {"range_rest_left_out_near_limit", "(1->1015)-345", kPatThreadAlphabet, times("1", 1015) + "23",
     kPatErrWalkUpLong},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ResultCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const ResultCase& c, std::ostream* os)
{
    *os << c.name;
}

class PatResult : public testing::TestWithParam<ResultCase> {};

// Checks whole strings, so order and length count as well as content. In "12:123" each left symbol
// is a start and each right symbol a step from it: 1 gives 123, 2 gives 234, together 123234. In
// "12~345" the shorter left side starts again, giving 13, 24, 15.
TEST_P(PatResult, GivesTheWorkedSymbols)
{
    const ResultCase& c = GetParam();
    const Evaluated e = evaluate(c.text, c.alphabet);
    // A cut must still hand back a result, so the rows with a non-zero error have to pass this
    // check too. Stopping here keeps a refused text from also failing the comparison with an empty
    // string.
    ASSERT_TRUE(e.ok) << c.text << " error " << e.error;
    EXPECT_EQ(e.symbols, c.want) << c.text;
    // The limit of 1,020 is not reported in the same way by each operator. "12*1000" stops there
    // with kPatErrRepeatLong, but "(1->1000),(2->100)" keeps 20 of its hundred 2s and "1->1023"
    // keeps 1,020 symbols, both with error 0.
    EXPECT_EQ(e.error, c.error) << c.text;
}

// The generator turns each row's name into the test's suffix, so a failure or a filter names the
// operator at stake instead of an index that shifts when a row is inserted.
INSTANTIATE_TEST_SUITE_P(Cases, PatResult, testing::ValuesIn(kResultCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// One refused text. There is no expected string, since a refusal gives a null result; the error
// index is what tells one refusal from another.
struct RejectCase {
    const char* name;
    std::string text;
    const char* alphabet;
    int16_t error;
};

// Joins 50 words of 250 digits with commas, 12,500 digits in all. Each word stays under the 255
// that a single word may hold, so what runs out is the shared storage and not the length of one
// word.
std::string long_words()
{
    std::string text;
    for (int i = 0; i < 50; ++i)
        text += (i ? "," : "") + std::string(250, '1');
    return text;
}

const RejectCase kRejectCases[] = {
    {"equal_range", "1-1", kPatThreadAlphabet, kPatErrEqualRange},
    {"empty_text", "", kPatThreadAlphabet, kPatErrEmpty},
    {"blank_text", "  \t ", kPatThreadAlphabet, kPatErrEmpty},
    {"two_words", "1 2", kPatThreadAlphabet, kPatErrManyResults},
    {"longer_word_is_no_keyword", "1234 extra", kPatThreadAlphabet, kPatErrManyResults},
    {"two_words_in_parens", "(1 2)", kPatThreadAlphabet, kPatErrManyInParens},
    {"empty_parens", "()", kPatThreadAlphabet, kPatErrEmptyParens},
    {"unmatched_close_at_end", "1)", kPatThreadAlphabet, kPatErrUnmatchedClose},
    {"unmatched_close_then_group", "1)(2", kPatThreadAlphabet, kPatErrUnmatchedClose},
    {"token_after_unmatched_close", "1) 2", kPatThreadAlphabet, kPatErrAfterUnmatched},
    {"unclosed_open", "(1", kPatThreadAlphabet, kPatErrUnclosedOpen},
    {"leading_operator", "*1", kPatThreadAlphabet, kPatErrNothingBefore},
    {"leading_dash", "-1", kPatThreadAlphabet, kPatErrNothingBefore},
    {"operator_without_right", "1*", kPatThreadAlphabet, kPatErrNoLeftOperand},
    {"bracket_last_item_without_count", "[ab2 c]", kColors, kPatErrBracketNoCount},
    {"bracket_item_before_bar", "[ab|]", kColors, kPatErrBracketNoCount},
    {"bracket_unterminated", "[ab2 c3", kColors, kPatErrBracketItem},
    {"bracket_item_not_a_letter", "[3a]", kColors, kPatErrBracketItem},
    {"bracket_count_over_127", "[a128]", kColors, kPatErrBracketCount},
    {"block_count_not_digit", "1[]x", kPatThreadAlphabet, kPatErrBlockCount},
    {"repeat_not_whole", "1*3a", kPatThreadAlphabet, kPatErrRepeatNumber},
    {"repeat_not_number", "1*x", kPatThreadAlphabet, kPatErrRepeatNumber},
    {"repeat_1020", "1*1020", kPatThreadAlphabet, kPatErrRepeatRange},
    {"repeat_0", "1*0", kPatThreadAlphabet, kPatErrRepeatRange},
    {"extend_0", "1->0", kPatThreadAlphabet, kPatErrCount},
    {"extend_1024", "1->1024", kPatThreadAlphabet, kPatErrCount},
    {"extend_not_number", "1->x", kPatThreadAlphabet, kPatErrCount},
    {"rotate_not_number", "1#x", kPatThreadAlphabet, kPatErrCount},
    // Positions with no place.
    {"walk_up_past_alphabet", "Z<1", kPatThreadAlphabet, kPatErrWalkUpLong},
    {"walk_down_from_outside_alphabet", "z>k", kColors, kPatErrWalkDownLong},
    {"template_past_alphabet", "m:m", kColors, kPatErrTemplateLong},
    {"pbox_position_0", "z pbox kw", kColors, kPatErrCount},
    {"pbox_past_right", "w pbox k", kColors, kPatErrCount},
    {"permute_position_0_first", "kw perm z", kColors, kPatErrCount},
    // Empty operands taken modulo.
    {"extend_empty", "(1[]{0})->5", kPatThreadAlphabet, kPatErrCount},
    {"interleave_empty", "(1[]{0})~1", kPatThreadAlphabet, kPatErrInterleaveLong},
    {"rotate_empty", "(1[]{0})#1", kPatThreadAlphabet, kPatErrCount},
    {"permute_by_empty", "1 perm (1[]{0})", kPatThreadAlphabet, kPatErrCount},
    {"block_of_empty", "(1[]{0})[]1", kPatThreadAlphabet, kPatErrBlockCount},
    {"range_from_empty", "(1[]{0})<1", kPatThreadAlphabet, kPatErrWalkUpLong},
    // The pools and the length of a word.
    {"token_pool", times("1,", 260) + "1", kPatThreadAlphabet, kPatErrPool},
    {"level_pool", times("(", kPatLevelPool + 1) + "1", kPatThreadAlphabet, kPatErrPool},
    {"word_over_255", std::string(256, '1'), kPatThreadAlphabet, kPatErrPool},
    {"bracket_list_over_255", "[" + std::string(256, 'a') + "1]", kColors, kPatErrPool},
    {"text_pool", long_words(), kPatThreadAlphabet, kPatErrPool},
};

// Has the same purpose as the printer for ResultCase, and must likewise share a namespace with its
// type.
void PrintTo(const RejectCase& c, std::ostream* os)
{
    *os << c.name;
}

class PatRejected : public testing::TestWithParam<RejectCase> {};

// Several rows are one step past a value that the accepted table takes: "1->1024" fails where
// "1->1023" passes. The rows with (1[]{0}) build an empty operand, since {0} asks for zero copies;
// operators that would take a length modulo must refuse it rather than divide by zero.
TEST_P(PatRejected, GivesNothingWithItsError)
{
    const RejectCase& c = GetParam();
    const Evaluated e = evaluate(c.text, c.alphabet);
    EXPECT_FALSE(e.ok) << c.text << " gave " << e.symbols;
    // Position errors follow from the alphabet: in "w pbox k" the W stands for position 2, but the
    // right side has one symbol, and z is no colour symbol, so it has position 0 and names no
    // place.
    EXPECT_EQ(e.error, c.error) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Cases, PatRejected, testing::ValuesIn(kRejectCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// A foreign character is reported through pat_last_bad_char while the error stays 0. A caller
// therefore can't take error 0 as success and has to look at the result first. A carriage return
// counts as foreign, although spaces and tabs separate words.
TEST(PatScan, CharactersOutsideTheLanguageAreRejectedAsThemselves)
{
    for (const char* text : {"1 $ 2", "1.2", "1\r2", "{x", "12 ;"}) {
        const Evaluated e = evaluate(text);
        EXPECT_FALSE(e.ok) << text;
        EXPECT_EQ(e.error, 0) << text;
        EXPECT_NE(pat_last_bad_char(), 0) << text;
    }
    evaluate("1 $ 2");
    EXPECT_EQ(pat_last_bad_char(), '$');
    // An opening brace without a number after it is reported as the brace itself, not as the x
    // that follows.
    evaluate("{x");
    EXPECT_EQ(pat_last_bad_char(), '{');
}

// Looks at the scanner alone. A lone operator would be refused by getpat for want of operands, so
// these texts can be tested only before parsing.
TEST(PatScan, KeywordsAndPrimesMakeTheirTokens)
{
    struct TokenCase {
        const char* text;
        int16_t op;
        int16_t primes;
    };
    const TokenCase cases[] = {
        {"REVERSE", kPatOpReverse, 0}, {"Temp", kPatOpTemplate, 0}, {"int", kPatOpInterleave, 0},
        {"perm", kPatOpPermute, 0},    {"rep", kPatOpRepeat, 0},    {"downup''", kPatOpDownup, 2},
        {"upto'", kPatOpUpto, 1},      {">'''", kPatOpDownto, 3},   {"<>", kPatOpUpdown, 0},
        {"><'", kPatOpDownup, 1},      {"->", kPatOpExtend, 0},     {"[]", kPatOpBlock, 0},
    };
    for (const TokenCase& c : cases) {
        // The tokens come from a bounded pool, so each text starts with an empty one and
        // pat_tokens gives the first token of this text.
        pat_reset();
        ASSERT_TRUE(pat_scan(c.text)) << c.text;
        const PatLangNode* t = pat_tokens();
        ASSERT_NE(t, nullptr) << c.text;
        EXPECT_EQ(t->kind, kPatOperator) << c.text;
        EXPECT_EQ(t->op, c.op) << c.text;
        EXPECT_EQ(t->primes, c.primes) << c.text;
        // A single token proves that the longest match was taken: "<>" is one operator and not "<"
        // followed by ">", and the primes of "downup''" are counted in the operator's token
        // instead of forming their own.
        EXPECT_EQ(t->next, nullptr) << c.text;
    }
    pat_reset();
    // Begins with the keyword "ext", yet must stay a word: a keyword counts only when the whole
    // run of letters matches.
    ASSERT_TRUE(pat_scan("extra"));
    ASSERT_NE(pat_tokens(), nullptr);
    EXPECT_EQ(pat_tokens()->kind, kPatWord);
    // The word is read by its stored length, as nothing here relies on a terminating zero behind
    // it.
    EXPECT_EQ(
        std::string(reinterpret_cast<const char*>(pat_tokens()->word), size_t(pat_tokens()->word_length)),
        "extra");
}

TEST(PatPositions, SymbolsBecomeShaftNumbers)
{
    // evaluate leaves the colour alphabet set, and pat_to_positions depends on the alphabet in
    // force. K has position 1, and the numbers written are one lower, so all 400 bytes become 0.
    Evaluated e = evaluate("K -> 400", kColors);
    ASSERT_TRUE(e.ok);
    std::vector<uint8_t> bytes(e.symbols.begin(), e.symbols.end());
    pat_to_positions(bytes.data(), int32_t(bytes.size()));
    EXPECT_EQ(bytes, std::vector<uint8_t>(400, 0));

    pat_set_alphabet(kPatThreadAlphabet);
    // Ten bytes, of which nine are converted; the closing k shows that the length is respected.
    // The 0 is the tenth symbol and becomes 9, Z the thirty-sixth and becomes 35. Bytes that are
    // no thread symbol become 255, which is what 0 minus 1 gives in a byte.
    uint8_t text[] = {'1', '8', '9', '0', 'a', 'Z', '.', '$', 0x83, 'k'};
    pat_to_positions(text, 9);
    const uint8_t want[] = {0, 7, 8, 9, 10, 35, 255, 255, 255, 'k'};
    EXPECT_EQ(std::vector<uint8_t>(text, text + 10), std::vector<uint8_t>(want, want + 10));
    // Lengths of zero and below must leave the buffer alone. text[0] already holds 0, which is not
    // a symbol, so a second conversion would show up as 255.
    pat_to_positions(text, 0);
    pat_to_positions(text, -3);
    EXPECT_EQ(text[0], 0);
}

TEST(PatAlphabet, PositionsAndSymbols)
{
    pat_set_alphabet(kColors);
    EXPECT_EQ(pat_alphabet_length(), 12);
    EXPECT_EQ(pat_position('K'), 1);
    EXPECT_EQ(pat_position('k'), 1);
    EXPECT_EQ(pat_position('m'), 11);
    // A symbol missing from the alphabet gives 0, which is why the symbols that count start at
    // position 1.
    EXPECT_EQ(pat_position('1'), 0);
    EXPECT_EQ(pat_symbol(2), 'W');
    EXPECT_EQ(pat_symbol(12), 0);
    // 300 characters are more than the alphabet can hold; the surplus is dropped rather than
    // refused.
    const std::string longer(300, 'x');
    pat_set_alphabet(longer.c_str());
    EXPECT_EQ(pat_alphabet_length(), kPatAlphabetMax);
}

// Rotation amounts below zero cannot be written in a text (a "-" is a range
// there), but a result can hold one: the tree is made by hand.
TEST(PatEval, RotateBySignedAmount)
{
    struct RotateCase {
        const char* amount;
        const char* want;
    };
    // A positive amount moves symbols from the end to the front and a negative one the other way,
    // so -1 turns 1234 into 2341. The amount is taken modulo the length: 9 mod 4 is 1, the same as
    // rotating once. A bare "-" has no digits and must fail.
    const RotateCase cases[] = {{"-1", "2341"}, {"4", "1234"}, {"-4", "1234"}, {"9", "4123"}, {"-", nullptr}};
    for (const RotateCase& c : cases) {
        pat_reset();
        pat_set_alphabet(kPatThreadAlphabet);
        const auto* digits = reinterpret_cast<const uint8_t*>("1234");
        PatLangNode left{kPatWord, 0, digits, 4};
        PatLangNode right{kPatWord, 0, reinterpret_cast<const uint8_t*>(c.amount),
                          int16_t(std::strlen(c.amount))};
        // The operands are nodes on the stack, and pat_eval is called directly, past the scanner
        // and parser. Fields not listed here, such as the primes, keep their initial values.
        PatLangNode rotate{kPatOperator, kPatOpRotate, nullptr, 0, &left, &right};
        PatText out;
        const bool ok = pat_eval(&rotate, &out);
        ASSERT_EQ(ok, c.want != nullptr) << c.amount;
        if (ok) {
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.bytes), size_t(out.length)), c.want)
                << c.amount;
        }
    }
}

TEST(PatParse, PrecedencesAndTree)
{
    // A larger number binds tighter. With concat at 16 and repeat at 8, "1*3,5" reads as 1*35 and
    // gives thirty-five 1s. Operators of equal precedence are taken from the left.
    EXPECT_EQ(pat_precedence(kPatOpPalindrome), 4);
    EXPECT_EQ(pat_precedence(kPatOpRepeat), 8);
    EXPECT_EQ(pat_precedence(kPatOpDownup), 12);
    EXPECT_EQ(pat_precedence(kPatOpConcat), 16);
    EXPECT_EQ(pat_precedence(0), 0);
    // The 16 here is an operator code outside the table, not concat's precedence; codes without an
    // operator give 0.
    EXPECT_EQ(pat_precedence(16), 0);
    // "1-8 -> 400": the range binds first.
    pat_reset();
    // bparse takes no argument: it works on the tokens that the last scan left behind, so the scan
    // has to come first.
    ASSERT_TRUE(pat_scan("1-8 -> 400"));
    const PatLangNode* root = bparse();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->op, kPatOpExtend);
    ASSERT_NE(root->left, nullptr);
    EXPECT_EQ(root->left->op, kPatOpUpto);
    ASSERT_NE(root->right, nullptr);
    EXPECT_EQ(root->right->kind, kPatWord);
}

TEST(PatPools, ResetLetsTheNextTextUseThemAgain)
{
    // Every evaluation of this text takes about 3,000 bytes of the text pool.
    const std::string text = "(1->1000),(2->1000)";
    for (int i = 0; i < 20; ++i) {
        const Evaluated e = evaluate(text);
        ASSERT_TRUE(e.ok) << i;
        // The two halves make 2,000 symbols, so what comes back is the cut result of 1,020. Its
        // length shows that every round ran in full and did not merely return something.
        EXPECT_EQ(e.symbols.size(), size_t(kPatResultMax));
    }
    // Without a reset the results pile up in the text pool until it is spent.
    bool spent = false;
    // Calls getpat directly, because evaluate would reset the pools. Four rounds of about 3,000
    // bytes must be enough to use up the text pool, so enlarging the pool may call for more rounds
    // here.
    for (int i = 0; i < 4 && !spent; ++i) {
        char* result = getpat(text.c_str());
        spent = result == nullptr;
        OktDisposePtr(result);
    }
    EXPECT_TRUE(spent);
    EXPECT_EQ(pat_last_error(), kPatErrPool);
}

// ---- The note of getpat_with_alerts, read from the headless screen.

// A message of the localized library, as the note shows it.
std::string message(int16_t index)
{
    // Room for a length byte and up to 255 characters. The buffer starts as zeros, so if nothing
    // is written into it the result is an empty string, which the tests below treat as a missing
    // message.
    uint8_t text[256] = {};
    OktGetIndString(text, 1, index);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

// Returns the result as it is, without releasing it: a caller that gets a non-null pointer has to
// dispose of it.
char* with_alerts(const char* text, int16_t context)
{
    pat_reset();
    pat_set_alphabet(kPatThreadAlphabet);
    return getpat_with_alerts(text, context);
}

TEST(PatAlerts, NoteNamesTheTextAndTheError)
{
    AlertNotes notes(kPatErrorAlert, 2);
    const int16_t context = 414; // any entry of the messages serves as the text's name
    const std::string name = message(context);
    // An empty name would still let the comparisons below match on both sides, so it is ruled out
    // first.
    ASSERT_FALSE(name.empty());

    EXPECT_EQ(with_alerts("1-1", context), nullptr);
    const std::string equal_range = message(kPatErrEqualRange);
    ASSERT_FALSE(equal_range.empty());
    ASSERT_EQ(AlertNotes::texts(), std::vector<std::string>{name + ": " + equal_range});

    // The notes collect in one shared list, so it is emptied before each step; otherwise the next
    // comparison would also see the earlier note.
    AlertNotes::texts().clear();
    // With a foreign character there is no error index to look up, so the note shows the character
    // itself in place of a message.
    EXPECT_EQ(with_alerts("1 $", context), nullptr);
    EXPECT_EQ(AlertNotes::texts(), std::vector<std::string>{name + ": $"});

    // A cut result is still returned, after one note for its cut.
    AlertNotes::texts().clear();
    char* cut = with_alerts("1-0", context);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(std::strlen(cut), size_t(kPatResultMax));
    OktDisposePtr(cut);
    EXPECT_EQ(AlertNotes::texts(), std::vector<std::string>{name + ": " + message(kPatErrWalkDownLong)});

    // getpat itself stays silent.
    AlertNotes::texts().clear();
    // Only the pools are reset; the thread alphabet set by with_alerts is still in force, so this
    // is the same refusal as the first step, but without a note.
    pat_reset();
    EXPECT_EQ(getpat("1-1"), nullptr);
    EXPECT_TRUE(AlertNotes::texts().empty());
}

TEST(PatAlerts, EveryErrorHasItsMessage)
{
    AlertNotes notes(kPatErrorAlert, 2);
    // The indices are not contiguous: 443 to 446 and 448 to 453 are not part of the check. A new
    // error needs its index added here by hand.
    const int16_t errors[] = {417, 418, 419, 420, 421, 422, 423, 424, 425, 426, 427, 428, 429, 430,
                              431, 432, 433, 434, 435, 436, 437, 438, 439, 440, 441, 442, 447, 454};
    for (int16_t index : errors)
        EXPECT_FALSE(message(index).empty()) << index;
}

} // namespace weave_pattern_test
