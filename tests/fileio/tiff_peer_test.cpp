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
#include "tests/fileio/peer_tools.h"
#include "tests/fileio/tiff_fixture.h"

namespace {

// Checks the TIFF reader and writer against command line tools. In one direction a case's commands
// turn raw samples into peer.tif, the reader opens it, and each pixel and alpha value is compared
// with what the tool decodes, or the refusal alert is compared with the expected one. In the other
// direction a document is written here and the tool's decoding is compared with the canvas. A last
// test feeds the tool's fax codes straight to the run-length readers. The tests share one
// temporary folder and the writer's colour choice, which the fixture puts back.
constexpr int kPeerWidth = 7, kPeerHeight = 5;

class TiffPeerTest : public TiffFileTest {
  protected:
    // Runs a shell command in the folder; its standard output, and whether it succeeded.
    void SetUp() override
    {
        // The base set-up comes first because the skip below can end this method early and
        // TearDown still runs; it puts back the colour choice that the base set-up saved.
        TiffFileTest::SetUp();
        SKIP_WITHOUT_PEER_TOOLS("convert", "tiffcp", "tiffinfo");
    }
    // The command is joined to a `cd` with `&&`, so bare names such as peer.tif mean files of the
    // test's folder, and a failure in any link of an `&&` chain makes the whole run fail. The
    // folder is quoted to keep spaces in its path together.
    bool run(const std::string& command, std::vector<uint8_t>* output = nullptr) const
    {
        return run_command("cd '" + docs_.path() + "' && " + command, output);
    }
    // Byte i is i * seed + 11 modulo 256, so with seed 37 the file starts 11, 48, 85. The seeds
    // passed are odd and the largest file has 175 bytes, so no value repeats within one file and a
    // swapped or shifted sample shows up. The assertion ends this helper alone, not the test that
    // called it.
    void write_raw(const char* name, int channels, uint32_t seed) const
    {
        std::vector<uint8_t> raw(size_t(kPeerWidth * kPeerHeight * channels));
        for (size_t i = 0; i < raw.size(); ++i)
            raw[i] = uint8_t(i * seed + 11);
        ASSERT_TRUE(write_file_bytes(path(name), raw));
    }
};

// One file for the tools to make. The commands run in the test's folder and their last step has to
// leave peer.tif there; base.tif is a plain intermediate that tiffcp then repacks.
struct PeerMadeCase {
    const char* name;
    const char* make; // the commands that make peer.tif
    bool cmyk;        // compared by this reader's own CMYK rule, not the tool's colours
};

// 7 x 5 pictures from raw.rgb, raw.grey, raw.cmyk, raw.rgba and raw.cmyka, and larger
// ones the tool draws itself, whose strips pass what fixed buffers held.
const PeerMadeCase kPeerMadeCases[] = {
    {"rgb_uncompressed", "convert -size 7x5 -depth 8 rgb:raw.rgb peer.tif", false},
    {"rgb_lzw", "convert -size 7x5 -depth 8 rgb:raw.rgb base.tif && tiffcp -c lzw base.tif peer.tif", false},
    {"rgb_lzw_differenced",
     "convert -size 7x5 -depth 8 rgb:raw.rgb base.tif && tiffcp -c lzw:2 base.tif peer.tif", false},
    {"rgb_packbits",
     "convert -size 7x5 -depth 8 rgb:raw.rgb base.tif && tiffcp -c packbits base.tif peer.tif", false},
    {"rgb_separate_planes",
     "convert -size 7x5 -depth 8 rgb:raw.rgb base.tif && tiffcp -p separate base.tif peer.tif", false},
    {"rgb_separate_planes_lzw",
     "convert -size 7x5 -depth 8 rgb:raw.rgb base.tif && tiffcp -p separate -c lzw:2 -r 2 base.tif peer.tif",
     false},
    {"rgb_big_endian", "convert -size 7x5 -depth 8 rgb:raw.rgb base.tif && tiffcp -B base.tif peer.tif",
     false},
    {"rgb_big_endian_strips",
     "convert -size 7x5 -depth 8 rgb:raw.rgb base.tif && tiffcp -B -r 2 -c packbits base.tif peer.tif",
     false},
    {"grey_8_bits", "convert -size 7x5 -depth 8 gray:raw.grey peer.tif", false},
    // Every level of a packed grey sample spread over black to white (15 of 4 bits is 255, not 240).
    {"grey_4_bits", "convert -size 7x5 -depth 8 gray:raw.grey -depth 4 peer.tif", false},
    {"grey_2_bits", "convert -size 7x5 -depth 8 gray:raw.grey -depth 2 peer.tif", false},
    {"grey_6_bits", "convert -size 7x5 -depth 8 gray:raw.grey -depth 6 peer.tif", false},
    {"bilevel", "convert -size 7x5 -depth 8 gray:raw.grey -threshold 50% -depth 1 peer.tif", false},
    {"palette_8_bits", "convert -size 7x5 -depth 8 rgb:raw.rgb -type Palette peer.tif", false},
    {"palette_4_bits", "convert -size 7x5 -depth 8 rgb:raw.rgb -colors 8 -type Palette -depth 4 peer.tif",
     false},
    {"palette_2_bits", "convert -size 7x5 -depth 8 rgb:raw.rgb -colors 4 -type Palette -depth 2 peer.tif",
     false},
    {"palette_1_bit", "convert -size 7x5 -depth 8 rgb:raw.rgb -colors 2 -type Palette -depth 1 peer.tif",
     false},
    {"cmyk", "convert -size 7x5 -depth 8 cmyk:raw.cmyk peer.tif", true},
    {"cmyk_lzw", "convert -size 7x5 -depth 8 cmyk:raw.cmyk base.tif && tiffcp -c lzw base.tif peer.tif",
     true},
    {"rgb_alpha", "convert -size 7x5 -depth 8 rgba:raw.rgba peer.tif", false},
    {"cmyk_alpha", "convert -size 7x5 -depth 8 cmyka:raw.cmyka peer.tif", true},
    // ExtraSamples 1: the colours are stored premultiplied and read divided out.
    {"rgb_associated_alpha",
     "convert -size 7x5 -depth 8 rgba:raw.rgba -define tiff:alpha=associated peer.tif", false},
    // The tool's own strips of about 1 MB (336 rows of 3,072 bytes), and
    // one strip of the whole picture kept as it is.
    {"lzw_strips_of_a_megabyte", "convert -size 1024x768 gradient:red-blue -depth 8 -compress lzw peer.tif",
     false},
    {"lzw_one_strip_of_the_whole_picture",
     "convert -size 640x480 -seed 3 plasma: -depth 8 base.tif && tiffcp -c lzw -r 480 base.tif peer.tif",
     false},
    // A strip of 200 KB of white whose strings grow long between clears.
    {"lzw_long_strings",
     "convert -size 2000x100 xc:white -depth 8 -compress lzw -define tiff:rows-per-strip=100 peer.tif",
     false},
};

class TiffPeerMade : public TiffPeerTest, public testing::WithParamInterface<PeerMadeCase> {};

// The same peer.tif is decoded twice, by the tool and by the reader here, and the two results are
// compared pixel by pixel. Nothing is compared with the raw samples, since several cases reduce
// the colours or levels on the way.
TEST_P(TiffPeerMade, OpensWithTheToolsPixels)
{
    const PeerMadeCase& c = GetParam();
    // All five raw files are written whatever the case, so a command can name whichever it needs.
    // The last number is the seed that gives each file its own byte pattern.
    write_raw("raw.rgb", 3, 37);
    write_raw("raw.grey", 1, 29);
    write_raw("raw.cmyk", 4, 41);
    write_raw("raw.rgba", 4, 53);
    write_raw("raw.cmyka", 5, 61);
    ASSERT_TRUE(run(c.make)) << c.make;
    const PeerPicture decoded = peer_decode(path("peer.tif"));
    ASSERT_TRUE(decoded.read);
    std::vector<uint8_t> cmyk;
    // The ink dump is made for CMYK cases alone; for the others the left side is already true and
    // `cmyk` stays empty. It holds four bytes a pixel, which is why pixel i is found at 4 * i
    // below.
    ASSERT_TRUE(!c.cmyk || run("convert peer.tif -depth 8 cmyk:-", &cmyk));
    DocumentRecord* document = read_file("peer.tif");
    ASSERT_NE(document, nullptr) << (alert_log().empty() ? 0 : alert_log()[0].index);
    const std::vector<uint32_t> pixels = pixels_of(document);
    // The sizes have to agree before the loops, because the same index i goes into both pictures.
    ASSERT_EQ(decoded.pixels(), pixels.size());
    // An empty list means that the file had no alpha sample. The expected top byte of each pixel
    // and the expected alpha both follow from this.
    const std::vector<MaskRecord*> masks = user_masks_of(document);
    std::vector<uint8_t> mask(size_t(document->width));
    for (int16_t y = 0; y < document->height; ++y) {
        if (!masks.empty()) {
            ASSERT_TRUE(
                tile_grid_get_byte_row(&masks[0]->mask_pixels, y, 0, document->width, mask.data(), 0));
        }
        for (int16_t x = 0; x < document->width; ++x) {
            const size_t i = size_t(y) * size_t(document->width) + size_t(x);
            // The tool's alpha is masked off here and compared by itself further down, because the
            // reader keeps alpha in a mask and not in the pixel.
            uint32_t want = decoded.argb(i) & 0xFFFFFFu;
            if (c.cmyk) {
                const uint8_t* d = cmyk.data() + 4 * i;
                // Each colour is what its ink and black together leave of 255, with the sum
                // capped. The first pixel of raw.cmyk is 11, 52, 93, 134: red 255 - 145 = 110,
                // green 255 - 186 = 69, blue 255 - 227 = 28. Without the cap an ink of 200 with
                // black 100 would go negative and wrap.
                const auto ink = [k = int(d[3])](int v) { return uint32_t(255 - std::min(255, v + k)); };
                want = ink(d[0]) << 16 | ink(d[1]) << 8 | ink(d[2]);
            }
            // The alpha goes to the mask, the colours of a picture without one are opaque.
            ASSERT_EQ(pixels[i], (masks.empty() ? 0xFF000000u : 0u) | want)
                << c.name << " at " << x << "," << y;
            // Without a mask the tool has to report full alpha, 255; with one, the mask byte of
            // the column must equal the tool's alpha.
            ASSERT_EQ(masks.empty() ? 255 : mask[size_t(x)], decoded.argb(i) >> 24)
                << c.name << " at " << x << "," << y;
        }
    }
}

// The row's name becomes part of the test's name, so it must be unique in the table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Files, TiffPeerMade, testing::ValuesIn(kPeerMadeCases),
                         [](const auto& c) { return std::string(c.param.name); });

