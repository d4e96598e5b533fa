// Colour overlay: the strength of an opacity, the row mix of both models,
// rendering a rectangle of the canvas with each kind of source, a replay
// that names no source, one undo step per run, and the "color_overlay" token.
#include "raster/color_overlay.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "brush/brush_state.h"
#include "raster/blend_tables.h"
#include "raster/dither_tables.h"
#include "raster/picture.h"
#include "raster/pixel_colour.h"
#include "raster/tile_rows.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "shell/front_document.h"
#include "tests/raster/undo/undo_fixture.h"
#include "tests/script/recorder_fixture.h"

namespace {

TEST(ColorOverlayStrength, MagnitudeRoundedAndLimitedWithTheSignApart)
{
    struct Case {
        double opacity;
        uint16_t want;
        bool negative;
    };
    const Case cases[] = {
        {0.0, 0, false},      {1.0, 0xFFFF, false}, {0.5, 0x8000, false},
        {-0.5, 0x8000, true}, {0.3, 19661, false},  {-0.3, 19661, true},
        {-1.0, 0xFFFF, true}, {1e-6, 0, false},     {0.99999, 65535, false},
    };
    for (const Case& c : cases) {
        bool negative = !c.negative;
        EXPECT_EQ(color_overlay_strength(c.opacity, &negative), c.want) << c.opacity;
        EXPECT_EQ(negative, c.negative) << c.opacity;
    }
}

class ColorOverlayTest : public UndoTest {
  protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        ASSERT_TRUE(load_blend_tables());
        ASSERT_TRUE(dither_tables_init());
        saved_ = color_overlay_settings();
        saved_primary_ = primary_color;
        primary_color = 0x00FF0000;
        // A grey ramp across, the top byte varying down.
        for (int16_t y = 0; y < kHeight; ++y) {
            std::vector<uint32_t> row(kWidth);
            for (int x = 0; x < kWidth; ++x) {
                const uint32_t g = uint32_t(x) & 0xFF;
                row[size_t(x)] = (uint32_t(y & 0xFF) << 24) | g * 0x010101u;
            }
            ASSERT_TRUE(tile_grid_put_row(&document_->color_plane, y, 0, kWidth, row.data()));
        }
    }
    void TearDown() override
    {
        color_overlay_settings() = saved_;
        primary_color = saved_primary_;
        while (!list_is_empty(&document_->undo_list))
            undo_record_free(document_->undo_list.next);
        while (!list_is_empty(&document_->redo_list))
            redo_record_free(document_->redo_list.next);
        UndoTest::TearDown();
    }
    std::vector<uint32_t> canvas() { return read_plane(&document_->color_plane, kHeight, kWidth); }

    ColorOverlaySettings saved_;
    uint32_t saved_primary_ = 0;
};

// Model 1 at strength 0 gives every pixel back as it was; full strength
// gives the colour with the pixel's top byte.
TEST_F(ColorOverlayTest, DitheredMixAtZeroKeepsAndAtFullGivesTheColour)
{
    std::vector<uint32_t> row(256), kept;
    for (uint32_t i = 0; i < 256; ++i)
        row[i] = (i << 24) | (i * 0x9E3779u & 0xFFFFFF);
    kept = row;
    color_overlay_mix_row(row.data(), nullptr, 256, 0x00123456, 0, kOverlayDithered, false);
    EXPECT_EQ(row, kept);
    std::vector<uint8_t> none(256, 0);
    color_overlay_mix_row(row.data(), none.data(), 256, 0x00123456, 0xFFFF, kOverlayDithered, false);
    EXPECT_EQ(row, kept) << "coverage 0 weighs (0 x C + 127) / 255 = 0";
    color_overlay_mix_row(row.data(), nullptr, 256, 0x00123456, 0xFFFF, kOverlayDithered, false);
    for (uint32_t i = 0; i < 256; ++i)
        EXPECT_EQ(row[i], (i << 24) | 0x123456u) << i;
}

