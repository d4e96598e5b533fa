// The variant record: its stored layout, copying, comparing and the grain rule.
#include "brush/variant_record.h"

#include "toolkit/le_io.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

// Every field sits at its stored offset.
static_assert(offsetof(BrushVariant, version_number) == 0);
// The filler has a name of its own, which makes bytes 2 and 3 part of the record: they are stored,
// copied and compared like other fields.
static_assert(offsetof(BrushVariant, unused_2) == 2);
// The name has the 64 bytes from 4 up to dab_type at 68.
static_assert(offsetof(BrushVariant, variant_name) == 4);
static_assert(offsetof(BrushVariant, dab_type) == 68);
static_assert(offsetof(BrushVariant, dab_flags) == 72);
// Four two-byte fields in a row, from 76 to 82, bring the record back to a multiple of four for
// behavior_flags at 84.
static_assert(offsetof(BrushVariant, brush_source) == 76);
static_assert(offsetof(BrushVariant, stroke_type) == 78);
static_assert(offsetof(BrushVariant, pen_type) == 80);
static_assert(offsetof(BrushVariant, liquid_ink_type) == 82);
static_assert(offsetof(BrushVariant, behavior_flags) == 84);
static_assert(offsetof(BrushVariant, pen_control_flags) == 88);
static_assert(offsetof(BrushVariant, radius) == 92);
static_assert(offsetof(BrushVariant, min_radius_fraction) == 96);
static_assert(offsetof(BrushVariant, radius_log) == 100);
static_assert(offsetof(BrushVariant, base_angle) == 104);
static_assert(offsetof(BrushVariant, delta_angle) == 108);
static_assert(offsetof(BrushVariant, min_angle) == 112);
static_assert(offsetof(BrushVariant, thinness) == 116);
static_assert(offsetof(BrushVariant, spread) == 120);
static_assert(offsetof(BrushVariant, feature_size) == 124);
static_assert(offsetof(BrushVariant, min_feature_size) == 128);
static_assert(offsetof(BrushVariant, profile) == 132);
static_assert(offsetof(BrushVariant, wet_fringe) == 136);
static_assert(offsetof(BrushVariant, factor) == 140);
static_assert(offsetof(BrushVariant, rand_rad) == 144);
static_assert(offsetof(BrushVariant, speckle_scale) == 148);
static_assert(offsetof(BrushVariant, scale_size) == 152);
static_assert(offsetof(BrushVariant, bristle_fraction) == 156);
static_assert(offsetof(BrushVariant, random_size) == 160);
static_assert(offsetof(BrushVariant, bristle_random_size) == 164);
static_assert(offsetof(BrushVariant, opacity) == 168);
static_assert(offsetof(BrushVariant, grain) == 172);
static_assert(offsetof(BrushVariant, z_drawing_type) == 176);
static_assert(offsetof(BrushVariant, z_drawing_mask) == 178);
static_assert(offsetof(BrushVariant, depth) == 180);
static_assert(offsetof(BrushVariant, smoothing) == 184);
static_assert(offsetof(BrushVariant, plow) == 188);
// Two single bytes and the two-byte post_diffuse fill 192 to 195 exactly, so smoothness can follow
// at 196 without padding.
static_assert(offsetof(BrushVariant, wet) == 192);
static_assert(offsetof(BrushVariant, diffuse_accurate) == 193);
static_assert(offsetof(BrushVariant, post_diffuse) == 194);
static_assert(offsetof(BrushVariant, smoothness) == 196);
static_assert(offsetof(BrushVariant, volume) == 200);
static_assert(offsetof(BrushVariant, min_volume) == 204);
static_assert(offsetof(BrushVariant, random_volume) == 208);
static_assert(offsetof(BrushVariant, bristle_random_volume) == 212);
static_assert(offsetof(BrushVariant, wetness) == 216);
static_assert(offsetof(BrushVariant, pickup) == 220);
static_assert(offsetof(BrushVariant, dry_rate) == 224);
static_assert(offsetof(BrushVariant, evaporation_threshold) == 228);
static_assert(offsetof(BrushVariant, diffusion_amount) == 232);
static_assert(offsetof(BrushVariant, capillary_factor) == 236);
static_assert(offsetof(BrushVariant, grain_soak_in) == 240);
static_assert(offsetof(BrushVariant, diffuse_direction) == 244);
static_assert(offsetof(BrushVariant, diffuse_direction_amount) == 248);
static_assert(offsetof(BrushVariant, advance) == 252);
static_assert(offsetof(BrushVariant, min_advance) == 256);
static_assert(offsetof(BrushVariant, direction) == 260);
// A single byte followed by three filler bytes, 265 to 267, which the record names unused_265;
// flow needs a multiple of four.
static_assert(offsetof(BrushVariant, continuous_time_deposition) == 264);
static_assert(offsetof(BrushVariant, flow) == 268);
static_assert(offsetof(BrushVariant, min_flow) == 272);
static_assert(offsetof(BrushVariant, jitter) == 276);
static_assert(offsetof(BrushVariant, damping) == 280);
static_assert(offsetof(BrushVariant, ncubicintermediates) == 284);
static_assert(offsetof(BrushVariant, njitter) == 286);
static_assert(offsetof(BrushVariant, jitter_strokes) == 288);
static_assert(offsetof(BrushVariant, pressure_radius) == 289);
static_assert(offsetof(BrushVariant, unused_290) == 290);
static_assert(offsetof(BrushVariant, contact_angle) == 292);
static_assert(offsetof(BrushVariant, bristle_scale) == 296);
static_assert(offsetof(BrushVariant, turn) == 300);
static_assert(offsetof(BrushVariant, color_variability_type) == 304);
static_assert(offsetof(BrushVariant, unused_306) == 306);
static_assert(offsetof(BrushVariant, h_jitter) == 308);
static_assert(offsetof(BrushVariant, s_jitter) == 312);
static_assert(offsetof(BrushVariant, v_jitter) == 316);
static_assert(offsetof(BrushVariant, foreground_color) == 320);
static_assert(offsetof(BrushVariant, background_color) == 324);
// Bytes 328 to 335 mix one-byte and two-byte fields. The filler at 329 puts clone_jitter_amount on
// an even offset; widening any field here would move everything from resat on.
static_assert(offsetof(BrushVariant, clone_sample) == 328);
static_assert(offsetof(BrushVariant, unused_329) == 329);
static_assert(offsetof(BrushVariant, clone_jitter_amount) == 330);
static_assert(offsetof(BrushVariant, clone_jitter_time_threshold) == 332);
static_assert(offsetof(BrushVariant, clone_type) == 334);
static_assert(offsetof(BrushVariant, clone_flags) == 335);
static_assert(offsetof(BrushVariant, resat) == 336);
static_assert(offsetof(BrushVariant, bleed) == 340);
static_assert(offsetof(BrushVariant, resat_taper_dist) == 344);
static_assert(offsetof(BrushVariant, tapering_resat) == 348);
// Fifteen one-byte animators run from 349 to 363. Together with tapering_resat at 348 they take 16
// bytes, so the floats at 364 need no filler; one more animator would shift the rest of the
// record.
static_assert(offsetof(BrushVariant, radius_animator) == 349);
static_assert(offsetof(BrushVariant, angle_animator) == 350);
static_assert(offsetof(BrushVariant, feature_size_animator) == 351);
static_assert(offsetof(BrushVariant, flow_animator) == 352);
static_assert(offsetof(BrushVariant, jitter_animator) == 353);
static_assert(offsetof(BrushVariant, opacity_animator) == 354);
static_assert(offsetof(BrushVariant, grain_animator) == 355);
static_assert(offsetof(BrushVariant, graduation_animator) == 356);
static_assert(offsetof(BrushVariant, bleed_animator) == 357);
static_assert(offsetof(BrushVariant, resat_animator) == 358);
static_assert(offsetof(BrushVariant, depth_animator) == 359);
static_assert(offsetof(BrushVariant, rank1_animator) == 360);
static_assert(offsetof(BrushVariant, rank2_animator) == 361);
static_assert(offsetof(BrushVariant, rank3_animator) == 362);
static_assert(offsetof(BrushVariant, volume_animator) == 363);
static_assert(offsetof(BrushVariant, mouse_pressure) == 364);
static_assert(offsetof(BrushVariant, mouse_tilt) == 368);
static_assert(offsetof(BrushVariant, mouse_bearing) == 372);
static_assert(offsetof(BrushVariant, mouse_wheel) == 376);
// Two blocks of the same shape start here: 32 bytes of name, a four-byte type and 44 private
// bytes. The first covers 380 to 459, the second 460 to 539.
static_assert(offsetof(BrushVariant, pf_identifier) == 380);
static_assert(offsetof(BrushVariant, pf_res_type) == 412);
static_assert(offsetof(BrushVariant, pf_private_data) == 416);
static_assert(offsetof(BrushVariant, identifier) == 460);
static_assert(offsetof(BrushVariant, res_type) == 492);
static_assert(offsetof(BrushVariant, private_data) == 496);
static_assert(offsetof(BrushVariant, brush_control_flags) == 540);
static_assert(offsetof(BrushVariant, brush_control_flags2) == 544);
// Bytes 552 to 595 have no assertion by name, but a change of size there would still move
// direction_volume away from 596.
static_assert(offsetof(BrushVariant, direction_angle) == 548);
static_assert(offsetof(BrushVariant, direction_volume) == 596);
// The last 32 bytes belong to the reader. The three slots at 600, 612 and 628 are written as zeros
// and read as zeros; the other five fields keep their values.
static_assert(offsetof(BrushVariant, reader_stream_slot) == 600);
static_assert(offsetof(BrushVariant, reader_start) == 604);
static_assert(offsetof(BrushVariant, reader_stream_length) == 608);
static_assert(offsetof(BrushVariant, reader_buffer_slot) == 612);
static_assert(offsetof(BrushVariant, reader_consumed) == 616);
static_assert(offsetof(BrushVariant, reader_chunk_length) == 620);
static_assert(offsetof(BrushVariant, reader_unused) == 624);
static_assert(offsetof(BrushVariant, reader_parser_slot) == 628);
// The last field starts at 628 and takes four bytes, so there is no padding at the end. Together
// with the named fillers this is what lets the tests compare whole records with memcmp.
static_assert(sizeof(BrushVariant) == 632);

