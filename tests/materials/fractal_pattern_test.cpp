// The fractal pattern maker: its transforms against a direct transform, the
// synthesized picture's range and determinism, the refusals, and the
// "make_fractal_texture" token in both forms.
#include "materials/fractal_pattern.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/script/recorder_fixture.h"
#include "tests/support/silent_alerts.h"
#include "toolkit/random.h"

namespace fractal_test {

using namespace recorder_test;

// Repeatable test data: a 32-bit congruential generator whose unsigned state wraps on overflow.
// The low 8 bits are dropped, the rest is reduced to -1000 .. 1000 and divided by 250, so both
// parts lie in -4 .. 4.
std::vector<FractalComplex> sample_values(int32_t length, uint32_t seed)
{
    std::vector<FractalComplex> out(static_cast<size_t>(length));
    uint32_t s = seed;
    for (FractalComplex& c : out) {
        s = s * 1664525u + 1013904223u;
        c.re = float(int32_t(s >> 8) % 2001 - 1000) / 250.0f;
        s = s * 1664525u + 1013904223u;
        c.im = float(int32_t(s >> 8) % 2001 - 1000) / 250.0f;
    }
    return out;
}

// The direct transform: sum of x[n] e^(sign 2 pi i k n / L) / sqrt(L), with
// sign + for direction 0 and - for direction 1.
std::vector<std::complex<double>> direct_transform(const std::vector<FractalComplex>& x, int16_t direction)
{
    const size_t n = x.size();
    const double sign = direction == 0 ? 1.0 : -1.0;
    std::vector<std::complex<double>> out(n);
    for (size_t k = 0; k < n; ++k) {
        std::complex<double> sum = 0;
        // k * j is reduced modulo n before it becomes an angle, which keeps the angle below one
        // turn and its rounding small. The value is unchanged because the exponential repeats:
        // with n = 8, k = 3 and j = 5, 15 becomes 7, seven eighths of a turn.
        for (size_t j = 0; j < n; ++j)
            sum += std::complex<double>(x[j].re, x[j].im) *
                   std::polar(1.0, sign * 2 * M_PI * double(k * j % n) / double(n));
        // Dividing by the root of the length in both directions, and not by the length in one, is
        // what lets a forward and a backward pass cancel without further scaling.
        out[k] = sum / std::sqrt(double(n));
    }
    return out;
}

struct FftCase {
    int32_t length;
    int16_t direction;
};

class FractalFft : public testing::TestWithParam<FftCase> {};

TEST_P(FractalFft, MatchesTheDirectTransformScaledByTheRootOfTheLength)
{
    const FftCase c = GetParam();
    // The seed differs for each listed case, so no two of them share their input.
    std::vector<FractalComplex> values = sample_values(c.length, uint32_t(c.length * 7 + c.direction));
    // This must come before fft_1d, which overwrites the values in place.
    const std::vector<std::complex<double>> expected = direct_transform(values, c.direction);
    fft_1d(values.data(), c.length, c.direction);
    for (int32_t k = 0; k < c.length; ++k) {
        // The allowed error grows with the root of the length: 0.0016 for 64 values, 0.0032 for
        // 256.
        EXPECT_NEAR(values[size_t(k)].re, expected[size_t(k)].real(), 2e-4 * std::sqrt(double(c.length)))
            << k;
        EXPECT_NEAR(values[size_t(k)].im, expected[size_t(k)].imag(), 2e-4 * std::sqrt(double(c.length)))
            << k;
    }
}

// Length 1 is the smallest one accepted, and its transform is the value itself. The lengths 2, 8
// and 64 are among both odd and even powers of two, so the root in the scale is not always a whole
// number.
INSTANTIATE_TEST_SUITE_P(Lengths, FractalFft,
                         testing::Values(FftCase{1, 0}, FftCase{2, 0}, FftCase{2, 1}, FftCase{4, 0},
                                         FftCase{8, 1}, FftCase{64, 0}, FftCase{64, 1}, FftCase{256, 1}));

TEST(FractalFft, BothDirectionsTogetherGiveTheValuesBack)
{
    // 512 is an odd power of two, so its scale of 1 / sqrt(512) is irrational and has to cancel
    // over the two passes.
    const std::vector<FractalComplex> original = sample_values(512, 3);
    std::vector<FractalComplex> values = original;
    fft_1d(values.data(), 512, 0);
    fft_1d(values.data(), 512, 1);
    for (size_t k = 0; k < values.size(); ++k) {
        EXPECT_NEAR(values[k].re, original[k].re, 1e-4);
        EXPECT_NEAR(values[k].im, original[k].im, 1e-4);
    }
}

TEST(FractalFft, ALengthThatIsNotAPowerOfTwoIsLeftAlone)
{
    for (const int32_t length : {0, 3, 6, 100}) {
        // For length 0 one value is still made, so that there is a real buffer to pass and
        // something in it that could be seen to change.
        const std::vector<FractalComplex> original = sample_values(std::max(length, 1), 5);
        std::vector<FractalComplex> values = original;
        fft_1d(values.data(), length, 0);
        for (size_t k = 0; k < values.size(); ++k)
            EXPECT_EQ(values[k].re, original[k].re);
    }
    // A 6 x 6 plane: fft_2d reports the refusal through its result, where fft_1d just leaves the
    // values as they were.
    std::vector<FractalComplex> plane = sample_values(36, 2);
    EXPECT_FALSE(fft_2d(plane.data(), 6, 0, true));
}

// The plane transform is every row, then every column, through fft_1d: the
// blocked form must give exactly those values, also for edges smaller than
// its block and for one that is not a whole number of blocks wide.
TEST(FractalFft, ThePlaneTransformIsRowsThenColumnsOfTheRowTransform)
{
    for (const int32_t edge : {1, 2, 4, 16, 32}) {
        std::vector<FractalComplex> plane = sample_values(edge * edge, uint32_t(edge));
        std::vector<FractalComplex> expected = plane;
        for (int32_t r = 0; r < edge; ++r)
            fft_1d(expected.data() + size_t(r * edge), edge, 1);
        // fft_1d works on consecutive values, so each column is gathered here, transformed and
        // written back. In a plane of edge 4, row 2 of column 3 is element 11.
        std::vector<FractalComplex> column(static_cast<size_t>(edge));
        for (int32_t c = 0; c < edge; ++c) {
            for (int32_t r = 0; r < edge; ++r)
                column[size_t(r)] = expected[size_t(r * edge + c)];
            fft_1d(column.data(), edge, 1);
            for (int32_t r = 0; r < edge; ++r)
                expected[size_t(r * edge + c)] = column[size_t(r)];
        }
        ASSERT_TRUE(fft_2d(plane.data(), edge, 1, true));
        for (size_t k = 0; k < plane.size(); ++k) {
            // The comparison is exact, not within a tolerance. A change to fft_2d that merely
            // reorders the arithmetic can alter the last bit and fail here.
            EXPECT_EQ(plane[k].re, expected[k].re) << edge << " " << k;
            EXPECT_EQ(plane[k].im, expected[k].im) << edge << " " << k;
        }
    }
}

// Synthesis draws its phases from the global random state, so each test starts from the same one.
// A test that compares two pictures made from equal phases has to set g_randomState again between
// them.
class FractalSynthesis : public testing::Test {
  protected:
    void SetUp() override
    {
        g_randomState = 12345;
        g_randomSeeded = 1;
    }
    std::vector<uint32_t> make(int16_t edge, int16_t mode, float power = -1.5f, float feature = 1.0f,
                               float angle = 0.0f, float thinness = 1.0f, float softness = 0.0f,
                               bool* made = nullptr)
    {
        // The fill value has 0x12 in its top byte, so a pixel left unwritten can't pass for an
        // opaque one, and a refused call can be shown to have left the buffer alone.
        std::vector<uint32_t> pixels(size_t(edge) * size_t(edge), 0x12345678u);
        const bool ok = fractal_synthesize(power, feature, angle, thinness, softness, edge, nullptr, true,
                                           pixels.data(), mode);
        // A caller that expects a refusal passes `made` and judges the result itself; for the
        // others a refusal fails the test here.
        if (made != nullptr)
            *made = ok;
        else
            EXPECT_TRUE(ok);
        return pixels;
    }
};

// Shift 16 is red, 8 green and 0 blue; the top byte is the opacity.
uint32_t channel(uint32_t pixel, int shift)
{
    return (pixel >> shift) & 0xFF;
}

TEST_F(FractalSynthesis, GreyRunsFromBlackToWhiteOpaque)
{
    for (const int16_t edge : {64, 128}) {
        const std::vector<uint32_t> pixels = make(edge, kFractalModeGrey);
        uint32_t darkest = 255, lightest = 0;
        for (const uint32_t p : pixels) {
            ASSERT_EQ(p >> 24, 0xFFu);
            ASSERT_EQ(channel(p, 16), channel(p, 8));
            ASSERT_EQ(channel(p, 8), channel(p, 0));
            darkest = std::min(darkest, channel(p, 0));
            lightest = std::max(lightest, channel(p, 0));
        }
        // Both ends must be reached exactly, which shows that the values are stretched from their
        // own minimum and maximum and not by a fixed factor.
        EXPECT_EQ(darkest, 0u) << edge;
        EXPECT_EQ(lightest, 255u) << edge;
    }
}

TEST_F(FractalSynthesis, TheSameRandomStateGivesTheSamePictureAndAdvancesPerFrequency)
{
    const std::vector<uint32_t> first = make(64, kFractalModeGrey);
    // Read straight after the first picture, before the state is set again. A change in the number
    // or order of draws moves this value and gives another picture for the same seed.
    const int32_t after = g_randomState;
    // Without a band-pass every one of the 64 x 64 frequencies draws a phase.
    int32_t expected = 12345;
    for (int k = 0; k < 64 * 64; ++k)
        expected = park_miller_step(expected);
    EXPECT_EQ(after, expected);
    g_randomState = 12345;
    EXPECT_EQ(make(64, kFractalModeGrey), first);
    g_randomState = 777;
    EXPECT_NE(make(64, kFractalModeGrey), first);
}

TEST_F(FractalSynthesis, AnEdgeNotAPowerOfTwoOrABadModeMakesNothing)
{
    // Each case has one bad argument: an edge of 100, 96 or 0 with mode 1, or a mode of 0 or 4
    // with the good edge 64.
    for (const auto& [edge, mode] :
         {std::pair<int16_t, int16_t>{100, 1}, {96, 1}, {0, 1}, {64, 0}, {64, 4}}) {
        bool made = true;
        const std::vector<uint32_t> pixels =
            make(std::max<int16_t>(edge, 1), mode, -1.5f, 1.0f, 0.0f, 1.0f, 0.0f, &made);
        // make was given edge 1 in place of 0, so its outcome says nothing about this case. Edge 0
        // is passed directly instead, with one pixel to show that nothing was written.
        if (edge == 0) {
            std::vector<uint32_t> one(1, 0x12345678u);
            EXPECT_FALSE(fractal_synthesize(-1.5f, 1, 0, 1, 0, 0, nullptr, true, one.data(), 1));
            EXPECT_EQ(one[0], 0x12345678u);
            continue;
        }
        EXPECT_FALSE(made) << edge << " " << mode;
        EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](uint32_t p) { return p == 0x12345678u; }));
    }
    // No buffer in quiet mode, no document otherwise.
    EXPECT_FALSE(fractal_synthesize(-1.5f, 1, 0, 1, 0, 64, nullptr, true, nullptr, 1));
    // Without quiet mode the picture would go to a document, and the null document is refused in
    // the same way.
    EXPECT_FALSE(fractal_synthesize(-1.5f, 1, 0, 1, 0, 64, nullptr, false, nullptr, 1));
}

