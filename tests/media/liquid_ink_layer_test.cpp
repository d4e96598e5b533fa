// The liquid-ink layer: its creation and record, the contour render with its
// marching-squares coverage and shading, the conversion to an image layer and
// the small helpers.
#include "media/liquid_ink_layer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "layers/floater_tree.h"
#include "media/impasto_settings.h"
#include "platform/okt_memory.h"
#include "raster/lighting.h"
#include "raster/tile_rows.h"
#include "raster/undo/undo_record.h"
#include "script/command_dispatch.h"
#include "script/script_registry.h"
#include "shell/alerts.h"
#include "tests/media/liquid_ink_cells.h"
#include "tests/raster/undo/undo_fixture.h"
#include "tests/support/silent_alerts.h"

namespace liquid_ink_layer_test {
namespace {

using liquid_ink_cells::set_volume;

// ---- Coverage by marching squares

struct CoverageCase {
    // The name becomes the suffix of the test's own name, so each one must be unique and hold only
    // letters, digits and underscores.
    const char* name;
    float a, b, c, d, t; // top left, top right, bottom left, bottom right
    float coverage;
};

// Corners of 3 and 1 against -1 (threshold 0) cross their edges at 3/4 and 1/2.
const CoverageCase kCoverageCases[] = {
    {"none_inside", -1, -1, -1, -1, 0, 0.0f},
    {"one_inside_top_left", 3, -1, -1, -1, 0, 0.28125f}, // (3/4)(3/4)/2
    {"one_inside_bottom_right", -1, -1, -1, 3, 0, 0.28125f},
    {"one_inside_uneven", 1, -3, -1, -1, 0, 0.0625f}, // (1/4)(1/2)/2
    {"two_adjacent_top", 3, 1, -1, -1, 0, 0.625f},    // (3/4 + 1/2)/2
    {"two_adjacent_left", 3, -1, 1, -1, 0, 0.625f},
    {"two_adjacent_right", -1, 3, -1, 1, 0, 0.625f},
    {"two_adjacent_bottom", -1, -1, 1, 3, 0, 0.625f},
    {"two_opposite", -1, 3, 1, -1, 0, 0.40625f},           // 9/32 + 1/8
    {"three_inside", 1, 1, 1, -3, 0, 0.71875f},            // 1 - (3/4)(3/4)/2
    {"three_inside_top_left_out", -1, 1, 1, 1, 0, 0.875f}, // 1 - (1/2)(1/2)/2
    {"four_inside", 1, 2, 3, 4, 0, 1.0f},
    {"corners_at_the_threshold", 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.0f},
    {"one_corner_just_above", 0.5f, 0.25f, 0.25f, 0.25f, 0.25f, 0.5f},
};

class LiquidInkCoverage : public testing::TestWithParam<CoverageCase> {};

TEST_P(LiquidInkCoverage, IsTheAreaInsideTheContour)
{
    const CoverageCase& c = GetParam();
    // Exact comparison works because each expected area is a binary fraction, such as 0.28125 =
    // 9/32, which a float holds without rounding.
    EXPECT_EQ(liquid_ink_cell_coverage(c.a, c.b, c.c, c.d, c.t), c.coverage);
}

INSTANTIATE_TEST_SUITE_P(Cells, LiquidInkCoverage, testing::ValuesIn(kCoverageCases),
                         [](const testing::TestParamInfo<CoverageCase>& param_info) {
                             return param_info.param.name;
                         });

TEST(LiquidInkCoverageDamage, VolumesThatAreNotFiniteCoverNothingOrAll)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(liquid_ink_cell_coverage(nan, nan, nan, nan, 0), 0.0f);
    // One infinite corner among negative ones must give 0, not the NaN that dividing infinity by
    // infinity would bring.
    EXPECT_EQ(liquid_ink_cell_coverage(inf, -1, -1, -1, 0), 0.0f);
    // With a single NaN corner the exact area is left open and only the range is fixed. A NaN
    // fails both comparisons, so a NaN result would fail here too.
    const float z = liquid_ink_cell_coverage(1, nan, -1, -1, 0);
    EXPECT_TRUE(z >= 0.0f && z <= 1.0f);
}

// The result is t + sign(v - t) * sqrt(|v - t|). For 4.5 about 0.5 the distance is 4, its root 2,
// the result 2.5; for -8.5 the distance is 9 on the lower side, so 0.5 - 3 = -2.5.
TEST(LiquidInkTransform, IsTheSignedRootAboutTheThreshold)
{
    EXPECT_EQ(liquid_ink_transform_volume(4.5f, 0.5f), 2.5f);
    EXPECT_EQ(liquid_ink_transform_volume(-8.5f, 0.5f), -2.5f);
    EXPECT_EQ(liquid_ink_transform_volume(0.5f, 0.5f), 0.5f);
    // The plain root of 1e-39 would be about 3e-20, so the exact 0 proves that the cutoff was
    // taken.
    EXPECT_EQ(liquid_ink_transform_volume(1e-39f, 0.0f), 0.0f); // below 1e-38: no root
    EXPECT_EQ(liquid_ink_transform_volume(-0.5f, 0.5f), -0.5f);
}

// ---- Helpers

TEST(LiquidInkHelpers, FloorAndCeilingToShortSaturate)
{
    struct Case {
        float value;
        int16_t floor, ceil;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The negative cases tell floor from truncation: -2.5 goes down to -3 and up to -2, and -0.25
    // goes to -1 and 0. Values beyond 16 bits stop at the nearest limit, and NaN becomes 0.
    for (const Case& c : {Case{2.5f, 2, 3}, Case{-2.5f, -3, -2}, Case{7.0f, 7, 7}, Case{-0.25f, -1, 0},
                          Case{1e9f, 32767, 32767}, Case{-1e9f, -32768, -32768}, Case{nan, 0, 0}}) {
        EXPECT_EQ(floor_to_short2(c.value), c.floor) << c.value;
        EXPECT_EQ(ceil_to_short2(c.value), c.ceil) << c.value;
    }
}

TEST(LiquidInkHelpers, RectanglesThatOnlyTouchAreDisjointAndTheFarEdgesAreOutside)
{
    const OktRect r{10, 20, 30, 40}; // top, left, bottom, right
    // This one shares just the pixel at row 29, column 39 with r, the smallest overlap that still
    // counts.
    EXPECT_FALSE(rects_disjoint(r, OktRect{29, 39, 50, 50}));
    EXPECT_TRUE(rects_disjoint(r, OktRect{30, 20, 40, 40})); // below, touching
    EXPECT_TRUE(rects_disjoint(r, OktRect{10, 40, 30, 60})); // right, touching
    EXPECT_TRUE(rects_disjoint(OktRect{0, 0, 5, 5}, r));
    EXPECT_FALSE(rects_disjoint(r, r));
    struct Case {
        int16_t v, h;
        bool outside;
    };
    // The top and left edges belong to the rectangle and the bottom and right edges do not, so
    // (10, 20) and (29, 39) are the extreme inside points.
    for (const Case& c : {Case{10, 20, false}, Case{29, 39, false}, Case{30, 25, true}, Case{15, 40, true},
                          Case{9, 25, true}, Case{15, 19, true}}) {
        EXPECT_EQ(point_outside_rect(OktPoint{c.v, c.h}, r), c.outside) << c.v << "," << c.h;
    }
}

// ---- Layers of a picture

class LiquidInkLayerTest : public UndoTest {
  protected:
    // The render buffers are one global set that outlives the layers, so each test gives them back
    // before the base fixture tears down.
    void TearDown() override
    {
        liquid_ink_buffers_free();
        UndoTest::TearDown();
    }

    // Makes a layer that is in no layer list of the picture, so the test owns it and has to end
    // with release_bare(). The picture's undo steps and current layer stay out of the way.
    LiquidInkLayer* bare(int16_t height, int16_t width)
    {
        const OktRect rect{0, 0, height, width};
        LiquidInkLayer* layer = liquid_ink_layer_new_for_rect(document_, &rect);
        // An ASSERT cannot be used in a function that returns a value, so a failure is only noted
        // here and the null pointer goes on to the caller.
        EXPECT_NE(layer, nullptr);
        owned_.push_back(layer);
        return layer;
    }
    void release_bare()
    {
        for (FloaterRecord* layer : owned_)
            picture_release(layer);
        // Clearing the list keeps a second call from releasing the same layers again.
        owned_.clear();
    }
    // Sets raw volumes. The renderer works on their signed roots about the threshold, so at
    // threshold 0 a fill of 4 gives corners of 2.
    static void fill_volume(LiquidInkLayer* layer, float v)
    {
        for (int16_t y = 0; y < layer->height; ++y)
            for (int16_t x = 0; x < layer->width; ++x)
                set_volume(layer, x, y, v);
    }
    // Takes x before y, while the tile grid's row functions take the row first and then the
    // column.
    static uint32_t pixel(TileGrid* grid, int16_t x, int16_t y)
    {
        uint32_t p = 0;
        EXPECT_TRUE(tile_grid_get_row(grid, y, x, 1, &p));
        return p;
    }
    // The pixels come back row by row, so pixel (x, y) is at index y * width + x.
    static std::vector<uint32_t> plane(TileGrid* grid, int16_t height, int16_t width)
    {
        return read_plane(grid, height, width);
    }

    std::vector<FloaterRecord*> owned_;
};

TEST_F(LiquidInkLayerTest, NewLayerCoversThePictureWithFiftyPixelMarginsInWholeTiles)
{
    LiquidInkLayer* layer = liquid_ink_layer_new(document_);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->type, kFloaterLiquidInk);
    // 600 x 700 grown by 50 on every side is 700 x 800: 720 x 960 in tiles.
    EXPECT_EQ(layer->height, 720);
    // Height and width are the size rounded up to tiles, while bounds below keeps the unrounded
    // 700 x 800: -50 to 650 down and -50 to 750 across.
    EXPECT_EQ(layer->width, 960);
    EXPECT_EQ(layer->h, -50);
    EXPECT_EQ(layer->v, -50);
    EXPECT_EQ(layer->content_h, 50);
    EXPECT_EQ(layer->content_v, 50);
    EXPECT_EQ(layer->bounds, (OktRect{-50, -50, 650, 750}));
    EXPECT_EQ(layer->opacity, 0xFFFF);
    EXPECT_EQ(layer->mask_in_use, 1);
    EXPECT_EQ(layer->threshold(), 0.0f);
    EXPECT_EQ(layer->shading_amount(), 0.0f);
    const LiquidInkWeights w = layer->weights();
    EXPECT_EQ(w.specular, 0.3f);
    EXPECT_EQ(w.diffuse, 0.7f);
    // The weights are also kept as 12-bit fixed point: 0.3 x 4096 = 1228.8 rounds to 1229, and 0.7
    // x 4096 = 2867.2 rounds to 2867.
    EXPECT_EQ(w.specular12, 1229);
    EXPECT_EQ(w.diffuse12, 2867);
    EXPECT_EQ(w.reflection12, 0);
    // The private bytes behind the weights have to start as zeros.
    for (int i = kLiquidInkWeightsBytes; i < 44; ++i)
        EXPECT_EQ(layer->liquid_ink_private[i], 0) << i;
    EXPECT_EQ(layer->color_plane.fill, kInkColorEmpty);
    EXPECT_EQ(layer->second_plane.fill, kInkColorEmpty);
    // The third plane holds float volumes, so its fill value is the bit pattern of a float and not
    // a colour.
    EXPECT_EQ(layer->third_plane.fill, kInkVolumeEmptyBits);
    EXPECT_EQ(layer->third_plane.element_type, kElementFloat);
    // Appended at the end of the layer list, in an undo step of its own.
    EXPECT_EQ(document_->floaters.previous, static_cast<CircularList*>(layer));
    ASSERT_NE(undo_newest_record(), nullptr);
    EXPECT_EQ(undo_newest_record()->label, kTokenCreateLiquidInkLayer);
    // The buffers fit the layer.
    EXPECT_GE(liquid_ink_buffers.row_capacity, 961);
    // A row of 960 cells needs 961 corner values, since each cell also reads the corner to its
    // right.
    EXPECT_EQ(liquid_ink_buffers.work_capacity, kLiquidInkWorkEntries);
}

TEST_F(LiquidInkLayerTest, NamesAreUniqueAndTheBrushCreatorKeepsItsOneLayer)
{
    LiquidInkLayer* first = liquid_ink_layer_new(document_);
    LiquidInkLayer* second = liquid_ink_layer_new(document_);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Names are counted strings: byte 0 is the length and the text starts at byte 1, without a
    // terminator to rely on.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(first->name + 1), first->name[0]),
              "Liquid Ink Layer 1");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(second->name + 1), second->name[0]),
              "Liquid Ink Layer 2");
    // The brush creator's scratch picture gets no second ink layer: the one
    // it shows first comes back.
    document_->brush_creator_canvas = 1;
    // With the flag set, the call hands back the layer added last and creates nothing, which the
    // count of 2 below confirms.
    EXPECT_EQ(liquid_ink_layer_new(document_), second);
    document_->brush_creator_canvas = 0;
    EXPECT_EQ(list_count(&document_->floaters), 2);
}