namespace {

using Dump = std::array<uint8_t, kVariantRecordBytes>;

// Lowest byte first, whatever the machine's own order: 0xFFFE at offset 2 with width 2 gives FE at
// 2 and FF at 3. Bits above the width are dropped, and width may be at most 4 because v has 32
// bits.
void put_le(Dump& d, std::size_t offset, uint32_t v, int width)
{
    for (int i = 0; i < width; ++i)
        d[offset + std::size_t(i)] = uint8_t(v >> (8 * i));
}
void put_float(Dump& d, std::size_t offset, float f)
{
    // The float's bit pattern is copied, not its value converted. 12.5f is 0x41480000, so the
    // bytes at 92 to 95 become 00 00 48 41.
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    put_le(d, offset, bits, 4);
}

// A record with a distinct value in fields of every kind and width, and the
// same record as the stored bytes, built here from the offsets alone.
struct KnownRecord {
    // Fields that the constructor leaves alone must be zero here, because their bytes in the dump
    // are zero and the tests compare all 632.
    BrushVariant variant;
    Dump bytes{};

    KnownRecord()
    {
        // The record side uses the named constants and the byte side plain numbers, so renumbering
        // a constant breaks the comparison instead of quietly changing what stored brushes mean. A
        // new line needs both halves, with the offset from the assertions above.
        BrushVariant& v = variant;
        v.version_number = 8;
        put_le(bytes, 0, 8, 2);
        // The filler gets a value other than zero to show that it is carried along, not cleared.
        // As 16 bits, -2 is 0xFFFE.
        v.unused_2 = -2;
        put_le(bytes, 2, 0xFFFE, 2);
        // A length byte comes first: 0x0B is 11, the number of characters in "Soft Pastel", so 12
        // bytes are copied. The literal is split to end the hex escape before the text begins.
        const std::string name = "\x0B"
                                 "Soft Pastel";
        std::memcpy(v.variant_name, name.data(), name.size());
        std::memcpy(bytes.data() + 4, name.data(), name.size());
        v.dab_type = kDabCamelHair;
        put_le(bytes, 68, 4, 4);
        v.dab_flags = kDabFlagNewFormat | kDabFlagSaveRestoreMouseParams;
        put_le(bytes, 72, 0x42, 4);
        v.stroke_type = kStrokeRake;
        put_le(bytes, 78, 2, 2);
        v.pen_type = kMethodGrainColorize;
        put_le(bytes, 80, 34, 2);
        v.liquid_ink_type = kInkResist;
        put_le(bytes, 82, 7, 2);
        v.behavior_flags = kBehaviorVolumeInvert | kBehaviorGrain;
        put_le(bytes, 84, 0x100001, 4);
        v.radius = 12.5f;
        put_float(bytes, 92, 12.5f);
        v.base_angle = -1.25f;
        put_float(bytes, 104, -1.25f);
        v.profile = kProfileTrapezoid;
        put_le(bytes, 132, 6, 4);
        v.grain = 0.75f;
        put_float(bytes, 172, 0.75f);
        v.z_drawing_type = kDepthPenWeaving;
        put_le(bytes, 176, 5, 2);
        v.z_drawing_mask = kDrawToDepth | kDrawToSubtract;
        put_le(bytes, 178, 0xA, 2);
        v.plow = 0.5f;
        put_float(bytes, 188, 0.5f);
        v.wet = 1;
        bytes[192] = 1;
        // A negative two-byte value: -300 becomes 65236, or 0xFED4, stored as D4 FE. The cast to
        // 16 bits comes first, so that the value is not sign-extended in the 32-bit parameter.
        v.post_diffuse = -300;
        put_le(bytes, 194, uint16_t(-300), 2);
        v.direction = 3.0f;
        put_float(bytes, 260, 3.0f);
        v.continuous_time_deposition = 1;
        bytes[264] = 1;
        // Index 2 is the last of the three filler bytes after continuous_time_deposition: 265 + 2
        // = 267.
        v.unused_265[2] = 0x77;
        bytes[267] = 0x77;
        v.njitter = 9;
        put_le(bytes, 286, 9, 2);
        v.pressure_radius = 1;
        bytes[289] = 1;
        v.turn = 0.25f;
        put_float(bytes, 300, 0.25f);
        v.color_variability_type = kColorVariabilityColorSet;
        put_le(bytes, 304, 3, 2);
        // The four bytes all differ, so a wrong byte order cannot pass: the dump holds 99 66 33
        // 00.
        v.foreground_color = 0x00336699;
        put_le(bytes, 320, 0x00336699, 4);
        v.clone_jitter_time_threshold = 1234;
        put_le(bytes, 332, 1234, 2);
        v.clone_type = kPerspectiveClone4;
        bytes[334] = 8;
        v.clone_flags = kClone4PtTiling;
        bytes[335] = 4;
        v.tapering_resat = 1;
        bytes[348] = 1;
        v.radius_animator = kExpressionPressure;
        bytes[349] = 4;
        v.volume_animator = kExpressionSequential;
        bytes[363] = 10;
        v.mouse_wheel = 1.0f;
        put_float(bytes, 376, 1.0f);
        v.pf_res_type = 0x41424344;
        put_le(bytes, 412, 0x41424344, 4);
        // Index 43 is the last private byte, 416 + 43 = 459, right before the next block. Setting
        // it here and private_data[0] at 496 below checks one end of each private area.
        v.pf_private_data[43] = 0x5A;
        bytes[459] = 0x5A;
        v.identifier[0] = 3;
        bytes[460] = 3;
        v.res_type = 0x50515253;
        put_le(bytes, 492, 0x50515253, 4);
        v.private_data[0] = 0xA5;
        bytes[496] = 0xA5;
        // The two flags are the lowest and the highest bit of the word, so losing either end or
        // mishandling the sign bit would show.
        v.brush_control_flags = kControlSpacingSize | kControlCopyCloneSel;
        put_le(bytes, 540, 0x80000001u, 4);
        v.brush_control_flags2 = kControl2AirbrushFlow;
        put_le(bytes, 544, 0x200, 4);
        v.direction_angle = 0.125f;
        put_float(bytes, 548, 0.125f);
        v.direction_volume = -0.5f;
        put_float(bytes, 596, -0.5f);
        // The length and the unused word are stored like ordinary fields, though they lie among
        // the reader's slots. The slots themselves stay zero in this record, so that it can
        // survive a write and a read unchanged.
        v.reader_stream_length = 4096;
        put_le(bytes, 608, 4096, 4);
        v.reader_unused = 0xDEADBEEF;
        put_le(bytes, 624, 0xDEADBEEF, 4);
    }
};

Dump write_dump(const BrushVariant& v)
{
    Dump d;
    // No expected byte in KnownRecord is 0xCC, so a byte the writer skips cannot match by chance.
    d.fill(0xCC); // every byte must be written
    write_variant_record(v, d);
    return d;
}

BrushVariant& poke(BrushVariant& v, std::size_t offset, uint8_t byte)
{
    // Access through a byte pointer may touch any part of the record, fillers included. The offset
    // must be below 632; the record is changed in place and returned.
    reinterpret_cast<uint8_t*>(&v)[offset] = byte;
    return v;
}

} // namespace

