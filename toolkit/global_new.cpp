// The program's global operator new and delete, served by the toolkit's
// pooled allocator. Linked into every executable unless the build leaves
// allocation to the C++ library; the aligned forms stay with the library.
#include "toolkit/mem_mgr.h"

#include <cstddef>
#include <cstdint>
#include <new>

namespace {

// operator new must answer a distinct block even for 0 bytes, where
// memmgr_alloc answers null.
void* pooled_new(std::size_t size) noexcept
{
    if (size > UINT32_MAX)
        return nullptr;
    return memmgr_alloc(size == 0 ? 1 : uint32_t(size));
}

// The C++ library relies on the plain forms throwing rather than answering null.
void* pooled_new_or_throw(std::size_t size)
{
    void* block = pooled_new(size);
    if (!block)
        throw std::bad_alloc();
    return block;
}

} // namespace

void* operator new(std::size_t size)
{
    return pooled_new_or_throw(size);
}

void* operator new[](std::size_t size)
{
    return pooled_new_or_throw(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return pooled_new(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return pooled_new(size);
}

void operator delete(void* block) noexcept
{
    memmgr_free(block);
}

void operator delete[](void* block) noexcept
{
    memmgr_free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    memmgr_free(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
    memmgr_free(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept
{
    memmgr_free(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    memmgr_free(block);
}
