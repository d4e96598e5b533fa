// Rake strokes: the tine table and its limit, the ring angles, contact and
// places of the tines as the rake moves and turns, the full-edge fall-off,
// the pressure rules, and each tine's own spacing loop, driven through
// rake_begin and rake_continue on a small canvas with a one-pixel dab.
#include "brush/rake.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "brush/dab_builder.h"
#include "brush/stroke_driver.h"
#include "brush/variant_record.h"
#include "platform/okt_fixmath.h"
#include "platform/okt_memory.h"
#include "tests/brush/dab_methods_fixture.h"

namespace {

struct RakeDab {
    int16_t x, y;
    int32_t opacity;
};
std::vector<RakeDab> g_rake_dabs;

int32_t dab_recording_routine(DepositRow* row, DabPaintRecord* paint)
{
    g_rake_dabs.push_back({row->x, row->y, paint->opacity});
    return recording_row_routine(row, paint);
}

StrokePoint at(int32_t x, int32_t y, int32_t pressure = 0x10000)
{
    static int32_t time = 0;
    StrokePoint point;
    point.x = x << 16;
    point.y = y << 16;
    point.time = time += 10;
    point.pressure = pressure;
    point.tilt = 0x10000;
    point.wheel = 0x10000;
    return point;
}

class RakeTest : public DabMethodsTest {
  protected:
    void SetUp() override
    {
        DabMethodsTest::SetUp();
        ASSERT_TRUE(alloc_angle_table());
        BrushVariant& variant = current_variant;
        variant.stroke_type = kStrokeRake;
        variant.njitter = 4;
        variant.radius = 10.0f;
        variant.bristle_scale = 1.0f;
        variant.contact_angle = 1.7f; // beyond a quarter turn, short of half a turn
        variant.advance = 0.0f;
        variant.min_advance = 2.0f;
        variant.opacity = 1.0f;
        variant.grain = 1.0f;
        variant.resat = 1.0f;
        for (uint8_t BrushVariant::*animator :
             {&BrushVariant::radius_animator, &BrushVariant::angle_animator, &BrushVariant::opacity_animator,
              &BrushVariant::grain_animator, &BrushVariant::graduation_animator,
              &BrushVariant::depth_animator})
            variant.*animator = kExpressionNone;

        // One set, one phase, a one-pixel mask: each dab is one row of one pixel.
        saved_table_ = current_dab_table;
        std::copy_n(dab_rotation, 8, saved_rotation_);
        const int32_t identity[4] = {0x10000, 0, 0, 0x10000};
        std::copy_n(identity, 4, dab_rotation + 4);
        set_.size = 0x10000;
        set_.phases = 1;
        TestMask mask(1, 1, 255);
        set_.masks[0] = OktNewHandle(int32_t(sizeof(DabMask)) + 1);
        std::memcpy(*set_.masks[0], mask.get(), sizeof(DabMask) + 1);
        set_pointer_ = &set_;
        current_dab_table = DabTable{};
        current_dab_table.sets = &set_pointer_;
        current_dab_table.set_count = 1;
        current_dab_table.size_steps = 1;
        current_dab_table.angle_steps = 1;

        stroke_undo_suspended = true; // the fixture's undo step is open
        paint_procs.row = dab_recording_routine;
        g_rake_dabs.clear();
    }
    void TearDown() override
    {
        stroke_undo_suspended = false;
        current_dab_table = saved_table_;
        std::copy_n(saved_rotation_, 8, dab_rotation);
        OktDisposeHandle(set_.masks[0]);
        DabMethodsTest::TearDown();
    }

    // Moves the rake to `to`, travelling from `from`.
    void move(const StrokePoint& from, const StrokePoint& to)
    {
        rake_continue(to, OktFixATan2(to.x - from.x, to.y - from.y));
    }
    // A tine's offset from the rake point, in whole pixels (x, y).
    static std::pair<int32_t, int32_t> offset(int index, const StrokePoint& point)
    {
        const StrokePoint& tine = rake_tine(index)->current.point;
        return {int32_t(std::lround((tine.x - point.x) / 65536.0)),
                int32_t(std::lround((tine.y - point.y) / 65536.0))};
    }
    static bool in_contact(int index) { return rake_tine(index)->current.in_contact != 0; }

