// Targa files: the header and ID as written, the row orders, the colour
// maps, run-length packets, alpha, the refusals, and the peer tool's
// reading of our files and ours of its files.
#include "tests/fileio/bmp_pcx_targa_fixture.h"
#include "tests/fileio/peer_tools.h"

namespace targa_files_test {
namespace {

// Builds the start of a Targa file in memory: the header through targa_header_store, then
// id_length filler letters (a, b, c...) as the ID. The colour map fields have no parameter, so
// tests that need them overwrite bytes of the result: 1 for the map type, 3 for the first entry, 5
// and 6 for the map length, 7 for the entry size. Callers append map and pixels afterwards.
std::vector<uint8_t> targa_head(uint8_t type, int32_t width, int32_t height, uint8_t depth,
                                uint8_t descriptor, uint8_t id_length = 0)
{
    TargaHeader header;
    header.id_length = id_length;
    header.image_type = type;
    header.width = uint16_t(width);
    header.height = uint16_t(height);
    header.depth = depth;
    header.descriptor = descriptor;
    std::vector<uint8_t> bytes(static_cast<size_t>(kTargaHeaderSize));
    targa_header_store(header, bytes.data());
    for (uint8_t i = 0; i < id_length; ++i)
        bytes.push_back(uint8_t('a' + i));
    return bytes;
}

// Stored rows of a 24-bit 5 x 5 picture, stored pixel (x, k) = code(x, k).
uint32_t stored_colour(int32_t x, int32_t k)
{
    // Red follows the column, green the stored row, and blue numbers the pixel 0 to 24, so two
    // swapped pixels can't compare equal. Pixel (2, 3) gives red 100, green 120, blue 17, which is
    // 0x647811.
    return uint32_t(x * 50) << 16 | uint32_t(k * 40) << 8 | uint32_t(x + k * 5);
}
void put_bgr(std::vector<uint8_t>& bytes, uint32_t c)
{
    // Targa stores blue first, so the low byte goes out first: 0x112233 becomes 33 22 11.
    bytes.insert(bytes.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)});
}

using TargaFiles = RasterFileTest;

TEST_F(TargaFiles, DescriptorBitsGiveTheRowAndColumnOrder)
{
    struct Case {
        const char* what;
        uint8_t descriptor;
        bool top_down, mirrored;
    } cases[] = {{"bottom-up", 0, false, false},
                 {"top-down (bit 5)", kTargaTopToBottom, true, false},
                 {"right to left (bit 4)", kTargaRightToLeft, false, true},
                 {"both", kTargaTopToBottom | kTargaRightToLeft, true, true}};
    for (const Case& c : cases) {
        // The stored bytes are the same in the four cases; the descriptor alone decides where each
        // pixel must land.
        std::vector<uint8_t> bytes = targa_head(2, 5, 5, 24, c.descriptor);
        for (int32_t k = 0; k < 5; ++k)
            for (int32_t x = 0; x < 5; ++x)
                put_bgr(bytes, stored_colour(x, k));
        DocumentRecord* document = open_raster_bytes(bytes, "in.tga");
        ASSERT_NE(document, nullptr) << c.what;
        const std::vector<uint32_t> read = canvas(document);
        for (int32_t y = 0; y < 5; ++y)
            for (int32_t x = 0; x < 5; ++x) {
                // Maps a canvas position back to the stored one. Bottom-up, canvas row 0 comes
                // from the last stored row, k = 4; right to left, canvas column 0 comes from
                // stored column 4.
                const int32_t k = c.top_down ? y : 4 - y;
                const int32_t sx = c.mirrored ? 4 - x : x;
                // A picture without alpha opens with 0xFF in the top byte of its pixels.
                EXPECT_EQ(read[size_t(y * 5 + x)], 0xFF000000u | stored_colour(sx, k)) << c.what;
            }
    }
}

