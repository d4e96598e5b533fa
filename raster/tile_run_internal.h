// raster/tile_run_internal.h: the one tile-by-tile loop behind every row and
// column member of raster/tile_rows.h.
//
// A run is cut at tile boundaries; each part is handed to a small mover that
// copies it in one go (memcpy where the layout allows). The layout says how
// positions map into a tile: 32-bit planes have 240 positions a tile row,
// 8-bit planes 960 (four positions per 32-bit element).
#pragma once
#include <algorithm>
#include <bit>
#include <cstdint>
#include <type_traits>

#include "raster/stream_copy.h"
#include "raster/swap_file.h"
#include "raster/tile_cache_internal.h"
#include "raster/tile_store.h"
#include "toolkit/be_io.h"

// Lanes are byte offsets into 32-bit elements, byte 3 being the top byte.
static_assert(std::endian::native == std::endian::little);

namespace tile_run {

enum class Axis : uint8_t { row, column };

// How positions of a plane map into its tiles.
template <Axis kAxis, int32_t kRowLength> struct Layout {
    static constexpr bool kRow = kAxis == Axis::row;
    static constexpr int32_t kAlongSpan = kRow ? kRowLength : kTileSide; // run positions a tile
    static constexpr int32_t kFixedSpan = kRow ? kTileSide : kRowLength;
    static constexpr int32_t kStep = kRow ? 1 : kRowLength; // tile units between positions
    static constexpr int32_t offset(int32_t along, int32_t fixed)
    {
        return kRow ? fixed * kRowLength + along : along * kRowLength + fixed;
    }
    static int32_t along_extent(const TileGrid* grid)
    {
        return (kRow ? grid->columns : grid->rows) * kAlongSpan;
    }
    static int32_t fixed_extent(const TileGrid* grid)
    {
        return (kRow ? grid->rows : grid->columns) * kFixedSpan;
    }
    static TileCell* cell(TileGrid* grid, int32_t along_tile, int32_t fixed_tile)
    {
        const int32_t column = kRow ? along_tile : fixed_tile;
        const int32_t row = kRow ? fixed_tile : along_tile;
        return &grid->cells[row * grid->columns + column];
    }
};
using Row32 = Layout<Axis::row, kTileSide>;
using Column32 = Layout<Axis::column, kTileSide>;
using Row8 = Layout<Axis::row, kTileRowBytes>;
using Column8 = Layout<Axis::column, kTileRowBytes>;

// Hints a member gives the tile store.
constexpr unsigned kNoHints = 0;
constexpr unsigned kBulkEvict = 1; // free slots for the run's missing tiles first
constexpr unsigned kReadAhead = 2; // start reading the next tile in the run's direction
// What the row and column readers and writers give.
constexpr unsigned kReaderHints = kBulkEvict | kReadAhead;
constexpr unsigned kWriterHints = kReadAhead;

// True when the whole run lies inside a valid grid.
template <class L> bool run_inside(const TileGrid* grid, int32_t along, int32_t fixed, int32_t count)
{
    return along >= 0 && along + count <= L::along_extent(grid) && fixed >= 0 &&
           fixed < L::fixed_extent(grid);
}

inline bool slot_is_reading(const TileSlot* slot)
{
    return (slot->flags & (SLOT_LOCKED | SLOT_READING)) == (SLOT_LOCKED | SLOT_READING);
}

// The tile of a cell for reading: a resident one is only touched; otherwise
// the tile store loads it or waits for its read. Null when it cannot be had.
inline TileSlot* tile_for_reading(TileGrid* grid, TileCell* cell, int16_t column, int16_t row)
{
    if (cell->tile != nullptr) {
        TileSlot* slot = tile_slot_of(cell->tile);
        if (!slot_is_reading(slot)) {
            touch_tile_slot(slot);
            return slot;
        }
    }
    const TileSlotHandle handle = tile_grid_get_tile(grid, column, row, 0, 0);
    return handle != nullptr ? tile_slot_of(handle) : nullptr;
}

// The tile of a cell for writing, marked dirty and no longer uniform or shared.
inline TileSlot* tile_for_writing(TileGrid* grid, TileCell* cell, int16_t column, int16_t row)
{
    if (cell->tile != nullptr) {
        TileSlot* slot = tile_slot_of(cell->tile);
        if (!slot_is_reading(slot)) {
            touch_tile_slot(slot);
            cell->flags &= ~(CELL_UNIFORM | CELL_SHARED);
            slot->flags = (slot->flags & ~SLOT_UNIFORM) | SLOT_DIRTY;
            return slot;
        }
    }
    const TileSlotHandle handle = tile_grid_get_tile(grid, column, row, 1, 0);
    return handle != nullptr ? tile_slot_of(handle) : nullptr;
}

// Starts reading the next tile with this one locked, so that the read-ahead
// cannot take its slot. A next tile already resident needs nothing: the run
// touches it when it gets there, and one beyond the run was not asked for.
inline void read_ahead(TileGrid* grid, TileSlot* current, int32_t column, int32_t row)
{
    if (column < grid->columns && row < grid->rows &&
        grid->cells[row * grid->columns + column].tile != nullptr)
        return;
    const uint32_t was_locked = current->flags & SLOT_LOCKED;
    current->flags |= SLOT_LOCKED;
    tile_grid_prefetch_tile(grid, int16_t(column), int16_t(row));
    current->flags = (current->flags & ~SLOT_LOCKED) | was_locked;
}

// A row run reads or writes one short piece of every tile it crosses (960
// bytes of a 32-bit plane), and the next row run the same pieces one tile row
// further on: more interleaved streams than the hardware prefetcher follows.
// So each part asks for its counterpart in the next tile row now, for the
// next run to find in the cache. Column runs step through whole tile rows
// and need no help. Always inlined: a function holding only prefetches looks
// free of effects to GCC, which then drops the call altogether.
template <class L, bool kWrite, class Tile>
[[gnu::always_inline]] inline void prefetch_next_tile_row(const Tile* part, int32_t fixed_offset, int32_t n)
{
    if constexpr (L::kRow) {
        constexpr uintptr_t kLine = 64; // cache line of every x86-64 and ARMv8 core we target
        if (fixed_offset + 1 >= L::kFixedSpan)
            return;
        const Tile* next = part + L::offset(0, 1);
        const auto* line = reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(next) & ~(kLine - 1));
        for (const auto* end = reinterpret_cast<const char*>(next + n); line < end; line += kLine)
            __builtin_prefetch(line, kWrite ? 1 : 0);
    }
}

