// tests/fileio/tiff_writer_test.cpp: the layout of written TIFF files byte
// by byte, the CMYK and alpha samples, and round trips through the reader.
#include <gtest/gtest.h>

#include "fileio/tiff_internal.h"
#include "fileio/tiff_writer.h"
#include "layers/mask_records.h"
#include "tests/fileio/tiff_fixture.h"

namespace {

uint32_t tiff_le16(const std::vector<uint8_t>& b, size_t at)
{
    // No bounds check here: the caller must know that at + 1 lies inside the bytes, which is why
    // most tests assert the file size before reading fields.
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8;
}
uint32_t tiff_le32(const std::vector<uint8_t>& b, size_t at)
{
    return tiff_le16(b, at) | tiff_le16(b, at + 2) << 16;
}
// Where the entry of `tag` lies in the written file's directory; 0 when it has none.
size_t tiff_entry_at(const std::vector<uint8_t>& b, uint32_t tag)
{
    // The written file keeps its only directory right after the 8-byte header: the entry count at
    // 8, then 12-byte entries from 10. An entry can therefore never lie at 0, which leaves 0 free
    // to mean "not found".
    for (size_t i = 0, count = tiff_le16(b, 8); i < count; ++i)
        if (tiff_le16(b, 10 + 12 * i) == tag)
            return 10 + 12 * i;
    return 0;
}

// One picture size and sample choice with the layout expected for it. The three places are file
// offsets: the strip offset table, the strip byte count table after it, and the first pixel byte.
struct TiffLayoutCase {
    const char* name;
    int32_t width, height;
    bool cmyk, alpha;
    int32_t samples, rows_per_strip, strips;
    uint32_t offsets_at, counts_at, data_at;
    bool long_counts;
};

// Worked for cmyk_alpha_100: a row is 100 * 5 = 500 bytes, 32000 / 500 gives 64 rows a strip, so
// 100 rows need 2 strips. BitsPerSample starts at 198 and takes 5 * 2 bytes, putting the offsets
// at 208; two LONGs lead to 216 and two SHORT counts to 220.
const TiffLayoutCase kTiffLayoutCases[] = {
    {"rgb_100", 100, 100, false, false, 3, 106, 1, 204, 208, 210, false},
    {"rgb_1000", 1000, 1000, false, false, 3, 10, 100, 204, 604, 804, false},
    {"cmyk_alpha_100", 100, 100, true, true, 5, 64, 2, 208, 216, 220, false},
    {"rgb_alpha_is_four", 100, 100, false, true, 4, 80, 2, 206, 214, 218, false},
    // A row above 32,000 bytes is a strip of its own; above 65,535 its count is a LONG.
    {"wide_row_one_per_strip", 12000, 3, false, false, 3, 1, 3, 204, 216, 222, false},
    {"cmyk_alpha_wider_than_13107", 14000, 3, true, true, 5, 1, 3, 208, 220, 232, true},
};

class TiffLayout : public testing::TestWithParam<TiffLayoutCase> {};

TEST_P(TiffLayout, StripsAndTablePlaces)
{
    const TiffLayoutCase& c = GetParam();
    const TiffWriteLayout layout = tiff_write_layout(c.width, c.height, c.cmyk, c.alpha);
    EXPECT_EQ(layout.samples, c.samples);
    EXPECT_EQ(layout.rows_per_strip, c.rows_per_strip);
    EXPECT_EQ(layout.strips, c.strips);
    EXPECT_EQ(layout.offsets_at, c.offsets_at);
    EXPECT_EQ(layout.counts_at, c.counts_at);
    EXPECT_EQ(layout.data_at, c.data_at);
    EXPECT_EQ(layout.long_counts, c.long_counts);
}

// The case's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Sizes, TiffLayout, testing::ValuesIn(kTiffLayoutCases),
                         [](const auto& c) { return std::string(c.param.name); });

