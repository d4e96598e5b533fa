// mosaic/clone_points.h: the points cloning maps between and the offset of
// the point-and-offset clone types.
//
// Clone type 0 reads the source at the painted point itself, type 1 at an
// offset: a click sets the single source point of both (clone_click) and
// leaves the offset pending; the next stroke's first point takes it: offset
// = source point - first point, so that every painted point p reads the
// source at p + offset (source (100, 50), stroke from (300, 200): offset
// (-200, -150); (310, 205) reads (110, 55)). The transformed types (2 to 8)
// carry destination points onto source points: up to four of each, placed
// by clicks (clone_src_add, clone_dest_add) and dragged by the document
// window's point drags. Points are in image coordinates, kept as 16-bit
// integers and as doubles. User-interface thread only.
#pragma once
#include <cstdint>

#include "toolkit/fixed_point.h"

struct OktEventRecord;

// One clone point, both ways.
struct ClonePoint {
    int16_t h = 0, v = 0;
    double x = 0.0, y = 0.0;
};
// The point at a 16.16 image position, as a click or a drag keeps it: the
// view's rounding (saturated to 16 bits) and the exact position.
ClonePoint clone_point_at(FixedPoint image);
constexpr int kMaxClonePoints = 4;
struct ClonePoints {
    int16_t source_count = 0;
    int16_t destination_count = 0;
    ClonePoint source[kMaxClonePoints];
    ClonePoint destination[kMaxClonePoints];
    uint8_t markers_shown = 1; // the point markers are drawn with the view
};
ClonePoints& clone_points();

// A signed offset from a painted point to its clone-source point.
struct CloneOffset {
    int16_t h = 0, v = 0;
};
// Two pairs: pair 0 is the offset the mapping, the renderer and auto clone
// read; pair 1 is kept beside it. Both are set together when the pending
// offset is taken or the source point is dragged, and cleared together.
extern CloneOffset clone_offsets[2];
// Non-zero while the offset waits for the next stroke's first point.
extern int16_t clone_offset_pending;

// The number of source (and destination) points the current clone class
// uses: 1 for classes 0 and 1, then 2, 3 and 4.
int16_t clone_point_capacity();

// Places a clone point at the image point under the click in the front
// document: a source point (`source`) or a destination point. Classes 0 and
// 1 keep one source point, marked in the source's window, and leave the
// offset pending; the others add the point, a full list starting again from
// it. A source point sets clone_point_set; the mapping is recomputed. The
// placing is recorded: clone_click (254) for the one source point of classes
// 0 and 1, clone_src_add (277) or clone_dest_add (278) otherwise.
void clone_source_click(const OktEventRecord* event, bool source);
// The same for the 16.16 image point (what the tokens replay), and for the
// whole image point (h, v).
void place_clone_point_at(FixedPoint image, bool source);
void place_clone_point(int16_t h, int16_t v, bool source);

// The drag of point `index` ended: it moved by (dx, dy) image pixels (the
// list already holds the new place). Moving the single source point of the
// offset types moves the offset with it; the mapping is recomputed. A move
// is recorded as clone_move (286) with the point's new place.
void clone_point_moved(bool source, int16_t index, double dx, double dy);
// Moves point `index` of a list to the 16.16 image point as its drag does
// (what clone_move replays); an index the list does not hold changes nothing.
void move_clone_point_to(bool source, int16_t index, FixedPoint image);

// Clears the point lists and the offsets (a new variant starts afresh).
void reset_clone_points();

// The stroke starting at image point (h, v) takes the pending offset:
// offset = source point - (h, v), both pairs, and the pending flag clears.
// Nothing while no offset is pending.
void take_pending_clone_offset(int16_t h, int16_t v);
