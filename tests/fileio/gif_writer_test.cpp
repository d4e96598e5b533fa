// The GIF writer: the blocks of the file, the LZW encoder, palettes,
// transparency, interlace, animations, failed saves, and our files as the
// peer tool reads them.
#include "fileio/gif_writer.h"

#include <csignal>
#include <sys/resource.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "brush/brush_state.h"
#include "color/color_set_file.h"
#include "fileio/color_quantizer.h"
#include "fileio/gif_options.h"
#include "fileio/gif_reader.h"
#include "tests/fileio/gif_test_support.h"

namespace {

// The parts of a GIF file our writer made, as the file format lays them out.
struct ParsedGif {
    std::string version;
    uint16_t width = 0, height = 0;
    // The raw flag byte: 0x80 says a colour table follows and the low three bits give its size.
    // The tests compare the whole byte.
    uint8_t screen_flags = 0, background = 0, aspect = 0;
    std::vector<uint32_t> table;
    std::vector<std::vector<uint8_t>> extensions; // whole blocks from 0x21 to the zero byte
    struct Image {
        std::vector<uint8_t> control; // the control extension before it, if any
        uint8_t flags = 0;
        uint8_t min_code_size = 0;
        // One length for each data sub-block, in file order, so that a test can see how the writer
        // cut the stream. The zero byte that closes the list is not recorded.
        std::vector<int> block_lengths;
        std::vector<uint8_t> data;
    };
    std::vector<Image> images;
    bool trailer = false;
    // True only when the trailer was reached and is the last byte of the file. `trailer` alone is
    // also true when bytes follow it.
    bool ok = false;
};

// Walks the file block by block after the 13 fixed bytes of signature and screen descriptor. A
// truncated block or an unknown block type ends the walk early: the parts read so far come back
// with `ok` still false, so tests assert `ok` before they rely on the rest.
ParsedGif parse_gif(const std::vector<uint8_t>& b)
{
    ParsedGif g;
    if (b.size() < 13)
        return g;
    g.version.assign(b.begin(), b.begin() + 6);
    g.width = uint16_t(b[6] | b[7] << 8);
    g.height = uint16_t(b[8] | b[9] << 8);
    g.screen_flags = b[10];
    g.background = b[11];
    g.aspect = b[12];
    size_t at = 13;
    if (g.screen_flags & 0x80) {
        // The size field holds one less than the bits of an index: flags 0xF9 have a field of 1,
        // so 2 << 1 = 4 entries, 12 bytes.
        const size_t n = size_t(2) << (g.screen_flags & 7);
        for (size_t i = 0; i < n && at + 3 <= b.size(); ++i, at += 3)
            g.table.push_back(uint32_t(b[at]) << 16 | uint32_t(b[at + 1]) << 8 | b[at + 2]);
    }
    // A control extension comes before the image it applies to, so it is held here until the next
    // image takes it. It is cleared then, and an image without one of its own shows an empty
    // `control`.
    std::vector<uint8_t> control;
    while (at < b.size()) {
        if (b[at] == 0x3B) {
            g.trailer = true;
            g.ok = at + 1 == b.size();
            return g;
        }
        if (b[at] == 0x21) {
            const size_t start = at;
            // Skips 0x21 and the label. Each sub-block is then a length byte and that many bytes,
            // so the loop hops from length to length until it meets the zero.
            at += 2;
            while (at < b.size() && b[at] != 0)
                at += size_t(b[at]) + 1;
            // Steps over the closing zero. If the data ran out before one was found, `at` now lies
            // beyond the end and the check below rejects the block.
            ++at;
            if (at > b.size())
                return g;
            std::vector<uint8_t> block(b.begin() + long(start), b.begin() + long(at));
            if (block[1] == 0xF9)
                control = block;
            else
                g.extensions.push_back(block);
            continue;
        }
        // An image descriptor takes 11 bytes up to the data: the separator 0x2C, four 16-bit
        // values for place and size, the flags and the minimum code size. The last two are at
        // offsets 9 and 10.
        if (b[at] != 0x2C || at + 11 > b.size())
            return g;
        ParsedGif::Image image;
        image.control = control;
        control.clear();
        image.flags = b[at + 9];
        image.min_code_size = b[at + 10];
        at += 11;
        while (at < b.size() && b[at] != 0) {
            const size_t n = b[at];
            image.block_lengths.push_back(int(n));
            // The length byte and all n bytes must lie inside the file before they are copied.
            if (at + 1 + n > b.size())
                return g;
            image.data.insert(image.data.end(), b.begin() + long(at + 1), b.begin() + long(at + 1 + n));
            at += n + 1;
        }
        ++at;
        g.images.push_back(image);
    }
    return g;
}

// Decodes an image's data with the program's decoder.
std::vector<uint8_t> decode_indices(const ParsedGif::Image& image, size_t count)
{
    EXPECT_TRUE(gif_decoder_alloc());
    std::vector<uint8_t> data = image.data;
    // The loop below stops when three bytes or fewer are left. Four zero bytes of padding keep the
    // real last bytes, which may hold the end code, within its reach.
    data.insert(data.end(), 4, 0);
    // The spare room lets a stream that yields too many pixels show up as a wrong size in the
    // caller's check, as the result is cut to what was really written.
    std::vector<uint8_t> out(count + 40000);
    const uint8_t* in = data.data();
    int32_t in_left = int32_t(data.size());
    uint8_t* o = out.data();
    bool end = false;
    bool first = true;
    while (!end && in_left > 3) {
        // The decoder moves `in` and `o` forward and lowers `in_left`, so the room left is worked
        // out again for each call. `first` is true for the first call alone, and the later ones
        // continue the same stream.
        int32_t room = int32_t(out.data() + out.size() - o);
        if (!gif_lzw_decode(&in, &in_left, &o, &room, &end, image.min_code_size, first))
            break;
        first = false;
    }
    gif_decoder_free();
    // Running out of input or a decoder error also leaves the loop, so the end code must have been
    // seen for the data to count as complete.
    EXPECT_TRUE(end);
    out.resize(size_t(o - out.data()));
    return out;
}

// Fixture of the file tests. The export options and the colour set are global, so each test starts
// from default options, and both are put back in order afterwards so that no test sees the
// settings of another.
class GifWriter : public GifFileTest {
  protected:
    void SetUp() override
    {
        GifFileTest::SetUp();
        saved_ = gif_export_options;
        gif_export_options = GifExportOptions{};
    }
    void TearDown() override
    {
        gif_export_options = saved_;
        if (color_set().entries != nullptr)
            (void)color_set_make_empty(color_set());
        GifFileTest::TearDown();
    }
    // A picture whose pixel (x, y) is colours[f(x, y)], named out.gif.
    DocumentRecord* picture(int16_t height, int16_t width, const std::vector<uint32_t>& colours,
                            int (*f)(int, int), uint32_t top = 0)
    {
        // The picture is filled a row at a time. The index from `f` is taken modulo the number of
        // colours, and `top` goes into the top byte, where the default 0 makes the pixels opaque
        // for the writer.
        DocumentRecord* document = make_document(height, width, "out.gif");
        std::vector<uint32_t> row(static_cast<size_t>(width));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                row[size_t(x)] = top | colours[size_t(f(x, y)) % colours.size()];
            EXPECT_TRUE(tile_grid_put_row(&document->color_plane, int16_t(y), 0, width, row.data()));
        }
        return document;
    }
    std::vector<uint8_t> save(DocumentRecord* document, int16_t expected = kGifWritten)
    {
        // The result is checked without stopping the test, so the bytes returned are whatever
        // out.gif holds after the call, even if the save did not give the expected result.
        EXPECT_EQ(write_gif_file(document, false), expected);
        return file_bytes("out.gif");
    }
    // Replaces the whole colour set and chooses it as the palette. An ASSERT leaves only this
    // function, so the calling test goes on after a failure here.
    static void use_color_set(const std::vector<uint32_t>& colours)
    {
        ASSERT_TRUE(color_set_make_empty(color_set()));
        for (uint32_t rgb : colours) {
            ColorSetEntry entry;
            entry.rgb = rgb;
            ASSERT_TRUE(color_set_append_entry(color_set(), entry, "c"));
        }
        gif_export_options.use_color_set = true;
        gif_export_options.color_bits = kGifColorSetBits;
    }
    // The peer tool's reading of our file: one RGBA word a pixel.
    std::vector<uint32_t> peer_rgba(const std::string& name)
    {
        // [0] picks the first frame, so the same call works for animations. The tool's error
        // output goes to a file of its own, which must stay empty, as a warning need not change
        // the exit status.
        const std::string raw = path(name + ".rgba");
        EXPECT_TRUE(
            giftest::run("convert '" + path(name) + "[0]' -depth 8 'rgba:" + raw + "' 2>'" + raw + ".err'"));
        EXPECT_EQ(giftest::read_bytes(raw + ".err"), std::vector<uint8_t>{})
            << "the peer tool reads it without a warning";
        const std::vector<uint8_t> bytes = giftest::read_bytes(raw);
        std::vector<uint32_t> pixels;
        // The raw bytes come as red, green, blue, alpha and are packed with alpha on top. Opaque
        // red, FF 00 00 FF, becomes 0xFFFF0000, the layout in which the reader's pixels are
        // compared.
        for (size_t i = 0; i + 3 < bytes.size(); i += 4)
            pixels.push_back(uint32_t(bytes[i + 3]) << 24 | uint32_t(bytes[i]) << 16 |
                             uint32_t(bytes[i + 1]) << 8 | bytes[i + 2]);
        return pixels;
    }

