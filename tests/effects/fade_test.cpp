// Fade of the latest step: its weight, the area of the tiles the step saved,
// 0 and 100 percent, the canvas's selection byte kept, Undo after it, the
// steps it refuses (from the menu and from a played token alike), and
// token 36.
#include "effects/fade.h"

#include <vector>

#include <gtest/gtest.h>

#include "effects/posterize.h"
#include "layers/channel_list.h"
#include "raster/dither_tables.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "shell/alerts.h"
#include "tests/color/current_mask_fixture.h"
#include "tests/layers/floater_drops_fixture.h"
#include "tests/script/recorder_fixture.h"
#include "toolkit/user_abort.h"

namespace fade_test {
namespace {

using namespace floater_drops_test;

constexpr int16_t kHeight = 300, kWidth = 500;

// The top byte varies: on the canvas it is the selection mask, which a fade
// keeps; every byte of the colour differs from its posterized value.
uint32_t colour_at(int32_t x, int32_t y)
{
    return uint32_t((x + y) & 0xFF) << 24 | (uint32_t(x * 7 + y + 1) & 0xFF) << 16 |
           (uint32_t(y * 3 + 5) & 0xFF) << 8 | uint32_t((x + 9) & 0xFF);
}

TEST(FadeWeight, FollowsThePercentage)
{
    EXPECT_EQ(fade_weight(50 * double(0.01f)), 32767u);
    EXPECT_EQ(fade_weight(100 * double(0.01f)), 65535u);
    EXPECT_EQ(fade_weight(0.0), 0u);
    EXPECT_EQ(fade_weight(-1.0), 0u);
    EXPECT_EQ(fade_weight(2.0), 65535u);
}

class FadeTest : public FloaterDropsTest {
  protected:
    void SetUp() override
    {
        FloaterDropsTest::SetUp();
        make_front_document(kHeight, kWidth, 0);
        // Nothing selected, so that the posterize below changes every pixel.
        fill(document_, [](int32_t x, int32_t y) { return colour_at(x, y) & 0x00FFFFFFu; });
        ASSERT_TRUE(dither_tables_init());
        saved_levels_ = posterize_levels;
        saved_percent_ = fade_percent;
        clear_alert_log();
    }
    void TearDown() override
    {
        posterize_levels = saved_levels_;
        fade_percent = saved_percent_;
        document_->current_channel = nullptr;
        FloaterDropsTest::TearDown();
    }
    std::vector<uint32_t> plane(FloaterRecord* record)
    {
        return read_plane(&record->color_plane, record->height, record->width);
    }
    // A pixel step to fade: posterize to two levels.
    void posterize_step()
    {
        posterize_levels = 2;
        posterize(1);
        ASSERT_EQ(list_count(&document_->undo_list), 1);
        clear_recorded_tokens();
    }
    int16_t saved_levels_ = 8, saved_percent_ = 50;
    ChannelNode transparency_;
};

TEST_F(FadeTest, HundredGivesBackThePictureAndZeroLeavesTheResult)
{
    const std::vector<uint32_t> before = plane(document_);
    posterize_step();
    const std::vector<uint32_t> result = plane(document_);
    ASSERT_TRUE(fade_apply(0.0));
    EXPECT_EQ(plane(document_), result);
    ASSERT_TRUE(fade_apply(100 * double(0.01f)));
    EXPECT_EQ(plane(document_), before);
    EXPECT_EQ(list_count(&document_->undo_list), 1) << "no step of its own";
}

// Half way: each colour byte between the two pictures and near their mean;
// the selection byte of the live canvas stays; Undo takes back the faded
// step whole.
TEST_F(FadeTest, HalfwayMixesAndKeepsTheCanvasMaskByteAndUndoTakesTheStepBack)
{
    const std::vector<uint32_t> before = plane(document_);
    posterize_step();
    // The selection bytes change after the step: the fade must keep these.
    fill(document_, [&](int32_t x, int32_t y) {
        uint32_t p = 0;
        (void)tile_grid_get_row(&document_->color_plane, int16_t(y), int16_t(x), 1, &p);
        return (p & 0x00FFFFFFu) | (colour_at(x, y) & 0xFF000000u);
    });
    const std::vector<uint32_t> result = plane(document_);
    ASSERT_TRUE(fade_apply(50 * double(0.01f)));
    const std::vector<uint32_t> faded = plane(document_);
    for (size_t i = 0; i < faded.size(); ++i) {
        ASSERT_EQ(faded[i] >> 24, result[i] >> 24) << i;
        for (int s = 0; s < 24; s += 8) {
            const int a = int(result[i] >> s & 0xFF), b = int(before[i] >> s & 0xFF),
                      g = int(faded[i] >> s & 0xFF);
            ASSERT_LE(std::abs(2 * g - a - b), 2) << i << " byte " << s;
        }
    }
    ASSERT_TRUE(undo_perform(0));
    const std::vector<uint32_t> undone = plane(document_);
    for (size_t i = 0; i < undone.size(); ++i)
        ASSERT_EQ(undone[i] & 0x00FFFFFFu, before[i] & 0x00FFFFFFu) << i;
}

// After Undo and Redo the step still holds the picture before it.
TEST_F(FadeTest, AStepUndoneAndRedoneFadesBackToThePictureBeforeIt)
{
    const std::vector<uint32_t> before = plane(document_);
    posterize_step();
    ASSERT_TRUE(undo_perform(0));
    ASSERT_TRUE(redo_perform());
    ASSERT_TRUE(fade_apply(1.0));
    EXPECT_EQ(plane(document_), before);
}

TEST_F(FadeTest, TheAreaIsTheSavedTilesWithinThePicture)
{
    posterize_step();
    UndoRecord* step = fade_step(document_);
    ASSERT_NE(step, nullptr);
    OktRect area{};
    ASSERT_TRUE(fade_changed_area(*step, &area));
    EXPECT_EQ(area.top, 0);
    EXPECT_EQ(area.left, 0);
    EXPECT_EQ(area.bottom, kHeight);
    EXPECT_EQ(area.right, kWidth);
}

TEST_F(FadeTest, ALayerStepMovesAllFourBytesAndItsAreaIsInCanvasCoordinates)
{
    FloaterRecord* layer = add_layer(&document_->floaters, 250, 260, 40, 60,
                                     [](int32_t x, int32_t y) { return colour_at(x, y); });
    ASSERT_NE(layer, nullptr);
    layer->selected = 1;
    set_current_floater(document_, layer);
    const std::vector<uint32_t> before = plane(layer);
    posterize_step();
    UndoRecord* step = fade_step(document_);
    ASSERT_NE(step, nullptr);
    OktRect area{};
    ASSERT_TRUE(fade_changed_area(*step, &area));
    EXPECT_EQ(area.top, layer->v);
    EXPECT_EQ(area.left, layer->h);
    ASSERT_TRUE(fade_apply(1.0));
    EXPECT_EQ(plane(layer), before);
}

// From the menu and from a played token: nothing happens and nothing is
// recorded after a mask step, a mask channel's step, a layer resized since,
// or with no step at all.
TEST_F(FadeTest, TheStepsFadeRefusesChangeNothing)
{
    EXPECT_EQ(fade_step(document_), nullptr) << "no step";
    EXPECT_FALSE(fade_apply(1.0));

    FloaterRecord* layer =
        add_layer(&document_->floaters, 10, 20, 40, 60, [](int32_t x, int32_t y) { return colour_at(x, y); });
    ASSERT_NE(layer, nullptr);
    layer->selected = 1;
    set_current_floater(document_, layer);
    transparency_.kind = kChannelKindUnused;
    transparency_.owner = layer;
    document_->current_channel = &transparency_;
    posterize_step();
    EXPECT_EQ(fade_step(document_), nullptr) << "a mask step";
    document_->current_channel = nullptr;

    posterize(1);
    ASSERT_NE(fade_step(document_), nullptr);
    const std::vector<uint32_t> kept = plane(layer);
    layer->width = int16_t(layer->width - 1);
    EXPECT_EQ(fade_step(document_), nullptr) << "the layer was resized";
    clear_recorded_tokens();
    fade();
    EXPECT_FALSE(fade_apply(1.0));
    layer->width = int16_t(layer->width + 1);
    EXPECT_EQ(plane(layer), kept);
    EXPECT_TRUE(recorded_tokens().empty());

    set_current_floater(document_, nullptr);
    layer->selected = 0;
    (void)color_test::add_current_document_mask(document_, kWidth, kHeight,
                                                [](int32_t x, int32_t) { return x; });
    posterize(1);
    EXPECT_EQ(fade_step(document_), nullptr) << "a mask channel's step";
}

using namespace recorder_test;

// clang-format off
const TextCase kTextCases[] = {
    {"Half", "fade 50", "0024 0000 0000000A 0032", "fade 50\n"},
    {"None", "fade 0", "0024 0000 0000000A 0000", "fade 0\n"},
    {"All", "fade 100", "0024 0000 0000000A 0064", "fade 100\n"},
};
// clang-format on

class FadeTokenText : public RecorderTest, public testing::WithParamInterface<TextCase> {};

TEST_P(FadeTokenText, ParsePrintAndParseAgainGiveTheSameBytes)
{
    expect_text_round_trip(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Tokens, FadeTokenText, testing::ValuesIn(kTextCases), text_case_name);

TEST_F(RecorderTest, FadeTextIsClampedAndDamagedTokensRefused)
{
    EXPECT_EQ(parse_line("fade 150"), hex("0024 0000 0000000A 0064"));
    EXPECT_EQ(parse_line("fade -3"), hex("0024 0000 0000000A 0000"));
    EXPECT_TRUE(parse_line("fade").empty());
    EXPECT_TRUE(parse_line("fade 5 6").empty());
    for (const char* stored : {"0024 0000 0000000C 0032 0000", "0024 0000 00000008"}) {
        EXPECT_EQ(run(kScriptOpPrintText, hex(stored)), 0) << stored;
        EXPECT_EQ(run(kScriptOpExecute, hex(stored)), 0) << stored;
    }
    const ScriptTokenEntry* entry = script_token_entry(kFadeToken);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->registration_flags, kFadeTokenFlags);
}

} // namespace
} // namespace fade_test
