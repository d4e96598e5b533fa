// The pools of the toolkit's allocator: size classes, chunks and their free lists.
#include "toolkit/mem_mgr_internal.h"

#include <bit>
#include <cstdlib>

#include "toolkit/mem_mgr.h"

MemPoolTable* g_memPoolTable = nullptr;

void* mem_heap_alloc(size_t size)
{
    void* block = std::malloc(size);
    if (!block && size != 0)
        g_toolkitLastError = kQZCannotGrow;
    return block;
}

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
    }
}

bool MemPoolChunk::IsBlockOffset(uint32_t offset) const
{
    return offset >= kMemFirstBlockOffset && offset < kMemChunkEnd - blockSize &&
           (offset - kMemFirstBlockOffset) % mem_block_stride(blockSize) == 0;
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
    return header;
}

void MemPoolChunk::PushFreeBlock(MemBlockHeader* header)
{
    const uint16_t offset = header->word;
    header->tag = kMemTagPoolFree;
    header->word = freeHead;
    freeHead = offset;
    --usedCount;
}

MemPoolTable::MemPoolTable() : firstChunk{}, currentChunk{}, blockSize{}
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

MemPoolChunk* MemPoolTable::NewChunk(int cls)
{
    auto* chunk = static_cast<MemPoolChunk*>(mem_heap_alloc(kMemChunkSize));
    if (!chunk)
        return nullptr;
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

MemPoolChunk* MemPoolTable::ChunkOf(MemBlockHeader* header) const
{
    const int cls = header->sizeClass;
    if (cls >= kMemClassCount || blockSize[cls] == 0)
        return nullptr;
    const uint32_t offset = header->word;
    if (offset < kMemFirstBlockOffset || offset >= kMemChunkSize)
        return nullptr;
    auto* chunk = reinterpret_cast<MemPoolChunk*>(reinterpret_cast<uint8_t*>(header) - offset);
    if (chunk->chunkSize != kMemChunkSize || chunk->sizeClass != cls || !chunk->IsBlockOffset(offset))
        return nullptr;
    return chunk;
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
    std::free(chunk);
}
