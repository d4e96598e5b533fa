// PCX files: the row coder, the header as written and read, the palettes,
// the refusals, and the peer tool's reading of our files and ours of its.
#include "tests/fileio/bmp_pcx_targa_fixture.h"
#include "tests/fileio/peer_tools.h"

namespace pcx_files_test {
namespace {

// A PCX header of the given layout for a width x height picture.
std::vector<uint8_t> pcx_head(int32_t width, int32_t height, uint8_t version, uint8_t bits, uint8_t planes,
                              uint16_t bytes_per_line)
{
    PcxHeader header;
    header.version = version;
    header.bits_per_pixel = bits;
    header.planes = planes;
    header.xmax = uint16_t(width - 1);
    header.ymax = uint16_t(height - 1);
    header.hdpi = 150;
    header.vdpi = 150;
    header.bytes_per_line = bytes_per_line;
    std::vector<uint8_t> bytes(static_cast<size_t>(kPcxHeaderSize));
    pcx_header_store(header, bytes.data());
    return bytes;
}

using PcxFiles = RasterFileTest;

TEST_F(PcxFiles, RowsAreCodedAsRunsAndSingleBytes)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> plane_bytes; // the red plane; green and blue zero
        std::vector<uint8_t> coded;
    };
    // One pixel wide, 2 bytes a line: the red value, then the red plane's
    // pad and the green and blue planes, five zero bytes in one run.
    const Case cases[] = {
        {"a single 100 is a pair", {100}, {193, 100, 197, 0}},
        {"a single 63 is itself", {63}, {63, 197, 0}},
        {"a single 64 is a pair", {64}, {193, 64, 197, 0}},
        {"a single 192 is a pair", {192}, {193, 192, 197, 0}},
        {"zero runs on across the planes", {0}, {198, 0}},
    };
    for (const Case& c : cases) {
        const uint32_t pixel = uint32_t(c.plane_bytes[0]) << 16;
        uint8_t out[pcx_encoded_row_capacity(2)];
        const int32_t n = pcx_encode_row(&pixel, 1, 2, out);
        EXPECT_EQ(std::vector<uint8_t>(out, out + n), c.coded) << c.what;
    }
    // 70 equal bytes: (255, v)(199, v); then 140 zero bytes of green and blue.
    std::vector<uint32_t> row(70, 0x00C80000);
    std::vector<uint8_t> out(size_t(pcx_encoded_row_capacity(70)));
    int32_t n = pcx_encode_row(row.data(), 70, 70, out.data());
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + n),
              (std::vector<uint8_t>{255, 200, 199, 200, 255, 0, 255, 0, 206, 0}));
    // A run of 64 is 63 and a single; runs go on from plane to plane.
    row.assign(64, 0x00050000);
    n = pcx_encode_row(row.data(), 64, 64, out.data());
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + n),
              (std::vector<uint8_t>{255, 5, 5, 255, 0, 255, 0, 194, 0}));
}

TEST_F(PcxFiles, DecodingStopsAtTheRowAndRunsCrossPlanes)
{
    // Two planes of 3 bytes: a run of 5 covers plane 0 and two bytes of
    // plane 1; a run past the row's end is cut there.
    struct Case {
        const char* what;
        std::vector<uint8_t> coded;
        std::vector<uint8_t> row;
        int32_t used;
        bool complete;
    } cases[] = {
        {"run across planes", {197, 9, 4}, {9, 9, 9, 9, 9, 4}, 3, true},
        {"run past the row", {200, 7, 1}, {7, 7, 7, 7, 7, 7}, 2, true},
        {"zero-length run", {192, 5, 1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}, 8, true},
        {"ends inside the row", {194, 3}, {3, 3, 0, 0, 0, 0}, 2, false},
        {"ends after a run code", {1, 200}, {1, 0, 0, 0, 0, 0}, 1, false},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> row(6, 0xEE);
        bool complete = !c.complete;
        EXPECT_EQ(pcx_decode_row(c.coded.data(), int32_t(c.coded.size()), row.data(), 6, &complete), c.used)
            << c.what;
        EXPECT_EQ(row, c.row) << c.what;
        EXPECT_EQ(complete, c.complete) << c.what;
    }
}

