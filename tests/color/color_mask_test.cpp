// Color Mask and Color Select: the weight of a distance, the 12-bit
// parameters, the three weight tables (the hue circle wrapping), the mask
// byte and a row's bytes, both commands on a canvas with their undo steps,
// tokens and cancels, and the "color_mask" / "color_select" token.
#include "color/color_mask.h"

#include <vector>

#include <gtest/gtest.h>

#include "layers/channel_list.h"
#include "layers/mask_records.h"
#include "platform/okt_events.h"
#include "platform/okt_fixmath.h"
#include "platform/okt_headless.h"
#include "platform/okt_input.h"
#include "raster/pixel_colour.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "tests/layers/floater_moves_fixture.h"
#include "tests/layers/selection_fixture.h"
#include "tests/script/recorder_fixture.h"
#include "toolkit/user_abort.h"

namespace color_mask_test {
namespace {

// ---- the weight of a distance -------------------------------------------------------

struct WeightCase {
    const char* name;
    // The signed distance, the extent and the feather, in 12-bit units. The weight is full up to a
    // - b, halves at a and is gone from a + b: with 500 and 100 it falls between 400 and 600.
    int16_t d, a, b;
    // The weight in 16.16, so 65536 is 1.0.
    int32_t want;
};
// Worked from 2t^3 - 3t^2 + 1 with t = (b + |d| - a) / 2b in 16.16.
const WeightCase kWeightCases[] = {
    {"NoCoreFullAtTheHue", 0, 818, 818, 65536},
    {"NoCoreZeroAt1636", 1636, 818, 818, 0},
    {"NoCoreZeroAtMinus1636", -1636, 818, 818, 0},
    {"NoCoreBeyond", 1637, 818, 818, 0},
    {"NoCoreHalfWay", 818, 818, 818, 32768},
    {"CoreInside", 399, 500, 100, 65536},
    {"CoreInnerEdge", -400, 500, 100, 65536},
    {"CoreMiddle", 500, 500, 100, 32768},
    // t = 50 / 200 = 16384: 2 x 1024 - 3 x 4096 + 65536.
    {"CoreQuarter", -450, 500, 100, 55296},
    {"CoreOuterEdge", 600, 500, 100, 0},
    {"FeatherZeroInside", 99, 100, 0, 65536},
    {"FeatherZeroAtTheExtent", -100, 100, 0, 65536},
    {"FeatherZeroBeyond", 101, 100, 0, 0},
    {"ExtentZeroFeatherZeroOnlyTheColour", 0, 0, 0, 65536},
    {"ExtentZeroFeatherZeroNextIsOut", 1, 0, 0, 0},
};
// One test per row of the table, so a wrong value is reported under the row's own name.
class ColorWeight : public testing::TestWithParam<WeightCase> {};
TEST_P(ColorWeight, MatchesTheWorkedValue)
{
    const WeightCase& c = GetParam();
    // With b zero the formula above would divide by zero. Those rows expect a hard step instead:
    // full weight up to and including a, nothing from a + 1.
    EXPECT_EQ(color_weight_of_distance(c.d, c.a, c.b), c.want);
}
// The name becomes part of the test's name, so it must be unique in the table and hold nothing but
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ColorWeight, testing::ValuesIn(kWeightCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// The smooth step falls from the inner to the outer edge, alike on both
// sides; the 16.16 roundings may lift it by a unit or two on the way.
TEST(ColorWeightRamp, FallsAcrossTheFeatherAlikeOnBothSides)
{
    // Starts at the peak, so the first step away from the colour is already compared with full
    // weight.
    int32_t last = color_weight_of_distance(0, 818, 818);
    // Runs a few steps past the outer edge at 818 + 818 = 1636, to take in the flat zero behind
    // it.
    for (int16_t d = 1; d <= 1640; ++d) {
        const int32_t w = color_weight_of_distance(d, 818, 818);
        ASSERT_LE(w, last + 2) << d;
        ASSERT_GE(w, 0) << d;
        ASSERT_LE(w, 65536) << d;
        ASSERT_EQ(w, color_weight_of_distance(int16_t(-d), 818, 818)) << d;
        last = w;
    }
    // A quarter of the way, t = 409 / 1636 = 0.25, the curve gives about 55296. The bound is
    // 57344, so a core that is too wide fails here.
    EXPECT_LT(color_weight_of_distance(409, 818, 818), 65536 * 7 / 8);
    // At three quarters, t = 0.75, the curve gives about 10240, well above the bound of 3096. A
    // ramp that drops to zero too early fails.
    EXPECT_GT(color_weight_of_distance(1227, 818, 818), 65536 / 16 - 1000);
}

TEST(ColorWeightParams, ConvertExtentAndFeatherTo12Bits)
{
    struct Case {
        OktFixed extent, feather;
        // In units where 4095 is 1.0. An extent of 2.0 gives 8190, more than 12 bits hold but
        // within int16_t.
        int16_t want_extent, want_feather;
    };
    // The feather is a share of the extent, not a width of its own: 0.5 of 4095 gives 2047, and an
    // extent of 0 leaves no feather whatever its setting. Fractions are dropped: 13107 x 4095 /
    // 65536 = 818.99 becomes 818.
    const Case cases[] = {
        {13107, 0x10000, 818, 818},     // 0.2 and 1.0: the hue's start values
        {0x10000, 0x8000, 4095, 2047},  // 1.0 and 0.5
        {0x20000, 0x10000, 8190, 8190}, // the largest
        {0x10000, 0, 4095, 0},          {0, 0x10000, 0, 0},
    };
    for (const Case& c : cases) {
        const ColorWeightParams12 p = color_weight_params12(c.extent, c.feather);
        EXPECT_EQ(p.extent, c.want_extent) << c.extent;
        EXPECT_EQ(p.feather, c.want_feather) << c.extent;
    }
}

// ---- the tables ---------------------------------------------------------------------------

class ColorWeightTablesTest : public testing::Test {
  protected:
    // The tables are one global set, and building weights without them does nothing, so they must
    // exist before a test builds any.
    void SetUp() override { ASSERT_TRUE(alloc_color_weights()); }
    void TearDown() override { free_color_weights(); }
};

TEST_F(ColorWeightTablesTest, EachTableIsTheWeightOfItsDistanceAndTheHueWraps)
{
    // A hue of 0 puts the peak on the table's first entry, so half of the ramp has to come out at
    // the table's far end.
    const uint32_t color = 0x000000FF; // blue: hue 0
    HLS12 hls;
    rgb_to_hls12(color, &hls);
    ASSERT_EQ(hls.hue, 0);
    // The pairs are extent and feather for hue, saturation and lightness. They differ in shape on
    // purpose: no core, a core of 800 with a ramp to 1200, and a hard edge at 2000.
    build_color_weights(color, 818, 818, 1000, 200, 2000, 0);
    const ColorWeightTables& t = *color_weight_tables();
    EXPECT_EQ(t.hue[0], 65536);
    EXPECT_EQ(t.hue[1636], 0);
    // Across 0: entry 4096 - k lies k below the hue.
    for (int k : {1, 100, 818, 1500, 1636, 2047})
        EXPECT_EQ(t.hue[size_t(4096 - k)], t.hue[size_t(k)]) << k;
    // Mirrored entries would also agree if both were zero. This one, at half weight, shows that
    // the ramp really crosses the end of the table.
    EXPECT_GT(t.hue[4096 - 818], 0);
    // Saturation and lightness are not circles: the plain signed difference counts, and nothing
    // wraps from 4095 to 0.
    for (int j = 0; j < kColorWeightEntries; ++j) {
        ASSERT_EQ(t.saturation[size_t(j)], color_weight_of_distance(int16_t(j - hls.saturation), 1000, 200))
            << j;
        ASSERT_EQ(t.lightness[size_t(j)], color_weight_of_distance(int16_t(j - hls.lightness), 2000, 0)) << j;
    }
}

TEST_F(ColorWeightTablesTest, RedAtTheStartValuesHasNoCore)
{
    // A reference to the settings shared by the whole program, hence the copy put back at the end.
    // The checks in between are EXPECTs, which do not leave the test early.
    ColorMaskSettings& s = color_mask_settings();
    const ColorMaskSettings saved = s;
    s = ColorMaskSettings{};
    s.color = 0x00FF0000;
    // Turns the settings into 12-bit parameters and fills the tables the fixture allocated. The
    // start values 0.2 and 1.0 give 818 and 818 for the hue.
    color_mask_set_weights();
    const ColorWeightTables& t = *color_weight_tables();
    HLS12 red;
    rgb_to_hls12(0x00FF0000, &red);
    EXPECT_EQ(t.hue[size_t(red.hue)], 65536);
    // No full-weight core: the weight falls from the first steps away.
    EXPECT_LT(t.hue[size_t(red.hue + 20)], 65536);
    EXPECT_LT(t.hue[size_t(red.hue - 20)], 65536);
    // At the extent itself t = 818 / 1636 = 0.5, and the curve gives exactly half.
    EXPECT_EQ(t.hue[size_t(red.hue + 818)], 32768);
    // Still 136 steps inside the outer edge, so a small weight must be left.
    EXPECT_GT(t.hue[size_t(red.hue + 1500)], 0);
    EXPECT_EQ(t.hue[size_t(red.hue + 1636)], 0);
    // The index may fall below zero. Keeping 12 bits folds it onto the circle of 4096 entries, as
    // -1 becomes 4095.
    EXPECT_EQ(t.hue[size_t((red.hue - 1636) & 0xFFF)], 0);
    // Saturation and lightness at 1.0 with feather 1.0 (4095 each): full
    // weight only at the colour's own values.
    EXPECT_EQ(t.saturation[size_t(red.saturation)], 65536);
    EXPECT_EQ(t.lightness[size_t(red.lightness)], 65536);
    s = saved;
}

// Membership rounds as the framework's OktFixMul does, twice.
TEST_F(ColorWeightTablesTest, MembershipIsTheProductOfTheThreeWeightsRoundedTwice)
{
    build_color_weights(0x00C08040, 818, 818, 4095, 2047, 4095, 4095);
    const ColorWeightTables& t = *color_weight_tables();
    // The steps visit 111 x 10 x 16 = 17760 combinations spread over the three ranges. Walking all
    // 4096 values of each would take 2^36 steps.
    for (int16_t h = 0; h < 4096; h += 37)
        for (int16_t s = 0; s < 4096; s += 411)
            for (int16_t l = 0; l < 4096; l += 257) {
                // The order counts: hue times saturation is rounded first, then multiplied by
                // lightness. Another grouping can differ in the last unit.
                const int32_t want =
                    OktFixMul(OktFixMul(t.hue[size_t(h)], t.saturation[size_t(s)]), t.lightness[size_t(l)]);
                ASSERT_EQ(color_weight_membership(t, HLS12{h, s, l}), want) << h << " " << s << " " << l;
            }
}

TEST(ColorWeightStorage, BuildWithoutTablesDoesNothingAndAllocKeepsTheSet)
{
    // Makes the starting state certain, whatever an earlier test left allocated.
    free_color_weights();
    EXPECT_EQ(color_weight_tables(), nullptr);
    build_color_weights(0x00FF0000, 1, 1, 1, 1, 1, 1); // no crash
    ASSERT_TRUE(alloc_color_weights());
    ColorWeightTables* first = color_weight_tables();
    // A second call must keep the existing set. If it made a new one, pointers handed out before
    // and the weights already built would be lost.
    ASSERT_TRUE(alloc_color_weights());
    EXPECT_EQ(color_weight_tables(), first);
    free_color_weights();
    EXPECT_EQ(color_weight_tables(), nullptr);
}

// ---- the mask bytes ------------------------------------------------------------------------

TEST(ColorMaskByte, MatchingColoursGiveZeroUnlessInverted)
{
    struct Case {
        // The weight in 16.16, from 0 to 65536.
        int32_t w;
        bool invert;
        // The selection's sense: 0 is fully selected, 255 not at all.
        uint8_t want;
    };
    // The expected bytes follow from dividing by 256 without the remainder and holding 256 at 255.
    // Inverted, the weight itself is divided: 256 gives 1, 255 gives 0. Otherwise it is 65536 less
    // the weight: 65280 leaves 256 and gives 1, 65281 leaves 255 and gives 0.
    const Case cases[] = {{65536, false, 0},   {65536, true, 255}, {0, false, 255},   {0, true, 0},
                          {32768, false, 128}, {32768, true, 128}, {65535, false, 0}, {256, true, 1},
                          {255, true, 0},      {65281, false, 0},  {65280, false, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(color_mask_byte(c.w, c.invert), c.want) << c.w << " " << c.invert;
}

TEST_F(ColorWeightTablesTest, ARowOnALayerKeepsTransparentPixelsOut)
{
    // An extent of 8190 without feather exceeds the largest possible distance, 4095, so saturation
    // and lightness have full weight everywhere and the hue alone decides.
    build_color_weights(0x00FF0000, 100, 0, 8190, 0, 8190, 0); // red hues only
    // The top bytes are 0, 200 and 255 on the red pixels, 0 and 16 on the blue ones. On a layer
    // they mean transparency.
    const uint32_t pixels[] = {0x00FF0000, 0xC8FF0000, 0xFFFF0000, 0x000000FF, 0x100000FF};
    uint8_t canvas[5], layer[5], inverted[5];
    // The first flag inverts, the second says that the pixels belong to a layer. Without the
    // second the top bytes must have no influence.
    color_mask_row(pixels, 5, *color_weight_tables(), false, false, canvas);
    color_mask_row(pixels, 5, *color_weight_tables(), false, true, layer);
    color_mask_row(pixels, 5, *color_weight_tables(), true, true, inverted);
    EXPECT_EQ(std::vector<uint8_t>(canvas, canvas + 5), (std::vector<uint8_t>{0, 0, 0, 255, 255}));
    // The result is the larger of mask byte and transparency: the second red pixel matches and
    // would get 0, but its 200 stands.
    EXPECT_EQ(std::vector<uint8_t>(layer, layer + 5), (std::vector<uint8_t>{0, 200, 255, 255, 255}));
    // The transparency is applied after the inversion: the last blue pixel inverts to 0 and is
    // then raised to 16.
    EXPECT_EQ(std::vector<uint8_t>(inverted, inverted + 5), (std::vector<uint8_t>{255, 255, 255, 0, 16}));
}

// ---- on a document --------------------------------------------------------------------------

class ColorMaskDocument : public SelectionTest {
  protected:
    void SetUp() override
    {
        SelectionTest::SetUp();
        // The commands record undo steps, so the pool must be open before the first one runs.
        ASSERT_TRUE(undo_pool_init());
        saved_ = color_mask_settings();
        // Red on the left, blue from column 200, every pixel unselected.
        std::vector<uint32_t> row(kWidth);
        // The top byte of 255 means unselected, so a selected pixel can only come from the command
        // under test.
        for (int32_t x = 0; x < kWidth; ++x)
            row[size_t(x)] = x < kSplit ? 0xFFFF0000u : 0xFF0000FFu;
        for (int16_t y = 0; y < kHeight; ++y)
            ASSERT_TRUE(tile_grid_put_row(&document_->color_plane, y, 0, kWidth, row.data()));
        ColorMaskSettings& s = color_mask_settings();
        // The red pixels are exactly the chosen colour, so their weight is full. Blue fails on the
        // hue, which has a hard edge without feather. Every mask byte is therefore 0 or 255, with
        // no values between to allow for.
        s = ColorMaskSettings{};
        s.hue_feather = 0.0;
        s.sat_extent = s.light_extent = 2.0;
        s.color = 0x00FF0000;
        // A latch left set by another test would cancel the first command here.
        user_cancelled = 0;
    }
    void TearDown() override
    {
        color_mask_settings() = saved_;
        user_cancelled = 0;
        free_color_weights();
        // The order matters: the global pointer is cleared before its picture is released, and the
        // picture goes while the undo pool is still open.
        g_front_document = nullptr;
        picture_release(document_);
        document_ = nullptr;
        undo_pool_close();
        SelectionTest::TearDown();
    }
    // The top bytes of row `y`.
    std::vector<uint8_t> top_row(int16_t y)
    {
        std::vector<uint32_t> row(kWidth);
        // An EXPECT, because a fatal assertion returns without a value and so cannot stand in a
        // function that has a result.
        EXPECT_TRUE(tile_grid_get_row(&document_->color_plane, y, 0, kWidth, row.data()));
        std::vector<uint8_t> tops(kWidth);
        for (int32_t x = 0; x < kWidth; ++x)
            tops[size_t(x)] = uint8_t(row[size_t(x)] >> 24);
        return tops;
    }
    std::vector<uint8_t> split_row(uint8_t left, uint8_t right)
    {
        std::vector<uint8_t> want(kWidth, right);
        std::fill(want.begin(), want.begin() + kSplit, left);
        return want;
    }
    std::vector<uint8_t> mask_row(MaskRecord* mask, int16_t y)
    {
        std::vector<uint8_t> values(kWidth);
        mask_read_row(mask, y, 0, kWidth, values.data());
        return values;
    }
    // Queues the key's press and release before a command starts, so that its cancel check finds
    // them. The result goes back to the caller, which can then stop the test if the key could not
    // be posted.
    static bool post_escape()
    {
        return OktHeadlessPostKey(kOktKeyEscape, 0x1B, 0, true) &&
               OktHeadlessPostKey(kOktKeyEscape, 0x1B, 0, false);
    }
    // How many tokens 109 were recorded.
    size_t mask_tokens() const
    {
        // Counts this one token and passes over all others, so a comparison of counts does not
        // depend on what else gets recorded.
        size_t n = 0;
        for (const RecordedHeader& h : recorded())
            n += h.id == kColorMaskToken ? 1 : 0;
        return n;
    }

    static constexpr int32_t kSplit = 200;
    ColorMaskSettings saved_;
};

TEST_F(ColorMaskDocument, ColorSelectSelectsTheMatchingColourAsOneStepAndOneToken)
{
    const std::vector<uint32_t> before = canvas_rows();
    // The command also runs without this, as the inverted case shows. Allocating first gives the
    // later check for null its meaning: the command releases even a set that was there before it.
    ASSERT_TRUE(alloc_color_weights());
    color_mask_set_weights();
    // The second argument chooses the result: 1 writes the selection, 0 makes a new mask.
    color_mask_dialog(1, 1);
    for (int16_t y : {int16_t(0), int16_t(150), int16_t(kHeight - 1)})
        EXPECT_EQ(top_row(y), split_row(0, 255)) << y;
    // The colours are never touched.
    const std::vector<uint32_t> after = canvas_rows();
    // Compared without the top byte, which holds the selection and is meant to change.
    for (size_t i = 0; i < after.size(); ++i)
        ASSERT_EQ(after[i] & 0x00FFFFFFu, before[i] & 0x00FFFFFFu) << i;
    // Both commands share one token; the auxiliary value tells which of them ran.
    EXPECT_EQ(recorded().back(), (RecordedHeader{kColorMaskToken, kColorMaskTokenAuxSelect}));
    ASSERT_EQ(list_count(&document_->undo_list), 1);
    EXPECT_EQ(undo_record_of(document_->undo_list.next)->label, kColorMaskUndoLabel);
    EXPECT_EQ(color_weight_tables(), nullptr) << "the tables live for one operation";
    // Compared with the top bytes included, so the old selection must return as well.
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(canvas_rows(), before);
}

TEST_F(ColorMaskDocument, InvertSelectsEverythingElse)
{
    color_mask_settings().invert = true;
    color_mask_dialog(1, 1);
    EXPECT_EQ(top_row(10), split_row(255, 0));
}

TEST_F(ColorMaskDocument, ColorMaskMakesANewMaskChannelThatUndoRemovesAndRedoBrings)
{
    const std::vector<uint32_t> before = canvas_rows();
    color_mask_dialog(1, 0);
    const std::vector<MaskRecord*> masks = user_masks_of(document_);
    // Fatal, because the first mask is read right after.
    ASSERT_EQ(masks.size(), 1u);
    ChannelNode* current = get_current_channel(document_);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->kind, kChannelKindDocumentMask);
    EXPECT_EQ(current->mask, masks[0]);
    for (int16_t y : {int16_t(0), int16_t(kHeight - 1)})
        EXPECT_EQ(mask_row(masks[0], y), split_row(0, 255)) << y;
    EXPECT_EQ(canvas_rows(), before) << "a mask leaves the selection alone";
    EXPECT_EQ(recorded().back(), (RecordedHeader{kColorMaskToken, kColorMaskTokenAuxMask}));
    // Making the mask and filling it count as one step, so a single Undo removes both.
    ASSERT_EQ(list_count(&document_->undo_list), 1);
    EXPECT_EQ(undo_record_of(document_->undo_list.next)->label, kColorMaskNewMaskUndoLabel);
    ASSERT_TRUE(undo_perform(0));
    EXPECT_TRUE(user_masks_of(document_).empty());
    ASSERT_TRUE(redo_perform());
    // Asked for again, since Undo took the first mask out of the document and the old pointer need
    // not name the one Redo brings.
    const std::vector<MaskRecord*> again = user_masks_of(document_);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(mask_row(again[0], 77), split_row(0, 255));
}

TEST_F(ColorMaskDocument, ACancelledColorSelectChangesAndRecordsNothing)
{
    const std::vector<uint32_t> before = canvas_rows();
    const size_t tokens = recorded().size();
    ASSERT_TRUE(post_escape());
    color_mask_dialog(1, 1);
    EXPECT_EQ(canvas_rows(), before);
    EXPECT_TRUE(list_is_empty(&document_->undo_list));
    // An empty redo list matters too: a cancelled change must not come back through Redo.
    EXPECT_TRUE(list_is_empty(&document_->redo_list));
    EXPECT_EQ(recorded().size(), tokens);
    EXPECT_EQ(user_cancelled, 0) << "the abort flag is cleared";
}

TEST_F(ColorMaskDocument, ACancelledColorMaskLeavesNoMaskAndUndoesNoEarlierStep)
{
    // An earlier step that the cancel must leave alone.
    color_mask_dialog(1, 1);
    ASSERT_EQ(list_count(&document_->undo_list), 1);
    const std::vector<uint32_t> selected = canvas_rows();
    const size_t tokens = mask_tokens();
    ASSERT_TRUE(post_escape());
    color_mask_dialog(1, 0);
    EXPECT_TRUE(user_masks_of(document_).empty());
    ChannelNode* current = get_current_channel(document_);
    // Either state is right after the cancel; what must not remain is a mask as current channel.
    EXPECT_TRUE(current == nullptr || current->kind == kChannelKindComposite);
    // The one step left is the earlier selection. Undoing one step too many would make this 0, and
    // a forgotten one would make it 2.
    EXPECT_EQ(list_count(&document_->undo_list), 1);
    EXPECT_EQ(mask_tokens(), tokens);
    // The earlier selection stays as it was made (Color Mask drops the
    // selection's activity, not its bytes).
    EXPECT_EQ(canvas_rows(), selected);
}

TEST_F(ColorMaskDocument, WithoutAFrontDocumentNothingHappens)
{
    g_front_document = nullptr;
    color_mask_dialog(1, 1);
    // Put back before the checks, so they look at the same document the command had to leave
    // alone.
    g_front_document = document_;
    EXPECT_TRUE(list_is_empty(&document_->undo_list));
    EXPECT_EQ(top_row(0), std::vector<uint8_t>(kWidth, 255));
}

// ---- on a layer ------------------------------------------------------------------------------

class ColorMaskLayer : public FloaterMovesTest {
  protected:
    void SetUp() override
    {
        FloaterMovesTest::SetUp();
        ASSERT_TRUE(alloc_color_weights());
        // Built directly rather than from the settings, because these tests call the apply
        // function without the command around it.
        build_color_weights(0x00FF0000, 100, 0, 8190, 0, 8190, 0); // red hues
        // A red layer over rows 10..29, columns 40..89 of the picture: its
        // column 0 blue, column 1 red but mostly transparent.
        layer_ = image("L", OktRect{10, 40, 30, 90}, 0x00FF0000u);
        // Pixels are placed by picture coordinates, so column 40 is the layer's column 0. Here the
        // top byte is transparency: 0 is opaque, 0xC8 is 200.
        for (int16_t y = 10; y < 30; ++y) {
            put_pixel(layer_, 40, y, 0x000000FFu);
            put_pixel(layer_, 41, y, 0xC8FF0000u);
        }
    }
    void TearDown() override
    {
        free_color_weights();
        FloaterMovesTest::TearDown();
    }
    uint8_t canvas_top(int16_t x, int16_t y) { return uint8_t(canvas_at(x, y) >> 24); }
    FloaterRecord* layer_ = nullptr;
};

// The mask bytes land in the canvas under the layer (its origin added);
// transparent pixels keep at least their transparency; the rest of the
// canvas keeps its bytes.
TEST_F(ColorMaskLayer, ASelectionOnALayerGoesIntoTheCanvasUnderIt)
{
    // The rectangle is in the layer's own coordinates, 20 rows by 50 columns. The layer's origin
    // at row 10, column 40 puts it on canvas rows 10 to 29 and columns 40 to 89.
    ASSERT_TRUE(color_mask_apply(layer_, OktRect{0, 0, 20, 50}, 1, 0));
    for (int16_t y : {int16_t(10), int16_t(29)}) {
        EXPECT_EQ(canvas_top(40, y), 255) << "blue is far";
        EXPECT_EQ(canvas_top(41, y), 200) << "transparency kept";
        EXPECT_EQ(canvas_top(42, y), 0);
        EXPECT_EQ(canvas_top(89, y), 0);
        EXPECT_EQ(canvas_top(39, y), 255) << "left of the layer";
        EXPECT_EQ(canvas_top(90, y), 255) << "right of the layer";
    }
    // The rows just above and below the layer would change if its origin were off by one.
    EXPECT_EQ(canvas_top(50, 9), 255);
    EXPECT_EQ(canvas_top(50, 30), 255);
    EXPECT_EQ(canvas_at(42, 10) & 0x00FFFFFFu, kCanvasFill & 0x00FFFFFFu) << "colours untouched";
}

// With a document mask current and no selection asked for, the bytes go
// into the mask at the layer's place in the picture.
TEST_F(ColorMaskLayer, AMaskRunOnALayerWritesTheMaskAtThePicturePlace)
{
    MaskRecord* mask = add_user_mask(document_, document_, nullptr);
    ASSERT_NE(mask, nullptr);
    ChannelNode* node =
        add_channel_node(document_, document_, kChannelKindDocumentMask, mask->mask_name, mask);
    ASSERT_NE(node, nullptr);
    select_channel(document_, node);
    // Filled with 255 beforehand, so any lower value read later must come from the run.
    fill_mask_rect_full(mask, OktRect{0, 0, kHeight, kWidth});
    const std::vector<uint32_t> canvas = canvas_rows();
    // The third argument is 0 here, which sends the bytes to the current mask instead of the
    // selection.
    ASSERT_TRUE(color_mask_apply(layer_, OktRect{0, 0, 20, 50}, 0, 0));
    uint8_t row[100] = {};
    mask_read_row(mask, 15, 0, 100, row);
    EXPECT_EQ(row[39], 255) << "left of the layer: as the mask was";
    EXPECT_EQ(row[40], 255);
    EXPECT_EQ(row[41], 200);
    EXPECT_EQ(row[42], 0);
    EXPECT_EQ(row[89], 0);
    EXPECT_EQ(row[90], 255);
    mask_read_row(mask, 9, 0, 100, row);
    EXPECT_EQ(row[50], 255) << "above the layer";
    EXPECT_EQ(canvas_rows(), canvas) << "the selection is left alone";
    // Taken down from the user to the used: another channel becomes current first, then the node
    // goes, then the mask it refers to.
    select_channel(document_, get_channel_by_row(document_, 0));
    remove_channel_node(document_, node);
    remove_user_mask(document_, mask);
}

// ---- the script command ---------------------------------------------------------------------

using recorder_test::hex;
using recorder_test::TextCase;

// The parameter is there for the table of lines only. The TEST_F cases on this class have none and
// must not call GetParam.
class ColorMaskTokenText : public recorder_test::RecorderTest,
                           public testing::WithParamInterface<TextCase> {};

TEST_P(ColorMaskTokenText, ParsesToTheBytesAndPrintsBack)
{
    // A case holds the typed line, the stored words and the printed line. The last may differ from
    // the first: 0.2 is stored as 0x3333, or 13107 / 65536, and printed as 0.20000, and values out
    // of range come back held.
    expect_text_round_trip(GetParam());
}

// 38 bytes: the header, hue extent and feather, saturation extent and
// feather, lightness extent and feather (16.16), the colour, invert.
INSTANTIATE_TEST_SUITE_P(
    Lines, ColorMaskTokenText,
    testing::Values(
        TextCase{"SelectStartValues",
                 "color_select hf 0.2 he 1 sf 1 se 1 vf 1 ve 1 red 255 green 0 blue 0 inv 0",
                 "006D 0000 00000026 00003333 00010000 00010000 00010000 00010000 00010000 00FF0000 0000",
                 "color_select hf    0.20000 he    1.00000 sf    1.00000 se    1.00000 vf    1.00000 ve    "
                 "1.00000 "
                 "red 255 green 0 blue 0 inv 0\n"},
        // Each keyword carries its own item: "hf" the hue extent, "he" its feather.
        TextCase{
            "MaskDistinctItems",
            "color_mask hf 1.5 he 0.25 sf 0.75 se 0.5 vf 0.125 ve 0.0625 red 1 green 2 blue 3 inv 1",
            "006D 0001 00000026 00018000 00004000 0000C000 00008000 00002000 00001000 00010203 0001",
            "color_mask hf    1.50000 he    0.25000 sf    0.75000 se    0.50000 vf    0.12500 ve    0.06250 "
            "red 1 green 2 blue 3 inv 1\n"},
        // Extents are held to 0..2, feathers to 0..1, colours and inv to 0..255.
        TextCase{
            "Held", "color_mask hf 3 he 2 sf -1 se 0.5 vf 2 ve -4 red 300 green 12 blue 7 inv 900",
            "006D 0001 00000026 00020000 00010000 00000000 00008000 00020000 00000000 00FF0C07 00FF",
            "color_mask hf    2.00000 he    1.00000 sf    0.00000 se    0.50000 vf    2.00000 ve    0.00000 "
            "red 255 green 12 blue 7 inv 255\n"}),
    recorder_test::text_case_name);

TEST_F(ColorMaskTokenText, BadLinesWriteNothingAndDamagedTokensAreRefused)
{
    // In turn: no values, the last item missing, a word too many, two keywords exchanged, and a
    // word in place of a number. The items are thus all required, in fixed order.
    for (const char* line : {"color_mask", "color_mask hf 0.2 he 1 sf 1 se 1 vf 1 ve 1 red 1 green 2 blue 3",
                             "color_select hf 0.2 he 1 sf 1 se 1 vf 1 ve 1 red 1 green 2 blue 3 inv 0 more",
                             "color_select he 1 hf 0.2 sf 1 se 1 vf 1 ve 1 red 1 green 2 blue 3 inv 0",
                             "color_mask hf x he 1 sf 1 se 1 vf 1 ve 1 red 1 green 2 blue 3 inv 0"})
        EXPECT_TRUE(parse_line(line).empty()) << line;
    // Three lengths that are not 38: the header alone with 8, 36 without the invert word, and 40
    // with one word too many.
    for (const char* stored :
         {"006D 0000 00000008",
          "006D 0000 00000024 00003333 00010000 00010000 00010000 00010000 00010000 00FF0000",
          "006D 0000 00000028 00003333 00010000 00010000 00010000 00010000 00010000 00FF0000 0000 0000"})
        EXPECT_EQ(print_tokens(hex(stored)), "") << stored;
}

// A played token is held to what the dialog offers before it runs.
TEST_F(ColorMaskTokenText, APlayedTokenIsHeldToTheDialogsRanges)
{
    // Playing a token writes its values into the shared settings, so they are saved here and put
    // back at the end.
    const ColorMaskSettings saved = color_mask_settings();
    // The values are 5.0, 3.0, -1.0, 0.5, 1.5 and -32768.0. Those out of range end at the nearest
    // limit: 2.0, 1.0, 0.0 and, for the last, 0.0.
    ASSERT_EQ(run(kScriptOpExecute, hex("006D 0000 00000026 00050000 00030000 FFFF0000 00008000 00018000 "
                                        "80000000 12345678 0007")),
              1);
    const ColorMaskSettings& s = color_mask_settings();
    EXPECT_EQ(s.hue_extent, 2.0);
    EXPECT_EQ(s.hue_feather, 1.0);
    EXPECT_EQ(s.sat_extent, 0.0);
    EXPECT_EQ(s.sat_feather, 0.5);
    EXPECT_EQ(s.light_extent, 1.5);
    EXPECT_EQ(s.light_feather, 0.0);
    // The top byte 0x12 is dropped, leaving the three colour bytes.
    EXPECT_EQ(s.color, 0x00345678u);
    // The stored word is 7: any value but zero counts as set, not just 1.
    EXPECT_TRUE(s.invert);
    EXPECT_EQ(color_weight_tables(), nullptr);
    color_mask_settings() = saved;
}

} // namespace
} // namespace color_mask_test
