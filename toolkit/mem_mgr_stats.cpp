// The allocator's reports for a developer: pool statistics, the live heap
// blocks and the process's address space, written as text to a stream.
//
// Writing to the stream may allocate, so nothing here holds the allocator's
// lock while it writes: each chunk or block is copied out under the lock,
// then written.
#include "toolkit/mem_mgr.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "platform/plat_vm.h"
#include "toolkit/mem_mgr_internal.h"
#include "toolkit/qz_iostream.h"

namespace {

// Width of the block map: a chunk of 250 blocks is drawn as lines of 100, 100 and 50 marks.
constexpr uint32_t kMarksPerLine = 100;

void write_number(TQZiostream& out, uint64_t value)
{
    // The largest 64-bit value has 20 digits, so 24 characters hold it with its terminator.
    char text[24];
    std::snprintf(text, sizeof text, "%" PRIu64, value);
    out.WriteCString(text);
}

// Zero-padded to 16 hex digits, which keeps the columns of the address listings aligned.
void write_address(TQZiostream& out, uintptr_t address)
{
    char text[24];
    std::snprintf(text, sizeof text, "%016" PRIXPTR, address);
    out.WriteCString(text);
}

// Whole percent, truncated; 0 of nothing is 0.
uint64_t percent(uint64_t part, uint64_t whole)
{
    // Multiplying before dividing keeps the fraction: 3 of 8 gives 300 / 8 = 37, where 3 / 8 first
    // would give 0.
    return whole ? part * 100 / whole : 0;
}

// A tag that is none of the four known values shows as '=', so a header that was overwritten
// stands out in the map. picture_chunk counts only '_' as free.
char mark_of(uint8_t tag)
{
    switch (tag) {
    case kMemTagPoolUsed:
    case kMemTagHeapUsed:
        return 'X';
    case kMemTagPoolFree:
    case kMemTagHeapFreed:
        return '_';
    default:
        return '=';
    }
}

// One chunk as the report shows it, copied out under the lock.
struct ChunkPicture {
    uint32_t blocks;
    uint32_t used;
    uint32_t freeAtEnd; // free blocks after the last one in use
    // Only the first `blocks` entries are filled and no terminator follows, so write_chunk writes
    // them one character at a time.
    char marks[kMemMostBlocksPerChunk];
};

// The `index`-th chunk of class `cls`; false when the class has no more.
bool picture_chunk(const MemPoolTable& table, int cls, uint32_t index, ChunkPicture* picture)
{
    // Held for this one chunk and dropped on return, so the caller can write before asking for the
    // next. The walk restarts from the class's first chunk because MemPoolTable::Free may release
    // a chunk between two calls, which would leave a kept pointer dangling. The report is
    // therefore exact per chunk, not across chunks.
    std::lock_guard lock(g_memLock);
    const MemPoolChunk* chunk = table.firstChunk[cls];
    for (uint32_t i = 0; chunk && i < index; ++i)
        chunk = chunk->next;
    if (!chunk)
        return false;
    const uint32_t stride = mem_block_stride(chunk->blockSize);
    picture->blocks = chunk->BlockCount();
    // A count below zero is taken as 0; converted directly it would become a number near 2^32 and
    // swamp the totals.
    picture->used = uint32_t(chunk->usedCount > 0 ? chunk->usedCount : 0);
    picture->freeAtEnd = 0;
    for (uint32_t i = 0; i < picture->blocks; ++i) {
        // Only headers are read: under AddressSanitizer the payload of a free block is poisoned,
        // and touching it here would be reported.
        const auto* header = reinterpret_cast<const MemBlockHeader*>(chunk->firstBlock + i * stride);
        picture->marks[i] = mark_of(header->tag);
        // Any mark but '_' restarts the run, so what is left after the loop is the run that
        // reaches the chunk's end. Marks X__X_ give 0, 1, 2, 0, 1, hence 1.
        picture->freeAtEnd = picture->marks[i] == '_' ? picture->freeAtEnd + 1 : 0;
    }
    return true;
}

void write_chunk(TQZiostream& out, int cls, const ChunkPicture& picture)
{
    out.WriteCString("Pool: ");
    write_number(out, uint64_t(cls));
    out.WriteCString("\t\tSub blocks: \n\t\t\t");
    for (uint32_t i = 0; i < picture.blocks; ++i) {
        // The break comes before marks 100, 200 and so on, never after the last one, so a chunk of
        // exactly 100 blocks leaves no empty line.
        if (i > 0 && i % kMarksPerLine == 0)
            out.WriteCString("\n\t\t\t");
        out.WriteChar(picture.marks[i]);
    }
    out.WriteCString("\nUsage: ");
    // Usage comes from the chunk's own counter, not from counting the 'X' marks, so the two can
    // disagree when a header is damaged.
    write_number(out, percent(picture.used, picture.blocks));
    out.WriteCString("\n");
}

// Sums over chunks, kept once per class and once for the whole table. The byte sums count payload
// only, without block headers.
struct Totals {
    uint64_t chunks = 0;
    uint64_t unusedChunks = 0;
    uint64_t blocks = 0;
    uint64_t used = 0;
    uint64_t freeAtEnd = 0;
    uint64_t usableBytes = 0;
    uint64_t usedBytes = 0;
};

void write_class_summary(TQZiostream& out, int cls, uint32_t blockSize, const Totals& t)
{
    // With no block in use, all the chunks counted are unused, so the chunk count serves as the
    // number of unused ones.
    if (t.used == 0) {
        out.WriteCString("UNUSED BLOCKS in pool:");
        write_number(out, t.chunks);
        out.WriteCString("\n");
        return;
    }
    out.WriteCString("Summary for pool: ");
    write_number(out, uint64_t(cls));
    out.WriteCString("\nData Size:    ");
    write_number(out, blockSize);
    out.WriteCString("\nUsage:        ");
    write_number(out, percent(t.used, t.blocks));
    out.WriteCString("\nUsable mem:   ");
    write_number(out, t.usableBytes);
    out.WriteCString(" bytes\nUsed mem:     ");
    write_number(out, t.usedBytes);
    out.WriteCString(" bytes\nFree at ends: ");
    // The share of free blocks that lie behind the last used block of their chunk: with 100
    // blocks, 60 used and 10 at the ends, 10 of 40 gives 25. A full class divides by nothing and
    // shows 0.
    write_number(out, percent(t.freeAtEnd, t.blocks - t.used));
    out.WriteCString("\nBlocks Size:  ");
    // The distance from one block header to the next, whereas "Data Size" above is the payload
    // alone.
    write_number(out, mem_block_stride(blockSize));
    out.WriteCString("\n");
}

void write_global_summary(TQZiostream& out, const Totals& t)
{
    // Whole chunks, including chunk headers, block headers and unused tails, so the efficiency
    // below stays under 100 even when all blocks are in use.
    const uint64_t totalBytes = t.chunks * kMemChunkSize;
    out.WriteCString("Global summary\nUsable mem in QZMemMgr: ");
    write_number(out, t.usableBytes / 1024);
    out.WriteCString(" Ko\nUsed mem in QZMemMgr:   ");
    write_number(out, t.usedBytes / 1024);
    out.WriteCString(" Ko\nQZMemMgr efficiency:    ");
    write_number(out, percent(t.usedBytes, totalBytes));
    out.WriteCString("\nQZMemMgr total size:    ");
    write_number(out, totalBytes / 1024);
    out.WriteCString(" Ko\nQZMemMgrBlock count:    ");
    write_number(out, t.chunks);
    out.WriteCString("\nUnused QZMemMgrBlock:   ");
    write_number(out, t.unusedChunks);
    out.WriteCString("\n");
}

const char* state_text(PlatVmRegion::State state)
{
    switch (state) {
    case PlatVmRegion::State::Free:
        return "freed";
    case PlatVmRegion::State::Reserved:
        return "reserved";
    case PlatVmRegion::State::Committed:
        return "committed";
    }
    // Reached only by a value outside the enumerators; the empty text still gives the caller a
    // valid string to write.
    return "";
}

const char* kind_text(PlatVmRegion::Kind kind)
{
    switch (kind) {
    case PlatVmRegion::Kind::Private:
        return "private";
    case PlatVmRegion::Kind::Mapped:
        return "mapped";
    case PlatVmRegion::Kind::Image:
        return "image";
    }
    return "";
}

// Read, write (with "+" for copy on write) and execute as letters; "*" for
// the combinations without a name of their own.
const char* protection_text(const PlatVmRegion& r)
{
    if (!r.read && !r.write && !r.execute)
        return "*no access*";
    if (r.read && !r.write)
        return r.execute ? "xr" : "r";
    // No access at all was answered above, so execute is the only right left here.
    if (!r.read && !r.write)
        return "x";
    if (r.read && r.write && !r.execute)
        return r.copyOnWrite ? "rw+" : "rw";
    if (r.read && r.write && r.copyOnWrite)
        return "xrw+";
    // Left over are write without read, and read, write and execute together without copy on
    // write.
    return "*";
}

} // namespace