TEST_F(TargaFiles, WrittenFileHasTheNameAsIdThenBottomUpTriples)
{
    // "abcde.tga" is 9 characters: the pixels start at 18 + 9 = 27.
    const std::vector<uint32_t> pixels = colours(5, 6);
    // Height comes before width here: 5 rows of 6 pixels.
    DocumentRecord* document = document_of(5, 6, pixels, "abcde.tga");
    ASSERT_TRUE(save_raster(document, "abcde.tga", kFileKindTarga));
    const std::vector<uint8_t> bytes = file_bytes("abcde.tga");
    ASSERT_EQ(bytes.size(), 27u + 5 * 6 * 3);
    // ID length 9, no colour map, type 2 (uncompressed true colour), zero map fields and origin,
    // then width 6 and height 5 low byte first, depth 24, and descriptor 0, which means bottom-up
    // rows.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 18),
              (std::vector<uint8_t>{9, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6, 0, 5, 0, 24, 0}));
    EXPECT_EQ(std::string(bytes.begin() + 18, bytes.begin() + 27), "abcde.tga");
    for (int32_t k = 0; k < 5; ++k)
        for (int32_t x = 0; x < 6; ++x) {
            // Stored row k is picture row 4 - k, so the first triple in the file belongs to the
            // bottom left pixel.
            const uint32_t p = pixels[size_t(4 - k) * 6 + size_t(x)];
            const size_t at = 27 + size_t(k * 6 + x) * 3;
            EXPECT_EQ(bytes[at], uint8_t(p));
            EXPECT_EQ(bytes[at + 1], uint8_t(p >> 8));
            EXPECT_EQ(bytes[at + 2], uint8_t(p >> 16));
        }
    DocumentRecord* again = open_file("abcde.tga");
    ASSERT_NE(again, nullptr);
    // Reading the file back must undo the row flip; the top byte is left out of the comparison.
    EXPECT_EQ(low24(canvas(again)), pixels);
}

TEST_F(TargaFiles, AlphaBecomesTransparencyAndTheSelection)
{
    // The low four bits of the descriptor give the number of alpha bits, here 8, next to the flag
    // for top-down rows.
    std::vector<uint8_t> bytes = targa_head(2, 5, 5, 32, 8 | kTargaTopToBottom);
    for (int32_t i = 0; i < 25; ++i)
        bytes.insert(bytes.end(), {uint8_t(i), 2, 3, uint8_t(i * 10)});
    // Opening with and without the placing flag must give the same pixels and the same selection.
    for (bool placing : {false, true}) {
        DocumentRecord* document = open_raster_bytes(bytes, "alpha.tga", placing);
        ASSERT_NE(document, nullptr);
        const std::vector<uint32_t> read = canvas(document);
        // The top byte is 255 minus the stored alpha. Pixel 3 has alpha 30, so it reads
        // 0xE1030203.
        for (int32_t i = 0; i < 25; ++i)
            EXPECT_EQ(read[size_t(i)], uint32_t(255 - i * 10) << 24 | 0x030200u | uint32_t(i)) << i;
        EXPECT_EQ(document->has_selection, 1);
        // The selection reaches the far edges of the 5 x 5 picture, though the alpha differs from
        // pixel to pixel.
        EXPECT_EQ(document->selection_rect.bottom, 5);
        EXPECT_EQ(document->selection_rect.right, 5);
    }
}

