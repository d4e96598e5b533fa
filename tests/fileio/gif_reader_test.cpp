// The GIF reader: the symbol packing, the LZW decoder, the blocks of the
// file, the probe, and files made by the peer tool.
#include "fileio/gif_reader.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fileio/gif_symbols.h"
#include "fileio/image_formats.h"
#include "shell/front_document.h"
#include "tests/fileio/gif_test_support.h"
#include "tests/fileio/peer_tools.h"

namespace {

using giftest::build_gif;
using giftest::GifSpec;

// ---- packing -------------------------------------------------------------------

struct PackCase {
    // The bits are the width of one symbol, from 1 to 8. The packed bytes are the expected result,
    // with unused low bits of the last byte at zero.
    const char* name;
    int16_t bits;
    std::vector<uint8_t> symbols;
    std::vector<uint8_t> packed;
};

// The first symbol goes into the highest bits. At two bits 1, 2, 3 are 01 10 11, padded to
// 01101100, or 0x6C. At three bits 5, 1, 7 are 101 001 111, which fills 0xA7 and leaves a single 1
// at the top of the next byte, 0x80.
const PackCase kPackCases[] = {
    {"eight_bits_copy", 8, {1, 2, 255}, {1, 2, 255}},
    {"two_bits", 2, {1, 2, 3}, {0x6C}},
    {"three_bits_padded", 3, {5, 1, 7}, {0xA7, 0x80}},
    {"one_bit_nine_symbols", 1, {1, 0, 1, 1, 0, 0, 0, 1, 1}, {0xB1, 0x80}},
    {"four_bits_odd", 4, {0xA, 0xB, 0xC}, {0xAB, 0xC0}},
    {"seven_bits", 7, {0x7F, 0x01}, {0xFE, 0x04}},
};

class PackSymbols : public testing::TestWithParam<PackCase> {};

TEST_P(PackSymbols, PacksMostSignificantFirstAndUnpacksBack)
{
    const PackCase& c = GetParam();
    // Four bytes more than needed, filled with 0xEE, so that a write past the end lands in the
    // vector and can be seen.
    std::vector<uint8_t> packed(c.packed.size() + 4, 0xEE);
    const int32_t n = pack_symbols(packed.data(), c.symbols.data(), c.bits, int32_t(c.symbols.size()));
    ASSERT_EQ(n, int32_t(c.packed.size()));
    // The size rule is checked against the real result, because callers may use it to make the
    // buffer before packing.
    EXPECT_EQ(n, packed_symbol_bytes(int32_t(c.symbols.size()), c.bits));
    EXPECT_EQ(std::vector<uint8_t>(packed.begin(), packed.begin() + n), c.packed);
    EXPECT_EQ(packed[size_t(n)], 0xEE) << "nothing written past the packed bytes";
    std::vector<uint8_t> back(c.symbols.size());
    // Unpacks the table's bytes and not the ones just packed, so an error made the same way in
    // both directions cannot cancel out.
    unpack_symbols(back.data(), c.packed.data(), c.bits, int32_t(back.size()));
    EXPECT_EQ(back, c.symbols);
}

INSTANTIATE_TEST_SUITE_P(Cases, PackSymbols, testing::ValuesIn(kPackCases),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(PackSymbols, EveryWidthRoundTripsALongString)
{
    for (int16_t bits = 1; bits <= 8; ++bits) {
        // 1001 leaves 1 when divided by 8, so for widths 1 to 7 the last byte is only partly used;
        // at width 8 the symbols fill their bytes.
        std::vector<uint8_t> symbols(1001);
        for (size_t i = 0; i < symbols.size(); ++i)
            symbols[i] = uint8_t((i * 37 + i / 7) & ((1u << bits) - 1));
        // One byte per symbol is enough for each width, since none is above 8 bits.
        std::vector<uint8_t> packed(symbols.size());
        const int32_t n = pack_symbols(packed.data(), symbols.data(), bits, int32_t(symbols.size()));
        // Rounded up to whole bytes: at 3 bits 1001 symbols take 3003 bits, which is 376 bytes.
        EXPECT_EQ(n, (1001 * bits + 7) / 8) << bits;
        std::vector<uint8_t> back(symbols.size());
        unpack_symbols(back.data(), packed.data(), bits, int32_t(back.size()));
        EXPECT_EQ(back, symbols) << bits;
    }
}

// ---- the decoder ------------------------------------------------------------------

class GifDecoder : public testing::Test {
  protected:
    // The decoder's memory is shared state outside the fixture, so it is taken before each test
    // and given back after it. If it cannot be had, the ASSERT keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(gif_decoder_alloc()); }
    void TearDown() override { gif_decoder_free(); }

    // Decodes `stream` (with four zero bytes after it) in one call.
    bool decode(std::vector<uint8_t> stream, int16_t min, std::vector<uint8_t>* out, bool* end_seen,
                int32_t room = 100000)
    {
        // The stream is a copy, so the added bytes do not reach the caller's vector.
        stream.insert(stream.end(), 4, 0);
        // Made as large as the room first and cut to the decoded length afterwards, because the
        // decoder writes through a plain pointer.
        out->assign(size_t(room), 0);
        const uint8_t* in = stream.data();
        int32_t in_left = int32_t(stream.size());
        uint8_t* o = out->data();
        int32_t o_room = room;
        *end_seen = false;
        // The decoder moves both pointers on and counts both remaining sizes down. The last
        // argument is true for the start of a stream and false to go on with one.
        const bool ok = gif_lzw_decode(&in, &in_left, &o, &o_room, end_seen, min, true);
        // The output pointer now stands behind the last symbol written, so its distance from the
        // start is the length. The check after it makes sure the remaining room went down by the
        // same amount.
        out->resize(size_t(o - out->data()));
        EXPECT_EQ(o_room, room - int32_t(out->size()));
        return ok;
    }
};

TEST_F(GifDecoder, DecodesTheFormatsPlainCoderAtEveryCodeSize)
{
    for (int16_t min = 1; min <= 8; ++min) {
        std::vector<uint8_t> indices(5000);
        // Short runs mixed with longer ones and a disturbance at each fifth symbol, so that
        // strings repeat but not in one simple pattern. The mask keeps the symbols within the code
        // size.
        for (size_t i = 0; i < indices.size(); ++i)
            indices[i] = uint8_t(((i / 3) ^ (i / 17) ^ (i % 5 == 0 ? 1 : 0)) & ((1u << min) - 1));
        std::vector<uint8_t> out;
        bool end = false;
        // The stream comes from the tests' own encoder, so the decoder is not checked against code
        // it shares.
        ASSERT_TRUE(decode(giftest::lzw_encode(indices, min), min, &out, &end)) << min;
        // All symbols may have arrived without the end code having been read, so the end is
        // checked separately.
        EXPECT_TRUE(end) << min;
        EXPECT_EQ(out, indices) << min;
    }
}

TEST_F(GifDecoder, DecodingStopsWhereTheRoomRunsLowAndGoesOnInTheNextCall)
{
    std::vector<uint8_t> indices(20000);
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = uint8_t(i * 7 % 251);
    std::vector<uint8_t> stream = giftest::lzw_encode(indices, 8);
    stream.insert(stream.end(), 4, 0);
    // Larger than the 20000 symbols on purpose. The decoder stops when its room runs low, so with
    // an exact fit the second call could not reach the end code.
    std::vector<uint8_t> out(30000);
    const uint8_t* in = stream.data();
    int32_t in_left = int32_t(stream.size());
    uint8_t* o = out.data();
    // Much less than the whole, so the first call must stop on the way. It may leave up to 1000
    // bytes unused, so it writes at least 2000.
    int32_t room = 3000;
    bool end = false;
    ASSERT_TRUE(gif_lzw_decode(&in, &in_left, &o, &room, &end, 8, true));
    EXPECT_FALSE(end);
    EXPECT_LE(room, 1000);
    // The rest of the buffer behind what the first call wrote, between 27000 and 28000 bytes.
    room = int32_t(out.data() + out.size() - o);
    // False keeps the strings and the position within the current byte. Starting anew here would
    // read the middle of the stream as its beginning.
    ASSERT_TRUE(gif_lzw_decode(&in, &in_left, &o, &room, &end, 8, false));
    EXPECT_TRUE(end);
    EXPECT_EQ(std::vector<uint8_t>(out.data(), o), indices);
}

TEST_F(GifDecoder, AfterAClearTheNextCodeIsOutputDirectly)
{
    // min 2: clear 4, end 5. Codes: clear, 1, 1, 6 ("1 1"), which makes the
    // next code 8 and the width 4; then clear, 3 and end at width 3 again.
    giftest::BitWriter w;
    // After the clear the first 1 makes no new string, the second makes code 6 and the 6 makes
    // code 7. With 8 as the next free code three bits are no longer enough.
    for (uint32_t code : {4u, 1u, 1u, 6u})
        w.put(code, 3);
    // The clear itself is still written at the new width of 4; only the codes after it go back to
    // 3.
    w.put(4, 4);
    w.put(3, 3);
    w.put(5, 3);
    std::vector<uint8_t> out;
    bool end = false;
    ASSERT_TRUE(decode(w.finish(), 2, &out, &end));
    EXPECT_TRUE(end);
    // The outputs are 1, 1, the pair 1 1 and, after the clear, 3. The 3 must not be joined to the
    // string from before the clear.
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 1, 1, 1, 3}));
}

