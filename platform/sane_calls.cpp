// platform/sane_calls.cpp: SANE's calls run on a worker thread, waited for
// within a bound.
#include "platform/sane_calls.h"

#if LUMARTI_HAVE_SANE

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

// The initialisers are positional and must stay in the order of the fields of SaneCalls.
constexpr SaneCalls kSaneCalls{sane_init,           sane_exit,           sane_get_devices,
                               sane_open,           sane_close,          sane_get_option_descriptor,
                               sane_control_option, sane_get_parameters, sane_start,
                               sane_read,           sane_cancel};

const SaneCalls* g_calls = &kSaneCalls;
SaneBounds g_bounds;

// What a worker and its caller share. The worker keeps it alive after the
// caller gave up on it, so that a call that ends late touches only this.
struct WorkerChannel {
    std::mutex mutex;
    std::condition_variable changed;
    std::function<void()> job; // empty: none waiting
    uint64_t finished = 0;     // jobs run to their end
    bool quit = false;         // end once the job in hand, if any, is done
};

// The worker thread's loop. It takes its channel from the shared pointer alone and never touches
// the SaneWorker, which may be gone while a job is still running.
void serve(const std::shared_ptr<WorkerChannel>& channel)
{
    std::unique_lock lock(channel->mutex);
    for (;;) {
        channel->changed.wait(lock, [&] { return channel->quit || channel->job; });
        // Tests the job and not `quit`, so a job already posted is still run when the worker is
        // told to quit before picking it up.
        if (!channel->job)
            return;
        std::function<void()> job = std::move(channel->job);
        // A moved-from std::function may still hold something, so it is cleared explicitly;
        // otherwise the wait above could see a job again.
        channel->job = nullptr;
        // The job runs unlocked. With the mutex held, the caller's timed wait could not return at
        // its bound, since it must take the mutex again first.
        lock.unlock();
        job();
        lock.lock();
        ++channel->finished;
        channel->changed.notify_all();
        if (channel->quit)
            return;
    }
}

// One thread that runs the calls one at a time.
class SaneWorker {
  public:
    SaneWorker() : channel_(std::make_shared<WorkerChannel>()), thread_(serve, channel_) {}
    ~SaneWorker()
    {
        {
            // The lock ends with this block, before the join below: the worker needs the mutex to
            // wake and see `quit`, so joining with it held would deadlock.
            const std::lock_guard lock(channel_->mutex);
            channel_->quit = true;
        }
        channel_->changed.notify_all();
        // An abandoned worker may be stuck in its call for ever, so it is detached; joining would
        // hang the caller. Otherwise the worker is idle and the join is short.
        if (abandoned_)
            thread_.detach();
        else
            thread_.join();
    }
    SaneWorker(const SaneWorker&) = delete;
    SaneWorker& operator=(const SaneWorker&) = delete;

    // Runs `job` and waits for it at most `bound`: false when it has not
    // ended by then, and the worker is then abandoned to it.
    bool Run(std::function<void()> job, std::chrono::milliseconds bound)
    {
        std::unique_lock lock(channel_->mutex);
        channel_->job = std::move(job);
        // Read under the lock that posts the job, so the worker cannot have finished it yet. With
        // 4 jobs finished, the caller waits for the count to reach 5.
        const uint64_t target = channel_->finished + 1;
        channel_->changed.notify_all();
        // wait_for answers the predicate's last value, so a job that ended just as the bound
        // passed still counts as ended.
        abandoned_ = !channel_->changed.wait_for(lock, bound, [&] { return channel_->finished >= target; });
        return !abandoned_;
    }

  private:
    // Declared before `thread_` because members are initialised in this order and the thread is
    // started with a copy of the channel.
    std::shared_ptr<WorkerChannel> channel_;
    std::thread thread_;
    bool abandoned_ = false;
};

// The one worker shared by all bounded calls, made at first use. The pointer has no lock of its
// own, which is why calls must come from a single thread.
std::unique_ptr<SaneWorker>& current_worker()
{
    static std::unique_ptr<SaneWorker> worker;
    return worker;
}

// `call` on the worker, its answer in `out` when it ended within `bound`.
// An abandoned worker is let go, and the next call gets a new one.
template <class Result, class Call> bool run_bounded(Call call, std::chrono::milliseconds bound, Result* out)
{
    std::unique_ptr<SaneWorker>& worker = current_worker();
    if (worker == nullptr)
        worker = std::make_unique<SaneWorker>();
    // The result is shared with the job, so a call that ends after the caller left writes here and
    // not into `out`, which stays unchanged on a false return.
    auto result = std::make_shared<Result>();
    const bool ended = worker->Run([call, result] { *result = call(); }, bound);
    if (!ended) {
        // Destroying the worker detaches its thread. The next call starts a fresh one, which may
        // run while the old call is still stuck.
        worker.reset();
        return false;
    }
    *out = std::move(*result);
    return true;
}

// A call that answers nothing, run as run_bounded runs one.
template <class Call> bool run_to_end(Call call, std::chrono::milliseconds bound)
{
    struct Ended {
    } ended;
    return run_bounded(
        [call] {
            call();
            return Ended{};
        },
        bound, &ended);
}

} // namespace

