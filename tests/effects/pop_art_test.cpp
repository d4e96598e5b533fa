// Pop Art Fill: the curve (a contrast of 0 mixes half and half, a source
// step of 1 moves the level by 9), the screen pattern (the program's own,
// padded rows, wrapping reads, inversion, damaged resources refused with
// the last pattern kept), the canvas through the pattern with dithered
// mixes, a source that names nothing, and token 275.
#include "effects/pop_art.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "layers/mask_records.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "raster/dither_tables.h"
#include "raster/pixel_colour.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "shell/alerts.h"
#include "shell/main_event_loop.h"
#include "tests/color/current_mask_fixture.h"
#include "tests/layers/floater_drops_fixture.h"
#include "tests/script/recorder_fixture.h"

namespace pop_art_test {
namespace {

using namespace floater_drops_test;

// Checks the fill at three depths: the curve as plain arithmetic, the screen pattern as an
// installed resource, and whole runs on a 50 by 30 document. Expected pixels come from a second
// calculation written here, fed with the luminance or mask value, the pattern byte and the dither
// noise. The settings, the installed pattern and the dither tables are shared state, so the
// fixtures save and restore the settings, and the noise is loaded afresh before a run and again
// before its prediction. The token cases at the end pass between text, stored bytes and those same
// settings.
constexpr int16_t kWidth = 50, kHeight = 30;

// A stored pattern resource: the big-endian header, then the rows.
OktHandle stored_pattern(uint16_t width, uint16_t rows, uint32_t first_row, const std::vector<uint8_t>& bytes)
{
    // The header takes 22 bytes, so a first_row of 22 points at the byte right after it. Fields
    // not written below stay zero.
    std::vector<uint8_t> data(22, 0);
    const auto put16 = [&](size_t at, uint16_t v) {
        data[at] = uint8_t(v >> 8);
        data[at + 1] = uint8_t(v);
    };
    const auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            data[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
    };
    put16(0, 2);
    put16(2, width);
    put16(4, rows);
    put16(8, 1);
    put32(10, 0x480000);
    // The offset is written as given and not checked against the data, which lets the refusal test
    // build resources whose header and contents disagree.
    put32(18, first_row);
    data.insert(data.end(), bytes.begin(), bytes.end());
    OktHandle handle = OktNewHandle(int32_t(data.size()));
    std::memcpy(*handle, data.data(), data.size());
    return handle;
}

// The values run on from the start value and wrap at 256; counting(21, 10) gives 10 to 30, so a
// byte read back tells which row and column it came from.
std::vector<uint8_t> counting(size_t n, uint8_t from)
{
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = uint8_t(from + i);
    return bytes;
}

// The curve as it reads: ((((k x 68157) >> 16) + j - 245) x c >> 16) + 128.
int32_t curve(int32_t k, int32_t j, int32_t c)
{
    // With k = 140 the product shifts down to 145, so j = 100 gives 145 + 100 - 245 = 0 and the
    // level is 128. At c = 589824, which is 9.0, j = 101 gives 137.
    return int16_t(((((k * 68157) >> 16) + j - 245) * int64_t(c) >> 16) + 128);
}

TEST(PopArtCurve, IsFlatAtContrastZeroAndStepsByNineAtThree)
{
    // The curve value is the contrast squared in 16.16: 3.0 gives 9 x 65536 = 589824, and the
    // limit of 4.0 gives 16 x 65536 = 1048576.
    EXPECT_EQ(pop_art_curve(0.0), 0);
    EXPECT_EQ(pop_art_curve(3.0), 589824);
    EXPECT_EQ(pop_art_curve(9.0), pop_art_curve(4.0)) << "held to 4.0";
    // The corners lie far outside 0..255: k = j = 255 at 589824 gives 275 x 9 + 128 = 2603. The
    // level is returned unclamped, and choosing a solid colour at either end is left to the step
    // after it.
    for (uint32_t k : {0u, 100u, 255u})
        for (uint32_t j : {0u, 128u, 255u}) {
            EXPECT_EQ(pop_art_level(k, j, 0), 128);
            EXPECT_EQ(pop_art_level(k, j, 589824), curve(int32_t(k), int32_t(j), 589824));
        }
    // Inside the band a source value one higher moves the level by 9.
    for (uint32_t j = 100; j < 110; ++j)
        EXPECT_EQ(pop_art_level(140, j + 1, 589824), pop_art_level(140, j, 589824) + 9) << j;
    // The largest level there is: 275 x 16 + 128 = 4528, which still fits in 16 bits.
    EXPECT_EQ(pop_art_level(255, 255, pop_art_curve(4.0)), curve(255, 255, 1048576));
}

// Works on the pattern alone, without a document. The settings are put back because the inversion
// test changes them; the installed pattern is not, so each test here installs its own first.
class PopArtPattern : public testing::Test {
  protected:
    void SetUp() override
    {
        saved_ = pop_art_settings();
        // The refusal test counts alerts, so none may be left over from an earlier test.
        clear_alert_log();
    }
    void TearDown() override { pop_art_settings() = saved_; }
    static std::vector<uint8_t> row(int32_t y, int32_t x, int32_t count)
    {
        // 0xEE is not among the values these tests expect, so a byte the read leaves unwritten
        // shows up as a mismatch.
        std::vector<uint8_t> out(size_t(count), 0xEE);
        pop_art_pattern_row(y, x, count, out.data());
        return out;
    }
    PopArtSettings saved_;
};

TEST_F(PopArtPattern, ANarrowPatternIsPaddedTo300AndReadsWrapAtItsWidth)
{
    // Rows of 7 bytes: 10..16, 17..23, 24..30.
    ASSERT_TRUE(pop_art_install_pattern(stored_pattern(7, 3, 22, counting(21, 10))));
    const ScreenPattern& p = screen_pattern();
    EXPECT_EQ(p.width, 7);
    EXPECT_EQ(p.rows, 3);
    EXPECT_EQ(p.stride, 300u);
    // Row 1 starts at byte 300, one stride in, and its seven values repeat right up to the end of
    // the stride.
    for (size_t k = 0; k < p.stride; ++k)
        ASSERT_EQ(p.bytes[300 + k], 17 + k % 7) << k;
    // Past the stride, and from negative rows and columns, the reads wrap.
    const std::vector<uint8_t> long_row = row(-2, -1, 700);
    // Row -2 of 3 is row 1 and column -1 of 7 is column 6, so the read starts with 23 and goes on
    // with 17.
    for (size_t i = 0; i < long_row.size(); ++i)
        ASSERT_EQ(long_row[i], 17 + (i + 6) % 7) << i;
    // Row 5 wraps to row 2, which holds 24 to 30, and column 9 wraps to column 2, hence 26.
    EXPECT_EQ(row(5, 9, 3), (std::vector<uint8_t>{26, 27, 28}));
    // A wide one keeps 240 more than its width.
    ASSERT_TRUE(pop_art_install_pattern(stored_pattern(70, 1, 22, counting(70, 0))));
    // 70 + 240 = 310. For the width of 7 the same sum is 247, below the 300 seen above, so both
    // results agree with taking the larger of the two.
    EXPECT_EQ(screen_pattern().stride, 310u);
    EXPECT_EQ(row(0, 69, 3), (std::vector<uint8_t>{69, 0, 1}));
}

TEST_F(PopArtPattern, InversionKeepsTheRangeAsMPlusMMinusV)
{
    // The least and greatest values, 40 and 200, both lie in the first row. Inverting row by row
    // would use 41 + 150 for the second row and fail; over the whole pattern 41 becomes 199.
    const std::vector<uint8_t> bytes{40, 90, 200, 41, 77, 150};
    pop_art_settings().inverted = 1;
    ASSERT_TRUE(pop_art_install_pattern(stored_pattern(3, 2, 22, bytes)));
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x)
            EXPECT_EQ(row(y, x, 1)[0], 200 + 40 - bytes[size_t(y * 3 + x)]) << x << "," << y;
}

TEST_F(PopArtPattern, DamagedResourcesAreRefusedAndTheLastPatternStays)
{
    // A good pattern goes in first, so that the checks at the end can tell "kept" from "empty".
    ASSERT_TRUE(pop_art_install_pattern(stored_pattern(4, 2, 22, counting(8, 1))));
    // Each entry breaks the header in its own way. Three rows of 4 need 12 bytes where 8 are
    // there, and 0xFFFF x 0xFFFF does not fit in a signed 32-bit product.
    const struct {
        const char* what;
        uint16_t width, rows;
        uint32_t first_row;
        size_t bytes;
    } damaged[] = {
        {"no width", 0, 2, 22, 8},
        {"no rows", 4, 0, 22, 8},
        {"rows past the end", 4, 3, 22, 8},
        {"first row past the end", 4, 2, 0x7FFFFFF0, 8},
        {"first row inside the header", 4, 2, 4, 8},
        {"a huge pattern", 0xFFFF, 0xFFFF, 22, 8},
    };
    for (const auto& d : damaged) {
        // Cleared on each pass, so a count of one means that this refusal raised exactly one
        // alert.
        clear_alert_log();
        EXPECT_FALSE(
            pop_art_install_pattern(stored_pattern(d.width, d.rows, d.first_row, counting(d.bytes, 0))))
            << d.what;
        ASSERT_EQ(alert_log().size(), 1u) << d.what;
        EXPECT_EQ(alert_log()[0].index, 91) << d.what;
    }
    // Ten bytes end before the first-row offset at byte 18, so the size has to be checked before
    // the header fields are read.
    OktHandle short_header = OktNewHandle(10);
    std::memset(*short_header, 0, 10);
    EXPECT_FALSE(pop_art_install_pattern(short_header));
    EXPECT_EQ(screen_pattern().width, 4);
    EXPECT_EQ(row(1, 0, 4), (std::vector<uint8_t>{5, 6, 7, 8}));
}

// Runs the fill on a real document with the program's pattern and a fixed noise sequence, so that
// the result can be predicted pixel by pixel.
class PopArtTest : public FloaterDropsTest {
  protected:
    void SetUp() override
    {
        FloaterDropsTest::SetUp();
        saved_app_ = app_res_file;
        // The program's resource file, where the pattern lives.
        app_res_file = OktOpenResFile(LUMARTI_RUNTIME_DIR "/Lumarti8.rsr", kOktResReadOnly);
        // A fatal failure here makes the test framework skip the test body, while TearDown still
        // runs and puts the resource file number back.
        ASSERT_NE(app_res_file, -1);
        make_front_document(kHeight, kWidth, 0);
        // The top byte varies along with the colours, so a fill that touched it would not match
        // the prediction.
        fill(document_, [](int32_t x, int32_t y) {
            return uint32_t(x * 5) << 24 | uint32_t(x * 5) << 16 | uint32_t(y * 8) << 8 |
                   uint32_t((x + y) & 0xFF);
        });
        saved_ = pop_art_settings();
        // A fixed sequence of values from 5461 to 27305 stands in for random noise and makes the
        // mixes repeatable.
        std::array<int32_t, kDitherEntries> noise{};
        for (size_t i = 0; i < noise.size(); ++i)
            noise[i] = 5461 + int32_t(i * 97 % 21845);
        noise_ = noise;
        clear_alert_log();
    }
    void TearDown() override
    {
        pop_art_settings() = saved_;
        app_res_file = saved_app_;
        FloaterDropsTest::TearDown();
    }
    std::vector<uint32_t> plane() { return read_plane(&document_->color_plane, kHeight, kWidth); }
    // The tables are filled immediately before the fill, so its first mixed pixel takes the same
    // noise as the first one in predicted.
    void run(const PopArtSettings& s)
    {
        pop_art_settings() = s;
        dither_tables_fill(noise_.data());
        pop_art_fill(1);
    }
    // The canvas as the curve predicts it from the luminance and the
    // pattern, the mixed pixels taking the noise in row order.
    std::vector<uint32_t> predicted(const std::vector<uint32_t>& before, const PopArtSettings& s)
    {
        return predicted(before, s, [](size_t, uint32_t px) {
            return int32_t((30 * ((px >> 16) & 0xFF) + 59 * ((px >> 8) & 0xFF) + 11 * (px & 0xFF) + 50) /
                           100);
        });
    }
    // The same with the source value of pixel i (whose colour is px) from `source`.
    template <class Source>
    std::vector<uint32_t> predicted(const std::vector<uint32_t>& before, const PopArtSettings& s,
                                    Source source)
    {
        dither_tables_fill(noise_.data());
        // The prediction reads whichever pattern is installed at this moment, so it has to be
        // called after run.
        const ScreenPattern& p = screen_pattern();
        // The curve value is worked out again here, rounded to 16.16, instead of calling
        // pop_art_curve; a contrast of 2.0 gives 262144.
        const int32_t c = int32_t(s.contrast * s.contrast * 65536 + 0.5);
        std::vector<uint32_t> out(before.size());
        for (size_t i = 0; i < before.size(); ++i) {
            const int32_t x = int32_t(i % kWidth), y = int32_t(i / kWidth);
            const uint32_t px = before[i];
            const int32_t j = source(i, px);
            // The pattern tiles from the top left corner: with a 24 square, pixel (30, 25) reads
            // column 6 of row 1.
            const int32_t k = p.bytes[size_t(y % p.rows) * p.stride + size_t(x % p.width)];
            const int32_t l = curve(k, j, c);
            // Levels 1 to 254 are mixed at 257 times the level, so 254 gives 65278. The mix is not
            // called for solid pixels, as that would shift the noise for the pixels after them.
            const uint32_t color = l >= 255 ? s.color2
                                   : l <= 0 ? s.color1
                                            : mix_colors_dithered(s.color1, s.color2, uint32_t(257 * l));
            out[i] = (px & 0xFF000000u) | (color & 0x00FFFFFFu);
        }
        return out;
    }
    std::array<int32_t, kDitherEntries> noise_{};
    PopArtSettings saved_;
    int16_t saved_app_ = 0;
};

TEST_F(PopArtTest, TheProgramsPatternIsATwentyFourSquareUsingEveryThresholdAlike)
{
    ASSERT_TRUE(pop_art_load_pattern());
    const ScreenPattern& p = screen_pattern();
    ASSERT_EQ(p.width, 24);
    ASSERT_EQ(p.rows, 24);
    EXPECT_EQ(p.stride, 300u);
    std::array<int, 256> uses{};
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 0; x < 24; ++x)
            ++uses[p.bytes[size_t(y) * p.stride + size_t(x)]];
    // The 576 cells hold 256 values: 64 of them three times and 192 twice, as 192 + 384 = 576. No
    // threshold is missing or favoured.
    EXPECT_EQ(*std::min_element(uses.begin(), uses.end()), 2);
    EXPECT_EQ(*std::max_element(uses.begin(), uses.end()), 3);
}

