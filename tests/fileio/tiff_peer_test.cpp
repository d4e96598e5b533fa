// tests/fileio/tiff_peer_test.cpp: TIFF files both ways against the
// independent tools: files that convert and tiffcp make (every compression,
// separate planes, big-endian) open here with the pixels those tools give,
// and files written here open there with the document's pixels.
#include <cstdio>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "fileio/ccitt_runs.h"
#include "fileio/tiff_internal.h"
#include "fileio/tiff_writer.h"
#include "layers/mask_records.h"
#include "tests/fileio/tiff_fixture.h"
#include "tests/support/command_output.h"

namespace {

constexpr int kPeerWidth = 7, kPeerHeight = 5;

class TiffPeerTest : public TiffFileTest {
  protected:
    // Runs a shell command in the folder; its standard output, and whether it succeeded.
    bool run(const std::string& command, std::vector<uint8_t>* output = nullptr) const
    {
        return run_command("cd '" + docs_.path() + "' && " + command, output);
    }
    void write_raw(const char* name, int channels, uint32_t seed) const
    {
        std::vector<uint8_t> raw(size_t(kPeerWidth * kPeerHeight * channels));
        for (size_t i = 0; i < raw.size(); ++i)
            raw[i] = uint8_t(i * seed + 11);
        ASSERT_TRUE(write_file_bytes(path(name), raw));
    }
};

struct PeerMadeCase {
    const char* name;
    const char* make;   // the commands that make peer.tif
    const char* decode; // what the tool itself reads from it
    char kind;          // 'r' rgb, 'g' grey, 'f' four-bit grey, 'c' cmyk, 'a' rgba
};

const PeerMadeCase kPeerMadeCases[] = {
    {"rgb_uncompressed", "convert -size 7x5 -depth 8 rgb:raw.rgb peer.tif", "rgb", 'r'},
    {"rgb_lzw", "convert -size 7x5 -depth 8 rgb:raw.rgb base.tif && tiffcp -c lzw base.tif peer.tif", "rgb",
     'r'},
    {"rgb_lzw_differenced",
     "convert -size 7x5 -depth 8 rgb:raw.rgb base.tif && tiffcp -c lzw:2 base.tif peer.tif", "rgb", 'r'},
    {"rgb_packbits",
     "convert -size 7x5 -depth 8 rgb:raw.rgb base.tif && tiffcp -c packbits base.tif peer.tif", "rgb", 'r'},
    {"rgb_separate_planes",
     "convert -size 7x5 -depth 8 rgb:raw.rgb base.tif && tiffcp -p separate base.tif peer.tif", "rgb", 'r'},
    {"rgb_separate_planes_lzw",
     "convert -size 7x5 -depth 8 rgb:raw.rgb base.tif && tiffcp -p separate -c lzw:2 -r 2 base.tif peer.tif",
     "rgb", 'r'},
    {"rgb_big_endian", "convert -size 7x5 -depth 8 rgb:raw.rgb base.tif && tiffcp -B base.tif peer.tif",
     "rgb", 'r'},
    {"rgb_big_endian_strips",
     "convert -size 7x5 -depth 8 rgb:raw.rgb base.tif && tiffcp -B -r 2 -c packbits base.tif peer.tif", "rgb",
     'r'},
    {"grey_8_bits", "convert -size 7x5 -depth 8 gray:raw.grey peer.tif", "gray", 'g'},
    {"grey_4_bits", "convert -size 7x5 -depth 8 gray:raw.grey -depth 4 peer.tif", "gray", 'f'},
    {"bilevel", "convert -size 7x5 -depth 8 gray:raw.grey -threshold 50% -depth 1 peer.tif", "gray", 'g'},
    {"palette_8_bits", "convert -size 7x5 -depth 8 rgb:raw.rgb -type Palette peer.tif", "rgb", 'r'},
    {"palette_4_bits", "convert -size 7x5 -depth 8 rgb:raw.rgb -colors 8 -type Palette -depth 4 peer.tif",
     "rgb", 'r'},
    {"cmyk", "convert -size 7x5 -depth 8 cmyk:raw.cmyk peer.tif", "cmyk", 'c'},
    {"cmyk_lzw", "convert -size 7x5 -depth 8 cmyk:raw.cmyk base.tif && tiffcp -c lzw base.tif peer.tif",
     "cmyk", 'c'},
    {"rgb_alpha", "convert -size 7x5 -depth 8 rgba:raw.rgba peer.tif", "rgba", 'a'},
};

class TiffPeerMade : public TiffPeerTest, public testing::WithParamInterface<PeerMadeCase> {};

TEST_P(TiffPeerMade, OpensWithTheToolsPixels)
{
    const PeerMadeCase& c = GetParam();
    write_raw("raw.rgb", 3, 37);
    write_raw("raw.grey", 1, 29);
    write_raw("raw.cmyk", 4, 41);
    write_raw("raw.rgba", 4, 53);
    ASSERT_TRUE(run(c.make)) << c.make;
    std::vector<uint8_t> decoded;
    ASSERT_TRUE(run(std::string("convert peer.tif -depth 8 ") + c.decode + ":-", &decoded));
    const int channels = c.kind == 'r' ? 3 : c.kind == 'g' || c.kind == 'f' ? 1 : 4;
    ASSERT_EQ(decoded.size(), size_t(kPeerWidth * kPeerHeight * channels));
    DocumentRecord* document = read_file("peer.tif");
    ASSERT_NE(document, nullptr) << (alert_log().empty() ? 0 : alert_log()[0].index);
    ASSERT_EQ(document->width, kPeerWidth);
    ASSERT_EQ(document->height, kPeerHeight);
    const std::vector<uint32_t> pixels = pixels_of(document);
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint8_t* d = decoded.data() + i * size_t(channels);
        uint32_t want = 0;
        switch (c.kind) {
        case 'r':
            want = 0xFF000000u | uint32_t(d[0]) << 16 | uint32_t(d[1]) << 8 | d[2];
            break;
        case 'g':
            want = 0xFF000000u | d[0] * 0x010101u;
            break;
        case 'f': // the tool widens 4 bits by 17, this reader by 16
            want = 0xFF000000u | (d[0] / 17u * 16u) * 0x010101u;
            break;
        case 'c': {
            const auto ink = [k = int(d[3])](int v) { return uint32_t(255 - std::min(255, v + k)); };
            want = 0xFF000000u | ink(d[0]) << 16 | ink(d[1]) << 8 | ink(d[2]);
            break;
        }
        default: // the alpha goes to the mask
            want = uint32_t(d[0]) << 16 | uint32_t(d[1]) << 8 | d[2];
            break;
        }
        ASSERT_EQ(pixels[i], want) << c.name << " pixel " << i;
    }
    if (c.kind == 'a') {
        ASSERT_EQ(user_masks_of(document).size(), 1u);
        std::vector<uint8_t> mask(kPeerWidth);
        for (int16_t y = 0; y < kPeerHeight; ++y) {
            ASSERT_TRUE(tile_grid_get_byte_row(&user_masks_of(document)[0]->mask_pixels, y, 0, kPeerWidth,
                                               mask.data(), 0));
            for (int x = 0; x < kPeerWidth; ++x)
                EXPECT_EQ(mask[size_t(x)], decoded[size_t((y * kPeerWidth + x) * 4 + 3)]) << y << "," << x;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, TiffPeerMade, testing::ValuesIn(kPeerMadeCases),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(TiffPeerTest, GroupThreeFaxIsRefusedCleanly)
{
    write_raw("raw.grey", 1, 29);
    ASSERT_TRUE(run("convert -size 7x5 -depth 8 gray:raw.grey -threshold 50% -depth 1 mono.tif && "
                    "tiffcp -c g3:1d mono.tif peer.tif"));
    EXPECT_EQ(read_file("peer.tif"), nullptr);
    EXPECT_EQ(only_alert(), kTiffAlertCompression);
}

TEST_F(TiffPeerTest, FilesWrittenHereOpenThereWithTheSamePixels)
{
    DocumentRecord* document = make_document(kPeerHeight, 9, "ours.tif");
    add_user_mask(document, kPeerHeight, 9, 0, "alpha");
    const std::vector<uint32_t> canvas = plane_pixels(&document->color_plane, kPeerHeight, 9);
    struct Case {
        bool rgb;
        bool alpha;
        const char* decode;
        int channels;
    };
    for (const Case c : {Case{true, false, "rgb", 3}, Case{true, true, "rgba", 4},
                         Case{false, false, "cmyk", 4}, Case{false, true, "cmyka", 5}}) {
        SCOPED_TRACE(c.decode);
        g_tiff_rgb_choice = c.rgb ? 1 : 0;
        ASSERT_EQ(tiff_write_document(document, c.alpha, false), 0);
        std::vector<uint8_t> report;
        EXPECT_TRUE(run("tiffinfo ours.tif 2>&1", &report));
        EXPECT_EQ(std::string(report.begin(), report.end()).find("rror"), std::string::npos);
        std::vector<uint8_t> decoded;
        ASSERT_TRUE(run(std::string("convert ours.tif -depth 8 ") + c.decode + ":-", &decoded));
        ASSERT_EQ(decoded.size(), canvas.size() * size_t(c.channels));
        for (size_t i = 0; i < canvas.size(); ++i) {
            const uint8_t* d = decoded.data() + i * size_t(c.channels);
            const int r = int(canvas[i] >> 16 & 0xFF), g = int(canvas[i] >> 8 & 0xFF),
                      b = int(canvas[i] & 0xFF);
            if (c.rgb) {
                ASSERT_EQ(d[0], r) << i;
                ASSERT_EQ(d[1], g) << i;
                ASSERT_EQ(d[2], b) << i;
            } else {
                const int k = std::min({255 - r, 255 - g, 255 - b});
                ASSERT_EQ(d[0], 255 - r - k) << i;
                ASSERT_EQ(d[1], 255 - g - k) << i;
                ASSERT_EQ(d[2], 255 - b - k) << i;
                ASSERT_EQ(d[3], k) << i;
            }
            if (c.alpha) { // the mask's value x * 13 + y * 5
                ASSERT_EQ(d[c.channels - 1], uint8_t((i % 9) * 13 + (i / 9) * 5)) << i;
            }
        }
    }
}

TEST_F(TiffPeerTest, LongStripCountsAreReadThere)
{
    // One row of 14,000 CMYK pixels with alpha is a strip of 70,000 bytes.
    DocumentRecord* document = make_document(3, 14000, "wide.tif");
    add_user_mask(document, 3, 14000, 0, "alpha");
    g_tiff_rgb_choice = 0;
    ASSERT_EQ(tiff_write_document(document, true, false), 0);
    std::vector<uint8_t> report;
    ASSERT_TRUE(run("tiffinfo -s wide.tif 2>&1", &report));
    const std::string text(report.begin(), report.end());
    EXPECT_NE(text.find("70000"), std::string::npos) << text;
    EXPECT_EQ(text.find("rror"), std::string::npos) << text;
    std::vector<uint8_t> decoded;
    ASSERT_TRUE(run("convert wide.tif -depth 8 cmyka:-", &decoded));
    EXPECT_EQ(decoded.size(), size_t(3 * 14000 * 5));
}

TEST_F(TiffPeerTest, LargeLzwStripsOfTheTools)
{
    // Enough pixels a strip for 12-bit codes and table clears.
    constexpr int kWidth = 300, kHeight = 120;
    std::vector<uint8_t> raw(size_t(kWidth * kHeight * 3));
    uint32_t noise = 12345;
    for (size_t i = 0; i < raw.size(); ++i) {
        noise = noise * 1103515245u + 12345u;
        raw[i] = uint8_t((i / 3 % kWidth) / 4 + ((noise >> 16) & 15));
    }
    ASSERT_TRUE(write_file_bytes(path("big.rgb"), raw));
    ASSERT_TRUE(run("convert -size 300x120 -depth 8 rgb:big.rgb base.tif"));
    for (const char* options : {"-c lzw", "-c lzw:2", "-c lzw -r 64", "-c lzw:2 -p separate"}) {
        SCOPED_TRACE(options);
        ASSERT_TRUE(run(std::string("tiffcp ") + options + " base.tif peer.tif"));
        DocumentRecord* document = read_file("peer.tif");
        ASSERT_NE(document, nullptr);
        const std::vector<uint32_t> pixels = pixels_of(document);
        for (size_t i = 0; i < pixels.size(); ++i)
            ASSERT_EQ(pixels[i], 0xFF000000u | uint32_t(raw[3 * i]) << 16 | uint32_t(raw[3 * i + 1]) << 8 |
                                     raw[3 * i + 2])
                << i;
    }
}

TEST_F(TiffPeerTest, RunLengthsOfTheToolsFaxCoder)
{
    // Rows of runs of every kind of length (terminating, make-up, extended
    // make-up up to 2560 and past it), coded by the tool as one-dimensional
    // group 3 with byte-aligned end-of-lines; each row after its end-of-line
    // is exactly the run codes read here.
    constexpr int kWidth = 3000, kHeight = 24;
    const int lengths[] = {1,    2,    3,    7,    13,   31,   63,   64,   65,   127,  128,  200,  640, 1000,
                           1727, 1728, 1729, 1791, 1792, 1850, 2000, 2304, 2559, 2560, 2561, 2700, 5,   0};
    std::vector<uint8_t> grey(size_t(kWidth * kHeight));
    for (int y = 0; y < kHeight; ++y) {
        int x = 0, k = y;
        bool black = (y & 1) != 0;
        while (x < kWidth) {
            const int run = std::max(1, lengths[size_t(k++) % std::size(lengths)]);
            for (int i = 0; i < run && x < kWidth; ++i)
                grey[size_t(y * kWidth + x++)] = black ? 255 : 0;
            black = !black;
        }
    }
    ASSERT_TRUE(write_file_bytes(path("runs.grey"), grey));
    ASSERT_TRUE(run("convert -size 3000x24 -depth 8 gray:runs.grey -threshold 50% -depth 1 mono.tif && "
                    "tiffcp -c g3:1d:fill -r 24 mono.tif g3.tif"));
    const OktFileSpec spec = spec_of("g3.tif");
    int16_t ref = 0;
    ASSERT_EQ(OktHOpen(spec.volume, spec.parID, spec.name, kOktPermRead, &ref), kOktNoErr);
    TiffSource source;
    uint32_t first = 0;
    TiffDirectory directory;
    uint32_t offset = 0, count = 0;
    const bool parsed = tiff_read_header(ref, &source, &first) == 0 &&
                        tiff_find_directory(source, first, &directory) == 0 &&
                        source.values(directory.strip_offsets, 1, &offset) &&
                        source.values(directory.strip_counts, 1, &count);
    std::vector<uint8_t> strip(count);
    const bool read = parsed && source.read_at(offset, strip.data(), count);
    OktFSClose(ref);
    ASSERT_TRUE(read);
    T4BitReader reader;
    t4_reader_start(&reader, strip.data(), int32_t(strip.size()));
    for (int y = 0; y < kHeight; ++y) {
        int zeros = 0;
        for (int bit; (bit = t4_read_bit(&reader)) == 0;)
            ++zeros;
        ASSERT_GE(zeros, 11) << "the end-of-line of row " << y;
        bool black = false;
        for (int x = 0; x < kWidth; black = !black) {
            const int32_t length = black ? ccitt_black_run(&reader) : ccitt_white_run(&reader);
            ASSERT_LE(x + length, kWidth) << y;
            for (int i = x; i < x + length; ++i)
                ASSERT_EQ(grey[size_t(y * kWidth + i)], black ? 255 : 0) << y << "," << i;
            x += length;
        }
    }
}

} // namespace
