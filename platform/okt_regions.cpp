#include "platform/okt_regions.h"

#include <algorithm>
#include <limits>
#include <new>
#include <utility>

namespace {

// Every edge a region can have: pixels run from -32768 to 32766.
constexpr int32_t kEdgeMin = std::numeric_limits<int16_t>::min();
constexpr int32_t kEdgeMax = std::numeric_limits<int16_t>::max();
constexpr int32_t kNoEdge = std::numeric_limits<int32_t>::max();

int16_t clip_edge(int32_t v)
{
    return int16_t(std::clamp(v, kEdgeMin, kEdgeMax));
}

// A set operation as its truth table: bit (2 * inA + inB) says whether a
// pixel in A (or not) and in B (or not) belongs to the result.
enum class SetOp : uint8_t {
    Union = 0b1110,
    Sect = 0b1000,
    Diff = 0b0100,
    Xor = 0b0110,
};

constexpr bool keeps(SetOp op, bool inA, bool inB)
{
    return (uint8_t(op) >> (2 * int(inA) + int(inB))) & 1;
}

using Spans = std::span<const OktRgnSpan>;

// Combines two sorted span lists in one pass over their edges. Only changes
// of membership make edges, so the output has no touching spans.
template <SetOp op> void combine_spans(Spans a, Spans b, std::vector<OktRgnSpan>& out)
{
    // A band of one side only is the common case outside the rows both share.
    if (a.empty() || b.empty()) {
        if (keeps(op, !a.empty(), !b.empty()))
            out.insert(out.end(), a.empty() ? b.begin() : a.begin(), a.empty() ? b.end() : a.end());
        return;
    }
    size_t i = 0, j = 0;
    bool inA = false, inB = false, inOut = false;
    int16_t start = 0;
    for (;;) {
        const int32_t xa = i < a.size() ? (inA ? a[i].right : a[i].left) : kNoEdge;
        const int32_t xb = j < b.size() ? (inB ? b[j].right : b[j].left) : kNoEdge;
        const int32_t x = std::min(xa, xb);
        if (x == kNoEdge)
            return;
        if (xa == x) {
            i += inA;
            inA = !inA;
        }
        if (xb == x) {
            j += inB;
            inB = !inB;
        }
        const bool now = keeps(op, inA, inB);
        if (now == inOut)
            continue;
        if (now)
            start = int16_t(x);
        else
            out.push_back({start, int16_t(x)});
        inOut = now;
    }
}

// Builds a region band by band in canonical form: bands without spans are
// left out and a band equal to the one right above it extends that one.
// The storage is kept from one operation to the next; finishing swaps it
// with the destination's, so the destination may be an input until then.
class RegionBuilder {
  public:
    void begin()
    {
        bands_.clear();
        spans_.clear();
    }

    std::vector<OktRgnSpan>& spans() { return spans_; }

    // Closes the band of the spans added since the last close.
    void close_band(int16_t top, int16_t bottom)
    {
        const uint32_t first = bands_.empty() ? 0 : bands_.back().first + bands_.back().count;
        const auto count = uint32_t(spans_.size() - first);
        if (count == 0)
            return;
        if (bottom <= top) {
            spans_.resize(first);
            return;
        }
        if (!bands_.empty()) {
            OktRgnBand& above = bands_.back();
            if (above.bottom == top && above.count == count &&
                std::equal(spans_.begin() + above.first, spans_.begin() + first, spans_.begin() + first)) {
                above.bottom = bottom;
                spans_.resize(first);
                return;
            }
        }
        bands_.push_back({top, bottom, first, count});
    }

    void finish(OktRegion* dst)
    {
        std::swap(dst->bands, bands_);
        std::swap(dst->spans, spans_);
        dst->bounds = bounds_of(*dst);
    }