TEST_F(PopArtTest, TheCanvasFollowsTheCurveThroughThePatternAsOneStep)
{
    const std::vector<uint32_t> before = plane();
    const PopArtSettings s{1, 0x10000, 0x102030, 0xF0E0D0, 0, 3.0};
    run(s);
    const std::vector<uint32_t> after = plane();
    EXPECT_EQ(after, predicted(before, s));
    // Both colours and the band between them are there.
    EXPECT_NE(
        std::count_if(after.begin(), after.end(), [](uint32_t p) { return (p & 0xFFFFFF) == 0x102030; }), 0);
    EXPECT_NE(
        std::count_if(after.begin(), after.end(), [](uint32_t p) { return (p & 0xFFFFFF) == 0xF0E0D0; }), 0);
    EXPECT_EQ(undo_newest_record()->label, kPopArtToken);
    EXPECT_EQ(recorded_tokens(), std::vector<int16_t>{kPopArtToken});
    // Undo has to bring back the whole plane, which shows that the step covers all the pixels the
    // fill changed.
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(plane(), before);
}

TEST_F(PopArtTest, AMaskChannelAsTheSourceGivesItsValuesAndTheColourChanges)
{
    MaskRecord* mask = color_test::add_current_document_mask(
        document_, kWidth, kHeight, [](int32_t x, int32_t y) { return (x * 9 + y * 4) & 0xFF; });
    const std::vector<uint32_t> before = plane();
    const PopArtSettings s{5, 0x10000, 0x0000FF, 0xFFFF00, 0, 2.0};
    run(s);
    // The source value is computed from the pixel's position with the formula that filled the
    // mask, not from its colour. The contrast of 2.0 makes a source step of 1 move the level by 4.
    EXPECT_EQ(plane(), predicted(before, s, [](size_t i, uint32_t) {
                  return int32_t((int32_t(i % kWidth) * 9 + int32_t(i / kWidth) * 4) & 0xFF);
              }));
    std::vector<uint8_t> row(kWidth);
    mask_read_row(mask, 7, 0, kWidth, row.data());
    EXPECT_EQ(row[3], (3 * 9 + 7 * 4) & 0xFF) << "the mask stays";
}

