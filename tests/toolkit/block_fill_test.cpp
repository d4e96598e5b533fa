/*
 * Tests the memory fill, copy and move routines on their scalar and SSE2 paths, which a global
 * switch selects. For a range of lengths and alignments, a test builds the expected buffer from a
 * simple definition or a standard copy, runs the routine on a second buffer and compares the two
 * whole arrays. Bytes around the target hold a guard or a known pattern, so a write outside the
 * range fails as well as a wrong byte inside it.
 */
#include "toolkit/block_fill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

// All four bytes differ, so a wrong byte order or a shifted start is visible.
constexpr uint32_t kValue = 0xA1B2C3D4;
constexpr uint16_t kShort = 0xE5F6;
constexpr uint8_t kByte = 0x7B;
constexpr uint8_t kGuard = 0xC5;
// The longest fill is 1000 longs, or 4000 bytes, at an offset of up to 15, which leaves guard
// bytes behind it.
constexpr size_t kArena = 4096 + 64;

// Runs a test body once with each path of the routines and restores the switch.
template <class Body> void on_both_paths(Body body)
{
    // A failed ASSERT in a body returns only from that body, so the loop goes on and the switch is
    // still restored for later tests.
    const uint8_t saved = g_toolkitUseMmx;
    for (uint8_t path : {uint8_t(0), uint8_t(1)}) {
        g_toolkitUseMmx = path;
        body(path ? "sse2" : "scalar");
    }
    g_toolkitUseMmx = saved;
}

// A fill routine and the bytes it must write, from its definition.
struct FillCase {
    const char* name;
    // Gives the routines one shape, destination then count, with the fill value built in, although
    // their own argument orders differ.
    void (*run)(void* dst, int32_t n);
    size_t (*span)(int32_t n);            // bytes written for a count n >= 0
    uint8_t (*byte)(size_t i, int32_t n); // byte i of them
    // False for the routines with a 16-bit unsigned count, where -1 would turn into 65535.
    bool signedCount;
};

// Found by the test framework, which would otherwise print the raw bytes of the struct.
void PrintTo(const FillCase& c, std::ostream* os)
{
    *os << c.name;
}

uint8_t long_byte(size_t i, int32_t)
{
    // Low byte first: 0xA1B2C3D4 is laid down as D4 C3 B2 A1 and then repeats.
    return uint8_t(kValue >> (8 * (i % 4)));
}

uint8_t short_byte(size_t i, int32_t)
{
    return uint8_t(kShort >> (8 * (i % 2)));
}

// block_fill counts bytes. It writes whole longs as far as they go and fills the remaining one to
// three bytes with the value's low byte, not with the start of another long.
const FillCase kFills[] = {
    {"block_fill", [](void* d, int32_t n) { block_fill(kValue, d, n); }, [](int32_t n) { return size_t(n); },
     [](size_t i, int32_t n) { return i < size_t(n / 4 * 4) ? long_byte(i, n) : uint8_t(kValue); }, true},
    {"block_fill_longs", [](void* d, int32_t n) { block_fill_longs(kValue, d, n); },
     [](int32_t n) { return size_t(n) * 4; }, long_byte, true},
    {"fill_longs", [](void* d, int32_t n) { fill_longs(d, n, kValue); },
     [](int32_t n) { return size_t(n) * 4; }, long_byte, true},
    {"fill_longs_u16", [](void* d, int32_t n) { fill_longs_u16(d, uint16_t(n), kValue); },
     [](int32_t n) { return size_t(n) * 4; }, long_byte, false},
    {"block_fill_shorts", [](void* d, int32_t n) { block_fill_shorts(kShort, d, n); },
     [](int32_t n) { return size_t(n) * 2; }, short_byte, true},
    {"fill_shorts", [](void* d, int32_t n) { fill_shorts(d, n, kShort); },
     [](int32_t n) { return size_t(n) * 2; }, short_byte, true},
    {"fill_shorts_u16", [](void* d, int32_t n) { fill_shorts_u16(d, uint16_t(n), kShort); },
     [](int32_t n) { return size_t(n) * 2; }, short_byte, false},
    {"block_fill_bytes", [](void* d, int32_t n) { block_fill_bytes(kByte, d, n); },
     [](int32_t n) { return size_t(n); }, [](size_t, int32_t) { return kByte; }, true},
};

