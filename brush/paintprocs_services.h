// brush/paintprocs_services.h: what the paint-method chains call in
// subsystems that are not built yet, by their final names.
//
// Each stands in until its owner exists and does nothing observable:
// - impasto depth rows: no layer carries impasto depth yet, so the depth
//   routines change nothing and no plough is ever active;
// - clone-source rows of the transformed clone types: there is no clone
//   source yet, so the source row is left as the span prepared it.
// User-interface thread only.
#pragma once
#include <cstdint>

struct DepositRow;
struct DabPaintRecord;

// ---- Impasto

// True when the stroke's target layer carries impasto depth and the
// variant's plow is not 0. No layer carries depth yet: false.
bool impasto_plow_active();

// The impasto depth row routines, one per depth method. Each changes nothing
// yet and returns 0.
int32_t impasto_dab_depth_plow(DepositRow* row, DabPaintRecord* paint);
int32_t impasto_dab_depth_uniform(DepositRow* row, DabPaintRecord* paint);
int32_t impasto_dab_depth_erase(DepositRow* row, DabPaintRecord* paint);
int32_t impasto_dab_depth_from_source_byte(DepositRow* row, DabPaintRecord* paint);
int32_t impasto_dab_depth_from_pixel(DepositRow* row, DabPaintRecord* paint);
int32_t impasto_dab_depth_from_color(DepositRow* row, DabPaintRecord* paint);

// ---- Cloning

// Fill the source row of a cloning span by the clone transform: clone types
// 2 to 6, 7 (bilinear) and 8 (perspective). Without a clone source they
// change nothing and return 0.
int32_t clone_row_affine(DepositRow* row, DabPaintRecord* paint);
int32_t clone_row_bilinear(DepositRow* row, DabPaintRecord* paint);
int32_t clone_row_perspective(DepositRow* row, DabPaintRecord* paint);
