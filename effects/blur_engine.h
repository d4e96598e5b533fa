// effects/blur_engine.h: the step-doubling blur of a rectangle of one plane.
//
// A blur of radius r is a short run of separable [1 2 1] / 4 passes, down
// every column into a scratch plane and then along every row back into the
// plane, whose taps lie a step apart; the step doubles from pass to pass
// (1, 2, 4 ...) and the last pass, one step further, is mixed with its own
// input by the fractional part of log2(r). The cost grows with log2(r).
//
// Four families of passes serve four kinds of planes:
// - colour: blue, green, red (and the top byte on request) of a 32-bit
//   plane; beyond the rectangle the plane's own pixels, beyond the picture
//   the edge pixel, or the opposite side when the picture's edge mode is on;
// - mask: lane 0 of an 8-bit grid, the rectangle's edge values repeated;
// - transparency: the top byte of a 32-bit plane, edge values repeated;
// - weighted: colour weighted by opacity (top byte 0 opaque, 255 clear),
//   fully transparent black (0xFF000000) beyond the rectangle.
//
// A BlurContext is a caller-owned value: Init before the first run, Free
// after the last; its two line buffers are kept and grown between runs.
// Runs report progress through one program-wide hook, so they must not
// overlap. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct DocumentRecord;
struct FloaterRecord;
struct TileGrid;

// A progress function: the fraction done, 0 .. 1. Its answer is not asked.
using BlurProgress = void (*)(float fraction);

// The passes of a blur of some radius over a rectangle: `whole` whole passes
// at steps 1, 2 ... 2^(whole - 1), then the last at step 2^whole mixed in by
// `weight` (0 .. 1). `run` is false when nothing is to be done: radius 0, or
// a rectangle with a side under 2 pixels.
struct BlurPlan {
    bool run = false;
    int16_t whole = 0;
    float weight = 0.0f;
};
// The passes for `radius` over a height x width rectangle: the whole passes
// are limited to floor(log2(min(height, width) / 2)), and the last weight to 1.
BlurPlan blur_plan(float radius, int32_t height, int32_t width);

// The margin a blur of `radius` reaches: 0 for 0, else floor(1.25 radius) + 1.
int16_t blur_reach(float radius);

// Starts a run's progress over `stages` equal stages (base 0) with `hook`.
void blur_progress_begin(BlurProgress hook, int32_t stages);
// Moves the run's progress on to its next stage.
void blur_progress_next_stage();
// Reports a stage's own fraction to the run's hook (when set) as
// stage weight x fraction + stage base.
void blur_pass_progress(float fraction);

// Runs `passes` on a set-up context, the run's progress moved on to the next
// stage after each: whole(step) for the whole passes, then last(step,
// weight). False, and no further pass, when one fails.
template <class Whole, class Last> bool blur_run_passes(const BlurPlan& passes, Whole whole, Last last)
{
    for (int32_t k = 0; k < passes.whole; ++k) {
        if (!whole(int32_t(1) << k))
            return false;
        blur_progress_next_stage();
    }
    const bool done = last(int32_t(1) << passes.whole, passes.weight);
    blur_progress_next_stage();
    return done;
}

// Whole-run access to a picture's plane. Reads follow the border rule: a
// line index, or a part of the run, outside the picture takes the edge line
// or pixel, or wraps to the opposite side when the picture's edge mode is
// on. Writes are clipped to the picture; a line outside it writes nothing.
// False when a tile could not be had.
bool blur_get_row(FloaterRecord* picture, TileGrid* plane, int32_t y, int32_t x, int32_t count,
                  uint32_t* buffer);
bool blur_put_row(FloaterRecord* picture, TileGrid* plane, int32_t y, int32_t x, int32_t count,
                  const uint32_t* buffer);
bool blur_get_column(FloaterRecord* picture, TileGrid* plane, int32_t y, int32_t x, int32_t count,
                     uint32_t* buffer);
bool blur_put_column(FloaterRecord* picture, TileGrid* plane, int32_t y, int32_t x, int32_t count,
                     const uint32_t* buffer);
// The same for an 8-bit grid, through lane 0 of the buffer's words (the other
// bytes are left alone on reading and ignored on writing). The reads take
// runs inside the picture only.
bool blur_get_mask_row(FloaterRecord* picture, TileGrid* grid, int32_t y, int32_t x, int32_t count,
                       uint32_t* buffer);
bool blur_put_mask_row(FloaterRecord* picture, TileGrid* grid, int32_t y, int32_t x, int32_t count,
                       const uint32_t* buffer);
bool blur_get_mask_column(FloaterRecord* picture, TileGrid* grid, int32_t y, int32_t x, int32_t count,
                          uint32_t* buffer);
