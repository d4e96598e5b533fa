#include "fileio/doc_huffman.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "raster/vector_switch.h"
#include "tests/support/open_resource_files.h"
#include "toolkit/be_io.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Fibonacci counts of bytes 0 to 39 make a tree one level deeper per
// symbol: 40 levels before the codes are kept within kMaxCodeLength.
void fibonacci_counts(uint32_t counts[256])
{
    uint32_t a = 1, b = 1;
    for (int i = 0; i < 40; ++i) {
        counts[i] = a;
        const uint32_t next = a + b;
        a = b;
        b = next;
    }
}

class DocHuffman : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(init_row_codec_tables()); }

    // Codes built from counts, with the decoder of the table they give.
    int16_t build(const uint32_t counts[256])
    {
        const int16_t root = build_code_tree(counts);
        assign_codes(root);
        const int16_t n = build_decode_table(root);
        collect_row_codes(&codes_);
        EXPECT_TRUE(build_row_decoder(&decoder_, n));
        return n;
    }
    void expect_round_trip(const Bytes& row)
    {
        Bytes packed(row.size() * 4 + 16);
        const size_t n = pack_huffman(row.data(), row.size(), codes_, packed.data(), packed.size() - 8);
        ASSERT_NE(n, SIZE_MAX);
        Bytes back(row.size());
        ASSERT_TRUE(unpack_huffman(decoder_, packed.data(), n, back.data(), back.size()));
        EXPECT_EQ(back, row);
    }

    RowCodes codes_;
    RowDecoder decoder_;
};

TEST_F(DocHuffman, SmallCountsGiveTheDocumentedTreeTableAndBits)
{
    uint32_t counts[256] = {};
    counts[0] = 5;
    counts[1] = 3;
    counts[2] = 1;
    counts[3] = 1;
    // Joined: 2 + 3 (first of equal weights first), then that + 1, then
    // 0 + the rest (0 comes first among the two fives).
    ASSERT_EQ(build(counts), 3);
    EXPECT_EQ(codes_.length[0], 1);
    EXPECT_EQ(codes_.code[0], 0u);
    EXPECT_EQ(codes_.length[1], 2);
    EXPECT_EQ(codes_.code[1], 0b11u);
    EXPECT_EQ(codes_.length[2], 3);
    EXPECT_EQ(codes_.code[2], 0b100u);
    EXPECT_EQ(codes_.length[3], 3);
    EXPECT_EQ(codes_.code[3], 0b101u);
    EXPECT_EQ(codes_.length[4], 0); // never counted: no code
    Bytes stored(12);
    for (int i = 0; i < 3; ++i) {
        const auto file_form = [](uint16_t c) { return c & kDecodeLeaf ? c : uint16_t(c * 4); };
        store_be16(&stored[size_t(i) * 4], file_form(g_decode_table[i].child0));
        store_be16(&stored[size_t(i) * 4 + 2], file_form(g_decode_table[i].child1));
    }
    EXPECT_EQ(stored, (Bytes{0x80, 0, 0, 4, 0, 8, 0x80, 1, 0x80, 2, 0x80, 3}));

    // 100 101 11 0, then zero bits to the byte's end.
    const Bytes row = {2, 3, 1, 0};
    Bytes packed(16);
    ASSERT_EQ(pack_huffman(row.data(), row.size(), codes_, packed.data(), 8), 2u);
    EXPECT_EQ(packed[0], 0x97);
    EXPECT_EQ(packed[1], 0x00);
    expect_round_trip(row);
    // A byte without a code cannot be packed.
    const Bytes absent = {0, 4};
    EXPECT_EQ(pack_huffman(absent.data(), absent.size(), codes_, packed.data(), 8), SIZE_MAX);
}

TEST_F(DocHuffman, ZeroCountsOfBytesZeroAndOneStillGiveTwoLeaves)
{
    uint32_t counts[256] = {};
    ASSERT_EQ(build(counts), 1);
    EXPECT_EQ(codes_.length[0], 1);
    EXPECT_EQ(codes_.length[1], 1);
    expect_round_trip({1, 0, 0, 1, 1});
}

TEST_F(DocHuffman, SkewedCountsAreKeptWithinTheLongestCode)
{
    uint32_t counts[256] = {};
    fibonacci_counts(counts);
    build(counts);
    int longest = 0;
    for (int i = 0; i < 40; ++i) {
        EXPECT_GT(codes_.length[i], 0) << "byte " << i << " keeps a code";
        longest = std::max<int>(longest, codes_.length[i]);
    }
    EXPECT_LE(longest, kMaxCodeLength);
    EXPECT_GT(longest, kDecodeLookupBits); // the walk past the lookup is used
    Bytes row;
    for (int i = 0; i < 40; ++i)
        row.insert(row.end(), size_t(1 + i % 3), uint8_t(i));
    expect_round_trip(row);
}

