/*
 * Turns a cubic curve into a polyline by repeated halving, with a stack of pending pieces in place
 * of recursion. Reserve has to succeed first; Flatten then works inside those buffers without
 * allocating, and without them it leaves an empty list. Each Flatten overwrites the previous
 * points, so users of the shared object must finish with them before the next call.
 */
#include "text/glyphs/float_curve_flattener.h"

#include <cmath>
#include <new>

#include "toolkit/memory_savers.h"

namespace {

FloatVector2 flatten_mid(const FloatVector2& a, const FloatVector2& b)
{
    return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f};
}

// Distance of m from the line through a and b (from a when they coincide).
float distance_from_chord(const FloatVector2& m, const FloatVector2& a, const FloatVector2& b)
{
    const float dx = b.x - a.x, dy = b.y - a.y, l = std::sqrt(dx * dx + dy * dy);
    // A closed loop has no chord direction to measure against, and the division below would be by
    // zero.
    if (!(l > 0))
        return std::hypot(m.x - a.x, m.y - a.y);
    return std::fabs((m.x - a.x) * dy - (m.y - a.y) * dx) / l;
}

} // namespace

bool FloatCurveFlattener::Reserve(int32_t depth)
{
    if (depth < 1 || depth > 20)
        return false;
    // Halving to depth 9 gives at most 512 pieces, so 513 points with the start; the buffer holds
    // 518.
    const int32_t capacity = (1 << depth) + 6; // 2^depth x 8 + 48 bytes
    std::unique_ptr<FloatVector2[]> points(new (std::nothrow) FloatVector2[size_t(capacity)]);
    // Going depth first leaves one waiting half per level, so depth + 1 frames are enough.
    std::unique_ptr<Frame[]> stack(new (std::nothrow) Frame[size_t(depth) + 1]);
    if (!points || !stack)
        return false;
    // The members change only once both allocations have succeeded, which keeps buffers, capacity
    // and depth in step.
    points_ = std::move(points);
    stack_ = std::move(stack);
    capacity_ = capacity;
    depth_ = depth;
    count_ = 0;
    return true;
}

void FloatCurveFlattener::Flatten(const FloatVector2& p0, const FloatVector2& c1, const FloatVector2& c2,
                                  const FloatVector2& p3, float tolerance)
{
    count_ = 0;
    if (capacity_ < 2)
        return;
    points_[count_++] = p0;
    if (c1 == p0 && c2 == p3) {
        points_[count_++] = p3;
        return;
    }
    // Depth first, the first half on top, so that points come out in order.
    int32_t top = 0;
    stack_[top++] = Frame{{p0, c1, c2, p3}, 0};
    while (top > 0) {
        const Frame f = stack_[--top];
        const FloatVector2 m01 = flatten_mid(f.p[0], f.p[1]), m12 = flatten_mid(f.p[1], f.p[2]);
        const FloatVector2 m23 = flatten_mid(f.p[2], f.p[3]);
        const FloatVector2 m012 = flatten_mid(m01, m12), m123 = flatten_mid(m12, m23);
        const FloatVector2 mid = flatten_mid(m012, m123);
        // The whole curve is never taken as flat: an S whose middle lies on its chord would be.
        const bool flat = f.depth > 0 && !(distance_from_chord(mid, f.p[0], f.p[3]) > tolerance);
        if (flat || f.depth >= depth_ || top + 2 > depth_ + 1 || count_ + 2 > capacity_) {
            // Only the end is added, as the piece's start is already the last point in the list.
            if (count_ < capacity_)
                points_[count_++] = f.p[3];
            continue;
        }
        stack_[top++] = Frame{{mid, m123, m23, f.p[3]}, f.depth + 1};
        stack_[top++] = Frame{{f.p[0], m01, m012, mid}, f.depth + 1};
    }
}

FloatCurveFlattener* shared_float_flattener()
{
    static FloatCurveFlattener* shared = nullptr;
    if (shared != nullptr)
        return shared;
    auto* made = new (std::nothrow) FloatCurveFlattener;
    if (made == nullptr && ensure_free_memory())
        made = new (std::nothrow) FloatCurveFlattener;
    if (made == nullptr)
        return nullptr;
    if (!made->Reserve(9) && !(ensure_free_memory() && made->Reserve(9))) {
        delete made;
        return nullptr;
    }
    // Stored only when its buffers exist, so a failed attempt is tried again on the next call.
    // Callers share the object and must not delete it.
    shared = made;
    return shared;
}
