// raster/cubic_tables.h: the weights of four-point cubic interpolation,
// tabulated by phase so that no polynomial is evaluated per sample.
//
// For a phase x in [0, 1) between the taps at 0 and +1, the taps at -1, 0,
// +1 and +2 are weighed by the Lagrange polynomials
//   w0 = -x(x-1)(x-2)/6, w1 = (x+1)(x-1)(x-2)/2,
//   w2 = -x(x+1)(x-2)/2, w3 = x(x+1)(x-1)/6,
// which sum to 1 and reproduce the samples exactly at phase 0.
// Built once at start-up; user-interface thread only.
#pragma once
#include <cstdint>

constexpr int kCubicPhases = 4096;    // phases of the float table
constexpr int kCubicPhases16 = 256;   // phases of the 16-bit table
constexpr int32_t kCubicOne16 = 8192; // the 16-bit weights' 1.0

// Builds the float table (4096 phases x {w0, w1, w2, w3}); true when it exists.
bool cubic_table_init();
// Builds the float table, then the 16-bit table (256 phases x {w0..w3} in
// units of 1/8192, truncated toward zero); true when both exist.
bool cubic_table16_init();

// The tables, or null before they are built.
const float* cubic_table();
const int16_t* cubic_table16();
