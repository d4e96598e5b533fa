// fileio/doc_row_codec.h: the predicted form of a document row and the run
// packing of its bytes.
//
// A row of L bytes (4-byte pixels split into four planes: top bytes, red,
// green, blue) is replaced by its horizontal differences, running across the
// plane boundaries, and from a plane's second row on by the difference from
// the previous row's horizontal differences. The first byte goes into the
// packet head; the other L - 1 are packed. Everything works a row at a time
// in caller-owned buffers.
#pragma once
#include <cstddef>
#include <cstdint>

// Bytes per stored pixel of a pixel kind: 4 for 5, 7 and 9; 1 for 0, 1 and
// 8; 0 for any other kind (which holds no rows this code can move).
int doc_kind_bytes(int kind);

// Splits `width` 32-bit pixels into four planes of `width` bytes (top bytes,
// red, green, blue) and back.
void split_pixel_planes(const uint32_t* pixels, int width, uint8_t* planes);
// Splits the bytewise difference pixels - above (modulo 256 in each byte)
// the same way; a null `above` splits the pixels themselves. The predicted
// form of a row of pixels is then predict_row_from of these planes alone.
void split_pixel_difference(const uint32_t* pixels, const uint32_t* above, int width, uint8_t* planes);
void join_pixel_planes(const uint8_t* planes, int width, uint32_t* pixels);

// Reverses the bytes of each of `width` 32-bit words: pixels in machine
// order to the file's big-endian order (top byte, red, green, blue) and
// back. `in` and `out` are the same memory or do not overlap; neither need be
// aligned.
void swap_pixel_words(const void* in, void* out, int width);
// True when one of `width` pixels has a non-zero top byte; with `clear`
// every top byte is also set to 0.
bool row_has_top_bytes(uint32_t* pixels, int width, bool clear);
// The same test, changing nothing, of `width` pixels in machine order at
// any byte address.
bool pixel_row_has_top_bytes(const uint8_t* pixels, int width);

// Predicts the L bytes of `source` into `out`. `previous` holds the
// previous row's horizontal differences and receives this row's; on a
// plane's first row (`first`) it is only filled. The three buffers are
// distinct.
void predict_row(const uint8_t* source, uint8_t* out, uint8_t* previous, size_t length, bool first);
// The same bytes as predict_row, from the two rows themselves: `above` is
// the plane's previous row as stored (null on its first row), so any row
// can be predicted on its own. `out` is distinct from both.
void predict_row_from(const uint8_t* source, const uint8_t* above, uint8_t* out, size_t length);
// The inverse of predict_row, in place in `row`, with the same `previous`
// rules: add_row_above, then sum_row_differences.
void unpredict_row(uint8_t* row, uint8_t* previous, size_t length, bool first);
// Running sums of the bytes of a row, in place: the inverse of
// predict_row_from without a row above.
void sum_row_differences(uint8_t* row, size_t length);
// Adds `above` to `row` byte by byte (modulo 256) and keeps the sums in
// `above` as well; with `first` only copies row into above. Summed rows of
// differences become rows (in any byte order) this way, top to bottom.
void add_row_above(uint8_t* row, uint8_t* above, size_t length, bool first);

// Run packing: items (0, n - 1, n literal bytes) or (1, n - 1, value), n from
// 1 to 256. A repeat starts wherever at least four bytes remain and the next
// four are equal; a literal stretch holds at least four bytes unless fewer
// remain. Returns the bytes written, or SIZE_MAX as soon as they would pass
// `limit` (out then holds rubbish); `out` must hold run_packed_bound(n)
// bytes.
size_t pack_runs(const uint8_t* bytes, size_t n, uint8_t* out, size_t limit = SIZE_MAX);
constexpr size_t run_packed_bound(size_t n)
{
    return 2 * n + 16;
}
// Expands items from `size` packed bytes into exactly n bytes of out, until
// fewer than 2 packed bytes are left. False when an item's kind is not 0 or
// 1, an item passes the end of the packed bytes or of the row, or the row is
// not filled.
bool unpack_runs(const uint8_t* packed, size_t size, uint8_t* out, size_t n);
