// The script commands of floating, Fill and the flips: each line's token
// bytes and printed form, damaged tokens refused, and the values a played
// fill token may not carry.
#include <cmath>

#include <gtest/gtest.h>

#include "layers/fill_flip.h"
#include "layers/selection_floating.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/undo/undo_engine.h"
#include "tests/layers/played_document_fixture.h"

namespace {

using recorder_test::hex;
using recorder_test::TextCase;

class FillFlipTokenText : public recorder_test::RecorderTest, public testing::WithParamInterface<TextCase> {};

TEST_P(FillFlipTokenText, ParsesToTheBytesAndPrintsBack)
{
    expect_text_round_trip(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Lines, FillFlipTokenText,
    testing::Values(TextCase{"FloatSelection", "float_selection top 10 left 20 bottom 30 right 40",
                             "001F 0000 00000012 0000 000A 0014 001E 0028",
                             "float_selection top 10 left 20 bottom 30 right 40\n"},
                    TextCase{"FloatSelectionBoth",
                             "float_selection top -5 left 0 bottom 3 right 32767 rectangular option",
                             "001F 0000 00000012 0101 FFFB 0000 0003 7FFF",
                             "float_selection top -5 left 0 bottom 3 right 32767 rectangular option\n"},
                    TextCase{"FloatSelectionRectangular",
                             "float_selection top 1 left 2 bottom 3 right 4 rectangular",
                             "001F 0000 00000012 0100 0001 0002 0003 0004",
                             "float_selection top 1 left 2 bottom 3 right 4 rectangular\n"},
                    TextCase{"FloatSelectionCopy", "float_selection top 1 left 2 bottom 3 right 4 option",
                             "001F 0000 00000012 0001 0001 0002 0003 0004",
                             "float_selection top 1 left 2 bottom 3 right 4 option\n"},
                    TextCase{"Fill", "fill with 3", "0030 0000 0000000A 0003", "fill with 3\n"},
                    TextCase{"FillWithoutSource", "fill", "0030 0000 0000000A 0000", "fill with 0\n"},
                    // The parse holds the source to 0..20 and 0..255.
                    TextCase{"FillSourceHeld", "fill with 99", "0030 0000 0000000A 0014", "fill with 20\n"},
                    TextCase{"Fill3", "fill_3 with 255", "0073 0000 0000000A 00FF", "fill_3 with 255\n"},
                    TextCase{"OpacityFill3", "opac_fill_3 with 1 opacity 0.5",
                             "0091 0000 00000016 0001 3FFE 3FFE 8000 0000 0000 0000",
                             "opac_fill_3 with 1 opacity  0.50000\n"},
                    TextCase{"OpacityFill3Held", "opac_fill_3 with 0 opacity 7",
                             "0091 0000 00000016 0000 3FFF 3FFF 8000 0000 0000 0000",
                             "opac_fill_3 with 0 opacity  1.00000\n"},
                    TextCase{"FlipVertical", "flip_vertical", "002D 0000 00000008", "flip_vertical\n"},
                    TextCase{"FlipHorizontal", "flip_horizontal", "002E 0000 00000008", "flip_horizontal\n"}),
    recorder_test::text_case_name);

TEST_F(FillFlipTokenText, BadLinesWriteNothing)
{
    for (const char* line :
         {"float_selection top 1 left 2 bottom 3", "float_selection top 1 left 2 bottom 3 right 4 copy",
          "fill with", "fill_3", "opac_fill_3 with 1", "flip_vertical now", "flip_horizontal 2"})
        EXPECT_TRUE(parse_line(line).empty()) << line;
}

// A token of another length is refused, and printing goes no further.
TEST_F(FillFlipTokenText, DamagedTokensAreRefused)
{
    for (const char* stored :
         {"001F 0000 00000010 0000 000A 0014 001E", "001F 0000 00000014 0000 000A 0014 001E 0028 0000",
          "0073 0000 00000008", "0091 0000 0000000A 0001", "0030 0000 0000000C 0001 0000",
          "002D 0000 0000000A 0000", "002E 0000 0000000A 0000"})
        EXPECT_EQ(print_tokens(hex(stored)), "") << stored;
}

// A fill token of length 8 is the old form of source 0.
TEST_F(FillFlipTokenText, TheShortFillTokenPrintsAsSourceZero)
{
    EXPECT_EQ(print_tokens(hex("0030 0000 00000008")), "fill with 0\n");
}

// Played, a source outside the four or an opacity that is not a number is
// refused before anything changes.
TEST_F(FillFlipTokenText, PlayedFillsRefuseValuesOutsideTheirRange)
{
    fill_source = kFillSourceColor;
    fill_opacity = 0.25;
    EXPECT_EQ(run(kScriptOpExecute, hex("0030 0000 0000000A 0004")), 0);
    EXPECT_EQ(run(kScriptOpExecute, hex("0073 0000 0000000A FFFF")), 0);
    EXPECT_EQ(run(kScriptOpExecute, hex("0091 0000 00000016 0001 43FF 43FF C000 0000 0000 0000")), 0);
    EXPECT_EQ(run(kScriptOpExecute, hex("0091 0000 00000016 0001 43FF 43FF 8000 0000 0000 0000")), 0);
    EXPECT_EQ(fill_source, kFillSourceColor);
    EXPECT_EQ(fill_opacity, 0.25);
    // Without a document nothing is filled, but the values are taken: held to 0..1.
    EXPECT_EQ(run(kScriptOpExecute, hex("0091 0000 00000016 0003 3FFF 3FFF C000 0000 0000 0000")), 1);
    EXPECT_EQ(fill_source, kFillSourceWeave);
    EXPECT_EQ(fill_opacity, 1.0);
    EXPECT_EQ(run(kScriptOpExecute, hex("0073 0000 0000000A 0001")), 1);
    EXPECT_EQ(fill_source, kFillSourceGradation);
    fill_source = kFillSourceColor;
    fill_opacity = 1.0;
}

// A played float_selection lifts the document's selection into a new
// floater and drops the selection; without one, the token's rectangle
// stands for it.
class FloatSelectionPlayed : public recorder_test::PlayedDocumentTest {
  protected:
    FloatSelectionPlayed() : PlayedDocumentTest(0xFF336699) {}
    void SetUp() override
    {
        PlayedDocumentTest::SetUp();
        document_->paper_color = 0x00FFFFFF;
    }
    uint32_t canvas_at(int16_t x, int16_t y)
    {
        uint32_t value = 0;
        EXPECT_TRUE(tile_grid_get_row(&document_->color_plane, y, x, 1, &value));
        return value;
    }
};

TEST_F(FloatSelectionPlayed, LiftsTheRectangularSelectionAndDropsIt)
{
    const OktRect rect{5, 10, 15, 30};
    for (int16_t y = rect.top; y < rect.bottom; ++y) {
        uint32_t row[20];
        std::fill(std::begin(row), std::end(row), 0x00336699u);
        ASSERT_TRUE(tile_grid_put_row(&document_->color_plane, y, rect.left, 20, row));
    }
    document_->selection_rect = rect;
    document_->rect_selection = 1;
    document_->has_selection = 1;
    // The token's own rectangle and rectangular byte are not what floats.
    ASSERT_EQ(run(kScriptOpExecute, parse_line("float_selection top 0 left 0 bottom 2 right 2")), 1);
    FloaterRecord* floater = document_->current_floater;
    ASSERT_NE(floater, nullptr);
    EXPECT_EQ(floater->bounds, rect);
    EXPECT_EQ(document_->has_selection, 0) << "the selection goes once floated";
    EXPECT_EQ(canvas_at(12, 7), 0x00FFFFFFu) << "the lifted area shows the paper";
    EXPECT_EQ(canvas_at(2, 2), 0xFF336699u);
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(document_->current_floater, nullptr);
    EXPECT_EQ(canvas_at(12, 7), 0x00336699u);
}

} // namespace
