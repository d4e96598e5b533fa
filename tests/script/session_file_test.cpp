// The session file: its layout byte for byte, entries written across block
// boundaries and read back, icon pages, and the refusal of damaged files.
#include "script/session_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/default_folder.h"
#include "tests/support/script_message_log.h"
#include "toolkit/be_io.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Offsets of a new file, from the documented layout.
constexpr size_t kNewFileBlockMap = 41422;
// One bit for each block, lowest bit first; the 8192 bytes from here run to the end of the
// 65536-byte index block.
constexpr size_t kNewFileBitmap = 57344;
// The table follows the 30-byte header; 796 entries of 52 bytes end at 41422, where the block map
// starts.
constexpr size_t kNewFileEntryTable = 30;
// Within an entry these tests use: the name with its length byte at 0, first and last chain
// element at 32 and 34, data length at 36, icon page at 40 and flags at 46.
constexpr size_t kEntryBytes = 52;

// Repeatable noise: the same seed gives the same bytes, so a test can rebuild or compare data
// without storing it. Different seeds keep the entries of one test apart.
Bytes filler_bytes(size_t n, uint32_t seed)
{
    Bytes out(n);
    uint32_t x = seed;
    for (auto& b : out) {
        x = x * 1103515245u + 12345u;
        // The top byte is taken because the low bits of such a generator repeat after very short
        // cycles, which could hide swapped blocks.
        b = uint8_t(x >> 24);
    }
    return out;
}

// Gives each test an empty folder and an empty message log, with helpers at two levels: bytes()
// and put() handle the file on disk, while open(), write_entry() and read_entry() go through the
// session file code. Tests that look at the disk after writing entries close the file first; those
// that look at f->index see the index in memory.
class SessionFileTest : public DefaultFolderTest {
  protected:
    void SetUp() override
    {
        DefaultFolderTest::SetUp();
        // The log is shared by all tests, and many of them compare its whole contents.
        clear_script_message_log();
    }
    void TearDown() override
    {
        // Also closes what a failed assertion left open; each close must shorten the list for the
        // loop to end.
        while (!open_session_files().empty())
            session_file_close(open_session_files().front());
    }

    std::string path() const { return root_ + "/Scripts"; }
    Bytes bytes() const { return read_file_bytes<Bytes>(path()); }
    // Replaces the whole file, so it is used while the file is closed.
    void put(const Bytes& b) const { ASSERT_TRUE(write_file_bytes(path(), b)); }

    void create() { ASSERT_TRUE(session_file_create(Counted("Scripts"), volume_, dir_)); }
    SessionFile* open(int8_t permission = kOktPermReadWrite)
    {
        return session_file_open(Counted("Scripts"), volume_, dir_, permission);
    }

    // Writes `data` in pieces of `piece` bytes into a new entry named `name`.
    int16_t write_entry(SessionFile* f, const Bytes& data, size_t piece, const char* name)
    {
        // EXPECT is used here and in read_entry because gtest's fatal assertions work only in
        // functions that return void.
        SessionFileStream s;
        EXPECT_TRUE(session_file_bind_session(&s, f));
        EXPECT_TRUE(session_file_new_entry(f, &s));
        for (size_t at = 0; at < data.size(); at += piece) {
            // The last piece may be shorter: 70001 bytes in pieces of 65537 are written as 65537
            // and 4464.
            const size_t n = std::min(piece, data.size() - at);
            EXPECT_TRUE(session_file_write(&s, data.data() + at, int32_t(n), false));
        }
        // Taken before the stream is ended, since the rename and the caller need the entry's index
        // afterwards.
        const int16_t index = s.entry;
        EXPECT_TRUE(session_file_end(&s, true));
        session_file_rename_entry(f, index, Counted(name));
        return index;
    }

    // Reads the whole entry in pieces, then checks that nothing follows.
    Bytes read_entry(SessionFile* f, int16_t index, size_t piece)
    {
        SessionFileStream s;
        EXPECT_TRUE(session_file_bind_session(&s, f));
        EXPECT_TRUE(session_file_open_entry(f, &s, index, nullptr));
        // Sized from the index, so a wrong stored length shows up either as a failed read or as a
        // difference in the comparison.
        Bytes out(size_t(session_file_entry_size(f, index)));
        for (size_t at = 0; at < out.size(); at += piece) {
            const size_t n = std::min(piece, out.size() - at);
            EXPECT_TRUE(session_file_read(&s, out.data() + at, int32_t(n))) << at;
        }
        uint8_t extra = 0;
        // One byte more than the stored length must be refused, even though the entry's last block
        // usually has unused bytes behind the data.
        EXPECT_FALSE(session_file_read(&s, &extra, 1));
        session_file_end(&s, false);
        return out;
    }
};

