// The rendered brush engine: profile weights, the pixel procedures, the
// depth row of the pattern-opacity source, and the colour and depth passes a
// stroke runs through its ribbon.
#include "brush/rendered_brush.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "brush/brush_state.h"
#include "brush/dab_methods.h"
#include "brush/engine_helpers.h"
#include "brush/rendered_ribbon.h"
#include "brush/stroke_state.h"
#include "brush/variant_record.h"
#include "raster/raster_sampling.h"
#include "tests/brush/engine_helpers_fixture.h"
#include "tests/brush/rendered_fixture.h"
#include "tests/raster/undo/undo_fixture.h"

namespace {

// ---- Profile weights

struct RenderedWeightCase {
    // Becomes the suffix of the generated test's name, so it has to be unique within the table and
    // made only of letters, digits and underscores, or gtest rejects it.
    const char* name;
    int32_t profile;
    // Distance in from the ribbon's edge as a fraction of the half-width: 0 on the edge, 1 on the
    // centre line.
    float c;
    // In pixels. It sets how wide the outermost pixel is in terms of c: with 4, the ramp covers c
    // below 1 / 4.
    float half_width;
    float weight;
};

class RenderedProfileWeight : public testing::TestWithParam<RenderedWeightCase> {};

TEST_P(RenderedProfileWeight, MatchesTheProfileFormula)
{
    const RenderedWeightCase& w = GetParam();
    // The comparison allows four units in the last place, so a product such as 0.1 x 4 need not
    // equal 0.4 bit for bit.
    EXPECT_FLOAT_EQ(rendered_profile_weight(w.profile, w.c, w.half_width), w.weight);
}

// At c = 0.5 with a half-width of 4 every profile is inside its outermost
// pixel (1 / 4 <= 0.5); at c = 0.1 the water-colour and trapezoid profiles ramp by c x h.
const RenderedWeightCase kRenderedWeightCases[] = {
    {"Cusp", kProfileCusp, 0.5f, 4.0f, 0.25f},
    {"Cubic", kProfileCubic, 0.5f, 4.0f, 0.5f},
    {"CubicQuarter", kProfileCubic, 0.25f, 4.0f, 0.15625f},
    {"Linear", kProfileLinear, 0.5f, 4.0f, 0.5f},
    {"Rounded", kProfileRounded, 0.5f, 4.0f, 0.75f},
    {"WaterColorInside", kProfileWaterColor, 0.5f, 4.0f, 0.25f},
    {"WaterColorOutermostPixel", kProfileWaterColor, 0.1f, 4.0f, 0.4f},
    {"TrapezoidInside", kProfileTrapezoid, 0.5f, 4.0f, 1.0f},
    {"TrapezoidOutermostPixel", kProfileTrapezoid, 0.1f, 4.0f, 0.4f},
    {"UnknownIsLinear", 0, 0.3f, 4.0f, 0.3f},
    {"UnknownAboveIsLinear", 7, 0.3f, 4.0f, 0.3f},
};
INSTANTIATE_TEST_SUITE_P(Cases, RenderedProfileWeight, testing::ValuesIn(kRenderedWeightCases),
                         [](const auto& c) { return std::string(c.param.name); });

// ---- The depth row

struct RenderedDepthRowCase {
    const char* name;
    // Picks what scales the coverage: 1 uses it as it stands, 2 multiplies by the mask byte, 3 by
    // 255 less that byte. With 4 the cell stays as it was.
    uint16_t mode;
    uint8_t coverage;
    uint8_t mask; // top byte of the row's selection word
    // Step size per unit of coverage. The step is worked out as coverage x depth8 x 257 >> 15, so
    // 0x100 moves a fully covered cell by 511.
    uint16_t depth8;
    // kDrawToSubtract lowers the cell by the step, and 0 raises it. For example 0x0300 - 0x01FF
    // leaves 0x0101, while 0x0100 - 0x01FF stops at 0.
    int16_t draw_method;
    // Only the low half is depth. The high half carries other data that has to come through
    // unchanged, even when the low half clamps at 0 or 0xFFFF.
    uint32_t cell;
    uint32_t expected;
};

class RenderedDepthRow : public testing::TestWithParam<RenderedDepthRowCase> {};

TEST_P(RenderedDepthRow, MovesTheLowHalfByTheStep)
{
    const RenderedDepthRowCase& c = GetParam();
    uint32_t cell = c.cell;
    const uint32_t selection = uint32_t(c.mask) << 24;
    DepositRow row;
    row.mode = c.mode;
    row.count = 1;
    row.destination = &cell;
    row.coverage = &c.coverage;
    row.mask_row = &selection;
    DabPaintRecord params;
    params.impasto_depth8 = c.depth8;
    params.impasto_draw_method = c.draw_method;
    rendered_depth_row(&row, &params);
    // Compares the whole word, so a carry or borrow out of the low half into the high one fails as
    // well as a wrong step.
    EXPECT_EQ(cell, c.expected);
}

// Mode 1: 255 x 0x100 x 257 >> 15 = 511. Mode 2 at m = 128:
// (255 x 128 x 257 + 128) >> 8 = 32768, x 0x100 >> 15 = 256; mode 3 uses
// 127: 32512 -> 254. The full step 255 x 0xFFFF x 257 >> 15 = 131067 passes
// 2^31 on the way and must clamp, not wrap.
const RenderedDepthRowCase kRenderedDepthRowCases[] = {
    {"MaskModeOneRaises", 1, 255, 0, 0x100, 0, 0x12340100, 0x123402FF},
    {"SubtractLowersAndClampsAtZero", 1, 255, 0, 0x100, kDrawToSubtract, 0x12340100, 0x12340000},
    {"SubtractKeepsWhatIsLeft", 1, 255, 0, 0x100, kDrawToSubtract, 0xABCD0300, 0xABCD0101},
    {"MaskModeTwoByMaskByte", 2, 255, 128, 0x100, 0, 0x00008000, 0x00008100},
    {"MaskModeThreeByInverse", 3, 255, 128, 0x100, 0, 0x00008000, 0x000080FE},
    {"ZeroCoverageKeeps", 1, 0, 0, 0x100, 0, 0x00008000, 0x00008000},
    {"OtherModeKeeps", 4, 255, 0, 0x100, 0, 0x00008000, 0x00008000},
    {"FullStepClampsAtTop", 1, 255, 0, 0xFFFF, 0, 0x7FFF0010, 0x7FFFFFFF},
};
INSTANTIATE_TEST_SUITE_P(Cases, RenderedDepthRow, testing::ValuesIn(kRenderedDepthRowCases),
                         [](const auto& c) { return std::string(c.param.name); });

// ---- Pixel procedures

// Records what the ribbon draws, with the depth-pass flag in force.
class RenderedPassRecorder final : public RibbonOutput {
  public:
    // Stands in for drawing: keeps the corners and reports a box as touched, so the engine's
    // returned areas can be tested without a canvas.
    void RenderQuadPair(const float destination[8], const float source[8], IntRect* touched) override
    {
        // The corners are copied because the pointer is only good for this call, and the flag is
        // read now because the engine clears it after the pass.
        quads.push_back({engine_depth_pass != 0, {destination, destination + 8}});
        (void)source;
        // Arguments run top, left, bottom, right, taken from corner 0 and the opposite corner 2.
        // Adding 1 puts the far edges outside the box, so a far corner at y = 14 gives a bottom of
        // 15. This fits quads whose corner 0 is the top left one, as in the level left-to-right
        // strokes below.
        touched->SetMacOrder(int32_t(destination[1]), int32_t(destination[0]), int32_t(destination[5]) + 1,
                             int32_t(destination[4]) + 1);
    }
    // Triangles are not recorded, so the quad counts and indexes the tests use are of quads alone.
    void RenderTriangle(const float[6], const float[6], IntRect* touched) override { touched->SetEmpty(); }
    struct Quad {
        bool depth_pass;
        std::vector<float> corners;
    };
    // In drawing order, which the pass tests rely on when they index into it.
    std::vector<Quad> quads;
};

// A source whose pending piece runs from one colour to another at full opacity.
class RenderedPixelProcTest : public testing::Test {
  protected:
    // Fills in the pending piece by hand, so a pixel procedure can be called directly with no
    // stroke begun.
    void SetUp() override
    {
        RibbonPiece& piece = source_.state.pending;
        // Equal widths at both ends keep the profile weight independent of the position along the
        // piece.
        piece.start_half_width = piece.end_half_width = 4.0f;
        piece.start_opacity = piece.end_opacity = 1.0f;
        piece.start_color = piece.end_color = 0x00FF0000;
    }
    // Declared first, so the globals are set before the source is built and are put back only
    // after it is gone.
    RenderedEngineState state_;
    // The source needs an output to be built with. The pixel procedures write straight to the
    // pixel they are given, so nothing is expected here.
    RenderedPassRecorder unused_;
    RenderedStrokeSource source_{&unused_};
};

struct RenderedPixelCase {
    const char* name;
    int32_t profile;
    int16_t brush_source;
    uint32_t start_color, end_color;
    float opacity;
    // a runs from 0 to 1 along the piece and v from 0 to 1 across the ribbon, with both edges at c
    // = 0 and the centre line, v = 0.5, at c = 1. So v = 0.125 gives c = 0.25, the quarter weight
    // of the linear case.
    float a, v;
    // The top byte is not a colour channel and has to survive the blend: 0x7F123456 becomes
    // 0x7F000080.
    uint32_t destination;
    uint32_t expected;
};

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class RenderedPixel : public RenderedPixelProcTest, public testing::WithParamInterface<RenderedPixelCase> {};

TEST_P(RenderedPixel, BlendsTheWorkedCoverageAndColour)
{
    const RenderedPixelCase& c = GetParam();
    current_variant.profile = c.profile;
    current_variant.brush_source = c.brush_source;
    RibbonPiece& piece = source_.state.pending;
    piece.start_color = c.start_color;
    piece.end_color = c.end_color;
    piece.start_opacity = piece.end_opacity = c.opacity;
    uint32_t pixel = c.destination;
    // Trapezoid ramp traced: v = 0.0625 gives c = 0.125, x half-width 4 = weight 0.5, coverage
    // 0x8000, and red goes from 0 to 128 = 0x80.
    rendered_pixel_proc(&source_, &pixel, c.a, c.v, 5, 5, 0, 0, nullptr);
    // The shift rounds down for negative differences too. In the masked pattern case (-255 x
    // 0xFF00 + 0x8000) >> 16 is -254, so red ends at 1 and not 0.
    EXPECT_EQ(pixel, c.expected);
}

// Coverage 0x10000 x weight x opacity; each channel ch + ((src - ch) x cov + 0x8000) >> 16.
// Colour mix at a = 0.5: 0 + (255 x 0x4000 + 0x4000) >> 15 = 128.
const RenderedPixelCase kRenderedPixelCases[] = {
    {"ColourMixedAlongThePiece", kProfileLinear, kBrushSourceColor, 0x000000, 0x0000FF, 1.0f, 0.5f, 0.5f,
     0x7F123456, 0x7F000080},
    {"LinearQuarterWeight", kProfileLinear, kBrushSourceColor, 0xFF0000, 0xFF0000, 1.0f, 0.0f, 0.125f, 0,
     0x400000},
    {"CuspHalfWayOut", kProfileCusp, kBrushSourceColor, 0xFF0000, 0xFF0000, 1.0f, 0.0f, 0.25f, 0, 0x400000},
    {"EdgeLeavesThePixel", kProfileLinear, kBrushSourceColor, 0xFF0000, 0xFF0000, 1.0f, 0.0f, 0.0f, 0x123456,
     0x123456},
    {"VBeyondTheEdgeIsClamped", kProfileLinear, kBrushSourceColor, 0xFF0000, 0xFF0000, 1.0f, 0.0f, 1.5f,
     0x123456, 0x123456},
    {"TrapezoidOpaqueInside", kProfileTrapezoid, kBrushSourceColor, 0xFF0000, 0xFF0000, 1.0f, 0.0f, 0.25f, 0,
     0xFF0000},
    {"TrapezoidOutermostPixelRamps", kProfileTrapezoid, kBrushSourceColor, 0xFF0000, 0xFF0000, 1.0f, 0.0f,
     0.0625f, 0, 0x800000},
    {"HalfOpacity", kProfileLinear, kBrushSourceColor, 0xFF0000, 0xFF0000, 0.5f, 0.0f, 0.5f, 0, 0x800000},
    // An opacity far past 1 (from a damaged file) is full coverage, a NaN none.
    {"OpacityPastOneIsFull", kProfileLinear, kBrushSourceColor, 0xFF0000, 0xFF0000, 1e10f, 0.0f, 0.5f, 0,
     0xFF0000},
    {"NaNOpacityPaintsNothing", kProfileLinear, kBrushSourceColor, 0xFF0000, 0xFF0000, NAN, 0.0f, 0.5f,
     0x123456, 0x123456},
    // No clone source: the pattern is 0 with top byte 0, so coverage x 255 >> 8 = 0xFF00.
    {"PatternWithMaskScalesByTopByte", kProfileLinear, kBrushSourcePatternWithMask, 0, 0, 1.0f, 0.0f, 0.5f,
     0xFF0000, 0x010000},
};
INSTANTIATE_TEST_SUITE_P(Cases, RenderedPixel, testing::ValuesIn(kRenderedPixelCases),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(RenderedPixelProcTest, ByteProcedureMovesTheByteTowardTheColourLowByte)
{
    current_variant.profile = kProfileLinear;
    // Only the low byte counts here. The fixture's red has a low byte of 0 and would leave the
    // byte at 0, which could not be told from painting nothing.
    source_.state.pending.start_color = source_.state.pending.end_color = 0x000000FF;
    uint8_t byte = 0;
    rendered_byte_proc(&source_, &byte, 0.0f, 0.25f, 5, 5, 0, 0, nullptr); // weight 0.5
    EXPECT_EQ(byte, 128);                                                  // (255 x 0x8000 + 0x8000) >> 16
}

// A gradation of 4,097 colours whose values are their ramp positions, so the
// colour laid is the ramp entry t x 4096 that was sampled.
class RenderedGradientTest : public RenderedPixelProcTest {
  protected:
    void SetUp() override
    {
        // gtest calls only the most derived SetUp, so the pending piece has to be filled from here
        // before t0 and t1 are set.
        RenderedPixelProcTest::SetUp();
        // A failed assertion in SetUp makes gtest skip the test body, so no test samples a
        // gradation that was not chosen.
        ASSERT_TRUE(choose_ramp_gradation());
        current_variant.profile = kProfileTrapezoid; // full weight from c = 1 / 4 inward
        // Starts past 0 so that the repeating source has to drop the whole part: t = 2.25 must
        // give entry 1024.
        source_.state.pending.t0 = 2.0f;
        source_.state.pending.t1 = 3.0f;
    }
    // Paints over 0 at full weight, so the pixel that comes back is the sampled colour itself.
    // That holds for v from 0.125 to 0.875, where the trapezoid is at full weight.
    uint32_t laid(int16_t brush_source, float a, float v)
    {
        current_variant.brush_source = brush_source;
        uint32_t pixel = 0;
        rendered_pixel_proc(&source_, &pixel, a, v, 0, 0, 0, 0, nullptr);
        return pixel;
    }
};

TEST_F(RenderedGradientTest, GradientRunsAcrossTheRibbon)
{
    // Here v is the ramp position, 0.25 x 4096 = 1024, and a plays no part, which is why it
    // differs between the calls.
    EXPECT_EQ(laid(kBrushSourceGradient, 0.7f, 0.25f), 1024u);
    EXPECT_EQ(laid(kBrushSourceGradient, 0.7f, 0.5f), 2048u) << "the middle on the centre line";
    EXPECT_EQ(laid(kBrushSourceGradient, 0.1f, 0.75f), 3072u);
}

TEST_F(RenderedGradientTest, RepeatingGradientRunsAlongTheRibbon)
{
    // t = 2 + a: the fraction past the whole number picks the colour, whatever v is.
    EXPECT_EQ(laid(kBrushSourceGradientRepeat, 0.25f, 0.25f), 1024u);
    EXPECT_EQ(laid(kBrushSourceGradientRepeat, 0.25f, 0.75f), 1024u);
    EXPECT_EQ(laid(kBrushSourceGradientRepeat, 0.5f, 0.5f), 2048u);
}

// ---- The pattern-opacity source through the method's row routine

struct RenderedSeenDeposit {
    // A shallow copy. Its pointers may lead to storage that is gone once the routine returns, so
    // later checks may compare them as addresses but not read through them; the values are copied
    // into the fields below.
    DepositRow row;
    uint8_t coverage;
    uint32_t source;
    uint32_t mask_word;
    // Taken during the call, because the paint record's colour is swapped only for that long.
    uint32_t paint_color;
};
// Global because the row routine is a plain function and has no fixture to reach. It outlives each
// test, so SetUp has to empty it.
std::vector<RenderedSeenDeposit> g_rendered_deposits;

int32_t rendered_capture_row(DepositRow* row, DabPaintRecord* paint)
{
    // Reads the first element of each array unchecked, so it needs a row of at least one pixel
    // with coverage, source and mask all set.
    g_rendered_deposits.push_back(
        {*row, row->coverage[0], row->source[0], row->mask_row[0], paint->primary_color});
    return 0;
}

class RenderedPatternOpacityTest : public RenderedPixelProcTest {
  protected:
    void SetUp() override
    {
        RenderedPixelProcTest::SetUp();
        current_variant.brush_source = kBrushSourcePatternOpacity;
        // Replaces the method's row routine for one test; state_ puts the real slots back.
        paint_procs.row = rendered_capture_row;
        // Differs from the ribbon's red, so both the swap for the call and the return afterwards
        // can be seen.
        dab_paint_record.primary_color = 0x00123456;
        dab_paint_record.impasto_depth8 = 0x100;
        g_rendered_deposits.clear();
    }
};

TEST_F(RenderedPatternOpacityTest, ColourPassHandsOnePixelRowAndRestoresThePaintColour)
{
    dab_paint_record.mask_mode = 2;
    uint32_t pixel = 0xAB000000;
    // The last two pairs of numbers are added to place the row: 7 + 3 = 10 and 9 + 4 = 13. Four
    // different values make a swapped pair show up.
    rendered_pixel_proc(&source_, &pixel, 0.0f, 0.5f, 7, 9, 3, 4, nullptr);
    // Has to stop the test on failure, since the next line indexes the first deposit.
    ASSERT_EQ(g_rendered_deposits.size(), 1u);
    const RenderedSeenDeposit& seen = g_rendered_deposits[0];
    EXPECT_EQ(seen.row.count, 1);
    EXPECT_EQ(seen.row.mode, 2 | kDepositRowHasGrain | kDepositRowHasSource);
    EXPECT_EQ(seen.row.destination, &pixel);
    EXPECT_EQ(seen.coverage, 255);
    EXPECT_EQ(seen.source, 0u) << "no clone source: the pattern sample is 0";
    EXPECT_EQ(seen.mask_word, 0xAB000000u) << "on the canvas the destination carries the selection";
    EXPECT_EQ(seen.row.x, 10);
    EXPECT_EQ(seen.row.y, 13);
    EXPECT_EQ(seen.paint_color, 0x00FF0000u) << "the routine sees the ribbon's colour";
    EXPECT_EQ(dab_paint_record.primary_color, 0x00123456u) << "the user's colour comes back";
}

TEST_F(RenderedPatternOpacityTest, DepthPassRaisesTheDepthCellInsteadOfCallingTheMethod)
{
    // The stroke still paints colour as well, so it is the pass flag alone that keeps the method
    // from being called.
    stroke_paints_depth = 1;
    engine_depth_pass = 1;
    uint32_t cell = 0x00008000;
    rendered_pixel_proc(&source_, &cell, 0.0f, 0.5f, 1, 1, 0, 0, nullptr);
    EXPECT_TRUE(g_rendered_deposits.empty());
    EXPECT_EQ(cell, 0x000081FFu); // coverage 255: 255 x 0x100 x 257 >> 15 = 511
}

struct RenderedPassGateCase {
    const char* name;
    uint8_t paints_color, paints_depth, depth_pass;
    // True only when the stroke paints colour and this is not the depth pass.
    bool method_called;
    // True only when the stroke paints depth and this is the depth pass; painting depth is not
    // enough during the colour pass.
    bool depth_written;
};

class RenderedPatternOpacityGate : public RenderedPatternOpacityTest,
                                   public testing::WithParamInterface<RenderedPassGateCase> {};

TEST_P(RenderedPatternOpacityGate, OnlyThePassTheStrokePaintsWrites)
{
    const RenderedPassGateCase& c = GetParam();
    stroke_paints_color = c.paints_color;
    stroke_paints_depth = c.paints_depth;
    engine_depth_pass = c.depth_pass;
    uint32_t cell = 0x00008000;
    rendered_pixel_proc(&source_, &cell, 0.0f, 0.5f, 1, 1, 0, 0, nullptr);
    EXPECT_EQ(!g_rendered_deposits.empty(), c.method_called);
    // The capturing routine never writes to the destination, so any change in the cell comes from
    // the depth path.
    EXPECT_EQ(cell != 0x00008000, c.depth_written);
}

const RenderedPassGateCase kRenderedPassGateCases[] = {
    {"ColourPass", 1, 0, 0, true, false},
    {"ColourPassNotPainted", 0, 1, 0, false, false},
    {"DepthPass", 1, 1, 1, false, true},
    {"DepthPassNotPainted", 1, 0, 1, false, false},
};
INSTANTIATE_TEST_SUITE_P(Cases, RenderedPatternOpacityGate, testing::ValuesIn(kRenderedPassGateCases),
                         [](const auto& c) { return std::string(c.param.name); });

// ---- The engine over a stroke

// A 700 x 600 canvas as the stroke's target, and an engine whose ribbon is recorded.
class RenderedStrokeTest : public UndoTest {
  protected:
    void SetUp() override
    {
        // Runs first, because the lines after it copy document_ into the stroke's globals.
        UndoTest::SetUp();
        stroke_document = document_;
        stroke_target_layer = document_;
        stroke_selection = nullptr;
    }
    void TearDown() override
    {
        // The globals are cleared before the base class tears down, so they do not go on pointing
        // at its document.
        stroke_document = nullptr;
        stroke_target_layer = nullptr;
        UndoTest::TearDown();
    }
    // Begins a stroke and swaps the engine's ribbon for one drawn into `recorder_`.
    void begin()
    {
        engine_.BeginStroke(document_, document_, nullptr);
        ASSERT_NE(engine_.source, nullptr);
        // Goes after BeginStroke, which creates the source being replaced, and before the first
        // segment, so that every piece reaches the recorder.
        engine_.source = std::make_unique<RenderedStrokeSource>(&recorder_);
    }
    // A straight stroke through (10, 10), (30, 10), (50, 10).
    void stroke(IntRect* end_area)
    {
        // The cursors only point at these, so the array has to last until the stroke has ended.
        StrokePoint points[3];
        const StrokeCursor c0 = rendered_cursor_at(&points[0], 10, 10);
        const StrokeCursor c1 = rendered_cursor_at(&points[1], 30, 10);
        const StrokeCursor c2 = rendered_cursor_at(&points[2], 50, 10);
        begin();
        // The first point has no cursor before it, hence the null, and only sets the start: three
        // points make two pieces.
        engine_.RenderSegment(nullptr, &c0, 1, 0, 0);
        engine_.RenderSegment(&c0, &c1, 0, 0, 0);
        engine_.RenderSegment(&c1, &c2, 0, 0, 0);
        // A piece waits as pending until the next one arrives, so the last is drawn only here, and
        // end_area covers that piece alone.
        engine_.EndStroke(end_area);
    }

    RenderedEngineState state_;
    // Red as the paint colour, which the canvas test reads back as 0xFFFF0000 where the ribbon is
    // opaque.
    BrushEngineContext context_{0x00FF0000, nullptr, nullptr};
    CRenderedBrush engine_{5, &context_};
    RenderedPassRecorder recorder_;
};

TEST_F(RenderedStrokeTest, OnePointStrokePaintsNothing)
{
    StrokePoint point;
    const StrokeCursor only = rendered_cursor_at(&point, 10, 10);
    begin();
    engine_.RenderSegment(nullptr, &only, 1, 0, 0);
    IntRect area;
    engine_.EndStroke(&area);
    EXPECT_TRUE(recorder_.quads.empty());
    // An inverted rectangle is the sign that nothing was drawn; one of zero size, with left equal
    // to right, would not pass.
    EXPECT_GT(area.left, area.right) << "EndStroke found no pending piece";
    EXPECT_EQ(engine_.source, nullptr) << "the ribbon is freed at the end of the stroke";
}

TEST_F(RenderedStrokeTest, RibbonIsAsWideAsTheRadius)
{
    IntRect area;
    stroke(&area);
    // Two pieces, each drawn as two halves, one on either side of the centre line.
    ASSERT_EQ(recorder_.quads.size(), 4u);
    // The first piece's +n half: from (10, 6) along y = 10 - radius.
    EXPECT_FLOAT_EQ(recorder_.quads[0].corners[0], 10.0f);
    // Corners are stored as x, y pairs, so odd indexes are y values.
    EXPECT_FLOAT_EQ(recorder_.quads[0].corners[1], 6.0f);
    EXPECT_FLOAT_EQ(recorder_.quads[3].corners[5], 14.0f) << "the last half ends at y = 10 + radius";
    // The second piece starts at x = 30. An area for the whole stroke would start at 10.
    EXPECT_EQ(area.left, 30) << "EndStroke returns what the last piece drew";
}

struct RenderedPassCase {
    const char* name;
    uint8_t paints_color, paints_depth;
    std::vector<bool> depth_flags; // per quad drawn, in order
};

class RenderedStrokePasses : public RenderedStrokeTest,
                             public testing::WithParamInterface<RenderedPassCase> {};

TEST_P(RenderedStrokePasses, EachPieceGoesThroughThePassesTheStrokePaints)
{
    const RenderedPassCase& c = GetParam();
    stroke_paints_color = c.paints_color;
    stroke_paints_depth = c.paints_depth;
    IntRect area;
    stroke(&area);
    std::vector<bool> flags;
    for (const auto& quad : recorder_.quads)
        flags.push_back(quad.depth_pass);
    // Comparing whole vectors checks the number of quads along with their order.
    EXPECT_EQ(flags, c.depth_flags);
    EXPECT_EQ(engine_depth_pass, 0) << "the flag is cleared after each depth pass";
    // Both passes draw the same piece from the same saved state.
    if (c.paints_color && c.paints_depth)
        for (size_t i = 0; i + 2 < recorder_.quads.size(); i += 4) {
            // Four quads belong to one piece: colour halves at i and i + 1, depth halves at i + 2
            // and i + 3. Equal corners show that the depth pass starts again from where the colour
            // pass started, not from where it ended.
            EXPECT_EQ(recorder_.quads[i].corners, recorder_.quads[i + 2].corners);
            EXPECT_EQ(recorder_.quads[i + 1].corners, recorder_.quads[i + 3].corners);
        }
}

// With both passes on, they alternate piece by piece: the first piece gets colour and depth before
// the second gets colour.
const RenderedPassCase kRenderedPassCases[] = {
    {"ColourOnly", 1, 0, {false, false, false, false}},
    {"DepthOnly", 0, 1, {true, true, true, true}},
    {"ColourThenDepth", 1, 1, {false, false, true, true, false, false, true, true}},
    {"Neither", 0, 0, {}},
};
INSTANTIATE_TEST_SUITE_P(Cases, RenderedStrokePasses, testing::ValuesIn(kRenderedPassCases),
                         [](const auto& c) { return std::string(c.param.name); });

// ---- Through the quad renderer into the canvas

// A Trapezoid ribbon of radius 3 (drawn 3.5) along y = 50 from x = 20 to 60.
// The scan fills integer lattice points: rows 47 to 53 lie inside
// [46.5, 53.5). Row 47 has v = 0.5 / 7, c = 1 / 7 < 1 / 3.5, weight
// c x 3.5 = 0.5; rows 48 to 52 have c >= 3 / 7 and full weight; row 53
// mirrors row 47.
class RenderedCanvasTest : public RenderedStrokeTest {
  protected:
    uint32_t pixel(int16_t x, int16_t y) { return layer_get_color_pixel(document_, x, y); }
};

TEST_F(RenderedCanvasTest, TrapezoidRibbonIsOpaqueWithAOnePixelRampAtEachEdge)
{
    current_variant.profile = kProfileTrapezoid;
    current_variant.radius = 3.0f;
    StrokePoint points[3];
    const StrokeCursor c0 = rendered_cursor_at(&points[0], 20, 50);
    const StrokeCursor c1 = rendered_cursor_at(&points[1], 40, 50);
    const StrokeCursor c2 = rendered_cursor_at(&points[2], 60, 50);
    // Called directly and not through begin(), which would swap in the recorder and leave the
    // canvas untouched.
    engine_.BeginStroke(document_, document_, nullptr);
    engine_.RenderSegment(nullptr, &c0, 1, 0, 0);
    engine_.RenderSegment(&c0, &c1, 0, 0, 0);
    engine_.RenderSegment(&c1, &c2, 0, 0, 0);
    IntRect area;
    // Has to come before any pixel is read, since the second piece, x 40 to 59, is drawn only now.
    engine_.EndStroke(&area);

    const uint32_t background = 0xFF000000u;
    struct RowExpectation {
        int16_t y;
        uint32_t painted;
    };
    // Half coverage of red over black gives 128, so the ramp rows read 0xFF800000 with the top
    // byte kept.
    const RowExpectation rows[] = {{46, background},  {47, 0xFF800000u}, {48, 0xFFFF0000u}, {50, 0xFFFF0000u},
                                   {52, 0xFFFF0000u}, {53, 0xFF800000u}, {54, background}};
    for (const RowExpectation& row : rows)
        for (int16_t x : {20, 39, 40, 59}) // both pieces, either side of their joint
            EXPECT_EQ(pixel(x, row.y), row.painted) << "x " << x << " y " << row.y;
    for (int16_t y = 46; y <= 54; ++y) {
        EXPECT_EQ(pixel(19, y), background) << "before the stroke, y " << y;
        // The right end is exclusive: the piece ends at x = 60 and its last painted column is 59.
        EXPECT_EQ(pixel(60, y), background) << "past its square end, y " << y;
    }
    // Fractional edges go outward, 46.5 to 46 and 53.5 to 54, so the area takes in row 46 although
    // no pixel there is painted.
    EXPECT_EQ(area, (IntRect{40, 46, 60, 54})) << "EndStroke returns the last piece's bounds";
}

} // namespace
