#include "platform/plat_async_file.h"

#include "platform/plat_codepage.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

int native_path(const char* path, std::string& out)
{
    return plat_system_to_utf8(path, std::strlen(path), &out) ? 0 : EILSEQ;
}

// The injected error of each PlatScratchFault operation; 0 = none.
std::atomic<int> g_faults[2];

int injected(PlatScratchFault operation)
{
    return g_faults[static_cast<size_t>(operation)].load(std::memory_order_relaxed);
}

} // namespace

void plat_scratch_set_fault(PlatScratchFault operation, int error)
{
    g_faults[static_cast<size_t>(operation)].store(error, std::memory_order_relaxed);
}

int plat_scratch_file_create(const char* prefix, int& fd)
{
    std::string native;
    if (int error = native_path(prefix, native))
        return error;
    native += ".XXXXXX";
    // mkostemp makes the file with O_EXCL and mode 0600, trying other names
    // while one is taken.
    const int opened = ::mkostemp(native.data(), O_CLOEXEC);
    if (opened < 0)
        return errno;
    // Unlinked at once: nothing of it remains once the descriptor is closed,
    // even if the program dies.
    if (::unlink(native.c_str()) != 0) {
        const int error = errno;
        ::close(opened);
        return error;
    }
    fd = opened;
    return 0;
}

int plat_file_reserve(int fd, uint64_t length)
{
    if (int error = injected(PlatScratchFault::reserve))
        return error;
    if (length > static_cast<uint64_t>(INT64_MAX))
        return EFBIG;
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return errno;
    const auto size = static_cast<uint64_t>(info.st_size);
    if (length <= size)
        return 0;
    int error = 0;
    do
        error = ::posix_fallocate(fd, static_cast<off_t>(size), static_cast<off_t>(length - size));
    while (error == EINTR);
    return error;
}

int plat_file_write_at(int fd, const void* buffer, size_t n, uint64_t offset)
{
    if (int error = injected(PlatScratchFault::write))
        return error;
    const auto* bytes = static_cast<const char*>(buffer);
    size_t put = 0;
    while (put < n) {
        const ssize_t written = ::pwrite(fd, bytes + put, n - put, static_cast<off_t>(offset + put));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (written == 0)
            return ENOSPC;
        put += static_cast<size_t>(written);
    }
    return 0;
}

int plat_file_read_at(int fd, void* buffer, size_t n, uint64_t offset, size_t& got)
{
    auto* bytes = static_cast<char*>(buffer);
    got = 0;
    while (got < n) {
        const ssize_t read = ::pread(fd, bytes + got, n - got, static_cast<off_t>(offset + got));
        if (read < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (read == 0)
            break;
        got += static_cast<size_t>(read);
    }
    return 0;
}

PlatAsyncReader::~PlatAsyncReader()
{
    stop();
}

int PlatAsyncReader::start()
{
    std::lock_guard lock(mutex_);
    if (worker_.joinable())
        return 0;
    stopping_ = false;
    try {
        worker_ = std::thread([this] { run(); });
    } catch (const std::system_error& failure) {
        return failure.code().value() != 0 ? failure.code().value() : EAGAIN;
    }
    return 0;
}

void PlatAsyncReader::stop()
{
    {
        std::lock_guard lock(mutex_);
        if (!worker_.joinable())
            return;
        stopping_ = true;
        for (PlatAsyncRequest* request : queue_)
            finish(*request, ECANCELED, 0);
        queue_.clear();
    }
    work_.notify_all();
    worker_.join();
}

bool PlatAsyncReader::running() const
{
    std::lock_guard lock(mutex_);
    return worker_.joinable() && !stopping_;
}

int PlatAsyncReader::submit(PlatAsyncRequest& request, int fd, void* buffer, size_t count, uint64_t offset)
{
    {
        std::lock_guard lock(mutex_);
        if (request.state_ != PlatAsyncRequest::State::Idle)
            return EINVAL;
        if (!worker_.joinable() || stopping_)
            return ESRCH;
        request.state_ = PlatAsyncRequest::State::Queued;
        request.fd_ = fd;
        request.buffer_ = buffer;
        request.count_ = count;
        request.offset_ = offset;
        request.got_ = 0;
        request.error_ = 0;
        queue_.push_back(&request);
    }
    work_.notify_one();
    return 0;
}

int PlatAsyncReader::wait(PlatAsyncRequest& request, size_t& got)
{
    std::unique_lock lock(mutex_);
    if (request.state_ == PlatAsyncRequest::State::Idle)
        return EINVAL;
    request.done_.wait(lock, [&] { return request.state_ == PlatAsyncRequest::State::Done; });
    request.state_ = PlatAsyncRequest::State::Idle;
    got = request.got_;
    return request.error_;
}

bool PlatAsyncReader::is_done(const PlatAsyncRequest& request) const
{
    std::lock_guard lock(mutex_);
    return request.state_ == PlatAsyncRequest::State::Done;
}

void PlatAsyncReader::cancel(PlatAsyncRequest& request)
{
    std::lock_guard lock(mutex_);
    if (request.state_ != PlatAsyncRequest::State::Queued)
        return;
    queue_.erase(std::find(queue_.begin(), queue_.end(), &request));
    finish(request, ECANCELED, 0);
}

// Called with the mutex held.
void PlatAsyncReader::finish(PlatAsyncRequest& request, int error, size_t got)
{
    request.error_ = error;
    request.got_ = got;
    request.state_ = PlatAsyncRequest::State::Done;
    request.done_.notify_all();
}

void PlatAsyncReader::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        work_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_)
            return;
        PlatAsyncRequest& request = *queue_.front();
        queue_.pop_front();
        request.state_ = PlatAsyncRequest::State::Running;
        const int fd = request.fd_;
        void* buffer = request.buffer_;
        const size_t count = request.count_;
        const uint64_t offset = request.offset_;
        lock.unlock();
        size_t got = 0;
        const int error = plat_file_read_at(fd, buffer, count, offset, got);
        lock.lock();
        finish(request, error, got);
    }
}
