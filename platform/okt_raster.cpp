#include "platform/okt_raster.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/okt_regions.h"

namespace {

// A span repeated over rows, in 32-bit coordinates: [left, right) of the
// rows [top, bottom).
struct RowsSpan {
    int32_t top = 0, bottom = 0, left = 0, right = 0;
};

constexpr int32_t kRgnMin = INT16_MIN;
constexpr int32_t kRgnMax = INT16_MAX;

// Floor of n / d for d > 0, whatever the sign of n.
constexpr int64_t floor_div(int64_t n, int64_t d)
{
    const int64_t q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
}

constexpr int64_t ceil_div(int64_t n, int64_t d)
{
    return floor_div(n + d - 1, d);
}

// Collects spans over rows in any order and writes them as a region: a band
// for each stretch of rows where the same spans apply, their spans sorted
// and merged, cut to the 16-bit range, equal neighbouring bands joined.
class SpanCollector {
  public:
    void add(int32_t y, int32_t left, int32_t right) { add_rows(y, y + 1, left, right); }
    void add_rows(int32_t top, int32_t bottom, int32_t left, int32_t right)
    {
        if (top < bottom && left < right)
            spans_.push_back(RowsSpan{top, bottom, left, right});
    }

    void write(OktRegion* dst)
    {
        // The rows where the set of spans changes.
        std::vector<int32_t> edges;
        edges.reserve(2 * spans_.size());
        for (const RowsSpan& s : spans_) {
            edges.push_back(s.top);
            edges.push_back(s.bottom);
        }
        std::sort(edges.begin(), edges.end());
        edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
        std::sort(spans_.begin(), spans_.end(),
                  [](const RowsSpan& a, const RowsSpan& b) { return a.top < b.top; });

        OktRegion out;
        std::vector<RowsSpan> active;
        std::vector<OktRgnSpan> row;
        size_t next = 0;
        for (size_t e = 0; e + 1 < edges.size(); ++e) {
            const int32_t top = edges[e], bottom = edges[e + 1];
            std::erase_if(active, [&](const RowsSpan& s) { return s.bottom <= top; });
            for (; next < spans_.size() && spans_[next].top == top; ++next)
                active.push_back(spans_[next]);
            std::sort(active.begin(), active.end(),
                      [](const RowsSpan& a, const RowsSpan& b) { return a.left < b.left; });
            row.clear();
            for (const RowsSpan& s : active)
                merge_into(row, s);
            append_band(out, std::max(top, kRgnMin), std::min(bottom, kRgnMax), row);
        }
        finish_bounds(out);
        *dst = std::move(out);
    }

  private:
    // Appends a span (clipped to 16 bits) to a row sorted by left edge,
    // joining it with the last span when they overlap or touch.
    static void merge_into(std::vector<OktRgnSpan>& row, const RowsSpan& s)
    {
        const int32_t left = std::max(s.left, kRgnMin);
        const int32_t right = std::min(s.right, kRgnMax);
        if (left >= right)
            return;
        if (!row.empty() && left <= row.back().right) {
            row.back().right = int16_t(std::max<int32_t>(row.back().right, right));
            return;
        }
        row.push_back(OktRgnSpan{int16_t(left), int16_t(right)});
    }

    static bool same_spans(const OktRegion& rgn, const OktRgnBand& band, const std::vector<OktRgnSpan>& row)
    {
        const auto spans = rgn.spans_of(band);
        return std::equal(spans.begin(), spans.end(), row.begin(), row.end());
    }

    static void append_band(OktRegion& rgn, int32_t top, int32_t bottom, const std::vector<OktRgnSpan>& row)
    {
        if (top >= bottom || row.empty())
            return;
        if (!rgn.bands.empty()) {
            OktRgnBand& last = rgn.bands.back();
            if (last.bottom == top && same_spans(rgn, last, row)) {
                last.bottom = int16_t(bottom);
                return;
            }
        }
        rgn.bands.push_back(
            OktRgnBand{int16_t(top), int16_t(bottom), uint32_t(rgn.spans.size()), uint32_t(row.size())});
        rgn.spans.insert(rgn.spans.end(), row.begin(), row.end());
    }

    static void finish_bounds(OktRegion& rgn)
    {
        rgn.bounds = OktRect{};
        if (rgn.bands.empty())
            return;
        int16_t left = INT16_MAX, right = INT16_MIN;
        for (const OktRgnBand& band : rgn.bands) {
            left = std::min(left, rgn.spans[band.first].left);
            right = std::max(right, rgn.spans[band.first + band.count - 1].right);
        }
        rgn.bounds = OktRect{rgn.bands.front().top, left, rgn.bands.back().bottom, right};
    }

