// tests/fileio/tiff_reader_test.cpp: TIFF files built byte by byte, read
// into documents: byte orders, directories, sample kinds, compressions,
// resolutions and the damaged files that must be refused.
#include <gtest/gtest.h>

#include "fileio/tiff_internal.h"
#include "layers/mask_records.h"
#include "shell/front_document.h"
#include "tests/fileio/tiff_fixture.h"

namespace {

// Builds TIFF files in memory tag by tag, reads them through the fixture and checks the pixels,
// masks, resolution and alerts that result. Tables of cases cover grey depths, resolution units,
// LZW strips and refused files, while single tests cover layouts and sample kinds. A few tests go
// below the file level and call the strip and row decoders directly on buffers they set up
// themselves. Expected pixels are ARGB words whose top byte is 0xFF for an ordinary read, and 0
// when the picture has an alpha sample or is being placed.
constexpr uint32_t kTiffOpaque = 0xFF000000u;

// The same tags and samples are written in both byte orders and have to give the same six pixels.
// The samples are single bytes, so the order affects the directory and its values, among them the
// resolution.
TEST_F(TiffFileTest, BigEndianReadsAsLittleEndian)
{
    const std::vector<uint8_t> rgb = {10, 20, 30, 40, 50, 60, 70, 80, 90, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Tag 282 is XResolution, the fraction 300/1, and tag 296 with 2 means inches. The fraction
    // does not fit inside a directory entry, so reading it back also tests a value stored
    // elsewhere in the file.
    const std::vector<TiffTag> extra = {{282, 5, {300, 1}}, {296, 3, {2}}};
    DocumentRecord* little = read_bytes(picture_file(3, 2, 2, 3, 8, rgb, extra, false));
    ASSERT_NE(little, nullptr);
    const std::vector<uint32_t> want = {0xFF0A141E, 0xFF28323C, 0xFF46505A,
                                        0xFF010203, 0xFF040506, 0xFF070809};
    EXPECT_EQ(pixels_of(little), want);
    DocumentRecord* big = read_bytes(picture_file(3, 2, 2, 3, 8, rgb, extra, true));
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(pixels_of(big), want);
    EXPECT_FLOAT_EQ(big->resolution, 300.0f);
    EXPECT_TRUE(alert_log().empty());
}

// One row of a single grey sample per pixel, packed most significant bits first; `width` says how
// many pixels to take from `data`, whose last byte may be partly unused.
struct TiffGreyCase {
    const char* name;
    uint32_t bits;
    uint32_t photometric;
    uint32_t width;
    std::vector<uint8_t> data;
    std::vector<uint32_t> grey; // the expected R = G = B values
};

// A level v of n bits becomes v x 255 / (2^n - 1), rounded down. The byte 0x1B holds the 2-bit
// levels 0, 1, 2, 3, which give 0, 85, 170, 255. With photometric 0 the scale is turned round and
// the same byte gives 255, 170, 85, 0.
const TiffGreyCase kGreyCases[] = {
    {"eight_bits_stay", 8, 1, 3, {0, 128, 255}, {0, 128, 255}},
    {"white_is_zero_inverts", 8, 0, 3, {0, 128, 255}, {255, 127, 0}},
    // The levels spread over 0 to 255: 15 of 4 bits is 15 x 255 / 15 = 255,
    // 8 is 136; the odd last pixel is a high nibble.
    {"four_bits_scale", 4, 1, 3, {0xF0, 0x80}, {255, 0, 136}},
    // 63 of 6 bits is white, 32 is 32 x 255 / 63 = 129.5 rounded down; four
    // values in three bytes, most significant first.
    {"six_bits_scale", 6, 1, 4, {0xFC, 0x08, 0x01}, {255, 0, 129, 4}},
    {"two_bits_scale", 2, 1, 5, {0x1B, 0xC0}, {0, 85, 170, 255, 255}},
    {"two_bits_white_is_zero", 2, 0, 4, {0x1B}, {255, 170, 85, 0}},
    {"one_bit_set_is_white", 1, 1, 3, {0xA0}, {255, 0, 255}},
};

class TiffGrey : public TiffFileTest, public testing::WithParamInterface<TiffGreyCase> {};

TEST_P(TiffGrey, LevelsGoThroughTheScale)
{
    const TiffGreyCase& c = GetParam();
    DocumentRecord* document = read_bytes(picture_file(c.width, 1, c.photometric, 1, c.bits, c.data));
    ASSERT_NE(document, nullptr);
    std::vector<uint32_t> want;
    // A grey level fills red, green and blue alike: 136 becomes 0xFF888888.
    for (uint32_t v : c.grey)
        want.push_back(kTiffOpaque | v << 16 | v << 8 | v);
    EXPECT_EQ(pixels_of(document), want);
}

INSTANTIATE_TEST_SUITE_P(Kinds, TiffGrey, testing::ValuesIn(kGreyCases),
                         [](const auto& c) { return std::string(c.param.name); });

// The XResolution fraction and the ResolutionUnit go in; pixels per inch and the document's unit
// code come out. Unit 2, inches, gives code 1, and unit 3, centimetres, gives code 2.
struct TiffResolutionCase {
    const char* name;
    std::vector<uint32_t> rational; // empty: no XResolution
    uint32_t unit;
    float resolution;
    int16_t unit_code;
};

// 118 per centimetre is 118 x 2.54 = 299.72 per inch. 2835/100 counts as 28 and not 28.35, so the
// result is 71.12 and not 72.009. A missing fraction and a zero denominator both fall back to 72.
const TiffResolutionCase kResolutionCases[] = {
    {"inches", {300, 1}, 2, 300.0f, 1},
    {"centimetres", {118, 1}, 3, 299.72f, 2},
    // The quotient is taken in whole numbers first: 28 x 2.54.
    {"whole_quotient_first", {2835, 100}, 3, 71.12f, 2},
    {"none_is_72", {}, 2, 72.0f, 1},
    {"zero_denominator_is_72", {300, 0}, 2, 72.0f, 1},
};

class TiffResolution : public TiffFileTest, public testing::WithParamInterface<TiffResolutionCase> {};

TEST_P(TiffResolution, FromXResolutionAndUnit)
{
    const TiffResolutionCase& c = GetParam();
    // An empty `rational` makes tag 282 a tag without values, which picture_tags() drops, so the
    // "none" case really has no XResolution.
    DocumentRecord* document =
        read_bytes(picture_file(1, 1, 1, 1, 8, {7}, {{282, 5, c.rational}, {296, 3, {c.unit}}}));
    ASSERT_NE(document, nullptr);
    EXPECT_FLOAT_EQ(document->resolution, c.resolution);
    EXPECT_EQ(document->unit_codes[2], c.unit_code);
}

INSTANTIATE_TEST_SUITE_P(Units, TiffResolution, testing::ValuesIn(kResolutionCases),
                         [](const auto& c) { return std::string(c.param.name); });

// The reader walks the chain of directories to the first that is a full picture. If there is none
// the file is refused, and a chain that leads back to itself has to end in the same refusal
// instead of going round for ever.
TEST_F(TiffFileTest, ReducedImagesAreSkippedAndALoopEndsTheSearch)
{
    // A thumbnail first (NewSubfileType 1), then the picture.
    TiffBytes file;
    const uint32_t thumb = file.add({9});
    const uint32_t full = file.add({1, 2, 3, 4});
    const uint32_t first = file.directory(picture_tags(1, 1, 1, 1, 8, thumb, 1, {{254, 4, {1}}}));
    const uint32_t second = file.directory(picture_tags(2, 2, 1, 1, 8, full, 4));
    // The thumbnail's directory now points to the picture's, so the reader has to pass over the
    // first one to find the 2 x 2 picture.
    file.link(first, second);
    DocumentRecord* document = read_bytes(file.bytes());
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->width, 2);
    EXPECT_EQ(pixels_of(document)[3], 0xFF040404u);
    int16_t height = 0, width = 0;
    // The probe has to choose the same directory as the reader, or it would report the thumbnail's
    // 1 x 1.
    ASSERT_TRUE(probe_bytes(file.bytes(), &height, &width));
    EXPECT_EQ(height, 2);
    EXPECT_EQ(width, 2);

    // Only reduced images (a mask, a SubfileType 2 thumbnail), and a chain that comes back.
    TiffBytes reduced;
    // Both kinds of marking are used: bit 4 of NewSubfileType (tag 254) for a mask, and the value
    // 2 of the older SubfileType (tag 255). The strip offset of 8 is a filler.
    const uint32_t a = reduced.directory(picture_tags(1, 1, 1, 1, 8, 8, 1, {{254, 4, {4}}}));
    const uint32_t b = reduced.directory(picture_tags(1, 1, 1, 1, 8, 8, 1, {{255, 3, {2}}}));
    reduced.link(a, b);
    // The log is emptied before each read because only_alert() gives 0 once two alerts have
    // gathered.
    clear_alert_log();
    EXPECT_EQ(read_bytes(reduced.bytes()), nullptr);
    EXPECT_EQ(only_alert(), kTiffAlertNoPicture);
    // The second directory now leads back to the first, which closes the loop.
    reduced.link(b, a);
    clear_alert_log();
    EXPECT_EQ(read_bytes(reduced.bytes()), nullptr);
    EXPECT_EQ(only_alert(), kTiffAlertNoPicture);
    EXPECT_FALSE(probe_bytes(reduced.bytes(), &height, &width));
}

// The packed bytes unfold to 50 50 50 60 for the first row and 70 80 90 90 for the second: 0x01
// copies two bytes and 0xFF repeats the next byte twice.
TEST_F(TiffFileTest, ASingleStripWithoutCountsRunsToTheEndOfTheFile)
{
    // PackBits: 0xFE repeats the next byte 3 times; 0x00 copies one byte.
    const std::vector<uint8_t> packed = {0xFE, 50, 0x00, 60, 0x01, 70, 80, 0xFF, 90};
    // Tags 278 and 279 are given without values and so are left out, which makes one strip of the
    // whole picture with no stated length. The directory follows the strip in the file, so the
    // decoder has to stop when its rows are full and not when the bytes run out.
    TiffBytes file;
    const uint32_t at = file.add(packed);
    file.directory(
        picture_tags(4, 2, 1, 1, 8, at, 0, {{259, 3, {kTiffPackBits}}, {279, 4, {}}, {278, 3, {}}}));
    DocumentRecord* document = read_bytes(file.bytes());
    ASSERT_NE(document, nullptr);
    const std::vector<uint32_t> grey = {50, 50, 50, 60, 70, 80, 90, 90};
    for (size_t i = 0; i < grey.size(); ++i)
        EXPECT_EQ(pixels_of(document)[i], kTiffOpaque | grey[i] * 0x010101u) << i;
}

TEST_F(TiffFileTest, RowsBeyondTheStripsAreWhite)
{
    // Two strips of one row for three rows.
    TiffBytes file;
    const uint32_t s0 = file.add({1, 2, 3});
    const uint32_t s1 = file.add({4, 5, 6});
    // The offset and size arguments of 0 never reach the file, since the tags 273 and 279 in the
    // list replace them.
    file.directory(picture_tags(1, 3, 2, 3, 8, 0, 0, {{273, 4, {s0, s1}}, {278, 3, {1}}, {279, 4, {3, 3}}}));
    DocumentRecord* document = read_bytes(file.bytes());
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(pixels_of(document), (std::vector<uint32_t>{0xFF010203, 0xFF040506, 0xFFFFFFFF}));
}

// A fourth sample after RGB, or a fifth after CMYK, goes to a user mask. The colours are kept as
// stored even where alpha is 0, and the top byte of the pixels is 0.
TEST_F(TiffFileTest, AnAlphaSampleBecomesAUserMask)
{
    // RGBA: alpha 0, 128, 255.
    const std::vector<uint8_t> rgba = {10, 20, 30, 0, 40, 50, 60, 128, 70, 80, 90, 255};
    DocumentRecord* document = read_bytes(picture_file(3, 1, 2, 4, 8, rgba));
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(pixels_of(document), (std::vector<uint32_t>{0x000A141E, 0x0028323C, 0x0046505A}));
    const std::vector<MaskRecord*> masks = user_masks_of(document);
    ASSERT_EQ(masks.size(), 1u);
    uint8_t values[3] = {};
    ASSERT_TRUE(tile_grid_get_byte_row(&masks[0]->mask_pixels, 0, 0, 3, values, 0));
    EXPECT_EQ(values[0], 0);
    EXPECT_EQ(values[1], 128);
    EXPECT_EQ(values[2], 255);
    // The selection rectangle reaches the far edges of the 3 x 1 picture.
    EXPECT_EQ(document->selection_rect.bottom, 1);
    EXPECT_EQ(document->selection_rect.right, 3);

    // CMYK with alpha: the fifth sample; C 255 gives no red, K takes from all three.
    const std::vector<uint8_t> cmyka = {255, 0, 0, 0, 255, 100, 50, 0, 200, 0};
    DocumentRecord* cmyk = read_bytes(picture_file(2, 1, 5, 5, 8, cmyka));
    ASSERT_NE(cmyk, nullptr);
    // The second pixel has inks 100, 50, 0 and black 200: red is 255 - 300, held at 0, green 255 -
    // 250 = 5 and blue 255 - 200 = 55, which is 0x37.
    EXPECT_EQ(pixels_of(cmyk), (std::vector<uint32_t>{0x0000FFFF, 0x00000537}));
    ASSERT_EQ(user_masks_of(cmyk).size(), 1u);
    // This picture is two pixels wide, so it overwrites just the first two entries of `values`.
    ASSERT_TRUE(tile_grid_get_byte_row(&user_masks_of(cmyk)[0]->mask_pixels, 0, 0, 2, values, 0));
    EXPECT_EQ(values[0], 255);
    EXPECT_EQ(values[1], 0);
}

TEST_F(TiffFileTest, AssociatedAlphaIsDividedOut)
{
    // ExtraSamples 1 stores colours premultiplied: c x 255 / a, rounded down
    // as the other readers do (100, 50, 25 at 128 is 199, 99, 49), a colour
    // above its alpha kept to 255, at alpha 0 a colour left white and none
    // black. ExtraSamples 2 (unassociated) takes them as they are.
    const std::vector<uint8_t> rgba = {100, 50, 25, 128, 200, 100, 0, 100, 10, 0, 30, 0, 7, 8, 9, 255};
    struct Case {
        uint32_t kind;
        std::vector<uint32_t> want;
    };
    // In the second pixel, with alpha 100, the stored 200 would be 510 and is held at 255, and 100
    // gives exactly 255. The last pixel has alpha 255, where the division changes nothing, so it
    // reads the same for both kinds.
    const Case cases[] = {
        {1, {0x00C76331, 0x00FFFF00, 0x00FF00FF, 0x00070809}},
        {2, {0x00643219, 0x00C86400, 0x000A001E, 0x00070809}},
    };
    for (const Case& c : cases) {
        DocumentRecord* document = read_bytes(picture_file(4, 1, 2, 4, 8, rgba, {{338, 3, {c.kind}}}));
        ASSERT_NE(document, nullptr) << c.kind;
        EXPECT_EQ(pixels_of(document), c.want) << c.kind;
        ASSERT_EQ(user_masks_of(document).size(), 1u);
        uint8_t values[4] = {};
        ASSERT_TRUE(tile_grid_get_byte_row(&user_masks_of(document)[0]->mask_pixels, 0, 0, 4, values, 0));
        // Dividing the colours must leave the alpha as it was, so the mask is the same for both
        // kinds.
        EXPECT_EQ(std::vector<uint8_t>(values, values + 4), (std::vector<uint8_t>{128, 100, 0, 255}))
            << c.kind;
    }
    // CMYK: all four inks are divided (100, 50, 25, 10 at 128 is 199, 99, 49,
    // 19), then converted: red 255 - (199 + 19) = 37, green 137, blue 187.
    DocumentRecord* cmyk = read_bytes(picture_file(1, 1, 5, 5, 8, {100, 50, 25, 10, 128}, {{338, 3, {1}}}));
    ASSERT_NE(cmyk, nullptr);
    EXPECT_EQ(pixels_of(cmyk), (std::vector<uint32_t>{0x002589BB}));
}

// The bits of 0x80 are 1 and 0, white and black. With `placing` set the top byte of each pixel is
// 0, where the same kind of grey picture read in the ordinary way has 0xFF.
TEST_F(TiffFileTest, PlacingGivesOpaqueLayerPixels)
{
    DocumentRecord* document = read_bytes(picture_file(2, 1, 1, 1, 1, {0x80}), true);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(pixels_of(document), (std::vector<uint32_t>{0x00FFFFFF, 0x00000000}));
}

TEST_F(TiffFileTest, PaletteAndCmykPixels)
{
    // A 4-bit palette of 16 entries (16-bit values: the high bytes count).
    std::vector<uint32_t> map(48, 0);
    // A colour map lists all its reds, then all greens, then all blues. With 16 entries, entry n
    // is found at n, 16 + n and 32 + n, and the high byte of 0x1234 gives red 0x12.
    map[1] = 0x1234;      // red of entry 1
    map[16 + 1] = 0x5678; // green
    map[32 + 1] = 0x9ABC; // blue
    map[15] = 0xFFFF;
    // The nibbles of 0x1F and 0x10 are the indexes 1, 15, 1, and the fourth nibble lies past the
    // width. Entry 15 has its red set and nothing else.
    DocumentRecord* palette = read_bytes(picture_file(3, 1, 3, 1, 4, {0x1F, 0x10}, {{320, 3, map}}));
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(pixels_of(palette), (std::vector<uint32_t>{0xFF12569A, 0xFFFF0000, 0xFF12569A}));
    EXPECT_TRUE(user_masks_of(palette).empty());
    // Two and one-bit palettes: four and eight indexes a byte, most significant first.
    const std::vector<uint32_t> four = {0x0100, 0x0200, 0x0300, 0x0400, 0, 0, 0, 0, 0, 0, 0, 0xFF00};
    // 0x1B holds the indexes 0, 1, 2, 3. The four reds are 1 to 4 and the single blue belongs to
    // entry 3, so the last pixel is 0xFF0400FF.
    DocumentRecord* two_bits = read_bytes(picture_file(4, 1, 3, 1, 2, {0x1B}, {{320, 3, four}}));
    ASSERT_NE(two_bits, nullptr);
    EXPECT_EQ(pixels_of(two_bits), (std::vector<uint32_t>{0xFF010000, 0xFF020000, 0xFF030000, 0xFF0400FF}));
    // Two reds, two greens and two blues make entry 0 pure red and entry 1 pure green.
    const std::vector<uint32_t> two = {0xFF00, 0, 0, 0xFF00, 0, 0};
    // Nine pixels need a second byte: 0xA5 gives 1 0 1 0 0 1 0 1 and the top bit of 0x80 gives the
    // ninth.
    DocumentRecord* one_bit = read_bytes(picture_file(9, 1, 3, 1, 1, {0xA5, 0x80}, {{320, 3, two}}));
    ASSERT_NE(one_bit, nullptr);
    std::vector<uint32_t> want;
    for (int bit : {1, 0, 1, 0, 0, 1, 0, 1, 1})
        want.push_back(bit != 0 ? 0xFF00FF00u : 0xFFFF0000u);
    EXPECT_EQ(pixels_of(one_bit), want);

    // No ink is white and full magenta takes away green alone. Inks 10, 20, 30 with black 40 leave
    // 205, 195, 185, which is 0xCDC3B9.
    const std::vector<uint8_t> cmyk = {0, 0, 0, 0, 0, 255, 0, 0, 10, 20, 30, 40};
    DocumentRecord* document = read_bytes(picture_file(3, 1, 5, 4, 8, cmyk));
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(pixels_of(document), (std::vector<uint32_t>{0xFFFFFFFF, 0xFFFF00FF, 0xFFCDC3B9}));
}

// With PlanarConfiguration 2 (tag 284) each strip holds one colour, and pixel x takes byte x of
// each of the three: 1, 3, 5 and then 2, 4, 6. The offsets are stored as 16-bit values here, so
// both byte orders also test that width in the strip tables.
TEST_F(TiffFileTest, SeparatePlanesAreRedGreenAndBlue)
{
    for (bool big : {false, true}) {
        TiffBytes file(big);
        const uint32_t r = file.add({1, 2}), g = file.add({3, 4}), b = file.add({5, 6});
        file.directory(
            picture_tags(2, 1, 2, 3, 8, 0, 0, {{273, 3, {r, g, b}}, {279, 3, {2, 2, 2}}, {284, 3, {2}}}));
        DocumentRecord* document = read_bytes(file.bytes());
        ASSERT_NE(document, nullptr) << big;
        EXPECT_EQ(pixels_of(document), (std::vector<uint32_t>{0xFF010305, 0xFF020406})) << big;
    }
}

TEST_F(TiffFileTest, ThunderScanAndModifiedHuffmanStripsBuiltByHand)
{
    // ThunderScan, 7 pixels: raw 5; 2-bit deltas +1, skip, -1; 3-bit deltas +3, -3; a run of two.
    const std::vector<uint8_t> thunder = {0xC5, 0x5B, 0x9D, 0x02};
    DocumentRecord* document =
        read_bytes(picture_file(7, 1, 1, 1, 4, thunder, {{259, 3, {kTiffThunderScan}}}));
    ASSERT_NE(document, nullptr);
    // The bytes split into a 2-bit kind and 6 bits of data. 0xC5 sets level 5; 0x5B holds the
    // codes 1, 2, 3, giving 6, a skip and 5; 0x9D holds the 3-bit codes 3 and 5, giving 8 and 5;
    // 0x02 repeats the last level twice. Multiplying by 17 takes 4 bits to 8, so 5 becomes 85.
    const uint32_t levels[7] = {5, 6, 5, 8, 5, 5, 5};
    for (int x = 0; x < 7; ++x)
        EXPECT_EQ(pixels_of(document)[size_t(x)], kTiffOpaque | (levels[x] * 17) * 0x010101u) << x;

    // Three rows of 10, each from a byte boundary: white 3, black 2, white 5;
    // white 10; white 0 and black 12, cut at the width.
    std::vector<uint8_t> fax = bits_of("1000 11 1100");
    for (const char* row : {"00111", "00110101 0000111 0000101"}) {
        // Each row is turned into bytes by itself, which pads it to a whole byte. Joining the bit
        // strings first would start the next row in the middle of a byte.
        const std::vector<uint8_t> bytes = bits_of(row);
        fax.insert(fax.end(), bytes.begin(), bytes.end());
    }
    // Photometric 0 makes white the zero value, so white runs come out as 0xFFFFFFFF.
    DocumentRecord* bilevel = read_bytes(picture_file(10, 3, 0, 1, 1, fax, {{259, 3, {kTiffCcittHuffman}}}));
    ASSERT_NE(bilevel, nullptr);
    const std::vector<uint32_t> pixels = pixels_of(bilevel);
    const char* want[3] = {"wwwbbwwwww", "wwwwwwwwww", "bbbbbbbbbb"};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(pixels[size_t(y * 10 + x)], want[y][x] == 'w' ? 0xFFFFFFFFu : kTiffOpaque)
                << y << "," << x;
}

TEST_F(TiffFileTest, LzwStripsWithAndWithoutDifferencing)
{
    // Two strips of one row each: plain codes, then the KwKwK case (code 258 before it is defined).
    TiffBytes file;
    // Code 256 clears the table and 257 ends the strip. In the second strip 258 arrives while it
    // is still the next free code, so it stands for the previous string plus its own first byte:
    // 65, then 65 65.
    const std::vector<uint8_t> s0 = lzw_codes({256, 10, 20, 30, 257});
    const std::vector<uint8_t> s1 = lzw_codes({256, 65, 258, 257});
    const uint32_t a = file.add(s0), b = file.add(s1);
    file.directory(picture_tags(3, 2, 1, 1, 8, 0, 0,
                                {{259, 3, {kTiffLzw}},
                                 {273, 4, {a, b}},
                                 {278, 3, {1}},
                                 {279, 4, {uint32_t(s0.size()), uint32_t(s1.size())}}}));
    DocumentRecord* document = read_bytes(file.bytes());
    ASSERT_NE(document, nullptr);
    const uint32_t grey[6] = {10, 20, 30, 65, 65, 65};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(pixels_of(document)[size_t(i)], kTiffOpaque | grey[i] * 0x010101u) << i;

    // Predictor 2 on RGB: each sample plus the one a pixel before, modulo 256.
    const std::vector<uint8_t> diff = lzw_codes({256, 10, 20, 30, 5, 250, 1, 257});
    // The second pixel is stored as differences from the first: 5 + 10 = 15, 250 + 20 = 270, which
    // wraps to 14, and 1 + 30 = 31, giving 0x0F0E1F. The distance is three samples, so red is
    // added to red.
    TiffBytes predicted;
    const uint32_t at = predicted.add(diff);
    predicted.directory(
        picture_tags(2, 1, 2, 3, 8, at, uint32_t(diff.size()), {{259, 3, {kTiffLzw}}, {317, 3, {2}}}));
    DocumentRecord* rgb = read_bytes(predicted.bytes());
    ASSERT_NE(rgb, nullptr);
    EXPECT_EQ(pixels_of(rgb), (std::vector<uint32_t>{0xFF0A141E, 0xFF0F0E1F}));
}

TEST_F(TiffFileTest, ABadLzwStripGivesWhiteRowsAndTheDamageMessage)
{
    // The first strip is good, the second has a code beyond the next free one.
    TiffBytes file;
    const std::vector<uint8_t> good = lzw_codes({256, 10, 20, 257});
    // After the clear and one literal the next free code is 258, so 400 can be neither a known
    // string nor the next one.
    const std::vector<uint8_t> bad = lzw_codes({256, 10, 400, 257});
    const uint32_t a = file.add(good), b = file.add(bad), c = file.add(good);
    file.directory(
        picture_tags(2, 3, 1, 1, 8, 0, 0,
                     {{259, 3, {kTiffLzw}},
                      {273, 4, {a, b, c}},
                      {278, 3, {1}},
                      {279, 4, {uint32_t(good.size()), uint32_t(bad.size()), uint32_t(good.size())}}}));
    // One bad strip refuses the whole file, although the strips before and after it decode.
    EXPECT_EQ(read_bytes(file.bytes()), nullptr);
    EXPECT_EQ(only_alert(), kTiffAlertDamaged);

    // The rows as the reader takes them: the good strip, then white from the bad one on.
    TiffReadState state;
    state.width = 2;
    state.length = 3;
    state.bits = 8;
    state.compression = kTiffLzw;
    state.photometric = 1;
    state.plane_row_bytes = 2;
    state.rows_per_strip = 1;
    state.strips_per_plane = 3;
    uint32_t offsets[3] = {a, b, c};
    state.strip_offsets[0] = offsets;
    // All three strips are four codes of 9 bits, 36 bits in 5 bytes, so the size of the good one
    // is also the largest.
    state.largest_strip = int32_t(good.size());
    state.file_length = int32_t(file.bytes().size());
    // These vectors own the buffers that `state` points into, so they have to outlive the
    // decoding. The decoded strip gets kTiffStripSlack bytes beyond its two bytes of pixels.
    std::vector<uint8_t> compressed(64), decoded(2 + kTiffStripSlack), row(600);
    state.compressed[0] = compressed.data();
    state.decoded[0] = decoded.data();
    state.decoded_size = 2;
    state.row[0] = row.data();
    auto tables = std::make_unique<TiffLzwTables>();
    state.lzw = tables.get();
    // read_bytes() left the file in the folder under this name, and the offsets a, b and c still
    // fit it.
    const OktFileSpec spec = spec_of("in.tif");
    int16_t ref = 0;
    ASSERT_EQ(OktHOpen(spec.volume, spec.parID, spec.name, kOktPermRead, &ref), kOktNoErr);
    // The buffer pool is set up before the stream starts reading and is released after the last
    // row; the file is closed after that.
    ASSERT_TRUE(alloc_io_buffer_pool(-0x8000));
    state.streams[0].pb.refNum = ref;
    (void)state.streams[0].BeginRead(0, 1, 0);
    uint32_t pixels[3][2] = {};
    // The decoder is not told which row to give. It keeps its place in `state`, so the rows have
    // to be asked for in order.
    for (auto& line : pixels)
        tiff_decode_row(&state, line);
    free_io_buffer_pool();
    OktFSClose(ref);
    EXPECT_EQ(pixels[0][0], 0xFF0A0A0Au);
    EXPECT_EQ(pixels[0][1], 0xFF141414u);
    // The third strip holds the same bytes as the first, yet its row is white too: after an error
    // the decoder does not start again with the next strip. These white pixels have a top byte of
    // 0, unlike the decoded row above.
    for (int y = 1; y < 3; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(pixels[y][x], 0x00FFFFFFu) << y;
    EXPECT_TRUE(state.decode_error);
}

// A code sequence, the size of the output buffer and the expected result. Where `decodes` is true
// and `bytes` is empty, the number of decoded bytes is checked in place of the bytes themselves.
struct TiffLzwCase {
    const char* name;
    std::vector<int32_t> codes;
    int32_t capacity;
    bool decodes;
    std::vector<uint8_t> bytes;
};

// Gives a clear code and then `count` single bytes. The end code is left to the caller, so that
// more codes can follow.
std::vector<int32_t> tiff_literal_codes(int32_t count)
{
    std::vector<int32_t> codes = {256};
    for (int32_t i = 0; i < count; ++i)
        codes.push_back(i % 256);
    return codes;
}

std::vector<TiffLzwCase> tiff_lzw_cases()
{
    // In "kwkwk" the codes 7, 258, 259 give one, two and three sevens, six bytes in all. The
    // capacities leave far more room than the output needs, because the decoder gives up close to
    // the end of its buffer: the same three bytes that pass with 2,003 fail with 1,002.
    std::vector<TiffLzwCase> cases = {
        {"plain", {256, 1, 2, 3, 257}, 2003, true, {1, 2, 3}},
        {"kwkwk", {256, 7, 258, 259, 257}, 2006, true, {7, 7, 7, 7, 7, 7}},
        {"clear_in_the_middle", {256, 1, 2, 256, 3, 258, 257}, 2003, true, {1, 2, 3, 3, 3}},
        {"beyond_the_next_code", {256, 1, 300, 257}, 2003, false, {}},
        {"next_code_right_after_a_clear", {256, 258, 257}, 2003, false, {}},
        {"no_end_code", {256, 1, 2, 3}, 2003, false, {}},
        {"output_within_1000_of_the_end", {256, 1, 2, 3, 257}, 1002, false, {}},
    };
    // After a clear, 3839 single bytes fill the table to 4095: one more string cannot be kept.
    std::vector<int32_t> full = tiff_literal_codes(3840);
    // The first byte after a clear adds no string and each later one adds one, from 258 up. The
    // 3,840th byte would need entry 4,096, which 12-bit codes cannot express.
    full.push_back(257);
    cases.push_back({"codes_past_4095", full, 8000, false, {}});
    // 3,839 bytes fill the table exactly to 4,095. The clear then empties it in time, and one more
    // byte can follow.
    std::vector<int32_t> fits = tiff_literal_codes(3839);
    fits.push_back(256);
    fits.push_back(9);
    fits.push_back(257);
    cases.push_back({"a_clear_before_4096", fits, 8000, true, {}});
    return cases;
}

class TiffLzw : public testing::TestWithParam<TiffLzwCase> {};

TEST_P(TiffLzw, DecodesOrRefuses)
{
    const TiffLzwCase& c = GetParam();
    const std::vector<uint8_t> packed = lzw_codes(c.codes);
    auto tables = std::make_unique<TiffLzwTables>();
    std::vector<uint8_t> out(size_t(c.capacity));
    // The count starts at -1, which no expected length equals, so a decoder that reported success
    // without setting it would be noticed.
    int32_t decoded = -1;
    EXPECT_EQ(tiff_lzw_decode_strip(tables.get(), packed.data(), int32_t(packed.size()), out.data(),
                                    c.capacity, &decoded),
              c.decodes);
    if (c.decodes && !c.bytes.empty()) {
        ASSERT_EQ(decoded, int32_t(c.bytes.size()));
        EXPECT_TRUE(std::equal(c.bytes.begin(), c.bytes.end(), out.begin()));
    }
    if (c.decodes && c.bytes.empty()) {
        // The sequence is 3,839 bytes before the second clear and one after it.
        EXPECT_EQ(decoded, 3839 + 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Strips, TiffLzw, testing::ValuesIn(tiff_lzw_cases()),
                         [](const auto& c) { return std::string(c.param.name); });

// These row decoders work on memory alone and have two limits to respect, the end of the row and
// the end of the bytes. A packed run that passes either is refused, while a ThunderScan run that
// passes the row is cut.
TEST(TiffRowCodecs, PackBitsAndThunderScanStopAtTheirBytes)
{
    struct Case {
        std::vector<uint8_t> bytes;
        int32_t n;
        bool decodes;
    };
    // A count byte n above 0x80 repeats the next byte 257 - n times, so 0xFC asks for five in a
    // row of four. A count below 0x80 copies n + 1 bytes, so 0x03 wants four where two are left.
    const Case packbits[] = {
        {{0xFE, 7, 0x00, 9}, 4, true},
        {{0xFC, 7}, 4, false},      // a run longer than the row
        {{0x03, 1, 2}, 4, false},   // a literal run past the bytes
        {{0x80, 0xFD, 3}, 4, true}, // 0x80 is no run
    };
    for (const Case& c : packbits) {
        T4BitReader reader;
        t4_reader_start(&reader, c.bytes.data(), int32_t(c.bytes.size()));
        uint8_t row[8] = {};
        EXPECT_EQ(tiff_packbits_row(&reader, row, c.n), c.decodes);
        if (c.decodes) {
            // A good row must use up its bytes exactly, since the next row of a strip starts where
            // this one stopped.
            EXPECT_EQ(reader.bytes_left, 0);
        }
    }
    // One raw pixel and a run of five make six pixels. That is more than the width of 4, and one
    // short of the width of 7 tried below.
    const uint8_t thunder[] = {0xC3, 0x05}; // raw 3, then a run of five
    uint8_t row[4] = {};
    T4BitReader reader;
    t4_reader_start(&reader, thunder, 2);
    ASSERT_TRUE(tiff_thunderscan_row(&reader, row, 4)); // the run is cut at the width
    // Two 4-bit pixels share a byte, so four pixels of level 3 are the two bytes 0x33 0x33.
    EXPECT_EQ(row[0], 0x33);
    EXPECT_EQ(row[1], 0x33);
    // The reader was moved on by the first call, so it is started again on the same two bytes.
    t4_reader_start(&reader, thunder, 2);
    EXPECT_FALSE(tiff_thunderscan_row(&reader, row, 7)); // the bytes run out first
}

struct TiffRefusedCase {
    const char* name;
    std::vector<uint8_t> bytes;
    int16_t alert;
};

// A 2 x 2 picture that is valid with the default arguments, so each case spoils one thing. `data`
// is not enlarged to suit `samples` or `bits`; cases that change those expect the alert about the
// kind and not the one about damage.
std::vector<uint8_t> tiff_with_tags(const std::vector<TiffTag>& extra, uint32_t samples = 1,
                                    uint32_t photometric = 1, uint32_t bits = 8,
                                    std::vector<uint8_t> data = {1, 2, 3, 4})
{
    return picture_file(2, 2, photometric, samples, bits, data, extra);
}

std::vector<TiffRefusedCase> tiff_refused_cases()
{
    // Several rows differ by one detail. A directory offset of 0 means no picture, while 200 in an
    // 8-byte file is damage. An 8-bit palette needs 3 x 256 map values, so a map of three is
    // damage. In "bad_packbits", 0xF0 asks for 17 repeats in a row of two pixels.
    std::vector<TiffRefusedCase> cases = {
        {"empty_file", {}, kTiffAlertNotTiff},
        {"wrong_version", {'I', 'I', 43, 0, 8, 0, 0, 0}, kTiffAlertNotTiff},
        {"wrong_mark", {'I', 'M', 42, 0, 8, 0, 0, 0}, kTiffAlertNotTiff},
        {"directory_past_the_end", {'I', 'I', 42, 0, 200, 0, 0, 0}, kTiffAlertDamaged},
        {"no_directory", {'I', 'I', 42, 0, 0, 0, 0, 0}, kTiffAlertNoPicture},
        {"next_compression", tiff_with_tags({{259, 3, {32865}}}), kTiffAlertNextCompression},
        {"unknown_compression", tiff_with_tags({{259, 3, {7}}}), kTiffAlertCompression},
        {"group_3_fax", tiff_with_tags({{259, 3, {3}}}), kTiffAlertCompression},
        {"predictor_3", tiff_with_tags({{259, 3, {5}}, {317, 3, {3}}}), kTiffAlertCompression},
        {"transparency_mask_kind", tiff_with_tags({{262, 3, {4}}}), kTiffAlertPhotometric},
        {"photometric_6", tiff_with_tags({{262, 3, {6}}}), kTiffAlertPhotometric},
        {"grey_3_bits", tiff_with_tags({}, 1, 1, 3), kTiffAlertBits},
        {"palette_6_bits", tiff_with_tags({{320, 3, std::vector<uint32_t>(192, 0)}}, 1, 3, 6),
         kTiffAlertBits},
        {"rgb_16_bits", tiff_with_tags({}, 3, 2, 16), kTiffAlertBits},
        {"rgb_4_bits", tiff_with_tags({}, 3, 2, 4), kTiffAlertBits},
        {"rgb_of_one_sample", tiff_with_tags({}, 1, 2, 8), kTiffAlertBits},
        {"palette_map_above_8_bits", tiff_with_tags({{320, 3, std::vector<uint32_t>{0, 0, 0, 0}}}, 1, 3, 16),
         kTiffAlertBits},
        {"planes_for_grey", tiff_with_tags({{284, 3, {2}}}), kTiffAlertPlanes},
        {"four_cmyk_planes", tiff_with_tags({{284, 3, {2}}, {273, 4, {8, 8, 8, 8}}}, 4, 5), kTiffAlertPlanes},
        {"planar_3", tiff_with_tags({{284, 3, {3}}}, 3, 2), kTiffAlertPlanes},
        {"too_wide", picture_file(20000, 1, 1, 1, 8, {1}), kTiffAlertCannotMake},
        {"no_strip_offsets", tiff_with_tags({{273, 4, {}}}), kTiffAlertDamaged},
        {"strip_past_the_end", tiff_with_tags({{273, 4, {5000}}}), kTiffAlertDamaged},
        // One offset for two strips of one row.
        {"strip_table_too_short", tiff_with_tags({{278, 3, {1}}}), kTiffAlertDamaged},
        {"rows_per_strip_0", tiff_with_tags({{273, 4, {8, 8}}, {278, 3, {0}}}), kTiffAlertDamaged},
        {"separate_planes_one_offset", tiff_with_tags({{284, 3, {2}}, {273, 4, {8, 8}}}, 3, 2),
         kTiffAlertDamaged},
        {"colour_map_past_the_end", tiff_with_tags({{320, 3, {1, 2, 3}}}, 1, 3), kTiffAlertDamaged},
        // A strip as large as the picture is read however large; one byte of it decodes to nothing.
        {"lzw_strip_of_600_rows_in_one_byte", picture_file(600, 600, 1, 1, 8, {1}, {{259, 3, {kTiffLzw}}}),
         kTiffAlertDamaged},
        {"tiled", tiff_with_tags({{322, 3, {16}}, {323, 3, {16}}, {324, 4, {8}}, {325, 4, {4}}}),
         kTiffAlertTiles},
        {"bad_packbits", tiff_with_tags({{259, 3, {kTiffPackBits}}}, 1, 1, 8, {0xF0, 1}), kTiffAlertDamaged},
    };
    // A directory whose entries pass the end of the file.
    std::vector<uint8_t> cut = tiff_with_tags({});
    // The directory is the last thing in the file. Cutting 20 bytes takes the 4-byte link to the
    // next directory, the last 12-byte entry and 4 bytes of the entry before it.
    cut.resize(cut.size() - 20);
    cases.push_back({"entries_past_the_end", cut, kTiffAlertDamaged});
    // Rows past the end of the file: the strip is the file's last 2 bytes
    // (9 entries from 8 end at 122).
    TiffBytes truncated;
    // The directory goes first and the data after it, so the strip's offset, 122, has to be worked
    // out beforehand. The tags promise 4 bytes there and the file holds 2.
    truncated.directory(picture_tags(2, 2, 1, 1, 8, 122, 4));
    (void)truncated.add({1, 2});
    cases.push_back({"truncated_rows", truncated.bytes(), kTiffAlertDamaged});
    // Two rows of fax codes (a byte each) at the end of the file for four rows.
    TiffBytes fax;
    // Replacing the compression tag keeps the number of entries at 9, so the data again starts at
    // 122. Each byte is one white run of 2, a complete row, which leaves the third and fourth rows
    // without codes.
    fax.directory(picture_tags(2, 4, 0, 1, 1, 122, 2, {{259, 3, {kTiffCcittHuffman}}}));
    (void)fax.add(bits_of("0111 0000 0111 0000"));
    cases.push_back({"fax_rows_missing", fax.bytes(), kTiffAlertDamaged});
    return cases;
}

class TiffRefused : public TiffFileTest, public testing::WithParamInterface<TiffRefusedCase> {};

// Each file has to give no document and exactly one alert, the one of its row in the table.
TEST_P(TiffRefused, WithItsMessageAndNoDocument)
{
    const TiffRefusedCase& c = GetParam();
    EXPECT_EQ(read_bytes(c.bytes), nullptr);
    EXPECT_EQ(only_alert(), c.alert);
}

INSTANTIATE_TEST_SUITE_P(Files, TiffRefused, testing::ValuesIn(tiff_refused_cases()),
                         [](const auto& c) { return std::string(c.param.name); });

// An RGB picture with five samples a pixel is still read: the fourth sample is the alpha, which
// gives the pixel its top byte of 0, and the fifth, 77, is dropped. The alert here is a caution
// and does not stop the reading.
TEST_F(TiffFileTest, SurplusSamplesAreCautionedAndIgnored)
{
    const std::vector<uint8_t> five = {1, 2, 3, 255, 77};
    DocumentRecord* document = read_bytes(picture_file(1, 1, 2, 5, 8, five));
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(only_alert(), kTiffCautionSamples);
    EXPECT_EQ(pixels_of(document)[0], 0x00010203u);
}

// Reverting reads a file into the document already on screen. The order matters: the damaged file
// comes first, so its failure can be checked against an untouched 3 x 2 document before the good
// file changes its size and pixels.
TEST_F(TiffFileTest, RevertRebuildsTheFrontDocumentOnlyFromAWholeFile)
{
    DocumentRecord* front = make_document(3, 2, "front.tif");
    // The revert works on the front document, so the test makes its own document the front one.
    g_front_document = front;
    const std::vector<uint32_t> before = pixels_of(front);
    // Overwrites front.tif and reads it with the third argument true, the flag that asks for a
    // revert. The file is closed here whether or not a document came back.
    const auto revert = [&](const std::vector<uint8_t>& bytes) {
        EXPECT_TRUE(write_file_bytes(path("front.tif"), bytes));
        const OktFileSpec spec = spec_of("front.tif");
        int16_t ref = 0;
        EXPECT_EQ(OktHOpen(spec.volume, spec.parID, spec.name, kOktPermRead, &ref), kOktNoErr);
        DocumentRecord* document = tiff_read_document(ref, &spec, true, false);
        OktFSClose(ref);
        return document;
    };
    // A strip that does not decode: the document on screen is left as it was.
    EXPECT_EQ(revert(picture_file(2, 2, 1, 1, 8, lzw_codes({256, 10, 400, 257}), {{259, 3, {kTiffLzw}}})),
              nullptr);
    EXPECT_EQ(only_alert(), kTiffAlertDamaged);
    EXPECT_EQ(front->height, 3);
    EXPECT_EQ(front->width, 2);
    EXPECT_EQ(pixels_of(front), before);
    // A whole file: the same document at the file's size with its pixels.
    EXPECT_EQ(revert(picture_file(4, 1, 1, 1, 8, {1, 2, 3, 4})), front);
    // The size now comes from the file, one row of four, and no longer from the document as it was
    // made.
    EXPECT_EQ(front->height, 1);
    EXPECT_EQ(front->width, 4);
    EXPECT_EQ(pixels_of(front), (std::vector<uint32_t>{0xFF010101, 0xFF020202, 0xFF030303, 0xFF040404}));
    // The global would otherwise still point to this test's document when a later test runs.
    g_front_document = nullptr;
}

} // namespace
