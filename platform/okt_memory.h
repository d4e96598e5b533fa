// platform/okt_memory.h: the framework's non-relocatable blocks ("pointers")
// and relocatable blocks ("handles").
//
// Nothing moves in this heap, so locking is bookkeeping only; OktSetHandleSize
// may still change *h, and callers re-read it as the framework requires.
// The free-memory figures report a budget, not an address space: the budget
// is min(physical memory / 2, $LUMARTI_HEAP_BUDGET) less the bytes live in
// framework blocks, so the low-memory paths of the program can be reached
// (tests set a small budget with OktSetMemoryBudget).
// All functions here are safe to call from any thread.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/okt_types.h"

// Fixed blocks: null on failure; not cleared unless the name says so. Null is ignored by Dispose.
char* OktNewPtr(int32_t size);
char* OktNewPtrClear(int32_t size);
void OktDisposePtr(void* p);

// Relocatable blocks: null on failure. OktDisposeHandle frees the data and the master pointer.
// A handle is recognised by its address among the live ones, never by reading
// through it: every call below given a handle that is disposed, made
// elsewhere or null changes nothing and sets OktMemError to kOktBadHandle
// (OktDisposeHandle ignores null, as OktDisposePtr does).
OktHandle OktNewHandle(int32_t size);
OktHandle OktNewHandleClear(int32_t size);
void OktDisposeHandle(OktHandle h);
int32_t OktGetHandleSize(OktHandle h);
// Frees the data but keeps the handle: *h becomes null and the size 0 (an
// empty handle, as a purged block was). OktDisposeHandle still frees it.
void OktEmptyHandle(OktHandle h);
// Grows or shrinks keeping the content; an empty handle gets a fresh block.
// A failure leaves h unchanged and is reported only through OktMemError.
void OktSetHandleSize(OktHandle h, int32_t size);
// The result of this thread's last call here that allocates or takes a
// handle: 0, kOktMemFull or kOktBadHandle.
OktErr OktMemError();
// Replaces *h by a new copy of its block (an empty handle's copy is a block of
// size 0): 0, or kOktMemFull or kOktBadHandle with *h unchanged.
OktErr OktHandToHand(OktHandle* h);
void OktHLock(OktHandle h);
void OktHUnlock(OktHandle h);
void OktMoveHHi(OktHandle h);
bool OktHandleIsLocked(OktHandle h);

// Free bytes: the budget less the live bytes (never negative).
int32_t OktFreeMem();
// The same figure; *grow receives 0 (this heap never grows beyond its budget).
int32_t OktMaxMem(int32_t* grow);
// Nothing here is purgeable: returns at once.
void OktPurgeMem(int32_t needed);

// The budget in bytes, and a way to set it (tests; 0 restores the default).
int64_t OktMemoryBudget();
void OktSetMemoryBudget(int64_t bytes);
// Bytes live in framework blocks, and a way for other owners of large memory
// (the tile cache's committed slots) to count theirs against the same budget.
int64_t OktLiveBytes();
void OktAccountBytes(int64_t delta);
