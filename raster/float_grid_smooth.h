// raster/float_grid_smooth.h: the 1-2-1 smoothing of float grids (the
// float-plane passes of raster/float_plane.h run over tile grids a column
// and a row at a time) and the 3x3 kernels of the sketch effect.
//
// Progress: the radius smoothings report each pass's share of the whole
// through smoothing_progress, which maps a pass's fraction into the
// caller's progress function with smooth_progress_scale and _offset. The
// kernels ignore the function's result, so smoothing cannot be cancelled
// midway. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"
#include "raster/float_grid.h"

struct TileGrid;

// The caller's progress function of the running smoothing, the share of one
// pass and the share already done.
extern GridProgress smooth_progress_callback;
extern float smooth_progress_scale;
extern float smooth_progress_offset;

// Calls the callback, when one is set, with scale x fraction + offset and
// gives its result back (0 without a callback).
uint8_t smoothing_progress(float fraction);

// The working record of the float-grid smoothing; the caller owns it
// (normally on its stack), calls Clear first and Free after.
struct GridSmoother {
    float* lineA = nullptr;      // max(width, height) floats
    float* lineB = nullptr;      // the same
    TileGrid* plane = nullptr;   // the grid processed; results end here
    TileGrid* scratch = nullptr; // intermediate results, at least the plane's extent
    OktRect rect;                // the rectangle processed, in grid coordinates

    void Clear();
    void Free();
    // Releases old buffers, stores the grids and the rectangle and allocates
    // the two line buffers; false (no buffer left) when either cannot be had.
    bool Init(TileGrid* plane_grid, TileGrid* scratch_grid, const OktRect& r);
    // One separable pass with step `step`: columns of plane into scratch, then
    // rows of scratch back into plane. `progress` gets the share of lines
    // done. False when a line could not be moved.
    bool SmoothStep(int32_t step, GridProgress progress);
    // The same pass, its rows mixed with plane (the pass's input) as
    // p + (f - p) x w. w is not clamped.
    bool SmoothStepBlend(int32_t step, float w, GridProgress progress);
    // plane = input + amount x (0.5 - input smoothed to radius), with `copy`
    // holding the input meanwhile. A radius below 1 leaves the plane. False
    // when the buffers cannot be had or a line could not be moved.
    bool SubtractSmoothed(TileGrid* plane_grid, TileGrid* scratch_grid, TileGrid* copy, const OktRect& r,
                          float radius, float amount, GridProgress progress);
};

// Smooths the rectangle of `plane` to `radius` (log2(radius) passes, the
// last mixed in by its fractional part; radii below 1 and rectangles whose
// shorter side is below 2 leave it). False when the smoother's buffers
// cannot be had or a line could not be moved. The caller frees them with smoother.Free().
bool smooth_grid_to_radius(GridSmoother& smoother, TileGrid* plane, TileGrid* scratch, const OktRect& rect,
                           float radius, GridProgress progress);

// 3x3 edge response in place: v = k x (8c - sum of the eight neighbours),
// plus 1 when v <= 0.62, held to 0..1. Nothing happens without a grid or for
// k = 0. Edge rows and columns are their own outer neighbours. Without the
// buffers the out-of-memory alert is shown and nothing changes. False then,
// without a grid, and when a row could not be moved.
bool grid_edge_response(TileGrid* plane, const OktRect& rect, float k, GridProgress progress);
// 3x3 threshold in place: a cell becomes 1.0 when c > a and each of its
// eight neighbours is > b; otherwise it keeps c. Failures as above.
bool grid_neighbour_threshold(TileGrid* plane, const OktRect& rect, float a, float b, GridProgress progress);
