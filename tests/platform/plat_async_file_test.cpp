/*
 * Exercises scratch files and a background reader against the real file system, with a temporary
 * folder for each test. The base fixture owns that folder and one descriptor; the derived fixture
 * fills a scratch file with known bytes and adds a reader. The synchronous calls answer with 0 or
 * an errno value and pass descriptors and byte counts back through references. Asynchronous reads
 * follow a fixed cycle: start the reader, submit a request, then wait on that request for its
 * result, after which it can be used again.
 */
#include "platform/plat_async_file.h"
#include "platform/plat_scratch_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

// Teardown closes only fd_, so a test that opens further descriptors keeps them in locals and
// closes them itself.
class ScratchFolder : public testing::Test {
  protected:
    // A fatal failure during set-up makes googletest skip the test body, so no test runs in a
    // folder that was not made.
    void SetUp() override { ASSERT_TRUE(folder_.made()); }
    void TearDown() override
    {
        // fd_ is still -1 when a test never got a file, and then there is nothing to close.
        if (fd_ >= 0)
            ::close(fd_);
        // Faults are set without naming a descriptor, so one left on by a test that stopped at a
        // failed ASSERT would reach the next test. Teardown runs even then, which is why both are
        // cleared here.
        plat_scratch_set_fault(PlatScratchFault::reserve, 0);
        plat_scratch_set_fault(PlatScratchFault::write, 0);
    }
    // Names come in whatever order readdir gives them; sort before comparing with a list. A folder
    // that cannot be opened gives an empty list.
    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        DIR* dir = ::opendir(folder_.path().c_str());
        while (dirent* e = dir ? ::readdir(dir) : nullptr) {
            const std::string name = e->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        if (dir)
            ::closedir(dir);
        return names;
    }
    std::string path(const char* name) const { return folder_ / name; }

    TempFolder folder_;
    int fd_ = -1;
};

// Byte i is i * 7 + seed, cut to 8 bits: with seed 3 the bytes start 3, 10, 17, and byte 37 is 262
// - 256 = 6. Two different seeds give different bytes at every position.
std::vector<uint8_t> pattern_bytes(size_t n, uint8_t seed)
{
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = uint8_t(i * 7 + seed);
    return bytes;
}

// The name an open descriptor was created under, as the system remembers it.
std::string created_name(int fd)
{
    char target[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    // readlink adds no terminating zero, so the string is built from the returned length.
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    return n < 0 ? std::string() : std::string(target, size_t(n));
}

// Uses EXPECT because an ASSERT returns without a value and would not compile here. If fstat
// fails, the test is marked failed and the caller gets a zeroed struct.
struct stat status_of(int fd)
{
    struct stat info {};
    EXPECT_EQ(::fstat(fd, &info), 0);
    return info;
}

TEST_F(ScratchFolder, ScratchFileHasNoDirectoryEntryButWorks)
{
    ASSERT_EQ(plat_scratch_file_create(path("swap").c_str(), fd_), 0);
    EXPECT_TRUE(entries().empty());
    // With no link left, the file lives only as long as a descriptor to it is open.
    EXPECT_EQ(status_of(fd_).st_nlink, 0u);
    EXPECT_EQ(status_of(fd_).st_mode & 0777, 0600u);
    EXPECT_EQ(::fcntl(fd_, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    // Named after the prefix, with six characters of its own after a dot.
    const std::string name = created_name(fd_);
    const std::string prefix = path("swap") + ".";
    ASSERT_EQ(name.compare(0, prefix.size(), prefix), 0) << name;
    // Linux appends " (deleted)" to the link target once the name is gone. For "swap.abcdef
    // (deleted)", skipping the prefix and six characters leaves just that suffix.
    EXPECT_EQ(name.substr(prefix.size() + 6), " (deleted)") << name;

    const std::vector<uint8_t> out = pattern_bytes(5000, 3);
    // Starting at 4096 leaves a hole in front and makes the file 4096 + 5000 = 9096 bytes long.
    ASSERT_EQ(plat_file_write_at(fd_, out.data(), out.size(), 4096), 0);
    std::vector<uint8_t> in(out.size());
    size_t got = 0;
    ASSERT_EQ(plat_file_read_at(fd_, in.data(), in.size(), 4096, got), 0);
    EXPECT_EQ(got, out.size());
    EXPECT_EQ(in, out);
    // The hole before the data reads as zeros; past the end reads nothing.
    ASSERT_EQ(plat_file_read_at(fd_, in.data(), 10, 0, got), 0);
    EXPECT_EQ(got, 10u);
    EXPECT_EQ(in[0], 0);
    // Offset 9086 is 10 bytes before the end, so only 10 of the 100 bytes asked for arrive.
    ASSERT_EQ(plat_file_read_at(fd_, in.data(), 100, 4096 + 4990, got), 0);
    EXPECT_EQ(got, 10u);
}

TEST_F(ScratchFolder, FilesAlreadyUnderThePrefixNeitherBlockNorChange)
{
    // A file of the prefix's own name (someone else's, say) and a link there.
    const std::string existing = path("swap");
    // The 0400 mode applies to later opens, so this descriptor can still write. It also serves as
    // a mark to check afterwards.
    const int other = ::open(existing.c_str(), O_CREAT | O_WRONLY, 0400);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::write(other, "keep", 4), 4);
    ::close(other);
    // The link's target does not exist, so a creation that followed the link would leave a file
    // named "target" behind.
    ASSERT_EQ(::symlink(path("target").c_str(), path("link").c_str()), 0);

    ASSERT_EQ(plat_scratch_file_create(existing.c_str(), fd_), 0);
    int second = -1;
    ASSERT_EQ(plat_scratch_file_create(existing.c_str(), second), 0); // every call a file of its own
    // Both files must still be open here, since an inode number can be reused once its file is
    // gone.
    EXPECT_NE(status_of(second).st_ino, status_of(fd_).st_ino);
    ::close(second);
    int linked = -1;
    ASSERT_EQ(plat_scratch_file_create(path("link").c_str(), linked), 0);
    ::close(linked);

    struct stat info {};
    ASSERT_EQ(::stat(existing.c_str(), &info), 0);
    EXPECT_EQ(info.st_size, 4);
    EXPECT_EQ(info.st_mode & 0777, 0400u);
    EXPECT_NE(::access(path("target").c_str(), F_OK), 0); // the link was not followed
    std::vector<std::string> names = entries();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"link", "swap"}));
}

