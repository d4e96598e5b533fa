/*
 * Checks the block container: blocks are written through the fixture, compared with literal bytes,
 * and read back through a DocBlockReader. Rows are reached by opening a block, selecting a plane
 * and reading until kDocRowPlaneDone, while chunks are looked up by type and id without a plane
 * being selected. Forms the writer does not make are built by hand behind a stored header. The
 * last tests cut or patch written files and expect a certain result code, a null reader, an absent
 * plane or a missing chunk. Readers share the fixture's one input file, so a test is done with one
 * reader before it calls open() again.
 */
#include "fileio/doc_container.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/okt_resources.h"
#include "tests/fileio/doc_container_fixture.h"
#include "tests/support/open_resource_files.h"
#include "toolkit/be_io.h"

namespace {

constexpr uint32_t kTestType = OktFourCC("TEST");
constexpr uint32_t kSixteenBitType = OktFourCC("FHUF"); // converted as 16-bit values

// Two characters are taken wherever a digit is met, so spaces may stand only between whole pairs:
// "0048 0000" gives the bytes 00 48 00 00.
DocBytes hex_bytes(const std::string& hex)
{
    DocBytes out;
    for (size_t i = 0; i < hex.size();) {
        if (hex[i] == ' ') {
            ++i;
            continue;
        }
        out.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return out;
}

// The multi-byte values make a swapped byte order or a misplaced field show in the comparison. The
// offsets that follow from this layout are the ones DocDamaged patches: pixel kind at 10, levels
// at 12, first plane offset at 14, slot table offset at 26, code count at 34, chunk area at 52 and
// next block at 56.
TEST(DocFileHeader, StoredFormIsTheDocumented64Bytes)
{
    DocFileHeader h;
    h.version = kDocVersionSlots;
    h.height = 0x0102;
    h.width = 0x0304;
    h.flags = 0x0506;
    h.pixel_kind = 7;
    h.levels = 256;
    h.plane_offset[0] = 0x11121314;
    h.plane_offset[1] = 0x21222324;
    h.plane_offset[2] = 0x31323334;
    h.slot_table_offset = 0x41424344;
    h.resolution = doc_resolution_fixed(72.0);
    h.code_count = 0x0155;
    h.top = -2;
    h.left = 0x0203;
    h.aux_float = 1.8f;
    h.plane1_rect[0] = 1;
    h.plane1_rect[1] = 2;
    h.plane1_rect[2] = 3;
    h.plane1_rect[3] = 4;
    h.chunk_area_offset = 0x51525354;
    h.next_block_offset = 0x61626364;
    h.aux_long = 0x71727374;
    uint8_t bytes[kDocHeaderSize];
    store_doc_file_header(h, bytes);
    EXPECT_EQ(DocBytes(bytes, bytes + kDocHeaderSize),
              hex_bytes("00022000 0102 0304 0506 0007 0100 11121314 21222324 31323334 41424344 0048 0000 "
                        "0155 FFFE 0203 3FE66666 0001 0002 0003 0004 51525354 61626364 71727374"));
    const DocFileHeader back = load_doc_file_header(bytes);
    uint8_t again[kDocHeaderSize];
    // Storing the loaded header again compares all 64 bytes, so a field that the load drops is
    // noticed without a check of every member.
    store_doc_file_header(back, again);
    EXPECT_EQ(DocBytes(again, again + kDocHeaderSize), DocBytes(bytes, bytes + kDocHeaderSize));
    EXPECT_EQ(back.aux_float, 1.8f);
    EXPECT_EQ(back.top, -2);
}

// The resolution is 16.16 fixed point, 300.0 becoming 300 << 16. With the centimetre flag it is
// multiplied by 2.54: 28.35 * 2.54 = 72.009, inside the tolerance of 0.01. Half of the smallest
// step, 0.5 / 65536, has to round up to 1.
TEST(DocFileHeader, ResolutionReadsAsPixelsPerInch)
{
    DocFileHeader h;
    EXPECT_EQ(doc_header_resolution(h), 72.0); // unset
    h.resolution = doc_resolution_fixed(300.0);
    EXPECT_EQ(h.resolution, 300 << 16);
    EXPECT_EQ(doc_header_resolution(h), 300.0);
    h.resolution = doc_resolution_fixed(28.35);
    h.flags = kDocFlagPerCentimetre;
    EXPECT_NEAR(doc_header_resolution(h), 72.0, 0.01);
    EXPECT_EQ(doc_resolution_fixed(0.5 / 65536), 1); // rounded, not truncated
}

// ---- Blocks written and read back

struct RoundTripCase {
    // Becomes part of the gtest name, so it may hold letters, digits and underscores but no
    // spaces.
    const char* name;
    int16_t kind;
    int32_t width;
    int32_t rows;
    bool uncompressed;
    int16_t slot_count;
    // When an index is 3 or more, slot_count has to exceed it, as 6 does for plane 5.
    std::vector<std::pair<int16_t, int16_t>> planes; // index, kind
};

class DocRoundTrip : public DocFiles, public testing::WithParamInterface<RoundTripCase> {};

// Writes a block, reads its planes back, then writes a second block from the rows that were read;
// equal files show that neither direction loses anything. The planes are read twice, first by
// copying rows out, then, for 4-byte kinds, through doc_file_read_pixel_row.
TEST_P(DocRoundTrip, RowsComeBackAndTheFileIsWrittenAgainByteForByte)
{
    const RoundTripCase& c = GetParam();
    DocTestBlock block{c.width, c.rows, c.kind, c.uncompressed, true, c.slot_count, {}, {}};
    uint32_t seed = 1;
    // Plane seeds are 100 apart, 101, 201 and so on, so planes of up to 100 rows share no row seed
    // and a reader that lands in the wrong plane is noticed.
    for (auto [index, kind] : c.planes)
        block.planes.push_back(doc_test_plane(index, kind, c.width, c.rows, seed += 100));
    const DocBytes file = write_blocks({block});

    auto reader = open(file);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->uncompressed, c.uncompressed);
    EXPECT_FLOAT_EQ(reader->resolution, 150.0f);
    DocTestBlock again = block;
    for (DocTestPlane& p : again.planes) {
        ASSERT_TRUE(doc_file_select_plane(*reader, p.index)) << "plane " << p.index;
        // The reader gives planes 0 to 2 the block's kind: ThreeSlots lists plane 1 as depth and
        // still expects colour here.
        EXPECT_EQ(reader->pixel_kind, p.index < 3 ? c.kind : p.kind);
        for (DocBytes& row : p.rows) {
            DocBytes got(row.size());
            ASSERT_EQ(doc_file_read_row(*reader, got.data()), kDocRowOk);
            EXPECT_EQ(got, row);
            row = got;
        }
        // Null will do as the destination because the plane has run out and no row is stored.
        EXPECT_EQ(doc_file_read_row(*reader, nullptr), kDocRowPlaneDone);
    }
    // 4-byte rows are also given where the reader holds them: raw ones as
    // the file stores them, each pixel most significant byte first (whether
    // or not a row lies whole in the file's buffer), compressed ones in
    // machine order.
    for (const DocTestPlane& p : block.planes) {
        // Selecting a plane again goes back to its first row, which makes this second pass
        // possible.
        ASSERT_TRUE(doc_file_select_plane(*reader, p.index)) << "plane " << p.index;
        const bool pixels = doc_kind_bytes(reader->pixel_kind) == 4;
        ASSERT_EQ(doc_file_gives_pixel_rows(*reader), pixels) << "plane " << p.index;
        if (!pixels)
            continue;
        for (const DocBytes& row : p.rows) {
            DocPixelRow got;
            ASSERT_EQ(doc_file_read_pixel_row(*reader, &got), kDocRowOk);
            ASSERT_EQ(got.file_order, c.uncompressed);
            DocBytes expected = row;
            // Runs for raw blocks alone; a compressed block's row is compared unchanged. On a
            // little-endian machine the pixel 0xFF102030 lies in `row` as 30 20 10 FF and is
            // expected as FF 10 20 30.
            for (size_t i = 0; c.uncompressed && i < row.size(); i += 4) {
                uint32_t pixel;
                std::memcpy(&pixel, &row[i], 4);
                store_be32(&expected[i], pixel);
            }
            ASSERT_EQ(DocBytes(got.bytes, got.bytes + row.size()), expected) << "plane " << p.index;
        }
        DocPixelRow past;
        EXPECT_EQ(doc_file_read_pixel_row(*reader, &past), kDocRowPlaneDone);
    }
    doc_file_close_read(std::move(reader));
    EXPECT_EQ(write_blocks({again}), file);
}

// The small masks cover the edges of the packet form: a one-byte row has nothing after its head, a
// two-byte row one payload byte. Color300x7 and the Color3000x11 cases come both raw and
// compressed with the same planes, so both paths see the same pixels.
INSTANTIATE_TEST_SUITE_P(
    Cases, DocRoundTrip,
    testing::Values(
        RoundTripCase{"Color1x1", kDocKindColor, 1, 1, false, 0, {{0, kDocKindColor}}},
        RoundTripCase{"Color3x4", kDocKindColor, 3, 4, false, 0, {{0, kDocKindColor}}},
        RoundTripCase{
            "Color300x7", kDocKindColor, 300, 7, false, 0, {{0, kDocKindColor}, {2, kDocKindColor}}},
        RoundTripCase{
            "Color300x7Raw", kDocKindColor, 300, 7, true, 0, {{0, kDocKindColor}, {2, kDocKindColor}}},
        // 12,000-byte rows: some lie across the 64 KB buffer's refills.
        RoundTripCase{"Color3000x11RawWithDepth",
                      kDocKindColor,
                      3000,
                      11,
                      true,
                      6,
                      {{0, kDocKindColor}, {3, kDocKindMask8}, {5, kDocKindDepth}}},
        RoundTripCase{"Color3000x11WithDepth",
                      kDocKindColor,
                      3000,
                      11,
                      false,
                      6,
                      {{0, kDocKindColor}, {3, kDocKindMask8}, {5, kDocKindDepth}}},
        // Planes of 360,000 bytes: raw ones are read in place where the file is mapped.
        RoundTripCase{"Color300x300RawWithMaskAndDepth",
                      kDocKindColor,
                      300,
                      300,
                      true,
                      6,
                      {{0, kDocKindColor}, {2, kDocKindColor}, {3, kDocKindMask8}, {5, kDocKindDepth}}},
        RoundTripCase{"Mask1x3", kDocKindMask8, 1, 3, false, 0, {{0, kDocKindMask8}}},
        RoundTripCase{"Mask2x3", kDocKindMask8, 2, 3, false, 0, {{0, kDocKindMask8}}},
        RoundTripCase{"Mask17x5Raw", kDocKindMask8, 17, 5, true, 0, {{0, kDocKindMask8}}},
        RoundTripCase{"SlotsWithMasksAndDepth",
                      kDocKindColor,
                      40,
                      6,
                      false,
                      6,
                      {{0, kDocKindColor}, {2, kDocKindColor}, {3, kDocKindMask8}, {5, kDocKindDepth}}},
        RoundTripCase{"ThreeSlots", kDocKindColor, 9, 2, false, 3, {{0, kDocKindColor}, {1, kDocKindDepth}}}),
    [](const testing::TestParamInfo<RoundTripCase>& case_info) { return std::string(case_info.param.name); });

// A slot takes 8 bytes, the kind at 0 and the plane's offset at 4, so slot 3 starts at 24 and its
// offset lies at 28. Slot 1 is zero between two used slots, and plane 3 must still be found past
// it.
TEST_F(DocFiles, SlotTableIsRewrittenAtCloseWhenItHasMoreThanThreeSlots)
{
    DocTestBlock block{4, 2, kDocKindColor, false, false, 5, {}, {}};
    block.planes = {doc_test_plane(0, kDocKindColor, 4, 2, 1), doc_test_plane(3, kDocKindMask8, 4, 2, 2)};
    const DocBytes file = write_blocks({block});
    const DocFileHeader h = load_doc_file_header(file.data());
    EXPECT_EQ(h.version, kDocVersionSlots);
    const size_t table = h.slot_table_offset;
    ASSERT_GE(file.size(), table + 5 * kDocSlotSize);
    EXPECT_EQ(load_be16(&file[table]), kDocKindColor);
    // Plane 0's offset is kept both in the header and in the slot table, and the two have to
    // agree.
    EXPECT_EQ(load_be32(&file[table + 4]), h.plane_offset[0]);
    EXPECT_EQ(load_be32(&file[table + 8 + 4]), 0u); // plane 1 absent
    EXPECT_EQ(load_be16(&file[table + 24]), kDocKindMask8);
    const uint32_t plane3 = load_be32(&file[table + 28]);
    EXPECT_GT(plane3, h.plane_offset[0]);
    EXPECT_EQ(plane3 % 2, 0u);
    EXPECT_EQ(load_be32(&file[table + 36]), 0u); // plane 4 absent: ends the walk
    auto reader = open(file);
    ASSERT_NE(reader, nullptr);
    EXPECT_FALSE(doc_file_select_plane(*reader, 1));
    EXPECT_FALSE(doc_file_select_plane(*reader, 4));
    ASSERT_TRUE(doc_file_select_plane(*reader, 3));
    EXPECT_EQ(reader->pixel_kind, kDocKindMask8);
    // Back to plane 0 after a mask plane: its rows are the block's kind again.
    ASSERT_TRUE(doc_file_select_plane(*reader, 0));
    EXPECT_EQ(reader->pixel_kind, kDocKindColor);
    DocBytes row(16);
    ASSERT_EQ(doc_file_read_row(*reader, row.data()), kDocRowOk);
    EXPECT_EQ(row, block.planes[0].rows[0]);
}

// The slot table is still in the file; just the version in the first 4 bytes is changed. Plane 0
// stays readable through the header's own offsets, while plane 3, which only the table can name,
// has to be refused.
TEST_F(DocFiles, PlanesPastThreeNeedTheSlotVersion)
{
    DocTestBlock block{4, 2, kDocKindColor, false, false, 5, {}, {}};
    block.planes = {doc_test_plane(0, kDocKindColor, 4, 2, 1), doc_test_plane(3, kDocKindMask8, 4, 2, 2)};
    DocBytes file = write_blocks({block});
    store_be32(file.data(), kDocVersionPlain);
    auto reader = open(file);
    ASSERT_NE(reader, nullptr);
    EXPECT_TRUE(doc_file_select_plane(*reader, 0));
    EXPECT_FALSE(doc_file_select_plane(*reader, 3));
}

// The byte in a packet's head is a difference from the row above, so going from 200 back to 9 has
// to wrap modulo 256: 9 - 200 is stored as 65.
TEST_F(DocFiles, OneByteRowsAreWrittenAsPacketsTheReaderTakes)
{
    DocTestBlock block{1, 3, kDocKindMask8, false, false, 0, {}, {}};
    block.planes = {DocTestPlane{0, kDocKindMask8, {{9}, {200}, {9}}}};
    const DocBytes file = write_blocks({block});
    const DocFileHeader h = load_doc_file_header(file.data());
    // The only packet a one-byte row can have: the head alone.
    EXPECT_EQ(load_be16(&file[h.plane_offset[0] + 2]), 4);
    auto reader = open(file);
    ASSERT_NE(reader, nullptr);
    ASSERT_TRUE(doc_file_select_plane(*reader, 0));
    for (uint8_t want : {9, 200, 9}) {
        uint8_t got = 0;
        ASSERT_EQ(doc_file_read_row(*reader, &got), kDocRowOk);
        EXPECT_EQ(got, want);
    }
}

TEST_F(DocFiles, RowsOfEqualBytesAreRunsOfTheDocumentedSize)
{
    // From 40 bytes on the runs are shorter than one bit a byte.
    for (int32_t length : {40, 257, 258, 1000}) {
        DocTestBlock block{length, 2, kDocKindMask8, false, false, 0, {}, {}};
        block.planes = {
            DocTestPlane{0, kDocKindMask8, {DocBytes(size_t(length), 77), DocBytes(size_t(length), 77)}}};
        const DocBytes file = write_blocks({block});
        const DocFileHeader h = load_doc_file_header(file.data());
        // A head of 4 bytes, which carries the row's first byte, then 3 bytes for each repeat of
        // up to 256. A row of 257 leaves 256 bytes, one repeat, so 7 bytes padded to 8; 258 needs
        // two repeats, 10 bytes; 1000 leaves 999, four repeats, 16 bytes.
        const size_t expected = 4 + 3 * size_t((length - 1 + 255) / 256);
        size_t at = h.plane_offset[0];
        for (int row = 0; row < 2; ++row) {
            EXPECT_EQ(file[at], kDocMethodRuns) << length;
            // The first row has nothing above it and keeps 77; the second differs from it by 0.
            EXPECT_EQ(file[at + 1], row == 0 ? 77 : 0) << length;
            const size_t total = load_be16(&file[at + 2]);
            EXPECT_EQ(total, expected + (expected & 1)) << length;
            // The stored length counts the pad byte too, so adding it lands on the next packet.
            at += total;
        }
    }
}

TEST_F(DocFiles, HuffmanPacketsWinTiesWithRuns)
{
    // Equal bytes: n payload bytes code to (n + 7) / 8 bytes of 1-bit codes,
    // against one 3-byte repeat; both packets are 8 bytes up to n = 32.
    const struct {
        int32_t length;
        uint8_t method;
    } cases[] = {{25, kDocMethodHuffman}, {33, kDocMethodHuffman}, {34, kDocMethodRuns}};
    // A row of 33 has 32 payload bytes: their codes take 4 bytes, 8 with the head, and one repeat
    // makes 7, padded to 8. The tie is thus one of padded sizes, and Huffman gets it. At 34 the
    // codes need 5 bytes, 9 padded to 10, and the repeat wins.
    for (const auto& c : cases) {
        DocTestBlock block{c.length, 1, kDocKindMask8, false, false, 0, {}, {}};
        block.planes = {DocTestPlane{0, kDocKindMask8, {DocBytes(size_t(c.length), 77)}}};
        const DocBytes file = write_blocks({block});
        const DocFileHeader h = load_doc_file_header(file.data());
        EXPECT_EQ(file[h.plane_offset[0]], c.method) << c.length;
        EXPECT_EQ(load_be16(&file[h.plane_offset[0] + 2]), 8) << c.length;
    }
}

TEST_F(DocFiles, EveryPacketIsTheShortestAndNeverLongerThanRaw)
{
    DocTestBlock block{50, 4, kDocKindColor, false, false, 0, {}, {}};
    block.planes = {doc_test_plane(0, kDocKindColor, 50, 4, 9)};
    // A row of noise that the codes of smooth rows cannot beat.
    for (size_t i = 0; i < block.planes[0].rows[2].size(); ++i)
        block.planes[0].rows[2][i] = uint8_t(i * 151 + i * i * 7);
    const DocBytes file = write_blocks({block});
    const DocFileHeader h = load_doc_file_header(file.data());
    size_t at = h.plane_offset[0];
    std::vector<uint8_t> methods;
    for (int row = 0; row < 4; ++row) {
        const size_t total = load_be16(&file[at + 2]);
        // A raw packet is the upper limit: 4 bytes of head, 199 of payload because the head
        // carries the first byte, and 1 of padding, 204 in all.
        EXPECT_LE(total, 4u + 200 - 1 + 1);
        EXPECT_EQ(total % 2, 0u);
        methods.push_back(file[at]);
        at += total;
    }
    // Rows 0 and 2 are the clear cases: the smooth row compresses, and the noise gains nothing
    // from codes that all four rows share.
    EXPECT_EQ(methods[0], kDocMethodHuffman);
    EXPECT_EQ(methods[2], kDocMethodRaw);
}

// Such a row is 65532 bytes. A raw packet of it would take 4 + 65531 = 65535 bytes and 65536 once
// padded, which a 16-bit length cannot hold. The writer sets the uncompressed flag itself although
// the block asks for compression.
TEST_F(DocFiles, RowsTooLongForAPacketMakeTheBlockUncompressed)
{
    DocTestBlock block{16383, 2, kDocKindColor, false, false, 0, {}, {}};
    block.planes = {doc_test_plane(0, kDocKindColor, 16383, 2, 3)};
    const DocBytes file = write_blocks({block});
    const DocFileHeader h = load_doc_file_header(file.data());
    EXPECT_TRUE(h.flags & kDocFlagUncompressed);
    EXPECT_EQ(h.code_count, 0);
    // The rows stand without heads or padding, 131064 bytes in all, and no chunk list follows
    // them.
    EXPECT_EQ(file.size(), h.plane_offset[0] + 2 * 16383 * 4u);
    auto reader = open(file);
    ASSERT_NE(reader, nullptr); // no built-in table needed
    ASSERT_TRUE(doc_file_select_plane(*reader, 0));
    DocBytes got(16383 * 4);
    ASSERT_EQ(doc_file_read_row(*reader, got.data()), kDocRowOk);
    EXPECT_EQ(got, block.planes[0].rows[0]);
}

// The pixels are copied in as machine words, while the file holds them most significant byte first
// whatever the machine's order.
TEST_F(DocFiles, UncompressedRowsAreBigEndianPixelsWithoutHeads)
{
    DocTestBlock block{2, 1, kDocKindColor, true, false, 0, {}, {}};
    DocBytes row(8);
    const uint32_t pixels[2] = {0xFF102030, 0x01020304};
    std::memcpy(row.data(), pixels, 8);
    block.planes = {DocTestPlane{0, kDocKindColor, {row}}};
    const DocBytes file = write_blocks({block});
    const DocFileHeader h = load_doc_file_header(file.data());
    EXPECT_EQ(h.flags & kDocFlagUncompressed, kDocFlagUncompressed);
    EXPECT_EQ(DocBytes(file.begin() + h.plane_offset[0], file.end()), hex_bytes("FF102030 01020304"));
}

// ---- Chunks

TEST_F(DocFiles, ChunksArePaddedAsDocumented)
{
    // An entry is its own length (4 bytes), type (4), id (2), data offset (2), data length (4) and
    // name field length (2), then name and data, each padded to an even size. For "Abcd" that is
    // 18 + 6 + 4 = 28, or 0x1C, with the data at 24, or 0x18. An empty name takes no bytes, not
    // even a length byte, and a zero entry length ends the list.
    DocTestBlock block{0, 0, kDocKindColor, false, false, 0, {}, {}};
    block.chunks = {{kTestType, 1, "Abcd", {1, 2, 3}},
                    {kTestType, 2, "Abc", {}},
                    {kTestType, 3, "", {5, 6}},
                    {kTestType, 1, "Second", {9}}};
    const DocBytes file = write_blocks({block});
    const DocFileHeader h = load_doc_file_header(file.data());
    // Without planes, slots or a level map there are no tables, so the chunks follow the header
    // directly.
    EXPECT_EQ(h.chunk_area_offset, 64u);
    EXPECT_EQ(h.version, kDocVersionPlain);
    EXPECT_EQ(DocBytes(file.begin() + 64, file.end()),
              hex_bytes("0000001C 54455354 0001 0018 00000003 0006 04416263 6400 01020300"
                        "00000016 54455354 0002 0016 00000000 0004 03416263"
                        "00000014 54455354 0003 0012 00000002 0000 0506"
                        "0000001C 54455354 0001 001A 00000001 0008 06536563 6F6E6400 0900"
                        "00000000"));
    auto reader = open(file);
    ASSERT_NE(reader, nullptr);
    EXPECT_FALSE(doc_file_select_plane(*reader, 0)); // a block of header and chunks
    uint8_t name[256];
    int32_t position = 0;
    OktHandle h1 = doc_file_read_chunk(*reader, kTestType, 1, name, &position);
    ASSERT_NE(h1, nullptr);
    EXPECT_EQ(OktGetHandleSize(h1), 3); // the pad byte is not data
    EXPECT_EQ(DocBytes(*h1, *h1 + 3), (DocBytes{1, 2, 3}));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "Abcd"); // the first of two
    // The position is where the data start in the file: the area at 64, a head of 18 and a name
    // field of 6 make 88.
    EXPECT_EQ(position, 64 + 18 + 6);
    OktDisposeHandle(h1);
    // Lookups need not follow the order in the file: 3 is asked for before 2.
    OktHandle h3 = doc_file_read_chunk(*reader, kTestType, 3, name, nullptr);
    ASSERT_NE(h3, nullptr);
    EXPECT_EQ(name[0], 0);
    EXPECT_EQ(DocBytes(*h3, *h3 + 2), (DocBytes{5, 6}));
    OktDisposeHandle(h3);
    OktHandle h2 = doc_file_read_chunk(*reader, kTestType, 2, nullptr, nullptr);
    // A chunk without data gives a handle of size 0, which keeps it apart from a missing chunk,
    // for which the result is null.
    ASSERT_NE(h2, nullptr);
    EXPECT_EQ(OktGetHandleSize(h2), 0);
    OktDisposeHandle(h2);
    // Type and id must both match: id 4 does not occur under this type, and no chunk has the other
    // type.
    EXPECT_EQ(doc_file_read_chunk(*reader, kTestType, 4, name, nullptr), nullptr);
    EXPECT_EQ(doc_file_read_chunk(*reader, OktFourCC("NONE"), 1, name, nullptr), nullptr);
}

