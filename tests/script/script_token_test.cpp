/*
 * Checks the stored, big-endian form of script tokens against bytes worked by hand, in both
 * directions. It starts with single items and headers, goes on to the compact header and the guess
 * between compact and full streams, and ends with whole tokens read through ScriptPayloadReader.
 * Most groups are tables of named cases run through a parameterised test, with two small helpers
 * turning native values into byte vectors. Outputs are usually filled with a known value first, so
 * the tests can show that a refused read leaves them alone.
 */
#include "script/script_token.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using TokenBytes = std::vector<uint8_t>;

// Test names from the case tables' name column.
template <class Case> std::string token_case_name(const testing::TestParamInfo<Case>& param_info)
{
    // GoogleTest accepts only letters, digits and underscores in a parameter name and needs it
    // unique within its suite, so the name column of the tables has to keep to that.
    return param_info.param.name;
}

// The stored form of one item, as a vector.
TokenBytes token_stored_item(ScriptItemKind kind, const void* native, std::size_t n)
{
    // The count n is in native bytes, and the stored size can differ from it: a double passes 8
    // and yields 12 bytes, while a double block yields 400. Sizing the vector from n would let the
    // store run past its end.
    TokenBytes out(script_item_stored_size(kind, n));
    store_script_item(kind, native, n, out.data());
    return out;
}

TokenBytes token_stored_header(ScriptToken header)
{
    TokenBytes out(kScriptTokenHeaderSize);
    store_script_token(header, out.data());
    return out;
}

// ---- Extended doubles: bytes worked by hand from the sign, the double's
// exponent + 15360, and 1.fraction shifted to the top of 64 bits.

struct TokenExtendedCase {
    const char* name;
    uint64_t bits; // the double
    TokenBytes stored;
};

// The exponent word stands twice, in bytes 0-1 and 2-3, and the mantissa fills the last eight. For
// -2.5 the double's exponent field is 1024, so 1024 + 15360 = 0x4000, and the sign makes it
// 0xC000; 1.25 at the top of 64 bits begins 0xA0. Denormals are not normalised: their exponent
// field of 0 gives 0x3C00 and the top mantissa bit is still set, which is how the smallest one
// comes to end in 0x08, 0x00 (1 shifted up by 11).
const TokenExtendedCase kTokenExtendedCases[] = {
    {"zero", 0, TokenBytes(12, 0)},
    {"one", 0x3FF0000000000000, {0x3F, 0xFF, 0x3F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}},
    {"minus_two_and_a_half", 0xC004000000000000, {0xC0, 0x00, 0xC0, 0x00, 0xA0, 0, 0, 0, 0, 0, 0, 0}},
    {"one_tenth",
     0x3FB999999999999A,
     {0x3F, 0xFB, 0x3F, 0xFB, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xD0, 0x00}},
    {"smallest_denormal", 0x0000000000000001, {0x3C, 0x00, 0x3C, 0x00, 0x80, 0, 0, 0, 0, 0, 0x08, 0x00}},
    {"largest_denormal",
     0x000FFFFFFFFFFFFF,
     {0x3C, 0x00, 0x3C, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xF8, 0x00}},
    {"smallest_normal", 0x0010000000000000, {0x3C, 0x01, 0x3C, 0x01, 0x80, 0, 0, 0, 0, 0, 0, 0}},
    {"largest_double",
     0x7FEFFFFFFFFFFFFF,
     {0x43, 0xFE, 0x43, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xF8, 0x00}},
    {"minus_infinity", 0xFFF0000000000000, {0xC3, 0xFF, 0xC3, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}},
};

class ExtendedDouble : public testing::TestWithParam<TokenExtendedCase> {};

