/*
 * Checks 16.16 and 2.30 fixed-point arithmetic, a bit test and a random generator against exact
 * integer results. Short tables in the code pin down rounding, truncation and saturation. A larger
 * table is read from a data file on first use, grouped by call name, and replayed by a
 * parameterized test that looks up the function to run in a name-to-lambda map. Lines that do not
 * parse go into a group of their own, which a separate test turns into failures.
 */
#include "platform/okt_fixmath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Results too large for int32_t are expected to stop at one of these two ends instead of wrapping.
constexpr int32_t kMax = 0x7FFFFFFF;
constexpr int32_t kMin = int32_t(0x80000000);

struct BinCase {
    const char* name;
    int32_t a, b, want;
};

// Operands are raw 16.16 values: 0x18000 is 1.5, and 0x18000 x 0x18000 / 0x10000 = 0x24000, which
// is 2.25.
const BinCase kFixMul[] = {
    {"one_and_a_half_squared", 0x18000, 0x18000, 0x24000},
    {"half_unit_rounds_up", 1, 0x8000, 1},
    {"negative_half_rounds_up", -1, 0x8000, 0}, // -0.5 units + 0.5 -> 0
    {"minus_two_times_half", -0x20000, 0x8000, -0x10000},
    {"saturates_high", 0x7FFF0000, 0x20000, kMax},
    {"saturates_low", 0x7FFF0000, -0x20000, kMin},
};

// 0x10000 / 0x30000 is 21845.33 raw units, cut to 0x5555. A zero divisor gives the limit on the
// dividend's side, with zero counted as positive. Dividing by 0x100, which is 1/256, multiplies by
// 256 and so overflows.
const BinCase kFixDiv[] = {
    {"one_third", 0x10000, 0x30000, 0x5555}, {"negative_truncates_toward_zero", -0x10000, 0x30000, -0x5555},
    {"zero_divisor_positive", 5, 0, kMax},   {"zero_divisor_negative", -5, 0, kMin},
    {"zero_over_zero", 0, 0, kMax},          {"overflow_saturates", 0x7FFFFFFF, 0x100, kMax},
};

// 1 / 50 is 1310.72 raw units and must give 1310, which tells truncation from rounding; 1 / 100 is
// 655.36 and would give 655 either way.
const BinCase kFixRatio[] = {
    {"one_hundredth", 1, 100, 655}, {"one_fiftieth", 1, 50, 1310},   {"minus_one_third", -1, 3, -21845},
    {"whole", 6, 3, 0x20000},       {"divide_by_zero", -1, 0, kMin},
};

TEST(OktFixMath, FixMul)
{
    for (const BinCase& c : kFixMul)
        EXPECT_EQ(OktFixMul(c.a, c.b), c.want) << c.name;
}

TEST(OktFixMath, FixDiv)
{
    for (const BinCase& c : kFixDiv)
        EXPECT_EQ(OktFixDiv(c.a, c.b), c.want) << c.name;
}

TEST(OktFixMath, FixRatioTruncates)
{
    // BinCase holds 32-bit fields for the other tables, so the operands listed for this call must
    // fit 16 bits to survive the casts.
    for (const BinCase& c : kFixRatio)
        EXPECT_EQ(OktFixRatio(int16_t(c.a), int16_t(c.b)), c.want) << c.name;
}

TEST(OktFixMath, FracArithmetic)
{
    // The factor in 2.30 leaves the other operand's format alone: a 16.16 value goes in and a
    // 16.16 value comes out.
    EXPECT_EQ(OktFracMul(0x10000, 0x20000000), 0x8000); // 1.0 (16.16) x 0.5
    EXPECT_EQ(OktFracMul(3, 0x20000000), 2);            // 1.5 rounds up
    // Both operands have the same scale and the quotient is 2.30, so 1 / 2 is 2^29.
    EXPECT_EQ(OktFracDiv(1, 2), 0x20000000);
    EXPECT_EQ(OktFracDiv(-1, 3), -357913941);       // -(2^30 / 3) truncated
    EXPECT_EQ(OktFracDiv(4, 2), kMax);              // 2.0 does not fit 2.30
    EXPECT_EQ(OktFracSqrt(0x40000000), 0x40000000); // sqrt(1) = 1
    EXPECT_EQ(OktFracSqrt(0x10000000), 0x20000000); // sqrt(1/4) = 1/2
    // The root of a raw 2.30 value x is sqrt(x * 2^30), which is 46340.95 for x = 2.
    EXPECT_EQ(OktFracSqrt(2), 46340);               // floor(sqrt(2^31))
    EXPECT_EQ(OktFracSqrt(0), 0);
}

