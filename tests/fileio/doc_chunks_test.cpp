// The chunk payloads of the native document file, byte for byte.
#include "fileio/doc_chunks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void set_counted(uint8_t* counted, const char* text)
{
    // The copy takes its size from the stored length byte, so the two agree. No terminator is
    // written and the rest of the field keeps its old contents.
    counted[0] = uint8_t(std::strlen(text));
    std::memcpy(counted + 1, text, counted[0]);
}

TEST(DocChunks, MaskAttributesHaveTheirFixedLayout)
{
    UserMaskAttributes mask;
    mask.polarity = 0;
    mask.visible = 1;
    mask.opacity = 0x8000;
    mask.color = 0xFFFF0000;
    set_counted(mask.name, "Mask 1");
    uint8_t out[kMaskChunkSize];
    encode_mask_chunk(mask, out);
    // Starting from zeros makes the comparison cover the gaps as well: a byte the encoder left
    // unset in the uninitialised buffer could show up. Opacity and colour are big-endian, 0x8000
    // giving 80 00 at offset 2 and the colour FF FF 00 00 at offset 4.
    Bytes want(kMaskChunkSize, 0);
    want[1] = 1;
    want[2] = 0x80;
    want[4] = want[5] = 0xFF;
    want[40] = 6;
    std::memcpy(&want[41], "Mask 1", 6);
    EXPECT_EQ(Bytes(out, out + kMaskChunkSize), want);

    UserMaskAttributes back;
    ASSERT_TRUE(decode_mask_chunk(want, &back));
    EXPECT_EQ(back.polarity, 0);
    EXPECT_EQ(back.visible, 1);
    EXPECT_EQ(back.opacity, 0x8000);
    EXPECT_EQ(back.color, 0xFFFF0000u);
    // Seven bytes are the length byte and the six letters; what follows the name is not compared.
    EXPECT_EQ(std::memcmp(back.name, mask.name, 7), 0);
}

TEST(DocChunks, MaskNameIsBoundedByItsFieldAndShortPayloadsAreRefused)
{
    Bytes data(kMaskChunkSize, 'x');
    // A length of 255 is cut to 63, what a 64-byte field holds after its length byte. The name is
    // mended, but a payload one byte short is refused outright.
    data[40] = 255;
    UserMaskAttributes mask;
    ASSERT_TRUE(decode_mask_chunk(data, &mask));
    EXPECT_EQ(mask.name[0], 63);
    EXPECT_FALSE(decode_mask_chunk(std::span(data).first(kMaskChunkSize - 1), &mask));
}

// Values differ between fields so that a swapped pair shows up in the bytes. They also stay within
// the reader's limits (method 7 of 25, depth method 2 of 3), since a mended value would break the
// comparison after re-encoding.
FloaterParams sample_params()
{
    FloaterParams p;
    p.attribute = 0x01020304;
    p.selected = 1;
    p.has_reference = 1;
    p.composite_method = 7;
    p.reference_setting_byte = 9;
    p.reference_setting = 0x0A0B;
    p.depth = 2;
    p.opacity = 0xC000;
    set_counted(p.name, "Layer 3");
    p.reference_offset_x = 0x00012345;
    p.reference_offset_y = -0x10000;
    // The coefficients are raw 32-bit patterns, counted up from the bits of 1.0f so that each one
    // is distinct.
    for (int i = 0; i < 8; ++i)
        p.coefficients[i] = 0x3F800000u + uint32_t(i);
    p.reference_values[0] = 0x11111111;
    p.reference_values[1] = 0x22222222;
    p.flags_word = 0x40;
    p.depth_method = 2;
    return p;
}

TEST(DocChunks, ParamsKeepTheirTwoLittleEndianOffsets)
{
    uint8_t out[kParamsChunkSize];
    encode_params_chunk(sample_params(), false, out);
    const Bytes head(out, out + 34);
    const Bytes want_head = {1, 2,    3,    4, 0, 0, 0, 0, 1, 0, 1, 0, 0, 7,    9, 0, 0,
                             0, 0x0A, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0xC0, 0, 7, 'L'};
    EXPECT_EQ(head, want_head);
    // 0x00012345 is stored as 45 23 01 00 and -0x10000 as 00 00 FF FF. The neighbouring fields are
    // big-endian, so one byte order for the whole chunk would break either these or them.
    EXPECT_EQ(Bytes(out + 288, out + 296), (Bytes{0x45, 0x23, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF}));
    EXPECT_EQ(Bytes(out + 296, out + 300), (Bytes{0x3F, 0x80, 0x00, 0x00}));
    EXPECT_EQ(Bytes(out + 328, out + 332), (Bytes{0x11, 0x11, 0x11, 0x11}));
    EXPECT_EQ(Bytes(out + 336, out + 340), (Bytes{0, 0, 0, 0x40}));
    EXPECT_EQ(Bytes(out + 346, out + 348), (Bytes{0, 2}));

    FloaterParams back;
    // The checks above sample fixed offsets; decoding and encoding again covers the whole chunk,
    // so a written field that the decoder dropped or misread would change the second copy.
    ASSERT_TRUE(decode_params_chunk(Bytes(out, out + kParamsChunkSize), &back));
    uint8_t again[kParamsChunkSize];
    encode_params_chunk(back, false, again);
    EXPECT_EQ(std::memcmp(out, again, kParamsChunkSize), 0);
}

