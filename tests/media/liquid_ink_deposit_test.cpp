// Laying ink: the liquid-ink airbrush's dab by liquid-ink type, and the line
// of dabs of a bristle with its 10,000-dab cap.
#include "media/liquid_ink_layer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "brush/bristle_brush.h"
#include "brush/stroke_state.h"
#include "brush/variant_record.h"
#include "raster/tile_rows.h"
#include "tests/media/liquid_ink_cells.h"
#include "tests/raster/undo/undo_fixture.h"

namespace liquid_ink_deposit_test {
namespace {

// Gives each test a fresh 300 by 300 liquid-ink layer and known brush settings. The deposit code
// reads its settings from globals, so SetUp saves the two that hold real state and TearDown puts
// them back, which keeps one test's brush from leaking into the next.
class LiquidInkDepositTest : public UndoTest {
  protected:
    void SetUp() override
    {
        // The base runs first because document_ is used below as the stroke's target and the
        // layer's parent.
        UndoTest::SetUp();
        saved_paint_ = dab_paint_record;
        saved_variant_ = current_variant;
        current_variant = BrushVariant{};
        // At this smoothness a dab's outer radius is 1.5 times the radius passed in, which every
        // expected rectangle below relies on: 8 gives 12, 5 gives 7.5.
        current_variant.smoothness = 0.5f;
        current_variant.volume = 1.0f;
        current_variant.liquid_ink_type = kInkOnly;
        dab_paint_record = DabPaintRecord{};
        dab_paint_record.mask_mode = 1;
        dab_paint_record.opacity = 0x10000;
        stroke_document = document_;
        stroke_target_layer = document_;
        stroke_selection = nullptr;
        const OktRect rect{0, 0, kSide, kSide};
        layer_ = liquid_ink_layer_new_for_rect(document_, &rect);
        // A fatal failure in SetUp makes googletest skip the test body, so no test goes on to use
        // a null layer_.
        ASSERT_NE(layer_, nullptr);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the layer is released while the base fixture's document still
        // stands, and the base is torn down last.
        picture_release(layer_);
        liquid_ink_buffers_free();
        stroke_document = nullptr;
        stroke_target_layer = nullptr;
        current_variant = saved_variant_;
        dab_paint_record = saved_paint_;
        UndoTest::TearDown();
    }

    float volume(int16_t x, int16_t y) { return liquid_ink_cells::volume(layer_, x, y); }
    // The assertion inside the helper returns only from the helper, so after a failed write the
    // test body carries on with the failure recorded.
    void set_volume(int16_t x, int16_t y, float v) { liquid_ink_cells::set_volume(layer_, x, y, v); }
    uint32_t ink(int16_t x, int16_t y) { return liquid_ink_cells::ink(layer_, x, y); }
    // The pixels whose volume is no longer empty.
    int32_t changed_volume()
    {
        // Compares raw bits with the empty pattern, a row at a time, so any change at all counts,
        // even one too small for a float tolerance.
        int32_t count = 0;
        std::vector<uint32_t> row(kSide);
        for (int16_t y = 0; y < kSide; ++y) {
            EXPECT_TRUE(tile_grid_get_row(&layer_->third_plane, y, 0, kSide, row.data()));
            for (uint32_t bits : row)
                count += bits != kInkVolumeEmptyBits ? 1 : 0;
        }
        return count;
    }

