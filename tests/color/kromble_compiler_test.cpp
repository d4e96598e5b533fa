// The Kromble compiler: instructions and slots of known formulas, the
// messages of malformed ones, and the limits of its buffers.
#include "color/kromble_compiler.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/color/kromble_test_formula.h"
#include "tests/support/silent_alerts.h"

namespace kromble_compiler_test {
namespace {

using namespace kromble_test;

// Compiles token lists and compares the emitted instructions, or the reports, with values worked
// out by hand. The compile() helpers run kromble_compile() and copy its code and reports into a
// Compiled, which expect_code() then checks operand by operand. The copies matter because a later
// compilation replaces the reports that kromble_reports() gives. Two tables drive the
// parameterised suites for good and malformed formulas; single tests then fill each buffer exactly
// and go one past it, and the last group checks the lookup tables.
constexpr int16_t A = kKrombleImageA;
constexpr int16_t B = kKrombleImageB;

// Flags hold the image constant A or B for a channel and stay 0 for other operands; value is used
// by number operands, such as op(15, 1, 0, 2048).
KrombleOperand op(uint8_t kind, uint8_t slot, int16_t flags = 0, int16_t value = 0)
{
    return KrombleOperand{kind, slot, flags, value};
}
// Named variables and intermediate results share this kind and one numbering, so temp(0) in a
// table may be a variable.
KrombleOperand temp(uint8_t slot)
{
    return op(kKrombleSlot, slot);
}

// Holds no source count: expect_code() takes it from the size of sources, so the two can't
// disagree.
struct Expected {
    int16_t opcode;
    KrombleOperand destination;
    std::vector<KrombleOperand> sources;
};

// Owns copies of one compilation's results, so a test may compile again and still compare the
// earlier outcome.
struct Compiled {
    bool ok = false;
    std::vector<KrombleInstruction> code;
    std::vector<KrombleReport> reports;
};

Compiled compile(TestFormula& formula)
{
    Compiled out;
    KrombleInstruction* code = nullptr;
    int32_t count = -1;
    out.ok = kromble_compile(formula.list(), &code, &count);
    // Runs after a failure too, so kromble_compile() must set both code and count even when it
    // returns false. With count left at -1 the range would be invalid.
    out.code.assign(code, code + count);
    const auto reports = kromble_reports();
    out.reports.assign(reports.begin(), reports.end());
    return out;
}

Compiled compile(const std::vector<TokenSpec>& tokens)
{
    TestFormula formula;
    for (const TokenSpec& spec : tokens)
        formula.add(spec);
    return compile(formula);
}

// A failed ASSERT returns from this helper alone; the calling test goes on. The size check comes
// first because the loop indexes both vectors by the expected size.
void expect_code(const Compiled& got, const std::vector<Expected>& want)
{
    ASSERT_EQ(got.code.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        const KrombleInstruction& in = got.code[i];
        SCOPED_TRACE("instruction " + std::to_string(i));
        EXPECT_EQ(in.opcode, want[i].opcode);
        EXPECT_EQ(in.source_count, int16_t(want[i].sources.size()));
        EXPECT_EQ(in.destination, want[i].destination);
        for (size_t s = 0; s < want[i].sources.size(); ++s)
            EXPECT_EQ(in.sources[s], want[i].sources[s]) << "source " << s;
    }
}

struct CodeCase {
    const char* name;
    std::vector<TokenSpec> tokens;
    // For red = green + blue * 2048 the multiplication is emitted first: blue takes slot 0, the
    // number 1, the result 2. The addition follows with green in 3, the left-over temporary 2 as
    // its right source and its result in 4. The move then reads 4, and red as a destination keeps
    // slot 0 without using up a number. Variables differ: they take their slot at their first
    // appearance and keep it.
    std::vector<Expected> code;
};

// Slots worked by hand: every non-slot source takes the next number when its
// instruction is emitted, left before right, then the result's temporary.
const CodeCase kCodeCases[] = {
    {"red_is_green", {kRed, kAssign, kGreen}, {{kKrombleOpMove, op(1, 0, A), {op(2, 0, A)}}}},
    {"chained_assignment_groups_left",
     {var("a"), kAssign, var("b"), kAssign, var("c")},
     {{kKrombleOpMove, temp(0), {temp(1)}}, {kKrombleOpMove, temp(0), {temp(2)}}}},
    {"add_to_half",
     {kRed, kAddTo, num(2048)},
     {{kKrombleOpAdd, temp(2), {op(1, 0, A), op(15, 1, 0, 2048)}}, {kKrombleOpMove, op(1, 0, A), {temp(2)}}}},
    {"min_of_two",
     {{kKrombleMin}, kOpen, kRed, kComma, kGreen, kClose},
     {{kKrombleOpMin, temp(2), {op(1, 0, A), op(2, 1, A)}}}},
    {"multiplication_before_addition",
     {kRed, kAssign, kGreen, kPlus, kBlue, kTimes, num(2048)},
     {{kKrombleOpMultiply, temp(2), {op(3, 0, A), op(15, 1, 0, 2048)}},
      {kKrombleOpAdd, temp(4), {op(2, 3, A), temp(2)}},
      {kKrombleOpMove, op(1, 0, A), {temp(4)}}}},
    {"subtraction_groups_left",
     {kRed, kAssign, var("a"), kMinus, var("b"), kMinus, var("c")},
     {{kKrombleOpSubtract, temp(2), {temp(0), temp(1)}},
      {kKrombleOpSubtract, temp(4), {temp(2), temp(3)}},
      {kKrombleOpMove, op(1, 0, A), {temp(4)}}}},
    {"parentheses_group",
     {kRed, kAssign, kOpen, kGreen, kPlus, kBlue, kClose, kTimes, num(4096)},
     {{kKrombleOpAdd, temp(2), {op(2, 0, A), op(3, 1, A)}},
      {kKrombleOpMultiply, temp(4), {temp(2), op(15, 3, 0, 4096)}},
      {kKrombleOpMove, op(1, 0, A), {temp(4)}}}},
    {"mix_of_three_into_red",
     {kRed, kAssign, {kKrombleMix}, kOpen, kRed, kComma, kBlue, kComma, {kKrombleXPosition}, kClose},
     {{kKrombleOpMix, temp(3), {op(1, 0, A), op(3, 1, A), op(kKrombleXRow, 2)}},
      {kKrombleOpMove, op(1, 0, A), {temp(3)}}}},
    {"swap_gives_no_value",
     {{kKrombleSwap}, kOpen, kRed, kComma, kBlue, kClose},
     {{kKrombleOpSwap, KrombleOperand{}, {op(1, 0, A), op(3, 1, A)}}}},
    {"image_b_and_colours",
     {kRedB, kAssign, {44}, kPlus, {63}},
     {{kKrombleOpAdd, temp(2), {op(22, 0), op(41, 1)}}, {kKrombleOpMove, op(1, 0, B), {temp(2)}}}},
    {"nested_calls",
     {kRed, kAssign, {kKrombleSqrt}, kOpen, {kKrombleAbs}, kOpen, {kKrombleGrain}, kClose, kClose},
     {{kKrombleOpAbs, temp(1), {op(kKrombleGrainKind, 0)}},
      {kKrombleOpSqrt, temp(2), {temp(1)}},
      {kKrombleOpMove, op(1, 0, A), {temp(2)}}}},
    {"statements_in_order",
     {kRed, kAssign, kGreen, kSemicolon, kBlue, kAssign, kRed},
     {{kKrombleOpMove, op(1, 0, A), {op(2, 0, A)}}, {kKrombleOpMove, op(3, 0, A), {op(1, 1, A)}}}},
    {"tokens_after_end_ignored",
     {kRed, kAssign, kGreen, kEnd, kBlue, kAssign, kRed, kClose},
     {{kKrombleOpMove, op(1, 0, A), {op(2, 0, A)}}}},
    {"codes_outside_the_table_skipped",
     {kRed, {-1}, kAssign, {91}, {int16_t(-32768)}, kGreen, {32767}},
     {{kKrombleOpMove, op(1, 0, A), {op(2, 0, A)}}}},
    {"variables_slot_by_first_use",
     {var("b"), kAssign, var("a"), kSemicolon, var("a"), kAssign, var("b"), kPlus, var("c")},
     {{kKrombleOpMove, temp(0), {temp(1)}},
      {kKrombleOpAdd, temp(3), {temp(0), temp(2)}},
      {kKrombleOpMove, temp(1), {temp(3)}}}},
    {"compound_groups_left_with_assignment",
     {kBlue, kAssign, kRed, kAddTo, num(410)},
     {{kKrombleOpMove, op(3, 0, A), {op(1, 0, A)}},
      {kKrombleOpAdd, temp(3), {op(3, 1, A), op(15, 2, 0, 410)}},
      {kKrombleOpMove, op(3, 0, A), {temp(3)}}}},
};

class KrombleCode : public testing::TestWithParam<CodeCase> {};

TEST_P(KrombleCode, CompilesToWorkedInstructions)
{
    const CodeCase& c = GetParam();
    const Compiled got = compile(c.tokens);
    EXPECT_TRUE(got.ok);
    EXPECT_TRUE(got.reports.empty());
    expect_code(got, c.code);
}

// The row's name becomes part of the test's name, so googletest needs it unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Formulas, KrombleCode, testing::ValuesIn(kCodeCases),
                         [](const auto& row) { return std::string(row.param.name); });

struct ErrorCase {
    const char* name;
    std::vector<TokenSpec> tokens;
    std::vector<KrombleReport> reports; // message, token index (-1: at the end)
};

// Token indices count from 0, so in min ( red ) the close parenthesis is token 3. One mistake can
// bring a second report: empty parentheses fail at their close, and the assignment then lacks a
// right value at the end, hence -1. In eleventh_operand the open parenthesis is token 0, so the
// eleventh red is token 11; the close at 12 then finds more than one value.
const ErrorCase kErrorCases[] = {
    {"call_short_of_arguments", {{kKrombleMin}, kOpen, kRed, kClose}, {{kKrombleWrongArgumentCount, 3}}},
    {"call_with_too_many",
     {{kKrombleSqrt}, kOpen, kRed, kComma, kBlue, kClose},
     {{kKrombleWrongArgumentCount, 5}}},
    {"two_values_in_parentheses", {kBlue, kAssign, kOpen, kRed, kGreen, kClose}, {{kKrombleNotOneValue, 5}}},
    {"empty_parentheses",
     {kBlue, kAssign, kOpen, kClose},
     {{kKrombleNotOneValue, 3}, {kKrombleAssignmentNeedsTwo, -1}}},
    {"assignment_without_value", {kRed, kAssign}, {{kKrombleAssignmentNeedsTwo, -1}}},
    {"addition_without_right", {kRed, kPlus}, {{kKrombleArithmeticNeedsTwo, -1}}},
    // The addition takes red and green, leaving the assignment one value.
    {"assignment_left_one_value", {kRed, kAssign, kGreen, kPlus}, {{kKrombleAssignmentNeedsTwo, -1}}},
    {"compound_without_right", {kRed, kAddTo, kEnd}, {{kKrombleCompoundNeedsTwo, -1}}},
    {"close_without_open", {kRed, kAssign, kGreen, kClose, kBlue}, {{kKrombleUnmatchedClose, 3}}},
    {"later_errors_reported_too",
     {{kKrombleMin}, kOpen, kRed, kClose, kSemicolon, kRed, kClose},
     {{kKrombleWrongArgumentCount, 3}, {kKrombleUnmatchedClose, 6}}},
    {"eleventh_operand",
     {kOpen, kRed, kRed, kRed, kRed, kRed, kRed, kRed, kRed, kRed, kRed, kRed, kClose},
     {{kKrombleTooManyOperands, 11}, {kKrombleNotOneValue, 12}}},
};

class KrombleErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(KrombleErrors, ReportEachAtItsToken)
{
    const ErrorCase& c = GetParam();
    const Compiled got = compile(c.tokens);
    EXPECT_FALSE(got.ok);
    // Has to stop the test on a mismatch, since the loop below indexes got.reports by the expected
    // count.
    ASSERT_EQ(got.reports.size(), c.reports.size());
    for (size_t i = 0; i < c.reports.size(); ++i) {
        EXPECT_EQ(got.reports[i].message, c.reports[i].message) << i;
        EXPECT_EQ(got.reports[i].token_index, c.reports[i].token_index) << i;
    }
    EXPECT_EQ(kromble_error_count(), int32_t(c.reports.size()));
}

INSTANTIATE_TEST_SUITE_P(Formulas, KrombleErrors, testing::ValuesIn(kErrorCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(KrombleCompile, EmptyAndNullFormulasGiveNoCode)
{
    TestFormula empty;
    EXPECT_TRUE(compile(empty).ok);
    EXPECT_TRUE(compile(empty).code.empty());
    KrombleInstruction* code = nullptr;
    // Starts at -1 so that the 0 expected below proves the compiler wrote it.
    int32_t count = -1;
    EXPECT_TRUE(kromble_compile(nullptr, &code, &count));
    EXPECT_EQ(count, 0);
    CircularList never_linked;
    EXPECT_TRUE(kromble_compile(&never_linked, &code, &count));
    EXPECT_EQ(count, 0);
}

TEST(KrombleCompile, SuccessClearsTheLastFailure)
{
    // The unmatched close leaves a report behind in the compiler's shared state. The next
    // compilation must start clean, or a good formula would show the old error.
    TestFormula bad{kRed, kClose};
    EXPECT_FALSE(compile(bad).ok);
    TestFormula good{kRed, kAssign, kGreen};
    const Compiled got = compile(good);
    EXPECT_TRUE(got.ok);
    EXPECT_EQ(kromble_error_count(), 0);
    EXPECT_TRUE(got.reports.empty());
}

// A name's length byte above 31 counts as 31: both spell the same variable.
TEST(KrombleCompile, LongVariableNamesCutTo31)
{
    const std::string name31(31, 'v');
    TestFormula formula{var(name31.c_str()), kAssign, num(0)};
    // Made without a name and then filled by hand, because kromble_new_token() cuts a longer name
    // to 31 itself and would hide the case.
    auto* long_name = kromble_new_token(kKrombleVariableToken, 0, nullptr, 4);
    long_name->name[0] = 200;
    std::memset(long_name->name + 1, 'v', 31);
    CircularList* list = formula.list();
    kromble_append_token(list, kromble_new_token(kKrombleStatementSeparator, 0, nullptr, 1));
    kromble_append_token(list, long_name);
    kromble_append_token(list, kromble_new_token(kKrombleAssignment, 0, nullptr, 1));
    kromble_append_token(list, kromble_new_token(kKrombleNumberToken, 4096, nullptr, 3));
    const Compiled got = compile(formula);
    EXPECT_TRUE(got.ok);
    // Both moves go to slot 0. Had the two spellings counted as different variables, the second
    // move would have a slot of its own. The numbers take 1 and 2 as their moves are emitted.
    expect_code(
        got, {{kKrombleOpMove, temp(0), {op(15, 1, 0, 0)}}, {kKrombleOpMove, temp(0), {op(15, 2, 0, 4096)}}});
}

// ---- The limits of the buffers: reported once at the token that meets
// them, the compilation fails, and nothing lies past the buffers.

TEST(KrombleLimits, SixtyFourInstructionsFitTheSixtyFifthFails)
{
    TestFormula formula;
    // Each statement gives one move, so 64 of them fill the instruction buffer exactly.
    for (int i = 0; i < 64; ++i) {
        for (const TokenSpec& t : {kRed, kAssign, kGreen, kSemicolon})
            formula.add(t);
    }
    Compiled got = compile(formula);
    EXPECT_TRUE(got.ok);
    EXPECT_EQ(got.code.size(), 64u);
    // No semicolon follows this statement, so its move waits for the end of the formula, which is
    // why the report has index -1 and not a token.
    for (const TokenSpec& t : {kRed, kAssign, kGreen})
        formula.add(t);
    got = compile(formula);
    EXPECT_FALSE(got.ok);
    // The 64 instructions that fitted are still counted after the failure; the 65th is dropped.
    EXPECT_EQ(got.code.size(), 64u);
    ASSERT_EQ(got.reports.size(), 1u);
    EXPECT_EQ(got.reports[0].message, kKrombleTooManyInstructions);
    EXPECT_EQ(got.reports[0].token_index, -1); // the last move is emitted at the end
}

TEST(KrombleLimits, ThirtyTwoFramesFitTheThirtyThirdFails)
{
    // The formula itself takes the first frame, so 31 parentheses reach the limit of 32.
    TestFormula formula{kRed, kAssign};
    for (int i = 0; i < 31; ++i)
        formula.add(kOpen);
    formula.add(kGreen);
    for (int i = 0; i < 31; ++i)
        formula.add(kClose);
    Compiled got = compile(formula);
    EXPECT_TRUE(got.ok);
    // Parentheses around a single value emit nothing, however deep: the code is that of plain red
    // = green.
    expect_code(got, {{kKrombleOpMove, op(1, 0, A), {op(2, 0, A)}}});

    TestFormula deeper{kRed, kAssign};
    // Goes well past the limit and never closes. The eight parentheses after the first refused
    // one, and all the missing closes, must add no further reports.
    for (int i = 0; i < 40; ++i)
        deeper.add(kOpen);
    deeper.add(kGreen);
    got = compile(deeper);
    EXPECT_FALSE(got.ok);
    ASSERT_EQ(got.reports.size(), 1u);
    EXPECT_EQ(got.reports[0].message, kKrombleNestedTooDeeply);
    EXPECT_EQ(got.reports[0].token_index, 2 + 31); // the 33rd frame's "("
}

TEST(KrombleLimits, TwoHundredFiftySixSlotsFitTheNextFails)
{
    // Keeps the strings alive for the whole test, as var() is handed bare c_str() pointers.
    std::vector<std::string> names;
    for (int i = 0; i < 257; ++i)
        names.push_back("v" + std::to_string(i));
    TestFormula formula;
    // A variable alone is a valid statement that takes a slot. These 256 statements can't each
    // emit an instruction, or the limit of 64 would be met before that of the slots.
    for (int i = 0; i < 256; ++i) {
        formula.add(var(names[i].c_str()));
        formula.add(kSemicolon);
    }
    EXPECT_TRUE(compile(formula).ok);
    formula.add(var(names[256].c_str()));
    const Compiled got = compile(formula);
    EXPECT_FALSE(got.ok);
    ASSERT_EQ(got.reports.size(), 1u);
    EXPECT_EQ(got.reports[0].message, kKrombleTooManySlots);
    // 256 pairs of variable and semicolon come first, so the 257th variable is token 2 * 256 =
    // 512. Its slot would be 256, one more than the operand's 8-bit slot can hold.
    EXPECT_EQ(got.reports[0].token_index, 512);
}

// ---- Tables

TEST(KrombleTables, PrecedenceByOperatorIndex)
{
    // Indices without a precedence give 1000, and so must those outside the table. The two
    // negative ones check that the lower bound is tested as well as the upper.
    const struct {
        int16_t index, precedence;
    } cases[] = {{0, -1},
                 {1, 0},
                 {2, 1000},
                 {3, 1},
                 {4, 1},
                 {5, 2},
                 {6, 2},
                 {7, 1000},
                 {10, 3},
                 {20, 1000},
                 {21, 0},
                 {22, 0},
                 {23, 0},
                 {24, 0},
                 {25, 1000},
                 {29, 1000},
                 {30, 1000},
                 {-1, 1000},
                 {int16_t(-32768), 1000}};
    for (const auto& c : cases)
        EXPECT_EQ(kromble_precedence(c.index), c.precedence) << c.index;
}

TEST(KrombleTables, OpcodeAttributes)
{
    // Stores only: move; neither: none, swap, 10, 21-24, 30-32 and beyond.
    for (int16_t opcode = -2; opcode < 40; ++opcode) {
        // 3 is the default, with both attribute bits set; the branches below name the exceptions.
        // Opcode 9 keeps 3, 10 gives 0, 29 keeps 3 and 30 gives 0. The loop runs from -2 to 39 to
        // cover both sides of the table.
        uint8_t want = 3;
        if (opcode == kKrombleOpMove)
            want = kKrombleStores;
        else if (opcode <= 0 || opcode == kKrombleOpSwap || opcode == 10 || (opcode >= 21 && opcode <= 24) ||
                 opcode >= 30)
            want = 0;
        EXPECT_EQ(kromble_opcode_attribute(opcode), want) << opcode;
    }
}

// Every code of the palette pushes its documented operand kind.
TEST(KrombleTables, OperandKindOfEachValueToken)
{
    // Codes 16 to 29 are channels of image A, and the rows for image B repeat the kinds 14 codes
    // later: 16 and 30 are both kind 1, 22 and 36 both kind 5. The kinds don't rise with the codes
    // throughout: 20 gives 7 and 22 gives 5. From 44 to 63 the rows shown have kind = code - 22.
    const struct {
        int16_t code;
        uint8_t kind;
        int16_t flags;
    } cases[] = {
        {16, 1, A},  {17, 2, A},  {18, 3, A},  {19, 4, A},  {20, 7, A},  {21, 6, A},
        {22, 5, A},  {23, 8, A},  {24, 9, A},  {25, 10, A}, {26, 11, A}, {27, 12, A},
        {28, 13, A}, {29, 14, A}, {30, 1, B},  {36, 5, B},  {43, 14, B}, {44, 22, 0},
        {53, 31, 0}, {54, 32, 0}, {63, 41, 0}, {64, 17, 0}, {65, 18, 0}, {80, 19, 0},
        {84, 20, 0}, {85, 21, 0}, {87, 42, 0}, {88, 43, 0}, {89, 44, 0},
    };
    for (const auto& c : cases) {
        // Assigning the token to red gives one move with the token as its sole source. The source
        // gets slot 0 because red, as the destination, takes no number.
        TestFormula formula{kRed, kAssign, {c.code}};
        const Compiled got = compile(formula);
        ASSERT_EQ(got.code.size(), 1u) << c.code;
        EXPECT_EQ(got.code[0].sources[0], op(c.kind, 0, c.flags)) << c.code;
    }
}

TEST(KrombleTables, OpcodeAndArityOfEachCall)
{
    const struct {
        int16_t code, opcode, arguments;
    } cases[] = {
        {66, 8, 2},  {67, 9, 2},  {68, 12, 2}, {69, 13, 1}, {70, 14, 1}, {71, 15, 1},
        {72, 16, 1}, {73, 7, 3},  {75, 11, 1}, {76, 18, 1}, {77, 19, 1}, {78, 25, 2},
        {79, 17, 2}, {81, 26, 1}, {82, 20, 2}, {83, 27, 2}, {86, 28, 1}, {90, 29, 1},
    };
    for (const auto& c : cases) {
        // The call stands alone, without an assignment, so the call's own instruction is the only
        // one expected.
        TestFormula formula{{c.code}, kOpen};
        for (int i = 0; i < c.arguments; ++i) {
            if (i > 0)
                formula.add(kComma);
            // Each argument's value equals its position, so swapped or lost sources show up in the
            // comparison below.
            formula.add(num(int16_t(i)));
        }
        formula.add(kClose);
        const Compiled got = compile(formula);
        EXPECT_TRUE(got.ok) << c.code;
        ASSERT_EQ(got.code.size(), 1u) << c.code;
        EXPECT_EQ(got.code[0].opcode, c.opcode) << c.code;
        EXPECT_EQ(got.code[0].source_count, c.arguments) << c.code;
        for (int i = 0; i < c.arguments; ++i)
            EXPECT_EQ(got.code[0].sources[i], op(15, uint8_t(i), 0, int16_t(i))) << c.code << " " << i;
        // The arguments take slots from 0 and the result the next one: a call of three has its
        // sources in 0, 1 and 2 and its result in 3.
        EXPECT_EQ(got.code[0].destination, temp(uint8_t(c.arguments))) << c.code;
    }
}

} // namespace
} // namespace kromble_compiler_test