TEST_F(LiquidInkLayerTest, WithoutMemoryNothingIsLinkedAndAlertElevenShows)
{
    clear_alert_log();
    const int64_t live = OktLiveBytes();
    // The budget is the memory now in use plus 1000 bytes, far too little for the planes of a 720
    // x 960 layer.
    OktSetMemoryBudget(live + 1000);
    LiquidInkLayer* layer = liquid_ink_layer_new(document_);
    OktSetMemoryBudget(0);
    EXPECT_EQ(layer, nullptr);
    // The layer list is circular with its head inside the document, so an empty list is one whose
    // head points to itself.
    EXPECT_EQ(document_->floaters.next, &document_->floaters);
    EXPECT_EQ(undo_newest_record(), nullptr);
    ASSERT_FALSE(alert_log().empty());
    EXPECT_EQ(alert_log().back().index, kLiquidInkOutOfMemoryAlert);
    // Whatever was allocated before the failure must have been given back, down to the byte.
    EXPECT_EQ(OktLiveBytes(), live);
}

TEST_F(LiquidInkLayerTest, BareLayerIsTheRectanglesSizeAtItsCornerAndNotInserted)
{
    // The height is 33 - (-7) = 40 and the width 52 - 12 = 40. Unlike a layer made for the whole
    // picture, this one gets neither margins nor rounding to tiles.
    const OktRect rect{-7, 12, 33, 52};
    LiquidInkLayer* layer = liquid_ink_layer_new_for_rect(document_, &rect);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->height, 40);
    EXPECT_EQ(layer->width, 40);
    EXPECT_EQ(layer->h, 12);
    EXPECT_EQ(layer->v, -7);
    EXPECT_EQ(layer->bounds, rect);
    EXPECT_EQ(layer->weights().diffuse12, 2867);
    EXPECT_EQ(document_->floaters.next, &document_->floaters);
    picture_release(layer);

    // A null rectangle stands for the whole picture, again without margins.
    LiquidInkLayer* whole = liquid_ink_layer_new_for_rect(document_, nullptr);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->height, kHeight);
    EXPECT_EQ(whole->width, kWidth);
    picture_release(whole);
    // Top and bottom are equal, so the rectangle has no rows and no layer is made for it.
    const OktRect empty{5, 5, 5, 9};
    EXPECT_EQ(liquid_ink_layer_new_for_rect(document_, &empty), nullptr);
}

