// raster/swap_file.h: the disk side of the tile store.
//
// Tiles evicted with content that is not uniform are written to one swap file
// of fixed-size slots and read back when next needed: synchronously on access,
// or ahead of time by asynchronous reads that the row readers start. The file
// belongs to one run: it is created in the swap folder of the general
// preferences under a name of its own (the swap file's name and a unique
// ending), unlinked at once (so it disappears when closed), grows in steps of
// 101 slots with its disk space reserved as it grows, and is never read by
// another run.
//
// File layout: raw tiles, no header. Slot i (i >= 1) holds bytes i x S to
// i x S + S - 1, where S is 230400 rounded up to the page size, so every slot
// starts on a page boundary. Slot 0 is never assigned, so that
// offset 0 means "no slot". The length is always swap_slot_count() x S. Tile
// bytes are the in-memory tile unchanged (native order, 960 bytes a row).
//
// User-interface thread only. The one other thread is the read worker: a slot
// it may still write carries SLOT_LOCKED and SLOT_READING until its read has
// been waited for.
#pragma once
#include <cstdint>

#include "raster/tile_store.h"

constexpr int16_t kSwapReadEntries = 24;         // outstanding asynchronous tile reads at most
constexpr int16_t kSwapGrowth = 101;             // slots added per growth step
constexpr int16_t kSwapSlotMapInitial = 1000;    // initial capacity of the slot-usage map
constexpr uint32_t kSwapDefaultSectorSize = 512; // the unit of S until the file is prepared
constexpr int16_t kSwapClaimFailures = 10;       // dropped read-aheads before a claim waits for all
constexpr uint32_t kIdleDelayTicks = 150;        // idle work is due at the latest this long after activity
constexpr int64_t kSwapFileLimit = 0x7FFFFFFF;   // offsets are 32-bit: the file never passes this

// The swap file's name: string 17 of string list 3 of the localized library.
constexpr int16_t kSwapNameList = 3;
constexpr int16_t kSwapNameIndex = 17;

// Alerts the main loop and the swap file show (message indexes of string list 1).
constexpr int16_t kAlertTileLost = 74;
constexpr int16_t kAlertSwapError = 75;
constexpr int16_t kAlertSwapCannotCreate = 603; // ^3 holds the path; the program then quits

// ---- Start-up and shutdown (called by the tile cache) ----------------------

// Allocates the slot-usage map (1000 slots, all free); false when it cannot be had.
[[nodiscard]] bool init_swap_slot_map();
void free_swap_slot_map();

// Starts the read service and makes the 24 read entries usable; when the
// worker cannot be started, overlapped I/O is off and all reads are synchronous.
void init_swap_io_events();
// Waits for every outstanding read and stops the read service.
void close_swap_io_events();

// Readies the read entries again and works out the slot size S from the
// page size. The name comes from the localized resource library, which must
// be open (OktOpenStandardResources); a name that is not a plain file name is
// never used. With prepare_only that is all (false for such a name);
// otherwise creates the file, named after the swap file's name with a unique
// ending and unlinked at once, with one slot (slot 0). Files already in the
// folder are left alone. When it cannot be created: alert 603 with the path
// prefix as ^3, and the program quits.
bool open_swap_file(uint8_t prepare_only);
// Waits for outstanding reads, closes the file (it disappears), slot count 0.
void close_swap_file();

// ---- Swap slots ------------------------------------------------------------

// Gives the cell a swap slot of its own (CELL_HAS_SWAP, swap_offset = i x S),
// lowest free index first; grows the file, then gives up the oldest undo step,
// before failing.
[[nodiscard]] bool alloc_swap_slot(TileCell* cell);
// Makes the file count + 1 slots long (never shorter), with the disk space
// reserved; opens it first when it is not open. False when it cannot open,
// the usage map cannot grow, or the space cannot be had, as on a full disk
// (then the slot count matches the real length).
[[nodiscard]] bool grow_swap_file(int16_t count);
// Gives the cell's swap slot back; a cell without one is left alone.
void free_swap_slot(TileCell* cell);

