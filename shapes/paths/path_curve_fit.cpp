// Fitting a smooth closed Bezier outline to a path's polygon (fit_path_curves
// of path_curves.h).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "platform/okt_fixmath.h"
#include "platform/okt_memory.h"
#include "raster/tile_store.h"
#include "shapes/paths/path_curves.h"
#include "shapes/paths/path_record.h"
#include "shapes/paths/path_walk_internal.h"
#include "toolkit/int_rect.h"

namespace {

constexpr int32_t kCurveSegment = 0x10000;
constexpr int32_t kNearUnits = 4096; // 1/16 pixel

// One polygon vertex in pixels. The in and out tangents start as the directions of the arriving
// and leaving edges; a smooth vertex later shares one tangent, while a corner keeps two and its
// place.
struct VertexData {
    double x = 0, y = 0;
    double weight = 0; // the incoming edge's length, later the straightness weight
    double turn = 0;
    double in_x = 0, in_y = 0;
    double out_x = 0, out_y = 0;
    uint8_t corner = 0;
    uint8_t brk = 0;
};

int32_t to_fixed(double v)
{
    return int32_t(v * 65536.0 + 0.5);
}

// Drops a vertex when the next lies within 1/16 pixel in both axes (the
// earlier of the two goes), then the middle of three exactly collinear
// vertices; rewrites the closing point.
void clean_polygon(PathRecord* path)
{
    FixedPoint* p = path_points(path);
    const int n = path->point_count;
    if (!p || n < 3)
        return;
    std::vector<FixedPoint> apart;
    apart.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        const FixedPoint next = p[i + 1];
        const bool near = std::abs(int64_t(next.x) - p[i].x) <= kNearUnits &&
                          std::abs(int64_t(next.y) - p[i].y) <= kNearUnits;
        if (!near)
            apart.push_back(p[i]);
    }
    std::vector<FixedPoint> kept;
    kept.reserve(apart.size());
    const size_t m = apart.size();
    for (size_t i = 0; i < m; ++i) {
        const FixedPoint a = kept.empty() ? apart[m - 1] : kept.back();
        const FixedPoint b = apart[i], c = apart[(i + 1) % m];
        // The products differ when the edges into and out of b have different slopes. With a
        // (0,0), b (10,0), c (10,5) they are 50 and 0 and b stays; with c (20,0) both are 0 and b
        // goes, as does the tip of a spike that doubles straight back.
        if (OktFixMul(b.x - a.x, c.y - b.y) != OktFixMul(c.x - b.x, b.y - a.y))
            kept.push_back(b);
    }
    if (kept.size() < 3)
        return;
    std::copy(kept.begin(), kept.end(), p);
    p[kept.size()] = p[0];
    path->point_count = int16_t(kept.size());
}

void unit(double& x, double& y)
{
    const float len2 = float(x * x + y * y);
    if (len2 <= 0)
        return;
    const double inv = 1.0 / std::sqrt(double(len2));
    x *= inv;
    y *= inv;
}

// Works on n vertices in an array of n + 1. Prepare has to run before Fit: it reads weight as an
// edge length, which Fit later overwrites, and it sets brk marks that Fit turns into corners and
// lines.
class CurveFitter {
  public:
    CurveFitter(PathRecord* path, VertexData* v, int n) : path_(path), v_(v), n_(n) {}

    void Prepare(const IntRect& bounds);
    void Fit();

  private:
    VertexData& at(int i) { return v_[((i % n_) + n_) % n_]; }
    void Curve(int a, int b, int depth);
    void Line(int k);
    void Append(FixedPoint anchor, FixedPoint first, FixedPoint second);

    PathRecord* path_;
    VertexData* v_;
    int n_;
};

void CurveFitter::Prepare(const IntRect& bounds)
{
    // A sixth of the bounds' width plus height, in pixels: a 300 by 150 path gives 75.
    const double t =
        ((double(bounds.right) - bounds.left) + (double(bounds.bottom) - bounds.top)) / 65536.0 / 6.0;
    for (int u = 0; u < n_; ++u) {
        VertexData& vu = at(u);
        const VertexData& vp = at(u - 1);
        const VertexData& vq = at(u + 1);
        const VertexData& vr = at(u + 2);
        if (vu.weight > t) {
            vu.brk = 1;
            continue;
        }
        const double d1 =
            vu.weight > 0
                ? std::abs((vu.x - vp.x) * (vq.y - vp.y) - (vu.y - vp.y) * (vq.x - vp.x)) / vu.weight
                : 0;
        const double d2 =
            vq.weight > 0
                ? std::abs((vq.x - vu.x) * (vr.y - vu.y) - (vq.y - vu.y) * (vr.x - vu.x)) / vq.weight
                : 0;
        if (d1 >= 2.0 && d2 >= 2.0)
            vu.brk = 1;
    }
}