struct BadStreamCase {
    const char* name;
    std::vector<uint32_t> codes; // 3 bits each, min code size 2
};

// At code size 2 the clear is 4, the end 5 and the first free code 6. After 4, 1 only code 6 could
// come next, so 7 is too high. A 6 straight after the clear, or at the very start, has no string
// before it to be built from.
const BadStreamCase kBadStreams[] = {
    {"code_above_next_free", {4, 1, 7}},
    {"next_free_code_after_clear", {4, 6}},
    {"next_free_code_without_clear", {6}},
};

// The fixture already derives from testing::Test, so the parameter comes in through the interface
// class, which does not bring a second Test base.
class GifDecoderBad : public GifDecoder, public testing::WithParamInterface<BadStreamCase> {};

TEST_P(GifDecoderBad, FailsWithThePoolLeft)
{
    giftest::BitWriter w;
    for (uint32_t code : GetParam().codes)
        w.put(code, 3);
    std::vector<uint8_t> out;
    bool end = false;
    EXPECT_FALSE(decode(w.finish(), 2, &out, &end));
    // A decode can fail for a bad code or for lack of memory, and the space left in the pool is
    // what tells the two apart.
    EXPECT_GT(gif_decoder_pool_left(), 0) << "a bad code is not a full pool";
}