TEST_F(PcxFiles, WrittenFileHasTheHeaderAndPaddedPlanes)
{
    // 3 pixels wide: 4 bytes a line, each plane padded with one zero.
    const std::vector<uint32_t> pixels = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00102030, 0x00102030,
                                          0x00102030, 0x00FFFFFF, 0x00000000, 0x00808080, 0x00010203,
                                          0x00040506, 0x00070809, 0x00111111, 0x00222222, 0x00333333};
    DocumentRecord* document = document_of(5, 3, pixels, "out.pcx");
    document->resolution = 299.5f;
    ASSERT_TRUE(save_raster(document, "out.pcx", kFileKindPcx));
    const std::vector<uint8_t> bytes = file_bytes("out.pcx");
    ASSERT_GT(bytes.size(), size_t(kPcxHeaderSize));
    const std::vector<uint8_t> head(bytes.begin(), bytes.begin() + 16);
    EXPECT_EQ(head, (std::vector<uint8_t>{10, 5, 1, 8, 0, 0, 0, 0, 2, 0, 4, 0, 44, 1, 44, 1}));
    for (size_t i = 16; i < 65; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(bytes[65], 3);
    EXPECT_EQ(le16_at(bytes, 66), 4);
    EXPECT_EQ(le16_at(bytes, 68), 1);
    EXPECT_EQ(le16_at(bytes, 70), 640);
    EXPECT_EQ(le16_at(bytes, 72), 480);
    for (size_t i = 74; i < 128; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
    // The first row: red FF 00 00 0; green 00 FF 00 0; blue 00 00 FF 0.
    // The next row starts with its red 0x10, 0x10, 0x10 as a run of 3.
    const std::vector<uint8_t> first(bytes.begin() + 128, bytes.begin() + 128 + 12);
    EXPECT_EQ(first, (std::vector<uint8_t>{193, 255, 196, 0, 193, 255, 196, 0, 193, 255, 0, 195}));
    DocumentRecord* again = open_file("out.pcx");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(low24(canvas(again)), pixels);
    EXPECT_FLOAT_EQ(again->resolution, 300.0f);
}

TEST_F(PcxFiles, EachConvertedLayoutOpensThroughItsPalette)
{
    // 8 x 5 pictures; every row codes its planes' bytes as literals below 64.
    struct Case {
        const char* what;
        uint8_t version, bits, planes;
        std::vector<uint8_t> row_planes; // one row's planes, repeated for each row
        std::vector<uint32_t> row;       // the pixels it gives
    };
    const uint8_t b = 0b10110001;
    const Case cases[] = {
        {"version 3, 1 bit: black and white",
         3,
         1,
         1,
         {b, 0},
         {0xFFFFFF, 0, 0xFFFFFF, 0xFFFFFF, 0, 0, 0, 0xFFFFFF}},
        {"version 3, 1 bit in 3 planes: eight colours",
         3,
         1,
         3,
         {0b11110000, 0, 0b11001100, 0, 0b10101010, 0},
         {0xFFFFFF, 0x00FFFF, 0xFF00FF, 0x0000FF, 0xFFFF00, 0x00FF00, 0xFF0000, 0x000000}},
        // Without a palette the greys are spread from black to white: 85 apart, or 17.
        {"version 3, 2 bits: four greys",
         3,
         2,
         1,
         {0b00011011, 0b11100100},
         {0, 0x555555, 0xAAAAAA, 0xFFFFFF, 0xFFFFFF, 0xAAAAAA, 0x555555, 0}},
        {"version 3, 1 bit in 4 planes: sixteen greys",
         3,
         1,
         4,
         {0x80, 0, 0x80, 0, 0xC0, 0, 0x40, 0},
         {7 * 0x111111u, 12 * 0x111111u, 0, 0, 0, 0, 0, 0}},
        {"8 bits in 3 planes",
         5,
         8,
         3,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24},
         {0x010911, 0x020A12, 0x030B13, 0x040C14, 0x050D15, 0x060E16, 0x070F17, 0x081018}},
    };
    for (const Case& c : cases) {
        const uint16_t line = uint16_t(c.row_planes.size() / c.planes);
        std::vector<uint8_t> bytes = pcx_head(8, 5, c.version, c.bits, c.planes, line);
        for (int y = 0; y < 5; ++y)
            for (uint8_t v : c.row_planes) {
                if (v >= 192)
                    bytes.push_back(193);
                bytes.push_back(v);
            }
        DocumentRecord* document = open_raster_bytes(bytes, "in.pcx");
        ASSERT_NE(document, nullptr) << c.what;
        const std::vector<uint32_t> read = canvas(document);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(read[size_t(y * 8 + x)], 0xFF000000u | c.row[size_t(x)]) << c.what << " at " << x;
        EXPECT_FLOAT_EQ(document->resolution, 150.0f) << c.what;
    }
}

