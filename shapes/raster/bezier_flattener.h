// shapes/raster/bezier_flattener.h: the integer cubic flattener that outline
// visits, outline fills and shape rendering turn curved segments into chords
// with.
//
// A segment is split at its midpoint (de Casteljau, halving by arithmetic
// shift) until each piece's midpoint lies within the tolerance of its chord
// or the subdivision stack of `depth` frames is full; every leaf writes two
// chords. The first split is unconditional, so a curved segment always gives
// at least 5 points; at depth 9 at most 513. Integer only, never allocates
// while flattening. User-interface thread only: the shared instances below
// must not start another flattening while one's points are being delivered.
#pragma once
#include <cstdint>

#include "toolkit/fixed_point.h"
#include "toolkit/int_rect.h"

// The depth of the shared flatteners: 512 chords at the most.
constexpr int16_t kFlattenerDepth = 9;

// One level of the subdivision stack.
struct BezierFrame {
    int16_t state = 0; // 1 left half pending, 2 left half done, 3 both done
    FixedPoint p0, p1, p2, p3;
    FixedPoint mid;            // the segment's midpoint
    FixedPoint right1, right2; // the right half's two inner control points
};

class BezierFlattener {
  public:
    BezierFlattener() { Init(); }
    ~BezierFlattener();
    BezierFlattener(const BezierFlattener&) = delete;
    BezierFlattener& operator=(const BezierFlattener&) = delete;

    // No blocks, count and depth -1 (the blocks are not freed: a fresh record).
    void Init();
    // A point block of (1 << depth) + 6 points and a stack of `depth` frames.
    // True at once when both blocks exist for this depth; false when either
    // can't be had, leaving no blocks and the depth as it was.
    [[nodiscard]] bool Reserve(int16_t depth);
    // Flattens the cubic p0 p1 p2 p3 (16.16) at the 16.16 tolerance; the
    // first point produced is p0, the last p3. Nothing (count 0) without
    // blocks.
    void Flatten(FixedPoint p0, FixedPoint p1, FixedPoint p2, FixedPoint p3, int32_t tolerance);
    // The points of the last flattening: count, and the block they lie in
    // (valid until the next Flatten or Reserve).
    int16_t GetPoints(const FixedPoint** points) const;

    int16_t count() const { return count_; }
    int16_t depth() const { return depth_; }
    const FixedPoint* points() const { return points_; }

  private:
    void Release();

    FixedPoint* points_ = nullptr;
    BezierFrame* frames_ = nullptr;
    int16_t count_ = -1;
    int16_t depth_ = -1;
};

// Made on first use by contour visits and fills (depth 9); null until then
// and when it could not be made.
extern BezierFlattener* g_path_flattener;
// Made at start with the shared scan converter (depth 9); shape rendering
// flattens with it.
extern BezierFlattener* g_shared_flattener;

// g_path_flattener, made and reserved at depth 9 when missing; null when
// memory is short.
BezierFlattener* path_flattener();
// Makes g_shared_flattener at depth 9 (kept when it exists); false when it
// can't be made.
[[nodiscard]] bool make_shared_flattener();

// The bounds of a segment's start anchor, both handles and end anchor.
IntRect bezier_control_bounds(FixedPoint p0, FixedPoint p1, FixedPoint p2, FixedPoint p3);
