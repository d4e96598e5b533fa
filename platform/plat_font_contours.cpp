#include "platform/plat_font_contours.h"

#include <algorithm>

namespace {

int32_t to_fixed(int64_t units)
{
    return int32_t(std::clamp<int64_t>(units, INT16_MIN, INT16_MAX)) * 65536;
}

PlatFixedPoint fixed_point(const PlatTaggedPoint& p)
{
    return PlatFixedPoint{to_fixed(p.x), to_fixed(p.y)};
}

PlatFixedPoint midpoint(PlatFixedPoint a, PlatFixedPoint b)
{
    return PlatFixedPoint{int32_t((int64_t(a.x) + b.x) / 2), int32_t((int64_t(a.y) + b.y) / 2)};
}

// Builds into a contour whose records (and their point blocks) are reused as they stand:
// `finish` drops the ones not reached.
class ContourBuilder {
  public:
    explicit ContourBuilder(PlatOutlineContour& contour) : contour_(contour) {}

    void add(const PlatTaggedPoint& p)
    {
        switch (p.kind) {
        case PlatPointKind::kOnCurve:
            on_point(fixed_point(p));
            break;
        case PlatPointKind::kQuadraticControl:
            control(fixed_point(p), PlatCurveKind::kQuadratic);
            break;
        case PlatPointKind::kCubicControl:
            control(fixed_point(p), PlatCurveKind::kCubic);
            break;
        }
    }
    // Ends the contour: controls still open curve back to the start.
    void finish()
    {
        if (!pending_.empty())
            finish_curve(contour_.start);
        contour_.records.resize(used_);
    }

  private:
    void on_point(PlatFixedPoint p)
    {
        if (!pending_.empty()) {
            finish_curve(p);
            return;
        }
        record_of(PlatCurveKind::kLine).points.push_back(p);
    }
    void control(PlatFixedPoint p, PlatCurveKind kind)
    {
        if (!pending_.empty() && pending_kind_ != kind)
            pending_.clear(); // a malformed mix: the stray controls are dropped
        pending_kind_ = kind;
        pending_.push_back(p);
    }
    void finish_curve(PlatFixedPoint end)
    {
        if (pending_kind_ == PlatCurveKind::kCubic && pending_.size() != 2) {
            pending_.clear(); // not a cubic piece: reach the end with a line
            on_point(end);
            return;
        }
        PlatOutlineRecord& record = record_of(pending_kind_);
        record.points.insert(record.points.end(), pending_.begin(), pending_.end());
        record.points.push_back(end);
        pending_.clear();
    }
    // The last record when it is of this kind and may grow, else a new one.
    // A quadratic record ends at its only on-curve point, so it never grows.
    PlatOutlineRecord& record_of(PlatCurveKind kind)
    {
        auto& records = contour_.records;
        if (used_ == 0 || records[used_ - 1].kind != kind || kind == PlatCurveKind::kQuadratic) {
            if (used_ == records.size())
                records.emplace_back();
            records[used_].kind = kind;
            records[used_].points.clear();
            ++used_;
        }
        return records[used_ - 1];
    }

    PlatOutlineContour& contour_;
    size_t used_ = 0; // records built so far
    std::vector<PlatFixedPoint> pending_;
    PlatCurveKind pending_kind_ = PlatCurveKind::kLine;
};

} // namespace

void plat_build_contour(const std::vector<PlatTaggedPoint>& points, PlatOutlineContour* into)
{
    PlatOutlineContour& contour = *into;
    const size_t n = points.size();
    if (n == 0) {
        contour = PlatOutlineContour{};
        return;
    }
    const auto on_curve = std::find_if(points.begin(), points.end(), [](const PlatTaggedPoint& p) {
        return p.kind == PlatPointKind::kOnCurve;
    });
    const bool all_controls = on_curve == points.end();
    const size_t start = all_controls ? 0 : size_t(on_curve - points.begin());
    contour.start = all_controls ? midpoint(fixed_point(points[n - 1]), fixed_point(points[0]))
                                 : fixed_point(points[start]);
    ContourBuilder builder(contour);
    // Every point after the start, once round; all of them when the start is
    // between points.
    const size_t first_after = all_controls ? 0 : start + 1;
    const size_t count_after = all_controls ? n : n - 1;
    for (size_t k = 0; k < count_after; ++k)
        builder.add(points[(first_after + k) % n]);
    builder.finish();
    // The system leaves the closing line implicit.
    auto& records = contour.records;
    if (!records.empty() && records.back().kind == PlatCurveKind::kLine &&
        records.back().points.back() == contour.start) {
        records.back().points.pop_back();
        if (records.back().points.empty())
            records.pop_back();
    }
}

PlatOutlineContour plat_build_contour(const std::vector<PlatTaggedPoint>& points)
{
    PlatOutlineContour contour;
    plat_build_contour(points, &contour);
    return contour;
}
