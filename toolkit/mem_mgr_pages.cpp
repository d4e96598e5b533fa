// Memory the allocator hands out beside its pools: global blocks, virtual
// blocks and locked pages, each tracked so that a free of anything else is
// refused without touching it.
#include "toolkit/mem_mgr.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/plat_vm.h"
#include "toolkit/mem_mgr_internal.h"

namespace {

// The first word of a virtual block's prefix holds the mapping's length;
// the prefix keeps the usable bytes 16-byte aligned.
constexpr uint32_t kVirtualPrefix = 16;

// On after a successful memmgr_set_working_set, off after a failed one.
std::atomic<bool> g_memPageLocking{false};

// Tracks a block just made; false (0x80010002) when the table cannot grow.
bool track(void* block, uint32_t size, MemRegionKind kind)
{
    if (g_memPoolTable->tracking.Insert({reinterpret_cast<uintptr_t>(block), size, kind}))
        return true;
    g_toolkitLastError = kQZOutOfMemory;
    return false;
}

// The tracked region of `kind` that starts at `block`, or null with the
// reason in the error word.
const MemRegion* live_region(const void* block, MemRegionKind kind)
{
    const MemRegion* region =
        g_memPoolTable ? g_memPoolTable->tracking.At(reinterpret_cast<uintptr_t>(block)) : nullptr;
    if (region && region->kind == kind)
        return region;
    if (!region && g_memPoolTable)
        mem_report_not_live(block);
    else
        g_toolkitLastError = kQZOutOfMemory;
    return nullptr;
}

uint8_t* virtual_base_of(const void* block)
{
    return const_cast<uint8_t*>(static_cast<const uint8_t*>(block)) - kVirtualPrefix;
}

uint64_t virtual_length(const void* block)
{
    uint64_t length = 0;
    std::memcpy(&length, virtual_base_of(block), sizeof length);
    return length;
}

} // namespace

void* memmgr_global_alloc(uint32_t size)
{
    std::lock_guard lock(g_memLock);
    if (!mem_ensure_pool_table()) {
        g_toolkitLastError = kQZOutOfMemory;
        return nullptr;
    }
    if (mem_draw_failure() || size == 0)
        return nullptr;
    void* block = std::malloc(size);
    if (!block) {
        g_toolkitLastError = kQZOutOfMemory;
        return nullptr;
    }
    if (!track(block, size, MemRegionKind::GlobalBlock)) {
        std::free(block);
        return nullptr;
    }
    return block;
}

void memmgr_global_free(void* block)
{
    if (!block)
        return;
    std::lock_guard lock(g_memLock);
    if (const MemRegion* region = live_region(block, MemRegionKind::GlobalBlock)) {
        g_memPoolTable->tracking.Remove(region);
        std::free(block);
    }
}

void* memmgr_virtual_alloc(uint32_t size)
{
    if (size == 0)
        return nullptr;
    const uint64_t length = uint64_t(size) + kVirtualPrefix;
    auto* base = static_cast<uint8_t*>(plat_vm_allocate(length));
    std::lock_guard lock(g_memLock);
    if (!base || !mem_ensure_pool_table()) {
        plat_vm_release(base, length);
        g_toolkitLastError = kQZOutOfMemory;
        return nullptr;
    }
    std::memcpy(base, &length, sizeof length);
    if (!track(base + kVirtualPrefix, size, MemRegionKind::VirtualBlock)) {
        plat_vm_release(base, length);
        return nullptr;
    }
    return base + kVirtualPrefix;
}

uint32_t memmgr_virtual_block_size(const void* block)
{
    std::lock_guard lock(g_memLock);
    if (!live_region(block, MemRegionKind::VirtualBlock)) {
        g_toolkitLastError = kQZOutOfMemory;
        return 0;
    }
    return uint32_t(virtual_length(block) - kVirtualPrefix);
}

void memmgr_virtual_free(void* block)
{
    if (!block)
        return;
    std::lock_guard lock(g_memLock);
    const MemRegion* region = live_region(block, MemRegionKind::VirtualBlock);
    if (!region)
        return;
    const uint64_t length = virtual_length(block);
    g_memPoolTable->tracking.Remove(region);
    plat_vm_release(virtual_base_of(block), length);
}

bool memmgr_set_working_set(size_t* minimum, size_t* maximum)
{
    const bool granted = *minimum <= *maximum && plat_vm_set_lock_limit(*maximum);
    g_memPageLocking = granted;
    if (granted)
        *maximum = size_t(plat_vm_lock_limit());
    return granted;
}

void* memmgr_alloc_locked_pages(uint32_t size)
{
    if (size == 0)
        return nullptr;
    void* pages = plat_vm_allocate(size);
    const bool locking = g_memPageLocking;
    if (!pages || (locking && !plat_vm_lock(pages, size))) {
        plat_vm_release(pages, size);
        g_toolkitLastError = kQZOutOfMemory;
        return nullptr;
    }
    std::lock_guard lock(g_memLock);
    if (!mem_ensure_pool_table() || !track(pages, size, MemRegionKind::LockedPages)) {
        if (locking)
            plat_vm_unlock(pages, size);
        plat_vm_release(pages, size);
        g_toolkitLastError = kQZOutOfMemory;
        return nullptr;
    }
    return pages;
}

void memmgr_free_locked_pages(void* block, uint32_t size)
{
    if (!block)
        return;
    std::lock_guard lock(g_memLock);
    const MemRegion* region = live_region(block, MemRegionKind::LockedPages);
    if (!region)
        return;
    if (region->size != size) {
        g_toolkitLastError = kQZBadParameter;
        return;
    }
    g_memPoolTable->tracking.Remove(region);
    // Unlocking pages that were never locked is harmless; the mapping goes either way.
    plat_vm_unlock(block, size);
    plat_vm_release(block, size);
}
