#include "toolkit/polynomial_roots.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The trigonometric branch spells √3 in single precision, as the stored
// results it reproduces were computed with it.
constexpr double kSqrt3Single = double(1.7320508f);

struct QuarticComplex {
    double re = 0, im = 0;
};

QuarticComplex quartic_sqrt(QuarticComplex z)
{
    QuarticComplex r;
    complex_sqrt(z.re, z.im, &r.re, &r.im);
    return r;
}

QuarticComplex quartic_mul(QuarticComplex x, QuarticComplex y)
{
    QuarticComplex r;
    complex_multiply(x.re, x.im, y.re, y.im, &r.re, &r.im);
    return r;
}

QuarticComplex quartic_div(QuarticComplex x, QuarticComplex y)
{
    const double n = y.re * y.re + y.im * y.im;
    return {(x.re * y.re + x.im * y.im) / n, (x.im * y.re - x.re * y.im) / n};
}

// Imaginary parts this small beside the root's size are rounding left over
// from the complex square roots of real resolvent roots.
bool is_real_root(QuarticComplex z)
{
    return std::abs(z.im) <= 1e-9 * std::max(1.0, std::abs(z.re));
}

// The roots of y⁴ + p·y² + q·y + r.
void depressed_quartic_roots(double p, double q, double r, QuarticComplex (&y)[4])
{
    if (q == 0) { // biquadratic: y² = z for the two roots z of z² + p·z + r
        double z1 = 0, z2 = 0, i1 = 0, i2 = 0;
        solve_quadratic(1, p, r, &z1, &z2, &i1, &i2);
        const QuarticComplex s1 = quartic_sqrt({z1, i1}), s2 = quartic_sqrt({z2, i2});
        y[0] = s1, y[1] = {-s1.re, -s1.im}, y[2] = s2, y[3] = {-s2.re, -s2.im};
        return;
    }
    // The resolvent's roots are (y1 + y2)², (y1 + y3)², (y1 + y4)²; their
    // square roots, signed so that their product is -q, give the four roots.
    double z[3] = {}, zi[3] = {};
    solve_cubic(1, 2 * p, p * p - 4 * r, -q * q, &z[0], &z[1], &z[2], &zi[1], &zi[2]);
    const QuarticComplex s1 = quartic_sqrt({z[0], zi[0]}), s2 = quartic_sqrt({z[1], zi[1]});
    const QuarticComplex s3 = quartic_div({-q, 0}, quartic_mul(s1, s2)); // q ≠ 0, so no resolvent root is 0
    y[0] = {(s1.re + s2.re + s3.re) / 2, (s1.im + s2.im + s3.im) / 2};
    y[1] = {(s1.re - s2.re - s3.re) / 2, (s1.im - s2.im - s3.im) / 2};
    y[2] = {(-s1.re + s2.re - s3.re) / 2, (-s1.im + s2.im - s3.im) / 2};
    y[3] = {(-s1.re - s2.re + s3.re) / 2, (-s1.im - s2.im + s3.im) / 2};
}

} // namespace

bool solve_linear(double a, double b, double* x)
{
    if (a == 0)
        return false;
    *x = -b / a;
    return true;
}

int solve_quadratic(double a, double b, double c, double* x1, double* x2, double* im1, double* im2)
{
    if (a == 0)
        return -1;
    *im1 = *im2 = 0;
    if (c == 0) {
        *x1 = 0;
        solve_linear(a, b, x2);
        return 2;
    }
    const double disc = b * b - 4 * a * c;
    if (disc >= 0) {
        const double root = std::sqrt(disc);
        *x1 = (root - b) / (2 * a);
        *x2 = (-b - root) / (2 * a);
        return 2;
    }
    *x1 = *x2 = -b / (2 * a);
    *im1 = std::sqrt(-disc) / (2 * a);
    *im2 = -*im1;
    return 0;
}

double signed_cube_root(double x)
{
    if (x == 0)
        return 0;
    const double magnitude = std::exp2(std::log2(std::abs(x)) / 3);
    return x < 0 ? -magnitude : magnitude;
}