TEST_F(ScratchFolder, ScratchFileInAMissingFolderFails)
{
    EXPECT_EQ(plat_scratch_file_create(path("missing/swap").c_str(), fd_), ENOENT);
    EXPECT_EQ(fd_, -1);
}

TEST_F(ScratchFolder, ReserveAllocatesTheSpaceAndNeverShrinks)
{
    ASSERT_EQ(plat_scratch_file_create(path("swap").c_str(), fd_), 0);
    // 3 MiB is 3145728 bytes, so st_blocks, which counts units of 512 bytes, must reach at least
    // 6144.
    constexpr uint64_t kLength = 3u << 20;
    ASSERT_EQ(plat_file_reserve(fd_, kLength), 0);
    EXPECT_EQ(uint64_t(status_of(fd_).st_size), kLength);
    // Allocated on the disk, not a sparse file.
    EXPECT_GE(uint64_t(status_of(fd_).st_blocks) * 512u, kLength);

    const std::vector<uint8_t> out = pattern_bytes(100, 5);
    ASSERT_EQ(plat_file_write_at(fd_, out.data(), out.size(), 1000), 0);
    ASSERT_EQ(plat_file_reserve(fd_, 4096), 0); // shorter: nothing changes
    EXPECT_EQ(uint64_t(status_of(fd_).st_size), kLength);
    std::vector<uint8_t> in(out.size());
    size_t got = 0;
    ASSERT_EQ(plat_file_read_at(fd_, in.data(), in.size(), 1000, got), 0);
    EXPECT_EQ(in, out);
    EXPECT_EQ(plat_file_reserve(-1, kLength), EBADF);
}

TEST_F(ScratchFolder, InjectedFaultsFailWithoutTouchingTheFile)
{
    ASSERT_EQ(plat_scratch_file_create(path("swap").c_str(), fd_), 0);
    const std::vector<uint8_t> out = pattern_bytes(4096, 9);
    ASSERT_EQ(plat_file_write_at(fd_, out.data(), out.size(), 0), 0);

    plat_scratch_set_fault(PlatScratchFault::reserve, ENOSPC);
    EXPECT_EQ(plat_file_reserve(fd_, 1u << 20), ENOSPC);
    EXPECT_EQ(status_of(fd_).st_size, 4096);
    // Seed 10 differs from seed 9 in every byte, so the file's contents show which of the two
    // writes came last.
    const std::vector<uint8_t> other = pattern_bytes(4096, 10);
    ASSERT_EQ(plat_file_write_at(fd_, other.data(), other.size(), 0), 0); // writes still work

    plat_scratch_set_fault(PlatScratchFault::reserve, 0);
    // Each kind of fault is switched separately, and the errno value given here is the one the
    // refused call returns.
    plat_scratch_set_fault(PlatScratchFault::write, EIO);
    EXPECT_EQ(plat_file_write_at(fd_, out.data(), out.size(), 0), EIO);
    EXPECT_EQ(plat_file_reserve(fd_, 8192), 0); // reservations work
    std::vector<uint8_t> in(other.size());
    size_t got = 0;
    ASSERT_EQ(plat_file_read_at(fd_, in.data(), in.size(), 0, got), 0); // reads are never refused
    EXPECT_EQ(in, other);

    plat_scratch_set_fault(PlatScratchFault::write, 0);
    ASSERT_EQ(plat_file_write_at(fd_, out.data(), out.size(), 0), 0);
    ASSERT_EQ(plat_file_read_at(fd_, in.data(), in.size(), 0, got), 0);
    EXPECT_EQ(in, out);
}