TEST_F(SessionFileTest, NewFileIsOneBlockWithTheDocumentedIndex)
{
    create();
    const Bytes b = bytes();
    ASSERT_EQ(b.size(), 65536u);
    // Big-endian fields: 0 slots in use, capacity 796 (0x031C), 3980 map elements (0x0F8C), index
    // size 1, 1 block in the file, then 32-bit offsets of the entry table (30), block map (0xA1CE
    // = 41422) and bitmap (0xE000 = 57344), the head of the free elements (41422) and the head of
    // the free icon pages (0, none).
    const uint8_t header[30] = {0, 0,    0x03, 0x1C, 0x0F, 0x8C, 0, 1, 0, 1,    0,    0, 0, 30, 0,
                                0, 0xA1, 0xCE, 0,    0,    0xE0, 0, 0, 0, 0xA1, 0xCE, 0, 0, 0,  0};
    EXPECT_EQ(std::memcmp(b.data(), header, 30), 0);
    // An element is four bytes, the offset of the next element and a block number. In a new file
    // all 3980 are free and linked in order of position.
    EXPECT_EQ(load_be16(&b[kNewFileBlockMap]), kNewFileBlockMap + 4);
    EXPECT_EQ(load_be16(&b[kNewFileBlockMap + 3978 * 4]), kNewFileBlockMap + 3979 * 4);
    EXPECT_EQ(load_be32(&b[kNewFileBlockMap + 3979 * 4]), 0u); // last element: next 0, block 0
    // Bit 0 is the index block itself; the remaining 8191 bytes of the bitmap are clear.
    EXPECT_EQ(b[kNewFileBitmap], 1);
    EXPECT_EQ(std::count(b.begin() + kNewFileBitmap + 1, b.end(), 0), 8191);

    SessionFile* f = open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(session_file_used_count(f), 0);
    EXPECT_EQ(session_file_nth_used_entry(f, 0), -1);
    EXPECT_TRUE(script_message_log().empty());
}

TEST_F(SessionFileTest, EntriesFilledPastSeveralBlocksReadBackByteForByte)
{
    create();
    SessionFile* f = open();
    ASSERT_NE(f, nullptr);
    // 200000 bytes take four blocks, the last holding 3392; 70001 bytes take two. With the index
    // that makes seven.
    const Bytes first = filler_bytes(200000, 1), second = filler_bytes(70001, 2);
    write_entry(f, first, 1000, "First");
    // Pieces one byte larger than a block make a single write cross a boundary.
    write_entry(f, second, 65537, "Second");
    ASSERT_TRUE(session_file_close(f));

    // On disk: the first entry's blocks are 1 to 4, its data in chain order.
    const Bytes b = bytes();
    ASSERT_GE(b.size(), 7u * 65536);
    EXPECT_EQ(std::memcmp(&b[65536], first.data(), 65536), 0);
    // Block 4 holds the tail of the first entry, its bytes from 196608 on.
    EXPECT_EQ(std::memcmp(&b[4 * 65536], first.data() + 3 * 65536, 200000 - 3 * 65536), 0);
    EXPECT_EQ(load_be16(&b[8]), 7); // blocks in the file
    EXPECT_EQ(load_be32(&b[kNewFileEntryTable + 36]), 200000u);
    EXPECT_EQ(load_be16(&b[kNewFileEntryTable + 46]), 0); // no longer open for writing

    f = open();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(session_file_used_count(f), 2);
    // Names are compared with case, so "second" finds nothing.
    EXPECT_EQ(session_file_find_entry(f, Counted("Second")), 1);
    EXPECT_EQ(session_file_find_entry(f, Counted("second")), -1);
    // 777 does not divide 65536, so some reads straddle two blocks; the next line reads in steps
    // of exactly one block.
    EXPECT_EQ(read_entry(f, 0, 777), first);
    EXPECT_EQ(read_entry(f, 1, 65536), second);
    EXPECT_TRUE(script_message_log().empty());
}

TEST_F(SessionFileTest, FullBlockTakesNoSecondBlockUntilTheNextByte)
{
    create();
    SessionFile* f = open();
    ASSERT_NE(f, nullptr);
    const Bytes data = filler_bytes(65537, 3);
    SessionFileStream s;
    ASSERT_TRUE(session_file_bind_session(&s, f));
    ASSERT_TRUE(session_file_new_entry(f, &s));
    // Exactly one block; the spare last byte of `data` is never written.
    ASSERT_TRUE(session_file_write(&s, data.data(), 65536, false));
    EXPECT_EQ(s.room, 0);
    // A third block here would mean that space was taken before there was a byte to put in it.
    EXPECT_EQ(load_be16(&f->index[8]), 2); // the index block and the entry's first
    EXPECT_EQ(session_file_entry_size(f, 0), 65536);
    ASSERT_TRUE(session_file_end(&s, true));
    EXPECT_EQ(read_entry(f, 0, 4096), Bytes(data.begin(), data.end() - 1));
}

// Through the write slots each full block is handed over and filling goes
// on in the other buffer.
TEST_F(SessionFileTest, WriteSlotsAlternateTheTwoBuffers)
{
    create();
    SessionFile* f = open();
    ASSERT_NE(f, nullptr);
    const Bytes data = filler_bytes(3 * 65536 + 5, 22);
    SessionFileStream s;
    ASSERT_TRUE(session_file_bind_session(&s, f));
    ASSERT_TRUE(session_file_new_entry(f, &s));
    // The first 65536 bytes fill block_a, which is handed to slot 0; the one byte left over goes
    // into block_b.
    ASSERT_TRUE(session_file_write(&s, data.data(), 65537, true));
    EXPECT_EQ(s.buffer, s.block_b.get());
    EXPECT_EQ(s.slot_in_use, 1);
    EXPECT_EQ(s.slots[0].result, 0);
    ASSERT_TRUE(session_file_write(&s, data.data() + 65537, int32_t(data.size()) - 65537, true));
    // The buffers go a, b, a, b, and the last five bytes wait in block_b until the stream is
    // ended.
    EXPECT_EQ(s.buffer, s.block_b.get()); // three hand-overs
    ASSERT_TRUE(session_file_end(&s, true));
    EXPECT_EQ(read_entry(f, 0, 30000), data);
}

