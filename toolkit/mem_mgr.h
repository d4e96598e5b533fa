// toolkit/mem_mgr.h: the toolkit's pooled allocator.
//
// Requests of 1-4096 bytes come from pools of fixed-size blocks carved out
// of 16 KB chunks; larger ones from the private heap. Every block carries a
// header whose tag tells pool from heap blocks and live from freed ones, so
// a double or foreign free is reported (g_toolkitLastError) instead of
// corrupting the pools. Failures return null and leave the reason in
// g_toolkitLastError, which is written only on failure and never cleared.
//
// Blocks are 16-byte aligned. The global operator new and delete route here
// (toolkit/global_new.cpp); the plain operator new throws std::bad_alloc on
// failure, so code that tests for null allocates with new (std::nothrow).
// Safe on any thread: one lock guards the pools, the test mode and the
// error word.
#pragma once
#include <cstdint>

#include "toolkit/block_fill.h"
#include "toolkit/result_codes.h"

extern QZResult g_toolkitLastError;

void* memmgr_alloc(uint32_t size);                        // null for 0 (error word untouched)
void memmgr_free(void* block);                            // null does nothing
void* memmgr_realloc(void* block, uint32_t size);         // always a new block; old kept on failure
void* memmgr_alloc_zeroed(uint32_t count, uint32_t size); // null when count x size exceeds 32 bits
uint32_t memmgr_block_size(const void* block);            // usable bytes; 0 with 0x80010002 if foreign
QZResult memmgr_last_error();

// Test mode: while on, every allocation and reallocation draws the next
// state of the allocator's generator and fails (0x80010002) when the state
// lies strictly inside the window [0x7FFFFFFF - width / 2, that + width].
// Sets the window and flips the mode; true when the mode is now on.
// The default window (before any call) has width 1000.
bool memmgr_toggle_fail_test(uint32_t width);