TEST_P(ExtendedDouble, StoresTheWorkedBytesAndReadsBackBitForBit)
{
    const TokenExtendedCase& c = GetParam();
    const double value = std::bit_cast<double>(c.bits);
    EXPECT_EQ(token_stored_item(kItemDouble, &value, sizeof value), c.stored);
    // Comparing bit patterns instead of doubles is stricter, since == would accept a zero of the
    // wrong sign.
    EXPECT_EQ(std::bit_cast<uint64_t>(load_extended_double(c.stored.data())), c.bits);
}

INSTANTIATE_TEST_SUITE_P(Values, ExtendedDouble, testing::ValuesIn(kTokenExtendedCases),
                         token_case_name<TokenExtendedCase>);

TEST(ExtendedDoubleEdges, NegativeZeroIsStoredAsZeroAndReadsPositive)
{
    uint8_t stored[12];
    // The 0xAA fill proves that a zero writes its twelve bytes out, rather than returning early
    // and leaving old buffer contents in the file.
    std::memset(stored, 0xAA, sizeof stored);
    store_extended_double(-0.0, stored);
    EXPECT_EQ(TokenBytes(stored, stored + 12), TokenBytes(12, 0));
    // The sign is lost on purpose of the format's zero, and -0.0 == 0.0 holds, so only signbit can
    // tell the two apart.
    EXPECT_FALSE(std::signbit(load_extended_double(stored)));
}

TEST(ExtendedDoubleEdges, NaNKeepsItsPayload)
{
    const uint64_t nan = 0x7FF8000000000123;
    uint8_t stored[12];
    store_extended_double(std::bit_cast<double>(nan), stored);
    // A NaN never equals itself, so the check has to be made on the bits. The low bits 0x123 must
    // survive the shift up by 11 and back.
    EXPECT_EQ(std::bit_cast<uint64_t>(load_extended_double(stored)), nan);
}

