// text/glyphs/contour_tree.cpp: the chords of a glyph's contours and the tree placement that
// queries them.
#include "text/glyphs/contour_tree.h"

#include <cmath>
#include <cstdlib>

#include "shapes/raster/bezier_flattener.h"
#include "shapes/raster/shape_outline.h"

namespace {

// The flatness of the outline walks.
constexpr int32_t kWalkTolerance = 0x10000;
// The chord storage kept between glyphs.
constexpr uint32_t kKeptPoints = 1u << 16;
// Clear keeps storage up to 1024 entries and 65536 points; a larger array is released once it has
// been emptied.
constexpr uint32_t kKeptEntries = 1u << 10;

bool has_points(const CShape& c)
{
    return c.points != nullptr && c.count > 0;
}

bool is_cubic(const ShapePoint& p)
{
    return (p.flags & kShapePointKindMask) == kShapePointCubic;
}

} // namespace

// Entries are found by contour address, so this must run before a freed contour's address can turn
// up again as a different contour.
void ContourChords::Clear()
{
    (void)entries_.SetCount(0);
    (void)points_.SetCount(0);
    // What a glyph of ordinary size needs is kept for the next; a huge outline's is given back.
    if (points_.Capacity() > kKeptPoints)
        (void)points_.SetCapacity(0);
    if (entries_.Capacity() > kKeptEntries)
        (void)entries_.SetCapacity(0);
}

// Appends a fresh run to the shared point pool. The entry becomes valid only at the very end, so a
// failed append leaves it to be flattened again on the next request. Runs replaced after a
// reversal stay in the pool until Clear.
bool ContourChords::Flatten(CShape* c, Entry* entry)
{
    entry->first = points_.Count();
    entry->valid = false;
    if (has_points(*c)) {
        if (!points_.Append(c->points[0].anchor))
            return false;
        BezierFlattener* flattener = path_flattener();
        for (int16_t i = 0; flattener != nullptr && i < c->count; ++i) {
            const ShapePoint& p = c->points[i];
            if (!is_cubic(p))
                continue;
            flattener->Flatten(p.anchor, p.first_control, p.second_control, c->points[i + 1].anchor,
                               kWalkTolerance);
            const FixedPoint* flat = nullptr;
            const int16_t n = flattener->GetPoints(&flat);
            // Starts at 1 because the run already holds the point where this segment begins.
            for (int16_t k = 1; k < n; ++k)
                if (!points_.Append(flat[k]))
                    return false;
        }
    }
    entry->end = points_.Count();
    entry->area_sum = 0;
    if (entry->first != entry->end) {
        const int32_t y0 = points_[entry->first].y;
        FixedPoint q = points_[entry->first];
        for (uint32_t k = entry->first + 1; k < entry->end; ++k) {
            const FixedPoint p = points_[k];
            // Each chord adds twice the area between it and the first point's row, in whole units
            // rather than 16.16. With y pointing down, the unit square (0,0), (1,0), (1,1), (0,1)
            // gets only (1+1)*(0-1) = -2, so it counts as clockwise with area 1. The doubles keep
            // the coordinate sums from overflowing.
            entry->area_sum += ((double(q.y) + p.y - 2.0 * y0) / 65536.0) * ((double(p.x) - q.x) / 65536.0);
            q = p;
        }
    }
    entry->valid = true;
    return true;
}

// The search runs from the newest entry back, with `at` one past the match and 0 meaning none. Use
// the returned pointer before asking for another contour's chords, since adding an entry may move
// the array.
const ContourChords::Entry* ContourChords::Chords(CShape* c)
{
    uint32_t at = entries_.Count();
    while (at > 0 && entries_[at - 1].contour != c)
        --at;
    if (at == 0) {
        if (!entries_.Append(Entry{c, 0, 0, false}))
            return nullptr;
        at = entries_.Count();
    }
    Entry& entry = entries_[at - 1];
    if (!entry.valid && !Flatten(c, &entry))
        return nullptr;
    return &entry;
}

IntRect ContourChords::Bounds(CShape* c)
{
    // Stroked contours and those with children need the full walk. Only that path stores
    // c->bounds; the chord path just returns the rectangle.
    const Entry* e = (c->flags & kShapeOutlineStroked) || !c->children.Empty() ? nullptr : Chords(c);
    if (e == nullptr) {
        c->UpdateBounds();
        return c->bounds;
    }
    IntRect r;
    r.SetEmpty();
    for (uint32_t k = e->first; k < e->end; ++k) {
        const FixedPoint p = points_[k];
        r.left = p.x < r.left ? p.x : r.left;
        r.top = p.y < r.top ? p.y : r.top;
        r.right = p.x > r.right ? p.x : r.right;
        r.bottom = p.y > r.bottom ? p.y : r.bottom;
    }
    return r;
}

double ContourChords::SignedAreaSum(CShape* c)
{
    const Entry* e = Chords(c);
    // NAN stands for missing chords because 0 is a genuine sum, the one an empty contour gives.
    return e == nullptr ? NAN : e->area_sum;
}

