/*
 * Tests a big-endian byte reader and writer, mainly through one sample record whose transfer
 * function serves for reading, writing and measuring alike. The record is written and compared
 * with a fixed byte table, then read back from the same table, so the two directions are checked
 * independently. Further tests pin the scalar encodings and the failure rule: after the first
 * access that does not fit, a reader yields zeros and a writer drops its input, so callers can run
 * a whole record and check ok() once at the end.
 */
#include "toolkit/be_io.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>

namespace {

// A record with one field of each shape a format uses.
struct SampleRecord {
    uint16_t kind = 0;
    int32_t x = 0;       // 16.16
    uint32_t offset = 0; // 24-bit on the wire
    float scale = 0;
    uint8_t tag[4] = {};
};

// The order of these calls is the wire layout, so moving a line changes the format. The record is
// a non-const reference because a reader fills it in, while a writer only reads it.
template <class Io> constexpr void transfer(Io& io, SampleRecord& r)
{
    io.u16(r.kind);
    io.pad(2);
    io.i32(r.x);
    io.u24(r.offset);
    io.f32(r.scale);
    io.bytes(r.tag);
}

// 2 for kind, 2 of padding, 4 for x, 3 for offset, 4 for scale and 4 for tag. It is computed while
// compiling, which is why transfer is constexpr.
static_assert(wire_size<SampleRecord>() == 19);

const std::array<uint8_t, 19> kSampleBytes = {
    0x01, 0x02,             // kind
    0x00, 0x00,             // reserved
    0xFF, 0xFF, 0xFF, 0xFE, // x = -2
    0x03, 0x04, 0x05,       // offset
    0x3F, 0xC0, 0x00, 0x00, // 1.5f
    'A',  'B',  'C',  'D',
};

SampleRecord sample()
{
    SampleRecord r;
    r.kind = 0x0102;
    r.x = -2;
    r.offset = 0x030405;
    r.scale = 1.5f;
    std::memcpy(r.tag, "ABCD", 4);
    return r;
}

TEST(BeIo, RecordWritesTheDocumentedBytes)
{
    std::vector<uint8_t> out = {0xEE}; // appending keeps what was there
    BeWriter w(out);
    SampleRecord r = sample();
    transfer(w, r);
    ASSERT_TRUE(w.ok());
    // The writer counts only its own bytes, so the byte already in the vector makes the vector one
    // longer.
    EXPECT_EQ(w.size(), 19u);
    ASSERT_EQ(out.size(), 20u);
    EXPECT_EQ(out[0], 0xEE);
    EXPECT_TRUE(std::equal(kSampleBytes.begin(), kSampleBytes.end(), out.begin() + 1));
}

TEST(BeIo, RecordReadsBack)
{
    BeReader in(kSampleBytes);
    SampleRecord r;
    transfer(in, r);
    ASSERT_TRUE(in.ok());
    EXPECT_EQ(in.remaining(), 0u);
    const SampleRecord want = sample();
    EXPECT_EQ(r.kind, want.kind);
    EXPECT_EQ(r.x, want.x);
    EXPECT_EQ(r.offset, want.offset);
    EXPECT_EQ(r.scale, want.scale);
    EXPECT_EQ(std::memcmp(r.tag, want.tag, 4), 0);
}

TEST(BeIo, ScalarEncodings)
{
    std::vector<uint8_t> out;
    BeWriter w(out);
    w.u8(0xAB);
    w.i8(-1);
    w.i16(-2);
    w.u24(0xFF0A0B0C); // only the low 24 bits are stored
    w.u32(0x01020304);
    w.u64(0x0102030405060708);
    w.i64(-2);
    w.f64(-2.5);
    const std::vector<uint8_t> want = {
        0xAB, 0xFF, 0xFF, 0xFE, 0x0A, 0x0B, 0x0C, 0x01, 0x02, 0x03, 0x04, 0x01,
        0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
        0xFF, 0xFF, 0xFE, 0xC0, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    };
    EXPECT_EQ(out, want);

    BeReader in(out);
    EXPECT_EQ(in.u8(), 0xAB);
    EXPECT_EQ(in.i8(), -1);
    EXPECT_EQ(in.i16(), -2);
    EXPECT_EQ(in.u24(), 0x0A0B0Cu);
    // Written with u32 and read with i32: both use the same four bytes.
    EXPECT_EQ(in.i32(), 0x01020304);
    EXPECT_EQ(in.u64(), 0x0102030405060708u);
    EXPECT_EQ(in.i64(), -2);
    EXPECT_EQ(in.f64(), -2.5);
    EXPECT_TRUE(in.ok());
    EXPECT_EQ(in.position(), out.size());
}

TEST(BeIo, ReaderLatchesFailureAndYieldsZeros)
{
    const uint8_t data[3] = {0x12, 0x34, 0x56};
    BeReader in(data, sizeof data);
    EXPECT_EQ(in.u16(), 0x1234);
    EXPECT_EQ(in.u32(), 0u); // only one byte left
    EXPECT_FALSE(in.ok());
    EXPECT_EQ(in.u8(), 0); // would have fitted, but the failure is latched
    // One byte was never consumed, yet a failed reader reports nothing left, so a loop over
    // remaining() ends.
    EXPECT_EQ(in.remaining(), 0u);
    EXPECT_FALSE(in.ok());
}

TEST(BeIo, ShortBytesAreZeroFilled)
{
    const uint8_t data[3] = {1, 2, 3};
    BeReader in(data, sizeof data);
    // Nonzero start values show that the failing read clears the whole output and does not keep
    // the three bytes it had.
    uint8_t out[4] = {9, 9, 9, 9};
    in.bytes(out);
    EXPECT_FALSE(in.ok());
    for (uint8_t b : out)
        EXPECT_EQ(b, 0);
}

TEST(BeIo, ShortRecordFailsAsAWhole)
{
    BeReader in(kSampleBytes.data(), kSampleBytes.size() - 1);
    SampleRecord r;
    transfer(in, r);
    EXPECT_FALSE(in.ok());
    EXPECT_EQ(r.tag[0], 0); // the last field, cut short, reads as zeros
}

TEST(BeIo, PadSkipsWhenReadingAndZeroesWhenWriting)
{
    const uint8_t data[4] = {0xAA, 0xBB, 0x12, 0x34};
    BeReader in(data, sizeof data);
    in.pad(2);
    EXPECT_EQ(in.u16(), 0x1234);
    // All four bytes are used up, so even skipping a single one must fail.
    in.pad(1);
    EXPECT_FALSE(in.ok());

    uint8_t buffer[4] = {9, 9, 9, 9};
    BeWriter w{std::span<uint8_t>(buffer)};
    w.u8(1);
    w.pad(2);
    EXPECT_EQ(buffer[0], 1);
    EXPECT_EQ(buffer[1], 0);
    EXPECT_EQ(buffer[2], 0);
    EXPECT_EQ(buffer[3], 9);
}

TEST(BeIo, FixedBufferWriterDropsWhatDoesNotFit)
{
    uint8_t buffer[6] = {9, 9, 9, 9, 9, 9};
    // The span is one byte shorter than the array, so the last 9 shows any write past the end.
    BeWriter w{std::span<uint8_t>(buffer, 5)};
    w.u32(0x01020304);
    EXPECT_TRUE(w.ok());
    // The four bytes before it leave room for one more, and half a value must not be stored.
    w.u16(0x0506); // one byte too many: nothing of it is written
    EXPECT_FALSE(w.ok());
    w.u8(0x07); // would fit, but the failure is latched
    EXPECT_EQ(w.size(), 4u);
    const uint8_t want[6] = {1, 2, 3, 4, 9, 9};
    EXPECT_EQ(std::memcmp(buffer, want, 6), 0);
}

TEST(BeIo, LoadAndStore)
{
    uint8_t b[4] = {};
    store_be32(b, 0xA1B2C3D4);
    EXPECT_EQ(b[0], 0xA1);
    EXPECT_EQ(b[3], 0xD4);
    EXPECT_EQ(load_be32(b), 0xA1B2C3D4u);
    // An odd address works too, and the bytes on both sides of the pair must survive.
    store_be16(b + 1, 0x0102);
    EXPECT_EQ(b[0], 0xA1);
    EXPECT_EQ(b[1], 0x01);
    EXPECT_EQ(b[2], 0x02);
    EXPECT_EQ(b[3], 0xD4);
    EXPECT_EQ(load_be16(b + 1), 0x0102);
}

TEST(BeIo, FloatsKeepTheirBitsExactly)
{
    const float values[] = {0.0f, -0.0f, 1.0e-40f /* subnormal */, INFINITY, -3.25f};
    for (float v : values) {
        std::vector<uint8_t> out;
        BeWriter w(out);
        w.f32(v);
        BeReader in(out);
        // Compares bit patterns, because 0.0f == -0.0f is true and would hide a lost sign.
        EXPECT_EQ(std::bit_cast<uint32_t>(in.f32()), std::bit_cast<uint32_t>(v));
    }
    std::vector<uint8_t> out;
    // NaN is tested separately and only for being NaN, since its exact bits are not part of the
    // check.
    BeWriter(out).f32(std::nanf(""));
    EXPECT_TRUE(std::isnan(BeReader(out).f32()));
}

} // namespace
