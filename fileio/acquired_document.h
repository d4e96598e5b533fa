// fileio/acquired_document.h: the document an image from a scanner or camera
// is written into.
//
// One acquisition runs at a time. acquire_begin makes the new untitled
// document (not shown; it belongs to this unit until acquire_end), the
// acquisition stores its rows with the put operations, may colour-correct
// them, and acquire_end shows the document in its own window or releases it:
//   acquire_trim_memory -> acquire_begin -> acquire_alloc_buffer ->
//   acquire_put_channel_rows / acquire_put_rgb_rows ... ->
//   acquire_colour_correct -> acquire_end.
//
// The put operations take rows from outside (a driver's buffer): every put
// is cut to the document's rows and columns and to the bytes the caller says
// it holds, so a block that claims more than either writes only what fits.
// Rows go straight into the canvas, without undo. User-interface thread only.
#pragma once
#include <cstddef>
#include <cstdint>

struct DocumentRecord;

// The document being filled, or null outside an acquisition.
extern DocumentRecord* g_acquired_document;

// Kinds of acquire_put_channel_rows.
constexpr int16_t kAcquireGrey = -1;
constexpr int16_t kAcquireRed = 0;
constexpr int16_t kAcquireGreen = 1;
constexpr int16_t kAcquireBlue = 2;

// The resolution a document gets when the driver gives less than 1 per inch.
constexpr float kAcquireDefaultResolution = 72.0f;

// Unless the large-tile-budget preference is set, gives back half of the
// committed tile-cache slots so that the acquisition has memory.
void acquire_trim_memory();

// Makes the untitled document of width x height (pixels) in the default
// folder, at `resolution` (16.16 pixels per inch; below 1.0: 72), and its row
// buffer of max(width, height) x 8 bytes. False, nothing left allocated, when
// either cannot be had or the size is outside 1 to 16382.
bool acquire_begin(int32_t width, int32_t height, int32_t resolution);

// A transfer buffer of `preferred` bytes when memory allows it with 64 KB to
// spare, otherwise of what memory allows (at least `minimum`) after taking
// memory back from the tile cache, then `preferred`, then `minimum`. The
// buffer (free it with acquire_free_buffer) and its size in *size; null and
// 0 when none can be had.
void* acquire_alloc_buffer(int32_t minimum, int32_t preferred, int32_t* size);
void acquire_free_buffer(void* buffer);

// Stores `rows` rows of one byte per pixel at (first_column, first_row) of
// the canvas, `count` pixels a row, the rows `row_step` bytes apart in
// `data`, which holds `data_bytes` bytes. Kind kAcquireGrey writes whole grey
// pixels (top byte 255); kAcquireRed, kAcquireGreen, kAcquireBlue replace
// only that byte of the pixels already there. `unused` is kept for callers
// that pass the pixel type. The number of rows stored.
int32_t acquire_put_channel_rows(int32_t unused, int32_t count, int32_t first_column, int32_t rows,
                                 int32_t first_row, int32_t row_step, const uint8_t* data, size_t data_bytes,
                                 int16_t kind);
// The same for rows of R, G, B triples: pixels with top byte 255.
int32_t acquire_put_rgb_rows(int32_t count, int32_t first_column, int32_t rows, int32_t first_row,
                             int32_t row_step, const uint8_t* data, size_t data_bytes);

// Runs every canvas row through the chosen colour-management plug-in. True
// when corrected or when no correction applies (no document, an empty one,
// no plug-in chosen, or the plug-in declines); false when it reported a
// failure for some row (the rows done stay corrected).
bool acquire_colour_correct();

// With `keep`, opens the document's window with a fresh document's selection
// state, the new-document paper colour and the changed mark; otherwise (or
// when no window can be opened) the document is released. Frees the row
// buffer and forgets the document in both cases.
void acquire_end(bool keep);