// The values are 16-bit words in memory and go out most significant byte first, so the writer and
// the reader both have to convert by type. The file's last 8 bytes are the 4 of data, already
// even, and the 4 zero bytes that end the list.
TEST_F(DocFiles, TypedChunksAreStoredInFileOrder)
{
    const uint16_t values[2] = {0x1234, 0xABCD};
    DocTestBlock block{0, 0, kDocKindColor, false, false, 0, {}, {}};
    DocBytes data(4);
    std::memcpy(data.data(), values, 4);
    block.chunks = {{kSixteenBitType, 0, "", data}};
    const DocBytes file = write_blocks({block});
    EXPECT_EQ(DocBytes(file.end() - 8, file.end()), hex_bytes("1234ABCD 00000000"));
    auto reader = open(file);
    ASSERT_NE(reader, nullptr);
    OktHandle h = doc_file_read_chunk(*reader, kSixteenBitType, 0, nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    // The data are in machine order again, equal to what the writer was given.
    EXPECT_EQ(DocBytes(*h, *h + 4), data);
    OktDisposeHandle(h);
}

// Shows two ways to have no pixels: a block of 0 by 0, and a 10 by 10 block with kDocFlagNoPixels.
// Both carry a chunk, and the second has to be reachable through the first.
TEST_F(DocFiles, BlocksWithoutPixelsStopAfterTheHeader)
{
    DocTestBlock group{0, 0, kDocKindColor, false, false, 0, {}, {{kTestType, 0, "", {1, 2}}}};
    DocTestBlock shapes{10, 10, kDocKindColor, false, false, 0, {}, {{kTestType, 0, "", {3}}}};
    const DocBytes file = write([&](BufferedFile& f) {
        write_doc_test_block(f, group, true);
        std::unique_ptr<DocBlockWriter> w = doc_file_open_write(&f, 10, 10, kDocKindColor, 0, false, -1);
        // The flag is set before the header is written. The calls for level map, slot table and
        // planes are left out, so the chunk comes straight after the header.
        w->header.flags |= kDocFlagNoPixels;
        doc_file_write_header(*w);
        OktHandle h = OktNewHandle(1);
        **h = 3;
        doc_file_write_chunk(*w, h, kTestType, 0, nullptr);
        OktDisposeHandle(h);
        doc_file_end_chunks(*w);
        doc_file_close_write(std::move(w), false);
    });
    auto reader = open(file);
    ASSERT_NE(reader, nullptr);
    int32_t next = 0;
    ASSERT_EQ(doc_file_next_block(*reader, &next), DocChain::Next);
    EXPECT_EQ(next % 2, 0);
    // Opens on `in_` directly, because open() would close the input file and write it anew.
    auto second = doc_file_open_read(&in_, 256, next);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(doc_file_select_plane(*second, 0));
    // With no plane selected a row read reports the plane's end and stores nothing, so null can be
    // passed.
    EXPECT_EQ(doc_file_read_row(*second, nullptr), kDocRowPlaneDone);
    OktHandle h = doc_file_read_chunk(*second, kTestType, 0, nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(**h, 3);
    OktDisposeHandle(h);
    EXPECT_EQ(doc_file_next_block(*second, &next), DocChain::End);
}

// ---- Stored forms the writer does not make

// An uncompressed block of one plane at 64, without a level map.
DocBytes hand_block(uint16_t kind, uint16_t levels, uint16_t width, const DocBytes& rows)
{
    DocFileHeader h;
    h.version = kDocVersionPlain;
    // The height follows from the bytes given, so `rows` must hold whole rows: 3 grey bytes at
    // width 3 are 3 / 3 / 1 = 1 row.
    h.height = uint16_t(rows.size() / width / uint16_t(doc_kind_bytes(kind)));
    h.width = width;
    h.flags = kDocFlagUncompressed | kDocFlagNoLevelMap;
    h.pixel_kind = kind;
    h.levels = levels;
    h.plane_offset[0] = 64;
    DocBytes file(64);
    store_doc_file_header(h, file.data());
    file.insert(file.end(), rows.begin(), rows.end());
    return file;
}

// Sixteen levels run from 0 to 15 and are spread over 0 to 255 in steps of 255 / 15 = 17: 1 gives
// 17, 7 gives 119 and 15 gives 255. The levels wanted are the 256 that open() passes.
TEST_F(DocFiles, SixteenLevelsAreScaledToTheLevelsWanted)
{
    auto reader = open(hand_block(kDocKindMask8, 16, 4, {0, 1, 15, 7}));
    ASSERT_NE(reader, nullptr);
    ASSERT_TRUE(doc_file_select_plane(*reader, 0));
    uint8_t row[4];
    ASSERT_EQ(doc_file_read_row(*reader, row), kDocRowOk);
    EXPECT_EQ(DocBytes(row, row + 4), (DocBytes{0, 17, 255, 119}));
}

// The file holds one byte a pixel, but rows are handed out as 4-byte pixels, so the destination
// needs four times the width in bytes. Each grey is subtracted from 255: 0x40 becomes 0xBF in the
// three lower bytes, under a top byte of FF.
TEST_F(DocFiles, GreyRowsReadAsInvertedGreyPixels)
{
    auto reader = open(hand_block(kDocKindGrey, 256, 3, {0, 255, 0x40}));
    ASSERT_NE(reader, nullptr);
    ASSERT_TRUE(doc_file_select_plane(*reader, 0));
    uint32_t row[3];
    ASSERT_EQ(doc_file_read_row(*reader, row), kDocRowOk);
    EXPECT_EQ(row[0], 0xFFFFFFFFu);
    EXPECT_EQ(row[1], 0xFF000000u);
    EXPECT_EQ(row[2], 0xFFBFBFBFu);
}

TEST_F(DocFiles, CompressedBlockWithoutTableUsesTheBuiltInOne)
{
    // A block whose single row is a Huffman packet under the built-in
    // table, where every byte is its own code.
    DocFileHeader h;
    // The code count is left unset, and so the reader looks for the built-in table.
    h.version = kDocVersionPlain;
    h.height = 1;
    h.width = 3;
    h.flags = kDocFlagNoLevelMap;
    h.pixel_kind = kDocKindMask8;
    h.levels = 256;
    h.plane_offset[0] = 64;
    DocBytes file(64);
    store_doc_file_header(h, file.data());
    // The head is method 0, first byte 5 and total length 6; the two payload bytes are differences
    // from the byte to their left.
    const DocBytes packet = hex_bytes("00 05 0006 03 04"); // 5, 5 + 3, 8 + 4
    file.insert(file.end(), packet.begin(), packet.end());
    EXPECT_EQ(open(file), nullptr) << "without the program's resources there is no built-in table";

    // The built-in table comes from the standard resources, so the file that was refused above
    // opens once they can be found.
    setenv("LUMARTI_RESOURCE_DIR", LUMARTI_RUNTIME_DIR, 1);
    ASSERT_EQ(OktOpenStandardResources(), kOktNoErr);
    auto reader = open(file);
    ASSERT_NE(reader, nullptr);
    ASSERT_TRUE(doc_file_select_plane(*reader, 0));
    uint8_t row[3];
    ASSERT_EQ(doc_file_read_row(*reader, row), kDocRowOk);
    EXPECT_EQ(DocBytes(row, row + 3), (DocBytes{5, 8, 12}));
    close_open_resource_files();
    // The environment belongs to the whole process; left set, the variable would still be there
    // for the tests that run next.
    unsetenv("LUMARTI_RESOURCE_DIR");
}

// ---- Raw planes read in place

// A raw block of 300 x 300 colour pixels (rows of 1,200 bytes), its plane
// the last thing in the file: large enough to be read where the file is
// mapped.
class DocRawPlane : public DocFiles {
  protected:
    static constexpr int32_t kSide = 300;
    static constexpr size_t kRowBytes = size_t(kSide) * 4;

    void SetUp() override
    {
        DocFiles::SetUp();
        if (HasFatalFailure())
            return;
        block_ = DocTestBlock{kSide, kSide, kDocKindColor, true, false, 0, {}, {}};
        block_.planes.push_back(doc_test_plane(0, kDocKindColor, kSide, kSide, 41));
        file_ = write_blocks({block_});
        plane_ = load_doc_file_header(file_.data()).plane_offset[0];
        // The tests cut the file at plane_ plus a number of bytes, which is right as long as
        // nothing follows the plane: 300 rows of 1200 bytes have to end the file exactly.
        ASSERT_EQ(file_.size(), plane_ + kSide * kRowBytes);
    }
    // Reads rows in order until one fails, checking each before row
    // `trusted_rows` against the written pixels (`before_row` runs before
    // each); the failing row and its result, or kSide and kDocRowPlaneDone.
    std::pair<int32_t, int16_t> read_until_failure(DocBlockReader& reader,
                                                   const std::function<void(int32_t)>& before_row = {},
                                                   int32_t trusted_rows = kSide)
    {
        // No read can fail at row -1, so a plane that cannot be selected is not mistaken for a
        // failing row.
        if (!doc_file_select_plane(reader, 0))
            return {-1, -1};
        for (int32_t row = 0;; ++row) {
            if (before_row)
                before_row(row);
            // The extra pixel holds a marker that a write past the row would change. A fresh
            // buffer for each row also keeps a row that was not filled from passing on the pixels
            // of the one before.
            std::vector<uint32_t> got(kSide + 1, 0xEEEEEEEE);
            const int16_t result = doc_file_read_row(reader, got.data());
            if (result != kDocRowOk)
                return {row, result};
            EXPECT_EQ(got[kSide], 0xEEEEEEEE) << "nothing written past row " << row;
            const DocBytes& written = block_.planes[0].rows[size_t(row)];
            // Rows from trusted_rows on are read but not compared, since a file cut during the
            // reading may give zeros there.
            if (row < trusted_rows && std::memcmp(got.data(), written.data(), kRowBytes) != 0)
                ADD_FAILURE() << "row " << row << " differs";
        }
    }

    DocTestBlock block_;
    DocBytes file_;
    size_t plane_ = 0;
};

// A file that ends inside the plane fails at the row it cuts, as a plain
// read of the file does: the rows before it read exactly, that one gives the
// file's end, wherever the cut lies.
TEST_F(DocRawPlane, AFileEndingInsideThePlaneFailsAtTheRowItCuts)
{
    struct Case {
        const char* where;
        size_t end; // bytes of the plane the file keeps
        int32_t failing_row;
    };
    // `end` counts from the plane's start. Keeping 150 * 1200 + 7 bytes leaves rows 0 to 149 whole
    // and 7 bytes of row 150, so row 150 fails. A cut at exactly 200 * 1200 leaves nothing of row
    // 200, which has to fail in the same way.
    const Case cases[] = {
        {"inside a row of the mapped part", 150 * kRowBytes + 7, 150},
        {"between two rows", 200 * kRowBytes, 200},
        {"inside the last row", 299 * kRowBytes + 5, 299},
        {"before the last row", 299 * kRowBytes, 299},
        {"too early for a mapping to pay", 100 * kRowBytes + 1, 100},
        {"after the first row", kRowBytes, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        auto reader = open(DocBytes(file_.begin(), file_.begin() + long(plane_ + c.end)));
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(read_until_failure(*reader), std::make_pair(c.failing_row, int16_t(kOktEndOfFile)));
    }
    // The uncut file is the control: 300 good rows, then the plane's end and not the file's.
    auto whole = open(file_);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(read_until_failure(*whole), std::make_pair(kSide, kDocRowPlaneDone));
}

// The file cut short by another program while its plane is being read in
// place: no fault, the rows read before the cut are exact, and the reading
// fails with the file's end by the second page after the cut (the rows
// between, read as zeros, are never kept: the read fails).
TEST_F(DocRawPlane, AFileShortenedWhileItsPlaneIsReadFailsCleanly)
{
    auto reader = open(file_);
    ASSERT_NE(reader, nullptr);
    // 100 rows are 120000 bytes, so rows 0 to 99 lie before the cut.
    const size_t cut = plane_ + 100 * kRowBytes;
    const auto [failing_row, result] = read_until_failure(
        *reader,
        [&](int32_t row) {
            // Rows 0 to 49 have been read by now. Rows 50 to 99 are read after the cut and must
            // still be exact.
            if (row == 50) {
                ASSERT_EQ(::truncate((folder_ / "in").c_str(), off_t(cut)), 0);
            }
        },
        100);
    EXPECT_EQ(result, kOktEndOfFile);
    EXPECT_GE(failing_row, 100);
    // Two pages of 4096 bytes and one row are allowed past the cut: 120000 + 8192 + 1200 = 129392,
    // so row 107 is the last at which the reading may fail.
    EXPECT_LE(size_t(failing_row) * kRowBytes, cut - plane_ + 2 * 4096 + kRowBytes);
}

// The progress position follows the rows read in place.
TEST_F(DocRawPlane, ThePositionFollowsTheRowsRead)
{
    auto reader = open(file_);
    ASSERT_NE(reader, nullptr);
    ASSERT_TRUE(doc_file_select_plane(*reader, 0));
    std::vector<uint32_t> row(kSide);
    for (int32_t read = 0; read < 120; ++read)
        ASSERT_EQ(doc_file_read_row(*reader, row.data()), kDocRowOk);
    // Stopping at 120 of 300 rows tells a position that follows the rows from one that jumps to
    // the plane's end: it has to be 144000 bytes past the plane's start.
    EXPECT_EQ(doc_file_position(*reader), int64_t(plane_ + 120 * kRowBytes));
}

// ---- Damaged input

// A compressed block of run-coded mask rows with a chunk, and a second
// block after it.
class DocDamaged : public DocFiles {
  protected:
    // Three equal rows of 40 equal bytes make the writer choose run packets. Without a level map
    // the decode table starts at 64, right after the header, where one of the tests patches it.
    void SetUp() override
    {
        DocFiles::SetUp();
        if (HasFatalFailure())
            return;
        DocTestBlock first{40, 3, kDocKindMask8, false, false, 0, {}, {{kTestType, 5, "Name", {1, 2, 3, 4}}}};
        first.planes = {DocTestPlane{0, kDocKindMask8, {DocBytes(40, 9), DocBytes(40, 9), DocBytes(40, 9)}}};
        DocTestBlock second{0, 0, kDocKindColor, false, false, 0, {}, {}};
        file_ = write_blocks({first, second});
        header_ = load_doc_file_header(file_.data());
        packet_ = header_.plane_offset[0];
        // The patches address single bytes of a run packet, so under another method their cases
        // would mean something else.
        ASSERT_EQ(file_[packet_], kDocMethodRuns);
        chunk_ = header_.chunk_area_offset;
    }
    // The result of reading the first row of the patched file.
    int16_t first_row(const DocBytes& file)
    {
        // The results -1000 and -1001 tell a failed open and an absent plane from the row results
        // that the tests expect.
        auto reader = open(file);
        if (!reader)
            return -1000;
        if (!doc_file_select_plane(*reader, 0))
            return -1001;
        uint8_t row[40 + 8];
        // The marker sits just after the row's 40 bytes, where a damaged repeat count would write
        // first.
        row[40] = 0xEE;
        const int16_t result = doc_file_read_row(*reader, row);
        EXPECT_EQ(row[40], 0xEE) << "nothing written past the row";
        return result;
    }
    // Works on a copy, so file_ stays intact for the next case, and stores the value big-endian
    // like the file's own fields.
    DocBytes patched16(size_t at, uint16_t value) const
    {
        DocBytes f = file_;
        store_be16(&f[at], value);
        return f;
    }
    DocBytes patched32(size_t at, uint32_t value) const
    {
        DocBytes f = file_;
        store_be32(&f[at], value);
        return f;
    }

    DocBytes file_;
    DocFileHeader header_;
    size_t packet_ = 0;
    size_t chunk_ = 0;
};

// The control for the tests below: a refusal there shows something only if the file reads before
// it is damaged.
TEST_F(DocDamaged, TheUndamagedFileReads)
{
    EXPECT_EQ(first_row(file_), kDocRowOk);
}

// In the header, 34 is the code count, 10 the pixel kind and 12 the levels. A cut at 40 ends
// inside the 64-byte header, one at 66 inside the first 4-byte table entry, and a base 10 bytes
// before the end leaves too little for a header. These have to give a null reader, not one that
// fails at a later call.
TEST_F(DocDamaged, DamagedHeadersAndTablesFailTheOpen)
{
    EXPECT_EQ(open(DocBytes(file_.begin(), file_.begin() + 40)), nullptr) << "truncated header";
    EXPECT_EQ(open(patched16(34, 512)), nullptr) << "too many table entries";
    EXPECT_EQ(open(patched16(34, 0x8001)), nullptr) << "a negative count as a signed field";
    EXPECT_EQ(open(DocBytes(file_.begin(), file_.begin() + 66)), nullptr) << "table past the end";
    EXPECT_EQ(open(patched16(64 + 2, 0x0100)), nullptr) << "table child past the table";
    EXPECT_EQ(open(patched16(10, 3)), nullptr) << "unknown pixel kind";
    EXPECT_EQ(open(patched16(12, 300)), nullptr) << "too many levels";
    EXPECT_EQ(open(file_, int32_t(file_.size()) - 10), nullptr) << "a base without room for a header";
}

// Offset 14 is the first plane's: a bad value there still lets the block open and makes the
// selection fail. Offset 26 is the slot table's, and reading plane 0 does not depend on it.
TEST_F(DocDamaged, PlanesOutsideTheFileAreAbsent)
{
    auto reader = open(patched32(14, uint32_t(file_.size()) + 10));
    ASSERT_NE(reader, nullptr);
    EXPECT_FALSE(doc_file_select_plane(*reader, 0));
    EXPECT_EQ(first_row(patched32(26, 0xFFFFFFF0)), kDocRowOk) << "slot table unused for planes 0 to 2";
}

TEST_F(DocDamaged, DamagedPacketsAreRefusedByTheRowRead)
{
    struct Case {
        const char* what;
        size_t at;
        DocBytes bytes;
        int16_t result;
    };
    // The intact packet is 8 bytes: method, first byte, the length 8 in two bytes, then a run
    // item, its count, its value and a pad byte. A raw packet would be 4 + 39 + 1 = 44 bytes, so
    // 46 is too long. The count is stored less one, so 39 asks for 40 bytes where 39 remain. Taken
    // as Huffman codes, the 4 payload bytes hold 32 bits, too few for 39 codes.
    const Case cases[] = {
        {"length below 6", packet_ + 2, {0, 2}, kDocRowBadLength},
        {"length above the raw packet", packet_ + 2, {0, 46}, kDocRowBadLength},
        {"unknown method", packet_, {3}, kDocRowUndecodable},
        {"repeat past the row's end", packet_ + 5, {39}, kDocRowUndecodable},
        {"unknown run item", packet_ + 4, {7}, kDocRowUndecodable},
        {"raw payload shorter than the row", packet_, {kDocMethodRaw}, kDocRowUndecodable},
        {"codes past the packet", packet_, {kDocMethodHuffman}, kDocRowUndecodable},
    };
    for (const Case& c : cases) {
        DocBytes f = file_;
        std::copy(c.bytes.begin(), c.bytes.end(), f.begin() + long(c.at));
        EXPECT_EQ(first_row(f), c.result) << c.what;
    }
    // The cut leaves the head and one payload byte, so the length passes and the read itself runs
    // into the file's end.
    EXPECT_EQ(first_row(DocBytes(file_.begin(), file_.begin() + long(packet_) + 5)), kOktEndOfFile)
        << "truncated row";
}

TEST_F(DocDamaged, DamagedChunkEntriesGiveNoData)
{
    // Damage in the chunk area must not fail the open; it shows as a chunk that is not found.
    const auto lookup = [&](const DocBytes& f) {
        auto reader = open(f);
        EXPECT_NE(reader, nullptr);
        OktHandle h = reader ? doc_file_read_chunk(*reader, kTestType, 5, nullptr, nullptr) : nullptr;
        const bool found = h != nullptr;
        OktDisposeHandle(h);
        return found;
    };
    EXPECT_TRUE(lookup(file_));
    // Within an entry, 0 is its length, 12 the data length and 16 the name field's length; 52 in
    // the header is the chunk area. An area starting 2 bytes before the end has no room even for a
    // 4-byte entry length.
    EXPECT_FALSE(lookup(patched32(chunk_, 0x7FFFFFF0))) << "entry past the end";
    EXPECT_FALSE(lookup(patched32(chunk_, 10))) << "entry shorter than its head";
    EXPECT_FALSE(lookup(patched32(chunk_ + 12, 1000))) << "data longer than the entry";
    EXPECT_FALSE(lookup(patched16(chunk_ + 16, 100))) << "name longer than the entry";
    EXPECT_FALSE(lookup(patched32(52, uint32_t(file_.size()) - 2))) << "area past the end";
}

TEST_F(DocDamaged, TheBlockChainOnlyMovesForward)
{
    struct Case {
        const char* what;
        uint32_t offset;
        DocChain chain;
    };
    // A next block has to start past this header, on an even offset and with 64 bytes left in the
    // file. The second block is a bare header at the file's end, so 32 bytes before the end falls
    // in its middle. Zero is the ordinary end of the chain, not damage.
    const Case cases[] = {
        {"no next block", 0, DocChain::End},
        {"into its own header", 2, DocChain::Damaged},
        {"odd", header_.next_block_offset + 1, DocChain::Damaged},
        {"no room for a header", uint32_t(file_.size()) - 32, DocChain::Damaged},
        {"past the end", 0xFFFFFFFE, DocChain::Damaged},
        {"as written", header_.next_block_offset, DocChain::Next},
    };
    for (const Case& c : cases) {
        auto reader = open(patched32(56, c.offset));
        ASSERT_NE(reader, nullptr);
        int32_t next = -1;
        EXPECT_EQ(doc_file_next_block(*reader, &next), c.chain) << c.what;
        // The offset given back is checked for DocChain::Next alone; this test asks nothing of it
        // after the other results.
        if (c.chain == DocChain::Next) {
            EXPECT_EQ(next, int32_t(c.offset));
        }
    }
}

} // namespace