TEST_F(TargaFiles, ColourMapsGreyAndFiveBitPixels)
{
    // A colour-mapped picture whose map starts at entry 10: index 10 is the
    // first of the 3 entries read, indices below 10 or past 12 are black.
    std::vector<uint8_t> mapped = targa_head(1, 5, 5, 8, kTargaTopToBottom);
    mapped[1] = 1;
    mapped[3] = 10; // first entry
    mapped[5] = 3;  // map length
    mapped[7] = 24; // entry size
    for (uint32_t c : {0x112233u, 0x445566u, 0x778899u})
        put_bgr(mapped, c);
    for (int32_t i = 0; i < 25; ++i)
        mapped.push_back(uint8_t(8 + i % 6)); // 8 9 10 11 12 13
    DocumentRecord* document = open_raster_bytes(mapped, "map.tga");
    ASSERT_NE(document, nullptr);
    std::vector<uint32_t> read = low24(canvas(document));
    // What indices 8 to 13 must show in turn: 8 and 9 lie before the map, 10 to 12 are its three
    // entries, 13 lies after it.
    const uint32_t cycle[6] = {0, 0, 0x112233, 0x445566, 0x778899, 0};
    for (int32_t i = 0; i < 25; ++i)
        EXPECT_EQ(read[size_t(i)], cycle[i % 6]) << i;

    // A 16-bit map of 1200 entries: 1024 are used, the rest skipped, and
    // the pixels (2-byte indices) are read after the whole map.
    std::vector<uint8_t> long_map = targa_head(1, 5, 5, 16, kTargaTopToBottom);
    long_map[1] = 1;
    // The length is stored low byte first: 1200 is 0xB0 then 0x04.
    long_map[5] = uint8_t(1200 & 0xFF);
    long_map[6] = uint8_t(1200 >> 8);
    long_map[7] = 16;
    // Entry i holds the value i, so a pixel's index is also the 5-5-5 colour it should show.
    for (int32_t i = 0; i < 1200; ++i)
        put_le16(long_map, uint32_t(i & 0x7FFF));
    // Pixel 0 points into the skipped part of the map; the others go up to 24 * 40 = 960, inside
    // the 1024 entries used. A reader that went on to the pixels right after entry 1023 would take
    // map bytes for indices.
    for (int32_t i = 0; i < 25; ++i)
        put_le16(long_map, i == 0 ? 1100u : uint32_t(i * 40));
    document = open_raster_bytes(long_map, "long.tga");
    ASSERT_NE(document, nullptr);
    read = low24(canvas(document));
    EXPECT_EQ(read[0], 0u) << "index 1100 is past the entries used";
    for (int32_t i = 1; i < 25; ++i)
        EXPECT_EQ(read[size_t(i)], targa_rgb_from_555(uint16_t(i * 40))) << i;

    // Grey and 5-5-5 true colour.
    std::vector<uint8_t> grey = targa_head(3, 5, 5, 8, kTargaTopToBottom);
    for (int32_t i = 0; i < 25; ++i)
        grey.push_back(uint8_t(i * 9));
    document = open_raster_bytes(grey, "grey.tga");
    ASSERT_NE(document, nullptr);
    read = canvas(document);
    // Multiplying by 0x010101 copies the grey level to the three channels: pixel 10 has level 90
    // and reads 0xFF5A5A5A.
    for (int32_t i = 0; i < 25; ++i)
        EXPECT_EQ(read[size_t(i)], 0xFF000000u | uint32_t(i * 9) * 0x010101u) << i;
    std::vector<uint8_t> five = targa_head(2, 5, 5, 16, kTargaTopToBottom);
    // Red and blue are i, green is at its full 31, and bit 15 is set to show that it doesn't alter
    // the result.
    for (int32_t i = 0; i < 25; ++i)
        put_le16(five, 0x8000u | uint32_t(i) << 10 | 31u << 5 | uint32_t(i));
    document = open_raster_bytes(five, "five.tga");
    ASSERT_NE(document, nullptr);
    read = canvas(document);
    for (int32_t i = 0; i < 25; ++i)
        EXPECT_EQ(read[size_t(i)], 0xFF000000u | uint32_t(i << 3) << 16 | 0xF8u << 8 | uint32_t(i << 3)) << i;
    // Five bits are widened by a shift of 3 with the low bits left zero, so full white is 0xF8 per
    // channel, not 0xFF.
    EXPECT_EQ(targa_rgb_from_555(0x7FFF), 0xF8F8F8u);
}

