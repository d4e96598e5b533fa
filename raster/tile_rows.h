// raster/tile_rows.h: reading and writing runs of a plane along a row or a column.
//
// Every raster operation works on planes through these calls: it copies a run
// out of a TileGrid into a plain buffer, computes, and writes the run back. A
// run may cross any number of tiles; uniform cells are expanded on reading and
// materialised on writing (the tile store turns a tile that became uniform
// back into a uniform cell when it writes it out).
//
// All members take (plane, y, x, count, buffer) in that order: a run is
// `count` positions starting at row `y`, column `x`, going right (row members)
// or down (column members).
//
// 32-bit planes hold one element per position. 8-bit planes (masks,
// channels) are grids whose 32-bit tile elements each hold four consecutive
// positions: `x` counts bytes and a tile covers 960 x 240 positions; a uniform
// cell gives the low byte of its value. Lane members move the bytes of an
// 8-bit plane to or from one byte (`lane`, 0 to 3; 3 is the top byte) of each
// element of a 32-bit buffer.
//
// Results: true when the whole run was moved. The unclipped members refuse a
// run that does not lie entirely inside the grid, an invalid grid and a lane
// outside 0 to 3 (false, nothing moved). A tile that cannot be had (no slot,
// failed read) leaves its part of the run as it was (unread or unwritten), the
// rest of the run is still moved at its own positions, and the result is
// false. An empty run (count <= 0) moves nothing and is true.
//
// Hints: readers of multi-tile runs first free slots for the run's missing
// tiles in one burst; unclipped members start reading the next tile in the
// run's direction while the current one is locked; the clipped readers give
// no hints. User-interface thread only.
//
// The layer-level writers are in raster/layer_rows.h, the members that work
// with the open undo step in raster/undo_rows.h.
#pragma once
#include <cstdint>

struct DocumentRecord;
struct FloaterRecord;
struct TileGrid;

// ---- 32-bit runs ---------------------------------------------------------------

bool tile_grid_get_row(TileGrid* grid, int16_t y, int16_t x, int16_t count, uint32_t* destination);
bool tile_grid_get_column(TileGrid* grid, int16_t y, int16_t x, int16_t count, uint32_t* destination);
bool tile_grid_put_row(TileGrid* grid, int16_t y, int16_t x, int16_t count, const uint32_t* source);
bool tile_grid_put_column(TileGrid* grid, int16_t y, int16_t x, int16_t count, const uint32_t* source);
// Store only the top byte of each source element (the stored low 24 bits stay)...
bool tile_grid_put_row_mask(TileGrid* grid, int16_t y, int16_t x, int16_t count, const uint32_t* source);
// ...or only the low 24 bits (the stored top byte stays).
bool tile_grid_put_row_color(TileGrid* grid, int16_t y, int16_t x, int16_t count, const uint32_t* source);

// XORs `bits` into each element of the run in place (0xFF000000 inverts the
// top bytes).
bool tile_grid_xor_row(TileGrid* grid, int16_t y, int16_t x, int16_t count, uint32_t bits);

// Copies `count` elements of row `from_y` of `from`, from column `from_x`,
// into row `to_y` of `to` from column `to_x`, a tile's piece at a time. The
// source run must lie inside its grid; false, with what could be copied
// copied, when a tile could not be had.
bool tile_grid_copy_row(TileGrid* from, int16_t from_y, int16_t from_x, TileGrid* to, int16_t to_y,
                        int16_t to_x, int16_t count);

// As tile_grid_put_row, from `count` elements of 4 bytes each stored most
// significant byte first (a file's rows), turned into machine order. With
// `ored`, the OR of the elements put is ORed into it (a check of their bits
// without a second pass over the row).
bool tile_grid_put_row_big_endian(TileGrid* grid, int16_t y, int16_t x, int16_t count, const uint8_t* source,
                                  uint32_t* ored = nullptr);

// For a caller about to put all 240 rows of the tile row that starts at row
// `y` (a multiple of 240), each across columns 0 to `width` - 1, before it
// reads any of them: takes the tiles those rows cover whole for writing
// without filling them with their value first, since the rows will replace
// every element. Only tiles from column 0 on that are not resident and hold
// the grid's `fill` everywhere (with no stored or shared copy) are taken; the
// number taken is returned, and the first tile that does not qualify ends
// the claim. A caller that stops short must still put its remaining rows
// across the claimed tiles (`fill` where it has nothing better), so that no
// claimed tile is left with stale elements.
int16_t tile_grid_claim_rows(TileGrid* grid, int16_t y, int16_t width);
// As tile_grid_claim_rows, for a caller about to put rows `y` to
// `y` + `rows` - 1 (1 to 240) of the tile row that starts at `y`, each across
// columns 0 to `width` - 1: also the tiles those rows cover in part (the last
// column, where `width` is not a multiple of 240, and the grid's last tile
// row, where it ends inside the band) are taken, the part of them the rows
// will not cover filled with `fill` at once, so that no element is written
// twice. The same rules for a caller that stops short, across the columns
// it would have put.
int16_t tile_grid_claim_band(TileGrid* grid, int16_t y, int16_t width, int16_t rows);

// Clipped readers: positions outside the grid read the grid's `fill` (a run
// may start, end or lie entirely outside). False only for an invalid grid or
// a tile that cannot be had.
bool tile_grid_get_row_clipped(TileGrid* grid, int16_t y, int16_t x, int16_t count, uint32_t* destination);
// As tile_grid_get_row_clipped, into `count` elements of 4 bytes each stored
// most significant byte first (a file's rows).
bool tile_grid_get_row_clipped_big_endian(TileGrid* grid, int16_t y, int16_t x, int16_t count,
                                          uint8_t* destination);
bool tile_grid_get_column_clipped(TileGrid* grid, int16_t y, int16_t x, int16_t count, uint32_t* destination);

// ---- 8-bit runs ----------------------------------------------------------------

// With `invert` each value v is read or written as 255 - v.
bool tile_grid_get_byte_row(TileGrid* grid, int16_t y, int16_t x, int16_t count, uint8_t* destination,
                            uint8_t invert);
bool tile_grid_put_byte_row(TileGrid* grid, int16_t y, int16_t x, int16_t count, const uint8_t* source);
bool tile_grid_get_byte_row_to_lane(TileGrid* grid, int16_t y, int16_t x, int16_t count,
                                    uint32_t* destination, int16_t lane, uint8_t invert);
bool tile_grid_put_byte_row_from_lane(TileGrid* grid, int16_t y, int16_t x, int16_t count,
                                      const uint32_t* source, int16_t lane, uint8_t invert);
bool tile_grid_get_byte_column_to_lane(TileGrid* grid, int16_t y, int16_t x, int16_t count,
                                       uint32_t* destination, int16_t lane);
bool tile_grid_put_byte_column_from_lane(TileGrid* grid, int16_t y, int16_t x, int16_t count,
                                         const uint32_t* source, int16_t lane);
