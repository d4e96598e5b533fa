// brush/row_deposit_more.h: the row deposit routines of the grain threshold
// and band-pass, eraser, colourize, density, water-colour and digital-wet
// methods.
//
// Each lays one row of a dab into one row of a target tile, on the frame of
// row_deposit.h: the mask mode in the low four bits of the mode word (1 no
// mask, 2 weighted by the mask byte, 3 by 255 minus it; anything else paints
// nothing), a count of 0 or less paints nothing, coverage 0 leaves a pixel
// alone, and the mask byte is the destination's own top byte on the canvas
// and the mask row's on a layer. Where a routine has the layer step, a layer
// gaining transparency (the paint record's layer-transparency flag) is
// painted in its over-white form and gains opacity where paint lands.
//
// Weights are 15-bit for linear moves (c + ((W (p - c) + 0x4000) >> 15)) and
// 16-bit for density changes through the paint record's density tables. Every
// index into the back table is kept inside 0 .. its last entry the tables are
// built for (densities can be removed past white), and every product near
// 2^32 is formed unsigned.
//
// The water-colour routines (methods 22 to 24) change pigment words, three
// 10-bit densities (red bits 20 to 29, green 10 to 19, blue 0 to 9), each
// kept in 0 .. 1023; the plane row of the row context is the water row (one
// float a pixel), or for method 23 the second pigment row. The digital-wet
// routines (35 to 37) work through the target's wet-paint cells, which the
// row context's plane row carries.
//
// The eraser and colourize routines have AVX2 kernels for the rows whose top
// bytes stay, chosen once per row when kernels_use_avx2(); they give exactly
// the portable results.
//
// User-interface thread only: the paint record and the stroke globals are shared.
#pragma once
#include <cstdint>

struct DepositRow;
struct DabPaintRecord;

// Each returns the number of pixels it looked at (0 when the mode or the
// count paints nothing); callers may ignore it.
int32_t deposit_row_grain_threshold(DepositRow* row, DabPaintRecord* paint);                 // 7
int32_t deposit_row_grain_bandpass_opacity(DepositRow* row, DabPaintRecord* paint);          // 8
int32_t deposit_row_grain_bandpass_clone(DepositRow* row, DabPaintRecord* paint);            // 8 cloning, 14
int32_t deposit_row_grain_bandpass_subtractive(DepositRow* row, DabPaintRecord* paint);      // 9
int32_t deposit_row_bandpass_subtractive(DepositRow* row, DabPaintRecord* paint);            // 10
int32_t deposit_row_eraser(DepositRow* row, DabPaintRecord* paint);                          // 15
int32_t deposit_row_mask_colorize(DepositRow* row, DabPaintRecord* paint);                   // 16
int32_t deposit_row_remove_density(DepositRow* row, DabPaintRecord* paint);                  // 19
int32_t deposit_row_increase_density(DepositRow* row, DabPaintRecord* paint);                // 20
int32_t deposit_row_grain_threshold_subtractive(DepositRow* row, DabPaintRecord* paint);     // 21
int32_t deposit_row_grain_wet_subtractive(DepositRow* row, DabPaintRecord* paint);           // 22
int32_t deposit_row_wet_remove_density(DepositRow* row, DabPaintRecord* paint);              // 23
int32_t deposit_row_wet_diffuse_subtractive(DepositRow* row, DabPaintRecord* paint);         // 24
int32_t deposit_row_grain_colorize(DepositRow* row, DabPaintRecord* paint);                  // 34
int32_t deposit_row_grain_digital_wet_subtractive(DepositRow* row, DabPaintRecord* paint);   // 35
int32_t deposit_row_digital_wet_remove_density(DepositRow* row, DabPaintRecord* paint);      // 36
int32_t deposit_row_digital_wet_diffuse_subtractive(DepositRow* row, DabPaintRecord* paint); // 37

// Changes nothing: the row routine of the wet methods in a mask channel.
int32_t deposit_row_none(DepositRow* row, DabPaintRecord* paint);