// A file the tools can make and the reader turns down, with the alert expected for it. The
// commands read a 40 x 30 raw.rgb, not the 7 x 5 one of the other table.
struct PeerRefusedCase {
    const char* name;
    const char* make; // the commands that make peer.tif
    int16_t alert;
};

// Kinds this reader does not read, each refused with the message that names it.
const PeerRefusedCase kPeerRefusedCases[] = {
    {"tiles", "convert -size 40x30 -depth 8 rgb:raw.rgb -define tiff:tile-geometry=16x16 peer.tif",
     kTiffAlertTiles},
    {"deflate", "convert -size 40x30 -depth 8 rgb:raw.rgb -compress zip peer.tif", kTiffAlertCompression},
    {"jpeg", "convert -size 40x30 -depth 8 rgb:raw.rgb -compress jpeg peer.tif", kTiffAlertCompression},
    {"sixteen_bits", "convert -size 40x30 -depth 8 rgb:raw.rgb -depth 16 peer.tif", kTiffAlertBits},
    {"group_3_fax",
     "convert -size 40x30 -depth 8 rgb:raw.rgb -threshold 50% -depth 1 mono.tif && tiffcp -c g3:1d mono.tif "
     "peer.tif",
     kTiffAlertCompression},
    {"group_4_fax",
     "convert -size 40x30 -depth 8 rgb:raw.rgb -threshold 50% -depth 1 mono.tif && tiffcp -c g4 mono.tif "
     "peer.tif",
     kTiffAlertCompression},
};