TEST_F(DocHuffman, CodesRunningPastThePacketAreRefused)
{
    uint32_t counts[256] = {};
    for (int i = 0; i < 256; ++i)
        counts[i] = 1 + uint32_t(i);
    build(counts);
    const Bytes row = {10, 200, 30, 40, 250, 60};
    Bytes packed(32);
    const size_t n = pack_huffman(row.data(), row.size(), codes_, packed.data(), 24);
    ASSERT_NE(n, SIZE_MAX);
    Bytes back(row.size() + 1);
    EXPECT_FALSE(unpack_huffman(decoder_, packed.data(), n, back.data(), back.size()));
    EXPECT_FALSE(unpack_huffman(decoder_, packed.data(), n - 1, back.data(), row.size()));
}

TEST_F(DocHuffman, LimitStopsPacking)
{
    uint32_t counts[256] = {};
    counts[7] = 1;
    build(counts); // 0 and 1 join first, so byte 7 gets a 1-bit code
    ASSERT_EQ(codes_.length[7], 1);
    const Bytes row(100, 7);
    Bytes packed(64);
    EXPECT_EQ(pack_huffman(row.data(), row.size(), codes_, packed.data(), 13), 13u);
    EXPECT_EQ(pack_huffman(row.data(), row.size(), codes_, packed.data(), 12), SIZE_MAX);
}

// One bit at a time, the plain way: the packer's exact bytes to compare with.
Bytes pack_bit_by_bit(const Bytes& row, const RowCodes& codes)
{
    Bytes out;
    int filled = 8;
    for (const uint8_t byte : row) {
        for (int k = codes.length[byte] - 1; k >= 0; --k) {
            if (filled == 8) {
                out.push_back(0);
                filled = 0;
            }
            out.back() = uint8_t(out.back() | ((codes.code[byte] >> k) & 1) << (7 - filled));
            ++filled;
        }
    }
    return out;
}

TEST_F(DocHuffman, PackedBitsMatchAPlainBitPacker)
{
    // Skewed counts give codes of 1 to 25 bits, so groups of codes both fit
    // the 64-bit buffer and overflow it; flat counts give 8-bit codes. Both
    // the portable packer and the AVX2 one (where the processor has it).
    uint32_t skewed[256] = {};
    fibonacci_counts(skewed);
    uint32_t flat[256];
    std::fill(flat, flat + 256, 5u);
    std::mt19937 random(18);
    const bool allowed = set_kernels_allow_avx2(false);
    for (const bool avx2 : {false, true}) {
        for (const uint32_t* counts : {skewed, flat}) {
            set_kernels_allow_avx2(avx2);
            build(counts);
            std::vector<uint8_t> coded;
            for (int v = 0; v < 256; ++v)
                if (codes_.length[v] > 0)
                    coded.push_back(uint8_t(v));
            for (const size_t n : {size_t(0), size_t(1), size_t(3), size_t(7), size_t(4001)}) {
                Bytes row(n);
                for (uint8_t& byte : row) // rare long codes mixed with the common short ones
                    byte = random() % 4 == 0 ? coded[random() % coded.size()]
                                             : coded[coded.size() - 1 - random() % 3];
                const Bytes expected = pack_bit_by_bit(row, codes_);
                Bytes packed(expected.size() + 8);
                EXPECT_EQ(pack_huffman(row.data(), n, codes_, packed.data(), expected.size()),
                          expected.size());
                EXPECT_EQ(Bytes(packed.begin(), packed.begin() + std::ptrdiff_t(expected.size())), expected)
                    << n << " bytes, avx2 " << avx2;
                if (!expected.empty()) {
                    EXPECT_EQ(pack_huffman(row.data(), n, codes_, packed.data(), expected.size() - 1),
                              SIZE_MAX);
                }
            }
        }
    }
    set_kernels_allow_avx2(allowed);
}

