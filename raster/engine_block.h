// raster/engine_block.h: the memory blocks of the rendering engine (pixel
// buffers of owning views, blur buffers, working arrays of the glyph cache,
// the dab engines and the shape code).
//
// Every allocation first asks the tile store to make room, so that tile
// memory is given back before a large buffer is requested. A block carries
// the size its caller asked for in a header in front of it; the header keeps
// the block aligned for any type. Only engine_free (or engine_realloc) frees
// a block. User-interface thread only.
#pragma once
#include <cstddef>
#include <cstdint>

// The header in front of a block: as large as the strictest alignment, so
// that the caller's bytes keep the framework block's alignment (working
// arrays hold doubles and pointers).
constexpr size_t kEngineBlockHeader = alignof(std::max_align_t);
// The largest size a block can have: the framework's blocks are sized in
// signed 32-bit bytes, header included.
constexpr size_t kEngineBlockMaxSize = size_t(INT32_MAX) - kEngineBlockHeader;

// A block of `size` bytes (not cleared), or null when the size is beyond
// kEngineBlockMaxSize (nothing is asked of the tile store then) or the
// framework cannot supply it after room was made. Size 0 gives a real block.
void* engine_alloc(size_t size);
// The same with the bytes set to 0.
void* engine_alloc_clear(size_t size);
// A new block of `size` bytes holding the first min(old size, size) bytes of
// `block`, which is freed. On failure returns null and leaves `block` as it
// was. `block` must be an engine block (not null).
void* engine_realloc(void* block, size_t size);
// `block` must be an engine block (callers test for null first).
void engine_free(void* block);
// The size the block was asked for.
size_t engine_block_size(const void* block);