class TiffPeerRefused : public TiffPeerTest, public testing::WithParamInterface<PeerRefusedCase> {};

TEST_P(TiffPeerRefused, WithTheMessageThatNamesTheKind)
{
    const PeerRefusedCase& c = GetParam();
    // 40 x 30 pixels of three samples are 3,600 bytes, exactly what the commands' `-size 40x30`
    // makes the tool read. The picture is wider and higher than one 16 x 16 tile.
    std::vector<uint8_t> raw(40 * 30 * 3);
    for (size_t i = 0; i < raw.size(); ++i)
        raw[i] = uint8_t(i * 7);
    ASSERT_TRUE(write_file_bytes(path("raw.rgb"), raw));
    ASSERT_TRUE(run(c.make)) << c.make;
    EXPECT_EQ(read_file("peer.tif"), nullptr);
    // only_alert() gives 0 for no alert and for several, so a second message on top of the right
    // one fails here too.
    EXPECT_EQ(only_alert(), c.alert);
}

INSTANTIATE_TEST_SUITE_P(Files, TiffPeerRefused, testing::ValuesIn(kPeerRefusedCases),
                         [](const auto& c) { return std::string(c.param.name); });

// One document is written four times over the same ours.tif, as RGB and as CMYK, each without and
// with alpha. Each time the tool unpacks the file to interleaved bytes that are checked against
// the canvas, which was taken before the first write.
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
    // The name is the raw format asked of the tool, and the number is how many bytes that format
    // gives each pixel; with alpha, it is the last of them.
    for (const Case c : {Case{true, false, "rgb", 3}, Case{true, true, "rgba", 4},
                         Case{false, false, "cmyk", 4}, Case{false, true, "cmyka", 5}}) {
        SCOPED_TRACE(c.decode);
        // The global stands in for the answer to the writer's RGB or CMYK question: 1 gives RGB, 0
        // gives CMYK.
        g_tiff_rgb_choice = c.rgb ? 1 : 0;
        ASSERT_EQ(tiff_write_document(document, c.alpha, false), 0);
        // Neither tool has anything to say about the file: no warning of a
        // sample the directory does not account for.
        std::string errors;
        EXPECT_TRUE(peer_run_quietly("tiffinfo '" + path("ours.tif") + "'", &errors));
        EXPECT_EQ(errors, "");
        std::vector<uint8_t> decoded;
        // Standard error goes to a file in the folder, so that warnings do not mix with the pixel
        // bytes on standard output and can be checked on the next line.
        ASSERT_TRUE(run(std::string("convert ours.tif -depth 8 ") + c.decode + ":- 2>warnings", &decoded));
        EXPECT_EQ(file_bytes("warnings"), std::vector<uint8_t>{});
        // The exact byte count comes first, since the loop below indexes `decoded` by pixel and
        // channel without further checks.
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
                // Black is the smallest of the three complements and is taken out of each ink, so
                // at least one ink is 0. For red 200, green 100, blue 50 the complements are 55,
                // 155, 205, which gives K 55 and C 0, M 100, Y 150. An ink plus K never passes
                // 255, so the colour can be got back exactly.
                const int k = std::min({255 - r, 255 - g, 255 - b});
                ASSERT_EQ(d[0], 255 - r - k) << i;
                ASSERT_EQ(d[1], 255 - g - k) << i;
                ASSERT_EQ(d[2], 255 - b - k) << i;
                ASSERT_EQ(d[3], k) << i;
            }
            if (c.alpha) { // the mask's value x * 13 + y * 5
                // i % 9 is the column and i / 9 the row of a 9-wide picture. Pixel 20 is column 2
                // of row 2, so its alpha is 26 + 10 = 36; the largest, 124, still fits a byte.
                ASSERT_EQ(d[c.channels - 1], uint8_t((i % 9) * 13 + (i / 9) * 5)) << i;
            }
        }
    }
}