INSTANTIATE_TEST_SUITE_P(Cases, GifDecoderBad, testing::ValuesIn(kBadStreams),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

TEST_F(GifDecoder, AStringLongerThanTheRoomWaitsForTheNextCall)
{
    // A uniform run: its strings grow by one symbol a code, to about 1090.
    const std::vector<uint8_t> indices(600000, 3);
    // The strings have 1, 2, 3 and so on symbols, and 1095 * 1096 / 2 is 600060. So about 1095
    // codes cover the run, far below GIF's limit of 4096, and no clear breaks the growth.
    std::vector<uint8_t> padded = giftest::lzw_encode(indices, 2);
    padded.insert(padded.end(), 4, 0);
    // A string of 1040 to 1079 symbols leaves more than 1000 bytes of this
    // room and too few for the next string.
    constexpr int32_t kRoom = 2080;
    // The bytes behind the room keep the value 0xEE, so a string written too far is noticed
    // instead of damaging other memory.
    std::vector<uint8_t> guarded(kRoom + 64, 0xEE);
    const uint8_t* in = padded.data();
    int32_t in_left = int32_t(padded.size());
    bool end = false;
    size_t decoded = 0;
    bool all_threes = true;
    int stopped_short = 0;
    // The limit on the calls makes a decoder that no longer moves on fail the test instead of
    // looping forever.
    for (int calls = 0; !end && calls < 100000; ++calls) {
        // Each call gets the empty buffer again. Its 2080 bytes hold even the longest string, so a
        // string that had to wait fits in the next call.
        uint8_t* o = guarded.data();
        int32_t room = kRoom;
        // Only the first call starts the stream; the later ones take up the string that was left
        // waiting.
        ASSERT_TRUE(gif_lzw_decode(&in, &in_left, &o, &room, &end, 2, calls == 0));
        ASSERT_GE(room, 0);
        ASSERT_EQ(guarded[kRoom], 0xEE) << "nothing written past the room";
        // For example, a string of 1050 symbols leaves 1030 bytes. That is more than the 1000 at
        // which the decoder stops anyway, but too few for the next string of 1051.
        if (room > 1000 && !end)
            ++stopped_short; // the next string did not fit
        for (const uint8_t* p = guarded.data(); p < o; ++p)
            all_threes = all_threes && *p == 3;
        decoded += size_t(o - guarded.data());
    }
    EXPECT_TRUE(end);
    EXPECT_GT(stopped_short, 0);
    // The total shows that a waiting string is neither lost nor written twice.
    EXPECT_EQ(decoded, indices.size());
    EXPECT_TRUE(all_threes);
}

TEST_F(GifDecoder, TailSharingKeepsAUniformImageInAFewBytesAnEntry)
{
    // A uniform run at 8 bits stores each new string in one pool byte.
    const std::vector<uint8_t> indices(60000, 9);
    std::vector<uint8_t> out;
    bool end = false;
    // The room is 10000 more than the 60000 symbols, so the decoder does not run low and finishes
    // in one call.
    ASSERT_TRUE(decode(giftest::lzw_encode(indices, 8), 8, &out, &end, 70000));
    EXPECT_EQ(out, indices);
    // 256 roots, then ~345 entries of one byte each.
    EXPECT_GE(gif_decoder_pool_left(), kGifDecoderPoolBytes - 256 - 400);
}

// ---- files ------------------------------------------------------------------------

class GifReader : public GifFileTest {};

TEST_F(GifReader, TwoColourFileReadsItsSixByteTable)
{
    GifSpec spec;
    spec.colors = {0x102030, 0xA0B0C0};
    // The size field counts as 2 to the power of field + 1, so 0 means two entries of three bytes.
    spec.table_bits = 0;
    spec.indices = {0, 1, 1, 0, 1, 0, 0, 1};
    const std::vector<uint8_t> bytes = build_gif(spec);
    // The table begins after 13 bytes, the signature's 6 and the screen descriptor's 7. Finding
    // the image separator 0x2C right after 6 more shows that the file itself is built as meant,
    // before the reader is judged by it.
    EXPECT_EQ(bytes[13 + 6], 0x2C) << "2 entries: 6 bytes of table";
    DocumentRecord* document = read_gif_bytes(bytes);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->width, 4);
    EXPECT_EQ(document->height, 2);
    EXPECT_FLOAT_EQ(document->resolution, 72.0f);
    EXPECT_EQ(document->unit_codes[2], 1);
    EXPECT_EQ(document->has_selection, 0);
    const std::vector<uint32_t> pixels = pixels_of(document);
    // Each pixel is its index's table colour with mask byte 0xFF, which goes with has_selection
    // being 0: nothing is selected.
    for (size_t i = 0; i < spec.indices.size(); ++i)
        EXPECT_EQ(pixels[i], 0xFF000000u | spec.colors[spec.indices[i]]) << i;
}