int solve_cubic(double a, double b, double c, double d, double* x1, double* x2, double* x3, double* im2,
                double* im3)
{
    if (a == 0)
        return -1;
    if (d == 0) {
        const int found = solve_quadratic(a, b, c, x2, x3, im2, im3);
        if (found < 0)
            return -1;
        *x1 = 0;
        return found == 0 ? 1 : 3;
    }
    const double bn = b / a, cn = c / a, dn = d / a;
    const double s = bn / 3;
    const double p = cn - bn * bn / 3;
    const double q = 2 * s * s * s - bn * cn / 3 + dn;
    const double disc = (p / 3) * (p / 3) * (p / 3) + (q / 2) * (q / 2);
    *im2 = *im3 = 0;
    if (disc == 0) {
        const double u = signed_cube_root(-q / 2);
        *x1 = 2 * u - s;
        *x2 = *x3 = -u - s;
        return 2;
    }
    if (disc > 0) {
        const double root = std::sqrt(disc);
        const double u = std::cbrt(root - q / 2), v = std::cbrt(-q / 2 - root);
        *x1 = u + v - s;
        *x2 = *x3 = -(u + v) / 2 - s;
        *im2 = (u - v) / 2 * std::numbers::sqrt3;
        *im3 = -*im2;
        return 1;
    }
    const double r = std::sqrt(-p / 3);
    // Rounding can carry the cosine a hair past ±1 when two roots nearly
    // coincide; acos would then give NaN for all three.
    const double cosine = std::clamp(-q / (2 * r * (-p / 3)), -1.0, 1.0);
    const double theta = std::acos(cosine) / 3;
    const double rc = r * std::cos(theta), rs = kSqrt3Single * r * std::sin(theta);
    *x1 = 2 * rc - s;
    *x2 = -rc - rs - s;
    *x3 = rs - rc - s;
    return 3;
}

int solve_quartic(double a, double b, double c, double d, double e, double re[4], double im[4])
{
    if (a == 0)
        return -1;
    QuarticComplex x[4];
    if (e == 0) {
        // 0 is a root: the cubic a, b, c, d gives the others exactly where
        // Ferrari's resolvent would smear a multiple root at 0.
        double x1 = 0, x2 = 0, x3 = 0, i2 = 0, i3 = 0;
        solve_cubic(a, b, c, d, &x1, &x2, &x3, &i2, &i3);
        x[0] = {0, 0}, x[1] = {x1, 0}, x[2] = {x2, i2}, x[3] = {x3, i3};
    } else {
        const double bn = b / a, cn = c / a, dn = d / a, en = e / a;
        const double shift = bn / 4; // x = y - b'/4
        const double p = cn - 6 * shift * shift;
        const double q = dn - 2 * cn * shift + 8 * shift * shift * shift;
        const double r = en - dn * shift + cn * shift * shift - 3 * shift * shift * shift * shift;
        depressed_quartic_roots(p, q, r, x);
        for (QuarticComplex& root : x)
            root.re -= shift;
    }
    // Real roots first, each group in the order found.
    int real = 0;
    for (const QuarticComplex& root : x)
        if (is_real_root(root))
            re[real] = root.re, im[real] = 0, ++real;
    int next = real;
    for (const QuarticComplex& root : x)
        if (!is_real_root(root))
            re[next] = root.re, im[next] = root.im, ++next;
    return real;
}

void complex_sqrt(double re, double im, double* out_re, double* out_im)
{
    const double r = std::sqrt(re * re + im * im);
    if (r == 0) { // the angle of 0 is undefined: its root is 0
        *out_re = *out_im = 0;
        return;
    }
    const double theta = std::atan2(im / r, re / r) / 2;
    const double scale = std::sqrt(r);
    *out_re = scale * std::cos(theta);
    *out_im = scale * std::sin(theta);
}

void complex_multiply(double a, double b, double c, double d, double* out_re, double* out_im)
{
    const double re = a * c - b * d, im = c * b + a * d;
    *out_re = re;
    *out_im = im;
}