TEST_F(SessionFileTest, SeekToTheEndOfAFullSecondBlockThenWriteTakesAThird)
{
    create();
    SessionFile* f = open();
    ASSERT_NE(f, nullptr);
    const Bytes data = filler_bytes(131072, 4);
    // Entry 0 takes blocks 1 and 2 first, so the blocks of the entry under test do not start right
    // after the index.
    write_entry(f, data, 4096, "Two blocks");
    SessionFileStream s;
    ASSERT_TRUE(session_file_bind_session(&s, f));
    ASSERT_TRUE(session_file_new_entry(f, &s));
    ASSERT_TRUE(session_file_write(&s, data.data(), 131072, false));
    ASSERT_TRUE(session_file_seek(&s, 0));
    EXPECT_EQ(s.block_ordinal, 0);
    // 131072 could be the end of block 1 or the start of block 2 of the chain. As there is no
    // third block yet, the position stays in the second, with the cursor at its end and no room.
    ASSERT_TRUE(session_file_seek(&s, 131072));
    EXPECT_EQ(s.block_ordinal, 1);
    EXPECT_EQ(s.cursor, 65536);
    EXPECT_EQ(s.room, 0);
    const uint8_t more[3] = {7, 8, 9};
    // Only this write takes the third block; the data before it must stay as it was.
    ASSERT_TRUE(session_file_write(&s, more, 3, false));
    EXPECT_EQ(s.block_ordinal, 2);
    const int16_t entry = s.entry;
    ASSERT_TRUE(session_file_end(&s, true));
    Bytes want = data;
    want.insert(want.end(), more, more + 3);
    EXPECT_EQ(read_entry(f, entry, 50000), want);
}

TEST_F(SessionFileTest, TruncateFreesTheBlocksAfterThePosition)
{
    create();
    SessionFile* f = open();
    ASSERT_NE(f, nullptr);
    const Bytes data = filler_bytes(200000, 5);
    SessionFileStream s;
    ASSERT_TRUE(session_file_bind_session(&s, f));
    ASSERT_TRUE(session_file_new_entry(f, &s));
    ASSERT_TRUE(session_file_write(&s, data.data(), 200000, false));
    // 70000 lies 4464 bytes into the second block, so two of the four blocks stay and two are
    // given back.
    ASSERT_TRUE(session_file_seek(&s, 70000));
    ASSERT_TRUE(session_file_truncate(&s));
    ASSERT_TRUE(session_file_end(&s, true));
    EXPECT_EQ(session_file_entry_size(f, 0), 70000);
    // Bits 0 to 2 are the index and the two blocks kept; the bits of blocks 3 and 4 must be clear
    // again.
    EXPECT_EQ(f->index[kNewFileBitmap], 0x07); // blocks 0, 1 and 2 only
    ASSERT_TRUE(session_file_close(f));
    f = open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(read_entry(f, 0, 9999), Bytes(data.begin(), data.begin() + 70000));
}

TEST_F(SessionFileTest, DeletingTheOnlyEntryGivesEverythingBack)
{
    create();
    SessionFile* f = open();
    ASSERT_NE(f, nullptr);
    // 140000 bytes take three blocks, and so three map elements, all of which must come back.
    write_entry(f, filler_bytes(140000, 6), 3000, "Gone");
    ASSERT_TRUE(session_file_delete_entry(f, 0));
    EXPECT_EQ(session_file_used_count(f), 0);
    EXPECT_EQ(load_be16(&f->index[0]), 0);
    EXPECT_EQ(f->index[kNewFileBitmap], 1);
    // Every element is free again (in another order), and the table is clear.
    int elements = 0;
    // The head in the header is 32 bits wide, but the links are 16-bit offsets into the index. A
    // link of 0 ends the list, which works because offset 0 lies in the header and is no element.
    for (uint32_t e = load_be32(&f->index[22]); e != 0; e = load_be16(&f->index[e]))
        ++elements;
    EXPECT_EQ(elements, 3980);
    EXPECT_EQ(std::count(f->index.begin() + kNewFileEntryTable, f->index.begin() + kNewFileBlockMap, 0),
              796 * 52);
    // With no slot in use, index 0 is out of range: the call fails and logs one message.
    EXPECT_FALSE(session_file_delete_entry(f, 0));
    EXPECT_EQ(script_message_log(), std::vector<int16_t>{kSfBadEntryIndex});
}

TEST_F(SessionFileTest, EntryNamesFlagsAndSlots)
{
    create();
    SessionFile* f = open();
    ASSERT_NE(f, nullptr);
    write_entry(f, filler_bytes(10, 7), 10, "A");
    write_entry(f, filler_bytes(10, 8), 10, "B");
    write_entry(f, filler_bytes(10, 9), 10, "C");
    session_file_rename_entry(f, 1, Counted("A name much longer than thirty-one characters"));
    // One length byte and up to 31 characters.
    uint8_t name[32];
    bool has_icon = true;
    session_file_entry_name(f, 1, name, &has_icon);
    // The 31st character is the hyphen; the rest of the name is cut off.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "A name much longer than thirty-");
    EXPECT_FALSE(has_icon);
    session_file_set_entry_flags(f, 2, kEntryAutomaticRecording);
    // Compared for equality, so this also shows that ending the entry left no other flag set.
    EXPECT_EQ(session_file_entry_flags(f, 2), kEntryAutomaticRecording);
    session_file_clear_entry_flags(f, 2, kEntryAutomaticRecording);
    EXPECT_EQ(session_file_entry_flags(f, 2), 0);
    EXPECT_NE(session_file_entry_time(f, 0), 0u);

    // A freed slot in the middle is taken again; trailing free slots are dropped.
    ASSERT_TRUE(session_file_delete_entry(f, 1));
    // The second used entry is now slot 2: the count skips the hole, but slots keep their indexes.
    EXPECT_EQ(session_file_nth_used_entry(f, 1), 2);
    EXPECT_EQ(write_entry(f, filler_bytes(10, 10), 10, "D"), 1);
    ASSERT_TRUE(session_file_delete_entry(f, 2));
    // Slot 2 was the last one, so the number of slots in use drops from 3 to 2.
    EXPECT_EQ(load_be16(&f->index[0]), 2);
    ASSERT_TRUE(session_file_delete_entry(f, 0));
    EXPECT_EQ(load_be16(&f->index[0]), 2); // slot 1 is still in use
}

