// brush/paintprocs_services.h: what the paint-method chains call in
// subsystems that are not built yet, by their final names.
//
// Each stands in until its owner exists and does nothing observable:
// - impasto depth rows and the ploughed block: no layer carries impasto
//   depth yet, so the depth routines and the block operations change nothing.
// User-interface thread only.
#pragma once
#include <cstdint>

struct DepositRow;
struct DabPaintRecord;

// ---- Impasto

// The impasto depth row routines, one per depth method. Each changes nothing
// yet and returns 0.
int32_t impasto_dab_depth_plow(DepositRow* row, DabPaintRecord* paint);
int32_t impasto_dab_depth_uniform(DepositRow* row, DabPaintRecord* paint);
int32_t impasto_dab_depth_erase(DepositRow* row, DabPaintRecord* paint);
int32_t impasto_dab_depth_from_source_byte(DepositRow* row, DabPaintRecord* paint);
int32_t impasto_dab_depth_from_pixel(DepositRow* row, DabPaintRecord* paint);
int32_t impasto_dab_depth_from_color(DepositRow* row, DabPaintRecord* paint);
// The plough's block operations on 32-bit depth cells: the depth step of one
// dab on a row of the block, and the average along the motion (dy, dx) since
// the previous dab mixed in by the smoothing. Each changes nothing yet.
void impasto_depth_bias_row(uint32_t* cells, int32_t count);
void impasto_depth_directional_average(uint32_t* block, int32_t stride, int32_t rows, int32_t columns,
                                       int32_t dy, int32_t dx);