    GifExportOptions saved_;
};

const std::vector<uint32_t> kSixteen = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00,
                                        0x00FFFF, 0xFF00FF, 0x808080, 0x400000, 0x004000, 0x000040,
                                        0xC08040, 0x40C080, 0x8040C0, 0x202020};

// Runs of three equal pixels, moved on by five colours from row to row. At x = 4, y = 2 the index
// is 1 + 10 = 11. The result lies in 0 to 15, an index into kSixteen.
int stripes(int x, int y)
{
    return (x / 3 + y * 5) % 16;
}

// The maps asked for are written beside the picture, after it; the one not
// asked for is not.
TEST_F(GifWriter, TheImageMapsAskedForAreWrittenBesideThePicture)
{
    DocumentRecord* document = picture(4, 4, kSixteen, stripes);
    gif_export_options.write_ncsa_map = true;
    gif_export_options.write_client_map = true;
    ASSERT_FALSE(save(document).empty());
    const std::vector<uint8_t> ncsa = file_bytes("out.gifNCSA.map");
    // The two lines compared are 3 and 41 bytes long with their line ends, 44 in all.
    EXPECT_EQ(std::string(ncsa.begin(), ncsa.begin() + 44),
              "#\r\n# WWW NCSA Image Map file for 'out.gif'\r\n");
    EXPECT_FALSE(file_bytes("out.gifCS.htm").empty());
    EXPECT_TRUE(stray_files({"out.gif", "out.gifNCSA.map", "out.gifCS.htm"}).empty());
}