TEST_F(SessionFileTest, ThreeIconsShareABlockAndTheFourthTakesAnother)
{
    create();
    SessionFile* f = open();
    ASSERT_NE(f, nullptr);
    for (int i = 0; i < 4; ++i)
        write_entry(f, filler_bytes(100, uint32_t(i)), 100, "Script");
    // A page is 16392 bytes, an 8-byte rectangle and 64 x 64 pixels of four bytes. Three pages
    // take 49176 bytes of a block, and a fourth would not fit.
    SessionIcon icons[4];
    for (int i = 0; i < 4; ++i) {
        // Pixels differ by position and by icon, so a shifted or exchanged page cannot compare
        // equal.
        for (size_t p = 0; p < icons[i].pixels.size(); ++p)
            icons[i].pixels[p] = uint32_t(p * 2654435761u) ^ uint32_t(i);
        ASSERT_TRUE(session_file_prepare_entry(f, int16_t(i), icons[i]));
    }
    // Entries took blocks 1-4; the first icon block is 5, its pages handed out
    // from the end (32784, then 16392, then 0); the fourth icon opens block 6.
    const uint32_t want_page[4] = {5 * 65536 + 32784, 5 * 65536 + 16392, 5 * 65536, 6 * 65536 + 32784};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(load_be32(&f->index[kNewFileEntryTable + size_t(i) * kEntryBytes + 40]), want_page[i]) << i;
    // The free list starts with the next page that would be handed out, the middle one of block 6.
    EXPECT_EQ(load_be32(&f->index[26]), 6u * 65536 + 16392);
    ASSERT_TRUE(session_file_close(f));

    const Bytes b = bytes();
    const uint8_t rect[8] = {0, 0, 0, 0, 0, 64, 0, 64};
    // Four 16-bit numbers: top 0, left 0, bottom 64, right 64.
    EXPECT_EQ(std::memcmp(&b[want_page[1]], rect, 8), 0);
    // Pixels follow the rectangle as big-endian 32-bit values; number 10 is at byte 48 of the
    // page.
    EXPECT_EQ(load_be32(&b[want_page[1] + 8 + 4 * 10]), icons[1].pixels[10]);
    EXPECT_EQ(load_be32(&b[6 * 65536 + 16392]), 6u * 65536); // the free pages' chain
    f = open();
    ASSERT_NE(f, nullptr);
    SessionIcon back;
    ASSERT_TRUE(session_file_read_entry(f, 3, &back));
    EXPECT_EQ(back.pixels, icons[3].pixels);

    // A deleted entry's page goes to the head of the free list.
    ASSERT_TRUE(session_file_delete_entry(f, 0));
    // The next icon would reuse this page before the two left in block 6.
    EXPECT_EQ(load_be32(&f->index[26]), want_page[0]);
    ASSERT_TRUE(session_file_close(f));
    // A free page keeps the link to the next free page in its first four bytes, here to the former
    // head.
    EXPECT_EQ(load_be32(&bytes()[want_page[0]]), 6u * 65536 + 16392);
}

TEST_F(SessionFileTest, ReopeningWithAnotherPermission)
{
    create();
    SessionFile* reading = open(kOktPermRead);
    ASSERT_NE(reading, nullptr);
    // Opening the same file again with the same permission gives the object already open.
    EXPECT_EQ(open(kOktPermRead), reading);
    SessionFileStream s;
    ASSERT_TRUE(session_file_bind_session(&s, reading));
    // Binding works on a file opened for reading, but a new entry would change it.
    EXPECT_FALSE(session_file_new_entry(reading, &s));
    SessionFile* writing = open(kOktPermReadWrite);
    EXPECT_EQ(writing, reading); // the sessions using it keep their pointer
    EXPECT_EQ(open_session_files().size(), 1u);
    EXPECT_EQ(writing->permission, kOktPermReadWrite);
    // The stream was bound before the permission changed and needs no new binding.
    EXPECT_TRUE(session_file_new_entry(writing, &s));
    session_file_end(&s, true);
}

TEST_F(SessionFileTest, ReadersRefuseWritingAndSeekingPastTheEnd)
{
    create();
    SessionFile* f = open();
    ASSERT_NE(f, nullptr);
    write_entry(f, filler_bytes(500, 11), 500, "Read me");
    SessionFileStream s;
    ASSERT_TRUE(session_file_bind_session(&s, f));
    ASSERT_TRUE(session_file_open_entry(f, &s, 0, nullptr));
    const uint8_t byte = 1;
    EXPECT_FALSE(session_file_write(&s, &byte, 1, false));
    // The entry has 500 bytes. Position 500, its end, is allowed; 501 is not, because a reader
    // cannot make the entry longer.
    EXPECT_FALSE(session_file_seek(&s, 501));
    EXPECT_FALSE(session_file_seek(&s, -1));
    EXPECT_TRUE(session_file_seek(&s, 500));
    // Three calls were refused but only two messages logged, so one of the refused seeks is
    // silent.
    EXPECT_EQ(script_message_log(), (std::vector<int16_t>{kSfNotOpenForWriting, kSfSeekPastEnd}));
    // Comes after the check of the log, so its outcome is judged by the return value alone.
    EXPECT_FALSE(session_file_open_entry(f, &s, 5, nullptr));
    session_file_end(&s, false);
}

