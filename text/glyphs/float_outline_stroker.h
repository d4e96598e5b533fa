// text/glyphs/float_outline_stroker.h: the stroke band of a float glyph contour as edges.
//
// The band is two offset chains along the flattened, transformed contour, half the stroke
// width either side: the left chain at vertex + normal (edges from its last point to the new
// one) and the right chain at vertex - normal (edges from the new point to its last one), so
// that together they outline the band for the nonzero rule. Open contours get caps by the
// cap style, every vertex a join by the join style (the contour's stroke_style byte: cap in
// the low 4 bits, 1 circular, 2 square, other butt; join in the high 4 bits, 1 circular,
// 2 bevel, other miter up to the miter limit). The stroke width is in target pixels. The
// contour alone is stroked, not its children. One stroker lives for one stroke.
#pragma once
#include <cstdint>

#include "text/glyphs/float_affine.h"
#include "toolkit/float_vector.h"
#include "toolkit/int_rect.h"

class FloatCurveFlattener;
struct GlyphContour;

// Where the stroker's edges go; false ends the stroke.
class FloatEdgeSink {
  public:
    virtual ~FloatEdgeSink() = default;
    virtual bool AddEdge(const FloatVector2& from, const FloatVector2& to) = 0;
};

class FloatOutlineStroker {
  public:
    // Edges come relative to the clip's top-left corner; the flattener may be null (curved
    // elements then add nothing).
    FloatOutlineStroker(FloatEdgeSink* sink, FloatCurveFlattener* flattener, const GlyphContour& contour,
                        const FloatAffine& transform, const IntRect& clip);
    // Adds the band's edges; false when the sink refused one.
    bool Run();

  private:
    bool AddPoint(const FloatVector2& p);
    void StartCap(FloatVector2 p);
    void EndCap(FloatVector2 p);
    void Join(const FloatVector2& p);
    void Arc(const FloatVector2& centre, float from, float sweep, bool left);
    void Left(const FloatVector2& p);
    void Right(const FloatVector2& p);
    void Emit(const FloatVector2& from, const FloatVector2& to);

    struct Chain {
        int32_t count = 0;
        FloatVector2 first, last;
    };

    FloatEdgeSink* sink_;
    FloatCurveFlattener* flattener_;
    const GlyphContour& contour_;
    FloatAffine transform_;
    float half_ = 0;     // half the stroke width
    float arc_step_ = 0; // radians
    uint8_t cap_ = 0, join_ = 0;
    bool open_ = false;
    bool failed_ = false;
    int32_t points_ = 0; // distinct points added
    FloatVector2 point_, second_point_;
    FloatVector2 direction_, previous_direction_; // the segment, point to point
    FloatVector2 normal_, previous_normal_;       // its left normal, h long
    Chain left_, right_;
};

// Arc steps per full turn at half width h: trunc(2 pi / sqrt(0.5 / h)), 8 to 100.
int32_t float_stroke_arc_steps(float half_width);