TEST_F(PcxFiles, EightBitPicturesTakeTheEndPaletteOrTheHeaderPalette)
{
    // 5 x 5, indices 0, 1, 2, 20, 255 in every row.
    const std::vector<uint8_t> row = {0, 1, 2, 20, 193, 255, 0};
    auto file = [&](bool end_palette, uint8_t marker) {
        std::vector<uint8_t> bytes = pcx_head(5, 5, 5, 8, 1, 6);
        for (int i = 0; i < 16; ++i) {
            bytes[size_t(16 + 3 * i)] = uint8_t(i * 16);
            bytes[size_t(17 + 3 * i)] = 1;
            bytes[size_t(18 + 3 * i)] = 2;
        }
        for (int y = 0; y < 5; ++y)
            bytes.insert(bytes.end(), row.begin(), row.end());
        if (end_palette) {
            bytes.push_back(marker);
            for (int i = 0; i < 256; ++i)
                bytes.insert(bytes.end(), {uint8_t(i), uint8_t(255 - i), 7});
        }
        return bytes;
    };
    DocumentRecord* with_end = open_raster_bytes(file(true, 12), "end.pcx");
    ASSERT_NE(with_end, nullptr);
    std::vector<uint32_t> read = low24(canvas(with_end));
    EXPECT_EQ(std::vector<uint32_t>(read.begin(), read.begin() + 5),
              (std::vector<uint32_t>{0x00FF07, 0x01FE07, 0x02FD07, 0x14EB07, 0xFF0007}));
    // Without the marker the 16 header colours give the first entries; the
    // others are black.
    DocumentRecord* with_header = open_raster_bytes(file(true, 11), "head.pcx");
    ASSERT_NE(with_header, nullptr);
    read = low24(canvas(with_header));
    EXPECT_EQ(std::vector<uint32_t>(read.begin(), read.begin() + 5),
              (std::vector<uint32_t>{0x000102, 0x100102, 0x200102, 0, 0}));
}

TEST_F(PcxFiles, RefusedFilesGiveMessage145AndNoDocument)
{
    // 5 x 5 of 8 bits in 3 planes of 6 bytes, each plane one run, with
    // one header byte changed, or two for the layouts not converted.
    struct Case {
        const char* what;
        size_t at;
        uint8_t value;
        size_t at2;
        uint8_t value2;
    } cases[] = {
        {"manufacturer", 0, 11, 0, 11},      {"bits 0", 3, 0, 3, 0},
        {"bits 33", 3, 33, 3, 33},           {"planes 0", 65, 0, 65, 0},
        {"planes 9", 65, 9, 65, 9},          {"xmin above xmax", 4, 5, 4, 5},
        {"ymin above ymax", 6, 9, 6, 9},     {"lines too short for the width", 66, 4, 66, 4},
        {"4 bits in 1 plane", 3, 4, 65, 1},  {"1 bit in 2 planes", 3, 1, 65, 2},
        {"8 bits in 4 planes", 3, 8, 65, 4},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = pcx_head(5, 5, 5, 8, 3, 6);
        bytes[c.at] = c.value;
        bytes[c.at2] = c.value2;
        for (int y = 0; y < 5 * 3; ++y)
            bytes.insert(bytes.end(), {198, 9});
        clear_alert_log();
        EXPECT_EQ(open_raster_bytes(bytes, "bad.pcx"), nullptr) << c.what;
        EXPECT_EQ(first_alert(), kAlertPcxBadHeader) << c.what;
    }
    // Rows cut short, and a file of only part of a header.
    std::vector<uint8_t> cut = pcx_head(5, 5, 5, 8, 3, 6);
    for (int y = 0; y < 5 * 3 - 1; ++y)
        cut.insert(cut.end(), {198, 9});
    for (const auto& bytes : {cut, std::vector<uint8_t>(cut.begin(), cut.begin() + 60)}) {
        clear_alert_log();
        EXPECT_EQ(open_raster_bytes(bytes, "bad.pcx"), nullptr);
        EXPECT_EQ(first_alert(), kAlertPcxBadHeader);
    }
}

