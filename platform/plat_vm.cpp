/*
 * Thin wrappers over the system's memory-mapping, page-protection, page-locking and resource-limit
 * calls, turning their failures into null, false or a fallback number. Nothing is remembered here,
 * so the caller keeps each address with its size and passes both back. A reserved range goes
 * through reserve, commit, decommit and release, while a range from plat_vm_allocate is usable at
 * once and needs only the release.
 */
#include "platform/plat_vm.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

void* plat_vm_reserve(std::size_t size)
{
    if (size == 0)
        return nullptr;
    // PROT_NONE with MAP_NORESERVE claims addresses only, so a large reservation is not charged as
    // memory before parts of it are committed.
    void* p = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

bool plat_vm_commit(void* address, std::size_t size)
{
    return address && mprotect(address, size, PROT_READ | PROT_WRITE) == 0;
}

bool plat_vm_decommit(void* address, std::size_t size)
{
    if (!address)
        return false;
    // MADV_DONTNEED drops the pages of a private anonymous mapping at once.
    const bool dropped = madvise(address, size, MADV_DONTNEED) == 0;
    // Access is removed even when madvise failed, and true needs both steps to have worked.
    return mprotect(address, size, PROT_NONE) == 0 && dropped;
}

void* plat_vm_allocate(std::size_t size)
{
    if (size == 0)
        return nullptr;
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

void plat_vm_release(void* address, std::size_t size)
{
    if (address)
        munmap(address, size);
}

std::size_t plat_vm_page_size()
{
    const long size = sysconf(_SC_PAGESIZE);
    return size > 0 ? std::size_t(size) : 4096;
}

uint64_t plat_physical_memory()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page <= 0)
        return 0;
    return uint64_t(pages) * uint64_t(page);
}

bool plat_vm_lock(void* address, std::size_t size)
{
    return address && mlock(address, size) == 0;
}

void plat_vm_unlock(void* address, std::size_t size)
{
    if (address)
        munlock(address, size);
}

uint64_t plat_vm_lock_limit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_MEMLOCK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return UINT64_MAX;
    return limit.rlim_cur;
}

bool plat_vm_set_lock_limit(uint64_t bytes)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_MEMLOCK, &limit) != 0)
        return false;
    // UINT64_MAX stands for no limit in both directions. Only the soft limit changes; the hard one
    // goes back as it was read.
    limit.rlim_cur = bytes == UINT64_MAX ? RLIM_INFINITY : rlim_t(bytes);
    return setrlimit(RLIMIT_MEMLOCK, &limit) == 0;
}