TEST_F(LiquidInkLayerTest, CreateMakesTheLayerCurrentAndRecordsItsToken)
{
    // The command takes no document and works on the front one, which is why clearing
    // g_front_document below makes it fail.
    ASSERT_TRUE(liquid_ink_layer_create(0));
    auto* layer = static_cast<FloaterRecord*>(document_->floaters.previous);
    EXPECT_EQ(layer->type, kFloaterLiquidInk);
    EXPECT_EQ(document_->current_floater, layer);
    EXPECT_EQ(layer->selected, 1);
    EXPECT_NE(document_->changed, 0);
    const std::vector<int16_t> tokens = recorded_tokens();
    ASSERT_FALSE(tokens.empty());
    EXPECT_EQ(tokens.back(), kTokenCreateLiquidInkLayer);

    g_front_document = nullptr;
    EXPECT_FALSE(liquid_ink_layer_create(0));
    // The front document is put back so that the fixture's teardown finds the state it set up.
    g_front_document = document_;
}

TEST_F(LiquidInkLayerTest, TokenAndMenuCommandBothMakeALayer)
{
    ASSERT_TRUE(script_init_handlers());
    const ScriptTokenEntry* entry = script_token_entry(kTokenCreateLiquidInkLayer);
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->handler, nullptr);
    EXPECT_EQ(entry->registration_flags, kTokenNeedsPicture);
    ScriptToken header{};
    header.id = kTokenCreateLiquidInkLayer;
    // The length covers the header alone, since this token carries no data of its own.
    header.length = kScriptTokenHeaderSize;
    ASSERT_TRUE(entry->handler(kScriptOpExecute, nullptr, &header, ScriptContext{}, 0));
    EXPECT_EQ(list_count(&document_->floaters), 1);
    EXPECT_EQ(document_->current_floater->type, kFloaterLiquidInk);

    // The menu reaches the same function by name: the binding enters the routine in a table and
    // the lookup then finds it there.
    bind_liquid_ink_layer_commands();
    const CommandRoutine routine = bound_command_routine("liquid_ink_layer_create");
    ASSERT_NE(routine, nullptr);
    const CommandRequest request{};
    const CommandTableRow row{};
    EXPECT_TRUE(routine(CommandCall{request, row, "liquid_ink_layer_create", 0}));
    EXPECT_EQ(list_count(&document_->floaters), 2);
    // The bindings are global, so they are removed before other tests run.
    reset_command_routines();
}

