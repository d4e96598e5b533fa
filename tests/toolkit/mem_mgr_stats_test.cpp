// The allocator's reports: pool statistics, live heap blocks, address space.
#include "toolkit/mem_mgr.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/plat_vm.h"
#include "toolkit/mem_mgr_internal.h"
#include "toolkit/qz_strstream.h"

namespace {

// Tell() straight after writing gives the text's length, so it must be read before Seek moves the
// position back to the start.
std::string written_text(TQZstrstream& s)
{
    std::string text(size_t(s.Tell()), '\0');
    s.Seek(0, 0);
    s.Read(text.data(), int32_t(text.size()));
    return text;
}

// Pads to 16 upper-case hex digits, the form in which the reports print an address. The 24-byte
// buffer holds the digits and the terminator.
std::string hex_address(const void* p)
{
    char text[24];
    std::snprintf(text, sizeof text, "%016" PRIXPTR, reinterpret_cast<uintptr_t>(p));
    return text;
}

// A pool table of its own, so that the figures do not depend on the rest of the program.
class MemPoolStatistics : public testing::Test {
  protected:
    // Releases the chunks of each class list. The list head moves on to next before the chunk is
    // freed, because next lies inside the chunk.
    ~MemPoolStatistics() override
    {
        for (MemPoolChunk*& first : table_.firstChunk) {
            while (MemPoolChunk* chunk = first) {
                first = chunk->next;
                std::free(chunk);
            }
        }
    }
    // Gives the block's header, not its payload. The check is EXPECT_NE because the fatal ASSERT
    // form returns without a value and cannot stand in a function that has a result.
    MemBlockHeader* alloc(int cls)
    {
        MemBlockHeader* header = table_.Alloc(cls);
        EXPECT_NE(header, nullptr);
        return header;
    }
    void free(MemBlockHeader* header) { table_.Free(table_.ChunkOf(header), header); }
    std::string report()
    {
        TQZstrstream out;
        mem_write_pool_statistics(table_, out);
        return written_text(out);
    }
    MemPoolTable table_;
};

TEST_F(MemPoolStatistics, ChunksClassSummariesAndTheGlobalSummary)
{
    // Class 39: 4096-byte blocks, three to a chunk (stride 4112). Four blocks
    // fill the first chunk and open a second; freeing the second block leaves
    // X_X and X__. Class 1 (1020 four-byte blocks) keeps its first chunk, unused.
    MemBlockHeader* a = alloc(39);
    MemBlockHeader* b = alloc(39);
    alloc(39);
    alloc(39);
    free(b);
    free(alloc(1));
    (void)a;

    std::string unusedMarks;
    // Ten full lines of 100 marks and a last one of 20 make 1020, one mark per block.
    for (int line = 0; line < 10; ++line)
        unusedMarks += std::string(100, '_') + "\n\t\t\t";
    unusedMarks += std::string(20, '_');
    // Lines come in class order, so class 1 stands first although it was used last. Two chunks of
    // three 4096-byte blocks are 24576 bytes; the three used blocks, 12288 bytes, are 50 per cent.
    // Adding class 1's 1020 x 4 = 4080 bytes gives 28656, cut down to 27 Ko. Efficiency is
    // measured against whole chunks: 12 Ko of 3 x 16 = 48 Ko is 25.
    const std::string expected = "Pool: 1\t\tSub blocks: \n\t\t\t" + unusedMarks +
                                 "\nUsage: 0\n"
                                 "UNUSED BLOCKS in pool:1\n"
                                 "Pool: 39\t\tSub blocks: \n\t\t\tX_X\nUsage: 66\n"
                                 "Pool: 39\t\tSub blocks: \n\t\t\tX__\nUsage: 33\n"
                                 "Summary for pool: 39\n"
                                 "Data Size:    4096\n"
                                 "Usage:        50\n"
                                 "Usable mem:   24576 bytes\n"
                                 "Used mem:     12288 bytes\n"
                                 "Free at ends: 66\n"
                                 "Blocks Size:  4112\n"
                                 "Global summary\n"
                                 "Usable mem in QZMemMgr: 27 Ko\n"
                                 "Used mem in QZMemMgr:   12 Ko\n"
                                 "QZMemMgr efficiency:    25\n"
                                 "QZMemMgr total size:    48 Ko\n"
                                 "QZMemMgrBlock count:    3\n"
                                 "Unused QZMemMgrBlock:   1\n";
    EXPECT_EQ(report(), expected);
}

TEST_F(MemPoolStatistics, DamagedHeaderShowsAsEquals)
{
    alloc(39);
    MemBlockHeader* b = alloc(39);
    // The mark turns to = but the usage stays at two blocks of three, 66 after truncation: a
    // damaged tag does not lower the count of used blocks.
    b->tag = 0x55;
    const std::string text = report();
    EXPECT_NE(text.find("\t\t\tX=_\nUsage: 66\n"), std::string::npos) << text;
}

TEST_F(MemPoolStatistics, EmptyTableWritesTheGlobalSummaryOnly)
{
    // With no chunks the total size is zero, so the efficiency has to come out as 0 without
    // dividing by it.
    EXPECT_EQ(report(), "Global summary\n"
                        "Usable mem in QZMemMgr: 0 Ko\n"
                        "Used mem in QZMemMgr:   0 Ko\n"
                        "QZMemMgr efficiency:    0\n"
                        "QZMemMgr total size:    0 Ko\n"
                        "QZMemMgrBlock count:    0\n"
                        "Unused QZMemMgrBlock:   0\n");
}

TEST(MemMgrReports, StatisticsOfTheAllocatorsOwnPools)
{
    void* p = memmgr_alloc(20); // class 5
    ASSERT_NE(p, nullptr);
    TQZstrstream out;
    // Taken while p is still allocated, so class 5 (20 / 4) is sure to have a chunk to report.
    memmgr_dump_statistics(out);
    memmgr_free(p);
    const std::string text = written_text(out);
    EXPECT_EQ(text.rfind("Pool: ", 0), 0u) << text.substr(0, 200);
    EXPECT_NE(text.find("Summary for pool: 5\nData Size:    20\n"), std::string::npos);
    EXPECT_NE(text.find("Global summary\n"), std::string::npos);
}

TEST(MemMgrReports, HeapBlocksInAddressOrder)
{
    void* small = memmgr_alloc(5000);
    void* large = memmgr_alloc(70000);
    void* pool = memmgr_alloc(4096);
    ASSERT_TRUE(small && large && pool);
    TQZstrstream out;
    memmgr_dump_heap_blocks(out);
    const std::string text = written_text(out);
    const size_t smallAt = text.find(hex_address(small) + " 5000 bytes\n");
    const size_t largeAt = text.find(hex_address(large) + " 70000 bytes\n");
    EXPECT_NE(smallAt, std::string::npos) << text;
    EXPECT_NE(largeAt, std::string::npos) << text;
    // The C library decides which block lies lower, so the order in the text is compared with the
    // order of the addresses.
    EXPECT_EQ(smallAt < largeAt, small < large);
    EXPECT_EQ(text.find(hex_address(pool)), std::string::npos) << "pool blocks are not heap blocks";
    memmgr_free(small);
    memmgr_free(large);
    memmgr_free(pool);
    TQZstrstream after;
    memmgr_dump_heap_blocks(after);
    EXPECT_EQ(written_text(after).find(hex_address(small)), std::string::npos);
}

// One line of the address-space report.
struct RangeLine {
    // end is the first address past the range: size is end - start, and the next range starts at
    // end.
    uintptr_t start = 0, end = 0;
    uint64_t size = 0;
    std::string state, kind, protection;
};

std::vector<RangeLine> address_space()
{
    TQZstrstream out;
    memmgr_dump_address_space(out);
    std::istringstream lines(written_text(out));
    std::vector<RangeLine> ranges;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string label, start, end;
        RangeLine r;
        // size is read as decimal, while start and end stay text until they are converted as hex
        // below. A free range has nothing after its state, so kind and protection stay empty.
        fields >> label >> start >> end >> r.size >> r.state >> r.kind >> std::ws;
        std::getline(fields, r.protection); // "*no access*" holds a space
        EXPECT_EQ(label, "Range,") << line;
        r.start = std::strtoull(start.c_str(), nullptr, 16);
        r.end = std::strtoull(end.c_str(), nullptr, 16);
        ranges.push_back(r);
    }
    return ranges;
}