TEST_F(GifWriter, TwoColoursGiveTableBitsZeroAndCodeSizeTwo)
{
    gif_export_options.color_bits = 1;
    DocumentRecord* document = picture(5, 9, {0x000000, 0xFFFFFF}, [](int x, int y) { return (x + y) & 1; });
    const ParsedGif gif = parse_gif(save(document));
    ASSERT_TRUE(gif.ok);
    EXPECT_EQ(gif.version, "GIF87a");
    EXPECT_EQ(gif.width, 9);
    EXPECT_EQ(gif.height, 5);
    // 0xF8 is 0x80 for the table, 0x70 for eight bits a primary, 0x08 for a sorted table, and a
    // size field of 0 for two entries.
    EXPECT_EQ(gif.screen_flags, 0xF8);
    EXPECT_EQ(gif.background, 0);
    // The format reads the pixel aspect as (value + 15) / 64, so 49 gives 64 / 64, square pixels.
    EXPECT_EQ(gif.aspect, 49);
    ASSERT_EQ(gif.table.size(), 2u);
    ASSERT_EQ(gif.images.size(), 1u);
    // One bit would do for two colours, but the format sets 2 as the smallest code size.
    EXPECT_EQ(gif.images[0].min_code_size, 2);
    EXPECT_TRUE(gif.images[0].control.empty());
    EXPECT_EQ(gif.images[0].flags, 0);
    // The indices give the picture back through the table.
    const std::vector<uint8_t> indices = decode_indices(gif.images[0], 45);
    ASSERT_EQ(indices.size(), 45u);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 9; ++x)
            EXPECT_EQ(gif.table[indices[size_t(y * 9 + x)]], (x + y) & 1 ? 0xFFFFFFu : 0u);
}

struct VersionCase {
    const char* name;
    bool transparency, interlace;
    const char* version;
};

// The plain case alone stays at 87a: either option, or both together, raises the version to 89a.
const VersionCase kVersions[] = {
    {"plain", false, false, "GIF87a"},
    {"transparency", true, false, "GIF89a"},
    {"interlace", false, true, "GIF89a"},
    {"both", true, true, "GIF89a"},
};

class GifWriterVersion : public GifWriter, public testing::WithParamInterface<VersionCase> {};

TEST_P(GifWriterVersion, WritesTheVersionTheOptionsNeed)
{
    gif_export_options.transparency = GetParam().transparency;
    gif_export_options.interlace = GetParam().interlace;
    const ParsedGif gif = parse_gif(save(picture(4, 4, kSixteen, stripes)));
    ASSERT_TRUE(gif.ok);
    EXPECT_EQ(gif.version, GetParam().version);
    ASSERT_EQ(gif.images.size(), 1u);
    // 0x40 is the interlace bit of the image flags. The other bits must be clear, so the image has
    // no colour table of its own.
    EXPECT_EQ(gif.images[0].flags, GetParam().interlace ? 0x40 : 0);
    EXPECT_EQ(gif.images[0].control.empty(), !GetParam().transparency);
}

// The case name becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, GifWriterVersion, testing::ValuesIn(kVersions),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

