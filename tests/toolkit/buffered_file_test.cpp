#include "toolkit/buffered_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/okt_memory.h"
#include "tests/support/default_folder.h"
#include "tests/support/temp_folder.h"

namespace {

// A temporary default folder, a pool of two 2048-byte slots, and helpers to open files in it.
class BufferedFiles : public DefaultFolderTest {
  protected:
    void SetUp() override
    {
        DefaultFolderTest::SetUp();
        if (HasFatalFailure())
            return;
        free_io_buffer_pool();
        ASSERT_TRUE(alloc_io_buffer_pool(-5120));
        ASSERT_EQ(io_buffer_pool_size(), 5120);
    }
    void TearDown() override { free_io_buffer_pool(); }
    std::string read_back(const std::string& name) { return read_file_bytes(folder_ / name); }
    int16_t open(const std::string& name, const std::string& content)
    {
        EXPECT_TRUE(write_file_bytes(folder_ / name, content));
        int16_t ref = 0;
        EXPECT_EQ(OktHOpen(0, 0, Counted(name), kOktPermRead, &ref), kOktNoErr);
        return ref;
    }
    int16_t create(const std::string& name)
    {
        EXPECT_EQ(OktHCreate(0, 0, Counted(name), 0, 0), kOktNoErr);
        int16_t ref = 0;
        EXPECT_EQ(OktHOpen(0, 0, Counted(name), kOktPermReadWrite, &ref), kOktNoErr);
        return ref;
    }
};

std::string pattern(size_t n)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = char('a' + (i * 7 + i / 26) % 26);
    return s;
}

TEST(IoBufferPool, SizesFromTheReserve)
{
    free_io_buffer_pool();
    ASSERT_TRUE(alloc_io_buffer_pool(-3000));
    EXPECT_EQ(io_buffer_pool_size(), 2560);     // rounded down to 512
    EXPECT_TRUE(alloc_io_buffer_pool(-100000)); // a pool exists: kept
    EXPECT_EQ(io_buffer_pool_size(), 2560);
    free_io_buffer_pool();
    ASSERT_TRUE(alloc_io_buffer_pool(-100));
    EXPECT_EQ(io_buffer_pool_size(), 1024); // never below 1024
    free_io_buffer_pool();
    ASSERT_TRUE(alloc_io_buffer_pool(0));
    EXPECT_EQ(io_buffer_pool_size(), 65536); // from free memory, at most 64 KB
    free_io_buffer_pool();
}

TEST_F(BufferedFiles, SlotsAreWholeKilobytesOfThePool)
{
    BufferedFile f;
    f.pb.refNum = create("x");
    f.BeginWrite(1, 2);
    EXPECT_EQ(f.slotSize, 2048);
    f.BeginWrite(0, 3);
    EXPECT_EQ(f.slotSize, 1024); // 5120 / 3 = 1706, down to 1024
    EXPECT_EQ(OktFSClose(f.pb.refNum), kOktNoErr);
}

TEST_F(BufferedFiles, WriteRoundTripsAcrossSlotBoundaries)
{
    for (size_t size : {0u, 1u, 2047u, 2048u, 2049u, 4096u, 10000u}) {
        const std::string name = "w" + std::to_string(size);
        const std::string data = pattern(size);
        BufferedFile f;
        f.pb.refNum = create(name);
        f.BeginWrite(1, 2);
        // Uneven pieces so that some straddle the slot end.
        // Between them, writes of no bytes (one with no buffer) and of a
        // negative count add nothing.
        for (size_t at = 0; at < size; at += 333) {
            f.Write(data.data() + at, int32_t(std::min<size_t>(333, size - at)));
            f.Write(nullptr, 0);
            f.Write(data.data(), -1);
        }
        EXPECT_EQ(f.Position(), int32_t(size));
        f.Flush();
        EXPECT_EQ(f.stickyError, 0);
        EXPECT_EQ(OktFSClose(f.pb.refNum), kOktNoErr);
        EXPECT_EQ(read_back(name), data) << size;
    }
}

