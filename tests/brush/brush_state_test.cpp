// The brush state: the dab's factor forms, the subtractive predicate and the work buffers.
#include "brush/brush_state.h"

#include "brush/variant_record.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each x field holds the amount multiplied by the number in its name and rounded. The fraction
// field is the amount itself, held to 16 bits.
struct FactorCase {
    const char* name;
    int32_t amount; // 16.16
    // The products are not limited at 1.0, so the type sets the range: 16447 x 1.5 gives 24671,
    // but an amount of 4.0 would give 65788 and no longer fit.
    uint16_t x16447, x516, x258, fraction, x257;
};

class DabFactors : public ::testing::TestWithParam<FactorCase> {};

} // namespace

// One expected row serves both setters, because grain and opacity derive their forms in the same
// way. As both get the same amount here, a mix-up between them would go unseen; DabFactorsApart
// covers that.
TEST_P(DabFactors, GrainAndOpacityFormsAreRoundedProducts)
{
    const FactorCase& c = GetParam();
    set_dab_grain(c.amount);
    set_dab_opacity(c.amount);
    const DabPaintRecord& r = dab_paint_record;
    EXPECT_EQ(r.grain, c.amount);
    EXPECT_EQ(r.grain16447, c.x16447);
    EXPECT_EQ(r.grain516, c.x516);
    EXPECT_EQ(r.grain258, c.x258);
    EXPECT_EQ(r.grain16, c.fraction);
    EXPECT_EQ(r.grain257, c.x257);
    EXPECT_EQ(r.opacity, c.amount);
    EXPECT_EQ(r.opacity16447, c.x16447);
    EXPECT_EQ(r.opacity516, c.x516);
    EXPECT_EQ(r.opacity258, c.x258);
    EXPECT_EQ(r.opacity16, c.fraction);
    EXPECT_EQ(r.opacity257, c.x257);
}

// Different amounts show that neither setter writes the other's fields. The full amount, 0x10000,
// does not fit 16 bits, so grain16 stops at 0xFFFF, while a half is stored exactly as 0x8000.
TEST(DabFactorsApart, GrainAndOpacityAreKeptSeparately)
{
    set_dab_grain(0x10000);
    set_dab_opacity(0x8000);
    EXPECT_EQ(dab_paint_record.grain257, 257);
    EXPECT_EQ(dab_paint_record.opacity257, 129);
    EXPECT_EQ(dab_paint_record.grain16, 0xFFFF);
    EXPECT_EQ(dab_paint_record.opacity16, 0x8000);
}

// The rows sit where rounding or limiting changes the result. One step below 1.0, 516 x 0xFFFF /
// 65536 is about 515.99 and already rounds to 516, so the products equal those of 1.0. The
// smallest amount rounds to 0 in every product but stays 1 as a fraction.
INSTANTIATE_TEST_SUITE_P(Amounts, DabFactors,
                         ::testing::Values(FactorCase{"Zero", 0, 0, 0, 0, 0, 0},
                                           FactorCase{"Smallest", 1, 0, 0, 0, 1, 0},
                                           // 0.5: 8223.5, 258, 129, 128.5 round half up
                                           FactorCase{"Half", 0x8000, 8224, 258, 129, 0x8000, 129},
                                           FactorCase{"JustBelowOne", 0xFFFF, 16447, 516, 258, 0xFFFF, 257},
                                           FactorCase{"One", 0x10000, 16447, 516, 258, 0xFFFF, 257},
                                           // 1.5: 24670.5, 774, 387, 385.5
                                           FactorCase{"OneAndAHalf", 0x18000, 24671, 774, 387, 0xFFFF, 386}),
                         [](const ::testing::TestParamInfo<FactorCase>& p) {
                             // GoogleTest builds the test name from this text, so a row's name
                             // must be unique and made of letters and digits only.
                             return std::string(p.param.name);
                         });

namespace {

struct SubtractiveCase {
    const char* name;
    int16_t stroke_type;
    int32_t dab_type;
    int16_t brush_source;
    // Both ends are included; a row for a single method gives the same number twice.
    int16_t first_method, last_method; // every method in the range gives the answer
    bool subtractive;
};

class MethodIsSubtractive : public ::testing::TestWithParam<SubtractiveCase> {};

} // namespace

// Sets the three other inputs once and then tries each method of the range, so the message adds
// the method number to tell which one failed.
TEST_P(MethodIsSubtractive, ByStrokeDabAndMethod)
{
    const SubtractiveCase& c = GetParam();
    const BrushVariant saved = current_variant;
    current_variant.stroke_type = c.stroke_type;
    current_variant.dab_type = c.dab_type;
    current_variant.brush_source = c.brush_source;
    for (int method = c.first_method; method <= c.last_method; ++method) {
        current_variant.pen_type = int16_t(method);
        EXPECT_EQ(method_is_subtractive(), c.subtractive) << "method " << method;
    }
    current_variant = saved;
}

