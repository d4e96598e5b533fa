// bench/brush_library_anchor.h: the anchor of the brush benchmarks, the
// established open-source brush library (libmypaint, Debian libmypaint-dev)
// laying round dabs on a canvas of its own, on one thread: directly through
// its surface and through its brush engine. Built without the library, every
// call reports it is not available and the anchor cases skip.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace brush_anchor {

struct PenPoint {
    float x, y;
};

class Canvas;

// False when the benchmarks were built without the library.
bool available();

// A width x height canvas of the library's tiles, white; null when not available.
Canvas* open_canvas(int width, int height);
void close_canvas(Canvas* canvas);

// Lays one opaque hard dab of `radius` pixels in `colour` (blue, green, red
// bytes) at each centre, `group` dabs to each atomic section of the surface
// (the library's refresh unit); the dabs laid.
int64_t lay_dabs(Canvas* canvas, const std::vector<PenPoint>& centres, float radius, uint32_t colour,
                 int group);

// One stroke through the library's brush engine along each row of pen
// points: the same dab, spaced 0.25 radius, full pressure; the dabs laid.
int64_t paint_strokes(Canvas* canvas, const std::vector<std::vector<PenPoint>>& strokes, float radius,
                      uint32_t colour);

// The share (0 to 1) of the library's pigment mixing in the canvas's later
// strokes (0, its default, blends in light; 1 mixes pigment).
void set_pigment_mode(Canvas* canvas, float amount);

} // namespace brush_anchor
