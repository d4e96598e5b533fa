// The pooled allocator's entry points: allocation, free, reallocation, block
// sizes, the error word and the failure test mode.
#include "toolkit/mem_mgr.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "toolkit/mem_mgr_internal.h"
#include "toolkit/system_services.h"
#include "toolkit/toolkit_maths.h"

thread_local constinit QZResult g_toolkitLastError = kQZNoError;
MemFailTest g_memFailTest = {false, 0x7FFFFE0B, 0x800001F3, 0, false, 0};

// The C++ runtime and the worker threads allocate through operator new too,
// so the pools cannot rely on one caller at a time. Constant-initialised:
// allocations made by static initialisers before main are safe.
constinit std::recursive_mutex g_memLock;

namespace {

// The farthest an aligned block lies from the start of its underlying block.
constexpr uint32_t kMostAlignDistance = 2u << kMemMostAlignShift;

// Large blocks carry a 16-byte prefix so that the payload keeps malloc's
// alignment; the block header is its last 4 bytes.
struct MemHeapPrefix {
    uint32_t reserved[3];
    MemBlockHeader header;
};
static_assert(sizeof(MemHeapPrefix) == 16 && offsetof(MemHeapPrefix, header) == 12);

MemHeapPrefix* heap_prefix_of(void* block)
{
    return static_cast<MemHeapPrefix*>(block) - 1;
}

void* heap_block_alloc(uint32_t size)
{
    auto* prefix = static_cast<MemHeapPrefix*>(mem_heap_alloc(sizeof(MemHeapPrefix) + size_t(size)));
    if (!prefix)
        return nullptr;
    void* block = prefix + 1;
    if (!g_memPoolTable->tracking.Insert(
            {reinterpret_cast<uintptr_t>(block), size, MemRegionKind::HeapBlock})) {
        std::free(prefix);
        return nullptr;
    }
    *prefix = {{0, 0, 0}, {kMemTagHeapUsed, 0, 0}};
    return block;
}

// memmgr_alloc with the lock held.
void* alloc_locked(uint32_t size)
{
    if (!mem_ensure_pool_table()) {
        g_toolkitLastError = kQZOutOfMemory;
        return nullptr;
    }
    if (mem_draw_failure())
        return nullptr;
    if (size == 0)
        return nullptr;
    if (size > kMemLargestPoolBlock) {
        void* block = heap_block_alloc(size);
        if (!block)
            g_toolkitLastError = kQZOutOfMemory;
        return block;
    }
    MemBlockHeader* header = g_memPoolTable->Alloc(MemPoolTable::ClassForSize(size));
    return header ? header + 1 : nullptr;
}

// A block handed out by memmgr_alloc, as the tracking table and (for pool
// blocks) its header inside a known chunk describe it.
struct LiveBlock {
    MemPoolChunk* chunk;    // null for a heap block
    MemBlockHeader* header; // pool blocks
    const MemRegion* heap;  // heap blocks
    uint8_t* start;         // first usable byte
    uint32_t size;          // usable bytes
};

// Judges the header of one of `chunk`'s block slots (null: not a slot):
// true for a block in use, else false with why in the error word.
bool pool_block_in_use(const MemPoolChunk* chunk, const MemBlockHeader* header)
{
    const auto offset = header ? uint32_t(reinterpret_cast<uintptr_t>(header) - uintptr_t(chunk)) : 0;
    if (header && header->sizeClass == chunk->sizeClass) {
        if (header->tag == kMemTagPoolUsed && header->word == offset)
            return true;
        if (header->tag == kMemTagPoolFree) {
            g_toolkitLastError = kQZAlreadyFreed;
            return false;
        }
    }
    g_toolkitLastError = kQZOutOfMemory;
    return false;
}

// Finds the live pool or heap block whose usable bytes hold `address`
// (`exact`: that start at it). On failure leaves why in the error word:
// 0x80010009 when the address lies in a block given back, 0x80010002 when
// it is none of ours. Nothing is read before the memory is known to be the
// allocator's.
bool find_live_block(const void* address, bool exact, LiveBlock* live)
{
    if (!g_memPoolTable) {
        g_toolkitLastError = kQZOutOfMemory;
        return false;
    }
    if (MemPoolChunk* chunk = g_memPoolTable->ChunkOf(address)) {
        MemBlockHeader* header = exact ? chunk->HeaderAt(address) : chunk->HeaderOfPayload(address);
        if (!pool_block_in_use(chunk, header))
            return false;
        *live = {chunk, header, nullptr, reinterpret_cast<uint8_t*>(header + 1), chunk->blockSize};
        return true;
    }
    // An aligned block lies at most kMostAlignDistance bytes into its heap block.
    const MemTrackingTable& tracking = g_memPoolTable->tracking;
    const MemRegion* region = exact ? tracking.At(reinterpret_cast<uintptr_t>(address))
                                    : tracking.Holding(address, kMostAlignDistance, MemRegionKind::HeapBlock);
    if (!region) {
        mem_report_not_live(address, exact ? 0 : kMostAlignDistance);
        return false;
    }
    if (region->kind != MemRegionKind::HeapBlock) {
        g_toolkitLastError = kQZOutOfMemory;
        return false;
    }
    *live = {nullptr, nullptr, region, reinterpret_cast<uint8_t*>(region->start), region->size};
    return true;
}

void free_live_block(const LiveBlock& live)
{
    if (live.chunk) {
        g_memPoolTable->Free(live.chunk, live.header);
        return;
    }
    void* prefix = heap_prefix_of(live.start);
    g_memPoolTable->tracking.Remove(live.heap);
    std::free(prefix);
}

// memmgr_realloc and memmgr_realloc_by_copy; `draw` makes the test-mode draw
// of the reallocation itself.
void* realloc_block(void* block, uint32_t size, bool draw)
{
    if (size == 0) {
        memmgr_free(block);
        return nullptr;
    }
    void* fresh = nullptr;
    uint32_t kept = 0;
    {
        std::lock_guard lock(g_memLock);
        if (draw && mem_draw_failure())
            return nullptr;
        // The old block is checked before the new one is made, so a foreign
        // pointer costs no leaked block.
        LiveBlock live;
        if (block) {
            if (!find_live_block(block, true, &live))
                return nullptr;
            kept = live.size;
        }
        fresh = alloc_locked(size);
        if (!fresh)
            return nullptr;
    }
    if (!block)
        return fresh;
    // Outside the lock: the caller owns both blocks, and a large copy must
    // not hold up other threads.
    std::memcpy(fresh, block, kept < size ? kept : size);
    memmgr_free(block);
    return fresh;
}

} // namespace