TEST_F(GifWriter, TransparencyWritesControlFlagsOneAndTheLastIndex)
{
    gif_export_options.transparency = true;
    // Three bits give eight entries, so the last index, the one kept for transparent pixels, is 7.
    gif_export_options.color_bits = 3;
    // The right half is masked (top byte 255), the left half opaque.
    DocumentRecord* document = picture(6, 8, kSixteen, stripes);
    std::vector<uint32_t> row(8);
    for (int16_t y = 0; y < 6; ++y) {
        ASSERT_TRUE(tile_grid_get_row(&document->color_plane, y, 0, 8, row.data()));
        for (int x = 4; x < 8; ++x)
            row[size_t(x)] |= 0xFF000000u;
        for (int x = 0; x < 4; ++x)
            row[size_t(x)] &= 0x00FFFFFFu;
        ASSERT_TRUE(tile_grid_put_row(&document->color_plane, y, 0, 8, row.data()));
    }
    const ParsedGif gif = parse_gif(save(document));
    ASSERT_TRUE(gif.ok);
    ASSERT_EQ(gif.images.size(), 1u);
    // After the length 4 come the flags, where 1 means that a transparent index is given, a delay
    // of two zero bytes, the index 7, and the closing zero.
    EXPECT_EQ(gif.images[0].control, (std::vector<uint8_t>{0x21, 0xF9, 4, 1, 0, 0, 7, 0}));
    ASSERT_EQ(gif.table.size(), 8u);
    EXPECT_EQ(gif.table[7], 0xC0C0C0u);
    const std::vector<uint8_t> indices = decode_indices(gif.images[0], 48);
    ASSERT_EQ(indices.size(), 48u);
    // The picture is eight pixels wide, so i % 8 is the column, and columns 4 to 7 are the masked
    // ones.
    for (int i = 0; i < 48; ++i)
        EXPECT_EQ(indices[size_t(i)] == 7, i % 8 >= 4) << i;
    // The peer tool sees the masked half transparent.
    const std::vector<uint32_t> peer = peer_rgba("out.gif");
    ASSERT_EQ(peer.size(), 48u);
    for (int i = 0; i < 48; ++i)
        EXPECT_EQ(peer[size_t(i)] >> 24, i % 8 >= 4 ? 0u : 255u) << i;
}

TEST_F(GifWriter, TheSecondaryColourCanBeTheTransparentColour)
{
    EXPECT_EQ(gif_transparent_color(true), 0xC0C0C0u);
    const uint32_t saved = secondary_color;
    secondary_color = 0x00123456;
    EXPECT_EQ(gif_transparent_color(false), 0x123456u);
    secondary_color = saved;
}

TEST_F(GifWriter, AColourSetOfThreeGivesBitsTwoAndABlackFourthEntry)
{
    use_color_set({0xFF0000, 0x00FF00, 0x0000FF});
    EXPECT_EQ(gif_color_bits(kGifColorSetBits, true), 2);
    const ParsedGif gif =
        parse_gif(save(picture(3, 3, {0xFF0000, 0x00FF00, 0x0000FF}, [](int x, int) { return x; })));
    ASSERT_TRUE(gif.ok);
    // As 0xF8 for two colours, but with a size field of 1: three colours need two bits, and the
    // table then has four entries.
    EXPECT_EQ(gif.screen_flags, 0xF9);
    EXPECT_EQ(gif.table, (std::vector<uint32_t>{0xFF0000, 0x00FF00, 0x0000FF, 0x000000}));
    EXPECT_EQ(gif.images[0].min_code_size, 2);
}

TEST_F(GifWriter, ColourBitsFollowTheColourSetAndItsEdges)
{
    struct Case {
        int set_colours;
        int16_t bits;
        bool use_set;
        int16_t want;
    };
    // Without the set, a bit count of 9 falls to 8 and smaller ones stay. With it, the count is
    // the fewest bits that hold the set: 5 colours need 3, as 4 < 5 <= 8. A set of one colour
    // gives 8, and 300 colours are held at 8.
    const Case cases[] = {{0, 6, false, 6}, {0, 9, false, 8},  {1, 9, true, 8},   {2, 9, true, 1},
                          {5, 9, true, 3},  {256, 9, true, 8}, {300, 9, true, 8}, {16, 3, false, 3}};
    for (const Case& c : cases) {
        // The entries are all the same colour, so the wanted results show that entries are counted
        // and not distinct colours.
        std::vector<uint32_t> colours(size_t(c.set_colours), 0x102030);
        use_color_set(colours);
        EXPECT_EQ(gif_color_bits(c.bits, c.use_set), c.want) << c.set_colours << " " << c.bits;
    }
}

TEST_F(GifWriter, AColourSetPictureRoundTripsExactly)
{
    for (bool interlace : {false, true}) {
        use_color_set(kSixteen);
        gif_export_options.interlace = interlace;
        DocumentRecord* document = picture(19, 23, kSixteen, stripes);
        const std::vector<uint32_t> original = pixels_of(document);
        save(document);
        DocumentRecord* back = read_gif("out.gif");
        ASSERT_NE(back, nullptr);
        const std::vector<uint32_t> pixels = pixels_of(back);
        ASSERT_EQ(pixels.size(), original.size());
        // The picture was made with top byte 0 and the reader gives opaque pixels with 255 there,
        // so the expected value has the top byte set.
        for (size_t i = 0; i < pixels.size(); ++i)
            EXPECT_EQ(pixels[i], original[i] | 0xFF000000u) << interlace << " " << i;
        // The peer tool reads the same colours.
        const std::vector<uint32_t> peer = peer_rgba("out.gif");
        ASSERT_EQ(peer.size(), original.size());
        for (size_t i = 0; i < peer.size(); ++i)
            EXPECT_EQ(peer[i], original[i] | 0xFF000000u) << interlace << " " << i;
    }
}