int16_t ContourChords::Orientation(CShape* c)
{
    const double sum = SignedAreaSum(c);
    // Tested first, since NAN >= 0 is false and would pass for orientation 0.
    if (std::isnan(sum))
        return c->Orientation();
    return sum >= 0 ? 1 : 0;
}

double ContourChords::Area(CShape* c)
{
    const double sum = SignedAreaSum(c);
    return std::isnan(sum) ? c->Area() : std::fabs(sum) * 0.5;
}

void ContourChords::SetOrientation(CShape* c, int16_t o)
{
    // An open contour ends the descent here, so its children keep their orientation too.
    if (c->IsOpen())
        return;
    if (Orientation(c) != o) {
        c->Reverse();
        for (Entry& e : entries_)
            if (e.contour == c)
                e.valid = false;
    }
    for (CShape* child = c->FirstChild(); child != nullptr; child = child->NextSibling(c->children))
        SetOrientation(child, int16_t(1 - o));
}

// Counts crossings of a ray from p towards larger x. p is inside a node when the node's own count
// says so and no child contains it; with outer, hole and island nested, a point in the island is
// outside the hole and therefore inside the outer.
bool ContourChords::Contains(CShape* c, FixedPoint p, bool parity, bool* ok)
{
    // The crossing count carries from contour to contour as the containment walk's does.
    int16_t count = 0;
    auto inside = [&](auto& self, CShape* node) -> bool {
        const Entry* e = Chords(node);
        if (e == nullptr) {
            *ok = false;
            return false;
        }
        // A node without points skips the reset and is judged by the count left from the node
        // visited before it.
        if (has_points(*node)) {
            count = 0;
            FixedPoint previous = points_[e->first];
            auto cross = [&](FixedPoint b) {
                // The chords that can't cross the ray (most of them) are passed over here.
                const bool beside = (b.y < p.y && previous.y < p.y) || (b.y > p.y && previous.y > p.y) ||
                                    (b.x < p.x && previous.x < p.x);
                if (!beside) {
                    const int16_t crossing = shape_edge_crossing(p, b, previous);
                    count = int16_t(count + (parity ? std::abs(crossing) : crossing));
                }
                // Skipped chords must advance this as well, or the next chord would start from the
                // wrong point.
                previous = b;
            };
            for (uint32_t k = e->first + 1; k < e->end; ++k)
                cross(points_[k]);
            // Closes an open contour with a chord back to its first anchor.
            if (node->IsOpen())
                cross(node->points[0].anchor);
        }
        // Two crossings in the same direction give 2: outside by parity, inside by winding.
        if (parity ? (count & 1) == 0 : count == 0)
            return false;
        for (CShape* child = node->FirstChild(); child != nullptr; child = child->NextSibling(node->children))
            if (self(self, child) || !*ok)
                return false;
        return true;
    };
    return inside(inside, c);
}

bool ContourChords::IsInside(CShape* inner, CShape* outer)
{
    if (!has_points(*inner))
        return true;
    const bool parity = (outer->flags & kShapeOutlineEvenOdd) != 0;
    bool ok = true;
    for (int16_t i = 0; i < inner->count; ++i) {
        const FixedPoint a = inner->points[i].anchor;
        const bool in = ok ? Contains(outer, a, parity, &ok) : false;
        // Once chords run out, ok stays false, and this anchor and the remaining ones go to the
        // outline's own walk.
        if (!(ok ? in : outer->Contains(a)))
            return false;
    }
    return true;
}

// Bounds of the contour and of those already in the list must be current on entry, as they decide
// which point tests run.
void insert_contour(ContourChords& chords, CQueue* list, CShape* contour, int16_t o)
{
    // A contour reaching out of another's bounds can't lie inside it: the point tests are spared.
    for (CQueue* q = list->next; q != list; q = q->next) {
        auto* n = static_cast<CShape*>(q);
        if (contour->bounds.IsWithin(n->bounds) && chords.IsInside(contour, n)) {
            insert_contour(chords, &n->children, contour, int16_t(1 - o));
            chords.SetOrientation(n, o);
            return;
        }
    }
    contour->LinkBefore(list);
    for (CQueue* q = list->next; q != list;) {
        auto* other = static_cast<CShape*>(q);
        // Step on before Unlink, which takes `other` out of this list.
        q = q->next;
        if (other != contour && other->bounds.IsWithin(contour->bounds) && chords.IsInside(other, contour)) {
            other->Unlink();
            insert_contour(chords, &contour->children, other, int16_t(1 - o));
        }
    }
    // Done last so that the contours just taken in are turned along with it.
    chords.SetOrientation(contour, o);
}

void insert_contour(CQueue* list, CShape* contour, int16_t o)
{
    // Kept between calls to reuse its storage; the recursion uses the other overload, so nothing
    // is cleared midway.
    static ContourChords chords;
    chords.Clear();
    insert_contour(chords, list, contour, o);
    chords.Clear();
}
