#include "fileio/doc_container_threads.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include <sched.h>

namespace {

// The processors this process may run on (fewer than the machine's when it
// was given a set of them).
int doc_usable_processors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return CPU_COUNT(&set);
    return int(std::thread::hardware_concurrency());
}

} // namespace

class DocRowPool {
  public:
    static DocRowPool& shared()
    {
        static DocRowPool pool;
        return pool;
    }

    ~DocRowPool() { resize(0); }

    int size()
    {
        std::lock_guard lock(mutex_);
        return int(threads_.size());
    }

    void resize(int threads)
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        work_.notify_all();
        for (std::thread& t : threads_)
            t.join();
        threads_.clear();
        stopping_ = false;
        for (int i = 0; i < threads; ++i)
            threads_.emplace_back([this] { serve(); });
    }

    void start(DocRowJob& job, size_t count, std::function<void(size_t)> task)
    {
        if (count == 0)
            return;
        {
            std::lock_guard lock(mutex_);
            job.task_ = std::move(task);
            job.count_ = count;
            job.next_ = 0;
            job.finished_ = 0;
            queue_.push_back(&job);
        }
        work_.notify_all();
    }

    void wait(DocRowJob& job)
    {
        std::unique_lock lock(mutex_);
        if (job.count_ == 0)
            return;
        // The waiting thread works rather than sleeps: the job's own tasks
        // first, then later jobs' (a sleep and a wake-up cost far more than
        // a task on a busy machine). It sleeps only while the job's last
        // tasks run elsewhere and nothing else is left to take.
        while (job.finished_ < job.count_) {
            if (job.next_ < job.count_)
                run_one(lock, job);
            else if (!queue_.empty())
                run_one(lock, *queue_.front());
            else
                done_.wait(lock);
        }
        job.count_ = 0;
        job.task_ = nullptr;
    }

  private:
    DocRowPool() { resize(std::clamp(doc_usable_processors() - 1, 0, 15)); }

    // Takes the job's next task and runs it with the lock released.
    void run_one(std::unique_lock<std::mutex>& lock, DocRowJob& job)
    {
        const size_t index = job.next_++;
        if (job.next_ == job.count_)
            queue_.erase(std::find(queue_.begin(), queue_.end(), &job));
        lock.unlock();
        job.task_(index);
        lock.lock();
        if (++job.finished_ == job.count_)
            done_.notify_all();
    }

    void serve()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            work_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (stopping_)
                return;
            run_one(lock, *queue_.front());
        }
    }

    std::mutex mutex_;
    std::condition_variable work_; // a job was queued, or the threads stop
    std::condition_variable done_; // a job's last task finished
    std::deque<DocRowJob*> queue_; // jobs with tasks not yet handed out
    std::vector<std::thread> threads_;
    bool stopping_ = false;
};

DocRowJob::~DocRowJob()
{
    doc_row_job_wait(*this);
}

void doc_row_job_start(DocRowJob& job, size_t count, std::function<void(size_t)> task)
{
    DocRowPool::shared().start(job, count, std::move(task));
}

void doc_row_job_wait(DocRowJob& job)
{
    DocRowPool::shared().wait(job);
}

int doc_row_threads()
{
    return DocRowPool::shared().size();
}

void set_doc_row_threads(int threads)
{
    DocRowPool::shared().resize(std::clamp(threads, 0, 15));
}
