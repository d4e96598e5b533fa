// The EPS and DCS writer's pieces: the 32-byte header, the sizes of the page,
// the composite and the preview, the TIFF preview's directory, hex lines,
// the routing of lines to the main file and the plates, plate names, grey
// bytes and the recorded option word.
#include "fileio/eps_writer.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fileio/eps_options.h"
#include "fileio/eps_stream.h"
#include "fileio/eps_writer_internal.h"

namespace {

// Builds the value byte by byte, lowest first, so the tests read the little-endian fields the same
// way on any host and at any alignment. Each byte is widened before its shift; otherwise a top
// byte of 0x80 or more would be shifted into the sign bit of an int.
uint32_t le32(const uint8_t* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}
uint16_t le16(const uint8_t* at)
{
    return uint16_t(at[0] | at[1] << 8);
}

// The three arguments land as little-endian words at offsets 8, 20 and 24: 0x1234 becomes 34 12 00
// 00, and 0x0A0B0C becomes 0C 0B 0A 00. The word at 4 is fixed at 32, the header's own size,
// because the PostScript follows it directly. Offsets 12 to 19 stay zero.
TEST(EpsHeader, StartsWithTheSignatureAndThePostScriptAt32)
{
    uint8_t header[kEpsHeaderSize];
    eps_store_header(header, 0x1234, 0x1266, 0x0A0B0C);
    const std::vector<uint8_t> want = {0xC5, 0xD0, 0xD3, 0xC6, 32,   0, 0,    0,    0x34, 0x12, 0,
                                       0,    0,    0,    0,    0,    0, 0,    0,    0,    0x66, 0x12,
                                       0,    0,    0x0C, 0x0B, 0x0A, 0, 0xFF, 0xFF, 0,    0};
    EXPECT_EQ(std::vector<uint8_t>(header, header + kEpsHeaderSize), want);
}

// One row of the layout table. The rows are filled by position, so the order of the width and
// height pairs matters: page, then composite, then preview.
struct LayoutCase {
    const char* name;
    int32_t width, height;
    double resolution;
    int32_t page_w, page_h, composite_w, composite_h, preview_w, preview_h;
};
// Worked by hand: page = pixels x 72 / resolution rounded; composite =
// pixels x min(1, 72 / resolution) truncated; a preview above 512,000 bytes
// is divided by d = 100 / sqrt(512000 / (w h 4)) percent, rounded up.
const LayoutCase kLayoutCases[] = {
    {"at_72_the_page_is_the_pixels", 300, 200, 72.0, 300, 200, 300, 200, 300, 200},
    {"at_300_scaled_by_72_over_300", 1000, 500, 300.0, 240, 120, 240, 120, 240, 120},
    {"at_36_the_composite_keeps_the_size", 100, 50, 36.0, 200, 100, 100, 50, 200, 100},
    // 1000 x 1000 x 4 = 4e6: d = int(100 / sqrt(0.128)) = 279, (100000 + 278) / 279 = 359.
    {"a_large_preview_is_reduced", 1000, 1000, 72.0, 1000, 1000, 1000, 1000, 359, 359},
    // 400 x 320 x 4 = 512,000 exactly: kept.
    {"exactly_512000_bytes_is_kept", 400, 320, 72.0, 400, 320, 400, 320, 400, 320},
};
class EpsLayouts : public testing::TestWithParam<LayoutCase> {};
// The row at resolution 36 tells the three sizes apart: 72 / 36 = 2 doubles the page to 200 x 100,
// min(1, 2) = 1 leaves the composite at 100 x 50, and the preview follows the page, not the
// composite.
TEST_P(EpsLayouts, GiveTheWorkedSizes)
{
    const LayoutCase& c = GetParam();
    const EpsLayout l = eps_layout(c.width, c.height, c.resolution);
    EXPECT_EQ(l.page_width, c.page_w);
    EXPECT_EQ(l.page_height, c.page_h);
    EXPECT_EQ(l.composite_width, c.composite_w);
    EXPECT_EQ(l.composite_height, c.composite_h);
    EXPECT_EQ(l.preview_width, c.preview_w);
    EXPECT_EQ(l.preview_height, c.preview_h);
}
// The lambda turns each row's name into the test's suffix, so names must be unique and hold only
// letters, digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Cases, EpsLayouts, testing::ValuesIn(kLayoutCases),
                         [](const auto& c) { return std::string(c.param.name); });

