// The block library file: the bytes of a new file, the first-fit record
// allocator with its split rule, the block lists, the walk, and the refusal
// of damaged files (short or overlong records, block numbers past the file,
// circular lists and chains).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "materials/library_file.h"
#include "platform/okt_memory.h"
#include "shell/alerts.h"
#include "tests/support/default_folder.h"
#include "tests/support/silent_alerts.h"
#include "tests/support/temp_folder.h"

namespace {

// Reads the whole file through stream iterators. A path that cannot be opened gives an empty
// vector and no error, so a caller that indexes the result has to be sure of its length first.
std::vector<uint8_t> read_all(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t be32_at(const std::vector<uint8_t>& bytes, size_t at)
{
    // Each byte is widened to uint32_t before its shift: a uint8_t promotes to int, and a byte of
    // 0x80 or more moved up 24 bits would reach the sign bit. Nothing checks `at`, so at + 3 has
    // to lie inside the vector.
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 |
           bytes[at + 3];
}

void put_be32(std::vector<uint8_t>* bytes, size_t at, uint32_t value)
{
    // The shift runs 24, 16, 8, 0, so the highest byte lands first: 57,832 (0xE1E8) is stored as
    // 00 00 E1 E8.
    for (int i = 0; i < 4; ++i)
        (*bytes)[at + size_t(i)] = uint8_t(value >> (24 - 8 * i));
}

// Gives each test a newly created patterns file under root_ and keeps the one open object on it in
// file_. TearDown closes whatever file_ holds, so a test that closes the file itself must set
// file_ to null, or the object would be closed twice.
class LibraryFileTest : public DefaultFolderTest {
  protected:
    // A counted name: the first byte is the length, 8, and the eight characters of "Test.ptl"
    // follow it.
    static constexpr uint8_t kName[] = "\x08Test.ptl";

    void SetUp() override
    {
        DefaultFolderTest::SetUp();
        ASSERT_TRUE(portfolio_file_create(kName, volume_, dir_, kLibraryFileTypePatterns));
    }
    void TearDown() override { portfolio_file_close(file_); }

    std::string path() const { return root_ + "/Test.ptl"; }
    // Closes the current object and reads the file again, so what a test checks afterwards comes
    // from the disk and not from memory. Pointers taken from an earlier open() are dead after this
    // call. A refused file leaves file_ null.
    PortfolioFile* open()
    {
        portfolio_file_close(file_);
        file_ = portfolio_file_open(kName, volume_, dir_);
        return file_;
    }
    // Rewrites the file on disk (the object must be reopened to see it).
    void patch(void (*change)(std::vector<uint8_t>*))
    {
        // The object is closed before the bytes are read, and file_ is cleared because the next
        // open() would otherwise close it again.
        portfolio_file_close(file_);
        file_ = nullptr;
        std::vector<uint8_t> bytes = read_all(path());
        change(&bytes);
        ASSERT_TRUE(write_file_bytes(path(), bytes.data(), bytes.size()));
    }
    // Stores a payload of equal bytes and returns its address; a refused record shows as block -1.
    // The record on disk is 16 bytes longer than `length`, for its header.
    RecordAddress add(int32_t length, uint32_t type = kRecordTypeThumbnail, uint8_t fill = 0x5A)
    {
        // A negative length still reaches add_attr_record as it is; the one-byte vector only keeps
        // the size valid and gives the call a real pointer.
        std::vector<uint8_t> payload(size_t(length < 0 ? 1 : length), fill);
        RecordAddress at;
        add_attr_record(file_, payload.data(), length, &at, type);
        return at;
    }
    // Counts the records of a full walk from the start. A null handle ends the walk both at its
    // proper end and at damage, so tests that care also look at file_->damaged.
    int32_t walk_count(bool floaters_only)
    {
        rewind_library_file(file_);
        int32_t n = 0;
        uint32_t type = 0;
        RecordAddress at;
        int32_t length = 0;
        for (;;) {
            OktHandle h = floaters_only ? next_library_floater(file_, &type, &at, &length)
                                        : next_library_record(file_, &type, &at, &length);
            if (h == nullptr)
                return n;
            OktDisposeHandle(h);
            // A walk that never ends would hang the test; past 100,000 records the count comes
            // back as -1, which equals none of the expected counts.
            if (++n > 100000)
                return -1;
        }
    }

    PortfolioFile* file_ = nullptr;
};

TEST_F(LibraryFileTest, ANewFileIsOneBlockWithOneFreeRecordAt164)
{
    const std::vector<uint8_t> bytes = read_all(path());
    ASSERT_EQ(bytes.size(), 57856u);
    // Word i lies at byte 4 * i, and the damage tests patch by these offsets: 4 free-block head, 8
    // free-block count, 12 chain head, 16 and 20 the first free record's block and offset, 24
    // free-record count, 32 block count. 0xFFFFFFFF is -1, the end of a list.
    const uint32_t header[9] = {kLibraryFileTypePatterns, 0xFFFFFFFF, 0, 0xFFFFFFFF, 0, 164, 1, 0, 1};
    for (size_t i = 0; i < 9; ++i)
        EXPECT_EQ(be32_at(bytes, 4 * i), header[i]) << "header word " << i;
    for (size_t i = 36; i < 164; ++i)
        ASSERT_EQ(bytes[i], 0) << "reserved byte " << i;
    // The free record fills the block behind the header: 57,856 - 164 = 57,692. Its own header
    // takes 16 bytes, so the link to the next free record starts at 164 + 16 = 180, block first
    // and offset at 184.
    EXPECT_EQ(be32_at(bytes, 164), 57692u);
    EXPECT_EQ(be32_at(bytes, 168), kRecordTypeFree);
    EXPECT_EQ(be32_at(bytes, 172), 0u);
    EXPECT_EQ(be32_at(bytes, 176), 0u);
    EXPECT_EQ(be32_at(bytes, 180), 0xFFFFFFFFu) << "the free list ends";
    EXPECT_EQ(be32_at(bytes, 184), 0u);

    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(file_->header.file_type, kLibraryFileTypePatterns);
    EXPECT_EQ(file_->header.free_record_offset, 164);
    EXPECT_EQ(file_->header.block_count, 1);
    EXPECT_FALSE(file_->read_only);
    EXPECT_EQ(walk_count(false), 0) << "only a free record";
    EXPECT_FALSE(file_->damaged);
}

// Sizes are compared with the 16-byte record header included. A free record is used when it fits
// exactly or when more than 24 bytes would remain; with 1 to 24 bytes over it is left alone and
// the search goes on, in the end to a new block.
TEST_F(LibraryFileTest, FirstFitTakesExactFitsSplitsAndPassesBySlackOf24)
{
    struct Case {
        const char* name;
        int32_t first_payload; // leaves a free record of 57,692 - (first_payload + 16)
        int32_t second_payload;
        RecordAddress expected;
        int32_t free_records_after;
        int32_t blocks_after;
    };
    // After a 56,676-byte payload the free record at 164 is 1,000 bytes long.
    const Case cases[] = {
        {"exact fit of the whole block", 57676, -1, {0, 164}, 0, 1},
        {"100 bytes at the end of block 0", 100, -1, {0, 57740}, 1, 1},
        {"exact fit of what is left", 56676, 984, {0, 164}, 0, 1},
        {"24 over is passed by", 56676, 960, {1, 57856 - 976}, 2, 2},
        {"25 over is split", 56676, 959, {0, 164 + 25}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(portfolio_file_create(kName, volume_, dir_, kLibraryFileTypePatterns));
        ASSERT_NE(open(), nullptr);
        RecordAddress at = add(c.first_payload);
        if (c.second_payload >= 0) {
            // The first payload takes 56,676 + 16 = 56,692 bytes from the end, which leaves 1,000
            // bytes at 164 and puts the record at 1,164.
            EXPECT_EQ(at, (RecordAddress{0, 1164}));
            at = add(c.second_payload);
        }
        EXPECT_EQ(at, c.expected);
        EXPECT_EQ(file_->header.free_record_count, c.free_records_after);
        EXPECT_EQ(file_->header.block_count, c.blocks_after);
        ASSERT_NE(open(), nullptr) << "the header on disk says the same";
        EXPECT_EQ(file_->header.free_record_count, c.free_records_after);
        EXPECT_EQ(file_->header.block_count, c.blocks_after);
        EXPECT_EQ(int64_t(read_all(path()).size()), int64_t(c.blocks_after) * 57856);
    }
}

// Because the tail is given away, the free record keeps its address and only its length changes,
// 57,692 - 116 = 57,576. No link in the free list has to be rewritten.
TEST_F(LibraryFileTest, ASplitShortensTheFreeRecordInPlace)
{
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(add(100), (RecordAddress{0, 57740}));
    RecordHeader header;
    ASSERT_TRUE(read_record_header(file_, RecordAddress{0, 164}, &header));
    EXPECT_EQ(header.length, 57576u);
    EXPECT_EQ(header.type, kRecordTypeFree);
    ASSERT_TRUE(read_record_header(file_, RecordAddress{0, 57740}, &header));
    EXPECT_EQ(header.length, 116u);
    EXPECT_EQ(header.type, kRecordTypeThumbnail);
}

TEST_F(LibraryFileTest, PayloadsAreStoredBigEndianAndReadBackSwapped)
{
    ASSERT_NE(open(), nullptr);
    uint32_t words[3] = {0x01020304, 0xA0B0C0D0, 7};
    RecordAddress at;
    add_attr_record(file_, words, 12, &at, kRecordTypeThumbnail);
    // 12 bytes of payload and 16 of header make 28, so the record starts at 57,828 and its payload
    // at 57,844.
    ASSERT_EQ(at, (RecordAddress{0, 57856 - 28}));
    EXPECT_EQ(words[0], 0x01020304u) << "the caller's buffer is swapped back";
    portfolio_file_close(file_);
    file_ = nullptr;
    const std::vector<uint8_t> bytes = read_all(path());
    EXPECT_EQ(be32_at(bytes, 57828), 28u);
    EXPECT_EQ(be32_at(bytes, 57832), kRecordTypeThumbnail);
    EXPECT_EQ(be32_at(bytes, 57844), 0x01020304u);
    EXPECT_EQ(be32_at(bytes, 57848), 0xA0B0C0D0u);
    ASSERT_NE(open(), nullptr);
    uint32_t type = 0;
    OktHandle back = read_library_floater(file_, at, &type);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(type, kRecordTypeThumbnail);
    ASSERT_EQ(OktGetHandleSize(back), 12);
    EXPECT_EQ(std::memcmp(*back, words, 12), 0);
    OktDisposeHandle(back);
}

TEST_F(LibraryFileTest, FreeThenAddOfTheSameLengthReusesTheAddress)
{
    ASSERT_NE(open(), nullptr);
    const RecordAddress first = add(200);
    const RecordAddress second = add(300);
    ASSERT_NE(first.block, -1);
    ASSERT_TRUE(free_record(file_, first));
    // The freed record is listed beside the remainder at 164, which makes two. Adding the same
    // length again is an exact fit, so the record leaves the list whole and the count falls back
    // to one.
    EXPECT_EQ(file_->header.free_record_count, 2);
    EXPECT_FALSE(free_record(file_, first)) << "a free record is not freed twice";
    EXPECT_EQ(add(200), first);
    EXPECT_EQ(file_->header.free_record_count, 1);
    ASSERT_TRUE(free_record(file_, second));
    EXPECT_EQ(add(300), second);
}

TEST_F(LibraryFileTest, TheWalkCrossesChainedBlocksAndSkipsOtherTypes)
{
    ASSERT_NE(open(), nullptr);
    const RecordAddress a = add(30000, kRecordTypeFloater, 1);
    // The first record took 30,016 of 57,692 bytes and left 27,676, too few for the second, so a
    // new block is added and becomes the head of the chain.
    const RecordAddress b = add(30000, kRecordTypeFloater, 2); // does not fit block 0 any more
    const RecordAddress c = add(100, kRecordTypeThumbnail, 3);
    ASSERT_EQ(a.block, 0);
    ASSERT_EQ(b.block, 1);
    EXPECT_EQ(file_->header.chain_head, 1);
    EXPECT_EQ(walk_count(true), 2);
    EXPECT_EQ(walk_count(false), 3);
    rewind_library_file(file_);
    uint32_t type = 0;
    RecordAddress at;
    int32_t length = 0;
    std::vector<RecordAddress> seen;
    while (OktHandle h = next_library_floater(file_, &type, &at, &length)) {
        EXPECT_EQ(type, kRecordTypeFloater);
        EXPECT_EQ(length, 30016);
        // The fill byte at the last payload position, 29,999, shows that each address came with
        // its own data over the full length.
        EXPECT_EQ(uint8_t((*h)[29999]), at == a ? 1 : 2);
        seen.push_back(at);
        OktDisposeHandle(h);
    }
    EXPECT_EQ(seen, (std::vector<RecordAddress>{a, b}));
    EXPECT_FALSE(file_->damaged);
    (void)c;
}

TEST_F(LibraryFileTest, PayloadsThatFitNoFreeRecordAreRefusedWithoutGrowingTheFile)
{
    ASSERT_NE(open(), nullptr);
    // With its header this is 57,808 bytes. A new block offers 57,832 (57,856 less 24), which
    // leaves exactly 24 over, and that slack is neither an exact fit nor enough for a split.
    // Growing the file would not help, so the block count must stay at 1.
    EXPECT_EQ(add(57792).block, -1) << "too long for a new block's free record, too short for its exact fit";
    EXPECT_EQ(add(57900).block, -1);
    EXPECT_EQ(add(-1).block, -1);
    EXPECT_EQ(file_->header.block_count, 1);
    EXPECT_EQ(add(57816), (RecordAddress{1, 24})) << "the exact fit of a new block";
    // (57,816 + 0xE23F) / 0xE200 = 2: that allocation took blocks 1 and 2.
    EXPECT_EQ(file_->header.block_count, 3);
    // 57,791 + 16 = 57,807 leaves 25 bytes, the smallest remainder that is split off, so the
    // record starts at 24 + 25 = 49. It goes to block 3 because blocks 0 to 2 are already counted.
    EXPECT_EQ(add(57791), (RecordAddress{3, 24 + 57832 - 57807})) << "the largest split of a new block";
}

TEST_F(LibraryFileTest, BlockListsReserveTakeAndReturnBlocks)
{
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(reserve_free_blocks(file_, 3));
    EXPECT_EQ(file_->header.block_count, 4);
    EXPECT_EQ(file_->header.free_block_count, 3);
    EXPECT_EQ(file_->header.free_block_head, 3) << "pushed in increasing order";
    EXPECT_TRUE(reserve_free_blocks(file_, 2)) << "enough already";
    EXPECT_EQ(file_->header.block_count, 4);
    // Single blocks come off the head of the list, last in, first out. The pushes ran 1, 2, 3, so
    // they return as 3, 2, 1.
    EXPECT_EQ(allocate_blocks(file_, 1), 3);
    EXPECT_EQ(allocate_blocks(file_, 1), 2);
    EXPECT_EQ(allocate_blocks(file_, 1), 1);
    EXPECT_EQ(file_->header.free_block_count, 0);
    EXPECT_EQ(allocate_blocks(file_, 1), 4) << "an empty list grows the file";
    // A request for two yields the first number of a run: blocks 5 and 6 are added at the end, and
    // the count goes from 5 to 7.
    EXPECT_EQ(allocate_blocks(file_, 2), 5);
    EXPECT_EQ(file_->header.block_count, 7);
    ASSERT_TRUE(free_block(file_, 2));
    EXPECT_EQ(allocate_blocks(file_, 1), 2);
    EXPECT_FALSE(free_block(file_, 0)) << "block 0 holds the header";
    EXPECT_FALSE(free_block(file_, 7));
    EXPECT_FALSE(free_block(file_, -1));
    EXPECT_EQ(allocate_blocks(file_, 0), -1);

    std::vector<uint8_t> tile(kLibraryTileBytes);
    for (size_t i = 0; i < tile.size(); ++i)
        tile[i] = uint8_t(i * 7);
    ASSERT_TRUE(write_tile_block(file_, 5, tile.data()));
    std::vector<uint8_t> back(kLibraryTileBytes);
    ASSERT_TRUE(read_tile_block(file_, 5, back.data()));
    EXPECT_EQ(back, tile);
    EXPECT_FALSE(write_tile_block(file_, 7, tile.data()));
    EXPECT_FALSE(write_tile_block(file_, 0, tile.data()));
    EXPECT_FALSE(read_tile_block(file_, 7, back.data()));
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(file_->header.block_count, 7);
    EXPECT_EQ(int64_t(read_all(path()).size()), 7 * 57856);
}

TEST_F(LibraryFileTest, PositionsAreComputedIn64Bits)
{
    EXPECT_EQ(library_file_position(0x7FFFFF, 100), int64_t(0x7FFFFF) * 57856 + 100);
    // Only the low 23 bits of a block number count, so 0x800001 gives the position of block 1.
    EXPECT_EQ(library_file_position(0x800001, 24), 57856 + 24) << "the block bits only";
    // 40,000 * 57,856 = 2,314,240,000, more than a signed 32-bit integer holds.
    EXPECT_GT(library_file_position(40000, 0), int64_t(INT32_MAX));
}

struct DamageCase {
    const char* name;
    void (*change)(std::vector<uint8_t>*);
};

// Every record in these files is free, so a count of 0 alone proves nothing; the damaged flag
// shows that the walk stopped at the bad length or link. A length must cover the 16-byte header
// and end inside the block: 164 + 57,693 is one byte too far, and 164 + 0xFFFFFFF0 would wrap to
// 148 in 32 bits.
TEST_F(LibraryFileTest, DamagedRecordsStopTheWalk)
{
    const DamageCase cases[] = {
        {"length 0", [](std::vector<uint8_t>* b) { put_be32(b, 164, 0); }},
        {"length 15", [](std::vector<uint8_t>* b) { put_be32(b, 164, 15); }},
        {"past the block", [](std::vector<uint8_t>* b) { put_be32(b, 164, 57693); }},
        {"huge", [](std::vector<uint8_t>* b) { put_be32(b, 164, 0xFFFFFFF0u); }},
        {"chain to itself",
         [](std::vector<uint8_t>* b) {
             b->resize(2 * 57856);
             put_be32(b, 12, 1);    // chain head
             put_be32(b, 32, 2);    // block count
             put_be32(b, 57856, 1); // block 1 chains to itself
             put_be32(b, 57856 + 24, 57832);
             put_be32(b, 57856 + 28, kRecordTypeFree);
         }},
        {"chain to block 0",
         [](std::vector<uint8_t>* b) {
             b->resize(2 * 57856);
             put_be32(b, 12, 1);
             put_be32(b, 32, 2);
             put_be32(b, 57856, 0);
             put_be32(b, 57856 + 24, 57832);
             put_be32(b, 57856 + 28, kRecordTypeFree);
         }},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(portfolio_file_create(kName, volume_, dir_, kLibraryFileTypePatterns));
        patch(c.change);
        ASSERT_NE(open(), nullptr);
        EXPECT_EQ(walk_count(false), 0);
        EXPECT_TRUE(file_->damaged);
        EXPECT_EQ(walk_count(true), 0);
    }
}

// Open checks the header against the real file. With one block only block 0 exists, so a list head
// of 1 is already past the end, and a count of 0x80000000 is negative as a signed number. The
// 100-byte file does not even hold the 164-byte header.
TEST_F(LibraryFileTest, HeadersNamingBlocksPastTheFileAreRefused)
{
    const DamageCase cases[] = {
        {"block count 0", [](std::vector<uint8_t>* b) { put_be32(b, 32, 0); }},
        {"block count past the length", [](std::vector<uint8_t>* b) { put_be32(b, 32, 2); }},
        {"negative block count", [](std::vector<uint8_t>* b) { put_be32(b, 32, 0x80000000u); }},
        {"free-block head", [](std::vector<uint8_t>* b) { put_be32(b, 4, 1); }},
        {"chain head", [](std::vector<uint8_t>* b) { put_be32(b, 12, 1); }},
        {"free-record block", [](std::vector<uint8_t>* b) { put_be32(b, 16, 5); }},
        {"negative free-block count", [](std::vector<uint8_t>* b) { put_be32(b, 8, 0xFFFFFFFFu); }},
        {"short file", [](std::vector<uint8_t>* b) { b->resize(100); }},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(portfolio_file_create(kName, volume_, dir_, kLibraryFileTypePatterns));
        patch(c.change);
        EXPECT_EQ(open(), nullptr);
    }
}

TEST_F(LibraryFileTest, DamagedListsRefuseTheAllocation)
{
    // The free record at 164 links to itself and is too small for anything:
    // the walk of the free list gives up after 9,999 records.
    ASSERT_TRUE(portfolio_file_create(kName, volume_, dir_, kLibraryFileTypePatterns));
    patch([](std::vector<uint8_t>* b) {
        // The count is set above the walk's limit, so the count cannot be what ends the search.
        put_be32(b, 24, 20000); // free-record count
        put_be32(b, 164, 40);
        put_be32(b, 180, 0);
        put_be32(b, 184, 164);
    });
    ASSERT_NE(open(), nullptr);
    clear_alert_log();
    EXPECT_EQ(add(100).block, -1);
    ASSERT_FALSE(alert_log().empty());
    EXPECT_EQ(alert_log().back().text, "infinite loop in add_attr_record");
    EXPECT_EQ(file_->header.block_count, 1) << "no block was added";

    // These files open, since their headers name only existing blocks. The fault lies in the free
    // record itself and is met by the allocator, which must refuse and not cover it by adding a
    // block.
    const DamageCase cases[] = {
        {"free record links past the file",
         [](std::vector<uint8_t>* b) {
             put_be32(b, 24, 2);
             put_be32(b, 164, 40);
             put_be32(b, 180, 9);
         }},
        {"free-list head is no free record",
         [](std::vector<uint8_t>* b) { put_be32(b, 168, kRecordTypeFloater); }},
        {"free record past its block", [](std::vector<uint8_t>* b) { put_be32(b, 164, 60000); }},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(portfolio_file_create(kName, volume_, dir_, kLibraryFileTypePatterns));
        patch(c.change);
        ASSERT_NE(open(), nullptr);
        EXPECT_EQ(add(100).block, -1);
        EXPECT_EQ(file_->header.block_count, 1);
    }

    // A free-block list whose first block links past the file.
    ASSERT_TRUE(portfolio_file_create(kName, volume_, dir_, kLibraryFileTypePatterns));
    patch([](std::vector<uint8_t>* b) {
        b->resize(2 * 57856);
        put_be32(b, 4, 1);
        put_be32(b, 8, 1);
        put_be32(b, 32, 2);
        // The first word of a free block links to the next one. Taking block 1 would make 77 the
        // new head, so the allocation fails and the list keeps its count of 1.
        put_be32(b, 57856, 77);
    });
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(allocate_blocks(file_, 1), -1);
    EXPECT_EQ(file_->header.free_block_count, 1);
}

TEST_F(LibraryFileTest, AReadOnlyFileRefusesEveryWrite)
{
    ASSERT_EQ(chmod(path().c_str(), 0444), 0);
    ASSERT_NE(open(), nullptr);
    // A user who may not write the file gets it read-only (a superuser may write it all the same).
    if (access(path().c_str(), W_OK) != 0) {
        EXPECT_TRUE(file_->read_only);
    }
    // Set by hand so that the refusals below are tested even when the user may write the file in
    // spite of its mode.
    file_->read_only = 1;
    EXPECT_EQ(add(100).block, -1);
    EXPECT_EQ(allocate_blocks(file_, 1), -1);
    EXPECT_FALSE(reserve_free_blocks(file_, 1));
    portfolio_file_close(file_);
    file_ = nullptr;
    EXPECT_EQ(read_all(path()).size(), 57856u);
    EXPECT_EQ(be32_at(read_all(path()), 164), 57692u) << "unchanged";
}

TEST_F(LibraryFileTest, OpeningAMissingFileOrABadNameFails)
{
    EXPECT_EQ(portfolio_file_open(reinterpret_cast<const uint8_t*>("\x07Missing"), volume_, dir_), nullptr);
    // The length byte is 0, an empty name, which both open and create must turn down.
    EXPECT_EQ(portfolio_file_open(reinterpret_cast<const uint8_t*>("\x00"), volume_, dir_), nullptr);
    EXPECT_FALSE(portfolio_file_create(reinterpret_cast<const uint8_t*>("\x00"), volume_, dir_, 0));
    portfolio_file_close(nullptr);
}

} // namespace
