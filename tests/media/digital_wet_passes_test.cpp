// The fringe and diffusion passes of the wet-paint object, the rows they read
// and write, and the driver that runs them.
#include "media/digital_wet.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "media/digital_wet_diffuse_internal.h"
#include "platform/okt_memory.h"
#include "shell/alerts.h"
#include "tests/media/digital_wet_fixture.h"

namespace {

using digital_wet_detail::Receiver;
using digital_wet_detail::WetWindowRow;

constexpr uint32_t kWhite = 0x00FFFFFF;
constexpr uint32_t kBlack = 0x00000000;
constexpr uint32_t kClear = 0xFF000000; // a layer's fully transparent pixel

// ---- Rows of the owner

TEST_F(WetPictureTest, ClampedRowsRepeatTheEdgePixels)
{
    for (int16_t x = 0; x < kSide; ++x)
        set_pixel(document_, x, 0, uint32_t(x + 1));
    std::vector<uint32_t> row(13);
    ASSERT_TRUE(canvas_get_row_clamped(document_, -5, -2, 13, row.data())); // row 0
    EXPECT_EQ(row, (std::vector<uint32_t>{1, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9}));
    std::vector<uint32_t> left(3), right(3);
    ASSERT_TRUE(canvas_get_row_clamped(document_, 0, -10, 3, left.data()));
    ASSERT_TRUE(canvas_get_row_clamped(document_, 0, 20, 3, right.data()));
    EXPECT_EQ(left, (std::vector<uint32_t>{1, 1, 1}));
    EXPECT_EQ(right, (std::vector<uint32_t>{9, 9, 9}));
}

TEST_F(WetPictureTest, ClippedRowsWriteOnlyInside)
{
    const std::vector<uint32_t> run = {10, 11, 12, 13, 14};
    ASSERT_TRUE(canvas_put_row_clipped(document_, 2, -2, 5, run.data()));
    EXPECT_EQ(pixel(document_, 0, 2), 12u);
    EXPECT_EQ(pixel(document_, 2, 2), 14u);
    EXPECT_EQ(pixel(document_, 3, 2), kWhite);
    ASSERT_TRUE(canvas_put_row_clipped(document_, -1, 0, 5, run.data()));
    ASSERT_TRUE(canvas_put_row_clipped(document_, kSide, 0, 5, run.data()));
    ASSERT_TRUE(canvas_put_row_clipped(document_, 3, kSide, 5, run.data()));
    for (int16_t x = 0; x < kSide; ++x)
        EXPECT_EQ(pixel(document_, x, 3), kWhite);
}

TEST(DigitalWetRows, WhitenTurnsOnlyFullyTransparentPixelsOpaqueWhite)
{
    std::vector<uint32_t> row = {0xFF000000, 0xFE000000, 0xFF123456, 0x00000000};
    whiten_transparent_pixels(row.data(), int32_t(row.size()));
    EXPECT_EQ(row, (std::vector<uint32_t>{kWhite, 0xFE000000, kWhite, 0}));
}

// ---- Fringe pass

struct FringeCase {
    const char* name;
    int32_t setting;
    uint8_t amount;
    uint32_t stored, before, after;
};

class WetFringe : public WetPictureTest, public testing::WithParamInterface<FringeCase> {};

// With F(b) = 255 - b: channel = 255 - (F(m) + ((curve[a] x max(0, F(g) - F(m))) >> 8)).
TEST_P(WetFringe, PullsThePixelByTheCurve)
{
    const FringeCase& c = GetParam();
    DigitalWet& wet = canvas_wet();
    set_pixel(document_, 3, 4, c.before);
    wet.SetColor(3, 4, c.stored);
    wet.SetAmount(3, 4, c.amount);
    wet.MarkWet(3, 4);
    set_pixel(document_, 5, 4, c.before); // amount 0: left alone
    wet.Spread(document_, OktRect{0, 0, kSide, kSide}, c.setting);
    EXPECT_EQ(pixel(document_, 3, 4), c.after);
    EXPECT_EQ(pixel(document_, 5, 4), c.before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WetFringe,
    testing::Values(
        // wet-fringe 0, curve 256: a pixel denser than its stored colour stays,
        FringeCase{"ZeroKeepsDenserPixel", 0, 0x40, kWhite, 0x00204060, 0x00204060},
        // the others become the stored colour (the top byte stays).
        FringeCase{"ZeroLighterBecomesStored", 0, 0x40, 0x00204060, 0xAAFFFFFF, 0xAA204060},
        // 1.0, amount 1: curve 15: 255 - ((15 x 255) >> 8) = 241.
        FringeCase{"OneThinPaintPulledBack", 0x10000, 0x01, kWhite, kBlack, 0x00F1F1F1},
        // 1.0, amount 200: curve 768: 255 - ((768 x 55) >> 8) = 90.
        FringeCase{"OneThickPaintPushedOn", 0x10000, 200, kWhite, 0x00C8C8C8, 0x005A5A5A},
        // Per channel: red denser, green equal, blue lighter than stored.
        FringeCase{"ChannelsApart", 0, 0x10, 0x00808080, 0x00408090, 0x00408080}),
    [](const testing::TestParamInfo<FringeCase>& param) { return param.param.name; });

TEST_F(WetPictureTest, FringeBuildsTheCurveOnlyWhenTheSettingChanges)
{
    DigitalWet& wet = canvas_wet();
    wet.Spread(document_, OktRect{0, 0, kSide, kSide}, 0x8000);
    EXPECT_EQ(wet.curve_setting, 0x8000);
    const uint16_t* curve = wet.amount_curve();
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve[0], 62);
    wet.Spread(document_, OktRect{0, 0, kSide, kSide}, 0);
    EXPECT_EQ(wet.curve_setting, 0);
    EXPECT_EQ(wet.amount_curve()[0], 256);
}

// Without memory for the curve the pass cannot weigh any amount: it is
// skipped with the out-of-memory message instead of reading a null curve.
TEST_F(WetPictureTest, FringeWithoutMemoryForItsCurveIsSkippedWithAlertEleven)
{
    DigitalWet& wet = canvas_wet();
    set_pixel(document_, 3, 4, kBlack);
    wet.SetAmount(3, 4, 0x40);
    wet.MarkWet(3, 4);                  // stored colour black: the pass would keep it
    set_pixel(document_, 3, 4, kWhite); // ... and pull this white back to black
    clear_alert_log();
    OktSetMemoryBudget(1);
    wet.Spread(document_, OktRect{0, 0, kSide, kSide}, 0);
    OktSetMemoryBudget(0);
    EXPECT_EQ(wet.amount_curve(), nullptr);
    EXPECT_EQ(pixel(document_, 3, 4), kWhite);
    ASSERT_EQ(alert_log().size(), 1u);
    EXPECT_EQ(alert_log()[0].index, kWetNoMemoryMessage);
}

// Without memory for its rows the pass runs no pass: the message shows, the
// area still comes back grown, and the command's undo step is closed.
TEST_F(WetPictureTest, DiffusionWithoutMemoryForItsRowsShowsAlertElevenAndGrowsTheArea)
{
    DigitalWet& wet = canvas_wet();
    set_pixel(document_, 4, 4, kBlack);
    wet.MarkWet(4, 4);
    clear_alert_log();
    OktRect rect{4, 4, 4, 4};
    OktSetMemoryBudget(1);
    wet.Diffuse(document_, document_, &rect, 1, true);
    OktSetMemoryBudget(0);
    EXPECT_EQ(pixel(document_, 4, 4), kBlack);
    EXPECT_EQ(rect, (OktRect{2, 2, 6, 6}));
    ASSERT_FALSE(alert_log().empty());
    EXPECT_EQ(alert_log().back().index, kWetNoMemoryMessage);
}

// Every index into the back table stays inside it, however short: with a
// back table of 200 bytes (exactly that much memory) a density of 255 reads
// its last entry, back(199) = 56, instead of past its end.
TEST_F(WetPictureTest, BackTableIndexesStayInsideTheTable)
{
    std::vector<uint8_t> short_back(200);
    for (size_t i = 0; i < short_back.size(); ++i)
        short_back[i] = uint8_t(255 - i);
    g_blend_tables.back = short_back.data();
    g_blend_tables.back_size = int32_t(short_back.size());
    DigitalWet& wet = canvas_wet();
    set_pixel(document_, 4, 4, kBlack);
    set_pixel(document_, 1, 7, kBlack); // not wet: only written back
    diffuse_from_middle(wet, document_);
    EXPECT_EQ(pixel(document_, 4, 4), 0x005F5F5Fu); // 255 - 95 = 160, inside
    EXPECT_EQ(pixel(document_, 4, 2), 0x00A0A0A0u);
    EXPECT_EQ(pixel(document_, 1, 7), 0x00383838u);
    wet.SetColor(6, 6, kWhite);
    wet.SetAmount(6, 6, 0x40);
    set_pixel(document_, 6, 6, kBlack);
    wet.Spread(document_, OktRect{0, 0, kSide, kSide}, 0); // 0 + 255: the last entry again
    EXPECT_EQ(pixel(document_, 6, 6), 0x00383838u);
}

// ---- Choosing the candidate

// Eight identical centres of grey 128 (plus one for the scalar tail) and
// their eight candidates at the given greys and grains.
struct ChoiceCase {
    const char* name;
    int16_t grey[8];
    int16_t grain[8];
    int16_t centre_grey, centre_grain;
    int8_t expected;
};

class WetChoice : public testing::TestWithParam<ChoiceCase> {
  protected:
    static constexpr int32_t kCentres = 9;
    static constexpr int32_t kWidth = kCentres + 4 + 8;