// ---- Reading and writing tiles ---------------------------------------------

// Reads S bytes at `offset` into the slot's data and waits. False without I/O
// for a null slot or offset 0; false with swap_error set when the read fails.
[[nodiscard]] bool read_tile_from_swap(TileSlotHandle slot, uint32_t offset);
// The write step of write_tile_to_swap: S bytes of the slot's data at
// `offset`, complete when it returns. False when the write failed; the caller
// then keeps the slot dirty (its data is the only good copy) and gives back a
// swap slot it allocated for this write. The first failure after a successful
// write (or since the file was opened) sets swap_error; further failures are
// the same episode and are not reported again.
[[nodiscard]] bool write_tile_slot_to_swap(TileSlotHandle slot, uint32_t offset);

// Starts a read-ahead of a stored tile (only with overlapped I/O; nothing
// outside the grid). A resident tile is only touched.
void tile_grid_prefetch_tile(TileGrid* grid, int16_t column, int16_t row);
// tile_grid_prefetch_tile for every tile of the inclusive range.
void tile_grid_prefetch_rect(TileGrid* grid, int16_t first_column, int16_t first_row, int16_t last_column,
                             int16_t last_row);

// Starts an asynchronous read of S bytes at `offset` into the slot; the slot
// gets SLOT_LOCKED and SLOT_READING. With every entry busy, the first ten
// failures since the last wait for all reads drop the read (false); the
// eleventh waits for all reads and claims again. A failed start sets swap_error.
[[nodiscard]] bool start_tile_read(TileSlotHandle slot, uint32_t offset);
// The first usable free entry, now reading into `slot`; -1 when none is free.
int16_t claim_tile_read(TileSlotHandle slot);
// The first usable entry reading into `slot`, or -1.
int16_t find_tile_read(TileSlotHandle slot);
// Frees the entry; a read still in flight is taken off the queue or left to
// finish first, so it never writes into a slot after this returns.
void clear_tile_read(int16_t entry);
// Waits for the slot's read: true when exactly S bytes arrived. Clears
// SLOT_LOCKED and SLOT_READING and frees the entry either way; a failure does
// not set swap_error (the caller resets the slot). False when no read is found.
[[nodiscard]] bool wait_tile_read(TileSlotHandle slot);
// Waits for every claimed entry.
void wait_all_tile_reads();

// ---- Background writing and reports ------------------------------------------

// Writes out the dirty slot with the smallest stamp (it stays resident),
// passing over slots whose write failed while another is dirty, and moves it
// to the end of the slot list. True when a tile was written out (or found
// uniform); false when the file is not open, nothing is dirty, or the write
// failed. A tile without a swap slot gets one only from the free slots or by
// growing the file: background writing never gives up an undo step and never
// loses a tile; when no slot can be had the tile stays dirty in memory.
bool flush_oldest_dirty_tile();

// One idle pass of the main event loop: reports a set swap_error (alert 75)
// and clears it; when the idle work is due, calls tile_cache_idle and, unless
// the pass updated a layer's bounds or background writing is off, writes one
// dirty tile; when the pass neither updated bounds nor wrote a tile (a tile
// that could not be written does not count), reports a set tile_lost (alert
// 74) and clears it.
void swap_idle_pass(bool work_due, bool updated_bounds);

// ---- Accessors -----------------------------------------------------------------

bool swap_file_is_open();
void set_swap_file_open(bool open);
// Sticky: set by a failed read or write, cleared when the main loop reports it.
bool swap_error_flag();
void set_swap_error_flag(bool error);
uint32_t swap_slot_size();   // S, in bytes (230400 until the file is prepared)
uint32_t swap_sector_size(); // the unit S is rounded to: the page size once prepared
int16_t swap_slot_count();   // slots in the file including slot 0; 0 when not open
bool swap_overlapped();      // asynchronous reads are available
// True from a failed write until the next successful one.
bool swap_write_failing();