// The order of the passes matters: edge directions, corners judged from them, shared tangents at
// smooth vertices, turn and straightness from those tangents, smoothed positions, and last the
// walk that cuts the ring into runs for Curve and Line.
void CurveFitter::Fit()
{
    for (int i = 0; i < n_; ++i) {
        VertexData& vi = at(i);
        VertexData& vp = at(i - 1);
        vi.in_x = vi.x - vp.x;
        vi.in_y = vi.y - vp.y;
        unit(vi.in_x, vi.in_y);
        vp.out_x = vi.in_x;
        vp.out_y = vi.in_y;
    }
    // Cosine of the turn at each vertex, 1 for straight on and 0 for a right angle, so turns of 90
    // degrees or more are corners at once.
    std::vector<double> cosines(static_cast<size_t>(n_));
    for (int i = 0; i < n_; ++i) {
        cosines[size_t(i)] = v_[i].in_x * v_[i].out_x + v_[i].in_y * v_[i].out_y;
        if (cosines[size_t(i)] <= 0)
            v_[i].corner = 1;
    }
    auto cos_at = [&](int i) { return cosines[size_t(((i % n_) + n_) % n_)]; };
    constexpr double kStraight = 0.98481, kDiagonal = 0.7071, kChamfer = 0.342;
    for (int i = 0; i < n_; ++i) {
        const double c = cos_at(i);
        auto settled = [&](int k) { return at(k).corner || cos_at(k) > kStraight; };
        // The limits are cosines of about 10, 45 and 70 degrees. A turn of 45 to 90 degrees is a
        // corner only between neighbours that are nearly straight or already corners. A lone
        // 60-degree turn (0.5) qualifies; in a regular hexagon the neighbours turn just as much,
        // so this test leaves it smooth.
        if (c > 0 && c < kDiagonal && settled(i - 1) && settled(i + 1))
            v_[i].corner = 1;
        if (v_[i].brk) {
            if (c < kStraight)
                v_[i].corner = 1;
            if (cos_at(i + 1) < kStraight)
                at(i + 1).corner = 1;
        }
    }
    for (int i = 0; i < n_; ++i) {
        const double len = v_[i].weight;
        const bool short_edge = len <= at(i - 1).weight / 3 || len <= at(i + 1).weight / 3;
        const bool slanted = [&](double c1, double c2) {
            return c1 > 0 && c1 < kChamfer && c2 > 0 && c2 < kChamfer;
        }(cos_at(i), cos_at(i + 1));
        if (short_edge && slanted) {
            v_[i].brk = 1;
            v_[i].corner = 1;
            at(i + 1).corner = 1;
        }
    }
    // A smooth vertex takes the bisector of its two directions as its one tangent, so the curves
    // meeting there join without a kink. The sum cannot vanish, as turns of 90 degrees or more are
    // corners by now.
    for (int i = 0; i < n_; ++i) {
        VertexData& vi = v_[i];
        if (vi.corner)
            continue;
        double x = (vi.in_x + vi.out_x) / 2, y = (vi.in_y + vi.out_y) / 2;
        unit(x, y);
        vi.in_x = vi.out_x = x;
        vi.in_y = vi.out_y = y;
    }
    for (int i = 0; i < n_; ++i) {
        VertexData& vi = v_[i];
        const VertexData& vn = at(i + 1);
        vi.turn = vi.out_x * vn.in_y - vi.out_y * vn.in_x;
        const double dot = vi.out_x * vn.in_x + vi.out_y * vn.in_y;
        // From here on weight means straightness, not length. The power spreads near-straight
        // values apart: a cosine of 0.98 gives about 0.52, one of 0.9 only about 0.03.
        vi.weight = dot < 0 ? 0 : std::pow(dot, 32);
    }
    // Copies, so that each average uses unmoved neighbours. The weights are 1, 2, 1: an x of 4
    // between two zeros becomes 2.
    std::vector<double> xs(static_cast<size_t>(n_)), ys(static_cast<size_t>(n_));
    for (int i = 0; i < n_; ++i) {
        xs[size_t(i)] = v_[i].x;
        ys[size_t(i)] = v_[i].y;
    }
    // Corners keep their place: smoothing them would pull a rectangle's
    // corners inward by a quarter of its sides.
    for (int i = 0; i < n_; ++i) {
        if (v_[i].corner)
            continue;
        const size_t p = size_t((i + n_ - 1) % n_), q = size_t((i + 1) % n_);
        v_[i].x = (2 * xs[size_t(i)] + xs[p] + xs[q]) / 4;
        v_[i].y = (2 * ys[size_t(i)] + ys[p] + ys[q]) / 4;
    }

    path_->flags |= kPathBezierClosed;
    OktDisposeHandle(path_->control_points);
    path_->control_points = nullptr;
    path_->flags &= uint16_t(~kPathControlBusy);
    path_->control_count = 0;
    // The spare slot repeats vertex 0 so that i + 1 and a closing curve need no wrapping. The copy
    // has to follow the last change to vertex 0.
    v_[n_] = v_[0];

    const int n = n_;
    // s is the start of the run not yet written. A step either leaves vertex i in the run or
    // writes up to it and restarts there; the last index also closes the ring.
    int s = 0;
    for (int i = 1; i <= n - 1; ++i) {
        const int p = i - 1;
        const bool last = i == n - 1;
        const VertexData& vi = v_[i];
        if (v_[p].brk) {
            if (!last) {
                if (s != p)
                    Curve(s, p, 0);
                Line(p);
                s = i;
                continue;
            }
            if (s == p) {
                Line(p);
                Line(i);
            } else {
                Curve(s, p, 0);
                Line(i);
            }
            return;
        }
        const double tp = v_[p].turn, tq = v_[i + 1].turn;
        const bool peak = vi.weight > v_[p].weight && vi.weight > v_[i + 1].weight;
        const bool inflection = vi.turn * tp < 0 || vi.turn * tq < 0;
        if (peak && inflection) {
            if (!last) {
                Curve(s, i, 0);
                s = i;
                continue;
            }
            if (!vi.corner && !vi.brk)
                Curve(s, 0, 0);
            else {
                Curve(s, i, 0);
                Line(i);
            }
            return;
        }
        if (!vi.corner) {
            if (!last) {
                auto between = [](double a, double v, double b) {
                    return (a < v && v < b) || (b < v && v < a);
                };
                const bool in_x = between(v_[p].x, vi.x, v_[i + 1].x);
                const bool in_y = between(v_[p].y, vi.y, v_[i + 1].y);
                // Lying between its neighbours in just one axis means the outline turns back in
                // the other, so the run ends at that extreme: x 1, 2, 3 with y 3, 5, 4 cuts at the
                // middle vertex.
                if (in_x != in_y) {
                    Curve(s, i, 0);
                    s = i;
                }
                continue;
            }
            if (!vi.brk)
                Curve(s, 0, 0);
            else if (s == p && v_[s].brk) {
                Line(p);
                Line(i);
            } else {
                Curve(s, i, 0);
                Line(i);
            }
            return;
        }
        if (last) {
            Curve(s, i, 0);
            Line(i);
            return;
        }
        Curve(s, i, 0);
        s = i;
    }
}