// Claimed room mixes with plain writes into the same bytes in order; a
// claim that does not fit the slot's rest writes the slot out first, and one
// larger than a slot, empty, or after an error is refused.
TEST_F(BufferedFiles, ClaimedRoomLandsInOrderBetweenWrites)
{
    const std::string data = pattern(9000);
    BufferedFile f;
    f.pb.refNum = create("claimed");
    f.BeginWrite(1, 2); // 2048-byte slots
    size_t at = 0;
    for (int32_t piece : {700, 1500, 2048, 1, 333, 2047, 1200}) {
        if (piece % 2 == 0) {
            f.Write(data.data() + at, piece);
        } else {
            char* room = f.Claim(piece);
            ASSERT_NE(room, nullptr) << piece;
            std::memcpy(room, data.data() + at, size_t(piece));
        }
        at += size_t(piece);
        EXPECT_EQ(f.Position(), int32_t(at));
    }
    EXPECT_EQ(f.Claim(0), nullptr);
    EXPECT_EQ(f.Claim(2049), nullptr);
    EXPECT_EQ(f.Position(), int32_t(at));
    f.Flush();
    EXPECT_EQ(f.stickyError, 0);
    EXPECT_EQ(OktFSClose(f.pb.refNum), kOktNoErr);
    EXPECT_EQ(read_back("claimed"), data.substr(0, at));

    BufferedFile refused;
    refused.pb.refNum = open("ro2", ""); // read-only: the first slot written out fails
    refused.BeginWrite(0, 2);
    ASSERT_NE(refused.Claim(2000), nullptr);
    EXPECT_EQ(refused.Claim(100), nullptr); // the slot's write failed on the way
    EXPECT_EQ(refused.stickyError, kOktPermission);
    EXPECT_EQ(OktFSClose(refused.pb.refNum), kOktNoErr);
}

TEST_F(BufferedFiles, ExactlyOneSlotIsWrittenAtOnce)
{
    const std::string data = pattern(2048);
    BufferedFile f;
    f.pb.refNum = create("one");
    f.BeginWrite(0, 2);
    f.Write(data.data(), 2048);
    EXPECT_EQ(f.current, f.slotStart);
    EXPECT_EQ(f.room, 2048);
    EXPECT_EQ(read_back("one"), data); // on disk before any flush
    EXPECT_EQ(OktFSClose(f.pb.refNum), kOktNoErr);
}

TEST_F(BufferedFiles, WritesAfterARealErrorAreDropped)
{
    const std::string data = pattern(3000);
    BufferedFile f;
    f.pb.refNum = open("ro", ""); // read-only: every write is refused
    f.BeginWrite(0, 2);
    f.Write(data.data(), 3000);
    EXPECT_EQ(f.stickyError, kOktPermission);
    f.Write(data.data(), 10);
    f.Flush();
    EXPECT_EQ(f.stickyError, kOktPermission);
    EXPECT_EQ(read_back("ro"), "");
    EXPECT_EQ(OktFSClose(f.pb.refNum), kOktNoErr);
}

TEST_F(BufferedFiles, ReadRoundTripsWithPartialAndEmptyEnds)
{
    const std::string data = pattern(5000);
    BufferedFile f;
    f.pb.refNum = open("r", data);
    EXPECT_EQ(f.BeginRead(0, 2, 0), 5000);
    std::string got(5000, '\0');
    ASSERT_EQ(f.Read(got.data(), 1), kBufferedReadOk);
    ASSERT_EQ(f.Read(got.data() + 1, 2047), kBufferedReadOk); // to the slot end
    ASSERT_EQ(f.Read(got.data() + 2048, 2900), kBufferedReadOk);
    EXPECT_EQ(f.Tell(), 4948);
    char tail[100];
    EXPECT_EQ(f.Read(tail, 100), kBufferedReadPartial); // 52 bytes were left
    std::memcpy(got.data() + 4948, tail, 52);
    EXPECT_EQ(got, data);
    EXPECT_EQ(f.Read(tail, 1), kBufferedReadNothing);
    EXPECT_EQ(OktFSClose(f.pb.refNum), kOktNoErr);
}

