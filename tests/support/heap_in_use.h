// tests/support/heap_in_use.h: the bytes the C library's allocator has handed
// out, for tests that bound how much memory an operation keeps.
#pragma once
#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

// Bytes in use (small blocks and the large ones mapped on their own), or -1
// when this build's allocator does not report them (the sanitizers bring
// their own): a megabyte taken and touched must show.
inline int64_t heap_bytes_in_use()
{
    const auto in_use = [] {
        const struct mallinfo2 info = mallinfo2();
        return int64_t(info.uordblks) + int64_t(info.hblkhd);
    };
    const int64_t before = in_use();
    constexpr size_t kProbe = 1 << 20;
    void* probe = std::malloc(kProbe);
    if (!probe)
        return -1;
    std::memset(probe, 1, kProbe);
    asm volatile("" : : "r"(probe) : "memory"); // the probe must really be taken
    const bool seen = in_use() - before >= int64_t(kProbe);
    std::free(probe);
    return seen ? in_use() : -1;
}