// The rows with an ordinary stroke and dab cover methods 1 to 101 without a gap; a change to the
// rule for one method means splitting its range. The image hose, the camel hair dab and the
// rendered colour brush answer false even for method 3, while the rendered pattern-opacity brush
// still follows its method.
INSTANTIATE_TEST_SUITE_P(
    Rule, MethodIsSubtractive,
    ::testing::Values(SubtractiveCase{"Cover1To2", kStrokeSingle, kDabCircular, 0, 1, 2, false},
                      SubtractiveCase{"Subtractive3", kStrokeSingle, kDabCircular, 0, 3, 3, true},
                      SubtractiveCase{"Cover4To5", kStrokeSingle, kDabCircular, 0, 4, 5, false},
                      SubtractiveCase{"GrainPenSubtractive6", kStrokeSingle, kDabCaptured, 0, 6, 6, true},
                      SubtractiveCase{"Cover7To8", kStrokeSingle, kDabCircular, 0, 7, 8, false},
                      SubtractiveCase{"Bandpass9To10", kStrokeMulti, kDabStaticBristle, 0, 9, 10, true},
                      SubtractiveCase{"Cover11To18", kStrokeSingle, kDabCircular, 0, 11, 18, false},
                      SubtractiveCase{"Density19To24", kStrokeRake, kDabSinglePixel, 0, 19, 24, true},
                      SubtractiveCase{"Cover25To34", kStrokeSingle, kDabCircular, 0, 25, 34, false},
                      SubtractiveCase{"DigitalWet35To37", kStrokeSingle, kDabCircular, 0, 35, 37, true},
                      SubtractiveCase{"PluginAndOutOfRange", kStrokeSingle, kDabCircular, 0, 38, 101, false},
                      SubtractiveCase{"ImageHose", kStrokeImageHose, kDabCircular, 0, 3, 3, false},
                      SubtractiveCase{"DynamicDab", kStrokeSingle, kDabCamelHair, 0, 3, 3, false},
                      SubtractiveCase{"RenderedPatternOpacity", kStrokeSingle, kDabRendered,
                                      kBrushSourcePatternOpacity, 19, 24, true},
                      SubtractiveCase{"RenderedColor", kStrokeSingle, kDabRendered, kBrushSourceColor, 3, 3,
                                      false}),
    [](const ::testing::TestParamInfo<SubtractiveCase>& p) { return std::string(p.param.name); });

// The rectangle runs top, left, bottom, right, so -5 to 6 gives the width of 11 and -3 to 4 the
// height of 7. The mask size and the bounds are separate inputs, and each block below is sized
// from one or the other.
TEST(DabWorkBuffers, SizedFromTheLargestMaskAndItsBoundsAndReplacedWhole)
{
    // A 9 x 5 largest mask whose masks fit in 11 x 7 around the centre.
    alloc_dab_work_buffers(9, 5, OktRect{-3, -5, 4, 6});
    const DabWorkBuffers& b = dab_work_buffers;
    EXPECT_EQ(b.width, 9);
    EXPECT_EQ(b.height, 5);
    EXPECT_EQ(b.bounds_width, 11);
    EXPECT_EQ(b.bounds_height, 7);
    ASSERT_NE(b.plane_a, nullptr);
    ASSERT_NE(b.plane_b, nullptr);
    ASSERT_NE(b.row_table, nullptr);
    ASSERT_NE(b.row_bytes, nullptr);
    ASSERT_NE(b.bordered_mask, nullptr);
    ASSERT_NE(b.mask, nullptr);
    // Each block's last element exists (the sanitizer build checks the extent).
    b.plane_a[9 * 5 - 1] = 1;
    b.plane_b[9 * 5 - 1] = 1;
    // The row table has 16 entries' worth of space for each of the 5 rows and 8 more at the end,
    // 88 in all, so 87 is the last index.
    b.row_table[16 * 5 + 8 - 1] = 1;
    b.row_bytes[5 - 1] = 1;
    // These planes follow the bounds, 11 x 7 = 77, not the mask size.
    for (uint32_t* plane : b.bounds_planes) {
        ASSERT_NE(plane, nullptr);
        plane[11 * 7 - 1] = 1;
    }
    // One extra cell on every side of the 9 x 5 mask. This also comes to 77, but it is derived
    // from the mask and matches the bounds planes only by coincidence of the chosen sizes.
    b.bordered_mask[(9 + 2) * (5 + 2) - 1] = 1;
    b.mask[9 * 5 - 1] = 1;

    // A second call with zero sizes must not keep the earlier blocks: the planes and the mask
    // become null. It also leaves no sized buffers behind for later tests.
    alloc_dab_work_buffers(0, 0, OktRect{});
    EXPECT_EQ(dab_work_buffers.plane_a, nullptr);
    EXPECT_EQ(dab_work_buffers.bounds_planes[0], nullptr);
    EXPECT_EQ(dab_work_buffers.mask, nullptr);
    EXPECT_NE(dab_work_buffers.row_table, nullptr); // 8 bytes even for no rows
}
