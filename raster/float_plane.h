// raster/float_plane.h: an in-memory plane of floats and the smoothing that
// the continuous-tone effects and the soft dab renderer run on it.
//
// The smoothing is a separable 1-2-1 filter whose step doubles from pass to
// pass, so a wide blur costs about log2(radius) + 1 passes of three
// additions per sample; the last pass is mixed in by the fractional part of
// log2(radius). Samples beyond either end of a line repeat the end sample,
// so a constant plane stays constant. User-interface thread only (the
// kernels keep no state, but the planes are not locked).
#pragma once
#include <cstdint>

struct FloatPlane {
    uint8_t ownsData = 0;     // Free releases data only when set
    int16_t rows = 0;         // number of rows
    int16_t cols = 0;         // number of columns; also the row stride in floats
    float* data = nullptr;    // rows x cols floats, row after row
    float* scratch = nullptr; // a second rows x cols buffer for SmoothToRadius

    // ownsData clear, no rows or columns, data null.
    void Clear();
    // Releases data (an OktNewPtr block) when ownsData is set and data is not null.
    void Free();
    // One pass with step `step` >= 1: every column of this plane filtered into
    // `temp` (rows x cols floats at temp.cols stride), then every row of
    // `temp` filtered back into this plane.
    void SmoothStep(FloatPlane& temp, int32_t step);
    // The same pass, its horizontal half mixed with this plane's values (the
    // pass's input) as p + w x (f - p). w is not clamped.
    void SmoothStepBlend(FloatPlane& temp, int32_t step, float w);
    // Smooths the plane in place to `radius`, using `scratch` as the temp
    // plane (which must then hold rows x cols floats). A radius below 2, or a
    // plane whose shorter side is below 2, leaves the plane unchanged.
    void SmoothToRadius(float radius);
};

// The number of smoothing passes callers budget for a setting x: 0 for x = 0,
// else floor(1.25 x) + 1. plane_smoothing_passes_for is the same count under
// the name the plane's callers use.
int16_t smoothing_passes_for(float x);
int16_t plane_smoothing_passes_for(float x);