// The directory entry with `tag` (12 bytes from offset 10), or null.
const uint8_t* tiff_entry(const std::vector<uint8_t>& head, uint16_t tag)
{
    // The directory starts at offset 8 with a 16-bit entry count; the entries follow from offset
    // 10. Each begins with its tag, then type at +2, count at +4 and value or offset at +8.
    const int count = le16(&head[8]);
    for (int i = 0; i < count; ++i)
        if (le16(&head[size_t(10 + 12 * i)]) == tag)
            return &head[size_t(10 + 12 * i)];
    return nullptr;
}

// The layout has to come first, since its data offset is the size of everything before the pixels.
// The buffer holds just that part, so a head that ran into the pixel area would overrun it.
std::vector<uint8_t> preview_head(int32_t width, int32_t height, EpsPreviewLayout* layout)
{
    *layout = eps_preview_layout(width, height);
    std::vector<uint8_t> head(size_t(layout->data_offset));
    eps_store_preview_head(head.data(), width, height, *layout);
    return head;
}

// 12000 / (3 x 100) = 40 rows, and width 4000 fills a strip with exactly one row. Width 5000 needs
// 15000 bytes a row, which would divide to 0, so the result is held at 1 or more.
TEST(EpsPreview, RowsPerStripAre12000OverThreeWidths)
{
    for (const auto& [width, rows] :
         std::vector<std::pair<int32_t, int32_t>>{{100, 40}, {4000, 1}, {5000, 1}, {1, 4000}})
        EXPECT_EQ(eps_preview_layout(width, 10000).rows_per_strip, rows) << width;
}

TEST(EpsPreview, OneStripKeepsItsOffsetAndCountInTheEntries)
{
    EpsPreviewLayout layout;
    const std::vector<uint8_t> head = preview_head(100, 30, &layout); // 40 rows a strip
    ASSERT_EQ(layout.strips, 1);
    EXPECT_EQ(std::string(head.begin(), head.begin() + 2), "II");
    EXPECT_EQ(le16(&head[2]), 42);
    EXPECT_EQ(le32(&head[4]), 8u);
    EXPECT_EQ(le16(&head[8]), 11);
    EXPECT_EQ(le32(&head[8 + 2 + 11 * 12]), 0u); // no next directory
    // Directory 8 + 2 + 11 x 12 + 4 = 146, three 16-bit sample depths to 152, then 4 bytes of
    // offset and 2 of byte count for each strip. One strip gives 158, two give 164 and three give
    // 170. The table space is there even when the entry itself holds the value.
    EXPECT_EQ(layout.data_offset, 158);
    const uint8_t* offsets = tiff_entry(head, 273);
    ASSERT_NE(offsets, nullptr);
    // Type 4 is TIFF's 32-bit integer. A single offset fits the entry's four value bytes, so it is
    // stored there and not as a pointer to a table.
    EXPECT_EQ(le16(offsets + 2), 4);
    EXPECT_EQ(le32(offsets + 4), 1u);
    EXPECT_EQ(le32(offsets + 8), 158u);
    const uint8_t* counts = tiff_entry(head, 279);
    ASSERT_NE(counts, nullptr);
    EXPECT_EQ(le16(counts + 8), 100 * 30 * 3);
    EXPECT_EQ(le16(&head[146]), 8);
    EXPECT_EQ(le16(&head[148]), 8);
    EXPECT_EQ(le16(&head[150]), 8);
    // Tag 258 carries 146 because three 16-bit depths need six bytes and cannot fit in the entry;
    // its value is the offset of the three eights checked above.
    const std::pair<uint16_t, uint32_t> shorts[] = {{256, 100}, {257, 30}, {258, 146}, {259, 1},
                                                    {262, 2},   {277, 3},  {284, 1}};
    for (const auto& [tag, value] : shorts) {
        const uint8_t* entry = tiff_entry(head, tag);
        ASSERT_NE(entry, nullptr) << tag;
        EXPECT_EQ(le16(entry + 8), value) << tag;
    }
    // Rows per strip stays at the nominal 40 although the picture has only 30 rows; the byte
    // count, 9000, reflects the real height.
    EXPECT_EQ(le32(tiff_entry(head, 278) + 8), 40u);
}