TEST_F(GifReader, PlacingGivesMaskByteZeroWithoutTransparency)
{
    GifSpec spec;
    spec.indices = {0, 1, 1, 0, 1, 0, 0, 1};
    // The true asks for a picture to be placed into another. Its mask bytes come out as 0 instead
    // of 0xFF, which counts as selected.
    DocumentRecord* document = read_gif_bytes(build_gif(spec), true);
    ASSERT_NE(document, nullptr);
    const std::vector<uint32_t> pixels = pixels_of(document);
    EXPECT_EQ(pixels[1], 0x00FFFFFFu);
    EXPECT_EQ(pixels[0], 0x00000000u);
}

TEST_F(GifReader, WithoutTheTableFlagNoGlobalTableIsRead)
{
    GifSpec spec;
    // With no colours the builder leaves the table flag clear, and the image data follows without
    // a table.
    spec.colors = {};
    spec.table_bits = 7; // ignored: bit 7 is clear
    spec.indices = {0, 1, 2, 3, 3, 2, 1, 0};
    DocumentRecord* document = read_gif_bytes(build_gif(spec));
    ASSERT_NE(document, nullptr);
    // The indices run from 0 to 3, yet each pixel is black: the entries must be zero and not
    // colours left over from an earlier file.
    for (uint32_t pixel : pixels_of(document))
        EXPECT_EQ(pixel, 0xFF000000u);
}

TEST_F(GifReader, TransparentIndexKeepsMaskByte255AndSelectsTheRest)
{
    GifSpec spec;
    spec.colors = {0x112233, 0x445566, 0x778899, 0xAABBCC};
    // A field of 1 gives 2 to the 2nd, so four entries.
    spec.table_bits = 1;
    spec.transparent = 2;
    spec.indices = {0, 1, 2, 3, 2, 2, 1, 0};
    DocumentRecord* document = read_gif_bytes(build_gif(spec));
    ASSERT_NE(document, nullptr);
    const std::vector<uint32_t> pixels = pixels_of(document);
    for (size_t i = 0; i < pixels.size(); ++i) {
        // A transparent pixel keeps its table colour and gets mask byte 0xFF, as in 0xFF778899;
        // the others get 0 and so form the selection.
        const uint32_t mask = spec.indices[i] == 2 ? 0xFF000000u : 0;
        EXPECT_EQ(pixels[i], mask | spec.colors[spec.indices[i]]) << i;
    }
    EXPECT_EQ(document->has_selection, 1);
    // Top, left, bottom and right: the whole picture of 2 rows and 4 columns.
    EXPECT_EQ(document->selection_rect, (OktRect{0, 0, 2, 4}));
}