// Under model 0 the sign plays no part; under model 1 it pushes away.
TEST_F(ColorOverlayTest, TheSignMattersOnlyToTheDitheredModel)
{
    std::vector<uint32_t> positive(200), negative;
    for (uint32_t i = 0; i < 200; ++i)
        positive[i] = 0x40000000u | (i * 0x010203u);
    negative = positive;
    std::vector<uint8_t> coverage(200);
    for (uint32_t i = 0; i < 200; ++i)
        coverage[i] = uint8_t(i);
    bool sign = false;
    const uint16_t strength = color_overlay_strength(-0.4, &sign);
    ASSERT_TRUE(sign);
    color_overlay_mix_row(positive.data(), coverage.data(), 200, 0x00FF8000, strength, kOverlayTableBlend,
                          false);
    color_overlay_mix_row(negative.data(), coverage.data(), 200, 0x00FF8000, strength, kOverlayTableBlend,
                          true);
    EXPECT_EQ(positive, negative);
    // Away from pure red by 0.5 from mid grey: the red channel falls, blue rises.
    uint32_t away = 0x00808080;
    color_overlay_mix_row(&away, nullptr, 1, 0x00FF0000, 0x8000, kOverlayDithered, true);
    EXPECT_EQ(away, mix_colors_away(0x00808080, 0x00FF0000, 0x8000));
    EXPECT_LT((away >> 16) & 0xFF, 0x80u);
}

// The rectangle alone changes: using 1 with full strength paints the
// colour there, the top bytes kept; using 3 weighs by luminance, so the
// black column stays black.
TEST_F(ColorOverlayTest, RenderChangesOnlyTheRectangleAndKeepsTopBytes)
{
    ColorOverlaySettings& settings = color_overlay_settings();
    settings.opacity = 1.0;
    settings.model = kOverlayDithered;
    const std::vector<uint32_t> before = canvas();
    const OktRect rect{10, 20, 30, 50}; // top, left, bottom, right
    ASSERT_TRUE(color_overlay_render(document_, rect, kOverlayUniform, 0, 0));
    const std::vector<uint32_t> after = canvas();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const size_t i = size_t(y) * kWidth + size_t(x);
            const bool inside = y >= 10 && y < 30 && x >= 20 && x < 50;
            EXPECT_EQ(after[i], inside ? (before[i] & 0xFF000000u) | 0x00FF0000u : before[i])
                << x << "," << y;
        }

    const OktRect column{0, 256, 5, 258}; // x = 256 is black (x & 0xFF = 0), 257 nearly
    ASSERT_TRUE(color_overlay_render(document_, column, kOverlayImageLuminance, 0, 0));
    uint32_t black = 0;
    ASSERT_TRUE(tile_grid_get_row(&document_->color_plane, 2, 256, 1, &black));
    EXPECT_EQ(black, before[2 * kWidth + 256]);
}

// A source that names nothing, a channel that does not exist or an opacity
// that is no number end the run before anything changes.
TEST_F(ColorOverlayTest, ARunWithNoSourceOrNoNumberChangesNothing)
{
    ColorOverlaySettings& settings = color_overlay_settings();
    settings.model = kOverlayDithered;
    const std::vector<uint32_t> before = canvas();
    const OktRect rect{0, 0, 40, 40};
    settings.opacity = 1.0;
    for (int16_t using_source : {int16_t(kOverlayNothing), int16_t(6), int16_t(40), int16_t(0), int16_t(-3)})
        EXPECT_FALSE(color_overlay_render(document_, rect, using_source, 0, 0)) << using_source;
    settings.opacity = std::nan("");
    EXPECT_FALSE(color_overlay_render(document_, rect, kOverlayUniform, 0, 0));
    EXPECT_EQ(canvas(), before);
}