TEST_F(PopArtTest, ContrastZeroMixesEveryPixelAtTwoHundredFiftySevenTimes128)
{
    const std::vector<uint32_t> before = plane();
    const PopArtSettings s{1, 0x10000, 0x000000, 0xFFFFFF, 0, 0.0};
    run(s);
    // Refilled after the run, so that the loop below, with one mix per pixel in row order, takes
    // the noise as the fill did.
    dither_tables_fill(noise_.data());
    const std::vector<uint32_t> after = plane();
    for (size_t i = 0; i < after.size(); ++i)
        ASSERT_EQ(after[i], (before[i] & 0xFF000000u) | mix_colors_dithered(0x000000, 0xFFFFFF, 257 * 128))
            << i;
}

TEST_F(PopArtTest, ASourceThatNamesNothingChangesAndRecordsNothing)
{
    const std::vector<uint32_t> before = plane();
    // Source 5 works in the mask test above because a mask is the current channel there; here none
    // has been added, so it names nothing.
    for (int16_t using_source : {int16_t(0), int16_t(4), int16_t(5), int16_t(7)})
        run({using_source, 0x10000, 0, 0xFFFFFF, 0, 3.0});
    EXPECT_EQ(plane(), before);
    EXPECT_TRUE(list_is_empty(&document_->undo_list));
    EXPECT_TRUE(recorded_tokens().empty());
}

