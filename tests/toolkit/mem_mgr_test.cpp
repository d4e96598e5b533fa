/*
 * Checks the allocator at two levels: through its public calls, and through the chunk and table
 * types beneath them, driven directly on buffers and tables that a test owns. A payload is
 * preceded by a 4-byte header of tag, size class and word, and many tests step back to it to see
 * what a call did. The public calls share the pool table, the failure generator and a per-thread
 * error word, so tests set the error word just before the call they judge and confine failure mode
 * to a short scope. Tests that count blocks or follow chunk lists use private tables, where no
 * other allocation can interfere. Several tests rely on free lists being last in, first out.
 */
#include "toolkit/mem_mgr.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sanitizer/asan_interface.h>
#include <string>
#include <thread>
#include <vector>

#include "mem_fail_scope.h"
#include "platform/plat_vm.h"
#include "toolkit/mem_mgr_internal.h"
#include "toolkit/system_services.h"

namespace {

// The generator step, written from its definition: state x 1103515245 + 12345 mod 2^32.
uint32_t reference_lcg(uint32_t state)
{
    // The product is formed in 64 bits and the cast keeps the low 32, which is the mod 2^32. From
    // state 1 the next state is 1103515245 + 12345 = 1103527590.
    return uint32_t(uint64_t(state) * 1103515245u + 12345u);
}

bool in_window(uint32_t state, uint32_t low, uint32_t high)
{
    // Both ends are excluded, so a window with low == high holds no state at all. The tests that
    // count draws without failures depend on this.
    return low < state && state < high;
}

bool payload_aligned(const void* p)
{
    // The header takes the 4 bytes before the payload, so an aligned payload means a header at 12
    // mod 16: offset 60 in a chunk gives a payload at 64.
    return reinterpret_cast<uintptr_t>(p) % 16 == 0;
}

TEST(MemMgrAlloc, ZeroBytesGivesNullAndKeepsErrorWord)
{
    // A marker value shows that a request for nothing is not treated as a failure: the null result
    // comes without an error.
    g_toolkitLastError = 0x12345678;
    EXPECT_EQ(memmgr_alloc(0), nullptr);
    EXPECT_EQ(memmgr_last_error(), 0x12345678u);
}

TEST(MemMgrAlloc, FreeNullDoesNothing)
{
    g_toolkitLastError = 0x12345678;
    memmgr_free(nullptr);
    EXPECT_EQ(memmgr_last_error(), 0x12345678u);
}

struct ClassCase {
    uint32_t request;
    int sizeClass;
    // Above 32 each power-of-two band is cut into quarters. From 65 to 128 the sizes are 80, 96,
    // 112 and 128, classes 16 to 19, so a request of 100 gets class 18 and 112 bytes.
    uint32_t blockSize;
};
// From the size-class table: steps of 4 up to 32, then four classes per power of two.
const ClassCase kClassCases[] = {
    {1, 1, 4},        {4, 1, 4},        {5, 2, 8},        {31, 8, 32},      {32, 8, 32},
    {33, 12, 40},     {40, 12, 40},     {41, 13, 48},     {64, 15, 64},     {65, 16, 80},
    {100, 18, 112},   {128, 19, 128},   {129, 20, 160},   {257, 24, 320},   {513, 28, 640},
    {1000, 31, 1024}, {1025, 32, 1280}, {2048, 35, 2048}, {2049, 36, 2560}, {4000, 39, 4096},
    {4096, 39, 4096},
};

void PrintTo(const ClassCase& c, std::ostream* os)
{
    *os << c.request << " bytes";
}

class MemMgrClass : public testing::TestWithParam<ClassCase> {};

TEST_P(MemMgrClass, PoolBlockOfTheRequestsClass)
{
    const ClassCase& c = GetParam();
    EXPECT_EQ(MemPoolTable::ClassForSize(c.request), c.sizeClass);
    void* p = memmgr_alloc(c.request);
    ASSERT_NE(p, nullptr);
    const MemBlockHeader* header = mem_header_of(p);
    EXPECT_EQ(header->tag, kMemTagPoolUsed);
    EXPECT_EQ(header->sizeClass, c.sizeClass);
    EXPECT_EQ(memmgr_block_size(p), c.blockSize);
    EXPECT_TRUE(payload_aligned(p));
    memmgr_free(p);
    // The header is read after the free. This needs the chunk to be still there, which holds for a
    // class's first chunk, as the table keeps that one even when it is empty.
    EXPECT_EQ(header->tag, kMemTagPoolFree);
}

INSTANTIATE_TEST_SUITE_P(Requests, MemMgrClass, testing::ValuesIn(kClassCases),
                         [](const auto& tc) { return std::to_string(tc.param.request); });

TEST(MemMgrClass, NoRequestWastesMoreThanAQuarterOfItsBand)
{
    const MemPoolTable table;
    for (uint32_t n = 1; n <= 4096; ++n) {
        const uint32_t size = table.blockSize[MemPoolTable::ClassForSize(n)];
        ASSERT_GE(size, n) << n;
        // Doubles up to the top of the band that holds n. For n = 97 that is 128, a quarter of the
        // band is 16 and the allowed waste 15, just what the 112-byte block leaves over. Up to 32
        // the classes step by 4, so at most 3 bytes are left.
        uint32_t bandTop = 32;
        while (bandTop < n)
            bandTop *= 2;
        const uint32_t allowed = n <= 32 ? 3 : bandTop / 8 - 1; // a quarter of (bandTop / 2, bandTop]
        EXPECT_LE(size - n, allowed) << n;
    }
}

TEST(MemMgrClass, UnusedClassesHaveNoBlockSize)
{
    const MemPoolTable table;
    for (int cls : {0, 9, 10, 11, 40, 49, 50, 99})
        EXPECT_EQ(table.blockSize[cls], 0) << cls;
}

TEST(MemMgrHeap, LargeRequestIsAHeapBlockReportingItsSize)
{
    // One byte past the largest pool request. A heap block reports exactly the size asked for,
    // where a pool block reports its class's rounded size.
    void* p = memmgr_alloc(4097);
    ASSERT_NE(p, nullptr);
    const MemBlockHeader* header = mem_header_of(p);
    EXPECT_EQ(header->tag, kMemTagHeapUsed);
    EXPECT_EQ(header->sizeClass, 0);
    EXPECT_EQ(header->word, 0);
    EXPECT_EQ(memmgr_block_size(p), 4097u);
    EXPECT_TRUE(payload_aligned(p));
    std::memset(p, 0x5A, 4097);
    memmgr_free(p);
}

// A chunk formatted in a buffer of our own, walked through its free list.
struct ChunkCase {
    uint16_t sizeClass, blockSize;
    int blocks; // worked by hand below
};
// Headers start at 60 (chunk header 48 bytes; 60 + 4 is the first 16-aligned
// payload past it), stride = round_up(size + 4, 16), and a header must stay
// below 16380 - size: blocks = ceil((16320 - size) / stride).
//   4:    stride 16,   16316 / 16   = 1019.75 -> 1020
//   32:   stride 48,   16288 / 48   = 339.33  -> 340
//   40:   stride 48,   16280 / 48   = 339.17  -> 340
//   64:   stride 80,   16256 / 80   = 203.2   -> 204
//   128:  stride 144,  16192 / 144  = 112.4   -> 113
//   1792: stride 1808, 14528 / 1808 = 8.04    -> 9
//   4096: stride 4112, 12224 / 4112 = 2.97    -> 3
const ChunkCase kChunkCases[] = {
    {1, 4, 1020}, {8, 32, 340}, {12, 40, 340}, {15, 64, 204}, {19, 128, 113}, {34, 1792, 9}, {39, 4096, 3},
};

void PrintTo(const ChunkCase& c, std::ostream* os)
{
    *os << c.blockSize << "-byte blocks";
}

class MemPoolChunkFormat : public testing::TestWithParam<ChunkCase> {
  protected:
    MemPoolChunk* chunk() { return reinterpret_cast<MemPoolChunk*>(buffer_.data()); }
    // The buffer itself must be 16-aligned: chunks are laid out by offset, and only an aligned
    // base turns offset 64 into an aligned payload address.
    alignas(16) std::array<uint8_t, kMemChunkSize> buffer_{};
};

TEST_P(MemPoolChunkFormat, BlocksPerChunkAndAlignment)
{
    const ChunkCase& c = GetParam();
    chunk()->Init(c.sizeClass, c.blockSize);
    EXPECT_EQ(chunk()->freeHead, 60);
    EXPECT_EQ(chunk()->chunkSize, 0x4000u);
    EXPECT_EQ(chunk()->firstBlock, buffer_.data() + 60);
    // limit is the first address at which a header may no longer start. For 4096-byte blocks it is
    // offset 12284: headers fit at 60, 4172 and 8284, and the next, at 12396, is past it.
    EXPECT_EQ(chunk()->limit, buffer_.data() + 16380 - c.blockSize);
    int blocks = 0;
    // The free list is linked by offsets from the chunk's start. Zero can serve as its end because
    // the chunk header lies there and never a block.
    for (uint32_t offset = chunk()->freeHead; offset != 0; ++blocks) {
        const auto* header = reinterpret_cast<const MemBlockHeader*>(buffer_.data() + offset);
        ASSERT_EQ(header->tag, kMemTagPoolFree);
        ASSERT_EQ(header->sizeClass, c.sizeClass);
        ASSERT_TRUE(payload_aligned(header + 1));
        ASSERT_LE(offset + 4 + c.blockSize, kMemChunkSize);
        // Offsets in a freshly formatted chunk must rise, which also ensures that a broken list
        // cannot keep this loop running for ever.
        ASSERT_TRUE(header->word == 0 || header->word > offset);
        offset = header->word;
    }
    EXPECT_EQ(blocks, c.blocks);
}

INSTANTIATE_TEST_SUITE_P(Sizes, MemPoolChunkFormat, testing::ValuesIn(kChunkCases),
                         [](const auto& tc) { return std::to_string(tc.param.blockSize); });

// Uses the parameterised fixture without a parameter, so GetParam() must not be called here. Both
// parts expect the same outcome: no block, an empty list and an error, so that a damaged link is
// not followed later.
TEST_F(MemPoolChunkFormat, DamagedFreeEntryCutsTheList)
{
    chunk()->Init(8, 32);
    auto* head = reinterpret_cast<MemBlockHeader*>(buffer_.data() + 60);
    head->tag = 0x00;
    g_toolkitLastError = 0;
    EXPECT_EQ(chunk()->PopFreeBlock(), nullptr);
    EXPECT_EQ(chunk()->freeHead, 0);
    EXPECT_EQ(g_toolkitLastError, kQZOutOfMemory);

    chunk()->Init(8, 32);
    // Here the head itself is intact and only its link is bad. Blocks of this class start at 60,
    // 108, 156 and so on, so 61 cannot be one, and the pop must refuse even though the first block
    // looks usable.
    head->word = 61; // not a block of this chunk
    g_toolkitLastError = 0;
    EXPECT_EQ(chunk()->PopFreeBlock(), nullptr);
    EXPECT_EQ(chunk()->freeHead, 0);
    EXPECT_EQ(g_toolkitLastError, kQZOutOfMemory);
}

TEST_F(MemPoolChunkFormat, PopMarksTheBlockWithItsOffset)
{
    chunk()->Init(12, 40);
    MemBlockHeader* first = chunk()->PopFreeBlock();
    MemBlockHeader* second = chunk()->PopFreeBlock();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(first), buffer_.data() + 60);
    EXPECT_EQ(first->tag, kMemTagPoolUsed);
    // While a block is free, word links to the next free one; once popped, it holds the block's
    // own offset. Subtracting it from the header's address leads back to the chunk.
    EXPECT_EQ(first->word, 60);
    EXPECT_EQ(second->word, 60 + 48);
    EXPECT_EQ(chunk()->usedCount, 2);
    EXPECT_EQ(chunk()->freeHead, 60 + 96);
}

