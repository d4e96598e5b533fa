// The dab deposit: size and angle steps from the expressions, the per-dab
// opacity and grain, the colour procedures and the colours restored after
// every dab, the placed position and the target clip, and the deposit with
// values given by the caller.
#include "brush/dab_deposit.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "brush/dab_deposit_internal.h"
#include "brush/dabmethods_services.h"
#include "color/color_set_file.h"
#include "color/color_set_palette.h"
#include "color/current_colors.h"
#include "platform/okt_memory.h"
#include "plugins/host/brush_services.h"
#include "raster/pixel_colour.h"
#include "tests/brush/dab_methods_fixture.h"
#include "toolkit/random.h"

namespace {

// Runs the deposit of single dabs against hand-made dab tables and checks what reaches the canvas
// rows and what is left in the globals afterwards. Each fixture test first puts a table in place
// of the current one, adjusts the brush variant and the stroke point, then selects or deposits.
// The installed row routine logs the paint colour and passes the row on to the shared recorder, so
// the results are read from this colour list and from the recorded rows. Colour settings take
// effect through the procedure chosen from the variant, so tests that change jitter, cloning or
// graduation choose it again before depositing. The last tests call the colour procedures
// directly, without a canvas.
std::vector<uint32_t> g_seen_colors;

// Captures the colour while the dab is being written, the one moment a varied colour is visible,
// since the globals are back at their old values once the deposit returns. It adds one entry per
// row, so a 3 x 3 dab inside the canvas logs three.
int32_t colour_recording_routine(DepositRow* row, DabPaintRecord* paint)
{
    g_seen_colors.push_back(paint->primary_color);
    return recording_row_routine(row, paint);
}

// A dab table of size_steps x angle_steps sets, one phase each; set (s, a)
// has radius s + 1 and a square mask of side 2 (s + 1) + 1, full coverage.
class TestDabTable {
  public:
    // The old table is copied in the initialiser, before the body overwrites the global.
    TestDabTable(int16_t size_steps, int16_t angle_steps) : saved_(current_dab_table)
    {
        // Sized once and not grown again: the table keeps pointers to these elements, and index_of
        // relies on them lying in one block.
        sets_.resize(size_t(size_steps) * size_t(angle_steps));
        for (int16_t a = 0; a < angle_steps; ++a)
            for (int16_t s = 0; s < size_steps; ++s) {
                // Sizes vary fastest. In a table of 4 sizes, set (s 2, a 1) has index 1 x 4 + 2 =
                // 6.
                DabSet& set = sets_[size_t(a * size_steps + s)];
                // 16.16 fixed point: step 0 has size 0x10000, which is 1.0.
                set.size = (s + 1) << 16;
                // The two entries differ for each angle step, so a test can tell which set's
                // rotation was copied. Step 2 gives 0x10002 and 0x0FFFE.
                set.rotation[0] = 0x10000 + a;
                set.rotation[3] = 0x10000 - a;
                set.phases = 1;
                const auto side = int16_t(2 * (s + 1) + 1);
                TestMask mask(side, side, 255);
                // The header and its coverage bytes share one block, so the allocation and the
                // copy below must use the same total. Step 3 has side 9 and needs 81 bytes after
                // the header.
                set.masks[0] = OktNewHandle(int32_t(sizeof(DabMask)) + side * side);
                std::memcpy(*set.masks[0], mask.get(), sizeof(DabMask) + size_t(side) * size_t(side));
            }
        for (DabSet& set : sets_)
            pointers_.push_back(&set);
        DabTable& table = current_dab_table;
        // Clears the fields not set below, so nothing of the previous table shows through.
        table = DabTable{};
        table.sets = pointers_.data();
        table.set_count = int16_t(sets_.size());
        table.size_steps = size_steps;
        table.angle_steps = angle_steps;
        // Holds the largest mask around its centre, with exclusive far edges: 4 size steps give -4
        // to 5, the 9 pixels of that mask.
        table.union_rect = OktRect{int16_t(-size_steps), int16_t(-size_steps), int16_t(size_steps + 1),
                                   int16_t(size_steps + 1)};
    }
    ~TestDabTable()
    {
        // The old table goes back first, so the global no longer refers to these sets when their
        // masks are disposed of.
        current_dab_table = saved_;
        for (DabSet& set : sets_)
            OktDisposeHandle(set.masks[0]);
    }
    // A copy would dispose of the same mask handles a second time.
    TestDabTable(const TestDabTable&) = delete;
    TestDabTable& operator=(const TestDabTable&) = delete;