  private:
    static OktRect bounds_of(const OktRegion& r)
    {
        if (r.bands.empty())
            return OktRect{};
        OktRect b{r.bands.front().top, int16_t(kEdgeMax), r.bands.back().bottom, int16_t(kEdgeMin)};
        for (const OktRgnBand& band : r.bands) {
            b.left = std::min(b.left, r.spans[band.first].left);
            b.right = std::max(b.right, r.spans[band.first + band.count - 1].right);
        }
        return b;
    }

    std::vector<OktRgnBand> bands_;
    std::vector<OktRgnSpan> spans_;
};

RegionBuilder& builder()
{
    static RegionBuilder b; // user-interface thread only, as every region call
    return b;
}

// One merge pass over both band lists: each stretch of rows where neither
// side changes becomes one band of the combined spans.
template <SetOp op> void combine(const OktRegion& a, const OktRegion& b, OktRegion* dst)
{
    RegionBuilder& out = builder();
    out.begin();
    size_t ia = 0, ib = 0;
    int32_t y = kEdgeMin;
    for (;;) {
        const int32_t ta = ia < a.bands.size() ? std::max<int32_t>(a.bands[ia].top, y) : kNoEdge;
        const int32_t tb = ib < b.bands.size() ? std::max<int32_t>(b.bands[ib].top, y) : kNoEdge;
        const int32_t y0 = std::min(ta, tb);
        if (y0 == kNoEdge)
            break;
        const bool inA = ta == y0, inB = tb == y0;
        const int32_t y1 = std::min(inA ? a.bands[ia].bottom : ta, inB ? b.bands[ib].bottom : tb);
        combine_spans<op>(inA ? a.spans_of(a.bands[ia]) : Spans{}, inB ? b.spans_of(b.bands[ib]) : Spans{},
                          out.spans());
        out.close_band(int16_t(y0), int16_t(y1));
        ia += inA && a.bands[ia].bottom == y1;
        ib += inB && b.bands[ib].bottom == y1;
        y = y1;
    }
    out.finish(dst);
}

bool bounds_meet(const OktRect& a, const OktRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Rebuilds `rgn` with its rows moved by dv and every span's left and right
// edges by dLeft and dRight, clipped to the 16-bit range; spans that come to
// overlap or touch are joined.
void remap(OktRegion* rgn, int32_t dLeft, int32_t dRight, int32_t dv)
{
    RegionBuilder& out = builder();
    out.begin();
    std::vector<OktRgnSpan>& spans = out.spans();
    for (const OktRgnBand& band : rgn->bands) {
        const size_t first = spans.size();
        for (const OktRgnSpan& s : rgn->spans_of(band)) {
            const int16_t left = clip_edge(s.left + dLeft), right = clip_edge(s.right + dRight);
            if (left >= right)
                continue;
            if (spans.size() > first && spans.back().right >= left)
                spans.back().right = std::max(spans.back().right, right);
            else
                spans.push_back({left, right});
        }
        out.close_band(clip_edge(band.top + dv), clip_edge(band.bottom + dv));
    }
    out.finish(rgn);
}

// The spans given over rows [top, bottom), clipped to the 16-bit range.
OktRegion band_region(int32_t top, int32_t bottom, Spans spans)
{
    OktRegion r;
    const int16_t t = clip_edge(top), b = clip_edge(bottom);
    if (t >= b || spans.empty())
        return r;
    r.spans.assign(spans.begin(), spans.end());
    r.bands.push_back({t, b, 0, uint32_t(spans.size())});
    r.bounds = {t, spans.front().left, b, spans.back().right};
    return r;
}

// The union of all the parts, merged pairwise so that the work grows as
// n log n however much the parts overlap.
void union_all(std::vector<OktRegion>& parts, OktRegion* dst)
{
    while (parts.size() > 1) {
        const size_t pairs = parts.size() / 2;
        for (size_t k = 0; k < pairs; ++k)
            combine<SetOp::Union>(parts[2 * k], parts[2 * k + 1], &parts[k]);
        if (parts.size() % 2 != 0)
            parts[pairs] = std::move(parts.back());
        parts.resize(parts.size() - pairs);
    }
    if (parts.empty())
        OktSetEmptyRgn(dst);
    else
        *dst = std::move(parts.front());
}

// Grows every band by `d` rows up and down.
void grow_vertically(OktRegion* rgn, int32_t d)
{
    std::vector<OktRegion> parts;
    parts.reserve(rgn->bands.size());
    for (const OktRgnBand& band : rgn->bands)
        parts.push_back(band_region(band.top - d, band.bottom + d, rgn->spans_of(band)));
    union_all(parts, rgn);
}

// Keeps the pixels whose column is in the region for `d` rows up and down:
// the region minus everything within `d` rows of a pixel outside it (rows
// beyond the 16-bit range count as outside).
void shrink_vertically(OktRegion* rgn, int32_t d)
{
    const OktRgnSpan everything[] = {{int16_t(kEdgeMin), int16_t(kEdgeMax)}};
    std::vector<OktRegion> outside;
    std::vector<OktRgnSpan> gaps;
    int32_t above = kEdgeMin - 1; // where the rows outside above the band begin
    for (const OktRgnBand& band : rgn->bands) {
        if (band.top > above)
            outside.push_back(band_region(above - d, band.top + d, everything));
        gaps.clear();
        combine_spans<SetOp::Diff>(everything, rgn->spans_of(band), gaps);
        outside.push_back(band_region(band.top - d, band.bottom + d, gaps));
        above = band.bottom;
    }
    outside.push_back(band_region(above - d, kEdgeMax + 1 + d, everything));
    OktRegion removed;
    union_all(outside, &removed);
    combine<SetOp::Diff>(*rgn, removed, rgn);
}

std::span<const OktRgnSpan>::iterator first_span_ending_after(Spans spans, int32_t x)
{
    return std::upper_bound(spans.begin(), spans.end(), x,
                            [](int32_t v, const OktRgnSpan& s) { return v < s.right; });
}

} // namespace

OktRegion* OktNewRgn()
{
    return new (std::nothrow) OktRegion;
}

void OktDisposeRgn(OktRegion* rgn)
{
    delete rgn;
}

void OktCopyRgn(const OktRegion* src, OktRegion* dst)
{
    if (src != dst)
        *dst = *src;
}

void OktSetEmptyRgn(OktRegion* rgn)
{
    rgn->bands.clear();
    rgn->spans.clear();
    rgn->bounds = OktRect{};
}

void OktSetRectRgn(OktRegion* rgn, int16_t left, int16_t top, int16_t right, int16_t bottom)
{
    OktSetEmptyRgn(rgn);
    if (right <= left || bottom <= top)
        return;
    rgn->spans.push_back({left, right});
    rgn->bands.push_back({top, bottom, 0, 1});
    rgn->bounds = OktRect{top, left, bottom, right};
}

void OktRectRgn(OktRegion* rgn, const OktRect* r)
{
    OktSetRectRgn(rgn, r->left, r->top, r->right, r->bottom);
}

void OktUnionRgn(const OktRegion* a, const OktRegion* b, OktRegion* dst)
{
    if (b->bands.empty() || a == b)
        OktCopyRgn(a, dst);
    else if (a->bands.empty())
        OktCopyRgn(b, dst);
    else
        combine<SetOp::Union>(*a, *b, dst);
}

void OktSectRgn(const OktRegion* a, const OktRegion* b, OktRegion* dst)
{
    if (a == b)
        OktCopyRgn(a, dst);
    else if (!bounds_meet(a->bounds, b->bounds))
        OktSetEmptyRgn(dst);
    else
        combine<SetOp::Sect>(*a, *b, dst);
}

void OktDiffRgn(const OktRegion* a, const OktRegion* b, OktRegion* dst)
{
    if (a == b)
        OktSetEmptyRgn(dst);
    else if (!bounds_meet(a->bounds, b->bounds))
        OktCopyRgn(a, dst);
    else
        combine<SetOp::Diff>(*a, *b, dst);
}

void OktXorRgn(const OktRegion* a, const OktRegion* b, OktRegion* dst)
{
    if (a == b)
        OktSetEmptyRgn(dst);
    else if (b->bands.empty())
        OktCopyRgn(a, dst);
    else if (a->bands.empty())
        OktCopyRgn(b, dst);
    else
        combine<SetOp::Xor>(*a, *b, dst);
}

void OktOffsetRgn(OktRegion* rgn, int16_t dh, int16_t dv)
{
    if (rgn->bands.empty() || (dh == 0 && dv == 0))
        return;
    const OktRect& b = rgn->bounds;
    const bool stays = b.left + dh >= kEdgeMin && b.right + dh <= kEdgeMax && b.top + dv >= kEdgeMin &&
                       b.bottom + dv <= kEdgeMax;
    if (!stays) {
        remap(rgn, dh, dh, dv);
        return;
    }
    for (OktRgnBand& band : rgn->bands) {
        band.top = int16_t(band.top + dv);
        band.bottom = int16_t(band.bottom + dv);
    }
    for (OktRgnSpan& s : rgn->spans) {
        s.left = int16_t(s.left + dh);
        s.right = int16_t(s.right + dh);
    }
    rgn->bounds =
        OktRect{int16_t(b.top + dv), int16_t(b.left + dh), int16_t(b.bottom + dv), int16_t(b.right + dh)};
}

// Shrinking keeps the pixels whose whole neighbourhood of (2 dh + 1) x
// (2 dv + 1) pixels is in the region; growing adds every pixel within that
// neighbourhood of one, so a rectangle insets as OktInsetRect does. Spans
// are maximal, so moving their edges shrinks or grows a band exactly; rows
// take the band structure into account.
void OktInsetRgn(OktRegion* rgn, int16_t dh, int16_t dv)
{
    if (rgn->bands.empty())
        return;
    if (dh != 0)
        remap(rgn, dh, -int32_t(dh), 0);
    if (dv > 0)
        shrink_vertically(rgn, dv);
    else if (dv < 0)
        grow_vertically(rgn, -int32_t(dv));
}

bool OktEmptyRgn(const OktRegion* rgn)
{
    return rgn->bands.empty();
}

bool OktEqualRgn(const OktRegion* a, const OktRegion* b)
{
    // Canonical form: equal sets have equal bands and spans.
    return a->spans == b->spans && std::equal(a->bands.begin(), a->bands.end(), b->bands.begin(),
                                              b->bands.end(), [](const OktRgnBand& x, const OktRgnBand& y) {
                                                  return x.top == y.top && x.bottom == y.bottom &&
                                                         x.count == y.count;
                                              });
}

std::span<const OktRgnSpan> OktRgnRowSpans(const OktRegion* rgn, int32_t y)
{
    const auto band = std::upper_bound(rgn->bands.begin(), rgn->bands.end(), y,
                                       [](int32_t v, const OktRgnBand& b) { return v < b.bottom; });
    if (band == rgn->bands.end() || y < band->top)
        return {};
    return rgn->spans_of(*band);
}

bool OktPtInRgn(OktPoint pt, const OktRegion* rgn)
{
    const Spans spans = OktRgnRowSpans(rgn, pt.v);
    const auto s = first_span_ending_after(spans, pt.h);
    return s != spans.end() && s->left <= pt.h;
}

bool OktRectInRgn(const OktRect* r, const OktRegion* rgn)
{
    if (r->right <= r->left || r->bottom <= r->top || !bounds_meet(*r, rgn->bounds))
        return false;
    auto band = std::upper_bound(rgn->bands.begin(), rgn->bands.end(), int32_t(r->top),
                                 [](int32_t v, const OktRgnBand& b) { return v < b.bottom; });
    for (; band != rgn->bands.end() && band->top < r->bottom; ++band) {
        const Spans spans = rgn->spans_of(*band);
        const auto s = first_span_ending_after(spans, r->left);
        if (s != spans.end() && s->left < r->right)
            return true;
    }
    return false;
}

void OktGetRegionBounds(const OktRegion* rgn, OktRect* bounds)
{
    *bounds = rgn->bounds;
}