const SaneCalls& sane_calls()
{
    return *g_calls;
}

void sane_set_calls_for_testing(const SaneCalls* calls)
{
    g_calls = calls != nullptr ? calls : &kSaneCalls;
}

const SaneBounds& sane_bounds()
{
    return g_bounds;
}

void sane_set_bounds_for_testing(const SaneBounds& bounds)
{
    g_bounds = bounds;
}

bool sane_bounded_get_devices(const SANE_Device*** list, SANE_Status* status)
{
    struct Answer {
        SANE_Status status = SANE_STATUS_INVAL;
        const SANE_Device** list = nullptr;
    } answer;
    // The function pointer is copied on the caller's thread, so the worker never reads `g_calls`
    // and a later change of the table does not affect a job under way.
    const auto get = g_calls->get_devices;
    if (!run_bounded(
            [get] {
                Answer a;
                a.status = get(&a.list, SANE_TRUE);
                return a;
            },
            g_bounds.device, &answer))
        return false;
    *list = answer.list;
    *status = answer.status;
    return true;
}

bool sane_bounded_open(const std::string& name, SANE_Handle* handle, SANE_Status* status)
{
    struct Answer {
        SANE_Status status = SANE_STATUS_INVAL;
        SANE_Handle handle = nullptr;
    } answer;
    const auto open = g_calls->open;
    if (!run_bounded(
            [open, name] {
                // `name` was captured as a string of its own, so c_str() stays valid even if the
                // caller has given up and destroyed the original.
                Answer a;
                a.status = open(name.c_str(), &a.handle);
                return a;
            },
            g_bounds.device, &answer))
        return false;
    *handle = answer.handle;
    *status = answer.status;
    return true;
}

bool sane_bounded_init(SANE_Status* status)
{
    const auto init = g_calls->init;
    return run_bounded(
        [init] {
            // The version SANE reports is dropped, and no authorisation callback is given.
            SANE_Int version = 0;
            return init(&version, nullptr);
        },
        g_bounds.device, status);
}

bool sane_bounded_close(SANE_Handle handle)
{
    // Close, exit and cancel wait for the shorter `stop` bound by default, 10 seconds against 60
    // for the device's own work.
    return run_to_end([close = g_calls->close, handle] { close(handle); }, g_bounds.stop);
}

bool sane_bounded_exit()
{
    return run_to_end([exit = g_calls->exit] { exit(); }, g_bounds.stop);
}

bool sane_bounded_start(SANE_Handle handle, SANE_Parameters* parameters, SANE_Status* status)
{
    struct Answer {
        SANE_Status status = SANE_STATUS_INVAL;
        SANE_Parameters parameters{};
    } answer;
    const auto start = g_calls->start;
    const auto get_parameters = g_calls->get_parameters;
    if (!run_bounded(
            [start, get_parameters, handle] {
                Answer a;
                a.status = start(handle);
                // Both calls are one job and share one bound. When the start fails, its status is
                // kept and the parameters stay zeroed; when only this call fails, its status is
                // reported although the scan has started.
                if (a.status == SANE_STATUS_GOOD)
                    a.status = get_parameters(handle, &a.parameters);
                return a;
            },
            g_bounds.device, &answer))
        return false;
    *parameters = answer.parameters;
    *status = answer.status;
    return true;
}

bool sane_bounded_read(SANE_Handle handle, SANE_Byte* data, SANE_Int max_length, SANE_Int* length,
                       SANE_Status* status)
{
    struct Answer {
        SANE_Status status = SANE_STATUS_INVAL;
        std::vector<SANE_Byte> bytes;
    } answer;
    const auto read = g_calls->read;
    // A zero or negative length becomes 0 here, before the conversion to an unsigned size could
    // turn it into a huge one.
    const size_t most = max_length > 0 ? size_t(max_length) : 0;
    if (!run_bounded(
            [read, handle, most] {
                Answer a;
                // The read goes into the job's own buffer, so a late one cannot write into the
                // caller's `data`.
                a.bytes.resize(most);
                SANE_Int got = 0;
                a.status = read(handle, a.bytes.data(), SANE_Int(most), &got);
                // Keeps only the bytes delivered: with `most` 4096, a good read of 1000 leaves
                // 1000 and a negative count leaves none. Any other status, end of data included,
                // leaves none as well.
                a.bytes.resize(
                    a.status == SANE_STATUS_GOOD ? std::min(most, size_t(std::max<SANE_Int>(got, 0))) : 0);
                return a;
            },
            g_bounds.device, &answer))
        return false;
    // Reached only when the read ended in time. At most `max_length` bytes are copied, so `data`
    // must have room for that many.
    std::copy(answer.bytes.begin(), answer.bytes.end(), data);
    *length = SANE_Int(answer.bytes.size());
    *status = answer.status;
    return true;
}

bool sane_bounded_cancel(SANE_Handle handle)
{
    return run_to_end([cancel = g_calls->cancel, handle] { cancel(handle); }, g_bounds.stop);
}

#endif
