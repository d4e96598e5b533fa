// The 8-bit members of raster/tile_rows.h: byte buffers and lanes of 32-bit buffers.
#include "raster/tile_rows.h"

#include "raster/tile_run_internal.h"
#include "raster/tile_store.h"

namespace {

using namespace tile_run;

// Bytes from one lane value to the same lane of the next 32-bit element.
constexpr int32_t kLaneStride = 4;

// Any non-zero invert, not just 1, selects the full mask.
uint8_t flip_of(uint8_t invert)
{
    return invert != 0 ? 0xFF : 0x00;
}

// Lane 4 would already be the first byte of the next element, and -1 the last of the previous one.
bool lane_valid(int16_t lane)
{
    return lane >= 0 && lane <= 3;
}

// The lane counts bytes in memory order, so on a little-endian machine lane 0 is the low 8 bits of
// the element.
uint8_t* lane_bytes(uint32_t* buffer, int16_t lane)
{
    return reinterpret_cast<uint8_t*>(buffer) + lane;
}

const uint8_t* lane_bytes(const uint32_t* buffer, int16_t lane)
{
    return reinterpret_cast<const uint8_t*>(buffer) + lane;
}

} // namespace

// Stride 1 packs the bytes. Readers pair Bytes<false> with kReaderHints, writers Bytes<true> with
// kWriterHints; the two must be changed together.
bool tile_grid_get_byte_row(TileGrid* grid, int16_t y, int16_t x, int16_t count, uint8_t* destination,
                            uint8_t invert)
{
    return move_run<Row8>(grid, y, x, count, Bytes<false>{destination, 1, flip_of(invert)}, kReaderHints);
}

bool tile_grid_put_byte_row(TileGrid* grid, int16_t y, int16_t x, int16_t count, const uint8_t* source)
{
    return move_run<Row8>(grid, y, x, count, Bytes<true>{source, 1, 0}, kWriterHints);
}

bool tile_grid_get_byte_row_to_lane(TileGrid* grid, int16_t y, int16_t x, int16_t count,
                                    uint32_t* destination, int16_t lane, uint8_t invert)
{
    // A bad lane is refused before any pointer is formed, so neither the buffer nor the grid is
    // touched.
    if (!lane_valid(lane))
        return false;
    const Bytes<false> mover{lane_bytes(destination, lane), kLaneStride, flip_of(invert)};
    return move_run<Row8>(grid, y, x, count, mover, kReaderHints);
}

bool tile_grid_put_byte_row_from_lane(TileGrid* grid, int16_t y, int16_t x, int16_t count,
                                      const uint32_t* source, int16_t lane, uint8_t invert)
{
    if (!lane_valid(lane))
        return false;
    // The mask travels with the mover; the caller's source is const and stays as it was.
    const Bytes<true> mover{lane_bytes(source, lane), kLaneStride, flip_of(invert)};
    return move_run<Row8>(grid, y, x, count, mover, kWriterHints);
}

// Walks down the grid with Column8 but along the buffer: element 5 in lane 2 is byte 5 * 4 + 2 =
// 22. The zero mask means no inversion.
bool tile_grid_get_byte_column_to_lane(TileGrid* grid, int16_t y, int16_t x, int16_t count,
                                       uint32_t* destination, int16_t lane)
{
    if (!lane_valid(lane))
        return false;
    return move_run<Column8>(grid, y, x, count, Bytes<false>{lane_bytes(destination, lane), kLaneStride, 0},
                             kReaderHints);
}

// Mirror of the column reader, with the same buffer layout, so a column read into a lane can be
// put back from it.
bool tile_grid_put_byte_column_from_lane(TileGrid* grid, int16_t y, int16_t x, int16_t count,
                                         const uint32_t* source, int16_t lane)
{
    if (!lane_valid(lane))
        return false;
    return move_run<Column8>(grid, y, x, count, Bytes<true>{lane_bytes(source, lane), kLaneStride, 0},
                             kWriterHints);
}
