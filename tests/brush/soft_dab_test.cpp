// Soft circular dabs: the record's bounds, the fall-off, the colour blend,
// the five renderers on the float and pixel planes of a liquid-ink layer,
// the canvas mask, the work buffer's shrink rule and the undo preparation.
#include "brush/soft_dab.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "brush/soft_dab_internal.h"
#include "brush/stroke_state.h"
#include "brush/variant_record.h"
#include "media/liquid_ink_layer.h"
#include "platform/okt_memory.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "raster/vector_switch.h"
#include "tests/media/liquid_ink_cells.h"
#include "tests/raster/undo/undo_fixture.h"

namespace {

// Fills in the five inputs first and calls soft_dab_bounds last, because the radii, the ring
// factor and the bounds are all worked out from them. A case that changed the centre, radius or
// softness of a finished dab would have to call it again; negate can be flipped on a copy, as the
// colour test does.
SoftDab make_dab(float x, float y, float radius, float softness, float amount = 1.0f, bool negate = false)
{
    SoftDab dab;
    dab.center_x = x;
    dab.center_y = y;
    dab.radius = radius;
    dab.softness = softness;
    dab.amount = amount;
    dab.negate = negate;
    soft_dab_bounds(&dab);
    return dab;
}

// ---- Bounds and fall-off

TEST(SoftDabBounds, DerivedFieldsFromCentreRadiusAndSoftness)
{
    const SoftDab dab = make_dab(20.25f, 30.5f, 4.0f, 0.5f);
    // The radii are radius x (1 - softness) and radius x (1 + softness): 4 x 0.5 = 2 and 4 x 1.5 =
    // 6. The ring factor is 1 / (6 - 2) = 0.25, and the float bounds lie one outer radius from the
    // centre: 20.25 - 6 = 14.25.
    EXPECT_FLOAT_EQ(dab.inner_radius, 2.0f);
    EXPECT_FLOAT_EQ(dab.outer_radius, 6.0f);
    EXPECT_FLOAT_EQ(dab.inner_radius2, 4.0f);
    EXPECT_FLOAT_EQ(dab.outer_radius2, 36.0f);
    EXPECT_FLOAT_EQ(dab.ring_factor, 0.25f);
    EXPECT_FLOAT_EQ(dab.left, 14.25f);
    EXPECT_FLOAT_EQ(dab.top, 24.5f);
    EXPECT_FLOAT_EQ(dab.right, 26.25f);
    EXPECT_FLOAT_EQ(dab.bottom, 36.5f);
    // The integer bounds round outward, so that pixels partly under the dab stay inside: 24.5 goes
    // down to 24 and 36.5 goes up to 37.
    EXPECT_EQ(dab.int_top, 24);
    EXPECT_EQ(dab.int_left, 14);
    EXPECT_EQ(dab.int_bottom, 37);
    EXPECT_EQ(dab.int_right, 27);

    // Softness above 1 clamps the inner radius to 0: the whole dab is ring.
    const SoftDab ring = make_dab(0, 0, 4.0f, 1.5f);
    // Unclamped, the inner radius would be 4 x (1 - 1.5) = -2. The outer one still grows to 4 x
    // 2.5 = 10, which makes the ring factor 1 / 10.
    EXPECT_EQ(ring.inner_radius, 0.0f);
    EXPECT_FLOAT_EQ(ring.outer_radius, 10.0f);
    EXPECT_FLOAT_EQ(ring.ring_factor, 0.1f);

    // No softness: an empty ring, and no division by zero.
    const SoftDab hard = make_dab(0, 0, 3.0f, 0.0f);
    EXPECT_EQ(hard.inner_radius, hard.outer_radius);
    // 1 / (outer - inner) would divide by zero here, so the factor is 0 and the fall-off has to
    // treat the dab as a plain disc.
    EXPECT_EQ(hard.ring_factor, 0.0f);
}

struct FalloffCase {
    const char* name;
    // q is the squared distance from the dab's centre, not the distance: with radius 4 and
    // softness 0.5, q = 9 is distance 3, so u = (3 - 2) / 4 = 0.25 and the coverage is 1 - 2.5 x
    // 0.0625 = 0.84375.
    float radius, softness, q, coverage;
};

// Worked from 1 - (3 - 2u) u^2 with u = (sqrt(q) - inner) / (outer - inner).
const FalloffCase kFalloffCases[] = {
    {"centre", 4, 0.5f, 0, 1},
    {"just_inside_inner", 4, 0.5f, 3.99f, 1},
    {"quarter_ring", 4, 0.5f, 9, 0.84375f},
    {"mid_ring", 4, 0.5f, 16, 0.5f},
    {"three_quarter_ring", 4, 0.5f, 25, 0.15625f},
    {"outer_edge", 4, 0.5f, 36, 0},
    {"beyond", 4, 0.5f, 36.5f, 0},
    {"all_ring_centre", 4, 2, 0, 1},
    {"all_ring_mid", 4, 2, 36, 0.5f},
    {"hard_inside", 3, 0, 8.99f, 1},
    {"hard_on_the_radius", 3, 0, 9, 0},
    {"hard_beyond", 3, 0, 9.01f, 0},
};

class SoftDabFalloff : public testing::TestWithParam<FalloffCase> {};

TEST_P(SoftDabFalloff, SmoothStepAcrossTheRing)
{
    const FalloffCase& c = GetParam();
    const SoftDab dab = make_dab(0, 0, c.radius, c.softness);
    const float f = soft_dab_falloff(dab, c.q);
    // Hard dabs have a ring of zero width, so a fall-off that divided by it would show up here as
    // an infinity or a NaN.
    EXPECT_TRUE(std::isfinite(f));
    EXPECT_NEAR(f, c.coverage, 1e-6f);
}

// GoogleTest builds the test names from these strings, so each case name must be unique and hold
// just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, SoftDabFalloff, testing::ValuesIn(kFalloffCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(SoftDabCoverageAvx2, MatchesTheScalarKernelBitForBit)
{
    if (!cpu_has_avx2())
        GTEST_SKIP() << "no AVX2 on this processor";
    // A fixed seed keeps the sequence of numbers the same from run to run, so a failing trial can
    // be repeated. The generator drops the low 8 bits of its state; the 24 bits left fit a float
    // exactly and are scaled to the range asked for.
    uint32_t state = 12345;
    const auto next = [&state](float low, float high) {
        state = state * 1664525u + 1013904223u;
        return low + (high - low) * float(state >> 8) / float(1 << 24);
    };
    std::vector<uint32_t> mask(300);
    for (uint32_t& word : mask)
        word = uint32_t(next(0, 255.99f)) << 24;
    for (int trial = 0; trial < 3000; ++trial) {
        // Hard, soft and all-ring dabs, a whole row through them or a piece.
        const float softness = trial % 3 == 0 ? 0.0f : next(0, 2.5f);
        const SoftDab dab = make_dab(next(-5, 400), next(-5, 400), next(0.2f, 120), softness);
        // The count stays below the 300 words of the mask, so neither kernel is asked to read past
        // its end. It can be 0, and it is often not a multiple of the vector width, which
        // exercises the leftover pixels at the end of a row.
        const auto count = int32_t(next(0, 300));
        const float x = std::floor(next(-10, 300));
        // Rows are picked up to 1.5 outer radii from the centre, so some of them miss the dab
        // entirely.
        const float y = std::floor(dab.center_y + next(-1.5f, 1.5f) * dab.outer_radius);
        const float centre = trial % 2 == 0 ? 0.0f : 0.5f;
        const int32_t polarity = trial % 5 == 0 ? 2 : trial % 5 == 1 ? 3 : 0;
        // One element more than count is allocated and preset to 7. It gives an empty row
        // something to compare, and a write past the end by one kernel makes the two buffers
        // differ.
        std::vector<float> scalar(size_t(count) + 1, 7.0f), vector(size_t(count) + 1, 7.0f);
        soft_dab_coverage_scalar(dab, x, 1.0f, y, centre, 0, count, mask.data(), polarity, scalar.data());
        soft_dab_coverage_avx2(dab, x, 1.0f, y, centre, count, mask.data(), polarity, vector.data());
        // Comparing bytes is stricter than comparing floats: even 0 and -0 count as different. A
        // change to the arithmetic of one kernel, such as the order of its operations, therefore
        // has to be made in the other too.
        ASSERT_EQ(0, std::memcmp(scalar.data(), vector.data(), scalar.size() * sizeof(float)))
            << "trial " << trial << " count " << count;
    }
}

// ---- The colour blend

struct BlendCase {
    const char* name;
    // The top byte of a pixel is transparency, not opacity: 0xFF is clear and 0x00 is opaque.
    uint32_t color, pixel;
    // The weight is a 16.16 fraction from 0 to 65536. Full weight gives k = (65536 - 256) >> 8 =
    // 255, which takes a transparency of 255 to 0; half weight gives k = 127 and leaves 128, the
    // 0x80 of the second case.
    int32_t weight;
    uint32_t want;
};

// Worked by hand from the over-white steps (k = (w - (w >> 8)) >> 8).
const BlendCase kBlendCases[] = {
    {"transparent_weight_0", 0x00123456, 0xFF000000, 0, 0xFF123456},
    {"transparent_half", 0x00123456, 0xFF000000, 32768, 0x80123456},
    {"transparent_full", 0x00123456, 0xFF000000, 65536, 0x00123456},
    {"opaque_full_is_the_colour", 0x00123456, 0x00ABCDEF, 65536, 0x00123456},
    {"opaque_weight_0_keeps", 0x00123456, 0x00ABCDEF, 0, 0x00ABCDEF},
    // Each channel moves 153 down by ((-153 x 32768 + 0x8000) >> 16) = -76.
    {"opaque_half", 0x00123456, 0x00ABCDEF, 32768, 0x005F81A3},
    // Half-transparent black stays black, its transparency 128 -> 64.
    {"same_colour_keeps_rgb", 0x00000000, 0x80000000, 32768, 0x40000000},
    // Half-transparent white is white over white; half black gives 128 over
    // white, transparency 64, divided out: (43747 x 64 + 0x4000) >> 15 = 85.
    {"over_white_divided_out", 0x00000000, 0x80FFFFFF, 32768, 0x40555555},
    // Full coverage makes any pixel the opaque colour.
    {"half_transparent_full", 0x00FF0000, 0x80808080, 65536, 0x00FF0000},
};

class BlendArgb : public testing::TestWithParam<BlendCase> {};

TEST_P(BlendArgb, MatchesWorkedValue)
{
    const BlendCase& c = GetParam();
    EXPECT_EQ(blend_argb_pixel(c.color, c.pixel, c.weight), c.want) << std::hex << c.want;
}

INSTANTIATE_TEST_SUITE_P(Cases, BlendArgb, testing::ValuesIn(kBlendCases),
                         [](const auto& test) { return std::string(test.param.name); });

// ---- Renderers on a liquid-ink layer

class SoftDabLayerTest : public UndoTest {
  protected:
    void SetUp() override
    {
        // The base fixture goes first, since the stroke globals below are pointed at its document.
        UndoTest::SetUp();
        // The paint record and the variant are globals shared with other tests, so they are copied
        // before they are changed and put back in TearDown.
        saved_paint_ = dab_paint_record;
        saved_variant_ = current_variant;
        current_variant = BrushVariant{};
        dab_paint_record.mask_mode = 1;
        stroke_document = document_;
        stroke_target_layer = document_;
        stroke_selection = nullptr;
        // With this set, the renderers save the tiles they touch into an open undo record; the
        // undo case clears it to check that painting goes on without saving.
        stroke_undo_snapshot = 1;
        layer_ = new_layer(kSide, kSide);
        ASSERT_NE(layer_, nullptr);
        // The renderers need these work buffers and leave the layer as it is without them, so a
        // failed allocation must stop the case here.
        ASSERT_TRUE(liquid_ink_buffers_alloc(kSide));
    }
    void TearDown() override
    {
        picture_release(layer_);
        // The case that runs without buffers has already freed them by the time it gets here, so
        // this call must cope with being made twice.
        liquid_ink_buffers_free();
        stroke_undo_snapshot = 0;
        stroke_document = nullptr;
        stroke_target_layer = nullptr;
        current_variant = saved_variant_;
        dab_paint_record = saved_paint_;
        UndoTest::TearDown();
    }