    DabTable saved_table_;
    int32_t saved_rotation_[8] = {};
    DabSet set_;
    DabSet* set_pointer_ = nullptr;
};

TEST_F(RakeTest, TableHoldsThirtyRecordsChainedOnceAndTheCountIsLimitedToThem)
{
    EXPECT_NE(rake_angle_table(), nullptr);
    for (int i = 0; i < kMaxRakeTines; ++i) {
        EXPECT_EQ(reinterpret_cast<uint8_t*>(rake_tine(i)), rake_angle_table() + i * kRakeTineBytes);
        EXPECT_EQ(rake_tine(i)->next_link, (i + 1) % kMaxRakeTines);
        EXPECT_EQ(rake_tine(rake_tine(i)->next_link)->previous_link, i);
    }
    EXPECT_EQ(rake_tine(kMaxRakeTines), nullptr);
    EXPECT_EQ(rake_tine(-1), nullptr);

    const struct {
        int16_t njitter;
        int32_t count;
    } cases[] = {{4, 4}, {30, 30}, {31, 30}, {500, 30}, {0, 0}, {-3, 0}};
    for (const auto& c : cases) {
        current_variant.njitter = c.njitter;
        EXPECT_EQ(rake_tine_count(), c.count) << c.njitter;
    }
    // A count from a brush file beyond the table starts 30 tines, no more.
    current_variant.njitter = 200;
    rake_begin(at(100, 100));
    rake_continue(at(130, 100), 0);
    EXPECT_FLOAT_EQ(rake_tine(29)->ring_angle, 398049 / 65536.0f); // round(29 x 411775 / 30)
}

TEST_F(RakeTest, RingAnglesAreEvenFractionsOfATurn)
{
    const struct {
        int16_t n;
        std::vector<int32_t> angles; // round(i x 411775 / n): 2 pi is 411775 in 16.16
    } cases[] = {
        {1, {0}},
        {3, {0, 137258, 274517}},
        {4, {0, 102944, 205888, 308831}},
        {5, {0, 82355, 164710, 247065, 329420}},
    };
    for (const auto& c : cases) {
        current_variant.njitter = c.n;
        build_tine_ring();
        for (int i = 0; i < c.n; ++i)
            EXPECT_EQ(rake_tine(i)->ring_angle, float(c.angles[size_t(i)]) / 65536.0f) << c.n << " " << i;
    }
}

TEST_F(RakeTest, WithoutTurnTheTinesKeepTheirPlacesAcrossTheStroke)
{
    // Four tines, 10 pixels of spread: off-angles 0, pi/2, pi, -pi/2. The
    // contact angle 1.7 keeps three of them on the paper; the one at pi is lifted.
    const StrokePoint a = at(100, 100), b = at(150, 100), c = at(150, 150), d = at(100, 150);
    rake_begin(a);
    move(a, b); // east: across is +y
    const bool contact[4] = {true, true, false, true};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(in_contact(i), contact[i]) << i;
    EXPECT_EQ(offset(0, b), std::make_pair(0, 0));
    EXPECT_EQ(offset(1, b), std::make_pair(0, 16)); // 10 x pi/2
    EXPECT_EQ(offset(3, b), std::make_pair(0, -16));

    move(b, c); // south: across is -x
    EXPECT_EQ(rake_state().ring_rotation, 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(in_contact(i), contact[i]) << i;
    EXPECT_EQ(offset(1, c), std::make_pair(-16, 0));
    EXPECT_EQ(offset(3, c), std::make_pair(16, 0));

    move(c, d); // west
    EXPECT_EQ(offset(1, d), std::make_pair(0, -16));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(in_contact(i), contact[i]) << i;
}

TEST_F(RakeTest, ALiftedTinePaintsNothingAndRestartsWithAFreshDab)
{
    current_variant.turn = 1.0f; // the ring turns with the stroke
    const StrokePoint p0 = at(100, 100), p1 = at(150, 100), p2 = at(150, 150), p3 = at(150, 200),
                      p4 = at(200, 200);
    rake_begin(p0);
    move(p0, p1); // east: tine 3 touches at -pi/2
    EXPECT_TRUE(in_contact(3));
    move(p1, p2); // south: the ring turns a quarter, tine 3 sits at pi and lifts
    EXPECT_EQ(rake_state().ring_rotation, 102944);
    EXPECT_FALSE(in_contact(3));
    EXPECT_TRUE(in_contact(2));
    EXPECT_EQ(rake_tine(3)->drawn, 1); // it was down: its last step still ran

    g_rake_dabs.clear();
    move(p2, p3); // still south: tine 3 stays up and paints nothing
    EXPECT_EQ(rake_tine(3)->drawn, 0);
    const StrokePoint lifted = rake_tine(3)->current.point; // 10 x pi to the west of the path
    EXPECT_EQ(offset(3, p3), std::make_pair(-31, 0));
    ASSERT_FALSE(g_rake_dabs.empty());
    for (const RakeDab& dab : g_rake_dabs)
        EXPECT_GT(dab.x, 125) << dab.y; // every dab is one of the other tines'

    g_rake_dabs.clear();
    move(p3, p4); // east again: the ring turns back and tine 3 comes down
    EXPECT_TRUE(in_contact(3));
    EXPECT_EQ(rake_tine(3)->drawn, 1);
    // Its fresh dab lies where it was lifted; its spacing loop runs on from there.
    const auto fresh = std::find_if(g_rake_dabs.begin(), g_rake_dabs.end(), [&](const RakeDab& dab) {
        return dab.x == (lifted.x + 0x8000) >> 16 && dab.y == (lifted.y + 0x8000) >> 16;
    });
    ASSERT_NE(fresh, g_rake_dabs.end());
    // It starts from nothing: the tine was off the paper at its previous step.
    EXPECT_EQ(fresh->opacity, 0);
}

TEST_F(RakeTest, TheRingFollowsAStrokeThatWindsRoundAndRound)
{
    // With turn 1 the ring turns as the stroke does: round a square three
    // times, the rotation is the direction of travel each time.
    current_variant.turn = 1.0f;
    const StrokePoint corners[4] = {at(300, 100), at(300, 300), at(100, 300), at(100, 100)};
    const int32_t directions[4] = {0, 102944, 205887, -102944}; // east, south, west, north
    StrokePoint from = at(100, 100);
    rake_begin(from);
    for (int lap = 0; lap < 3; ++lap)
        for (int side = 0; side < 4; ++side) {
            move(from, corners[side]);
            from = corners[side];
            EXPECT_EQ(rake_state().ring_rotation, directions[side]) << lap << " " << side;
        }
}

TEST_F(RakeTest, FullEdgeFadesGrainAndOpacityByTheCosineOfTheContactPosition)
{
    // With the contact angle 3 pi / 4, the tine a quarter turn round the
    // ring lies at v = pi/2 x (pi/2) / (3 pi / 4) = pi/3: cos v = 0.5.
    current_variant.contact_angle = 2.3561945f;
    current_variant.opacity = 1.0f;
    current_variant.grain = 0.5f;
    const StrokePoint a = at(100, 100), b = at(150, 100);
    for (bool full_edge : {false, true}) {
        current_variant.behavior_flags = full_edge ? uint32_t{kBehaviorFullEdge} : 0u;
        rake_begin(a);
        move(a, b);
        const RakeTine& centre = *rake_tine(0);
        const RakeTine& side = *rake_tine(1);
        EXPECT_EQ(centre.current.opacity, 0x10000);
        EXPECT_EQ(centre.current.grain, 0x8000);
        EXPECT_NEAR(side.current.opacity, full_edge ? 0x8000 : 0x10000, 4) << full_edge;
        EXPECT_NEAR(side.current.grain, full_edge ? 0x4000 : 0x8000, 4) << full_edge;
    }
}

TEST_F(RakeTest, LighterPressureNarrowsTheRakeOrItsContact)
{
    const StrokePoint a = at(100, 100, 0x8000), b = at(150, 100, 0x8000);
    // By radius: half the spread, the same tines down.
    current_variant.pressure_radius = 1;
    rake_begin(a);
    move(a, b);
    EXPECT_TRUE(in_contact(1) && in_contact(3) && !in_contact(2));
    // 5 pixels x v, v = pi/2 x (pi/2) / 1.7 = 1.4514.
    EXPECT_EQ(offset(1, b), std::make_pair(0, 7));

    // By contact: the full spread, but a contact angle of 0.85 lifts the
    // tines a quarter turn round.
    current_variant.pressure_radius = 0;
    rake_begin(a);
    move(a, b);
    EXPECT_TRUE(in_contact(0));
    EXPECT_FALSE(in_contact(1) || in_contact(2) || in_contact(3));
}

TEST_F(RakeTest, EachTineSpacesItsOwnDabsAndFadesInFromNothing)
{
    current_variant.njitter = 1; // one tine, on the path
    const StrokePoint a = at(100, 100), b = at(120, 100);
    rake_begin(a);
    move(a, b);
    // The fresh dab at the start (factor 0), then one every 2 pixels (the
    // minimum advance) as the opacity factor climbs from 0 to 1.0 along the
    // step: by OktFixDiv(1.0, 20 pixels) = 3276 a pixel, 6552 a dab.
    ASSERT_EQ(g_rake_dabs.size(), 11u);
    for (size_t k = 0; k < g_rake_dabs.size(); ++k) {
        EXPECT_EQ(g_rake_dabs[k].x, 100 + 2 * int32_t(k)) << k;
        EXPECT_EQ(g_rake_dabs[k].y, 100) << k;
        EXPECT_EQ(g_rake_dabs[k].opacity, 6552 * int32_t(k)) << k;
    }
    // A step shorter than the carry lays nothing and shortens the carry.
    g_rake_dabs.clear();
    const StrokePoint c = at(121, 100);
    move(b, c);
    EXPECT_TRUE(g_rake_dabs.empty());
    EXPECT_FLOAT_EQ(rake_tine(0)->carry, float(0x10000));
    move(c, at(123, 100));
    ASSERT_EQ(g_rake_dabs.size(), 1u);
    EXPECT_EQ(g_rake_dabs[0].x, 122);
}

TEST_F(RakeTest, TineColoursAndPaintColourComeBackAfterTheStroke)
{
    set_paint_color(0x00336699);
    current_variant.h_jitter = 0.3f;
    current_variant.v_jitter = 0.3f;
    rake_begin(at(100, 100));
    EXPECT_TRUE(rake_state().hsv_jitter);
    bool varied = false;
    for (int i = 0; i < 4; ++i)
        varied = varied || rake_tine(i)->color != 0x00336699u;
    EXPECT_TRUE(varied);
    move(at(100, 100), at(150, 100));
    EXPECT_EQ(primary_color, 0x00336699u);
}

} // namespace
