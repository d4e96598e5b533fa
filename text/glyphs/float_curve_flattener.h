// text/glyphs/float_curve_flattener.h: the float cubic flattener the glyph renderers share.
//
// Reserve(depth) sizes its point buffer to 2^depth x 8 + 48 bytes and its frame stack to
// 64 x depth bytes; Flatten replaces the point list by a polyline from p0 to p3, halving the
// curve at least once and until a piece's midpoint lies within the tolerance of its chord or
// the stack is full (just the ends when the controls lie on them).
#pragma once
#include <cstdint>
#include <memory>

#include "toolkit/float_vector.h"

class FloatCurveFlattener {
  public:
    // False when memory is short (the old buffers stay).
    bool Reserve(int32_t depth);
    void Flatten(const FloatVector2& p0, const FloatVector2& c1, const FloatVector2& c2,
                 const FloatVector2& p3, float tolerance);
    int32_t count() const { return count_; }
    const FloatVector2* points() const { return points_.get(); }

  private:
    struct Frame {
        FloatVector2 p[4];
        int32_t depth;
    };
    std::unique_ptr<FloatVector2[]> points_;
    std::unique_ptr<Frame[]> stack_;
    int32_t capacity_ = 0; // points
    int32_t depth_ = 0;
    int32_t count_ = 0;
};

// The renderers' one flattener, reserved for depth 9 on first use (asking the memory savers
// once); null when it cannot be had.
FloatCurveFlattener* shared_float_flattener();