class TiffWriterTest : public TiffFileTest {
  protected:
    // Saves the document and returns the file's bytes, or an empty vector when the writer reports
    // failure. The colour choice goes through the global g_tiff_rgb_choice, which keeps its value
    // after the call.
    std::vector<uint8_t> write(DocumentRecord* document, bool rgb, bool with_alpha)
    {
        g_tiff_rgb_choice = rgb ? 1 : 0;
        if (tiff_write_document(document, with_alpha, false) != 0)
            return {};
        // The name is length-prefixed: byte 0 holds the length and the characters start at byte 1,
        // with no reliance on a terminator.
        return file_bytes(
            std::string(reinterpret_cast<const char*>(document->file_name + 1), document->file_name[0]));
    }
};

TEST_F(TiffWriterTest, A100By100RgbFileByteByByte)
{
    DocumentRecord* document = make_document(100, 100, "out.tif");
    const std::vector<uint8_t> bytes = write(document, true, false);
    ASSERT_EQ(bytes.size(), 210u + 30000u);
    EXPECT_EQ(bytes[0], 'I');
    EXPECT_EQ(bytes[1], 'I');
    EXPECT_EQ(tiff_le16(bytes, 2), 42u);
    EXPECT_EQ(tiff_le32(bytes, 4), 8u);
    EXPECT_EQ(tiff_le16(bytes, 8), 14u);
    struct Entry {
        uint32_t tag, type, count, value;
    };
    // Tags ascend, as TIFF requires. With a single strip, 273 and 279 hold the data offset and
    // byte count themselves, not the places of tables. RowsPerStrip stays 106 although the picture
    // has only 100 rows.
    const Entry want[14] = {
        {254, 4, 1, 0},   {256, 3, 1, 100}, {257, 3, 1, 100}, {258, 3, 3, 198}, {259, 3, 1, 1},
        {262, 3, 1, 2},   {273, 4, 1, 210}, {277, 3, 1, 3},   {278, 4, 1, 106}, {279, 3, 1, 30000},
        {282, 5, 1, 182}, {283, 5, 1, 190}, {284, 3, 1, 1},   {296, 3, 1, 2},
    };
    for (size_t i = 0; i < 14; ++i) {
        const size_t e = 10 + 12 * i;
        EXPECT_EQ(tiff_le16(bytes, e), want[i].tag) << i;
        EXPECT_EQ(tiff_le16(bytes, e + 2), want[i].type) << i;
        EXPECT_EQ(tiff_le32(bytes, e + 4), want[i].count) << i;
        // A SHORT sits in the first two bytes of the 4-byte value field. Tag 258 has three SHORTs,
        // 6 bytes, so its field is an offset instead; 198 is small enough for the 16-bit read to
        // get it whole.
        EXPECT_EQ(want[i].type == 3 ? tiff_le16(bytes, e + 8) : tiff_le32(bytes, e + 8), want[i].value) << i;
    }
    // The next-directory offset follows the 14 entries, at 10 + 12 * 14 = 178; 0 ends the chain.
    EXPECT_EQ(tiff_le32(bytes, 178), 0u);
    // 150 pixels per inch, times 10000 over 10000, both ways.
    EXPECT_EQ(tiff_le32(bytes, 182), 1500000u);
    EXPECT_EQ(tiff_le32(bytes, 186), 10000u);
    EXPECT_EQ(tiff_le32(bytes, 190), 1500000u);
    EXPECT_EQ(tiff_le32(bytes, 194), 10000u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(tiff_le16(bytes, 198 + 2 * i), 8u);
    for (size_t i = 204; i < 210; ++i)
        EXPECT_EQ(bytes[i], 0) << "the reserved tables are left zero";
    const std::vector<uint32_t> pixels = plane_pixels(&document->color_plane, 100, 100);
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint8_t* rgb = bytes.data() + 210 + 3 * i;
        // Samples are stored in R, G, B order, while the plane keeps a pixel as 0xAARRGGBB; its
        // top byte is not written and is masked off.
        ASSERT_EQ(uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2], pixels[i] & 0xFFFFFFu) << i;
    }
}

