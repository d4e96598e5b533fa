// platform/plat_async_file.h: a small service that runs positioned reads
// of a file on one worker thread while the caller goes on.
//
// Calls return 0 or the errno of the failing step; outputs are written only
// on success.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

class PlatAsyncReader;

// One read request. Owned by the caller, who must not move, reuse or destroy
// it while it is queued or running (wait for it or cancel it first).
class PlatAsyncRequest {
  public:
    PlatAsyncRequest() = default;
    PlatAsyncRequest(const PlatAsyncRequest&) = delete;
    PlatAsyncRequest& operator=(const PlatAsyncRequest&) = delete;

  private:
    friend class PlatAsyncReader;
    enum class State : uint8_t { Idle, Queued, Running, Done };

    // Guarded by the reader's mutex.
    State state_ = State::Idle;
    int fd_ = -1;
    void* buffer_ = nullptr;
    size_t count_ = 0;
    uint64_t offset_ = 0;
    size_t got_ = 0;
    int error_ = 0;
    std::condition_variable done_; // signalled when state_ becomes Done
};

// One worker thread running the submitted reads in order.
class PlatAsyncReader {
  public:
    PlatAsyncReader() = default;
    ~PlatAsyncReader(); // stops
    PlatAsyncReader(const PlatAsyncReader&) = delete;
    PlatAsyncReader& operator=(const PlatAsyncReader&) = delete;

    // Starts the worker; 0, or the error that kept it from starting. A
    // running reader answers 0.
    [[nodiscard]] int start();
    // Cancels every queued read, waits for a running one and joins the worker.
    void stop();
    bool running() const;

    // Queues a read of up to `count` bytes at `offset` into `buffer`, which
    // the worker may write until the request is done. EINVAL when the request
    // was not waited for since it was last submitted, ESRCH when the reader
    // is not running.
    [[nodiscard]] int submit(PlatAsyncRequest& request, int fd, void* buffer, size_t count, uint64_t offset);
    // Blocks until the request is done and makes it idle again: 0 with the
    // bytes read in `got` (fewer than asked only at the end of the file), or
    // the read's error (ECANCELED when it was cancelled). An idle request
    // answers EINVAL at once.
    [[nodiscard]] int wait(PlatAsyncRequest& request, size_t& got);
    // True when the request completed; never blocks.
    bool is_done(const PlatAsyncRequest& request) const;
    // A queued request is taken off the queue and completes with ECANCELED;
    // a running one is left to finish. Either way wait() then answers it.
    void cancel(PlatAsyncRequest& request);

  private:
    void run();
    static void finish(PlatAsyncRequest& request, int error, size_t got);

    mutable std::mutex mutex_;
    std::condition_variable work_; // the queue changed or stop was asked
    std::deque<PlatAsyncRequest*> queue_;
    bool stopping_ = false;
    std::thread worker_;
};
