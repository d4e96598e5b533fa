/*
 * Removes the loops a closed polygon makes when it crosses itself. remove_path_self_intersections
 * looks for one crossing at a time, compares the perimeters of the two loops that meet there,
 * keeps the longer one and starts over until no crossing is found. The search sorts the edges into
 * horizontal bands, so that an edge is tested only against edges near it in y. Polygons hold n
 * points plus a closing copy of the first at index n, which edge n - 1 needs.
 */
#include "shapes/paths/path_self_intersections.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/okt_memory.h"
#include "shapes/paths/path_record.h"
#include "shapes/paths/path_widen.h"

namespace {

struct EdgeBox {
    int32_t left, top, right, bottom;
};

EdgeBox box_of(FixedPoint a, FixedPoint b)
{
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

bool overlap(const EdgeBox& a, const EdgeBox& b)
{
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// Edges bucketed by bands of y, so that each edge meets only its neighbours.
class EdgeBands {
  public:
    EdgeBands(const FixedPoint* p, int n) : boxes_(size_t(n))
    {
        int32_t top = INT32_MAX, bottom = INT32_MIN;
        for (int i = 0; i < n; ++i) {
            boxes_[size_t(i)] = box_of(p[i], p[i + 1]);
            top = std::min(top, boxes_[size_t(i)].top);
            bottom = std::max(bottom, boxes_[size_t(i)].bottom);
        }
        top_ = top;
        const int bands = std::max(1, std::min(n / 4, 4096));
        // Rounding past the exact quotient keeps the bottom y inside the last band: 40 edges over
        // a height of 655360 give 10 bands of 65537, and 655360 / 65537 is 9.
        band_height_ = std::max<int64_t>(1, (int64_t(bottom) - top + bands) / bands);
        bands_.resize(size_t(bands));
        for (int i = 0; i < n; ++i)
            for (int b = band(boxes_[size_t(i)].top); b <= band(boxes_[size_t(i)].bottom); ++b)
                bands_[size_t(b)].push_back(i);
    }
    const EdgeBox& box(int i) const { return boxes_[size_t(i)]; }
    // The edges above `i` whose boxes overlap edge i's, in increasing order.
    void candidates(int i, std::vector<int>* out) const
    {
        out->clear();
        const EdgeBox& b = boxes_[size_t(i)];
        for (int k = band(b.top); k <= band(b.bottom); ++k)
            for (int j : bands_[size_t(k)])
                if (j > i && overlap(b, boxes_[size_t(j)]))
                    out->push_back(j);
        // An edge spanning several bands is met once in each, so repeats must go; the sort also
        // makes the first hit the one with the smallest j.
        std::sort(out->begin(), out->end());
        out->erase(std::unique(out->begin(), out->end()), out->end());
    }

  private:
    int band(int32_t y) const
    {
        return int(std::clamp<int64_t>((int64_t(y) - top_) / band_height_, 0, int64_t(bands_.size()) - 1));
    }
    std::vector<EdgeBox> boxes_;
    std::vector<std::vector<int>> bands_;
    int32_t top_ = 0;
    int64_t band_height_ = 1;
};

// Solves for the crossing of edges i and j with cross products. For (0, 0)-(10, 0) and (5, -5)-(5,
// 5) the denominator is 100 and both f and q come out as 0.5. The outputs are written only on
// success.
bool crossing_of(const FixedPoint* p, int i, int j, FixedPoint* x, double* f, double* q)
{
    const FixedPoint a = p[i], b = p[i + 1], c = p[j], d = p[j + 1];
    const double ax = double(b.x) - a.x, ay = double(b.y) - a.y;
    const double bx = double(d.x) - c.x, by = double(d.y) - c.y;
    const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    if (la == 0 || lb == 0)
        return false;
    // 2.30 unit vectors: parallel when their cross products are equal.
    const int64_t uax = std::llround(ax / la * 1073741824.0), uay = std::llround(ay / la * 1073741824.0);
    const int64_t ubx = std::llround(bx / lb * 1073741824.0), uby = std::llround(by / lb * 1073741824.0);
    if (uax * uby == uay * ubx)
        return false;
    const double denom = ax * by - ay * bx;
    const double cx = double(c.x) - a.x, cy = double(c.y) - a.y;
    double ff = (cx * by - cy * bx) / denom;
    const FixedPoint cross{int32_t(std::lround(a.x + ff * ax)), int32_t(std::lround(a.y + ff * ay))};
    double qq = (cx * ay - cy * ax) / denom;
    // The crossing is rounded to whole fixed-point units, so a position at an end is set to
    // exactly 0 or 1 to agree with the rounded point.
    if (cross.x == d.x && cross.y == d.y)
        qq = 1.0;
    else if (cross.x == c.x && cross.y == c.y)
        qq = 0;
    if (cross.x == b.x && cross.y == b.y)
        ff = 1.0;
    else if (cross.x == a.x && cross.y == a.y)
        return false;
    // An edge owns its end but not its start, so a crossing at a vertex is not taken for both
    // edges that meet there.
    if (!(ff > 0 && ff <= 1.0 && qq > 0 && qq <= 1.0))
        return false;
    *x = cross;
    *f = ff;
    *q = qq;
    return true;
}

double edge_length(const FixedPoint* p, int k)
{
    return std::hypot(double(p[k + 1].x) - p[k].x, double(p[k + 1].y) - p[k].y);
}

} // namespace

bool find_first_self_crossing(const FixedPoint* p, int n, int* i_out, int* j_out, FixedPoint* x, double* f,
                              double* q)
{
    // With three edges every pair shares a vertex.
    if (n < 4)
        return false;
    const EdgeBands bands(p, n);
    std::vector<int> candidates;
    for (int i = 0; i < n; ++i) {
        bands.candidates(i, &candidates);
        for (int j : candidates) {
            if (j == i + 1 || (i == 0 && j == n - 1))
                continue;
            if (crossing_of(p, i, j, x, f, q)) {
                *i_out = i;
                *j_out = j;
                return true;
            }
        }
    }
    return false;
}

void remove_path_self_intersections(PathRecord* path)
{
    for (;;) {
        const bool mine = begin_path_tree_visit(path);
        FixedPoint* p = path_points(path);
        const int n = path->point_count;
        int i = 0, j = 0;
        FixedPoint x;
        double f = 0, q = 0;
        if (!p || !find_first_self_crossing(p, n, &i, &j, &x, &f, &q)) {
            end_path_tree_visit(path, mine);
            return;
        }
        // Length of the loop that leaves the crossing through vertices i + 1 to j: the rest of
        // edge i, the whole edges between, and edge j up to the crossing.
        double inner = (1 - f) * edge_length(p, i) + q * edge_length(p, j);
        double total = 0;
        for (int k = 0; k < n; ++k) {
            total += edge_length(p, k);
            if (k > i && k < j)
                inner += edge_length(p, k);
        }
        int count = 0;
        // Either branch leaves fewer points than before, so the outer loop must end. With n = 6, i
        // = 1 and j = 4, cutting the inner loop leaves p0, p1, x, p5, and keeping it leaves x, p2,
        // p3, p4.
        if (inner < total - inner) {
            p[i + 1] = x;
            std::memmove(p + i + 2, p + j + 1, size_t(n - j) * sizeof(FixedPoint));
            count = n - (j - i - 1);
        } else {
            std::vector<FixedPoint> loop;
            loop.reserve(size_t(j - i + 2));
            loop.push_back(x);
            for (int k = i + 1; k <= j; ++k)
                loop.push_back(p[k]);
            loop.push_back(x);
            std::copy(loop.begin(), loop.end(), p);
            count = j - i + 1;
        }
        path->point_count = int16_t(count);
        p[count] = p[0];
        end_path_tree_visit(path, mine);
        OktSetHandleSize(path->points, (count + 1) * 8);
    }
}
