// The engine helpers: coverage into pixels by mask mode, over a layer's
// transparency and into impasto depth; coverage into a byte; the engines'
// single-precision root; the float view of a cursor; the expression flags of
// each parameter; the impasto depth step; the wrap-around replicas; the
// touched-area hand-over; the gradation ends; colour variability; pick-up,
// resaturation and bleed.
#include "brush/engine_helpers.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "brush/variant_record.h"
#include "color/current_colors.h"
#include "raster/dither_tables.h"
#include "raster/picture.h"
#include "raster/pixel_colour.h"
#include "tests/brush/engine_helpers_fixture.h"
#include "tests/raster/tile_store_fixture.h"
#include "toolkit/toolkit_maths.h"

namespace {

// Keeps the stroke's records, the per-stroke flags and the variant, and puts
// them back after each case.
class EngineHelpers : public testing::Test {
  protected:
    // Records are saved by value and the document as a pointer. The three switches set here all
    // steer blend_coverage_pixel, so each case starts on the plain path (no depth pass, mask mode
    // 1, no layer transparency) whatever the case before it left behind.
    void SetUp() override
    {
        saved_paint_ = dab_paint_record;
        saved_variant_ = current_variant;
        saved_state_ = stroke_state;
        saved_document_ = stroke_document;
        engine_depth_pass = 0;
        stroke_mask_mode = 1;
        stroke_floater_transparency = 0;
    }
    void TearDown() override
    {
        dab_paint_record = saved_paint_;
        current_variant = saved_variant_;
        stroke_state = saved_state_;
        stroke_document = saved_document_;
        engine_depth_pass = 0;
    }

