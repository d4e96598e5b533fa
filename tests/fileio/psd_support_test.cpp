/*
 * Checks the pieces needed to write a layered image file: run-length packing of rows, conversion
 * of counted names to UTF-16, big-endian records and length fields filled in after their data. The
 * packing tests go through one helper that sizes the output by the packer's own bound, then
 * compare exact bytes or unpack the result again. The record tests work on memory alone, through a
 * reader, a writer and in-place swappers. The length-table tests share a fixture with an open
 * buffered file; they reserve room, stream data, go back to patch the numbers, and flush before
 * reading the file from disk.
 */
#include "fileio/psd_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/okt_byteorder.h"
#include "platform/okt_files.h"
#include "tests/support/default_folder.h"
#include "toolkit/be_io.h"
#include "toolkit/buffered_file.h"

namespace psd_support_test {
namespace {

// Packs a whole vector and returns just the coded bytes. The checks are EXPECT because ASSERT
// needs a void function.
std::vector<uint8_t> pack(const std::vector<uint8_t>& source)
{
    // The 0xEE fill makes bytes the packer left unwritten stand out if the reported count is too
    // large.
    std::vector<uint8_t> out(size_t(psd_pack_bits_bound(int32_t(source.size()))), 0xEE);
    // Starts below zero so that a packer which succeeds without setting the count fails the check
    // for a nonnegative one.
    int32_t coded = -1;
    const uint8_t none = 0; // an empty vector's data() may be null
    EXPECT_TRUE(
        psd_pack_bits(source.empty() ? &none : source.data(), out.data(), int32_t(source.size()), &coded));
    EXPECT_GE(coded, 0);
    EXPECT_LE(coded, psd_pack_bits_bound(int32_t(source.size())));
    out.resize(size_t(coded));
    return out;
}

std::vector<uint8_t> repeat(size_t n, uint8_t v)
{
    return std::vector<uint8_t>(n, v);
}

// One exact coding: the name labels a failure, since the loop goes on to the remaining cases after
// a mismatch.
struct PackCase {
    const char* name;
    std::vector<uint8_t> source;
    std::vector<uint8_t> want;
};

// A header byte h up to 127 precedes h + 1 literal bytes; one above 128 repeats the next byte 257
// - h times. So 0x81 stands for 128 copies and 0xFE for 3. These cases fix the choice of coding
// too: a run starts at three equal bytes, and a pair stays literal even where a run would be
// shorter, as {9, 9} gives 0x01, 9, 9.
std::vector<PackCase> pack_cases()
{
    // 130 equal bytes fill one run of 128, the longest a header can express, and the 2 left over
    // are too few for another run, so they become a literal.
    std::vector<uint8_t> two_runs_then_pair = repeat(130, 0x5A);
    std::vector<uint8_t> want_130 = {0x81, 0x5A, 0x01, 0x5A, 0x5A};
    std::vector<uint8_t> pair_tail = {1, 2, 3, 4, 4};
    // The triple splits the row in three: literal 1, 2, then a run of 7, then a literal holding
    // the single 3.
    std::vector<uint8_t> triple_inside = {1, 2, 7, 7, 7, 3};
    return {
        {"empty", {}, {}},
        {"one_byte", {9}, {0x00, 9}},
        {"two_equal", {9, 9}, {0x01, 9, 9}},
        {"three_equal", {9, 9, 9}, {0xFE, 9}},
        {"run_128", repeat(128, 3), {0x81, 3}},
        {"run_129_leaves_one", repeat(129, 3), {0x81, 3, 0x00, 3}},
        {"run_130_leaves_a_pair_literal", two_runs_then_pair, want_130},
        {"run_131", repeat(131, 3), {0x81, 3, 0xFE, 3}},
        {"pair_at_the_end_stays_literal", pair_tail, {0x04, 1, 2, 3, 4, 4}},
        {"triple_ends_a_literal", triple_inside, {0x01, 1, 2, 0xFE, 7, 0x00, 3}},
    };
}

TEST(PsdPackBits, CodesWorkedExamples)
{
    for (const PackCase& c : pack_cases())
        EXPECT_EQ(pack(c.source), c.want) << c.name;
}

TEST(PsdPackBits, AlternatingBytesMakeLiteralsOf128AtMost)
{
    std::vector<uint8_t> source(300);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = uint8_t(i & 1);
    const std::vector<uint8_t> coded = pack(source);
    // 300 bytes without a repeat split into literals of 128, 128 and 44, each with one header
    // byte. The headers therefore sit at 0, 129 and 258, and the last holds 44 - 1 = 43.
    ASSERT_EQ(coded.size(), 300u + 3u);
    EXPECT_EQ(coded[0], 127);
    EXPECT_EQ(coded[129], 127);
    EXPECT_EQ(coded[258], 43);
}

// Pairs of equal bytes ("aabbcc...") are the input where ending a literal at
// each pair would need one and a half times the row; every input must stay
// within the bound and unpack to itself.
TEST(PsdPackBits, StaysWithinTheBoundAndRoundTrips)
{
    std::vector<std::vector<uint8_t>> inputs;
    std::vector<uint8_t> pairs, aab, random_bytes, mixed;
    for (int i = 0; i < 1000; ++i) {
        pairs.push_back(uint8_t(i / 2));
        // Gives 0, 0, 0xB0, 1, 1, 0xB0 and so on, a pair followed by a single byte. Where i / 3
        // reaches 0xB0 itself, four equal bytes meet and form a real run.
        aab.push_back(i % 3 == 2 ? 0xB0 : uint8_t(i / 3));
    }
    // A fixed seed with wrapping unsigned arithmetic gives the same bytes on every run, so a
    // failure can be repeated.
    uint32_t seed = 12345;
    for (int i = 0; i < 5000; ++i) {
        seed = seed * 1103515245u + 12345u;
        random_bytes.push_back(uint8_t(seed >> 24));
        // About a quarter of the bytes are random and the rest hold one value for 37 positions, so
        // runs are broken at irregular places.
        mixed.push_back((seed >> 20) % 4 == 0 ? uint8_t(seed >> 24) : uint8_t(i / 37));
    }
    inputs = {pairs, aab, random_bytes, mixed, repeat(1000, 0), repeat(257, 1)};
    for (size_t n = 0; n < inputs.size(); ++n) {
        const std::vector<uint8_t>& source = inputs[n];
        const std::vector<uint8_t> coded = pack(source);
        // States the bound independently of psd_pack_bits_bound: 1000 source bytes may take at
        // most 1000 + 7 + 2 = 1009.
        EXPECT_LE(int32_t(coded.size()), int32_t(source.size()) + int32_t(source.size()) / 128 + 2) << n;
        std::vector<uint8_t> back(source.size());
        const uint8_t* src = coded.data();
        uint8_t* dst = back.data();
        ASSERT_TRUE(OktUnpackBits(&src, coded.data() + coded.size(), &dst, int32_t(source.size()))) << n;
        // The unpacker moves src forward, so reaching the end shows that no coded bytes were left
        // over once the row was full.
        EXPECT_EQ(src, coded.data() + coded.size()) << n;
        EXPECT_EQ(back, source) << n;
    }
    const std::vector<uint8_t> p = pack(pairs);
    // Pure literals need 8 headers for 1000 bytes, 1008 in all, which is under the limit of 1010.
    EXPECT_LT(p.size(), pairs.size() + 10); // pairs ride inside literals
}

TEST(PsdPackBits, RefusesNullPointersAndNegativeCounts)
{
    uint8_t src[4] = {}, dst[8] = {};
    // A value no call here would produce, so the last check shows that refused calls leave the
    // count alone.
    int32_t coded = 77;
    EXPECT_FALSE(psd_pack_bits(nullptr, dst, 4, &coded));
    EXPECT_FALSE(psd_pack_bits(src, nullptr, 4, &coded));
    EXPECT_FALSE(psd_pack_bits(src, dst, 4, nullptr));
    EXPECT_FALSE(psd_pack_bits(src, dst, -1, &coded));
    EXPECT_EQ(coded, 77);
}

// Builds a name as a length byte followed by its characters. The length must fit in one byte, so s
// may hold 255 characters at most.
std::vector<uint8_t> counted(const std::string& s)
{
    std::vector<uint8_t> out(1, uint8_t(s.size()));
    out.insert(out.end(), s.begin(), s.end());
    return out;
}

TEST(PsdNames, ConvertToUtf16CappedAt32)
{
    const std::vector<uint8_t> long_name = counted(std::string(40, 'x'));
    EXPECT_EQ(name_utf16_length(long_name.data()), 32);
    PsdUtf16Name out;
    ASSERT_TRUE(name_to_utf16(long_name.data(), &out));
    EXPECT_EQ(out.count, 32);
    EXPECT_EQ(out.chars[31], u'x');

    // The program's own set: 0x80 is A with diaeresis, 0xA5 the bullet, 0xD5 a right single quote.
    const std::vector<uint8_t> accents = {4, 'A', 0x80, 0xA5, 0xD5};
    ASSERT_TRUE(name_to_utf16(accents.data(), &out));
    ASSERT_EQ(out.count, 4);
    EXPECT_EQ(out.chars[0], u'A');
    EXPECT_EQ(out.chars[1], 0x00C4);
    EXPECT_EQ(out.chars[2], 0x2022);
    EXPECT_EQ(out.chars[3], 0x2019);
    EXPECT_EQ(name_utf16_length(accents.data()), 4);

    const uint8_t empty[1] = {0};
    // An empty name is reported as false, yet the count is still reset: out held 4 from the
    // conversion before.
    EXPECT_FALSE(name_to_utf16(empty, &out));
    EXPECT_EQ(out.count, 0);
}

// Sizes are those of the fields as stored, without padding the compiler may add in memory. The
// header, for instance, is 4 + 2 + 6 reserved + 2 + 4 + 4 + 2 + 2 = 26, so changing a field's
// width stops the build here.
static_assert(wire_size<PsdFileHeader>() == 26);
static_assert(wire_size<PsdResourceHead>() == 12);
static_assert(wire_size<PsdResourceId>() == 10);
static_assert(wire_size<PsdResolutionInfo>() == 16);
static_assert(wire_size<PsdPathRecord>() == 26);
static_assert(wire_size<PsdChannelInfo>() == 6);
static_assert(wire_size<PsdDisplayInfo>() == 14);

TEST(PsdRecords, HeaderReadsFromItsByteDump)
{
    // The six 9s fill the reserved bytes with something nonzero, to prove that reading accepts
    // them and writing does not carry them over.
    const uint8_t bytes[26] = {'8', 'B', 'P', 'S', 0, 1, 9, 9, 9, 9, 9, 9, 0,
                               3,   0,   0,   1,   2, 0, 0, 3, 4, 0, 8, 0, 3};
    BeReader in(bytes, sizeof bytes);
    PsdFileHeader h;
    transfer(in, h);
    ASSERT_TRUE(in.ok());
    EXPECT_EQ(h.signature, kPsdSignature);
    EXPECT_EQ(h.version, 1);
    EXPECT_EQ(h.channels, 3);
    EXPECT_EQ(h.rows, 0x102u);
    EXPECT_EQ(h.columns, 0x304u);
    EXPECT_EQ(h.depth, 8);
    EXPECT_EQ(h.mode, 3);
    std::vector<uint8_t> back;
    BeWriter out(back);
    transfer(out, h);
    const std::vector<uint8_t> want = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0,
                                       3,   0,   0,   1,   2, 0, 0, 3, 4, 0, 8, 0, 3};
    EXPECT_EQ(back, want); // the reserved bytes are written as zeros
}

TEST(PsdRecords, SwappersReverseEveryNumericField)
{
    // Every byte across the fields is different, so a swap of the wrong width or a mixed-up field
    // cannot pass by chance.
    PsdFileHeader h;
    h.signature = 0x01020304;
    h.version = 0x0506;
    h.channels = 0x0708;
    h.rows = 0x090A0B0C;
    h.columns = 0x0D0E0F10;
    h.depth = 0x1112;
    h.mode = 0x1314;
    swap_psd_header(&h);
    EXPECT_EQ(h.signature, 0x04030201u);
    EXPECT_EQ(h.version, 0x0605);
    EXPECT_EQ(h.channels, 0x0807);
    EXPECT_EQ(h.rows, 0x0C0B0A09u);
    EXPECT_EQ(h.columns, 0x100F0E0Du);
    EXPECT_EQ(h.depth, 0x1211);
    EXPECT_EQ(h.mode, 0x1413);

    PsdResourceHead rh{0x11223344, 0x5566, 0x7788, 0x99AABBCC};
    swap_psd_resource_head(&rh);
    EXPECT_EQ(rh.signature, 0x44332211u);
    EXPECT_EQ(rh.id, 0x6655);
    EXPECT_EQ(rh.emptyName, 0x8877);
    EXPECT_EQ(rh.size, 0xCCBBAA99u);

    PsdResourceId ri{0x11223344, 0x5566, 0x778899AA};
    swap_psd_resource_id(&ri);
    EXPECT_EQ(ri.signature, 0x44332211u);
    EXPECT_EQ(ri.id, 0x6655);
    EXPECT_EQ(ri.value, 0xAA998877u);

    PsdResolutionInfo res{0x00480000, 1, 2, 0x00960000, 3, 4};
    swap_psd_resolution_info(&res);
    EXPECT_EQ(res.hRes, 0x00004800u);
    EXPECT_EQ(res.hResUnit, 0x0100);
    EXPECT_EQ(res.widthUnit, 0x0200);
    EXPECT_EQ(res.vRes, 0x00009600u);
    EXPECT_EQ(res.vResUnit, 0x0300);
    EXPECT_EQ(res.heightUnit, 0x0400);

    PsdPathRecord path;
    path.selector = 0x0001;
    path.points[2].horizontal = 0x01000000;
    swap_psd_path_record(&path);
    EXPECT_EQ(path.selector, 0x0100);
    EXPECT_EQ(path.points[2].horizontal, 0x00000001);

    // The id is signed: -2 is 0xFFFE, whose bytes reversed give 0xFEFF.
    PsdChannelInfo ch{-2, 0x00000102};
    swap_psd_channel_info(&ch);
    EXPECT_EQ(ch.id, int16_t(0xFEFF));
    EXPECT_EQ(ch.length, 0x02010000u);

    PsdDisplayInfo d{0x0001, {0x0203, 0x0405, 0x0607, 0x0809}, 0x0064, 1, 0};
    swap_psd_display_info(&d);
    EXPECT_EQ(d.colorSpace, 0x0100);
    EXPECT_EQ(d.color[0], 0x0302);
    EXPECT_EQ(d.color[3], 0x0908);
    EXPECT_EQ(d.opacity, 0x6400);
    EXPECT_EQ(d.kind, 1); // bytes stay
    swap_psd_display_info(&d);
    EXPECT_EQ(d.opacity, 100); // the same call turns it back
}

// The writer's use: reserve the section and layer-info lengths, a channel
// length and its row-count table, stream rows, then patch everything.
class PsdLengthTables : public DefaultFolderTest {
  protected:
    void SetUp() override
    {
        DefaultFolderTest::SetUp();
        // A fatal failure in the base SetUp returns from that function only, so it has to be
        // tested for here before going on.
        if (HasFatalFailure())
            return;
        free_io_buffer_pool();
        ASSERT_TRUE(alloc_io_buffer_pool(-4096));
        ASSERT_EQ(OktHCreate(0, 0, Counted("lengths"), 0, 0), kOktNoErr);
        ASSERT_EQ(OktHOpen(0, 0, Counted("lengths"), kOktPermReadWrite, &file_.pb.refNum), kOktNoErr);
        file_.BeginWrite(0, 1);
    }
    void TearDown() override
    {
        OktFSClose(file_.pb.refNum);
        free_io_buffer_pool();
    }
    // Reads the file from disk, so buffered writes must be flushed first.
    std::string bytes() { return read_file_bytes(folder_ / "lengths"); }
    BufferedFile file_;
};

TEST_F(PsdLengthTables, PatchesReservedLengthsAndRowCounts)
{
    PsdLengthTable table;
    psd_length_table_init(&table);
    EXPECT_EQ(table.currentLayer, -1);
    EXPECT_FALSE(psd_length_table_flush(&table)); // nothing prepared
    // Two layers with six channel slots each make 12 slots, and a position of -1 marks one that
    // has no place in the file yet.
    ASSERT_TRUE(psd_length_table_prepare(&table, 2, &file_));
    EXPECT_EQ(table.channelSlots.size(), 12u);
    EXPECT_EQ(table.channelSlots[11].position, -1);

    file_.Write("HD", 2);
    psd_length_add_section(&table, 0, true);    // at 2
    psd_length_add_layer_info(&table, 0, true); // at 6
    EXPECT_EQ(table.section.position, 2);
    EXPECT_EQ(table.layerInfo.position, 6);
    EXPECT_FALSE(psd_length_add_channel(&table, 2, 0, 4, true)); // no layer 2
    EXPECT_FALSE(psd_length_add_channel(&table, -1, 0, 4, true));
    EXPECT_FALSE(psd_length_add_channel(&table, 0, 6, 4, true)); // six slots a layer
    // The slot index is layer * 6 + channel, here 1 * 6 + 3 = 9. The 2 passed in is the starting
    // length, to which the recorded rows add.
    ASSERT_TRUE(psd_length_add_channel(&table, 1, 3, 2, true));  // at 10: the compression word counted
    EXPECT_EQ(table.channelSlots[9].position, 10);
    ASSERT_TRUE(psd_length_prepare_rows(&table, 1, 4, 3));
    // Three rows take two bytes each, so the table covers offsets 14 to 19 and the row data starts
    // at 20.
    ASSERT_TRUE(psd_length_place_rows({1, 3, 3, true}, &table)); // 6 bytes of room at 14
    EXPECT_EQ(table.layerRows[1][3].position, 14);
    EXPECT_FALSE(psd_length_place_rows({0, 0, 3, true}, &table)); // layer 0 has no rows prepared
    for (int32_t row = 0; row < 3; ++row) {
        const std::string coded(size_t(row + 1) * 100, char('a' + row));
        // Recording a row stores its count and also adds it to the channel's length.
        ASSERT_TRUE(psd_length_record_row(&table, 1, 3, row, int32_t(coded.size())));
        file_.Write(coded.data(), int32_t(coded.size()));
    }
    EXPECT_FALSE(psd_length_record_row(&table, 1, 3, 3, 1)); // past the rows
    psd_length_add_section(&table, 1000, true);              // already placed: only adds
    psd_length_add_layer_info(&table, 992, false);
    const int32_t end = file_.Position();
    ASSERT_TRUE(psd_length_table_flush(&table));
    EXPECT_EQ(file_.Position(), end); // the write position comes back
    // Lands right after the rows only if the table flush restored the position; otherwise it would
    // overwrite earlier data.
    file_.Write("Z", 1);
    file_.Flush();
    ASSERT_EQ(file_.stickyError, 0);

    const std::string got = bytes();
    ASSERT_EQ(got.size(), size_t(end) + 1);
    auto be32 = [&](size_t at) { return load_be32(got.data() + at); };
    auto be16 = [&](size_t at) { return load_be16(got.data() + at); };
    EXPECT_EQ(got.substr(0, 2), "HD");
    EXPECT_EQ(be32(2), 1000u);
    EXPECT_EQ(be32(6), 992u);
    // The row-count table's own 6 bytes are not part of this sum of 602.
    EXPECT_EQ(be32(10), 2u + 100u + 200u + 300u);
    EXPECT_EQ(be16(14), 100);
    EXPECT_EQ(be16(16), 200);
    EXPECT_EQ(be16(18), 300);
    EXPECT_EQ(got[20], 'a');
    EXPECT_EQ(got.back(), 'Z');
    psd_length_table_free(&table);
    EXPECT_TRUE(table.channelSlots.empty());
}

// Without the place flag the counts go straight to their recorded place.
TEST_F(PsdLengthTables, PlacedRowsRewrittenInPlace)
{
    PsdLengthTable table;
    psd_length_table_init(&table);
    ASSERT_TRUE(psd_length_table_prepare(&table, 1, &file_));
    ASSERT_TRUE(psd_length_prepare_rows(&table, 0, 1, 2));
    EXPECT_FALSE(psd_length_place_rows({0, 0, 2, false}, &table)); // not placed yet
    // Reserves four bytes at offset 0 for two counts. No channel length was added before, so
    // placing rows does not depend on one.
    ASSERT_TRUE(psd_length_place_rows({0, 0, 2, true}, &table));
    table.layerRows[0][0].counts = {0x0102, 0x0304};
    file_.Write("tail", 4);
    // Goes back to offset 0 for the counts and then returns, so the next write follows "tail"
    // instead of landing on it.
    ASSERT_TRUE(psd_length_place_rows({0, 0, 2, false}, &table));
    file_.Write("!", 1);
    file_.Flush();
    // The text after \x04 must not begin with a hex digit, or the compiler would take it into the
    // escape.
    EXPECT_EQ(bytes(), std::string("\x01\x02\x03\x04tail!", 9));
    psd_length_table_free(&table);
}

} // namespace
} // namespace psd_support_test