// ---- Rendering

TEST_F(LiquidInkLayerTest, FreshLayerRendersTransparentInTheInkColour)
{
    LiquidInkLayer* layer = bare(30, 20);
    // The top byte of a pixel is its transparency. The ink has 0 there, and the render must
    // replace it with FF, because a volume left empty covers nothing, and keep the lower 24 bits.
    const std::vector<uint32_t> ink(20, 0x00123456u);
    for (int16_t y = 0; y < 30; ++y)
        ASSERT_TRUE(tile_grid_put_row(&layer->second_plane, y, 0, 20, ink.data()));
    ASSERT_TRUE(liquid_ink_render(layer, nullptr));
    EXPECT_EQ(plane(&layer->color_plane, 30, 20), std::vector<uint32_t>(600, 0xFF123456u));
    // Unshaded ink gives the picture no lighting settings.
    EXPECT_EQ(document_->impasto_settings, nullptr);
    release_bare();
}

TEST_F(LiquidInkLayerTest, OneInkedPixelCoversItsFourCellsByTheContour)
{
    LiquidInkLayer* layer = bare(20, 20);
    fill_volume(layer, -1.0f);       // transformed: -1
    set_volume(layer, 10, 10, 9.0f); // transformed: 3
    const uint32_t ink = 0x00A0B0C0u;
    // Only pixel (9, 9) gets an ink colour. It sits beside the inked volume at (10, 10), so the
    // test also shows where each pixel's colour is read.
    ASSERT_TRUE(tile_grid_put_row(&layer->second_plane, 9, 9, 1, &ink));
    ASSERT_TRUE(liquid_ink_render(layer, nullptr));
    // Each of the four cells has one corner at 3 against -1: coverage 9/32,
    // transparency floor((1 - 9/32) x 255 + 0.5) = 183.
    for (int16_t y = 0; y < 20; ++y)
        for (int16_t x = 0; x < 20; ++x) {
            // The cell of pixel (x, y) has its corners at x, x + 1, y and y + 1. The volume at
            // (10, 10) is therefore a corner of the cells 9 and 10 in both directions.
            const bool inked = (x == 9 || x == 10) && (y == 9 || y == 10);
            // Each pixel takes the colour stored at its own place; the neighbours' colours are not
            // mixed in.
            const uint32_t colour = x == 9 && y == 9 ? ink : 0;
            EXPECT_EQ(pixel(&layer->color_plane, x, y), (inked ? 0xB7000000u : 0xFF000000u) | colour)
                << x << "," << y;
        }
    release_bare();
}

