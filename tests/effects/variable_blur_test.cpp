// Depth Of Field: the radius of each level, the memory a run needs and the
// slider's top, the mask rows' edge rule; runs on the canvas against each
// pixel's own kernel (by luminance, with no source, AVX2 on and off), the
// transparency and mask channels, the sources that name nothing, a cancel,
// and token 257 in both forms.
#include "effects/variable_blur.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "effects/effect_frame.h"
#include "layers/channel_list.h"
#include "layers/mask_records.h"
#include "mosaic/clone_source.h"
#include "platform/okt_headless.h"
#include "platform/okt_input.h"
#include "raster/blur_kernels.h"
#include "raster/strength_source.h"
#include "raster/vector_switch.h"
#include "shell/alerts.h"
#include "tests/color/current_mask_fixture.h"
#include "tests/layers/floater_drops_fixture.h"
#include "tests/script/recorder_fixture.h"
#include "toolkit/user_abort.h"

namespace variable_blur_test {
namespace {

using namespace floater_drops_test;

// Checks the blur from its arithmetic up to whole runs on a 56 by 40 document. The first tests
// cover radii, memory and the slider's limit without a document; the runs are then compared with a
// slow reference that builds a separate kernel for each pixel. Source values turn into levels as
// 255 minus the source, and levels into radii between the minimum and the maximum. The settings,
// the cancel flag and the alert log are shared, so the fixture resets them around each test. The
// token cases close the file.
constexpr int16_t kHeight = 40, kWidth = 56;
// 1.0 in 16.16 fixed point, the form in which the radii are handled here.
constexpr int32_t kOne = 0x10000;

TEST(VariableBlurLevels, RiseFromTheMinimumByTheRangeOverTwoHundredFiftySix)
{
    struct Case {
        int32_t low, high, level, radius;
    };
    // A range of 10.0 is 655360, so one level adds 655360 / 256 = 2560 and level 255 adds 652800.
    // The maximum itself is never quite reached.
    const Case cases[] = {
        {kOne, 11 * kOne, 0, kOne},
        {kOne, 11 * kOne, 1, kOne + 2560},
        {kOne, 11 * kOne, 128, kOne + 5 * kOne},
        // Level 255 is the minimum plus 255/256 of the range.
        {kOne, 11 * kOne, 255, kOne + 652800},
        // The quarter is rounded: +128 before the shift.
        {kOne, kOne + 100, 1, kOne},
        {kOne, kOne + 100, 2, kOne + 1},
        // A minimum above the maximum falls (arithmetic shift of a negative range).
        {5 * kOne, kOne, 255, 5 * kOne + ((-4 * kOne * 255 + 128) >> 8)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(variable_blur_level_radius(c.low, c.high, c.level), c.radius) << c.low << " " << c.level;
}

TEST(VariableBlurRadius, IsHeldToOneToAHundredAndFiniteBeforeSixteenSixteen)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Infinity falls back to 1.0 like a value that is not a number, while the large but finite
    // 1e12 is held to 100. The last case shows rounding: 1.00001 x 65536 is 65536.66 and gives
    // 65537.
    const std::pair<double, int32_t> cases[] = {{2.5, 163840}, {1.0, kOne},      {0.25, kOne},
                                                {-7.0, kOne},  {100.0, 6553600}, {1e12, 6553600},
                                                {nan, kOne},   {inf, kOne},      {1.00001, 65537}};
    for (const auto& [pixels, fixed] : cases)
        EXPECT_EQ(variable_blur_fixed_radius(pixels), fixed) << pixels;
}

// The need is 9 bytes per column, 4 bytes per window cell for each of 256 levels, and one more
// window of 4-byte cells. The height of the rectangle does not enter.
TEST(VariableBlurMemory, CountsTheRowBlocksAndEveryLevelsWindow)
{
    // Radius 1.0 everywhere: half-extent 1, windows of 9.
    EXPECT_EQ(variable_blur_memory_need(OktRect{0, 0, 10, 100}, kOne, kOne), 9 * 100 + 4 * 256 * 9 + 4 * 9);
    // Radius 100: half-extent 100, windows of 201 x 201.
    EXPECT_EQ(variable_blur_memory_need(OktRect{0, 0, 10, 4000}, 100 * kOne, 100 * kOne),
              9 * 4000 + 4 * 256 * int64_t(201 * 201) + 4 * 201 * 201);
    // A radius of 0.5 has a one-pixel window, 1.5 a 3 x 3 one.
    EXPECT_EQ(variable_blur_memory_need(OktRect{0, 0, 1, 1}, kOne / 2, kOne / 2), 9 + 4 * 256 + 4);
    // The fraction of a radius does not widen the window: 1.5 needs the same 3 x 3 cells as 1.0,
    // and the total is 9 + 9216 + 36 = 9261 bytes.
    EXPECT_EQ(variable_blur_memory_need(OktRect{0, 0, 1, 1}, 3 * kOne / 2, 3 * kOne / 2),
              9 + 4 * 256 * 9 + 4 * 9);
}

TEST(VariableBlurSliderTop, ShrinksByTenthsToJustAboveEighteenAndAHalf)
{
    const OktRect rect{0, 0, 300, 400};
    EXPECT_EQ(variable_blur_slider_top(rect, int64_t(1) << 40), 100 * kOne);
    // Even with no memory the top stops at a floor. Taking a tenth off 100 again and again gives
    // 18.53 after sixteen steps, which lies within these bounds.
    const int32_t least = variable_blur_slider_top(rect, 0);
    EXPECT_GT(least, int32_t(18.5 * kOne));
    EXPECT_LT(least, int32_t(18.6 * kOne));
    // Room for the kernels up to about 50 stops the shrinking there.
    const int64_t fifty = variable_blur_memory_need(rect, kOne, 50 * kOne);
    // The first value at or below 50 in that series is 47.83, after seven steps. The 100000 bytes
    // on top of the kernel need do not buy a larger radius, as the last check confirms.
    const int32_t top = variable_blur_slider_top(rect, fifty + 100000 + 1);
    EXPECT_LE(top, 50 * kOne);
    EXPECT_GT(top, 45 * kOne);
    EXPECT_LT(variable_blur_memory_need(rect, kOne, top), fifty + 1);
}

uint32_t colour_at(int32_t x, int32_t y)
{
    // Dark and light stripes, so that the levels vary over the picture.
    const uint32_t v = uint32_t((x * 37 + y * 11) & 0xFF);
    // The stripe value v drives all three colours, and the top byte rises by 4 per column, so a
    // blur that touched it would be seen.
    return uint32_t(x * 4) << 24 | ((v * 3) & 0xFF) << 16 | v << 8 | ((v + 99) & 0xFF);
}

// The weights add up to 100 and the division drops the fraction: red 1, green 1, blue 0 gives 89 /
// 100 = 0. A rounded value would choose a different level and so another kernel.
uint8_t luminance(uint32_t p)
{
    return uint8_t((59 * ((p >> 8) & 0xFF) + 30 * ((p >> 16) & 0xFF) + 11 * (p & 0xFF)) / 100);
}

// Sets up a striped document and holds both the helper that runs the effect and the reference it
// is compared with.
class VariableBlurTest : public FloaterDropsTest {
  protected:
    void SetUp() override
    {
        FloaterDropsTest::SetUp();
        make_front_document(kHeight, kWidth, 0);
        fill(document_, colour_at);
        saved_ = variable_blur_settings();
        clear_alert_log();
        user_cancelled = 0;
    }
    void TearDown() override
    {
        variable_blur_settings() = saved_;
        // The transparency test leaves the document pointing at a member of this fixture, so the
        // pointer is cleared before the base class tears down.
        document_->current_channel = nullptr;
        user_cancelled = 0;
        clear_alert_log();
        FloaterDropsTest::TearDown();
    }
    std::vector<uint32_t> plane(FloaterRecord* record)
    {
        return read_plane(&record->color_plane, record->height, record->width);
    }
    void run(double maximum, double minimum, int16_t using_source)
    {
        // The order is maximum, minimum, source, the same as in the token text.
        variable_blur_settings() = VariableBlurSettings{maximum, minimum, using_source};
        depth_of_field(1);
    }
    // Each pixel of `picture` as its own kernel of level 255 - source makes
    // it from the unchanged picture, one window at a time.
    static std::vector<uint32_t> expected(FloaterRecord* picture, const std::vector<uint32_t>& before,
                                          double maximum, double minimum, const std::vector<uint8_t>& source,
                                          BlurMode mode, uint32_t keep)
    {
        // Both limits go through the same clamping as in a run. With a minimum of 1.5 and a
        // maximum of 7.5, source 255 gives level 0 and radius 1.5, and source 0 gives level 255
        // and a radius of about 7.48.
        const int32_t low = variable_blur_fixed_radius(minimum), high = variable_blur_fixed_radius(maximum);
        std::vector<uint32_t> out(before.size());
        for (int32_t y = 0; y < picture->height; ++y)
            for (int32_t x = 0; x < picture->width; ++x) {
                const size_t i = size_t(y) * size_t(picture->width) + size_t(x);
                BlurKernel kernel;
                kernel.Init(variable_blur_level_radius(low, high, 255 - source[i]));
                EXPECT_TRUE(kernel.Build());
                std::vector<uint32_t> window(size_t(kernel.window_width() * kernel.window_height()));
                // The window is read from the live picture, not from `before`, so this helper must
                // be called while the picture is still unchanged.
                EXPECT_TRUE(kernel.FetchWindow(picture, nullptr, y, x, window.data()));
                // Bits set in `keep` come from the old pixel and the rest from the kernel;
                // 0xFF000000 keeps the top byte.
                out[i] = (before[i] & keep) | (kernel.Apply(window.data(), mode) & ~keep);
                // A new kernel is built for each pixel, so each one is freed before the next.
                kernel.Free();
            }
        return out;
    }
    VariableBlurSettings saved_;
    ChannelNode transparency_;
};

TEST_F(VariableBlurTest, ByLuminanceEachPixelTakesTheKernelOfTwoHundredFiftyFiveLessItsValue)
{
    const std::vector<uint32_t> before = plane(document_);
    std::vector<uint8_t> source(before.size());
    for (size_t i = 0; i < before.size(); ++i)
        source[i] = luminance(before[i]);
    // Computed once, before the first run changes the picture, and then used for both passes.
    const std::vector<uint32_t> want = expected(document_, before, 7.5, 1.5, source, BlurMode{}, 0xFF000000u);
    for (bool avx2 : {true, false}) {
        // The switch returns its old state, which is put back right after the run, before a failed
        // assertion could leave the test.
        const bool was = set_kernels_allow_avx2(avx2);
        fill(document_, colour_at);
        run(7.5, 1.5, kVariableBlurUsingLuminance);
        set_kernels_allow_avx2(was);
        const std::vector<uint32_t> after = plane(document_);
        for (size_t i = 0; i < after.size(); ++i)
            ASSERT_EQ(after[i], want[i]) << i << (avx2 ? " avx2" : " portable");
    }
    EXPECT_NE(want, before);
    // Two passes make two steps. The second pass started from a refilled picture, so a single undo
    // already leads back to `before`.
    ASSERT_EQ(list_count(&document_->undo_list), 2);
    EXPECT_EQ(undo_newest_record()->label, kVariableBlurToken);
    EXPECT_EQ(recorded_tokens(), (std::vector<int16_t>{kVariableBlurToken, kVariableBlurToken}));
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(plane(document_), before) << "undo restores every pixel";
}

TEST_F(VariableBlurTest, WithoutASourceEveryPixelTakesTheMinimumAndRadiusOneKeepsThePicture)
{
    const std::vector<uint32_t> before = plane(document_);
    // A source value of 255 everywhere means level 0, which is the minimum radius of 3.0; the
    // maximum of 9.0 has no effect.
    const std::vector<uint8_t> white(before.size(), 255);
    const std::vector<uint32_t> want = expected(document_, before, 9.0, 3.0, white, BlurMode{}, 0xFF000000u);
    run(9.0, 3.0, kVariableBlurUsingNone);
    EXPECT_EQ(plane(document_), want);
    // Radius 1.0: the four neighbours lie on the rim, where the weight is 0.
    fill(document_, colour_at);
    run(40.0, 1.0, kVariableBlurUsingNone);
    EXPECT_EQ(plane(document_), before);
}

TEST_F(VariableBlurTest, WithoutACloneSourceTheCloneLuminanceBecomesThePicturesOwn)
{
    // The fallback needs a program without a clone source, so this is checked first.
    ASSERT_EQ(clone_source_document(), nullptr);
    run(6.0, 1.0, kVariableBlurUsingLuminance);
    const std::vector<uint32_t> by_luminance = plane(document_);
    fill(document_, colour_at);
    run(6.0, 1.0, kVariableBlurUsingClone);
    // The fallback is also written back to the settings, so they hold the source that was really
    // used.
    EXPECT_EQ(variable_blur_settings().using_source, kVariableBlurUsingLuminance);
    EXPECT_EQ(plane(document_), by_luminance);
}

TEST_F(VariableBlurTest, ASourceThatNamesNothingChangesAndRecordsNothing)
{
    const std::vector<uint32_t> before = plane(document_);
    // Two of these lie inside the range of 1 to 8 that the token text allows, so being in range is
    // not enough for a source to exist.
    for (int16_t using_source : {int16_t(5), int16_t(0), int16_t(-3), int16_t(8)})
        run(6.0, 1.0, using_source);
    EXPECT_EQ(plane(document_), before);
    EXPECT_TRUE(list_is_empty(&document_->undo_list));
    EXPECT_TRUE(recorded_tokens().empty());
}

TEST_F(VariableBlurTest, ACancelLeavesThePictureAndNoStep)
{
    const std::vector<uint32_t> before = plane(document_);
    // Queued before the call, since the run does not return until it has finished or has seen the
    // key.
    ASSERT_TRUE(OktHeadlessPostKey(kOktKeyEscape, 0x1B, 0, true));
    ASSERT_TRUE(OktHeadlessPostKey(kOktKeyEscape, 0x1B, 0, false));
    run(6.0, 1.0, kVariableBlurUsingLuminance);
    EXPECT_EQ(plane(document_), before);
    EXPECT_TRUE(list_is_empty(&document_->undo_list));
    EXPECT_TRUE(list_is_empty(&document_->redo_list));
    EXPECT_TRUE(recorded_tokens().empty());
    EXPECT_EQ(user_cancelled, 0);
}

TEST_F(VariableBlurTest, TheTransparencyChannelChangesOnlyTheTopBytes)
{
    // A checkerboard of 3 x 3 squares: colour_at adds up to 127 to the top byte, and 0xC0 lifts
    // every other square to at least 192, so there are strong edges for the blur to soften.
    FloaterRecord* layer = add_layer(&document_->floaters, 6, 4, 24, 30, [](int32_t x, int32_t y) {
        return ((x / 3 + y / 3) & 1 ? 0xC0000000u : 0x10000000u) | colour_at(x, y);
    });
    ASSERT_NE(layer, nullptr);
    layer->selected = 1;
    set_current_floater(document_, layer);
    transparency_.kind = kChannelKindUnused;
    transparency_.owner = layer;
    document_->current_channel = &transparency_;
    const std::vector<uint32_t> before = plane(layer);
    run(4.0, 2.0, kVariableBlurUsingNone);
    const std::vector<uint32_t> after = plane(layer);
    int changed = 0;
    for (size_t i = 0; i < after.size(); ++i) {
        ASSERT_EQ(after[i] & 0x00FFFFFFu, before[i] & 0x00FFFFFFu) << i;
        changed += (after[i] >> 24) != (before[i] >> 24);
    }
    // Requires a clear effect; without it a run that did nothing would pass the loop above.
    EXPECT_GT(changed, 100);
    EXPECT_EQ(undo_newest_record()->selection_step, 1) << "marked as a mask step";
}

TEST_F(VariableBlurTest, AMaskChannelIsBlurredAndTheColoursStay)
{
    MaskRecord* mask = color_test::add_current_document_mask(
        document_, kWidth, kHeight, [](int32_t x, int32_t) { return x < 28 ? 0 : 255; });
    const std::vector<uint32_t> colours = plane(document_);
    // Equal limits give one radius of 3.0 throughout, whatever the level.
    run(3.0, 3.0, kVariableBlurUsingNone);
    EXPECT_EQ(plane(document_), colours);
    std::vector<uint8_t> row(kWidth);
    mask_read_row(mask, 20, 0, kWidth, row.data());
    EXPECT_EQ(row[0], 0);
    EXPECT_EQ(row[kWidth - 1], 255);
    EXPECT_GT(row[27], 0) << "the edge is softened";
    EXPECT_LT(row[28], 255);
    // Blurring a single step must leave a steady rise, with no dip or overshoot along the row.
    for (int32_t x = 1; x < kWidth; ++x)
        EXPECT_GE(row[size_t(x)], row[size_t(x - 1)]) << x;
}

TEST_F(VariableBlurTest, MaskRowsBeyondThePictureClampOrWrapByItsEdgeMode)
{
    MaskRecord* mask = color_test::add_current_document_mask(document_, kWidth, kHeight,
                                                             [](int32_t x, int32_t y) { return x + 3 * y; });
    uint8_t bytes[4] = {};
    // Row -5 clamps to row 0, and columns -2 and -1 clamp to column 0, so the four bytes come from
    // columns 0, 0, 0 and 1.
    variable_blur_get_mask_row(document_, mask, -5, -2, 4, bytes);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), (std::vector<uint8_t>{0, 0, 0, 1}));
    variable_blur_get_mask_row(document_, mask, kHeight + 3, kWidth - 2, 4, bytes);
    // The bottom right mask value is 55 + 3 x 39 = 172. Columns 54 to 57 of row 43 therefore read
    // as 171, 172, 172, 172.
    const uint8_t last = uint8_t(kWidth - 1 + 3 * (kHeight - 1));
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4),
              (std::vector<uint8_t>{uint8_t(last - 1), last, last, last}));
    document_->wrap_on = 1;
    // With wrapping on, row 41 is row 1 and column -1 is column 55, which gives 55 + 3 = 58, then
    // 3 and 4.
    variable_blur_get_mask_row(document_, mask, kHeight + 1, -1, 3, bytes);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 3), (std::vector<uint8_t>{uint8_t(kWidth - 1 + 3), 3, 4}));
    document_->wrap_on = 0;
}