bool mem_ensure_pool_table()
{
    if (g_memPoolTable)
        return true;
    // Straight from malloc: the allocation procedure is asked about blocks
    // and chunks only, and could otherwise re-enter while the table is made.
    void* storage = std::malloc(sizeof(MemPoolTable));
    if (!storage)
        return false;
    g_memPoolTable = new (storage) MemPoolTable();
    return true;
}

bool mem_draw_failure()
{
    if (!g_memFailTest.seeded) {
        g_memFailTest.seed = tick_count_16();
        g_memFailTest.state = g_memFailTest.seed;
        g_memFailTest.seeded = true;
    }
    if (!g_memFailTest.on)
        return false;
    g_memFailTest.state = lcg_next(g_memFailTest.state);
    if (g_memFailTest.low < g_memFailTest.state && g_memFailTest.state < g_memFailTest.high) {
        g_toolkitLastError = kQZOutOfMemory;
        return true;
    }
    return false;
}

void mem_report_not_live(const void* address, uint32_t reach)
{
    const bool givenBack = g_memPoolTable->tracking.WasGivenBack(address, reach);
    g_toolkitLastError = givenBack ? kQZAlreadyFreed : kQZOutOfMemory;
}

void* memmgr_alloc(uint32_t size)
{
    std::lock_guard lock(g_memLock);
    return alloc_locked(size);
}

void memmgr_free(void* block)
{
    if (!block)
        return;
    std::lock_guard lock(g_memLock);
    LiveBlock live;
    if (find_live_block(block, true, &live))
        free_live_block(live);
}

void memmgr_free_aligned(void* block)
{
    if (!block)
        return;
    auto* aligned = static_cast<uint8_t*>(block);
    std::lock_guard lock(g_memLock);
    // The distance byte is read only once the block holding it is known to be live.
    LiveBlock live;
    if (!find_live_block(aligned - 1, false, &live))
        return;
    if (live.start != aligned - aligned[-1]) {
        g_toolkitLastError = kQZOutOfMemory;
        return;
    }
    free_live_block(live);
}

void* memmgr_realloc(void* block, uint32_t size)
{
    return realloc_block(block, size, true);
}

void* memmgr_realloc_by_copy(void* block, uint32_t size)
{
    return realloc_block(block, size, false);
}

void* memmgr_alloc_zeroed(uint32_t count, uint32_t size)
{
    const uint64_t bytes = uint64_t(count) * size;
    if (bytes > UINT32_MAX) {
        g_toolkitLastError = kQZOutOfMemory;
        return nullptr;
    }
    void* block = memmgr_alloc(uint32_t(bytes));
    if (block)
        std::memset(block, 0, size_t(bytes));
    return block;
}

void* memmgr_alloc_aligned(uint32_t size, int n)
{
    if (n < 0 || n > kMemMostAlignShift) {
        g_toolkitLastError = kQZBadParameter;
        return nullptr;
    }
    const uint32_t alignment = 2u << n;
    const uint64_t bytes = uint64_t(size) + alignment + 1;
    if (bytes > UINT32_MAX) {
        g_toolkitLastError = kQZOutOfMemory;
        return nullptr;
    }
    auto* raw = static_cast<uint8_t*>(memmgr_alloc(uint32_t(bytes)));
    if (!raw)
        return nullptr;
    // The first multiple of the alignment past the first byte: 1 to `alignment` bytes in.
    const auto address = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t distance = ((address + alignment) & ~uintptr_t(alignment - 1)) - address;
    uint8_t* aligned = raw + distance;
    aligned[-1] = uint8_t(distance);
    return aligned;
}

uint32_t memmgr_block_size(const void* block)
{
    std::lock_guard lock(g_memLock);
    LiveBlock live;
    if (!block || !find_live_block(block, true, &live)) {
        g_toolkitLastError = kQZOutOfMemory;
        return 0;
    }
    return live.size;
}

QZResult memmgr_last_error()
{
    return g_toolkitLastError;
}

bool memmgr_toggle_fail_test(uint32_t width)
{
    std::lock_guard lock(g_memLock);
    g_memFailTest.low = 0x7FFFFFFFu - (width >> 1);
    g_memFailTest.high = g_memFailTest.low + width;
    g_memFailTest.on = !g_memFailTest.on;
    return g_memFailTest.on;
}

int memmgr_register_size_class(int32_t size)
{
    std::lock_guard lock(g_memLock);
    if (!mem_ensure_pool_table()) {
        g_toolkitLastError = kQZOutOfMemory;
        return -1;
    }
    return g_memPoolTable->RegisterClass(size);
}