TEST_F(TargaFiles, RunLengthPacketsRunAcrossRows)
{
    // 5 x 5 bottom-up: a run of 7 (row 0 and two pixels of row 1), raw 3,
    // then a run of 15 (to the end).
    std::vector<uint8_t> bytes = targa_head(10, 5, 5, 24, 0);
    // The high bit marks a run and the low seven bits hold the count less one, so 0x86 repeats the
    // next pixel 7 times.
    bytes.push_back(0x80 | 6);
    put_bgr(bytes, 0x102030);
    // With the high bit clear the packet is raw: 2 means that three separate pixels follow.
    bytes.push_back(2);
    for (uint32_t c : {0xA00001u, 0xA00002u, 0xA00003u})
        put_bgr(bytes, c);
    bytes.push_back(0x80 | 14);
    put_bgr(bytes, 0x405060);
    DocumentRecord* document = open_raster_bytes(bytes, "rle.tga");
    ASSERT_NE(document, nullptr);
    const std::vector<uint32_t> read = low24(canvas(document));
    // The 25 pixels in stored order, 7 + 3 + 15, before the bottom-up rows are turned over.
    std::vector<uint32_t> stored(25, 0x405060);
    std::fill(stored.begin(), stored.begin() + 7, 0x102030);
    stored[7] = 0xA00001;
    stored[8] = 0xA00002;
    stored[9] = 0xA00003;
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 5; ++x)
            EXPECT_EQ(read[size_t(y * 5 + x)], stored[size_t((4 - y) * 5 + x)]) << x << ", " << y;
    // Cut inside the last packet's pixel: refused.
    bytes.pop_back();
    clear_alert_log();
    EXPECT_EQ(open_raster_bytes(bytes, "cut.tga"), nullptr);
    EXPECT_EQ(first_alert(), kAlertTargaBadHeader);
}

TEST_F(TargaFiles, RefusedFilesGiveMessage146AndNoDocument)
{
    // The rows depart from a readable header in their type, size, depth or map fields. Two of them
    // carry a bad map on a true-colour picture, so the map fields are checked even where the
    // pixels don't use the map.
    struct Case {
        const char* what;
        uint8_t type, depth;
        int32_t width, height;
        uint8_t map_type, entry_size;
        uint16_t map_length;
    } cases[] = {
        {"type 12", 12, 24, 5, 5, 0, 0, 0},
        {"type 0", 0, 24, 5, 5, 0, 0, 0},
        {"type 4", 4, 24, 5, 5, 0, 0, 0},
        {"width 0", 2, 24, 0, 5, 0, 0, 0},
        {"height 0", 2, 24, 5, 0, 0, 0, 0},
        {"map of 2049", 2, 24, 5, 5, 1, 24, 2049},
        {"entry size 33", 2, 24, 5, 5, 1, 33, 1},
        {"8-bit true colour", 2, 8, 5, 5, 0, 0, 0},
        {"16-bit grey", 3, 16, 5, 5, 0, 0, 0},
        {"mapped without a map", 1, 8, 5, 5, 0, 0, 0},
        {"mapped, 8-bit entries", 1, 8, 5, 5, 1, 8, 4},
        {"mapped, 24-bit indices", 1, 24, 5, 5, 1, 24, 4},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = targa_head(c.type, c.width, c.height, c.depth, 0);
        bytes[1] = c.map_type;
        bytes[5] = uint8_t(c.map_length);
        bytes[6] = uint8_t(c.map_length >> 8);
        bytes[7] = c.entry_size;
        // Padding far beyond what these headers ask for (the longest map takes 2049 * 3 = 6147
        // bytes), so the refusal can't come from a file that is too short.
        bytes.resize(bytes.size() + 40000, 7);
        clear_alert_log();
        EXPECT_EQ(open_raster_bytes(bytes, "bad.tga"), nullptr) << c.what;
        EXPECT_EQ(first_alert(), kAlertTargaBadHeader) << c.what;
    }
    // Pixels or a map past the file's end.
    std::vector<uint8_t> short_pixels = targa_head(2, 5, 5, 24, 0);
    // The pixels need 5 * 5 * 3 = 75 bytes; one is lacking.
    short_pixels.resize(short_pixels.size() + 74, 1);
    std::vector<uint8_t> short_map = targa_head(1, 5, 5, 8, 0);
    short_map[1] = 1;
    short_map[5] = 200;
    short_map[7] = 24;
    // The map needs 200 * 3 = 600 bytes and 100 follow the header. The third input of the loop
    // below is cut to 10 bytes, inside the 18-byte header itself.
    short_map.resize(short_map.size() + 100, 1);
    for (const auto& bytes :
         {short_pixels, short_map, std::vector<uint8_t>(short_map.begin(), short_map.begin() + 10)}) {
        clear_alert_log();
        EXPECT_EQ(open_raster_bytes(bytes, "bad.tga"), nullptr);
        EXPECT_EQ(first_alert(), kAlertTargaBadHeader);
    }
}

