/*
 * Runs submitted reads one at a time, in order, on a worker thread. submit() fills in the request
 * and queues a pointer to it; run() takes it off, reads with the mutex released and completes it
 * through finish(), which wakes wait(). One mutex guards the queue, the stop flag and the request
 * states. A request goes from Queued to Done by way of Running, or directly when cancelled, and
 * only wait() makes it Idle again.
 */
#include "platform/plat_async_file.h"

#include "platform/plat_scratch_file.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

PlatAsyncReader::~PlatAsyncReader()
{
    stop();
}

int PlatAsyncReader::start()
{
    std::lock_guard lock(mutex_);
    if (worker_.joinable())
        return 0;
    // An earlier stop() leaves this true, and a new worker would then return at once.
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
    // Joined without the mutex, which the worker needs to wake up and to finish a running read;
    // holding it here would deadlock.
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
        // A Done request is refused too, so a result nobody has collected is not overwritten.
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
    // The state and the queue change together under the mutex, so a Queued request is sure to be
    // found.
    queue_.erase(std::find(queue_.begin(), queue_.end(), &request));
    finish(request, ECANCELED, 0);
}

// Called with the mutex held.
void PlatAsyncReader::finish(PlatAsyncRequest& request, int error, size_t got)
{
    request.error_ = error;
    request.got_ = got;
    request.state_ = PlatAsyncRequest::State::Done;
    // Notified with the mutex held, so wait() cannot return, and its caller destroy the request,
    // before this call is over.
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
