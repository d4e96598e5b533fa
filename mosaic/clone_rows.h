// mosaic/clone_rows.h: rows of the clone source read through the clone
// mapping, for fills, effects, plug-ins and the cloning brushes.
//
// Every read is bounded by the source's size: pixels that map outside it
// take the reader's outside value and no tile beyond the source is asked
// for. Without a clone source the readers write nothing. The offset classes
// copy runs straight; the transformed ones walk the row in 16.16 and sample
// the source bilinearly. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct DabPaintRecord;
struct DepositRow;
struct TileGrid;

// ---- Reading rows of the clone source at document positions

// Row y, columns x .. x + count - 1 of destination positions, mapped through
// the clone mapping of any class (pattern wrap in the offset classes), into
// `buffer`; pixels outside the source take `outside`. `composited` reads a
// document source composited with its layers. Nothing is written without a
// clone source. The readers below and the row routines all read through it.
void read_clone_source_mapped(int16_t y, int16_t x, int16_t count, uint32_t* buffer, uint32_t outside,
                              bool composited);

// Row y, columns x .. x + count - 1, mapped through the clone mapping, into
// `buffer`. Outside the source: in the offset classes its paper colour when
// it is a document, else 0xFFFFFFFF. In the transformed classes the buffer is
// first filled with the front document's paper colour (0xFFFFFFFF without a
// front document), which stays outside the source. A source 0 wide or high
// reads as wholly outside.
void read_clone_source_row(int16_t y, int16_t x, int16_t count, uint32_t* buffer);
// As read_clone_source_row, with 0 outside the source in the offset classes.
void read_clone_source_row_clear(int16_t y, int16_t x, int16_t count, uint32_t* buffer);
// Row y, columns x .. x + count - 1 of the source itself (source
// coordinates: no clone mapping, the pattern wrap still applies), a document
// source composited with its layers, any other its plane; pixels outside the
// source are left as they are.
void read_clone_source_composited_row(int16_t y, int16_t x, int16_t count, uint32_t* buffer);

// A run of destination pixels for the mapped readers.
struct CloneRowRun {
    int16_t x = 0, y = 0;
    int16_t count = 0;
    uint32_t* buffer = nullptr;
};
// Transform classes 2 and 3: the mapped source pixels of the run; pixels that
// map outside the source are left as they are.
void read_clone_source_rect(const CloneRowRun& run);
// Class 4: the bilinear and the perspective quadrilateral map; outside pixels
// are left as they are. Each reads through the mapping as solved, so both
// give the same pixels as read_clone_source_rect for the same mapping.
void read_clone_source_row_bilinear(int16_t x, int16_t y, int16_t count, uint32_t* buffer);
void read_clone_source_row_perspective(int16_t x, int16_t y, int16_t count, uint32_t* buffer);

// ---- Packed rectangles of a plane

// Reads the rectangle of `grid` into `buffer`, rows of the rectangle's width
// one after the other; positions outside the grid read its fill.
void clone_source_row_a(TileGrid* grid, const OktRect& rect, uint32_t* buffer);
// Writes `buffer` (laid out as clone_source_row_a reads it) back into the
// rectangle of `grid`; the part outside the grid is not written.
void clone_source_row_b(TileGrid* grid, const OktRect& rect, const uint32_t* buffer);

// ---- The clone-type row routines of the cloning spans

// Fill the span's source row (row->source, row->count pixels from picture
// position (row->x, row->y)) with the clone source's pixels under the
// mapping, bilinear, composited with its layers when the source is a
// document that has layers; pixels that map outside the source take the
// paint record's paper colour. Clone types 2 to 6,
// 7 and 8. Return 0.
int32_t clone_row_affine(DepositRow* row, DabPaintRecord* paint);
int32_t clone_row_bilinear(DepositRow* row, DabPaintRecord* paint);
int32_t clone_row_perspective(DepositRow* row, DabPaintRecord* paint);