// A feature size of 0 with softness puts every frequency below the band, so
// the plane after the transform is flat: the smallest and largest magnitudes
// are equal and every value maps to 0 (not 0 / 0).
TEST_F(FractalSynthesis, AFlatPlaneGivesZeroEverywhere)
{
    for (const int16_t mode : {kFractalModeGrey, kFractalModeGreyDirection, kFractalModeRelief}) {
        // The state is not set again between modes; with a flat plane the phases have no effect on
        // the result. The opacity must still be 0xFF although each colour value is 0.
        const std::vector<uint32_t> pixels = make(64, mode, -1.5f, 0.0f, 0.0f, 1.0f, 0.5f);
        for (const uint32_t p : pixels)
            ASSERT_EQ(p, 0xFF000000u) << mode;
    }
}

// A thinness of 0 (what a script line without "thinness" gives) keeps only
// the frequencies with no vertical component: every row is the same, and the
// values are finite and still span the range.
TEST_F(FractalSynthesis, AThinnessOfZeroKeepsOnlyTheHorizontalFrequencies)
{
    const std::vector<uint32_t> pixels = make(64, kFractalModeGrey, -1.5f, 1.0f, 0.0f, 0.0f, 0.0f);
    uint32_t darkest = 255, lightest = 0;
    for (size_t k = 0; k < pixels.size(); ++k) {
        // k % 64 is the same column in the first row: pixel 130, in row 2, is compared with pixel
        // 2.
        ASSERT_EQ(pixels[k], pixels[k % 64]) << k;
        darkest = std::min(darkest, channel(pixels[k], 0));
        lightest = std::max(lightest, channel(pixels[k], 0));
    }
    EXPECT_EQ(darkest, 0u);
    EXPECT_EQ(lightest, 255u);
}

