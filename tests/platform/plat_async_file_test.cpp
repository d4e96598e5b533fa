#include "platform/plat_async_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

class ScratchFolder : public testing::Test {
  protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/plat_async_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override
    {
        if (fd_ >= 0)
            ::close(fd_);
        for (const std::string& name : entries())
            ::unlink((folder_ + "/" + name).c_str());
        ::rmdir(folder_.c_str());
    }
    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        DIR* dir = ::opendir(folder_.c_str());
        while (dirent* e = dir ? ::readdir(dir) : nullptr) {
            const std::string name = e->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        if (dir)
            ::closedir(dir);
        return names;
    }
    std::string path(const char* name) const { return folder_ + "/" + name; }

    std::string folder_;
    int fd_ = -1;
};

std::vector<uint8_t> pattern_bytes(size_t n, uint8_t seed)
{
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = uint8_t(i * 7 + seed);
    return bytes;
}

TEST_F(ScratchFolder, ScratchFileHasNoDirectoryEntryButWorks)
{
    ASSERT_EQ(plat_scratch_file_create(path("swap").c_str(), fd_), 0);
    EXPECT_TRUE(entries().empty());
    struct stat info {};
    ASSERT_EQ(::fstat(fd_, &info), 0);
    EXPECT_EQ(info.st_nlink, 0u);
    EXPECT_EQ(::fcntl(fd_, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);

    const std::vector<uint8_t> out = pattern_bytes(5000, 3);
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
    ASSERT_EQ(plat_file_read_at(fd_, in.data(), 100, 4096 + 4990, got), 0);
    EXPECT_EQ(got, 10u);
}

TEST_F(ScratchFolder, ScratchFileNeverTakesOverAnExistingPath)
{
    const std::string existing = path("swap");
    const int other = ::open(existing.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::write(other, "keep", 4), 4);
    ::close(other);

    EXPECT_EQ(plat_scratch_file_create(existing.c_str(), fd_), EEXIST);
    EXPECT_EQ(fd_, -1);
    struct stat info {};
    ASSERT_EQ(::stat(existing.c_str(), &info), 0);
    EXPECT_EQ(info.st_size, 4);

    ASSERT_EQ(::symlink(path("target").c_str(), path("link").c_str()), 0);
    EXPECT_EQ(plat_scratch_file_create(path("link").c_str(), fd_), EEXIST);
    EXPECT_NE(::access(path("target").c_str(), F_OK), 0); // the link was not followed
}

TEST_F(ScratchFolder, BlockSizeOfAFolder)
{
    uint32_t bytes = 0;
    ASSERT_EQ(plat_folder_block_size(folder_.c_str(), bytes), 0);
    EXPECT_GE(bytes, 512u);
    EXPECT_EQ(bytes & (bytes - 1), 0u); // a power of two on every file system here
    uint32_t untouched = 77;
    EXPECT_EQ(plat_folder_block_size(path("missing").c_str(), untouched), ENOENT);
    EXPECT_EQ(untouched, 77u);
}

TEST_F(ScratchFolder, WriteToAReadOnlyDescriptorFails)
{
    const std::string file = path("ro");
    ::close(::open(file.c_str(), O_CREAT | O_WRONLY, 0600));
    fd_ = ::open(file.c_str(), O_RDONLY);
    ASSERT_GE(fd_, 0);
    const uint8_t byte = 1;
    EXPECT_EQ(plat_file_write_at(fd_, &byte, 1, 0), EBADF);
    size_t got = 99;
    EXPECT_EQ(plat_file_read_at(-1, nullptr, 1, 0, got), EBADF);
    EXPECT_EQ(got, 0u);
}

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
    constexpr size_t kChunk = kBytes / kRequests;
    PlatAsyncRequest requests[kRequests];
    std::vector<uint8_t> buffers[kRequests];
    for (int i = 0; i < kRequests; ++i) {
        buffers[i].assign(kChunk, 0);
        ASSERT_EQ(reader_.submit(requests[i], fd_, buffers[i].data(), kChunk, i * kChunk), 0);
    }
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
    EXPECT_EQ(reader_.submit(request, fd_, buffer.data(), 100, 0), EINVAL); // in use
    ASSERT_EQ(reader_.wait(request, got), 0);
    EXPECT_EQ(got, 40u);
    EXPECT_EQ(reader_.wait(request, got), EINVAL); // waited for already

    ASSERT_EQ(reader_.submit(request, -1, buffer.data(), 16, 0), 0);
    EXPECT_EQ(reader_.wait(request, got), EBADF);
}

TEST_F(AsyncReader, CompletionIsVisibleWithoutWaiting)
{
    ASSERT_EQ(reader_.start(), 0);
    PlatAsyncRequest request;
    uint8_t byte = 0;
    ASSERT_EQ(reader_.submit(request, fd_, &byte, 1, 5), 0);
    for (int i = 0; i < 2000 && !reader_.is_done(request); ++i)
        ::usleep(1000);
    EXPECT_TRUE(reader_.is_done(request));
    size_t got = 0;
    ASSERT_EQ(reader_.wait(request, got), 0);
    EXPECT_EQ(byte, data_[5]);
    EXPECT_FALSE(reader_.is_done(request));
}

// A long read keeps the worker busy, so the next request is still queued
// when it is cancelled (or the reader stopped); the long one always finishes.
struct BusyWorker {
    static constexpr size_t kLong = 32u << 20;
    std::vector<uint8_t> big = std::vector<uint8_t>(kLong);
    PlatAsyncRequest busy;
    int zero = ::open("/dev/zero", O_RDONLY | O_CLOEXEC);
    ~BusyWorker() { ::close(zero); }
};

TEST_F(AsyncReader, CancelTakesAQueuedReadOffTheQueue)
{
    ASSERT_EQ(reader_.start(), 0);
    BusyWorker worker;
    ASSERT_GE(worker.zero, 0);
    bool cancelled = false;
    for (int attempt = 0; attempt < 20 && !cancelled; ++attempt) {
        PlatAsyncRequest queued;
        uint8_t byte = 0xEE;
        ASSERT_EQ(reader_.submit(worker.busy, worker.zero, worker.big.data(), BusyWorker::kLong, 0), 0);
        ASSERT_EQ(reader_.submit(queued, fd_, &byte, 1, 0), 0);
        reader_.cancel(queued);
        size_t got = 0;
        const int error = reader_.wait(queued, got);
        cancelled = error == ECANCELED;
        if (cancelled)
            EXPECT_EQ(byte, 0xEE); // the buffer was never touched
        else
            EXPECT_EQ(error, 0);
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
    const int busy = reader_.wait(worker.busy, got);
    EXPECT_TRUE(busy == 0 ? got == BusyWorker::kLong : busy == ECANCELED) << busy;
    const int later = reader_.wait(queued, got);
    EXPECT_TRUE(later == ECANCELED || (later == 0 && busy == 0)) << later;
    EXPECT_EQ(reader_.submit(queued, fd_, &byte, 1, 0), ESRCH);

    ASSERT_EQ(reader_.start(), 0);
    ASSERT_EQ(reader_.submit(queued, fd_, &byte, 1, 9), 0);
    ASSERT_EQ(reader_.wait(queued, got), 0);
    EXPECT_EQ(byte, data_[9]);
}

} // namespace
