#include "toolkit/mem_mgr.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "toolkit/mem_mgr_internal.h"
#include "toolkit/system_services.h"
#include "toolkit/toolkit_maths.h"

QZResult g_toolkitLastError = kQZNoError;
MemFailTest g_memFailTest = {false, 0x7FFFFE0B, 0x800001F3, 0, false, 0};

namespace {

// The C++ runtime and the worker threads allocate through operator new too,
// so the pools cannot rely on one caller at a time. std::mutex is constant-
// initialised: allocations made by static initialisers before main are safe.
std::mutex g_memLock;

// Large blocks carry a 16-byte prefix so that the payload keeps malloc's
// alignment; the block header is its last 4 bytes.
struct MemHeapPrefix {
    uint64_t size; // the size asked for: the block's usable bytes
    uint32_t reserved;
    MemBlockHeader header;
};
static_assert(sizeof(MemHeapPrefix) == 16 && offsetof(MemHeapPrefix, header) == 12);

MemHeapPrefix* heap_prefix_of(MemBlockHeader* header)
{
    return reinterpret_cast<MemHeapPrefix*>(reinterpret_cast<uint8_t*>(header) -
                                            offsetof(MemHeapPrefix, header));
}

bool ensure_pool_table()
{
    if (g_memPoolTable)
        return true;
    void* storage = mem_heap_alloc(sizeof(MemPoolTable));
    if (!storage)
        return false;
    g_memPoolTable = new (storage) MemPoolTable();
    return true;
}

void seed_generator()
{
    if (g_memFailTest.seeded)
        return;
    g_memFailTest.seed = tick_count_16();
    g_memFailTest.state = g_memFailTest.seed;
    g_memFailTest.seeded = true;
}

// True when the test mode is on and draws a failure.
bool draw_failure()
{
    if (!g_memFailTest.on)
        return false;
    g_memFailTest.state = lcg_next(g_memFailTest.state);
    return g_memFailTest.low < g_memFailTest.state && g_memFailTest.state < g_memFailTest.high;
}

void* heap_block_alloc(uint32_t size)
{
    auto* prefix = static_cast<MemHeapPrefix*>(mem_heap_alloc(sizeof(MemHeapPrefix) + size_t(size)));
    if (!prefix)
        return nullptr;
    prefix->size = size;
    prefix->reserved = 0;
    prefix->header = {kMemTagHeapUsed, 0, 0};
    return prefix + 1;
}

// memmgr_alloc with the lock held.
void* alloc_locked(uint32_t size)
{
    if (!ensure_pool_table()) {
        g_toolkitLastError = kQZOutOfMemory;
        return nullptr;
    }
    seed_generator();
    if (draw_failure()) {
        g_toolkitLastError = kQZOutOfMemory;
        return nullptr;
    }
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

// Usable bytes of a live block, or 0 with 0x80010002 when the header is not one of ours.
uint32_t usable_size_locked(const void* block)
{
    MemBlockHeader* header = block ? mem_header_of(block) : nullptr;
    if (header && header->tag == kMemTagHeapUsed)
        return uint32_t(heap_prefix_of(header)->size);
    if (header && header->tag == kMemTagPoolUsed && g_memPoolTable && g_memPoolTable->ChunkOf(header))
        return g_memPoolTable->blockSize[header->sizeClass];
    g_toolkitLastError = kQZOutOfMemory;
    return 0;
}

} // namespace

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
    MemBlockHeader* header = mem_header_of(block);
    switch (header->tag) {
    case kMemTagPoolUsed:
        if (MemPoolChunk* chunk = g_memPoolTable ? g_memPoolTable->ChunkOf(header) : nullptr)
            g_memPoolTable->Free(chunk, header);
        else
            g_toolkitLastError = kQZOutOfMemory;
        return;
    case kMemTagHeapUsed:
        header->tag = kMemTagHeapFreed;
        std::free(heap_prefix_of(header));
        return;
    case kMemTagPoolFree:
    case kMemTagHeapFreed:
        g_toolkitLastError = kQZAlreadyFreed;
        return;
    default:
        g_toolkitLastError = kQZOutOfMemory;
        return;
    }
}

void* memmgr_realloc(void* block, uint32_t size)
{
    if (size == 0) {
        memmgr_free(block);
        return nullptr;
    }
    void* fresh = nullptr;
    uint32_t kept = 0;
    {
        std::lock_guard lock(g_memLock);
        seed_generator();
        if (draw_failure()) {
            g_toolkitLastError = kQZOutOfMemory;
            return nullptr;
        }
        // The old block is checked before the new one is made, so a foreign
        // pointer costs no leaked block.
        if (block) {
            kept = usable_size_locked(block);
            if (kept == 0)
                return nullptr;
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

void* memmgr_alloc_zeroed(uint32_t count, uint32_t size)
{
    const uint64_t bytes = uint64_t(count) * size;
    if (bytes > UINT32_MAX) {
        std::lock_guard lock(g_memLock);
        g_toolkitLastError = kQZOutOfMemory;
        return nullptr;
    }
    void* block = memmgr_alloc(uint32_t(bytes));
    if (block)
        std::memset(block, 0, size_t(bytes));
    return block;
}

uint32_t memmgr_block_size(const void* block)
{
    std::lock_guard lock(g_memLock);
    return usable_size_locked(block);
}

QZResult memmgr_last_error()
{
    std::lock_guard lock(g_memLock);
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