TEST_F(GifWriter, MedianCutKeepsAFewColoursAndThePeerToolAgrees)
{
    gif_export_options.color_bits = 8;
    DocumentRecord* document = picture(40, 50, kSixteen, stripes);
    const std::vector<uint8_t> bytes = save(document);
    const ParsedGif gif = parse_gif(bytes);
    ASSERT_TRUE(gif.ok);
    ASSERT_EQ(gif.table.size(), 256u);
    const std::vector<uint8_t> indices = decode_indices(gif.images[0], 2000);
    ASSERT_EQ(indices.size(), 2000u);
    const std::vector<uint32_t> peer = peer_rgba("out.gif");
    ASSERT_EQ(peer.size(), 2000u);
    for (size_t i = 0; i < 2000; ++i) {
        // This comparison is exact, since both sides come from the same table. Only the comparison
        // with the source colours below has a tolerance.
        EXPECT_EQ(peer[i], 0xFF000000u | gif.table[indices[i]]) << i;
        // 16 colours in 16 cells of the histogram: each kept within its cell.
        const uint32_t want = kSixteen[size_t(stripes(int(i % 50), int(i / 50)))];
        // Two values in the same span of eight levels differ by at most 7.
        for (int shift : {0, 8, 16})
            EXPECT_LE(std::abs(int((peer[i] >> shift) & 0xFF) - int((want >> shift) & 0xFF)), 7) << i;
    }
}

TEST_F(GifWriter, DitheredInterlaceGivesTheRowsOfTheDitheredPlainImage)
{
    gif_export_options.color_bits = 2;
    gif_export_options.dither = true;
    auto ramp = [](int x, int y) { return (x * 7 + y * 3) % 16; };
    std::vector<std::vector<uint32_t>> read;
    for (bool interlace : {false, true}) {
        gif_export_options.interlace = interlace;
        save(picture(13, 21, kSixteen, ramp));
        // Read back within the loop, because the next pass writes the same out.gif again.
        DocumentRecord* back = read_gif("out.gif");
        ASSERT_NE(back, nullptr);
        read.push_back(pixels_of(back));
        const ParsedGif gif = parse_gif(file_bytes("out.gif"));
        EXPECT_EQ(gif.images[0].flags, interlace ? 0x40 : 0);
    }
    // Interlace changes only the order in which rows are stored. The dithered pixels must not
    // depend on that order, so both files read back the same.
    EXPECT_EQ(read[0], read[1]);
}

TEST_F(GifWriter, EveryBlockIsFullButTheLastAndA255ByteRowMakesOneBlock)
{
    // A long noisy row: the data fills several blocks.
    gif_export_options.color_bits = 4;
    const ParsedGif noisy = parse_gif(
        save(picture(30, 200, kSixteen, [](int x, int y) { return (x * x + y * 7 + x * y) % 16; })));
    ASSERT_TRUE(noisy.ok);
    const std::vector<int>& lengths = noisy.images[0].block_lengths;
    ASSERT_GT(lengths.size(), 2u);
    for (size_t i = 0; i + 1 < lengths.size(); ++i)
        EXPECT_EQ(lengths[i], 255) << i;
    EXPECT_GT(lengths.back(), 0);
    EXPECT_LT(lengths.back(), 255);

    // A one-row picture of two colours whose data is exactly 255 bytes:
    // the length of LZW data does not depend on which index each colour
    // takes, so the width is found with the encoder first.
    auto pattern = [](int x, int) { return (x * 5 / 3 + x / 7) % 2; };
    int chosen = 0;
    ASSERT_TRUE(gif_encoder_alloc());
    for (int width = 100; width < 4000 && chosen == 0; ++width) {
        // The encoder expects room before the row for a string carried over. With a single row
        // nothing is carried, but the layout has to be the same.
        std::vector<uint8_t> row(size_t(width) + kGifCarryOverSymbols);
        for (int x = 0; x < width; ++x)
            row[size_t(kGifCarryOverSymbols + x)] = uint8_t(pattern(x, 0));
        std::vector<uint8_t> out(size_t(width) * 2 + 300);
        // `bytes` goes in as the room in `out` and comes back as the length written. The last two
        // arguments mark this row as both the first and the last.
        int32_t bytes = int32_t(out.size());
        ASSERT_TRUE(
            gif_lzw_encode(row.data() + kGifCarryOverSymbols, width, out.data(), &bytes, 2, true, true));
        if (bytes == 255)
            chosen = width;
    }
    gif_encoder_free();
    ASSERT_GT(chosen, 0);
    gif_export_options.color_bits = 1;
    const ParsedGif exact = parse_gif(save(picture(1, int16_t(chosen), {0x000000, 0xFFFFFF}, pattern)));
    // An empty block written after the full one would look like the end of the data. The real
    // closing zero would then stand where a new block is due, and `ok` would be false.
    ASSERT_TRUE(exact.ok);
    EXPECT_EQ(exact.images[0].block_lengths, (std::vector<int>{255}));
}

