/*
 * Checks the MD5 functions against known digests and against their own results for the same bytes
 * split differently. The helper md5_in_pieces makes the calls in the order they need, init,
 * updates, final, and returns the digest as hex text for comparison. Two further tests look at the
 * context after the final step and at the byte order used between words and bytes.
 */
#include "toolkit/md5_digest.h"

#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

std::string hex_of(const uint8_t (&digest)[16])
{
    std::string text;
    // Room for two hex digits and the NUL; sixteen bytes give the 32 lowercase digits that the
    // expected strings use.
    char pair[3];
    for (uint8_t b : digest) {
        std::snprintf(pair, sizeof pair, "%02x", b);
        text += pair;
    }
    return text;
}

std::string md5_in_pieces(const std::string& message, size_t piece)
{
    MD5Context context;
    md5_init(&context);
    // An empty message skips the loop, so its digest comes from init and final alone. A piece of 0
    // would never advance.
    for (size_t at = 0; at < message.size(); at += piece) {
        // The last piece may be shorter: 80 bytes in pieces of 63 go in as 63 and 17.
        const size_t n = std::min(piece, message.size() - at);
        md5_update(&context, reinterpret_cast<const uint8_t*>(message.data() + at), uint32_t(n));
    }
    uint8_t digest[16];
    md5_final(digest, &context);
    return hex_of(digest);
}

struct Md5Case {
    const char* name;
    const char* message;
    const char* digest;
};

// The test suite of RFC 1321, appendix A.5.
const Md5Case kRfcSuite[] = {
    {"empty", "", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message_digest", "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"alphabet", "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"alphanumerics", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"eighty_digits", "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

class Md5RfcSuite : public testing::TestWithParam<Md5Case> {};

// Whole, byte by byte, and in pieces that straddle the 64-byte blocks.
TEST_P(Md5RfcSuite, DigestInAnyPieces)
{
    const Md5Case& c = GetParam();
    // 1000 is longer than every message in the suite, so it feeds each in one call.
    for (size_t piece : {size_t(1000), size_t(1), size_t(7), size_t(63), size_t(64), size_t(65)})
        EXPECT_EQ(md5_in_pieces(c.message, piece), c.digest) << "pieces of " << piece;
}

// The name becomes part of the test's name, where GoogleTest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Vectors, Md5RfcSuite, testing::ValuesIn(kRfcSuite),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

// Lengths around the padding boundary (55 fits one block, 56 needs a second)
// and several blocks, checked against the digest of the same bytes fed whole.
TEST(Md5Digest, PaddingBoundariesAndLongInputAgreeAcrossPieces)
{
    // 119 and 120 are 64 + 55 and 64 + 56, the same padding boundary one block later.
    for (size_t length : {size_t(55), size_t(56), size_t(57), size_t(63), size_t(64), size_t(119),
                          size_t(120), size_t(1000)}) {
        std::string message;
        for (size_t i = 0; i < length; ++i)
            message += char('a' + i % 26);
        const std::string whole = md5_in_pieces(message, length);
        for (size_t piece : {size_t(1), size_t(13), size_t(64)})
            EXPECT_EQ(md5_in_pieces(message, piece), whole) << length << " in " << piece;
    }
    // A million 'a's (the long test of the FIPS 180 family, widely used for MD5 too).
    EXPECT_EQ(md5_in_pieces(std::string(1000000, 'a'), 4096), "7707d6ae4e027c70eea2a935c2296f21");
}

TEST(Md5Digest, FinalClearsTheContext)
{
    MD5Context context;
    md5_init(&context);
    md5_update(&context, reinterpret_cast<const uint8_t*>("abc"), 3);
    uint8_t digest[16];
    md5_final(digest, &context);
    // Going through the raw bytes covers every field, including any message bytes held in the
    // context.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&context);
    for (size_t i = 0; i < sizeof context; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
}

TEST(Md5Digest, WordsAreLittleEndian)
{
    const uint32_t words[2] = {0x67452301, 0x10325476};
    uint8_t bytes[8];
    // The length counts bytes, not words: 8 for two words. The lowest byte goes first, so
    // 0x67452301 begins with 0x01.
    md5_encode(bytes, words, 8);
    const uint8_t want[8] = {0x01, 0x23, 0x45, 0x67, 0x76, 0x54, 0x32, 0x10};
    EXPECT_EQ(0, std::memcmp(bytes, want, 8));
    uint32_t back[2] = {};
    md5_decode(back, bytes, 8);
    EXPECT_EQ(back[0], words[0]);
    EXPECT_EQ(back[1], words[1]);
}

} // namespace