  private:
    DabPaintRecord saved_paint_;
    BrushVariant saved_variant_;
    StrokeState saved_state_;
    DocumentRecord* saved_document_ = nullptr;
};

// ---- Coverage into a pixel

TEST_F(EngineHelpers, MaskModesScaleTheCoverageByTheDestinationsTopByte)
{
    struct Case {
        int32_t mode;
        uint32_t expected;
    };
    // Source 0x00FF8000 over 0x40000080 at half coverage; the mask byte is 0x40.
    const Case cases[] = {
        {1, 0x40804040}, // plain: each channel halfway, rounded
        {2, 0x40201070}, // coverage x 0x40 / 255
        {3, 0x405F3050}, // coverage x (255 - 0x40) / 255
        {7, 0x405F3050}, // any other mode is the inverse
    };
    // With half coverage, mode 1 takes red from 0 to 127.5, rounded to 0x80. Mode 2 scales the
    // coverage by 64/255 to about 0.125, so red gains 32 (0x20) and blue falls from 128 to 112
    // (0x70). Modes 3 and 7 scale it by 191/255 to about 0.375, giving red 95 (0x5F). The top byte
    // is the mask itself and stays 0x40 throughout.
    for (const Case& c : cases) {
        stroke_mask_mode = c.mode;
        EXPECT_EQ(blend_coverage_pixel(0x00FF8000, 0x40000080, 0x8000), c.expected) << c.mode;
    }
    // The loop ends in mode 7, so the plain mode has to come back before the two limits are
    // checked. Coverage 0x10000 is 1.0 and yields the source's three channels exactly, still under
    // the destination's top byte; coverage 0 returns the destination unchanged.
    stroke_mask_mode = 1;
    EXPECT_EQ(blend_coverage_pixel(0x00FF8000, 0x40000080, 0x10000), 0x40FF8000u);
    EXPECT_EQ(blend_coverage_pixel(0x00FF8000, 0x40000080, 0), 0x40000080u);
}

TEST_F(EngineHelpers, ALayersTransparencyHoldsTheColourOverWhite)
{
    // From here the top byte is read as a transparency, 0 for opaque and 0xFF for fully clear,
    // instead of as a mask that is carried through.
    stroke_floater_transparency = 1;
    struct Case {
        const char* what;
        uint32_t source, destination, coverage, expected;
    };
    // In the half transparent row, red at coverage 0.5 meets black at transparency 0x80. The
    // transparency halves to 0x40, leaving the result 191/255 opaque, and red becomes 127.5 /
    // 0.749, about 171 (0xAB). In the last row, coverage 0xFF x 255 / 65536 is less than one
    // level, so the destination comes back untouched.
    const Case cases[] = {
        // Fully transparent: the source colour with transparency 255 - c8 (c8 = 127).
        {"transparent, half", 0x00204060, 0xFF000000, 0x8000, 0x80204060},
        {"transparent, full", 0x00204060, 0xFF123456, 0x10000, 0x00204060},
        {"opaque", 0x00204060, 0x00000000, 0x8000, 0x00102030},
        {"half transparent", 0x00FF0000, 0x80000000, 0x8000, 0x40AB0000},
        // Rounding leaves the channels at 191 under a transparency of 192:
        // the transparency comes down to 191, so no channel goes negative.
        {"lowered", 0x00000000, 0xFF000000, 0x4000, 0xBF000000},
        {"below one level", 0x00204060, 0x80FFFFFF, 0xFF, 0x80FFFFFF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(blend_coverage_pixel(c.source, c.destination, c.coverage), c.expected) << c.what;
}

TEST_F(EngineHelpers, ADepthPassStepsTheDepthAndClamps)
{
    // In a depth pass the same function treats its pixel arguments as 16-bit depths instead of
    // colours, and the mask and transparency rules do not apply.
    engine_depth_pass = 1;
    DabPaintRecord& paint = dab_paint_record;
    // A depth of 1.0 is worth 0x200 levels at full coverage, as the "airbrush does not" row shows
    // with 0x8000 going to 0x8200. Half coverage therefore moves the depth by 0x100 in the "raise"
    // and "subtract" rows.
    paint.impasto_depth8 = 0x100; // 1.0 in 8.8
    // The smoothing is held twice, here in 16.16 and next in 8.8, both standing for 0.5. The last
    // check of this test relies on the two being separate fields.
    paint.impasto_smoothing = 0x8000;
    paint.impasto_smoothing8 = 0x80;
    struct Case {
        const char* what;
        int32_t dab_type;
        int16_t draw_mask;
        uint32_t source, depth, coverage, expected;
    };
    // Bit 0x8 of the draw method turns the step downwards. For "smoothed", the depth goes halfway
    // from 0x8000 to 0x9000, which is 0x8800, and the 0x200 step then makes 0x8A00. The "top" and
    // "bottom" rows would pass 0xFFFF and 0 by most of a step, so they show that the result is
    // held there and does not wrap.
    const Case cases[] = {
        {"no coverage", kDabAirbrush, 0, 0x9000, 0x8000, 0, 0x8000},
        {"raise", kDabAirbrush, 0, 0x8000, 0x8000, 0x8000, 0x8100},
        {"subtract", kDabAirbrush, 0x8, 0x8000, 0x8000, 0x8000, 0x7F00},
        {"top", kDabAirbrush, 0, 0xFFFF, 0xFFF0, 0x10000, 0xFFFF},
        {"bottom", kDabAirbrush, 0x8, 0, 0x10, 0x10000, 0},
        // Bristle dabs first move halfway (smoothing 0.5) toward the source.
        {"smoothed", kDabCamelHair, 0, 0x9000, 0x8000, 0x10000, 0x8A00},
        {"line airbrush smooths", kDabLineAirbrush, 0, 0x9000, 0x8000, 0x10000, 0x8A00},
        {"airbrush does not", kDabAirbrush, 0, 0x9000, 0x8000, 0x10000, 0x8200},
    };
    for (const Case& c : cases) {
        current_variant.dab_type = c.dab_type;
        paint.impasto_draw_method = c.draw_mask;
        EXPECT_EQ(blend_coverage_pixel(c.source, c.depth, c.coverage), c.expected) << c.what;
    }
    paint.impasto_smoothing = 0; // smoothing off even with a stale 8.8 form
    // A bristle dab would give 0x8A00 if the 8.8 form were consulted alone. The expected 0x8200 is
    // the bare step, so a 16.16 smoothing of zero is enough to switch the smoothing off.
    current_variant.dab_type = kDabCamelHair;
    paint.impasto_draw_method = 0;
    EXPECT_EQ(blend_coverage_pixel(0x9000, 0x8000, 0x10000), 0x8200u);
}

// engine_root stands for float(fast_sqrt(x, 1e-38, 0.5, 3)): bit for bit on
// the edges (zero, both sides of 1e-38, subnormals, negatives, the
// infinities, NaN) and on floats spread over the whole positive range.
TEST(EngineRoot, IsTheEnginesFastRootInSinglePrecision)
{
    // The reference computes with the 1e-38 threshold as a double and narrows the result once, at
    // the end. Any change to engine_root must keep matching that narrowed value.
    const auto reference = [](float x) { return float(fast_sqrt(x, 1e-38, 0.5f, 3.0f)); };
    // Comparing bit patterns tells -0 from +0, which == would not. NaN is the one exception: any
    // two NaNs count as equal, since their payload bits are not part of the contract.
    const auto same = [](float a, float b) {
        return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b) || (std::isnan(a) && std::isnan(b));
    };
    const float inf = std::numeric_limits<float>::infinity();
    const float edges[] = {0.0f,
                           -0.0f,
                           std::numeric_limits<float>::denorm_min(),
                           std::nextafter(1e-38f, 0.0f),
                           1e-38f,
                           std::nextafter(1e-38f, 1.0f),
                           std::numeric_limits<float>::min(),
                           0.25f,
                           2.0f,
                           std::numeric_limits<float>::max(),
                           -1.0f,
                           -inf,
                           inf,
                           std::numeric_limits<float>::quiet_NaN()};
    for (const float x : edges)
        EXPECT_TRUE(same(engine_root(x), reference(x))) << x;
    // Positive floats sort in the order of their bit patterns, and 0x7F800000 is the pattern of
    // infinity, so the loop runs from zero through the subnormals to the largest finite values. A
    // step of 997 gives about 2.1 million samples with varied low mantissa bits. ASSERT ends the
    // test at the first mismatch instead of printing one for each sample.
    for (uint32_t bits = 0; bits < 0x7F800000u; bits += 997) {
        const float x = std::bit_cast<float>(bits);
        ASSERT_TRUE(same(engine_root(x), reference(x))) << x << " (bits 0x" << std::hex << bits << ")";
    }
}

TEST(BlendCoverageByte, MovesTheLowByteTowardTheSource)
{
    struct Case {
        uint32_t a, b, coverage;
        uint8_t expected;
    };
    // Only the low byte of the source counts: 0x12345678 contributes 0x78 = 120, and halfway from
    // 16 to 120 is 68. The third row lands on 127.5 and shows that a half rounds up to 128.
    const Case cases[] = {
        {0x12345678, 0x10, 0x8000, 68},
        {0x12345678, 0x10, 0x10000, 0x78},
        {0, 0xFF, 0x8000, 128},
        {0xFF, 0x00, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(blend_coverage_byte(c.a, c.b, c.coverage), c.expected) << c.a << " " << c.b;
}

// ---- Stroke samples and expressions

TEST_F(EngineHelpers, ACursorBecomesFloatSamples)
{
    // The coordinates are 16.16, so 0x18000 is 1.5 and -0x28000 is -2.5. A bearing counts a whole
    // turn as 0x10000, which makes 0x4000 a quarter turn or pi / 2, while a tilt of 0x10000 also
    // comes out as pi / 2.
    const StrokePoint point{0x18000, -0x28000, 5, 0x8000, 0x10000, 0x4000, 0xC000};
    const StrokeCursor cursor{&point, 0, 0, 0};
    // Without a document there is no view rotation to take off, so the bearing can be checked on
    // its own.
    stroke_document = nullptr;
    StrokeSample s;
    stroke_cursor_to_sample(&cursor, &s);
    EXPECT_EQ(s.x, 1.5f);
    EXPECT_EQ(s.y, -2.5f);
    EXPECT_EQ(s.pressure, 0.5f);
    // This field is the cube of the pressure: 0.5 x 0.5 x 0.5 = 0.125, exact in single precision.
    EXPECT_EQ(s.pressure3, 0.125f);
    EXPECT_FLOAT_EQ(s.bearing, 1.5707964f);
    EXPECT_FLOAT_EQ(s.tilt, 1.5707964f);
    EXPECT_EQ(s.wheel, 0.75f);

    // The value 42 is a marker. A null cursor and a cursor without a point must both leave the
    // sample as it was, so callers have to fill in the sample themselves if they may pass either.
    StrokeSample untouched;
    untouched.x = 42.0f;
    stroke_cursor_to_sample(nullptr, &untouched);
    const StrokeCursor empty{};
    stroke_cursor_to_sample(&empty, &untouched);
    EXPECT_EQ(untouched.x, 42.0f);
}

TEST_F(EngineHelpers, TheViewRotationComesOffTheBearing)
{
    DocumentRecord document{};
    stroke_document = &document;
    StrokePoint point{};
    const StrokeCursor cursor{&point, 0, 0, 0};
    StrokeSample s;
    // A bearing whose float equals a 16.16 rotation exactly: the result is 0, not 2 pi.
    int32_t equal_bearing = 0;
    // The document's rotation is an integer in 16.16 radians, so most bearings have no rotation
    // that cancels them exactly. The search takes the first bearing whose radians x 65536 is a
    // whole number in single precision. Zero means none was found, which the assertion after the
    // loop catches.
    for (int32_t b = 1; b < 0x10000 && equal_bearing == 0; ++b) {
        const float radians = float(b) * (1.0f / 65536.0f) * 6.2831855f;
        const float scaled = radians * 65536.0f;
        if (scaled == float(int32_t(scaled)))
            equal_bearing = b;
    }
    ASSERT_NE(equal_bearing, 0);
    point.bearing = equal_bearing;
    // The factors are multiplied in the same order as in the search. Another grouping could round
    // differently in single precision and lose the exact equality this check depends on.
    document.rotation_angle = int32_t(float(equal_bearing) * (1.0f / 65536.0f) * 6.2831855f * 65536.0f);
    stroke_cursor_to_sample(&cursor, &s);
    EXPECT_EQ(s.bearing, 0.0f);

    // A bearing of 0 less one radian is -1, which has to be brought back into the turn by adding 2
    // pi.
    point.bearing = 0;
    document.rotation_angle = 0x10000; // one radian
    stroke_cursor_to_sample(&cursor, &s);
    EXPECT_FLOAT_EQ(s.bearing, 6.2831855f - 1.0f);
    point.bearing = 0x8000; // pi
    // A rotation of -4 radians pushes the bearing past a full turn: pi + 4 is about 7.14, and
    // taking off 2 pi leaves about 0.86. This is the wrap in the other direction.
    document.rotation_angle = -0x40000;
    stroke_cursor_to_sample(&cursor, &s);
    EXPECT_FLOAT_EQ(s.bearing, 3.1415927f + 4.0f - 6.2831855f);
    // The sweep holds the result to the half-open range from 0 up to but not including 2 pi. About
    // half the bearings are smaller than the rotation and so go through the negative branch.
    for (int32_t b = 0; b < 0x10000; b += 0x7F) {
        point.bearing = b;
        document.rotation_angle = 0x3243F; // pi - a little
        stroke_cursor_to_sample(&cursor, &s);
        ASSERT_GE(s.bearing, 0.0f) << b;
        ASSERT_LT(s.bearing, 6.2831855f) << b;
    }
}

TEST_F(EngineHelpers, EachParameterBuildsItsFlagsWord)
{
    // An animator that is no source answers the flags word itself.
    struct Case {
        BrushExpression parameter;
        uint32_t behavior;
        int32_t flags;
    };
    // The behaviour word is shifted down until the parameter's own invert bit m is bit 0. For Size
    // the shift is 3: 0x800 becomes 0x100 and is kept, while 0x10 becomes 2 and is cleared. Depth
    // differs, because its bit m + 8 is dropped and the invert bit is all that remains.
    const Case cases[] = {
        {BrushExpression::Size, kBehaviorSizeInvert, 1},
        {BrushExpression::Size, 0x10, 0},      // bits 1 to 7 of the shifted word are cleared
        {BrushExpression::Size, 0x800, 0x100}, // bit m + 8 lands in bit 8
        {BrushExpression::Jitter, kBehaviorJitterInvert, 1},
        {BrushExpression::Opacity, kBehaviorOpacityInvert | 0x10000, 0x101},
        {BrushExpression::FeatureSize, kBehaviorFeatureSizeInvert, 1},
        {BrushExpression::Resaturation, kBehaviorResaturationInvert, 1},
        {BrushExpression::Bleed, kBehaviorBleedInvert, 1},
        {BrushExpression::Flow, kBehaviorFlowInvert, 1},
        {BrushExpression::Flow, kBehaviorSizeInvert, 0},
        {BrushExpression::Depth, kBehaviorDepthInvert, 1},
        {BrushExpression::Depth, kBehaviorDepthInvert | 0x1000000, 1}, // bit 16 alone
    };
    // Zero is no source for an animator, so every parameter in the table answers with its flags
    // word. That path needs no stroke position, which is why the loop can pass a null cursor.
    current_variant.radius_animator = current_variant.jitter_animator = current_variant.opacity_animator = 0;
    current_variant.feature_size_animator = current_variant.resat_animator = current_variant.bleed_animator =
        0;
    current_variant.flow_animator = current_variant.depth_animator = 0;
    for (const Case& c : cases) {
        current_variant.behavior_flags = c.behavior;
        EXPECT_EQ(brush_expression_value(c.parameter, nullptr), c.flags)
            << int(c.parameter) << " " << c.behavior;
    }
    // A real source: the pressure, inverted by SizeInvert.
    const StrokePoint point{0, 0, 0, 0x4000, 0, 0, 0};
    const StrokeCursor cursor{&point, 0, 0, 0};
    // The pressure 0x4000 is 0.25. Inverted it becomes 0x10000 - 0x4000 = 0xC000, and
    // brush_expression gives the same result as the float 0.75.
    current_variant.radius_animator = kExpressionPressure;
    current_variant.behavior_flags = kBehaviorSizeInvert;
    EXPECT_EQ(brush_expression_value(BrushExpression::Size, &cursor), 0xC000);
    EXPECT_EQ(brush_expression(BrushExpression::Size, &cursor), 0.75f);
}

TEST_F(EngineHelpers, TheImpastoDepthIsTheDepthExpressionTimesTheVariantsDepth)
{
    // Pressure 0.5 times the variant's depth 3.0 is 1.5, stored once in 16.16 as 0x18000 and once
    // in 8.8 as 0x180. The two fields have to be set together, since the depth blending reads the
    // 8.8 one.
    const StrokePoint point{0, 0, 0, 0x8000, 0, 0, 0};
    const StrokeCursor cursor{&point, 0, 0, 0};
    current_variant.depth_animator = kExpressionPressure;
    current_variant.behavior_flags = 0;
    current_variant.depth = 3.0f;
    set_stroke_impasto_depth(&cursor);
    EXPECT_EQ(dab_paint_record.impasto_depth, 0x18000);
    EXPECT_EQ(dab_paint_record.impasto_depth8, 0x180);
}

// ---- Wrap-around

TEST(WrapAround, VisitsTheEightReplicasOfEachMode)
{
    // Three different sizes make a swapped width, height or offset show up in the expected points.
    constexpr int W = 100, H = 50, F = 7;
    struct Offset {
        int x, y;
    };
    // Kind 1 is a straight grid. In kind 2 a move of one picture height also shifts x by F, and in
    // kind 3 a move of one picture width also shifts y by F, with the sign following the direction
    // of the move.
    const Offset modes[3][8] = {
        {{W, 0}, {W, H}, {0, H}, {-W, H}, {-W, 0}, {-W, -H}, {0, -H}, {W, -H}},
        {{W, 0}, {W + F, H}, {F, H}, {F - W, H}, {-W, 0}, {-W - F, -H}, {-F, -H}, {W - F, -H}},
        {{0, H}, {W, H + F}, {W, F}, {W, F - H}, {0, -H}, {-W, -H - F}, {-W, -F}, {-W, H - F}},
    };
    FloaterRecord picture{};
    picture.width = W;
    picture.height = H;
    picture.wrap_offset = F;
    picture.wrap_on = 1;
    for (int16_t mode = 1; mode <= 3; ++mode) {
        picture.wrap_kind = mode;
        // Both fractions are exact in binary and the offsets are small integers, so the points can
        // be compared with EXPECT_EQ even after eight moves.
        float x = 1000.25f, y = 2000.5f;
        int16_t step = 0;
        // The caller's step and point carry the walk from one call to the next, and the point is
        // rewritten in place. In kind 1 it goes to (1100.25, 2000.5), then to (1100.25, 2050.5),
        // and so on round the original.
        for (const Offset& o : modes[mode - 1]) {
            ASSERT_TRUE(wrap_around_point(&step, &x, &y, &picture)) << mode << " step " << step;
            EXPECT_EQ(x, 1000.25f + float(o.x)) << mode << " step " << step;
            EXPECT_EQ(y, 2000.5f + float(o.y)) << mode << " step " << step;
        }
        // The ninth call returns false and also puts the point back where it began, so a caller
        // can go on using its coordinates after the loop.
        EXPECT_FALSE(wrap_around_point(&step, &x, &y, &picture));
        EXPECT_EQ(x, 1000.25f);
        EXPECT_EQ(y, 2000.5f);
        EXPECT_FALSE(wrap_around_point(&step, &x, &y, &picture)) << "the walk stays ended";
        EXPECT_EQ(x, 1000.25f);
    }
    // Kinds on either side of 1 to 3 have no replicas, and the point is left alone from the first
    // call.
    for (int16_t mode : {int16_t(0), int16_t(4)}) {
        picture.wrap_kind = mode;
        float x = 1, y = 2;
        int16_t step = 0;
        EXPECT_FALSE(wrap_around_point(&step, &x, &y, &picture)) << mode;
        EXPECT_EQ(x, 1.0f);
    }
    picture.wrap_kind = 1;
    // The switch wins over a valid kind: with wrapping off there is no replica to visit.
    picture.wrap_on = 0;
    float x = 1, y = 2;
    int16_t step = 0;
    EXPECT_FALSE(wrap_around_point(&step, &x, &y, &picture));
}

// ---- Touched areas

TEST_F(EngineHelpers, TouchedAreasJoinTheStrokesChangedArea)
{
    // The flag says that nothing has been joined yet. A rectangle whose left lies beyond its right
    // must not clear it, or the next real area would be joined to a stale one.
    stroke_state.changed_first = true;
    IntRect empty;
    empty.left = 5;
    empty.right = 4;
    CBrush::FlushTouchedRect(empty);
    EXPECT_TRUE(stroke_state.changed_first);
    // The first area replaces the stored one instead of joining it. The field order changes on the
    // way: IntRect is left, top, right, bottom, while OktRect is top, left, bottom, right, so this
    // becomes {20, 10, 40, 30}.
    IntRect a{10, 20, 30, 40}; // left, top, right, bottom
    CBrush::FlushTouchedRect(a);
    EXPECT_EQ(stroke_state.changed_area, (OktRect{20, 10, 40, 30}));
    // The union keeps top 20 and right 30 from the first area and takes left 5 and bottom 60 from
    // this one.
    IntRect b{5, 30, 12, 60};
    CBrush::FlushTouchedRect(b);
    EXPECT_EQ(stroke_state.changed_area, (OktRect{20, 5, 60, 30}));
    IntRect line{50, 2, 50, 2}; // a zero-size rectangle is not empty
    CBrush::FlushTouchedRect(line);
    EXPECT_EQ(stroke_state.changed_area, (OktRect{2, 5, 60, 50}));
}

// ---- Colour sources

TEST_F(EngineHelpers, GradationSamplesStopAtTheRampsEnds)
{
    // The ramp entry sampled is the colour.
    ASSERT_TRUE(choose_ramp_gradation());
    struct Case {
        float t;
        uint32_t entry;
    };
    // Inside the range the entry is t x 4096, so 0.5 gives 2048. The last row is far beyond what a
    // 32-bit integer holds once multiplied, so t has to be limited before it is converted to an
    // index.
    const Case cases[] = {{-0.5f, 0}, {0.0f, 0}, {0.5f, 2048}, {1.0f, 4096}, {1.5f, 4096}, {1e9f, 4096}};
    for (const Case& c : cases)
        EXPECT_EQ(sample_gradation_color(c.t), c.entry) << c.t;
}

// Counts the calls made to lighten, so that a test can check how often a procedure is asked.
int32_t g_procedure_calls = 0;

// Active, works in HLS, and raises the lightness byte to 0xC0.
int32_t lighten(int16_t operation, uint32_t* color, const DabContext*)
{
    ++g_procedure_calls;
    // In the HLS word the lightness is the second byte from the bottom; hue and saturation are
    // left as they are.
    if (operation == kColorProcCompute)
        *color = (*color & ~0xFF00u) | 0xC000u;
    // One answer serves every operation: yes, the procedure is active, and yes, it works in HLS.
    return 1;
}

// Active on RGB: flips the blue byte.
int32_t flip_blue(int16_t operation, uint32_t* color, const DabContext*)
{
    // Answering 0 here keeps the colour in RGB, so the low byte that is flipped really is blue.
    if (operation == kColorProcWorksOnHls)
        return 0;
    if (operation == kColorProcCompute)
        *color ^= 0xFF;
    return 1;
}

// It would turn the colour black if it were asked to compute. An unchanged colour in the test
// therefore shows that a procedure answering 0 to the active question is not used.
int32_t inactive(int16_t operation, uint32_t* color, const DabContext*)
{
    if (operation == kColorProcCompute)
        *color = 0;
    return 0;
}

TEST_F(EngineHelpers, ColourVariabilityRunsInTheProceduresSpace)
{
    stroke_state.variability_procedure = nullptr;
    EXPECT_EQ(vary_paint_color(0x00123456), 0x00123456u);
    stroke_state.variability_procedure = inactive;
    EXPECT_EQ(vary_paint_color(0x00123456), 0x00123456u);
    stroke_state.variability_procedure = flip_blue;
    EXPECT_EQ(vary_paint_color(0x00123456), 0x001234A9u);
    stroke_state.variability_procedure = lighten;
    // The count starts again just before the call that is measured, so it covers one colour.
    g_procedure_calls = 0;
    // Pure red has lightness 0x80; lightened to 0xC0 it is (255, 128, 128).
    EXPECT_EQ(rgb_to_hls(0x00FF0000) & 0xFF00, 0x8000u);
    EXPECT_EQ(vary_paint_color(0x00FF0000), 0x00FF8080u);
    EXPECT_EQ(g_procedure_calls, 3); // active?, HLS?, vary
}

TEST_F(EngineHelpers, ResaturationAndBleedMixTheWell)
{
    ASSERT_TRUE(dither_tables_init()); // a full weight then gives the far colour exactly
    current_variant.resat_animator = kExpressionNone;
    current_variant.bleed_animator = kExpressionNone;
    current_variant.behavior_flags = 0;
    // The weight belongs to the first colour, the paint: 1 gives the paint, 0 gives the well, and
    // 3 is held to 1. With no animator and no invert flag the expression is 1 and leaves the
    // weight as passed.
    EXPECT_EQ(resaturate_color(0x00FF0000, 0x000000FF, 1.0f, nullptr), 0x00FF0000u);
    EXPECT_EQ(resaturate_color(0x00FF0000, 0x000000FF, 0.0f, nullptr), 0x000000FFu);
    EXPECT_EQ(resaturate_color(0x00FF0000, 0x000000FF, 3.0f, nullptr), 0x00FF0000u) << "limited to 1";
    // Bleed runs the other way from resaturation: 0 keeps the first colour and 1 gives the second.
    current_variant.bleed = 0;
    EXPECT_EQ(bleed_color(0x00FF0000, 0x000000FF, nullptr), 0x00FF0000u);
    current_variant.bleed = 1.0f;
    EXPECT_EQ(bleed_color(0x00FF0000, 0x000000FF, nullptr), 0x000000FFu);
    current_variant.behavior_flags = kBehaviorBleedInvert; // E = 0: no bleed at all
    EXPECT_EQ(bleed_color(0x00FF0000, 0x000000FF, nullptr), 0x00FF0000u);
}

// An engine whose slots do nothing, to pick colour up with.
class PickingEngine final : public CBrush {
  public:
    // The context is null, which works here because the tests call nothing on the engine but
    // PickUpColor, inherited from CBrush.
    PickingEngine() : CBrush(0, nullptr) {}
    void Prepare() override {}
    void BeginStroke(FloaterRecord*, DocumentRecord*, StrokeSelection*) override {}
    void RenderSegment(const StrokeCursor*, const StrokeCursor*, uint8_t, int32_t, uint8_t) override {}
    void EndStroke(IntRect*) override {}
    uint32_t* GetColor(uint32_t* out) override { return out; }
    void ResetColors() override {}
};

class PickUp : public TileStoreTest {
  protected:
    void SetUp() override
    {
        // The tile store fixture is set up first and torn down last, so the pictures are made and
        // released while it is in place.
        TileStoreTest::SetUp();
        saved_variant_ = current_variant;
        saved_paint_ = dab_paint_record;
        // With no resaturation the picked colour comes wholly from the target; cases that want a
        // mix raise it.
        current_variant.resat = 0;
    }
    void TearDown() override
    {
        picture_release(document_);
        current_variant = saved_variant_;
        dab_paint_record = saved_paint_;
        TileStoreTest::TearDown();
    }
    // Fills a fresh 16 x 16 picture with one colour and picks at its centre, since 0x80000 is 8.0
    // in 16.16. The picture is both document and target layer. Releasing the previous one first
    // lets a case pick several times and leaves a single picture for TearDown.
    uint32_t pick(uint32_t fill, uint32_t color)
    {
        picture_release(document_);
        document_ = picture_new(16, 16, nullptr, nullptr, fill, 0);
        EXPECT_NE(document_, nullptr);
        engine_.document = document_;
        engine_.target_layer = document_;
        return engine_.PickUpColor(FixedPoint{0x80000, 0x80000}, color, false, false, 8.0f, 8.0f);
    }

    PickingEngine engine_;
    DocumentRecord* document_ = nullptr;
    BrushVariant saved_variant_;
    DabPaintRecord saved_paint_;
};

TEST_F(PickUp, TakesTheTargetsColourUnlessResaturationIsFull)
{
    EXPECT_EQ(pick(0x00336699, 0x00FF0000) & 0x00FFFFFF, 0x00336699u);
    current_variant.resat = 1.0f;
    EXPECT_EQ(pick(0x00336699, 0x00FF0000), 0x00FF0000u) << "the bristle keeps its colour";
    current_variant.resat = 0.5f;
    // Half of 0xFE is 127. One level of tolerance per channel allows for the rounding or dithering
    // of the mix.
    const uint32_t half = pick(0x00000000, 0x00FEFEFE);
    for (int shift = 0; shift <= 16; shift += 8)
        EXPECT_NEAR(int((half >> shift) & 0xFF), 127, 1) << shift;
}

TEST_F(PickUp, ALayersTransparencyIsSeenOverWhite)
{
    stroke_floater_transparency = 1;
    stroke_pick_up_underlying = 0;
    // A fully transparent layer reads as white, whatever colour its hidden channels hold; an
    // opaque one reads as its own colour.
    EXPECT_EQ(pick(0xFF123456, 0), 0x00FFFFFFu);
    EXPECT_EQ(pick(0x00123456, 0), 0x00123456u);
    // Half transparent black: 255 - (255 x 127 x 257 + 0x8000 >> 16) = 128.
    EXPECT_EQ(pick(0x80000000, 0), 0x00808080u);
}

TEST_F(PickUp, ASelectionChannelIsPickedAsGrey)
{
    StrokeSelection channel; // a user mask without a plane reads 0
    channel.kind = 2;
    // With a selection channel set, the layer's fill no longer matters: the mask value 0 is
    // returned as a grey, here black.
    engine_.selection = &channel;
    EXPECT_EQ(pick(0x00336699, 0x00FF0000), 0x00000000u);
    // The channel is a local of this test while the engine belongs to the fixture, so the pointer
    // is taken back before the channel goes out of scope.
    engine_.selection = nullptr;
}

} // namespace