std::vector<int32_t> fill_counts()
{
    std::vector<int32_t> counts;
    for (int32_t n = 0; n <= 40; ++n)
        counts.push_back(n);
    // Lengths on and next to powers of two, where a block loop hands over to its tail, and one
    // longer run.
    for (int32_t n : {63, 64, 65, 100, 255, 256, 257, 1000})
        counts.push_back(n);
    return counts;
}

class BlockFill : public testing::TestWithParam<FillCase> {};

TEST_P(BlockFill, BothPathsWriteExactlyTheDefinedBytes)
{
    const FillCase& c = GetParam();
    on_both_paths([&](const char* path) {
        for (int32_t n : fill_counts()) {
            // Sixteen offsets from a 16-byte aligned array cover each possible alignment for an
            // SSE2 register.
            for (size_t offset = 0; offset < 16; ++offset) {
                alignas(16) std::array<uint8_t, kArena> got, want;
                got.fill(kGuard);
                want.fill(kGuard);
                for (size_t i = 0; i < c.span(n); ++i)
                    want[offset + i] = c.byte(i, n);
                c.run(got.data() + offset, n);
                ASSERT_EQ(got, want) << c.name << ' ' << path << " n=" << n << " offset=" << offset;
            }
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Routines, BlockFill, testing::ValuesIn(kFills),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST(BlockFillCounts, NegativeCountWritesNothing)
{
    on_both_paths([](const char* path) {
        for (const FillCase& c : kFills) {
            // A negative count would become a large positive one here and run far past the 64
            // bytes.
            if (!c.signedCount)
                continue;
            std::array<uint8_t, 64> buffer;
            buffer.fill(kGuard);
            const auto before = buffer;
            // The target starts 8 bytes in, so bytes written before it would show as well.
            for (int32_t n : {-1, -4, -1000})
                c.run(buffer.data() + 8, n);
            EXPECT_EQ(buffer, before) << c.name << ' ' << path;
        }
    });
}

TEST(BlockFillWorked, ZeroSevenBytesAtAnOddAddress)
{
    on_both_paths([](const char* path) {
        alignas(16) std::array<uint8_t, 16> buffer;
        buffer.fill(0xAA);
        block_fill(0, buffer.data() + 1, 7);
        const std::array<uint8_t, 16> want = {0xAA, 0,    0,    0,    0,    0,    0,    0,
                                              0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
        EXPECT_EQ(buffer, want) << path;
    });
}

TEST(BlockFillWorked, StreamThenLowByteTail)
{
    on_both_paths([](const char* path) {
        alignas(16) std::array<uint8_t, 10> buffer{};
        // One whole long, 44 33 22 11, then three tail bytes of 44.
        block_fill(0x11223344, buffer.data() + 1, 7);
        const std::array<uint8_t, 10> want = {0, 0x44, 0x33, 0x22, 0x11, 0x44, 0x44, 0x44, 0, 0};
        EXPECT_EQ(buffer, want) << path;
    });
}

TEST(BlockFillWorked, ShortsFromAnOddAddressStayInStep)
{
    on_both_paths([](const char* path) {
        alignas(16) std::array<uint8_t, 8> buffer{};
        // The low byte comes first at an odd address too; the pattern follows the start of the
        // fill, not the alignment of memory.
        block_fill_shorts(0xA1B2, buffer.data() + 1, 3);
        const std::array<uint8_t, 8> want = {0, 0xB2, 0xA1, 0xB2, 0xA1, 0xB2, 0xA1, 0};
        EXPECT_EQ(buffer, want) << path;
    });
}

TEST(BlockFillWorked, UnsignedCountsReachTheirTop)
{
    on_both_paths([](const char* path) {
        // Room for the largest count, 131070 bytes, and one guard short after it. A count cut
        // short or taken as negative would leave the last byte unset.
        std::vector<uint8_t> buffer(2 * 65535 + 2, kGuard);
        fill_shorts_u16(buffer.data(), 65535, 0x0102);
        EXPECT_EQ(buffer[0], 0x02) << path;
        EXPECT_EQ(buffer[2 * 65535 - 1], 0x01) << path;
        EXPECT_EQ(buffer[2 * 65535], kGuard) << path;
    });
}

// Source bytes that differ from their neighbours and from the guard.
void fill_source(uint8_t* p, size_t n)
{
    // As 37 is odd, the values repeat only every 256 bytes, so data copied from a nearby wrong
    // position differs.
    for (size_t i = 0; i < n; ++i)
        p[i] = uint8_t(i * 37 + 11);
}

std::vector<int32_t> copy_counts()
{
    std::vector<int32_t> counts;
    for (int32_t n = 0; n <= 70; ++n)
        counts.push_back(n);
    // 1003 leaves three bytes after the last whole long, 1000 leaves none.
    for (int32_t n : {127, 128, 129, 1000, 1003})
        counts.push_back(n);
    return counts;
}

TEST(BlockCopy, BothPathsCopyEveryByteAtAnyAlignment)
{
    on_both_paths([](const char* path) {
        alignas(16) std::array<uint8_t, kArena> source;
        fill_source(source.data(), source.size());
        for (int32_t n : copy_counts()) {
            for (size_t dOffset = 0; dOffset < 16; ++dOffset) {
                for (size_t sOffset : {0, 1, 3, 4, 8, 13}) {
                    alignas(16) std::array<uint8_t, kArena> got, want;
                    got.fill(kGuard);
                    want.fill(kGuard);
                    std::memcpy(want.data() + dOffset, source.data() + sOffset, size_t(n));
                    block_copy(got.data() + dOffset, source.data() + sOffset, n);
                    ASSERT_EQ(got, want) << path << " n=" << n << ' ' << dOffset << '/' << sOffset;
                    // The long version counts in units of four bytes, so it can be held against
                    // the same expected buffer only when n divides evenly.
                    if (n % 4 != 0)
                        continue;
                    // Cleared again, or the bytes from block_copy would hide anything the second
                    // routine fails to write.
                    got.fill(kGuard);
                    block_copy_longs(got.data() + dOffset, source.data() + sOffset, n / 4);
                    ASSERT_EQ(got, want) << path << " longs n=" << n / 4 << ' ' << dOffset << '/' << sOffset;
                }
            }
        }
    });
}

TEST(BlockMove, OverlapsInBothDirectionsMatchACopyThroughABuffer)
{
    on_both_paths([](const char* path) {
        for (int distance : {1, 2, 3, 4, 5, 31, 32, 33, 64}) {
            for (int sign : {1, -1}) {
                const int d = distance * sign;
                for (int32_t n : copy_counts()) {
                    // The base is at least 64, so the largest move downwards, by 64 bytes, still
                    // starts inside the array.
                    for (size_t base : {size_t(64), size_t(65), size_t(67)}) {
                        alignas(16) std::array<uint8_t, kArena + 128> got;
                        fill_source(got.data(), got.size());
                        auto want = got;
                        // Copies the source aside first, so the expected result cannot be spoilt
                        // by the overlap.
                        const std::vector<uint8_t> through(got.begin() + base, got.begin() + base + n);
                        std::copy(through.begin(), through.end(), want.begin() + ptrdiff_t(base) + d);
                        block_move(got.data() + base + d, got.data() + base, n);
                        ASSERT_EQ(got, want) << path << " d=" << d << " n=" << n << " base=" << base;
                    }
                }
            }
        }
    });
}

TEST(BlockMove, DestinationBelowSourceIsSafeForBlockCopyToo)
{
    on_both_paths([](const char* path) {
        // Here the destination always starts below the source, so a copy that runs upwards reads
        // each byte before overwriting it; memmove gives the expected result.
        for (int distance : {1, 3, 4, 31, 32, 33}) {
            for (int32_t n : copy_counts()) {
                alignas(16) std::array<uint8_t, kArena + 128> got;
                fill_source(got.data(), got.size());
                auto want = got;
                std::memmove(want.data() + 64 - distance, want.data() + 64, size_t(n));
                block_copy(got.data() + 64 - distance, got.data() + 64, n);
                ASSERT_EQ(got, want) << path << " d=-" << distance << " n=" << n;
            }
        }
    });
}

TEST(BlockMove, SameAddressAndNonPositiveCountsChangeNothing)
{
    std::array<uint8_t, 32> buffer;
    fill_source(buffer.data(), buffer.size());
    const auto before = buffer;
    block_move(buffer.data(), buffer.data(), 32);
    // The destination is shifted by one, so even a single byte moved would change the buffer.
    block_move(buffer.data() + 1, buffer.data(), 0);
    block_move(buffer.data() + 1, buffer.data(), -5);
    block_copy(buffer.data() + 1, buffer.data(), -5);
    EXPECT_EQ(buffer, before);
}

} // namespace
