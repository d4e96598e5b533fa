// The numbers of a transform: the forward matrix decomposed into two scales,
// an angle and a slant and composed back, what the Set Transform dialog
// shows and takes, and the script command set_duplicate_transform.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "layers/floater_transform.h"
#include "layers/numeric_transform.h"
#include "platform/okt_fixmath.h"
#include "raster/picture.h"
#include "raster/undo/undo_kinds.h"
#include "tests/layers/floater_drops_fixture.h"
#include "tests/script/recorder_fixture.h"

namespace {

int32_t degrees(double d)
{
    return int32_t(std::lround(d * kRadiansPerDegree * 65536.0));
}

int32_t fixed(double v)
{
    return int32_t(std::lround(v * 65536.0));
}

FloaterTransform composed(const TransformParameters& p)
{
    FloaterTransform t = identity_floater_transform(0, 0);
    angle_and_scale_to_transform(p, &t);
    return t;
}

TEST(TransformNumbers, TheIdentityDecomposesExactly)
{
    TransformParameters p{1, 2, 3, 4};
    transform_to_angle_and_scale(identity_floater_transform(5 << 16, 7 << 16), &p);
    EXPECT_EQ(p.h_scale, 0x10000);
    EXPECT_EQ(p.v_scale, 0x10000);
    EXPECT_EQ(p.angle, 0);
    EXPECT_EQ(p.slant, 0);
}

struct RoundTrip {
    double h, v, angle, slant; // scales, degrees
};

class TransformRoundTrip : public testing::TestWithParam<RoundTrip> {};

// Composed and decomposed again, the four numbers come back within the
// rounding of 16.16 and 2.30 arithmetic.
TEST_P(TransformRoundTrip, GivesBackTheNumbers)
{
    const RoundTrip& c = GetParam();
    const TransformParameters in{fixed(c.h), fixed(c.v), degrees(c.angle), degrees(c.slant)};
    TransformParameters out;
    transform_to_angle_and_scale(composed(in), &out);
    EXPECT_NEAR(out.h_scale, in.h_scale, 4);
    // v_scale goes through the direction of the x axis divided by h_scale:
    // its rounding grows with v / h.
    EXPECT_NEAR(out.v_scale, in.v_scale, 4 * std::max(1.0, c.v / c.h));
    EXPECT_NEAR(out.angle, in.angle, 4);
    EXPECT_NEAR(out.slant, in.slant, 4);
}

INSTANTIATE_TEST_SUITE_P(Numbers, TransformRoundTrip,
                         testing::Values(RoundTrip{1.5, 0.5, 30, 10}, RoundTrip{2, 2, -45, 0},
                                         RoundTrip{0.25, 3, -170, -30}, RoundTrip{1, 1, 170, 10},
                                         RoundTrip{4, 1, 90, -85}, RoundTrip{1, 1, 0, 60}));

// A quarter turn counter-clockwise on screen: the x axis maps upward (y
// grows downward), the y axis to the right.
TEST(TransformNumbers, NinetyDegreesTurnsCounterClockwiseOnScreen)
{
    const FloaterTransform t = composed(TransformParameters{0x10000, 0x10000, degrees(90), 0});
    int32_t x = 0, y = 0;
    map_point_affine(t, 10 << 16, 0, &x, &y);
    EXPECT_NEAR(x, 0, 4);
    EXPECT_NEAR(y, -(10 << 16), 4);
    map_point_affine(t, 0, 10 << 16, &x, &y);
    EXPECT_NEAR(x, 10 << 16, 4);
    EXPECT_NEAR(y, 0, 4);
    // The backward matrix is the inverse.
    map_point_inverse(t, 0, -(10 << 16), &x, &y);
    EXPECT_NEAR(x, 10 << 16, 8);
    EXPECT_NEAR(y, 0, 8);
}

// The slanted y axis is stretched so that the height across stays v_scale.
TEST(TransformNumbers, ASlantKeepsTheHeightAcross)
{
    const FloaterTransform t = composed(TransformParameters{0x10000, 0x10000, 0, degrees(45)});
    EXPECT_NEAR(t.forwards_yy, 0x10000, 2);
    EXPECT_NEAR(t.forwards_xy, -0x10000, 2);
}

// A matrix whose x axis maps to nothing decomposes without a division.
TEST(TransformNumbers, AZeroHorizontalScaleDecomposesToZero)
{
    FloaterTransform t{};
    t.forwards_yy = 0x20000;
    t.forwards_xy = 0x8000;
    TransformParameters p;
    transform_to_angle_and_scale(t, &p);
    EXPECT_EQ(p.h_scale, 0);
    EXPECT_EQ(p.v_scale, 0);
    EXPECT_EQ(p.angle, 0);
    EXPECT_EQ(p.slant, 0);
}

// A slant of a quarter turn has no cosine to divide by: both matrices stay;
// a singular matrix keeps its backward one.
TEST(TransformNumbers, ASlantOfAQuarterTurnOrASingularMatrixKeepsWhatCannotBeComputed)
{
    const FloaterTransform start = composed(TransformParameters{fixed(2), fixed(3), degrees(20), degrees(5)});
    for (int32_t slant : {kHalfPiFixed, -kHalfPiFixed}) {
        FloaterTransform t = start;
        angle_and_scale_to_transform(TransformParameters{0x10000, 0x10000, 0, slant}, &t);
        EXPECT_EQ(t, start) << slant;
    }
    FloaterTransform t = start;
    angle_and_scale_to_transform(TransformParameters{0x10000, 0, 0, 0}, &t);
    EXPECT_EQ(t.forwards_xx, 0x10000);
    EXPECT_EQ(t.forwards_yy, 0);
    EXPECT_EQ(t.backwards_xx, start.backwards_xx);
    EXPECT_EQ(t.backwards_yy, start.backwards_yy);
    EXPECT_EQ(t.source_x, start.source_x);
    EXPECT_EQ(t.dest_y, start.dest_y);
}

// ---- the dialog's fields

// What Free Transform leaves: the identity at the source's corner.
FloaterRecord freshly_transformed()
{
    FloaterRecord f;
    f.type = kFloaterImage;
    f.has_margin = 1;
    f.transform_kind = kTransformSource;
    f.transform = identity_floater_transform(12 << 16, 34 << 16);
    return f;
}

TEST(SetTransformFields, AfterFreeTransformShowTheIdentity)
{
    const FloaterRecord f = freshly_transformed();
    SetTransformFields fields;
    ASSERT_TRUE(set_transform_fields_of(&f, &fields));
    const double expected[4][2] = {{3, 100.0}, {4, 100.0}, {6, 0.0}, {7, 0.0}};
    for (const auto& e : expected) {
        double value = -1;
        set_transform_item_value(fields, int16_t(e[0]), &value);
        EXPECT_EQ(value, e[1]) << "item " << e[0];
    }
    EXPECT_EQ(fields.constrain, 1);
    EXPECT_EQ(fields.interpolation, 0);
    EXPECT_EQ(fields.retain_mask, 0);
}

TEST(SetTransformFields, AreRefusedForFloatersWithoutAPendingTransform)
{
    SetTransformFields fields;
    EXPECT_FALSE(set_transform_fields_of(nullptr, &fields));
    FloaterRecord f = freshly_transformed();
    for (int16_t type : {kFloaterGroup, kFloaterShape}) {
        f.type = type;
        EXPECT_FALSE(set_transform_fields_of(&f, &fields)) << type;
    }
    f = freshly_transformed();
    f.transform_kind = kTransformNone;
    EXPECT_FALSE(set_transform_fields_of(&f, &fields));
    EXPECT_EQ(set_transform_source_of(&f), nullptr);
}

TEST(SetTransformFields, TypedValuesWithinTheirRanges)
{
    struct Case {
        int16_t item;
        double value;
        bool taken;
    };
    for (const Case& c :
         {Case{3, 1.0, true}, Case{3, 1000.0, true}, Case{3, 0.99, false}, Case{4, 1000.5, false},
          Case{6, -720.0, true}, Case{7, 80.0, false}, Case{7, 85.0, false}, Case{7, 90.0, false},
          Case{7, 79.9, true}, Case{7, 90.1, true}, Case{7, -85.0, true}, Case{6, NAN, false},
          Case{6, 1e9, false}, Case{5, 10.0, false}}) {
        SetTransformFields fields;
        EXPECT_EQ(set_transform_item_edited(&fields, c.item, c.value), c.taken) << c.item << " " << c.value;
    }
    SetTransformFields fields;
    fields.constrain = 1;
    // 200 in item 3 with constrain on shows 200.0 in item 4 too.
    ASSERT_TRUE(set_transform_item_edited(&fields, 3, 200.0));
    double shown = 0;
    set_transform_item_value(fields, 4, &shown);
    EXPECT_EQ(shown, 200.0);
    EXPECT_EQ(fields.parameters.v_scale, 0x20000);
    fields.constrain = 0;
    ASSERT_TRUE(set_transform_item_edited(&fields, 4, 50.0));
    EXPECT_EQ(fields.parameters.h_scale, 0x20000);
    EXPECT_EQ(fields.parameters.v_scale, 0x8000);
    ASSERT_TRUE(set_transform_item_edited(&fields, 7, -85.0));
    EXPECT_NEAR(fields.parameters.slant, degrees(-85), 1);
    EXPECT_TRUE(set_transform_slant_allowed(-85.0));
    EXPECT_FALSE(set_transform_slant_allowed(85.0));
}

// ---- set_duplicate_transform

using recorder_test::hex;

class DuplicateTransformToken : public recorder_test::RecordingTest {
  protected:
    void SetUp() override
    {
        RecordingTest::SetUp();
        saved_ = g_duplicate_transform;
    }
    void TearDown() override
    {
        g_duplicate_transform = saved_;
        RecordingTest::TearDown();
    }
    FloaterTransform saved_;
};

// 100, -2.5, 20 (held to 10), 0.5, 10, -400 (held to -360).
constexpr const char* kDuplicateBytes = "00E4 0000 00000040 4005 4005 C800 0000 0000 0000 "
                                        "C000 C000 A000 0000 0000 0000 000A 0000 0000 8000 "
                                        "4002 4002 A000 0000 0000 0000 C007 C007 B400 0000 0000 0000";

TEST_F(DuplicateTransformToken, ParsesHeldToTheRangesAndPrintsBack)
{
    expect_text_round_trip(recorder_test::TextCase{
        "Duplicate",
        "set_duplicate_transform h_offset 100 v_offset -2.5 h_scale 20 v_scale 0.5 slant 10 angle -400",
        kDuplicateBytes,
        "set_duplicate_transform h_offset 100.00 v_offset -2.50 h_scale   10.000 v_scale    0.500 slant "
        "10.00 "
        "angle -360.00\n"});
    // The keyword names are optional.
    EXPECT_EQ(parse_line("set_duplicate_transform 100 -2.5 20 0.5 10 -400"), hex(kDuplicateBytes));
    for (const char* bad :
         {"set_duplicate_transform h_offset 1 v_offset 2 h_scale 1 v_scale 1 slant 0",
          "set_duplicate_transform h_offset 40000 v_offset 0 h_scale 1 v_scale 1 slant 0 angle 0",
          "set_duplicate_transform 1 2 1 1 0 0 7"})
        EXPECT_TRUE(parse_line(bad).empty()) << bad;
}

// Played, the token sets the duplicate transform and records itself.
TEST_F(DuplicateTransformToken, PlayedSetsTheTransformAndRecords)
{
    ASSERT_EQ(run(kScriptOpExecute, hex(kDuplicateBytes)), 1);
    EXPECT_EQ(g_duplicate_transform.dest_x, 100 << 16);
    // x 65536 + 0.5, truncated toward zero.
    EXPECT_EQ(g_duplicate_transform.dest_y, -163839);
    TransformParameters p;
    transform_to_angle_and_scale(g_duplicate_transform, &p);
    EXPECT_NEAR(p.h_scale, 10 << 16, 8); // h_scale 20 stores 10
    EXPECT_NEAR(p.v_scale, 1 << 15, 8);
    EXPECT_NEAR(p.slant, degrees(10), 8);
    EXPECT_NEAR(p.angle, 0, 8); // -360 degrees
    EXPECT_EQ(recorded_.got, hex(kDuplicateBytes));
}

// A stored token is held to the text's clamps; a real that is no number or
// that 16.16 cannot hold is refused, the transform unchanged.
TEST_F(DuplicateTransformToken, DamagedOrUnrepresentableTokensAreRefused)
{
    // h_scale 0x7FFF0000 and v_scale 0: held to 10 and 0.01.
    ASSERT_EQ(run(kScriptOpExecute, hex("00E4 0000 00000040 0000 0000 0000 0000 0000 0000 "
                                        "0000 0000 0000 0000 0000 0000 7FFF 0000 0000 0000 "
                                        "0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000")),
              1);
    EXPECT_NEAR(g_duplicate_transform.forwards_xx, 10 << 16, 8);
    EXPECT_NEAR(g_duplicate_transform.forwards_yy, 655, 2);
    const FloaterTransform before = g_duplicate_transform;
    for (
        const char* stored :
        {// slant NaN
         "00E4 0000 00000040 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0001 0000 0001 0000 "
         "43FF 43FF C000 0000 0000 0000 0000 0000 0000 0000 0000 0000",
         // h_offset 1e6
         "00E4 0000 00000040 4012 4012 F424 0000 0000 0000 0000 0000 0000 0000 0000 0000 0001 0000 0001 0000 "
         "0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000",
         // angle infinite
         "00E4 0000 00000040 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0001 0000 0001 0000 "
         "0000 0000 0000 0000 0000 0000 43FF 43FF 8000 0000 0000 0000",
         // a token four bytes short
         "00E4 0000 0000003C 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0001 0000 0001 0000 "
         "0000 0000 0000 0000 0000 0000 0000 0000 0000 0000"}) {
        EXPECT_EQ(run(kScriptOpExecute, hex(stored)), 0) << stored;
        EXPECT_EQ(g_duplicate_transform, before);
    }
    EXPECT_EQ(
        print_tokens(hex("00E4 0000 0000003C 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 "
                         "0001 0000 0001 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000")),
        "");
}

// ---- the dialog on a floater Free Transform made

class SetTransformApplied : public floater_drops_test::FloaterDropsTest {
  protected:
    void SetUp() override
    {
        FloaterDropsTest::SetUp();
        make_front_document(200, 200, 0x00FFFFFF);
        // 40 x 20 at (60, 90): its centre (80, 100).
        layer_ = add_flat_layer(&document_->floaters, 60, 90, 20, 40, 0x00204080);
        ASSERT_NE(layer_, nullptr);
        layer_->selected = 1;
        set_current_floater(document_, layer_);
        free_transform_command();
        transformed_ = document_->current_floater;
        ASSERT_NE(transformed_, layer_);
        ASSERT_EQ(transformed_->transform_kind, kTransformSource);
        clear_recorded_tokens();
    }
    FloaterRecord* layer_ = nullptr;
    FloaterRecord* transformed_ = nullptr;
};

TEST_F(SetTransformApplied, TheFieldsAfterFreeTransformAreTheIdentity)
{
    SetTransformFields fields;
    ASSERT_TRUE(set_transform_fields_of(transformed_, &fields));
    EXPECT_EQ(set_transform_source_of(transformed_), layer_);
    for (int16_t item : {3, 4, 6, 7}) {
        double value = -1;
        set_transform_item_value(fields, item, &value);
        EXPECT_EQ(value, item <= 4 ? 100.0 : 0.0) << "item " << item;
    }
    EXPECT_EQ(fields.constrain, 1);
    EXPECT_EQ(fields.interpolation, 0);
}

// Angle 90 turns the floater a quarter turn about the centre of its source:
// 40 x 20 becomes 20 x 40 about (80, 100), as one undo step that records
// set_transform with the source point 0.
TEST_F(SetTransformApplied, AQuarterTurnKeepsTheSourceCentreAndRecordsTheToken)
{
    SetTransformFields fields;
    ASSERT_TRUE(set_transform_fields_of(transformed_, &fields));
    ASSERT_TRUE(set_transform_item_edited(&fields, 6, 90.0));
    fields.interpolation = 1;
    ASSERT_TRUE(apply_set_transform_fields(transformed_, fields));
    int32_t x = 0, y = 0;
    map_point_affine(transformed_->transform, 80 << 16, 100 << 16, &x, &y);
    EXPECT_NEAR(x, 80 << 16, 8);
    EXPECT_NEAR(y, 100 << 16, 8);
    // The source's top-left corner goes to the bottom left.
    map_point_affine(transformed_->transform, 60 << 16, 90 << 16, &x, &y);
    EXPECT_NEAR(x, 70 << 16, 8);
    EXPECT_NEAR(y, 120 << 16, 8);
    EXPECT_EQ(transformed_->transform_interpolation, kTransformBilinear);
    EXPECT_EQ(transformed_->mask_in_use, 1);
    EXPECT_EQ(transformed_->bounds.right - transformed_->bounds.left, 20);
    EXPECT_EQ(transformed_->bounds.bottom - transformed_->bounds.top, 40);
    EXPECT_EQ(pixel(transformed_, int16_t(80 - transformed_->h), int16_t(100 - transformed_->v)),
              0x00204080u);
    EXPECT_EQ(undo_record_of(document_->undo_list.next)->label, kSetTransformUndoLabel);
    ASSERT_EQ(recorded_tokens(), std::vector<int16_t>{kTokenSetTransform});
    // Header, retain and interpolation, then source_x and source_y: 0.
    const std::vector<uint8_t>& bytes = token_recorder().bytes();
    ASSERT_EQ(bytes.size(), size_t(kSetTransformTokenLength));
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 10, bytes.begin() + 12), (std::vector<uint8_t>{0, 1}));
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 12, bytes.begin() + 20), std::vector<uint8_t>(8, 0));
    // Undone, the identity is back.
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(transformed_->transform, identity_floater_transform(60 << 16, 90 << 16));
}

} // namespace
