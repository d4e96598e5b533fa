// The allocator's private heap step and the allocation procedure that may
// oversee it.
#include "toolkit/mem_mgr.h"

#include <cstdlib>

#include "toolkit/mem_mgr_internal.h"

namespace {

// Decisions of the allocation procedure.
constexpr uint32_t kCallbackAccept = 0;
constexpr uint32_t kCallbackRetry = 1;
constexpr int kCallbackAttempts = 4;

struct AllocCallback {
    MemAllocCallback procedure;
    uintptr_t userValue;
    uint32_t blocked; // nonzero while a MemCallbackBlocker lives
};
AllocCallback g_memAllocCallback = {nullptr, 0, 0};

void* heap_ask(size_t size, size_t alignment)
{
    return alignment > kMemAlign ? std::aligned_alloc(alignment, size) : std::malloc(size);
}

// Asks the heap once per attempt, giving the previous attempt's block back
// first, until the procedure accepts or refuses one.
void* heap_alloc_asking(size_t size, size_t alignment, MemAllocCallback procedure, uintptr_t userValue)
{
    void* block = nullptr;
    for (int attempt = 0; attempt < kCallbackAttempts; ++attempt) {
        std::free(block);
        block = heap_ask(size, alignment);
        const uint32_t decision = procedure(block, size, userValue);
        if (decision == kCallbackAccept)
            return block;
        if (decision != kCallbackRetry)
            break;
    }
    std::free(block);
    return nullptr;
}

} // namespace

void* mem_heap_alloc(size_t size, size_t alignment)
{
    // Copied first: the procedure may install another while it runs.
    const AllocCallback callback = g_memAllocCallback;
    void* block = callback.procedure && callback.blocked == 0
                      ? heap_alloc_asking(size, alignment, callback.procedure, callback.userValue)
                      : heap_ask(size, alignment);
    if (!block && size != 0)
        g_toolkitLastError = kQZCannotGrow;
    return block;
}

void memmgr_set_alloc_callback(MemAllocCallback procedure, uintptr_t userValue)
{
    std::lock_guard lock(g_memLock);
    g_memAllocCallback.procedure = procedure;
    g_memAllocCallback.userValue = userValue;
}

void memmgr_get_alloc_callback(MemAllocCallback* procedure, uintptr_t* userValue)
{
    std::lock_guard lock(g_memLock);
    *procedure = g_memAllocCallback.procedure;
    *userValue = g_memAllocCallback.userValue;
}

MemCallbackBlocker::MemCallbackBlocker()
{
    std::lock_guard lock(g_memLock);
    saved_ = g_memAllocCallback.blocked;
    g_memAllocCallback.blocked = 1;
}

MemCallbackBlocker::~MemCallbackBlocker()
{
    std::lock_guard lock(g_memLock);
    g_memAllocCallback.blocked = saved_;
}