TEST_F(SessionFileTest, PeekAndSeekAcrossABlockBoundary)
{
    create();
    SessionFile* f = open();
    ASSERT_NE(f, nullptr);
    const Bytes data = filler_bytes(70000, 23);
    write_entry(f, data, 70000, "Peek");
    SessionFileStream s;
    ASSERT_TRUE(session_file_bind_session(&s, f));
    ASSERT_TRUE(session_file_open_entry(f, &s, 0, nullptr));
    // With no destination the bytes are skipped; this leaves the position six bytes before the end
    // of the first block.
    ASSERT_TRUE(session_file_read(&s, nullptr, 65530));
    uint8_t peek[10];
    // Six bytes come from the first block and four from the second, yet the position must not
    // move.
    ASSERT_TRUE(session_file_read_direct(&s, peek, 10));
    EXPECT_EQ(std::memcmp(peek, &data[65530], 10), 0);
    EXPECT_EQ(s.position, 65530);
    EXPECT_EQ(session_bytes_remaining(&s), 70000 - 65530);
    ASSERT_TRUE(session_file_seek(&s, 69995));
    // Only five bytes remain at 69995, and a peek gives all it was asked for or fails.
    EXPECT_FALSE(session_file_read_direct(&s, peek, 6));
    ASSERT_TRUE(session_file_seek(&s, 65000));
    uint8_t got[1000];
    // From 65000 the read takes 536 bytes of the first block and 464 of the second.
    ASSERT_TRUE(session_file_read(&s, got, 1000));
    EXPECT_EQ(std::memcmp(got, &data[65000], 1000), 0);
    // Going back needs the first block again after the second one was in use.
    ASSERT_TRUE(session_file_seek(&s, 10));
    ASSERT_TRUE(session_file_read(&s, got, 10));
    EXPECT_EQ(std::memcmp(got, &data[10], 10), 0);
    session_file_end(&s, false);
}

TEST_F(SessionFileTest, SeekPastTheEndOfAWrittenEntryAppendsZeros)
{
    create();
    SessionFile* f = open();
    ASSERT_NE(f, nullptr);
    SessionFileStream s;
    ASSERT_TRUE(session_file_bind_session(&s, f));
    ASSERT_TRUE(session_file_new_entry(f, &s));
    const uint8_t head[2] = {0xAB, 0xCD};
    ASSERT_TRUE(session_file_write(&s, head, 2, false));
    // A writer may seek past the end, unlike a reader: the entry grows to the position. The gap
    // crosses a block boundary, so both the rest of the first block and the new block must be
    // zeroed.
    ASSERT_TRUE(session_file_seek(&s, 70000));
    ASSERT_TRUE(session_file_end(&s, true));
    Bytes want(70000, 0);
    want[0] = 0xAB;
    want[1] = 0xCD;
    EXPECT_EQ(read_entry(f, 0, 70000), want);
}

// A live reader follows the automatic recording block by block, sees only
// what was written after it attached, and never takes a token apart.
TEST_F(SessionFileTest, LiveReaderFollowsTheAutomaticRecording)
{
    create();
    SessionFile* f = open();
    ASSERT_NE(f, nullptr);
    SessionFileStream writer, reader;
    ASSERT_TRUE(session_file_bind_session(&writer, f));
    ASSERT_TRUE(session_file_bind_session(&reader, f));
    ASSERT_TRUE(session_file_new_entry(f, &writer));
    // Set directly on the stream, in place of session_mark_automatic, which works on a whole
    // session.
    writer.flags |= kStreamAutomatic;
    const Bytes before = filler_bytes(100, 12);
    ASSERT_TRUE(session_file_write(&writer, before.data(), 100, false));
    session_attach_to(&reader, &writer);
    // The reader starts at the writer's current position, so the 100 bytes already written do not
    // count as waiting.
    EXPECT_EQ(session_bytes_remaining(&reader), 0);

    const Bytes data = filler_bytes(300000, 13);
    Bytes got(data.size());
    size_t written = 0, read = 0;
    const size_t token = 1234;
    // Each round writes up to 1234 bytes and reads up to 999, so the reader falls behind by 235
    // bytes a round. Writing is done after 244 rounds, and the rest only drain what is left. On
    // the way the reader meets data that is still in the writer's buffer as well as blocks already
    // passed on.
    while (read < data.size()) {
        const size_t n = std::min(token, data.size() - written);
        if (n > 0) {
            ASSERT_TRUE(session_file_write(&writer, data.data() + written, int32_t(n), false));
            written += n;
        }
        // Data counts as waiting as soon as it is written, without a flush or a full block.
        EXPECT_EQ(session_bytes_remaining(&reader), int32_t(written - read));
        // Asking for more than there is consumes nothing.
        const int32_t position = reader.position;
        // One byte too many fails as a whole. This is what keeps a token together: its reader can
        // simply ask again later.
        EXPECT_FALSE(session_file_read(&reader, got.data() + read, int32_t(written - read + 1)));
        ASSERT_EQ(reader.position, position);
        const size_t take = std::min<size_t>(written - read, 999);
        if (take >= 8) {
            uint8_t peek[8];
            ASSERT_TRUE(session_file_read_direct(&reader, peek, 8));
            EXPECT_EQ(std::memcmp(peek, data.data() + read, 8), 0);
        }
        ASSERT_TRUE(session_file_read(&reader, got.data() + read, int32_t(take)));
        read += take;
    }
    EXPECT_EQ(got, data);
    EXPECT_TRUE(session_file_end(&reader, false));
    // The link runs both ways, so ending the reader must clear the writer's pointer to it before
    // the writer goes on.
    EXPECT_EQ(writer.attached_reader, nullptr);
    EXPECT_TRUE(session_file_end(&writer, true));
    // Both streams counted as users of the file, and both must be counted off.
    EXPECT_EQ(f->users, 0);
}