TEST_F(LiquidInkLayerTest, TheLastRowAndColumnRepeatThemselves)
{
    LiquidInkLayer* layer = bare(8, 8);
    fill_volume(layer, -1.0f);
    set_volume(layer, 7, 7, 9.0f);
    ASSERT_TRUE(liquid_ink_render(layer, nullptr));
    // All four corners of the corner cell are the inked value itself.
    EXPECT_EQ(pixel(&layer->color_plane, 7, 7), 0x00000000u);
    // Here the right corners are 3 and the left ones -1, with the lower row a copy of the upper.
    // The uncovered quarter gives floor(0.25 x 255 + 0.5) = 64, which is 0x40.
    EXPECT_EQ(pixel(&layer->color_plane, 6, 7), 0x40000000u); // (3/4 + 3/4)/2 covered: 64
    EXPECT_EQ(pixel(&layer->color_plane, 6, 6), 0xB7000000u);
    release_bare();
}

TEST_F(LiquidInkLayerTest, ThresholdDecidesWhatIsInside)
{
    LiquidInkLayer* layer = bare(6, 6);
    fill_volume(layer, 0.25f);
    // Inside means strictly above the threshold. A volume equal to it has distance 0, stays at
    // 0.25 after the transform and covers nothing.
    layer->liquid_ink_threshold = 0.25f;
    ASSERT_TRUE(liquid_ink_render(layer, nullptr));
    EXPECT_EQ(plane(&layer->color_plane, 6, 6), std::vector<uint32_t>(36, 0xFF000000u));
    // The same volumes now become sqrt(0.25) = 0.5, above 0, so every cell is full. Only the
    // threshold changed between the two renders.
    layer->liquid_ink_threshold = 0.0f;
    ASSERT_TRUE(liquid_ink_render(layer, nullptr));
    EXPECT_EQ(plane(&layer->color_plane, 6, 6), std::vector<uint32_t>(36, 0x00000000u));
    release_bare();
}