TEST(OktFixMath, TrigonometryIsExactAtZeroAndRightAngles)
{
    EXPECT_EQ(OktFracCos(0), 0x40000000);
    EXPECT_EQ(OktFracSin(0), 0);
    // round(pi / 2 x 65536) is 5.4e-6 short of a right angle: its cosine is
    // that far above 0, and its sine rounds to exactly 1.0.
    const OktFixed halfPi = 102944;
    EXPECT_EQ(OktFracSin(halfPi), 0x40000000);
    EXPECT_EQ(OktFracCos(halfPi), -4783);
    // 2 x 102944 - 1 is 205887, the 16.16 value nearest to pi, where the cosine rounds to exactly
    // -1.0.
    EXPECT_EQ(OktFracCos(2 * halfPi - 1), -0x40000000);
}

TEST(OktFixMath, ATan2TakesXThenY)
{
    // The origin has no direction; the expected answer is 0.
    EXPECT_EQ(OktFixATan2(0, 0), 0);
    EXPECT_EQ(OktFixATan2(1, 0), 0);
    EXPECT_EQ(OktFixATan2(0, 1), 102944);  // +y axis: pi/2
    EXPECT_EQ(OktFixATan2(-1, 0), 205887); // pi, the top of the range
    EXPECT_EQ(OktFixATan2(0, -1), -102944);
}

// The frozen table of tests/data/fixmath: every case of one call, checked bit
// for bit. The table is generated from the rounding rules by
// tools/fixmath_cases.py, never from this code.
struct TableCase {
    // 64-bit elements hold signed 32-bit arguments as well as the unsigned one of FracSqrt.
    std::vector<int64_t> args;
    int64_t want = 0;
    int line = 0;
};

using TableCall = std::function<int64_t(const std::vector<int64_t>&)>;

struct TableEntry {
    size_t arity;
    TableCall call;
};

const std::map<std::string, TableEntry>& table_calls()
{
    using Args = const std::vector<int64_t>&;
    // Built once. Each lambda narrows the 64-bit arguments to its function's parameter types and
    // widens the result again, so that it compares directly with TableCase::want.
    static const std::map<std::string, TableEntry> calls = {
        {"FixMul", {2, [](Args a) { return OktFixMul(int32_t(a[0]), int32_t(a[1])); }}},
        {"FixDiv", {2, [](Args a) { return OktFixDiv(int32_t(a[0]), int32_t(a[1])); }}},
        {"FixRatio", {2, [](Args a) { return OktFixRatio(int16_t(a[0]), int16_t(a[1])); }}},
        {"FracMul", {2, [](Args a) { return OktFracMul(int32_t(a[0]), int32_t(a[1])); }}},
        {"FracDiv", {2, [](Args a) { return OktFracDiv(int32_t(a[0]), int32_t(a[1])); }}},
        {"FracSqrt", {1, [](Args a) { return OktFracSqrt(uint32_t(a[0])); }}},
        {"FracSin", {1, [](Args a) { return OktFracSin(int32_t(a[0])); }}},
        {"FracCos", {1, [](Args a) { return OktFracCos(int32_t(a[0])); }}},
        {"FixATan2", {2, [](Args a) { return OktFixATan2(int32_t(a[0]), int32_t(a[1])); }}},
    };
    return calls;
}

// The table's cases by call name; a line naming an unknown call, with the
// wrong number of arguments or with an argument outside its type is kept
// under the name "malformed" so that the table cannot go wrong unnoticed.
const std::map<std::string, std::vector<TableCase>>& table_cases()
{
    // The lambda reads the file once and later callers share the result. If the file cannot be
    // opened the map stays empty, and the tests for the single calls fail for want of cases.
    static const std::map<std::string, std::vector<TableCase>> cases = [] {
        std::map<std::string, std::vector<TableCase>> out;
        std::ifstream in(LUMARTI_TEST_DATA_DIR "/fixmath/fixmath_cases.txt");
        std::string text;
        for (int line = 1; std::getline(in, text); ++line) {
            if (text.empty() || text[0] == '#')
                continue;
            std::istringstream fields(text);
            std::string name;
            fields >> name;
            std::vector<int64_t> numbers;
            // Reading stops at the first field that is not a number; the eof() check below then
            // tells leftover text from a line read to its end.
            for (int64_t n = 0; fields >> n;)
                numbers.push_back(n);
            const auto call = table_calls().find(name);
            // The range joins those of int32_t and uint32_t, and it covers the expected result
            // too, as that is still among the numbers.
            const bool fits = std::all_of(numbers.begin(), numbers.end(),
                                          [](int64_t n) { return n >= INT32_MIN && n <= UINT32_MAX; });
            // The unknown name is tested first because call->second must not be touched at end().
            if (call == table_calls().end() || numbers.size() != call->second.arity + 1 || !fields.eof() ||
                !fits)
                name = "malformed";
            // The last number is the expected result: "FixMul 98304 98304 147456" becomes the
            // arguments 98304 and 98304 and the result 147456.
            TableCase c{numbers, numbers.empty() ? 0 : numbers.back(), line};
            if (!c.args.empty())
                c.args.pop_back();
            out[name].push_back(c);
        }
        return out;
    }();
    return cases;
}

