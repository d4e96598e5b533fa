// Image-hose dabs: the item the ranks choose (values, sequence, advance),
// the cell check, the placement with and without the brush grid, clipping
// at the canvas edge, the canvas and layer compositing rules, and the dabs
// that need the transform object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brush/stroke_state.h"
#include "brush/variant_record.h"
#include "effects/rotated_placement.h"
#include "layers/floater_lifecycle.h"
#include "layers/mask_records.h"
#include "media/image_hose.h"
#include "media/nozzle.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/vector_switch.h"
#include "shell/alerts.h"
#include "tests/color/current_mask_fixture.h"
#include "tests/raster/tile_store_fixture.h"
#include "toolkit/user_abort.h"

namespace {

constexpr int16_t kCellHeight = 50, kCellWidth = 40;
constexpr int32_t kOne = 0x10000;

// The colour of item k's pixel (x, y): the item in red, the row in green and
// the column in blue, so every pixel tells where it came from.
constexpr uint32_t item_pixel(int32_t k, int32_t x, int32_t y)
{
    return uint32_t(k) << 16 | uint32_t(y) << 8 | uint32_t(x);
}

FixedPoint at(int32_t x, int32_t y)
{
    return FixedPoint{x << 16, y << 16};
}

class ImageHoseTest : public TileStoreTest {
  protected:
    void SetUp() override
    {
        TileStoreTest::SetUp();
        saved_paint_ = dab_paint_record;
        saved_variant_ = current_variant;
        dab_paint_record.opacity16 = 0xFFFF;
        dab_paint_record.opacity257 = 257;
        dab_paint_record.grain16 = 0xFFFF;
        dab_paint_record.mask_mode = 1;
        dab_paint_record.layer_transparency = 0;
        current_variant.grain_animator = kExpressionNone;
        current_variant.opacity_animator = kExpressionNone;
        stroke_undo_snapshot = 0;
        // The scalar row blenders copy opaque item pixels exactly.
        saved_mmx_ = g_mmx_available;
        g_mmx_available = 0;
        saved_silent_ = g_alertsSilent;
        g_alertsSilent = 1;
        canvas_ = picture_new_default(100, 100, nullptr, 0x00FFFFFF, 0);
        ASSERT_NE(canvas_, nullptr);
        stroke_document = canvas_;
    }
    void TearDown() override
    {
        nozzle_forget_current();
        hose_nozzle = HoseNozzle{};
        stroke_document = nullptr;
        if (canvas_ != nullptr)
            picture_release(canvas_);
        dab_paint_record = saved_paint_;
        current_variant = saved_variant_;
        g_mmx_available = saved_mmx_;
        g_alertsSilent = saved_silent_;
        TileStoreTest::TearDown();
    }

    // A nozzle of 3 x 4 cells of 40 x 50 described by `text`.
    void load_nozzle(const std::string& text)
    {
        DocumentRecord* picture = picture_new_default(4 * kCellHeight, 3 * kCellWidth, nullptr, 0, 0);
        ASSERT_NE(picture, nullptr);
        std::vector<uint32_t> row(kCellWidth);
        for (int32_t k = 0; k < 12; ++k)
            for (int32_t y = 0; y < kCellHeight; ++y) {
                for (int32_t x = 0; x < kCellWidth; ++x)
                    row[size_t(x)] = item_pixel(k, x, y);
                ASSERT_TRUE(tile_grid_put_row(&picture->color_plane, int16_t((k / 3) * kCellHeight + y),
                                              int16_t((k % 3) * kCellWidth), kCellWidth, row.data()));
            }
        const std::string note = std::string(1, char(text.size())) + text;
        ASSERT_TRUE(parse_nozzle_description(reinterpret_cast<const uint8_t*>(note.data()), picture));
        hose_nozzle.picture = picture;
        for (int16_t& counter : hose_nozzle.counters)
            counter = 0;
        ASSERT_TRUE(nozzle_grow_row_buffers(hose_nozzle.cell_width));
    }
    uint32_t pixel(FloaterRecord* picture, int32_t x, int32_t y)
    {
        uint32_t value = 0;
        EXPECT_TRUE(tile_grid_get_row(&picture->color_plane, int16_t(y), int16_t(x), 1, &value));
        return value;
    }
    bool paint(FloaterRecord* target, FixedPoint where, int32_t r1, OktRect* touched, uint16_t angle = 0,
               int32_t scale = kOne)
    {
        return hose_paint_dab(target, where, r1, 0, 0, angle, scale, touched, 1);
    }

