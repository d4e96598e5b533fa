// raster/tile_store.h: tiled raster planes and the bounded cache of tile
// buffers ("slots") that holds their content.
//
// Every plane is a TileGrid of 240 x 240 tiles of 32-bit elements. A tile whose
// elements are all equal lives as one value in its cell and takes no memory;
// other tiles live in slots carved out of one reserved block of address space,
// and the least recently used one is written to the swap file when a slot is
// needed (raster/swap_file.h). The tile store also owns the program's memory
// budget: code about to allocate a large block calls tile_cache_make_room.
//
// User-interface thread only. The only concurrency is the swap file's
// overlapped reads: a slot being read carries SLOT_LOCKED and SLOT_READING.
#pragma once
#include <cstdint>

#include <cstddef>

#include "platform/okt_types.h"
#include "toolkit/handle_list.h"

struct DocumentRecord;
struct TileGrid;
struct TileSlot;

constexpr int16_t kTileSide = 240;              // elements per tile row, rows per tile
constexpr int32_t kTileElements = 57600;        // 240 x 240
constexpr int32_t kTileBytes = 230400;          // kTileElements x 4
constexpr int32_t kTileRowBytes = 960;          // 240 x 4
constexpr int32_t kSlotAccountingSize = 230440; // counted per slot by every memory estimate
constexpr int32_t kMinFreeMemory = 300000;      // default floor of free memory for new slots
constexpr int32_t kRoomMargin = 100000;         // kept free beyond a tile_cache_make_room request
constexpr int16_t kFirstCommit = 15;            // slots committed at start-up at most
constexpr int16_t kMinimumSlots = 8;            // slots the cache never goes below (1 when minimal)
constexpr int16_t kMinimalSlots = 1;
constexpr int16_t kBulkFlushCap = 136; // slots flush_tile_slots frees at once at most

// Element types of a grid.
constexpr int32_t kElementPacked = 0; // packed pixels
constexpr int32_t kElementInt32 = 2;  // signed 32-bit integers (impasto depth)
constexpr int32_t kElementFloat = 3;  // 32-bit floats
constexpr int32_t kElementRgb10 = 5;  // 10-bit RGB

// Values written into a tile that could not be stored (other types: the grid's fill).
constexpr uint32_t kLostTilePacked = 0x00FF003F;
constexpr uint32_t kLostTileRgb10 = 0x3FF000FF;

// Alerts of the tile store (message indexes of string list 1; alert 109 is the
// statistics alert the document window shows).
constexpr int16_t kAlertTileCacheCannotStart = 67;
constexpr int16_t kAlertTileCacheStatistics = 109;

// A slot handle is the address of the slot's `master` field (see TileSlot).
using TileSlotHandle = OktHandle;

// TileCell.flags
constexpr uint32_t CELL_UNIFORM = 0x8000;   // every element equals `value`
constexpr uint32_t CELL_HAS_SWAP = 0x10000; // `swap_offset` names a swap slot owned by this cell
constexpr uint32_t CELL_IN_UNDO = 0x20000;  // saved into the current undo snapshot
constexpr uint32_t CELL_SHARED = 0x40000;   // content is the snapshot's same-position cell
constexpr uint32_t CELL_LOST = 0x80000;     // storing failed: uniform error value

// TileSlot.flags
constexpr uint32_t SLOT_FREE = 0x1;
constexpr uint32_t SLOT_LOCKED = 0x4;     // must not be taken
constexpr uint32_t SLOT_DIRTY = 0x8;      // differs from its stored copy
constexpr uint32_t SLOT_READING = 0x20;   // an asynchronous read is outstanding (with SLOT_LOCKED)
constexpr uint32_t SLOT_HELD = 0x40;      // lent out by acquire_locked_tile (with SLOT_LOCKED)
constexpr uint32_t SLOT_TEMPORARY = 0x80; // scratch block of tile_grid_get_tile_at
// Dirty, and its write to the swap file failed since the last write that
// succeeded: replacement and background writing pass over it while another
// slot will do. Cleared with SLOT_DIRTY, and from every slot once a write
// succeeds again.
constexpr uint32_t SLOT_WRITE_FAILED = 0x100;
constexpr uint32_t SLOT_UNIFORM = 0x8000; // all elements equal `value`

// acquire_tile_slot modes.
constexpr int16_t kAcquireNormal = 0;
constexpr int16_t kAcquireRelease = 1;  // memory release: never commits
constexpr int16_t kAcquirePrefetch = 2; // never waits
constexpr int16_t kAcquireUniform = 3;  // only slots holding `value` everywhere; never commits

// One tile position of a grid.
struct TileCell {
    TileSlotHandle tile = nullptr; // resident slot, or null
    uint32_t flags = 0;
    uint32_t value = 0;       // the uniform value when CELL_UNIFORM is set
    uint32_t swap_offset = 0; // byte offset of the cell's swap slot; 0 = none
};