TEST(MemPoolChunkOffsets, RemainderByReciprocalIsExact)
{
    // Goes through each 16-byte step of stride up to the largest and each offset within a chunk,
    // so the shortcut is compared with % on its whole working range, not on samples.
    for (uint32_t stride = kMemAlign; stride <= kMemLargestStride; stride += kMemAlign) {
        for (uint32_t offset = 0; offset < kMemChunkSize; ++offset) {
            if (mem_stride_remainder(offset, stride) != offset % stride) {
                // Stops at the first mismatch, as a wrong reciprocal could otherwise report a
                // great many.
                ADD_FAILURE() << offset << " % " << stride;
                return;
            }
        }
    }
}

TEST_F(MemPoolChunkFormat, AddressesFindTheirBlockHeaders)
{
    chunk()->Init(12, 40); // headers at 60, 108, 156 ...; payloads 64-103, 112-151 ...
    uint8_t* base = buffer_.data();
    auto* second = reinterpret_cast<MemBlockHeader*>(base + 108);
    // HeaderAt accepts only the exact start of a payload, while HeaderOfPayload accepts any byte
    // inside one. Block two has its header at 108-111, its payload at 112-151 and padding at
    // 152-155.
    EXPECT_EQ(chunk()->HeaderAt(base + 112), second);
    EXPECT_EQ(chunk()->HeaderAt(base + 113), nullptr) << "not a payload's start";
    EXPECT_EQ(chunk()->HeaderAt(base + 2), nullptr) << "before the first block";
    EXPECT_EQ(chunk()->HeaderOfPayload(base + 112), second);
    EXPECT_EQ(chunk()->HeaderOfPayload(base + 151), second);
    EXPECT_EQ(chunk()->HeaderOfPayload(base + 152), nullptr) << "padding after the payload";
    EXPECT_EQ(chunk()->HeaderOfPayload(base + 110), nullptr) << "inside a block header";
    EXPECT_EQ(chunk()->HeaderOfPayload(base + 30), nullptr) << "inside the chunk header";
    // The last header is at 16332, below the limit of 16380 - 40 = 16340. One stride further is
    // 16380, whose payload would begin at 16384, the end of the chunk.
    const uint32_t last = 60 + 48 * 339; // 340 blocks
    EXPECT_EQ(chunk()->HeaderOfPayload(base + last + 4), reinterpret_cast<MemBlockHeader*>(base + last));
    EXPECT_EQ(chunk()->HeaderOfPayload(base + last + 48 + 4), nullptr) << "past the last block";
}

