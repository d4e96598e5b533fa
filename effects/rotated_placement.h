// effects/rotated_placement.h: an item turned about its centre and scaled
// alike on both axes, scan-converted into a layer (the image hose's turned
// and scaled dabs).
//
// One object serves the whole program, one painting call at a time; user-
// interface thread only. Every coordinate is 16.16 unless it says pixels.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"
#include "toolkit/fixed_point.h"

struct FloaterRecord;

// The smallest scale taken: 1/256.
constexpr int32_t kPlacementMinScale = 256;

struct RotatedPlacement {
    int32_t cx = 0, cy = 0; // the item's centre in source coordinates
    int32_t dx = 0, dy = 0; // where that centre lands in the destination
    int32_t sx = kFixedOne, sy = kFixedOne;
    int32_t angle = 0; // a fraction of a full turn: 65536 is 360 degrees
    // Destination to source: x' = m0 X + m1 Y + m2, y' = m3 X + m4 Y + m5.
    int32_t inverse[6] = {};
    // The placed rectangle's corners: the topmost, rightmost, bottommost and leftmost.
    FixedPoint p0, p1, p2, p3;

    // Sets every field for the item `source` (pixels) whose centre (cx, cy)
    // lands on (dx, dy), turned by `angle` and scaled by `scale` (raised to
    // 1/256), and returns the placed rectangle's bounds in pixels.
    void Prepare(OktRect* out, const OktRect& source, int32_t dx, int32_t dy, int32_t cx, int32_t cy,
                 int32_t scale, int32_t angle);
    // Paints the item, prepared with the same values, into `destination`:
    // every destination pixel is sampled from `source` through the inverse
    // (from its nozzle grid's level for the scale when it has one, `item`
    // naming the cell) and each row composited with layer_blend_row_at
    // (`grain` passed on), clipped to the layer.
    void Render(FloaterRecord* destination, FloaterRecord* source, const OktRect& source_rect, int32_t dx,
                int32_t dy, int32_t cx, int32_t cy, int32_t scale, int32_t angle, bool grain, int32_t item);
    // `in` through the inverse.
    void MapPoint(const FixedPoint& in, FixedPoint* out) const;
    void ComputeMatrices();
    void ComputeCorners(const OktRect& source);
};

// Turns (x, y) about the centre by `angle` (65536 a full turn); a positive
// angle turns counter-clockwise on the screen, rows growing downward.
void rotate_point_about(int32_t* x, int32_t* y, int32_t angle, int32_t centre_x, int32_t centre_y);

// The program's placement, used by the image hose.
extern RotatedPlacement rotated_placement;