    void SetUp() override
    {
        for (int r = 0; r < 5; ++r) {
            rows_[r].red = planes_[r][0];
            rows_[r].green = planes_[r][1];
            rows_[r].blue = planes_[r][2];
            rows_[r].grain = planes_[r][3];
            for (int ch = 0; ch < 3; ++ch)
                rows_[r].density[ch] = planes_[r][4 + ch];
        }
    }
    // Rows for one centre at window index 2 + n.
    void place(int32_t n)
    {
        const ChoiceCase& c = GetParam();
        for (auto& row : planes_)
            for (auto& plane : row)
                for (auto& v : plane)
                    v = 0;
        const int8_t dy[8] = {-2, -2, 0, 2, 2, 2, 0, -2};
        const int8_t dx[8] = {0, 2, 2, 2, 0, -2, -2, -2};
        const int32_t j = 2 + n;
        for (int ch = 0; ch < 3; ++ch)
            planes_[2][ch][j] = c.centre_grey;
        planes_[2][3][j] = c.centre_grain;
        for (int k = 0; k < 8; ++k) {
            for (int ch = 0; ch < 3; ++ch)
                planes_[dy[k] + 2][ch][j + dx[k]] = c.grey[k];
            planes_[dy[k] + 2][3][j + dx[k]] = c.grain[k];
        }
    }