TEST(MemMgrFree, DoubleFreeIsReportedAndChangesNoList)
{
    void* p = memmgr_alloc(24);
    ASSERT_NE(p, nullptr);
    MemBlockHeader* header = mem_header_of(p);
    const MemPoolChunk* chunk = g_memPoolTable->ChunkOf(p);
    ASSERT_NE(chunk, nullptr);
    void* keep = memmgr_alloc(24); // keeps p's chunk in use, so freeing p cannot release it
    memmgr_free(p);
    // The snapshot is taken between the two frees: the first is meant to change the list, and only
    // the second must leave the head, the count and the header as they are.
    const uint16_t head = chunk->freeHead;
    const int32_t used = chunk->usedCount;
    const MemBlockHeader before = *header;
    g_toolkitLastError = 0;
    memmgr_free(p);
    EXPECT_EQ(memmgr_last_error(), kQZAlreadyFreed);
    EXPECT_EQ(chunk->freeHead, head);
    EXPECT_EQ(chunk->usedCount, used);
    EXPECT_EQ(std::memcmp(header, &before, sizeof before), 0);
    memmgr_free(keep);
}

TEST(MemMgrFree, ForeignHeadersAreRefusedAndLeftAlone)
{
    struct Forged {
        const char* name;
        bool chunk;  // the 16 KB region holds a real chunk header (class 12, 40-byte blocks)
        uint32_t at; // where the forged header lies in the region
        MemBlockHeader header;
    };
    // Each entry breaks one thing. Class 45 lies in the unused range 40-49; 100 is not 60 plus a
    // multiple of 48; 20000 is beyond the 16384 bytes of a chunk. In the last entry tag, class and
    // offset agree, 540 being a proper block offset, but the bytes at the region's start are zeros
    // and no chunk header.
    const Forged forged[] = {
        {"unknown tag", true, 60, {0x55, 12, 60}},
        {"pool tag, unused class", true, 60, {kMemTagPoolUsed, 45, 60}},
        {"pool tag, offset between blocks", true, 100, {kMemTagPoolUsed, 12, 100}},
        {"pool tag, offset past the chunk", true, 60, {kMemTagPoolUsed, 12, 20000}},
        {"pool tag, no chunk behind it", false, 60 + 48 * 10, {kMemTagPoolUsed, 12, 60 + 48 * 10}},
    };
    alignas(16) static std::array<uint8_t, kMemChunkSize> region, copy;
    for (const Forged& f : forged) {
        region.fill(0);
        if (f.chunk) {
            reinterpret_cast<MemPoolChunk*>(region.data())->Init(12, 40);
            // Formatting poisons the free payloads for the sanitizer; this
            // test reads the whole region back.
            ASAN_UNPOISON_MEMORY_REGION(region.data(), region.size());
        }
        // Written after Init, which would otherwise overwrite the forged header at 60 with a free
        // one. The copy is made after this, so it holds the forgery too.
        std::memcpy(region.data() + f.at, &f.header, 4);
        copy = region;
        void* block = region.data() + f.at + 4;
        g_toolkitLastError = 0;
        memmgr_free(block);
        EXPECT_EQ(memmgr_last_error(), kQZOutOfMemory) << f.name;
        // Cleared again because the call above has just set the same code; without this the next
        // check would pass on the old value.
        g_toolkitLastError = 0;
        EXPECT_EQ(memmgr_block_size(block), 0u) << f.name;
        EXPECT_EQ(memmgr_last_error(), kQZOutOfMemory) << f.name;
        EXPECT_EQ(region, copy) << f.name;
    }
}

// Sizes that the C library serves from its heap and from mappings of their own.
class MemMgrHeapFree : public testing::TestWithParam<uint32_t> {};

TEST_P(MemMgrHeapFree, SecondFreeIsReportedWithoutTouchingTheBlock)
{
    void* p = memmgr_alloc(GetParam());
    ASSERT_NE(p, nullptr);
    memmgr_free(p);
    g_toolkitLastError = 0;
    memmgr_free(p); // the block is the C library's again: nothing may read it
    EXPECT_EQ(memmgr_last_error(), kQZAlreadyFreed);
    g_toolkitLastError = 0;
    // Only a free tells a block already freed from a foreign one. Asking for the size gives 0 and
    // the general error in both cases.
    EXPECT_EQ(memmgr_block_size(p), 0u);
    EXPECT_EQ(memmgr_last_error(), kQZOutOfMemory);
    EXPECT_EQ(memmgr_realloc(p, 10), nullptr);
    void* again = memmgr_alloc(GetParam()); // the allocator keeps working
    ASSERT_NE(again, nullptr);
    memmgr_free(again);
}

INSTANTIATE_TEST_SUITE_P(Sizes, MemMgrHeapFree, testing::Values(4097u, 5000u, 100000u, 1u << 20),
                         [](const auto& tc) { return std::to_string(tc.param); });

