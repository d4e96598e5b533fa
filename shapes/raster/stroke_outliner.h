// shapes/raster/stroke_outliner.h: the stroke band of a contour tree as
// edges for the scan converter, with butt, round and square caps and miter,
// round and bevel joins.
//
// The band is two chains of points along the flattened outline: the forward
// chain at vertex + perpendicular (edges last -> new) and the backward chain
// at vertex - perpendicular (edges new -> last); together they close into
// the outline of the band, filled with the nonzero rule. The stroke width is
// taken in target pixels (the transform does not scale it). One outliner
// lives for one stroke, on the caller's stack. This outliner strokes glyph
// and preset outlines (CShape trees); shape layers have their own in the
// paths code, hence the namespace. User-interface thread only.
#pragma once
#include <cstdint>

#include "toolkit/fixed_affine.h"
#include "toolkit/fixed_point.h"
#include "toolkit/int_rect.h"

class BezierFlattener;
class CScanConverter;
class CShape;

namespace outline_stroke {

class StrokeOutliner {
  public:
    // The converter must be begun over the pixel rectangle; the flattener
    // may be null (curved segments then add nothing).
    void Init(CScanConverter* converter, BezierFlattener* flattener, CShape* contour,
              const FixedAffine& transform, const IntRect& pixel_rect);
    // Adds the edges of the whole tree's stroke band.
    void Run();

  private:
    void StrokeContour(CShape* contour);
    void AddVertex(FixedPoint v);
    void StartCap(FixedPoint p);
    void EndCap(FixedPoint p);
    void Join(FixedPoint p);
    void Forward(FixedPoint p);
    void Backward(FixedPoint p);
    // Points of the arc round p from angle `from` through `sweep` (radians),
    // excluding both ends, onto one chain.
    void Arc(FixedPoint p, double from, double sweep, bool forward);
    void CloseChains();

    CScanConverter* converter_ = nullptr;
    BezierFlattener* flattener_ = nullptr;
    CShape* contour_ = nullptr;
    FixedAffine transform_;
    int32_t clip_left_ = 0, clip_top_ = 0; // pixels
    int32_t backward_count_ = 0;
    FixedPoint backward_first_, backward_last_;
    int32_t forward_count_ = 0;
    FixedPoint forward_first_, forward_last_;
    FixedPoint vertex_, previous_vertex_; // 16.16 target pixels
    FixedPoint segment_, previous_segment_;
    FixedPoint n_, previous_n_; // the direction at half the stroke width
    FixedPoint perpendicular_, previous_perpendicular_;
    FixedPoint first_vertex_; // of a closed contour
    int32_t vertex_counter_ = 0;
    double arc_step_ = 0;   // radians
    double half_width_ = 0; // pixels
    // The tree's line styles.
    uint8_t cap_ = 0, join_ = 0;
    bool open_ = false; // the contour being stroked
    int32_t miter_limit_ = 0x10000;
};

// Arc steps per full turn for a half width of hw pixels: floor(2 pi sqrt(hw)),
// clamped to 8 .. 100.
int32_t stroke_arc_steps(double half_width);

} // namespace outline_stroke
