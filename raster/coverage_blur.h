// raster/coverage_blur.h: how far the coverage blurs of pixel-map views
// spread, and how a radius and an angle become their passes.
//
// Radii are 16.16 pixels (0x10000 = one pixel); angles are 16.16 radians
// from the +x axis toward +y (rows grow downward). A caller renders the
// coverage into a view enlarged by the margin on every side, which leaves
// every pass of the blur room for its taps. Safe on any thread.
#pragma once
#include <cstdint>

// 0 for radius 0, otherwise ((r + r / 4) >> 16) + 1 pixels.
int16_t blur_margin(int32_t radius);
// Both 0 for radius 0; otherwise the extent of 1.25 r along the angle on
// each axis, in whole pixels, plus one.
void motion_blur_margin(int32_t radius, int32_t angle, int16_t* x_margin, int16_t* y_margin);

// A blur of radius r is `whole` full passes of steps 1, 2, 4 ... and the
// fraction f / 65536 of one more of step `last_step` (0 below one pixel,
// where the pass changes nothing).
struct BlurPasses {
    int32_t whole;
    int32_t fraction;
    int16_t last_step;
};
// For r > 0: log2(r / 65536) rounded to 16.16.
BlurPasses blur_passes(int32_t radius);

// cos and sin of the angle rounded to 16.16.
struct BlurDirection {
    int32_t c;
    int32_t s;
};
BlurDirection blur_direction(int32_t angle);