TEST(MemMgrFree, StrayHeapTagIsNeitherFreedNorChanged)
{
    alignas(16) std::array<uint8_t, 64> buffer{};
    const MemBlockHeader forged = {kMemTagHeapUsed, 0, 0};
    // The header goes at 28 so that the payload, at 32, is properly aligned. Tag and alignment are
    // both right, so the refusal must rest on something other than the bytes before the pointer.
    std::memcpy(buffer.data() + 28, &forged, 4);
    const auto copy = buffer;
    g_toolkitLastError = 0;
    memmgr_free(buffer.data() + 32);
    EXPECT_EQ(memmgr_last_error(), kQZOutOfMemory);
    g_toolkitLastError = 0;
    EXPECT_EQ(memmgr_block_size(buffer.data() + 32), 0u);
    EXPECT_EQ(memmgr_last_error(), kQZOutOfMemory);
    EXPECT_EQ(buffer, copy);
}

TEST(MemMgrFree, ForgedPoolTagBesideUnmappedPagesIsNotFollowed)
{
    // A pool header that claims a chunk starting 600 bytes earlier, on an
    // inaccessible page: following it would fault.
    const size_t page = plat_vm_page_size();
    auto* area = static_cast<uint8_t*>(plat_vm_reserve(2 * page));
    ASSERT_NE(area, nullptr);
    // Only the second page becomes accessible. The first stays reserved, so a read of the claimed
    // chunk header there would fault.
    ASSERT_TRUE(plat_vm_commit(area + page, page));
    uint8_t* block = area + page + 16;
    // The word is 588 and the header lies 12 bytes into the second page, so the chunk it claims
    // would start 576 bytes before that page. 588 is a proper block offset for class 12, which
    // means the offset check alone cannot reject it.
    const MemBlockHeader forged = {kMemTagPoolUsed, 12, 60 + 48 * 11};
    std::memcpy(block - 4, &forged, 4);
    g_toolkitLastError = 0;
    memmgr_free(block);
    // The system may have mapped these pages where a block the allocator gave
    // back lately lay: that reports a second free.
    const QZResult error = memmgr_last_error();
    EXPECT_TRUE(error == kQZOutOfMemory || error == kQZAlreadyFreed) << std::hex << error;
    g_toolkitLastError = 0;
    EXPECT_EQ(memmgr_block_size(block), 0u);
    EXPECT_EQ(memmgr_last_error(), kQZOutOfMemory);
    EXPECT_EQ(memmgr_realloc(block, 8), nullptr);
    EXPECT_EQ(std::memcmp(block - 4, &forged, 4), 0);
    plat_vm_release(area, 2 * page);
}

TEST(MemMgrFree, PointersInsideLiveBlocksAreRefused)
{
    // One size from the pools and one from the heap, as the two kinds are recognised in different
    // ways. The real block must survive the refused call and still be freed normally.
    for (uint32_t size : {40u, 6000u}) {
        auto* p = static_cast<uint8_t*>(memmgr_alloc(size));
        ASSERT_NE(p, nullptr);
        g_toolkitLastError = 0;
        memmgr_free(p + 8);
        EXPECT_EQ(memmgr_last_error(), kQZOutOfMemory) << size;
        EXPECT_GE(memmgr_block_size(p), size) << "still live";
        memmgr_free(p);
    }
}

TEST(MemMgrFree, BlockOfAChunkGivenBackIsReportedAsFreed)
{
    // 4096-byte blocks, three to a chunk: allocate until one opens a chunk of
    // its own, then free it so that the chunk goes back to the heap.
    std::vector<void*> held;
    void* alone = nullptr;
    // The bound keeps the search finite. Blocks that do not qualify are held, not freed, so that
    // they go on filling the existing chunks until a new one has to open.
    while (!alone && held.size() < 30) {
        void* p = memmgr_alloc(4096);
        ASSERT_NE(p, nullptr);
        MemPoolChunk* chunk = g_memPoolTable->ChunkOf(p);
        // The chunk must not be the class's first, which is kept when empty, and must hold this
        // block alone, so that the next free empties it.
        if (chunk != g_memPoolTable->firstChunk[39] && chunk->usedCount == 1)
            alone = p;
        else
            held.push_back(p);
    }
    ASSERT_NE(alone, nullptr);
    memmgr_free(alone);
    EXPECT_EQ(g_memPoolTable->ChunkOf(alone), nullptr) << "the chunk went back";
    g_toolkitLastError = 0;
    // The header went with the chunk, so the second free has to be recognised without reading it.
    memmgr_free(alone);
    EXPECT_EQ(memmgr_last_error(), kQZAlreadyFreed);
    for (void* p : held)
        memmgr_free(p);
}

TEST(MemMgrFree, ForeignPointerFarFromTheAllocatorIsRefused)
{
    int local = 5;
    g_toolkitLastError = 0;
    memmgr_free(&local);
    EXPECT_EQ(memmgr_last_error(), kQZOutOfMemory);
    EXPECT_EQ(local, 5);
}

// Chunk lifecycle on a table of its own, so other allocations cannot share its chunks.
class MemPoolTableLifecycle : public testing::Test {
  protected:
    static constexpr int kClass = 39; // 4096-byte blocks, 3 per chunk
    ~MemPoolTableLifecycle() override
    {
        while (MemPoolChunk* chunk = table_.firstChunk[kClass]) {
            table_.firstChunk[kClass] = chunk->next;
            std::free(chunk);
        }
    }
    MemBlockHeader* alloc()
    {
        MemBlockHeader* header = table_.Alloc(kClass);
        EXPECT_NE(header, nullptr);
        return header;
    }
    void free(MemBlockHeader* header)
    {
        // A fatal failure here leaves only this helper; the test that called it runs on.
        MemPoolChunk* chunk = table_.ChunkOf(header);
        ASSERT_NE(chunk, nullptr);
        table_.Free(chunk, header);
    }
    MemPoolTable table_;
};

TEST_F(MemPoolTableLifecycle, EmptiedSecondChunkGoesBackAndFirstStays)
{
    MemBlockHeader* a = alloc();
    MemBlockHeader* b = alloc();
    MemBlockHeader* c = alloc();
    MemPoolChunk* first = table_.firstChunk[kClass];
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->usedCount, 3);
    EXPECT_EQ(first->freeHead, 0);

    MemBlockHeader* d = alloc(); // the first chunk is full
    // Three blocks fill a chunk, so the fourth must come from a second one, linked behind the
    // first and made current.
    MemPoolChunk* second = first->next;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->previous, first);
    EXPECT_EQ(table_.currentChunk[kClass], second);
    EXPECT_EQ(table_.ChunkOf(d), second);

    free(d);
    EXPECT_EQ(first->next, nullptr);
    // The released chunk was the current one. The entry must be cleared, or the next allocation
    // would use freed memory.
    EXPECT_EQ(table_.currentChunk[kClass], nullptr);

    free(a);
    free(b);
    free(c);
    EXPECT_EQ(table_.firstChunk[kClass], first);
    EXPECT_EQ(first->usedCount, 0);
    // Free blocks are stacked: c, the third block, at 60 + 2 x 4112 = 8284, was freed last and is
    // handed out next.
    EXPECT_EQ(first->freeHead, 60 + 2 * 4112); // the last block freed is on top
}