    // A liquid-ink layer: no ink colour (transparent), no volume.
    static LiquidInkLayer* new_layer(int16_t height, int16_t width)
    {
        // The layer is constructed in place in a block from the Okt allocator, so it is given back
        // through picture_release and not with delete.
        void* block = OktNewPtrClear(int32_t(sizeof(LiquidInkLayer)));
        if (block == nullptr)
            return nullptr;
        auto* layer = new (block) LiquidInkLayer;
        if (layer_init_image(layer, height, width, 0xFF000000u) == nullptr)
            return nullptr;
        layer->type = kFloaterLiquidInk;
        // tile_grid_init takes the width before the height, the reverse of layer_init_image above.
        // The second plane holds packed ink colours, the third one float volumes whose empty value
        // reads back as -0.5, the starting point of the volume sums in the cases below.
        if (!tile_grid_init(&layer->second_plane, layer, width, height, 0xFF000000u, kElementPacked, 1, 0,
                            0) ||
            !tile_grid_init(&layer->third_plane, layer, width, height, kInkVolumeEmptyBits, kElementFloat, 1,
                            0, 0)) {
            picture_release(layer);
            return nullptr;
        }
        return layer;
    }

    float volume(int16_t x, int16_t y) { return liquid_ink_cells::volume(layer_, x, y); }
    void set_volume(int16_t x, int16_t y, float v) { liquid_ink_cells::set_volume(layer_, x, y, v); }
    uint32_t ink(int16_t x, int16_t y) { return liquid_ink_cells::ink(layer_, x, y); }
    std::vector<uint32_t> rows(TileGrid* grid, const OktRect& rect)
    {
        // Cells come back as raw 32-bit words, so the same helper reads the colour plane and the
        // float plane, and float cells are compared by their bits. The right and bottom edges are
        // exclusive, and the words are in row order.
        std::vector<uint32_t> all;
        std::vector<uint32_t> row(size_t(rect.right - rect.left));
        for (int16_t y = rect.top; y < rect.bottom; ++y) {
            // EXPECT is used because the ASSERT macros can't be used in a function that returns a
            // value.
            EXPECT_TRUE(tile_grid_get_row(grid, y, rect.left, int16_t(row.size()), row.data()));
            all.insert(all.end(), row.begin(), row.end());
        }
        return all;
    }
    // The tiles of a snapshot grid of the newest record saved in this step.
    static std::vector<int> saved(const TileGrid& snapshot)
    {
        // Tiles are numbered row by row: in the 2 x 2 grids used here, tile 2 is the left tile of
        // the lower row.
        std::vector<int> tiles;
        for (int i = 0; i < snapshot.columns * snapshot.rows; ++i)
            if (snapshot.cells[i].flags & CELL_IN_UNDO)
                tiles.push_back(i);
        return tiles;
    }

