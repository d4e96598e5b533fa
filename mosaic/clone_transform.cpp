// mosaic/clone_transform.cpp: solving the cloning transforms.
//
// With destination points d0.. and source points s0.., as complex numbers
// z = x + i y where it helps:
// - two pairs, D = d1 - d0, S = s1 - s0 (both longer than kMinEdge):
//   type 2, rotation and scale:  u = A (z - d0) + s0, A = S / D;
//   type 3, scale:               A = |S| / |D| (real);
//   type 4, rotation:            A = (S / |S|) / (D / |D|);
//   type 5, mirrored rotation:   u = A conj(z - d0) + s0, A = (S / |S|) / conj(D / |D|).
//   Types 2 and 5 (and 3, 4 when S is D turned or scaled) carry d1 onto s1.
// - three pairs, type 6, affine: u = [S1 S2] [D1 D2]^-1 (z - d0) + s0 with
//   Di = di - d0, Si = si - s0; both triangles must not be (nearly) collinear.
// - four pairs, both quadrilaterals d0 d1 d2 d3 and s0 s1 s2 s3 strictly
//   convex (every turn the same way, none nearly straight):
//   type 7, bilinear: (s, t) = [D1 D3]^-1 (z - d0) puts d0, d1, d3 at (0, 0),
//   (1, 0), (0, 1) and d2 at (a, b) (a, b > 0 by convexity); then
//   u = s0 + S1 s + S3 t + K s t with K = (S2 - S1 a - S3 b) / (a b);
//   type 8, perspective: the homography H = Q(s) adj(Q(d)), Q(p) the
//   projective map of the unit square's corners (0, 0), (1, 0), (1, 1),
//   (0, 1) onto p0 .. p3 (see unit_square_to_quad), scaled so that w = 1 at
//   the centre of the destination quadrilateral.
#include "mosaic/clone_transform.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Shorter edges count as coincident points; turns and triangles whose sine
// lies below kMinSine as straight (collinear or folded).
constexpr double kMinEdge = 1.0 / 256.0;
constexpr double kMinSine = 1.0e-4;

struct Vec {
    double x = 0.0, y = 0.0;
};

Vec operator-(const ClonePointXY& a, const ClonePointXY& b)
{
    return {a.x - b.x, a.y - b.y};
}

double cross(const Vec& a, const Vec& b)
{
    return a.x * b.y - a.y * b.x;
}

double length(const Vec& a)
{
    return std::hypot(a.x, a.y);
}

// True when the turn from a to b is a real turn (not straight or folded back).
bool turns(const Vec& a, const Vec& b)
{
    const double la = length(a), lb = length(b);
    return la >= kMinEdge && lb >= kMinEdge && std::fabs(cross(a, b)) > kMinSine * la * lb;
}

bool strictly_convex(const ClonePointXY* p)
{
    int positive = 0;
    for (int i = 0; i < 4; ++i) {
        const Vec a = p[(i + 1) % 4] - p[i];
        const Vec b = p[(i + 2) % 4] - p[(i + 1) % 4];
        if (!turns(a, b))
            return false;
        positive += cross(a, b) > 0.0 ? 1 : 0;
    }
    return positive == 0 || positive == 4;
}

// m := the affine map u = L (z - d0) + s0, L given by its four entries.
void set_affine(CloneMapping* out, double l00, double l01, double l10, double l11, const ClonePointXY& d0,
                const ClonePointXY& s0)
{
    out->m[0][0] = l00;
    out->m[0][1] = l01;
    out->m[0][2] = s0.x - l00 * d0.x - l01 * d0.y;
    out->m[1][0] = l10;
    out->m[1][1] = l11;
    out->m[1][2] = s0.y - l10 * d0.x - l11 * d0.y;
    out->m[2][0] = 0.0;
    out->m[2][1] = 0.0;
    out->m[2][2] = 1.0;
}