    std::vector<RowsSpan> spans_;
};

// How far in from the left (and the right) row k of a corner oval ow wide
// and oh high reaches, k counted from the oval's nearer horizontal edge.
// Pixel centres inside or on the ellipse count; each row keeps at least its
// middle pixel or two, and the middle rows are whole, so every oval touches
// all four sides of its rectangle.
int32_t corner_inset(int32_t ow, int32_t oh, int32_t k)
{
    if (k >= (oh - 1) / 2)
        return 0;
    // Doubled coordinates about the oval's centre: the row's centre lies at
    // y = 2k + 1 - oh, a pixel centre at x = 2s + 1 - ow; inside when
    // x^2 oh^2 + y^2 ow^2 <= ow^2 oh^2, i.e. |x| <= m.
    const uint64_t w = uint64_t(ow), h = uint64_t(oh);
    const int64_t y = 2 * int64_t(k) + 1 - oh;
    const uint64_t limit = w * w * (h * h - uint64_t(y * y));
    auto fits = [&](uint64_t m) { return m * m * h * h <= limit; };
    uint64_t m = uint64_t(std::sqrt(double(limit)) / double(h));
    while (m > 0 && !fits(m))
        --m;
    while (fits(m + 1))
        ++m;
    const int64_t inset = ceil_div(int64_t(ow) - 1 - int64_t(m), 2);
    return int32_t(std::clamp<int64_t>(inset, 0, (ow - 1) / 2));
}

// A round rectangle in 32-bit coordinates; corners already clamped to its size.
struct RoundRect {
    int32_t top = 0, left = 0, bottom = 0, right = 0;
    int32_t ow = 0, oh = 0;

