/*
 * Pins down the arithmetic of a 16.16 fixed-point affine transform to the last unit: which
 * products are truncated, which results are rounded, and what singular matrices and empty
 * rectangles give. A point maps as x' = a x + c y + tx and y' = b x + d y + ty. Later tests split
 * such a matrix with Decompose into flips, axis scales, skew, uniform scale, angle and
 * translation, held in doubles, and have FromParts rebuild it. The point helpers work on copies,
 * so a mapping can be nested or compared in one expression.
 */
#include "toolkit/fixed_affine.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

namespace {

FixedAffine make(int32_t a, int32_t b, int32_t c, int32_t d, int32_t tx = 0, int32_t ty = 0)
{
    FixedAffine t;
    t.Set(a, b, c, d, tx, ty);
    return t;
}

const FixedAffine kIdentity = make(0x10000, 0, 0, 0x10000);

FixedPoint forward(const FixedAffine& t, FixedPoint p)
{
    t.TransformPoint(&p);
    return p;
}

FixedPoint backward(const FixedAffine& t, FixedPoint p)
{
    t.InverseTransformPoint(&p);
    return p;
}

TEST(FixedAffine, SetGetTranslate)
{
    FixedAffine t = make(1, 2, 3, 4, 5, 6);
    t.Translate({10, -10});
    int32_t a, b, c, d, tx, ty;
    t.Get(&a, &b, &c, &d, &tx, &ty);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(c, 3);
    EXPECT_EQ(d, 4);
    EXPECT_EQ(tx, 15);
    EXPECT_EQ(ty, -4);
    t.SetIdentity();
    EXPECT_EQ(t, kIdentity);
}

TEST(FixedAffine, TransformPointPaths)
{
    EXPECT_EQ(forward(make(0x10000, 0, 0, 0x10000, 10, -5), {3, 4}), (FixedPoint{13, -1}));
    // The product is truncated toward zero before the translation is added: -3 x 0.5 = -1.5 -> -1,
    // and -1 + 10 = 9. Adding first would give 8.5 and then 8.
    EXPECT_EQ(forward(make(0x8000, 0, 0, 0x8000, 10, 10), {-3, 3}), (FixedPoint{9, 11}));
    // One truncation of each sum: trunc(0.5 + 0.5) = 1.
    EXPECT_EQ(forward(make(0x8000, 0, 0x8000, 0x10000, 0, 0), {1, 1}), (FixedPoint{1, 1}));
    FixedPoint dst;
    // x' = -4 + 7 = 3 and y' = 3 + 9 = 12. A swap of b and c would turn the other way and give
    // (11, 6).
    make(0, 0x10000, -0x10000, 0, 7, 9).TransformPointTo({3, 4}, &dst);
    EXPECT_EQ(dst, (FixedPoint{3, 12}));
}

TEST(FixedAffine, InverseTransformPointRoundsAndHasNoFastPath)
{
    const FixedAffine twice = make(0x20000, 0, 0, 0x20000, 1, 1);
    // The translation comes off first, (4 - 1, 6 - 1) = (3, 5), and the halves then round to even,
    // unlike the truncation of the forward direction.
    EXPECT_EQ(backward(twice, {4, 6}), (FixedPoint{2, 2})); // 1.5 -> 2, 2.5 -> 2
    EXPECT_EQ(backward(make(0x10000, 0, 0, 0x10000, 10, -5), {13, -1}), (FixedPoint{3, 4}));
    // A matrix without an inverse sends the point to the origin instead of leaving it as it was.
    EXPECT_EQ(backward(make(0, 0, 0, 0, 10, -5), {13, -1}), (FixedPoint{0, 0})); // singular
}

TEST(FixedAffine, TransformRectAndBack)
{
    const FixedAffine twice = make(0x20000, 0, 0, 0x20000, 1, 1);
    IntRect r{0, 0, 10, 20};
    twice.TransformRect(&r);
    EXPECT_EQ(r, (IntRect{1, 1, 21, 41}));
    twice.InverseTransformRect(&r);
    EXPECT_EQ(r, (IntRect{0, 0, 10, 20}));

    IntRect turned{0, 0, 10, 20};
    // The turn maps x' = -y and y' = x, so y from 0 to 20 becomes x from 0 to -20. The edges are
    // put back in order, which gives left -20 and right 0.
    make(0, 0x10000, -0x10000, 0).TransformRect(&turned);
    EXPECT_EQ(turned, (IntRect{-20, 0, 0, 10}));

    // The right edge, 4, lies left of the left edge, 5. Such a rectangle passes through both
    // directions unchanged rather than being mapped or reordered.
    IntRect empty{5, 5, 4, 10};
    twice.TransformRect(&empty);
    twice.InverseTransformRect(&empty);
    EXPECT_EQ(empty, (IntRect{5, 5, 4, 10}));
}

TEST(FixedAffine, InvertUndoesTheTransform)
{
    struct Case {
        const char* name;
        FixedAffine t, inverse;
    };
    const Case cases[] = {
        // -(0.5 x 100) = -50, -(0.5 x -50) = 25.
        {"scale_and_translate", make(0x20000, 0, 0, 0x20000, 100, -50), make(0x8000, 0, 0, 0x8000, -50, 25)},
        // Inverse matrix (0, -1, 1, 0): tx' = -(1 x 9) = -9, ty' = -(-1 x 7) = 7.
        {"quarter_turn_and_translate", make(0, 0x10000, -0x10000, 0, 7, 9),
         make(0, -0x10000, 0x10000, 0, -9, 7)},
    };
    const FixedPoint points[] = {{3, 4}, {-10, 20}, {0, 0}, {64, -128}};
    for (const Case& c : cases) {
        FixedAffine inverse = c.t;
        inverse.Invert();
        EXPECT_EQ(inverse, c.inverse) << c.name;
        // The match can be exact because nothing is lost on the way: under the first case x = 3
        // goes to 2 x 3 + 100 = 106, and back to 53 - 50 = 3.
        for (const FixedPoint& p : points)
            EXPECT_EQ(forward(inverse, forward(c.t, p)), p) << c.name;
    }

    // The determinant is 1 x 1 - 2 x 0.5 = 0. Inverting clears the translation along with the
    // matrix, so the old transform cannot be recovered from the object.
    FixedAffine flat = make(0x10000, 0x20000, 0x8000, 0x10000, 5, 6);
    flat.Invert();
    EXPECT_EQ(flat, make(0, 0, 0, 0, 0, 0));
}

// The argument of Concat is applied to a point first and the object's own transform second. The
// identity must change nothing on either side, even with awkward fractions.
TEST(FixedAffine, ConcatTruncatesEachProduct)
{
    FixedAffine t = make(0x12345, -0x6789, 0x2468, -0x13579, 1000, -2000);
    t.Concat(kIdentity);
    EXPECT_EQ(t, make(0x12345, -0x6789, 0x2468, -0x13579, 1000, -2000));
    FixedAffine id = kIdentity;
    id.Concat(t);
    EXPECT_EQ(id, t);

    // Twice, after a move by (10, 20): p -> 2 (p + (10, 20)) + (1, 2).
    FixedAffine after = make(0x20000, 0, 0, 0x20000, 1, 2);
    after.Concat(make(0x10000, 0, 0, 0x10000, 10, 20));
    EXPECT_EQ(after, make(0x20000, 0, 0, 0x20000, 21, 42));

    // a' = trunc(0.5 x 1) + trunc(0.5 x 1) = 0, not trunc(1); tx' = trunc(1.5) + trunc(1.5) = 2.
    FixedAffine halves = make(0x8000, 0, 0x8000, 0x10000);
    halves.Concat(make(1, 1, 0, 0x10000, 3, 3));
    // The other entries lose nothing: b' = 0 x 1 + 1 x 1 = 1 and ty' = 0 x 3 + 1 x 3 = 3.
    EXPECT_EQ(halves, make(0, 1, 0x8000, 0x10000, 2, 3));
}

TEST(FixedAffine, ScaleAboutKeepsThePointFixed)
{
    FixedAffine t = kIdentity;
    t.ScaleAbout(0x20000, {10, 20});
    // The translation is (1 - 2) x 10 = -10 and (1 - 2) x 20 = -20, which makes up for the scaling
    // at the fixed point: 2 x 10 - 10 = 10.
    EXPECT_EQ(t, make(0x20000, 0, 0, 0x20000, -10, -20));
    EXPECT_EQ(forward(t, {10, 20}), (FixedPoint{10, 20}));

    // (1 - 1.5) x 3 = -1.5 -> -1 and (1 - 1.5) x -3 = 1.5 -> 1.
    FixedAffine odd = kIdentity;
    odd.ScaleAbout(0x18000, {3, -3});
    EXPECT_EQ(odd, make(0x18000, 0, 0, 0x18000, -1, 1));
}

TEST(FixedAffine, VectorsIgnoreTranslation)
{
    // Each product truncated on its own: trunc(0.5) + trunc(0.5) = 0, where
    // TransformPoint truncates the sum once and gives 1.
    const FixedAffine halves = make(0x8000, 0, 0x8000, 0x10000, 100, 100);
    FixedPoint v{1, 1};
    halves.MapVector(&v);
    EXPECT_EQ(v, (FixedPoint{0, 1}));

    const FixedAffine twice = make(0x20000, 0, 0, 0x20000, 100, 100);
    FixedPoint w{3, 5};
    twice.InverseMapVector(&w);
    EXPECT_EQ(w, (FixedPoint{2, 2})); // 1.5 -> 2, 2.5 -> 2
}

TEST(FixedAffine, DeterminantAndScaleFactor)
{
    // trunc(0.5 x 2) - trunc(3 x 1) = -2.
    const FixedAffine t = make(0x20000, 0x10000, 0x30000, 0x8000);
    // The difference is -2 but the result is 2: Determinant gives the magnitude, so its sign
    // cannot be used to detect a mirror. ScaleFactor is the square root of that magnitude in
    // 16.16.
    EXPECT_EQ(t.Determinant(), 2.0);
    EXPECT_EQ(t.ScaleFactor(), 92682); // sqrt(2) x 65536 = 92681.9
    // Each product is truncated before the difference: 9/65536 -> 0.
    EXPECT_EQ(make(3, 0, 0, 3).Determinant(), 0.0);
    // Uneven scales of 4 and 1 give sqrt(4 x 1) = 2, their geometric mean.
    EXPECT_EQ(make(0x40000, 0, 0, 0x10000).ScaleFactor(), 0x20000);
}

TEST(FixedAffine, DecomposeMirrorInY)
{
    AffineParts parts;
    // The mirror is recorded in flipY, so the scales stay positive. The translation is read as
    // 16.16 too: 0x18000 / 65536 = 1.5.
    make(0x10000, 0, 0, -0x10000, 0x18000, -0x8000).Decompose(&parts);
    EXPECT_EQ(parts.flipX, 0);
    EXPECT_EQ(parts.flipY, 1);
    EXPECT_EQ(parts.xScale, 1.0);
    EXPECT_EQ(parts.yScale, 1.0);
    EXPECT_EQ(parts.scale, 1.0);
    EXPECT_EQ(parts.angle, 0.0);
    EXPECT_EQ(parts.skew, 0.0);
    EXPECT_EQ(parts.tx, 1.5);
    EXPECT_EQ(parts.ty, -0.5);
}

TEST(FixedAffine, DecomposeScaleAndSkew)
{
    // First column (2, 0): scale 2, no rotation; c' = 3, yScale 3/2, skew (1/3 - 0) / 1.
    AffineParts parts;
    make(0x20000, 0, 0x10000, 0x30000).Decompose(&parts);
    EXPECT_EQ(parts.flipY, 0);
    EXPECT_DOUBLE_EQ(parts.scale, 2.0);
    EXPECT_DOUBLE_EQ(parts.angle, 0.0);
    EXPECT_DOUBLE_EQ(parts.yScale, 1.5);
    // Multiplying back gives the input: skew 1/3 x yScale 1.5 x scale 2 = 1, which is c, and
    // yScale 1.5 x scale 2 = 3, which is d.
    EXPECT_DOUBLE_EQ(parts.skew, 1.0 / 3.0);
}

TEST(FixedAffine, DecomposeQuarterTurn)
{
    AffineParts parts;
    make(0, 0x10000, -0x10000, 0).Decompose(&parts);
    EXPECT_DOUBLE_EQ(parts.scale, 1.0);
    // Since b = -sin(angle), b = 1 means an angle of -90 degrees. DecomposeRotationHasNoSkew has b
    // = -0.5 and so a positive angle.
    EXPECT_DOUBLE_EQ(parts.angle, -std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(parts.yScale, 1.0);
    EXPECT_EQ(parts.skew, 0.0);
    EXPECT_EQ(parts.flipY, 0);
}

TEST(FixedAffine, DecomposeRotationHasNoSkew)
{
    // 30 degrees in 16.16: round(cos 30 x 65536) = 56756 and b = -sin 30 = -0.5. The skew
    // that comes out is rounding noise and is cleared.
    AffineParts parts;
    make(56756, -32768, 32768, 56756).Decompose(&parts);
    EXPECT_EQ(parts.skew, 0.0);
    EXPECT_NEAR(parts.angle, std::numbers::pi / 6, 1e-5);
    EXPECT_NEAR(parts.scale, 1.0, 1e-5);
    EXPECT_EQ(parts.flipY, 0);
}

TEST(FixedAffine, DecomposeDegenerateMatrices)
{
    // First column zero: only scale = 0 is decided; the rest stays as for the identity.
    AffineParts parts;
    make(0, 0, 0x10000, 0x10000, 0x10000, 0).Decompose(&parts);
    EXPECT_EQ(parts.scale, 0.0);
    EXPECT_EQ(parts.tx, 1.0);
    // IsIdentity does not look at scale, so it holds although scale is 0 here.
    EXPECT_TRUE(parts.IsIdentity());

    // Parallel columns: yScale 0 and a finite skew rather than inf or NaN.
    make(0x10000, 0, 0x20000, 0).Decompose(&parts);
    EXPECT_EQ(parts.yScale, 0.0);
    EXPECT_EQ(parts.skew, 0.0);
}

TEST(FixedAffine, DecomposeAndFromPartsRoundTrip)
{
    const FixedAffine transforms[] = {
        make(0x10000, 0, 0, -0x10000, 0x18000, -0x8000), // mirror in y
        make(-0x10000, 0, 0, 0x10000),                   // mirror in x
        make(56756, -32768, 32768, 56756, 100, -200),    // 30 degrees
        make(0, 0x10000, -0x10000, 0),                   // 90 degrees
        make(0x20000, 0, 0x10000, 0x30000, 7, 8),        // scale and skew
        make(0x12345, -0x6789, 0x2468, -0x13579, 1000, -2000),
        kIdentity,
    };
    for (const FixedAffine& t : transforms) {
        AffineParts parts;
        t.Decompose(&parts);
        FixedAffine back;
        back.FromParts(parts);
        // Exact equality relies on FromParts rounding to the nearest unit. Truncation would turn a
        // value that comes back as 56755.9999 into 56755.
        EXPECT_EQ(back, t) << t.a << " " << t.b << " " << t.c << " " << t.d;
    }
}

TEST(FixedAffine, FromPartsRoundsToTheNearestSixtyFifthThousandth)
{
    AffineParts parts;
    parts.Set(0, 0, 1.0, 1.0, 0.0, 2.0, 0.0, 1.5 / 65536, 2.5 / 65536);
    FixedAffine t;
    t.FromParts(parts);
    EXPECT_EQ(t, make(0x20000, 0, 0, 0x20000, 2, 2)); // ties to even

    // a = -(2 x 1) from flipX and xScale, c = 0.5 x 1 from skew and yScale, and tx = -1 in 16.16.
    parts.Set(1, 0, 2.0, 1.0, 0.5, 1.0, 0.0, -1.0, 0.0);
    t.FromParts(parts);
    EXPECT_EQ(t, make(-0x20000, 0, 0x8000, 0x10000, -0x10000, 0));
}

// strict is the answer of IsIdentityStrict, which also demands a scale of 1 and an angle of 0.
// Neither test looks at the translation.
struct IdentityCase {
    const char* name;
    AffineParts parts;
    bool identity, strict;
};

TEST(AffineParts, IdentityTests)
{
    AffineParts id;
    id.SetIdentity();
    // Returns a changed copy of the identity, so a case differs from it just in what its lambda
    // sets.
    auto with = [&](auto change) {
        AffineParts p = id;
        change(p);
        return p;
    };
    const IdentityCase cases[] = {
        {"identity", id, true, true},
        {"translation_ignored", with([](AffineParts& p) {
             p.tx = 5;
             p.ty = -3;
         }),
         true, true},
        {"scale_only_strict", with([](AffineParts& p) { p.scale = 2; }), true, false},
        {"angle_only_strict", with([](AffineParts& p) { p.angle = 0.1; }), true, false},
        {"flip_x", with([](AffineParts& p) { p.flipX = 1; }), false, false},
        {"flip_y", with([](AffineParts& p) { p.flipY = 1; }), false, false},
        {"x_scale", with([](AffineParts& p) { p.xScale = 1.5; }), false, false},
        {"y_scale", with([](AffineParts& p) { p.yScale = 0.5; }), false, false},
        {"skew", with([](AffineParts& p) { p.skew = 0.25; }), false, false},
    };
    for (const IdentityCase& c : cases) {
        EXPECT_EQ(c.parts.IsIdentity(), c.identity) << c.name;
        EXPECT_EQ(c.parts.IsIdentityStrict(), c.strict) << c.name;
    }
}

TEST(AffineParts, TransformPointAndVector)
{
    AffineParts flipped;
    flipped.Set(1, 0, 2.0, 1.0, 0.0, 1.0, 0.0, 10.0, 20.0);
    DoublePoint p{3, 4};
    flipped.TransformPoint(&p);
    EXPECT_EQ(p, (DoublePoint{4, 24})); // x negated and doubled, then moved
    DoublePoint v{3, 4};
    flipped.TransformVector(&v);
    EXPECT_EQ(v, (DoublePoint{-6, 4}));

    AffineParts turned;
    turned.Set(0, 0, 1.0, 1.0, 0.0, 1.0, std::numbers::pi / 2, 0.0, 0.0);
    DoublePoint q{3, 4};
    turned.TransformPoint(&q); // (x, y) -> (y, -x)
    // A tolerance is needed because the cosine of pi / 2 is not exactly 0 in doubles.
    EXPECT_NEAR(q.x, 4.0, 1e-12);
    EXPECT_NEAR(q.y, -3.0, 1e-12);

    AffineParts sheared;
    sheared.Set(0, 0, 1.0, 1.0, 0.5, 1.0, 0.0, 0.0, 0.0);
    DoublePoint s{0, 2};
    sheared.TransformVector(&s);
    // The skew adds a share of y to x: 0 + 0.5 x 2 = 1, with y unchanged.
    EXPECT_EQ(s, (DoublePoint{1, 2}));
}

} // namespace