TEST_F(MemPoolTableLifecycle, FullCurrentChunkFallsBackToAnEarlierOne)
{
    MemBlockHeader* blocks[6];
    // Six blocks fill two chunks exactly, which leaves the second one current and without room.
    for (MemBlockHeader*& block : blocks)
        block = alloc();
    MemPoolChunk* first = table_.firstChunk[kClass];
    MemPoolChunk* second = first->next;
    ASSERT_EQ(table_.currentChunk[kClass], second);
    free(blocks[1]); // room in the first chunk; the second, current, is full
    MemBlockHeader* again = alloc();
    // Getting the same block back shows that the search returned to the first chunk. A third chunk
    // here would mean that freed room in earlier chunks is lost.
    EXPECT_EQ(again, blocks[1]);
    EXPECT_EQ(table_.currentChunk[kClass], first);
    EXPECT_EQ(second->next, nullptr);
}

TEST(MemMgrRealloc, ZeroSizeFreesAndGivesNull)
{
    void* p = memmgr_alloc(20);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(memmgr_realloc(p, 0), nullptr);
    // The null result stands for a completed free here, not for a failure. The tag tells the two
    // apart.
    EXPECT_EQ(mem_header_of(p)->tag, kMemTagPoolFree);
}

TEST(MemMgrRealloc, NullBlockAllocates)
{
    void* p = memmgr_realloc(nullptr, 100);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(memmgr_block_size(p), 112u);
    memmgr_free(p);
}

TEST(MemMgrRealloc, AlwaysANewBlockWithTheContent)
{
    struct Step {
        uint32_t from, to;
    };
    // The steps cover an unchanged size, growing and shrinking within the pools, heap to heap, and
    // the crossing from heap to pool and from pool to heap.
    for (const Step step :
         {Step{16, 16}, Step{16, 300}, Step{64, 10}, Step{5000, 8000}, Step{8000, 100}, Step{100, 4097}}) {
        auto* p = static_cast<uint8_t*>(memmgr_alloc(step.from));
        ASSERT_NE(p, nullptr);
        for (uint32_t i = 0; i < step.from; ++i)
            p[i] = uint8_t(i * 7 + 1);
        auto* q = static_cast<uint8_t*>(memmgr_realloc(p, step.to));
        ASSERT_NE(q, nullptr);
        // A new block is expected even when the size stays the same, so callers must not go on
        // using the old pointer.
        EXPECT_NE(q, p);
        for (uint32_t i = 0; i < std::min(step.from, step.to); ++i)
            ASSERT_EQ(q[i], uint8_t(i * 7 + 1)) << step.from << " -> " << step.to << " at " << i;
        EXPECT_GE(memmgr_block_size(q), step.to);
        memmgr_free(q);
    }
}

