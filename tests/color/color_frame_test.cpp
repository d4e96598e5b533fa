// The colour commands' frame through its two commands: the tables engine and
// Negative on the canvas, through an oval selection, on a document mask, on a
// floater's transparency and on a group; one undo step each, a cancel that
// leaves nothing behind, and the tokens they record.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "color/color_tables.h"
#include "color/negative.h"
#include "effects/effect_frame.h"
#include "layers/channel_list.h"
#include "layers/mask_records.h"
#include "platform/okt_headless.h"
#include "platform/okt_input.h"
#include "raster/dither_tables.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "shell/alerts.h"
#include "tests/color/current_mask_fixture.h"
#include "tests/layers/floater_drops_fixture.h"
#include "toolkit/user_abort.h"

namespace {

using namespace floater_drops_test;

constexpr int16_t kFrameHeight = 300, kFrameWidth = 500; // two tile columns, two tile rows

// Every colour different; the top byte 255: nothing selected, but no
// selection is active until a test makes one.
uint32_t frame_colour(int32_t x, int32_t y)
{
    return 0xFF000000u | (uint32_t(x * 7 + y) & 0xFF) << 16 | (uint32_t(y * 3) & 0xFF) << 8 |
           uint32_t(x & 0xFF);
}

// The oval of the selection tests: inside it the canvas's mask byte is 0
// (fully selected), outside 255, and a soft rim between them 128.
uint32_t oval_weight(int32_t x, int32_t y)
{
    const double dx = (x - 250 + 0.5) / 200.0, dy = (y - 150 + 0.5) / 100.0;
    const double r = dx * dx + dy * dy;
    return r < 0.9 ? 0 : r < 1.0 ? 128 : 255;
}

// Each colour byte of `got` lies between those of `a` and `b`.
bool between(uint32_t got, uint32_t a, uint32_t b)
{
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t g = (got >> shift) & 0xFF, p = (a >> shift) & 0xFF, q = (b >> shift) & 0xFF;
        if (g < std::min(p, q) || g > std::max(p, q))
            return false;
    }
    return true;
}

// A row changed through the oval: the selected part exactly as changed, the
// rest exactly as it was, the rim in between; the top bytes kept.
void expect_changed_through_oval(const std::vector<uint32_t>& before, const std::vector<uint32_t>& after,
                                 uint32_t bits)
{
    int rim = 0;
    for (int32_t y = 0; y < 300; ++y)
        for (int32_t x = 0; x < 500; ++x) {
            const size_t i = size_t(y) * 500 + size_t(x);
            const uint32_t weight = oval_weight(x, y);
            if (weight == 0)
                ASSERT_EQ(after[i], before[i] ^ bits) << x << "," << y;
            else if (weight == 255)
                ASSERT_EQ(after[i], before[i]) << x << "," << y;
            else {
                ++rim;
                ASSERT_EQ(after[i] >> 24, before[i] >> 24) << x << "," << y;
                ASSERT_TRUE(between(after[i], before[i], before[i] ^ bits)) << x << "," << y;
            }
        }
    EXPECT_GT(rim, 100);
}