// Bytes taken in place and bytes read come in file order: a take that lies
// whole in the slot is given there (an empty slot refilled first), one
// across the slot's end or past the data is refused with nothing consumed,
// and Read then delivers the same bytes.
TEST_F(BufferedFiles, TakenBytesComeInOrderBetweenReads)
{
    const std::string data = pattern(7000);
    BufferedFile f;
    f.pb.refNum = open("take", data);
    EXPECT_EQ(f.BeginRead(0, 2, 0), 7000); // 2048-byte slots
    size_t at = 0;
    struct Step {
        int32_t n;
        bool taken;
    };
    for (const Step step : {Step{1000, true}, Step{1000, true}, Step{48, true}, Step{10, true},
                            Step{2100, false}, Step{1500, true}, Step{1000, false}}) {
        const char* in_place = f.Take(step.n);
        EXPECT_EQ(in_place != nullptr, step.taken) << "at " << at;
        std::string got(size_t(step.n), '\0');
        if (in_place != nullptr)
            std::memcpy(got.data(), in_place, size_t(step.n));
        else
            ASSERT_EQ(f.Read(got.data(), step.n), kBufferedReadOk) << "at " << at;
        EXPECT_EQ(got, data.substr(at, size_t(step.n))) << "at " << at;
        at += size_t(step.n);
    }
    EXPECT_EQ(f.Take(int32_t(data.size() - at) + 1), nullptr); // past the end of the data
    EXPECT_EQ(f.Take(0), nullptr);
    std::string rest(data.size() - at, '\0');
    EXPECT_EQ(f.Read(rest.data(), int32_t(rest.size())), kBufferedReadOk);
    EXPECT_EQ(rest, data.substr(at));
    EXPECT_EQ(OktFSClose(f.pb.refNum), kOktNoErr);
}

TEST_F(BufferedFiles, BeginReadAtAnOffset)
{
    const std::string data = pattern(3000);
    BufferedFile f;
    f.pb.refNum = open("off", data);
    EXPECT_EQ(f.BeginRead(0, 2, 1500), 3000);
    std::string got(1500, '\0');
    EXPECT_EQ(f.Read(got.data(), 1500), kBufferedReadOk);
    EXPECT_EQ(got, data.substr(1500));
    EXPECT_EQ(f.slotFilePos, 1024); // windows start on whole kilobytes
    EXPECT_EQ(OktFSClose(f.pb.refNum), kOktNoErr);
}

struct Line {
    std::string text;
    int16_t code;
};

std::vector<Line> read_lines(BufferedFile& f, int32_t n)
{
    std::vector<Line> lines;
    char buffer[64];
    for (int guard = 0; guard < 20; ++guard) {
        int32_t count = -1;
        const int16_t code = f.ReadLine(buffer, &count, n);
        if (code == kBufferedReadNothing)
            break;
        EXPECT_EQ(size_t(count), std::strlen(buffer));
        lines.push_back({std::string(buffer, size_t(count)), code});
    }
    return lines;
}

TEST_F(BufferedFiles, ReadLineEndings)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<Line> want;
    };
    const Case cases[] = {
        {"cr_lf_pair", "a\r\nb\r", {{"a\r", 0}, {"b\r", 0}}},
        {"lf_lf_is_two", "a\n\nb\n", {{"a\r", 0}, {"\r", 0}, {"b\r", 0}}},
        {"lf_cr_pair", "a\n\rb", {{"a\r", 0}, {"b", 1}}},
        {"no_final_end", "x\ry", {{"x\r", 0}, {"y", 1}}},
    };
    for (const Case& c : cases) {
        BufferedFile f;
        f.pb.refNum = open(c.name, c.bytes);
        f.BeginRead(0, 2, 0);
        const std::vector<Line> got = read_lines(f, 64);
        ASSERT_EQ(got.size(), c.want.size()) << c.name;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].text, c.want[i].text) << c.name << " line " << i;
            EXPECT_EQ(got[i].code, c.want[i].code) << c.name << " line " << i;
        }
        EXPECT_EQ(OktFSClose(f.pb.refNum), kOktNoErr);
    }
}

TEST_F(BufferedFiles, ReadLineAcrossASlotBoundaryAndTooLong)
{
    // A CR LF pair split by the slot end stays one line end.
    std::string bytes(2047, 'q');
    bytes += "\r\nz\r";
    BufferedFile f;
    f.pb.refNum = open("split", bytes);
    f.BeginRead(0, 5, 0); // 1024-byte slots
    char line[3000];
    int32_t count = 0;
    ASSERT_EQ(f.ReadLine(line, &count, sizeof line), kBufferedReadOk);
    EXPECT_EQ(count, 2048);
    EXPECT_EQ(line[2047], '\r');
    ASSERT_EQ(f.ReadLine(line, &count, sizeof line), kBufferedReadOk);
    EXPECT_EQ(std::string(line), "z\r");
    EXPECT_EQ(OktFSClose(f.pb.refNum), kOktNoErr);

    f.pb.refNum = open("long", "abcdef\r");
    f.BeginRead(0, 2, 0);
    ASSERT_EQ(f.ReadLine(line, &count, 4), kBufferedLineTooLong);
    EXPECT_EQ(std::string(line), "abc");
    ASSERT_EQ(f.ReadLine(line, &count, 64), kBufferedReadOk); // the rest stays for the next call
    EXPECT_EQ(std::string(line), "def\r");
    EXPECT_EQ(OktFSClose(f.pb.refNum), kOktNoErr);
}