TEST_F(GifWriter, AFlatPictureCarriesLongStringsFromRowToRow)
{
    // One colour: the strings grow past the width and are carried over
    // before each row.
    gif_export_options.color_bits = 8;
    // In a flat run the k-th code stands for k pixels, so n codes cover n(n + 1) / 2. Strings
    // reach the width of 300 after 45150 pixels, about row 150 of the 1000, and later ones span
    // more than a whole row.
    DocumentRecord* document = picture(1000, 300, {0x2040F0}, [](int, int) { return 0; });
    save(document);
    DocumentRecord* back = read_gif("out.gif");
    ASSERT_NE(back, nullptr) << last_alert();
    const std::vector<uint32_t> pixels = pixels_of(back);
    ASSERT_EQ(pixels.size(), size_t(300000));
    const uint32_t first = pixels[0];
    // The palette may shift the colour slightly, so all pixels are compared with the first one,
    // and that one with the source colour at the end.
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), first), long(pixels.size()));
    const std::vector<uint32_t> peer = peer_rgba("out.gif");
    ASSERT_EQ(peer.size(), pixels.size());
    EXPECT_EQ(std::count(peer.begin(), peer.end(), first), long(peer.size()));
    for (int shift : {0, 8, 16})
        EXPECT_LE(std::abs(int((first >> shift) & 0xFF) - int((0x2040F0u >> shift) & 0xFF)), 7);
}

// ---- the encoder --------------------------------------------------------------------

class GifEncoder : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(gif_encoder_alloc()); }
    void TearDown() override { gif_encoder_free(); }

    // Encodes rows of `width` the way the writer does, carrying the current
    // string over from row to row.
    std::vector<uint8_t> encode(const std::vector<uint8_t>& indices, int width, int16_t min)
    {
        std::vector<uint8_t> row(size_t(width) + kGifCarryOverSymbols);
        // The row starts after the carry-over area, so that a string begun in earlier rows can lie
        // directly before it in memory.
        uint8_t* start = row.data() + kGifCarryOverSymbols;
        std::vector<uint8_t> stream;
        const int rows = int(indices.size()) / width;
        for (int r = 0; r < rows; ++r) {
            std::memcpy(start, indices.data() + size_t(r) * size_t(width), size_t(width));
            std::vector<uint8_t> out(size_t(width) * 2 + 300);
            int32_t bytes = int32_t(out.size());
            EXPECT_TRUE(gif_lzw_encode(start, width, out.data(), &bytes, min, r == 0, r + 1 == rows));
            stream.insert(stream.end(), out.begin(), out.begin() + bytes);
            // The string still open at the end of the row is copied to end just before `start`,
            // and so runs on into the next row. With width 700 and 5 symbols carried, positions
            // 695 to 699 go to -5 to -1. A string longer than the row reaches back into the
            // carry-over area, where source and target can overlap, hence memmove.
            const int32_t carried = gif_encoder_string_length();
            EXPECT_LE(carried, kGifCarryOverSymbols);
            std::memmove(start - carried, start + width - carried, size_t(carried));
        }
        return stream;
    }
};

TEST_F(GifEncoder, TheEndCodeTakesNineBitsAtNextCode256)
{
    // Minimum code size 7: 127 different symbols make 126 entries, so that
    // the next free code is 256 when the data ends.
    std::vector<uint8_t> symbols(127);
    for (int i = 0; i < 127; ++i)
        symbols[size_t(i)] = uint8_t(i);
    const std::vector<uint8_t> stream = encode(symbols, 127, 7);
    giftest::BitWriter want;
    // With minimum size 7 the clear code is 128, the end code 129 and the first free code 130, and
    // 130 + 126 = 256.
    want.put(128, 8);
    for (int i = 0; i < 127; ++i)
        want.put(uint32_t(i), 8);
    // The last data code adds no entry in the encoder, so by then the decoder has caught up: its
    // next code is 256 too and it already reads nine bits. An end code of eight bits would be
    // misread.
    want.put(129, 9);
    for (int i = 0; i < 5; ++i)
        want.put(0, 9);
    // The codes take 128 x 8 + 6 x 9 = 1078 bits, which is 134 whole bytes, and the 6 bits left
    // over are dropped.
    EXPECT_EQ(stream, want.finish(false));
}

TEST_F(GifEncoder, GivesThePlainCodesWithFiveZeroCodesAfterTheEnd)
{
    // Without a full table the codes are those of the plain coder, widened
    // one entry after the decoder widens; five zero codes at the end code's
    // width follow and a last partial byte is dropped.
    struct Case {
        int16_t min;
        std::vector<uint8_t> symbols;
    };
    std::vector<uint8_t> ramp(600);
    // Values stay below 16, so the same ramp is valid for code sizes 4 and 8. Its 600 symbols
    // cannot fill the table of 4096 codes.
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = uint8_t((i * i / 5 + i / 11) % 16);
    const Case cases[] = {
        {2, {0, 1, 0, 1, 0, 1, 0, 1}},
        {2, {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}},
        {4, ramp},
        {8, ramp},
        {3, {7}},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> stream = encode(c.symbols, int(c.symbols.size()), c.min);
        EXPECT_EQ(stream, giftest::lzw_encode(c.symbols, c.min, 5, false))
            << c.min << " " << c.symbols.size();
    }
}