// Call it without g_memLock held, since picture_chunk takes the lock for each chunk and the
// writing has to happen outside it. Classes without chunks print nothing.
void mem_write_pool_statistics(const MemPoolTable& table, TQZiostream& out)
{
    Totals all;
    for (int cls = 0; cls < kMemClassCount; ++cls) {
        Totals pool;
        ChunkPicture picture;
        for (uint32_t index = 0; picture_chunk(table, cls, index, &picture); ++index) {
            write_chunk(out, cls, picture);
            const uint64_t blockSize = table.blockSize[cls];
            // Adding the same picture to both sums keeps the global figures equal to the sum of
            // the classes.
            for (Totals* t : {&pool, &all}) {
                t->chunks += 1;
                t->unusedChunks += picture.used == 0;
                t->blocks += picture.blocks;
                t->used += picture.used;
                t->freeAtEnd += picture.freeAtEnd;
                // blockSize is held in 64 bits so that this product and the next are computed in
                // 64 bits too.
                t->usableBytes += picture.blocks * blockSize;
                t->usedBytes += picture.used * blockSize;
            }
        }
        if (pool.chunks > 0)
            write_class_summary(out, cls, table.blockSize[cls], pool);
    }
    write_global_summary(out, all);
}

void memmgr_dump_statistics(TQZiostream& out)
{
    // The pointer is read under the lock but used after it is released, so the table must outlive
    // the report. Before the table exists nothing is written.
    const MemPoolTable* table = nullptr;
    {
        std::lock_guard lock(g_memLock);
        table = g_memPoolTable;
    }
    if (table)
        mem_write_pool_statistics(*table, out);
}