    static constexpr int16_t kSide = 480; // 2 x 2 tiles
    LiquidInkLayer* layer_ = nullptr;
    DabPaintRecord saved_paint_;
    BrushVariant saved_variant_;
};

TEST_F(SoftDabLayerTest, AddVolumeFollowsTheFalloffAndNegate)
{
    soft_dab_add_volume(layer_, make_dab(100, 100, 4, 0.5f));
    // Empty ink is -0.5, so a dab of amount 1 ends at -0.5 + coverage: 0.5 at the centre, 0 in mid
    // ring and still -0.5 at the outer edge, where the coverage is 0.
    EXPECT_FLOAT_EQ(volume(100, 100), 0.5f);    // full coverage
    EXPECT_NEAR(volume(104, 100), 0.0f, 1e-6f); // mid ring: half
    EXPECT_FLOAT_EQ(volume(106, 100), -0.5f);   // the outer edge
    EXPECT_FLOAT_EQ(volume(100, 94), -0.5f);

    soft_dab_add_volume(layer_, make_dab(300, 300, 4, 0.5f, 2.0f, true));
    // Negate subtracts: -0.5 - 2 x 1 = -2.5. The empty value is no lower limit for the volume.
    EXPECT_FLOAT_EQ(volume(300, 300), -2.5f);
}

TEST_F(SoftDabLayerTest, DrainPullsTowardEmptyAndIgnoresNegate)
{
    // The row starts well above empty, so that a pull toward -0.5 can be told from a plain
    // subtraction.
    for (int16_t x = 95; x <= 105; ++x)
        set_volume(x, 100, 2.0f);
    soft_dab_drain_volume(layer_, make_dab(100, 100, 4, 0.5f, 1.0f, true));
    // Draining gives v + coverage x (-0.5 - v), so full coverage lands exactly on empty. The dab
    // is negated, and honouring that would push the volume up instead.
    EXPECT_FLOAT_EQ(volume(100, 100), -0.5f);
    EXPECT_FLOAT_EQ(volume(104, 100), 0.75f); // 2 + 0.5 x (-2 - 0.5)
    // Pixel 105 is 5 from the centre: u = (5 - 2) / 4 = 0.75, which gives a coverage of 0.15625.
    EXPECT_FLOAT_EQ(volume(105, 100), 2.0f - 0.15625f * 2.5f);
}

TEST_F(SoftDabLayerTest, NoSoftnessGivesASymmetricHardEdge)
{
    soft_dab_add_volume(layer_, make_dab(50, 50, 3, 0));
    for (int16_t x : {48, 50, 52})
        EXPECT_FLOAT_EQ(volume(x, 50), 0.5f) << x;
    // Volume dabs measure from whole pixel coordinates, so pixels 47 and 53 both lie at distance
    // 3. Inside means strictly less than the radius, which drops both; an inclusive test on one
    // side would make the dab lopsided.
    for (int16_t x : {47, 53})
        EXPECT_FLOAT_EQ(volume(x, 50), -0.5f) << x;
    EXPECT_FLOAT_EQ(volume(50, 47), -0.5f);
    EXPECT_FLOAT_EQ(volume(50, 53), -0.5f);
}

TEST_F(SoftDabLayerTest, PaintColorMeasuresFromPixelCentresAndNegateChangesNothing)
{
    const SoftDab dab = make_dab(100, 100.5f, 3, 0.5f);
    SoftDab negated = dab;
    // A negated dab must leave the colour plane untouched, unlike the volume dab, where negate
    // subtracts.
    negated.negate = true;
    soft_dab_paint_color(layer_, negated, 0x00123456, 1.0f);
    const OktRect around{90, 90, 111, 111};
    for (uint32_t pixel : rows(&layer_->second_plane, around))
        ASSERT_EQ(pixel, 0xFF000000u);

    // Painting colour widens the radius by half a pixel, and this checks that the caller's record
    // is not the one widened. What this tiny dab leaves near (100, 100) doesn't disturb the values
    // below, because the next dab covers those pixels fully and makes them opaque.
    SoftDab given = make_dab(100, 100, 0.1f, 0.5f);
    const SoftDab before = given;
    soft_dab_paint_color(layer_, given, 0x00123456, 1.0f);
    EXPECT_EQ(std::memcmp(&before, &given, sizeof given), 0);

    soft_dab_paint_color(layer_, dab, 0x00123456, 1.0f);
    // Radius 3.5, softness 0.5: inner radius 1.75, outer 5.25. Pixel
    // (100, 100)'s centre lies 0.5 from the dab's: full coverage, the colour
    // opaque; pixel 103's centre lies 3.5 away, mid ring: weight 32768,
    // transparency 128; pixel 105's lies 5.5 away, beyond the dab.
    EXPECT_EQ(ink(99, 99), 0x00123456u);
    EXPECT_EQ(ink(100, 100), 0x00123456u);
    EXPECT_EQ(ink(103, 100), 0x80123456u);
    EXPECT_EQ(ink(105, 100), 0xFF000000u);
}

struct MaskCase {
    const char* name;
    int32_t mode;
    uint8_t mask;
    // The volume after a dab of amount 1 on empty ink, so -0.5 means fully masked out and 0.5 not
    // masked at all. Mode 2 scales the coverage by mask / 255, mode 3 by the rest.
    float want;
};

const MaskCase kMaskCases[] = {
    {"inside_selected", 2, 255, 0.5f},   {"inside_unselected", 2, 0, -0.5f},
    {"outside_selected", 3, 255, -0.5f}, {"outside_unselected", 3, 0, 0.5f},
    {"inside_half", 2, 51, -0.3f}, // -0.5 + 51 / 255
};

// The layer fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class SoftDabMask : public SoftDabLayerTest, public testing::WithParamInterface<MaskCase> {};

TEST_P(SoftDabMask, CanvasMaskScalesTheCoverage)
{
    const MaskCase& c = GetParam();
    // The layer sits at (10, 20) on the canvas: layer pixel (100, 100) lies
    // over canvas pixel (110, 120).
    layer_->h = 10;
    layer_->v = 20;
    const uint32_t mask_word = uint32_t(c.mask) << 24;
    // The mask goes into canvas row 120 alone, from 100 to 119, so the checked pixel finds it
    // through the layer's offset.
    for (int16_t x = 100; x < 120; ++x)
        ASSERT_TRUE(tile_grid_put_row(&document_->color_plane, 120, x, 1, &mask_word));
    dab_paint_record.mask_mode = c.mode;
    soft_dab_add_volume(layer_, make_dab(100, 100, 1, 0.5f));
    EXPECT_NEAR(volume(100, 100), c.want, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Cases, SoftDabMask, testing::ValuesIn(kMaskCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(SoftDabLayerTest, DabOutsideTheLayerDoesNothing)
{
    const OktRect corner{0, 0, 20, 20};
    // The float plane is compared bit by bit, so even a rewrite with a slightly different value
    // would be noticed.
    const std::vector<uint32_t> before = rows(&layer_->third_plane, corner);
    for (const SoftDab& dab :
         {make_dab(-20, -20, 5, 0.5f), make_dab(600, 10, 5, 0.5f), make_dab(NAN, 5, 5, 0.5f)})
        soft_dab_add_volume(layer_, dab);
    // The dab with a NaN centre matters most here: each ordering comparison with NaN is false, so
    // a bounds check written as "skip if outside" would let it through.
    EXPECT_EQ(rows(&layer_->third_plane, corner), before);
    // Across the edge only the part inside is changed.
    soft_dab_add_volume(layer_, make_dab(0, 0, 2, 0.5f));
    EXPECT_FLOAT_EQ(volume(0, 0), 0.5f);
}

TEST_F(SoftDabLayerTest, SmoothingKeepsAConstantPlane)
{
    const OktRect around{80, 80, 121, 121};
    const std::vector<uint32_t> before = rows(&layer_->third_plane, around);
    soft_dab_smooth_volume(layer_, make_dab(100, 100, 10, 0.5f), 6.0f);
    // The comparison is exact: averaging equal volumes and blending the result back must not bring
    // in any rounding, in the ring as well as in the middle.
    EXPECT_EQ(rows(&layer_->third_plane, around), before);
}

TEST_F(SoftDabLayerTest, LargeSmoothingDabIsShrunkToOuterRadius60)
{
    // A checkerboard of volume: its 1-2-1 smoothing is 0 inside.
    std::vector<uint32_t> row(200);
    // The pattern covers 140 to 339 both ways, while the shrunk dab reaches from 180 to 300. The
    // margin keeps the empty ink around the pattern out of the blur.
    for (int16_t y = 140; y < 340; ++y) {
        for (int16_t i = 0; i < 200; ++i)
            row[size_t(i)] = std::bit_cast<uint32_t>(((y + i) & 1) != 0 ? 1.0f : -1.0f);
        ASSERT_TRUE(tile_grid_put_row(&layer_->third_plane, y, 140, 200, row.data()));
    }
    // Radius 50, softness 1: outer radius 100, 201 x 201 pixels, too large.
    const SoftDab dab = make_dab(240, 240, 50, 1.0f);
    const SoftDab before = dab;
    soft_dab_smooth_volume(layer_, dab, 4.0f);
    // The shrinking must not show in the record the caller passed in.
    EXPECT_EQ(std::memcmp(&before, &dab, sizeof dab), 0);

    // Matches the pattern written above, because the first column, 140, is even and so i and x
    // have the same parity.
    const auto original = [](int16_t x, int16_t y) { return ((x + y) & 1) != 0 ? 1.0f : -1.0f; };
    // Painted with outer radius 60: at 50 pixels the coverage is
    // 1 - (3 - 2 x 5/6) (5/6)^2 = 0.0741, pulling toward 0.
    EXPECT_NEAR(volume(290, 240), original(290, 240) * (1.0f - 0.0740741f), 1e-4f);
    EXPECT_EQ(volume(240, 240), 0.0f);
    // Pixel 301 is 61 from the centre, just past the shrunk edge, and 339 is the last column of
    // the pattern. Both lie within 100, so an unshrunk dab would have changed them.
    for (int16_t x : {301, 310, 339})
        EXPECT_EQ(volume(x, 240), original(x, 240)) << x;
    EXPECT_EQ(volume(240, 301), original(240, 301));
}

TEST_F(SoftDabLayerTest, ColourSmoothingSpreadsTheInk)
{
    const uint32_t red = 0x00FF0000;
    ASSERT_TRUE(tile_grid_put_row(&layer_->second_plane, 100, 100, 1, &red));
    const OktRect around{90, 90, 111, 111};
    const std::vector<uint32_t> before = rows(&layer_->second_plane, around);
    // A radius below 2 blurs nothing: each pixel blends toward itself, and
    // transparent ink under full coverage becomes opaque.
    soft_dab_smooth_color(layer_, make_dab(100, 100, 5, 0.5f), 1.0f, 1.0f);
    EXPECT_EQ(ink(100, 100), red);
    // The neighbour was transparent black: its colour stays black and its transparency goes from
    // 255 to 0.
    EXPECT_EQ(ink(101, 100), 0x00000000u);
    // Radius 4 spreads the red dot into its neighbours; beyond the dab nothing changes.
    soft_dab_smooth_color(layer_, make_dab(100, 100, 5, 0.5f), 4.0f, 1.0f);
    // The shift binds tighter than the mask, so this takes the red channel of each pixel.
    const uint32_t centre = ink(100, 100) >> 16 & 0xFF, beside = ink(101, 100) >> 16 & 0xFF;
    EXPECT_GT(centre, 0u);
    EXPECT_LT(centre, 0xFFu);
    EXPECT_GT(beside, 0u);
    EXPECT_LT(beside, centre);
    // The index is row 10, column 20 of the 21-wide block that starts at (90, 90), which is pixel
    // (110, 100), 10 from the centre and outside the outer radius of 7.5.
    EXPECT_EQ(ink(110, 100), before[size_t(10 * 21 + 20)]);
}

TEST_F(SoftDabLayerTest, TilesAreSavedForUndoInTheRecordThatKeepsTheirPlane)
{
    // The record has to be open before the first dab, since tiles are saved into the newest record
    // as they are about to be painted.
    ASSERT_TRUE(undo_begin_layer(document_, layer_, 0, 7, nullptr));
    UndoRecord* record = undo_newest_record();
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(record->keeps_plane2 && record->keeps_plane3);
    // A dab across the boundary of tile columns 0 and 1 of tile row 0.
    soft_dab_add_volume(layer_, make_dab(240, 100, 4, 0.5f));
    EXPECT_EQ(saved(record->plane3_snapshot), (std::vector<int>{0, 1}));
    // The colour snapshot gets the tiles as well, although adding volume changes the third plane
    // and not the second.
    EXPECT_EQ(saved(record->colour_snapshot), (std::vector<int>{0, 1}));
    EXPECT_TRUE(saved(record->plane2_snapshot).empty());

    soft_dab_paint_color(layer_, make_dab(100, 300, 4, 0.5f), 0x00123456, 1.0f);
    // Pixel (100, 300) lies in the left column of the lower tile row, which is tile 2. The colour
    // snapshot adds it to the tiles of the first dab.
    EXPECT_EQ(saved(record->plane2_snapshot), (std::vector<int>{2}));
    EXPECT_EQ(saved(record->colour_snapshot), (std::vector<int>{0, 1, 2}));

    // A stroke that keeps no undo saves nothing more, but still paints.
    stroke_undo_snapshot = 0;
    soft_dab_add_volume(layer_, make_dab(300, 300, 4, 0.5f));
    // The dab at (300, 300) falls in tile 3, which would be listed here if it had been saved.
    EXPECT_EQ(saved(record->plane3_snapshot), (std::vector<int>{0, 1}));
    EXPECT_FLOAT_EQ(volume(300, 300), 0.5f);
}

TEST_F(SoftDabLayerTest, WithoutBuffersNothingIsPainted)
{
    liquid_ink_buffers_free();
    soft_dab_add_volume(layer_, make_dab(100, 100, 4, 0.5f));
    soft_dab_smooth_volume(layer_, make_dab(100, 100, 4, 0.5f), 4.0f);
    // Still the empty value: without the work buffers both renderers return with the layer
    // unchanged, where the first dab would otherwise have left 0.5.
    EXPECT_FLOAT_EQ(volume(100, 100), -0.5f);
}

} // namespace
