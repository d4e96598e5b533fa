// The pre-built brush file: the path hash, the names of a path, the file's
// layout byte by byte, first-fit allocation with merging, a full directory,
// and damaged files and failed writes.
#include "brush/prebuilt_brush_file.h"

#include <signal.h>
#include <sys/resource.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "brush/brush_packing.h"
#include "brush/build_state.h"
#include "brush/dab_builder.h"
#include "brush/variant_record.h"
#include "platform/okt_memory.h"
#include "script/player.h"
#include "shell/alerts.h"
#include "tests/brush/dab_builder_fixture.h"
#include "tests/support/temp_folder.h"
#include "toolkit/le_io.h"
#include "toolkit/result_codes.h"

namespace {

// Park-Miller by plain 64-bit modular arithmetic, independent of Schrage's form.
int32_t reference_next(int32_t x)
{
    // The product of a 31-bit value and 16807 stays below 2^46, so 64 bits hold it without
    // overflow. Starting from 1 it gives 16807, then 16807 * 16807 = 282475249. For 0 and for 2^31
    // - 1 it gives 0, unlike park_miller_next, so the two agree only for inputs strictly between
    // those ends.
    return int32_t(int64_t(x) * 16807 % 0x7FFFFFFF);
}

// The hash worked from its description with the reference step.
int32_t reference_hash(const std::string& text)
{
    // Rounds the length up to a multiple of four with zero bytes: 5 characters become (5 + 3) / 4
    // * 4 = 8. An empty text stays empty, so the loop does not run at all.
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.resize((bytes.size() + 3) / 4 * 4, 0);
    uint32_t h = 0;
    for (size_t i = 0; i < bytes.size(); i += 4) {
        // Packs the group with its first byte highest: "abcd" gives 0x61626364. The bytes are
        // unsigned, so a character above 127 does not spread its sign bit into the others.
        h ^= uint32_t(bytes[i]) << 24 | uint32_t(bytes[i + 1]) << 16 | uint32_t(bytes[i + 2]) << 8 |
             bytes[i + 3];
        h &= 0x7FFFFFFF;
        // A multiplicative generator stays at 0 once it gets there, so 0 is replaced by 1 before
        // stepping.
        h = h == 0 ? 1 : h;
        h = uint32_t(reference_next(reference_next(int32_t(h))));
    }
    // Clears bits 24, 19 and 9.
    h &= 0xFEF7FDFF;
    // Rotates right by 11 and drops the top bit. Bit 9, cleared above, lands in bit 30, so the
    // value is below 2^30 and the last step starts inside the generator's proper range. Its result
    // is therefore never 0, which leaves 0 free to mean "no hash".
    h = (h >> 11 | h << 21) & 0x7FFFFFFF;
    return reference_next(h == 0 ? 1 : int32_t(h));
}

// The hash function takes a whole buffer, not just a string, so the text is copied with its
// terminator into one of the full size. The filler sets what lies behind the terminator. The text
// must be shorter than kBrushPathBuffer.
int32_t hash_of(const std::string& text, char filler = 0)
{
    std::vector<char> buffer(kBrushPathBuffer, filler);
    std::memcpy(buffer.data(), text.c_str(), text.size() + 1);
    return brush_path_hash(buffer.data());
}

// Checks both the ordinary sequence and the two ends, where the reference step above cannot serve
// as a model.
TEST(ParkMillerNext, MinimalStandardSequenceAndSchragesEnds)
{
    // The generator's published first values from a seed of 1.
    int32_t x = 1;
    // The assignment inside the check carries each output into the next round, so an error at one
    // step also shows in those after it.
    for (const int32_t want : {16807, 282475249, 1622650073, 984943658, 1144108930})
        EXPECT_EQ(x = park_miller_next(x), want);
    // Schrage's form never gives 0: t = 0 becomes 2^31 - 1.
    EXPECT_EQ(park_miller_next(0), 0x7FFFFFFF);
    // Schrage's split of 2^31 - 1 by 16807 has quotient 127773 and remainder 2836. For this input
    // the division by 127773 gives 16807 with 2836 left, so t = 16807 * 2836 - 2836 * 16807 = 0,
    // and adding the modulus gives 2^31 - 1 again.
    EXPECT_EQ(park_miller_next(0x7FFFFFFF), 0x7FFFFFFF);
    // The largest product that folds twice.
    EXPECT_EQ(park_miller_next(0x7FFFFFFE), reference_next(0x7FFFFFFE));
}

// Fixed numbers, so that a mistake shared by the hash and reference_hash would still show. The
// empty path has no groups: its 0 is replaced by 1, and one step gives 16807.
TEST(BrushPathHash, DocumentedValues)
{
    EXPECT_EQ(hash_of(""), 16807);
    EXPECT_EQ(hash_of("abc"), 665120232);
}

// Compares the hash with the reference for lengths on and off a group boundary.
TEST(BrushPathHash, GroupsOfFourBytes)
{
    // Four characters are one group; five are two, the second padded with
    // zeros, whatever the buffer held after the text.
    for (const std::string text : {"abcd", "abcde", "/Lumarti8/Brushes/Lib/Oils/Round.xml"}) {
        EXPECT_EQ(hash_of(text), reference_hash(text)) << text;
        EXPECT_EQ(hash_of(text, 'x'), reference_hash(text)) << text << " after filler";
    }
    // The second group "e" with three zeros is mixed in and stepped on its own, so the longer text
    // does not collapse into the shorter.
    EXPECT_NE(hash_of("abcd"), hash_of("abcde"));
}

// The limit is inclusive: a path of exactly kLongestHashedPath bytes is hashed, one byte more
// returns 0. Callers can take that 0 as "no record possible", as the cache tests do with a long
// path.
TEST(BrushPathHash, LongestPathOnly)
{
    EXPECT_EQ(hash_of(std::string(kLongestHashedPath, 'p')),
              reference_hash(std::string(kLongestHashedPath, 'p')));
    EXPECT_EQ(hash_of(std::string(kLongestHashedPath + 1, 'p')), 0);
    // No terminator inside the buffer at all.
    std::vector<char> full(kBrushPathBuffer, 'q');
    EXPECT_EQ(brush_path_hash(full.data()), 0);
}

// Components that the path lacks are expected as empty strings, never as null pointers.
struct SplitCase {
    const char* path;
    const char* library;
    const char* category;
    const char* variant;
};
const SplitCase kSplitCases[] = {
    {"/opt/Lumarti8/Brushes/Lumarti8 Brushes/Oils/Round Camelhair.xml", "Lumarti8 Brushes", "Oils",
     "Round Camelhair"},
    {"Oils/Round.xml", "", "Oils", "Round"},
    {"Round.xml", "", "", "Round"},
    // Each name is cut to 31 bytes.
    {"/L/C/abcdefghijklmnopqrstuvwxyz0123456789.xml", "L", "C", "abcdefghijklmnopqrstuvwxyz01234"},
};

// Names are taken from the end of the path: the last component without its .xml is the variant,
// the one before it the category, then the library. Folders further up are ignored, and a bare
// file name leaves the other two empty. The cut to 31 bytes leaves room for a terminator in the
// 32-byte name fields of a directory entry.
TEST(SplitVariantPath, LastThreeComponents)
{
    for (const SplitCase& c : kSplitCases) {
        const VariantPathNames names = split_variant_path(c.path);
        EXPECT_STREQ(names.library, c.library) << c.path;
        EXPECT_STREQ(names.category, c.category) << c.path;
        EXPECT_STREQ(names.variant, c.variant) << c.path;
    }
}

// ---- The file

constexpr uint32_t kDataStart = 114690;

// A half-open range of file offsets. An end of 0 marks the open-ended node after the last record,
// which has no upper limit. The defaulted comparison lets whole lists be compared in one check.
struct Extent {
    uint32_t start, end;
    friend bool operator==(const Extent&, const Extent&) = default;
};

// Copies the free list into plain values, in list order, so a test can compare order and merging
// at once.
std::vector<Extent> free_extents(const CBrushFile& file)
{
    std::vector<Extent> out;
    // The list is circular and its head is a bare link, not an extent. The walk has to stop on
    // reaching the head again, before the cast below would treat it as a node.
    for (const CQueue* link = file.free_list().next; link != &file.free_list(); link = link->next) {
        const auto* node = static_cast<const BrushFileExtent*>(link);
        out.push_back({node->start, node->end});
    }
    return out;
}

// The caller owns the returned handle and has to dispose of it. A handle points to the block's
// pointer, hence the single dereference to reach the bytes.
OktHandle handle_of(const std::vector<uint8_t>& bytes)
{
    OktHandle h = OktNewHandle(int32_t(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

// Bytes rise by 7 and wrap modulo 256: seed 3 gives 3, 10, 17 and so on. Different seeds give
// different records, so a record read from the wrong offset does not compare equal.
std::vector<uint8_t> pattern(size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(seed + i * 7);
    return bytes;
}

// Takes over the handle, copies its bytes and then disposes of it, in that order. A null handle
// becomes an empty vector, so a missing record shows up as empty.
std::vector<uint8_t> bytes_of(OktHandle h)
{
    if (h == nullptr)
        return {};
    std::vector<uint8_t> out(reinterpret_cast<uint8_t*>(*h),
                             reinterpret_cast<uint8_t*>(*h) + OktGetHandleSize(h));
    OktDisposeHandle(h);
    return out;
}

// Each test gets a path in its own temporary folder but no file yet. The layout tests call
// Create(), while the damaged-file tests write their own image to the path first.
class BrushFileTest : public TempFolderTest {
  protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        path_ = Path("Pre-Built Brush File");
    }
    // Also runs when a test never opened file_, in which case the argument is null.
    void TearDown() override { close_brush_file(file_); }

    void Create()
    {
        ASSERT_TRUE(create_brush_file(TQZString1023(path_.c_str())));
        Reopen();
    }
    // Closes before opening, so the new object has to rebuild its directory and free list from
    // what is on disk. Tests use this to tell a change that was stored from one that lived in
    // memory alone.
    void Reopen()
    {
        close_brush_file(file_);
        file_ = open_brush_file(TQZString1023(path_.c_str()));
        ASSERT_NE(file_, nullptr);
    }
    // A record of `size` bytes under its own path (and hash).
    int16_t Add(const std::string& path, const std::vector<uint8_t>& bytes, int32_t key = 0)
    {
        // A key of 0 stands for "use the path's hash"; no hashed path yields 0, so the two cannot
        // clash. The handle is disposed of here whatever Add returned, so the file gets no
        // ownership of it.
        OktHandle h = handle_of(bytes);
        const int16_t index = file_->Add(h, key != 0 ? key : hash_of(path), path.c_str());
        OktDisposeHandle(h);
        return index;
    }
    std::vector<uint8_t> Load(const std::string& path, int32_t key = 0)
    {
        // An absent record comes back as an empty vector, which is how the tests check for
        // removal.
        return bytes_of(file_->Load(key != 0 ? key : hash_of(path), path.c_str()));
    }
    void Remove(const std::string& path) { file_->Remove(hash_of(path), path.c_str()); }
    uint32_t OffsetOf(int16_t index) const
    {
        // directory() points at the first entry, behind the file's two-byte count, and the
        // record's offset is the third 32-bit field of an entry.
        return load_le32(file_->directory() + index * kBrushFileEntryBytes + 8);
    }

    // Stays the same for the whole test, so closing and reopening reach the same file.
    std::string path_;
    CBrushFile* file_ = nullptr;
};

// The two-byte count is little-endian: 00 04 is 0x0400, or 1024 entries. At 112 bytes each that
// makes 114688 bytes, and with the count 114690, which is kDataStart. The only free extent starts
// there and has no end.
TEST_F(BrushFileTest, NewFileLayout)
{
    Create();
    const std::vector<uint8_t> bytes = read_file_bytes<std::vector<uint8_t>>(path_);
    ASSERT_EQ(bytes.size(), size_t(kNewBrushFileBytes));
    EXPECT_EQ(bytes.size(), 114690u);
    EXPECT_EQ(bytes[0], 0x00);
    EXPECT_EQ(bytes[1], 0x04);
    EXPECT_EQ(std::count(bytes.begin() + 2, bytes.end(), 0), 114688);
    EXPECT_EQ(file_->count(), 1024);
    EXPECT_EQ(free_extents(*file_), (std::vector<Extent>{{kDataStart, 0}}));
}

TEST_F(BrushFileTest, RecordAndEntryBytes)
{
    Create();
    const std::string path = "/p/Lumarti8 Brushes/Oils/Round.xml";
    const std::vector<uint8_t> record = pattern(300, 3);
    ASSERT_EQ(Add(path, record), 0);
    // Closing the file first makes sure the raw read below sees what was really stored.
    Reopen();
    const std::vector<uint8_t> bytes = read_file_bytes<std::vector<uint8_t>>(path_);
    ASSERT_EQ(bytes.size(), kDataStart + 300);
    EXPECT_TRUE(std::equal(record.begin(), record.end(), bytes.begin() + kDataStart));
    // Expected entry: key at 0, in-use flag at 4, offset at 8, size at 12, then three 32-byte
    // names at 16, 48 and 80, which adds up to 112. Starting from zeros also checks that the
    // unused tail of each name is clear.
    std::vector<uint8_t> entry(112, 0);
    store_le32(&entry[0], uint32_t(hash_of(path)));
    store_le32(&entry[4], 1);
    store_le32(&entry[8], kDataStart);
    store_le32(&entry[12], 300);
    std::memcpy(&entry[16], "Lumarti8 Brushes", 16);
    std::memcpy(&entry[48], "Oils", 4);
    std::memcpy(&entry[80], "Round", 5);
    EXPECT_TRUE(std::equal(entry.begin(), entry.end(), bytes.begin() + 2));
    EXPECT_TRUE(file_->Contains(hash_of(path), path.c_str()));
    EXPECT_EQ(Load(path), record);
    Remove(path);
    EXPECT_FALSE(file_->Contains(hash_of(path), path.c_str()));
    Reopen();
    EXPECT_TRUE(Load(path).empty());
    // The freed 300 bytes join the open-ended node, so the list is the same as in a new file.
    EXPECT_EQ(free_extents(*file_), (std::vector<Extent>{{kDataStart, 0}}));
}

// The hash is only a first filter. Two paths may share it, so a match also needs the stored names
// to agree; the key is forced here to get such a collision.
TEST_F(BrushFileTest, EqualKeysToldApartByNames)
{
    Create();
    constexpr int32_t kKey = 12345;
    ASSERT_EQ(Add("/L/Oils/Round.xml", pattern(40, 1), kKey), 0);
    ASSERT_EQ(Add("/L/Oils/Flat.xml", pattern(50, 2), kKey), 1);
    EXPECT_EQ(file_->Find(kKey, "/L/Oils/Flat.xml"), 1);
    EXPECT_EQ(file_->Find(kKey, "/L/Oils/Round.xml"), 0);
    // Same key and same variant name, but another category: still no match.
    EXPECT_EQ(file_->Find(kKey, "/L/Acrylics/Round.xml"), -1);
    EXPECT_EQ(Load("/L/Oils/Flat.xml", kKey), pattern(50, 2));
    EXPECT_EQ(Load("/L/Oils/Round.xml", kKey), pattern(40, 1));
}

TEST_F(BrushFileTest, FreedExtentReusedFirstFit)
{
    Create();
    ASSERT_EQ(Add("/L/C/A.xml", pattern(100, 1)), 0);
    ASSERT_EQ(Add("/L/C/B.xml", pattern(50, 2)), 1);
    // A held offsets 0 to 100 and B 100 to 150 from the start of the data. B stays in use, so the
    // hole cannot merge with the open-ended node behind it.
    Remove("/L/C/A.xml");
    EXPECT_EQ(free_extents(*file_),
              (std::vector<Extent>{{kDataStart, kDataStart + 100}, {kDataStart + 150, 0}}));
    // Smaller: the start of the freed extent. Larger: after the last record.
    ASSERT_EQ(Add("/L/C/C.xml", pattern(60, 3)), 0);
    // C takes 60 of the 100 free bytes and also reuses directory entry 0, leaving a hole from 60
    // to 100.
    EXPECT_EQ(OffsetOf(0), kDataStart);
    ASSERT_EQ(Add("/L/C/D.xml", pattern(200, 4)), 2);
    // 200 bytes do not fit the 40 that are left, so the search goes on to the open-ended node at
    // 150, which then starts at 350.
    EXPECT_EQ(OffsetOf(2), kDataStart + 150);
    // An exact fit takes the whole node.
    ASSERT_EQ(Add("/L/C/E.xml", pattern(40, 5)), 3);
    EXPECT_EQ(OffsetOf(3), kDataStart + 60);
    // The 40 bytes of E used up the hole exactly. Its node has to leave the list, since an empty
    // extent would otherwise remain as a node.
    EXPECT_EQ(free_extents(*file_), (std::vector<Extent>{{kDataStart + 350, 0}}));
    EXPECT_EQ(Load("/L/C/B.xml"), pattern(50, 2));
    EXPECT_EQ(Load("/L/C/E.xml"), pattern(40, 5));
}

TEST_F(BrushFileTest, FreeingBetweenTwoFreeExtentsLeavesOneNode)
{
    Create();
    // Four records of 10 bytes, side by side. D is never removed: it keeps the holes apart from
    // the open-ended node, so the merge below involves just A, B and C.
    for (const char* name : {"A", "B", "C", "D"})
        ASSERT_GE(Add(std::string("/L/C/") + name + ".xml", pattern(10, 0)), 0);
    Remove("/L/C/A.xml");
    Remove("/L/C/C.xml");
    EXPECT_EQ(free_extents(*file_),
              (std::vector<Extent>{
                  {kDataStart, kDataStart + 10}, {kDataStart + 20, kDataStart + 30}, {kDataStart + 40, 0}}));
    // B lies between the holes 0 to 10 and 20 to 30. Freeing it has to join both neighbours into a
    // single node from 0 to 30, not just one of them.
    Remove("/L/C/B.xml");
    EXPECT_EQ(free_extents(*file_),
              (std::vector<Extent>{{kDataStart, kDataStart + 30}, {kDataStart + 40, 0}}));
    // The list built from the directory after reopening is the same.
    Reopen();
    EXPECT_EQ(free_extents(*file_),
              (std::vector<Extent>{{kDataStart, kDataStart + 30}, {kDataStart + 40, 0}}));
}

// One-byte records fill the directory's 1024 entries long before space matters, so the refusal
// comes from the directory alone.
TEST_F(BrushFileTest, FullDirectoryStoresNothingMore)
{
    Create();
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ(Add("/L/C/v" + std::to_string(i) + ".xml", {uint8_t(i)}), i);
    EXPECT_EQ(file_->FindFreeEntry(), -1);
    EXPECT_EQ(Add("/L/C/one more.xml", {1}), -1);
    // The refused record must not have taken any space: the open node starts right after the 1024
    // stored bytes.
    EXPECT_EQ(free_extents(*file_), (std::vector<Extent>{{kDataStart + 1024, 0}}));
    Reopen();
    EXPECT_EQ(Load("/L/C/v0.xml"), std::vector<uint8_t>{0});
    // The stored byte is 1023 modulo 256, that is 255.
    EXPECT_EQ(Load("/L/C/v1023.xml"), std::vector<uint8_t>{uint8_t(1023)});
}

TEST_F(BrushFileTest, FailedWriteLeavesNoEntry)
{
    Create();
    ASSERT_EQ(Add("/L/C/kept.xml", pattern(16, 1)), 0);
    // The file may not grow past its present size: the record's write fails.
    struct sigaction ignore {};
    // Going past the file size limit raises SIGXFSZ, which by default ends the process. With the
    // signal ignored, the write fails with an error instead, and that is the path under test.
    struct sigaction old_action {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &old_action);
    rlimit old_limit{};
    getrlimit(RLIMIT_FSIZE, &old_limit);
    rlimit limit = old_limit;
    // Only the soft limit is lowered, so the old value can be set again later. It lies 8 bytes
    // past the current end, while the record needs 4000, so the write cannot complete.
    limit.rlim_cur = kDataStart + 16 + 8;
    setrlimit(RLIMIT_FSIZE, &limit);
    const int16_t index = Add("/L/C/lost.xml", pattern(4000, 2));
    // Restored before any check runs, because the limit covers the whole process and would also
    // hit other files the test program writes.
    setrlimit(RLIMIT_FSIZE, &old_limit);
    sigaction(SIGXFSZ, &old_action, nullptr);

    EXPECT_EQ(index, -1);
    EXPECT_EQ(file_->Find(hash_of("/L/C/lost.xml"), "/L/C/lost.xml"), -1);
    EXPECT_EQ(file_->FindFreeEntry(), 1);
    // The space reserved for the failed record is back in the list, and the open node again starts
    // right behind the 16 bytes that were kept.
    EXPECT_EQ(free_extents(*file_), (std::vector<Extent>{{kDataStart + 16, 0}}));
    // The same has to hold on disk: the directory read back shows the first record intact and
    // entry 1 still free.
    Reopen();
    EXPECT_EQ(Load("/L/C/kept.xml"), pattern(16, 1));
    EXPECT_EQ(file_->FindFreeEntry(), 1);
}

// ---- Damaged files

std::vector<uint8_t> file_image(int16_t count, size_t data_bytes)
{
    // A zero or negative count gets no directory space but is still stored as given, so such
    // headers can be tried out.
    std::vector<uint8_t> bytes(2 + size_t(count > 0 ? count : 0) * 112 + data_bytes, 0);
    store_le16(bytes.data(), uint16_t(count));
    return bytes;
}

// Writes raw fields without any checks, so an entry can be made wrong on purpose. Library and
// category are fixed, so the matching path is /L/C/ followed by the variant name.
void put_entry(std::vector<uint8_t>& image, int index, uint32_t key, uint32_t in_use, uint32_t offset,
               uint32_t size, const char* variant)
{
    uint8_t* e = image.data() + 2 + index * 112;
    store_le32(e, key);
    store_le32(e + 4, in_use);
    store_le32(e + 8, offset);
    store_le32(e + 12, size);
    std::memcpy(e + 16, "L", 2);
    std::memcpy(e + 48, "C", 2);
    // Copies at most 32 bytes: a name of 32 characters or more fills the field and leaves no
    // terminator.
    std::memcpy(e + 80, variant, std::min<size_t>(std::strlen(variant) + 1, 32));
}

TEST_F(BrushFileTest, DirectoryPastTheEndIsRefused)
{
    std::vector<uint8_t> image = file_image(4, 0);
    // Four entries need 2 + 4 * 112 = 450 bytes; one is taken away, so the directory cannot be
    // read in full.
    image.resize(image.size() - 1);
    ASSERT_TRUE(write_file_bytes(path_, image));
    // Built directly, because Open() returns the error code, where open_brush_file only returns
    // null.
    CBrushFile file{TQZString1023(path_.c_str())};
    EXPECT_EQ(file.Open(), uint32_t(kQZShortTransfer));
    EXPECT_EQ(open_brush_file(TQZString1023(path_.c_str())), nullptr);
    for (int16_t count : {0, -3}) {
        ASSERT_TRUE(write_file_bytes(path_, file_image(count, 0)));
        CBrushFile empty{TQZString1023(path_.c_str())};
        EXPECT_NE(empty.Open(), uint32_t(kQZNoError)) << count;
    }
}

TEST_F(BrushFileTest, UntrustworthyEntriesAreDropped)
{
    constexpr int16_t kCount = 8;
    // The data starts at 2 + 8 * 112 = 898 and the file ends at 998. The entries below are placed
    // relative to these bounds.
    constexpr uint32_t kStart = 2 + kCount * 112;
    std::vector<uint8_t> image = file_image(kCount, 100);
    put_entry(image, 0, 11, 1, kStart, 10, "good");
    // Ends at 95 + 10 = 105 bytes into a data area of 100.
    put_entry(image, 1, 12, 1, kStart + 95, 10, "past the end");
    // Covers 5 to 15 while the first entry covers 0 to 10. The earlier entry is kept and the later
    // one dropped.
    put_entry(image, 2, 13, 1, kStart + 5, 10, "overlaps good");
    put_entry(image, 3, 14, 1, kStart + 20, 10, "0123456789012345678901234567890123");
    put_entry(image, 4, 15, 0, kStart + 40, 10, "not in use");
    // Offset 100 is below 898, so this record would lie within the directory itself.
    put_entry(image, 5, 16, 1, 100, 10, "inside the directory");
    put_entry(image, 6, 17, 1, kStart + 60, 10, "also good");
    std::memset(image.data() + 2 + 3 * 112 + 80, 'x', 32); // no terminator
    ASSERT_TRUE(write_file_bytes(path_, image));
    file_ = open_brush_file(TQZString1023(path_.c_str()));
    ASSERT_NE(file_, nullptr);
    const char* kept[] = {"/L/C/good.xml", "/L/C/also good.xml"};
    EXPECT_EQ(file_->Find(11, kept[0]), 0);
    EXPECT_EQ(file_->Find(17, kept[1]), 6);
    // Dropped entries are cleared to zeros completely. That includes number 4, which was not in
    // use but still carried old fields.
    for (int i : {1, 2, 3, 4, 5}) {
        const uint8_t* e = file_->directory() + i * 112;
        EXPECT_EQ(std::count(e, e + 112, 0), 112) << "entry " << i;
    }
    // The free list is derived from the kept entries alone: 10 to 60 covers the space the dropped
    // ones claimed, and the open node starts at 70 although the file runs on to 100.
    EXPECT_EQ(free_extents(*file_), (std::vector<Extent>{{kStart + 10, kStart + 60}, {kStart + 70, 0}}));
    EXPECT_EQ(file_->FindFreeEntry(), 1);
}

// ---- The program's cache by definition path

class PrebuiltCache : public dab_builder_fixture::DabBuild {
  protected:
    void SetUp() override
    {
        DabBuild::SetUp();
        ASSERT_TRUE(folder_.made());
        const TQZString1023 path((folder_ / "Pre-Built Brush File").c_str());
        ASSERT_TRUE(create_brush_file(path));
        // Replaces the program-wide cache file with one in the temporary folder, which the
        // prebuilt_ functions in the tests below then work on.
        prebuilt_brush_file = open_brush_file(path);
        ASSERT_NE(prebuilt_brush_file, nullptr);
        variant_ = round_variant(6.0f);
        variant_.min_radius_fraction = 0.5f;
    }
    void TearDown() override
    {
        // Closed first and then set to null, so that no later test finds a pointer to a closed
        // file. The playing flag is cleared as well, in case a failed check left it set.
        close_brush_file(prebuilt_brush_file);
        prebuilt_brush_file = nullptr;
        playback_state().playing = 0;
        DabBuild::TearDown();
    }
    // Flattens the live dab table into plain bytes so that two tables can be compared. Each set
    // has phases * phases positions, and those without a mask are skipped.
    static std::vector<std::vector<uint8_t>> table_masks()
    {
        std::vector<std::vector<uint8_t>> out;
        for (int32_t i = 0; i < current_dab_table.set_count; ++i)
            for (int32_t k = 0; k < current_dab_table.sets[i]->phases * current_dab_table.sets[i]->phases;
                 ++k)
                if (const DabMask* m = current_dab_table.sets[i]->mask(k))
                    out.push_back(mask_bytes(*m));
        return out;
    }
    // Looks for the message anywhere in the log. The log has to be cleared beforehand, or an entry
    // from an earlier step would count.
    static bool logged_message(int16_t message)
    {
        return std::any_of(alert_log().begin(), alert_log().end(),
                           [&](const AlertLogEntry& e) { return e.index == message; });
    }

    // Destroyed with the fixture, after TearDown has closed the file that lies in it.
    TempFolder folder_;
    BrushVariant variant_;
    const char* path_ = "/b/Lumarti8 Brushes/Oils/Round.xml";
};

TEST_F(PrebuiltCache, StoredBrushReturnsWithoutABuild)
{
    ASSERT_EQ(build(variant_), kDabBuildDone);
    // Taken before storing, so it serves as the reference both for the loaded table and for the
    // live one after the second store.
    const std::vector<std::vector<uint8_t>> built = table_masks();
    prebuilt_store_current_variant(path_);
    ASSERT_TRUE(prebuilt_has_variant(path_));
    EXPECT_FALSE(prebuilt_has_variant("/b/Lumarti8 Brushes/Oils/Flat.xml"));

    // Changes the radius to 2 and frees the table, so the values checked below can only come from
    // the stored record.
    current_variant.Copy(round_variant(2.0f));
    free_dab_table();
    load_variant_from_prebuilt(path_);
    EXPECT_NE(current_dab_table.packed_dab_handle, nullptr);
    EXPECT_EQ(current_variant.radius, 6.0f);
    EXPECT_FALSE(brush_needs_rebuild());
    EXPECT_EQ(table_masks(), built);
    // Stored again from the live block: the record is replaced, not added.
    prebuilt_store_current_variant(path_);
    // Entry 0 is the only one in use. A second record for the same path would have made the first
    // free entry number 2.
    EXPECT_EQ(prebuilt_brush_file->FindFreeEntry(), 1);
    EXPECT_EQ(table_masks(), built);
}

TEST_F(PrebuiltCache, MissingRecordLeavesTheDabToBeBuilt)
{
    ASSERT_EQ(build(variant_), kDabBuildDone);
    // Cleared after the build, so that message 11 can come only from the load.
    clear_alert_log();
    load_variant_from_prebuilt(path_);
    EXPECT_TRUE(logged_message(11));
    // The table of the previously built brush must be gone as well, or the next stroke would paint
    // with a dab that does not belong to the requested path.
    EXPECT_EQ(current_dab_table.sets, nullptr);
    EXPECT_TRUE(brush_needs_rebuild());
}

TEST_F(PrebuiltCache, NeverCachedBrushes)
{
    ASSERT_EQ(build(variant_), kDabBuildDone);
    // Each refusal starts from variant_, the brush that the first test stores with success, and
    // changes one thing, so that one thing is the reason nothing is stored.
    BrushVariant engine = variant_;
    engine.dab_type = 5;
    current_variant.Copy(engine);
    prebuilt_store_current_variant(path_);
    EXPECT_FALSE(prebuilt_has_variant(path_));
    BrushVariant hose = variant_;
    hose.stroke_type = kStrokeImageHose;
    current_variant.Copy(hose);
    prebuilt_store_current_variant(path_);
    EXPECT_FALSE(prebuilt_has_variant(path_));
    // Back to the plain brush, which leaves the playing flag as the only obstacle.
    current_variant.Copy(variant_);
    playback_state().playing = 1;
    prebuilt_store_current_variant(path_);
    EXPECT_FALSE(prebuilt_has_variant(path_));
    playback_state().playing = 0;
    // A path too long to hash has no record either.
    const std::string long_path(kLongestHashedPath + 1, 'x');
    prebuilt_store_current_variant(long_path.c_str());
    EXPECT_FALSE(prebuilt_has_variant(long_path.c_str()));
    // Entry 0 is still free, so none of the attempts wrote a record, not even under another key.
    EXPECT_EQ(prebuilt_brush_file->FindFreeEntry(), 0);
}

TEST_F(PrebuiltCache, StaleDabIsBuiltBeforeItIsStored)
{
    ASSERT_EQ(build(variant_), kDabBuildDone);
    // Changes the live variant without building, so the table still belongs to radius 6.
    current_variant.radius = 9.0f;
    ASSERT_TRUE(brush_needs_rebuild());
    prebuilt_store_current_variant(path_); // the silent question answers item 1: build
    EXPECT_FALSE(brush_needs_rebuild());
    // The caller owns the returned handle, which is why it is disposed of at the end.
    OktHandle stored = prebuilt_load_variant(path_);
    ASSERT_NE(stored, nullptr);
    // The variant's own data is the first 632 bytes of the stored record; reading it back shows
    // that the new radius was stored and not that of the old table.
    BrushVariant read;
    ASSERT_TRUE(
        read_variant_record(std::span<const uint8_t>(reinterpret_cast<uint8_t*>(*stored), 632), read));
    EXPECT_EQ(read.radius, 9.0f);
    OktDisposeHandle(stored);
}

TEST_F(PrebuiltCache, EarlierFormIsDropped)
{
    // 700 zero bytes stand in for a record of the earlier form. The flags that are looked at lie
    // at byte 72.
    std::vector<uint8_t> old(700, 0);
    store_le32(&old[72], 0); // no NewFormat bit
    OktHandle h = handle_of(old);
    // The hash reads a buffer of full size, and path_ is a shorter literal, so the text is copied
    // into one first.
    char text[kBrushPathBuffer] = {};
    std::strcpy(text, path_);
    ASSERT_GE(prebuilt_brush_file->Add(h, brush_path_hash(text), path_), 0);
    OktDisposeHandle(h);
    load_variant_from_prebuilt(path_);
    // Gone, or replaced by the brush built from the files.
    OktHandle now = prebuilt_load_variant(path_);
    EXPECT_TRUE(now == nullptr || (load_le32(*now + 72) & kDabFlagNewFormat) != 0);
    // May be null here, since either outcome is accepted.
    OktDisposeHandle(now);
}

// Each function of the cache is called with the global set to null: storing does nothing, the
// lookup says no, loading returns null, and removing only has to return.
TEST_F(PrebuiltCache, WithoutAFileNothingIsThere)
{
    close_brush_file(prebuilt_brush_file);
    prebuilt_brush_file = nullptr;
    ASSERT_EQ(build(variant_), kDabBuildDone);
    prebuilt_store_current_variant(path_);
    EXPECT_FALSE(prebuilt_has_variant(path_));
    EXPECT_EQ(prebuilt_load_variant(path_), nullptr);
    prebuilt_remove_variant(path_);
}

} // namespace