class ColorFrameTest : public FloaterDropsTest {
  protected:
    void SetUp() override
    {
        FloaterDropsTest::SetUp();
        make_front_document(kFrameHeight, kFrameWidth, 0);
        fill(document_, frame_colour);
        // The selection mixes draw their rounding from the noise rings.
        ASSERT_TRUE(dither_tables_init());
        ASSERT_TRUE(alloc_color_tables());
        identity_color_tables();
        clear_alert_log();
        user_cancelled = 0;
    }
    void TearDown() override
    {
        identity_color_tables();
        user_cancelled = 0;
        clear_alert_log();
        FloaterDropsTest::TearDown();
    }
    std::vector<uint32_t> plane(FloaterRecord* record)
    {
        return read_plane(&record->color_plane, record->height, record->width);
    }
    void invert_colour_tables()
    {
        ColorCorrectionTables& t = *color_correction_tables();
        for (int i = 0; i < 256; ++i) {
            t.red[i] = uint8_t(255 - i);
            t.green[i] = uint8_t(255 - i);
            t.blue[i] = uint8_t(255 - i);
            t.alpha[i] = uint8_t(255 - i);
        }
        clear_color_tables_identity();
    }
    // An oval selection on the canvas, traced.
    void select_oval()
    {
        fill(document_, [](int32_t x, int32_t y) {
            return (frame_colour(x, y) & 0x00FFFFFFu) | oval_weight(x, y) << 24;
        });
        document_->has_selection = 1;
        document_->marquee_traced = 1;
        document_->marquee_bounds = OktRect{50, 50, 250, 450};
    }
    // A document mask made the current channel; its values a pattern.
    MaskRecord* current_document_mask()
    {
        return color_test::add_current_document_mask(document_, kFrameWidth, kFrameHeight,
                                                     [](int32_t x, int32_t y) { return x + 2 * y; });
    }
    static std::vector<uint8_t> mask_values(MaskRecord* mask)
    {
        std::vector<uint8_t> values(size_t(kFrameHeight) * kFrameWidth);
        for (int16_t y = 0; y < kFrameHeight; ++y)
            mask_read_row(mask, y, 0, kFrameWidth, &values[size_t(y) * kFrameWidth]);
        return values;
    }
    UndoRecord* newest_step() { return undo_newest_record(); }
    // `layer` made the current floater with its transparency the current
    // channel.
    void make_transparency_current(FloaterRecord* layer)
    {
        layer->selected = 1;
        set_current_floater(document_, layer);
        transparency_.kind = kChannelKindUnused;
        transparency_.owner = layer;
        document_->current_channel = &transparency_;
    }
    ChannelNode transparency_;
    // Escape pressed and released, waiting for the next cancel check.
    static void press_escape()
    {
        ASSERT_TRUE(OktHeadlessPostKey(kOktKeyEscape, 0x1B, 0, true));
        ASSERT_TRUE(OktHeadlessPostKey(kOktKeyEscape, 0x1B, 0, false));
    }
};

TEST_F(ColorFrameTest, TablesMapTheWholeCanvasAsOneStepAndUndoGivesItBack)
{
    const std::vector<uint32_t> before = plane(document_);
    invert_colour_tables();
    ASSERT_TRUE(apply_color_tables(kCorrectColorsUndoLabel));
    const std::vector<uint32_t> after = plane(document_);
    for (size_t i = 0; i < after.size(); ++i)
        ASSERT_EQ(after[i], before[i] ^ 0x00FFFFFFu) << i;
    ASSERT_EQ(list_count(&document_->undo_list), 1);
    EXPECT_EQ(newest_step()->label, kCorrectColorsUndoLabel);
    EXPECT_TRUE(recorded_tokens().empty()) << "the engine records nothing itself";
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(plane(document_), before);
}

// Inside the oval every pixel is mapped exactly, outside it none is, its rim
// partly; the top bytes (the selection) are kept.
TEST_F(ColorFrameTest, AnOvalSelectionLimitsTheChange)
{
    select_oval();
    const std::vector<uint32_t> before = plane(document_);
    invert_colour_tables();
    ASSERT_TRUE(apply_color_tables(67));
    expect_changed_through_oval(before, plane(document_), 0x00FFFFFFu);
    EXPECT_EQ(newest_step()->label, 67);
}

// A document mask's values pass through the blue table; the colours stay.
TEST_F(ColorFrameTest, AMaskChannelGoesThroughTheBlueTable)
{
    MaskRecord* mask = current_document_mask();
    const std::vector<uint8_t> values = mask_values(mask);
    const std::vector<uint32_t> colours = plane(document_);
    ColorCorrectionTables& t = *color_correction_tables();
    for (int i = 0; i < 256; ++i) {
        t.blue[i] = uint8_t(i / 4);
        t.red[i] = t.green[i] = 0;
    }
    clear_color_tables_identity();
    ASSERT_TRUE(apply_color_tables(kCorrectColorsUndoLabel));
    const std::vector<uint8_t> mapped = mask_values(mask);
    for (size_t i = 0; i < mapped.size(); ++i)
        ASSERT_EQ(mapped[i], values[i] / 4) << i;
    EXPECT_EQ(plane(document_), colours);
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(mask_values(mask), values);
}