TEST_F(BufferedFiles, SeekBackReloadsThreeQuartersOfASlotBefore)
{
    const std::string data = pattern(8192);
    BufferedFile f;
    f.pb.refNum = open("seek", data);
    f.BeginRead(0, 2, 0); // 2048-byte slots
    f.Seek(4096);
    char b = 0;
    ASSERT_EQ(f.Read(&b, 1), kBufferedReadOk);
    EXPECT_EQ(f.slotFilePos, 4096);
    // 100 bytes before the slot: 3996 - 1536 = 2460, down to 2048.
    f.Seek(3996);
    EXPECT_EQ(f.slotFilePos, 2048);
    EXPECT_EQ(f.Tell(), 3996);
    ASSERT_EQ(f.Read(&b, 1), kBufferedReadOk);
    EXPECT_EQ(b, data[3996]);
    // Inside the slot only the cursor moves.
    f.Seek(2100);
    EXPECT_EQ(f.slotFilePos, 2048);
    ASSERT_EQ(f.Read(&b, 1), kBufferedReadOk);
    EXPECT_EQ(b, data[2100]);
    // Beyond the slot it empties and the next read starts there.
    f.Seek(7000);
    EXPECT_EQ(f.room, 0);
    ASSERT_EQ(f.Read(&b, 1), kBufferedReadOk);
    EXPECT_EQ(b, data[7000]);
    EXPECT_EQ(f.remaining, 8192 - 7001);
    EXPECT_EQ(OktFSClose(f.pb.refNum), kOktNoErr);
}

TEST_F(BufferedFiles, SkipWithinAndBeyondTheSlot)
{
    const std::string data = pattern(6000);
    BufferedFile f;
    f.pb.refNum = open("skip", data);
    f.BeginRead(0, 2, 0);
    char b = 0;
    ASSERT_EQ(f.Read(&b, 1), kBufferedReadOk);
    EXPECT_FALSE(f.Skip(10));
    ASSERT_EQ(f.Read(&b, 1), kBufferedReadOk);
    EXPECT_EQ(b, data[11]);
    EXPECT_FALSE(f.Skip(4000));
    EXPECT_EQ(f.Tell(), 4012);
    ASSERT_EQ(f.Read(&b, 1), kBufferedReadOk);
    EXPECT_EQ(b, data[4012]);
    EXPECT_TRUE(f.Skip(6000));
    EXPECT_EQ(OktFSClose(f.pb.refNum), kOktNoErr);
}

// Fills slot 0 of the pool with 'Z' through a stream of its own, the way an
// earlier reader leaves its bytes behind.
void leave_bytes_in_slot0(BufferedFile& other, int16_t ref)
{
    other.pb.refNum = ref;
    other.BeginRead(0, 2, 0);
    char z[2048];
    ASSERT_EQ(other.Read(z, sizeof z), kBufferedReadOk);
    ASSERT_EQ(OktFSClose(ref), kOktNoErr);
}

int16_t no_more_data(BufferedFile*)
{
    return 1;
}

// 100-byte file: Skip(500), a read at the end, Seek(50), Read(400). The read
// at the end (through a handler that finds nothing more, or a plain Refill)
// once left the cursor 500 bytes into the slot with no room, and Seek then
// counted those bytes as data.
TEST_F(BufferedFiles, ReadAfterARefillPastTheEndGivesOnlyFileBytes)
{
    const std::string data = pattern(100);
    for (const bool viaHandler : {true, false}) {
        BufferedFile other;
        leave_bytes_in_slot0(other, open("other", std::string(4096, 'Z')));
        BufferedFile f;
        f.pb.refNum = open("small", data);
        f.BeginRead(0, 2, 0);
        if (viaHandler)
            f.handler = no_more_data;
        f.Skip(500);
        char one = 0;
        EXPECT_EQ(viaHandler ? f.Read(&one, 1) : f.Refill(false), kBufferedReadNothing);
        f.Seek(50);
        std::string got(400, '.');
        EXPECT_EQ(f.Read(got.data(), 400), kBufferedReadPartial) << viaHandler;
        EXPECT_EQ(got, data.substr(50) + std::string(350, '.')) << viaHandler;
        EXPECT_EQ(f.Tell(), 100);
        EXPECT_EQ(OktFSClose(f.pb.refNum), kOktNoErr);
    }
}

