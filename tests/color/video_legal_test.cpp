// The video-legal tables: their limits and entries per system, the row pass
// on legal and illegal pixels, and the table-driven square root.
#include "color/video_legal.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace video_legal_test {

template <class Case> std::string case_name(const testing::TestParamInfo<Case>& param_info)
{
    return param_info.param.name;
}

class VideoLegal : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(video_legal_tables_alloc()); }
    void TearDown() override { video_legal_tables_free(); }

    static int32_t sum(VideoLegalTable first, uint32_t pixel)
    {
        const VideoLegalTables& t = video_legal_tables();
        return t.table[first][(pixel >> 16) & 0xFF] + t.table[first + 1][(pixel >> 8) & 0xFF] +
               t.table[first + 2][pixel & 0xFF];
    }
    static uint32_t pass(uint32_t pixel)
    {
        uint32_t out = 0x12345678;
        apply_channel_tables(&pixel, &out, 1);
        return out;
    }
};

struct LimitCase {
    const char* name;
    int16_t system;
    int16_t c, l;
    int32_t gamma16;
};
// C = trunc(409600 / (100 - s)), L = trunc((120 - s) x 8192 / (100 - s)),
// gamma16 = round(gamma x 65536): NTSC s 7.5, gamma 2.2; PAL s 0, gamma 2.8.
const LimitCase kLimitCases[] = {
    {"Ntsc", kVideoSystemNtsc, 4428, 9963, 144179},
    {"Pal", kVideoSystemPal, 4096, 9830, 183501},
    {"ZeroMeansNtsc", 0, 4428, 9963, 144179},
    {"ThreeMeansNtsc", 3, 4428, 9963, 144179},
};

class VideoLegalLimits : public VideoLegal, public testing::WithParamInterface<LimitCase> {};

TEST_P(VideoLegalLimits, FollowTheSystemsSetUpAndGamma)
{
    const LimitCase& c = GetParam();
    build_video_legal_tables(c.system);
    const VideoLegalTables& t = video_legal_tables();
    EXPECT_EQ(t.limit_c, c.c);
    EXPECT_EQ(t.limit_c_squared, int32_t(c.c) * c.c);
    EXPECT_EQ(t.limit_l, c.l);
    EXPECT_EQ(t.gamma16, c.gamma16);
}

INSTANTIATE_TEST_SUITE_P(Systems, VideoLegalLimits, testing::ValuesIn(kLimitCases), case_name<LimitCase>);

TEST_F(VideoLegal, FullLevelEntriesAreTheMatrixOn13Bits)
{
    // At j = 255 the encoded level is 1: each entry is trunc(8192 x m).
    build_video_legal_tables(kVideoSystemNtsc);
    const int16_t ntsc[] = {2448, 4805, 937, 4881, -2245, -2636, 1730, -4281, 2550};
    for (int32_t t = 0; t < kVideoLegalTableCount; ++t) {
        EXPECT_EQ(video_legal_tables().table[t][255], ntsc[t]) << t;
        EXPECT_EQ(video_legal_tables().table[t][0], 0) << t;
    }
    build_video_legal_tables(kVideoSystemPal);
    const int16_t pal[] = {2448, 4805, 937, -1206, -2368, 3574, 5037, -4214, -822};
    for (int32_t t = 0; t < kVideoLegalTableCount; ++t)
        EXPECT_EQ(video_legal_tables().table[t][255], pal[t]) << t;
    // j = 128 under PAL: (128 / 255)^(1 / 2.8) = 0.78180, x 8192 x 0.2989 = 1914.3.
    EXPECT_EQ(video_legal_tables().table[kTableYRed][128], 1914);
}

TEST_F(VideoLegal, WhiteUnderNtscIsLegalAndKeepsItsTopByte)
{
    build_video_legal_tables(kVideoSystemNtsc);
    EXPECT_EQ(sum(kTableYRed, 0xFFFFFF), 8190);
    EXPECT_EQ(sum(kTableC1Red, 0xFFFFFF), 0);
    EXPECT_EQ(sum(kTableC2Red, 0xFFFFFF), -1);
    EXPECT_EQ(pass(0xAAFFFFFF), 0xAAFFFFFFu);
}

TEST_F(VideoLegal, RedUnderNtscIsScaledToTheChromaLimit)
{
    build_video_legal_tables(kVideoSystemNtsc);
    EXPECT_EQ(sum(kTableYRed, 0xFF0000), 2448);
    EXPECT_EQ(sum(kTableC1Red, 0xFF0000), 4881);
    EXPECT_EQ(sum(kTableC2Red, 0xFF0000), 1730);
    // E = 4881^2 + 1730^2 = 26,817,061; (9963 - 2448)^2 is above C^2, so v =
    // sqrt(E) = 5179 against C = 4428. k = (4428 / 5179)^2.2 with the ratio
    // truncated to 16.16 (56032) and the power rounded: 46428; 255 x k
    // rounds to 181.
    EXPECT_EQ(integer_sqrt(26817061), 5179);
    const int32_t ratio = int32_t((int64_t(4428) << 16) / 5179);
    ASSERT_EQ(ratio, 56032);
    const int32_t k = int32_t(std::pow(ratio / 65536.0, 144179 / 65536.0) * 65536.0 + 0.5);
    EXPECT_EQ(k, 46428);
    const uint32_t red = uint32_t((255 * k + 0x8000) >> 16);
    EXPECT_EQ(red, 181u);
    EXPECT_EQ(pass(0x7FFF0000), 0x7F000000u | red << 16);
}

