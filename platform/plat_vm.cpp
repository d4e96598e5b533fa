#include "platform/plat_vm.h"

#include <sys/mman.h>
#include <unistd.h>

void* plat_vm_reserve(std::size_t size)
{
    if (size == 0)
        return nullptr;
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
    return mprotect(address, size, PROT_NONE) == 0 && dropped;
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
