/*
 * Checks a 2 x 3 float matrix that maps x to a x + c y + tx and y to b x + d y + ty, for float and
 * 16.16 fixed point values. The tests go through mapping and its inverse, conversions, building
 * from other forms of transform, rects and joining. Expected values are worked out by hand or
 * reached a second way.
 */
#include "text/glyphs/float_affine.h"

#include <cmath>

#include <gtest/gtest.h>

namespace float_affine_test {
namespace {

TEST(FloatAffine, MapsPointsVectorsAndInverses)
{
    FloatAffine m;
    // (1, 2) goes to 2 - 2 + 10 = 10 and 1 + 6 + 20 = 27. The vector below leaves out the
    // translation, giving (0, 7).
    m.Set(2, 1, -1, 3, 10, 20);
    FloatVector2 p{1, 2};
    m.TransformPoint(&p);
    EXPECT_EQ(p, (FloatVector2{10, 27}));
    m.InverseTransformPoint(&p);
    EXPECT_NEAR(p.x, 1, 1e-6);
    EXPECT_NEAR(p.y, 2, 1e-6);

    FloatVector2 v{1, 2};
    m.TransformVector(&v);
    EXPECT_EQ(v, (FloatVector2{0, 7}));
    m.InverseTransformVector(&v);
    EXPECT_NEAR(v.x, 1, 1e-6);
    EXPECT_NEAR(v.y, 2, 1e-6);

    FixedPoint f{0x10000, 0x20000};
    m.TransformFixedPoint(&f);
    EXPECT_EQ(f, (FixedPoint{10 << 16, 27 << 16}));
    m.InverseTransformFixedPoint(&f);
    EXPECT_EQ(f, (FixedPoint{0x10000, 0x20000}));
}

TEST(FloatAffine, SingularInverseGivesTheOrigin)
{
    FloatAffine m;
    // The determinant is 1 x 4 - 2 x 2 = 0, so there is nothing to divide by, and the answer is
    // (0, 0) whatever the point.
    m.Set(1, 2, 2, 4, 5, 6);
    for (FloatVector2 p : {FloatVector2{0, 0}, FloatVector2{7, -3}, FloatVector2{5, 6}}) {
        m.InverseTransformPoint(&p);
        EXPECT_EQ(p, (FloatVector2{0, 0}));
    }
    FloatVector2 v{3, 4};
    m.InverseTransformVector(&v);
    EXPECT_EQ(v, (FloatVector2{0, 0}));
}

TEST(FloatAffine, ScaleFactorIgnoresMirroring)
{
    FloatAffine m, mirrored;
    m.Set(2, 0, 0, 8, 0, 0);
    mirrored.Set(-2, 0, 0, 8, 0, 0);
    EXPECT_FLOAT_EQ(m.ScaleFactor(), 4);
    EXPECT_FLOAT_EQ(mirrored.ScaleFactor(), 4);
}

TEST(FloatAffine, FixedConversionsRoundHalfUpAndClamp)
{
    FloatAffine m;
    // -1.5 x 65536 is -98304, and adding a half and cutting toward zero gives -98303. Values out
    // of range stop at the int32 limits and NaN becomes 0, since converting either directly is
    // undefined.
    m.Set(-1.5f, 1.5f, 1e20f, -1e20f, NAN, 1.0f / 65536);
    int32_t a, b, c, d, tx, ty;
    m.GetFixed(&a, &b, &c, &d, &tx, &ty);
    EXPECT_EQ(a, -98303);
    EXPECT_EQ(b, 98304);
    EXPECT_EQ(c, INT32_MAX);
    EXPECT_EQ(d, INT32_MIN);
    EXPECT_EQ(tx, 0);
    EXPECT_EQ(ty, 1);

    m.SetFromFixed(0x18000, 0, 0, -0x8000, 0x10000, 3);
    EXPECT_EQ(m, (FloatAffine{1.5f, 0, 0, -0.5f, 1, 3.0f / 65536}));
    m.TranslateFixed({0x10000, -0x20000});
    m.Translate({0.5f, 0});
    EXPECT_EQ(m.tx, 2.5f);
    EXPECT_EQ(m.ty, -2 + 3.0f / 65536);
}

TEST(FloatAffine, OriginAffineMapsAsTheFixedTransform)
{
    OriginAffine o;
    o.Set(0x20000, 0x8000, -0x10000, 0x10000, 5 << 16, 7 << 16, 3 << 16, -(2 << 16));
    FloatAffine m;
    m.FromOriginAffine(o);
    // Three points not on one line settle an affine map, so agreement here means agreement
    // everywhere, up to rounding.
    for (FixedPoint q : {FixedPoint{0, 0}, FixedPoint{3 << 16, -(2 << 16)}, FixedPoint{10 << 16, 4 << 16}}) {
        FixedPoint expected = q;
        o.MapPoint(&expected);
        FloatVector2 p{float(q.x) / 65536, float(q.y) / 65536};
        m.TransformPoint(&p);
        EXPECT_FLOAT_EQ(p.x, float(expected.x) / 65536);
        EXPECT_FLOAT_EQ(p.y, float(expected.y) / 65536);
    }
}

TEST(FloatAffine, FromPartsFlipsScalesAndTurns)
{
    AffineParts parts;
    // The 0.5 mixes the sine into d: (0 - 0.5 x 1.5) x 3 = -2.25. The cosine of M_PI / 2 is tiny
    // but not 0, so a is compared with an absolute tolerance.
    parts.Set(1, 0, 2, 3, 0.5, 1.5, M_PI / 2, 10, -4);
    FloatAffine m;
    m.FromParts(parts);
    // sn = 1.5, cs = 0 (to rounding): a = 0, b = -3 (negated by flip x: 3), c = 1.5 x 3, d = -0.75 x 3.
    EXPECT_NEAR(m.a, 0, 1e-6);
    EXPECT_FLOAT_EQ(m.b, 3);
    EXPECT_FLOAT_EQ(m.c, 4.5f);
    EXPECT_FLOAT_EQ(m.d, -2.25f);
    EXPECT_EQ(m.tx, 10);
    EXPECT_EQ(m.ty, -4);
}

TEST(FloatAffine, RectsMapThroughTheirCornersAndEmptyStaysEmpty)
{
    FloatAffine m;
    m.Set(0, 1, -1, 0, 0, 0); // a quarter turn
    FloatRect r{1, 2, 3, 5};
    m.TransformRect(&r);
    EXPECT_EQ(r, (FloatRect{-5, 1, -2, 3}));
    m.InverseTransformRect(&r);
    EXPECT_EQ(r, (FloatRect{1, 2, 3, 5}));

    // Its sides are the wrong way round; taking the least and greatest of the mapped corners would
    // make it huge instead of empty.
    const FloatRect empty{1e38f, 1e38f, -1e38f, -1e38f};
    FloatRect e = empty;
    m.TransformRect(&e);
    EXPECT_EQ(e, empty);
}

TEST(FloatAffine, ConcatAndScaleAbout)
{
    FloatAffine m, o;
    m.Set(2, 0, 0, 2, 1, 1);
    o.Set(0, 1, -1, 0, 3, 4);
    FloatAffine both = m;
    // Concat puts o before m: (1, 2) goes to (1, 5) by o and then to (3, 11) by m.
    both.Concat(o);
    FloatVector2 p{1, 2}, q = p;
    o.TransformPoint(&q);
    m.TransformPoint(&q);
    both.TransformPoint(&p);
    EXPECT_EQ(p, q);

    FloatAffine s;
    s.Set(1, 0, 0, 1, 4, 0);
    s.ScaleAbout(2, {10, 10});
    FloatVector2 x{0, 0};
    s.TransformPoint(&x); // (4, 0) scaled by 2 about (10, 10)
    EXPECT_EQ(x, (FloatVector2{-2, -10}));
    FloatAffine t;
    t.Set(1, 0, 0, 1, 4, 0);
    t.ScaleAboutFixed(0x20000, {10 << 16, 10 << 16});
    EXPECT_EQ(t, s);
}

} // namespace
} // namespace float_affine_test