struct PixelCase {
    const char* name;
    int16_t system;
    uint32_t pixel, want;
};
// Worked from the tables' full-level entries above:
// - NTSC yellow: Y = 7253, (9963 - 7253)^2 = 7,344,100 < C^2, and E = 2636^2 +
//   2551^2 = 13,456,097 above it: v = 7253 + 3668 = 10921 against L = 9963;
//   k = (9963 / 10921)^2.2 = 53550, 255 -> 208.
// - NTSC green: Y = 4805, E = 2245^2 + 4281^2 = 23,366,986, v = 4833 against
//   C = 4428; k = (4428 / 4833)^2.2 = 54058, 255 -> 210.
// - PAL red: E = 1206^2 + 5037^2 = 26,825,805, v = 5180 against C = 4096;
//   k = (4096 / 5180)^2.8 = 33959, 255 -> 132.
// - Blue, mid grey and black are legal under both.
const PixelCase kPixelCases[] = {
    {"NtscYellowAgainstL", kVideoSystemNtsc, 0x00FFFF00, 0x00D0D000},
    {"NtscGreenAgainstC", kVideoSystemNtsc, 0xFF00FF00, 0xFF00D200},
    {"NtscBlueLegal", kVideoSystemNtsc, 0x000000FF, 0x000000FF},
    {"NtscGreyLegal", kVideoSystemNtsc, 0x40808080, 0x40808080},
    {"NtscBlackLegal", kVideoSystemNtsc, 0x00000000, 0x00000000},
    {"PalRed", kVideoSystemPal, 0x00FF0000, 0x00840000},
    {"PalBlueLegal", kVideoSystemPal, 0x000000FF, 0x000000FF},
    {"PalWhiteLegal", kVideoSystemPal, 0x00FFFFFF, 0x00FFFFFF},
};

class VideoLegalPixels : public VideoLegal, public testing::WithParamInterface<PixelCase> {};

TEST_P(VideoLegalPixels, AreScaledOnlyWhenIllegal)
{
    const PixelCase& c = GetParam();
    build_video_legal_tables(c.system);
    EXPECT_EQ(pass(c.pixel), c.want);
}

INSTANTIATE_TEST_SUITE_P(Pixels, VideoLegalPixels, testing::ValuesIn(kPixelCases), case_name<PixelCase>);

TEST_F(VideoLegal, TheRowPassWorksInPlace)
{
    build_video_legal_tables(kVideoSystemNtsc);
    std::vector<uint32_t> row = {0x00FF0000, 0xAAFFFFFF, 0x00FFFF00, 0x000000FF};
    apply_channel_tables(row.data(), row.data(), int32_t(row.size()));
    EXPECT_EQ(row, (std::vector<uint32_t>{0x00B50000, 0xAAFFFFFF, 0x00D0D000, 0x000000FF}));
}

TEST(VideoLegalWithoutTables, NothingChangesBeforeAllocOrAfterFree)
{
    video_legal_tables_free();
    build_video_legal_tables(kVideoSystemNtsc); // nothing to fill
    EXPECT_EQ(video_legal_tables().block, nullptr);
    const uint32_t source[2] = {0x00FF0000, 0x00FFFF00};
    uint32_t destination[2] = {1, 2};
    apply_channel_tables(source, destination, 2);
    EXPECT_EQ(destination[0], 1u);
    EXPECT_EQ(destination[1], 2u);

    ASSERT_TRUE(video_legal_tables_alloc());
    build_video_legal_tables(kVideoSystemNtsc);
    video_legal_tables_free();
    apply_channel_tables(source, destination, 2);
    EXPECT_EQ(destination[0], 1u);
}

TEST(VideoLegalTablesAlloc, ASecondAllocGivesFreshZeroedTables)
{
    ASSERT_TRUE(video_legal_tables_alloc());
    build_video_legal_tables(kVideoSystemNtsc);
    ASSERT_TRUE(video_legal_tables_alloc());
    const VideoLegalTables& t = video_legal_tables();
    for (int32_t i = 0; i < kVideoLegalTableCount; ++i)
        EXPECT_EQ(t.table[i], t.block + i * kVideoLegalTableSize);
    EXPECT_EQ(t.table[kTableYRed][255], 0);
    video_legal_tables_free();
}

struct RootCase {
    int32_t v;
    uint16_t root;
};
// The documented values, 26,817,061 (sqrt 5178.52) rounded up where a
// flooring root gives 5178, and the ends of the range: v <= 0 gives 0, and
// the largest 32-bit value needs no shift (its estimate 255 << 8 and one
// Newton step give 46341).
const RootCase kRootCases[] = {
    {65536, 256}, {0, 0}, {3, 2}, {26817061, 5179}, {-5, 0}, {1, 1}, {4, 2}, {0x7FFFFFFF, 46341},
};

TEST(IntegerSqrt, GivesTheDocumentedRoots)
{
    for (const RootCase& c : kRootCases)
        EXPECT_EQ(integer_sqrt(c.v), c.root) << c.v;
}

TEST(IntegerSqrt, StaysWithinTwoOfTheRealRoot)
{
    for (int64_t v = 1; v <= 0x7FFFFFFF; v += v / 97 + 1) {
        const double real = std::sqrt(double(v));
        EXPECT_LT(std::fabs(integer_sqrt(int32_t(v)) - real), 2.0) << v;
    }
}

} // namespace video_legal_test
