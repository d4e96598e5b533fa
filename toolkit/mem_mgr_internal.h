// toolkit/mem_mgr_internal.h: the pooled allocator's private records, shared
// by its sources and its tests. Everything here is guarded by the
// allocator's lock; only memmgr_* take it.
#pragma once
#include <cstddef>
#include <cstdint>

// The 4 bytes just before every payload.
struct MemBlockHeader {
    uint8_t tag;
    uint8_t sizeClass; // pool blocks; 0 for heap blocks
    uint16_t word;     // pool block in use: its own offset in the chunk;
                       // free: the next free block's offset (0 = none); heap: 0
};
static_assert(sizeof(MemBlockHeader) == 4);

enum : uint8_t {
    kMemTagPoolUsed = 0xA3,
    kMemTagPoolFree = 0xF3,
    kMemTagHeapUsed = 0xA1,
    kMemTagHeapFreed = 0xF1,
};

inline MemBlockHeader* mem_header_of(const void* payload)
{
    return reinterpret_cast<MemBlockHeader*>(const_cast<uint8_t*>(static_cast<const uint8_t*>(payload)) - 4);
}

constexpr uint32_t kMemChunkSize = 0x4000;
constexpr uint32_t kMemChunkEnd = kMemChunkSize - 4; // block headers stay below 16380 - block size
constexpr uint32_t kMemLargestPoolBlock = 4096;
constexpr int kMemClassCount = 100;
// Payloads keep the alignment operator new promises; malloc gives chunks
// and heap blocks the same alignment.
constexpr uint32_t kMemAlign = 16;
static_assert(alignof(std::max_align_t) >= kMemAlign);

// Distance between block headers of a class: header and payload rounded up
// so that every payload stays 16-byte aligned.
constexpr uint32_t mem_block_stride(uint32_t blockSize)
{
    return (blockSize + 4 + kMemAlign - 1) & ~(kMemAlign - 1);
}

// A 16 KB region of one size class, from the private heap.
struct MemPoolChunk {
    MemPoolChunk* next;     // next chunk of the class, null at the end
    MemPoolChunk* previous; // null for the class's first chunk
    uint16_t freeHead;      // offset of the first free block's header, 0 when full
    uint16_t reserved;      // always 0
    uint32_t chunkSize;     // always 0x4000
    int32_t usedCount;
    uint16_t sizeClass;
    uint16_t blockSize;  // payload bytes
    uint8_t* firstBlock; // header of the first block
    uint8_t* limit;      // chunk + 16380 - block size: no block header at or beyond it

    // Formats the chunk: every block free, tagged with its class, chained in address order.
    void Init(uint16_t cls, uint16_t size);
    // The first free block, now in use; null when full. A damaged entry
    // cuts the free list and leaves 0x80010002.
    MemBlockHeader* PopFreeBlock();
    // Puts a block of this chunk in use back on the front of the free list.
    void PushFreeBlock(MemBlockHeader* header);
    // Whether `offset` is the header offset of one of this chunk's blocks.
    bool IsBlockOffset(uint32_t offset) const;
};

// Block headers start at the first offset past the chunk header whose
// payload (offset + 4) is 16-byte aligned. Blocks per chunk, by block size:
//   4, 8, 12 -> 1020     16-28 -> 510      32, 40 -> 340     48, 56 -> 255
//   64 -> 204            80 -> 170         96 -> 145         112 -> 127
//   128 -> 113           160 -> 92         192 -> 78         224 -> 68
//   256 -> 60            320 -> 48         384 -> 40         448 -> 35
//   512 -> 30            640 -> 24         768 -> 20         896 -> 17
//   1024 -> 15           1280 -> 12        1536 -> 10        1792 -> 9
//   2048 -> 7            2560 -> 6         3072 -> 5         3584 -> 4
//   4096 -> 3
constexpr uint32_t kMemFirstBlockOffset =
    ((uint32_t(sizeof(MemPoolChunk)) + 4 + kMemAlign - 1) & ~(kMemAlign - 1)) - 4;
static_assert(sizeof(MemPoolChunk) == 48 && kMemFirstBlockOffset == 60);

// The table of pools, created on the first allocation.
struct MemPoolTable {
    MemPoolChunk* firstChunk[kMemClassCount];   // kept for the life of the process once made
    MemPoolChunk* currentChunk[kMemClassCount]; // served the class's last allocation, or null
    uint16_t blockSize[kMemClassCount];         // 0 for an unused class

    // The standard classes: 1-8 (4-32 bytes) and 12-39 (40-4096 bytes).
    MemPoolTable();

    // Size class of a request of 1-4096 bytes.
    static int ClassForSize(uint32_t size);

    // A block of the class, in use; null with 0x80010002 when none can be had.
    MemBlockHeader* Alloc(int cls);
    // The chunk of a block tagged 0xA3, or null when the header does not
    // describe one of this table's blocks.
    MemPoolChunk* ChunkOf(MemBlockHeader* header) const;
    // Frees a block of `chunk`; an emptied chunk other than the class's
    // first goes back to the heap.
    void Free(MemPoolChunk* chunk, MemBlockHeader* header);

  private:
    MemPoolChunk* NewChunk(int cls);
};

extern MemPoolTable* g_memPoolTable;

// The private heap: malloc, with 0x8001006C on a refused nonzero request.
void* mem_heap_alloc(size_t size);

// The allocation-failure test mode and its generator.
struct MemFailTest {
    bool on;
    uint32_t low, high; // a draw fails when low < state < high
    uint32_t state;
    bool seeded; // seeded from tick_count_16 on the first allocation
    uint32_t seed;
};
extern MemFailTest g_memFailTest;