TEST(VariantRecordStoredForm, KnownRecordWritesLittleEndianByteForByteAndReadsBack)
{
    const KnownRecord known;
    const Dump written = write_dump(known.variant);
    // ASSERT stops at the first wrong byte: after one misplaced field the rest would mostly be
    // noise, and the offset points straight to the field.
    for (std::size_t i = 0; i < kVariantRecordBytes; ++i)
        ASSERT_EQ(written[i], known.bytes[i]) << "offset " << i;

    BrushVariant read;
    ASSERT_TRUE(read_variant_record(written, read));
    // Differs skips the private areas and the stream slot, so the memcmp after it is needed to
    // cover those bytes as well.
    EXPECT_FALSE(read.Differs(known.variant));
    EXPECT_EQ(std::memcmp(&read, &known.variant, sizeof read), 0);
}

TEST(VariantRecordStoredForm, PointerSlotsAreWrittenAndReadAsZeros)
{
    KnownRecord known;
    // All three slots are set in memory, yet the dump must equal the one whose slots are zero: a
    // stored record does not depend on where buffers happened to be.
    known.variant.reader_stream_slot = 0x11111111;
    known.variant.reader_buffer_slot = 0x22222222;
    known.variant.reader_parser_slot = 0x33333333;
    EXPECT_EQ(write_dump(known.variant), known.bytes);

    // Two stored brushes that differ only in where their readers kept buffers.
    Dump first = known.bytes;
    Dump second = known.bytes;
    // The dumps disagree at 600, 612 and 628. Differs ignores only the first of these, so the two
    // records can compare equal just because reading clears the other two as well.
    put_le(first, 600, 0x0012F000, 4);
    put_le(first, 612, 0x00400000, 4);
    put_le(first, 628, 0x00AB0000, 4);
    put_le(second, 612, 0x7FFE0000, 4);
    put_le(second, 628, 0x01020304, 4);
    BrushVariant a, b;
    ASSERT_TRUE(read_variant_record(first, a));
    ASSERT_TRUE(read_variant_record(second, b));
    EXPECT_EQ(a.reader_stream_slot, 0u);
    EXPECT_EQ(a.reader_buffer_slot, 0u);
    EXPECT_EQ(a.reader_parser_slot, 0u);
    EXPECT_FALSE(a.Differs(b));
    EXPECT_FALSE(b.Differs(a));
}

