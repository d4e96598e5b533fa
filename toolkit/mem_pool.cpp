// The pools of the toolkit's allocator: size classes, chunks and their free lists.
#include "toolkit/mem_mgr_internal.h"

#include <bit>
#include <cstdlib>
#include <sanitizer/asan_interface.h>

#include "toolkit/mem_mgr.h"

MemPoolTable* g_memPoolTable = nullptr;

namespace {

// Under AddressSanitizer a free block's payload is poisoned, so a use after
// free, or a run past a block into a free neighbour, is reported as it is for
// the C library's blocks. Headers stay readable: the allocator lives on them.
// Without the sanitizer these do nothing.
void poison_payload(MemBlockHeader* header, uint16_t size)
{
    ASAN_POISON_MEMORY_REGION(reinterpret_cast<uint8_t*>(header) + 4, size);
}

void unpoison_payload(MemBlockHeader* header, uint16_t size)
{
    ASAN_UNPOISON_MEMORY_REGION(reinterpret_cast<uint8_t*>(header) + 4, size);
}

} // namespace

void MemPoolChunk::Init(uint16_t cls, uint16_t size)
{
    uint8_t* const base = reinterpret_cast<uint8_t*>(this);
    const uint32_t stride = mem_block_stride(size);
    const uint32_t end = kMemChunkEnd - size;
    next = nullptr;
    previous = nullptr;
    freeHead = uint16_t(kMemFirstBlockOffset);
    reserved = 0;
    chunkSize = kMemChunkSize;
    usedCount = 0;
    sizeClass = cls;
    blockSize = size;
    firstBlock = base + kMemFirstBlockOffset;
    limit = base + end;
    for (uint32_t offset = kMemFirstBlockOffset; offset < end; offset += stride) {
        auto* header = reinterpret_cast<MemBlockHeader*>(base + offset);
        header->tag = kMemTagPoolFree;
        header->sizeClass = uint8_t(cls);
        header->word = offset + stride < end ? uint16_t(offset + stride) : 0;
        poison_payload(header, size);
    }
}

uint32_t MemPoolChunk::BlockCount() const
{
    const uint32_t stride = mem_block_stride(blockSize);
    return (kMemChunkEnd - blockSize - kMemFirstBlockOffset + stride - 1) / stride;
}

MemBlockHeader* MemPoolChunk::HeaderOfPayload(const void* address) const
{
    const auto offset = uint32_t(reinterpret_cast<uintptr_t>(address) - reinterpret_cast<uintptr_t>(this));
    if (offset < kMemFirstBlockOffset + 4)
        return nullptr;
    const uint32_t intoBlock =
        mem_stride_remainder(offset - kMemFirstBlockOffset, mem_block_stride(blockSize));
    if (intoBlock < 4 || intoBlock >= 4u + blockSize)
        return nullptr;
    return HeaderAt(static_cast<const uint8_t*>(address) - intoBlock + 4);
}

MemBlockHeader* MemPoolChunk::PopFreeBlock()
{
    if (freeHead == 0)
        return nullptr;
    const uint16_t offset = freeHead;
    auto* header = reinterpret_cast<MemBlockHeader*>(reinterpret_cast<uint8_t*>(this) + offset);
    // A link that leads outside the chunk's blocks is as damaged as a bad tag:
    // following it would hand out memory that is not ours.
    if (header->tag != kMemTagPoolFree || (header->word != 0 && !IsBlockOffset(header->word))) {
        freeHead = 0;
        g_toolkitLastError = kQZOutOfMemory;
        return nullptr;
    }
    freeHead = header->word;
    header->tag = kMemTagPoolUsed;
    header->word = offset;
    ++usedCount;
    unpoison_payload(header, blockSize);
    return header;
}

void MemPoolChunk::PushFreeBlock(MemBlockHeader* header)
{
    const uint16_t offset = header->word;
    header->tag = kMemTagPoolFree;
    header->word = freeHead;
    freeHead = offset;
    --usedCount;
    poison_payload(header, blockSize);
}

MemPoolTable::MemPoolTable() : firstChunk{}, currentChunk{}, blockSize{}, nextFreeClass(kMemFirstFreeClass)
{
    for (int cls = 1; cls <= 8; ++cls)
        blockSize[cls] = uint16_t(cls * 4);
    // Bands of four classes, each splitting (2^(b-1), 2^b] into quarters.
    for (int band = 6; band <= 12; ++band) {
        for (int quarter = 4; quarter <= 7; ++quarter)
            blockSize[4 * band - 16 + quarter] = uint16_t((quarter + 1) << (band - 3));
    }
}

int MemPoolTable::ClassForSize(uint32_t size)
{
    if (size <= 32)
        return int((size - 1) >> 2) + 1;
    const int band = std::bit_width(size - 1); // 2^(band-1) < size <= 2^band
    return int((size - 1) >> (band - 3)) + 4 * band - 16;
}

int MemPoolTable::RegisterClass(int32_t size)
{
    if (nextFreeClass >= kMemClassCount || size > int32_t(kMemLargestPoolBlock)) {
        g_toolkitLastError = kQZBadParameter;
        return -1;
    }
    blockSize[nextFreeClass] = uint16_t(size > 0 ? size : 0);
    return nextFreeClass++;
}

MemPoolChunk* MemPoolTable::NewChunk(int cls)
{
    // Aligned to its size, so that the chunk of any address is known without reading it.
    auto* chunk = static_cast<MemPoolChunk*>(mem_heap_alloc(kMemChunkSize, kMemChunkSize));
    if (!chunk)
        return nullptr;
    if (!tracking.Insert({reinterpret_cast<uintptr_t>(chunk), kMemChunkSize, MemRegionKind::Chunk})) {
        std::free(chunk);
        g_toolkitLastError = kQZCannotGrow;
        return nullptr;
    }
    chunk->Init(uint16_t(cls), blockSize[cls]);
    if (!firstChunk[cls]) {
        firstChunk[cls] = chunk;
        return chunk;
    }
    MemPoolChunk* last = firstChunk[cls];
    while (last->next)
        last = last->next;
    last->next = chunk;
    chunk->previous = last;
    return chunk;
}

MemBlockHeader* MemPoolTable::Alloc(int cls)
{
    if (MemPoolChunk* current = currentChunk[cls]) {
        if (MemBlockHeader* header = current->PopFreeBlock())
            return header;
    }
    if (!firstChunk[cls])
        NewChunk(cls);
    for (MemPoolChunk* chunk = firstChunk[cls]; chunk; chunk = chunk->next) {
        if (MemBlockHeader* header = chunk->PopFreeBlock()) {
            currentChunk[cls] = chunk;
            return header;
        }
    }
    if (MemPoolChunk* chunk = NewChunk(cls)) {
        if (MemBlockHeader* header = chunk->PopFreeBlock()) {
            currentChunk[cls] = chunk;
            return header;
        }
    }
    g_toolkitLastError = kQZOutOfMemory;
    return nullptr;
}

void MemPoolTable::Free(MemPoolChunk* chunk, MemBlockHeader* header)
{
    chunk->PushFreeBlock(header);
    const int cls = chunk->sizeClass;
    if (chunk->usedCount > 0 || chunk == firstChunk[cls])
        return;
    currentChunk[cls] = nullptr;
    chunk->previous->next = chunk->next;
    if (chunk->next)
        chunk->next->previous = chunk->previous;
    tracking.Remove(tracking.ChunkHolding(chunk));
    std::free(chunk);
}
