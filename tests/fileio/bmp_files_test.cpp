// BMP files: the header as written and read, the colour tables, the
// refusals, and the peer tool's reading of our files and ours of its files.
#include "shell/front_document.h"
#include "tests/fileio/bmp_pcx_targa_fixture.h"
#include "tests/fileio/peer_tools.h"

namespace bmp_files_test {
namespace {

// Describes one test file for bmp_bytes(). The defaults give a valid 5 x 5, 24-bit file, so a test
// changes just the fields it is about. Many cases fill it by position, for example {5, 5, 1, 8, 1,
// 2835, 256}, so reordering or inserting fields would silently change what they test.
struct BmpSpec {
    int32_t width = 5, height = 5;
    uint16_t planes = 1, bits = 24;
    uint32_t compression = 0;
    int32_t ppm = 2835;
    // Not derived from the depth: a test with 4 or 8-bit pixels has to set it, or the file has no
    // table.
    int32_t table_entries = 0; // stored colour-table entries
    int64_t offset_change = 0; // added to the data offset
    int32_t cut = 0;           // bytes cut from the end
    bool top_down = false;     // a negative height, the top row stored first
};

// A bottom-up BMP whose pixel (x, y) of the picture is `index(x, y)` (8 and
// 4 bits) or the colour code() gives (24 bits). Table entry i is
// (i, 255 - i, i / 2).
uint8_t index_at(int32_t x, int32_t y)
{
    // The mask keeps indices in 0 to 15, so the same picture fits 4-bit pixels and a 16-entry
    // table. At (3, 4) the sum is 37, giving index 5.
    return uint8_t((x * 3 + y * 7) & 0x0F);
}
uint32_t colour_at(int32_t x, int32_t y)
{
    // Each term must stay within a byte or it spills into the next channel, which limits x to 6
    // and y to 8 (both 240). Pixel (2, 3) is 0x505A0F.
    return uint32_t(x * 40) << 16 | uint32_t(y * 30) << 8 | uint32_t(x * y + 9);
}
uint32_t table_colour(int32_t i)
{
    // Green is nonzero for every index the pictures use, so no used entry is black and a missing
    // entry can be told from a stored one. Entry 5 is 0x05FA02.
    return uint32_t(i) << 16 | uint32_t(255 - i) << 8 | uint32_t(i / 2);
}

// Builds the file in memory in stored order: the 14-byte file header, the 40-byte information
// header, the table, then the rows. The faults a spec asks for go into single header fields or the
// end of the data, leaving the rest consistent.
std::vector<uint8_t> bmp_bytes(const BmpSpec& spec)
{
    const int32_t row_bytes = bmp_row_bytes(spec.width, spec.bits);
    const int32_t offset = kBmpHeaderSize + spec.table_entries * 4;
    std::vector<uint8_t> bytes = {'B', 'M'};
    put_le32(bytes, uint32_t(offset + row_bytes * spec.height));
    put_le32(bytes, 0);
    // Just the stored offset moves; the rows stay where they are, so a nonzero change makes the
    // header disagree with the data.
    put_le32(bytes, uint32_t(offset + spec.offset_change));
    put_le32(bytes, 40);
    put_le32(bytes, uint32_t(spec.width));
    // The sign alone marks a top-down file. The size fields go on using the positive height.
    put_le32(bytes, uint32_t(spec.top_down ? -spec.height : spec.height));
    put_le16(bytes, spec.planes);
    put_le16(bytes, spec.bits);
    put_le32(bytes, spec.compression);
    put_le32(bytes, uint32_t(row_bytes * spec.height));
    put_le32(bytes, uint32_t(spec.ppm));
    put_le32(bytes, uint32_t(spec.ppm));
    // The count of colours used stays zero even for a short table, so the data offset is what
    // shows where the table ends.
    put_le32(bytes, 0);
    put_le32(bytes, 0);
    for (int32_t i = 0; i < spec.table_entries; ++i) {
        const uint32_t c = table_colour(i);
        // Table entries are stored blue, green, red and a zero byte, the reverse of how the colour
        // reads as a number.
        bytes.insert(bytes.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 0});
    }
    for (int32_t stored = 0; stored < spec.height; ++stored) {
        // Bottom-up files store the last picture row first: with a height of 5, stored row 0 is
        // picture row 4.
        const int32_t y = spec.top_down ? stored : spec.height - 1 - stored;
        // Starting from zeros gives zero padding and lets the 4-bit branch OR two pixels into one
        // byte.
        std::vector<uint8_t> row(size_t(row_bytes), 0);
        for (int32_t x = 0; x < spec.width; ++x) {
            if (spec.bits == 24) {
                const uint32_t c = colour_at(x, y);
                row[size_t(3 * x)] = uint8_t(c);
                row[size_t(3 * x + 1)] = uint8_t(c >> 8);
                row[size_t(3 * x + 2)] = uint8_t(c >> 16);
            } else if (spec.bits == 8) {
                row[size_t(x)] = index_at(x, y);
            } else {
                // An even column takes the high half of the byte and an odd one the low half. The
                // 1-bit and 32-bit refusal cases also come through here; their rows are mere
                // filler, as the header is what gets them refused.
                row[size_t(x / 2)] |= uint8_t(index_at(x, y) << ((x & 1) != 0 ? 0 : 4));
            }
        }
        bytes.insert(bytes.end(), row.begin(), row.end());
    }
    // Cut last, so the sizes in the header still describe the whole file.
    bytes.resize(bytes.size() - size_t(spec.cut));
    return bytes;
}

using BmpFiles = RasterFileTest;

TEST_F(BmpFiles, RowBytesAndResolutionsFollowTheLayout)
{
    struct Case {
        // Rows round up to a multiple of four bytes: 9 pixels of 4 bits need 5 bytes and take 8,
        // and 5 pixels of 24 bits need 15 and take 16.
        int32_t width, bits, row_bytes;
    } cases[] = {{5, 4, 4}, {9, 4, 8}, {5, 8, 8}, {8, 8, 8}, {5, 24, 16}, {4, 24, 12}, {1, 24, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(bmp_row_bytes(c.width, c.bits), c.row_bytes) << c.width << " x " << c.bits;
    // An inch is 0.0254 metres, so 72 / 0.0254 = 2834.6 rounds to 2835. Going back gives 2835 *
    // 0.0254 = 72.009, so a resolution does not survive the round trip exactly.
    EXPECT_EQ(bmp_ppm_from_resolution(72.0), 2835);
    EXPECT_EQ(bmp_ppm_from_resolution(300.0), 11811);
    EXPECT_NEAR(bmp_resolution_from_ppm(2835), 72.009, 1e-9);
}

TEST_F(BmpFiles, WrittenFileHasTheHeaderAndPaddedBottomUpRows)
{
    // 5 x 6: row bytes 16, one zero pad byte a row.
    const std::vector<uint32_t> pixels = colours(6, 5);
    // Height comes before width here, while the file stores the width first, at byte 18, and the
    // height at byte 22.
    DocumentRecord* document = document_of(6, 5, pixels);
    document->resolution = 72.0f;
    ASSERT_TRUE(save_raster(document, "out.bmp", kFileKindBmp));
    const std::vector<uint8_t> bytes = file_bytes("out.bmp");
    ASSERT_EQ(bytes.size(), 16u * 6 + 54);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(le32_at(bytes, 2), 16u * 6 + 54);
    EXPECT_EQ(le32_at(bytes, 6), 0u);
    EXPECT_EQ(le32_at(bytes, 10), 54u);
    EXPECT_EQ(le32_at(bytes, 14), 40u);
    EXPECT_EQ(le32_at(bytes, 18), 5u);
    EXPECT_EQ(le32_at(bytes, 22), 6u);
    EXPECT_EQ(le16_at(bytes, 26), 1);
    EXPECT_EQ(le16_at(bytes, 28), 24);
    EXPECT_EQ(le32_at(bytes, 30), 0u);
    EXPECT_EQ(le32_at(bytes, 34), 16u * 6);
    EXPECT_EQ(le32_at(bytes, 38), 2835u);
    EXPECT_EQ(le32_at(bytes, 42), 2835u);
    EXPECT_EQ(le32_at(bytes, 46), 0u);
    EXPECT_EQ(le32_at(bytes, 50), 0u);
    for (int32_t stored = 0; stored < 6; ++stored) {
        const size_t row = 54 + size_t(stored) * 16;
        for (int32_t x = 0; x < 5; ++x) {
            // Stored row 0 is compared with picture row 5, the bottom one, and each pixel's bytes
            // run blue, green, red.
            const uint32_t p = pixels[size_t(5 - stored) * 5 + size_t(x)];
            EXPECT_EQ(bytes[row + size_t(3 * x)], uint8_t(p));
            EXPECT_EQ(bytes[row + size_t(3 * x + 1)], uint8_t(p >> 8));
            EXPECT_EQ(bytes[row + size_t(3 * x + 2)], uint8_t(p >> 16));
        }
        EXPECT_EQ(bytes[row + 15], 0) << "pad of stored row " << stored;
    }
    // The header record stores the same bytes it parses.
    uint8_t again[kBmpHeaderSize];
    bmp_header_store(bmp_header_parse(bytes.data()), again);
    EXPECT_EQ(std::memcmp(again, bytes.data(), sizeof again), 0);
    EXPECT_TRUE(stray_files({"out.bmp"}).empty());
}

TEST_F(BmpFiles, EachDepthOpensThroughItsTable)
{
    for (uint16_t bits : {uint16_t(4), uint16_t(8), uint16_t(24)}) {
        BmpSpec spec;
        spec.width = 7;
        spec.height = 6;
        spec.bits = bits;
        // The 4-bit file also carries 256 entries although its pixels can reach just 16. Its rows
        // therefore start at 54 + 1024, and a reader that worked out the table size from the depth
        // instead of using the data offset would read table bytes as pixels.
        spec.table_entries = bits == 24 ? 0 : 256;
        DocumentRecord* document = open_raster_bytes(bmp_bytes(spec), "in.bmp");
        ASSERT_NE(document, nullptr) << bits;
        ASSERT_EQ(document->width, 7);
        ASSERT_EQ(document->height, 6);
        const std::vector<uint32_t> read = canvas(document);
        for (int32_t y = 0; y < 6; ++y)
            for (int32_t x = 0; x < 7; ++x) {
                // An opened file has 0xFF in the top byte of each pixel, which the file itself
                // does not store.
                const uint32_t want =
                    0xFF000000u | (bits == 24 ? colour_at(x, y) : table_colour(index_at(x, y)));
                EXPECT_EQ(read[size_t(y) * 7 + size_t(x)], want) << bits << " bits at " << x << ", " << y;
            }
    }
}

TEST_F(BmpFiles, PlacingGivesTopByteZero)
{
    // The last argument asks for placing. The default 24-bit spec is used, and the pixels must
    // come back without the 0xFF top byte that opening gives.
    DocumentRecord* document = open_raster_bytes(bmp_bytes(BmpSpec{}), "in.bmp", true);
    ASSERT_NE(document, nullptr);
    for (uint32_t p : canvas(document))
        ASSERT_EQ(p >> 24, 0u);
}

TEST_F(BmpFiles, AShortColourTableLeavesTheMissingEntriesBlack)
{
    // 16 stored entries, the pixels right after them; indices above 15 are
    // past the table.
    BmpSpec spec;
    spec.bits = 8;
    spec.table_entries = 16;
    std::vector<uint8_t> bytes = bmp_bytes(spec);
    const size_t data = 54 + 16 * 4;
    // Index 200 has no stored entry. Reading on past the table would take row bytes as a colour,
    // so black shows that the table stopped at its 16 entries.
    bytes[data] = 200; // picture row 4 (bottom), column 0
    DocumentRecord* document = open_raster_bytes(bytes, "in.bmp");
    ASSERT_NE(document, nullptr);
    const std::vector<uint32_t> read = canvas(document);
    EXPECT_EQ(read[4 * 5], 0xFF000000u);
    // A pixel whose index is in the table keeps its colour: index 0 is 0x00FF00.
    EXPECT_EQ(read[0], 0xFF000000u | table_colour(index_at(0, 0)));
}

TEST_F(BmpFiles, ResolutionComesFromPixelsPerMetre)
{
    struct Case {
        int32_t ppm;
        float resolution;
    } cases[] = {{2835, 72.009f}, {11811, 299.9994f}, {0, 72.0f}};
    for (const Case& c : cases) {
        BmpSpec spec;
        spec.ppm = c.ppm;
        DocumentRecord* document = open_raster_bytes(bmp_bytes(spec), "in.bmp");
        ASSERT_NE(document, nullptr) << c.ppm;
        EXPECT_NEAR(document->resolution, c.resolution, 1e-3) << c.ppm;
    }
}

TEST_F(BmpFiles, RefusedFilesGiveTheirMessageAndNoDocument)
{
    // Bad sizes and unsupported layouts give the BMP alerts; data that does not fit the file gives
    // alert 17. The default rows take 80 bytes, so a whole file is 134 bytes: an offset of 1054
    // lies past its end, 44 lies within the header, and a cut of 3 leaves 131.
    struct Case {
        const char* what;
        BmpSpec spec;
        int16_t alert;
    } cases[] = {
        {"0 wide", {0, 4}, kAlertBmpBadHeader},
        {"0 high", {5, 0}, kAlertBmpBadHeader},
        {"run-length", {5, 5, 1, 8, 1, 2835, 256}, kAlertBmpUnsupported},
        {"1 bit", {5, 5, 1, 1}, kAlertBmpUnsupported},
        {"32 bits", {5, 5, 1, 32}, kAlertBmpUnsupported},
        {"2 planes", {5, 5, 2, 24}, kAlertBmpUnsupported},
        {"offset past the file", {5, 5, 1, 24, 0, 2835, 0, 1000}, 17},
        {"offset inside the header", {5, 5, 1, 24, 0, 2835, 0, -10}, 17},
        {"rows cut short", {5, 5, 1, 24, 0, 2835, 0, 0, 3}, 17},
    };
    for (const Case& c : cases) {
        // The check looks at the first alert logged, so without clearing, an earlier case's alert
        // would answer for this one.
        clear_alert_log();
        EXPECT_EQ(open_raster_bytes(bmp_bytes(c.spec), "bad.bmp"), nullptr) << c.what;
        EXPECT_EQ(first_alert(), c.alert) << c.what;
    }
    std::vector<uint8_t> not_bm = bmp_bytes(BmpSpec{});
    not_bm[1] = 'A';
    clear_alert_log();
    EXPECT_EQ(open_raster_bytes(not_bm, "bad.bmp"), nullptr);
    EXPECT_EQ(first_alert(), kAlertBmpBadHeader);
    // Too short for its header.
    clear_alert_log();
    EXPECT_EQ(open_raster_bytes({'B', 'M', 0, 0}, "bad.bmp"), nullptr);
    EXPECT_EQ(first_alert(), kAlertBmpBadHeader);
}

TEST_F(BmpFiles, RevertRebuildsTheFrontDocumentOnlyFromAWholeFile)
{
    // Made 6 high and 9 wide, unlike both files read below, so a size taken from either would
    // show.
    DocumentRecord* front = make_document(6, 9, "front.bmp");
    const std::vector<uint32_t> before = canvas(front);
    g_front_document = front;
    const OktFileSpec spec = spec_of("revert.bmp");
    DocumentRecord* read = nullptr;
    int16_t kind = 0;
    // A file cut inside its rows: refused, the front document as it was.
    BmpSpec damaged;
    damaged.cut = 3;
    ASSERT_TRUE(write_file_bytes(path("revert.bmp"), bmp_bytes(damaged)));
    EXPECT_FALSE(read_document_file(&spec, front, false, &read, &kind, false, true, false));
    EXPECT_EQ(first_alert(), 17);
    // Size and pixels must both be untouched after the failure, so the reader may not resize or
    // fill the front document until it knows the rows are complete.
    EXPECT_EQ(front->height, 6);
    EXPECT_EQ(front->width, 9);
    EXPECT_EQ(canvas(front), before);
    // A whole file: the front document takes its size and pixels.
    BmpSpec whole;
    whole.width = 7;
    ASSERT_TRUE(write_file_bytes(path("revert.bmp"), bmp_bytes(whole)));
    EXPECT_TRUE(read_document_file(&spec, front, false, &read, &kind, false, true, false));
    // The same record is reused and handed back, so pointers to the front document stay valid
    // across a revert.
    EXPECT_EQ(read, front);
    EXPECT_EQ(kind, kFileKindBmp);
    ASSERT_EQ(front->width, 7);
    ASSERT_EQ(front->height, 5);
    const std::vector<uint32_t> after = canvas(front);
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 7; ++x)
            EXPECT_EQ(after[size_t(y) * 7 + size_t(x)], 0xFF000000u | colour_at(x, y)) << x << ", " << y;
    // The global would otherwise go on pointing at this test's document after the test ends.
    g_front_document = nullptr;
}

TEST_F(BmpFiles, AnEmptyDocumentIsNotWritten)
{
    DocumentRecord* document = make_document(5, 5, "e.bmp");
    // Emptied by hand after a normal creation, so the writer meets a zero width in an otherwise
    // complete record. The width is put back below so the record matches its pixels again before
    // teardown.
    document->width = 0;
    set_name(document, "e.bmp");
    document->save_format = kFileKindBmp;
    EXPECT_NE(bmp_write_document(document, false), 0);
    EXPECT_EQ(first_alert(), kAlertRasterEmptyImage);
    document->width = 5;
    // The refusal must leave no file behind, not even a partial one.
    EXPECT_TRUE(stray_files({}).empty());
}

TEST_F(BmpFiles, TopDownAndSmallPicturesOpenWithThePeerToolsPixels)
{
    SKIP_WITHOUT_PEER_TOOLS("convert");
    // Top-down files (a negative height) of each depth, and every small
    // size down to 1 x 1: the pixels the tool decodes, which are the
    // picture the bytes were made from.
    struct Case {
        const char* name;
        BmpSpec spec;
    } cases[] = {
        {"top_down_24", {6, 8, 1, 24, 0, 2835, 0, 0, 0, true}},
        {"top_down_8", {6, 8, 1, 8, 0, 2835, 256, 0, 0, true}},
        {"top_down_4", {7, 8, 1, 4, 0, 2835, 16, 0, 0, true}},
        {"one_by_one", {1, 1}},
        {"one_by_one_top_down", {1, 1, 1, 24, 0, 2835, 0, 0, 0, true}},
        {"four_by_four", {4, 4}},
        {"two_by_three_8", {2, 3, 1, 8, 0, 2835, 256}},
        {"one_wide", {1, 7}},
        {"one_high", {6, 1, 1, 4, 0, 2835, 16}},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.name) + ".bmp";
        ASSERT_TRUE(write_file_bytes(path(name), bmp_bytes(c.spec)));
        // The expected pixels come from the formulas, top row first for both storage orders, and
        // have a zero top byte. Checking the peer tool against them first shows that the built
        // bytes are a proper BMP, so a later mismatch points at our reader.
        std::vector<uint32_t> want;
        for (int32_t y = 0; y < c.spec.height; ++y)
            for (int32_t x = 0; x < c.spec.width; ++x)
                want.push_back(c.spec.bits == 24 ? colour_at(x, y) : table_colour(index_at(x, y)));
        EXPECT_EQ(peer_pixels(name), want) << c.name;
        expect_opens_as(name, want);
        // The probe gives the size without opening a document. For a top-down file it must report
        // the height as positive although the header stores it negative.
        int16_t height = 0, width = 0;
        EXPECT_TRUE(probe_with(bmp_probe, name.c_str(), &height, &width)) << c.name;
        EXPECT_EQ(height, c.spec.height) << c.name;
        EXPECT_EQ(width, c.spec.width) << c.name;
    }
}

TEST_F(BmpFiles, ThePeerToolReadsOurFilesAndWeReadItsFiles)
{
    // 9 high and 11 wide: a row holds 33 bytes of pixels and takes 36, so the peer tool has to
    // skip our padding correctly.
    const std::vector<uint32_t> pixels = colours(9, 11);
    DocumentRecord* document = document_of(9, 11, pixels);
    ASSERT_TRUE(save_raster(document, "ours.bmp", kFileKindBmp));
    const std::vector<uint32_t> seen = peer_pixels("ours.bmp");
    EXPECT_EQ(peer_decode(path("ours.bmp")).warnings, "") << "the peer tool reads our file without a warning";
    if (seen.empty())
        FAIL() << "ImageMagick gave no picture: the file is unreadable there, or convert is missing (the "
                  "test command installs it)";
    // A 24-bit file has no room for the top byte, so the comparison uses the low 24 bits.
    EXPECT_EQ(seen, low24(pixels));
    // Its files: the default (a long information header) and the classic
    // form of the same picture, and pictures of 10 and 20 colours, which it
    // stores as 4 and 8-bit tables (not run-length coded: that is refused).
    struct Case {
        // What the tool is told to write. The BMP3: prefix selects the form and is not part of the
        // file's name, hence the separate name.
        const char* target;
        const char* name;
        int32_t colours; // 0: the picture itself
        uint16_t bits;
    } cases[] = {{"theirs.bmp", "theirs.bmp", 0, 24},
                 {"BMP3:theirs3.bmp", "theirs3.bmp", 0, 24},
                 {"BMP3:ten.bmp", "ten.bmp", 10, 4},
                 {"BMP3:twenty.bmp", "twenty.bmp", 20, 8}};
    for (const Case& c : cases) {
        const std::vector<uint32_t> source = c.colours != 0 ? few_colours(pixels.size(), c.colours) : pixels;
        ASSERT_TRUE(peer_write(9, 11, source,
                               c.colours != 0 ? "-type Palette -compress None" : "-type TrueColor", c.target))
            << c.target;
        // Confirms the depth the tool really chose. Ten colours fit a 16-entry table and twenty do
        // not; without this check a change in the tool's choice could leave the 4 or 8-bit reader
        // untested while the test still passed.
        EXPECT_EQ(le16_at(file_bytes(c.name), 28), c.bits) << c.target;
        expect_opens_as(c.name, source);
    }
}

} // namespace
} // namespace bmp_files_test