std::string describe(const std::string& name, const TableCase& c)
{
    std::ostringstream text;
    text << "line " << c.line << ": " << name << "(";
    for (size_t i = 0; i < c.args.size(); ++i)
        text << (i ? ", " : "") << c.args[i];
    text << ")";
    return text.str();
}

class OktFixMathTable : public testing::TestWithParam<std::string> {};

TEST_P(OktFixMathTable, MatchesTheFrozenCasesBitForBit)
{
    const auto& cases = table_cases();
    const auto found = cases.find(GetParam());
    // A fatal check, since found is dereferenced below.
    ASSERT_NE(found, cases.end()) << "no case of " << GetParam() << " in the table";
    const TableCall& call = table_calls().at(GetParam()).call;
    for (const TableCase& c : found->second)
        EXPECT_EQ(call(c.args), c.want) << describe(GetParam(), c);
}

// These names must be keys of table_calls(), and a call added there is replayed only once it is
// listed here too. They also become the test names, so they must stay plain identifiers.
INSTANTIATE_TEST_SUITE_P(Calls, OktFixMathTable,
                         testing::Values("FixMul", "FixDiv", "FixRatio", "FracMul", "FracDiv", "FracSqrt",
                                         "FracSin", "FracCos", "FixATan2"),
                         [](const testing::TestParamInfo<std::string>& p) { return p.param; });

TEST(OktFixMathTableFile, HasNoMalformedLines)
{
    const auto& cases = table_cases();
    const auto found = cases.find("malformed");
    if (found == cases.end())
        return;
    for (const TableCase& c : found->second)
        ADD_FAILURE() << "line " << c.line << " of the table does not parse";
}

TEST(OktFixMath, BitTestCountsFromTheTopBit)
{
    // Index 0 is the top bit of the first byte, 8 the top bit of the second and 15 its lowest.
    const uint8_t bits[] = {0x80, 0x01};
    EXPECT_TRUE(OktBitTst(bits, 0));
    EXPECT_FALSE(OktBitTst(bits, 1));
    EXPECT_FALSE(OktBitTst(bits, 8));
    EXPECT_TRUE(OktBitTst(bits, 15));
}

TEST(OktFixMath, BitTestBeforeTheFirstBitIsClear)
{
    // The byte before the string is all ones: a negative index must not reach it.
    const uint8_t storage[] = {0xFF, 0x00, 0x00};
    const uint8_t* bits = storage + 1;
    // -1 and -8 are the two ends of the byte before the string, and -9 lies in front of that byte.
    for (int32_t n : {-1, -8, -9, INT32_MIN})
        EXPECT_FALSE(OktBitTst(bits, n)) << n;
}

TEST(OktFixMath, RandomIsParkMillerFromTheSeed)
{
    // The seed is shared by the whole process, so it is put back at the end for the other tests.
    const int32_t saved = OktGetRandomSeed();
    OktSetRandomSeed(1);
    EXPECT_EQ(OktRandom(), int16_t(16807));
    EXPECT_EQ(OktGetRandomSeed(), 16807);
    EXPECT_EQ(OktRandom(), int16_t(uint16_t(282475249))); // 16807^2 mod (2^31 - 1)
    // 127773 x 16807 = 2147480811 is just below the modulus 2147483647, so the new seed is the
    // product itself.
    OktSetRandomSeed(127773);
    OktRandom();
    EXPECT_EQ(OktGetRandomSeed(), 2147480811);
    OktSetRandomSeed(saved);
}

} // namespace