bool solve_two_points(uint8_t type, const ClonePointXY* d, const ClonePointXY* s, CloneMapping* out)
{
    const Vec dd = d[1] - d[0], ds = s[1] - s[0];
    const double ld = length(dd), ls = length(ds);
    if (ld < kMinEdge || ls < kMinEdge)
        return false;
    // A = p + i q.
    double p = 0.0, q = 0.0;
    switch (type) {
    case 2: // S / D
        p = (ds.x * dd.x + ds.y * dd.y) / (ld * ld);
        q = (ds.y * dd.x - ds.x * dd.y) / (ld * ld);
        break;
    case 3:
        p = ls / ld;
        break;
    case 4: // unit S times conj(unit D)
        p = (ds.x * dd.x + ds.y * dd.y) / (ld * ls);
        q = (ds.y * dd.x - ds.x * dd.y) / (ld * ls);
        break;
    case 5: // unit S times unit D: A conj(D) points along S
        p = (ds.x * dd.x - ds.y * dd.y) / (ld * ls);
        q = (ds.y * dd.x + ds.x * dd.y) / (ld * ls);
        set_affine(out, p, q, q, -p, d[0], s[0]); // A conj(w) = (p wx + q wy, q wx - p wy)
        return true;
    default:
        return false;
    }
    set_affine(out, p, -q, q, p, d[0], s[0]); // A w = (p wx - q wy, q wx + p wy)
    return true;
}

bool solve_affine(const ClonePointXY* d, const ClonePointXY* s, CloneMapping* out)
{
    const Vec d1 = d[1] - d[0], d2 = d[2] - d[0];
    const Vec s1 = s[1] - s[0], s2 = s[2] - s[0];
    if (!turns(d1, d2) || !turns(s1, s2))
        return false;
    // [S1 S2] [D1 D2]^-1, the inverse by its adjugate.
    const double det = cross(d1, d2);
    const double i00 = d2.y / det, i01 = -d2.x / det, i10 = -d1.y / det, i11 = d1.x / det;
    set_affine(out, s1.x * i00 + s2.x * i10, s1.x * i01 + s2.x * i11, s1.y * i00 + s2.y * i10,
               s1.y * i01 + s2.y * i11, d[0], s[0]);
    return true;
}

bool solve_bilinear(const ClonePointXY* d, const ClonePointXY* s, CloneMapping* out)
{
    const Vec e1 = d[1] - d[0], e3 = d[3] - d[0];
    const double det = cross(e1, e3);
    // (s, t) = [e1 e3]^-1 (z - d0).
    const double f00 = e3.y / det, f01 = -e3.x / det, f10 = -e1.y / det, f11 = e1.x / det;
    const Vec r = d[2] - d[0];
    const double a = f00 * r.x + f01 * r.y, b = f10 * r.x + f11 * r.y;
    const Vec s1 = s[1] - s[0], s2 = s[2] - s[0], s3 = s[3] - s[0];
    set_affine(out, f00, f01, f10, f11, d[0], ClonePointXY{});
    out->k[0][0] = s[0].x;
    out->k[0][1] = s1.x;
    out->k[0][2] = s3.x;
    out->k[0][3] = (s2.x - s1.x * a - s3.x * b) / (a * b);
    out->k[1][0] = s[0].y;
    out->k[1][1] = s1.y;
    out->k[1][2] = s3.y;
    out->k[1][3] = (s2.y - s1.y * a - s3.y * b) / (a * b);
    return true;
}

using Matrix = double[3][3];

// The projective map of the unit square's corners onto p0 .. p3 (a strictly
// convex quadrilateral, so the determinant below is not 0).
void unit_square_to_quad(const ClonePointXY* p, Matrix q)
{
    const double sx = p[0].x - p[1].x + p[2].x - p[3].x;
    const double sy = p[0].y - p[1].y + p[2].y - p[3].y;
    const double dx1 = p[1].x - p[2].x, dx2 = p[3].x - p[2].x;
    const double dy1 = p[1].y - p[2].y, dy2 = p[3].y - p[2].y;
    const double det = dx1 * dy2 - dx2 * dy1;
    const double g = (sx * dy2 - dx2 * sy) / det;
    const double h = (dx1 * sy - sx * dy1) / det;
    q[0][0] = p[1].x - p[0].x + g * p[1].x;
    q[0][1] = p[3].x - p[0].x + h * p[3].x;
    q[0][2] = p[0].x;
    q[1][0] = p[1].y - p[0].y + g * p[1].y;
    q[1][1] = p[3].y - p[0].y + h * p[3].y;
    q[1][2] = p[0].y;
    q[2][0] = g;
    q[2][1] = h;
    q[2][2] = 1.0;
}