TEST_F(FractalSynthesis, ReliefStretchesBothSlopesToTheFullRange)
{
    const std::vector<uint32_t> pixels = make(64, kFractalModeRelief, -2.0f, 0.25f, 0.7f, 0.5f, 0.3f);
    // Green and blue are tracked apart because each slope has a range of its own. One stretch
    // shared by both would normally leave one of them short of 0 or 255.
    uint32_t g_lo = 255, g_hi = 0, b_lo = 255, b_hi = 0;
    for (const uint32_t p : pixels) {
        ASSERT_EQ(p >> 24, 0xFFu);
        g_lo = std::min(g_lo, channel(p, 8));
        g_hi = std::max(g_hi, channel(p, 8));
        b_lo = std::min(b_lo, channel(p, 0));
        b_hi = std::max(b_hi, channel(p, 0));
    }
    EXPECT_EQ(g_lo, 0u);
    EXPECT_EQ(g_hi, 255u);
    EXPECT_EQ(b_lo, 0u);
    EXPECT_EQ(b_hi, 255u);
}

// Grey with direction keeps the grey of mode 1 in green and blue.
TEST_F(FractalSynthesis, DirectionModeKeepsTheGreyInGreenAndBlue)
{
    const std::vector<uint32_t> grey = make(64, kFractalModeGrey);
    // The first picture advanced the state, so it is put back; otherwise the second would have
    // other phases and another grey.
    g_randomState = 12345;
    const std::vector<uint32_t> direction = make(64, kFractalModeGreyDirection);
    bool some_red_differs = false;
    for (size_t k = 0; k < grey.size(); ++k) {
        ASSERT_EQ(direction[k] & 0xFFFF, grey[k] & 0xFFFF);
        // One differing pixel is enough, since the direction in red may equal the grey in places.
        some_red_differs |= channel(direction[k], 16) != channel(grey[k], 16);
    }
    EXPECT_TRUE(some_red_differs);
}

