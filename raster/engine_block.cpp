// raster/engine_block.cpp: engine blocks over the framework's pointer blocks.
#include "raster/engine_block.h"

#include <algorithm>
#include <cstring>

#include "platform/okt_memory.h"
#include "raster/tile_store.h"

namespace {

// The size asked for is the header's first word.
constexpr size_t kHeader = kEngineBlockHeader;
static_assert(kHeader >= sizeof(size_t));

char* header_of(const void* block)
{
    return static_cast<char*>(const_cast<void*>(block)) - kHeader;
}

// The framework block for `size` caller bytes after the tile store made room,
// with the size stored; null when it cannot be had.
char* new_block(size_t size, bool clear)
{
    if (size > kEngineBlockMaxSize)
        return nullptr;
    const auto total = int32_t(size + kHeader);
    tile_cache_make_room(total);
    char* raw = clear ? OktNewPtrClear(total) : OktNewPtr(total);
    if (raw == nullptr)
        return nullptr;
    std::memcpy(raw, &size, sizeof size);
    return raw + kHeader;
}

} // namespace

void* engine_alloc(size_t size)
{
    return new_block(size, false);
}

void* engine_alloc_clear(size_t size)
{
    return new_block(size, true);
}

void* engine_realloc(void* block, size_t size)
{
    char* fresh = new_block(size, false);
    if (fresh == nullptr)
        return nullptr;
    const size_t kept = std::min(engine_block_size(block), size);
    if (kept > 0)
        std::memcpy(fresh, block, kept);
    engine_free(block);
    return fresh;
}

void engine_free(void* block)
{
    OktDisposePtr(header_of(block));
}

size_t engine_block_size(const void* block)
{
    size_t size = 0;
    std::memcpy(&size, header_of(block), sizeof size);
    return size;
}
