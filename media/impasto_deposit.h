// media/impasto_deposit.h: the depth row routines of impasto paint and the
// two operations on the ploughed depth block.
//
// When a brush paints impasto, each dab row changes the low 16 bits of the
// target's depth cells (0 deepest, 0x8000 flat, 0xFFFF highest) and keeps
// their upper 16 bits. The paint procedures install one of the six row
// routines as the depth row procedure by the variant's depth method
// (z-drawing-type 1 to 5) and the plough option; the depth span procedures
// call it for every dab row inside one tile with a DepositRow whose float row
// is the depth row, and the paint record (DepositParams) of the dab.
//
// Per pixel the routines form a coverage weight f (0 to 65535) from the dab's
// coverage byte c (0 skips the pixel) by the row's mask mode: 1 f = c x 257;
// 2 f = (m x c x 257 + 128) >> 8 with m the selection byte (top byte of the
// mask word); 3 the same with 255 - m; other modes lay nothing. All but the
// plough first level the depth toward the depth under the dab centre by the
// smoothing, then raise it by their step (lower it with the "Subtract" flag
// 0x8 of z-drawing-mask), clamped to 0 .. 0xFFFF. Integer arithmetic only.
//
// User-interface thread only: the routines read the paint record, the depth
// under the dab and the current variant, which the brush engine sets per dab.
#pragma once
#include <cstdint>

#include "media/impasto_settings.h" // kImpastoFlatDepth

struct DepositRow;
struct DabPaintRecord;

// The flags of z-drawing-mask the routines read.
constexpr int32_t kImpastoInvertFlag = 0x4;   // grain, luminance and saturation count inverted
constexpr int32_t kImpastoSubtractFlag = 0x8; // the step lowers the depth
// The depth method whose steps move toward flat and stop there.
constexpr int32_t kImpastoMethodPenLimit = 2;

// The six depth row routines. Each returns the number of pixels it looked at
// (0 when the mode or the count lays nothing, or the row has no depth cells);
// callers may ignore it.
//
// Method 1 "Pen": step = f x strength >> 15 (strength the depth in 8.8): 511
// a dab at depth 1.0 and full coverage, 1535 at 3.0.
int32_t impasto_dab_depth_uniform(DepositRow* row, DabPaintRecord* paint);
// Method 2 "PenLimit": the same step toward flat (0x8000), never past it.
int32_t impasto_dab_depth_erase(DepositRow* row, DabPaintRecord* paint);
// Methods 1 and 2 with the plough: e = ((0xFFFF - f) e + f s) >> 16 with s the
// low 16 bits of the source word (the ploughed block); no levelling, no
// strength, no direction.
int32_t impasto_dab_depth_plow(DepositRow* row, DabPaintRecord* paint);
// Method 3 "PenGrain": step = ((f x strength >> 8) x g) >> 15 with g the paper
// grain byte (255 - g with "Invert").
int32_t impasto_dab_depth_from_source_byte(DepositRow* row, DabPaintRecord* paint);
// Method 4 "PenOriginalLum": step = (L x (f x strength >> 8)) >> 19 with
// L = (77 r + 152 g + 28 b) >> 4 of the source pixel (inverted: (0xFFFF -
// 77 r - 152 g - 28 b) >> 4).
int32_t impasto_dab_depth_from_pixel(DepositRow* row, DabPaintRecord* paint);
// Method 5 "PenWeaving": step = (S x (f x strength >> 8)) >> 12 with S the
// saturation byte of the source pixel's packed HLS form (255 - S with
// "Invert"): up to 4080 a dab at depth 1.0.
int32_t impasto_dab_depth_from_color(DepositRow* row, DabPaintRecord* paint);

// The plough's block operations on 32-bit depth cells.
// The depth step of one dab on a row of the block: a = impasto depth (16.16)
// >> 12, nothing when a <= 0; "PenLimit" moves each depth toward 0x8000 by a
// without passing it, other methods add a (subtract it with "Subtract"),
// clamped to 0 .. 0xFFFF. Each cell becomes the new depth alone (upper 16 bits
// 0).
void impasto_depth_bias_row(uint32_t* cells, int32_t count);
// Averages each cell of the block (`rows` x `columns`, `stride` cells a row)
// along the motion (dy, dx) since the previous dab, |dx| + |dy| steps walked
// from the cell and clamped to the block, and mixes the average in by the
// variant's smoothing: w = smoothing x 0.5 x 65536 + 0.5 (at most 0xFFFF),
// depth = (depth (0xFFFF - w) + average w + 0x8000) >> 16, upper bits kept.
// Nothing without motion or with smoothing below 0.001. The sums are 64-bit,
// so any motion length is summed exactly.
void impasto_depth_directional_average(uint32_t* block, int32_t stride, int32_t rows, int32_t columns,
                                       int32_t dy, int32_t dx);