TEST_F(GifReader, ControlExtensionWithFlagClearGivesNoTransparency)
{
    GifSpec spec;
    // A graphic control extension of four bytes with its flags at 0 but 1 in the index field, then
    // a comment holding abc. Index 1 occurs in the picture, so taking it as transparent in spite
    // of the clear flag would show.
    spec.before_image = {0x21, 0xF9, 4, 0, 0, 0, 1, 0, 0x21, 0xFE, 3, 'a', 'b', 'c', 0};
    spec.indices = {0, 1, 1, 0, 1, 0, 0, 1};
    DocumentRecord* document = read_gif_bytes(build_gif(spec));
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->has_selection, 0);
    for (uint32_t pixel : pixels_of(document))
        EXPECT_EQ(pixel >> 24, 0xFFu);
}

TEST_F(GifReader, OnlyTheFirstImageIsRead)
{
    GifSpec spec;
    spec.indices = {1, 1, 1, 1, 0, 0, 0, 0};
    std::vector<uint8_t> bytes = build_gif(spec);
    bytes.pop_back(); // the trailer: a second image follows, then junk
    GifSpec second = spec;
    second.indices = {0, 0, 0, 0, 1, 1, 1, 1};
    const std::vector<uint8_t> more = build_gif(second);
    // Skips the second file's 13 bytes of header and its 6 of table, so that what is appended
    // starts with an image. That file's own trailer comes along and the two junk bytes lie behind
    // it.
    bytes.insert(bytes.end(), more.begin() + 13 + 6, more.end());
    bytes.insert(bytes.end(), {0x99, 0x99});
    DocumentRecord* document = read_gif_bytes(bytes);
    ASSERT_NE(document, nullptr);
    const std::vector<uint32_t> pixels = pixels_of(document);
    // Index 1 is white and stands first in the first image; in the second the halves are swapped,
    // so reading on would turn both checked pixels round.
    EXPECT_EQ(pixels[0], 0xFFFFFFFFu);
    EXPECT_EQ(pixels[7], 0xFF000000u);
}

TEST_F(GifReader, InterlacedImagesFillEveryRowOnce)
{
    // The passes start at rows 0, 4, 2 and 1. Height 1 has only the first pass, height 2 adds the
    // last, 3 the one from row 2, and 5 is the first to have all four. At 9 and 17 the first pass
    // gets a second and a third row.
    for (int height : {1, 2, 3, 5, 9, 17}) {
        GifSpec spec;
        spec.width = 3;
        spec.height = uint16_t(height);
        spec.table_bits = 7;
        spec.colors.clear();
        // Entry i is the grey with i in each channel, so the colour of a pixel names the index it
        // came from.
        for (int i = 0; i < 256; ++i)
            spec.colors.push_back(uint32_t(i) * 0x010101u);
        spec.min_code_size = 8;
        spec.interlaced = true;
        // The rows go into the file in the order of the passes, each filled with 10 plus its place
        // in the picture. A misplaced row shows another row's grey, and a row never written does
        // not show its own.
        for (int y : giftest::interlaced_order(height))
            spec.indices.insert(spec.indices.end(), 3, uint8_t(10 + y));
        DocumentRecord* document = read_gif_bytes(build_gif(spec));
        ASSERT_NE(document, nullptr) << height;
        const std::vector<uint32_t> pixels = pixels_of(document);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(pixels[size_t(y * 3 + x)], 0xFF000000u | uint32_t(10 + y) * 0x010101u)
                    << "height " << height << " row " << y;
    }
}

TEST_F(GifReader, DataEndingEarlyLeavesTheRestAtIndexZero)
{
    GifSpec spec;
    spec.colors = {0x0000FF, 0x00FF00};
    spec.indices = {1, 1, 1, 1}; // half of the 4 x 2 image
    // The encoded data is sound but ends after one row. The file is still opened, unlike one whose
    // bytes are cut off.
    DocumentRecord* document = read_gif_bytes(build_gif(spec));
    ASSERT_NE(document, nullptr);
    const std::vector<uint32_t> pixels = pixels_of(document);
    EXPECT_EQ(pixels[3], 0xFF00FF00u);
    // Pixel 4 is the first of the second row. Index 0 was given a visible blue, so that the filled
    // part is the table's entry 0 and not just black.
    EXPECT_EQ(pixels[4], 0xFF0000FFu);
}

// A case changes the description before the file is built, or the finished bytes after it, or
// both. The alert is what the user must be shown for that damage.
struct DamagedCase {
    const char* name;
    int16_t alert;
    void (*change_spec)(GifSpec&);               // may be null
    void (*change_bytes)(std::vector<uint8_t>&); // may be null
};