TEST_F(LiquidInkLayerTest, RenderingOutsideTheLayerChangesNothingAndARectangleIsClipped)
{
    LiquidInkLayer* layer = bare(16, 16);
    fill_volume(layer, 2.0f); // all ink: opaque when rendered
    // Taken before the first render, when the colour plane is still empty, so any pixel written by
    // a refused call would show as a difference.
    const std::vector<uint32_t> before = plane(&layer->color_plane, 16, 16);
    // The sides are top, left, bottom, right: one rectangle touches the lower edge, one touches
    // the left edge, one lies off the corner and the last has no height.
    const OktRect outside[] = {{16, 0, 30, 16}, {0, -20, 16, 0}, {-5, -5, -1, -1}, {4, 4, 4, 9}};
    for (const OktRect& rect : outside) {
        EXPECT_FALSE(liquid_ink_render(layer, &rect));
        EXPECT_EQ(plane(&layer->color_plane, 16, 16), before);
    }
    // Clipped to the layer this leaves rows 0 to 2 and columns 0 and 1, which are the six pixels
    // expected to turn opaque.
    const OktRect corner{-10, -10, 3, 2};
    ASSERT_TRUE(liquid_ink_render(layer, &corner));
    for (int16_t y = 0; y < 16; ++y)
        for (int16_t x = 0; x < 16; ++x)
            EXPECT_EQ(pixel(&layer->color_plane, x, y), x < 2 && y < 3 ? 0x00000000u : 0xFF000000u);
    EXPECT_FALSE(liquid_ink_render(nullptr, nullptr));
    release_bare();
}

TEST_F(LiquidInkLayerTest, ShadingAmountZeroKeepsTheInkColour)
{
    LiquidInkLayer* layer = bare(10, 10);
    fill_volume(layer, 4.0f);
    // The raised pixel makes a slope, 4 against 2 after the roots, that shading would show if the
    // amount were not zero.
    set_volume(layer, 3, 3, 16.0f);
    const std::vector<uint32_t> ink(10, 0x00336699u);
    for (int16_t y = 0; y < 10; ++y)
        ASSERT_TRUE(tile_grid_put_row(&layer->second_plane, y, 0, 10, ink.data()));
    ASSERT_TRUE(liquid_ink_render(layer, nullptr));
    EXPECT_EQ(plane(&layer->color_plane, 10, 10), std::vector<uint32_t>(100, 0x00336699u));
    release_bare();
}