bool blur_put_mask_column(FloaterRecord* picture, TileGrid* grid, int32_t y, int32_t x, int32_t count,
                          const uint32_t* buffer);

// The weighted [1 2 1] of three whole pixels: colour weighted by opacity,
// the top byte plain; 0xFF000000 when all three are fully transparent.
uint32_t weighted_smooth3(uint32_t a, uint32_t c, uint32_t b);

struct BlurContext {
    uint32_t* row_buffer = nullptr;    // each line as read; a last pass's blend
    uint32_t* result_buffer = nullptr; // each line smoothed
    int32_t capacity = 0;              // elements in each buffer
    FloaterRecord* picture = nullptr;  // height, width and edge mode
    TileGrid* plane = nullptr;         // smoothed in place
    TileGrid* scratch = nullptr;       // the column results of each pass
    OktRect rect{};                    // the area smoothed, within the picture

    // No buffers, capacity 0.
    void Init();
    // Releases the buffers held.
    void Free();
    // Stores the four values and reserves max(height, width) + 200 elements.
    [[nodiscard]] bool Setup(FloaterRecord* picture, TileGrid* plane, TileGrid* scratch, const OktRect& rect);
    // Makes both buffers hold at least n elements; false (no buffers,
    // capacity 0) when they cannot be had.
    [[nodiscard]] bool Reserve(int32_t n);

    // The runs: true when the blur was done (radius 0 and a rectangle with a
    // side under 2 are done at once, the plane untouched); false when memory
    // ran out, the passes done by then left in the plane.
    bool Run(FloaterRecord* picture, TileGrid* plane, TileGrid* scratch, const OktRect& rect, float radius,
             BlurProgress hook, bool transparency);
    bool RunMask(FloaterRecord* picture, TileGrid* grid, TileGrid* scratch, const OktRect& rect, float radius,
                 BlurProgress hook);
    bool RunTransparency(FloaterRecord* picture, TileGrid* plane, TileGrid* scratch, const OktRect& rect,
                         float radius, BlurProgress hook);
    bool RunWeighted(FloaterRecord* picture, TileGrid* plane, TileGrid* scratch, const OktRect& rect,
                     float radius, BlurProgress hook);

    // One whole pass at `step`, and the last pass mixed in by `weight`, of
    // each family on a set-up context; false when the buffers cannot be had
    // (then the pass has not touched the planes).
    bool ColorPass(int32_t step, BlurProgress progress, bool transparency);
    bool ColorPassFraction(int32_t step, float weight, BlurProgress progress, bool transparency);
    bool MaskPass(int32_t step, BlurProgress progress);
    bool MaskPassFraction(int32_t step, float weight, BlurProgress progress);
    bool TransparencyPass(int32_t step, BlurProgress progress);
    bool TransparencyPassFraction(int32_t step, float weight, BlurProgress progress);
    bool WeightedPass(int32_t step, BlurProgress progress);
    bool WeightedPassFraction(int32_t step, float weight, BlurProgress progress);

    // High pass and sharpen on the blur (effects/blur_sharpen.cpp). `copy`
    // receives the unblurred rectangle. High pass: clamp(o - b + 128) of each
    // treated byte o and its blur b. Sharpen: o plus (o - b) times
    // `highlight` where o is the brighter, `shadow` where darker, in 16.16.
    bool HighPass(FloaterRecord* picture, TileGrid* plane, TileGrid* scratch, TileGrid* copy,
                  const OktRect& rect, float radius, BlurProgress hook, bool transparency);
    bool HighPassMask(FloaterRecord* picture, TileGrid* grid, TileGrid* scratch, TileGrid* copy,
                      const OktRect& rect, float radius, BlurProgress hook);
    bool HighPassTransparency(FloaterRecord* picture, TileGrid* plane, TileGrid* scratch, TileGrid* copy,
                              const OktRect& rect, float radius, BlurProgress hook);
    bool Sharpen(FloaterRecord* picture, TileGrid* plane, TileGrid* scratch, TileGrid* copy,
                 const OktRect& rect, float radius, float highlight, float shadow, bool red, bool green,
                 bool blue, BlurProgress hook, bool transparency);
    bool SharpenMask(FloaterRecord* picture, TileGrid* grid, TileGrid* scratch, TileGrid* copy,
                     const OktRect& rect, float radius, float highlight, float shadow, BlurProgress hook);
    bool SharpenTransparency(FloaterRecord* picture, TileGrid* plane, TileGrid* scratch, TileGrid* copy,
                             const OktRect& rect, float radius, float highlight, float shadow,
                             BlurProgress hook);
};

// Releases the document's crop-state block and clears its pointer; nothing
// for a null document or one without the block.
void free_crop_state(DocumentRecord* document);