TEST(VariantRecordStoredForm, ShortInputIsRefusedAndLeavesTheRecord)
{
    const KnownRecord known;
    // The target starts with known values and the input is all zeros, so even a partly done read
    // would leave a visible trace.
    BrushVariant target = known.variant;
    Dump zeros{};
    // One byte short, 631, is the tightest case; the empty span is the other end. Both must fail
    // before anything is stored.
    EXPECT_FALSE(read_variant_record(std::span<const uint8_t>(zeros).first(kVariantRecordBytes - 1), target));
    EXPECT_FALSE(read_variant_record({}, target));
    EXPECT_EQ(std::memcmp(&target, &known.variant, sizeof target), 0);

    // Longer input: the record is its first 632 bytes.
    std::vector<uint8_t> longer(known.bytes.begin(), known.bytes.end());
    // With 633 bytes the read succeeds and ignores the last one, so a caller may pass a buffer
    // that goes on after the record.
    longer.push_back(0xEE);
    ASSERT_TRUE(read_variant_record(longer, target));
    EXPECT_FALSE(target.Differs(known.variant));
}

// The values take 2 + 3 + 4 + 8 + 4 = 21 bytes with nothing between them. After the 24-bit value
// the fields fall on odd offsets, so neither side may rely on alignment.
TEST(VariantRecordLittleEndianIo, FieldsOfEveryWidthAndTheShortReadLatch)
{
    std::vector<uint8_t> out;
    LeWriter w(out);
    w.u16(0x1234);
    w.u24(0xABCDEF);
    w.i32(-2);
    w.u64(0x0102030405060708ull);
    w.f32(1.0f);
    const std::vector<uint8_t> expected = {0x34, 0x12, 0xEF, 0xCD, 0xAB, 0xFE, 0xFF, 0xFF, 0xFF, 0x08, 0x07,
                                           0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0x00, 0x00, 0x80, 0x3F};
    EXPECT_EQ(out, expected);

    // The stream has no type marks, so the reads must repeat the writes in the same order and
    // widths.
    LeReader r(out);
    EXPECT_EQ(r.u16(), 0x1234);
    EXPECT_EQ(r.u24(), 0xABCDEFu);
    EXPECT_EQ(r.i32(), -2);
    EXPECT_EQ(r.u64(), 0x0102030405060708ull);
    EXPECT_EQ(r.f32(), 1.0f);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.u16(), 0); // past the end: zero, and the flag latches
    EXPECT_FALSE(r.ok());
}