TEST_F(LiquidInkLayerTest, ShadingLightsTheInkThroughTheFrontPicturesSettings)
{
    LiquidInkLayer* layer = bare(6, 6);
    fill_volume(layer, 4.0f);
    const std::vector<uint32_t> ink(6, 0x00336699u);
    for (int16_t y = 0; y < 6; ++y)
        ASSERT_TRUE(tile_grid_put_row(&layer->second_plane, y, 0, 6, ink.data()));
    // An amount above zero switches the shading on, and the first shaded render is what gives the
    // picture its lighting settings.
    layer->liquid_ink_amount = 1.0f;
    ASSERT_EQ(document_->impasto_settings, nullptr);
    ASSERT_TRUE(liquid_ink_render(layer, nullptr));
    // The picture got its lighting, and no depth plane.
    ASSERT_NE(document_->impasto_settings, nullptr);
    EXPECT_EQ(document_->third_plane.valid, 0);
    const LightingSettings* lighting = document_->impasto_settings;
    // Flat ink (every corner 2 after the root) faces the viewer.
    const uint32_t lit = liquid_ink_shade_pixel(*layer, lighting, 2, 2, 2, 0x00336699u);
    // Makes sure that the lighting does change this ink; otherwise the comparison below would also
    // pass for an unshaded render.
    EXPECT_NE(lit, 0x00336699u);
    EXPECT_EQ(plane(&layer->color_plane, 6, 6), std::vector<uint32_t>(36, lit));
    release_bare();
}

// Holds lighting settings of its own, so the shading function can be called directly and compared
// with ShadePixel without a render.
class LiquidInkShading : public LiquidInkLayerTest {
  protected:
    void SetUp() override
    {
        LiquidInkLayerTest::SetUp();
        lighting_.InitDefaults();
        // Prepare builds the light map from the settings, so it has to follow InitDefaults.
        lighting_.Prepare();
        ASSERT_NE(lighting_.lightMap, nullptr);
    }
    void TearDown() override
    {
        lighting_.FreeLightMap();
        LiquidInkLayerTest::TearDown();
    }
    LightingSettings lighting_{};
};

TEST_F(LiquidInkShading, TheSlopeTiltsTheNormalAndTheLayersWeightsLightIt)
{
    LiquidInkLayer* layer = bare(4, 4);
    layer->liquid_ink_amount = 1.0f;
    const uint32_t ink = 0x00804020u;
    // Each 8-bit channel times 16 gives the 12-bit scale that ShadePixel takes: 0x80 becomes 2048.
    const int16_t colour12[3] = {0x80 * 16, 0x40 * 16, 0x20 * 16};
    SurfaceParameters surface;
    // These are the 12-bit specular and diffuse weights that a new layer starts with, so the
    // expected values rest on the layer's defaults.
    surface.shine = 1229;
    surface.amount = 2867;
    // b - a = 1: gx = 1, r = 1/sqrt(2), nx = -trunc(2896.3) = -2896.
    EXPECT_EQ(liquid_ink_shade_pixel(*layer, &lighting_, 0, 1, 0, ink),
              lighting_.ShadePixel(-2896, 0, surface, colour12, nullptr));
    // c - a = -2 at amount 0.5: gy = -1, ny = -2896.
    layer->liquid_ink_amount = 0.5f;
    // The corners are passed as a, b, c. A positive step along x gives a negative nx, but a
    // negative step along y gives a negative ny, so the two components have opposite signs for the
    // same slope.
    EXPECT_EQ(liquid_ink_shade_pixel(*layer, &lighting_, 1, 1, -1, ink),
              lighting_.ShadePixel(0, -2896, surface, colour12, nullptr));
    // Flat ink faces the viewer; without lighting the ink colour comes back.
    EXPECT_EQ(liquid_ink_shade_pixel(*layer, &lighting_, 2, 2, 2, ink),
              lighting_.ShadePixel(0, 0, surface, colour12, nullptr));
    EXPECT_EQ(liquid_ink_shade_pixel(*layer, nullptr, 0, 1, 0, ink), ink);
    release_bare();
}