void CurveFitter::Append(FixedPoint anchor, FixedPoint first, FixedPoint second)
{
    const int32_t m = path_->control_count;
    const int32_t bytes = (m + 1) * kPathControlPointBytes;
    if (!path_->control_points)
        path_->control_points = OktNewHandle(bytes);
    else
        OktSetHandleSize(path_->control_points, bytes);
    if (!path_->control_points || OktGetHandleSize(path_->control_points) < bytes)
        return;
    PathControlPoint* c = path_control_points(path_);
    c[m] = PathControlPoint{kCurveSegment, anchor, first, second};
    path_->control_count = int16_t(m + 1);
}

void CurveFitter::Line(int k)
{
    const VertexData& a = v_[k];
    const VertexData& b = v_[k + 1 <= n_ - 1 ? k + 1 : 0];
    const FixedPoint pa{to_fixed(a.x), to_fixed(a.y)}, pb{to_fixed(b.x), to_fixed(b.y)};
    Append(pa, pa, pb);
}

// Writes one cubic for the vertices a to b, or halves the run and tries again when it turns too
// far, misses the polygon or gets handles too long for the chord. A run with no vertex in between,
// or one 64 levels deep, is written without these limits.
void CurveFitter::Curve(int a, int b, int depth)
{
    // b = 0 stands for the closing copy in slot n, so a run can end where the ring began.
    const int bb = b == 0 ? n_ : b;
    if (bb <= a)
        return;
    const VertexData& va = v_[a];
    const VertexData& vb = v_[bb];
    const double cx = vb.x - va.x, cy = vb.y - va.y;
    const double chord = std::hypot(cx, cy);
    const bool can_split = bb - a >= 2 && depth < 64;
    auto split = [&] {
        const int m = (a + bb) / 2;
        Curve(a, m, depth + 1);
        Curve(m, b == 0 ? 0 : b, depth + 1);
    };
    double turning = 0;
    for (int k = a + 1; k < bb; ++k)
        turning += std::abs(v_[k].turn);
    // Turns are sines and add up to roughly the angle turned, so more than about a quarter turn is
    // halved: a = 2, bb = 7 splits at 4 into 2 to 4 and 4 to 7.
    if (turning > std::numbers::pi / 2 && can_split) {
        split();
        return;
    }
    const double tax = va.out_x, tay = va.out_y, tbx = vb.in_x, tby = vb.in_y;
    double best = 1000000.0, best_perp = 0, h1 = 0, h2 = 0;
    bool found = false;
    for (int k = a + 1; k < bb; ++k) {
        const VertexData& vk = v_[k];
        const double tkx = vk.in_x, tky = vk.in_y;
        // Each inner vertex proposes handle lengths: where its tangent line cuts the two end
        // tangents, times 4/3, because the middle tangent of a symmetric cubic cuts its handles at
        // three quarters. A cut 30 pixels out gives a handle of 40. A negative length would point
        // backwards and is rejected below.
        const double n1 = tky * (va.x - vk.x) - tkx * (va.y - vk.y);
        const double d1 = tkx * tay - tky * tax;
        const double n2 = tky * (vb.x - vk.x) - tkx * (vb.y - vk.y);
        const double d2 = tky * tbx - tkx * tby;
        const double k1 = 4.0 / 3.0 * (d1 != 0 ? n1 / d1 : n1);
        const double k2 = 4.0 / 3.0 * (d2 != 0 ? n2 / d2 : n2);
        if (k1 < 0 || k2 < 0)
            continue;
        // The proposed cubic's point at parameter 1/2, with (ex, ey) the direction there. The
        // vertex closest to its own point, measured along and across that direction, decides the
        // handles.
        const double mx = (va.x + vb.x) / 2 + 3.0 / 8.0 * (k1 * tax - k2 * tbx);
        const double my = (va.y + vb.y) / 2 + 3.0 / 8.0 * (k1 * tay - k2 * tby);
        double ex = cx - (k1 * tax + k2 * tbx) / 2, ey = cy - (k1 * tay + k2 * tby) / 2;
        const double elen = std::hypot(ex, ey);
        if (elen > 0) {
            ex /= elen;
            ey /= elen;
        }
        const double dx = vk.x - mx, dy = vk.y - my;
        const double perp = ey * dx - ex * dy;
        const double along = ex * dx + ey * dy;
        if (std::abs(perp) + std::abs(along) < best) {
            best = std::abs(perp) + std::abs(along);
            best_perp = perp;
            h1 = k1;
            h2 = k2;
            found = true;
        }
    }
    // Without a proposal both handles take a third of the chord. Otherwise a chosen vertex more
    // than 1.5 pixels beside the curve has the run halved.
    if (!found)
        h1 = h2 = chord * 0.33333334;
    else if (std::abs(best_perp) > 1.5 && can_split) {
        split();
        return;
    }
    const double ux = chord > 0 ? cx / chord : 0, uy = chord > 0 ? cy / chord : 0;
    // Neither handle may reach further along the chord than the chord is long. A zero chord makes
    // both sides 0 and passes.
    const bool fits = chord >= h1 * (tax * ux + tay * uy) && chord >= h2 * (tbx * ux + tby * uy);
    if (!fits && can_split) {
        split();
        return;
    }
    Append(FixedPoint{to_fixed(va.x), to_fixed(va.y)},
           FixedPoint{to_fixed(va.x + h1 * tax), to_fixed(va.y + h1 * tay)},
           FixedPoint{to_fixed(vb.x - h2 * tbx), to_fixed(vb.y - h2 * tby)});
}

} // namespace