// One raster plane; embedded by value in the records that own planes. A zero
// `valid` means no plane: every operation treats the grid as absent.
struct TileGrid {
    uint8_t valid = 0;
    uint8_t in_use = 0;
    int32_t element_type = 0;
    int16_t columns = 0; // tiles across
    int16_t rows = 0;    // tiles down
    double range_min = 0.0;
    double range_max = 0.0;
    uint32_t fill = 0; // value of never-written cells and of positions outside
    void* owner = nullptr;
    TileCell* cells = nullptr;    // rows x columns, row by row (OktNewPtr)
    TileGrid* snapshot = nullptr; // on a live grid: the undo snapshot shared cells read through
    TileGrid* live = nullptr;     // on a snapshot grid: its live grid
};

// One tile buffer. The records form one array made at start-up and are linked
// into one circular handle list (toolkit/handle_list.h): `next` and `prev`
// come first, and the slot's handle is &master, where master points at the
// record itself.
struct TileSlot {
    TileSlotHandle next = nullptr;
    TileSlotHandle prev = nullptr;
    TileCell* cell = nullptr; // the cell served, or null
    uint32_t flags = 0;
    uint32_t stamp = 0; // least-recently-used stamp; 0 for a free slot
    TileGrid* grid = nullptr;
    OktRect bounds;           // tile rectangle in grid element coordinates
    uint32_t value = 0;       // the uniform value when SLOT_UNIFORM is set
    uint32_t* data = nullptr; // 57600 elements, 960 bytes a row
    char* master = nullptr;   // this record
    uint8_t committed = 0;    // 1 while the pages are committed
};

// The record behind a slot handle.
inline TileSlot* tile_slot_of(TileSlotHandle handle)
{
    return reinterpret_cast<TileSlot*>(*handle);
}
inline TileSlotHandle tile_slot_handle(TileSlot* slot)
{
    return &slot->master;
}

// The process-wide cache state (one instance, g_tile_cache). The swap file's
// own state is raster/swap_file.h's.
struct TileCache {
    TileSlot* slots = nullptr; // the slot records, `slot_count` of them
    int32_t slot_count = 0;    // slots reserved
    void* block = nullptr;     // the reserved address space
    std::size_t block_size = 0;
    char* start = nullptr;      // block start rounded up to the sector size
    int32_t slot_size = 0;      // bytes per slot in memory: swap slot size rounded to pages
    HandleListLinks list_links; // head of the slot list; its handle is &list_master
    char* list_master = nullptr;
    int16_t committed = 0; // committed slots, all in the list
    int16_t limit = 0;     // most slots that may be committed
    int16_t max = 0;       // half of physical memory in slots
    int16_t base = 0;      // half of max
    int32_t min_free = kMinFreeMemory;
    uint32_t clock = 1;    // least-recently-used clock
    uint8_t minimal = 0;   // keep 1 slot instead of 8
    uint8_t tile_lost = 0; // sticky: a tile was lost
};
extern TileCache g_tile_cache;

// The head handle of the slot list: front = least recently handed out.
OktHandle tile_slot_list();
// Moves a listed slot to the end (handed out) or the front (given back).
void tile_slot_move_to_end(TileSlotHandle slot);
void tile_slot_move_to_front(TileSlotHandle slot);

// ---- Grid operations ------------------------------------------------------

// Zeroes the record and sets it up with every cell uniform with `fill`. When
// both range values are 0.0, type 2 gets +-2147483647 and type 3 the float
// limits. False (record zeroed, valid 0) when the cell array cannot be had.
[[nodiscard]] bool tile_grid_init(TileGrid* grid, void* owner, int16_t width, int16_t height, uint32_t fill,
                                  int32_t element_type, uint8_t in_use, double range_min, double range_max);
// tile_grid_init with the model's fill, type, in-use flag and range.
[[nodiscard]] bool tile_grid_init_like(TileGrid* grid, void* owner, int16_t width, int16_t height,
                                       const TileGrid* model);
// Makes every cell uniform with `fill` without releasing anything (callers release first).
void tile_grid_reset_cells(TileGrid* grid);
// Stores the owner and points every resident tile's `grid` at this record
// (after the record was copied or moved).
void tile_grid_set_owner(TileGrid* grid, void* owner);
// Adds (or, negative, removes) tile columns and rows at each side. False, with
// the grid unchanged, when a dimension would fall below 1 or allocation fails.
[[nodiscard]] bool tile_grid_extend(TileGrid* grid, int16_t top, int16_t left, int16_t bottom, int16_t right);
// Releases every resident tile and swap slot and makes all cells uniform `fill`.
void tile_grid_clear(TileGrid* grid);
void tile_grid_fill(TileGrid* grid);
// Clears and frees a valid grid; null or invalid grids are ignored.
void tile_grid_free(TileGrid* grid);
// Hook called by the undo engine before a large snapshot: does nothing.
void tile_grid_check(TileGrid* grid);
// The resident slot of a tile, loaded or filled as needed; null outside the
// grid, for an invalid grid, when no slot can be had or when loading failed.
// `write` marks it dirty and not uniform; `no_load` skips filling and reading
// (the caller overwrites the whole tile).
TileSlotHandle tile_grid_get_tile(TileGrid* grid, int16_t column, int16_t row, uint8_t write,
                                  uint8_t no_load);
