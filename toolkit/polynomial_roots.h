// toolkit/polynomial_roots.h: real and complex roots of polynomials up to
// degree four, in doubles.
//
// Coefficients run from the highest power down. Complex roots come as a real
// part and an imaginary part. A leading coefficient of 0 is refused (false or
// -1) and then no output is written.
#pragma once

// a·x + b = 0: x = -b / a; false when a = 0.
bool solve_linear(double a, double b, double* x);

// a·x² + b·x + c = 0. 2: two real roots x1, x2 (im1 = im2 = 0); 0: the pair
// x1 ± i·im1 (x2 = x1, im2 = -im1); -1 when a = 0. With c = 0 the roots are
// 0 and -b/a exactly.
int solve_quadratic(double a, double b, double c, double* x1, double* x2, double* im1, double* im2);

// The real cube root with the sign of x, as 2^(log2|x| / 3); 0 for 0.
double signed_cube_root(double x);

// a·x³ + b·x² + c·x + d = 0 by Cardano's formulas. x1 is always real.
// 3: three real roots x1, x2, x3 (im2 = im3 = 0); 2: x1 and the double root
// x2 = x3; 1: x1 and the pair x2 ± i·im2 (x3 = x2, im3 = -im2); -1 when a = 0.
// With d = 0, x1 is 0 exactly and the quadratic a, b, c gives the others.
int solve_cubic(double a, double b, double c, double d, double* x1, double* x2, double* x3, double* im2,
                double* im3);

// a·x⁴ + b·x³ + c·x² + d·x + e = 0 by Ferrari's method: the four roots in
// re[i] + i·im[i], the real ones first (their im exactly 0); the result is
// how many are real, or -1 when a = 0.
int solve_quartic(double a, double b, double c, double d, double e, double re[4], double im[4]);

// The principal square root of re + i·im (0 for 0).
void complex_sqrt(double re, double im, double* out_re, double* out_im);
// (a + i·b)(c + i·d).
void complex_multiply(double a, double b, double c, double d, double* out_re, double* out_im);