// A count of 70,000 is above 65,535 and so does not fit a 16-bit SHORT value; the directory has to
// hold the strip counts as 32-bit values for the tools to find the whole rows.
TEST_F(TiffPeerTest, LongStripCountsAreReadThere)
{
    // One row of 14,000 CMYK pixels with alpha is a strip of 70,000 bytes.
    DocumentRecord* document = make_document(3, 14000, "wide.tif");
    add_user_mask(document, 3, 14000, 0, "alpha");
    g_tiff_rgb_choice = 0;
    ASSERT_EQ(tiff_write_document(document, true, false), 0);
    std::vector<uint8_t> report;
    // Error output is merged into the report so that one string holds both the strip listing and
    // any complaint.
    ASSERT_TRUE(run("tiffinfo -s wide.tif 2>&1", &report));
    const std::string text(report.begin(), report.end());
    EXPECT_NE(text.find("70000"), std::string::npos) << text;
    // Leaving out the first letter matches both "Error" and "error".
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
        // Unsigned arithmetic wraps modulo 2^32, and the start value is fixed, so the noise is the
        // same on each run.
        noise = noise * 1103515245u + 12345u;
        // The column divided by 4 gives 0 to 74 and the noise adds 0 to 15, so samples stay at 89
        // or below and never wrap. The slow ramp leaves strings to find while the noise keeps
        // adding new ones.
        raw[i] = uint8_t((i / 3 % kWidth) / 4 + ((noise >> 16) & 15));
    }
    ASSERT_TRUE(write_file_bytes(path("big.rgb"), raw));
    ASSERT_TRUE(run("convert -size 300x120 -depth 8 rgb:big.rgb base.tif"));
    // The options change the predictor, the strip height and the plane layout over the same
    // base.tif. With `-r 64` the 120 rows fall into strips of 64 and 56.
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
    // Row y starts at entry y of the length list, and odd rows start with a black run. Row 19 is
    // black for 1,850 samples, then white for 1,150, because the entry of 2,000 is cut at the
    // width of 3,000.
    for (int y = 0; y < kHeight; ++y) {
        int x = 0, k = y;
        bool black = (y & 1) != 0;
        while (x < kWidth) {
            // A length of 0 would leave x where it is, so each run is at least one sample long.
            const int run = std::max(1, lengths[size_t(k++) % std::size(lengths)]);
            // "Black" means the samples of 255 here, and the comparison at the end uses the same
            // pairing: what matters is which of the two code tables a run is read from.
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
    // The steps depend on one another and the chain stops at the first that fails. `count` then
    // stays 0, the strip buffer is empty and `read` is false. One offset and one count are enough,
    // because `-r 24` puts all 24 rows in a single strip.
    const bool parsed = tiff_read_header(ref, &source, &first) == 0 &&
                        tiff_find_directory(source, first, &directory) == 0 &&
                        source.values(directory.strip_offsets, 1, &offset) &&
                        source.values(directory.strip_counts, 1, &count);
    std::vector<uint8_t> strip(count);
    const bool read = parsed && source.read_at(offset, strip.data(), count);
    // The file is closed before the assertion, which would otherwise leave it open when it ends
    // the test.
    OktFSClose(ref);
    ASSERT_TRUE(read);
    T4BitReader reader;
    t4_reader_start(&reader, strip.data(), int32_t(strip.size()));
    for (int y = 0; y < kHeight; ++y) {
        int zeros = 0;
        // An end-of-line code is eleven zeros and a one. Fill bits can put more zeros in front,
        // hence "at least 11" below, and the loop also takes the closing one, so the next bit read
        // starts the first run of the row.
        for (int bit; (bit = t4_read_bit(&reader)) == 0;)
            ++zeros;
        ASSERT_GE(zeros, 11) << "the end-of-line of row " << y;
        // A coded row starts with a white run. A row whose first sample is black therefore has a
        // white run of length 0 first, which moves x by nothing and just flips the colour.
        bool black = false;
        for (int x = 0; x < kWidth; black = !black) {
            const int32_t length = black ? ccitt_black_run(&reader) : ccitt_white_run(&reader);
            // This also guards the index into `grey` in the loop below.
            ASSERT_LE(x + length, kWidth) << y;
            for (int i = x; i < x + length; ++i)
                ASSERT_EQ(grey[size_t(y * kWidth + i)], black ? 255 : 0) << y << "," << i;
            x += length;
        }
    }
}

} // namespace