    static constexpr int16_t kSide = 300;
    LiquidInkLayer* layer_ = nullptr;
    DabPaintRecord saved_paint_;
    BrushVariant saved_variant_;
};

// What each liquid-ink type does to the volume and the ink colour at the
// centre of a dab laid on empty ink.
struct InkTypeCase {
    const char* name;
    int16_t type;
    // Counted from empty, which is -0.5, so a type that leaves the volume alone expects -0.5 here.
    float volume; // at the centre, after the dab
    bool colour_laid;
};

class LiquidInkTypes : public LiquidInkDepositTest, public testing::WithParamInterface<InkTypeCase> {};

TEST_P(LiquidInkTypes, LayWhatTheirTypeSays)
{
    const InkTypeCase& c = GetParam();
    current_variant.liquid_ink_type = c.type;
    current_variant.volume = 0.75f;
    IntRect touched;
    touched.SetEmpty();
    // Centre 50, 60 with outer radius 12 gives a box from 38 to 62 across and 48 to 72 down.
    liquid_ink_deposit_dab(layer_, 50.0f, 60.0f, 8.0f, 0x00FF0000u, 1.0f, &touched);
    EXPECT_FLOAT_EQ(volume(50, 60), c.volume);
    EXPECT_EQ(ink(50, 60), c.colour_laid ? 0x00FF0000u : kInkColorEmpty);
    // The touched rectangle is the dab's box: the outer radius 12 around the centre.
    EXPECT_EQ(touched.left, 38);
    EXPECT_EQ(touched.top, 48);
    EXPECT_EQ(touched.right, 62);
    EXPECT_EQ(touched.bottom, 72);
}

// With a volume of 0.75, types that add ink reach -0.5 + 0.75 = 0.25 and resist falls to -0.5 -
// 0.75 = -1.25. Colour-only leaves the volume as it was, softening finds nothing uneven to smooth,
// and erasing empty ink is held at -0.5. Type 0 takes the ink-plus-colour path.
INSTANTIATE_TEST_SUITE_P(Types, LiquidInkTypes,
                         testing::Values(InkTypeCase{"InkPlusColor", kInkPlusColor, 0.25f, true},
                                         InkTypeCase{"InkOnly", kInkOnly, 0.25f, false},
                                         InkTypeCase{"ColorOnly", kInkColorOnly, -0.5f, true},
                                         InkTypeCase{"SoftenInkOnly", kInkSoftenInkOnly, -0.5f, false},
                                         InkTypeCase{"Resist", kInkResist, -1.25f, false},
                                         InkTypeCase{"Erase", kInkErase, -0.5f, false},
                                         InkTypeCase{"Presoftened", kInkPresoftenedInkPlusColor, 0.25f, true},
                                         InkTypeCase{"OutOfRangeIsInkPlusColor", 0, 0.25f, true}),
                         [](const testing::TestParamInfo<InkTypeCase>& param_info) {
                             // googletest needs these names to be unique and made of letters,
                             // digits or underscores.
                             return param_info.param.name;
                         });

TEST_F(LiquidInkDepositTest, EraseNeverCarriesTheVolumePastEmpty)
{
    // The dab's outer radius is 9, so it spans 91 to 109; this run covers that width and a little
    // beyond on both sides.
    for (int16_t x = 90; x < 111; ++x)
        set_volume(x, 100, 2.0f);
    current_variant.liquid_ink_type = kInkErase;
    current_variant.volume = 3.0f; // a fraction of 3: past empty, were it not held
    IntRect touched;
    touched.SetEmpty();
    liquid_ink_deposit_dab(layer_, 100.0f, 100.0f, 6.0f, 0, 2.0f, &touched);
    EXPECT_EQ(volume(100, 100), kInkVolumeEmpty);
    for (int16_t x = 90; x < 111; ++x) {
        EXPECT_GE(volume(x, 100), kInkVolumeEmpty) << x;
        // Erasing may lower a cell or leave it, so nothing may end above the 2.0 it started with.
        EXPECT_LE(volume(x, 100), 2.0f) << x;
    }
}

TEST_F(LiquidInkDepositTest, ResistGoesBelowEmptySoLaterInkNeedsMore)
{
    current_variant.liquid_ink_type = kInkResist;
    current_variant.volume = 1.0f;
    IntRect touched;
    touched.SetEmpty();
    liquid_ink_deposit_dab(layer_, 40.0f, 40.0f, 5.0f, 0, 1.0f, &touched);
    // Resist subtracts without the floor that erase has: -0.5 - 1.0 = -1.5. The next dab adds 1.0
    // and only gets back to -0.5, the empty level.
    EXPECT_EQ(volume(40, 40), -1.5f);
    current_variant.liquid_ink_type = kInkOnly;
    liquid_ink_deposit_dab(layer_, 40.0f, 40.0f, 5.0f, 0, 1.0f, &touched);
    EXPECT_EQ(volume(40, 40), -0.5f); // the same ink elsewhere makes 0.5
    // The rectangle is not cleared between the three calls, so it gathers them all. Edges round
    // outward: 40 - 7.5 = 32.5 becomes 32, and 200 + 7.5 = 207.5 becomes 208.
    liquid_ink_deposit_dab(layer_, 200.0f, 40.0f, 5.0f, 0, 1.0f, &touched);
    EXPECT_EQ(volume(200, 40), 0.5f);
    // The touched rectangle grows over both places.
    EXPECT_EQ(touched.left, 32);
    EXPECT_EQ(touched.right, 208);
}

TEST_F(LiquidInkDepositTest, ADabLargerThanTheWorkBufferIsHeldToIt)
{
    // Softening needs a copy of the dab's box in the 30000-entry work buffer
    // (two planes): a dab far larger is painted shrunk, never past it.
    for (int16_t y = 0; y < kSide; y += 3)
        for (int16_t x = 0; x < kSide; x += 3)
            set_volume(x, y, 4.0f);
    // A copy in row order, indexed below as y * kSide + x. The volumes were set unevenly because
    // softening a flat surface would change nothing to count.
    std::vector<float> before;
    for (int16_t y = 0; y < kSide; ++y)
        for (int16_t x = 0; x < kSide; ++x)
            before.push_back(volume(x, y));
    current_variant.liquid_ink_type = kInkSoftenInkOnly;
    IntRect touched;
    touched.SetEmpty();
    liquid_ink_deposit_dab(layer_, 150.0f, 150.0f, 140.0f, 0, 1.0f, &touched);
    int32_t changed = 0, outside = 0;
    for (int16_t y = 0; y < kSide; ++y)
        for (int16_t x = 0; x < kSide; ++x) {
            if (volume(x, y) == before[size_t(y) * kSide + size_t(x)])
                continue;
            ++changed;
            // Two planes in 30000 entries leave 15000 cells, and the largest even square within
            // that is 122 a side (14884), hence 61 cells either way from the centre. Unshrunk, a
            // radius of 140 would reach far past this.
            outside += std::abs(x - 150) > 61 || std::abs(y - 150) > 61 ? 1 : 0;
        }
    EXPECT_GT(changed, 0);
    EXPECT_EQ(outside, 0);
    EXPECT_LE(2 * changed, kLiquidInkWorkEntries);
}

// ---- Bristles

class LiquidInkBristleTest : public LiquidInkDepositTest {
  protected:
    // Both random amounts are zero and both bristle factors are 1, so dab size, volume and
    // position can be worked out by hand.
    void SetUp() override
    {
        LiquidInkDepositTest::SetUp();
        current_variant.liquid_ink_type = kInkOnly;
        current_variant.volume_animator = 1; // none
        current_variant.bristle_fraction = 0.5f;
        current_variant.feature_size = 10.0f; // dabs of radius 5
        current_variant.random_size = 0.0f;
        current_variant.random_volume = 0.0f;
        bristle_.size_factor = 1.0f;
        bristle_.volume_factor = 1.0f;
    }
    // Runs one deposit call towards the given point. Only position and pressure are set here, so a
    // test that needs tilt, bearing or wheel fills them in point_ beforehand. The rectangle starts
    // empty on every call, so touched_ describes the latest call alone.
    void move_to(float x, float y, int32_t pressure = 0x10000)
    {
        // Point coordinates are 16.16 fixed point, so 1.0 is 65536; the largest used here, 1020,
        // still fits in 32 bits.
        point_.x = int32_t(x * 65536.0f);
        point_.y = int32_t(y * 65536.0f);
        point_.pressure = pressure;
        cursor_.point = &point_;
        IntRect touched;
        touched.SetEmpty();
        liquid_ink_deposit_bristles(layer_, &ink_, &cursor_, &bristle_, 0x00336699u, &touched);
        touched_ = touched;
    }