    int16_t planes_[5][7][kWidth] = {};
    WetWindowRow rows_[5];
};

TEST_P(WetChoice, ScalarAndVectorPickTheSameCandidate)
{
    const ChoiceCase& c = GetParam();
    const WetWindowRow* rows[5] = {&rows_[0], &rows_[1], &rows_[2], &rows_[3], &rows_[4]};
    // Centre 0 alone through the scalar form, centre 8 through the vector
    // form's tail, and centre 3 inside its eight-wide step.
    for (int32_t n : {0, 3, 8}) {
        place(n);
        int8_t scalar[kCentres], vector[kCentres];
        choose_candidates_scalar(rows, 2, kCentres, scalar);
        choose_candidates(rows, 2, kCentres, vector);
        EXPECT_EQ(scalar[n], c.expected) << "centre " << n;
        EXPECT_EQ(vector[n], c.expected) << "centre " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WetChoice,
    testing::Values(
        // Equal positive scores: the straight group wins, its first (up).
        ChoiceCase{"EqualPositiveStraight", {200, 200, 200, 200, 200, 200, 200, 200}, {}, 128, 0, 0},
        // Equal negative scores: 4 x -28 > 5 x -28, the diagonal group's first (up-left).
        ChoiceCase{"EqualNegativeDiagonal", {100, 100, 100, 100, 100, 100, 100, 100}, {}, 128, 0, 7},
        // Flat colour: all 0, straight up.
        ChoiceCase{"FlatStraightUp", {128, 128, 128, 128, 128, 128, 128, 128}, {}, 128, 0, 0},
        // Diagonal 124 against straight 100: 496 is not above 500.
        ChoiceCase{"DiagonalJustShort", {228, 128, 128, 252, 128, 128, 128, 128}, {}, 128, 0, 0},
        // Diagonal 126 against straight 100: 504 > 500.
        ChoiceCase{"DiagonalJustOver", {228, 128, 128, 254, 128, 128, 128, 128}, {}, 128, 0, 3},
        // Ties inside a group go to the earlier: straight order 0 2 4 6.
        ChoiceCase{"StraightTieEarlier", {128, 128, 128, 128, 200, 128, 200, 128}, {}, 128, 0, 4},
        // Diagonal order 7 1 3 5.
        ChoiceCase{"DiagonalTieEarlier", {0, 128, 0, 250, 0, 250, 0, 128}, {}, 128, 0, 3},
        // The grain pulls: half the grain difference (arithmetic shift).
        ChoiceCase{
            "GrainPull", {128, 128, 128, 128, 128, 128, 128, 128}, {0, 0, 11, 0, 0, 0, 0, 0}, 128, 0, 2},
        ChoiceCase{"GrainPullNegativeShift",
                   {129, 128, 128, 128, 128, 128, 128, 128},
                   {0, 0, 0, 0, -3, 0, 0, 0},
                   128,
                   0,
                   0},
        // Every score -255 + ((0 - 255) >> 1) = -383 <= -256: nothing.
        ChoiceCase{"NothingAboveMinus256", {0, 0, 0, 0, 0, 0, 0, 0}, {}, 255, 255, -1}),
    [](const testing::TestParamInfo<ChoiceCase>& param) { return param.param.name; });

TEST(DigitalWetChoice, VectorMatchesScalarOnRandomRows)
{
    constexpr int32_t kCount = 61, kWidth = kCount + 4 + 8;
    std::mt19937 random(1234);
    std::vector<int16_t> planes(size_t(5 * 7 * kWidth));
    WetWindowRow rows_[5];
    for (int r = 0; r < 5; ++r) {
        int16_t* base = planes.data() + r * 7 * kWidth;
        rows_[r] = WetWindowRow{base,
                                base + kWidth,
                                base + 2 * kWidth,
                                base + 3 * kWidth,
                                {base + 4 * kWidth, base + 5 * kWidth, base + 6 * kWidth}};
        for (int i = 0; i < 4 * kWidth; ++i)
            base[i] = int16_t(random() % 256);
        for (int i = 4 * kWidth; i < 7 * kWidth; ++i)
            base[i] = int16_t(random() % 1138); // densities of the program's tables
    }
    const WetWindowRow* rows[5] = {&rows_[0], &rows_[1], &rows_[2], &rows_[3], &rows_[4]};
    int8_t scalar[kCount], vector[kCount];
    choose_candidates_scalar(rows, 2, kCount, scalar);
    choose_candidates(rows, 2, kCount, vector);
    for (int32_t n = 0; n < kCount; ++n)
        EXPECT_EQ(vector[n], scalar[n]) << n;
    // The moves planned from those choices, both ways.
    std::vector<int16_t> a(size_t(5 * kCount)), b(size_t(5 * kCount));
    const auto plan_of = [&](std::vector<int16_t>& v) {
        return digital_wet_detail::MovePlan{
            v.data(),
            v.data() + kCount,
            {v.data() + 2 * kCount, v.data() + 3 * kCount, v.data() + 4 * kCount}};
    };
    digital_wet_detail::plan_moves_scalar(rows, 2, kCount, scalar, plan_of(a));
    digital_wet_detail::plan_moves(rows, 2, kCount, scalar, plan_of(b));
    for (int32_t n = 0; n < kCount; ++n) {
        EXPECT_EQ(b[size_t(n)], a[size_t(n)]) << "slot " << n;
        if (a[size_t(n)] < 0)
            continue;
        for (int f = 1; f < 5; ++f)
            EXPECT_EQ(b[size_t(f * kCount + n)], a[size_t(f * kCount + n)]) << "field " << f << " of " << n;
    }
}

struct ReceiverCase {
    int k;
    bool first_higher;
    Receiver expected;
};

// A diagonal's paint goes to the flanking pixel with the higher grain, to
// the second on equal grain; a straight candidate's to the scored pixel.
TEST(DigitalWetReceiver, KnightsMoveByGrain)
{
    const ReceiverCase cases[] = {
        {0, false, {-2, 0}}, {2, false, {0, 2}},  {4, false, {2, 0}},  {6, false, {0, -2}},
        {1, true, {-2, 1}},  {1, false, {-1, 2}}, {3, true, {1, 2}},   {3, false, {2, 1}},
        {5, true, {2, -1}},  {5, false, {1, -2}}, {7, true, {-1, -2}}, {7, false, {-2, -1}},
    };
    for (const ReceiverCase& c : cases) {
        const Receiver first = digital_wet_detail::receiver_for(c.k, [](int, int) { return 0; });
        const Receiver got = digital_wet_detail::receiver_for(c.k, [&](int dy, int dx) {
            return c.first_higher && Receiver{int8_t(dy), int8_t(dx)} == c.expected ? 1 : 0;
        });
        EXPECT_EQ(got, c.expected) << "candidate " << c.k << (c.first_higher ? " first higher" : " equal");
        if (!c.first_higher) {
            EXPECT_EQ(first, c.expected) << "candidate " << c.k;
        }
    }
}

// ---- Diffusion pass

TEST_F(WetPictureTest, OneBlackWetPixelGivesThreeEighthsUpwards)
{
    DigitalWet& wet = canvas_wet();
    set_pixel(document_, 4, 4, kBlack);
    wet.MarkWet(4, 4);
    OktRect rect;
    wet.GetBounds(&rect);
    wet.Diffuse(document_, document_, &rect, 1, true);
    // d = 255, moved = (255 x 6) >> 4 = 95: the centre 255 - (255 - 95) = 95,
    // the receiver two above 255 - 95 = 160, wet with that colour.
    EXPECT_EQ(pixel(document_, 4, 4), 0x005F5F5Fu);
    EXPECT_EQ(pixel(document_, 4, 2), 0x00A0A0A0u);
    EXPECT_TRUE(wet.IsWet(4, 2));
    EXPECT_EQ(wet.GetCell(4, 2), 0x02A0A0A0u);
    for (int16_t y = 0; y < kSide; ++y)
        for (int16_t x = 0; x < kSide; ++x)
            if (!((x == 4 && y == 4) || (x == 4 && y == 2))) {
                EXPECT_EQ(pixel(document_, x, y), kWhite) << x << "," << y;
            }
    EXPECT_EQ(rect, (OktRect{2, 2, 6, 6})); // grown by 2, maxima exclusive now
}

TEST_F(WetPictureTest, FlatColourMovesNothingButWetsTheReceiver)
{
    DigitalWet& wet = canvas_wet();
    fill(document_, 0x00808080);
    diffuse_from_middle(wet, document_);
    for (int16_t y = 0; y < kSide; ++y)
        for (int16_t x = 0; x < kSide; ++x)
            EXPECT_EQ(pixel(document_, x, y), 0x00808080u);
    EXPECT_TRUE(wet.IsWet(4, 2)); // straight up wins the tie of zeros
    EXPECT_EQ(wet.GetCell(4, 2), 0x02808080u);
}

TEST_F(WetPictureTest, EqualNegativeScoresSendToTheDiagonalsKnightsMove)
{
    DigitalWet& wet = canvas_wet();
    fill(document_, 0x00C8C8C8);
    set_pixel(document_, 4, 4, kWhite);
    diffuse_from_middle(wet, document_);
    // Up-left on equal grain gives to (x - 1, y - 2); a white centre has no
    // density to give.
    EXPECT_TRUE(wet.IsWet(3, 2));
    EXPECT_FALSE(wet.IsWet(4, 2));
    EXPECT_EQ(pixel(document_, 4, 4), kWhite);
    EXPECT_EQ(pixel(document_, 3, 2), 0x00C8C8C8u);
}

TEST_F(WetPictureTest, GrainChoosesTheFlankingPixel)
{
    // A paper whose every pixel at (x - 2, y - 1) relative to (4, 4), i.e.
    // texture (2, 3), is high: up-left now gives to (2, 3).
    std::vector<uint8_t> paper(size_t(kSide) * kSide, 0);
    paper[3 * kSide + 2] = 200;
    paper_grain_detail::lookup.grain = paper.data();
    paper_grain_detail::lookup.stride = size_t(kSide);
    paper_grain_detail::lookup.rows = GrainWrap(kSide);
    paper_grain_detail::lookup.columns = GrainWrap(kSide);
    DigitalWet& wet = canvas_wet();
    fill(document_, 0x00C8C8C8);
    set_pixel(document_, 4, 4, kWhite);
    diffuse_from_middle(wet, document_);
    EXPECT_TRUE(wet.IsWet(2, 3));
    EXPECT_FALSE(wet.IsWet(3, 2));
}

TEST_F(WetPictureTest, TransparentLayerPixelBecomesOpaqueAndTinted)
{
    FloaterRecord* layer = layer_new_image(kSide, kSide, kClear);
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(ensure_digital_wet(layer));
    set_pixel(layer, 4, 4, kBlack);
    diffuse_from_middle(*layer->wet_paint, layer);
    // Its clear neighbours count as white: the paint goes up, and the pixel
    // that receives it is opaque.
    EXPECT_EQ(pixel(layer, 4, 4), 0x005F5F5Fu);
    EXPECT_EQ(pixel(layer, 4, 2), 0x00A0A0A0u);
    EXPECT_EQ(pixel(layer, 4, 6), kClear);
    EXPECT_EQ(pixel(layer, 2, 4), kClear);
    picture_release(layer);
}

TEST_F(WetPictureTest, ZeroPassesChangeNothingAndDoNotGrow)
{
    DigitalWet& wet = canvas_wet();
    set_pixel(document_, 4, 4, kBlack);
    wet.MarkWet(4, 4);
    OktRect rect{3, 3, 5, 5};
    wet.Diffuse(document_, document_, &rect, 0, false);
    EXPECT_EQ(rect, (OktRect{3, 3, 5, 5}));
    EXPECT_EQ(pixel(document_, 4, 4), kBlack);
    EXPECT_EQ(pixel(document_, 4, 2), kWhite);
    EXPECT_FALSE(wet.IsWet(4, 2));
}

// post-diffuse comes from a 16-bit field: 2 x 32767 would wrap a 16-bit
// rectangle; the passes are bounded and the area is the clipped owner.
TEST_F(WetPictureTest, HugePassCountsStayInsideTheOwner)
{
    DigitalWet& wet = canvas_wet();
    set_pixel(document_, 4, 4, kBlack);
    EXPECT_EQ(diffuse_from_middle(wet, document_, 40000), (OktRect{0, 0, kSide, kSide}));
    EXPECT_NE(pixel(document_, 4, 4), kBlack);
}

TEST_F(WetPictureTest, EmptyBoundsDiffuseNothing)
{
    DigitalWet& wet = canvas_wet();
    set_pixel(document_, 4, 4, kBlack);
    wet.MarkWet(4, 4);
    wet.ResetBounds(0);
    OktRect rect;
    wet.GetBounds(&rect);
    wet.Diffuse(document_, document_, &rect, 3, true);
    EXPECT_EQ(pixel(document_, 4, 4), kBlack);
}

TEST_F(WetPictureTest, RowsAboveTheTopRepeatRowZero)
{
    DigitalWet& wet = canvas_wet();
    set_pixel(document_, 4, 0, kBlack);
    wet.MarkWet(4, 0);
    OktRect rect{0, 4, 0, 4};
    wet.Diffuse(document_, document_, &rect, 1, true);
    // Above the centre the clamped rows repeat the black centre itself (up
    // scores 0), beside it they are white: the paint goes right.
    EXPECT_EQ(pixel(document_, 4, 0), 0x005F5F5Fu);
    EXPECT_EQ(pixel(document_, 6, 0), 0x00A0A0A0u);
}

TEST_F(WetPictureTest, PaintGivenBeyondTheLeftEdgeIsLost)
{
    DigitalWet& wet = canvas_wet();
    fill(document_, 0x00808080);
    set_pixel(document_, 0, 4, kWhite);
    set_pixel(document_, 1, 4, kBlack);
    wet.MarkWet(1, 4);
    OktRect rect{4, 1, 4, 1};
    wet.Diffuse(document_, document_, &rect, 1, true);
    // Left (column -1, read as column 0's white) scores highest: the centre
    // gives 95 to a pixel outside the picture.
    EXPECT_EQ(pixel(document_, 1, 4), 0x005F5F5Fu);
    EXPECT_EQ(pixel(document_, 0, 4), kWhite);
    EXPECT_EQ(pixel(document_, 3, 4), 0x00808080u);
}

TEST_F(WetPictureTest, SelectionMaskingSkipsUnselectedCentres)
{
    DigitalWet& wet = canvas_wet();
    document_->background_masking_on = 1;
    set_pixel(document_, 4, 4, kBlack); // top byte 0: not selected
    wet.MarkWet(4, 4);
    OktRect rect{4, 4, 4, 4};
    wet.Diffuse(document_, document_, &rect, 1, true);
    EXPECT_EQ(pixel(document_, 4, 4), kBlack);
    set_pixel(document_, 4, 4, 0xFF000000); // selected
    rect = OktRect{4, 4, 4, 4};
    wet.Diffuse(document_, document_, &rect, 1, true);
    EXPECT_EQ(pixel(document_, 4, 4) & 0x00FFFFFF, 0x005F5F5Fu);
    document_->background_masking_on = 0;
}

TEST_F(WetPictureTest, CommandDiffusionIsOneUndoStep)
{
    DigitalWet& wet = canvas_wet();
    set_pixel(document_, 4, 4, kBlack);
    wet.MarkWet(4, 4);
    const int32_t before = list_count(&document_->undo_list);
    OktRect rect{0, 0, kSide, kSide};
    wet.Diffuse(document_, document_, &rect, 1, false);
    EXPECT_EQ(list_count(&document_->undo_list), before + 1);
    EXPECT_EQ(pixel(document_, 4, 4), 0x005F5F5Fu);
}

// ---- The alternative pass

TEST_F(WetPictureTest, PassBMixesTheCentreAndItsBrightestCandidate)
{
    DigitalWet& wet = canvas_wet();
    set_pixel(document_, 4, 4, 0x00404040);
    wet.MarkWet(4, 4);
    OktRect rect{4, 4, 4, 4};
    wet.PassB(document_, document_, &rect, 1);
    // Three eighths towards each other, the receiver straight up: 64 +
    // 0.375 x 191 = 135.6 and 255 - 0.375 x 191 = 183.4, give or take the
    // dither's level.
    const uint32_t centre = pixel(document_, 4, 4), receiver = pixel(document_, 4, 2);
    for (int shift : {0, 8, 16}) {
        EXPECT_NEAR(double((centre >> shift) & 0xFF), 135.6, 1.5);
        EXPECT_NEAR(double((receiver >> shift) & 0xFF), 183.4, 1.5);
    }
    EXPECT_TRUE(wet.IsWet(4, 2));
    EXPECT_EQ(pixel(document_, 4, 6), kWhite);
    EXPECT_EQ(rect, (OktRect{2, 2, 6, 6}));
}

TEST_F(WetPictureTest, PassBLeavesBlackCanvasAndClearLayerPixels)
{
    DigitalWet& wet = canvas_wet();
    set_pixel(document_, 4, 4, kBlack);
    wet.MarkWet(4, 4);
    OktRect rect{4, 4, 4, 4};
    wet.PassB(document_, document_, &rect, 1);
    EXPECT_EQ(pixel(document_, 4, 4), kBlack);
    EXPECT_EQ(pixel(document_, 4, 2), kWhite);

    FloaterRecord* layer = layer_new_image(kSide, kSide, kClear);
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(ensure_digital_wet(layer));
    layer->wet_paint->MarkWet(4, 4);
    rect = OktRect{4, 4, 4, 4};
    layer->wet_paint->PassB(layer, document_, &rect, 1);
    EXPECT_EQ(pixel(layer, 4, 4), kClear);
    EXPECT_EQ(pixel(layer, 4, 2), kClear);
    picture_release(layer);
}

// ---- The driver

TEST_F(WetPictureTest, RunSpreadsDiffusesClearsAmountsAndKeepsTheCellsWet)
{
    DigitalWet& wet = canvas_wet();
    current_variant.wet_fringe = 0.0f;
    current_variant.post_diffuse = 1;
    set_pixel(document_, 4, 4, kBlack);
    wet.SetColor(4, 4, kWhite);
    wet.SetAmount(4, 4, 0x40);
    wet.MarkWet(4, 4);
    digital_wet_run(document_, document_, true, true, true);
    // The fringe keeps the denser pixel at curve 256; the diffusion moves 95.
    EXPECT_EQ(pixel(document_, 4, 4), 0x005F5F5Fu);
    EXPECT_EQ(pixel(document_, 4, 2), 0x00A0A0A0u);
    EXPECT_EQ(wet.GetAmount(4, 4), 0);
    EXPECT_TRUE(wet.IsWet(4, 4));
    EXPECT_EQ(wet.pending, 0);
    // A second fringe pass without new paint changes nothing.
    const uint32_t after = pixel(document_, 4, 4);
    wet.Spread(document_, OktRect{0, 0, kSide, kSide}, 0x10000);
    EXPECT_EQ(pixel(document_, 4, 4), after);
}

TEST_F(WetPictureTest, RunWithPostDiffuseZeroOnlyClearsAmounts)
{
    DigitalWet& wet = canvas_wet();
    current_variant.post_diffuse = 0;
    set_pixel(document_, 4, 4, kBlack);
    wet.MarkWet(4, 4);
    wet.SetAmount(4, 4, 0x40);
    wet.DiffuseInto(document_, document_);
    EXPECT_EQ(pixel(document_, 4, 4), kBlack);
    EXPECT_EQ(wet.GetAmount(4, 4), 0);
}

TEST_F(WetPictureTest, RunWithoutOwnerOrDocumentDoesNothing)
{
    DigitalWet& wet = canvas_wet();
    wet.SetAmount(1, 1, 0x40);
    digital_wet_run(nullptr, document_, true, true, false);
    digital_wet_run(document_, nullptr, true, true, false);
    EXPECT_EQ(wet.GetAmount(1, 1), 0x40);
}

} // namespace
