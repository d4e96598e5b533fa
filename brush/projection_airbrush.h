// brush/projection_airbrush.h: the projection airbrush, which paints the
// whole patch of paper a cone of spray covers instead of separate drops.
//
// For every stroke segment a nozzle stands over the previous pen position at
// a height set by the brush size, pointing along the pen's tilt and bearing,
// with the variant's spread as the cone's half-angle. Every pixel inside the
// ellipse where the cone meets the paper receives paint weighted by how close
// its ray runs to the cone's axis; the paint is a colour, a gradation across
// the cone or the clone source projected through it. User-interface thread
// only.
#pragma once
#include <cstdint>

#include "brush/engine_table.h"
#include "brush/spatter_brush.h"
#include "toolkit/int_rect.h"

struct ProjectionRow;

// The nozzle: its position over the paper (target pixels) and its height.
struct ProjectionNozzle {
    float x = 0, y = 0;
    float height = 0;
};

// The pixels where a cone with apex at the nozzle, axis `axis` (a unit
// vector) and half-angle with cosine `cos_a` meets the paper: from the
// ceiling of the ellipse's smallest x and y to the ceiling of its largest,
// clamped to 16-bit values. False when the section is not an ellipse (the
// cone reaches the horizon) or has no extent.
bool projection_bounds(const ProjectionNozzle& nozzle, const SprayVector& axis, float cos_a, IntRect* rect);

// The cone of a nozzle `height` over the paper with axis `axis` (a unit
// vector) and cos(half-angle) `cos_a`, as the row kernels take it
// (brush/spatter_brush_rows.h); its column, row, opacity and profile keep
// their defaults.
ProjectionRow projection_cone(float height, const SprayVector& axis, float cos_a);

class CPureAirbrush final : public CBrush {
  public:
    CPureAirbrush(int16_t index, BrushEngineContext* engine_context) : CBrush(index, engine_context) {}

    void Prepare() override {}
    void BeginStroke(FloaterRecord* target, DocumentRecord* document, StrokeSelection* selection) override;
    void RenderSegment(const StrokeCursor* from, const StrokeCursor* to, uint8_t first, int32_t tile_pass,
                       uint8_t flip) override;
    void EndStroke(IntRect* touched) override;
    uint32_t* GetColor(uint32_t* out) override;
    void ResetColors() override {}

    // Paints one projection into `target` (and its wrap-around replicas)
    // with the segment's projection colour; the union of the painted
    // rectangles (clipped to the target), or empty.
    IntRect PaintProjection(FloaterRecord* target, const ProjectionNozzle& nozzle, const SprayVector& axis,
                            float spread, float opacity);

    uint32_t projection_color = 0; // the current segment's

  private:
    // The spread of the last projection and its cosine and sine: a stroke
    // keeps one spread, and for a small projection the two take a good part
    // of its time.
    float spread_ = 0;
    float cos_spread_ = 1, sin_spread_ = 0;
};