TEST(ExtendedDoubleEdges, ReadingIgnoresWordOneAndTheLowMantissaBits)
{
    // 1.0 with a different copy in word 1 and noise in the 11 dropped bits.
    const uint8_t stored[12] = {0x3F, 0xFF, 0x12, 0x34, 0x80, 0, 0, 0, 0, 0, 0x07, 0xFF};
    // A double has 53 significant bits, so 64 - 53 = 11 low bits have no place in it. Here they
    // are 0x7FF, all ones, and a reader that rounded them instead of dropping them would not
    // return exactly 1.0.
    EXPECT_EQ(load_extended_double(stored), 1.0);
    // Word 0 of 0 reads as zero whatever the mantissa holds.
    const uint8_t zero_word[12] = {0, 0, 0x3F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(std::bit_cast<uint64_t>(load_extended_double(zero_word)), 0u);
}

// ---- Every item kind against hand-computed bytes, and back.

TEST(ScriptItems, WordKindsStoreEachWordBigEndian)
{
    const uint16_t words[2] = {0x1234, 0xABCD};
    EXPECT_EQ(token_stored_item(kItemWords16, words, 4), (TokenBytes{0x12, 0x34, 0xAB, 0xCD}));
    const int32_t longs[2] = {0x00112233, -2};
    const TokenBytes want{0x00, 0x11, 0x22, 0x33, 0xFF, 0xFF, 0xFF, 0xFE};
    // These three kinds share one layout, four bytes with the high byte first, so a single
    // expected vector serves them. The -2 shows that negative values go out as two's complement,
    // FF FF FF FE.
    for (ScriptItemKind kind : {kItemRgb32, kItemInt32, kItemLong32}) {
        EXPECT_EQ(token_stored_item(kind, longs, 8), want) << kind;
        int32_t back[2] = {};
        ASSERT_EQ(load_script_item(kind, want.data(), 8, back), ScriptTokenStatus::Ok);
        EXPECT_EQ(back[0], longs[0]);
        EXPECT_EQ(back[1], longs[1]);
    }
    uint16_t back[2] = {};
    ASSERT_EQ(load_script_item(kItemWords16, TokenBytes{0x12, 0x34, 0xAB, 0xCD}.data(), 4, back),
              ScriptTokenStatus::Ok);
    EXPECT_EQ(back[0], 0x1234);
    EXPECT_EQ(back[1], 0xABCD);
}

TEST(ScriptItems, RawBytesAreCopiedUnchanged)
{
    const uint8_t raw[3] = {0x01, 0x02, 0x03};
    EXPECT_EQ(token_stored_item(kItemBytes, raw, 3), (TokenBytes{0x01, 0x02, 0x03}));
}

TEST(ScriptItems, HeaderIsIdAuxLengthBigEndian)
{
    // The id 263 is 0x0107, so its two bytes differ and a swap would show. The aux value has its
    // top bit set to catch sign extension.
    const ScriptToken header{263, 0x8001, 10};
    const TokenBytes want{0x01, 0x07, 0x80, 0x01, 0x00, 0x00, 0x00, 0x0A};
    EXPECT_EQ(token_stored_item(kItemHeader, &header, sizeof header), want);
    EXPECT_EQ(token_stored_header(header), want);
    ScriptToken back;
    ASSERT_EQ(load_script_item(kItemHeader, want.data(), sizeof back, &back), ScriptTokenStatus::Ok);
    EXPECT_EQ(back, header);
}

TEST(ScriptItems, DoubleBlockIsAZeroWordAnd33ExtendedReals)
{
    ScriptDoubleBlock block;
    // A non-zero word goes in so that the four leading zeros expected below show it is not carried
    // into the stored form.
    block.word = 7;
    block.values[0] = 1.0;
    block.values[32] = -2.5;
    const TokenBytes stored = token_stored_item(kItemDoubleBlock, &block, sizeof block);
    ASSERT_EQ(stored.size(), 400u);
    // The size is 4 + 33 * 12 = 400. The last real, index 32, begins at 4 + 32 * 12 = 388. Only
    // the first five bytes of the two set values are non-zero, so the rest of the expected vector
    // can stay as filled, including the reals the block leaves at their initial zero.
    TokenBytes want(400, 0);
    const uint8_t one[] = {0x3F, 0xFF, 0x3F, 0xFF, 0x80};
    const uint8_t minus_two_and_a_half[] = {0xC0, 0x00, 0xC0, 0x00, 0xA0};
    std::copy(std::begin(one), std::end(one), want.begin() + 4);
    std::copy(std::begin(minus_two_and_a_half), std::end(minus_two_and_a_half), want.begin() + 4 + 32 * 12);
    EXPECT_EQ(stored, want);

    ScriptDoubleBlock back;
    // Starting from 99 makes sure that the 0 found afterwards was written by the load and was not
    // there already.
    back.word = 99;
    TokenBytes with_word = stored;
    with_word[3] = 5; // the word is set to 0 whatever was stored
    ASSERT_EQ(load_script_item(kItemDoubleBlock, with_word.data(), sizeof back, &back),
              ScriptTokenStatus::Ok);
    EXPECT_EQ(back.word, 0);
    EXPECT_EQ(back.values[0], 1.0);
    EXPECT_EQ(back.values[32], -2.5);
    EXPECT_EQ(back.values[1], 0.0);
}

TEST(ScriptItems, CountedStringsArePaddedToAnEvenSize)
{
    const uint8_t four[] = {4, 'a', 'b', 'c', 'd'};
    const uint8_t five[] = {5, 'a', 'b', 'c', 'd', 'e'};
    const uint8_t empty[] = {0};
    // The stored size is the count byte plus the characters, rounded up to even: 1 + 4 = 5 becomes
    // 6, 1 + 5 = 6 stays, and an empty string still takes 2.
    EXPECT_EQ(counted_string_stored_size(4), 6u);
    EXPECT_EQ(counted_string_stored_size(5), 6u);
    EXPECT_EQ(counted_string_stored_size(0), 2u);
    // With a 0xEE fill, the final 0 after "abcd" must come from the store itself. An unwritten pad
    // would leave stray memory in the output.
    TokenBytes out(6, 0xEE);
    store_counted_string(four, out.data());
    EXPECT_EQ(out, (TokenBytes{4, 'a', 'b', 'c', 'd', 0}));
    store_counted_string(five, out.data());
    EXPECT_EQ(out, (TokenBytes{5, 'a', 'b', 'c', 'd', 'e'}));
    TokenBytes two(2, 0xEE);
    store_counted_string(empty, two.data());
    EXPECT_EQ(two, (TokenBytes{0, 0}));
}

TEST(ScriptItems, ExtendedParameterHeaders)
{
    // The parameter number travels in the aux word, and the length covers the 8-byte header plus
    // the value that follows: 8 + 4 = 12 for the 32-bit form with id 5, 8 + 2 = 10 for the 16-bit
    // form with id 6.
    EXPECT_EQ(token_stored_header(script_param32_header(95)), (TokenBytes{0, 5, 0, 95, 0, 0, 0, 12}));
    EXPECT_EQ(token_stored_header(script_param16_header(3)), (TokenBytes{0, 6, 0, 3, 0, 0, 0, 10}));
}

// ---- Header checks

struct TokenHeaderCase {
    const char* name;
    TokenBytes stored;
    ScriptTokenStatus want;
};

// The accepted limits are id 333 (0x014D) and length 0xFFFFFE, the largest even number below 2 to
// the 24th. A length counts the header, so 8 is the smallest that passes and 6 or 0 cannot be
// right.
const TokenHeaderCase kTokenHeaderCases[] = {
    {"bare_token", {0, 35, 0, 0, 0, 0, 0, 8}, ScriptTokenStatus::Ok},
    {"largest_id_and_length", {0x01, 0x4D, 0, 0, 0x00, 0xFF, 0xFF, 0xFE}, ScriptTokenStatus::Ok},
    {"id_334", {0x01, 0x4E, 0, 0, 0, 0, 0, 8}, ScriptTokenStatus::BadType},
    {"id_all_ones", {0xFF, 0xFF, 0, 0, 0, 0, 0, 8}, ScriptTokenStatus::BadType},
    {"odd_length", {0, 35, 0, 0, 0, 0, 0, 9}, ScriptTokenStatus::BadLength},
    {"shorter_than_header", {0, 35, 0, 0, 0, 0, 0, 6}, ScriptTokenStatus::BadLength},
    {"zero_length", {0, 35, 0, 0, 0, 0, 0, 0}, ScriptTokenStatus::BadLength},
    {"length_2_to_the_24", {0, 35, 0, 0, 0x01, 0x00, 0x00, 0x00}, ScriptTokenStatus::BadLength},
    {"negative_length", {0, 35, 0, 0, 0x80, 0x00, 0x00, 0x08}, ScriptTokenStatus::BadLength},
};

class TokenHeaderCheck : public testing::TestWithParam<TokenHeaderCase> {};

TEST_P(TokenHeaderCheck, RefusesDamagedHeadersAndLeavesTheOutputAlone)
{
    const TokenHeaderCase& c = GetParam();
    // The values 1, 2, 3 match no row of the table, so a header that was partly written before
    // being refused would show up as a difference.
    const ScriptToken untouched{1, 2, 3};
    ScriptToken out = untouched;
    EXPECT_EQ(load_script_token(c.stored.data(), &out), c.want);
    if (c.want != ScriptTokenStatus::Ok) {
        EXPECT_EQ(out, untouched);
        return;
    }
    EXPECT_EQ(token_stored_header(out), c.stored); // and back, byte for byte
}

INSTANTIATE_TEST_SUITE_P(Cases, TokenHeaderCheck, testing::ValuesIn(kTokenHeaderCases),
                         token_case_name<TokenHeaderCase>);

TEST(HeaderAlerts, TheTwoPlainAlertsNameTheFailure)
{
    EXPECT_STREQ(script_token_status_text(ScriptTokenStatus::BadType), "session_get_bytes: bad token type");
    EXPECT_STREQ(script_token_status_text(ScriptTokenStatus::BadLength),
                 "session_get_bytes: bad token length");
}

// ---- The compact form

struct TokenCompactCase {
    const char* name;
    TokenBytes stored;
    ScriptTokenStatus want;
    ScriptToken header; // when Ok
    // Bytes taken up by the compact header itself, 4 or 8 with the escape, not the length of the
    // token.
    std::size_t consumed;
};

// A compact header is an id byte, an aux byte and a 16-bit length that counts 4 header bytes, so
// the full length is 4 more: 8 becomes 12. A length of 0xFFFF is an escape, with the real length
// in the next 32 bits; 0x10000 becomes 0x10004, again with 4 added although 8 bytes were read.
// Other lengths with the top bit set are refused. The limits apply after expansion, so 0x00FFFFFC
// is too long because it reaches 0x1000000.
const TokenCompactCase kTokenCompactCases[] = {
    {"plain", {7, 1, 0x00, 0x08}, ScriptTokenStatus::Ok, {7, 1, 12}, 4},
    {"bare_token", {35, 0, 0x00, 0x04}, ScriptTokenStatus::Ok, {35, 0, 8}, 4},
    {"escape", {10, 0, 0xFF, 0xFF, 0x00, 0x01, 0x00, 0x00}, ScriptTokenStatus::Ok, {10, 0, 0x10004}, 8},
    {"largest_signed_length", {10, 0, 0x7F, 0xFE}, ScriptTokenStatus::Ok, {10, 0, 0x8002}, 4},
    {"negative_length", {10, 0, 0x80, 0x00}, ScriptTokenStatus::BadLength, {}, 0},
    {"shorter_than_header", {10, 0, 0x00, 0x02}, ScriptTokenStatus::BadLength, {}, 0},
    {"odd_length", {10, 0, 0x00, 0x05}, ScriptTokenStatus::BadLength, {}, 0},
    {"escape_to_2_to_the_24",
     {10, 0, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFC},
     ScriptTokenStatus::BadLength,
     {},
     0},
    {"escape_all_ones", {10, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, ScriptTokenStatus::BadLength, {}, 0},
    {"three_bytes", {10, 0, 0x00}, ScriptTokenStatus::Truncated, {}, 0},
    {"escape_cut_short", {10, 0, 0xFF, 0xFF, 0x00, 0x01}, ScriptTokenStatus::Truncated, {}, 0},
};

class TokenCompactHeader : public testing::TestWithParam<TokenCompactCase> {};

TEST_P(TokenCompactHeader, ExpandsIntoTheFullForm)
{
    const TokenCompactCase& c = GetParam();
    ScriptToken out{1, 2, 3};
    // A sentinel outside the possible results 4 and 8, so that a failed load can be seen to leave
    // the count unwritten too.
    std::size_t consumed = 99;
    ASSERT_EQ(load_compact_script_token(c.stored.data(), c.stored.size(), &out, &consumed), c.want);
    if (c.want != ScriptTokenStatus::Ok) {
        EXPECT_EQ(out, (ScriptToken{1, 2, 3}));
        EXPECT_EQ(consumed, 99u);
        return;
    }
    EXPECT_EQ(out, c.header);
    EXPECT_EQ(consumed, c.consumed);
}

INSTANTIATE_TEST_SUITE_P(Cases, TokenCompactHeader, testing::ValuesIn(kTokenCompactCases),
                         token_case_name<TokenCompactCase>);

struct TokenStreamCase {
    const char* name;
    TokenBytes first;
    bool compact;
};

// A full header that would pass the range checks does not settle the question: the compact stroke
// start, read as full, has id 256 and an even length of 0x20004, yet must be taken as compact. An
// empty stream counts as full, and one of only 4 bytes can still be compact.
const TokenStreamCase kTokenStreamCases[] = {
    {"empty", {}, false},
    {"recorded_script_begins_with_263", {0x01, 0x07, 0, 0, 0, 0, 0, 0x0C, 0, 0}, false},
    {"import_beginning_with_crop_265", {0x01, 0x09, 0, 0, 0, 0, 0, 0x18}, false},
    {"brush_look_begins_with_132", {0x00, 0x84, 0, 0, 0, 0, 0, 0x08}, false},
    {"compact_stroke_start", {0x01, 0x00, 0x00, 0x10, 0x00, 0x02, 0x00, 0x04}, true},
    // Id 1 with aux 7 reads as 263, but L puts the full length at 0x40000.
    {"compact_id_1_aux_7", {0x01, 0x07, 0x00, 0x04, 0x00, 0x23, 0x00, 0x04}, true},
    {"compact_escape", {0x01, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x04}, true},
    {"compact_high_id", {0x14, 0x00, 0x00, 0x08, 0, 0, 0, 0}, true},
    {"compact_shorter_than_a_full_header", {0x23, 0x00, 0x00, 0x04}, true},
};

class TokenStreamForm : public testing::TestWithParam<TokenStreamCase> {};

TEST_P(TokenStreamForm, TellsCompactFromFull)
{
    const TokenStreamCase& c = GetParam();
    EXPECT_EQ(script_stream_is_compact(c.first), c.compact);
}

INSTANTIATE_TEST_SUITE_P(Cases, TokenStreamForm, testing::ValuesIn(kTokenStreamCases),
                         token_case_name<TokenStreamCase>);

// ---- Whole tokens: a payload of every item kind, read back and stored again.

struct TokenEveryKind {
    uint8_t raw[2] = {0xAB, 0xCD};
    uint16_t word = 0xBEEF;
    uint32_t rgb = 0x00FF8040;
    int32_t integer = -123456;
    uint32_t other = 0xDEADBEEF;
    double value = -2.5;
    ScriptToken nested{154, 0, 8};
    ScriptDoubleBlock block;
    uint8_t name[6] = {5, 'b', 'r', 'u', 's', 'h'};
};

// Used twice in the round trip, first to make the token and then to store what was read back, so
// both sides are compared in stored form.
TokenBytes token_of_every_kind(TokenEveryKind& k)
{
    TokenBytes payload;
    auto add = [&](ScriptItemKind kind, const void* native, std::size_t n) {
        const TokenBytes item = token_stored_item(kind, native, n);
        payload.insert(payload.end(), item.begin(), item.end());
    };
    add(kItemBytes, k.raw, 2);
    add(kItemWords16, &k.word, 2);
    add(kItemRgb32, &k.rgb, 4);
    add(kItemInt32, &k.integer, 4);
    add(kItemLong32, &k.other, 4);
    add(kItemDouble, &k.value, 8);
    add(kItemHeader, &k.nested, sizeof k.nested);
    add(kItemDoubleBlock, &k.block, sizeof k.block);
    TokenBytes name(counted_string_stored_size(k.name[0]));
    store_counted_string(k.name, name.data());
    payload.insert(payload.end(), name.begin(), name.end());
    // The length can only be known once the payload is complete, which is why the header is built
    // last and the payload appended to it.
    TokenBytes token = token_stored_header({47, 3, int32_t(8 + payload.size())});
    token.insert(token.end(), payload.begin(), payload.end());
    return token;
}

TEST(ScriptTokenRoundTrip, EveryItemKindReadsBackAndStoresTheSameBytes)
{
    TokenEveryKind sent;
    // Quarter steps from -3.0 to 5.0 are exact in binary, and they give the block negative, zero
    // and positive values.
    for (int i = 0; i < kDoubleBlockCount; ++i)
        sent.block.values[i] = i * 0.25 - 3.0;
    const TokenBytes token = token_of_every_kind(sent);
    // 2 + 2 + 4 + 4 + 4 + 12 + 8 + 400 + 6 payload bytes after the header.
    ASSERT_EQ(token.size(), 8u + 442u);

    ScriptToken header;
    // A span owns nothing, so the token's bytes must stay alive while the payload is being read.
    std::span<const uint8_t> payload;
    ASSERT_EQ(split_script_token(token, &header, &payload), ScriptTokenStatus::Ok);
    EXPECT_EQ(header, (ScriptToken{47, 3, 450}));

    TokenEveryKind got;
    // The new struct starts with the same defaults as the one sent, so a scalar that the reader
    // skipped would look right unless it is cleared here. The block needs no clearing, because the
    // sent one was given new values.
    got.raw[0] = got.raw[1] = 0;
    got.word = 0;
    got.rgb = got.other = 0;
    got.integer = 0;
    got.value = 0;
    got.nested = {};
    got.name[0] = 0;
    ScriptPayloadReader in(payload);
    in.item(kItemBytes, got.raw, 2);
    in.item(kItemWords16, &got.word, 2);
    in.item(kItemRgb32, &got.rgb, 4);
    in.item(kItemInt32, &got.integer, 4);
    in.item(kItemLong32, &got.other, 4);
    in.item(kItemDouble, &got.value, 8);
    in.item(kItemHeader, &got.nested, sizeof got.nested);
    in.item(kItemDoubleBlock, &got.block, sizeof got.block);
    // The capacity includes the count byte, so five characters fill this 6-byte field exactly.
    in.counted_string(got.name, sizeof got.name);
    ASSERT_TRUE(in.ok());
    EXPECT_EQ(in.remaining(), 0u);
    // Storing the values again compares every field at once, and also shows that reading and
    // writing undo each other.
    EXPECT_EQ(token_of_every_kind(got), token);
}

// ---- Damaged payloads

TEST(ScriptPayloadReaderDamage, AReadPastTheEndIsRefusedAndLatches)
{
    const TokenBytes payload{0x00, 0x01, 0x00};
    ScriptPayloadReader in(payload);
    int32_t value = 77;
    // Four bytes are asked for and three are there. The refusal must come before any byte reaches
    // the output, so the value stays 77.
    EXPECT_FALSE(in.item(kItemInt32, &value, 4));
    EXPECT_EQ(value, 77);
    EXPECT_EQ(in.status(), ScriptTokenStatus::PastEnd);
    uint16_t word = 5;
    EXPECT_FALSE(in.item(kItemWords16, &word, 2)); // would fit, but the reader has failed
    EXPECT_EQ(word, 5);
}

TEST(ScriptPayloadReaderDamage, ADoubleNeedsItsTwelveStoredBytes)
{
    // Eight bytes would satisfy the native size of a double, so this fails only if the bound is
    // taken from the stored size.
    const TokenBytes payload(8, 0);
    ScriptPayloadReader in(payload);
    double value = 1.0;
    EXPECT_FALSE(in.item(kItemDouble, &value, 8));
    EXPECT_EQ(in.status(), ScriptTokenStatus::PastEnd);
}

struct TokenNameCase {
    const char* name;
    TokenBytes payload;
    std::size_t capacity;
    ScriptTokenStatus want;
};

// The field needs room for the count byte as well: 4 + 1 = 5 just fits, while 5 + 1 = 6 is refused
// even though the payload is complete. The pad counts as part of the string, so four characters
// without the sixth byte are past the end.
const TokenNameCase kTokenNameCases[] = {
    {"fits_exactly", {4, 'a', 'b', 'c', 'd', 0}, 5, ScriptTokenStatus::Ok},
    {"longer_than_field", {5, 'a', 'b', 'c', 'd', 'e'}, 5, ScriptTokenStatus::NameTooLong},
    {"characters_past_payload", {5, 'a', 'b'}, 64, ScriptTokenStatus::PastEnd},
    {"pad_past_payload", {4, 'a', 'b', 'c', 'd'}, 64, ScriptTokenStatus::PastEnd},
    {"no_length_byte", {}, 64, ScriptTokenStatus::PastEnd},
};

class CountedStringRead : public testing::TestWithParam<TokenNameCase> {};

TEST_P(CountedStringRead, ChecksTheFieldAndThePayload)
{
    const TokenNameCase& c = GetParam();
    ScriptPayloadReader in(c.payload);
    uint8_t field[64];
    std::memset(field, 0xEE, sizeof field);
    EXPECT_EQ(in.counted_string(field, c.capacity), c.want == ScriptTokenStatus::Ok);
    EXPECT_EQ(in.status(), c.want);
    if (c.want == ScriptTokenStatus::Ok) {
        // Five is the count byte plus four characters, which suits the one row that expects Ok. A
        // new Ok row with another length would need this changed.
        EXPECT_EQ(TokenBytes(field, field + 5), TokenBytes(c.payload.begin(), c.payload.begin() + 5));
        EXPECT_EQ(in.remaining(), 0u); // the pad byte is consumed
    } else {
        // Not even the count byte may be written before the checks have passed, or the field would
        // claim characters it does not hold.
        EXPECT_EQ(field[0], 0xEE);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CountedStringRead, testing::ValuesIn(kTokenNameCases),
                         token_case_name<TokenNameCase>);

TEST(ScriptPayloadReaderDamage, ACountPastThePayloadIsRefusedBeforeAnythingIsSized)
{
    const TokenBytes payload(40, 0);
    ScriptPayloadReader in(payload);
    // 10 * 4 uses the 40 bytes exactly and is allowed; 11 * 4 = 44 is not.
    EXPECT_TRUE(in.fits(10, 4));
    EXPECT_FALSE(in.fits(11, 4));
    EXPECT_EQ(in.status(), ScriptTokenStatus::PastEnd);

    // A fresh reader is needed, since the first has latched its failure and would refuse this
    // count for that reason alone.
    ScriptPayloadReader huge(payload);
    EXPECT_FALSE(huge.fits(std::numeric_limits<std::size_t>::max(), 12)); // no overflow
}

TEST(ScriptPayloadReaderDamage, ANestedHeaderIsCheckedLikeAnyOther)
{
    // The id is 0x014E = 334, one above the highest accepted, while the length is valid, so only
    // the id check can refuse it.
    const TokenBytes payload{0x01, 0x4E, 0, 0, 0, 0, 0, 8};
    ScriptPayloadReader in(payload);
    ScriptToken nested{1, 1, 8};
    EXPECT_FALSE(in.item(kItemHeader, &nested, sizeof nested));
    EXPECT_EQ(in.status(), ScriptTokenStatus::BadType);
    EXPECT_EQ(nested, (ScriptToken{1, 1, 8}));
}

TEST(SplitScriptToken, RefusesTokensCutShort)
{
    const TokenBytes whole{0, 35, 0, 0, 0, 0, 0, 12, 1, 2, 3, 4};
    ScriptToken header{};
    std::span<const uint8_t> payload;
    // Seven bytes cannot hold a header. Eleven hold a sound one, but it announces 12, so the token
    // is still cut short and the header must not be handed out.
    EXPECT_EQ(split_script_token(std::span(whole).first(7), &header, &payload), ScriptTokenStatus::Truncated);
    EXPECT_EQ(split_script_token(std::span(whole).first(11), &header, &payload),
              ScriptTokenStatus::Truncated);
    EXPECT_EQ(header, ScriptToken{});
    ASSERT_EQ(split_script_token(whole, &header, &payload), ScriptTokenStatus::Ok);
    EXPECT_EQ(TokenBytes(payload.begin(), payload.end()), (TokenBytes{1, 2, 3, 4}));
}

} // namespace