void fit_path_curves(PathRecord* path, DocumentRecord* document)
{
    if (!path->group) {
        clean_polygon(path);
        const FixedPoint* p = path_points(path);
        const int n = path->point_count;
        if (p && n >= 3) {
            const int32_t bytes = int32_t(sizeof(VertexData)) * (n + 1);
            tile_cache_make_room(bytes);
            OktHandle block = OktNewHandleClear(bytes);
            if (!block) {
                curve_fit_failed = true;
                return;
            }
            auto* v = reinterpret_cast<VertexData*>(*block);
            const bool mine = begin_path_tree_visit(path);
            for (int i = 0; i < n; ++i) {
                v[i].x = p[i].x / 65536.0;
                v[i].y = p[i].y / 65536.0;
            }
            for (int i = 0; i < n; ++i) {
                const VertexData& prev = v[(i + n - 1) % n];
                v[i].weight = std::hypot(v[i].x - prev.x, v[i].y - prev.y);
            }
            end_path_tree_visit(path, mine);
            // Prepare needs the polygon's bounds, taken after cleaning; once the curve exists they
            // are replaced by the bounds of its anchors and handles.
            compute_path_bounds(path);
            CurveFitter fitter(path, v, n);
            fitter.Prepare(path->bounds);
            fitter.Fit();
            OktDisposeHandle(block);
            path->flags |= uint16_t(kPathControlPoints | kPathSelected);
            control_point_bounds(path, &path->bounds);
        }
    }
    for_each_path_node(&(path)->children,
                       [document](PathRecord* child) { fit_path_curves(child, document); });
}