TEST(DocChunks, GroupParamsFillOnlyTheirFourFields)
{
    uint8_t out[kParamsChunkSize];
    // The same sample is encoded with the group flag set. Fields such as opacity and the offsets
    // are non-zero in it, so they must come out as zero because the encoder skips them, not
    // because they were empty.
    encode_params_chunk(sample_params(), true, out);
    Bytes want(kParamsChunkSize, 0);
    want[8] = 1;
    want[29] = 2;
    want[32] = 7;
    std::memcpy(&want[33], "Layer 3", 7);
    want[339] = 0x40;
    EXPECT_EQ(Bytes(out, out + kParamsChunkSize), want);
}

TEST(DocChunks, ParamsReaderMendsOutOfRangeValues)
{
    Bytes data(kParamsChunkSize, 0);
    data[13] = 26;  // compositing method past 25
    data[347] = 4;  // depth method past 3
    data[32] = 200; // name length past its field
    FloaterParams p;
    ASSERT_TRUE(decode_params_chunk(data, &p));
    EXPECT_EQ(p.composite_method, 0);
    EXPECT_EQ(p.depth_method, 0);
    // The depth bytes were left at zero, which the reader raises to 1. None of these values makes
    // decoding fail; only a short payload does.
    EXPECT_EQ(p.depth, 1);
    EXPECT_EQ(p.name[0], 31);
    EXPECT_FALSE(decode_params_chunk(std::span(data).first(kParamsChunkSize - 1), &p));
}

TEST(DocChunks, WrapIsSixLittleEndianWords)
{
    WrapSettings wrap;
    wrap.on = 1;
    wrap.values[0] = 2;
    wrap.values[1] = 0x0102;
    wrap.values[2] = 3;
    wrap.values[3] = 4;
    uint8_t out[kWrapChunkSize];
    encode_wrap_chunk(wrap, out);
    // The order is the on word, the four values, then a word that is zero here. 0x0102 becomes 02
    // 01, and reading it back checks the byte order in the other direction.
    EXPECT_EQ(Bytes(out, out + kWrapChunkSize), (Bytes{1, 0, 2, 0, 2, 1, 3, 0, 4, 0, 0, 0}));
    WrapSettings back;
    ASSERT_TRUE(decode_wrap_chunk(Bytes(out, out + kWrapChunkSize), &back));
    EXPECT_EQ(back.values[1], 0x0102);
    EXPECT_EQ(WrapSettings{}.values[0], 1); // the defaults a file without 'WRAP' gets
}

TEST(DocChunks, NoteLengthIsBoundedByThePayload)
{
    uint8_t note[256];
    // The payload claims 200 characters but carries two, so the stored length becomes 2. An empty
    // payload has not even a length byte and is refused.
    ASSERT_TRUE(decode_note_chunk(Bytes{200, 'a', 'b'}, note));
    EXPECT_EQ(note[0], 2);
    EXPECT_FALSE(decode_note_chunk(Bytes{}, note));
}

// 'LIPR': two little-endian floats (as their bits), 44 bytes, a flag byte.
TEST(DocChunks, LiquidInkParametersHaveTheirDocumentedBytes)
{
    LiquidInkParams params;
    params.threshold = 0.5f; // 0x3F000000
    params.amount = -2.0f;   // 0xC0000000
    for (size_t i = 0; i < 44; ++i)
        params.parameters[i] = uint8_t(i + 1);
    params.flag = 7;
    uint8_t data[kLiquidInkChunkSize];
    encode_liquid_ink_chunk(params, data);
    Bytes want = {0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x00, 0xC0};
    for (uint8_t i = 1; i <= 44; ++i)
        want.push_back(i);
    want.push_back(7);
    EXPECT_EQ(Bytes(data, data + kLiquidInkChunkSize), want);

    LiquidInkParams back;
    ASSERT_TRUE(decode_liquid_ink_chunk(want, &back));
    EXPECT_EQ(back.threshold, 0.5f);
    EXPECT_EQ(back.amount, -2.0f);
    EXPECT_EQ(back.parameters[43], 44);
    EXPECT_EQ(back.flag, 7);
    // The flag is the last of the 53 bytes (8 + 44 + 1), so dropping it makes the payload one byte
    // short.
    want.pop_back();
    EXPECT_FALSE(decode_liquid_ink_chunk(want, &back));
}

