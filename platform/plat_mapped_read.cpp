#include "platform/plat_mapped_read.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <new>

namespace {

// Views guarded at once: a reader maps one plane at a time.
constexpr int kMappedViewSlots = 8;

// The pages of one view, as the fault handler sees them (0, 0 when free).
struct GuardedRange {
    std::atomic<uintptr_t> begin{0};
    std::atomic<uintptr_t> end{0};
    std::atomic<bool> damaged{false};
    std::atomic<bool> taken{false};
};

GuardedRange g_guarded[kMappedViewSlots];
struct sigaction g_previous_bus_action = {};

uintptr_t page_size()
{
    static const auto size = uintptr_t(sysconf(_SC_PAGESIZE));
    return size;
}

void pass_on_bus_fault(int signal, siginfo_t* info, void* context)
{
    const struct sigaction& previous = g_previous_bus_action;
    if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
        previous.sa_sigaction(signal, info, context);
        return;
    }
    if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        previous.sa_handler(signal);
        return;
    }
    // The default action: the signal, pending until the handler returns,
    // ends the program (a faulting read would also fault again).
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(SIGBUS, &fallback, nullptr);
    raise(signal);
}

// A read past the end of a shrunken file: zero pages over the rest of the
// view let the read go on, and the view is marked for its reader.
void on_bus_fault(int signal, siginfo_t* info, void* context)
{
    const int saved_errno = errno;
    const auto address = reinterpret_cast<uintptr_t>(info->si_addr);
    for (GuardedRange& range : g_guarded) {
        const uintptr_t begin = range.begin.load(std::memory_order_acquire);
        const uintptr_t end = range.end.load(std::memory_order_acquire);
        if (address < begin || address >= end)
            continue;
        const uintptr_t page = address & ~(page_size() - 1);
        void* zeros = mmap(reinterpret_cast<void*>(page), end - page, PROT_READ,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        if (zeros == MAP_FAILED)
            break;
        range.damaged.store(true, std::memory_order_release);
        errno = saved_errno;
        return;
    }
    errno = saved_errno;
    pass_on_bus_fault(signal, info, context);
}

bool install_bus_guard()
{
    static std::once_flag once;
    static bool installed = false;
    std::call_once(once, [] {
        struct sigaction action = {};
        action.sa_sigaction = on_bus_fault;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        installed = sigaction(SIGBUS, &action, &g_previous_bus_action) == 0;
    });
    return installed;
}

GuardedRange* take_guard_slot()
{
    for (GuardedRange& range : g_guarded)
        if (!range.taken.exchange(true, std::memory_order_acq_rel))
            return &range;
    return nullptr;
}

} // namespace

struct PlatMappedView {
    uint8_t* mapping = nullptr;
    size_t mapping_length = 0;
    size_t lead = 0; // bytes before `offset` in the first page
    size_t length = 0;
    GuardedRange* guard = nullptr;
};

int plat_map_read(int fd, uint64_t offset, size_t length, PlatMappedView*& out)
{
    if (length == 0)
        return EINVAL;
    if (!install_bus_guard())
        return errno != 0 ? errno : EINVAL;
    const uint64_t first_page = offset & ~uint64_t(page_size() - 1);
    const auto lead = size_t(offset - first_page);
    if (length > SIZE_MAX - lead)
        return EOVERFLOW;
    GuardedRange* guard = take_guard_slot();
    if (guard == nullptr)
        return EBUSY;
    const size_t mapping_length = lead + length;
    void* mapping = mmap(nullptr, mapping_length, PROT_READ, MAP_SHARED, fd, off_t(first_page));
    if (mapping == MAP_FAILED) {
        const int error = errno;
        guard->taken.store(false, std::memory_order_release);
        return error;
    }
    // The rows are read once, front to back.
    (void)madvise(mapping, mapping_length, MADV_SEQUENTIAL);
    const auto begin = reinterpret_cast<uintptr_t>(mapping);
    guard->damaged.store(false, std::memory_order_relaxed);
    guard->end.store(begin + mapping_length, std::memory_order_release);
    guard->begin.store(begin, std::memory_order_release);
    auto* view = new (std::nothrow)
        PlatMappedView{static_cast<uint8_t*>(mapping), mapping_length, lead, length, guard};
    if (view == nullptr) {
        guard->begin.store(0, std::memory_order_release);
        guard->end.store(0, std::memory_order_release);
        guard->taken.store(false, std::memory_order_release);
        munmap(mapping, mapping_length);
        return ENOMEM;
    }
    out = view;
    return 0;
}

const uint8_t* plat_mapped_view_bytes(const PlatMappedView* view)
{
    return view->mapping + view->lead;
}

size_t plat_mapped_view_length(const PlatMappedView* view)
{
    return view->length;
}

bool plat_mapped_view_damaged(const PlatMappedView* view)
{
    return view->guard->damaged.load(std::memory_order_acquire);
}

void plat_unmap_read(PlatMappedView* view)
{
    if (view == nullptr)
        return;
    // The handler stops looking at the pages before they go.
    view->guard->begin.store(0, std::memory_order_release);
    view->guard->end.store(0, std::memory_order_release);
    munmap(view->mapping, view->mapping_length);
    view->guard->taken.store(false, std::memory_order_release);
    delete view;
}