TEST(MemMgrRealloc, ShrinkingCopiesOnlyTheNewSize)
{
    // A 12-byte block marked 0xEE and freed is the one the next 12-byte request gets.
    auto* marked = static_cast<uint8_t*>(memmgr_alloc(12));
    ASSERT_NE(marked, nullptr);
    std::memset(marked, 0xEE, 12);
    // Allocated while marked is still in use, so that marked is the last 12-byte block freed and
    // lies on top of its list when realloc asks for 10 bytes.
    auto* p = static_cast<uint8_t*>(memmgr_alloc(64));
    ASSERT_NE(p, nullptr);
    std::memset(p, 0x11, 64);
    memmgr_free(marked);
    auto* q = static_cast<uint8_t*>(memmgr_realloc(p, 10));
    ASSERT_EQ(q, marked);
    EXPECT_EQ(memmgr_block_size(q), 12u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(q[i], 0x11) << i;
    // Bytes 10 and 11 belong to the 12-byte block but not to the request. The old mark there shows
    // that the copy stopped at 10, although the source had 64 bytes to give.
    EXPECT_EQ(q[10], 0xEE);
    EXPECT_EQ(q[11], 0xEE);
    memmgr_free(q);
}

TEST(MemMgrRealloc, FailureKeepsTheOldBlock)
{
    auto* p = static_cast<uint8_t*>(memmgr_alloc(16));
    ASSERT_NE(p, nullptr);
    std::memset(p, 0x3C, 16);
    // Declared outside the scope so that the checks run after failure mode has ended; the old
    // block must then still be live with its content.
    void* q = nullptr;
    {
        MemFailScope failing(kFailAlmostAlways, 1);
        g_toolkitLastError = 0;
        q = memmgr_realloc(p, 32);
    }
    EXPECT_EQ(q, nullptr);
    EXPECT_EQ(memmgr_last_error(), kQZOutOfMemory);
    EXPECT_EQ(mem_header_of(p)->tag, kMemTagPoolUsed);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(p[i], 0x3C);
    memmgr_free(p);
}

TEST(MemMgrRealloc, ForeignBlockGivesNull)
{
    alignas(16) std::array<uint8_t, 32> buffer{};
    // Byte 12 is where the tag of a payload at 16 would lie, and 0x77 is no known tag.
    buffer[12] = 0x77;
    const auto copy = buffer;
    g_toolkitLastError = 0;
    EXPECT_EQ(memmgr_realloc(buffer.data() + 16, 8), nullptr);
    EXPECT_EQ(memmgr_last_error(), kQZOutOfMemory);
    EXPECT_EQ(buffer, copy);
}

TEST(MemMgrRealloc, ByCopyMakesNoDrawOfItsOwn)
{
    void* p = memmgr_alloc(8);
    ASSERT_NE(p, nullptr);
    void* q = nullptr;
    uint32_t after = 0;
    {
        MemFailScope failing(0, 777); // low == high: no draw fails, every draw advances the state
        q = memmgr_realloc_by_copy(p, 16);
        after = g_memFailTest.state;
    }
    ASSERT_NE(q, nullptr);
    // Plain realloc takes two steps of the generator, one of its own and one inside the
    // allocation. The by-copy variant must take just the second.
    EXPECT_EQ(after, reference_lcg(777)) << "only the allocation's own draw";
    memmgr_free(q);
}

TEST(MemMgrRealloc, ByCopyKeepsTheContract)
{
    auto* p = static_cast<uint8_t*>(memmgr_alloc(6000));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 6000; ++i)
        p[i] = uint8_t(i * 13);
    auto* q = static_cast<uint8_t*>(memmgr_realloc_by_copy(p, 50));
    ASSERT_NE(q, nullptr);
    // 50 bytes fall in the class for 49 to 56. Only those 50 of the old 6000 are carried over.
    EXPECT_EQ(memmgr_block_size(q), 56u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(q[i], uint8_t(i * 13)) << i;
    g_toolkitLastError = 0;
    memmgr_free(p);
    EXPECT_EQ(memmgr_last_error(), kQZAlreadyFreed) << "the old block was freed";
    EXPECT_EQ(memmgr_realloc_by_copy(q, 0), nullptr);
    EXPECT_EQ(mem_header_of(q)->tag, kMemTagPoolFree);
}

TEST(MemMgrAllocZeroed, ClearsTheBlock)
{
    auto* dirty = static_cast<uint8_t*>(memmgr_alloc(150));
    ASSERT_NE(dirty, nullptr);
    std::memset(dirty, 0xFF, 150);
    memmgr_free(dirty);
    // 3 x 50 = 150 bytes, the same class as the dirty block, whose bytes were set to 0xFF before
    // it was freed.
    auto* p = static_cast<uint8_t*>(memmgr_alloc_zeroed(3, 50));
    ASSERT_EQ(p, dirty); // the block just freed, so the clearing is what makes it zero
    for (int i = 0; i < 150; ++i)
        EXPECT_EQ(p[i], 0) << i;
    memmgr_free(p);
}

TEST(MemMgrAllocZeroed, ProductPast32BitsFails)
{
    g_toolkitLastError = 0;
    // The product is 0x100010000. Cut to 32 bits it would be 0x10000, and the caller would get a
    // 64 KB block for a request of over 4 GB.
    EXPECT_EQ(memmgr_alloc_zeroed(0x10000, 0x10001), nullptr);
    EXPECT_EQ(memmgr_last_error(), kQZOutOfMemory);
}

struct AlignedCase {
    uint32_t size;
    // The alignment is 2 << n: n = 0 means 2 bytes and n = 6 means 128.
    int n;
};

void PrintTo(const AlignedCase& c, std::ostream* os)
{
    *os << c.size << " bytes at " << (2 << c.n);
}

class MemMgrAligned : public testing::TestWithParam<AlignedCase> {};

TEST_P(MemMgrAligned, AlignedAfterItsDistanceByteAndFreedWhole)
{
    const AlignedCase& c = GetParam();
    const uint32_t alignment = 2u << c.n;
    auto* p = static_cast<uint8_t*>(memmgr_alloc_aligned(c.size, c.n));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u);
    // The byte before an aligned payload holds its distance from the underlying block, which is
    // how memmgr_free_aligned finds the pointer to free. It is at least 1, as the byte itself
    // needs room.
    const uint8_t distance = p[-1];
    EXPECT_GE(distance, 1);
    EXPECT_LE(distance, alignment);
    uint8_t* raw = p - distance;
    // The underlying block holds size + alignment + 1 bytes.
    EXPECT_GE(memmgr_block_size(raw), c.size + alignment + 1);
    EXPECT_LE(p + c.size, raw + memmgr_block_size(raw));
    std::memset(p, 0xA5, c.size);
    memmgr_free_aligned(p);
    g_toolkitLastError = 0;
    memmgr_free_aligned(p);
    EXPECT_EQ(memmgr_last_error(), kQZAlreadyFreed);
}

// The extra alignment + 1 bytes count towards the pool limit. 3000 at 64 asks for 3065 bytes and
// stays in the pools, but 4000 at 128 asks for 4129 and becomes a heap block.
INSTANTIATE_TEST_SUITE_P(Cases, MemMgrAligned,
                         testing::Values(AlignedCase{1, 0}, AlignedCase{100, 1}, AlignedCase{100, 4},
                                         AlignedCase{3000, 5}, AlignedCase{4000, 6}, AlignedCase{5000, 3},
                                         AlignedCase{70000, 6}),
                         [](const auto& tc) {
                             return std::to_string(tc.param.size) + "_at_" + std::to_string(2 << tc.param.n);
                         });

TEST(MemMgrAligned, WorkedBlockSizes)
{
    // 100 bytes at 32: 133 bytes asked, class 20 (160 bytes); payloads are
    // 16-aligned, so the distance is 16 or 32.
    auto* p = static_cast<uint8_t*>(memmgr_alloc_aligned(100, 4));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(memmgr_block_size(p - p[-1]), 160u);
    // A block on a 32-byte boundary moves on by a whole 32, since a distance of 0 would leave no
    // room for the byte; one that is 16 past a boundary moves on by 16.
    EXPECT_TRUE(p[-1] == 16 || p[-1] == 32) << int(p[-1]);
    memmgr_free_aligned(p);
    // At 16 bytes or less, a 16-aligned block is pushed a whole alignment on.
    for (int n : {0, 1, 2, 3}) {
        auto* q = static_cast<uint8_t*>(memmgr_alloc_aligned(10, n));
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q[-1], 2 << n) << n;
        memmgr_free_aligned(q);
    }
}

TEST(MemMgrAligned, ShiftOutsideTheDistanceByteIsRefused)
{
    // 6 is the largest shift, with a distance of up to 128. At 7 the alignment is 256, which a
    // byte cannot hold.
    for (int n : {-1, 7, 31}) {
        g_toolkitLastError = 0;
        EXPECT_EQ(memmgr_alloc_aligned(64, n), nullptr) << n;
        EXPECT_EQ(memmgr_last_error(), kQZBadParameter) << n;
    }
}

TEST(MemMgrAligned, ForeignPointerIsNotRead)
{
    alignas(16) std::array<uint8_t, 64> buffer{};
    // Read as a distance, this byte would send the free to offset 16 of the buffer. The pointer
    // has to be refused and the buffer left as it is.
    buffer[31] = 16;
    const auto copy = buffer;
    g_toolkitLastError = 0;
    memmgr_free_aligned(buffer.data() + 32);
    EXPECT_EQ(memmgr_last_error(), kQZOutOfMemory);
    EXPECT_EQ(buffer, copy);
    memmgr_free_aligned(nullptr);
}