TEST(VariantRecordEmpty, OnlyAZeroRadiusIsEmpty)
{
    BrushVariant v;
    EXPECT_TRUE(v.IsEmpty());
    // A negative radius and a tiny one both count as not empty, so the test is for exact zero,
    // neither "zero or less" nor "nearly zero".
    for (float radius : {4.0f, -1.0f, 1e-30f}) {
        v.radius = radius;
        EXPECT_FALSE(v.IsEmpty()) << radius;
    }
    // The radius is still 1e-30 from the last round of the loop, so MakeEmpty has something to
    // clear.
    v.MakeEmpty();
    EXPECT_TRUE(v.IsEmpty());
}

TEST(VariantRecordCopy, CopyAndAssignTakeEveryByteAssignClearsTheStreamSlot)
{
    const KnownRecord known;
    BrushVariant source = known.variant;
    // KnownRecord leaves this slot at zero, where Copy and Assign would give the same result. A
    // value here is what tells them apart.
    source.reader_stream_slot = 0x1234;

    BrushVariant copied;
    copied.Copy(source);
    EXPECT_EQ(std::memcmp(&copied, &source, sizeof copied), 0);
    // Copying a record onto itself must leave it as it was.
    copied.Copy(copied);
    EXPECT_EQ(std::memcmp(&copied, &source, sizeof copied), 0);

    BrushVariant assigned;
    assigned.Assign(source);
    EXPECT_EQ(assigned.reader_stream_slot, 0u);
    // The slot is put back by hand after it has been checked, so that the memcmp can prove that
    // all the other bytes were taken over.
    assigned.reader_stream_slot = 0x1234;
    EXPECT_EQ(std::memcmp(&assigned, &source, sizeof assigned), 0);

    // Assigning a record to itself is not skipped as a whole: the stream slot is still cleared and
    // the rest stays.
    source.Assign(source);
    EXPECT_EQ(source.reader_stream_slot, 0u);
    EXPECT_FALSE(source.Differs(known.variant));
}

