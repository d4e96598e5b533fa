#include "platform/okt_memory.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <unistd.h>
#include <unordered_set>

namespace {

// The control block of a handle. The handle is the address of `data`, the
// master pointer, so *h is the block's bytes as the framework defines it.
struct HandleBlock {
    char* data = nullptr;
    int32_t size = 0;
    bool locked = false;
};
static_assert(offsetof(HandleBlock, data) == 0, "a handle is the address of the master pointer");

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

// The live handles: a handle is recognised by its address alone, so one
// disposed or made elsewhere is never read through.
class HandleRegistry {
  public:
    // Holds the registry for one handle call and finds the handle's block.
    // Sets the thread's memory error: 0, or kOktBadHandle when h is not live.
    class Access {
      public:
        Access(HandleRegistry& registry, OktHandle h) : registry_(registry), lock_(registry.lock_)
        {
            auto* block = reinterpret_cast<HandleBlock*>(h);
            block_ = registry.live_.count(block) ? block : nullptr;
            t_memError = block_ ? kOktNoErr : kOktBadHandle;
        }
        // The live block, or null.
        HandleBlock* block() const { return block_; }
        // Registers another block; false when the registry cannot grow.
        bool Add(HandleBlock* block) { return registry_.Insert(block); }
        // Forgets the block found.
        void Remove() { registry_.live_.erase(block_); }

      private:
        HandleRegistry& registry_;
        std::lock_guard<std::mutex> lock_;
        HandleBlock* block_;
    };

    bool Add(HandleBlock* block)
    {
        std::lock_guard lock(lock_);
        return Insert(block);
    }

  private:
    bool Insert(HandleBlock* block)
    {
        try {
            return live_.insert(block).second;
        } catch (const std::bad_alloc&) {
            return false;
        }
    }

    std::mutex lock_;
    std::unordered_set<const HandleBlock*> live_;
};

// Never destroyed: handles may be disposed by other objects' destructors at exit.
HandleRegistry& handles()
{
    static HandleRegistry* registry = new HandleRegistry;
    return *registry;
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

// A handle's block of `size` bytes, not yet registered; null (kOktMemFull) when it cannot be had.
HandleBlock* new_handle_block(int32_t size, bool clear)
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
    *block = HandleBlock{data, size, false};
    return block;
}

void delete_handle_block(HandleBlock* block)
{
    free_data(*block);
    std::free(block);
}

OktHandle allocate_handle(int32_t size, bool clear)
{
    HandleBlock* block = new_handle_block(size, clear);
    if (!block)
        return nullptr;
    if (!handles().Add(block)) {
        delete_handle_block(block);
        t_memError = kOktMemFull;
        return nullptr;
    }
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
    if (!h) {
        t_memError = kOktNoErr;
        return;
    }
    HandleRegistry::Access access(handles(), h);
    if (!access.block())
        return;
    access.Remove();
    delete_handle_block(access.block());
}

int32_t OktGetHandleSize(OktHandle h)
{
    const HandleRegistry::Access access(handles(), h);
    return access.block() ? access.block()->size : 0;
}

void OktEmptyHandle(OktHandle h)
{
    const HandleRegistry::Access access(handles(), h);
    if (access.block())
        free_data(*access.block());
}

void OktSetHandleSize(OktHandle h, int32_t size)
{
    const HandleRegistry::Access access(handles(), h);
    HandleBlock* block = access.block();
    if (!block)
        return;
    const int64_t delta = int64_t(size) - block->size;
    if (size < 0 || (delta > 0 && !reserve(delta))) {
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
    HandleRegistry::Access access(handles(), *h);
    const HandleBlock* source = access.block();
    if (!source)
        return kOktBadHandle;
    HandleBlock* copy = new_handle_block(source->size, false);
    if (!copy)
        return kOktMemFull;
    if (!access.Add(copy)) {
        delete_handle_block(copy);
        t_memError = kOktMemFull;
        return kOktMemFull;
    }
    if (source->size > 0)
        std::memcpy(copy->data, source->data, size_t(source->size));
    *h = &copy->data;
    return kOktNoErr;
}

void OktHLock(OktHandle h)
{
    const HandleRegistry::Access access(handles(), h);
    if (access.block())
        access.block()->locked = true;
}

void OktHUnlock(OktHandle h)
{
    const HandleRegistry::Access access(handles(), h);
    if (access.block())
        access.block()->locked = false;
}

void OktMoveHHi(OktHandle h)
{
    // Nothing moves in this heap; the call only checks the handle.
    const HandleRegistry::Access access(handles(), h);
}

bool OktHandleIsLocked(OktHandle h)
{
    const HandleRegistry::Access access(handles(), h);
    return access.block() && access.block()->locked;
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