// The result points into ranges, so the vector must outlive it unchanged. An address equal to a
// range's end belongs to the next range.
const RangeLine* range_holding(const std::vector<RangeLine>& ranges, const void* p)
{
    const auto address = reinterpret_cast<uintptr_t>(p);
    for (const RangeLine& r : ranges) {
        if (r.start <= address && address < r.end)
            return &r;
    }
    return nullptr;
}

TEST(MemMgrReports, AddressSpaceFromZeroUp)
{
    void* committed = memmgr_virtual_alloc(5000);
    const size_t page = plat_vm_page_size();
    void* reserved = plat_vm_reserve(4 * page);
    ASSERT_TRUE(committed && reserved);
    const std::vector<RangeLine> ranges = address_space();
    ASSERT_FALSE(ranges.empty());
    EXPECT_EQ(ranges.front().start, 0u);
    EXPECT_EQ(ranges.front().state, "freed");
    EXPECT_EQ(ranges.front().kind, "") << "a free range has no kind";
    for (size_t i = 0; i < ranges.size(); ++i) {
        EXPECT_EQ(ranges[i].size, ranges[i].end - ranges[i].start);
        if (i > 0) {
            EXPECT_EQ(ranges[i].start, ranges[i - 1].end) << "no gap between ranges";
        }
    }

    const RangeLine* data = range_holding(ranges, committed);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->state + " " + data->kind + " " + data->protection, "committed private rw");
    const RangeLine* held = range_holding(ranges, reserved);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->state + " " + held->kind + " " + held->protection, "reserved private *no access*");
    // A function's address lies in the program's loaded code, hence a range of kind image that can
    // be executed and read.
    const RangeLine* code = range_holding(ranges, reinterpret_cast<const void*>(&memmgr_alloc));
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->state + " " + code->kind + " " + code->protection, "committed image xr");

    memmgr_virtual_free(committed);
    plat_vm_release(reserved, 4 * page);
}

} // namespace