    DabPaintRecord saved_paint_;
    BrushVariant saved_variant_;
    DocumentRecord* canvas_ = nullptr;
    uint8_t saved_mmx_ = 0, saved_silent_ = 0;
};

TEST_F(ImageHoseTest, RanksChooseTheItem)
{
    load_nozzle("image hose 3 by 4 items (height 50, width 40)");
    // 0.5 of 3 is 1, 0.99 of 4 is 3: 1 + 3 x 3.
    EXPECT_EQ(hose_select_item(0x8000, 64881, 0, true), 10);
    EXPECT_EQ(hose_select_item(0, 0, 0, true), 0);
    EXPECT_EQ(hose_select_item(0xFFFF, 0, 0, true), 2);
    EXPECT_EQ(hose_select_item(0, 0xFFFF, 0, true), 9);
    // Two ranks read only two values: the third is ignored.
    EXPECT_EQ(hose_select_item(0, 0, 0xFFFF, true), 0);
}

TEST_F(ImageHoseTest, ThreeRanks)
{
    load_nozzle("image hose 2 by 2 by 3 items (height 50, width 40)");
    // i1 + A x (i2 + B x i3) = 1 + 2 x (1 + 2 x 2) = 11.
    EXPECT_EQ(hose_select_item(0x8000, 0x8000, 0xAAAB, true), 11);
}

TEST_F(ImageHoseTest, SequentialItemsFollowEachOtherAndWrap)
{
    load_nozzle("image hose 12 items (height 50, width 40)");
    std::vector<int32_t> seen;
    for (int i = 0; i < 13; ++i)
        seen.push_back(hose_select_item(kHoseRankSequential, 0, 0, true));
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0}));
    // Without the advance flag the current item repeats and the sequence stays.
    EXPECT_EQ(hose_select_item(kHoseRankSequential, 0, 0, false), 1);
    EXPECT_EQ(hose_select_item(kHoseRankSequential, 0, 0, false), 1);
    EXPECT_EQ(hose_select_item(kHoseRankSequential, 0, 0, true), 1);
    EXPECT_EQ(hose_select_item(kHoseRankSequential, 0, 0, true), 2);
    // A rank driven by a value never moves the counter.
    EXPECT_EQ(hose_select_item(0, 0, 0, true), 0);
    EXPECT_EQ(hose_select_item(kHoseRankSequential, 0, 0, true), 3);
}

TEST_F(ImageHoseTest, SequentialDabsPaintTheItemsInTurn)
{
    load_nozzle("image hose 12 items (height 50, width 40)");
    for (int32_t k = 0; k < 13; ++k) {
        OktRect touched;
        ASSERT_TRUE(paint(canvas_, at(50, 50), kHoseRankSequential, &touched)) << k;
        EXPECT_EQ(pixel(canvas_, 30, 25), item_pixel(k % 12, 0, 0)) << k;
    }
}

TEST_F(ImageHoseTest, ItemCellOutsideThePictureIsRefused)
{
    load_nozzle("image hose 12 items (height 50, width 40)");
    const struct {
        const char* name;
        int32_t rank;
    } cases[] = {
        {"exactly_one", kOne},     // index 12: a fifth row that does not exist
        {"negative", -1},          // index -1
        {"far_above", 0x7FFFFFF0}, // an index far past the cells
        {"far_below", int32_t(0x80000001u)},
    };
    for (const auto& c : cases) {
        clear_alert_log();
        OktRect touched{1, 2, 3, 4};
        EXPECT_FALSE(paint(canvas_, at(50, 50), c.rank, &touched)) << c.name;
        EXPECT_EQ(touched, (OktRect{1, 2, 3, 4})) << c.name;
        ASSERT_EQ(alert_log().size(), 1u) << c.name;
        EXPECT_EQ(alert_log()[0].index, kAlertNozzleItemOutside) << c.name;
    }
    EXPECT_EQ(pixel(canvas_, 50, 50), 0x00FFFFFFu) << "nothing painted";
}

