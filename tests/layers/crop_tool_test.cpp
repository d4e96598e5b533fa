// The crop tool: the parts of the rectangle a click finds, where a drag of
// each part is anchored, the rectangle a drag makes (locked edges, the
// square, the kept ratio, the zoomed-out growth, the canvas), the ratio
// settings, the crop amounts of a stored rectangle, and token 265.
#include "layers/crop_tool.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "effects/blur_engine.h"
#include "platform/okt_events.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/view_mapping.h"
#include "script/text_form_describe.h"
#include "shell/alerts.h"
#include "shell/document_input.h"
#include "tests/layers/played_document_fixture.h"

namespace {

using recorder_test::Bytes;
using recorder_test::hex;
using recorder_test::TextCase;

constexpr int32_t kCropUpright[4] = {0x10000, 0, 0, 0x10000};
// The rectangle most cases start from, in the 40 x 60 canvas.
constexpr OktRect kCropRect{10, 20, 30, 50};

class CropTool : public recorder_test::PlayedDocumentTest {
  protected:
    void SetUp() override
    {
        PlayedDocumentTest::SetUp();
        crop_ratio = CropRatio{};
        crop_keep_aspect = 0;
        show_at(0x10000);
    }
    void TearDown() override
    {
        crop_ratio = CropRatio{};
        crop_keep_aspect = 0;
        PlayedDocumentTest::TearDown();
    }
    void show_at(OktFixed zoom)
    {
        document_->zoom = zoom;
        view_transform_set(&document_->transforms, FixedPoint{}, FixedPoint{}, zoom, kCropUpright);
    }
    OktRect drag(int16_t part, OktPoint pointer, uint16_t modifiers = 0, OktRect from = kCropRect,
                 OktPoint click = OktPoint{})
    {
        return crop_drag_rect(*document_, crop_drag_start(part, from, click), pointer, modifiers);
    }
};

// ---- the parts under a click

// At zoom 1 the window is the picture: a band of 4 pixels either side of
// each edge grabs it, its corners where two bands meet; farther in is the
// inside, farther out nothing.
TEST_F(CropTool, PartsOfTheRectangleWithTheFourPixelMargin)
{
    struct Case {
        int16_t h, v, part;
    };
    const Case cases[] = {
        {15, 20, 0}, // one pixel beyond the left band
        {16, 12, 1}, {35, 8, 2},  {52, 12, 3}, {52, 20, 4}, {48, 28, 5},
        {35, 29, 6}, {21, 33, 7}, {18, 20, 8}, {35, 20, 9}, {54, 20, 0}, // right + 4 is already outside
        {35, 34, 0}, {35, 5, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rect_handle_hit(document_, OktPoint{c.v, c.h}, kCropRect, kCropHitMargin), c.part)
            << c.h << "," << c.v;
    EXPECT_EQ(rect_handle_hit(document_, OktPoint{20, 35}, OktRect{}, kCropHitMargin), 0)
        << "an empty rectangle";
}

// Zoomed in twice, the 4 window pixels are 2 picture pixels.
TEST_F(CropTool, TheMarginIsInWindowPixels)
{
    show_at(0x20000);
    EXPECT_EQ(rect_handle_hit(document_, OktPoint{40, 43}, kCropRect, kCropHitMargin), 8); // picture 21.5
    EXPECT_EQ(rect_handle_hit(document_, OktPoint{40, 44}, kCropRect, kCropHitMargin), 9); // picture 22
}

// ---- the drags

TEST_F(CropTool, EachPartAnchorsTheOppositeCornerAndLocksItsEdge)
{
    struct Case {
        int16_t part;
        OktPoint anchor;
        int16_t width, height;
    };
    const Case cases[] = {
        {0, {3, 4}, 0, 0},    {1, {29, 49}, 0, 0},  {2, {29, 20}, 30, 0},
        {3, {29, 20}, 0, 0},  {4, {10, 20}, 0, 20}, {5, {10, 20}, 0, 0},
        {6, {10, 20}, 30, 0}, {7, {10, 49}, 0, 0},  {8, {10, 49}, 0, 20},
    };
    for (const Case& c : cases) {
        const CropDragStart start = crop_drag_start(c.part, kCropRect, OktPoint{3, 4});
        EXPECT_EQ(start.anchor.v, c.anchor.v) << c.part;
        EXPECT_EQ(start.anchor.h, c.anchor.h) << c.part;
        EXPECT_EQ(start.locked_width, c.width) << c.part;
        EXPECT_EQ(start.locked_height, c.height) << c.part;
    }
}

TEST_F(CropTool, DragsMakeTheRectangleFromAnchorToPointer)
{
    struct Case {
        const char* name;
        int16_t part;
        OktPoint click, pointer;
        OktRect want;
    };
    const Case cases[] = {
        // The right edge: only the right side follows, the height stays 20.
        {"right edge", 4, {}, {35, 55}, {10, 20, 30, 56}},
        // The top edge: the width stays 30 whatever the pointer's h.
        {"top edge", 2, {}, {5, 0}, {5, 20, 30, 50}},
        {"left edge", 8, {}, {2, 3}, {10, 3, 30, 50}},
        {"bottom-right corner", 5, {}, {35, 40}, {10, 20, 36, 41}},
        {"top-left corner", 1, {}, {0, 0}, {0, 0, 30, 50}},
        {"new", 0, {5, 5}, {14, 24}, {5, 5, 15, 25}},
        {"new backwards", 0, {20, 30}, {10, 10}, {10, 10, 21, 31}},
        // Pointer and anchor are held inside the canvas.
        {"past the canvas", 0, {5, 5}, {100, 100}, {5, 5, 40, 60}},
        {"before the canvas", 0, {5, 5}, {-9, -9}, {0, 0, 6, 6}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(drag(c.part, c.pointer, 0, kCropRect, c.click), c.want) << c.name;
}

// Shift gives a square; keep-aspect at 4 by 3 the largest 4:3 extent from
// the anchor inside the dragged box (40 x 30 in a 59 x 30 box), each side
// then one pixel past the pointer's.
TEST_F(CropTool, ShiftSquaresAndKeepAspectHoldsTheRatio)
{
    EXPECT_EQ(drag(0, OktPoint{10, 30}, kOktShiftKey), (OktRect{0, 0, 11, 11}));
    set_crop_ratio_width(4 << 16);
    set_crop_ratio_height(3 << 16);
    crop_keep_aspect = 1;
    EXPECT_EQ(drag(0, OktPoint{30, 59}), (OktRect{0, 0, 31, 41}));
    // Shift wins over the kept ratio.
    EXPECT_EQ(drag(0, OktPoint{30, 59}, kOktShiftKey), (OktRect{0, 0, 31, 31}));
}

// A width of 0 makes the quotient 0, which locks nothing (no division by
// it): the drag spans the two points.
TEST_F(CropTool, AZeroRatioWidthLocksNothing)
{
    set_crop_ratio_width(0);
    set_crop_ratio_height(3 << 16);
    ASSERT_EQ(crop_ratio.quotient, 0.0);
    crop_keep_aspect = 1;
    EXPECT_EQ(drag(0, OktPoint{10, 20}), (OktRect{0, 0, 11, 21}));
}

// At zoom 0.5 a screen pixel is two picture pixels: the rectangle reaches
// two beyond the pointer's pixel, and the pointer stops two short of the
// canvas's far edges.
TEST_F(CropTool, ZoomedOutTheRectangleEndsTwoPixelsBeyond)
{
    show_at(0x8000);
    EXPECT_EQ(drag(0, OktPoint{10, 10}), (OktRect{0, 0, 12, 12}));
    EXPECT_EQ(drag(0, OktPoint{39, 59}), (OktRect{0, 0, 40, 60}));
}

// ---- the ratio settings

TEST_F(CropTool, RatioSettingsKeepTheirQuotient)
{
    struct Case {
        OktFixed width, height;
        double quotient;
    };
    const Case cases[] = {
        {4 << 16, 3 << 16, 4.0 / 3.0},
        {4 << 16, 0, 1.0}, // a height of 0 gives 1.0
        {0, 3 << 16, 0.0},
        {0x18000, 0x8000, 3.0},
    };
    for (const Case& c : cases) {
        set_crop_ratio_width(c.width);
        set_crop_ratio_height(c.height);
        EXPECT_EQ(crop_ratio.width, c.width / 65536.0);
        EXPECT_EQ(crop_ratio.height, c.height / 65536.0);
        EXPECT_DOUBLE_EQ(crop_ratio.quotient, c.quotient) << c.width << "/" << c.height;
    }
    set_crop_keep_aspect(5);
    EXPECT_EQ(crop_keep_aspect, 1);
    set_crop_keep_aspect(0);
    EXPECT_EQ(crop_keep_aspect, 0);
}

// ---- the record and the crop amounts

TEST_F(CropTool, TheRecordIsMadeOnFirstUseAndResetEmpty)
{
    ASSERT_EQ(document_->crop_rect_record, nullptr);
    EXPECT_TRUE(crop_rect_is_empty(crop_rectangle(document_)));
    CropRecord* record = document_->crop_rect_record;
    ASSERT_NE(record, nullptr);
    record->picture_rect = kCropRect;
    EXPECT_EQ(crop_record(document_), record);
    EXPECT_EQ(crop_rectangle(document_), kCropRect);
    clear_crop_rect();
    EXPECT_TRUE(crop_rect_is_empty(crop_rectangle(document_)));
    record->picture_rect = kCropRect;
    ASSERT_NE(reset_crop_state(document_), nullptr);
    EXPECT_TRUE(crop_rect_is_empty(crop_rectangle(document_)));
    free_crop_state(document_);
    EXPECT_EQ(document_->crop_rect_record, nullptr);
}

TEST_F(CropTool, CropAmountsCutToTheRectangle)
{
    EXPECT_EQ(crop_amounts(kCropRect, 40, 60), (CropAmounts{-10, -20, -10, -10}));
    EXPECT_EQ(crop_amounts(OktRect{0, 0, 40, 60}, 40, 60), (CropAmounts{0, 0, 0, 0}));
    // A stored rectangle is held to the canvas before it crops.
    EXPECT_EQ(clamp_crop_rect(OktRect{-5, -5, 50, 70}, 40, 60), (OktRect{0, 0, 40, 60}));
    EXPECT_EQ(clamp_crop_rect(OktRect{30, 50, 45, 80}, 40, 60), (OktRect{30, 50, 40, 60}));
    EXPECT_TRUE(crop_rect_is_empty(clamp_crop_rect(OktRect{50, 70, 60, 80}, 40, 60)));
}

// A rectangle left wholly off a canvas that has since shrunk crops nothing
// and is cleared.
TEST_F(CropTool, ARectangleOffTheCanvasCropsNothing)
{
    crop_record(document_)->picture_rect = OktRect{45, 65, 50, 70};
    EXPECT_FALSE(crop_document_to_rect(document_));
    EXPECT_TRUE(alert_log().empty());
    EXPECT_TRUE(crop_rect_is_empty(crop_rectangle(document_)));
    EXPECT_EQ(document_->height, 40);
    EXPECT_EQ(document_->width, 60);
}

// A stored rectangle reaching past a canvas that has since shrunk is held
// to the canvas: only what lies inside is kept, and the crop records 265
// with the cuts.
TEST_F(CropTool, AStoredRectangleIsHeldToTheCanvasBeforeItCrops)
{
    for (int16_t y = 0; y < 40; ++y)
        for (int16_t x = 0; x < 60; ++x) {
            const uint32_t value = 0xFF000000u | uint32_t(y) << 8 | uint32_t(x);
            ASSERT_TRUE(tile_grid_put_row(&document_->color_plane, y, x, 1, &value));
        }
    crop_record(document_)->picture_rect = OktRect{30, 50, 45, 80};
    recorder_test::ByteSink sink;
    Session* target = recorder_test::open_recording_target(&sink);
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(crop_document_to_rect(document_));
    recorder_test::close_recording_target(target);
    EXPECT_EQ(document_->height, 10);
    EXPECT_EQ(document_->width, 10);
    EXPECT_EQ(canvas_at(0, 0), 0xFF000000u | 30u << 8 | 50u);
    EXPECT_EQ(canvas_at(9, 9), 0xFF000000u | 39u << 8 | 59u);
    EXPECT_TRUE(crop_rect_is_empty(crop_rectangle(document_)));
    EXPECT_EQ(sink.got, hex("0109 0000 00000010 001E 0032 0000 0000"));
}

// A played crop cuts the canvas of the front document.
TEST_F(CropTool, APlayedCropCutsTheCanvas)
{
    ASSERT_TRUE(play(script_cmd_crop, hex("0109 0000 00000010 0001 0002 0003 0004")));
    EXPECT_EQ(document_->height, 36);
    EXPECT_EQ(document_->width, 54);
}

// ---- token 265

class CropTokenText : public recorder_test::RecorderTest, public testing::WithParamInterface<TextCase> {};

TEST_P(CropTokenText, ParsesToTheBytesAndPrintsBack)
{
    expect_text_round_trip(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CropTokenText,
    testing::Values(TextCase{"Crop", "crop cut_top 1 cut_left 2 cut_bottom 3 cut_right 4",
                             "0109 0000 00000010 0001 0002 0003 0004",
                             "crop cut_top 1 cut_left 2 cut_bottom 3 cut_right 4\n"},
                    TextCase{"CropLimits", "crop cut_top 32767 cut_left 0 cut_bottom 0 cut_right 300",
                             "0109 0000 00000010 7FFF 0000 0000 012C",
                             "crop cut_top 32767 cut_left 0 cut_bottom 0 cut_right 300\n"},
                    // The parse holds each cut to 0..32767.
                    TextCase{"CropHeld", "crop cut_top -4 cut_left 0 cut_bottom 0 cut_right 0",
                             "0109 0000 00000010 0000 0000 0000 0000",
                             "crop cut_top 0 cut_left 0 cut_bottom 0 cut_right 0\n"}),
    recorder_test::text_case_name);

TEST_F(CropTokenText, BadLinesWriteNothing)
{
    for (const char* line : {"crop", "crop cut_top 1 cut_left 2 cut_bottom 3",
                             "crop cut_top 1 cut_left 2 cut_bottom 3 cut_right 4 5",
                             "crop cut_left 1 cut_top 2 cut_bottom 3 cut_right 4",
                             "crop cut_top x cut_left 2 cut_bottom 3 cut_right 4"})
        EXPECT_TRUE(parse_line(line).empty()) << line;
}

// Another length, or a negative cut (which would grow the canvas), is
// refused by every operation.
TEST_F(CropTokenText, DamagedTokensAreRefused)
{
    for (const char* stored :
         {"0109 0000 0000000E 0001 0002 0003", "0109 0000 00000012 0001 0002 0003 0004 0005",
          "0109 0000 00000008", "0109 0000 00000010 FFFF 0002 0003 0004",
          "0109 0000 00000010 0001 0002 0003 8000"}) {
        EXPECT_EQ(print_tokens(hex(stored)), "") << stored;
        for (ScriptOp op : {kScriptOpPrintText, kScriptOpExecute, kScriptOpDescribe})
            EXPECT_EQ(run(op, hex(stored)), 0) << stored << " op " << int(op);
    }
}

std::vector<ParamDescriptor> g_crop_described;

TEST_F(CropTokenText, DescribesTheFourCutsWithTheirLabels)
{
    setenv("LUMARTI_RESOURCE_DIR", LUMARTI_RUNTIME_DIR, 1);
    ASSERT_EQ(OktOpenStandardResources(), kOktNoErr);
    g_crop_described.clear();
    describe_walk() = DescribeWalk{};
    describe_walk().row = [](const ParamDescriptor& d, int32_t) { g_crop_described.push_back(d); };
    describe_walk().depth = 1;
    describe_walk().opened[1] = 1;
    const Bytes bytes = hex("0109 0000 00000010 0001 0002 0003 0004");
    Session* s = reading(bytes);
    ScriptToken header{};
    ASSERT_EQ(session_get_bytes(s, &header, sizeof header, kItemHeader), kSessionReadDone);
    const int32_t start = session_tell(s);
    EXPECT_EQ(script_cmd_crop(kScriptOpDescribe, s, &header, ScriptContext{}, 0), 1);
    session_close(s);
    session_free(s);
    describe_walk() = DescribeWalk{};
    const char* labels[4] = {"Cut top", "Cut left", "Cut bottom", "Cut right"};
    ASSERT_EQ(g_crop_described.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        const ParamDescriptor& d = g_crop_described[size_t(i)];
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(d.label + 1), d.label[0]), labels[i]);
        EXPECT_EQ(d.kind, kDescribeShortRange);
        EXPECT_EQ(d.position, start + 2 * i);
        EXPECT_EQ(d.a, 0);
        EXPECT_EQ(d.b, kCropCutMaximum);
    }
    unsetenv("LUMARTI_RESOURCE_DIR");
}

} // namespace