// A replay is one step and one token; a replay whose source names nothing
// leaves the picture, the history and the recording as they were.
TEST_F(ColorOverlayTest, AReplayIsOneUndoStepAndOneTokenUnlessItNamesNoSource)
{
    ColorOverlaySettings& settings = color_overlay_settings();
    settings.opacity = 0.5;
    settings.model = kOverlayTableBlend;
    const std::vector<uint32_t> before = canvas();

    settings.using_source = kOverlayNothing;
    color_overlay_dialog(1);
    EXPECT_EQ(canvas(), before);
    EXPECT_TRUE(list_is_empty(&document_->undo_list));
    EXPECT_TRUE(recorded_tokens().empty());

    settings.using_source = kOverlayUniform;
    color_overlay_dialog(1);
    EXPECT_NE(canvas(), before);
    ASSERT_EQ(list_count(&document_->undo_list), 1);
    EXPECT_EQ(undo_record_of(document_->undo_list.next)->label, kColorOverlayUndoLabel);
    EXPECT_EQ(recorded_tokens(), std::vector<int16_t>{kColorOverlayToken});
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(canvas(), before);
}

// ---- the script command ----

using recorder_test::hex;
using recorder_test::TextCase;

class ColorOverlayTokenText : public recorder_test::RecorderTest,
                              public testing::WithParamInterface<TextCase> {};

TEST_P(ColorOverlayTokenText, ParsesToTheBytesAndPrintsBack)
{
    expect_text_round_trip(GetParam());
}

// 24 bytes: the header, the opacity as a 12-byte real, using, model.
INSTANTIATE_TEST_SUITE_P(
    Lines, ColorOverlayTokenText,
    testing::Values(TextCase{"Quarter", "color_overlay opacity 0.25 using 3 model 1",
                             "0012 0000 00000018 3FFD 3FFD 8000 0000 0000 0000 0003 0001",
                             "color_overlay opacity  0.25000 using 3 model 1\n"},
                    TextCase{"Zero", "color_overlay opacity 0 using 1 model 0",
                             "0012 0000 00000018 0000 0000 0000 0000 0000 0000 0001 0000",
                             "color_overlay opacity  0.00000 using 1 model 0\n"},
                    // The text form holds using to 1..5, model to 0..1 and the opacity to 0..1.
                    TextCase{"Held", "color_overlay opacity 7 using 9 model 5",
                             "0012 0000 00000018 3FFF 3FFF 8000 0000 0000 0000 0005 0001",
                             "color_overlay opacity  1.00000 using 5 model 1\n"}),
    recorder_test::text_case_name);

TEST_F(ColorOverlayTokenText, BadLinesWriteNothingAndDamagedTokensAreRefused)
{
    for (const char* line :
         {"color_overlay", "color_overlay opacity 0.5", "color_overlay opacity 0.5 using 2",
          "color_overlay opacity 0.5 using 2 model 0 more", "color_overlay using 2 model 0"})
        EXPECT_TRUE(parse_line(line).empty()) << line;
    for (const char* stored : {"0012 0000 00000008", "0012 0000 00000016 3FFD 3FFD 8000 0000 0000 0000 0003",
                               "0012 0000 0000001A 3FFD 3FFD 8000 0000 0000 0000 0003 0001 0000"})
        EXPECT_EQ(print_tokens(hex(stored)), "") << stored;
}

// A played opacity that is no number is refused, and the settings stay.
TEST_F(ColorOverlayTokenText, APlayedOpacityThatIsNoNumberIsRefused)
{
    const ColorOverlaySettings saved = color_overlay_settings();
    color_overlay_settings().opacity = 0.75;
    EXPECT_EQ(run(kScriptOpExecute, hex("0012 0000 00000018 43FF 43FF C000 0000 0000 0000 0001 0000")), 0);
    EXPECT_EQ(color_overlay_settings().opacity, 0.75);
    color_overlay_settings() = saved;
}

} // namespace