TEST_F(ImageHoseTest, RankOfOneSelectsTheNextRowWhenItExists)
{
    load_nozzle("image hose 3 by 4 items (height 50, width 40)");
    EXPECT_EQ(hose_select_item(kOne, 0, 0, true), 3);
    OktRect cell;
    ASSERT_TRUE(hose_item_cell(3, &cell, false));
    EXPECT_EQ(cell, (OktRect{50, 0, 100, 40}));
}

TEST_F(ImageHoseTest, DirectDabCentresTheItem)
{
    load_nozzle("image hose 12 items (height 50, width 40)");
    OktRect touched;
    ASSERT_TRUE(paint(canvas_, at(50, 50), 0x8000, &touched)); // item 6
    EXPECT_EQ(touched, (OktRect{25, 30, 75, 70}));
    EXPECT_EQ(pixel(canvas_, 30, 25), item_pixel(6, 0, 0));
    EXPECT_EQ(pixel(canvas_, 69, 74), item_pixel(6, 39, 49));
    EXPECT_EQ(pixel(canvas_, 29, 25), 0x00FFFFFFu);
    EXPECT_EQ(pixel(canvas_, 70, 74), 0x00FFFFFFu);
    EXPECT_EQ(pixel(canvas_, 30, 75), 0x00FFFFFFu);
    EXPECT_EQ(canvas_->changed, 1);
    // The centre rounds: 0.5 pixel goes to the next pixel.
    ASSERT_TRUE(paint(canvas_, FixedPoint{(10 << 16) + 0x8000, (60 << 16) + 0x7FFF}, 0, &touched));
    EXPECT_EQ(touched, (OktRect{35, 0, 85, 31})) << "x 10.5 -> 11, y 60.49 -> 60, clipped at 0";
}

TEST_F(ImageHoseTest, PartlyOutsideTheCanvasPaintsTheInsidePart)
{
    load_nozzle("image hose 12 items (height 50, width 40)");
    OktRect touched;
    ASSERT_TRUE(paint(canvas_, at(5, 95), 0, &touched));
    // Wanted: top 70, left -15, bottom 120, right 25.
    EXPECT_EQ(touched, (OktRect{70, 0, 100, 25}));
    EXPECT_EQ(pixel(canvas_, 0, 70), item_pixel(0, 15, 0));
    EXPECT_EQ(pixel(canvas_, 24, 99), item_pixel(0, 39, 29));
    // Wholly outside: nothing, false.
    OktRect untouched{7, 7, 7, 7};
    EXPECT_FALSE(paint(canvas_, at(-100, 50), 0, &untouched));
    EXPECT_FALSE(paint(canvas_, at(50, 200), 0, &untouched));
    EXPECT_EQ(untouched, (OktRect{7, 7, 7, 7}));
}