// A 240 x 240 block with its top-left at `origin`: the real tile at a tile
// corner (unless force_copy), else a temporary copy valid until the next slot
// acquisition, holding `fill` outside the grid. Null on failure.
TileSlotHandle tile_grid_get_tile_at(TileGrid* grid, OktPoint origin, uint8_t force_copy);
// Releases the cell's resident tile and swap slot; its flags and value stay.
void tile_grid_discard_cell(TileCell* cell);
// Exchanges two cells' tiles, values, swap offsets and uniform and swap bits.
void tile_grid_swap_cells(TileGrid* grid_a, int16_t column_a, int16_t row_a, TileGrid* grid_b,
                          int16_t column_b, int16_t row_b);
// Undo snapshot sharing; each is false when the swap file is not open.
[[nodiscard]] bool tile_grid_share_cell_with_snapshot(TileCell* live, TileCell* snapshot);
[[nodiscard]] bool tile_grid_take_back_cell(TileCell* live, TileCell* snapshot);
[[nodiscard]] bool tile_grid_save_cell_to_snapshot(TileCell* live, TileCell* snapshot, TileGrid* grid,
                                                   int16_t column, int16_t row);

// ---- Cache operations -----------------------------------------------------

// Sizes the cache from physical memory and the preferences and creates it;
// false (after alert 67) when it cannot start.
[[nodiscard]] bool init_tile_cache();
void close_tile_cache();
// The replacement policy: a slot for the caller to fill in, or null. A dirty
// slot that cannot be written stays with its tile (its buffer is the only
// good copy) and the next candidate is taken instead; it is tried again only
// when no other slot can be had. The acquisition fails when every candidate
// is locked or unwritable, and when the eviction lost its tile (no swap slot
// could be had).
TileSlotHandle acquire_tile_slot(int16_t mode, uint32_t value);
// A slot lent out whole (SLOT_LOCKED | SLOT_HELD); give it back with free_tile_slot.
TileSlotHandle acquire_locked_tile();
// Resets the slot to free and moves it to the front of the list.
void free_tile_slot(TileSlotHandle slot);
// Flags SLOT_FREE; cell, stamp and grid cleared; bounds empty; data kept.
void reset_tile_slot(TileSlotHandle slot);
// Writes the slot out when dirty (false when that fails); with `reset` also
// detaches it from its cell and resets it.
bool flush_tile(TileSlotHandle slot, uint8_t reset);
// Frees up to `count` slots in one burst ahead of a run of loads.
void flush_tile_slots(int16_t count);
// Writes a dirty slot to the swap file, or makes its cell uniform when all
// its elements are equal; false when the tile was lost or the swap file failed.
bool write_tile_to_swap(TileSlotHandle slot, TileCell* cell);
// True when all 57600 elements equal the first.
bool tile_is_uniform(const uint32_t* data);

// Memory the cache can give back, keeping the front document's reserve.
int32_t tile_cache_spare_bytes();
int32_t tile_cache_spare_bytes_for(const DocumentRecord* picture);
// Gives back slots worth `bytes`; returns the bytes freed.
int32_t tile_cache_release(int32_t bytes);
int32_t tile_cache_release_for(const DocumentRecord* picture, int32_t bytes);
void tile_cache_trim();
void tile_cache_trim_for_picture();
// Gives tile memory back until OktFreeMem has `bytes` + 100000; always true.
bool tile_cache_make_room(int32_t bytes);
// Loads a resource after making room for it; the handle, or null.
OktHandle get_resource_making_room_impl(uint32_t type, int16_t id);
// Reloads a purged resource after making room; true when its data is present.
bool load_resource_making_room(OktHandle resource);
// Compacts the framework heap unless memory is plentiful.
void max_heap_block();

int16_t tile_cache_count_free();
int16_t tile_cache_count_locked();
int16_t tile_cache_count_idle();
// Hook for long loops and after large allocations: does nothing.
void tile_cache_idle();

// ---- Accessors -------------------------------------------------------------

uint32_t tile_clock();
// Advances the clock; false when it wraps to 0.
bool tile_clock_tick();
bool tile_lost_flag();
void set_tile_lost_flag(bool lost);
int32_t min_free_memory();
void set_min_free_memory(int32_t bytes); // negative restores 300000
void set_tile_cache_minimal(bool minimal);
bool tile_cache_minimal();
int16_t tile_cache_committed();
void tile_cache_committed_inc();
void tile_cache_committed_dec(); // never below 0
int16_t tile_slot_limit();
void set_tile_slot_limit(int16_t limit);
int16_t tile_slot_max();
void set_tile_slot_max(int16_t max);
int16_t tile_slot_base();
void set_tile_slot_base(int16_t base);
