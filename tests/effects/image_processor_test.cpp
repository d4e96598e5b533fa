// The image processor: its settings at start, the dialogs and labels of the
// operations, soften over the operation area grown by the amount (against
// the blur engine run on the same area), sharpen on red alone, a radius of 0,
// the elliptical aperture through the aperture filter, a cancel that takes the step back,
// the preview that leaves the picture, and token 304 in both forms.
#include "effects/image_processor.h"

#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "effects/aperture_filter.h"
#include "effects/blur_engine.h"
#include "effects/effect_frame.h"
#include "platform/okt_headless.h"
#include "platform/okt_input.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "shell/alerts.h"
#include "shell/effect_preview.h"
#include "tests/layers/floater_drops_fixture.h"
#include "tests/script/recorder_fixture.h"
#include "tests/shell/fill_dialog_fixture.h"
#include "toolkit/user_abort.h"

namespace image_processor_test {
namespace {

using namespace floater_drops_test;

// Height and width differ so that a swapped pair shows up as a wrong picture; make_front_document
// and layer_new_image take the height first, tile_grid_init the width first.
constexpr int16_t kHeight = 48, kWidth = 64;

// Reads the settings without resetting them first, so it depends on every fixture that changes
// them putting them back in its TearDown.
TEST(ImageProcessorSettings, StartAtSoftenWithTheBlurEngineAtThreeAndEveryChannel)
{
    EXPECT_EQ(ip_operation, 0);
    EXPECT_EQ(ip_aperture_type, 0);
    EXPECT_EQ(ip_amount, 3.0f);
    EXPECT_EQ(ip_highlight, 1.0f);
    EXPECT_EQ(ip_shadow, 1.0f);
    EXPECT_EQ(ip_sharpen_red, 1);
    EXPECT_EQ(ip_sharpen_green, 1);
    EXPECT_EQ(ip_sharpen_blue, 1);
    // Both arrays are indexed by the operation, and the labels do not rise with it: soften (0) has
    // 21, sharpen (1) has 20, highpass (2) has 22.
    const int16_t dialogs[] = {534, 535, 536}, labels[] = {21, 20, 22};
    for (int16_t op = 0; op < 3; ++op) {
        EXPECT_EQ(image_processor_dialog_id(op), dialogs[op]);
        EXPECT_EQ(image_processor_undo_label(op), labels[op]);
    }
}

// A dark square, columns 20 to 43 and rows 14 to 33, on a light ground. The added pattern steps
// red, green and blue by 1, 2 and 3, so the channels stay distinguishable: at (18, 14) the
// remainder is 168 % 5 = 3, which gives 0xF3F6F9. The largest step, 4 x 3 = 12, keeps 0xF0 below
// 0xFF, so no channel carries into the next.
uint32_t colour_at(int32_t x, int32_t y)
{
    const bool square = x >= 20 && x < 44 && y >= 14 && y < 34;
    const uint32_t v = square ? 0x101010u : 0xF0F0F0u;
    return v + uint32_t((x * 7 + y * 3) % 5) * 0x010203u;
}

// Starts each test with the same picture in front, the default settings, an empty alert log and no
// pending cancel. Those settings and flags are globals, hence the reset both before and after a
// test.
class ImageProcessorTest : public FloaterDropsTest {
  protected:
    void SetUp() override
    {
        FloaterDropsTest::SetUp();
        make_front_document(kHeight, kWidth, 0);
        fill(document_, colour_at);
        image_processor_reset_settings();
        clear_alert_log();
        user_cancelled = 0;
    }
    void TearDown() override
    {
        image_processor_reset_settings();
        user_cancelled = 0;
        clear_alert_log();
        FloaterDropsTest::TearDown();
    }
    std::vector<uint32_t> plane() { return read_plane(&document_->color_plane, kHeight, kWidth); }
    // The blur engine's soften of `e` on a copy of the fixture.
    static std::vector<uint32_t> engine_soften(const OktRect& e, float radius)
    {
        // The reference is computed on a layer of its own, so document_ and its undo list are not
        // touched by it.
        FloaterRecord* copy = layer_new_image(kHeight, kWidth, 0);
        EXPECT_NE(copy, nullptr);
        fill(copy, colour_at);
        // The engine's second grid, the same size as the picture; it must outlive Run and is freed
        // here by the caller.
        TileGrid scratch{};
        EXPECT_TRUE(
            tile_grid_init(&scratch, nullptr, kWidth, kHeight, 0xFF000000u, kElementPacked, 1, 0.0, 0.0));
        BlurContext context;
        context.Init();
        EXPECT_TRUE(context.Run(copy, &copy->color_plane, &scratch, e, radius, nullptr, false));
        context.Free();
        tile_grid_free(&scratch);
        // The pixels are copied out before the layer that owns the plane is released.
        std::vector<uint32_t> out = read_plane(&copy->color_plane, kHeight, kWidth);
        picture_release(copy);
        return out;
    }
};

// Rectangles are top, left, bottom, right. The amount 3.7 truncates to 3, so {16, 20, 32, 44}
// grows to {13, 17, 35, 47}, while the blur itself still gets the radius 3.7.
TEST_F(ImageProcessorTest, SoftenReachesTruncateOfTheAmountBeyondTheAreaWithoutASelection)
{
    EffectFrame frame;
    ASSERT_TRUE(effect_frame_scope(document_, EffectFrameCommit::kSilent, &frame));
    const OktRect area{16, 20, 32, 44};
    // Replaces the rectangle the scope filled in, so that the frame and the area argument agree.
    frame.rect = area;
    ip_amount = 3.7f;
    ASSERT_EQ(image_processor_apply(frame, area, 0), 1);
    const OktRect e{13, 17, 35, 47};
    const std::vector<uint32_t> after = plane();
    EXPECT_EQ(after, engine_soften(e, 3.7f));
    // Column 18 is left of the area but inside the grown rectangle, and two pixels from the dark
    // square, so the blur must change it.
    EXPECT_NE(after[size_t(14 * kWidth + 18)], uint32_t(colour_at(18, 14))) << "within E";
    // Row 12 is one row above the grown rectangle. It is only two rows from the dark square, so a
    // rectangle grown too far would change it.
    EXPECT_EQ(after[size_t(12 * kWidth + 30)], uint32_t(colour_at(30, 12))) << "beyond E";
}

TEST_F(ImageProcessorTest, TheCommandIsOneStepLabelledByTheOperationAndRecordsToken304)
{
    const std::vector<uint32_t> before = plane();
    ip_amount = 2.5f;
    image_processor(kImageProcessorSoften, 1);
    // With no selection the area is the whole picture; growing it by 2 adds nothing, since there
    // are no pixels beyond the edges.
    EXPECT_EQ(plane(), engine_soften(OktRect{0, 0, kHeight, kWidth}, 2.5f));
    ASSERT_EQ(list_count(&document_->undo_list), 1);
    EXPECT_EQ(undo_newest_record()->label, 21);
    EXPECT_EQ(recorded_tokens(), std::vector<int16_t>{kImageProcessorToken});
    image_processor(kImageProcessorHighpass, 1);
    EXPECT_EQ(undo_newest_record()->label, 22);
    // The highpass ran on the softened picture, so it takes two undos, newest first, to get back
    // to the start.
    ASSERT_TRUE(undo_perform(0));
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(plane(), before) << "undo restores every pixel";
}

TEST_F(ImageProcessorTest, SharpenOnRedAloneChangesOnlyRedAndARadiusOfZeroNothing)
{
    const std::vector<uint32_t> before = plane();
    // Red keeps its default of 1, which leaves it the one channel switched on.
    ip_sharpen_green = ip_sharpen_blue = 0;
    ip_amount = 4.0f;
    image_processor(kImageProcessorSharpen, 1);
    const std::vector<uint32_t> after = plane();
    int changed = 0;
    for (size_t i = 0; i < after.size(); ++i) {
        // The mask drops the red byte, bits 16 to 23, so the top byte, green and blue must match
        // exactly.
        ASSERT_EQ(after[i] & 0xFF00FFFFu, before[i] & 0xFF00FFFFu) << i;
        changed += after[i] != before[i];
    }
    // Keeps the loop above from passing on a sharpen that did nothing.
    EXPECT_GT(changed, 50);
    EXPECT_EQ(undo_newest_record()->label, 20);
    ip_amount = 0.0f;
    // Compared with the sharpened picture, not the original, because that is what each operation
    // now starts from.
    for (int16_t op : {kImageProcessorSoften, kImageProcessorSharpen, kImageProcessorHighpass}) {
        image_processor(op, 1);
        EXPECT_EQ(plane(), after) << op;
    }
}

// The elliptical aperture hands the operation to the aperture filter: one
// step and one token, the pixels the filter gives when run on its own.
TEST_F(ImageProcessorTest, TheEllipticalApertureRunsTheApertureFilterAsOneStep)
{
    const std::vector<uint32_t> before = plane();
    ip_aperture_type = kImageProcessorAperture;
    ip_amount = 3.0f;
    image_processor(kImageProcessorSoften, 1);
    const std::vector<uint32_t> through_processor = plane();
    // Without this, the comparison at the end would also hold if neither route changed a pixel.
    EXPECT_NE(through_processor, before);
    ASSERT_EQ(list_count(&document_->undo_list), 1);
    EXPECT_EQ(undo_newest_record()->label, 21);
    EXPECT_EQ(recorded_tokens(), std::vector<int16_t>{kImageProcessorToken});
    // The filter has to start from the same pixels as the command did, so the command's step is
    // undone first.
    ASSERT_TRUE(undo_perform(0));
    ASSERT_EQ(plane(), before);
    // Amount 3 and 1.0 twice repeat the settings the command used, with highlight and shadow at
    // their defaults.
    ASSERT_TRUE(
        focus_filter_run(kFocusSoften, document_, OktRect{0, 0, kHeight, kWidth}, 3.0f, 1.0f, 1.0f, 0, 0));
    EXPECT_EQ(plane(), through_processor);
}

// The engine's passes do not stop for Escape: the finished result is taken
// back with its step.
TEST_F(ImageProcessorTest, ACancelDuringTheBlurEngineTakesTheStepBack)
{
    const std::vector<uint32_t> before = plane();
    // The press and release are queued before the command starts, so they are already waiting when
    // it looks for a cancel.
    ASSERT_TRUE(OktHeadlessPostKey(kOktKeyEscape, 0x1B, 0, true));
    ASSERT_TRUE(OktHeadlessPostKey(kOktKeyEscape, 0x1B, 0, false));
    ip_amount = 6.0f;
    image_processor(kImageProcessorSoften, 1);
    EXPECT_EQ(plane(), before);
    EXPECT_TRUE(list_is_empty(&document_->undo_list));
    // The step is dropped altogether: a cancelled run must not be available through redo either.
    EXPECT_TRUE(list_is_empty(&document_->redo_list));
    EXPECT_TRUE(recorded_tokens().empty());
    // The flag has to be down again, or the next command would begin as if cancelled.
    EXPECT_EQ(user_cancelled, 0);
}

// The preview is closed before the base class tears down the dialog and document it was opened on,
// and the front document pointer, set by hand in the test, is cleared by hand.
class ImageProcessorPreview : public fill_dialog_test::FillDialogTest {
  protected:
    void TearDown() override
    {
        effect_preview_close();
        image_processor_reset_settings();
        g_front_document = nullptr;
        FillDialogTest::TearDown();
    }
};

TEST_F(ImageProcessorPreview, ShowsTheRunsResultAndLeavesThePictureAsItWas)
{
    make_document(kHeight, kWidth, colour_at);
    g_front_document = document_;
    const std::vector<uint32_t> before = read_plane(&document_->color_plane, kHeight, kWidth);
    EffectFrame frame;
    ASSERT_TRUE(effect_frame_scope(document_, EffectFrameCommit::kSilent, &frame));
    ASSERT_TRUE(effect_preview_open(dialog_, document_, frame.rect, fill_dialog_test::kPane, 1, 0));
    ip_amount = 5.0f;
    // The last argument selects the preview: 1 draws into the pane only, 0 changes the picture.
    ASSERT_EQ(image_processor_apply(frame, frame.rect, 1), 1);
    EXPECT_EQ(read_plane(&document_->color_plane, kHeight, kWidth), before);
    // The pane's rows are kPaneSide pixels long, not kWidth, so the display is repacked to the
    // picture's row length; the top byte is masked off on both sides of the comparison.
    std::vector<uint32_t> shown(before.size());
    const auto* display = static_cast<const uint32_t*>(effect_preview_state().display_map->baseAddr);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            shown[size_t(y * kWidth + x)] = display[y * fill_dialog_test::kPaneSide + x] & 0x00FFFFFFu;
    // Can reuse the same frame because the preview left the source pixels unchanged.
    ASSERT_EQ(image_processor_apply(frame, frame.rect, 0), 1);
    std::vector<uint32_t> run = read_plane(&document_->color_plane, kHeight, kWidth);
    for (uint32_t& p : run)
        p &= 0x00FFFFFFu;
    EXPECT_EQ(shown, run);
    // (20, 14) is the dark square's corner, where a blur must show; this rules out two equal but
    // unprocessed pictures.
    EXPECT_NE(run[size_t(14 * kWidth + 20)], before[size_t(14 * kWidth + 20)] & 0x00FFFFFFu);
}

using namespace recorder_test;

// clang-format off
const TextCase kTextCases[] = {
    {"Defaults",
     "image_processor operation 0 aperture_type 0 amount 3 highlight 1 shadow 1 sharpen_red 1 sharpen_green 1 "
     "sharpen_blue 1",
     "0130 0000 0000001E 0000 0000 40400000 3F800000 3F800000 0001 0001 0001",
     "image_processor operation 0 aperture_type 0 amount  3.00000 highlight  1.00000 shadow  1.00000 "
     "sharpen_red 1 sharpen_green 1 sharpen_blue 1\n"},
    {"Sharpen",
     "image_processor operation 1 aperture_type 1 amount 12.5 highlight 0.5 shadow 0.25 sharpen_red 1 "
     "sharpen_green 0 sharpen_blue 0",
     "0130 0000 0000001E 0001 0001 41480000 3F000000 3E800000 0001 0000 0000",
     "image_processor operation 1 aperture_type 1 amount 12.50000 highlight  0.50000 shadow  0.25000 "
     "sharpen_red 1 sharpen_green 0 sharpen_blue 0\n"},
};
// clang-format on

class ImageProcessorTokenText : public RecorderTest, public testing::WithParamInterface<TextCase> {};

// The typed and the printed text differ in number format ("3" against " 3.00000"), so the stored
// bytes are what both must agree on. 0x0130 is 304, and the length 0x1E counts the 8-byte header
// too: 8 + two words (4) + three floats (12) + three words (6) = 30.
TEST_P(ImageProcessorTokenText, ParsePrintAndParseAgainGiveTheSameBytes)
{
    expect_text_round_trip(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Tokens, ImageProcessorTokenText, testing::ValuesIn(kTextCases), text_case_name);

TEST_F(RecorderTest, ImageProcessorTextIsHeldAndDamagedOrUnplayableTokensAreRefused)
{
    // Out-of-range values are clamped, not refused: operation 7 becomes 2, aperture -1 becomes 0,
    // amount 250 becomes 100 (0x42C80000), highlight 2 becomes 1, shadow -1 becomes 0 and the red
    // flag 5 becomes 1.
    EXPECT_EQ(parse_line("image_processor operation 7 aperture_type -1 amount 250 highlight 2 shadow -1 "
                         "sharpen_red 5 sharpen_green 0 sharpen_blue 1"),
              hex("0130 0000 0000001E 0002 0000 42C80000 3F800000 00000000 0001 0000 0001"));
    // A missing field is not filled from the defaults; the line gives no token at all.
    EXPECT_TRUE(parse_line("image_processor operation 0 aperture_type 0 amount 3").empty());
    // Each length agrees with its own bytes but is not 30: one word short (28), one word over
    // (32), and a bare header (8).
    const char* damaged[] = {"0130 0000 0000001C 0000 0000 40400000 3F800000 3F800000 0001 0001",
                             "0130 0000 00000020 0000 0000 40400000 3F800000 3F800000 0001 0001 0001 0000",
                             "0130 0000 00000008"};
    for (const char* stored : damaged) {
        EXPECT_EQ(run(kScriptOpPrintText, hex(stored)), 0) << stored;
        EXPECT_EQ(run(kScriptOpExecute, hex(stored)), 0) << stored;
    }
    // A dialog and a label no operation has, or an amount that is no number.
    const char* unplayable[] = {"0130 0000 0000001E 0003 0000 40400000 3F800000 3F800000 0001 0001 0001",
                                "0130 0000 0000001E FFFF 0000 40400000 3F800000 3F800000 0001 0001 0001",
                                "0130 0000 0000001E 0000 0002 40400000 3F800000 3F800000 0001 0001 0001",
                                "0130 0000 0000001E 0000 0000 7FC00000 3F800000 3F800000 0001 0001 0001"};
    // These have the right length, so only their values can stop them: operations 3 and -1,
    // aperture type 2, and a NaN amount.
    for (const char* stored : unplayable)
        EXPECT_EQ(run(kScriptOpExecute, hex(stored)), 0) << stored;
    // A refused token must not leave its operation behind in the settings.
    EXPECT_EQ(ip_operation, 0);
}

} // namespace
} // namespace image_processor_test
