// raster/blur_kernels.h: the radial convolution kernel of the variable blur.
//
// One kernel is built per radius and applied to every pixel of that radius.
// Its weights fall smoothly from 1 at the centre to 0 at the radius
// (2q^3 - 3q^2 + 1 of the distance q over the radius), are computed once in
// single floats and kept as 16.16 integers that sum to about 0x10000, so that
// applying the kernel is integer multiply-adds only.
//
// A kernel reduces the window around a pixel in one of four ways (the first
// asked for wins): a transparency-aware colour mean, a mean of the mask lane
// (low byte), a mean of the top bytes, or a plain colour mean. It works a row
// of centres at a time: the band of window rows under the run is read once
// and the sums are formed tap by tap across the run. User-interface thread only.
#pragma once
#include <cstdint>

struct FloaterRecord;

// How BlurKernel::Apply reduces a window.
struct BlurMode {
    bool transparency_aware = false; // colour weighted by coverage
    bool top_is_coverage = false;    // coverage is the top byte (else 255 minus it)
    bool mask_lane = false;          // mean of the low bytes
    bool top_only = false;           // mean of the top bytes, in the top byte
};

struct BlurKernel {
    int16_t top = 0, left = 0;     // first row and column of the window, from the centre
    int16_t bottom = 0, right = 0; // one past the last
    int32_t* weights = nullptr;    // (right - left) x (bottom - top), 16.16, row by row
    int32_t radius = 0;            // 16.16 pixels

    int32_t window_width() const { return right - left; }
    int32_t window_height() const { return bottom - top; }

    // Sets the radius and the square window centred on the pixel: with
    // a = (0x8000 - radius) >> 16, rows and columns a .. -a. Weights are null.
    void Init(int32_t radius_16_16);
    // Allocates and computes the weights (after asking the tile cache for
    // room); false, weights null, when the memory cannot be had or the window
    // is empty (a radius of -0.5 or less).
    [[nodiscard]] bool Build();
    // Frees the weights when present.
    void Free();

    // Reads the window around (row, column) into `out`: window_height() rows
    // of window_width() words, through fetch_row_wrapped. False when a part
    // could not be read (those words are 0).
    bool FetchWindow(FloaterRecord* picture, void* channel, int32_t row, int32_t column, uint32_t* out) const;
    // The windows of `count` consecutive centres from (row, column) and of the
    // `centre_rows` - 1 rows of centres below them: a band of window_height()
    // + centre_rows - 1 rows of count + window_width() - 1 words.
    bool FetchBand(FloaterRecord* picture, void* channel, int32_t row, int32_t column, int32_t count,
                   uint32_t* out, int32_t centre_rows = 1) const;

    // One value from a window as FetchWindow reads it.
    uint32_t Apply(const uint32_t* window, BlurMode mode) const;
    // `count` values from a band as FetchBand reads it; `stride` is the
    // band's words per row (at least count + window_width() - 1).
    void ApplyRow(const uint32_t* band, int32_t stride, int32_t count, BlurMode mode, uint32_t* out) const;
    // ApplyRow for `centre_rows` rows of centres from a band that FetchBand
    // read for them; row r of the values starts at out + r * out_stride. A
    // block of rows lets the transparency-aware mean weigh each word once
    // for every window row with the same weight.
    void ApplyRows(const uint32_t* band, int32_t stride, int32_t count, int32_t centre_rows, BlurMode mode,
                   uint32_t* out, int32_t out_stride) const;
};
