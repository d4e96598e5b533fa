// brush/span_compositors.h: the row procedures of strokes that paint one
// 8-bit value per pixel (a mask channel, or the mask and transparency byte the
// mask methods and the layer eraser change).
//
// A compositor walks one row of dab coverage and changes one byte v per
// pixel: the destination of the row context points at the first byte, and the
// next pixel's byte lies the paint record's bytes per pixel further on (1 for
// a one-byte plane, 4 for a byte of 32-bit pixels). The frame is the row
// deposit routines' (row_deposit.h): the mask mode in the low four bits of the
// mode word (1, 2 or 3; anything else changes nothing), a count of 0 or less
// changes nothing, coverage 0 leaves a byte alone, and in modes 2 and 3 the
// mask value is the top byte of the mask row's word (255 minus it in mode 3),
// which the caller must supply in those modes.
//
// The paint value b is the low byte of the paint colour. Linear moves go
// toward b (toward 255 for the eraser) by a 15-bit weight; density build-ups
// go through the density tables; the linoleum keeps the larger of v and its
// strength; the threshold compositors write b (or add a fixed density) where
// the coverage scaled by the grain amount reaches the paper grain; the
// band-pass ones paint in proportion to how far it rises above it.
//
// The opacity, flat, grain-opacity and eraser compositors have AVX2 kernels
// for one-byte planes (a stride of 1), chosen once per row when
// kernels_use_avx2(); they give exactly the portable results.
//
// User-interface thread only: the paint record is shared.
#pragma once
#include <cstdint>

struct DepositRow;
struct DabPaintRecord;

// Each returns the number of pixels it looked at (0 when the mode or the count
// changes nothing); callers may ignore it.
int32_t compose_opacity(DepositRow* row, DabPaintRecord* paint);
int32_t compose_flat(DepositRow* row, DabPaintRecord* paint);
int32_t compose_eraser(DepositRow* row, DabPaintRecord* paint);
int32_t compose_linoleum(DepositRow* row, DabPaintRecord* paint);
int32_t compose_subtractive(DepositRow* row, DabPaintRecord* paint);
int32_t compose_grain_opacity(DepositRow* row, DabPaintRecord* paint);
int32_t compose_grain_pen_subtractive(DepositRow* row, DabPaintRecord* paint);
int32_t compose_grain_bandpass_opacity(DepositRow* row, DabPaintRecord* paint);
int32_t compose_grain_bandpass_subtractive(DepositRow* row, DabPaintRecord* paint);
int32_t compose_bandpass_subtractive(DepositRow* row, DabPaintRecord* paint);
int32_t compose_grain_threshold_overwrite(DepositRow* row, DabPaintRecord* paint);
int32_t compose_grain_threshold_subtractive(DepositRow* row, DabPaintRecord* paint);