// On a floater with its transparency current, the top byte goes through the
// alpha table and the colours stay.
TEST_F(ColorFrameTest, TheTransparencyChannelGoesThroughTheAlphaTable)
{
    FloaterRecord* layer = add_layer(&document_->floaters, 10, 20, 40, 60, [](int32_t x, int32_t y) {
        return uint32_t(x * 4) << 24 | uint32_t(0x010203 * (y + 1));
    });
    ASSERT_NE(layer, nullptr);
    make_transparency_current(layer);
    const std::vector<uint32_t> before = plane(layer);
    invert_colour_tables();
    ColorCorrectionTables& t = *color_correction_tables();
    for (int i = 0; i < 256; ++i)
        t.alpha[i] = uint8_t(i / 2);
    ASSERT_TRUE(apply_color_tables(kCorrectColorsUndoLabel));
    const std::vector<uint32_t> after = plane(layer);
    for (size_t i = 0; i < after.size(); ++i)
        ASSERT_EQ(after[i], ((before[i] >> 25) << 24) | (before[i] & 0x00FFFFFFu)) << i;
    EXPECT_EQ(newest_step()->selection_step, 1) << "the step's mask flag";
    document_->current_channel = nullptr;
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(plane(layer), before);
}

// A cancel during the run takes the change back at once: the picture as it
// was, no step to undo or redo, and the latch left set for the caller.
TEST_F(ColorFrameTest, ACancelledRunLeavesNothingBehind)
{
    const std::vector<uint32_t> before = plane(document_);
    invert_colour_tables();
    press_escape();
    EXPECT_FALSE(apply_color_tables(kCorrectColorsUndoLabel));
    EXPECT_EQ(user_cancelled, 1);
    EXPECT_EQ(plane(document_), before);
    EXPECT_TRUE(list_is_empty(&document_->undo_list));
    EXPECT_TRUE(list_is_empty(&document_->redo_list));
    EXPECT_TRUE(recorded_tokens().empty()) << "not even the undo is recorded";
}

TEST_F(ColorFrameTest, NoTablesOrNoDocumentDoNothing)
{
    g_front_document = nullptr;
    EXPECT_FALSE(apply_color_tables(kCorrectColorsUndoLabel));
    negative();
    g_front_document = document_;
    EXPECT_TRUE(list_is_empty(&document_->undo_list));
    EXPECT_TRUE(recorded_tokens().empty());
}

// ---- Negative ----

TEST_F(ColorFrameTest, NegativeInvertsTheColoursAndTwiceGivesThemBack)
{
    fill(document_, [](int32_t, int32_t) { return 0x00123456u; });
    negative();
    for (uint32_t p : plane(document_))
        ASSERT_EQ(p, 0x00EDCBA9u);
    EXPECT_EQ(recorded_tokens(), std::vector<int16_t>{kNegativeToken});
    EXPECT_EQ(newest_step()->label, kNegativeUndoLabel);
    fill(document_, frame_colour);
    const std::vector<uint32_t> before = plane(document_);
    negative();
    negative();
    EXPECT_EQ(plane(document_), before);
    EXPECT_EQ(list_count(&document_->undo_list), 3);
}

TEST_F(ColorFrameTest, NegativeKeepsPixelsOutsideTheOval)
{
    select_oval();
    const std::vector<uint32_t> before = plane(document_);
    negative();
    expect_changed_through_oval(before, plane(document_), 0x00FFFFFFu);
}

TEST_F(ColorFrameTest, NegativeOfAMaskAndOfTheTransparencyUndoesItself)
{
    MaskRecord* mask = current_document_mask();
    const std::vector<uint8_t> values = mask_values(mask);
    const std::vector<uint32_t> colours = plane(document_);
    negative();
    const std::vector<uint8_t> inverted = mask_values(mask);
    for (size_t i = 0; i < inverted.size(); ++i)
        ASSERT_EQ(inverted[i], 255 - values[i]) << i;
    EXPECT_EQ(plane(document_), colours);
    negative();
    EXPECT_EQ(mask_values(mask), values);

    FloaterRecord* layer = add_layer(&document_->floaters, 5, 5, 20, 30, [](int32_t x, int32_t y) {
        return uint32_t(x + y) << 24 | 0x00345678u;
    });
    ASSERT_NE(layer, nullptr);
    make_transparency_current(layer);
    const std::vector<uint32_t> before = plane(layer);
    negative();
    const std::vector<uint32_t> after = plane(layer);
    for (size_t i = 0; i < after.size(); ++i)
        ASSERT_EQ(after[i], before[i] ^ 0xFF000000u) << i;
    negative();
    EXPECT_EQ(plane(layer), before);
    document_->current_channel = nullptr;
}

