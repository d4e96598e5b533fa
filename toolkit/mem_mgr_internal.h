// toolkit/mem_mgr_internal.h: the pooled allocator's private records, shared
// by its sources and its tests. Everything here is guarded by the
// allocator's lock (g_memLock); only memmgr_* and MemCallbackBlocker take it.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "toolkit/result_codes.h"

class TQZiostream;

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
constexpr int kMemFirstFreeClass = 50; // classes from here on are registered at run time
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

constexpr uint32_t kMemLargestStride = mem_block_stride(kMemLargestPoolBlock);

// ceil(2^32 / stride) for every stride up to the largest, by stride / 16.
inline constexpr auto kMemStrideReciprocals = [] {
    std::array<uint32_t, kMemLargestStride / kMemAlign + 1> reciprocals{};
    for (uint32_t i = 1; i < reciprocals.size(); ++i)
        reciprocals[i] = uint32_t(((uint64_t(1) << 32) + i * kMemAlign - 1) / (i * kMemAlign));
    return reciprocals;
}();

// offset % stride for an offset inside a chunk (below 2^14), by a
// multiplication: every pop and free takes one, and a division costs several
// times as much. Exact because stride < 2^13 keeps the reciprocal's error
// below one part in 2^18.
constexpr uint32_t mem_stride_remainder(uint32_t offset, uint32_t stride)
{
    const auto quotient = uint32_t((uint64_t(offset) * kMemStrideReciprocals[stride / kMemAlign]) >> 32);
    return offset - quotient * stride;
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
    // Number of blocks the chunk was formatted with.
    uint32_t BlockCount() const;
    // The header of the block whose payload starts at `payload`, or of the
    // block whose payload holds `address` (addresses inside this chunk);
    // null when there is no such block. Computed, not read: the header's
    // content is the caller's to judge.
    MemBlockHeader* HeaderAt(const void* payload) const;
    MemBlockHeader* HeaderOfPayload(const void* address) const;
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
// The most blocks a chunk holds (4-byte blocks).
constexpr uint32_t kMemMostBlocksPerChunk = (kMemChunkEnd - 4 - kMemFirstBlockOffset + 15) / 16;
static_assert(kMemMostBlocksPerChunk == 1020);

// What a tracked region is.
enum class MemRegionKind : uint8_t {
    Chunk,       // a pool chunk: its 16 KB
    HeapBlock,   // a block over 4096 bytes: its usable bytes
    GlobalBlock, // memmgr_global_alloc
    VirtualBlock,
    LockedPages,
};

// A region the allocator owns: a chunk, or a block from its first usable byte.
struct MemRegion {
    uintptr_t start;
    uint32_t size;
    MemRegionKind kind;

    bool Holds(const void* address) const { return reinterpret_cast<uintptr_t>(address) - start < size; }
};

// The tracking table: every region the allocator owns, kept apart from the
// regions themselves, so that any address can be judged without reading
// memory that may have been given back or never been ours; and the regions
// given back last, so that a second free can be told from a foreign pointer.
// Regions are found by their start in constant time: a block by the address
// handed out, a chunk (aligned to its size) by the address rounded down.
// The storage comes straight from malloc: growing it must not re-enter the
// allocator.
class MemTrackingTable {
  public:
    MemTrackingTable() = default;
    ~MemTrackingTable();
    MemTrackingTable(const MemTrackingTable&) = delete;
    MemTrackingTable& operator=(const MemTrackingTable&) = delete;

    // Adds a region that overlaps none tracked; false (nothing added) when
    // the table cannot grow.
    [[nodiscard]] bool Insert(const MemRegion& region);
    // The region starting at `start`, or null. Valid until the next Insert or Remove.
    const MemRegion* At(uintptr_t start) const;
    // The chunk holding `address`, or null.
    const MemRegion* ChunkHolding(const void* address) const;
    // The region of `kind` holding `address` that starts at most `reach`
    // bytes before it (regions start on 16-byte boundaries), or null.
    const MemRegion* Holding(const void* address, uint32_t reach, MemRegionKind kind) const;
    // Removes a region returned by one of the above and remembers it as given back.
    void Remove(const MemRegion* region);
    // Whether `address` was handed out in one of the last kRemembered regions
    // given back (and not handed out again from the same start): a block's
    // start, or at most `reach` bytes past it; any address of a chunk.
    bool WasGivenBack(const void* address, uint32_t reach) const;

    // Copies up to `room` regions of `kind` into `out`, in no particular
    // order; returns how many there are in all (reports).
    uint32_t Collect(MemRegionKind kind, MemRegion* out, uint32_t room) const;

    static constexpr int kRemembered = 64;

  private:
    uint32_t HomeOf(uintptr_t start) const;
    [[nodiscard]] bool Grow();

    // Open addressing with linear probing; a start of 0 marks an empty slot.
    MemRegion* slots_ = nullptr;
    uint32_t count_ = 0;
    uint32_t slotCount_ = 0; // a power of two, or 0
    MemRegion givenBack_[kRemembered] = {};
    uint32_t nextGivenBack_ = 0;
};

// The lookups every free makes, kept inline.

inline bool MemPoolChunk::IsBlockOffset(uint32_t offset) const
{
    return offset >= kMemFirstBlockOffset && offset < kMemChunkEnd - blockSize &&
           mem_stride_remainder(offset - kMemFirstBlockOffset, mem_block_stride(blockSize)) == 0;
}

inline MemBlockHeader* MemPoolChunk::HeaderAt(const void* payload) const
{
    // A payload before the first block wraps the offset past every block.
    const auto offset =
        uint32_t(reinterpret_cast<uintptr_t>(payload) - 4 - reinterpret_cast<uintptr_t>(this));
    if (!IsBlockOffset(offset))
        return nullptr;
    return reinterpret_cast<MemBlockHeader*>(reinterpret_cast<uintptr_t>(this) + offset);
}

inline uint32_t MemTrackingTable::HomeOf(uintptr_t start) const
{
    // Starts differ in their bits above the 16-byte alignment; Fibonacci
    // hashing spreads those over the slots.
    return uint32_t(((uint64_t(start) / kMemAlign) * 0x9E3779B97F4A7C15ull) >> 32) & (slotCount_ - 1);
}

inline const MemRegion* MemTrackingTable::At(uintptr_t start) const
{
    if (count_ == 0 || start == 0)
        return nullptr;
    for (uint32_t slot = HomeOf(start); slots_[slot].start != 0; slot = (slot + 1) & (slotCount_ - 1)) {
        if (slots_[slot].start == start)
            return &slots_[slot];
    }
    return nullptr;
}

inline const MemRegion* MemTrackingTable::ChunkHolding(const void* address) const
{
    const MemRegion* chunk = At(reinterpret_cast<uintptr_t>(address) & ~uintptr_t(kMemChunkSize - 1));
    return chunk && chunk->kind == MemRegionKind::Chunk ? chunk : nullptr;
}

// The table of pools, created on the first allocation.
struct MemPoolTable {
    MemPoolChunk* firstChunk[kMemClassCount];   // kept for the life of the process once made
    MemPoolChunk* currentChunk[kMemClassCount]; // served the class's last allocation, or null
    uint16_t blockSize[kMemClassCount];         // 0 for an unused class
    uint16_t nextFreeClass;                     // where the next registered class goes
    MemTrackingTable tracking;                  // this table's chunks and the allocator's blocks

    // The standard classes: 1-8 (4-32 bytes) and 12-39 (40-4096 bytes).
    MemPoolTable();

    // Size class of a request of 1-4096 bytes.
    static int ClassForSize(uint32_t size);
    // Appends a class of `size`-byte blocks (<= 0 is stored as 0) and returns
    // its index; -1 with 0x80010001 when all 100 classes exist or the size
    // exceeds 4096 bytes.
    int RegisterClass(int32_t size);

    // A block of the class, in use; null with 0x80010002 when none can be had.
    MemBlockHeader* Alloc(int cls);
    // The chunk holding `address`, or null when none of this table's does.
    MemPoolChunk* ChunkOf(const void* address) const;
    // Frees a block of `chunk`; an emptied chunk other than the class's
    // first goes back to the heap.
    void Free(MemPoolChunk* chunk, MemBlockHeader* header);

  private:
    MemPoolChunk* NewChunk(int cls);
};

inline MemPoolChunk* MemPoolTable::ChunkOf(const void* address) const
{
    const MemRegion* chunk = tracking.ChunkHolding(address);
    return chunk ? reinterpret_cast<MemPoolChunk*>(chunk->start) : nullptr;
}

extern MemPoolTable* g_memPoolTable;

// The allocator's lock. Recursive: the allocation procedure runs with it
// held and may allocate and free.
extern std::recursive_mutex g_memLock;

// Creates the pool table if needed; false when its storage cannot be had.
bool mem_ensure_pool_table();

// The private heap step: malloc (aligned to `alignment`, a power of two that
// divides the size, when above 16), asking the allocation procedure when one
// is installed; 0x8001006C on a refused nonzero request.
void* mem_heap_alloc(size_t size, size_t alignment = kMemAlign);

// The allocation-failure test mode and its generator.
struct MemFailTest {
    bool on;
    uint32_t low, high; // a draw fails when low < state < high
    uint32_t state;
    bool seeded; // seeded from tick_count_16 on the first allocation
    uint32_t seed;
};
extern MemFailTest g_memFailTest;

// Seeds the generator on first use; then true when the test mode is on and
// its draw fails (0x80010002 is left in the error word).
bool mem_draw_failure();

// Why `address` (a block's start, or at most `reach` bytes past it) is not
// in a live block: 0x80010009 when it was in a region given back lately,
// else 0x80010002. Left in the error word.
void mem_report_not_live(const void* address, uint32_t reach = 0);

// The pool statistics of `table` (memmgr_dump_statistics writes the allocator's own).
void mem_write_pool_statistics(const MemPoolTable& table, TQZiostream& out);
