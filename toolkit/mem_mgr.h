// toolkit/mem_mgr.h: the toolkit's pooled allocator.
//
// Requests of 1-4096 bytes come from pools of fixed-size blocks carved out
// of 16 KB chunks; larger ones from the private heap. Every block carries a
// header whose tag tells pool from heap blocks and live from freed ones. A
// table of the chunks and blocks the allocator owns, kept apart from them,
// decides before any header is read, so a double or foreign free is
// reported (g_toolkitLastError) and ignored instead of corrupting the pools
// or touching memory that is not the allocator's. Failures return null and
// leave the reason in g_toolkitLastError, which is written only on failure
// and never cleared.
//
// Blocks are 16-byte aligned. The global operator new and delete route here
// (toolkit/global_new.cpp); the plain operator new throws std::bad_alloc on
// failure, so code that tests for null allocates with new (std::nothrow).
// Safe on any thread: one lock guards the pools, the tables and the test
// mode; the error word is per thread.
#pragma once
#include <cstddef>
#include <cstdint>

#include "toolkit/block_fill.h"
#include "toolkit/result_codes.h"

class TQZiostream;

// The last failure of the allocator (and of toolkit code that reports
// through it) on the calling thread; 0 until one happens.
extern thread_local constinit QZResult g_toolkitLastError;

void* memmgr_alloc(uint32_t size);                        // null for 0 (error word untouched)
void memmgr_free(void* block);                            // null does nothing
void* memmgr_realloc(void* block, uint32_t size);         // always a new block; old kept on failure
void* memmgr_realloc_by_copy(void* block, uint32_t size); // the same without a test-mode draw of its own
void* memmgr_alloc_zeroed(uint32_t count, uint32_t size); // null when count x size exceeds 32 bits
uint32_t memmgr_block_size(const void* block);            // usable bytes; 0 with 0x80010002 if not live
QZResult memmgr_last_error();                             // g_toolkitLastError of this thread

// A block aligned to 2 << n bytes (n from 0 to kMemMostAlignShift; another
// n fails with 0x80010001). The byte before it holds its distance from the
// underlying block; free it with memmgr_free_aligned only.
constexpr int kMemMostAlignShift = 6;
void* memmgr_alloc_aligned(uint32_t size, int n);
void memmgr_free_aligned(void* block); // null does nothing

// Blocks of the system's global memory (outside the pools; the test mode
// applies). memmgr_global_free reports a block that is not live and ignores it.
void* memmgr_global_alloc(uint32_t size); // null for 0 (error word untouched)
void memmgr_global_free(void* block);     // null does nothing

// Fresh zeroed pages holding `size` usable bytes behind a 16-byte prefix
// whose first word is the mapping's length; null for 0 or when the system
// refuses (0x80010002). The pages go back to the system when freed.
void* memmgr_virtual_alloc(uint32_t size);
uint32_t memmgr_virtual_block_size(const void* block); // 0 with 0x80010002 if not live
void memmgr_virtual_free(void* block);                 // null does nothing

// Sets how much memory the process may keep locked: *maximum bytes (the
// system has no minimum; *minimum must not exceed *maximum). On success the
// limit granted is read back into *maximum and page locking is on; on
// failure page locking is off and the arguments are unchanged.
bool memmgr_set_working_set(size_t* minimum, size_t* maximum);
// Fresh zeroed pages of `size` bytes, locked in memory while page locking
// is on; null (0x80010002) when the pages cannot be had or the system
// refuses the lock (its limit on locked memory). Free with the same size.
void* memmgr_alloc_locked_pages(uint32_t size);
void memmgr_free_locked_pages(void* block, uint32_t size); // a size that differs refuses (0x80010001)

// Appends a size class of `size`-byte blocks (<= 0 is stored as 0) from index
// 50 on and returns its index; -1 with 0x80010001 when all 100 classes exist
// or the size exceeds 4096 bytes.
int memmgr_register_size_class(int32_t size);

// The allocation procedure, asked about every request to the private heap
// (large blocks and chunks) with the heap's block (or null), the size and
// the user value: 0 accepts the block, 1 asks the heap again (at most 4
// attempts in all, the previous block given back first), anything else
// refuses. It runs under the allocator's lock, so it may allocate and free
// on its own thread while other threads wait. Null removes it.
using MemAllocCallback = uint32_t (*)(void* block, size_t size, uintptr_t userValue);
void memmgr_set_alloc_callback(MemAllocCallback procedure, uintptr_t userValue);
void memmgr_get_alloc_callback(MemAllocCallback* procedure, uintptr_t* userValue);

// Keeps the allocation procedure from being asked while it lives (for all
// threads); scopes nest.
class MemCallbackBlocker {
  public:
    MemCallbackBlocker();
    ~MemCallbackBlocker();
    MemCallbackBlocker(const MemCallbackBlocker&) = delete;
    MemCallbackBlocker& operator=(const MemCallbackBlocker&) = delete;

  private:
    uint32_t saved_;
};

// Test mode: while on, every allocation and reallocation draws the next
// state of the allocator's generator and fails (0x80010002) when the state
// lies strictly inside the window [0x7FFFFFFF - width / 2, that + width].
// Sets the window and flips the mode; true when the mode is now on.
// The default window (before any call) has width 1000.
bool memmgr_toggle_fail_test(uint32_t width);

// Reports for a developer, written as text to a toolkit stream.
// The pools: every chunk's blocks ("X" in use, "_" free), each class's
// summary and a global summary. Nothing is written before the first allocation.
void memmgr_dump_statistics(TQZiostream& out);
// The process's address space from address 0 up: each range with its state,
// kind and protection.
void memmgr_dump_address_space(TQZiostream& out);
// The live heap blocks (over 4096 bytes) in address order, with their sizes.
void memmgr_dump_heap_blocks(TQZiostream& out);