TEST_F(TiffWriterTest, StripTablesOfAManyStripFile)
{
    // 1000 wide: 10 rows a strip; 25 rows make strips of 30000, 30000 and 15000 bytes.
    DocumentRecord* document = make_document(25, 1000, "strips.tif");
    const std::vector<uint8_t> bytes = write(document, true, false);
    ASSERT_EQ(bytes.size(), 222u + 75000u);
    // Entries 6 and 9 are StripOffsets and StripByteCounts. Three values no longer fit an entry,
    // so both now point to tables: 204 + 3 * 4 = 216, and 216 + 3 * 2 = 222, where the pixels
    // start.
    EXPECT_EQ(tiff_le32(bytes, 10 + 12 * 6 + 4), 3u);
    EXPECT_EQ(tiff_le32(bytes, 10 + 12 * 6 + 8), 204u);
    EXPECT_EQ(tiff_le32(bytes, 10 + 12 * 9 + 8), 216u);
    EXPECT_EQ(tiff_le32(bytes, 204), 222u);
    EXPECT_EQ(tiff_le32(bytes, 208), 30222u);
    EXPECT_EQ(tiff_le32(bytes, 212), 60222u);
    EXPECT_EQ(tiff_le16(bytes, 216), 30000u);
    EXPECT_EQ(tiff_le16(bytes, 218), 30000u);
    EXPECT_EQ(tiff_le16(bytes, 220), 15000u);
    DocumentRecord* back = read_file("strips.tif");
    ASSERT_NE(back, nullptr);
    std::vector<uint32_t> want = plane_pixels(&document->color_plane, 25, 1000);
    // A three-sample file carries no top byte, and the reader is expected to fill it with 0xFF.
    for (uint32_t& p : want)
        p |= 0xFF000000u;
    EXPECT_EQ(pixels_of(back), want);
}