TEST_F(TargaFiles, EverySizeFromOneByOneOpens)
{
    SKIP_WITHOUT_PEER_TOOLS("convert");
    struct Case {
        int32_t width, height;
        const char* options;
    } cases[] = {
        {1, 1, "-type TrueColor"}, {1, 1, "-type TrueColor -compress RLE"}, {4, 4, "-type TrueColor"},
        {1, 7, "-type TrueColor"}, {6, 1, "-type TrueColor -compress RLE"}, {3, 2, "-type Palette"},
    };
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height) + ".tga";
        SCOPED_TRACE(name + " " + c.options);
        const std::vector<uint32_t> source = colours(c.height, c.width);
        ASSERT_TRUE(peer_write(c.height, c.width, source, std::string(c.options) + " -orient TopLeft", name));
        // The peer tool must first read its own file back as the source; otherwise a failure of
        // the next check would say nothing about our reader.
        EXPECT_EQ(peer_pixels(name), source);
        expect_opens_as(name, source);
    }
}

TEST_F(TargaFiles, ThePeerToolReadsOurFilesAndWeReadItsFiles)
{
    const std::vector<uint32_t> pixels = colours(9, 11);
    DocumentRecord* document = document_of(9, 11, pixels, "ours.tga");
    ASSERT_TRUE(save_raster(document, "ours.tga", kFileKindTarga));
    const std::vector<uint32_t> seen = peer_pixels("ours.tga");
    EXPECT_EQ(peer_decode(path("ours.tga")).warnings, "") << "the peer tool reads our file without a warning";
    if (seen.empty())
        FAIL() << "ImageMagick gave no picture: the file is unreadable there, or convert is missing (the "
                  "test command installs it)";
    EXPECT_EQ(seen, low24(pixels));
    // The peer tool stores rows in its own order and says which in the
    // descriptor: it is told that order.
    const std::vector<uint32_t> few = few_colours(pixels.size(), 20);
    struct Case {
        const char* name;
        const std::vector<uint32_t>* source;
        const char* options;
        uint8_t image_type;
    } cases[] = {{"theirs.tga", &pixels, "-type TrueColor -orient TopLeft", 2},
                 {"bottom-up.tga", &pixels, "-type TrueColor -flip -orient BottomLeft", 2},
                 {"rle.tga", &pixels, "-type TrueColor -compress RLE -orient TopLeft", 10},
                 {"mapped.tga", &few, "-type Palette -orient TopLeft", 1},
                 {"mapped-rle.tga", &few, "-type Palette -compress RLE -flip -orient BottomLeft", 9}};
    for (const Case& c : cases) {
        ASSERT_TRUE(peer_write(9, 11, *c.source, c.options, c.name)) << c.name;
        // Byte 2 is the image type: 1 mapped, 2 true colour, 9 and 10 their run-length forms.
        // Checking it proves that the tool wrote the variant the case is meant to cover.
        EXPECT_EQ(file_bytes(c.name)[2], c.image_type) << c.name;
        expect_opens_as(c.name, *c.source);
    }
}

} // namespace
} // namespace targa_files_test