struct DiffersCase {
    const char* name;
    std::size_t offset; // the one byte changed in the second record
    bool differs;
};

class VariantRecordDiffers : public ::testing::TestWithParam<DiffersCase> {};

TEST_P(VariantRecordDiffers, OneChangedByte)
{
    const KnownRecord known;
    BrushVariant other = known.variant;
    const uint8_t old = reinterpret_cast<const uint8_t*>(&other)[GetParam().offset];
    // XOR with a mask that is not zero changes the byte whatever it held, while a fixed value
    // could equal the old one. At 459 the old byte is 0x5A and becomes 0.
    poke(other, GetParam().offset, uint8_t(old ^ 0x5A));
    // Checked both ways round, since the answer must not depend on which record is asked.
    EXPECT_EQ(known.variant.Differs(other), GetParam().differs);
    EXPECT_EQ(other.Differs(known.variant), GetParam().differs);
}

// The cases sit at the edges of the three ignored ranges: 416 to 459, 496 to 539 and 600 to 603,
// with compared neighbours such as 415, 460, 540 and 604. Fillers count as differences, and so
// does the lowest byte of radius, a change of about 0.00009 in 12.5, so there is no tolerance for
// floats.
INSTANTIATE_TEST_SUITE_P(
    ByOffset, VariantRecordDiffers,
    ::testing::Values(DiffersCase{"Version", 0, true}, DiffersCase{"NoMeaningAt2", 2, true},
                      DiffersCase{"Name", 10, true}, DiffersCase{"RadiusLowByte", 92, true},
                      DiffersCase{"PaddingAfterContinuousDeposition", 266, true},
                      DiffersCase{"NoMeaningAt290", 290, true}, DiffersCase{"NoMeaningAt306", 306, true},
                      DiffersCase{"NoMeaningAt329", 329, true}, DiffersCase{"FloaterResType", 415, true},
                      DiffersCase{"FloaterPrivateFirst", 416, false},
                      DiffersCase{"FloaterPrivateLast", 459, false}, DiffersCase{"BrushName", 460, true},
                      DiffersCase{"BrushPrivateFirst", 496, false},
                      DiffersCase{"BrushPrivateLast", 539, false}, DiffersCase{"ControlFlags", 540, true},
                      DiffersCase{"StreamSlotFirst", 600, false}, DiffersCase{"StreamSlotLast", 603, false},
                      DiffersCase{"ReaderStart", 604, true}, DiffersCase{"ReaderBufferSlot", 612, true},
                      DiffersCase{"ReaderUnused", 624, true}, DiffersCase{"ReaderLastByte", 631, true}),
    [](const ::testing::TestParamInfo<DiffersCase>& p) { return std::string(p.param.name); });

