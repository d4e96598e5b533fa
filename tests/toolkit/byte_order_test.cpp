#include "toolkit/byte_order.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

namespace {

using Bytes8 = std::array<uint8_t, 8>;
constexpr Bytes8 kCounting = {1, 2, 3, 4, 5, 6, 7, 8};

struct SwapCase {
    const char* name;
    void (*swap)(void*);
    Bytes8 want;
};

const SwapCase kSwapCases[] = {
    {"be16", swap_be16_in_place, {2, 1, 3, 4, 5, 6, 7, 8}},
    {"be16_b", swap_be16_in_place_b, {2, 1, 3, 4, 5, 6, 7, 8}},
    {"bytes16", swap_bytes16, {2, 1, 3, 4, 5, 6, 7, 8}},
    {"be32", swap_be32_in_place, {4, 3, 2, 1, 5, 6, 7, 8}},
    {"be32_b", swap_be32_in_place_b, {4, 3, 2, 1, 5, 6, 7, 8}},
    {"bytes32", swap_bytes32, {4, 3, 2, 1, 5, 6, 7, 8}},
    {"be64", swap_be64_in_place, {8, 7, 6, 5, 4, 3, 2, 1}},
};

void PrintTo(const SwapCase& c, std::ostream* os)
{
    *os << c.name;
}

class SwapInPlace : public testing::TestWithParam<SwapCase> {};

TEST_P(SwapInPlace, ReversesOnlyItsField)
{
    Bytes8 field = kCounting;
    GetParam().swap(field.data());
    EXPECT_EQ(field, GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(ByteOrder, SwapInPlace, testing::ValuesIn(kSwapCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(ByteOrder, Swap32OfDocumentedBytes)
{
    uint8_t field[4] = {0x12, 0x34, 0x56, 0x78};
    swap_be32_in_place(field);
    EXPECT_EQ(field[0], 0x78);
    EXPECT_EQ(field[1], 0x56);
    EXPECT_EQ(field[2], 0x34);
    EXPECT_EQ(field[3], 0x12);
    uint32_t native;
    std::memcpy(&native, field, 4);
    EXPECT_EQ(native, 0x12345678u); // a stored big-endian field read natively
}

TEST(ByteOrder, SwapBytesNReversesExactlyN)
{
    const std::pair<int, Bytes8> cases[] = {
        {-1, kCounting},
        {0, kCounting},
        {1, kCounting},
        {2, {2, 1, 3, 4, 5, 6, 7, 8}},
        {3, {3, 2, 1, 4, 5, 6, 7, 8}},
        {4, {4, 3, 2, 1, 5, 6, 7, 8}},
        {5, {5, 4, 3, 2, 1, 6, 7, 8}},
        {8, {8, 7, 6, 5, 4, 3, 2, 1}},
    };
    for (const auto& [n, want] : cases) {
        Bytes8 field = kCounting;
        swap_bytes_n(n, field.data());
        EXPECT_EQ(field, want) << "n = " << n;
    }
}

TEST(ByteOrder, SwapRealsReturnTheNativeValue)
{
    uint8_t f[4] = {0x3F, 0xC0, 0x00, 0x00}; // 1.5f stored big-endian
    EXPECT_EQ(swap_be_float_in_place(f), 1.5f);
    float inPlace;
    std::memcpy(&inPlace, f, 4);
    EXPECT_EQ(inPlace, 1.5f);

    uint8_t d[8] = {0xC0, 0x04, 0, 0, 0, 0, 0, 0}; // -2.5 stored big-endian
    EXPECT_EQ(swap_be_double_in_place(d), -2.5);
    double dInPlace;
    std::memcpy(&dInPlace, d, 8);
    EXPECT_EQ(dInPlace, -2.5);
}

TEST(ByteOrder, ReadBe24ReplacesAllFourBytes)
{
    for (uint8_t fourth : {uint8_t(0x00), uint8_t(0xFF)}) {
        uint8_t field[4] = {0x01, 0x02, 0x03, fourth};
        read_be24_in_place(field);
        uint32_t value;
        std::memcpy(&value, field, 4);
        EXPECT_EQ(value, 66051u);
    }
}

TEST(ByteOrder, FindNextSetBit)
{
    // Bits are numbered from the most significant bit of the first byte:
    // 0x80 is bit 0, 0x20 in the second byte is bit 10.
    const uint8_t bits[3] = {0x80, 0x20, 0x01};
    struct Case {
        int16_t count, start, want;
    };
    const Case cases[] = {
        {24, 0, 0},   // bit 0 itself
        {24, 1, 10},  // skips to the next set bit
        {24, 10, 10}, // start on a set bit
        {24, 11, 23}, // last bit of the string
        {23, 11, 23}, // none before count: count
        {10, 1, 10},  // bit 10 lies outside the range
        {5, 7, 7},    // start beyond count: start
        {5, 5, 5},    // start at count
    };
    for (const Case& c : cases)
        EXPECT_EQ(find_next_set_bit(bits, c.count, c.start), c.want)
            << "count " << c.count << " start " << c.start;
}

TEST(ByteOrder, FindNextSetBitFromBeforeTheString)
{
    // The byte before the string has every bit set: a search that started
    // before the string would stop there.
    const uint8_t memory[4] = {0xFF, 0x00, 0x10, 0x00};
    const uint8_t* bits = memory + 1;
    struct Case {
        int16_t count, start, want;
    };
    const Case cases[] = {
        {24, -1, 11},     // searched from bit 0
        {24, -32768, 11}, // the most negative start
        {8, -3, 8},       // no set bit in range: count
        {0, -5, 0},       // empty string: the search starts and ends at 0
        {-4, -9, 0},      // a negative count is an empty range
    };
    for (const Case& c : cases)
        EXPECT_EQ(find_next_set_bit(bits, c.count, c.start), c.want)
            << "count " << c.count << " start " << c.start;
}

TEST(ByteOrder, RotateLeft16)
{
    struct Case {
        uint16_t value;
        int n;
        uint16_t want;
    };
    const Case cases[] = {
        {0x1234, 0, 0x1234},  {0x1234, 4, 0x2341},  {0x8001, 1, 0x0003},
        {0x1234, 16, 0x1234}, {0x1234, 20, 0x2341}, {0x1234, -4, 0x4123},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rotate_left16(c.value, c.n), c.want) << std::hex << c.value << " by " << std::dec << c.n;
}

} // namespace
