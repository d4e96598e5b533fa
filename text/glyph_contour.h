// text/glyph_contour.h: the float outline record of a glyph, one contour of cubic segments
// with the contours nested inside it (holes, and islands inside holes) as its children, and
// the visitor framework that walks such a tree segment by segment or point by point.
//
// Segment i runs from segments[i] to segments[i + 1]; a closed contour keeps one entry more
// than its count, a copy of the first, so that its last segment closes it.
// User-interface thread only: every walk that flattens shares one flattener.
#pragma once
#include <cstdint>

#include "toolkit/float_rect.h"
#include "toolkit/float_vector.h"
#include "toolkit/growable_array.h"

struct PlacementMapper;
struct ShapeRecord;

// GlyphContour::flags: those of a shape record, the fill method in bits 20-25 and the stroke
// method in bits 26-31.
constexpr uint32_t kGlyphContourOpen = 0x1;
constexpr uint32_t kGlyphContourFilled = 0x2;
constexpr uint32_t kGlyphContourStroked = 0x4;
constexpr uint32_t kGlyphContourEvenOdd = 0x8;

// ContourSegment::flags
constexpr uint32_t kContourSegmentKindMask = 0xF0000;
constexpr uint32_t kContourSegmentCubic = 0x10000; // a cubic runs from this anchor to the next
constexpr uint32_t kContourSegmentCorner = 0x100000;

struct ContourSegment {
    uint32_t flags = 0; // bits 16-19 the kind (1: cubic to the next anchor); bit 20 a corner
    FloatVector2 anchor;
    FloatVector2 control_1; // leaving the anchor
    FloatVector2 control_2; // arriving at the next anchor

    bool IsCubic() const { return (flags & kContourSegmentCubic) != 0; }
};

class DTShapeProcs;

struct GlyphContour {
    uint32_t flags = kGlyphContourOpen | kGlyphContourFilled;
    uint8_t reserved = 0;
    uint8_t stroke_style = 0; // cap kind low 4 bits, join kind high 4 bits (above 15: no miters)
    uint32_t fill_colour = 0;
    uint32_t stroke_colour = 0;
    float stroke_width = 1.0f;
    float miter_limit = 1.0f; // the longest miter, in half stroke widths
    int16_t count = 0;
    GrowableArray<ContourSegment> segments;
    GrowableArray<GlyphContour*> children; // owned
    FloatRect bounds{1e38f, 1e38f, -1e38f, -1e38f};
    float fill_opacity = 1.0f;
    float stroke_opacity = 1.0f;

    GlyphContour() = default;
    ~GlyphContour()
    {
        for (GlyphContour* child : children)
            delete child;
    }
    GlyphContour(const GlyphContour&) = delete;
    GlyphContour& operator=(const GlyphContour&) = delete;

    bool IsOpen() const { return (flags & kGlyphContourOpen) != 0; }
    // The segments a walk visits: the count, within what the buffer holds.
    int32_t SegmentCount() const;

    // Walks this tree with the visitor: its flag 0x02's value, the opposite when the visitor
    // stopped the walk, -1 when a cubic could not be flattened for want of memory.
    int16_t Walk(DTShapeProcs& visitor);

    // Every node's bounds over its flattened points and its children; this node's grown for
    // its stroke, its caps and its miter corners. False when flattening failed.
    bool ComputeBounds();
    // Grows this node's bounds by the miter corners of its corner anchors.
    bool ExpandBoundsForMiters();
    // Moves every point of the tree, and this node's bounds (not the children's), by v.
    bool Translate(const FloatVector2& v);
    // 1 when the contour's signed area (y down) is not negative, 0 when it is, -1 on failure.
    int16_t Orientation();
    // 1 when positive, 0 when not, 255 on failure.
    uint8_t IsPositive();
    // Gives this closed contour the wanted orientation and its children, down the tree, the
    // opposite one each level; an open contour is left as it is. False on failure.
    bool SetOrientation(int16_t wanted);
    // Reverses the direction of this contour only (two segments or more).
    void Reverse();
    // True when the point lies inside the tree, by this contour's fill rule.
    bool ContainsPoint(const FloatVector2& point);
    // The same with every point of the tree mapped through the mapper first.
    bool ContainsPointTransformed(const FloatVector2& point, const PlacementMapper& mapper);
    // A new shape record of the tree mapped through the mapper, its children in its child
    // list, orientations alternating from 1 and bounds computed; null when memory is short or
    // a mapped point is not finite or lies more than 16,383 pixels from the origin.
    ShapeRecord* ToShape(const PlacementMapper& mapper) const;
};

// DTShapeProcs::flags
constexpr int16_t kShapeProcsStop = 0x01;       // a non-zero visit answer ends the walk
constexpr int16_t kShapeProcsResult = 0x02;     // the answer of a walk that is not stopped
constexpr int16_t kShapeProcsSegments = 0x04;   // visit segments (Segment)
constexpr int16_t kShapeProcsPoints = 0x08;     // visit points (FirstPoint, NextPoint), cubics flattened
constexpr int16_t kShapeProcsNoChildren = 0x20; // do not descend into children
constexpr int16_t kShapeProcsCloseOpen = 0x40;  // an open contour gets a point back to its start

// The visitor base. Every visit answers 0 to go on; the base visits do nothing. A stopping
// visit leaves the contour and segment where it stopped in `hit_contour` and `hit_index`.
class DTShapeProcs {
  public:
    explicit DTShapeProcs(int16_t visitor_flags) : flags(visitor_flags) {}
    virtual ~DTShapeProcs() = default;