// Block 0 holds the index: it is never handed out, not even when its bit
// is found clear in an otherwise full bitmap.
TEST_F(SessionFileTest, FullBitmapRefusesANewEntryAndLeavesTheIndex)
{
    create();
    Bytes b = bytes();
    std::fill(b.begin() + kNewFileBitmap, b.end(), 0xFF);
    // 0xFE leaves only bit 0 clear, so a plain search for a free bit would come up with the index
    // block.
    b[kNewFileBitmap] = 0xFE;
    put(b);
    SessionFile* f = open();
    ASSERT_NE(f, nullptr);
    const std::vector<uint8_t> index = f->index;
    SessionFileStream s;
    ASSERT_TRUE(session_file_bind_session(&s, f));
    EXPECT_FALSE(session_file_new_entry(f, &s));
    // A refused entry must leave no half-made slot, element or count behind.
    EXPECT_EQ(f->index, index);
    // The bound stream does not stay counted as a user once the new entry is refused.
    EXPECT_EQ(f->users, 0);
}

TEST_F(SessionFileTest, WritingOnIntoAFullFileFails)
{
    create();
    Bytes b = bytes();
    std::fill(b.begin() + kNewFileBitmap, b.end(), 0xFF);
    b[kNewFileBitmap] = 0x01; // only blocks 1 to 7 free
    put(b);
    SessionFile* f = open();
    ASSERT_NE(f, nullptr);
    SessionFileStream s;
    ASSERT_TRUE(session_file_bind_session(&s, f));
    ASSERT_TRUE(session_file_new_entry(f, &s));
    // One byte more than the seven free blocks can hold.
    const Bytes data = filler_bytes(7 * 65536 + 1, 14);
    EXPECT_FALSE(session_file_write(&s, data.data(), int32_t(data.size()), false));
    EXPECT_TRUE(s.write_failed);
    // What fitted is kept: the length is 458752, seven full blocks, although the call as a whole
    // failed.
    EXPECT_EQ(session_file_entry_size(f, 0), 7 * 65536);
    // The failure sticks to the stream, so even a single byte is refused from then on.
    EXPECT_FALSE(session_file_write(&s, data.data(), 1, false));
    session_file_end(&s, true);
    // Ending the stream still leaves an entry that reads back in full up to the point of failure.
    EXPECT_EQ(read_entry(f, 0, 65536), Bytes(data.begin(), data.end() - 1));
}

// A block that cannot be written is reported at once and stays in the
// buffer; nothing after it is written.
TEST_F(SessionFileTest, FailedBlockWriteIsReportedAndKeepsTheBuffer)
{
    create();
    SessionFile* f = open();
    ASSERT_NE(f, nullptr);
    SessionFileStream s;
    ASSERT_TRUE(session_file_bind_session(&s, f));
    ASSERT_TRUE(session_file_new_entry(f, &s));
    s.flags |= kStreamAutomatic; // through the write slots
    // The file's reference now refuses writes, as a full or failing disk would.
    int16_t read_only = 0;
    // A second reference to the same file, open for reading only.
    ASSERT_EQ(OktHOpen(volume_, dir_, Counted("Scripts"), kOktPermRead, &read_only), kOktNoErr);
    const int16_t writable = f->refNum;
    f->refNum = read_only;
    const Bytes data = filler_bytes(65537, 15);
    // The last byte is the one that needs the full first block handed over, so the write fails
    // there.
    EXPECT_FALSE(session_file_write(&s, data.data(), int32_t(data.size()), false));
    EXPECT_NE(s.slots[size_t(s.slot_in_use)].result, 0);
    // Had filling moved on to block_b, the block that was not written would be lost at the next
    // hand-over.
    EXPECT_EQ(s.buffer, s.block_a.get()); // not handed on
    EXPECT_TRUE(s.flags & kStreamBufferDirty);
    EXPECT_EQ(std::memcmp(s.buffer, data.data(), 65536), 0);
    EXPECT_FALSE(session_file_write(&s, data.data(), 1, false));
    // The file's own reference is put back before the stream ends, because ending still has the
    // dirty buffer to write and closing must not use the reference closed on the next line.
    f->refNum = writable;
    OktFSClose(read_only);
    session_file_end(&s, true);
}

// A damaged index is refused with its message; the file stays closed and unchanged.
struct DamageCase {
    // Becomes part of the gtest name, so it must be unique and made of letters and digits.
    const char* name;
    // Changes the bytes of the closed file in place, and may shorten them. A plain function
    // pointer is enough because the lambdas capture nothing.
    void (*damage)(Bytes&);
    // The one message that opening the file must log.
    int16_t message;
};

// The fixture: one entry of two blocks (1, 2) and an icon page in block 3.
constexpr size_t kFirstEntry = kNewFileEntryTable;