// The table walked one bit at a time, the plain way: what unpack_huffman
// must give (and refuse) exactly.
bool unpack_bit_by_bit(const uint8_t* packed, size_t size, Bytes& out)
{
    size_t bit = 0;
    for (uint8_t& symbol : out) {
        uint16_t node = 0;
        for (;;) {
            if (bit >= size * 8)
                return false;
            const bool one = (packed[bit / 8] >> (7 - bit % 8)) & 1;
            ++bit;
            const uint16_t child = one ? g_decode_table[node].child1 : g_decode_table[node].child0;
            if (child & kDecodeLeaf) {
                symbol = uint8_t(child);
                break;
            }
            node = child;
        }
    }
    return true;
}

// A packed row and what a bit-by-bit walk makes of it.
struct UnpackCase {
    Bytes packed; // with noise past `size`, as a packet buffer's slack holds
    size_t size;
    Bytes want; // sized to the bytes asked
    bool ok;
};

TEST_F(DocHuffman, UnpackingMatchesABitByBitWalkOneRowAndTwoAtOnce)
{
    // Codes of 1 to 25 bits (lookups of one to four codes, and walks past the
    // lookup), geometric counts (mostly short codes, as predicted rows have),
    // flat 8-bit codes and the two-leaf tree; rows of every tail length, the
    // packed bytes cut short and rows asked longer than what was packed, and
    // packets of noise. Pairs mix every kind of case with every other.
    uint32_t skewed[256] = {}, geometric[256] = {}, flat[256], two[256] = {};
    fibonacci_counts(skewed);
    for (int i = 0; i < 256; ++i)
        geometric[i] = 1u << (i < 24 ? 24 - i : 0);
    std::fill(flat, flat + 256, 5u);
    std::mt19937 random(37);
    for (const uint32_t* counts : {skewed, geometric, flat, two}) {
        build(counts);
        std::vector<uint8_t> coded;
        for (int v = 0; v < 256; ++v)
            if (codes_.length[v] > 0)
                coded.push_back(uint8_t(v));
        std::vector<UnpackCase> cases;
        for (size_t n = 0; n <= 70; n += (n < 40 ? 1 : 15)) {
            Bytes row(n);
            for (uint8_t& byte : row)
                byte =
                    random() % 5 == 0 ? coded[random() % coded.size()] : coded[random() % 3 % coded.size()];
            Bytes packed(4 * n + 16);
            const size_t size = pack_huffman(row.data(), n, codes_, packed.data(), packed.size() - 8);
            ASSERT_NE(size, SIZE_MAX);
            for (size_t k = size; k < packed.size(); ++k)
                packed[k] = uint8_t(random());
            for (const size_t cut : {size_t(0), size_t(1), size_t(2)})
                for (const size_t extra : {size_t(0), size_t(1), size_t(3)})
                    if (cut <= size) {
                        UnpackCase c{packed, size - cut, Bytes(n + extra), false};
                        c.ok = unpack_bit_by_bit(c.packed.data(), c.size, c.want);
                        if (cut == 0 && extra == 0) {
                            ASSERT_TRUE(c.ok);
                            ASSERT_EQ(c.want, row);
                        }
                        cases.push_back(std::move(c));
                    }
        }
        for (int trial = 0; trial < 200; ++trial) {
            Bytes noise(size_t(random() % 40) + 8);
            for (uint8_t& byte : noise)
                byte = uint8_t(random());
            UnpackCase c{noise, noise.size() - 8, Bytes(size_t(random() % 64)), false};
            c.ok = unpack_bit_by_bit(c.packed.data(), c.size, c.want);
            cases.push_back(std::move(c));
        }
        for (size_t j = 0; j < cases.size(); ++j) {
            const UnpackCase& c = cases[j];
            Bytes got(c.want.size());
            ASSERT_EQ(unpack_huffman(decoder_, c.packed.data(), c.size, got.data(), got.size()), c.ok) << j;
            if (c.ok) {
                ASSERT_EQ(got, c.want) << j;
            }
            const UnpackCase& d = cases[(j * 7 + 3) % cases.size()];
            Bytes first(c.want.size()), second(d.want.size());
            bool ok[2] = {!c.ok, !d.ok};
            unpack_huffman_pair(decoder_, {c.packed.data(), c.size, first.data(), first.size()},
                                {d.packed.data(), d.size, second.data(), second.size()}, ok);
            ASSERT_EQ(ok[0], c.ok) << "pair " << j;
            ASSERT_EQ(ok[1], d.ok) << "pair " << j;
            if (c.ok) {
                ASSERT_EQ(first, c.want) << "pair " << j;
            }
            if (d.ok) {
                ASSERT_EQ(second, d.want) << "pair " << j;
            }
        }
    }
}

struct TableCase {
    const char* name;
    Bytes stored;
    bool ok;
};