// True when the mover writes with streaming stores (see Elements).
template <class Mover> bool streams(const Mover& mover)
{
    if constexpr (requires { mover.stream; })
        return mover.stream;
    else
        return false;
}

// Cells of tiles first..last of the run with no resident tile.
template <class L> int16_t missing_tiles(TileGrid* grid, int32_t first, int32_t last, int32_t fixed_tile)
{
    int16_t missing = 0;
    for (int32_t t = first; t <= last; ++t)
        if (L::cell(grid, t, fixed_tile)->tile == nullptr)
            ++missing;
    return missing;
}

// Moves a run that lies inside the grid (run_inside), tile by tile. A mover
// has: `Tile` (uint32_t or uint8_t), `kWrites`, part<kStep>(tile, at, n) and,
// for readers, uniform(value, at, n); `at` is the run index of the part's
// first position. False when a tile could not be had: its part is left as it
// was, and the rest of the run is still moved.
template <class L, class Mover>
bool move_tiles(TileGrid* grid, int32_t along, int32_t fixed, int32_t count, Mover& mover, unsigned hints)
{
    const int32_t fixed_tile = fixed / L::kFixedSpan;
    const int32_t fixed_offset = fixed % L::kFixedSpan;
    const int32_t first = along / L::kAlongSpan;
    const int32_t last = (along + count - 1) / L::kAlongSpan;
    if ((hints & kBulkEvict) != 0 && last > first)
        flush_tile_slots(missing_tiles<L>(grid, first, last, fixed_tile));
    bool all_moved = true;
    int32_t at = 0;
    for (int32_t t = first; t <= last; ++t) {
        const int32_t start = t == first ? along % L::kAlongSpan : 0;
        const int32_t end = t == last ? (along + count - 1) % L::kAlongSpan : L::kAlongSpan - 1;
        const int32_t n = end - start + 1;
        const auto column = int16_t(L::kRow ? t : fixed_tile);
        const auto row = int16_t(L::kRow ? fixed_tile : t);
        TileCell* cell = L::cell(grid, t, fixed_tile);
        if constexpr (!Mover::kWrites) {
            if ((cell->flags & CELL_UNIFORM) != 0) {
                mover.uniform(cell->value, at, n);
                at += n;
                continue;
            }
        }
        TileSlot* slot = Mover::kWrites ? tile_for_writing(grid, cell, column, row)
                                        : tile_for_reading(grid, cell, column, row);
        if (slot == nullptr) {
            all_moved = false;
            at += n;
            continue;
        }
        if ((hints & kReadAhead) != 0)
            read_ahead(grid, slot, L::kRow ? column + 1 : column, L::kRow ? row : row + 1);
        auto* part = reinterpret_cast<typename Mover::Tile*>(slot->data) + L::offset(start, fixed_offset);
        if (!streams(mover)) // streaming stores would only evict the prefetched lines again
            prefetch_next_tile_row<L, Mover::kWrites>(part, fixed_offset, n);
        mover.template part<L::kStep>(part, at, n);
        at += n;
    }
    return all_moved;
}

// The unclipped entry: refuses (false, nothing moved) an invalid grid or a
// run that does not lie inside the grid; true for an empty run.
template <class L, class Mover>
bool move_run(TileGrid* grid, int16_t y, int16_t x, int16_t count, Mover mover, unsigned hints)
{
    if (grid == nullptr || grid->valid == 0)
        return false;
    if (count <= 0)
        return true;
    const int32_t along = L::kRow ? x : y;
    const int32_t fixed = L::kRow ? y : x;
    if (!run_inside<L>(grid, along, fixed, count))
        return false;
    return move_tiles<L>(grid, along, fixed, count, mover, hints);
}