TEST_F(ImageHoseTest, BrushGridSnapsToWholeCells)
{
    load_nozzle("image hose 12 items (height 50, width 40)");
    hose_nozzle.use_brush_grid = 1;
    const struct {
        int32_t x, y;
        OktRect want;
    } cases[] = {
        {47, 61, {50, 40, 100, 80}}, {20, 25, {0, 0, 50, 40}},      {39, 49, {0, 0, 50, 40}},
        {40, 50, {50, 40, 100, 80}}, {61, 100, {100, 40, 150, 80}}, {61, 90, {50, 40, 100, 80}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hose_dab_rect(at(c.x, c.y)), c.want) << c.x << ", " << c.y;
    // Overlapping dabs of a stroke repaint the same cell.
    OktRect first, second;
    ASSERT_TRUE(paint(canvas_, at(45, 52), 0, &first));
    ASSERT_TRUE(paint(canvas_, at(52, 60), 0, &second));
    EXPECT_EQ(first, second);
    EXPECT_EQ(pixel(canvas_, 40, 50), item_pixel(0, 0, 0));
}

TEST_F(ImageHoseTest, TurnedAndScaledDabsGoThroughTheRotatedPlacement)
{
    load_nozzle("image hose 12 items (height 50, width 40)");
    OktRect touched;
    // A quarter turn stands the 40 x 50 item on its side: 50 wide, 40 tall.
    ASSERT_TRUE(paint(canvas_, at(50, 50), 0, &touched, 0x4000, kOne));
    EXPECT_EQ(touched, (OktRect{31, 25, 71, 75}));
    // The item's top row runs up the left side, its right column along the
    // top: canvas (X, Y) shows item column 20.5 - (Y - 50) and row
    // 25.5 + (X - 50), less the half pixel by which each span's samples
    // start at the unrounded left edge and the bilinear taps' own half.
    const struct {
        int32_t x, y;
    } spots[] = {{30, 40}, {50, 50}, {70, 60}, {40, 65}};
    for (const auto& spot : spots) {
        const uint32_t p = pixel(canvas_, spot.x, spot.y);
        EXPECT_EQ(p >> 16 & 0xFF, 0u) << spot.x << ", " << spot.y;
        EXPECT_NEAR(double(p >> 8 & 0xFF), 24.5 + (spot.x - 50), 1.0) << spot.x << ", " << spot.y;
        EXPECT_NEAR(double(p & 0xFF), 20.5 - (spot.y - 50), 1.0) << spot.x << ", " << spot.y;
    }
    EXPECT_EQ(pixel(canvas_, 50, 28), 0x00FFFFFFu) << "above the turned item";
    // Half the size, unturned: 20 x 25 about the same centre.
    ASSERT_TRUE(paint(canvas_, at(20, 80), 0, &touched, 0, kOne / 2));
    EXPECT_EQ(touched, (OktRect{67, 10, 92, 30}));
    // Wholly outside the canvas: nothing.
    EXPECT_FALSE(paint(canvas_, at(-200, 50), 0, &touched, 0x2000, kOne));
}

// An item thinner than a pixel gives spans of one pixel in the upper part
// only, which are sampled but not composited.
TEST_F(ImageHoseTest, OnePixelSpansOfTheUpperPartAreNotComposited)
{
    load_nozzle("image hose 12 items (height 50, width 40)");
    const OktRect source{0, 0, 10, 1};
    rotated_placement.Render(canvas_, hose_nozzle.picture, source, (10 << 16) + 0x3333, 30 << 16, 0x8000,
                             5 << 16, 0x6666, 0, true, 0);
    for (int32_t y = 25; y < 40; ++y)
        for (int32_t x = 8; x < 13; ++x)
            ASSERT_EQ(pixel(canvas_, x, y), 0x00FFFFFFu) << x << ", " << y;
}

TEST_F(ImageHoseTest, NoNozzlePaintsNothing)
{
    OktRect touched;
    EXPECT_FALSE(paint(canvas_, at(50, 50), 0, &touched));
    EXPECT_EQ(hose_select_item(0, 0, 0, true), -1);
}

TEST_F(ImageHoseTest, TransparentItemPixelsLeaveTheCanvas)
{
    load_nozzle("image hose 12 items (height 50, width 40)");
    // Item 0's first row made fully transparent.
    std::vector<uint32_t> clear(kCellWidth, 0xFF000000u);
    ASSERT_TRUE(tile_grid_put_row(&hose_nozzle.picture->color_plane, 0, 0, kCellWidth, clear.data()));
    OktRect touched;
    ASSERT_TRUE(paint(canvas_, at(50, 50), 0, &touched));
    EXPECT_EQ(pixel(canvas_, 30, 25), 0x00FFFFFFu);
    EXPECT_EQ(pixel(canvas_, 30, 26), item_pixel(0, 0, 1));
}

TEST_F(ImageHoseTest, LayerGainsOpacityWhereTheItemLands)
{
    load_nozzle("image hose 12 items (height 50, width 40)");
    FloaterRecord* layer = layer_new_image(60, 60, 0xFF000000u);
    ASSERT_NE(layer, nullptr);
    dab_paint_record.layer_transparency = 1;
    OktRect touched;
    ASSERT_TRUE(paint(layer, at(20, 25), 0, &touched));
    EXPECT_EQ(touched, (OktRect{0, 0, 50, 40}));
    // A fully transparent pixel becomes the item's colour, opaque.
    EXPECT_EQ(pixel(layer, 0, 0), item_pixel(0, 0, 0));
    EXPECT_EQ(pixel(layer, 39, 49), item_pixel(0, 39, 49));
    EXPECT_EQ(pixel(layer, 40, 0), 0xFF000000u);
    // Preserved transparency without a selection: the colour only, through the row blender.
    dab_paint_record.layer_transparency = 0;
    ASSERT_TRUE(paint(layer, at(50, 25), kOne / 2, &touched)); // item 6
    EXPECT_EQ(pixel(layer, 29, 0), item_pixel(0, 29, 0)) << "left of the dab, kept";
    EXPECT_EQ(pixel(layer, 30, 0), item_pixel(6, 0, 0)) << "opaque pixel, item colour";
    EXPECT_EQ(pixel(layer, 45, 0), 0xFF000000u | item_pixel(6, 15, 0))
        << "transparent pixel keeps its top byte";
    (void)free_floater(layer);
}

TEST_F(ImageHoseTest, IntoAMaskChannelOnlyGreyValuesGo)
{
    load_nozzle("image hose 12 items (height 50, width 40)");
    MaskRecord* mask =
        color_test::add_current_document_mask(canvas_, 100, 100, [](int32_t, int32_t) { return 7; });
    ASSERT_NE(mask, nullptr);
    OktRect touched;
    ASSERT_TRUE(paint(canvas_, at(50, 50), 0x8000, &touched)); // item 6
    EXPECT_EQ(touched, (OktRect{25, 30, 75, 70}));
    const auto grey = [](uint32_t p) {
        return (30 * ((p >> 16) & 0xFF) + 59 * ((p >> 8) & 0xFF) + 11 * (p & 0xFF) + 50) / 100;
    };
    const struct {
        int32_t x, y;
        uint32_t want;
    } cases[] = {
        {30, 25, grey(item_pixel(6, 0, 0))},
        {69, 74, grey(item_pixel(6, 39, 49))},
        {45, 60, grey(item_pixel(6, 15, 35))},
        {29, 25, 7},
        {30, 75, 7},
    };
    for (const auto& c : cases) {
        uint8_t value = 0;
        mask_read_row(mask, int16_t(c.y), int16_t(c.x), 1, &value);
        EXPECT_EQ(value, c.want) << c.x << ", " << c.y;
    }
    EXPECT_EQ(pixel(canvas_, 45, 60), 0x00FFFFFFu) << "the item's colours do not reach the picture";
}

TEST_F(ImageHoseTest, LayerBlendRowClipsToTheLayer)
{
    load_nozzle("image hose 12 items (height 50, width 40)");
    FloaterRecord* layer = layer_new_image(10, 10, 0x00FFFFFFu);
    ASSERT_NE(layer, nullptr);
    const uint32_t row[6] = {1, 2, 3, 4, 5, 6};
    layer_blend_row_at(layer, row, -2, 3, 6, false);
    EXPECT_EQ(pixel(layer, 0, 3), 3u);
    EXPECT_EQ(pixel(layer, 3, 3), 6u);
    EXPECT_EQ(pixel(layer, 4, 3), 0x00FFFFFFu);
    layer_blend_row_at(layer, row, 8, 4, 6, false);
    EXPECT_EQ(pixel(layer, 9, 4), 2u);
    layer_blend_row_at(layer, row, 0, 10, 6, false); // below the layer: nothing
    layer_blend_row_at(layer, row, 0, -1, 6, false);
    (void)free_floater(layer);
}

} // namespace