    // The set must come from this table. Test for null first, because the pointer subtraction has
    // a meaning only inside the vector.
    int index_of(const DabSet* set) const { return int(set - sets_.data()); }

  private:
    DabTable saved_;
    std::vector<DabSet> sets_;
    std::vector<DabSet*> pointers_;
};

class DabDepositTest : public DabMethodsTest {
  protected:
    void SetUp() override
    {
        // Must come first: the base resets the variant and the paint procedures, which would undo
        // the settings below.
        DabMethodsTest::SetUp();
        BrushVariant& variant = current_variant;
        // With these expressions off, a test switches on just the one it examines.
        for (uint8_t BrushVariant::*animator :
             {&BrushVariant::radius_animator, &BrushVariant::angle_animator, &BrushVariant::jitter_animator,
              &BrushVariant::opacity_animator, &BrushVariant::grain_animator,
              &BrushVariant::graduation_animator, &BrushVariant::depth_animator})
            variant.*animator = kExpressionNone;
        variant.radius = 10.0f;
        variant.opacity = 1.0f;
        variant.grain = 1.0f;
        // Replaces the plain recorder that the base installed; the rows still reach it through the
        // forwarding call.
        paint_procs.row = colour_recording_routine;
        g_seen_colors.clear();
        // Colours, slot and stroke state are saved before the calls below change them.
        saved_primary_ = primary_color;
        saved_secondary_ = secondary_color;
        saved_slot_ = primary_slot;
        saved_state_ = stroke_state;
        set_paint_color(0x00102030);
        secondary_color = 0x00F0E0D0;
        // Chooses the colour procedure from the variant as it stands now, so a later change to the
        // variant needs another call.
        select_color_variability_proc();
        point_.pressure = 0x10000;
        point_.x = 100 << 16;
        point_.y = 50 << 16;
        // The context holds the address, so tests can edit point_ between deposits without
        // touching the context.
        context_.point = &point_;
    }
    void TearDown() override
    {
        // Own state is restored before the base tears down the canvas and puts back the variant.
        stroke_state = saved_state_;
        primary_color = saved_primary_;
        secondary_color = saved_secondary_;
        primary_slot = saved_slot_;
        DabMethodsTest::TearDown();
    }