// ---- movers ------------------------------------------------------------------

// A plane larger than this is written with stores that bypass the caches: its
// rows are out of the last-level cache before anything reads them again, and a
// cached store would first read each line in only to write it back later.
constexpr int64_t kStreamedPlaneBytes = int64_t(32) << 20;

inline bool streams_writes(const TileGrid* grid)
{
    return int64_t(grid->columns) * grid->rows * kTileSide * kTileSide * 4 > kStreamedPlaneBytes;
}

// 32-bit elements between a tile and a buffer; writers replace the bits of
// kSourceBits and keep the stored rest.
template <bool kWrite, uint32_t kSourceBits = 0xFFFFFFFFu> struct Elements {
    using Tile = uint32_t;
    static constexpr bool kWrites = kWrite;
    std::conditional_t<kWrite, const uint32_t*, uint32_t*> buffer;
    bool stream = false; // whole-element row writes only: see streams_writes()

    // The mover of the same buffer from run index n on.
    Elements from(int32_t n) const { return {buffer + n, stream}; }
    void uniform(uint32_t value, int32_t at, int32_t n) const { std::fill_n(buffer + at, n, value); }

    template <int32_t kStep> void part(uint32_t* tile, int32_t at, int32_t n) const
    {
        if constexpr (kStep == 1 && kSourceBits == 0xFFFFFFFFu) {
            if constexpr (kWrite) {
                if (stream)
                    stream_copy(tile, buffer + at, n);
                else
                    std::copy_n(buffer + at, n, tile);
            } else
                std::copy_n(tile, n, buffer + at);
        } else {
            for (int32_t i = 0; i < n; ++i, tile += kStep) {
                if constexpr (kWrite)
                    *tile = (*tile & ~kSourceBits) | (buffer[at + i] & kSourceBits);
                else
                    buffer[at + i] = *tile;
            }
        }
    }
};

// XORs `bits` into every element of the run in place: a writer with no buffer.
struct XorBits {
    using Tile = uint32_t;
    static constexpr bool kWrites = true;
    uint32_t bits;

    template <int32_t kStep> void part(uint32_t* tile, int32_t, int32_t n) const
    {
        // One XOR an element: vectorised to whole registers for rows.
        for (int32_t i = 0; i < n; ++i, tile += kStep)
            *tile ^= bits;
    }
};

// Whole 32-bit elements between a tile and a buffer that stores each most
// significant byte first (rows of a file).
template <bool kWrite> struct BigEndianWords {
    using Tile = uint32_t;
    static constexpr bool kWrites = kWrite;
    std::conditional_t<kWrite, const uint8_t*, uint8_t*> buffer;
    bool stream = false;      // writers: see streams_writes()
    uint32_t* ored = nullptr; // writers: when given, every element put is ORed into it

    // The mover of the same buffer from run index n on.
    BigEndianWords from(int32_t n) const { return {buffer + 4 * size_t(n), stream, ored}; }
    void uniform(uint32_t value, int32_t at, int32_t n) const
    {
        for (int32_t i = 0; i < n; ++i)
            store_be32(buffer + 4 * size_t(at + i), value);
    }

    template <int32_t kStep> void part(uint32_t* tile, int32_t at, int32_t n) const
    {
        static_assert(kStep == 1, "rows only");
        if constexpr (kWrite) {
            const uint32_t bits = copy_swapped_words(tile, buffer + 4 * size_t(at), n, stream);
            if (ored != nullptr)
                *ored |= bits;
        } else
            copy_swapped_words(buffer + 4 * size_t(at), tile, n, false);
    }
};

// 8-bit positions between a tile and a buffer whose positions are `stride`
// bytes apart (1 for a byte buffer, 4 for a lane of 32-bit elements), each
// value xored with `flip` (0xFF inverts).
template <bool kWrite> struct Bytes {
    using Tile = uint8_t;
    static constexpr bool kWrites = kWrite;
    std::conditional_t<kWrite, const uint8_t*, uint8_t*> buffer;
    int32_t stride;
    uint8_t flip;

    void uniform(uint32_t value, int32_t at, int32_t n) const
    {
        const auto byte = uint8_t((value & 0xFF) ^ flip);
        if (stride == 1) {
            std::fill_n(buffer + at, n, byte);
            return;
        }
        for (int32_t i = 0; i < n; ++i)
            buffer[(at + i) * stride] = byte;
    }

    template <int32_t kStep> void part(uint8_t* tile, int32_t at, int32_t n) const
    {
        if (kStep == 1 && stride == 1 && flip == 0) {
            if constexpr (kWrite)
                std::copy_n(buffer + at, n, tile);
            else
                std::copy_n(tile, n, buffer + at);
            return;
        }
        for (int32_t i = 0; i < n; ++i, tile += kStep) {
            if constexpr (kWrite)
                *tile = uint8_t(buffer[(at + i) * stride] ^ flip);
            else
                buffer[(at + i) * stride] = uint8_t(*tile ^ flip);
        }
    }
};

} // namespace tile_run