TEST_F(ColorFrameTest, NegativeOnAGroupDoesNothingAndRecordsNothing)
{
    FloaterRecord* group =
        add_record<FloaterRecord>(&document_->floaters, kFloaterGroup, OktRect{0, 0, 10, 10});
    group->selected = 1;
    set_current_floater(document_, group);
    const std::vector<uint32_t> before = plane(document_);
    negative();
    EXPECT_EQ(plane(document_), before);
    EXPECT_TRUE(list_is_empty(&document_->undo_list));
    EXPECT_TRUE(recorded_tokens().empty());
}

TEST_F(ColorFrameTest, ACancelledNegativeIsTakenBackAndClearsTheLatch)
{
    // A step made before must survive the cancel.
    negative();
    ASSERT_EQ(list_count(&document_->undo_list), 1);
    UndoRecord* earlier = newest_step();
    clear_recorded_tokens();
    const std::vector<uint32_t> before = plane(document_);
    press_escape();
    negative();
    EXPECT_EQ(plane(document_), before);
    EXPECT_EQ(user_cancelled, 0);
    EXPECT_EQ(list_count(&document_->undo_list), 1);
    EXPECT_EQ(newest_step(), earlier);
    EXPECT_TRUE(recorded_tokens().empty());
}

TEST(NegativeRow, XorOfEveryWord)
{
    std::vector<uint32_t> row = {0x00123456, 0xFF000000, 0x80FFFFFF};
    negative_row(row.data(), 3, kNegativeColorBits);
    EXPECT_EQ(row, (std::vector<uint32_t>{0x00EDCBA9, 0xFFFFFFFF, 0x80000000}));
    negative_row(row.data(), 2, kNegativeTopBits);
    EXPECT_EQ(row, (std::vector<uint32_t>{0xFFEDCBA9, 0x00FFFFFF, 0x80000000}));
    negative_row(row.data(), 0, kNegativeColorBits);
    EXPECT_EQ(row[0], 0xFFEDCBA9u);
}

} // namespace

// The scope of a floater hanging over the picture's right edge, with its
// layer mask current but without values: by the channel there is no scope; by
// the layer it is the whole floater and by the picture only the part over
// the canvas, both with the colour as target and no channel.
TEST_F(ColorFrameTest, TheScopeIsClippedByTheChannelTheLayerOrThePicture)
{
    FloaterRecord* layer = add_layer(&document_->floaters, 450, 100, 40, 100,
                                     [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(x + y); });
    ASSERT_NE(layer, nullptr);
    layer->selected = 1;
    set_current_floater(document_, layer);
    ChannelNode empty_mask;
    empty_mask.kind = kChannelKindLayerMask;
    empty_mask.owner = layer;
    document_->current_channel = &empty_mask;

    EffectFrame frame;
    EXPECT_FALSE(effect_frame_scope(document_, EffectFrameCommit::kAsk, &frame, EffectFrameClip::kChannel));
    struct Case {
        EffectFrameClip clip;
        OktRect rect;
    };
    for (const Case& c : {Case{EffectFrameClip::kLayer, OktRect{0, 0, 40, 100}},
                          Case{EffectFrameClip::kPicture, OktRect{0, 0, 40, 50}}}) {
        SCOPED_TRACE(int(c.clip));
        frame = EffectFrame{};
        ASSERT_TRUE(effect_frame_scope(document_, EffectFrameCommit::kAsk, &frame, c.clip));
        EXPECT_EQ(frame.document, document_);
        EXPECT_EQ(frame.layer, layer);
        EXPECT_TRUE(frame.on_floater);
        EXPECT_EQ(frame.channel, nullptr);
        EXPECT_EQ(frame.target, EffectFrameTarget::kColor);
        EXPECT_EQ(frame.blend, 0);
        EXPECT_EQ(frame.rect.top, c.rect.top);
        EXPECT_EQ(frame.rect.left, c.rect.left);
        EXPECT_EQ(frame.rect.bottom, c.rect.bottom);
        EXPECT_EQ(frame.rect.right, c.rect.right);
    }
    document_->current_channel = nullptr;
}