void adjugate(const Matrix a, Matrix out)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // Cofactor of a[c][r]: the 2 x 2 minor without row c and column r.
            const int r0 = (c + 1) % 3, r1 = (c + 2) % 3, c0 = (r + 1) % 3, c1 = (r + 2) % 3;
            out[r][c] = a[r0][c0] * a[r1][c1] - a[r0][c1] * a[r1][c0];
        }
}

bool solve_perspective(const ClonePointXY* d, const ClonePointXY* s, CloneMapping* out)
{
    Matrix qd, qs, inv;
    unit_square_to_quad(d, qd);
    unit_square_to_quad(s, qs);
    adjugate(qd, inv);
    Matrix h{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 3; ++i)
                h[r][c] += qs[r][i] * inv[i][c];
    const double cx = (d[0].x + d[1].x + d[2].x + d[3].x) / 4.0;
    const double cy = (d[0].y + d[1].y + d[2].y + d[3].y) / 4.0;
    const double w = h[2][0] * cx + h[2][1] * cy + h[2][2];
    if (!(std::fabs(w) > 0.0))
        return false;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out->m[r][c] = h[r][c] / w;
    return true;
}

bool all_finite(const CloneMapping& mapping)
{
    for (const auto& row : mapping.m)
        for (const double v : row)
            if (!std::isfinite(v))
                return false;
    for (const auto& row : mapping.k)
        for (const double v : row)
            if (!std::isfinite(v))
                return false;
    return true;
}

int points_for_type(uint8_t type)
{
    if (type >= 2 && type <= 5)
        return 2;
    if (type == 6)
        return 3;
    if (type == 7 || type == 8)
        return 4;
    return 0;
}

} // namespace

bool solve_clone_transform(uint8_t type, const ClonePointXY* destination, const ClonePointXY* source,
                           int count, CloneMapping* out)
{
    const int needed = points_for_type(type);
    if (needed == 0 || count < needed)
        return false;
    CloneMapping solved;
    bool ok = false;
    if (needed == 2) {
        solved.kind = CloneMapKind::affine;
        ok = solve_two_points(type, destination, source, &solved);
    } else if (needed == 3) {
        solved.kind = CloneMapKind::affine;
        ok = solve_affine(destination, source, &solved);
    } else if (strictly_convex(destination) && strictly_convex(source)) {
        solved.kind = type == 7 ? CloneMapKind::bilinear : CloneMapKind::perspective;
        ok = type == 7 ? solve_bilinear(destination, source, &solved)
                       : solve_perspective(destination, source, &solved);
    }
    if (!ok || !all_finite(solved))
        return false;
    *out = solved;
    return true;
}

void clone_map_point(const CloneMapping& mapping, double x, double y, double* u, double* v)
{
    const auto& m = mapping.m;
    switch (mapping.kind) {
    case CloneMapKind::identity:
        *u = x;
        *v = y;
        return;
    case CloneMapKind::offset:
        *u = x + mapping.offset_h;
        *v = y + mapping.offset_v;
        return;
    case CloneMapKind::affine:
        *u = m[0][0] * x + m[0][1] * y + m[0][2];
        *v = m[1][0] * x + m[1][1] * y + m[1][2];
        return;
    case CloneMapKind::bilinear: {
        const double s = m[0][0] * x + m[0][1] * y + m[0][2];
        const double t = m[1][0] * x + m[1][1] * y + m[1][2];
        const auto& k = mapping.k;
        *u = k[0][0] + k[0][1] * s + k[0][2] * t + k[0][3] * s * t;
        *v = k[1][0] + k[1][1] * s + k[1][2] * t + k[1][3] * s * t;
        return;
    }
    case CloneMapKind::perspective: {
        const double w = m[2][0] * x + m[2][1] * y + m[2][2];
        if (!(w > 0.0)) {
            *u = *v = -std::numeric_limits<double>::infinity();
            return;
        }
        *u = (m[0][0] * x + m[0][1] * y + m[0][2]) / w;
        *v = (m[1][0] * x + m[1][1] * y + m[1][2]) / w;
        return;
    }
    }
}

int32_t clone_fixed_saturated(double value)
{
    const double scaled = std::round(value * 65536.0);
    if (!(scaled > double(INT32_MIN)))
        return INT32_MIN; // also NaN
    if (scaled >= double(INT32_MAX))
        return INT32_MAX;
    return int32_t(scaled);
}