TEST(EpsPreview, TwoStripsStoreBothCountsInTheEntryAndMoreUseTheTables)
{
    EpsPreviewLayout layout;
    const std::vector<uint8_t> two = preview_head(100, 50, &layout); // 40 + 10 rows
    ASSERT_EQ(layout.strips, 2);
    // Two 16-bit counts take exactly the four value bytes, so both sit in the entry: 40 x 300 =
    // 12000 and 10 x 300 = 3000. The two offsets need eight bytes and go to the table at 152.
    const uint8_t* counts = tiff_entry(two, 279);
    EXPECT_EQ(le16(counts + 8), 12000);
    EXPECT_EQ(le16(counts + 10), 3000);
    EXPECT_EQ(le32(tiff_entry(two, 273) + 8), 152u);
    EXPECT_EQ(le32(&two[152]), 164u);
    EXPECT_EQ(le32(&two[156]), 164u + 12000u);

    const std::vector<uint8_t> three = preview_head(100, 90, &layout); // 40 + 40 + 10
    ASSERT_EQ(layout.strips, 3);
    // Three counts take six bytes and no longer fit, so the entry points past the three offsets,
    // to 152 + 12 = 164.
    EXPECT_EQ(le32(tiff_entry(three, 279) + 8), 152u + 12u);
    EXPECT_EQ(le16(&three[164]), 12000);
    EXPECT_EQ(le16(&three[166]), 12000);
    EXPECT_EQ(le16(&three[168]), 3000);
    // The third offset, at 152 + 8, is the data start plus two full strips of 12000 bytes.
    EXPECT_EQ(le32(&three[160]), 170u + 24000u);
    EXPECT_EQ(layout.total, 170 + 100 * 90 * 3);
}

// A save's streams collected in memory.
class EpsLines : public testing::Test {
  protected:
    void SetUp() override
    {
        for (int i = 0; i < kEpsStreamCount; ++i)
            save_.streams[i].attach_memory(&out_[i]);
        // eps_write_line takes no save argument and finds its streams through this global, so it
        // must be set before any line is written.
        g_eps_save = &save_;
    }
    // Clears the global so that it does not point at a destroyed fixture once the test ends.
    void TearDown() override { g_eps_save = nullptr; }
    EpsSave save_;
    std::string out_[kEpsStreamCount];
};

TEST_F(EpsLines, TargetsNameTheMainFileOnePlateEveryPlateOrAll)
{
    eps_write_line("main", 0);
    eps_write_line("black", 1);
    eps_write_line("cyan", 4);
    eps_write_line("plates", 7);
    eps_write_line("all", 8);
    eps_write_line("hex5", 5); // no hexachrome: a fifth plate stream is not written
    EXPECT_EQ(out_[0], "main\nall\n");
    EXPECT_EQ(out_[1], "black\nplates\nall\n");
    EXPECT_EQ(out_[2], "plates\nall\n");
    EXPECT_EQ(out_[3], "plates\nall\n");
    EXPECT_EQ(out_[4], "cyan\nplates\nall\n");
    EXPECT_EQ(out_[6], "");
    // Inside the composite, lines meant for plates go to the main file instead. Target 7 gives one
    // line there, not one for each plate, and the plate files stay as they were.
    save_.in_composite = true;
    eps_write_line("composite", 7);
    eps_write_line("composite", 1);
    EXPECT_EQ(out_[0], "main\nall\ncomposite\ncomposite\n");
    EXPECT_EQ(out_[1], "black\nplates\nall\n");
}

// 2000 characters become 1023 plus the newline, so a cut line still ends properly.
TEST_F(EpsLines, ALineIsCutSoThatItsNewLineFits1024Bytes)
{
    const std::string long_text(2000, 'x');
    eps_write_line(long_text.c_str(), 0);
    ASSERT_EQ(out_[0].size(), 1024u);
    EXPECT_EQ(out_[0].back(), '\n');
}

TEST_F(EpsLines, HexLinesHold32BytesAsUpperCaseDigitsAndEndWithCrLf)
{
    std::vector<uint8_t> bytes(70);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(0xA0 + i);
    eps_write_hex(&save_.streams[0], bytes.data(), int32_t(bytes.size()));
    std::string want;
    const char* digits = "0123456789ABCDEF";
    for (size_t i = 0; i < bytes.size(); ++i) {
        want += digits[bytes[i] >> 4];
        want += digits[bytes[i] & 15];
        // Closes a line after every 32nd byte and after the last one, so the short line of 6 bytes
        // gets its ending too.
        if (i % 32 == 31 || i + 1 == bytes.size())
            want += "\r\n";
    }
    EXPECT_EQ(out_[0], want);
    EXPECT_EQ(out_[0].find("\r\n"), 64u);
    EXPECT_EQ(out_[0].size(), size_t(70 * 2 + 3 * 2)); // lines of 32, 32 and 6 bytes
}

