// The water-colour layer: its tables, pigment words, creation, rendering, the
// dry, wet and lift commands with their undo, conversion, the script tokens
// and the airbrush drop into its planes, on small pictures.
#include "media/watercolor_layer.h"

#include "media/watercolor_layer_internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "brush/spatter_brush_wet.h"
#include "brush/stroke_state.h"
#include "brush/variant_record.h"
#include "layers/floater_lifecycle.h"
#include "layers/floater_tree.h"
#include "materials/paper_grain.h"
#include "palettes/thumbnail.h"
#include "platform/okt_memory.h"
#include "raster/blend_tables.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "script/command_dispatch.h"
#include "script/script_registry.h"
#include "script/session.h"
#include "script/text_form_import.h"
#include "tests/media/watercolor_test_paper.h"
#include "tests/raster/undo/undo_fixture.h"
#include "tests/support/front_picture.h"
#include "tests/support/silent_alerts.h"
#include "toolkit/circular_list.h"

namespace watercolor_layer_test {
namespace {

// Callers give x before y, while the tile row routine takes the row first. A failed read records a
// test failure and yields 0, since a function that returns a value cannot use an ASSERT.
uint32_t word_at(TileGrid* grid, int16_t x, int16_t y)
{
    uint32_t value = 0;
    EXPECT_TRUE(tile_grid_get_row(grid, y, x, 1, &value));
    return value;
}

// A failed ASSERT leaves this helper alone, not the test that called it, so the test runs on with
// the failure recorded.
void put_word(TileGrid* grid, int16_t x, int16_t y, uint32_t value)
{
    ASSERT_TRUE(tile_grid_put_row(grid, y, x, 1, &value));
}

// The second plane stores floats in the same 32-bit cells as the other planes. The bits are copied
// with memcpy because reading a uint32_t through a float pointer would be undefined behaviour.
float water_at(FloaterRecord* layer, int16_t x, int16_t y)
{
    const uint32_t bits = word_at(&layer->second_plane, x, y);
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The reverse of water_at: the float's bit pattern is stored unchanged, so a value put here reads
// back exactly.
void put_water(FloaterRecord* layer, int16_t x, int16_t y, float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    put_word(&layer->second_plane, x, y, bits);
}

// Edges are half-open, so equal edges already mean an empty rectangle; inverted edges count as
// empty too.
bool nothing_painted(const IntRect& rect)
{
    return rect.left >= rect.right || rect.top >= rect.bottom;
}

// Names are length-prefixed: byte 0 holds the length and the characters follow, so the string is
// built from a count and needs no terminator.
std::string name_of(const FloaterRecord* floater)
{
    return std::string(reinterpret_cast<const char*>(floater->name) + 1, floater->name[0]);
}

// The list is circular and the container's own head node ends the walk, so an empty container
// gives an empty vector. The order is list order, which is what the tests compare when they check
// that a layer is linked last.
std::vector<FloaterRecord*> children_of(FloaterRecord* container)
{
    std::vector<FloaterRecord*> out;
    for (CircularList* node = container->floaters.next; node != &container->floaters; node = node->next)
        out.push_back(static_cast<FloaterRecord*>(node));
    return out;
}

// Every element of a plane over the layer, for comparing a whole plane.
std::vector<uint32_t> plane_words(TileGrid* grid, const FloaterRecord* layer)
{
    // Words lie row by row, pixel (x, y) at index y * width + x, over the layer's full tile-sized
    // width and height and not just its bounds.
    std::vector<uint32_t> words(size_t(layer->height) * size_t(layer->width));
    for (int16_t y = 0; y < layer->height; ++y)
        EXPECT_TRUE(
            tile_grid_get_row(grid, y, 0, layer->width, words.data() + size_t(y) * size_t(layer->width)));
    return words;
}

// A copy of the four planes taken before a command and compared after its undo. Water is held as
// raw words, so the comparison is bit for bit and not by float value.
struct LayerPlanes {
    std::vector<uint32_t> colour, water, dry, wet;
    friend bool operator==(const LayerPlanes&, const LayerPlanes&) = default;
};

// The braces fill the members in declaration order, so second, third and fourth plane must stay in
// the order water, dry, wet.
LayerPlanes planes_of(FloaterRecord* layer)
{
    return {plane_words(&layer->color_plane, layer), plane_words(&layer->second_plane, layer),
            plane_words(&layer->third_plane, layer), plane_words(&layer->fourth_plane, layer)};
}

// ---- tables and pigment words ------------------------------------------------------

TEST(WaterColorTables, DensityAndColourEntriesAreTheDefinedOnes)
{
    // The tables are filled at run time, so this must succeed before an entry is read.
    ASSERT_TRUE(watercolor_tables_init());
    // Black's density of 1024 is one more than a 10-bit channel can hold, which is why lifting
    // black later gives 1023. White's 0 is what makes a white pixel lift nothing.
    const struct {
        int index;
        int16_t density;
    } densities[] = {{0, 1024}, {1, 821}, {2, 719}, {64, 205}, {128, 102}, {254, 1}, {255, 0}};
    for (const auto& c : densities)
        EXPECT_EQ(g_watercolor_density_table[c.index], c.density) << c.index;
    // The index is a summed density and the value a colour byte. The ends agree with the density
    // table: byte 1 has density 821 and 821 gives back 1, while density 0 gives 255.
    const struct {
        int index;
        uint8_t colour;
    } colours[] = {{0, 255}, {1, 253}, {100, 130}, {341, 26}, {512, 8}, {821, 1}, {924, 1}};
    for (const auto& c : colours)
        EXPECT_EQ(g_watercolor_color_table[c.index], c.colour) << c.index;
    // Dry and wet channels are added before the lookup, so an index can reach 1023 + 1023 = 2046.
    // The entries past 924 have to exist and be 0 for heavy pigment to render as full darkness.
    for (int i = 925; i < kWaterColorColorEntries; ++i)
        ASSERT_EQ(g_watercolor_color_table[i], 0) << i;
    // Built once: a second call keeps the same tables.
    EXPECT_TRUE(watercolor_tables_init());
    EXPECT_EQ(g_watercolor_density_table[1], 821);
}

TEST(WaterColorPigment, PackingClampsEachChannelAndAddingSaturates)
{
    // Red sits in bits 20 to 29, green in 10 to 19 and blue in 0 to 9. In the third case 1024 and
    // 5000 both clamp to 1023 and -7 clamps to 0, so nothing spills into a neighbouring channel.
    const struct {
        int32_t r, g, b;
        uint32_t word;
    } cases[] = {
        {0, 0, 0, 0},
        {1023, 1023, 1023, 0x3FFFFFFF},
        {1024, 5000, -7, 0x3FF00000u | (1023u << 10)},
        {1, 2, 3, (1u << 20) | (2u << 10) | 3u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pack_pigment10(c.r, c.g, c.b), c.word) << c.r << " " << c.g << " " << c.b;
    // Red 600 + 600 stops at 1023 and blue 1023 + 1 stays at 1023. A plain word addition would
    // carry the blue overflow into green and give 6 instead of 5.
    EXPECT_EQ(pigment_add(pack_pigment10(600, 0, 1023), pack_pigment10(600, 5, 1)),
              pack_pigment10(1023, 5, 1023));
    // Bits 30 and 31 of a word read from outside never reach a channel.
    EXPECT_EQ(pigment_red(0xFFFFFFFFu), 1023u);
    // This word has bits 30 and 31 set and nothing else, so a channel that is not 0 would show a
    // missing mask.
    EXPECT_EQ(pigment_green(0xC0000000u), 0u);
    EXPECT_EQ(pigment_blue(0xC0000000u), 0u);
}

TEST(WaterColorRender, TheRowKernelGivesTheTablesColourForEveryWord)
{
    ASSERT_TRUE(watercolor_tables_init());
    // Words of every kind: random ones with their top bits set, channels at
    // 0, 1, 1022 and 1023, and the empty word; every length up to 70.
    std::vector<uint32_t> dry, wet;
    // A fixed seed gives the same words on each run, so a reported index can be reproduced. The
    // unsigned arithmetic wraps modulo 2^32.
    uint32_t seed = 12345;
    const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    const uint32_t edges[] = {0, 1, 1022, 1023};
    for (uint32_t r : edges)
        for (uint32_t g : edges)
            for (uint32_t b : edges) {
                // The three loops give 4 x 4 x 4 = 64 dry words that cover each combination of the
                // edge values, each paired with a random wet word.
                dry.push_back(r << 20 | g << 10 | b);
                wet.push_back(next());
            }
    for (int i = 0; i < 200; ++i) {
        dry.push_back(next());
        // Each third wet word is empty, so dry pigment on its own is rendered as well as dry and
        // wet together.
        wet.push_back(i % 3 == 0 ? 0u : next());
    }
    dry.push_back(0);
    wet.push_back(0xC0000000u); // top bits alone: no pigment
    std::vector<uint32_t> out(dry.size());
    watercolor_render_row(out.data(), dry.data(), wet.data(), int32_t(dry.size()));
    for (size_t i = 0; i < dry.size(); ++i) {
        // The expected colour is worked out one channel at a time: mask both words to 10 bits,
        // add, look up. Red goes to bits 16 to 23, green to 8 to 15 and blue to 0 to 7, with the
        // top byte left 0.
        const uint8_t* c = g_watercolor_color_table;
        const uint32_t d = dry[i], w = wet[i];
        const uint32_t expected = uint32_t(c[((d >> 20) & 1023) + ((w >> 20) & 1023)]) << 16 |
                                  uint32_t(c[((d >> 10) & 1023) + ((w >> 10) & 1023)]) << 8 |
                                  c[(d & 1023) + (w & 1023)];
        // Three channels of 255 mean no pigment, and such a pixel gets a top byte of 0xFF as well,
        // which marks it transparent. Other colours keep a top byte of 0, which is opaque.
        ASSERT_EQ(out[i], expected == 0x00FFFFFFu ? 0xFFFFFFFFu : expected) << i;
    }
    // The last pair is an empty dry word and a wet word with just its top bits set. It must come
    // out transparent, so those bits may not be taken for pigment.
    EXPECT_EQ(out.back(), 0xFFFFFFFFu);
    for (int32_t n = 0; n < 70; ++n) {
        // The buffer has one word more than asked for, filled with a marker. The marker must
        // survive each length, including 0, where nothing may be written at all.
        std::vector<uint32_t> part(size_t(n) + 1, 0xABCDEF01u);
        watercolor_render_row(part.data(), dry.data(), wet.data(), n);
        for (int32_t i = 0; i < n; ++i)
            ASSERT_EQ(part[size_t(i)], out[size_t(i)]) << n << " " << i;
        ASSERT_EQ(part[size_t(n)], 0xABCDEF01u) << "written past " << n;
    }
}

// ---- layers on a front picture -----------------------------------------------------

class WaterColorLayerTest : public testing::Test {
  protected:
    void SetUp() override
    {
        picture_.open(100, 120, 0x00FFFFFF);
        // The brush variant and the stroke's selection are globals shared with other tests, so
        // their values are kept before a test changes them.
        saved_variant_ = current_variant;
        // The channel another case's stroke left in force (its node may be
        // freed) would keep the drops off the water planes.
        saved_selection_ = stroke_selection;
        stroke_selection = nullptr;
        // The recorder is attached once the picture is open and then emptied, so a test starts
        // with no recorded tokens.
        token_recorder().attach();
        clear_recorded_tokens();
    }
    // Puts back the globals that SetUp saved, so a wetness set in one test does not reach the
    // next. The recorder is detached before the picture closes.
    void TearDown() override
    {
        token_recorder().detach();
        current_variant = saved_variant_;
        stroke_selection = saved_selection_;
        picture_.close();
    }
    DocumentRecord* document() { return picture_.document; }

    // A layer made by the command, current in the front picture.
    FloaterRecord* created()
    {
        // Creating a layer records a script token of its own. Clearing the tokens before returning
        // lets a test compare the whole recorded list with what its own command adds.
        watercolor_layer_create(0);
        FloaterRecord* layer = document()->current_floater;
        EXPECT_TRUE(is_watercolor_layer(layer));
        clear_recorded_tokens();
        return layer;
    }

    // The picture is 100 high and 120 wide. With a margin of 50 on each side a layer needs 200 x
    // 220, which rounds up to one tile of 240 x 240, with document pixel (0, 0) at layer pixel
    // (50, 50).
    FrontPicture picture_;
    BrushVariant saved_variant_;
    StrokeSelection* saved_selection_ = nullptr;
};

TEST_F(WaterColorLayerTest, ALayerOverThePictureCoversItWithAMarginInWholeTiles)
{
    // The arguments are height, then width. This picture is separate from the fixture's own, so
    // the test has to release it itself.
    DocumentRecord* big = picture_new_default(700, 1000, nullptr, 0x00FFFFFF, 0);
    ASSERT_NE(big, nullptr);
    WaterColorLayer* layer = watercolor_layer_new(big);
    ASSERT_NE(layer, nullptr);
    // 1100 x 800 enlarged to whole 240-pixel tiles.
    EXPECT_EQ(layer->width, 1200);
    EXPECT_EQ(layer->height, 960);
    // h is the left offset and v the top offset of the layer in the document; the margin puts both
    // at -50.
    EXPECT_EQ(layer->h, -50);
    EXPECT_EQ(layer->v, -50);
    // The bounds keep the exact margin and are not rounded to tiles: bottom is 700 + 50 = 750 and
    // right is 1000 + 50 = 1050, although the planes reach 960 rows and 1200 columns.
    EXPECT_EQ(layer->bounds, (OktRect{-50, -50, 750, 1050}));
    EXPECT_EQ(layer->water_color_dry, 1);
    EXPECT_EQ(layer->type, kFloaterWaterColor);
    EXPECT_EQ(layer->opacity, 0xFFFF);
    EXPECT_EQ(layer->composite_method, 1);
    EXPECT_EQ(layer->unit_codes[0], 2);
    EXPECT_EQ(layer->unit_codes[2], 1);
    EXPECT_EQ(children_of(big), std::vector<FloaterRecord*>{layer});
    // The fills are what an unpainted pixel reads as: transparent white in the colour plane, and
    // zero water and zero pigment in the other three.
    const struct {
        TileGrid* grid;
        int32_t type;
        uint32_t fill;
    } planes[] = {{&layer->color_plane, kElementPacked, 0xFFFFFFFF},
                  {&layer->second_plane, kElementFloat, 0},
                  {&layer->third_plane, kElementRgb10, 0},
                  {&layer->fourth_plane, kElementRgb10, 0}};
    for (const auto& p : planes) {
        EXPECT_TRUE(p.grid->valid);
        EXPECT_EQ(p.grid->element_type, p.type);
        EXPECT_EQ(p.grid->fill, p.fill);
        // 1200 / 240 = 5 columns and 960 / 240 = 4 rows. The four planes share one tile layout, so
        // one layer position names the same cell in each of them.
        EXPECT_EQ(p.grid->columns, 5);
        EXPECT_EQ(p.grid->rows, 4);
    }
    // The row buffers are shared between layers, so making a layer has to leave them at least as
    // wide as that layer.
    EXPECT_GE(g_watercolor_rows.capacity, 1200);
    picture_release(big);
}

TEST_F(WaterColorLayerTest, NewLayersAreNumberedLinkedLastAndUndoable)
{
    WaterColorLayer* first = watercolor_layer_new(document());
    WaterColorLayer* second = watercolor_layer_new(document());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(name_of(first), "Watercolor 1");
    EXPECT_EQ(name_of(second), "Watercolor 2");
    EXPECT_EQ(children_of(document()), (std::vector<FloaterRecord*>{first, second}));
    UndoRecord* newest = undo_newest_record();
    ASSERT_NE(newest, nullptr);
    // The undo label has the same number as the script token that creates a layer.
    EXPECT_EQ(newest->label, 307);
    // Each layer has an undo step of its own, so one undo removes the second layer and leaves the
    // first.
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(children_of(document()), std::vector<FloaterRecord*>{first});
}

// Memory running out at any point of making a layer: the document gets no
// layer and no undo step, and nothing made on the way is kept.
TEST_F(WaterColorLayerTest, ALayerThatCannotBeMadeLeavesTheDocumentAsItWas)
{
    ASSERT_TRUE(watercolor_rows_alloc(400)); // the shared rows, made once, stay out of the count
    // Both baselines are taken before the first attempt, and each failed attempt must come back to
    // exactly these values.
    const int64_t live = OktLiveBytes();
    const int32_t steps = list_count(&document()->undo_list);
    int failures = 0;
    WaterColorLayer* made = nullptr;
    // The allowance grows by 16 bytes a turn, so the point of failure moves step by step through
    // the allocations until a layer can be made. The loop ends at the first success.
    for (int64_t extra = 0; extra < 256 * 1024 && made == nullptr; extra += 16) {
        OktSetMemoryBudget(live + extra);
        made = watercolor_layer_new(document());
        // The budget is set back to 0 straight after the call, so the limit covers the making of
        // the layer and not the checks that follow.
        OktSetMemoryBudget(0);
        if (made != nullptr)
            break;
        ++failures;
        ASSERT_TRUE(children_of(document()).empty()) << extra;
        ASSERT_EQ(list_count(&document()->undo_list), steps) << extra;
        ASSERT_EQ(OktLiveBytes(), live) << "kept after a failure with " << extra << " bytes to spare";
    }
    // A null here would mean that 256 KB to spare was still not enough, and the failure checks
    // would never have been followed by a success.
    ASSERT_NE(made, nullptr);
    EXPECT_GT(failures, 3); // the record, its colour plane and its wet planes each failed once at least
    EXPECT_EQ(children_of(document()), std::vector<FloaterRecord*>{made});
}

TEST_F(WaterColorLayerTest, TheBrushCreatorsPreviewKeepsOneLayer)
{
    // With this mark set on the document, a second request returns the layer that is already there
    // instead of linking another one.
    document()->brush_creator_canvas = 1;
    WaterColorLayer* first = watercolor_layer_new(document());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(watercolor_layer_new(document()), first);
    EXPECT_EQ(children_of(document()).size(), 1u);
}

TEST_F(WaterColorLayerTest, ABareLayerForARectangleIsUnlinkedAtTheRectangle)
{
    // The order is top, left, bottom, right, so the rectangle is 100 high and 50 wide with its
    // corner at x 20, y 10.
    const OktRect rect{10, 20, 110, 70};
    WaterColorLayer* layer = watercolor_layer_new_for_rect(document(), &rect);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->bounds, rect);
    EXPECT_EQ(layer->h, 20);
    EXPECT_EQ(layer->v, 10);
    EXPECT_EQ(layer->content_h, 0);
    // No margin is added here, unlike a layer made over the whole picture. 50 x 100 still rounds
    // up to one whole tile, so the planes reach well past the bounds.
    EXPECT_EQ(layer->width, 240);
    EXPECT_EQ(layer->height, 240);
    EXPECT_EQ(layer->water_color_dry, 1);
    EXPECT_TRUE(layer->fourth_plane.valid);
    EXPECT_TRUE(children_of(document()).empty());
    // Paint rendered beyond the bounds (flowed there) is taken into them.
    put_word(&layer->fourth_plane, 155, 105, pack_pigment10(0, 0, 300));
    // The area is in layer coordinates. Adding v = 10 and h = 20 puts its bottom at 120 and its
    // right edge at 180 in the document.
    const OktRect beyond{100, 150, 110, 160};
    ASSERT_TRUE(watercolor_render_rect(layer, &beyond, 0));
    EXPECT_NE(word_at(&layer->color_plane, 155, 105), 0xFFFFFFFFu);
    // The bounds grow to take in the whole rendered area and not just the painted pixel, which
    // would have given a bottom of 116 and a right edge of 176.
    EXPECT_EQ(layer->bounds, (OktRect{10, 20, 120, 180}));
    EXPECT_EQ(layer->bounds_dirty, 1);
    // The layer was never linked into the document, so the test owns it and frees it.
    free_floater(layer);

    // Without a rectangle the document's own bounds are used; without a document there is nothing
    // to make and the result is null.
    WaterColorLayer* whole = watercolor_layer_new_for_rect(document(), nullptr);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->bounds, document()->bounds);
    free_floater(whole);
    EXPECT_EQ(watercolor_layer_new_for_rect(nullptr, nullptr), nullptr);
}

TEST_F(WaterColorLayerTest, WetPaintMakesTheLayerCurrentAndRecordsIt)
{
    watercolor_layer_create(0);
    FloaterRecord* layer = document()->current_floater;
    ASSERT_TRUE(is_watercolor_layer(layer));
    // Making a layer marks the picture as changed.
    EXPECT_EQ(document()->changed, 1);
    const std::vector<int16_t> tokens = recorded_tokens();
    ASSERT_FALSE(tokens.empty());
    EXPECT_EQ(tokens.back(), kTokenCreateNewWaterColorLayer);
}

// ---- rendering -------------------------------------------------------------------------

TEST_F(WaterColorLayerTest, PigmentRendersThroughTheColourTable)
{
    FloaterRecord* layer = created();
    put_word(&layer->third_plane, 5, 5, pack_pigment10(1, 0, 0));
    // With the wet blue added below, the channels sum to 100, 341 and 821. The table gives 130, 26
    // and 1 for these, or 0x82, 0x1A and 0x01, hence the expected 0x00821A01.
    put_word(&layer->third_plane, 6, 5, pack_pigment10(100, 341, 512));
    put_word(&layer->fourth_plane, 6, 5, pack_pigment10(0, 0, 309)); // 512 + 309 = 821
    // Words with the top bits set, as a damaged file may hold them: the
    // channels still sum to at most 2046.
    put_word(&layer->third_plane, 7, 5, 0xFFFFFFFFu);
    put_word(&layer->fourth_plane, 7, 5, 0xFFFFFFFFu);
    // Top 5, left 5, bottom 6, right 9: one row, pixels 5 to 8. Pixel 8 has no pigment and checks
    // the transparent case inside the area.
    const OktRect area{5, 5, 6, 9};
    ASSERT_TRUE(watercolor_render_rect(layer, &area, 0));
    EXPECT_EQ(word_at(&layer->color_plane, 5, 5), 0x00FDFFFFu); // one channel at 253: opaque
    EXPECT_EQ(word_at(&layer->color_plane, 6, 5), 0x00821A01u);
    // Each channel sums to 2046, where the table holds 0, so the pixel is black. Its top byte is 0
    // too, which keeps it opaque.
    EXPECT_EQ(word_at(&layer->color_plane, 7, 5), 0x00000000u);
    EXPECT_EQ(word_at(&layer->color_plane, 8, 5), 0xFFFFFFFFu); // no pigment: transparent white
    // Outside the area nothing was written; an area outside the layer does nothing.
    EXPECT_EQ(word_at(&layer->color_plane, 5, 6), 0xFFFFFFFFu);
    const OktRect outside{-20, -20, -10, -10};
    // An area that misses the layer counts as success with nothing to do, while a null layer is a
    // failure.
    EXPECT_TRUE(watercolor_render_rect(layer, &outside, 0));
    EXPECT_FALSE(watercolor_render_rect(nullptr, nullptr, 0));
}

// ---- dry, wet, lift ------------------------------------------------------------------------

TEST_F(WaterColorLayerTest, DryingSettlesWetPigmentWhereThereIsWaterAndUndoTakesItBack)
{
    FloaterRecord* layer = created();
    // Together with the dry word below, red is 600 + 600 and must stop at 1023, while green 10 +
    // 20 and blue 0 + 5 add up plainly.
    put_word(&layer->fourth_plane, 60, 60, pack_pigment10(600, 10, 0));
    put_word(&layer->third_plane, 60, 60, pack_pigment10(600, 20, 5));
    put_water(layer, 60, 60, 0.75f);
    put_word(&layer->fourth_plane, 61, 60, pack_pigment10(7, 7, 7)); // no water: stays wet pigment
    // Water in the margin, beyond the document, dries too.
    put_water(layer, 2, 2, 0.5f);
    put_word(&layer->fourth_plane, 2, 2, pack_pigment10(3, 0, 0));
    // The planes were written directly and not by a brush, so the wet state is set by hand too.
    layer->water_color_dry = 0;
    // The colour plane has not been rendered since the pigment was put in, and undo has to bring
    // back that unrendered state as well.
    const LayerPlanes before = planes_of(layer);

    watercolor_dry_layer();
    EXPECT_EQ(word_at(&layer->third_plane, 60, 60), pack_pigment10(1023, 30, 5));
    EXPECT_EQ(word_at(&layer->fourth_plane, 60, 60), 0u);
    EXPECT_EQ(water_at(layer, 60, 60), 0.0f);
    // Drying goes by the water at each pixel. Pigment without water under it is left in the wet
    // plane, even on a layer that then counts as dry.
    EXPECT_EQ(word_at(&layer->fourth_plane, 61, 60), pack_pigment10(7, 7, 7));
    EXPECT_EQ(word_at(&layer->third_plane, 2, 2), pack_pigment10(3, 0, 0));
    EXPECT_EQ(water_at(layer, 2, 2), 0.0f);
    EXPECT_EQ(layer->water_color_dry, 1);
    // Red at 1023 renders 0; green 30 and blue 5.
    EXPECT_EQ(word_at(&layer->color_plane, 60, 60),
              uint32_t(g_watercolor_color_table[30]) << 8 | g_watercolor_color_table[5]);
    EXPECT_EQ(recorded_tokens(), std::vector<int16_t>{kTokenDryWaterColorLayer});

    ASSERT_TRUE(undo_perform(0));
    // The four planes are compared over the whole layer, so a tile changed by drying but not saved
    // for undo would show up here.
    EXPECT_TRUE(planes_of(layer) == before);
}

TEST_F(WaterColorLayerTest, WettingLiftsSettledPigmentWithWaterByTheGrain)
{
    ASSERT_NO_FATAL_FAILURE(watercolor_test_paper::install());
    current_variant.wetness = 40.0f;

    FloaterRecord* layer = created();
    // Document pixels (0, 0), (3, 1) and (4, 1) at layer (50, 50), (53, 51), (54, 51).
    const uint32_t pigment = pack_pigment10(100, 200, 300);
    put_word(&layer->third_plane, 50, 50, pigment);
    put_word(&layer->third_plane, 53, 51, pigment);
    const LayerPlanes before = planes_of(layer);

    watercolor_wet_entire_layer();
    uint8_t grain[8] = {};
    // The call reads 8 grain values of document row 1 from column 0, so grain[3] belongs to
    // document pixel (3, 1), which is layer pixel (53, 51). The grain follows the document's
    // coordinates and not the layer's.
    get_paper_grain_row(1, 0, 8, grain);
    EXPECT_EQ(word_at(&layer->fourth_plane, 53, 51), pigment);
    EXPECT_EQ(word_at(&layer->third_plane, 53, 51), 0u);
    // 0.003921569 is 1 / 255, so a grain of 255 would give the full wetness of 40 and lower grains
    // proportionally less.
    EXPECT_FLOAT_EQ(water_at(layer, 53, 51), float(grain[3]) * 0.003921569f * 40.0f);
    // Without this, a grain of 0 would let the line above pass with no water laid at all.
    EXPECT_GT(water_at(layer, 53, 51), 0.0f);
    EXPECT_EQ(water_at(layer, 54, 51), 0.0f); // no pigment: no water
    uint8_t first_grain = 255;
    get_paper_grain_row(0, 0, 1, &first_grain);
    EXPECT_FLOAT_EQ(water_at(layer, 50, 50), float(first_grain) * 0.003921569f * 40.0f);
    EXPECT_EQ(layer->water_color_dry, 0);
    // Top and left are the document's corner in layer coordinates; bottom and right are the
    // layer's full height and width of 240.
    EXPECT_EQ(layer->water_color_wet_rect, (OktRect{50, 50, 240, 240}));
    EXPECT_EQ(recorded_tokens(), std::vector<int16_t>{kTokenWetEntireWaterColorLayer});

    ASSERT_TRUE(undo_perform(0));
    EXPECT_TRUE(planes_of(layer) == before);
    // The fixture's TearDown does not restore the paper, so the test puts a default one back.
    current_paper() = CurrentPaper{};
}

TEST_F(WaterColorLayerTest, LiftingTheCanvasAddsItsDensitiesAndWhitensIt)
{
    // Canvas pixel (10, 20) lies under layer pixel (60, 70), because the layer starts 50 pixels
    // above and to the left of the canvas.
    put_word(&document()->color_plane, 10, 20, 0xAB000000u); // black, mask byte 0xAB
    put_word(&document()->color_plane, 11, 20, 0x00808040u);
    // No water-colour layer current: lifting makes one first.
    watercolor_load_background(1);
    FloaterRecord* layer = document()->current_floater;
    ASSERT_TRUE(is_watercolor_layer(layer));
    // Black lifts 1024 in each channel, clamped to 1023, and renders as 0.
    EXPECT_EQ(word_at(&layer->third_plane, 60, 70), pack_pigment10(1023, 1023, 1023));
    EXPECT_EQ(word_at(&layer->color_plane, 60, 70), 0u);
    // The bytes 0x80, 0x80 and 0x40 are table indices 128, 128 and 64, with densities 102, 102 and
    // 205.
    EXPECT_EQ(word_at(&layer->third_plane, 61, 70),
              pack_pigment10(102, 102, g_watercolor_density_table[0x40]));
    // White lifts nothing: the layer stays transparent there.
    EXPECT_EQ(word_at(&layer->third_plane, 62, 70), 0u);
    EXPECT_EQ(word_at(&layer->color_plane, 62, 70), 0xFFFFFFFFu);
    // Whitening touches the three colour bytes alone; the mask byte 0xAB in the top bits stays as
    // it was.
    EXPECT_EQ(word_at(&document()->color_plane, 10, 20), 0xABFFFFFFu);
    EXPECT_EQ(word_at(&document()->color_plane, 11, 20), 0x00FFFFFFu);
    const std::vector<int16_t> tokens = recorded_tokens();
    ASSERT_FALSE(tokens.empty());
    // The lift's own token is checked as the last one, since the layer had to be made before it.
    EXPECT_EQ(tokens.back(), kTokenLoadBackgroundIntoWaterColorLayer);

    // The canvas step, then the layer's.
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(word_at(&document()->color_plane, 10, 20), 0xAB000000u);
    ASSERT_TRUE(undo_perform(0));
    // The second undo empties the pigment and the rendered colours but leaves the layer itself in
    // the document.
    EXPECT_EQ(word_at(&layer->third_plane, 60, 70), 0u);
    EXPECT_EQ(word_at(&layer->color_plane, 60, 70), 0xFFFFFFFFu);
    // The layer it made, last; the canvas stays as it was.
    ASSERT_TRUE(undo_perform(0));
    EXPECT_TRUE(children_of(document()).empty());
    EXPECT_EQ(word_at(&document()->color_plane, 10, 20), 0xAB000000u);
    EXPECT_EQ(word_at(&document()->color_plane, 11, 20), 0x00808040u);
}

TEST_F(WaterColorLayerTest, LiftingTheCanvasMarksThePictureChangedAndDropsTheCanvasThumbnail)
{
    ThumbnailCache* cache = new_thumbnail_cache();
    ASSERT_NE(cache, nullptr);
    document()->thumbnail_cache = cache;
    put_word(&document()->color_plane, 10, 20, 0x00000000u);
    // Asking for the thumbnail draws and stores it. The check after it confirms that the cache is
    // up to date, so that a later need for drawing can be put down to the lift.
    ASSERT_NE(cache->GetLayerThumbnail(document(), 32), nullptr);
    ASSERT_FALSE(cache->NeedsThumbnail(document(), 32));
    // The flag is cleared so that a value left by the setup cannot stand in for the one the lift
    // must set.
    document()->changed = 0;
    watercolor_load_background(1);
    // The whitened canvas is drawn again, not its picture from before, and
    // so is the layer that took its colours; the picture is to be saved.
    EXPECT_TRUE(cache->NeedsThumbnail(document(), 32));
    EXPECT_NE(document()->changed, 0);
    // The cache belongs to the test, so the document lets go of it before it is disposed of; the
    // picture closes later, in TearDown.
    document()->thumbnail_cache = nullptr;
    dispose_thumbnail_cache(cache);
}

TEST_F(WaterColorLayerTest, CommandsLeaveOtherLayersAndProtectedLayersAlone)
{
    FloaterRecord* layer = created();
    put_word(&layer->fourth_plane, 60, 60, pack_pigment10(5, 5, 5));
    put_water(layer, 60, 60, 1.0f);
    // With this flag set, neither drying nor wetting may move pigment or water, and no script
    // token may be recorded.
    layer->flags |= 0x40000; // preserve transparency
    watercolor_dry_layer();
    watercolor_wet_entire_layer();
    EXPECT_EQ(water_at(layer, 60, 60), 1.0f);
    EXPECT_EQ(word_at(&layer->fourth_plane, 60, 60), pack_pigment10(5, 5, 5));
    EXPECT_TRUE(recorded_tokens().empty());
    // The flag is cleared again so that the last part tests one condition alone, that there is no
    // current layer.
    layer->flags &= ~0x40000u;
    set_current_floater(document(), nullptr);
    watercolor_dry_layer();
    EXPECT_EQ(water_at(layer, 60, 60), 1.0f);
    EXPECT_TRUE(recorded_tokens().empty());
}

// ---- conversion ---------------------------------------------------------------------------

TEST_F(WaterColorLayerTest, ConvertingKeepsTheColoursInAnImageLayerInItsPlace)
{
    FloaterRecord* layer = created();
    put_word(&layer->third_plane, 55, 52, pack_pigment10(200, 0, 821));
    const OktRect whole{0, 0, layer->height, layer->width};
    ASSERT_TRUE(watercolor_render_rect(layer, &whole, 0));
    layer_update_bounds(layer, 0);
    // The colour is taken before the conversion, to be compared with the image layer's pixel. It
    // must differ from transparent white, or a lost pixel would go unnoticed.
    const uint32_t colour = word_at(&layer->color_plane, 55, 52);
    ASSERT_NE(colour, 0xFFFFFFFFu);

    // The test opens and closes the undo step around the conversion itself, so a single undo takes
    // it back.
    ASSERT_TRUE(undo_begin_objects(284) != nullptr);
    ASSERT_TRUE(watercolor_layer_convert(layer));
    undo_close_step();
    const std::vector<FloaterRecord*> now = children_of(document());
    ASSERT_EQ(now.size(), 1u);
    FloaterRecord* image = now[0];
    // Conversion puts a new record in the old one's place and does not change the type of the
    // existing record.
    EXPECT_NE(image, layer);
    EXPECT_EQ(image->type, kFloaterImage);
    EXPECT_EQ(document()->current_floater, image);
    EXPECT_FALSE(image->third_plane.valid);
    // The same colour at the same document position.
    EXPECT_EQ(word_at(&image->color_plane, int16_t(5 - image->h), int16_t(2 - image->v)), colour);
    // The water-colour record kept its planes for the undo step.
    EXPECT_EQ(layer->type, kFloaterWaterColor);
    EXPECT_TRUE(layer->third_plane.valid && layer->second_plane.valid && layer->fourth_plane.valid);
    ASSERT_TRUE(undo_perform(0));
    // Undo links the very same record again, which is why it has to keep its pigment and water
    // planes while it is out of the document.
    EXPECT_EQ(children_of(document()), std::vector<FloaterRecord*>{layer});
    EXPECT_FALSE(watercolor_layer_convert(nullptr));
}

// ---- undo saving of planes --------------------------------------------------------------------

TEST_F(WaterColorLayerTest, PlaneSavingFollowsTheOpenStep)
{
    FloaterRecord* layer = created();
    // The rectangle lies inside the first tile, so cell 0 of a snapshot tells whether that tile
    // was saved.
    const OktRect tile{0, 0, 10, 10};
    // No step of this layer open: nothing is saved.
    watercolor_save_plane_under(layer, tile, kWaterColorSaveDryPigment);
    ASSERT_TRUE(undo_begin_layer(document(), layer, 0, 1, nullptr));
    UndoRecord* record = undo_newest_record();
    ASSERT_NE(record, nullptr);
    // The cell is still unsaved, so the call made before the step opened left no trace in this
    // step.
    EXPECT_EQ(record->plane3_snapshot.cells[0].flags & CELL_IN_UNDO, 0u);
    // A stroke's step saves the dry pigment into the third snapshot.
    stroke_undo_snapshot = 1;
    watercolor_save_plane_under(layer, tile, kWaterColorSaveDryPigment);
    watercolor_save_plane_under(layer, tile, kWaterColorSaveWetPigment);
    watercolor_save_plane_under(layer, tile, int16_t(2)); // no such plane
    stroke_undo_snapshot = 0;
    EXPECT_NE(record->plane3_snapshot.cells[0].flags & CELL_IN_UNDO, 0u);
    EXPECT_NE(record->plane4_snapshot.cells[0].flags & CELL_IN_UNDO, 0u);
    // The water snapshot must stay empty: two pigment planes were asked for, and the unknown
    // selector may not fall through to the water.
    EXPECT_EQ(record->plane2_snapshot.cells[0].flags & CELL_IN_UNDO, 0u);
    undo_close_step();
}

// The menu commands through the dispatcher, with the rows' fixed arguments:
// Lift Canvas keeps its undo steps, Wet Paint makes and records a layer,
// Dry and Wet Entire reach the current layer.
TEST_F(WaterColorLayerTest, TheMenuCommandsRunWithTheirRowsArguments)
{
    // The commands have to be bound before the dispatcher can find them by name.
    bind_watercolor_layer_commands();
    const auto run = [](const char* command) {
        // The dispatcher takes a length-prefixed name. Byte 0 holds the length, so 63 characters
        // is the most this buffer can carry.
        uint8_t name[64] = {uint8_t(std::strlen(command))};
        std::memcpy(name + 1, command, name[0]);
        dispatch_named_command(name, nullptr, 0, 0);
    };
    put_word(&document()->color_plane, 10, 20, 0x00000000u);
    run("Lift Canvas To Water Color Layer");
    FloaterRecord* layer = document()->current_floater;
    ASSERT_TRUE(is_watercolor_layer(layer));
    EXPECT_EQ(word_at(&layer->third_plane, 60, 70), pack_pigment10(1023, 1023, 1023));
    EXPECT_EQ(word_at(&document()->color_plane, 10, 20), 0x00FFFFFFu);
    ASSERT_TRUE(undo_perform(0)); // the canvas: the lift was made with undo
    EXPECT_EQ(word_at(&document()->color_plane, 10, 20), 0x00000000u);
    ASSERT_TRUE(undo_perform(0));
    // The three undo calls take back the whitened canvas, the lifted pigment and then the new
    // layer, in that order.
    ASSERT_TRUE(undo_perform(0));
    EXPECT_TRUE(children_of(document()).empty());

    clear_recorded_tokens();
    run("Wet Paint");
    layer = document()->current_floater;
    ASSERT_TRUE(is_watercolor_layer(layer));
    EXPECT_EQ(recorded_tokens().back(), kTokenCreateNewWaterColorLayer);
    put_water(layer, 60, 60, 1.0f);
    put_word(&layer->fourth_plane, 60, 60, pack_pigment10(4, 5, 6));
    // Water was put under the pigment first because drying settles pigment only where there is
    // water. Wetting then lifts the same word back, so 4, 5, 6 travels from the wet plane to the
    // dry one and back.
    run("Dry Water Color Layer");
    EXPECT_EQ(word_at(&layer->third_plane, 60, 60), pack_pigment10(4, 5, 6));
    run("Wet Entire Water Color Layer");
    EXPECT_EQ(word_at(&layer->fourth_plane, 60, 60), pack_pigment10(4, 5, 6));
    EXPECT_EQ(layer->water_color_dry, 0);
}

// ---- the airbrush drop ---------------------------------------------------------------------------

TEST_F(WaterColorLayerTest, AnAirbrushDropAddsPigmentAndWaterUnderIt)
{
    FloaterRecord* layer = created();
    current_variant.wetness = 10.0f;
    // Densities of colour bytes: 0 is 1137, 255 is 0.
    const BlendTables saved_tables = g_blend_tables;
    std::vector<int16_t> forward(256, 0);
    forward[0] = 1137;
    g_blend_tables.forward = forward.data();
    stroke_document = document();
    // The colour 0x000000FF has red and green at 0, the dense end of the table, and blue at 255,
    // which has no density. The position is in layer coordinates.
    const IntRect painted = watercolor_paint_drop(layer, 70.0f, 60.0f, 0x000000FFu, 6.0f, 1.0f, 2);
    stroke_document = nullptr;
    // A size of 6 means a radius of 3, so the half-open rectangle runs from 70 - 3 to 70 + 3
    // across and from 60 - 3 to 60 + 3 down.
    EXPECT_EQ(painted.left, 67);
    EXPECT_EQ(painted.top, 57);
    EXPECT_EQ(painted.right, 73);
    EXPECT_EQ(painted.bottom, 63);
    // Full coverage at the centre: red and green add 1137, clamped at 1023;
    // blue adds nothing. The water grows by the wetness.
    EXPECT_EQ(word_at(&layer->fourth_plane, 70, 60), pack_pigment10(1023, 1023, 0));
    EXPECT_FLOAT_EQ(water_at(layer, 70, 60), 10.0f);
    // One pixel in, at distance 1/3 of the radius: weight 1 - 3/9 + 2/27.
    const float s = 1.0f / 3.0f;
    // Coverage is a 16.16 fixed-point value with 65536 as full. The weight is 20/27, about 0.741,
    // which gives about 48545; red then becomes 1137 x 48545 / 65536, about 842 and below the
    // clamp, and the water about 7.41.
    const auto coverage = int32_t(((1.0f - 3.0f * s * s) + (2.0f * s * s) * s) * 65536.0f + 0.5f);
    EXPECT_EQ(pigment_red(word_at(&layer->fourth_plane, 71, 60)),
              uint32_t(std::min(1023, (1137 * coverage) >> 16)));
    EXPECT_FLOAT_EQ(water_at(layer, 71, 60), float(coverage) * 10.0f / 65536.0f);
    // Pixel 66 is just outside the left edge of 67, so no water may reach it.
    EXPECT_EQ(water_at(layer, 66, 60), 0.0f);
    // A drop goes into the wet plane; nothing reaches the settled pigment until the layer is
    // dried.
    EXPECT_EQ(word_at(&layer->third_plane, 70, 60), 0u);
    // Nothing is laid into other layers, nor by a drop off the layer.
    EXPECT_TRUE(nothing_painted(watercolor_paint_drop(document(), 5.0f, 5.0f, 0, 6.0f, 1.0f, 2)));
    EXPECT_TRUE(nothing_painted(watercolor_paint_drop(layer, -100.0f, 5.0f, 0, 6.0f, 1.0f, 2)));
    // A drop of size 0 covers no pixels, so it returns an empty rectangle even though it lies on
    // the layer.
    EXPECT_TRUE(nothing_painted(watercolor_paint_drop(layer, 5.0f, 5.0f, 0, 0.0f, 1.0f, 2)));
    g_blend_tables = saved_tables;
}

// ---- script tokens --------------------------------------------------------------------------------

TEST_F(WaterColorLayerTest, TokensParseAloneAndRunTheirCommands)
{
    // The handlers must be registered before their entries can be looked up by token number.
    ASSERT_TRUE(script_init_handlers());
    const struct {
        const char* keyword;
        int16_t token;
    } tokens[] = {{"create_new_water_color_layer", 307},
                  {"dry_water_color_layer", 321},
                  {"wet_entire_water_color_layer", 322},
                  {"load_background_into_water_color_layer", 323},
                  {"diffuse_water_color_layer", 324}};
    for (const auto& t : tokens) {
        const ScriptTokenEntry* entry = script_token_entry(t.token);
        ASSERT_NE(entry, nullptr) << t.keyword;
        ASSERT_NE(entry->handler, nullptr) << t.keyword;
        EXPECT_EQ(entry->registration_flags, 0x0002) << t.keyword;
    }
    // Executing 307 makes a layer; 321 dries it.
    const ScriptTokenEntry* create = script_token_entry(307);
    // The token is zeroed and its length is that of the header alone, since these commands carry
    // no arguments.
    ScriptToken header{};
    header.id = 307;
    header.length = kScriptTokenHeaderSize;
    ASSERT_TRUE(create->handler(kScriptOpExecute, nullptr, &header, ScriptContext{}, 0));
    FloaterRecord* layer = document()->current_floater;
    ASSERT_TRUE(is_watercolor_layer(layer));
    put_water(layer, 60, 60, 1.0f);
    put_word(&layer->fourth_plane, 60, 60, pack_pigment10(9, 9, 9));
    // The same header serves for the second command with just its id changed. The dry handler
    // works on the current layer, which is the one that token 307 has just made.
    header.id = 321;
    ASSERT_TRUE(script_token_entry(321)->handler(kScriptOpExecute, nullptr, &header, ScriptContext{}, 0));
    EXPECT_EQ(word_at(&layer->third_plane, 60, 60), pack_pigment10(9, 9, 9));
    EXPECT_EQ(water_at(layer, 60, 60), 0.0f);
}

} // namespace
} // namespace watercolor_layer_test