TEST(MemMgrSizeClass, RegisteredFromFiftyOn)
{
    MemPoolTable table;
    EXPECT_EQ(table.nextFreeClass, 50);
    EXPECT_EQ(table.RegisterClass(24), 50);
    // Zero and negative sizes are accepted and use up a class number, but the stored block size is
    // 0. Only a size above 4096 is refused, and that takes no number.
    EXPECT_EQ(table.RegisterClass(0), 51);
    EXPECT_EQ(table.RegisterClass(-7), 52);
    EXPECT_EQ(table.RegisterClass(4096), 53);
    EXPECT_EQ(table.blockSize[50], 24);
    EXPECT_EQ(table.blockSize[51], 0);
    EXPECT_EQ(table.blockSize[52], 0);
    EXPECT_EQ(table.blockSize[53], 4096);
    g_toolkitLastError = 0;
    EXPECT_EQ(table.RegisterClass(4097), -1);
    EXPECT_EQ(g_toolkitLastError, kQZBadParameter);
    EXPECT_EQ(table.nextFreeClass, 54);
}

TEST(MemMgrSizeClass, HundredClassesAtMost)
{
    MemPoolTable table;
    // Takes the numbers 50 to 99, the last that exist. The refused call afterwards must leave the
    // counter at 100 and write nothing to the size table.
    for (int cls = 50; cls < 100; ++cls)
        ASSERT_EQ(table.RegisterClass(cls), cls);
    uint16_t before[kMemClassCount];
    std::memcpy(before, table.blockSize, sizeof before);
    g_toolkitLastError = 0;
    EXPECT_EQ(table.RegisterClass(8), -1);
    EXPECT_EQ(g_toolkitLastError, kQZBadParameter);
    EXPECT_EQ(table.nextFreeClass, 100);
    EXPECT_EQ(std::memcmp(table.blockSize, before, sizeof before), 0);
}

TEST(MemMgrSizeClass, RegisteredInTheAllocatorsTable)
{
    // This registers in the shared table and nothing here undoes it, so the number depends on what
    // ran before. Hence a range is checked and not an exact class.
    const int cls = memmgr_register_size_class(200);
    ASSERT_GE(cls, 50);
    ASSERT_LT(cls, 100);
    EXPECT_EQ(g_memPoolTable->blockSize[cls], 200);
    EXPECT_EQ(MemPoolTable::ClassForSize(200), 22) << "requests still take the standard classes";
}

TEST(MemMgrFailTest, ToggleSetsTheWindowAndFlips)
{
    const MemFailTest saved = g_memFailTest;
    // The starting state is set by hand because the call flips it and returns the new one. The
    // window is written on both calls, also on the one that turns the test off.
    g_memFailTest.on = false;
    EXPECT_TRUE(memmgr_toggle_fail_test(1000));
    EXPECT_EQ(g_memFailTest.low, 0x7FFFFE0Bu); // the default window
    // The window is centred on 0x7FFFFFFF and reaches half the argument to each side: 1000 gives
    // 500 below and 500 above, 0x80000000 gives 0x40000000 each way.
    EXPECT_EQ(g_memFailTest.high, 0x800001F3u);
    EXPECT_FALSE(memmgr_toggle_fail_test(0x80000000));
    EXPECT_EQ(g_memFailTest.low, 0x3FFFFFFFu);
    EXPECT_EQ(g_memFailTest.high, 0xBFFFFFFFu);
    g_memFailTest = saved;
}

TEST(MemMgrFailTest, SeededFromTheTickCountOnFirstAllocation)
{
    memmgr_free(memmgr_alloc(8));
    EXPECT_TRUE(g_memFailTest.seeded);
    // The seed was read from the tick count no later than now, so it cannot be greater than the
    // present count.
    EXPECT_LE(g_memFailTest.seed, tick_count_16());
}

TEST(MemMgrFailTest, DefaultWindowFailsWhereTheGeneratorFallsInside)
{
    // From seed 1, find the first draw inside the default window, then
    // replay the two draws before it, it, and the one after.
    const uint32_t low = 0x7FFFFE0B, high = 0x800001F3;
    std::array<uint32_t, 3> recent = {1, 1, 1}; // the states two, one and zero steps back
    uint32_t state = 1;
    uint64_t draws = 0;
    do {
        recent = {recent[1], recent[2], state};
        state = reference_lcg(state);
        ++draws;
    } while (!in_window(state, low, high));
    // With fewer than three draws recent[0] would still be a filler value and not a state of the
    // sequence.
    ASSERT_GE(draws, 3u);
    // On leaving the loop recent[0] is three steps before the hit, so a replay from it meets the
    // hit on its third draw, index 2.
    const uint32_t start = recent[0];
    std::array<bool, 4> expected{};
    for (uint32_t s = start, i = 0; i < 4; ++i) {
        s = reference_lcg(s);
        expected[i] = in_window(s, low, high);
    }
    std::array<bool, 4> failed{};
    {
        MemFailScope failing(1000, start);
        for (bool& f : failed) {
            void* p = memmgr_alloc(8);
            // A null block is the sign of an injected failure. Passing it on to memmgr_free is
            // harmless, as freeing null does nothing.
            f = p == nullptr;
            memmgr_free(p);
        }
    }
    EXPECT_EQ(failed, expected);
    EXPECT_TRUE(failed[2]);
    EXPECT_FALSE(failed[0] || failed[1]);
}

TEST(MemMgrFailTest, WideWindowFailsAboutItsShare)
{
    constexpr int kDraws = 20000;
    static std::array<bool, kDraws> failed;
    uint32_t expectedFailures = 0;
    // Walks the same states with the reference generator, one draw per allocation, so the failures
    // can be compared exactly and not just by their share.
    for (uint32_t s = 12345, i = 0; i < kDraws; ++i) {
        s = reference_lcg(s);
        expectedFailures += in_window(s, 0x3FFFFFFF, 0xBFFFFFFF);
    }
    {
        MemFailScope failing(0x80000000, 12345);
        for (bool& f : failed) {
            void* p = memmgr_alloc(8);
            f = p == nullptr;
            memmgr_free(p);
        }
    }
    uint32_t failures = 0;
    for (bool f : failed)
        failures += f;
    EXPECT_EQ(failures, expectedFailures);
    EXPECT_NEAR(double(failures) / kDraws, 0.5, 0.03); // half of all states lie inside
}