TEST_F(BufferedFiles, MovesBeforeTheSlotNeverReachAnotherSlot)
{
    const std::string data = pattern(100);
    BufferedFile other;
    leave_bytes_in_slot0(other, open("other", std::string(4096, 'Z')));
    BufferedFile f;
    f.pb.refNum = open("small", data);

    // A step back at the slot start is a move to that position.
    f.BeginRead(1, 2, 50);
    EXPECT_FALSE(f.Skip(-10));
    char b = 0;
    ASSERT_EQ(f.Read(&b, 1), kBufferedReadOk);
    EXPECT_EQ(b, data[40]);

    // A position before the file is an error, not bytes from before the slot.
    f.Seek(-10);
    char got[10] = {};
    EXPECT_NE(f.Read(got, 10), kBufferedReadOk);
    EXPECT_EQ(std::string(got, 10), std::string(10, '\0'));
    EXPECT_EQ(f.stickyError, kOktPositionError);
    f.Seek(0);
    ASSERT_EQ(f.Read(got, 10), kBufferedReadOk);
    EXPECT_EQ(std::string(got, 10), data.substr(0, 10));
    EXPECT_EQ(OktFSClose(f.pb.refNum), kOktNoErr);
}

TEST_F(BufferedFiles, SizesOfZeroOrLessTouchNothing)
{
    BufferedFile f;
    f.pb.refNum = open("line", "abc\r");
    f.BeginRead(0, 2, 0);
    for (const int32_t n : {0, -1, -100}) {
        char sentinel[4] = {'#', '#', '#', '#'};
        int32_t count = 7;
        EXPECT_EQ(f.ReadLine(sentinel + 2, &count, n), kBufferedLineTooLong) << n;
        EXPECT_EQ(count, 0);
        EXPECT_EQ(f.Read(sentinel + 2, n), kBufferedReadOk) << n;
        EXPECT_EQ(std::string(sentinel, 4), "####") << n;
        EXPECT_EQ(f.Tell(), 0);
    }
    char line[8];
    int32_t count = 0;
    ASSERT_EQ(f.ReadLine(line, &count, sizeof line), kBufferedReadOk); // the line is still there
    EXPECT_EQ(std::string(line), "abc\r");
    EXPECT_EQ(OktFSClose(f.pb.refNum), kOktNoErr);
}

// A reader's handler that lets one more chunk of data appear, once.
int g_handlerCalls = 0;
int16_t append_once(BufferedFile* f)
{
    if (g_handlerCalls++ > 0)
        return 1;
    int32_t count = 3;
    OktParamBlock pb;
    pb.refNum = f->pb.refNum;
    OktPBGetEOFSync(&pb);
    int16_t ref = 0;
    EXPECT_EQ(OktHOpen(0, 0, Counted("grow"), kOktPermWrite, &ref), kOktNoErr);
    EXPECT_EQ(OktSetFPos(ref, kOktFromStart, pb.misc), kOktNoErr);
    EXPECT_EQ(OktFSWrite(ref, &count, "xyz"), kOktNoErr);
    EXPECT_EQ(OktFSClose(ref), kOktNoErr);
    return 0;
}

TEST_F(BufferedFiles, ReadHandlerIsAskedAtTheEndOfTheData)
{
    BufferedFile f;
    f.pb.refNum = open("grow", "ab");
    f.BeginRead(0, 2, 0);
    f.handler = append_once;
    g_handlerCalls = 0;
    char got[5] = {};
    EXPECT_EQ(f.Read(got, 5), kBufferedReadOk);
    EXPECT_EQ(std::string(got, 5), "abxyz");
    EXPECT_EQ(f.Read(got, 1), kBufferedReadNothing);
    EXPECT_EQ(g_handlerCalls, 2);
    EXPECT_EQ(f.stickyError, kOktEndOfFile);
    EXPECT_EQ(OktFSClose(f.pb.refNum), kOktNoErr);
}

} // namespace