// Replaces the image data by codes chosen by hand. They are written at 3 bits throughout, so this
// fits code size 2 and streams too short to reach the next width.
void code_stream(GifSpec& s, std::initializer_list<uint32_t> codes)
{
    giftest::BitWriter w;
    for (uint32_t code : codes)
        w.put(code, 3);
    s.data = w.finish();
}

// Two kinds of failure are kept apart here: blocks that are wrong or missing give the not-a-GIF
// alert, and codes that cannot be decoded give the bad-data alert. A wrong version has an alert of
// its own.
const DamagedCase kDamaged[] = {
    {"version_88a", kAlertGifBadVersion, [](GifSpec& s) { s.version = "88a"; }, nullptr},
    {"not_gif", kAlertGifNotGif, nullptr, [](std::vector<uint8_t>& b) { b[0] = 'J'; }},
    {"trailer_first", kAlertGifNotGif, nullptr,
     [](std::vector<uint8_t>& b) {
         // Keeps the header and the table and puts the trailer where the first image should be.
         b.resize(13 + 6);
         b.push_back(0x3B);
     }},
    {"unknown_block", kAlertGifNotGif, [](GifSpec& s) { s.before_image = {0x99}; }, nullptr},
    {"code_size_0", kAlertGifNotGif, [](GifSpec& s) { s.min_code_size = 0; }, nullptr},
    {"code_size_9", kAlertGifNotGif, [](GifSpec& s) { s.min_code_size = 9; }, nullptr},
    {"width_0", kAlertGifNotGif, [](GifSpec& s) { s.width = 0; }, nullptr},
    {"height_0", kAlertGifNotGif, [](GifSpec& s) { s.height = 0; }, nullptr},
    {"cut_in_the_table", kAlertGifNotGif, nullptr, [](std::vector<uint8_t>& b) { b.resize(15); }},
    {"cut_in_the_data", kAlertGifNotGif, nullptr, [](std::vector<uint8_t>& b) { b.resize(b.size() - 4); }},
    {"cut_in_an_extension", kAlertGifNotGif,
     [](GifSpec& s) {
         // The block promises nine bytes and brings one. The file is then cut right after it, at
         // 13 + 6 + 4 = 23 bytes.
         s.before_image = {0x21, 0xFE, 9, 'a'};
     },
     [](std::vector<uint8_t>& b) { b.resize(13 + 6 + 4); }},
    {"bad_code", kAlertGifBadData,
     [](GifSpec& s) {
         // A clear followed by 7, one above the first free code 6.
         code_stream(s, {4, 7});
     },
     nullptr},
    {"next_free_code_first", kAlertGifBadData,
     [](GifSpec& s) {
         // A clear followed by 6, the code that would be made next but has no string before it.
         code_stream(s, {4, 6});
     },
     nullptr},
};

class GifReaderDamaged : public GifFileTest, public testing::WithParamInterface<DamagedCase> {};

TEST_P(GifReaderDamaged, IsRefusedWithItsAlert)
{
    GifSpec spec;
    spec.indices = {0, 1, 1, 0, 1, 0, 0, 1};
    // Run before the build, so the builder works the changed values into the file.
    if (GetParam().change_spec != nullptr)
        GetParam().change_spec(spec);
    std::vector<uint8_t> bytes = build_gif(spec);
    if (GetParam().change_bytes != nullptr)
        GetParam().change_bytes(bytes);
    // The log keeps earlier alerts, so it is emptied for the last one to be surely from this file.
    clear_alert_log();
    EXPECT_EQ(read_gif_bytes(bytes), nullptr);
    EXPECT_EQ(last_alert(), GetParam().alert);
}

INSTANTIATE_TEST_SUITE_P(Cases, GifReaderDamaged, testing::ValuesIn(kDamaged),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

TEST_F(GifReader, ALongUniformImageReadsWhole)
{
    // Its strings grow past the room the index buffer has left; each waits
    // for the next row.
    GifSpec spec;
    spec.width = 1000;
    spec.height = 700;
    spec.colors = {0x000000, 0x3366CC};
    // 700000 equal symbols take about 1180 growing strings, so the last ones are longer than a
    // whole row of 1000 pixels.
    spec.indices.assign(size_t(1000) * 700, 1);
    clear_alert_log();
    DocumentRecord* document = read_gif_bytes(build_gif(spec));
    ASSERT_NE(document, nullptr) << last_alert();
    const std::vector<uint32_t> pixels = pixels_of(document);
    // The count must equal the number of pixels, so one missing or doubled string shows.
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0xFF3366CCu), long(pixels.size()));
}