// One script line in its three forms: as typed, as the token's bytes in hex, and as printed back.
// The name becomes the end of the test's name.
struct FractalText {
    const char* name;
    const char* line;
    const char* stored;
    const char* printed;
};

// The length counts the 8-byte header: 8 + 2 for the edge + three 12-byte numbers + 4 for the
// angle + 12 for the thinness is 62, or 0x3E. A 12-byte number is an extended float with its sign
// and exponent word written twice, so -1.5 is BFFF BFFF C000... The second line is clamped while
// it is parsed: edge 4096 to 2048, power -5 to -2, feature size 2 to 1 and softness -1 to 0.
const FractalText kFractalText[] = {
    {"Whole", "make_fractal_texture edge 512 power -1.5 feature_size 1 softness 0 angle 1 thinness 0.5",
     "0092 0000 0000003E 0200 BFFFBFFFC000000000000000 3FFF3FFF8000000000000000 000000000000000000000000 "
     "00010000 3FFE3FFE8000000000000000",
     "make_fractal_texture edge 512 power -1.50000 feature_size  1.00000 softness  0.00000 angle  1.00000 "
     "thinness  0.50000\n"},
    {"ClampedWithoutAngleOrThinness", "make_fractal_texture edge 4096 power -5 feature_size 2 softness -1",
     "0092 0000 0000003E 0800 C000C0008000000000000000 3FFF3FFF8000000000000000 000000000000000000000000 "
     "00000000 000000000000000000000000",
     "make_fractal_texture edge 2048 power -2.00000 feature_size  1.00000 softness  0.00000 angle  0.00000 "
     "thinness  0.00000\n"},
};

