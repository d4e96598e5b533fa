/*
 * Checks an affine map made of a 2 x 2 matrix in 16.16 and two integer origins. The input origin
 * is subtracted first, then x' = a dx + c dy and y' = b dx + d dy are formed, and the output
 * origin is added last. Forward mapping of integer points truncates toward zero, while inverse
 * mapping rounds to nearest with ties to even. A singular matrix has no inverse, so inverse
 * mapping answers the input origin.
 */
#include "toolkit/fixed_transform.h"

#include <climits>

#include <gtest/gtest.h>

namespace {

// The arguments keep the order of Set, output origin before input origin; leaving the origins out
// gives a pure matrix.
FixedTransform make_transform(int32_t a, int32_t b, int32_t c, int32_t d, int32_t outX = 0, int32_t outY = 0,
                              int32_t inX = 0, int32_t inY = 0)
{
    FixedTransform t;
    t.Set(a, b, c, d, outX, outY, inX, inY);
    return t;
}

// MapPoint overwrites its argument, so the point is taken by value and the caller's stays as it
// was.
FixedPoint mapped(const FixedTransform& t, FixedPoint p)
{
    t.MapPoint(&p);
    return p;
}

FixedPoint inverse_mapped(const FixedTransform& t, FixedPoint p)
{
    t.InverseMapPoint(&p);
    return p;
}

TEST(FixedTransform, SetGetAndIdentity)
{
    FixedTransform t = make_transform(1, 2, 3, 4, 5, 6, 7, 8);
    int32_t a = 0, d = 0, outY = 0, inY = 0;
    // Get accepts null for a value the caller does not want.
    t.Get(&a, nullptr, nullptr, &d, nullptr, &outY, nullptr, &inY);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(d, 4);
    EXPECT_EQ(outY, 6);
    EXPECT_EQ(inY, 8);

    // The offsets add to the origins and leave the matrix alone: output 5 + 10 and 6 + 20, input 7
    // - 1 and 8 - 2.
    t.OffsetOutput({10, 20});
    t.OffsetInput({-1, -2});
    EXPECT_EQ(t, make_transform(1, 2, 3, 4, 15, 26, 6, 6));

    t.SetIdentity();
    EXPECT_EQ(t, make_transform(0x10000, 0, 0, 0x10000));
    EXPECT_EQ(mapped(t, {-123456, 789}), (FixedPoint{-123456, 789}));
}

struct MapCase {
    const char* name;
    FixedTransform t;
    FixedPoint in, want;
};

TEST(FixedTransform, MapPointTruncatesTowardZero)
{
    // With an identity matrix the result must be exact over the full 32 bits: 2000000000 - 3 +
    // 100000 = 2000099997. The negative shear row has x' = -0.5 - 1.0 = -1.5, cut to -1.
    const MapCase cases[] = {
        {"pure_offset_is_integer_arithmetic",
         make_transform(0x10000, 0, 0, 0x10000, 100000, -7, 3, 4),
         {2000000000, -2000000000},
         {2000099997, -2000000011}},
        {"offset_wraps_at_32_bits", make_transform(0x10000, 0, 0, 0x10000, 1, 0), {INT_MAX, 0}, {INT_MIN, 0}},
        {"half_scale_minus_three", make_transform(0x8000, 0, 0, 0x8000), {-3, -3}, {-1, -1}},
        // dx = -6 -> -3, plus 10; dy = 6 -> 3, plus 10.
        {"half_scale_with_origins", make_transform(0x8000, 0, 0, 0x8000, 10, 10, 1, 1), {-5, 7}, {7, 13}},
        // x' = trunc((1 x 0x8000 + 1 x 0x8000) / 65536): one truncation of the sum gives 1.
        {"shear_sum_truncated_once", make_transform(0x8000, 0, 0x8000, 0x10000), {1, 1}, {1, 1}},
        {"shear_negative", make_transform(0x8000, 0, 0x8000, 0x10000), {-1, -2}, {-1, -2}},
        // 90 degrees: (x, y) -> (-y, x).
        {"quarter_turn", make_transform(0, 0x10000, -0x10000, 0, 5, 5), {3, 4}, {1, 8}},
    };
    for (const MapCase& c : cases) {
        EXPECT_EQ(mapped(c.t, c.in), c.want) << c.name;
        FixedPoint dst;
        // The out-parameter form must agree with the in-place form on the same row.
        c.t.MapPointTo(c.in, &dst);
        EXPECT_EQ(dst, c.want) << c.name;
    }
}

TEST(FixedTransform, MapPointDoubleDoesNotTruncate)
{
    const FixedTransform t = make_transform(0x8000, 0, 0x10000, 0x10000, 1, 2, 3, 4);
    DoublePoint p{4.5, 6};
    t.MapPointDouble(&p);
    // dx = 1.5, dy = 2: x = 0.5 x 1.5 + 2 + 1, y = 2 + 2.
    EXPECT_EQ(p, (DoublePoint{3.75, 4.0}));
}

TEST(FixedTransform, MapVectorIgnoresOrigins)
{
    // A vector is a difference of points, so both origins drop out: -3 x 0.5 = -1.5 gives -1.
    // Mapped as a point, x would be (-3 - 5) x 0.5 + 100 = 96.
    const FixedTransform t = make_transform(0x8000, 0, 0, 0x10000, 100, 100, 5, 5);
    FixedPoint v{-3, 4};
    t.MapVector(&v);
    EXPECT_EQ(v, (FixedPoint{-1, 4}));
    FixedPoint w{7, -9};
    make_transform(0x10000, 0, 0, 0x10000, 100, 100, 5, 5).MapVector(&w);
    EXPECT_EQ(w, (FixedPoint{7, -9}));
}

TEST(FixedTransform, InverseMapPointRoundsTiesToEven)
{
    // The inverse rounds where the forward map truncates: -1.5 gives -2, not -1. Ties go to the
    // even neighbour, so 2.5 gives 2 where rounding half up would give 3.
    const FixedTransform twice = make_transform(0x20000, 0, 0, 0x20000);
    EXPECT_EQ(inverse_mapped(twice, {3, 5}), (FixedPoint{2, 2}));   // 1.5 -> 2, 2.5 -> 2
    EXPECT_EQ(inverse_mapped(twice, {-3, 7}), (FixedPoint{-2, 4})); // -1.5 -> -2, 3.5 -> 4
    // The origins are undone in reverse order: 11 - 10 + 1 = 2 and 22 - 20 + 2 = 4.
    const FixedTransform offset = make_transform(0x10000, 0, 0, 0x10000, 10, 20, 1, 2);
    EXPECT_EQ(inverse_mapped(offset, {11, 22}), (FixedPoint{2, 4}));
}

TEST(FixedTransform, InverseMapUndoesAnExactForwardMap)
{
    // The round trip holds for these points because the forward step loses nothing. For the second
    // transform, (-100, 12) less the input origin is (-200, -188), and scaling by 0.5 and 0.25
    // gives the whole numbers -100 and -47.
    const FixedTransform transforms[] = {
        make_transform(0x20000, 0, 0, 0x30000, 5, 6, 1, 2),
        make_transform(0x8000, 0, 0, 0x4000, -7, 9, 100, 200),
        make_transform(0, 0x10000, -0x10000, 0, 5, 5, 2, 3),
        make_transform(0x20000, 0x10000, -0x10000, 0x20000, -40, 17, 3, -8),
    };
    // Offsets from each input origin that every matrix above maps exactly (no truncation).
    const FixedPoint points[] = {{4, 8}, {-100, 12}, {0, 0}, {256, -64}};
    for (const FixedTransform& t : transforms) {
        for (const FixedPoint& p : points)
            EXPECT_EQ(inverse_mapped(t, mapped(t, p)), p) << t.a << " " << p.x << "," << p.y;
    }
}

TEST(FixedTransform, SingularInverseMapsToTheInputOrigin)
{
    const FixedTransform flat =
        make_transform(0x10000, 0x20000, 0x8000, 0x10000, 50, 60, 7, -9); // 1 - 2 x 0.5 = 0
    EXPECT_EQ(inverse_mapped(flat, {123, -456}), (FixedPoint{7, -9}));
    const FixedTransform zero = make_transform(0, 0, 0, 0, 50, 60, 7, -9);
    EXPECT_EQ(inverse_mapped(zero, {1, 1}), (FixedPoint{7, -9}));
    // Here x alone could be undone, as a is 1.0, but the determinant is 0 and both coordinates
    // fall back to the input origin.
    const FixedTransform zero_scale = make_transform(0x10000, 0, 0, 0, 50, 60, 7, -9);
    EXPECT_EQ(inverse_mapped(zero_scale, {1000, 1}), (FixedPoint{7, -9}));
}

TEST(FixedTransform, MapRect)
{
    const FixedTransform turn = make_transform(0, 0x10000, -0x10000, 0);
    // The corners map to (0, 0) and (-20, 10), so the result has to be sorted again to keep left
    // <= right and top <= bottom.
    IntRect r{0, 0, 10, 20};
    turn.MapRect(&r);
    EXPECT_EQ(r, (IntRect{-20, 0, 0, 10}));

    // Bottom is above top, so the rectangle counts as empty and is returned unmapped.
    IntRect empty{0, 0, 10, -1};
    turn.MapRect(&empty);
    EXPECT_EQ(empty, (IntRect{0, 0, 10, -1}));

    // The far corner maps as a point: no + 1 on the right and bottom.
    IntRect moved{1, 2, 3, 4};
    make_transform(0x20000, 0, 0, 0x20000, 10, 10, 1, 2).MapRect(&moved);
    EXPECT_EQ(moved, (IntRect{10, 10, 14, 14}));
}

TEST(FixedTransform, InvertExchangesOrigins)
{
    // The image is (3 - 1) x 2 + 10 = 14 and (6 - 2) x 4 + 20 = 36.
    FixedTransform t = make_transform(0x20000, 0, 0, 0x40000, 10, 20, 1, 2);
    const FixedPoint p{3, 6};
    const FixedPoint image = mapped(t, p);
    EXPECT_EQ(image, (FixedPoint{14, 36}));
    // Besides inverting the matrix, the origins trade places, so an ordinary forward map runs
    // backwards: (14 - 10) x 0.5 + 1 = 3 and (36 - 20) x 0.25 + 2 = 6.
    t.Invert();
    EXPECT_EQ(t, make_transform(0x8000, 0, 0, 0x4000, 1, 2, 10, 20));
    EXPECT_EQ(mapped(t, image), p);

    FixedTransform turn = make_transform(0, 0x10000, -0x10000, 0);
    turn.Invert();
    EXPECT_EQ(turn, make_transform(0, -0x10000, 0x10000, 0));

    // 1 / 1.5 = 43690.67 / 65536 rounds up.
    FixedTransform third = make_transform(0x18000, 0, 0, 0x18000);
    third.Invert();
    EXPECT_EQ(third, make_transform(43691, 0, 0, 43691));
}

TEST(FixedTransform, InvertOfSingularIsZero)
{
    // The matrix becomes all zeros but the origins are still exchanged, so any point maps to the
    // old input origin (7, 8), the same answer InverseMapPoint gives for a singular matrix.
    FixedTransform t = make_transform(0x10000, 0x20000, 0x8000, 0x10000, 5, 6, 7, 8);
    t.Invert();
    EXPECT_EQ(t, make_transform(0, 0, 0, 0, 7, 8, 5, 6));
    EXPECT_EQ(mapped(t, {1000, -1000}), (FixedPoint{7, 8}));
}

TEST(FixedTransform, DeterminantAndScaleFactorRound)
{
    // 2 x 0.5 - 1 x 3 = -2.
    const FixedTransform t = make_transform(0x20000, 0x10000, 0x30000, 0x8000);
    // The result is a magnitude: the sign of -2 is dropped, which also lets ScaleFactor take its
    // square root.
    EXPECT_EQ(t.Determinant(), 0x20000);
    EXPECT_EQ(t.ScaleFactor(), 92682); // sqrt(2) x 65536 = 92681.9
    // 3/65536 squared is below 1/131072 and rounds to 0.
    EXPECT_EQ(make_transform(3, 0, 0, 3).Determinant(), 0);
    EXPECT_EQ(make_transform(0x30000, 0, 0, 0x30000).ScaleFactor(), 0x30000);
}

} // namespace