TEST_F(GifReader, RevertReadsIntoTheFrontPictureAndKeepsItOnAFailure)
{
    DocumentRecord* front = make_document(6, 7);
    // Reverting works on the front document, so the test's own is put there; it is taken out again
    // at the end for the tests that follow.
    g_front_document = front;
    // Taken before any file is read, to compare with after the failed one.
    const std::vector<uint32_t> before = pixels_of(front);
    GifSpec spec;
    spec.colors = {0x0000FF, 0x00FF00};
    spec.indices = {0, 1, 1, 0, 1, 0, 0, 1};
    std::vector<uint8_t> damaged = build_gif(spec);
    // The cut hits the end of the data, so the reader has already passed the header and the size
    // when it fails. That is late enough to have touched the picture if it wrote there directly.
    damaged.resize(damaged.size() - 4);
    ASSERT_TRUE(write_file_bytes(path("bad.gif"), damaged));
    ASSERT_TRUE(write_file_bytes(path("good.gif"), build_gif(spec)));
    // The damaged file comes first, while the front picture is still the original and can be
    // compared with it.
    for (const char* name : {"bad.gif", "good.gif"}) {
        DocumentRecord* read = read_with(read_gif_file, name, true, false);
        if (std::string(name) == "bad.gif") {
            EXPECT_EQ(read, nullptr);
            EXPECT_EQ(front->height, 6);
            EXPECT_EQ(pixels_of(front), before) << "a damaged file leaves the front picture whole";
        } else {
            // The same document is returned, not a new one, and it has gone from 6 by 7 to the
            // file's 2 by 4.
            EXPECT_EQ(read, front);
            EXPECT_EQ(front->height, 2);
            EXPECT_EQ(front->width, 4);
            EXPECT_EQ(pixels_of(front)[1], 0xFF00FF00u);
        }
    }
    g_front_document = nullptr;
}

TEST_F(GifReader, ProbeGivesTheFirstImageSize)
{
    GifSpec spec;
    // More than 255, so both bytes of the size are needed: 300 is 0x2C then 0x01 in the file.
    spec.width = 300;
    spec.height = 7;
    // The comment block stands between the table and the image, so the probe has to step over it
    // to find the size.
    spec.before_image = {0x21, 0xFE, 2, 'h', 'i', 0};
    spec.indices.assign(300 * 7, 0);
    int16_t height = -1, width = -1;
    ASSERT_TRUE(probe_gif(build_gif(spec), &height, &width));
    EXPECT_EQ(height, 7);
    EXPECT_EQ(width, 300);
    std::vector<uint8_t> bad = build_gif(spec);
    // Breaks the signature, with the rest of the file in order.
    bad[1] = 'X';
    height = width = -1;
    EXPECT_FALSE(probe_gif(bad, &height, &width));
    bad = build_gif(spec);
    // Ends one byte after the 19 of header and table, at the start of the comment block and before
    // any image size.
    bad.resize(20);
    EXPECT_FALSE(probe_gif(bad, &height, &width));
    // Both values are still -1 after two failures, so a caller's variables are written only when
    // the probe succeeds.
    EXPECT_EQ(height, -1);
    EXPECT_EQ(width, -1);
}

// ---- files of the peer tool --------------------------------------------------------

struct PeerCase {
    // The options are put into the tool's command line as they stand, so the quotes in them are
    // for the shell.
    const char* name;
    const char* options; // of the peer tool's conversion
    bool transparent;
};

TEST_F(GifReader, AFlatPictureOfThePeerToolOpens)
{
    ASSERT_TRUE(giftest::run("convert -size 600x400 'xc:rgb(10,200,30)' '" + path("flat.gif") + "'"));
    DocumentRecord* document = read_gif("flat.gif");
    ASSERT_NE(document, nullptr) << last_alert();
    const std::vector<uint32_t> pixels = pixels_of(document);
    // The colour 10, 200, 30 is 0x0AC81E; it fits a palette exactly, so no tolerance is needed.
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0xFF0AC81Eu), long(pixels.size()));
}

const PeerCase kPeerFiles[] = {
    {"plain", "", false},
    {"interlaced", "-interlace GIF", false},
    {"transparent", "-transparent 'rgb(0,0,255)'", true},
};

class GifReaderPeer : public GifFileTest, public testing::WithParamInterface<PeerCase> {};