// Builds the big-endian head (form, setting count, tile count), then zeros for the settings, then
// the tail. The setting count and the number of setting bytes are separate arguments so that a
// case can announce more than it holds.
Bytes mosaic(int16_t form, int16_t settings, uint32_t tiles, size_t setting_bytes, const Bytes& tail)
{
    Bytes d = {uint8_t(uint16_t(form) >> 8),
               uint8_t(form),
               uint8_t(uint16_t(settings) >> 8),
               uint8_t(settings),
               uint8_t(tiles >> 24),
               uint8_t(tiles >> 16),
               uint8_t(tiles >> 8),
               uint8_t(tiles)};
    d.resize(d.size() + setting_bytes, 0);
    d.insert(d.end(), tail.begin(), tail.end());
    return d;
}

TEST(DocChunks, MosaicCountsAreBoundedByTheData)
{
    // One tile: u32, u16, then point counts 1 and 1, then two 8-byte points.
    const Bytes tile = {0, 0, 0, 1, 0, 2, 0, 1, 0, 1, 1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 5, 6, 7, 8};
    // A setting takes 34 bytes and the sample tile 26: a 10-byte head and two points of 8. Two
    // settings therefore need 68 bytes where 34 are given, and a tile cut by one byte no longer
    // holds its second point. The count 0xFFFFFFFF would wrap if multiplied by a tile size in 32
    // bits. The older form, -1, is accepted with its four bytes alone, without a tile count.
    struct Case {
        const char* name;
        Bytes data;
        bool valid;
    } cases[] = {
        {"written form", mosaic(-2, 1, 1, 34, tile), true},
        {"older form", {0xFF, 0xFF, 0, 0}, true},
        {"unknown form", mosaic(3, 0, 0, 0, {}), false},
        {"tile count past the data", mosaic(-2, 0, 0xFFFFFFFF, 0, tile), false},
        {"setting count past the data", mosaic(-2, 2, 0, 34, {}), false},
        {"negative setting count", mosaic(-2, -1, 0, 0, {}), false},
        {"point count past the data", mosaic(-2, 0, 1, 0, Bytes(tile.begin(), tile.end() - 1)), false},
        {"too short", {0xFF}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mosaic_chunk_valid(c.data), c.valid);
    }
}

TEST(DocChunks, PluginParameterLengthIsBoundedByTheChunk)
{
    Bytes data(kPluginHeadSize + 3, 0);
    data[0] = 1;
    std::memcpy(&data[2], "Some Plug-in", 12);
    // Byte 49 carries the low part of the parameter length. Exactly three bytes follow the head,
    // so 3 is the largest length accepted and 4 is refused.
    data[49] = 3;
    PluginFloaterHead head;
    ASSERT_TRUE(decode_plugin_head(data, &head));
    EXPECT_EQ(head.own_pixels_follow, 1);
    EXPECT_STREQ(head.identifier, "Some Plug-in");
    data[49] = 4;
    EXPECT_FALSE(decode_plugin_head(data, &head));
    EXPECT_FALSE(decode_plugin_head(std::span(data).first(kPluginHeadSize - 1), &head));
}

TEST(DocChunks, KeptPayloadChecks)
{
    // The record is a version word and a length word that counts these four bytes too, so 6 fits
    // the six bytes given. In the third record the length of 4 is right, which leaves the version
    // as the only ground for refusal.
    EXPECT_TRUE(text_record_valid(Bytes{0, 4, 0, 6, 1, 2}));
    EXPECT_FALSE(text_record_valid(Bytes{0, 4, 0, 7, 1, 2})); // length past the payload
    EXPECT_FALSE(text_record_valid(Bytes{0, 3, 0, 4}));       // unknown version
    EXPECT_TRUE(path_chunk_valid(Bytes{'Q', 'W', 'K', 'T', 0}));
    // Only the fourth letter differs from the accepted tag, so a check of fewer letters would let
    // it through.
    EXPECT_FALSE(path_chunk_valid(Bytes{'Q', 'W', 'K', 'X'}));
}

} // namespace