TEST_F(ScratchFolder, WriteToAReadOnlyDescriptorFails)
{
    const std::string file = path("ro");
    ::close(::open(file.c_str(), O_CREAT | O_WRONLY, 0600));
    fd_ = ::open(file.c_str(), O_RDONLY);
    ASSERT_GE(fd_, 0);
    const uint8_t byte = 1;
    EXPECT_EQ(plat_file_write_at(fd_, &byte, 1, 0), EBADF);
    // Starts at 99 to show that a failed read sets the count to 0 instead of leaving it alone.
    size_t got = 99;
    EXPECT_EQ(plat_file_read_at(-1, nullptr, 1, 0, got), EBADF);
    EXPECT_EQ(got, 0u);
}

// data_ mirrors the file: data_[i] is the byte at offset i. The reader is left stopped so that
// each test chooses when to start it. It outlives the locals of a test body, so a submitted read
// has to be waited for before its request and buffer go out of scope.
class AsyncReader : public ScratchFolder {
  protected:
    void SetUp() override
    {
        ScratchFolder::SetUp();
        ASSERT_EQ(plat_scratch_file_create(path("data").c_str(), fd_), 0);
        data_ = pattern_bytes(kBytes, 11);
        ASSERT_EQ(plat_file_write_at(fd_, data_.data(), data_.size(), 0), 0);
    }
    static constexpr size_t kBytes = 64 * 1024;
    std::vector<uint8_t> data_;
    PlatAsyncReader reader_;
};

TEST_F(AsyncReader, ReadsArriveByteExactAndInAnyWaitOrder)
{
    ASSERT_EQ(reader_.start(), 0);
    EXPECT_TRUE(reader_.running());
    constexpr int kRequests = 8;
    // 65536 / 8 = 8192 bytes each; request 3, for instance, covers offsets 24576 to 32767.
    constexpr size_t kChunk = kBytes / kRequests;
    PlatAsyncRequest requests[kRequests];
    std::vector<uint8_t> buffers[kRequests];
    for (int i = 0; i < kRequests; ++i) {
        buffers[i].assign(kChunk, 0);
        ASSERT_EQ(reader_.submit(requests[i], fd_, buffers[i].data(), kChunk, i * kChunk), 0);
    }
    // Waiting from last to first shows that a result stays with its request until it is collected,
    // whatever finished in between.
    for (int i = kRequests - 1; i >= 0; --i) {
        size_t got = 0;
        ASSERT_EQ(reader_.wait(requests[i], got), 0) << i;
        EXPECT_EQ(got, kChunk);
        EXPECT_TRUE(std::equal(buffers[i].begin(), buffers[i].end(), data_.begin() + i * kChunk)) << i;
    }
}

TEST_F(AsyncReader, ShortReadsErrorsAndMisuseAreReported)
{
    PlatAsyncRequest request;
    std::vector<uint8_t> buffer(kBytes);
    size_t got = 0;
    EXPECT_EQ(reader_.submit(request, fd_, buffer.data(), 16, 0), ESRCH); // not started
    EXPECT_EQ(reader_.wait(request, got), EINVAL);                        // idle
    ASSERT_EQ(reader_.start(), 0);
    ASSERT_EQ(reader_.start(), 0); // already running

    // Past the end of the file: fewer bytes, not an error.
    ASSERT_EQ(reader_.submit(request, fd_, buffer.data(), 100, kBytes - 40), 0);
    // A request counts as in use until it has been waited for, so this holds even if the read has
    // already finished.
    EXPECT_EQ(reader_.submit(request, fd_, buffer.data(), 100, 0), EINVAL); // in use
    ASSERT_EQ(reader_.wait(request, got), 0);
    EXPECT_EQ(got, 40u);
    EXPECT_EQ(reader_.wait(request, got), EINVAL); // waited for already

    // Submitting only queues the read, so a bad descriptor is accepted here and reported by the
    // wait.
    ASSERT_EQ(reader_.submit(request, -1, buffer.data(), 16, 0), 0);
    EXPECT_EQ(reader_.wait(request, got), EBADF);
}