class FractalTokenText : public RecorderTest, public testing::WithParamInterface<FractalText> {};

TEST_P(FractalTokenText, ParsePrintAndParseAgain)
{
    const FractalText& c = GetParam();
    EXPECT_EQ(parse_line(c.line), hex(c.stored));
    const std::string printed = print_tokens(hex(c.stored));
    EXPECT_EQ(printed, c.printed);
    // The printed line goes in without its newline and must give the same bytes. For the clamped
    // case this shows that the clamped values, and the zeros printed for the omitted fields, are
    // stable.
    EXPECT_EQ(parse_line(printed.substr(0, printed.size() - 1)), hex(c.stored));
}

INSTANTIATE_TEST_SUITE_P(Tokens, FractalTokenText, testing::ValuesIn(kFractalText),
                         [](const testing::TestParamInfo<FractalText>& param_info) {
                             return std::string(param_info.param.name);
                         });

// This token is 46 bytes (0x2E), the 62 of the full form less the 4 of the angle and the 12 of the
// thinness. The length tells the two forms apart, and the absent fields print as 0.
TEST_F(RecorderTest, TheOlderFractalTokenPrintsNoAngleOrThinness)
{
    EXPECT_EQ(
        print_tokens(hex("0092 0000 0000002E 0100 BFFFBFFFC000000000000000 3FFE3FFE8000000000000000 "
                         "000000000000000000000000")),
        "make_fractal_texture edge 256 power -1.50000 feature_size  0.50000 softness  0.00000 angle  0.00000 "
        "thinness  0.00000\n");
}

TEST_F(RecorderTest, AFractalTokenTooShortForItsFieldsIsRefused)
{
    // 12 bytes leave 4 after the header, enough for the edge but not for the power. Printing and
    // executing each have to check this for themselves.
    EXPECT_EQ(run(kScriptOpPrintText, hex("0092 0000 0000000C 0100 0000")), 0);
    EXPECT_EQ(run(kScriptOpExecute, hex("0092 0000 0000000C 0100 0000")), 0);
}

} // namespace fractal_test