struct GrainCase {
    const char* name;
    // Signed, as in the record, so that a value below zero can be given too; such a type uses no
    // grain.
    int32_t dab_type;
    int16_t brush_source;
    // Goes into pen_type. Plain numbers are allowed, because the rule also has to answer for
    // methods without a named constant, such as 5 and 38.
    int16_t method;
    bool uses_grain;
};

class VariantRecordUsesGrain : public ::testing::TestWithParam<GrainCase> {};

// The other fields keep their defaults, grain included, so the answer here comes from these three
// fields and not from the amount of grain.
TEST_P(VariantRecordUsesGrain, ByDabSourceAndMethod)
{
    BrushVariant v;
    v.dab_type = GetParam().dab_type;
    v.brush_source = GetParam().brush_source;
    v.pen_type = GetParam().method;
    EXPECT_EQ(v.UsesGrain(), GetParam().uses_grain);
}

// For a circular dab the methods without grain are the exceptions: 1, 2 and 3 give false, while 0,
// 38 and the plugin base give true. A rendered dab also needs the pattern opacity source: with
// method 4 that source gives true and the plain pattern false, and with method 1 even pattern
// opacity gives false. Camel hair and the water colour airbrush stay false even with a method that
// gives grain elsewhere.
INSTANTIATE_TEST_SUITE_P(
    Rule, VariantRecordUsesGrain,
    ::testing::Values(
        GrainCase{"CircularGrainFlatOpacity", kDabCircular, kBrushSourceColor, kMethodGrainFlatOpacity, true},
        GrainCase{"CapturedUnnamedMethod5", kDabCaptured, kBrushSourceColor, 5, true},
        GrainCase{"StaticBristleMethod37", kDabStaticBristle, kBrushSourceColor, 37, true},
        GrainCase{"SinglePixelPluginMethod", kDabSinglePixel, kBrushSourceColor, kMethodPluginBase, true},
        GrainCase{"CircularMethod0", kDabCircular, kBrushSourceColor, 0, true},
        GrainCase{"CircularMethod38", kDabCircular, kBrushSourceColor, 38, true},
        GrainCase{"CircularFlatOverwrite", kDabCircular, kBrushSourceColor, 1, false},
        GrainCase{"CircularOpacity", kDabCircular, kBrushSourceColor, 2, false},
        GrainCase{"CircularSubtractive", kDabCircular, kBrushSourceColor, 3, false},
        GrainCase{"CircularCloneOpacity", kDabCircular, kBrushSourceColor, 11, false},
        GrainCase{"CircularCloneFlatOverwrite", kDabCircular, kBrushSourceColor, 13, false},
        GrainCase{"CircularEraser", kDabCircular, kBrushSourceColor, 15, false},
        GrainCase{"CircularMaskColorize", kDabCircular, kBrushSourceColor, 16, false},
        GrainCase{"CircularRemoveDensity", kDabCircular, kBrushSourceColor, 19, false},
        GrainCase{"CircularIncreaseDensity", kDabCircular, kBrushSourceColor, 20, false},
        GrainCase{"CircularWetRemoveDensity", kDabCircular, kBrushSourceColor, 23, false},
        GrainCase{"CircularFrisket", kDabCircular, kBrushSourceColor, 28, false},
        GrainCase{"CircularFlatFrisket", kDabCircular, kBrushSourceColor, 29, false},
        GrainCase{"CircularDigitalWetRemoveDensity", kDabCircular, kBrushSourceColor, 36, false},
        GrainCase{"CamelHairGrainMethod", kDabCamelHair, kBrushSourceColor, kMethodGrainFlatOpacity, false},
        GrainCase{"RenderedPatternOpacity", kDabRendered, kBrushSourcePatternOpacity, 4, true},
        GrainCase{"RenderedPatternOpacityFlat", kDabRendered, kBrushSourcePatternOpacity, 1, false},
        GrainCase{"RenderedPattern", kDabRendered, kBrushSourcePattern, 4, false},
        GrainCase{"WaterColorAirbrush", kDabWaterColorAirbrush, kBrushSourcePatternOpacity, 4, false},
        GrainCase{"NegativeDabType", -1, kBrushSourceColor, 4, false}),
    [](const ::testing::TestParamInfo<GrainCase>& p) { return std::string(p.param.name); });
