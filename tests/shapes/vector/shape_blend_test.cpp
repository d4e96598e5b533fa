// The shape blend: the ramp, colour and opacity steps worked by hand, which
// selections blend, the groups a blend makes and its undo step, the lowest
// starts and the matched arc lengths, and token 209's golden bytes, text,
// clamps and replays (a mismatched selection blends nothing).
#include "shapes/vector/shape_blend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "layers/floater_lifecycle.h"
#include "layers/shape_floater.h"
#include "raster/pixel_colour.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "shapes/vector/segment_reshape.h"
#include "shapes/vector/shape_record.h"
#include "tests/layers/played_document_fixture.h"
#include "tests/support/silent_alerts.h"

namespace shape_blend_test {
namespace {

using recorder_test::Bytes;
using recorder_test::hex;

// One in 16.16 fixed point. Coordinates, stroke widths and blend factors below are all multiples
// of it, so pixel 10 is 10 * kOne and a factor of one half is 0x8000.
constexpr int32_t kOne = 0x10000;

// Sets three of the fields and leaves the colour space, arc_length and align_starts at the
// defaults of BlendSettings. A test that compares points by index has to switch arc_length off
// itself.
BlendSettings settings_of(int16_t count, double perspective, int16_t ramp)
{
    BlendSettings s;
    s.count = count;
    s.perspective = perspective;
    s.ramp_kind = ramp;
    return s;
}

// ---- the ramp, the colours, the opacities

struct RampCase {
    // Becomes the suffix of the test's name, so it may hold only letters, digits and underscores
    // and must differ from row to row.
    const char* name;
    double x, perspective;
    int16_t ramp;
    int32_t want;
};
// The wanted values are factors times 65536: ease out at one half gives 0.75, which is 49152, and
// ease in gives 0.25, which is 16384. With perspective p the linear ramp is ln(1 + x(p - 1)) / ln
// p. At p = 1 that would divide by ln 1 = 0, and the first row expects x itself there. The last
// row keeps perspective 2 with a kind that is not a named one, so 16384 instead of 21098 shows
// that the perspective is left out too.
const RampCase kRampCases[] = {
    {"one_step_lies_halfway", 0.5, 1.0, kRampLinear, 0x8000},
    // ln 1.25 / ln 2 = 0.321928...: 21098.1 + 0.5, truncated
    {"perspective_two_bunches_the_first_of_three", 0.25, 2.0, kRampLinear, 21098},
    {"ease_out_at_half_is_three_quarters", 0.5, 1.0, kRampEaseOut, 49152},
    {"ease_in_at_half_is_a_quarter", 0.5, 1.0, kRampEaseIn, 16384},
    // 3 / 16 - 2 / 64 = 0.15625
    {"ease_in_and_out_at_a_quarter", 0.25, 1.0, kRampEaseInOut, 10240},
    {"another_kind_takes_x_itself", 0.25, 2.0, 9, 16384},
};
class BlendRamp : public testing::TestWithParam<RampCase> {};
TEST_P(BlendRamp, MatchesTheWorkedFactor)
{
    const RampCase& c = GetParam();
    EXPECT_EQ(blend_ramp(c.x, settings_of(1, c.perspective, c.ramp)), c.want);
}
INSTANTIATE_TEST_SUITE_P(Cases, BlendRamp, testing::ValuesIn(kRampCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(BlendColors, RgbStepsEachChannelAndOtherSpacesGiveZero)
{
    // lerp8(0, 255) at one half: (255 x 32768 + 32768) >> 16 = 128.
    EXPECT_EQ(lerp_color(0x000000, 0xFFFFFF, 0x8000, kBlendRgb), 0x808080u);
    // Downward steps shift arithmetically: (-255 x 16384 + 32768) >> 16 is -63.25 floored, 255 - 64.
    EXPECT_EQ(lerp_color(0xFF0000, 0x000000, 0x4000, kBlendRgb), 0xBF0000u);
    // Both ends must come out exactly. The rounding half of 32768 is shifted away when the product
    // is 0 or a whole multiple of 65536, so factor 0 returns the first colour and kOne the second.
    EXPECT_EQ(lerp_color(0x123456, 0x654321, 0, kBlendRgb), 0x123456u);
    EXPECT_EQ(lerp_color(0x123456, 0x654321, kOne, kBlendRgb), 0x654321u);
    // Space 4 is one past kBlendHueDown, which the replay test below shows as 3 on the wire. The
    // answer is plain zero, not one of the two colours.
    EXPECT_EQ(lerp_color(0x123456, 0x654321, 0x8000, 4), 0u);
}

// Packs the hue into the top byte and holds the other two components fixed, so two colours made
// here differ in hue alone. The mask drops the top byte and leaves a 24-bit colour as lerp_color
// takes it.
uint32_t pure_hue(uint32_t hue)
{
    return hls_to_rgb(hue << 24 | 0xFF0000 | 0x8000) & 0xFFFFFF;
}
// Hues run from 0 to 255 and wrap, with 0 next to 255. The comparisons below are ordinary integer
// ones and know nothing of the wrap.
int hue_of(uint32_t color)
{
    return int(rgb_to_hls(color) >> 24);
}

// The hues 250 and 10 lie on both sides of zero. Rising from one to the other covers 16 steps and
// crosses 0, while falling covers 240 and crosses 128, so the two modes give clearly different
// colours at the same factor.
TEST(BlendColors, HueRunsUpThroughZeroOrDownThroughTheMiddle)
{
    const uint32_t from = pure_hue(250), to = pure_hue(10);
    // Going through 8-bit channels and back can shift a hue by one. The test stops here if the
    // ends are further off, since the numbers worked out below start from 250 and 10.
    ASSERT_NEAR(hue_of(from), 250, 1);
    ASSERT_NEAR(hue_of(to), 10, 1);
    // Rising: 250 + 8 = 258, wrapped to 2, beside blue (hue 0): blue leads.
    const uint32_t up = lerp_color(from, to, 0x8000, kBlendHueUp);
    // Accepts the hues 0 to 4. A result that stayed at 255, just short of the wrap, would fail,
    // because the distance is not measured around the circle.
    EXPECT_NEAR(hue_of(up), 2, 2);
    EXPECT_GT(up & 0xFF, (up >> 8) & 0xFF);
    EXPECT_GT(up & 0xFF, (up >> 16) & 0xFF);
    // Falling: 250 - 120 = 130, between red (85) and green (170): yellow, no blue.
    const uint32_t down = lerp_color(from, to, 0x8000, kBlendHueDown);
    EXPECT_NEAR(hue_of(down), 130, 2);
    EXPECT_LT(down & 0xFF, 0x20u);
    EXPECT_GT((down >> 8) & 0xFF, 0x80u);
    EXPECT_GT((down >> 16) & 0xFF, 0x80u);
    // Some step of each passes the hue it is said to: 0 rising, 128 falling.
    bool zero = false, middle = false;
    // Steps of 512 try 129 factors, both ends included. Falling moves 240 / 128 = 1.875 hues a
    // step, less than the width of the window from 127 to 129, so the middle cannot be jumped
    // over. Rising moves an eighth of a hue a step and reaches 256, which is 0, at 6/16 of the
    // way. Neither end satisfies either condition by itself.
    for (int32_t c = 0; c <= kOne; c += 512) {
        zero = zero || hue_of(lerp_color(from, to, c, kBlendHueUp)) <= 1;
        const int falling = hue_of(lerp_color(from, to, c, kBlendHueDown));
        middle = middle || (falling >= 127 && falling <= 129);
    }
    EXPECT_TRUE(zero);
    EXPECT_TRUE(middle);
}

TEST(BlendOpacity, StepsLinearlyAndCapsAtFull)
{
    // (65535 x 32768 + 32768) >> 16 is exactly 32768. The half added for rounding makes the result
    // 0x8000 and not 0x7FFF.
    EXPECT_EQ(lerp_opacity(0, 0xFFFF, 0x8000), 0x8000);
    // 32768 + 32768 would be 65536.
    EXPECT_EQ(lerp_opacity(0xFFFF, 0xFFFF, 0x8000), 0xFFFF);
    // At a full factor the second opacity comes back unchanged, so the first one must contribute
    // nothing, not even a rounding unit.
    EXPECT_EQ(lerp_opacity(0x1000, 0x3000, kOne), 0x3000);
}

// ---- shapes in a document

class ShapeBlend : public recorder_test::PlayedDocumentTest {
  protected:
    void SetUp() override
    {
        PlayedDocumentTest::SetUp();
        init_default_shape_attributes();
        // The settings are shared by the whole process and a replayed token overwrites them. They
        // are reset here and again in TearDown, so that no test sees the values another one left.
        blend_settings() = BlendSettings{};
        // From here on, what a command records lands in recorded_, which the replay tests compare
        // byte by byte.
        target_ = recorder_test::open_recording_target(&recorded_);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the target that writes into recorded_ is closed before the base
        // class takes down its own part.
        recorder_test::close_recording_target(target_);
        blend_settings() = BlendSettings{};
        PlayedDocumentTest::TearDown();
    }

    // A closed outline of straight segments through `corners` (pixels).
    ShapeRecord* outline(std::initializer_list<FixedPoint> corners)
    {
        // The caller owns the shape until it is linked into a list. Tests that keep it out of the
        // document release it with free_shape_floater.
        ShapeRecord* shape = alloc_shape_record();
        EXPECT_NE(shape, nullptr);
        shape->type = kFloaterShape;
        // The array must have one slot more than there are corners, because the closing copy is
        // written to p[n] below.
        EXPECT_EQ(alloc_shape_points(shape, int16_t(corners.size())), 0);
        ShapePoint* p = shape_points(shape);
        int i = 0;
        for (const FixedPoint& c : corners)
            p[i++].anchor = FixedPoint{c.x * kOne, c.y * kOne};
        const int n = int(corners.size());
        // Segment i runs from p[i].anchor through p[i].first_control and p[i].second_control to
        // the next anchor. Putting each control on the nearer end makes the cubic a straight line.
        // This needs a second loop, since second_control reads the following anchor, which must
        // already be set; the modulo leads the last segment back to point 0.
        for (i = 0; i < n; ++i) {
            p[i].flags = kShapePointCorner;
            p[i].first_control = p[i].anchor;
            p[i].second_control = p[(i + 1) % n].anchor;
        }
        // The closing copy must equal point 0 in anchor, controls and flags, so it is taken only
        // after point 0 is complete.
        p[n] = p[0];
        shape->flags = kFloaterFillOn;
        shape->fill_opacity = shape->stroke_opacity = 0xFFFF;
        // The bounds are computed from the points, so this call has to follow the last change to
        // them.
        compute_shape_bounds(shape);
        return shape;
    }
    // A selected rectangle on top of the document.
    ShapeRecord* add_rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t fill)
    {
        // Corners run top left, bottom left, bottom right, top right, with y growing downwards. In
        // the tests, point 0 is therefore the top left corner and point 2 the bottom right.
        ShapeRecord* shape = outline({{left, top}, {left, bottom}, {right, bottom}, {right, top}});
        shape->fill_color = fill;
        shape->selected = 1;
        // The list is circular, so the node before the head is the last one. Inserting after it
        // puts the shape at the end, which is the top of the stack; shapes added in turn are
        // stacked bottom to top.
        list_insert_after(document_->floaters.previous, shape);
        return shape;
    }
    // Lists the top-level layers from bottom to top as pointers, so that a test can check both
    // their order and that the very same records are there. Members of groups are not entered.
    std::vector<FloaterRecord*> layers() const
    {
        std::vector<FloaterRecord*> out;
        for (CircularList* node = document_->floaters.next; node != &document_->floaters; node = node->next)
            out.push_back(static_cast<FloaterRecord*>(node));
        return out;
    }
    // Counts from the lowest member, starting at 0. The index must be below the number of members,
    // because the walk does not stop at the list head; the tests check list_count or the selection
    // first.
    static ShapeRecord* child(FloaterRecord* group, int index)
    {
        CircularList* node = group->floaters.next;
        while (index-- > 0)
            node = node->next;
        return static_cast<ShapeRecord*>(node);
    }
    int undo_steps() const { return list_count(&document_->undo_list); }
    static FixedPoint anchor(ShapeRecord* shape, int i) { return shape_points(shape)[i].anchor; }
    // Layer names keep their length in byte 0 and the text after it, with no reliance on a
    // terminating zero.
    static std::string name_of(const FloaterRecord* layer)
    {
        return std::string(reinterpret_cast<const char*>(layer->name + 1), layer->name[0]);
    }

    Session* target_ = nullptr;
    recorder_test::ByteSink recorded_;
};

TEST_F(ShapeBlend, OneStepLiesHalfwayInGeometryAndColor)
{
    ShapeRecord* lower = add_rectangle(0, 0, 10, 10, 0x000000);
    ShapeRecord* upper = add_rectangle(20, 10, 40, 30, 0xFFFFFF);
    BlendSettings s = settings_of(1, 1.0, kRampLinear);
    // Matching the arc lengths may split segments, and then indices 0 and 2 need no longer mean
    // the two corners checked below.
    s.arc_length = 0;
    // blend_pair hands back a group that is not yet in the document, so the test frees it itself.
    // The shapes are halfway at (0,0) and (20,10), giving (10,5), and at (10,10) and (40,30),
    // giving (25,20).
    FloaterRecord* group = blend_pair(document_, lower, upper, s);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(list_count(&group->floaters), 1);
    ShapeRecord* step = child(group, 0);
    EXPECT_EQ(anchor(step, 0), (FixedPoint{10 * kOne, 5 * kOne}));
    EXPECT_EQ(anchor(step, 2), (FixedPoint{25 * kOne, 20 * kOne}));
    EXPECT_EQ(shape_points(step)[4].anchor, anchor(step, 0)); // the closing copy follows
    EXPECT_EQ(step->fill_color, 0x808080u);
    EXPECT_EQ(name_of(group), "Blend 1");
    (void)free_floater(group);
    // The first group is already freed, yet the next name is Blend 2. The number goes on from the
    // blends made and is not looked up among the groups that exist.
    group = blend_pair(document_, lower, upper, s);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(name_of(group), "Blend 2");
    (void)free_floater(group);
}

TEST_F(ShapeBlend, AStrokeGrowsFromNothingAndTheOriginalGetsItsFlagBack)
{
    ShapeRecord* lower = add_rectangle(0, 0, 10, 10, 0x000000);
    ShapeRecord* upper = add_rectangle(20, 10, 40, 30, 0x000000);
    upper->flags |= kFloaterStrokeOn;
    upper->stroke_width = 10 * kOne;
    upper->stroke_color = 0x00FF00;
    // The lower shape has a width but its stroke is off, so this 4 must not count. Starting from 4
    // the first step would be 4 + 6/4 = 5.5 wide; the 2.5 wanted below is a quarter of the way
    // from 0 to 10.
    lower->stroke_width = 4 * kOne;
    BlendSettings s = settings_of(3, 1.0, kRampLinear);
    s.arc_length = 0;
    FloaterRecord* group = blend_pair(document_, lower, upper, s);
    ASSERT_NE(group, nullptr);
    const int32_t widths[] = {int32_t(2.5 * kOne), 5 * kOne, int32_t(7.5 * kOne)};
    for (int i = 0; i < 3; ++i) {
        ShapeRecord* step = child(group, i);
        EXPECT_NE(step->flags & kFloaterStrokeOn, 0u) << i;
        EXPECT_EQ(step->stroke_width, widths[i]) << i;
        // The lower shape has no visible stroke, so its own stroke colour must not be mixed in:
        // the steps carry the upper shape's green unchanged.
        EXPECT_EQ(step->stroke_color, 0x00FF00u) << i;
    }
    EXPECT_EQ(lower->flags & kFloaterStrokeOn, 0u);
    EXPECT_EQ(lower->stroke_width, 0); // what it received stays
    (void)free_floater(group);
}

TEST_F(ShapeBlend, ThreeShapesGiveTwoGroupsBelowTheUpperOnesInOneStep)
{
    ShapeRecord* bottom = add_rectangle(0, 0, 10, 10, 0x0000FF);
    ShapeRecord* middle = add_rectangle(10, 10, 20, 20, 0x00FF00);
    ShapeRecord* top = add_rectangle(20, 20, 30, 30, 0xFF0000);
    ASSERT_EQ(check_blend_selection(), kBlendPossible);
    const int steps = undo_steps();
    // Neighbours are blended in pairs, bottom with middle and middle with top. The middle shape
    // thus serves as the upper one of the first pair and the lower one of the second.
    blend_selected_shapes(settings_of(2, 1.0, kRampLinear));
    const std::vector<FloaterRecord*> now = layers();
    ASSERT_EQ(now.size(), 5u);
    EXPECT_EQ(now[0], bottom);
    EXPECT_EQ(now[1]->type, kFloaterGroup);
    EXPECT_EQ(now[2], middle);
    EXPECT_EQ(now[3]->type, kFloaterGroup);
    EXPECT_EQ(now[4], top);
    EXPECT_EQ(list_count(&now[1]->floaters), 2);
    EXPECT_TRUE(now[1]->selected && now[3]->selected);
    // The first step of each group is nearest its lower shape.
    EXPECT_EQ(child(now[3], 0)->fill_color, lerp_color(0x00FF00, 0xFF0000, 21845, kBlendRgb));
    // Two groups were inserted, but they must go back together, so the count of steps grows by one
    // only.
    EXPECT_EQ(undo_steps(), steps + 1);
    EXPECT_EQ(undo_record_of(document_->undo_list.next)->label, kLabelBlend);
    ASSERT_TRUE(undo_perform(0));
    // Comparing pointers shows that undo takes the groups out and leaves the three original
    // records in place, not copies of them.
    EXPECT_EQ(layers(), (std::vector<FloaterRecord*>{bottom, middle, top}));
}

TEST_F(ShapeBlend, WhichSelectionsBlend)
{
    EXPECT_EQ(check_blend_selection(), kBlendTooFew);
    ShapeRecord* a = add_rectangle(0, 0, 10, 10, 0);
    EXPECT_EQ(check_blend_selection(), kBlendTooFew);
    ShapeRecord* b = add_rectangle(10, 10, 20, 20, 0);
    EXPECT_EQ(check_blend_selection(), kBlendPossible);
    // One open and one closed outline do not match. The flag is cleared again afterwards so that
    // the next mismatch can come only from the hole.
    b->flags |= kShapeOpenPath;
    EXPECT_EQ(check_blend_selection(), kBlendMismatch);
    b->flags &= ~kShapeOpenPath;
    ShapeRecord* hole = outline({{2, 2}, {2, 4}, {4, 4}});
    // An outline in a shape's own list is a child of it. Now one shape has a child and the other
    // has none, so their structures differ.
    list_insert_after(&a->floaters, hole);
    EXPECT_EQ(check_blend_selection(), kBlendMismatch);
    list_unlink(hole);
    free_shape_floater(hole);
    // A shape inside an open, unselected group lies one level deeper.
    FloaterRecord* group = new_group_floater();
    ASSERT_NE(group, nullptr);
    // A node has a single pair of links, so it must leave the document's list before it enters the
    // group's; otherwise both lists would be damaged.
    list_unlink(b);
    list_insert_after(&group->floaters, b);
    list_insert_after(document_->floaters.previous, group);
    // The shape in the group is still selected and the group is not. With the group open, the
    // selection holds one shape at the top level and one inside a group.
    group->expanded = 1;
    EXPECT_EQ(check_blend_selection(), kBlendMismatch);
    // Two selected groups of one shape each match; a shape beside a group does not.
    group->selected = 1;
    // Deselects the member so that the selected group stands for it. What remains selected is a
    // lone shape and a group, which cannot be paired.
    b->selected = 0;
    EXPECT_EQ(check_blend_selection(), kBlendMismatch);
    FloaterRecord* other = new_group_floater();
    ASSERT_NE(other, nullptr);
    list_unlink(a);
    list_insert_after(&other->floaters, a);
    a->selected = 0;
    other->selected = 1;
    // Inserting straight after the list head puts this group at the bottom, below the first. Both
    // selected items are now groups with one closed shape each.
    list_insert_after(&document_->floaters, other);
    EXPECT_EQ(check_blend_selection(), kBlendPossible);
}

TEST_F(ShapeBlend, GroupsBlendMemberByMember)
{
    FloaterRecord* groups[2] = {new_group_floater(), new_group_floater()};
    for (int g = 0; g < 2; ++g) {
        ASSERT_NE(groups[g], nullptr);
        for (int k = 0; k < 2; ++k) {
            // Makes a triangle whose left edge is at x = 20g + 5k. The second members therefore
            // start at 5 in the lower group and 25 in the upper one.
            ShapeRecord* s = outline({{g * 20 + k * 5, 0}, {g * 20 + k * 5, 4}, {g * 20 + k * 5 + 4, 4}});
            // Appending keeps k as the position in the group, and members are paired by position.
            list_insert_after(groups[g]->floaters.previous, s);
        }
        groups[g]->selected = 1;
        list_insert_after(document_->floaters.previous, groups[g]);
    }
    ASSERT_EQ(check_blend_selection(), kBlendPossible);
    blend_selected_shapes(settings_of(1, 1.0, kRampLinear));
    const std::vector<FloaterRecord*> now = layers();
    ASSERT_EQ(now.size(), 3u);
    // The blend group holds one step, and that step is itself a group shaped like the originals.
    // The outer child() takes its second member.
    ShapeRecord* step = child(child(now[1], 0), 1);
    // The second member halfway: from x 5 toward x 25, with any rotation of its start.
    int32_t least_x = INT32_MAX;
    // Aligning the starts or matching the lengths may change which index a corner has, so the test
    // looks at the smallest x instead of at a fixed point. Halfway between 5 and 25 is 15.
    for (int i = 0; i < step->point_count; ++i)
        least_x = std::min(least_x, anchor(step, i).x);
    EXPECT_EQ(least_x, 15 * kOne);
}

// ---- lowest starts and matched lengths

TEST_F(ShapeBlend, AnAnchorOnAFlatBottomEdgeStartsInTheEdgesMiddle)
{
    // y grows downwards: the edge from point 0 to point 1 is the bottom.
    ShapeRecord* s = outline({{0, 10}, {10, 10}, {10, 0}, {0, 0}});
    // Both ends of the bottom edge are equally low, so the edge is split at (5,10) and the new
    // point becomes point 0. The count goes from 4 to 5, the right end follows as point 1, and the
    // left end finishes the round as point 4.
    align_path_starts(s);
    ASSERT_EQ(s->point_count, 5);
    EXPECT_EQ(anchor(s, 0), (FixedPoint{5 * kOne, 10 * kOne}));
    EXPECT_EQ(anchor(s, 1), (FixedPoint{10 * kOne, 10 * kOne}));
    EXPECT_EQ(anchor(s, 4), (FixedPoint{0, 10 * kOne}));
    // The closing copy moves to index 5 and must repeat the new start, not the old one.
    EXPECT_EQ(shape_points(s)[5].anchor, anchor(s, 0));
    free_shape_floater(s);
}

TEST_F(ShapeBlend, TheLowestAnchorBecomesTheStartAndTheFirstOfTwoWins)
{
    ShapeRecord* s = outline({{0, 0}, {10, 5}, {5, 20}, {-5, 5}});
    // The points are rotated, not reordered: old indices 2, 3, 0, 1 keep the direction of the
    // outline. No split is needed, since both neighbours of (5,20) are higher up.
    align_path_starts(s);
    ASSERT_EQ(s->point_count, 4);
    const FixedPoint want[] = {{5, 20}, {-5, 5}, {0, 0}, {10, 5}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(anchor(s, i), (FixedPoint{want[i].x * kOne, want[i].y * kOne})) << i;
    free_shape_floater(s);
    // The two lowest anchors, at index 1 and 3, are not neighbours, so no flat edge joins them and
    // there is no middle to start from. The earlier index decides.
    ShapeRecord* two = outline({{0, 0}, {10, 20}, {20, 10}, {30, 20}, {40, 0}});
    align_path_starts(two);
    EXPECT_EQ(anchor(two, 0), (FixedPoint{10 * kOne, 20 * kOne}));
    free_shape_floater(two);
}

TEST_F(ShapeBlend, FourAndSixPointsEndWithEqualCounts)
{
    ShapeRecord* four = outline({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
    ShapeRecord* six = outline({{0, 0}, {0, 6}, {0, 12}, {8, 12}, {16, 12}, {16, 0}});
    match_arc_length(four, six);
    EXPECT_EQ(four->point_count, six->point_count);
    // Matching only adds points, so the four-point outline has to reach at least the six of the
    // other.
    EXPECT_GE(four->point_count, 6);
    // The splits keep both outlines' curves, so their lengths.
    EXPECT_NEAR(shape_arc_length(four), 40.0, 0.01);
    EXPECT_NEAR(shape_arc_length(six), 56.0, 0.01);
    free_shape_floater(four);
    free_shape_floater(six);
}

TEST_F(ShapeBlend, OnlyThePointsBothOutlinesHaveAreInterpolated)
{
    ShapeRecord* few = outline({{0, 0}, {0, 10}, {10, 10}});
    ShapeRecord* many = outline({{20, 0}, {20, 10}, {30, 10}, {30, 0}, {25, -5}});
    // The first shape is changed and the second only read. Point 2 goes from (30,10) halfway
    // toward (10,10) and ends at (20,10). The two factors are equal here, so this test does not
    // tell them apart.
    interpolate_shape(many, few, 0x8000, 0x8000, kBlendRgb);
    EXPECT_EQ(anchor(many, 2), (FixedPoint{20 * kOne, 10 * kOne}));
    EXPECT_EQ(anchor(many, 3), (FixedPoint{30 * kOne, 0})); // beyond the shorter outline: as it was
    // With a full factor the three shared points take over the other outline's positions, but the
    // shape does not gain the points it lacks.
    interpolate_shape(few, many, kOne, kOne, kBlendRgb);
    EXPECT_EQ(few->point_count, 3);
    EXPECT_EQ(anchor(few, 1), anchor(many, 1));
    free_shape_floater(few);
    free_shape_floater(many);
}

TEST_F(ShapeBlend, AStraightSplitAtHalfPutsTheInnerHandlesAtTheQuarters)
{
    ShapeRecord* s = outline({{0, 0}, {0, 8}, {8, 8}, {8, 0}});
    // The controls lie on the ends, so halving 8, 8, 0, 0 gives 8, 8, 6, 4 and 4, 2, 0, 0 in x.
    // The new point must go in before the closing copy, which moves from slot 4 to slot 5.
    ASSERT_TRUE(split_shape_segment(s, 3, 0x8000)); // the last segment: back to point 0
    ASSERT_EQ(s->point_count, 5);
    // Fetched only after the split, which had to make room for another point; a pointer taken
    // earlier might no longer lead to the array.
    const ShapePoint* p = shape_points(s);
    // The segment runs from (8, 0) back to (0, 0).
    EXPECT_EQ(p[3].second_control, (FixedPoint{6 * kOne, 0}));
    EXPECT_EQ(p[4].anchor, (FixedPoint{4 * kOne, 0}));
    EXPECT_EQ(p[4].first_control, (FixedPoint{2 * kOne, 0}));
    EXPECT_EQ(p[4].second_control, (FixedPoint{0, 0}));
    EXPECT_EQ(p[4].flags, kShapePointCubic);
    EXPECT_EQ(p[5].anchor, p[0].anchor);
    // Five points have the segments 0 to 4. Index 5 is the closing copy, which starts no segment.
    EXPECT_FALSE(split_shape_segment(s, 5, 0x8000));
    free_shape_floater(s);
}

// ---- token 209

TEST_F(ShapeBlend, TheTokenHasItsGoldenBytesAndLine)
{
    // The token is a two-byte number, a zero word, a four-byte length and the values. The length
    // counts the header too: 8 + 4 for the float + 5 x 2 = 22 = 0x16.
    const Bytes token = hex("00D1 0000 00000016 40000000 0003 0003 0002 0000 0001");
    EXPECT_EQ(
        parse_line("blend perspective 2.0 count 3 ramp_kind 3 color_space 2 arc_length 0 align_starts 1"),
        token);
    EXPECT_EQ(print_tokens(token),
              "blend perspective  2.00000 count 3 ramp_kind 3 color_space 2 arc_length 0 align_starts 1\n");
    // The text's ranges: perspective 100 (0x42C80000), count 100, ramp 4, space 1, switches 1.
    EXPECT_EQ(
        parse_line("blend perspective 500 count 900 ramp_kind 7 color_space -3 arc_length 5 align_starts 2"),
        hex("00D1 0000 00000016 42C80000 0064 0004 0001 0001 0001"));
    // The words after count are missing, and the line is refused as a whole; no defaults are
    // filled in.
    EXPECT_EQ(parse_line("blend perspective 1 count 3"), Bytes{});
}

TEST_F(ShapeBlend, AReplayBlendsTheSelectionAndRecordsItsClampedSettings)
{
    add_rectangle(0, 0, 10, 10, 0);
    add_rectangle(20, 20, 30, 30, 0xFFFFFF);
    // perspective 1e9, count 0, ramp 0, space 9, arc 7, align 0
    const Bytes token = hex("00D1 0000 00000016 4E6E6B28 0000 0000 0009 0007 0000");
    // Taken after the two shapes are added, so the difference below belongs to the replay alone.
    const int steps = undo_steps();
    ASSERT_TRUE(play(blend_command, token));
    // The replay leaves its settings as the current ones. They are already clamped: perspective to
    // at most 100, count and ramp raised from 0 to 1, space cut from 9 to 3, and the arc switch
    // reduced from 7 to 1.
    const BlendSettings& s = blend_settings();
    EXPECT_EQ(s.perspective, 100.0);
    EXPECT_EQ(s.count, 1);
    EXPECT_EQ(s.ramp_kind, kRampLinear);
    EXPECT_EQ(s.color_space, kBlendHueDown);
    EXPECT_EQ(s.arc_length, 1);
    EXPECT_EQ(s.align_starts, 0);
    ASSERT_EQ(layers().size(), 3u);
    EXPECT_EQ(list_count(&layers()[1]->floaters), 1);
    EXPECT_EQ(undo_steps(), steps + 1);
    // The recording holds the clamped values, not the bytes that came in, so replaying it gives
    // the same blend.
    EXPECT_EQ(recorded_.got, hex("00D1 0000 00000016 42C80000 0001 0001 0003 0001 0000"));
}

TEST_F(ShapeBlend, AReplayOverAMismatchedSelectionBlendsNothing)
{
    add_rectangle(0, 0, 10, 10, 0);
    add_rectangle(20, 20, 30, 30, 0)->flags |= kShapeOpenPath;
    const int steps = undo_steps();
    // The token itself is well formed, so the replay counts as handled and returns true. The open
    // outline only keeps a group and an undo step from being made.
    ASSERT_TRUE(play(blend_command, hex("00D1 0000 00000016 3F800000 0005 0001 0001 0001 0001")));
    EXPECT_EQ(layers().size(), 2u);
    EXPECT_EQ(undo_steps(), steps);
}

TEST_F(ShapeBlend, DamagedTokensAreRefused)
{
    add_rectangle(0, 0, 10, 10, 0);
    add_rectangle(20, 20, 30, 30, 0);
    // The two shapes would blend, so a refusal can come only from the token. Not-a-number and
    // infinity are refused outright and not clamped, unlike the finite 1e9 above.
    for (const char* stored : {
             "00D1 0000 00000014 3F800000 0005 0001 0001 0001",           // two bytes short
             "00D1 0000 00000018 3F800000 0005 0001 0001 0001 0001 0000", // two past
             "00D1 0000 00000016 7FC00000 0005 0001 0001 0001 0001",      // a perspective that is no number
             "00D1 0000 00000016 7F800000 0005 0001 0001 0001 0001",      // infinite
         }) {
        EXPECT_FALSE(play(blend_command, hex(stored))) << stored;
        EXPECT_EQ(layers().size(), 2u) << stored;
    }
    // Checked once after the loop, since a token recorded by one of the cases would still be
    // there.
    EXPECT_TRUE(recorded_.got.empty());
}

} // namespace
} // namespace shape_blend_test
