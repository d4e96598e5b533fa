// brush/row_deposit.h: the row deposit routines of the cover, opacity,
// subtractive and grain methods.
//
// A routine lays one row of a dab into one row of a target tile. For each
// pixel it forms a weight from the dab's coverage, the paper grain (grain
// methods), the selection mask and the brush opacity, and moves the target's
// blue, green and red bytes toward the paint (a linear move by a 15-bit weight
// W: c + ((W (p - c) + 0x4000) >> 15)) or builds density on them through the
// density tables (c' = back[F[c] + ((F[p] S) >> 16)] with a 16-bit weight S).
//
// The row context (`DepositRow`) gives the mask mode in the low four bits of
// its mode word (1 no mask, 2 weighted by the mask byte, 3 by 255 minus it;
// anything else paints nothing), the count (0 or less paints nothing), the
// destination pixels, one coverage byte per pixel (0 leaves the pixel alone),
// and, as the routine needs them, one grain byte, one source colour and one
// mask word (top byte) per pixel. The paint record (`DabPaintRecord`) gives
// the paint colour, the opacity and grain forms, the density tables and the
// layer-transparency flag.
//
// Three target cases are told apart once per row: the canvas (the stroke's
// target is its document's own picture; the mask byte is the destination's own
// top byte), a layer keeping its transparency, and a layer gaining
// transparency (the layer-transparency flag of the record), where a pixel is
// painted in its over-white form and its transparency falls by the coverage.
//
// Only `deposit_opacity` dithers: it takes one value of the scalar noise ring
// (raster/dither_tables.h) per pixel it paints, so it moves that ring's cursor.
// The opacity and grain-opacity routines have AVX2 kernels for the target
// cases whose top byte stays, chosen once per row when kernels_use_avx2();
// they give exactly the portable results.
//
// User-interface thread only: the record, the stroke globals and the noise
// cursor are shared.
#pragma once
#include <cstdint>

struct DepositRow;
struct DabPaintRecord;

// The nine routines. Each returns the number of pixels it looked at (0 when the
// mode or the count paints nothing); callers may ignore it.
int32_t deposit_flat_overwrite_source(DepositRow* row, DabPaintRecord* paint);
int32_t deposit_flat_overwrite(DepositRow* row, DabPaintRecord* paint);
int32_t deposit_opacity_source(DepositRow* row, DabPaintRecord* paint);
int32_t deposit_opacity(DepositRow* row, DabPaintRecord* paint);
int32_t deposit_subtractive(DepositRow* row, DabPaintRecord* paint);
int32_t deposit_grain_flat_opacity(DepositRow* row, DabPaintRecord* paint);
int32_t deposit_grain_opacity_source(DepositRow* row, DabPaintRecord* paint);
int32_t deposit_grain_opacity(DepositRow* row, DabPaintRecord* paint);
int32_t deposit_grain_pen_subtractive(DepositRow* row, DabPaintRecord* paint);