TEST_F(AsyncReader, CompletionIsVisibleWithoutWaiting)
{
    ASSERT_EQ(reader_.start(), 0);
    PlatAsyncRequest request;
    uint8_t byte = 0;
    ASSERT_EQ(reader_.submit(request, fd_, &byte, 1, 5), 0);
    // Polls for about two seconds at least before giving up, so a slow machine does not fail the
    // test.
    for (int i = 0; i < 2000 && !reader_.is_done(request); ++i)
        ::usleep(1000);
    EXPECT_TRUE(reader_.is_done(request));
    size_t got = 0;
    ASSERT_EQ(reader_.wait(request, got), 0);
    EXPECT_EQ(byte, data_[5]);
    // The wait made the request idle again, and an idle request is not done.
    EXPECT_FALSE(reader_.is_done(request));
}

// A long read keeps the worker busy, so the next request is still queued
// when it is cancelled (or the reader stopped); the long one always finishes.
struct BusyWorker {
    static constexpr size_t kLong = 32u << 20;
    // A default member initializer cannot use parentheses directly, and braces around kLong would
    // mean a list of elements rather than a size.
    std::vector<uint8_t> big = std::vector<uint8_t>(kLong);
    PlatAsyncRequest busy;
    // /dev/zero has no end, so a read of any length can be filled.
    int zero = ::open("/dev/zero", O_RDONLY | O_CLOEXEC);
    ~BusyWorker() { ::close(zero); }
};

TEST_F(AsyncReader, CancelTakesAQueuedReadOffTheQueue)
{
    ASSERT_EQ(reader_.start(), 0);
    BusyWorker worker;
    ASSERT_GE(worker.zero, 0);
    bool cancelled = false;
    // The worker may reach the short read before the cancel does; that read then succeeds with 0
    // and the round is tried again, up to 20 times.
    for (int attempt = 0; attempt < 20 && !cancelled; ++attempt) {
        PlatAsyncRequest queued;
        // The file's first byte is 11, the seed, so a read that ran would replace 0xEE.
        uint8_t byte = 0xEE;
        ASSERT_EQ(reader_.submit(worker.busy, worker.zero, worker.big.data(), BusyWorker::kLong, 0), 0);
        ASSERT_EQ(reader_.submit(queued, fd_, &byte, 1, 0), 0);
        reader_.cancel(queued);
        size_t got = 0;
        // The cancel call's effect is learned from the wait, which also has to happen before
        // queued and byte go out of scope.
        const int error = reader_.wait(queued, got);
        cancelled = error == ECANCELED;
        if (cancelled)
            EXPECT_EQ(byte, 0xEE); // the buffer was never touched
        else
            EXPECT_EQ(error, 0);
        // The long read must be collected in every round, because the next one submits the same
        // request and buffer again.
        ASSERT_EQ(reader_.wait(worker.busy, got), 0);
        EXPECT_EQ(got, BusyWorker::kLong);
    }
    EXPECT_TRUE(cancelled);
}

TEST_F(AsyncReader, StopCancelsQueuedReadsAndCanStartAgain)
{
    ASSERT_EQ(reader_.start(), 0);
    BusyWorker worker;
    ASSERT_GE(worker.zero, 0);
    PlatAsyncRequest queued;
    uint8_t byte = 0;
    ASSERT_EQ(reader_.submit(worker.busy, worker.zero, worker.big.data(), BusyWorker::kLong, 0), 0);
    ASSERT_EQ(reader_.submit(queued, fd_, &byte, 1, 0), 0);
    reader_.stop();
    EXPECT_FALSE(reader_.running());
    // Every request is answered: finished, or cancelled while still queued;
    // reads run in order, so the later one cannot finish when the earlier was cancelled.
    size_t got = 0;
    // Results can still be collected after the stop, and both requests must be waited for before
    // they can be submitted again.
    const int busy = reader_.wait(worker.busy, got);
    EXPECT_TRUE(busy == 0 ? got == BusyWorker::kLong : busy == ECANCELED) << busy;
    const int later = reader_.wait(queued, got);
    EXPECT_TRUE(later == ECANCELED || (later == 0 && busy == 0)) << later;
    EXPECT_EQ(reader_.submit(queued, fd_, &byte, 1, 0), ESRCH);

    ASSERT_EQ(reader_.start(), 0);
    // Offset 9 holds 9 * 7 + 11 = 74, which is neither the initial 0 nor the 11 that the earlier
    // read may have stored.
    ASSERT_EQ(reader_.submit(queued, fd_, &byte, 1, 9), 0);
    ASSERT_EQ(reader_.wait(queued, got), 0);
    EXPECT_EQ(byte, data_[9]);
}

} // namespace