TEST_F(TiffWriterTest, CmykWithAlphaFromTheFirstMask)
{
    DocumentRecord* document = make_document(3, 4, "cmyk.tif");
    add_user_mask(document, 3, 4, 0, "first");
    add_user_mask(document, 3, 4, 1, "second");
    // The third colour is the one that exercises K: 0x102030 gives C, M, Y of 239, 223, 207, so K
    // is 207 and 32, 16, 0 remain.
    const uint32_t row[4] = {0xFFFF0000, 0xFF00FF00, 0xFF102030, 0xFFFFFFFF};
    for (int16_t y = 0; y < 3; ++y)
        ASSERT_TRUE(tile_grid_put_row(&document->color_plane, y, 0, 4, row));
    const std::vector<uint8_t> bytes = write(document, false, true);
    // Five samples, BitsPerSample at 198, one strip: its offset and count in their entries.
    ASSERT_EQ(bytes.size(), 214u + 60u);
    EXPECT_EQ(tiff_le16(bytes, 8), 14u);
    EXPECT_EQ(tiff_le16(bytes, tiff_entry_at(bytes, 262) + 8), 5u);
    EXPECT_EQ(tiff_le16(bytes, tiff_entry_at(bytes, 277) + 8), 5u);
    EXPECT_EQ(tiff_le32(bytes, tiff_entry_at(bytes, 258) + 4), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(tiff_le16(bytes, 198 + 2 * i), 8u);
    EXPECT_EQ(tiff_le32(bytes, tiff_entry_at(bytes, 273) + 8), 214u);
    EXPECT_EQ(tiff_le32(bytes, tiff_entry_at(bytes, 279) + 8), 60u);
    // The last sample is said to be unassociated alpha, by the last entry,
    // in NewSubfileType's place (whose 0 is the default).
    EXPECT_EQ(tiff_entry_at(bytes, 254), 0u);
    // Dropping 254 and adding 338 keeps the count at 14, so later places do not move, but each
    // entry between them shifts down by one. Hence the lookups by tag instead of by fixed index.
    ASSERT_EQ(tiff_entry_at(bytes, 338), 10u + 12 * 13);
    EXPECT_EQ(tiff_le16(bytes, 10 + 12 * 13 + 2), 3u);
    EXPECT_EQ(tiff_le32(bytes, 10 + 12 * 13 + 4), 1u);
    EXPECT_EQ(tiff_le16(bytes, 10 + 12 * 13 + 8), 2u);
    // Simple rule: C = 255 - R ..., K = min, less K; alpha = the first mask's values.
    const uint8_t cmyk[4][4] = {{0, 255, 255, 0}, {255, 0, 255, 0}, {32, 16, 0, 207}, {0, 0, 0, 0}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            const uint8_t* p = bytes.data() + 214 + 20 * y + 5 * x;
            EXPECT_TRUE(std::equal(p, p + 4, cmyk[x])) << y << "," << x;
            EXPECT_EQ(p[4], uint8_t(x * 13 + y * 5)) << y << "," << x;
        }
    // Back through the reader: the same colours, the alpha as a mask.
    DocumentRecord* back = read_file("cmyk.tif");
    ASSERT_NE(back, nullptr);
    // Taking K out loses nothing: 255 - 32 - 207 gives back 16, the red of 0x102030. The top byte
    // is expected to be 0 here.
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(pixels_of(back)[size_t(x)], row[x] & 0xFFFFFFu) << x;
    // The document had two masks, but the file carries one alpha sample, so just one comes back.
    ASSERT_EQ(user_masks_of(back).size(), 1u);
    uint8_t values[4] = {};
    ASSERT_TRUE(tile_grid_get_byte_row(&user_masks_of(back)[0]->mask_pixels, 2, 0, 4, values, 0));
    EXPECT_EQ(values[3], uint8_t(3 * 13 + 2 * 5));
    EXPECT_EQ(g_tiff_rgb_choice, 0);
}

TEST_F(TiffWriterTest, AlphaWithoutMasksIsLeftOut)
{
    DocumentRecord* document = make_document(2, 2, "plain.tif");
    for (const bool rgb : {true, false}) {
        const std::vector<uint8_t> bytes = write(document, rgb, true);
        // Entry 7 is SamplesPerPixel: with no mask to supply alpha, the request adds nothing to
        // the 3 or 4 colour samples.
        EXPECT_EQ(tiff_le16(bytes, 10 + 12 * 7 + 8), rgb ? 3u : 4u);
        EXPECT_EQ(tiff_entry_at(bytes, 338), 0u) << "no extra sample to tell of";
        EXPECT_EQ(tiff_entry_at(bytes, 254), 10u);
    }
}

TEST_F(TiffWriterTest, RowsAboveASHORTCountGetLONGCounts)
{
    // A CMYK row with alpha of 14,000 pixels is 70,000 bytes: no 16-bit count holds it.
    DocumentRecord* document = make_document(2, 14000, "wide.tif");
    // The mask is essential: without it alpha is dropped and a row is 56,000 bytes, which a SHORT
    // still holds.
    add_user_mask(document, 2, 14000, 0, "alpha");
    const std::vector<uint8_t> bytes = write(document, false, true);
    ASSERT_EQ(bytes.size(), 224u + 140000u);
    EXPECT_EQ(tiff_le16(bytes, tiff_entry_at(bytes, 279) + 2), 4u);
    // Two strips of one row each: the offsets take 208 to 216 and the LONG counts 216 to 224,
    // where the pixels start.
    EXPECT_EQ(tiff_le32(bytes, tiff_entry_at(bytes, 279) + 8), 216u);
    EXPECT_EQ(tiff_le32(bytes, 208), 224u);
    EXPECT_EQ(tiff_le32(bytes, 212), 70224u);
    EXPECT_EQ(tiff_le32(bytes, 216), 70000u);
    EXPECT_EQ(tiff_le32(bytes, 220), 70000u);
    DocumentRecord* back = read_file("wide.tif");
    ASSERT_NE(back, nullptr);
    // The last pixel of the second row, so it comes from the end of the second strip.
    EXPECT_EQ(pixels_of(back)[size_t(14000 + 13999)],
              plane_pixels(&document->color_plane, 2, 14000)[27999] & 0xFFFFFFu);
}

TEST_F(TiffWriterTest, AnEmptyPictureIsRefused)
{
    DocumentRecord* document = make_document(2, 2, "empty.tif");
    document->width = 0;
    EXPECT_EQ(tiff_write_document(document, false, false), 1);
    // Zero width is needed only for the refused save; the record then matches its 2 by 2 pixels
    // again.
    document->width = 2;
    EXPECT_EQ(only_alert(), kTiffAlertEmptyPicture);
    EXPECT_TRUE(stray_files({}).empty());
}

} // namespace