// Each case breaks one rule and leaves the rest of the fixture as it was, so the expected message
// is unambiguous. Many values sit just past a limit: 797 slots for a capacity of 796, a length of
// 131073 for a chain of 131072 bytes, a bitmap at 57343 that would end one byte early. Moving the
// entry table to 2000 makes it end at 43392, inside the block map. In the bitmap 0x0D clears the
// bit of block 1, which the entry uses. Icon pages must start at 0, 16392 or 32784 of an icon
// block.
const DamageCase kDamageCases[] = {
    {"IndexSizeOver100", [](Bytes& b) { store_be16(&b[6], 101); }, kSfBadIndexSize},
    {"CapacityZero", [](Bytes& b) { store_be16(&b[2], 0); }, kSfBadCapacity},
    {"CapacityTooLarge", [](Bytes& b) { store_be16(&b[2], 1024); }, kSfBadCapacity},
    {"EntryTableOverBlockMap", [](Bytes& b) { store_be32(&b[10], 2000); }, kSfBadCapacity},
    {"SlotsOverCapacity", [](Bytes& b) { store_be16(&b[0], 797); }, kSfBadSlotsInUse},
    {"NoElements", [](Bytes& b) { store_be16(&b[4], 0); }, kSfBadElementCount},
    {"BlockMapOverBitmap", [](Bytes& b) { store_be32(&b[14], 50000); }, kSfBadElementCount},
    {"BitmapNotAtTheEnd", [](Bytes& b) { store_be32(&b[18], 57343); }, kSfBadBitmapOffset},
    {"BlockCountPastReach", [](Bytes& b) { store_be16(&b[8], 40000); }, kSfBadBlockNumber},
    {"NameLongerThan31", [](Bytes& b) { b[kFirstEntry] = 32; }, kSfDamagedEntry},
    {"ChainOffsetBetweenElements", [](Bytes& b) { store_be16(&b[kFirstEntry + 32], kNewFileBlockMap + 1); },
     kSfBadElementOffset},
    {"ChainOffsetOutsideMap", [](Bytes& b) { store_be16(&b[kFirstEntry + 32], 100); }, kSfBadElementOffset},
    {"ChainBlockZero", [](Bytes& b) { store_be16(&b[kNewFileBlockMap + 2], 0); }, kSfBadBlockNumber},
    {"ChainBlockPastCount", [](Bytes& b) { store_be16(&b[kNewFileBlockMap + 2], 9); }, kSfBadBlockNumber},
    {"ChainBlockNotTaken", [](Bytes& b) { b[kNewFileBitmap] = 0x0D; }, kSfBadBlockNumber},
    {"ChainLoops", [](Bytes& b) { store_be16(&b[kNewFileBlockMap + 4], kNewFileBlockMap); }, kSfDamagedEntry},
    {"LastElementWrong", [](Bytes& b) { store_be16(&b[kFirstEntry + 34], kNewFileBlockMap); },
     kSfDamagedEntry},
    {"LengthPastTheChain", [](Bytes& b) { store_be32(&b[kFirstEntry + 36], 131073); }, kSfDamagedEntry},
    {"LengthShortOfTheChain", [](Bytes& b) { store_be32(&b[kFirstEntry + 36], 65535); }, kSfDamagedEntry},
    {"IconPageMisplaced", [](Bytes& b) { store_be32(&b[kFirstEntry + 40], 3 * 65536 + 8); }, kSfDamagedEntry},
    {"IconPageInADataBlock", [](Bytes& b) { store_be32(&b[kFirstEntry + 40], 65536); }, kSfDamagedEntry},
    {"IconPageInTheIndex", [](Bytes& b) { store_be32(&b[kFirstEntry + 40], 16392); }, kSfDamagedEntry},
    {"FreeElementListLoops", [](Bytes& b) { store_be16(&b[kNewFileBlockMap + 12], kNewFileBlockMap + 8); },
     kSfBadElementOffset},
    {"FreeElementHeadOdd", [](Bytes& b) { store_be32(&b[22], kNewFileBlockMap + 2); }, kSfBadElementOffset},
    {"FreeIconPageMisplaced", [](Bytes& b) { store_be32(&b[26], 3 * 65536 + 4); }, kSfDamagedEntry},
    {"FreeIconPageIsTheEntrys", [](Bytes& b) { store_be32(&b[26], 3 * 65536 + 32784); }, kSfDamagedEntry},
    {"FreeIconPageLinkIntoData", [](Bytes& b) { store_be32(&b[3 * 65536 + 16392], 65536); }, kSfDamagedEntry},
    {"FreeIconPagesLoop", [](Bytes& b) { store_be32(&b[3 * 65536], 3 * 65536 + 16392); }, kSfDamagedEntry},
    {"SecondEntrySharesABlock",
     [](Bytes& b) {
         // Slot 1 claims block 2 through a free element taken off the list.
         store_be16(&b[0], 2);
         // The fixture's chain uses elements 0 and 1, so element 2 is the head of the free list.
         // The list is moved on to element 3, which leaves the shared block as the thing that is
         // wrong.
         const size_t e1 = kFirstEntry + kEntryBytes, el = kNewFileBlockMap + 8;
         b[e1] = 1;
         store_be16(&b[e1 + 32], el);
         store_be16(&b[e1 + 34], el);
         store_be32(&b[e1 + 48], 1);
         store_be32(&b[22], el + 4);
         store_be16(&b[el], 0);
         store_be16(&b[el + 2], 2);
     },
     kSfDamagedEntry},
    {"TruncatedIndex", [](Bytes& b) { b.resize(60000); }, kSfIndexReadFailed},
};

class SessionFileDamage : public SessionFileTest, public testing::WithParamInterface<DamageCase> {};

TEST_P(SessionFileDamage, IsRefusedWithItsMessage)
{
    create();
    SessionFile* f = open();
    ASSERT_NE(f, nullptr);
    // 100000 bytes make the two blocks, 1 and 2, that the cases count on.
    write_entry(f, filler_bytes(100000, 16), 5000, "Damaged");
    ASSERT_TRUE(session_file_prepare_entry(f, 0, SessionIcon{}));
    ASSERT_TRUE(session_file_close(f));
    Bytes b = bytes();
    // The cases write at fixed offsets; if allocation ever changes, these checks fail here instead
    // of letting a case damage the wrong field.
    ASSERT_EQ(load_be16(&b[kFirstEntry + 32]), kNewFileBlockMap); // the fixture's layout
    ASSERT_EQ(load_be32(&b[kFirstEntry + 40]), 3u * 65536 + 32784);
    GetParam().damage(b);
    put(b);
    // Drops whatever building the fixture logged, so that the comparison below sees only the
    // refusal.
    clear_script_message_log();
    EXPECT_EQ(open(), nullptr);
    // Exactly one message: checking stops at the first rule broken.
    EXPECT_EQ(script_message_log(), std::vector<int16_t>{GetParam().message});
    EXPECT_TRUE(open_session_files().empty());
    // Refusing must not repair or rewrite anything on disk.
    EXPECT_EQ(bytes(), b);
}