using namespace recorder_test;

// clang-format off
const TextCase kTextCases[] = {
    {"Defaults",
     "pop_art using 1 scale 1 red1 0 green1 0 blue1 0 red2 255 green2 255 blue2 255 inverted 0 contrast 3",
     "0113 0000 00000024 0001 00010000 00000000 00FFFFFF 0000 4000 4000 C000 0000 0000 0000",
     "pop_art using 1 scale  1.0 red1 0 green1 0 blue1 0 red2 255 green2 255 blue2 255 inverted 0 "
     "contrast  3.00000\n"},
    {"Inverted",
     "pop_art using 6 scale 0.5 red1 10 green1 20 blue1 30 red2 200 green2 100 blue2 0 inverted 1 contrast 0.25",
     "0113 0000 00000024 0006 00008000 000A141E 00C86400 0001 3FFD 3FFD 8000 0000 0000 0000",
     "pop_art using 6 scale  0.5 red1 10 green1 20 blue1 30 red2 200 green2 100 blue2 0 inverted 1 "
     "contrast  0.25000\n"},
};
// clang-format on

class PopArtTokenText : public RecorderTest, public testing::WithParamInterface<TextCase> {};

// The stored contrast is an extended-precision number with its exponent word written twice: 4000
// 4000 C000 is 1.5 x 2 = 3.
TEST_P(PopArtTokenText, ParsePrintAndParseAgainGiveTheSameBytes)
{
    expect_text_round_trip(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Tokens, PopArtTokenText, testing::ValuesIn(kTextCases), text_case_name);

TEST_F(RecorderTest, PopArtTextIsHeldToItsRangesAndDamagedTokensRefused)
{
    // Each value is pulled to its upper limit: source 9 to 7, scale 5 to 2.0, inverted 3 to 1 and
    // contrast 9 to 4.0.
    EXPECT_EQ(parse_line("pop_art using 9 scale 5 red1 0 green1 0 blue1 0 red2 0 green2 0 blue2 0 inverted 3 "
                         "contrast 9"),
              hex("0113 0000 00000024 0007 00020000 00000000 00000000 0001 4001 4001 8000 0000 0000 0000"));
    // At the lower end, scale 0.1 becomes 0.25 (0x4000) and a contrast of -1 becomes 0.
    EXPECT_EQ(
        parse_line("pop_art using 1 scale 0.1 red1 0 green1 0 blue1 0 red2 0 green2 0 blue2 0 inverted 0 "
                   "contrast -1"),
        hex("0113 0000 00000024 0001 00004000 00000000 00000000 0000 0000 0000 0000 0000 0000 0000"));
    EXPECT_TRUE(parse_line("pop_art using 1 scale 1 red1 0").empty());
    // Both tokens stop before the inverted flag and the contrast; the second is the 8-byte header
    // alone.
    for (const char* stored : {"0113 0000 00000018 0001 00010000 00000000 00FFFFFF", "0113 0000 00000008"}) {
        EXPECT_EQ(run(kScriptOpPrintText, hex(stored)), 0) << stored;
        EXPECT_EQ(run(kScriptOpExecute, hex(stored)), 0) << stored;
    }
    // A contrast that is no number is refused; a scale and contrast far
    // out are held to the dialog's ranges.
    const PopArtSettings saved = pop_art_settings();
    // Exponent word 43FF means 2 to the power 1024, more than a double can hold.
    EXPECT_EQ(
        run(kScriptOpExecute,
            hex("0113 0000 00000024 0001 00010000 00000000 00FFFFFF 0000 43FF 43FF C000 0000 0000 0000")),
        0);
    (void)run(kScriptOpExecute,
              hex("0113 0000 00000024 0001 7FFFFFFF 00000000 00FFFFFF 0005 4010 4010 8000 0000 0000 0000"));
    // The stored scale is just under 32768 and the stored contrast is 2 to the power 17, or
    // 131072. Executing the token accepts both and clamps them.
    EXPECT_EQ(pop_art_settings().scale, kPopArtMostScale);
    EXPECT_EQ(pop_art_settings().contrast, kPopArtMostContrast);
    EXPECT_EQ(pop_art_settings().inverted, 1);
    // This test runs on the recorder fixture, so it puts the settings back itself. The checks
    // above are non-fatal, so this line is reached even when one fails.
    pop_art_settings() = saved;
}

} // namespace
} // namespace pop_art_test