TEST_F(EpsLines, DataGoHexOrRawAsTheOptionSays)
{
    const uint8_t bytes[3] = {0x00, 0x7F, 0xFF};
    eps_write_data(&save_.streams[1], bytes, 3);
    save_.options.flags[kEpsHexEncoding] = 1;
    eps_write_data(&save_.streams[2], bytes, 3);
    // The length is passed because the data begins with a zero byte, which would otherwise end the
    // string at once.
    EXPECT_EQ(out_[1], std::string("\x00\x7F\xFF", 3));
    EXPECT_EQ(out_[2], "007FFF\r\n");
}

struct NameCase {
    const char* name;
    std::string main, suffix, want;
};
const NameCase kNameCases[] = {
    {"extension_replaced", "picture.eps", ".C.eps", "picture.C.eps"},
    {"no_extension_appended", "pic", ".K.eps", "pic.K.eps"},
    {"short_name_appended", "ab", ".Y.eps", "ab.Y.eps"},
    {"long_stem_cut_to_fit", std::string(251, 'a') + ".eps", ".M.eps", std::string(249, 'a') + ".M.eps"},
};
class EpsPlateNames : public testing::TestWithParam<NameCase> {};
TEST_P(EpsPlateNames, ReplaceTheExtensionOrAppend)
{
    // Names are length-prefixed: byte 0 holds the length and the text starts at 1, so 256 bytes
    // hold the longest name, 255 characters. The long case starts at 251 + 4 = 255; the
    // six-character suffix leaves room for 249 of the stem.
    const NameCase& c = GetParam();
    uint8_t main[256] = {}, suffix[256] = {}, out[256] = {};
    main[0] = uint8_t(c.main.size());
    std::memcpy(main + 1, c.main.data(), c.main.size());
    suffix[0] = uint8_t(c.suffix.size());
    std::memcpy(suffix + 1, c.suffix.data(), c.suffix.size());
    eps_plate_name(main, suffix, out);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out + 1), out[0]), c.want);
}
INSTANTIATE_TEST_SUITE_P(Cases, EpsPlateNames, testing::ValuesIn(kNameCases),
                         [](const auto& c) { return std::string(c.param.name); });

TEST(EpsGreyRow, WeighsGreen59Red30Blue11)
{
    // A row longer than one block, kept in a vector as the writer keeps it.
    std::vector<uint32_t> row(150);
    for (size_t i = 0; i < row.size(); ++i)
        row[i] = uint32_t(i * 0x010305);
    // The grey bytes overwrite the pixels in place, byte i at the start of the same buffer, so the
    // untouched row is kept to work out the expected values. Byte i lies in word i / 4, never
    // ahead of pixel i.
    std::vector<uint32_t> copy = row;
    eps_grey_row(copy.data(), int32_t(copy.size()));
    for (size_t i = 0; i < row.size(); ++i) {
        const uint32_t p = row[i];
        EXPECT_EQ(reinterpret_cast<const uint8_t*>(copy.data())[i],
                  (((p >> 8) & 0xFF) * 59 + ((p >> 16) & 0xFF) * 30 + (p & 0xFF) * 11) / 100)
            << i;
    }
    // The top byte differs between these pixels and must not count. The division truncates: pure
    // red gives 7650 / 100 = 76, pure green 150 and pure blue 28.
    uint32_t pixels[4] = {0xFFFF0000, 0x0000FF00, 0x000000FF, 0xFF102030};
    eps_grey_row(pixels, 4);
    const auto* grey = reinterpret_cast<const uint8_t*>(pixels);
    EXPECT_EQ(grey[0], 255 * 30 / 100);
    EXPECT_EQ(grey[1], 255 * 59 / 100);
    EXPECT_EQ(grey[2], 255 * 11 / 100);
    EXPECT_EQ(grey[3], (0x20 * 59 + 0x10 * 30 + 0x30 * 11) / 100);
}

TEST(EpsOptionWord, CarriesTheSevenFlagsAtTheirBits)
{
    EXPECT_EQ(eps_option_word(EpsOptions{}), 0x30); // the colour composite by default
    EpsOptions options;
    // 0xFF81 sets bit 0 and bits 7 to 15. Only bit 0 is among the seven flags, so the word reads
    // back as 0x01: higher bits are dropped, and the default 0x30 is cleared, not merged.
    set_eps_option_word(options, int16_t(0xFF81));
    EXPECT_EQ(options.flags[0], 1);
    EXPECT_EQ(options.flags[4], 0);
    EXPECT_EQ(options.flags[6], 0);
    EXPECT_EQ(eps_option_word(options), 0x01);
    EXPECT_EQ(EpsOptions{}.spot_type, 1);
}

} // namespace