TEST_F(PcxFiles, OneBitFilesAreBlackAndWhiteAsThePeerToolShowsThem)
{
    SKIP_WITHOUT_PEER_TOOLS("convert");
    // 16 x 3 pictures of one bit in one plane: version 3 has no palette,
    // the others an all-zero header palette, which means black and white: a
    // set bit white. ImageMagick takes a set bit of these files as black
    // (its own convention): it shows the same picture, the two swapped.
    const std::vector<uint8_t> row = {0xA5, 0x0F};
    std::vector<uint32_t> want, swapped;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool set = ((row[size_t(x / 8)] >> (7 - x % 8)) & 1) != 0;
            want.push_back(set ? 0xFFFFFFu : 0u);
            swapped.push_back(set ? 0u : 0xFFFFFFu);
        }
    for (const uint8_t version : {0, 2, 3, 5}) {
        const std::string name = "v" + std::to_string(version) + ".pcx";
        std::vector<uint8_t> bytes = pcx_head(16, 3, version, 1, 1, 2);
        for (int y = 0; y < 3; ++y)
            bytes.insert(bytes.end(), row.begin(), row.end());
        ASSERT_TRUE(write_file_bytes(path(name), bytes));
        EXPECT_EQ(peer_pixels(name), swapped) << name;
        expect_opens_as(name, want);
    }
    // A header palette that gives colours keeps them.
    std::vector<uint8_t> bytes = pcx_head(16, 3, 2, 1, 1, 2);
    const uint8_t colours[6] = {10, 20, 30, 200, 150, 100};
    std::copy(std::begin(colours), std::end(colours), bytes.begin() + 16);
    for (int y = 0; y < 3; ++y)
        bytes.insert(bytes.end(), row.begin(), row.end());
    std::vector<uint32_t> coloured = want;
    for (uint32_t& p : coloured)
        p = p != 0 ? 0xC89664u : 0x0A141Eu;
    ASSERT_TRUE(write_file_bytes(path("coloured.pcx"), bytes));
    expect_opens_as("coloured.pcx", coloured);
}

TEST_F(PcxFiles, PicturesOneWideOrOneHighOpen)
{
    SKIP_WITHOUT_PEER_TOOLS("convert");
    for (const auto& [width, height] : {std::pair{1, 1}, std::pair{1, 6}, std::pair{7, 1}}) {
        const std::string name = std::to_string(width) + "x" + std::to_string(height) + ".pcx";
        const std::vector<uint32_t> source = colours(height, width);
        ASSERT_TRUE(peer_write(height, width, source, "-type TrueColor", name)) << name;
        EXPECT_EQ(peer_pixels(name), source) << name;
        expect_opens_as(name, source);
    }
}

TEST_F(PcxFiles, ThePeerToolReadsOurFilesAndWeReadItsFiles)
{
    const std::vector<uint32_t> pixels = colours(9, 11);
    DocumentRecord* document = document_of(9, 11, pixels, "ours.pcx");
    ASSERT_TRUE(save_raster(document, "ours.pcx", kFileKindPcx));
    const std::vector<uint32_t> seen = peer_pixels("ours.pcx");
    EXPECT_EQ(peer_decode(path("ours.pcx")).warnings, "") << "the peer tool reads our file without a warning";
    if (seen.empty())
        FAIL() << "ImageMagick gave no picture: the file is unreadable there, or convert is missing (the "
                  "test command installs it)";
    EXPECT_EQ(seen, low24(pixels));
    // Its true-colour file and its 8-bit file with the end palette.
    const std::vector<uint32_t> few = few_colours(pixels.size(), 20);
    struct Case {
        const char* name;
        const std::vector<uint32_t>* source;
        const char* options;
        uint8_t planes;
    } cases[] = {{"theirs.pcx", &pixels, "-type TrueColor", 3}, {"palette.pcx", &few, "-type Palette", 1}};
    for (const Case& c : cases) {
        ASSERT_TRUE(peer_write(9, 11, *c.source, c.options, c.name)) << c.name;
        EXPECT_EQ(file_bytes(c.name)[65], c.planes) << c.name;
        expect_opens_as(c.name, *c.source);
    }
}

} // namespace
} // namespace pcx_files_test