using namespace recorder_test;

// clang-format off
const TextCase kTextCases[] = {
    {"Defaults", "variable_blur_concentration maximum 10 minimum 1 using 3",
     "0101 0000 00000012 000A0000 00010000 0003",
     "variable_blur_concentration maximum   10.000 minimum    1.000 using 3\n"},
    {"Fractions", "variable_blur_concentration maximum 18.5 minimum 2.25 using 6",
     "0101 0000 00000012 00128000 00024000 0006",
     "variable_blur_concentration maximum   18.500 minimum    2.250 using 6\n"},
};
// clang-format on

class VariableBlurTokenText : public RecorderTest, public testing::WithParamInterface<TextCase> {};

// The radii are stored in 16.16, so 18.5 is 00128000. Printing pads them to three decimals, and
// parsing that padded text must still give the same bytes.
TEST_P(VariableBlurTokenText, ParsePrintAndParseAgainGiveTheSameBytes)
{
    expect_text_round_trip(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Tokens, VariableBlurTokenText, testing::ValuesIn(kTextCases), text_case_name);

TEST_F(RecorderTest, VariableBlurTextTakesTheRadiiAsTheyAreAndDamagedTokensAreRefused)
{
    // The radii unclamped; the source held to 1 .. 8.
    EXPECT_EQ(parse_line("variable_blur_concentration maximum 250.5 minimum 0.25 using 12"),
              hex("0101 0000 00000012 00FA8000 00004000 0008"));
    // The source is required; a line without it gives no token.
    EXPECT_TRUE(parse_line("variable_blur_concentration maximum 10 minimum 1").empty());
    // A sound token has 18 bytes: the 8-byte header, two 4-byte radii and a 2-byte source. These
    // lack the source, carry two bytes too many, or stop after the header.
    for (const char* stored : {"0101 0000 00000010 000A0000 00010000",
                               "0101 0000 00000014 000A0000 00010000 0003 0000", "0101 0000 00000008"}) {
        EXPECT_EQ(run(kScriptOpPrintText, hex(stored)), 0) << stored;
        EXPECT_EQ(run(kScriptOpExecute, hex(stored)), 0) << stored;
    }
}

} // namespace
} // namespace variable_blur_test