TEST_F(GifEncoder, LongUniformRowsRoundTripThroughTheDecoder)
{
    for (int16_t min : {2, 8}) {
        const int width = 700, height = 60;
        // Fifty flat rows are one run of 35000 pixels, whose strings grow past 260 symbols and
        // cross many row ends. The ten mixed rows then break the long string, and their values 0
        // to 3 also fit code size 2.
        std::vector<uint8_t> indices(size_t(width) * height, 1);
        for (int y = 50; y < 60; ++y)
            for (int x = 0; x < width; ++x)
                indices[size_t(y * width + x)] = uint8_t((x / 9 + y) % 4);
        ParsedGif::Image image;
        image.min_code_size = uint8_t(min);
        image.data = encode(indices, width, min);
        EXPECT_EQ(decode_indices(image, indices.size()), indices) << min;
    }
}

TEST_F(GifEncoder, ANoisyPictureClearsItsTableAndStillDecodes)
{
    std::vector<uint8_t> indices(size_t(300) * 200);
    // A fixed seed gives the same noise on every run. Pairs of symbols rarely repeat in it, so
    // nearly every code adds an entry, and the 60000 symbols are far more than the 3838 free codes
    // need to fill up.
    uint32_t seed = 12345;
    for (uint8_t& index : indices) {
        seed = seed * 1103515245u + 12345u;
        index = uint8_t(seed >> 24);
    }
    ParsedGif::Image image;
    image.min_code_size = 8;
    image.data = encode(indices, 300, 8);
    EXPECT_EQ(decode_indices(image, indices.size()), indices);
    // The peer tool's view of the same data is checked by the file tests.
}

// ---- animations ----------------------------------------------------------------------

struct FrameContext {
    int valid_mask = ~0; // bit i: frame i is valid
    int reads = 0;
};

// Draws the frame straight into the colour plane of the picture it is handed. Each frame starts
// three colours further on, so pixel (0, 0) of frame 2 has colour 6. False tells the writer that
// the frame is not valid.
bool read_test_frame(void* context, int32_t frame, DocumentRecord* picture)
{
    auto* c = static_cast<FrameContext*>(context);
    ++c->reads;
    if ((c->valid_mask & (1 << frame)) == 0)
        return false;
    std::vector<uint32_t> row(size_t(picture->width));
    for (int16_t y = 0; y < picture->height; ++y) {
        for (int x = 0; x < picture->width; ++x)
            row[size_t(x)] = kSixteen[size_t((x + y + frame * 3) % 16)];
        tile_grid_put_row(&picture->color_plane, y, 0, picture->width, row.data());
    }
    return true;
}

TEST_F(GifWriter, AnAnimationLoopsWithANineteenByteExtensionAndAControlBlockAFrame)
{
    gif_export_options.color_bits = 4;
    gif_export_options.loop = true;
    gif_export_options.loop_count = 0;
    gif_export_options.frame_delay = 300;
    gif_export_options.disposal = 2;
    DocumentRecord* document = picture(5, 6, kSixteen, stripes);
    FrameContext context;
    GifFrameSource frames{3, read_test_frame, &context};
    ASSERT_EQ(write_gif_animation(document, frames), kGifWritten);
    const std::vector<uint8_t> bytes = file_bytes("out.gif");
    const ParsedGif gif = parse_gif(bytes);
    ASSERT_TRUE(gif.ok);
    EXPECT_EQ(gif.version, "GIF89a");
    // 13 fixed bytes and 16 table entries of 3 bytes: the looping extension must follow the table
    // at once, ahead of the first frame.
    const size_t after_table = 13 + 48;
    // After the eleven characters of the name comes a sub-block of 3 bytes: a 1, then the loop
    // count, low byte first. A count of 0 means to loop without end.
    const std::vector<uint8_t> loop = {0x21, 0xFF, 11,  'N', 'E', 'T', 'S', 'C', 'A', 'P',
                                       'E',  '2',  '.', '0', 3,   1,   0,   0,   0};
    ASSERT_GE(bytes.size(), after_table + 19);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + long(after_table), bytes.begin() + long(after_table + 19)),
              loop);
    ASSERT_EQ(gif.images.size(), 3u);
    // Disposal 2 sits two bits up in the flags, giving 8. The delay of 300 hundredths of a second
    // is split low byte first into 0x2C and 0x01. No transparency is asked for, so the index stays
    // 0.
    for (const auto& image : gif.images)
        EXPECT_EQ(image.control, (std::vector<uint8_t>{0x21, 0xF9, 4, 2 << 2, 300 & 0xFF, 300 >> 8, 0, 0}));
    // The peer tool sees three frames.
    const std::string frames_seen = path("frames.txt");
    // The tool prints one line for each frame, so the line count is the frame count.
    ASSERT_TRUE(giftest::run("identify '" + path("out.gif") + "' | wc -l > '" + frames_seen + "'"));
    const std::vector<uint8_t> count = giftest::read_bytes(frames_seen);
    EXPECT_EQ(std::string(count.begin(), count.end()), "3\n");

    gif_export_options.loop = false;
    ASSERT_EQ(write_gif_animation(document, frames), kGifWritten);
    // The parser keeps control blocks with their images, so `extensions` would hold only a block
    // such as the looping one.
    EXPECT_TRUE(parse_gif(file_bytes("out.gif")).extensions.empty()) << "no looping extension";
}

