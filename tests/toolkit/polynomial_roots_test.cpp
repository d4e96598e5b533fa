/*
 * Checks the polynomial solvers of degree one to four and their complex-number helpers against
 * equations with known roots. A solver returns a status or a number of real roots and writes the
 * roots through pointers, real and imaginary parts apart. The linear and quadratic tests compare
 * the outputs in the order written. The cubic and quartic tables run as parameterized tests that
 * sort the roots first, so root order is not pinned there, except that real roots of a quartic
 * must precede complex ones.
 */
#include "toolkit/polynomial_roots.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Takes its vector by value so that callers can pass a braced list or a const table entry and get
// back a sorted copy.
std::vector<double> sorted_roots(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

TEST(SolveLinear, RootOrRefusal)
{
    double x = 7;
    EXPECT_FALSE(solve_linear(0, 3, &x));
    EXPECT_EQ(x, 7); // untouched
    ASSERT_TRUE(solve_linear(4, -2, &x));
    EXPECT_EQ(x, 0.5);
}

TEST(SolveQuadratic, WorkedCases)
{
    // The imaginary outputs start at 9, so the 0 expected below shows that a real result writes
    // them too. Here D = 9 − 8 = 1, giving (1 + 3) / 2 = 2 and (−1 + 3) / 2 = 1.
    double x1 = 0, x2 = 0, i1 = 9, i2 = 9;
    EXPECT_EQ(solve_quadratic(1, -3, 2, &x1, &x2, &i1, &i2), 2);
    EXPECT_EQ(x1, 2); // (√D − b) / 2a first
    EXPECT_EQ(x2, 1);
    EXPECT_EQ(i1, 0);

    // D = −4, so the real parts are −b/2a = 0 and the imaginary parts ±√4 / 2, the positive one
    // first. The return value counts real roots only.
    EXPECT_EQ(solve_quadratic(1, 0, 1, &x1, &x2, &i1, &i2), 0);
    EXPECT_EQ(x1, 0);
    EXPECT_EQ(x2, 0);
    EXPECT_EQ(i1, 1);
    EXPECT_EQ(i2, -1);

    // c = 0: the roots are 0 and −b/a exactly.
    EXPECT_EQ(solve_quadratic(2, 3, 0, &x1, &x2, &i1, &i2), 2);
    EXPECT_EQ(x1, 0);
    EXPECT_EQ(x2, -1.5);

    // With a = 0 the call is refused with −1, although x + 1 = 0 has a root; it does not fall back
    // to the linear solver.
    EXPECT_EQ(solve_quadratic(0, 1, 1, &x1, &x2, &i1, &i2), -1);
}

TEST(SignedCubeRoot, SignAndZero)
{
    EXPECT_EQ(signed_cube_root(0), 0);
    EXPECT_NEAR(signed_cube_root(27), 3, 1e-12);
    EXPECT_NEAR(signed_cube_root(-8), -2, 1e-12);
}

struct CubicCase {
    const char* name;
    double a, b, c, d;
    int count;
    std::vector<double> real_roots; // x1, x2, x3 as a set
    double im2;                     // |im2| for a complex pair
};

const CubicCase kCubicCases[] = {
    {"three_real_roots", 1, -6, 11, -6, 3, {1, 2, 3}, 0},
    {"one_real_and_a_pair", 1, 0, 0, -8, 1, {2, -1, -1}, 1.7320508075688772},
    {"scaled_leading_coefficient", 2, -12, 22, -12, 3, {1, 2, 3}, 0},
    {"zero_constant_real", 1, -3, 2, 0, 3, {0, 1, 2}, 0},
    {"zero_constant_complex", 1, 0, 1, 0, 1, {0, 0, 0}, 1},
    {"double_root_exact_discriminant", 1, -3, 3, -1, 2, {1, 1, 1}, 0},
};

class SolveCubic : public testing::TestWithParam<CubicCase> {};

TEST_P(SolveCubic, RootsOfWorkedCubics)
{
    const CubicCase& c = GetParam();
    // NaN fails each comparison below, so an output the solver never writes cannot pass by luck.
    double x1 = NAN, x2 = NAN, x3 = NAN, i2 = NAN, i3 = NAN;
    ASSERT_EQ(solve_cubic(c.a, c.b, c.c, c.d, &x1, &x2, &x3, &i2, &i3), c.count);
    const std::vector<double> got = sorted_roots({x1, x2, x3}), want = sorted_roots(c.real_roots);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], want[i], 1e-6) << i;
    EXPECT_NEAR(std::abs(i2), c.im2, 1e-6);
    EXPECT_EQ(i3, -i2);
    if (c.d == 0) {
        EXPECT_EQ(x1, 0); // exactly, not by the formulas
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SolveCubic, testing::ValuesIn(kCubicCases),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(SolveCubic, LeadingZeroIsRefused)
{
    double x = 5;
    // One variable serves as all five outputs, so a single comparison afterwards covers them all.
    EXPECT_EQ(solve_cubic(0, 1, 2, 3, &x, &x, &x, &x, &x), -1);
    EXPECT_EQ(x, 5);
}

// (x + 2999)²(x − 1778): the discriminant rounds to just below 0 and the
// cosine to 1 + 2^-52, where an unclamped acos gives NaN for every root.
TEST(SolveCubic, NearDoubleRootKeepsTheCosineInRange)
{
    double x1 = 0, x2 = 0, x3 = 0, i2 = 0, i3 = 0;
    ASSERT_EQ(solve_cubic(1, 4220, -1670443, -15991333778.0, &x1, &x2, &x3, &i2, &i3), 3);
    const std::vector<double> got = sorted_roots({x1, x2, x3});
    EXPECT_NEAR(got[0], -2999, 1e-3);
    EXPECT_NEAR(got[1], -2999, 1e-3);
    EXPECT_NEAR(got[2], 1778, 1e-3);
}

struct QuarticCase {
    const char* name;
    double a, b, c, d, e;
    int real;
    std::vector<double> re, im; // sorted by (re, im)
};

// A quartic counts repeated roots, so the triple root of zero_constant still gives 4. The
// biquadratic is 2(x² − 1)(x² − 4).
const QuarticCase kQuarticCases[] = {
    {"four_real", 1, -10, 35, -50, 24, 4, {1, 2, 3, 4}, {0, 0, 0, 0}},
    {"biquadratic", 2, 0, -10, 0, 8, 4, {-2, -1, 1, 2}, {0, 0, 0, 0}},
    {"no_real",
     1,
     0,
     0,
     0,
     1,
     0,
     {-M_SQRT1_2, -M_SQRT1_2, M_SQRT1_2, M_SQRT1_2},
     {-M_SQRT1_2, M_SQRT1_2, -M_SQRT1_2, M_SQRT1_2}},
    // (x − 1)(x + 2)(x² + 1)
    {"two_real_and_a_pair", 1, 1, -1, 1, -2, 2, {-2, 0, 0, 1}, {0, -1, 1, 0}},
    // x³(x − 1): e = 0 with a triple root at 0
    {"zero_constant", 1, -1, 0, 0, 0, 4, {0, 0, 0, 1}, {0, 0, 0, 0}},
};

class SolveQuartic : public testing::TestWithParam<QuarticCase> {};

TEST_P(SolveQuartic, RootsOfWorkedQuartics)
{
    const QuarticCase& c = GetParam();
    double re[4] = {}, im[4] = {};
    ASSERT_EQ(solve_quartic(c.a, c.b, c.c, c.d, c.e, re, im), c.real);
    for (int i = 0; i < c.real; ++i)
        EXPECT_EQ(im[i], 0) << i; // real roots come first, exactly real
    std::vector<std::pair<double, double>> roots;
    // Rounding to four decimals makes equal real parts compare equal, so the imaginary part
    // decides the order within a pair. Without it, noise such as 1e-17 against −1e-17 could put +i
    // before −i. The 1e-3 tolerance below is wider than the rounding.
    for (int i = 0; i < 4; ++i)
        roots.push_back({std::round(re[i] * 1e4) / 1e4, std::round(im[i] * 1e4) / 1e4});
    std::sort(roots.begin(), roots.end());
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(roots[i].first, c.re[i], 1e-3) << i;
        EXPECT_NEAR(roots[i].second, c.im[i], 1e-3) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SolveQuartic, testing::ValuesIn(kQuarticCases),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(SolveQuartic, LeadingZeroIsRefused)
{
    double re[4] = {}, im[4] = {};
    EXPECT_EQ(solve_quartic(0, 1, 1, 1, 1, re, im), -1);
}

TEST(ComplexHelpers, SqrtAndMultiply)
{
    double re = 1, im = 1;
    complex_sqrt(-4, 0, &re, &im); // the principal root of −4 is 2i
    EXPECT_NEAR(re, 0, 1e-15);
    EXPECT_NEAR(im, 2, 1e-15);
    // The modulus is 5, so the parts are √((5 + 3) / 2) = 2 and √((5 − 3) / 2) = 1.
    complex_sqrt(3, 4, &re, &im); // (2 + i)² = 3 + 4i
    EXPECT_NEAR(re, 2, 1e-15);
    EXPECT_NEAR(im, 1, 1e-15);
    complex_sqrt(0, 0, &re, &im); // no angle to halve: not NaN
    EXPECT_EQ(re, 0);
    EXPECT_EQ(im, 0);

    complex_multiply(1, 2, 3, 4, &re, &im); // (1 + 2i)(3 + 4i) = −5 + 10i
    EXPECT_EQ(re, -5);
    EXPECT_EQ(im, 10);
}

} // namespace