    static RoundRect make(const OktRect& r, OktPoint corners)
    {
        RoundRect rr{r.top, r.left, r.bottom, r.right, 0, 0};
        rr.ow = std::clamp<int32_t>(corners.h, 0, std::max(rr.right - rr.left, 0));
        rr.oh = std::clamp<int32_t>(corners.v, 0, std::max(rr.bottom - rr.top, 0));
        return rr;
    }
    bool empty() const { return bottom <= top || right <= left; }
    // Inset by the pen, the corners shrinking by twice the pen.
    RoundRect inset(OktPoint pen) const
    {
        return RoundRect{top + pen.v,
                         left + pen.h,
                         bottom - pen.v,
                         right - pen.h,
                         std::max(ow - 2 * pen.h, 0),
                         std::max(oh - 2 * pen.v, 0)};
    }
    // Adds the shape's rows: the corner rows one by one, the straight middle
    // as one stretch.
    void add_to(SpanCollector& out) const
    {
        if (empty())
            return;
        const int32_t cornerRows = (oh - 1) / 2; // from each edge; the middle rows are whole
        for (int32_t k = 0; k < cornerRows; ++k) {
            const int32_t s = corner_inset(ow, oh, k);
            out.add(top + k, left + s, right - s);
            out.add(bottom - 1 - k, left + s, right - s);
        }
        out.add_rows(top + cornerRows, bottom - cornerRows, left, right);
    }
};

void add_line(SpanCollector& out, OktPoint a, OktPoint b, OktPoint pen)
{
    if (pen.h <= 0 || pen.v <= 0)
        return;
    const bool x_major = std::abs(b.h - a.h) >= std::abs(b.v - a.v);
    if (x_major ? a.h > b.h : a.v > b.v)
        std::swap(a, b);
    const int32_t y0 = std::min(a.v, b.v), y1 = std::max(a.v, b.v);
    // The one-pixel line's run [first[i], last[i]] on row y0 + i.
    std::vector<int32_t> first(size_t(y1 - y0 + 1), INT32_MAX), last(size_t(y1 - y0 + 1), INT32_MIN);
    const int32_t major = x_major ? b.h - a.h : b.v - a.v;
    const int32_t minor = x_major ? b.v - a.v : b.h - a.h;
    for (int32_t i = 0; i <= major; ++i) {
        // The minor coordinate rounded to nearest, half up.
        const int32_t step =
            major == 0 ? 0 : int32_t(floor_div(2 * int64_t(i) * minor + major, 2 * int64_t(major)));
        const int32_t x = x_major ? a.h + i : a.h + step;
        const int32_t y = x_major ? a.v + step : a.v + i;
        const size_t row = size_t(y - y0);
        first[row] = std::min(first[row], x);
        last[row] = std::max(last[row], x);
    }
    // The pen's rectangles cover, on row y, the runs of rows y - pen.v + 1 .. y;
    // the runs move monotonically, so the ends of that window hold the extremes.
    for (int32_t y = y0; y < y1 + pen.v; ++y) {
        const size_t lo = size_t(std::max(y - pen.v + 1, y0) - y0);
        const size_t hi = size_t(std::min(y, y1) - y0);
        out.add(y, std::min(first[lo], first[hi]), std::max(last[lo], last[hi]) + pen.h);
    }
}

void add_edges(SpanCollector& out, std::span<const OktRasterEdge> edges)
{
    struct Crossing {
        int32_t y, x; // the first pixel of row y whose centre lies right of the edge
    };
    std::vector<Crossing> crossings;
    for (const OktRasterEdge& edge : edges) {
        OktPoint p = edge.a, q = edge.b;
        if (p.v == q.v)
            continue;
        if (p.v > q.v)
            std::swap(p, q);
        // Row y's centre line (y + 1/2) meets the edge at 2x = n / d.
        const int64_t d = q.v - p.v;
        for (int32_t y = p.v; y < q.v; ++y) {
            const int64_t n = 2 * int64_t(p.h) * d + (2 * int64_t(y) + 1 - 2 * int64_t(p.v)) * (q.h - p.h);
            crossings.push_back(Crossing{y, int32_t(ceil_div(n - d, 2 * d))});
        }
    }
    std::sort(crossings.begin(), crossings.end(),
              [](const Crossing& a, const Crossing& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    for (size_t i = 0; i + 1 < crossings.size();) {
        if (crossings[i].y != crossings[i + 1].y) { // an odd crossing left over: outlines not closed
            ++i;
            continue;
        }
        out.add(crossings[i].y, crossings[i].x, crossings[i + 1].x);
        i += 2;
    }
}

} // namespace

void OktRasterRoundRect(OktRegion* dst, const OktRect& r, OktPoint corners)
{
    SpanCollector out;
    RoundRect::make(r, corners).add_to(out);
    out.write(dst);
}

size_t OktRasterRoundRectRuns(const OktRect& r, OktPoint corners, OktRasterRun* out, size_t capacity)
{
    const RoundRect rr = RoundRect::make(r, corners);
    if (rr.empty())
        return 0;
    const int32_t cornerRows = (rr.oh - 1) / 2;
    const size_t runs = 2 * size_t(std::max(cornerRows, 0)) + 1;
    if (runs > capacity)
        return runs;
    size_t n = 0;
    for (int32_t k = 0; k < cornerRows; ++k) {
        const int32_t s = corner_inset(rr.ow, rr.oh, k);
        out[n++] = OktRasterRun{rr.top + k, rr.top + k + 1, rr.left + s, rr.right - s};
        out[n++] = OktRasterRun{rr.bottom - 1 - k, rr.bottom - k, rr.left + s, rr.right - s};
    }
    out[n++] = OktRasterRun{rr.top + cornerRows, rr.bottom - cornerRows, rr.left, rr.right};
    return n;
}

void OktRasterRoundRectFrame(OktRegion* dst, const OktRect& r, OktPoint corners, OktPoint pen)
{
    if (pen.h <= 0 || pen.v <= 0) {
        OktSetEmptyRgn(dst);
        return;
    }
    const RoundRect outer = RoundRect::make(r, corners);
    SpanCollector outerRows, innerRows;
    outer.add_to(outerRows);
    outer.inset(pen).add_to(innerRows);
    OktRegion inner;
    outerRows.write(dst);
    innerRows.write(&inner);
    OktDiffRgn(dst, &inner, dst);
}

void OktRasterLine(OktRegion* dst, OktPoint a, OktPoint b, OktPoint pen)
{
    SpanCollector out;
    add_line(out, a, b, pen);
    out.write(dst);
}

void OktRasterPolyline(OktRegion* dst, std::span<const OktPoint> points, OktPoint pen)
{
    SpanCollector out;
    for (size_t i = 1; i < points.size(); ++i)
        add_line(out, points[i - 1], points[i], pen);
    out.write(dst);
}

void OktRasterEdges(OktRegion* dst, std::span<const OktRasterEdge> edges)
{
    SpanCollector out;
    add_edges(out, edges);
    out.write(dst);
}

void OktRasterPolygon(OktRegion* dst, std::span<const OktPoint> points)
{
    std::vector<OktRasterEdge> edges;
    edges.reserve(points.size());
    for (size_t i = 0; i < points.size(); ++i)
        edges.push_back(OktRasterEdge{points[i], points[(i + 1) % points.size()]});
    OktRasterEdges(dst, edges);
}