TEST(MemMgrFailTest, ReallocDrawsTwiceAndEmptyWindowNeverFails)
{
    void* p = memmgr_alloc(8);
    ASSERT_NE(p, nullptr);
    void* q = nullptr;
    uint32_t after = 0;
    {
        MemFailScope failing(0, 777); // low == high: no state lies strictly inside
        q = memmgr_realloc(p, 16);
        after = g_memFailTest.state;
    }
    ASSERT_NE(q, nullptr);
    // Two steps from 777 show both draws: realloc's own and that of the allocation inside it. The
    // empty window lets both pass.
    EXPECT_EQ(after, reference_lcg(reference_lcg(777)));
    memmgr_free(q);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitizer = false;
#endif

// Under AddressSanitizer a freed pool block is poisoned like a freed C
// library block, so the fuzzers and sanitizer runs see uses after free and
// runs past a block's end inside the pools.
TEST(MemMgrSanitizer, FreedPoolBlocksArePoisoned)
{
    if (!kAddressSanitizer)
        GTEST_SKIP() << "only an AddressSanitizer build can see poisoned memory";
    // The threadsafe style starts the test program afresh for the child process and does not carry
    // on from a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // volatile keeps the compiler from dropping the read in the death test, whose value is not
    // used.
    auto* block = static_cast<volatile uint8_t*>(memmgr_alloc(24));
    ASSERT_NE(block, nullptr);
    block[23] = 1; // the whole block is the caller's
    memmgr_free(const_cast<uint8_t*>(block));
    EXPECT_DEATH((void)block[0], "use-after-poison");
}

TEST(MemMgrThreads, ConcurrentAllocationKeepsBlocksIntact)
{
    constexpr int kThreads = 4;
    std::array<bool, kThreads> ok{};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &ok] {
            // Each thread owns 64 slots. A visit to a full slot checks and frees its block; a
            // visit to an empty one allocates and fills a new block.
            std::array<uint8_t*, 64> live{};
            std::array<uint32_t, 64> sizes{};
            bool good = true;
            uint32_t rng = uint32_t(t + 1);
            for (int round = 0; round < 40000; ++round) {
                rng = reference_lcg(rng);
                // Slot and size come from the higher bits, because the low bits of a generator
                // modulo a power of two repeat after short periods.
                const size_t slot = (rng >> 8) % live.size();
                if (live[slot]) {
                    for (uint32_t i = 0; i < sizes[slot]; ++i)
                        good &= live[slot][i] == uint8_t(t * 31 + sizes[slot]);
                    memmgr_free(live[slot]);
                    live[slot] = nullptr;
                } else {
                    // 1 to 6000 bytes, so that pool blocks and heap blocks both see traffic from
                    // several threads.
                    sizes[slot] = 1 + (rng >> 16) % 6000;
                    live[slot] = static_cast<uint8_t*>(memmgr_alloc(sizes[slot]));
                    good &= live[slot] != nullptr;
                    if (live[slot])
                        std::memset(live[slot], uint8_t(t * 31 + sizes[slot]), sizes[slot]);
                }
            }
            for (uint8_t* p : live)
                memmgr_free(p);
            // Each thread writes only its own element, and the main thread reads them after the
            // joins, so no lock is needed.
            ok[t] = good;
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_TRUE(ok[t]) << t;
}

TEST(MemMgrThreads, ErrorWordIsPerThread)
{
    g_toolkitLastError = 0x12345678;
    QZResult workerAtStart = 1, workerAfter = 0;
    // The locals can be captured by reference because the thread is joined before the statement
    // ends.
    std::thread([&] {
        workerAtStart = memmgr_last_error();
        alignas(16) static std::array<uint8_t, 32> foreign{}; // never any block's address
        memmgr_free(foreign.data() + 16);
        workerAfter = memmgr_last_error();
    }).join();
    EXPECT_EQ(workerAtStart, kQZNoError);
    EXPECT_EQ(workerAfter, kQZOutOfMemory);
    EXPECT_EQ(memmgr_last_error(), 0x12345678u) << "the worker's failure stays on the worker";
}

#ifdef LUMARTI_POOLED_GLOBAL_NEW

// Made by a static initialiser, before main: the allocator must already serve it.
const std::vector<int> g_madeBeforeMain(100, 7);

// Hides where a block came from, so that the compiler does not take a look
// at its header for a read out of the bounds of the new-expression's array.
template <class T> T* unseen(T* p)
{
    // The empty assembly claims to read and change the pointer, so the compiler can no longer
    // connect the result with the allocation it came from.
    asm volatile("" : "+r"(p));
    return p;
}

TEST(GlobalNew, RoutesThroughThePools)
{
    char* small = unseen(new char[33]);
    const MemBlockHeader* header = unseen(mem_header_of(small));
    EXPECT_EQ(header->tag, kMemTagPoolUsed);
    EXPECT_EQ(header->sizeClass, 12);
    EXPECT_EQ(memmgr_block_size(small), 40u);
    delete[] small;
    EXPECT_EQ(header->tag, kMemTagPoolFree);

    char* large = unseen(new char[5000]);
    EXPECT_EQ(mem_header_of(large)->tag, kMemTagHeapUsed);
    EXPECT_EQ(memmgr_block_size(large), 5000u);
    delete[] large;
}

TEST(GlobalNew, ZeroBytesGiveDistinctBlocks)
{
    void* a = ::operator new(0);
    void* b = ::operator new(0);
    EXPECT_NE(a, b);
    // memmgr_alloc(0) gives null, but operator new must return a distinct pointer even for 0
    // bytes, so here the request ends in the smallest block, 4 bytes.
    EXPECT_EQ(memmgr_block_size(a), 4u);
    ::operator delete(a);
    ::operator delete(b);
}

TEST(GlobalNew, StaticInitialisersAllocateFromThePools)
{
    // 400 bytes: class 26 (385-448).
    EXPECT_EQ(mem_header_of(g_madeBeforeMain.data())->tag, kMemTagPoolUsed);
    EXPECT_EQ(memmgr_block_size(g_madeBeforeMain.data()), 448u);
}

TEST(GlobalNew, NothrowGivesNullAndPlainThrowsInTestMode)
{
    // Starting with their own addresses makes both pointers non-null, so a null afterwards can
    // only have come from the calls.
    void* nothrowSingle = &nothrowSingle;
    void* nothrowArray = &nothrowArray;
    bool threw = false;
    {
        // The scope holds just the calls under test. The expectations wait until it has closed,
        // because the test framework allocates through the same operators and would meet the
        // failures itself.
        MemFailScope failing(kFailAlmostAlways, 1);
        nothrowSingle = ::operator new(24, std::nothrow);
        nothrowArray = ::operator new[](24, std::nothrow);
        try {
            void* p = ::operator new(24);
            ::operator delete(p);
        } catch (const std::bad_alloc&) {
            threw = true;
        }
    }
    EXPECT_EQ(nothrowSingle, nullptr);
    EXPECT_EQ(nothrowArray, nullptr);
    EXPECT_TRUE(threw);
}

#endif

} // namespace
