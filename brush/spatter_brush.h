// brush/spatter_brush.h: the airbrush engines, which spray paint drops from
// a virtual nozzle held above the paper.
//
// For every stroke segment the nozzle, tilted and turned as the pen is,
// shoots a number of drops set by the flow; each drop flies along a random
// ray inside the spray cone and lands where that ray meets the paper. The
// five kinds share the spray and differ in what a drop leaves: a soft round
// drop (Airbrush), a single pixel (PixelAirbrush), a short streak drawn by the
// segment renderer (LineAirbrush), a liquid-ink dab (LiquidInkAirbrush) or a
// soft drop in a water-colour layer (WaterColorAirbrush).
//
// The spray never hangs and never converts a wild float: each drop gets a
// bounded number of draws to find a ray that falls toward the paper and is
// skipped when none does (a pen at full tilt points at the horizon); a drop
// whose landing point is not a finite position near the target is skipped;
// the flow is held to its slider range, 0 to 1200 drops a segment.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "brush/engine_table.h"
#include "toolkit/int_rect.h"

class SegmentRenderer;

// The three words the streak's row procedure reads.
struct LineAirbrushData {
    int32_t opacity = 0;      // 16.16: the streak's opacity
    uint32_t bleed_color = 0; // the canvas under the drop, when the variant bleeds
    uint32_t drop_color = 0;  // the drop's colour (its depth in a depth pass)
};

// The most rays a drop may draw before it is given up.
constexpr int kSprayMaxDraws = 64;
// The flow's range: at most this many drops a segment.
constexpr float kSprayMaxFlow = 1200.0f;

// The spray's nozzle direction, a unit vector pointing from the nozzle
// toward the paper for a pen at `tilt` and `bearing` (radians); `flip`
// mirrors it left to right and top to bottom.
struct SprayVector {
    float x = 0, y = 0, z = 0;
};
SprayVector spray_nozzle_direction(float tilt, float bearing, bool flip);

// Two vectors `length` long across a cone with axis `d`: with u the unit
// vector along (-d.y, d.x, 0), `first` = length u and `second` =
// length (d x u); for an axis straight up or down (u has no length) they are
// (length, 0, 0) and (0, length, 0).
void spray_cross_frame(const SprayVector& d, float length, SprayVector* first, SprayVector* second);

// The number of drops for a flow expression q (0..1) and the variant's flow:
// q x flow rounded to the nearest integer, ties to even, the flow held to
// 0..kSprayMaxFlow and q to 0..1 (a value that is not a number counts as 0).
int32_t spray_drop_count(float q, float flow);

// The weight of a drop whose ray left the nozzle at s^2 = u^2 + v^2 from its
// axis, by the variant's profile: 1 (1 - s)^2, 2 (1 - s)^2 (3 - 2 (1 - s)),
// 3 1 - s, 4 1 - s^2, 5 s^2, 6 1; any other profile is taken as 6.
float spray_drop_weight(int32_t profile, float s2);

class CSpatterBrush final : public CBrush {
  public:
    CSpatterBrush(int16_t index, BrushEngineContext* engine_context);
    ~CSpatterBrush();

    void Prepare() override {}
    void BeginStroke(FloaterRecord* target, DocumentRecord* document, StrokeSelection* selection) override;
    void RenderSegment(const StrokeCursor* from, const StrokeCursor* to, uint8_t first, int32_t tile_pass,
                       uint8_t flip) override;
    void EndStroke(IntRect* touched) override;
    uint32_t* GetColor(uint32_t* out) override;
    void ResetColors() override {}

    // Shoots the drops of the segment from `from` to `to` and returns the
    // area they touched in `touched` (empty when none landed).
    void Spray(const StrokeCursor* from, const StrokeCursor* to, bool flip, IntRect* touched);
    // One soft round drop of diameter `size` centred at (x, y) (target
    // pixels) with weight profile `kind` (see drop_weight), at every
    // wrap-around replica; the union of the painted rectangles, or empty.
    IntRect PaintDrop(float x, float y, uint32_t color, float size, float opacity, int32_t kind);
    // The pixel nearest (x, y), at every wrap-around replica.
    IntRect PaintPixel(float x, float y, uint32_t color, float opacity);

    bool is_line_airbrush() const { return engine_index == kLineAirbrushEngine; }

    static constexpr int16_t kAirbrushEngine = 2;
    static constexpr int16_t kPixelAirbrushEngine = 3;
    static constexpr int16_t kLineAirbrushEngine = 8;
    static constexpr int16_t kLiquidInkAirbrushEngine = 13;
    static constexpr int16_t kWaterColorAirbrushEngine = 18;

  private:
    // Lays one landed drop by the engine's kind; the area it touched.
    IntRect DepositDrop(float x, float y, float cx, float cy, uint32_t color, float opacity, float size);
    IntRect PaintStreak(float x, float y, float cx, float cy, uint32_t color, float opacity);

    SegmentRenderer* renderer_ = nullptr; // the line airbrush's, from BeginStroke to EndStroke
    LineAirbrushData line_data_;
};

// Tests only: lays every soft drop of the spray on its own (false), the
// reference for the drops gathered tile by tile, or gathers them again
// (true, the default). Returns the old setting.
bool set_spray_gathers_drops(bool gather);

// The streak's row procedure: the colour by the variant's brush source
// (the drop colour, or the gradation at t mixed toward the bleed colour) and
// a tent of coverage, full (times the streak opacity) at the streak's middle
// and 0 at both ends; t is the 16.16 position along the streak.
void line_airbrush_row_proc(void* line_data, int32_t t, uint32_t* color, int32_t* coverage);
