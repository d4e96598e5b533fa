// text/glyphs/contour_tree.h: placing the contours of a glyph in its tree of outer contours,
// holes and islands.
//
// Each contour is flattened once and its chords are shared by every walk the placement makes
// of it: its bounds, its orientation, its area and the containment of other contours' anchors
// in the tree it heads. A contour is flattened again only after it is reversed. The answers
// are the outline walks' own, chord for chord; where the chords can't be kept (memory short)
// the walks themselves answer. User-interface thread only.
#pragma once
#include <cstdint>

#include "toolkit/cqueue.h"
#include "toolkit/fixed_point.h"
#include "toolkit/growable_array.h"
#include "toolkit/int_rect.h"

class CShape;

class ContourChords {
  public:
    // Forgets every contour (their chords become stale once contours change or are freed).
    void Clear();
    // The bounds of a closed contour without children, as the bounds walk gives them.
    IntRect Bounds(CShape* contour);
    // 0 clockwise on the screen, 1 anticlockwise, as CShape::Orientation.
    int16_t Orientation(CShape* contour);
    // The contour to o, its children alternately, as CShape::SetOrientation.
    void SetOrientation(CShape* contour, int16_t o);
    // The absolute enclosed area, as CShape::Area.
    double Area(CShape* contour);
    // Whether every anchor of `inner` lies inside the tree `outer` heads, as CShape::IsInside.
    bool IsInside(CShape* inner, CShape* outer);

  private:
    struct Entry {
        CShape* contour = nullptr;
        uint32_t first = 0, end = 0; // its chord points: the first anchor, then the visited ones
        double area_sum = 0;         // the orientation walk's signed sum over them
        bool valid = false;
    };
    // The contour's chords, flattened when missing; null when memory is short.
    const Entry* Chords(CShape* contour);
    bool Flatten(CShape* contour, Entry* entry);
    double SignedAreaSum(CShape* contour);
    // Whether p lies inside the subtree; false with *ok cleared when chords can't be had.
    bool Contains(CShape* contour, FixedPoint p, bool parity, bool* ok);

    GrowableArray<Entry> entries_;
    GrowableArray<FixedPoint> points_;
};

// Places the contour in the list's tree: inside the first contour that holds all its points,
// or at the top, taking in the contours it holds itself; orientations alternate by depth.
void insert_contour(CQueue* list, CShape* contour, int16_t orientation);
// The same with the chords of a build that places several contours.
void insert_contour(ContourChords& chords, CQueue* list, CShape* contour, int16_t orientation);