    StrokePoint point_;
    DabContext context_;
    uint32_t saved_primary_ = 0, saved_secondary_ = 0;
    ColorSlot saved_slot_;
    StrokeState saved_state_;
};

// The expected step is an index from 0 to 7 into a table of eight sizes.
struct StepCase {
    const char* name;
    int32_t pressure;
    bool inverted;
    int expected_step;
};

// The step is the expression times 7, rounded. 0x2493 is just over 1/7 and gives 1; 0x8000 gives
// 3.5 and rounds up to 4; inverted, 0x4000 becomes 0.75, and 5.25 rounds to 5.
const StepCase kStepCases[] = {
    {"none", 0, false, 0},
    {"one_seventh", 0x2493, false, 1},
    {"half_rounds_up", 0x8000, false, 4},
    {"full", 0x10000, false, 7},
    {"inverted_full_is_none", 0x10000, true, 0},
    {"inverted_quarter", 0x4000, true, 5},
};

class DabSizeStepTest : public DabDepositTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(DabSizeStepTest, PressurePicksTheSizeStep)
{
    TestDabTable table(8, 1);
    current_variant.radius_animator = kExpressionPressure;
    current_variant.behavior_flags = GetParam().inverted ? uint32_t{kBehaviorSizeInvert} : 0u;
    point_.pressure = GetParam().pressure;
    const DabSet* set = select_dab_for_expressions(&context_);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(table.index_of(set), GetParam().expected_step);
    // Selecting also publishes the chosen set's own size, not the unrounded value of the
    // expression.
    EXPECT_EQ(current_dab_size, (GetParam().expected_step + 1) << 16);
}

INSTANTIATE_TEST_SUITE_P(Cases, DabSizeStepTest, ::testing::ValuesIn(kStepCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(DabDepositTest, OneSizeAndOneAngleStepAlwaysGiveTheOnlySet)
{
    TestDabTable table(1, 1);
    current_variant.radius_animator = kExpressionPressure;
    // The context has no direction here, yet a set is found: with a single angle step there is
    // nothing to choose.
    current_variant.angle_animator = kExpressionAngle;
    for (int32_t pressure : {0, 0x8000, 0x10000}) {
        point_.pressure = pressure;
        EXPECT_EQ(table.index_of(select_dab_for_expressions(&context_)), 0) << pressure;
    }
}

TEST_F(DabDepositTest, DirectionDrivenAngleNeedsADirection)
{
    TestDabTable table(1, 3);
    current_variant.angle_animator = kExpressionAngle;
    // Null means that no dab can be chosen yet.
    EXPECT_EQ(select_dab_for_expressions(&context_), nullptr);
    context_.direction_x = 0x10000;
    const DabSet* set = select_dab_for_expressions(&context_);
    ASSERT_NE(set, nullptr);
    // With several angle steps the set's rotation becomes the dab shape.
    EXPECT_EQ(stroke_state.dab_shape[0], set->rotation[0]);
    EXPECT_EQ(stroke_state.dab_shape[3], set->rotation[3]);
}

TEST_F(DabDepositTest, OpacityAndGrainFollowTheirExpressions)
{
    TestDabTable table(1, 1);
    current_variant.opacity_animator = kExpressionPressure;
    current_variant.grain_animator = kExpressionNone;
    current_variant.behavior_flags = kBehaviorGrainInvert;
    current_variant.opacity = 0.5f;
    point_.pressure = 0x8000;
    deposit_dab(&context_);
    // Half opacity times half pressure is 0.25, or 0x4000 in 16.16.
    EXPECT_EQ(dab_paint_record.opacity, 0x4000);
    EXPECT_EQ(dab_paint_record.grain, 0); // the inverted "none" is 0
    // Zero grain does not skip the dab; its rows are still handed on.
    EXPECT_FALSE(g_seen_rows.empty());
}

TEST_F(DabDepositTest, DabLandsAtTheRoundedPointAndSkipsWhollyOutsideTheTarget)
{
    TestDabTable table(1, 1); // a 3 x 3 mask, centre (1, 1)
    // 100.4 rounds to 100 and 50.6 to 51. Less the mask centre of 1, the first row starts at x 99,
    // y 50.
    point_.x = int32_t(100.4 * 65536);
    point_.y = int32_t(50.6 * 65536);
    deposit_dab(&context_);
    ASSERT_EQ(g_seen_rows.size(), 3u);
    EXPECT_EQ(g_seen_rows[0].x, 99);
    EXPECT_EQ(g_seen_rows[0].y, 50);

    // Right edge at 0: nothing. One pixel further right: one column.
    g_seen_rows.clear();
    // The mask covers columns -3 to -1, so its exclusive right edge is 0.
    point_.x = -2 << 16;
    deposit_dab(&context_);
    EXPECT_TRUE(g_seen_rows.empty());
    // Now it covers -2 to 0, and only column 0 lies inside the target.
    point_.x = -1 << 16;
    deposit_dab(&context_);
    ASSERT_EQ(g_seen_rows.size(), 3u);
    EXPECT_EQ(g_seen_rows[0].x, 0);
    EXPECT_EQ(g_seen_rows[0].count, 1);
}

TEST_F(DabDepositTest, WithoutAnInstalledProcedureADabPaintsNothingAndIsCounted)
{
    TestDabTable table(1, 1);
    paint_procs.dab = nullptr;
    // The counter runs on across deposits, so only its increase is compared.
    const int32_t before = dabs_without_procedure();
    deposit_dab(&context_);
    EXPECT_EQ(dabs_without_procedure(), before + 1);
    EXPECT_TRUE(g_seen_rows.empty());
}

TEST_F(DabDepositTest, ColourVariabilityNeverAccumulates)
{
    TestDabTable table(1, 1);
    current_variant.h_jitter = 0.5f;
    current_variant.v_jitter = 0.5f;
    select_color_variability_proc();
    ASSERT_EQ(stroke_state.color_procedure, color_variability_hsv);
    // If a varied colour stayed in the globals, the next dab would start from it and the colour
    // would drift.
    for (int i = 0; i < 8; ++i) {
        deposit_dab(&context_);
        EXPECT_EQ(primary_color, 0x00102030u);
        EXPECT_EQ(secondary_color, 0x00F0E0D0u);
    }
    ASSERT_FALSE(g_seen_colors.empty());
    // A random draw may leave a colour as it was, so one differing entry among all the dabs is
    // enough.
    bool varied = false;
    for (uint32_t color : g_seen_colors)
        varied = varied || color != 0x00102030u;
    EXPECT_TRUE(varied);
}

TEST_F(DabDepositTest, CloningWithoutASourceDepositsNothingAndKeepsTheColours)
{
    TestDabTable table(1, 1);
    current_variant.clone_sample = 1;
    current_variant.h_jitter = 0.5f;
    select_color_variability_proc();
    deposit_dab(&context_);
    EXPECT_TRUE(g_seen_rows.empty());
    EXPECT_EQ(primary_color, 0x00102030u);
}

TEST_F(DabDepositTest, ColourExpressionMovesTowardTheSecondaryColour)
{
    TestDabTable table(1, 1);
    current_variant.graduation_animator = kExpressionPressure;
    select_color_variability_proc();
    ASSERT_EQ(stroke_state.color_procedure, color_expression_proc);
    point_.pressure = 0;
    deposit_dab(&context_);
    point_.pressure = 0x10000;
    deposit_dab(&context_);
    // Pressure 0 gives the secondary colour and full pressure the primary; the first entry belongs
    // to the first dab and the last to the second.
    EXPECT_EQ(g_seen_colors.front(), 0x00F0E0D0u);
    EXPECT_EQ(g_seen_colors.back(), 0x00102030u);
}

TEST_F(DabDepositTest, DepositWithValuesReadsTheColourExpressionOnANeutralDab)
{
    TestDabTable table(4, 1);
    current_variant.graduation_animator = kExpressionPressure;
    select_color_variability_proc();
    OktRect grown{};
    // A full-pressure neutral dab keeps the colour; the inverted expression
    // gives the secondary colour.
    deposit_dab_with_values(FixedPoint{200 << 16, 300 << 16}, &grown, 0x10000, 0, 0x10000, 0x10000, 0, 0, 0,
                            false);
    ASSERT_FALSE(g_seen_colors.empty());
    EXPECT_EQ(g_seen_colors.back(), 0x00102030u);
    // Size 1.0 picks the largest of 4 sets: a 9 x 9 mask centred on the point.
    EXPECT_EQ(grown, (OktRect{296, 196, 305, 205}));
    // The flag takes effect without choosing the procedure again. Inverted, full pressure becomes
    // 0, which is the secondary end.
    current_variant.behavior_flags = kBehaviorColorInvert;
    deposit_dab_with_values(FixedPoint{100 << 16, 100 << 16}, &grown, 0, 0, 0x10000, 0x10000, 0, 0, 0, false);
    EXPECT_EQ(g_seen_colors.back(), 0x00F0E0D0u);
    // Size 0 picks the 3 x 3 mask, covering 99 to 102 each way. The rectangle grows to hold both
    // dabs and is not replaced.
    EXPECT_EQ(grown, (OktRect{99, 99, 305, 205}));
    EXPECT_EQ(primary_color, 0x00102030u);
    // The call must not leave the stroke marked as replaying.
    EXPECT_FALSE(stroke_state.replaying);
}

// ---- Colour procedures

TEST(DabColourSet, PicksByRandomFractionAndKeepsTheColourWhenEmpty)
{
    ColorSetEntry entries[4];
    for (uint32_t i = 0; i < 4; ++i)
        entries[i].rgb = 0x11 * (i + 1);
    uint32_t color = 0x00ABCDEF;
    // Both forms of an empty set are refused: a zero count beside a valid pointer, and a default
    // value.
    EXPECT_FALSE(pick_color_set_entry(ColorSetEntries{0, entries}, 0x8000, &color));
    EXPECT_FALSE(pick_color_set_entry(ColorSetEntries{}, 0x8000, &color));
    EXPECT_EQ(color, 0x00ABCDEFu);
    // The entry is the fraction times the count, cut to a whole number: 0x3FFF x 4 is still below
    // 0x10000 and gives entry 0, 0x4000 x 4 reaches it and gives 1, and 0xFFFF gives 3, the last.
    const struct {
        int32_t r;
        uint32_t expected;
    } cases[] = {{0, 0x11}, {0x3FFF, 0x11}, {0x4000, 0x22}, {0x8000, 0x33}, {0xFFFF, 0x44}};
    for (const auto& c : cases) {
        ASSERT_TRUE(pick_color_set_entry(ColorSetEntries{4, entries}, c.r, &color));
        EXPECT_EQ(color, c.expected) << c.r;
    }
    // Without a current colour set the procedure fails and the colour stays.
    color_set_free(color_set());
    color = 0x00ABCDEF;
    EXPECT_EQ(color_variability_color_set(kColorProcCompute, &color, nullptr), 0);
    EXPECT_EQ(color, 0x00ABCDEFu);
}

TEST(DabColourHsv, SaturationClampsAndHueWraps)
{
    // There is no fixture here, so the test saves and restores the variant itself.
    const BrushVariant saved = current_variant;
    current_variant = BrushVariant{};
    current_variant.s_jitter = 1.0f;
    // Saturation at either end, jittered by up to a whole range: it stays a
    // byte, so the hue and lightness beside it never change.
    for (uint32_t saturation : {0u, 255u}) {
        for (int i = 0; i < 64; ++i) {
            uint32_t hls = 0x40000000u | saturation << 16 | 0x8000u | 0x07u;
            ASSERT_EQ(color_variability_hsv(kColorProcCompute, &hls, nullptr), 1);
            // The mask leaves out the saturation byte alone. An unclamped sum would carry into the
            // hue above it and turn 0x40 into 0x41.
            EXPECT_EQ(hls & 0xFF00FFFFu, 0x40008007u) << std::hex << hls;
        }
    }
    current_variant.s_jitter = 0.0f;
    current_variant.h_jitter = 1.0f;
    bool wrapped = false;
    for (int i = 0; i < 64; ++i) {
        // The hue starts 8 below the top of its byte, so a small rise wraps: 0xF8 + 0x10 becomes
        // 0x08. The lower three bytes must not notice.
        uint32_t hls = 0xF8000000u | 0x00808000u;
        color_variability_hsv(kColorProcCompute, &hls, nullptr);
        wrapped = wrapped || (hls >> 24) < 0x80;
        EXPECT_EQ(hls & 0x00FFFFFFu, 0x00808000u);
    }
    EXPECT_TRUE(wrapped);
    // No jitter: the colour comes back exactly.
    current_variant.h_jitter = 0.0f;
    uint32_t hls = 0x12345600u;
    color_variability_hsv(kColorProcCompute, &hls, nullptr);
    EXPECT_EQ(hls, 0x12345600u);
    current_variant = saved;
}

} // namespace