TEST_F(LiquidInkShading, WithoutLightsOnlyTheAmbientLightShows)
{
    LiquidInkLayer* layer = bare(4, 4);
    layer->liquid_ink_amount = 2.0f;
    lighting_.lightCount = 0;
    // The old map still holds the lights, so it is freed and built anew after the count changes.
    lighting_.FreeLightMap();
    lighting_.Prepare();
    ASSERT_NE(lighting_.lightMap, nullptr);
    const uint32_t red = liquid_ink_shade_pixel(*layer, &lighting_, 0, 1, 0, 0x00FF0000u);
    const uint32_t blue = liquid_ink_shade_pixel(*layer, &lighting_, 0, -1, 3, 0x000000FFu);
    // Both the ink colours and the slopes differ, so equal results mean that neither has an effect
    // once the lights are gone.
    EXPECT_EQ(red, blue);
    EXPECT_NE(red, 0x00FF0000u);
    release_bare();
}

// ---- Converting

TEST_F(LiquidInkLayerTest, ConvertKeepsTheRenderedPixelsAndLosesTheVolume)
{
    ASSERT_TRUE(liquid_ink_layer_create(0));
    auto* layer = static_cast<LiquidInkLayer*>(document_->current_floater);
    // The layer starts at -50, so layer pixel (100, 100) is picture pixel (50, 50).
    set_volume(layer, 100, 100, 9.0f);
    set_volume(layer, 101, 100, 9.0f);
    ASSERT_TRUE(liquid_ink_render(layer, nullptr));
    // Bounds and pixels are copied first, because the conversion takes the ink layer out of the
    // picture.
    const OktRect bounds = layer->bounds;
    const std::vector<uint32_t> rendered = plane(&layer->color_plane, layer->height, layer->width);
    // The conversion records into an undo step that the caller has opened and closes afterwards.
    ASSERT_NE(undo_begin_objects(284), nullptr);
    ASSERT_TRUE(liquid_ink_layer_convert(layer));
    undo_close_step();
    auto* image = static_cast<FloaterRecord*>(document_->floaters.previous);
    // The ink layer is not changed in place: a new image layer takes over and becomes the current
    // one.
    ASSERT_NE(image, layer);
    EXPECT_EQ(image->type, kFloaterImage);
    EXPECT_EQ(document_->current_floater, image);
    EXPECT_EQ(image->second_plane.valid, 0);
    EXPECT_EQ(image->third_plane.valid, 0);
    EXPECT_EQ(image->liquid_ink_private[8], 0);
    // The image layer stands where the ink stood, with its pixels.
    EXPECT_EQ(image->bounds, bounds);
    // Sampling every 37th row and 41st column gives 19 x 20 = 380 pixels spread over the 700 x 800
    // bounds, instead of comparing all of them.
    for (int16_t y = bounds.top; y < bounds.bottom; y += 37)
        for (int16_t x = bounds.left; x < bounds.right; x += 41)
            EXPECT_EQ(pixel(&image->color_plane, int16_t(x - image->h), int16_t(y - image->v)),
                      rendered[size_t(y - layer->v) * size_t(layer->width) + size_t(x - layer->h)])
                << x << "," << y;
    // Layer pixel (99, 99), picture pixel (49, 49), has one inked corner: 3
    // against the empty volume's -sqrt(0.5) covers 0.327, transparency 172.
    EXPECT_EQ(pixel(&image->color_plane, int16_t(49 - image->h), int16_t(49 - image->v)), 0xAC000000u);
    // The ink layer is out of the picture, kept by the step.
    for (CircularList* node = document_->floaters.next; node != &document_->floaters; node = node->next)
        EXPECT_NE(node, static_cast<CircularList*>(layer));
}

TEST_F(LiquidInkLayerTest, ConvertRefusesOtherLayers)
{
    FloaterRecord* image = layer_new_image(10, 10, 0xFF000000u);
    ASSERT_NE(image, nullptr);
    // A refused layer stays with the caller, which still has to release it.
    EXPECT_FALSE(liquid_ink_layer_convert(image));
    EXPECT_FALSE(liquid_ink_layer_convert(nullptr));
    picture_release(image);
}

} // namespace
} // namespace liquid_ink_layer_test