    BristleInkRecord ink_;
    BristleState bristle_;
    StrokePoint point_;
    StrokeCursor cursor_;
    IntRect touched_;
};

TEST_F(LiquidInkBristleTest, AtSpacingZeroACallLaysExactlyTenThousandDabs)
{
    current_variant.advance = 0.0f;
    current_variant.volume = 1.0f / 128.0f; // sums of it are exact
    ink_ = BristleInkRecord{100, 100, 1, 0, 0, 0, 0};
    move_to(100.25f, 100.0f);
    // 10000 / 128 = 78.125, so the cell ends at 77.625. One dab more or less would shift it by
    // 1/128, and the exact comparison would catch that.
    EXPECT_EQ(volume(100, 100), -0.5f + float(kLiquidInkDabsPerCall) / 128.0f);
    EXPECT_EQ(ink_.x, 100.25f);
}

TEST_F(LiquidInkBristleTest, ALongSegmentKeepsWhatTheCapLeftForTheNextCall)
{
    // Spacing is advance times the dab radius: 0.0125 * 5 = 1/16.
    current_variant.advance = 0.0125f; // a dab every 1/16 pixel: positions are exact
    current_variant.volume = 1.0f / 1024.0f;
    ink_ = BristleInkRecord{20, 150, 1, 0, 0, 0, 0};
    // 250 pixels at 16 dabs each. Dabs run from 20 to 269.9375; the one due exactly on the end
    // point is left to the next call, so joined segments don't lay it twice.
    move_to(270.0f, 150.0f); // 4000 spacings: all laid, the next dab due at the point
    EXPECT_EQ(ink_.x, 270.0f);
    EXPECT_EQ(ink_.distance, 0.0f);
    EXPECT_EQ(touched_.left, 12); // the first dab's box: 20 - 7.5
    // A fresh record 50 rows away, out of reach of the first line's dabs, so the volume checks
    // below see this line only.
    ink_ = BristleInkRecord{20, 100, 1, 0, 0, 0, 0};
    move_to(1020.0f, 100.0f); // 16000 spacings: 10000 dabs, the rest kept
    // The first dab falls on the start itself, so the 10000th is 9999 spacings along, at 644.9375.
    // The record stops there instead of jumping to the point, and distance holds the 1/16 still to
    // go before the next dab.
    EXPECT_EQ(ink_.x, 20.0f + 9999.0f / 16.0f);
    EXPECT_EQ(ink_.distance, 1.0f / 16.0f);
    // Resumes at 645 and lays 375 * 16 = 6000 dabs, the last at 1019.9375, so the cap delays dabs
    // but drops none.
    move_to(1020.0f, 100.0f); // the remaining 6000
    EXPECT_EQ(ink_.x, 1020.0f);
    EXPECT_EQ(ink_.distance, 0.0f);
    // Ink along the whole line inside the layer, none before its start.
    for (int16_t x = 20; x < kSide; x += 20)
        EXPECT_GT(volume(x, 100), -0.5f) << x;
    // The first dab reaches back only to 12.5, so this cell stays empty.
    EXPECT_EQ(volume(10, 100), -0.5f);
}

TEST_F(LiquidInkBristleTest, TheRecordTakesThePointsValuesAndTheBaseColourIsLaid)
{
    current_variant.liquid_ink_type = kInkPlusColor;
    current_variant.advance = 0.5f; // every 2.5 pixels
    ink_ = BristleInkRecord{60, 60, 0.5f, 0, 0, 0, 0};
    point_.tilt = 0x8000;
    point_.bearing = 0x4000;
    point_.wheel = 0x2000;
    // 0x18000 / 65536 = 1.5. The record takes the point's pressure, tilt, bearing and wheel, each
    // divided by 65536 in the same way, replacing what it began with.
    move_to(70.0f, 60.0f, 0x18000);
    EXPECT_EQ(ink_.pressure, 1.5f);
    EXPECT_EQ(ink_.tilt, 0.5f);
    EXPECT_EQ(ink_.bearing, 0.25f);
    EXPECT_EQ(ink_.wheel, 0.125f);
    EXPECT_EQ(ink(60, 60), 0x00336699u);
    EXPECT_EQ(ink(67, 60), 0x00336699u);
    // The last dab, at 67.5, reaches 75, short of this cell.
    EXPECT_EQ(ink(80, 60), kInkColorEmpty);
    // Dabs at 60, 62.5, 65 and 67.5: the next is due at the point itself.
    EXPECT_EQ(ink_.distance, 0.0f);
}

TEST_F(LiquidInkBristleTest, NoLayerOrNoPointLaysNothing)
{
    ink_ = BristleInkRecord{60, 60, 1, 0, 0, 0, 0};
    IntRect touched;
    touched.SetEmpty();
    liquid_ink_deposit_bristles(nullptr, &ink_, &cursor_, &bristle_, 0, &touched);
    StrokeCursor empty;
    liquid_ink_deposit_bristles(layer_, &ink_, &empty, &bristle_, 0, &touched);
    EXPECT_EQ(changed_volume(), 0);
    // The record must stay put as well: had it moved without laying ink, the next valid call would
    // start from the wrong place.
    EXPECT_EQ(ink_.x, 60.0f);
}

} // namespace
} // namespace liquid_ink_deposit_test
