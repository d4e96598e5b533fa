#include "platform/okt_memory.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <unistd.h>

namespace {

// The control block of a handle. The handle is the address of `data`, the
// master pointer, so *h is the block's bytes as the framework defines it.
struct HandleBlock {
    char* data = nullptr;
    uint32_t magic = 0;
    int32_t size = 0;
    bool locked = false;
};
static_assert(offsetof(HandleBlock, data) == 0, "a handle is the address of the master pointer");

constexpr uint32_t kHandleMagic = 0x484E444C; // 'HNDL'
// A fixed block keeps its size in front of the caller's bytes, padded so that
// the bytes keep the alignment of the C library's allocations.
constexpr size_t kPtrPrefix = alignof(std::max_align_t);

std::atomic<int64_t> g_liveBytes{0};
std::atomic<int64_t> g_budgetOverride{0};
thread_local OktErr t_memError = kOktNoErr;

int64_t default_budget()
{
    static const int64_t budget = [] {
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long page = sysconf(_SC_PAGESIZE);
        int64_t b = (pages > 0 && page > 0) ? int64_t(pages) * page / 2 : int64_t(1) << 30;
        if (const char* env = std::getenv("LUMARTI_HEAP_BUDGET")) {
            const long long v = std::strtoll(env, nullptr, 10);
            if (v > 0 && v < b)
                b = v;
        }
        return b;
    }();
    return budget;
}

// Reserves `size` bytes of the budget; false (and nothing reserved) when they do not fit.
bool reserve(int64_t size)
{
    const int64_t budget = OktMemoryBudget();
    int64_t live = g_liveBytes.load(std::memory_order_relaxed);
    do {
        if (live + size > budget)
            return false;
    } while (!g_liveBytes.compare_exchange_weak(live, live + size, std::memory_order_relaxed));
    return true;
}

void release(int64_t size)
{
    g_liveBytes.fetch_sub(size, std::memory_order_relaxed);
}

HandleBlock* block_of(OktHandle h)
{
    auto* block = reinterpret_cast<HandleBlock*>(h);
    return (block && block->magic == kHandleMagic) ? block : nullptr;
}

// Frees a handle's data, giving its bytes back to the budget: the handle is empty.
void free_data(HandleBlock& block)
{
    release(block.size);
    std::free(block.data);
    block.data = nullptr;
    block.size = 0;
}

char* allocate_ptr(int32_t size, bool clear)
{
    t_memError = kOktNoErr;
    if (size < 0 || !reserve(size)) {
        t_memError = kOktMemFull;
        return nullptr;
    }
    auto* raw =
        static_cast<char*>(clear ? std::calloc(1, kPtrPrefix + size) : std::malloc(kPtrPrefix + size));
    if (!raw) {
        release(size);
        t_memError = kOktMemFull;
        return nullptr;
    }
    std::memcpy(raw, &size, sizeof size);
    return raw + kPtrPrefix;
}

OktHandle allocate_handle(int32_t size, bool clear)
{
    t_memError = kOktNoErr;
    if (size < 0 || !reserve(size)) {
        t_memError = kOktMemFull;
        return nullptr;
    }
    auto* block = static_cast<HandleBlock*>(std::malloc(sizeof(HandleBlock)));
    char* data = static_cast<char*>(clear ? std::calloc(1, size ? size : 1) : std::malloc(size ? size : 1));
    if (!block || !data) {
        std::free(block);
        std::free(data);
        release(size);
        t_memError = kOktMemFull;
        return nullptr;
    }
    *block = HandleBlock{data, kHandleMagic, size, false};
    return &block->data;
}

} // namespace

char* OktNewPtr(int32_t size)
{
    return allocate_ptr(size, false);
}

char* OktNewPtrClear(int32_t size)
{
    return allocate_ptr(size, true);
}

void OktDisposePtr(void* p)
{
    if (!p)
        return;
    char* raw = static_cast<char*>(p) - kPtrPrefix;
    int32_t size = 0;
    std::memcpy(&size, raw, sizeof size);
    release(size);
    std::free(raw);
}

OktHandle OktNewHandle(int32_t size)
{
    return allocate_handle(size, false);
}

OktHandle OktNewHandleClear(int32_t size)
{
    return allocate_handle(size, true);
}

void OktDisposeHandle(OktHandle h)
{
    HandleBlock* block = block_of(h);
    if (!block)
        return;
    free_data(*block);
    block->magic = 0;
    std::free(block);
}

int32_t OktGetHandleSize(OktHandle h)
{
    const HandleBlock* block = block_of(h);
    return block ? block->size : 0;
}

void OktEmptyHandle(OktHandle h)
{
    if (HandleBlock* block = block_of(h))
        free_data(*block);
}

void OktSetHandleSize(OktHandle h, int32_t size)
{
    t_memError = kOktNoErr;
    HandleBlock* block = block_of(h);
    if (!block || size < 0) {
        t_memError = kOktMemFull;
        return;
    }
    const int64_t delta = int64_t(size) - block->size;
    if (delta > 0 && !reserve(delta)) {
        t_memError = kOktMemFull;
        return;
    }
    char* data = static_cast<char*>(std::realloc(block->data, size ? size : 1));
    if (!data) {
        if (delta > 0)
            release(delta);
        t_memError = kOktMemFull;
        return;
    }
    if (delta < 0)
        release(-delta);
    block->data = data;
    block->size = size;
}

OktErr OktMemError()
{
    return t_memError;
}

OktErr OktHandToHand(OktHandle* h)
{
    const HandleBlock* source = block_of(*h);
    if (!source)
        return kOktMemFull;
    OktHandle copy = OktNewHandle(source->size);
    if (!copy)
        return kOktMemFull;
    if (source->size > 0)
        std::memcpy(*copy, source->data, size_t(source->size));
    *h = copy;
    return kOktNoErr;
}

void OktHLock(OktHandle h)
{
    if (HandleBlock* block = block_of(h))
        block->locked = true;
}

void OktHUnlock(OktHandle h)
{
    if (HandleBlock* block = block_of(h))
        block->locked = false;
}

void OktMoveHHi(OktHandle) {}

bool OktHandleIsLocked(OktHandle h)
{
    const HandleBlock* block = block_of(h);
    return block && block->locked;
}

int32_t OktFreeMem()
{
    const int64_t free = OktMemoryBudget() - g_liveBytes.load(std::memory_order_relaxed);
    if (free <= 0)
        return 0;
    return free > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max() : int32_t(free);
}

int32_t OktMaxMem(int32_t* grow)
{
    if (grow)
        *grow = 0;
    return OktFreeMem();
}

void OktPurgeMem(int32_t) {}

int64_t OktMemoryBudget()
{
    const int64_t override_bytes = g_budgetOverride.load(std::memory_order_relaxed);
    return override_bytes > 0 ? override_bytes : default_budget();
}

void OktSetMemoryBudget(int64_t bytes)
{
    g_budgetOverride.store(bytes > 0 ? bytes : 0, std::memory_order_relaxed);
}

int64_t OktLiveBytes()
{
    return g_liveBytes.load(std::memory_order_relaxed);
}

void OktAccountBytes(int64_t delta)
{
    g_liveBytes.fetch_add(delta, std::memory_order_relaxed);
}