INSTANTIATE_TEST_SUITE_P(Cases, SessionFileDamage, testing::ValuesIn(kDamageCases),
                         [](const testing::TestParamInfo<DamageCase>& c) {
                             return std::string(c.param.name);
                         });

// An icon page whose rectangle is not 64 x 64 is refused when it is read.
TEST_F(SessionFileTest, DamagedIconPageIsRefusedOnRead)
{
    create();
    SessionFile* f = open();
    ASSERT_NE(f, nullptr);
    write_entry(f, filler_bytes(10, 17), 10, "One");
    ASSERT_TRUE(session_file_prepare_entry(f, 0, SessionIcon{}));
    ASSERT_TRUE(session_file_close(f));
    Bytes b = bytes();
    const uint32_t page = load_be32(&b[kFirstEntry + 40]);
    // The rectangle is top, left, bottom, right in 16 bits each, so the bottom is at byte 4.
    store_be16(&b[page + 4], 65); // bottom 65
    put(b);
    f = open();
    // Opening succeeds because the rectangle is checked only when the icon is read.
    ASSERT_NE(f, nullptr);
    SessionIcon icon;
    // A marker that shows the caller's icon is left alone when the read fails.
    icon.pixels[0] = 0x123456;
    EXPECT_FALSE(session_file_read_entry(f, 0, &icon));
    EXPECT_EQ(icon.pixels[0], 0x123456u);
    EXPECT_EQ(script_message_log(), std::vector<int16_t>{kSfDamagedEntry});
}

// Truncated and flipped copies of a real file: each is refused cleanly or,
// when it still holds together, can be listed, read, changed and closed.
TEST_F(SessionFileTest, MutatedFilesNeverCrash)
{
    create();
    SessionFile* f = open();
    ASSERT_NE(f, nullptr);
    write_entry(f, filler_bytes(150000, 19), 4000, "Long");
    write_entry(f, filler_bytes(3000, 20), 3000, "Short");
    ASSERT_TRUE(session_file_prepare_entry(f, 1, SessionIcon{}));
    ASSERT_TRUE(session_file_close(f));
    const Bytes good = bytes();

    // A fixed seed makes every run try the same 300 files, so a failing round can be repeated.
    uint32_t x = 99;
    auto next = [&x] { return x = x * 1664525u + 1013904223u; };
    int opened = 0;
    for (int round = 0; round < 300; ++round) {
        Bytes b = good;
        // Every tenth round cuts the file at a random length, possibly 0; the others flip one to
        // three bits.
        if (round % 10 == 0) {
            b.resize(next() % b.size());
        } else {
            // Mostly the index's live parts: header, the two entries, the
            // first elements, the bitmap's first bytes.
            const size_t spots[] = {next() % 30, kFirstEntry + next() % (2 * kEntryBytes),
                                    kNewFileBlockMap + next() % 40, kNewFileBitmap + next() % 4,
                                    next() % b.size()};
            for (int flips = 1 + int(next() % 3); flips > 0; --flips)
                b[spots[next() % 5]] ^= uint8_t(1u << (next() % 8));
        }
        put(b);
        clear_script_message_log();
        f = open();
        if (!f) {
            // A refused file gives exactly one message, and its number must lie within the range
            // checked below.
            ASSERT_EQ(script_message_log().size(), 1u) << round;
            EXPECT_GE(script_message_log()[0], 2);
            EXPECT_LE(script_message_log()[0], 16);
            continue;
        }
        ++opened;
        for (int16_t n = 0; n < session_file_used_count(f); ++n) {
            const int16_t index = session_file_nth_used_entry(f, n);
            SessionFileStream s;
            ASSERT_TRUE(session_file_bind_session(&s, f));
            if (session_file_open_entry(f, &s, index, nullptr)) {
                Bytes sink(4096);
                int32_t total = 0;
                // Reads only whole pieces of 4096, so up to 4095 bytes at the end stay unread and
                // the total is at most the entry's length. The loop ends because a read past the
                // end fails.
                while (session_file_read(&s, sink.data(), 4096))
                    total += 4096;
                EXPECT_LE(total, session_file_entry_size(f, index));
            }
            session_file_end(&s, false);
            SessionIcon icon;
            (void)session_file_read_entry(f, index, &icon);
        }
        SessionFileStream w;
        ASSERT_TRUE(session_file_bind_session(&w, f));
        // A flipped bitmap or free list may leave no usable block, so failure is accepted here;
        // the stream is ended in either case.
        if (session_file_new_entry(f, &w)) {
            const Bytes data = filler_bytes(70000, 21);
            (void)session_file_write(&w, data.data(), 70000, false);
            (void)session_file_prepare_entry(f, w.entry, SessionIcon{});
        }
        session_file_end(&w, true);
        // Deleting walks the chains and lists that the flips may have touched, and puts their
        // parts back on the free lists.
        if (session_file_used_count(f) > 0)
            (void)session_file_delete_entry(f, session_file_nth_used_entry(f, 0));
        // Must be closed before the next round puts another file in its place and opens it.
        session_file_close(f);
    }
    // Without this the test would pass even if every copy were refused and the reading and
    // changing above never ran.
    EXPECT_GT(opened, 0);
}

} // namespace