    virtual int16_t BeginNode(GlyphContour*) { return 0; }
    virtual int16_t AfterChild(GlyphContour* /*child*/, GlyphContour* /*parent*/) { return 0; }
    // Only when points are not visited.
    virtual int16_t BeginSegments(GlyphContour*, ContourSegment* /*segments*/) { return 0; }
    virtual int16_t EndContour(GlyphContour*) { return 0; }
    // incoming: the previous segment's second control, null at the start of an open contour.
    virtual int16_t Segment(ContourSegment*, FloatVector2* /*incoming*/, FloatVector2* /*anchor*/,
                            FloatVector2* /*outgoing*/)
    {
        return 0;
    }
    virtual int16_t FirstPoint(const FloatVector2& /*anchor*/, ContourSegment* /*segments*/) { return 0; }
    virtual int16_t NextPoint(const FloatVector2& /*point*/, ContourSegment* /*segment*/) { return 0; }
    virtual int16_t EndNode(GlyphContour*) { return 0; }

    int16_t flags = 0;
    float tolerance = 1.0f; // of the flattening, in the contour's units
    int16_t hit_index = -1;
    GlyphContour* hit_contour = nullptr;
};

// ---- The visitors of the contour operations

// Each node's bounds over its own flattened points, then united with its children's.
class CComputeBoundsProcs final : public DTShapeProcs {
  public:
    CComputeBoundsProcs() : DTShapeProcs(kShapeProcsPoints) {}
    int16_t BeginNode(GlyphContour* c) override;
    int16_t AfterChild(GlyphContour* child, GlyphContour* parent) override;
    int16_t FirstPoint(const FloatVector2& p, ContourSegment*) override;
    int16_t NextPoint(const FloatVector2& p, ContourSegment*) override;

  private:
    GlyphContour* node_ = nullptr; // the node whose segments are being walked
};

// Adds to the root's bounds the outer point of every corner anchor's miter that the root's
// miter limit lets through.
class COutlineBoundsProcs final : public DTShapeProcs {
  public:
    explicit COutlineBoundsProcs(GlyphContour* root) : DTShapeProcs(kShapeProcsSegments), root_(root) {}
    int16_t BeginSegments(GlyphContour* c, ContourSegment* segments) override;
    int16_t Segment(ContourSegment* s, FloatVector2* incoming, FloatVector2* anchor,
                    FloatVector2* outgoing) override;

  private:
    void AddCorner(const FloatVector2& incoming, const FloatVector2& anchor, const FloatVector2& outgoing);

    GlyphContour* root_;
    ContourSegment* previous_ = nullptr;
};

// Moves every anchor and control by a vector, keeping each closing copy.
class CTranslateProcs final : public DTShapeProcs {
  public:
    explicit CTranslateProcs(const FloatVector2& v) : DTShapeProcs(kShapeProcsSegments), v_(v) {}
    int16_t Segment(ContourSegment*, FloatVector2* incoming, FloatVector2* anchor,
                    FloatVector2* outgoing) override;
    int16_t EndContour(GlyphContour* c) override;

  private:
    FloatVector2 v_;
};

// `area`: twice the contour's own area, signed by its direction of travel (negative when it
// runs clockwise on a y-down screen), summed by trapezoids down to the first anchor's level.
class CBoundaryOrientationProcs final : public DTShapeProcs {
  public:
    CBoundaryOrientationProcs() : DTShapeProcs(kShapeProcsPoints | kShapeProcsNoChildren) {}
    int16_t FirstPoint(const FloatVector2& p, ContourSegment*) override;
    int16_t NextPoint(const FloatVector2& p, ContourSegment*) override;

    float area = 0;

  private:
    float base_ = 0;
    FloatVector2 previous_;
};

// Stops at the first contour the point is outside of, so that the walk answers 1 exactly
// when the point is inside the tree.
class CPtInsideProcs : public DTShapeProcs {
  public:
    CPtInsideProcs(const FloatVector2& t, bool even_odd);
    int16_t BeginNode(GlyphContour*) override;
    int16_t EndContour(GlyphContour*) override;
    int16_t FirstPoint(const FloatVector2& p, ContourSegment*) override;
    int16_t NextPoint(const FloatVector2& p, ContourSegment*) override;

  protected:
    virtual FloatVector2 Map(const FloatVector2& p) const { return p; }

  private:
    FloatVector2 t_;
    bool even_odd_;
    int32_t count_ = 0;
    FloatVector2 previous_;
};

// The same test with every point first mapped through a placement.
class CPtInsideTransformedProcs final : public CPtInsideProcs {
  public:
    CPtInsideTransformedProcs(const FloatVector2& t, bool even_odd, const PlacementMapper& mapper)
        : CPtInsideProcs(t, even_odd), mapper_(mapper)
    {
    }

  private:
    FloatVector2 Map(const FloatVector2& p) const override;

    const PlacementMapper& mapper_; // borrowed for the walk
};

// Bounds of segment a's anchor and controls and segment b's anchor (the next one).
void contour_segment_bounds(const ContourSegment& a, const ContourSegment& b, FloatRect* out);

// What the edge from a to b adds to the crossing count of the ray from t to the right: +1
// or -1 by its direction, 0 when it misses; its lower-y end is excluded, its other included.
int32_t crossing_contribution(const FloatVector2& t, const FloatVector2& b, const FloatVector2& a);
