// The row resampler on every element type: copies, area-averaging shrinks and
// linear and cubic interpolation on small fixtures worked by hand, and the ways a run
// ends early.
#include "raster/resample_rows.h"

#include <bit>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "toolkit/user_abort.h"

namespace {

// Serves the rows of a plane and collects the rows written, counting reads.
struct Plane {
    Plane(int16_t h, int16_t w, std::vector<uint32_t> p) : height(h), width(w), pixels(std::move(p)) {}

    int16_t height = 0, width = 0;
    std::vector<uint32_t> pixels;

    int reads = 0;
    std::vector<uint32_t> written;
    int stop_after = -1; // rows written before the sink says stop; -1 never
    int16_t out_width = 0;

    static void source(void* context, uint32_t* row)
    {
        auto* p = static_cast<Plane*>(context);
        std::copy_n(p->pixels.begin() + std::ptrdiff_t(p->reads) * p->width, p->width, row);
        ++p->reads;
    }
    static int16_t sink(void* context, const uint32_t* row)
    {
        auto* p = static_cast<Plane*>(context);
        p->written.insert(p->written.end(), row, row + p->out_width);
        return int16_t(p->stop_after >= 0 && int(p->written.size()) / p->out_width >= p->stop_after ? 1 : 0);
    }

    uint16_t resample(int16_t to_height, int16_t to_width, uint8_t cubic = 0, int16_t type = 0,
                      uint8_t cancel = 0, double low = 0, double high = 0)
    {
        out_width = to_width;
        ResampleRequest r;
        r.cubic = cubic;
        r.source_height = height;
        r.source_width = width;
        r.destination_height = to_height;
        r.destination_width = to_width;
        r.source = source;
        r.source_context = this;
        r.sink = sink;
        r.sink_context = this;
        r.cancel = cancel;
        r.element_type = type;
        r.low = low;
        r.high = high;
        return resample_rows(r);
    }
};

struct ResampleCase {
    const char* name;
    int16_t height, width;
    std::vector<uint32_t> source;
    int16_t to_height, to_width;
    std::vector<uint32_t> want;
    int reads;
    uint8_t cubic = 0;
    int16_t type = kResamplePackedPixels;
    double low = 0, high = 0; // value range of the integer and float types
};

const ResampleCase kCases[] = {
    {"same_size_copies",
     2,
     2,
     {0x01020304, 0xFFFFFFFF, 0, 0x80808080},
     2,
     2,
     {0x01020304, 0xFFFFFFFF, 0, 0x80808080},
     2},
    // Halving with one value in each 2 x 2 block gives each block's value
    // exactly: across, (v x 65535 + v x 65536 + 0x8000) >> 16 = 2v, scaled by
    // 0.5 gives v; down, (0.5 x 2v + 0x8000) >> 16 = v. Every byte alike.
    {"halve_uniform_blocks",
     4,
     4,
     {0x10203040, 0x10203040, 0xFF000080, 0xFF000080, 0x10203040, 0x10203040, 0xFF000080, 0xFF000080,
      0x01020304, 0x01020304, 0x80FF7F00, 0x80FF7F00, 0x01020304, 0x01020304, 0x80FF7F00, 0x80FF7F00},
     2,
     2,
     {0x10203040, 0xFF000080, 0x01020304, 0x80FF7F00},
     4},
    // Blue only. Row 0 [10 20 30 40] across: (10 x 65535 + 20 x 65536 + 0x8000) >> 16 = 30,
    // (30 x 32768 + 0x8000) >> 16 = 15; (30 x 65535 + 40 x 65536 + 0x8000) >> 16 = 70 -> 35.
    // Row 1 [11 20 50 61]: 2031605 -> 31 -> 16; (50 x 65535 + 61 x 65536 + 0x8000) >> 16
    // = 111 -> (111 x 32768 + 0x8000) >> 16 = 56. Down: (32768 x (15 + 16) + 0x8000) >> 16
    // = 16 and (32768 x (35 + 56) + 0x8000) >> 16 = 46. Rows 2 and 3 are zero.
    {"halve_rounding",
     4,
     4,
     {10, 20, 30, 40, 11, 20, 50, 61, 0, 0, 0, 0, 0, 0, 0, 0},
     2,
     2,
     {16, 46, 0, 0},
     4},
    // Three rows to two, two columns to three: interpolated both ways. Across,
    // x = j x 1/2: [a0, a0 + ((a1 - a0) x 32768 >> 16), a1], the shift arithmetic
    // (21 + (-11 x 32768 >> 16) = 21 - 6). Down, y = i x 2: row 0 with weight
    // 0, then the pair (1, 2) with weight 1.0, which is row 2.
    {"shrink_height_grow_width", 3, 2, {21, 10, 100, 100, 0, 255}, 2, 3, {21, 15, 10, 0, 127, 255}, 3},
    // Two rows to three: y = i x 1/2. The middle row is half way:
    // 0xFF7F0A01 x 32768 >> 16 per byte = 0x7F3F0500.
    {"grow_height", 2, 1, {0x00000000, 0xFF7F0A01}, 3, 1, {0x00000000, 0x7F3F0500, 0xFF7F0A01}, 2},
    // The height kept: the last destination row falls on the last source row
    // (pair (1, 2), weight 1.0) and is reproduced.
    {"keep_height_last_row", 3, 2, {1, 3, 5, 7, 9, 255}, 3, 3, {1, 2, 3, 5, 6, 7, 9, 132, 255}, 3},
    // A single source row is read once and serves every destination row.
    {"single_row", 1, 2, {0x00000000, 0x00000064}, 3, 3, {0, 0x32, 0x64, 0, 0x32, 0x64, 0, 0x32, 0x64}, 1},
    // 300 rows of 255 to one: 218 x 76500 + 0x8000 >> 16 = 254 (the scale 1/300 is
    // 218 / 65536). The sum of 300 rows overflows 16 bits: wrapped, it gave 36.
    {"shrink_by_300", 300, 1, std::vector<uint32_t>(300, 0xFFFFFFFF), 1, 1, {0xFEFEFEFE}, 300},
    // Cubic, 2 x 2 to 3 x 3 (blue only): the corners fall on phase 0 and are
    // reproduced. Across, the middle of [a c] at phase 1/2 with the edges
    // repeated is (-512a + 4608a + 4608c - 512c) >> 8 = 16(a + c): row 0 gives
    // [320 496 672], row 1 [3200 5680 8160]. Down, (4096 (r0 + r1) + 0x20000)
    // >> 18: the mean of the two neighbours, half rounded up (15.5 -> 16,
    // 96.5 -> 97, 177.5 -> 178; 55 and 138 exact).
    {"cubic_grow_2x2_to_3x3", 2, 2, {10, 21, 100, 255}, 3, 3, {10, 16, 21, 55, 97, 138, 100, 178, 255}, 2, 1},
    // Cubic across one row of red [255 255 0 0] to 7, half steps. At 1/2 the taps
    // 255 255 255 0 overshoot: 8704 x 255 >> 8 = 8670, (8670 x 8192 + 0x20000) >> 18
    // = 271, clamped to 255. At 3/2: 4080 -> 128. At 5/2 the taps 255 0 0 0 give
    // -510, below zero: 0. The single row serves both destination rows.
    {"cubic_clamps_overshoot",
     1,
     4,
     {0xFF0000, 0xFF0000, 0, 0},
     2,
     7,
     {0xFF0000, 0xFF0000, 0xFF0000, 0x800000, 0, 0, 0, 0xFF0000, 0xFF0000, 0xFF0000, 0x800000, 0, 0, 0},
     1,
     1},
    // Cubic, fewer rows and more columns: interpolated both ways. Down, y = i x 2
    // lands on rows 0 and 2 at phase 0; across, the middles are 16 (21 + 10) -> 16
    // and 16 (0 + 255) = 4080 -> 127.5, rounded up to 128.
    {"cubic_shrink_height_grow_width",
     3,
     2,
     {21, 10, 100, 100, 0, 255},
     2,
     3,
     {21, 16, 10, 0, 128, 255},
     3,
     1},
    // 8-bit masks: the top byte alone is resampled, the other bytes are zero.
    // Shrink 2 x 2 to 1 x 1, tops [255 1; 127 1]: across, (255 x 65535 + 65536 +
    // 0x8000) >> 16 = 256 -> 128 and 128 -> 64; down, (32768 x 192 + 0x8000) >> 16 = 96.
    {"top_byte_shrink",
     2,
     2,
     {0xFF123456, 0x01ABCDEF, 0x7F000000, 0x01000000},
     1,
     1,
     {0x60000000},
     2,
     0,
     kResampleTopByte},
    // The cubic 2 x 2 to 3 x 3 above, in the top byte, under other bytes that differ.
    {"top_byte_cubic",
     2,
     2,
     {0x0A123456, 0x15FFFFFF, 0x64000080, 0xFF7F7F7F},
     3,
     3,
     {0x0A000000, 0x10000000, 0x15000000, 0x37000000, 0x61000000, 0x8A000000, 0x64000000, 0xB2000000,
      0xFF000000},
     2,
     1,
     kResampleTopByte},
    // Linear, one row of tops [100 0] to three: 100 + (-100 x 32768 >> 16) = 50.
    {"top_byte_linear",
     1,
     2,
     {0x64FFFFFF, 0x00FFFFFF},
     2,
     3,
     {0x64000000, 0x32000000, 0, 0x64000000, 0x32000000, 0},
     1,
     0,
     kResampleTopByte},
    // 10-bit channels, each as a byte lane is; bits 30-31 are zero. The middle of
    // [1023 0 100] and [0 1023 300]: 1023 + (-1023 x 32768 >> 16) = 1023 - 512 = 511,
    // 0 + 511 = 511, 100 + 100 = 200.
    {"packed10_linear",
     1,
     2,
     {0xC0000000 | 1023u << 20 | 100u, 1023u << 10 | 300u},
     1,
     3,
     {1023u << 20 | 100u, 511u << 20 | 511u << 10 | 200u, 1023u << 10 | 300u},
     1,
     0,
     kResamplePacked10},
    // Shrinking a 10-bit channel (the middle one here) with 12-bit fractions, 2 x 2
    // to 1 x 1, [1023 1; 511 1]: across, (1023 x 4095 + 1 x 4096 + 2048) >> 12 = 1024,
    // (2048 x 1024 + 2048) >> 12 = 512; then 512 -> 256; down, (32768 x 768 +
    // 0x8000) >> 16 = 384. Bits 30-31 are zero.
    {"packed10_shrink",
     2,
     2,
     {0xC0000000 | 1023u << 10, 1u << 10, 511u << 10, 1u << 10},
     1,
     1,
     {384u << 10},
     2,
     0,
     kResamplePacked10},
    // Cubic 10-bit channels (the top one here): [0 1023 1023 0] to 7 across. At 3/2
    // the taps 0 1023 1023 0 give 9216 x 1023 >> 8 = 36828, past 16 bits (kept in
    // 16 bits it wrapped negative and gave 0), clamped to 1023; at 1/2 and 5/2,
    // 4096 x 1023 >> 8 = 16368 -> 511.5, rounded up to 512.
    {"packed10_cubic_overshoot",
     1,
     4,
     {0xC0000000, 1023u << 20, 1023u << 20, 0},
     2,
     7,
     {0, 512u << 20, 1023u << 20, 1023u << 20, 1023u << 20, 512u << 20, 0, 0, 512u << 20, 1023u << 20,
      1023u << 20, 1023u << 20, 512u << 20, 0},
     1,
     1,
     kResamplePacked10},
    // Signed integers in floating point, the fraction 32768 / 65535 = 0.5000076 both
    // ways, truncated toward zero: across row 0, 100 g = 50.0008 -> 50; the middle of
    // [100 -1000], 100 - 1100 g = -450.008 -> -450 (not -451). The last row has the
    // weight 1.0 and is reproduced: as 65536 / 65535 it gave 100001.5 -> 100001.
    {"int_linear",
     2,
     2,
     {0, 100, 100000, uint32_t(-1000)},
     3,
     3,
     {0, 50, 100, 50000, 24774, uint32_t(-450), 100000, 49499, uint32_t(-1000)},
     2,
     0,
     kResampleIntegers},
    {"float_linear",
     1,
     2,
     {std::bit_cast<uint32_t>(0.0f), std::bit_cast<uint32_t>(1.0f)},
     1,
     3,
     {std::bit_cast<uint32_t>(0.0f), std::bit_cast<uint32_t>(float(32768.0 / 65535.0)),
      std::bit_cast<uint32_t>(1.0f)},
     1,
     0,
     kResampleFloats},
    // Shrinking signed integers 2 x 4 to 1 x 2, in floating point: across, the
    // shares of [10 21 -31 0] give 0.5 x 31 = 15.5 -> 15 and 0.5 x -31 -> -15
    // (truncated toward zero); down, trunc(a x 32768 / 65535) = 7 and -7, the
    // second clamped to the range's -5.
    {"int_shrink",
     2,
     4,
     {10, 21, uint32_t(-31), 0, 0, 0, 0, 0},
     1,
     2,
     {7, uint32_t(-5)},
     2,
     0,
     kResampleIntegers,
     -5,
     1000},
    // Floats the same way: [1 2 3 5] -> [1.5 4], down x 0.5 -> [0.75 2], clamped to 1.
    {"float_shrink",
     2,
     4,
     {std::bit_cast<uint32_t>(1.0f), std::bit_cast<uint32_t>(2.0f), std::bit_cast<uint32_t>(3.0f),
      std::bit_cast<uint32_t>(5.0f), 0, 0, 0, 0},
     1,
     2,
     {std::bit_cast<uint32_t>(0.75f), std::bit_cast<uint32_t>(1.0f)},
     2,
     0,
     kResampleFloats,
     0,
     1},
    // Cubic integers, read as unsigned: at the half phase the taps a a c c give
    // (4096a + 4096c) / 8192, the mean, truncated (8193 + 100 -> 4146); down, the
    // mean again. 3000000000 is clamped to the range's 2000000000 where it is
    // sampled alone, and weighs in whole where it is interpolated.
    {"int_cubic",
     2,
     2,
     {1000, 3000000000u, 8193, 100},
     3,
     3,
     {1000, 1500000500, 2000000000, 4596, 750002323, 1500000050, 8193, 4146, 100},
     2,
     1,
     kResampleIntegers,
     0,
     2e9},
    // Cubic floats [1 1 0 0] to 7 across: at 1/2 the taps 1 1 1 0 give 1.0625,
    // clamped to the range's 1; at 5/2 the taps 1 0 0 0 give -0.0625, clamped to 0.
    {"float_cubic",
     1,
     4,
     {std::bit_cast<uint32_t>(1.0f), std::bit_cast<uint32_t>(1.0f), 0, 0},
     1,
     7,
     {std::bit_cast<uint32_t>(1.0f), std::bit_cast<uint32_t>(1.0f), std::bit_cast<uint32_t>(1.0f),
      std::bit_cast<uint32_t>(0.5f), 0, 0, 0},
     1,
     1,
     kResampleFloats,
     0,
     1},
};

class Resample : public testing::TestWithParam<ResampleCase> {};

TEST_P(Resample, MatchesTheWorkedRows)
{
    const ResampleCase& c = GetParam();
    Plane plane{c.height, c.width, c.source};
    EXPECT_EQ(plane.resample(c.to_height, c.to_width, c.cubic, c.type, 0, c.low, c.high), kResampleDone);
    EXPECT_EQ(plane.written, c.want);
    EXPECT_EQ(plane.reads, c.reads) << "each source row is read once";
}

INSTANTIATE_TEST_SUITE_P(Cases, Resample, testing::ValuesIn(kCases),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(ResampleRows, SinkStopsAfterAnyRow)
{
    // Halving 4 rows: the first destination row needs rows 0 to 2, and no more are read.
    Plane shrink{4, 4, std::vector<uint32_t>(16, 7)};
    shrink.stop_after = 1;
    EXPECT_EQ(shrink.resample(2, 2), kResampleStopped);
    EXPECT_EQ(shrink.written.size(), 2u);
    EXPECT_EQ(shrink.reads, 3);

    Plane copy{3, 1, {1, 2, 3}};
    copy.stop_after = 1;
    EXPECT_EQ(copy.resample(3, 1), kResampleStopped);
    EXPECT_EQ(copy.written, (std::vector<uint32_t>{1}));
    EXPECT_EQ(copy.reads, 1);

    Plane grow{2, 1, {1, 2}};
    grow.stop_after = 2;
    EXPECT_EQ(grow.resample(4, 1), kResampleStopped);
    EXPECT_EQ(grow.written.size(), 2u);

    Plane cubic{2, 1, {1, 2}};
    cubic.stop_after = 1;
    EXPECT_EQ(cubic.resample(4, 1, 1), kResampleStopped);
    EXPECT_EQ(cubic.written, (std::vector<uint32_t>{1}));
}

TEST(ResampleRows, UserCancelEndsARunThatAllowsIt)
{
    user_cancelled = 1;
    Plane cancelled{3, 3, std::vector<uint32_t>(9, 5)};
    EXPECT_EQ(cancelled.resample(2, 2, 0, 0, 1), kResampleCancelled);
    EXPECT_EQ(cancelled.written.size(), 2u);
    Plane going_on{3, 3, std::vector<uint32_t>(9, 5)};
    EXPECT_EQ(going_on.resample(2, 2), kResampleDone);
    EXPECT_EQ(going_on.written.size(), 4u);
    user_cancelled = 0;
}

TEST(ResampleRows, BadRequestsFail)
{
    Plane grow{2, 2, {1, 2, 3, 4}};
    EXPECT_EQ(grow.resample(1, 1, 0, 1), kResampleFailed) << "element type 1 is not handled";
    EXPECT_EQ(grow.resample(3, 3, 1, 9), kResampleFailed) << "unknown element type";
    EXPECT_EQ(grow.resample(0, 2), kResampleFailed);
    EXPECT_EQ(grow.resample(2, -1), kResampleFailed);
    EXPECT_EQ(grow.reads, 0);
    // Every element type is copied when the size stays.
    EXPECT_EQ(grow.resample(2, 2, 0, 1), kResampleDone);
    EXPECT_EQ(grow.written, (std::vector<uint32_t>{1, 2, 3, 4}));
}

} // namespace