class DocDecodeTable : public testing::TestWithParam<TableCase> {
  protected:
    void SetUp() override { ASSERT_TRUE(init_row_codec_tables()); }
};

TEST_P(DocDecodeTable, StoredTablesAreCheckedBeforeUse)
{
    const TableCase& c = GetParam();
    const auto n = int16_t(c.stored.size() / 4);
    EXPECT_EQ(load_decode_table(c.stored.data(), n), c.ok);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DocDecodeTable,
    testing::Values(TableCase{"Sound", {0x80, 0, 0, 4, 0x80, 1, 0x80, 2}, true},
                    TableCase{"Empty", {}, false},
                    TableCase{"ChildPastTheTable", {0x80, 0, 0, 8, 0x80, 1, 0x80, 2}, false},
                    TableCase{"ChildInsideAnEntry", {0x80, 0, 0, 2, 0x80, 1, 0x80, 2}, false},
                    TableCase{"LeafAboveByteRange", {0x80, 0, 0x81, 0, 0, 0, 0, 0}, false},
                    TableCase{"RootInOlderLeafForm", {0xFF, 0xFF, 0, 5}, false},
                    TableCase{"OlderLeafForm", {0x80, 0, 0, 4, 0xFF, 0xFF, 0, 9}, true},
                    // A walk that comes back to an entry it is under loops.
                    TableCase{"RootLoopsToItself", {0, 0, 0x80, 1}, false},
                    TableCase{"LoopThroughTwoEntries", {0x80, 0, 0, 4, 0, 0, 0x80, 2}, false},
                    // Sharing is not looping, whatever the order of the entries.
                    TableCase{"BothBranchesShareAnEntry", {0, 4, 0, 4, 0x80, 1, 0x80, 2}, true},
                    TableCase{
                        "AnEntryNamesAnEarlierOne", {0, 8, 0, 4, 0x80, 1, 0x80, 2, 0, 4, 0x80, 3}, true}),
    [](const testing::TestParamInfo<TableCase>& case_info) { return std::string(case_info.param.name); });

TEST_F(DocHuffman, OlderLeafFormReadsAsTheLeaf)
{
    const Bytes stored = {0x80, 0, 0, 4, 0xFF, 0xFF, 0, 9};
    ASSERT_TRUE(load_decode_table(stored.data(), 2));
    EXPECT_EQ(g_decode_table[0].child0, kDecodeLeaf | 0);
    EXPECT_EQ(g_decode_table[0].child1, kDecodeLeaf | 9);
    ASSERT_TRUE(build_row_decoder(&decoder_, 2));
    const uint8_t packed[16] = {0x50}; // 0 1 0 1
    Bytes out(4);
    ASSERT_TRUE(unpack_huffman(decoder_, packed, 1, out.data(), out.size()));
    EXPECT_EQ(out, (Bytes{0, 9, 0, 9}));
    // Too many entries for any block.
    const Bytes big(size_t(kDecodeEntryMax + 1) * 4, 0x80);
    EXPECT_FALSE(load_decode_table(big.data(), int16_t(kDecodeEntryMax + 1)));
}

TEST_F(DocHuffman, TheBuiltInTableLoadsFromTheRuntimeFolder)
{
    setenv("LUMARTI_RESOURCE_DIR", LUMARTI_RUNTIME_DIR, 1);
    ASSERT_EQ(OktOpenStandardResources(), kOktNoErr);
    OktHandle table = OktGetResource(OktFourCC("FHUF"), 0);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(OktGetHandleSize(table), 255 * 4);
    std::vector<DecodeEntry> entries(255);
    const auto* bytes = reinterpret_cast<const uint8_t*>(*table);
    for (size_t i = 0; i < entries.size(); ++i)
        entries[i] = {load_be16(bytes + 4 * i), load_be16(bytes + 4 * i + 2)};
    EXPECT_TRUE(load_decode_table_entries(entries.data(), 255));
    ASSERT_TRUE(build_row_decoder(&decoder_, 255));
    // Every byte is its own 8-bit code.
    Bytes all(256);
    for (int i = 0; i < 256; ++i)
        all[size_t(i)] = uint8_t(255 - i);
    Bytes padded = all;
    padded.resize(all.size() + 8);
    Bytes out(256);
    ASSERT_TRUE(unpack_huffman(decoder_, padded.data(), all.size(), out.data(), out.size()));
    EXPECT_EQ(out, all);
    close_open_resource_files();
    unsetenv("LUMARTI_RESOURCE_DIR");
}

} // namespace