TEST_F(GifWriter, AnAnimationWithoutAValidFrameFailsAndLeavesTheOldFile)
{
    DocumentRecord* document = picture(5, 6, kSixteen, stripes);
    ASSERT_TRUE(write_file_bytes(path("out.gif"), std::string("old")));
    FrameContext context;
    // Every frame is refused, so no image could be written. The last call below covers the other
    // way to that end, a source with no frames at all.
    context.valid_mask = 0;
    clear_alert_log();
    EXPECT_EQ(write_gif_animation(document, GifFrameSource{2, read_test_frame, &context}), kGifWriteFailed);
    EXPECT_EQ(last_alert(), kAlertGifCannotWrite);
    EXPECT_EQ(file_bytes("out.gif"), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_TRUE(stray_files({"out.gif"}).empty());
    EXPECT_EQ(write_gif_animation(document, GifFrameSource{0, read_test_frame, &context}), kGifWriteFailed);
}

TEST_F(GifWriter, TheMovieCommandFailsWithoutWritingAFile)
{
    // No movie can be open yet: the command tells so and writes nothing.
    EXPECT_EQ(write_animated_gif_file(), kGifWriteFailed);
    EXPECT_TRUE(stray_files({}).empty());
}

// ---- failures -----------------------------------------------------------------------

TEST_F(GifWriter, AWriteErrorDiscardsTheTemporaryFileAndKeepsTheOldOne)
{
    ASSERT_TRUE(write_file_bytes(path("out.gif"), std::string("old file")));
    DocumentRecord* document = picture(60, 80, kSixteen, stripes);
    // Passing the file size limit raises this signal, which would end the test program. With the
    // signal ignored, the write fails with an error that the writer can report.
    auto* previous_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limited = saved;
    // Only the soft limit is lowered. The hard one stays as it was, so the process is allowed to
    // raise the limit again afterwards.
    limited.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    clear_alert_log();
    const int16_t result = write_gif_file(document, false);
    // The limit holds for the whole process, so it is lifted before any check runs and not only at
    // the end of the test.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous_handler);
    EXPECT_EQ(result, kGifWriteFailed);
    EXPECT_EQ(last_alert(), kAlertGifWriteFailed);
    EXPECT_EQ(file_bytes("out.gif"), (std::vector<uint8_t>{'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e'}));
    EXPECT_TRUE(stray_files({"out.gif"}).empty());
}

TEST_F(GifWriter, AnEmptyPictureIsRefusedWithAlert43)
{
    DocumentRecord* document = picture(3, 3, kSixteen, stripes);
    const int16_t width = document->width;
    document->width = 0;
    clear_alert_log();
    EXPECT_EQ(write_gif_file(document, false), kGifWriteFailed);
    // The true width is put back before the checks, so that the document is whole again when the
    // fixture releases it.
    document->width = width;
    EXPECT_EQ(last_alert(), kAlertGifEmptyPicture);
    EXPECT_TRUE(stray_files({}).empty());
}

TEST_F(GifWriter, TheRowMapUsesTheInverseTableAndTheThreshold)
{
    use_color_set({0x000000, 0xFFFFFF, 0xFF0000, 0x0000FF});
    OktColorTableHandle table = nullptr;
    OktHandle inverse = nullptr;
    GifPaletteChoice choice;
    choice.transparency = true;
    ASSERT_EQ(gif_palette_from_color_set(&table, &inverse, 4, choice), 0);
    // Table colours have 16 bits a primary, so 0xC0 appears doubled as 0xC0C0. Blue, the set's
    // fourth colour, is no longer in the table.
    EXPECT_EQ((*table)->ctTable[3].rgb, (OktRGBColor{0xC0C0, 0xC0C0, 0xC0C0}))
        << "the set's fourth colour gives way";
    GifRowMap map;
    map.inverse = inverse;
    map.transparency = true;
    map.threshold = 0x40000000;
    map.transparent_index = 3;
    // Against the threshold, top byte 0x3F is still opaque and 0x40 is transparent, whatever the
    // colour below it. Of the opaque ones, near red gives 2, black 0 and near white 1. The fourth
    // pixel has exactly the grey of entry 3 and must still give 1.
    const uint32_t pixels[6] = {0x00F80808, 0x3F000000, 0x40FFFFFF, 0x00C0C0C0, 0xFF0000F0, 0x00FEFEFE};
    uint8_t indices[6] = {};
    gif_map_row(map, pixels, indices, 6);
    // Opaque grey maps to the nearest opaque colour, never to the transparent index.
    EXPECT_EQ(std::vector<uint8_t>(indices, indices + 6), (std::vector<uint8_t>{2, 0, 3, 1, 3, 1}));
    // Both handles were made for the caller, so the test disposes of them. `map` holds the inverse
    // table too, so this comes after its last use.
    OktDisposeHandle(reinterpret_cast<OktHandle>(table));
    OktDisposeHandle(inverse);
}

} // namespace
