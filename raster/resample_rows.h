// raster/resample_rows.h: changing the size of a raster that streams through
// row callbacks.
//
// The source callback fills one source row (source width 32-bit elements) each
// time it is called, strictly from the top down; each row is asked for once.
// The sink receives each destination row in order and returns 1 to stop. The
// plane itself never needs to be in memory: a few rows are kept at a time.
//
// Every element type but 1 is handled: packed pixels (each of the four
// bytes on its own), signed integers and floats with a value range, the top
// byte alone (8-bit masks) and three 10-bit channels.
// User-interface thread only.
#pragma once
#include <cstdint>

// Results.
constexpr uint16_t kResampleDone = 0;
constexpr uint16_t kResampleFailed = 1;  // out of memory, an unknown element type, or a size below 1
constexpr uint16_t kResampleStopped = 2; // the sink returned 1
constexpr uint16_t kResampleCancelled = 0x8000;

// Element types (those of the tile grids).
constexpr int16_t kResamplePackedPixels = 0;
constexpr int16_t kResampleIntegers = 2; // signed 32-bit, with a value range
constexpr int16_t kResampleFloats = 3;   // single floats, with a value range
constexpr int16_t kResampleTopByte = 4;  // 8-bit masks kept in the top byte
constexpr int16_t kResamplePacked10 = 5; // three 10-bit channels in bits 20-29, 10-19 and 0-9

// Fills `row` with the next source row.
using ResampleSource = void (*)(void* context, uint32_t* row);
// Takes the next destination row; 1 stops the resampling.
using ResampleSink = int16_t (*)(void* context, const uint32_t* row);

struct ResampleRequest {
    uint8_t cubic = 0; // interpolate cubically instead of linearly when enlarging
    int16_t source_height = 0, source_width = 0;
    int16_t destination_height = 0, destination_width = 0;
    ResampleSource source = nullptr;
    void* source_context = nullptr;
    ResampleSink sink = nullptr;
    void* sink_context = nullptr;
    uint8_t cancel = 0;           // ask user_abort_requested after each row
    int16_t element_type = 0;     // see above
    double low = 0.0, high = 0.0; // value range of the integer and float types
};

// Equal sizes copy row by row. Otherwise the destination is shrunk by area
// averaging when it is less tall and not wider than the source, and
// interpolated when it is not. Buffers are freed on every way out; rows
// already written stay written.
uint16_t resample_rows(const ResampleRequest& request);

// The packed-pixel members (the same request, chosen by resample_rows).
uint16_t resample_shrink_pixels(const ResampleRequest& request);
uint16_t resample_linear_pixels(const ResampleRequest& request);
// Cubic interpolation through the 16-bit weight table, which it builds when
// it does not exist yet (kResampleFailed when that cannot be done).
uint16_t resample_cubic_pixels(const ResampleRequest& request);

// The 8-bit mask members (element type 4): only the top byte of each element
// is resampled; the other bytes of the destination rows are zero.
uint16_t resample_shrink_byte_lanes(const ResampleRequest& request);
uint16_t resample_cubic_byte_lanes(const ResampleRequest& request);
uint16_t resample_linear_byte_lanes(const ResampleRequest& request);

// Linear interpolation of the other element types: each 10-bit channel as a
// byte lane is; integers (signed) and floats in floating point, integers
// truncated toward zero.
uint16_t resample_linear_packed10(const ResampleRequest& request);
uint16_t resample_cubic_packed10(const ResampleRequest& request);
// Area averaging of the 10-bit channels, with 12-bit fractions across.
uint16_t resample_shrink_packed10(const ResampleRequest& request);
// Cubic interpolation of integers (read as unsigned, through the 16-bit
// table) and floats (through the float table), clamped to the value range.
uint16_t resample_cubic_int(const ResampleRequest& request);
uint16_t resample_cubic_float(const ResampleRequest& request);
// Area averaging of integers (signed) and floats in floating point, clamped
// to the value range.
uint16_t resample_shrink_int(const ResampleRequest& request);
uint16_t resample_shrink_float(const ResampleRequest& request);
uint16_t resample_linear_int(const ResampleRequest& request);
uint16_t resample_linear_float(const ResampleRequest& request);