void memmgr_dump_heap_blocks(TQZiostream& out)
{
    // Copied out under the lock into memory from malloc (the list must not
    // change while it is taken), then sorted and written.
    MemRegion* blocks = nullptr;
    uint32_t count = 0;
    {
        std::lock_guard lock(g_memLock);
        if (!g_memPoolTable)
            return;
        const MemTrackingTable& tracking = g_memPoolTable->tracking;
        // With no room given, Collect only counts and never touches the null output. The second
        // call fills the array under the same lock, so the count still fits.
        count = tracking.Collect(MemRegionKind::HeapBlock, nullptr, 0);
        // At least one element is requested, because malloc may answer null for zero bytes and
        // that would look like a failure.
        blocks = static_cast<MemRegion*>(std::malloc(sizeof(MemRegion) * (count ? count : 1)));
        if (!blocks)
            return;
        tracking.Collect(MemRegionKind::HeapBlock, blocks, count);
    }
    // Collect returns entries in hash-slot order, which says nothing about addresses. The copy is
    // private, so sorting needs no lock.
    std::sort(blocks, blocks + count,
              [](const MemRegion& a, const MemRegion& b) { return a.start < b.start; });
    for (uint32_t i = 0; i < count; ++i) {
        write_address(out, blocks[i].start);
        out.WriteCString(" ");
        write_number(out, blocks[i].size);
        out.WriteCString(" bytes\n");
    }
    std::free(blocks);
}

// Takes no lock, as it asks the platform for the regions and never reads the pool table.
void memmgr_dump_address_space(TQZiostream& out)
{
    for (const PlatVmRegion& region : plat_vm_regions()) {
        out.WriteCString("Range, ");
        write_address(out, region.start);
        out.WriteCString(" ");
        write_address(out, region.end);
        out.WriteCString(" ");
        write_number(out, region.end - region.start);
        out.WriteCString(" ");
        out.WriteCString(state_text(region.state));
        // For a free range the line stops after its state; kind and protection are written only
        // for reserved or committed ranges.
        if (region.state != PlatVmRegion::State::Free) {
            out.WriteCString(" ");
            out.WriteCString(kind_text(region.kind));
            out.WriteCString(" ");
            out.WriteCString(protection_text(region));
        }
        out.WriteCString("\n");
    }
}