TEST_P(GifReaderPeer, OpensWithTheSamePixels)
{
    // 37 x 23 pixels of 20 colours, blue among them.
    const int width = 37, height = 23;
    // A binary PPM is a short text header followed by three bytes a pixel, which hands the exact
    // colours to the tool.
    std::vector<uint8_t> ppm;
    const std::string head = "P6\n37 23\n255\n";
    ppm.insert(ppm.end(), head.begin(), head.end());
    std::vector<uint32_t> expected;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Blocks of 4 by 3 pixels, stepping to the next colour to the right and downwards.
            // Pure blue is k = 0, the block in the top left corner; k = 1 gives 12, 246, 40.
            const int k = (x / 4 + y / 3) % 20;
            const uint32_t rgb =
                k == 0 ? 0x0000FFu : uint32_t(k * 12) << 16 | uint32_t(255 - k * 9) << 8 | 40;
            expected.push_back(rgb);
            ppm.push_back(uint8_t(rgb >> 16));
            ppm.push_back(uint8_t(rgb >> 8));
            ppm.push_back(uint8_t(rgb));
        }
    ASSERT_TRUE(write_file_bytes(path("in.ppm"), ppm));
    // The options stand between the two files, so they act on the picture just read and before it
    // is written.
    ASSERT_TRUE(giftest::run("convert '" + path("in.ppm") + "' " + GetParam().options + " '" +
                             path("peer.gif") + "'"));
    DocumentRecord* document = read_gif("peer.gif");
    ASSERT_NE(document, nullptr);
    ASSERT_EQ(document->width, width);
    ASSERT_EQ(document->height, height);
    const std::vector<uint32_t> pixels = pixels_of(document);
    for (size_t i = 0; i < pixels.size(); ++i) {
        // These are the pixels the tool was told to make transparent. Blue is an ordinary colour
        // in the other two files.
        const bool clear = GetParam().transparent && expected[i] == 0x0000FFu;
        // The peer tool gives its transparent entry a colour of its own.
        if (!clear) {
            EXPECT_EQ(pixels[i] & 0xFFFFFF, expected[i]) << i;
        }
        // With transparency the clear pixels keep 0xFF and the others are selected with 0. Without
        // it there is no selection and each pixel has 0xFF.
        const uint32_t mask = GetParam().transparent && !clear ? 0u : 0xFFu;
        EXPECT_EQ(pixels[i] >> 24, mask) << i;
    }
    EXPECT_EQ(document->has_selection, GetParam().transparent ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, GifReaderPeer, testing::ValuesIn(kPeerFiles),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

struct PeerDrawnCase {
    const char* name;
    const char* draw; // the peer tool's picture, written as peer.gif
};

// Pictures whose strings grow long between table clears, and that keep a
// great many of them apart, as a diagonal line through white does.
const PeerDrawnCase kPeerDrawn[] = {
    {"white_with_a_line", "-size 900x700 xc:white -draw 'line 0,0 899,699'"},
    {"white_with_lines", "-size 1600x1200 xc:white -draw 'line 0,0 1599,1199' -draw 'line 0,1199 1599,0'"},
    {"two_colour_steps", "-size 1000x800 gradient:black-white -colors 2"},
    {"many_colours", "-size 640x480 -seed 5 plasma: -colors 256"},
};

class GifReaderPeerDrawn : public GifFileTest, public testing::WithParamInterface<PeerDrawnCase> {};

TEST_P(GifReaderPeerDrawn, OpensWithTheToolsPixels)
{
    // Without the tool the test is skipped and does not count as a failure.
    SKIP_WITHOUT_PEER_TOOLS("convert");
    ASSERT_TRUE(giftest::run(std::string("convert ") + GetParam().draw + " '" + path("peer.gif") + "'"));
    // The file as the tool itself reads it is the measure, not the drawing command, since the
    // reduction to 2 or 256 colours changes the pixels.
    const PeerPicture decoded = peer_decode(path("peer.gif"));
    ASSERT_TRUE(decoded.read);
    clear_alert_log();
    DocumentRecord* document = read_gif("peer.gif");
    ASSERT_NE(document, nullptr) << last_alert();
    const std::vector<uint32_t> pixels = pixels_of(document);
    ASSERT_EQ(pixels.size(), decoded.pixels());
    // Compares the mask byte along with the colour. The ASSERT stops at the first difference, as
    // the largest of these pictures has 1,920,000 pixels to report.
    for (size_t i = 0; i < pixels.size(); ++i)
        ASSERT_EQ(pixels[i], decoded.argb(i)) << i;
}

INSTANTIATE_TEST_SUITE_P(Cases, GifReaderPeerDrawn, testing::ValuesIn(kPeerDrawn),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

} // namespace
