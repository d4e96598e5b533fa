// fileio/doc_container_threads.h: the threads that code and decode the rows
// of document blocks while the user-interface thread fetches pixels and
// moves bytes to and from the file.
//
// A DocRowJob is a batch of independent tasks 0 .. count - 1. Starting it
// returns at once; the pool's threads take its tasks in order, and waiting
// for it takes tasks on the waiting thread too (its own, then those of jobs
// started later), so a job also finishes when the pool has no thread. A job
// touches only what its task function names; everything the tasks read must
// stay unchanged, and everything they write unread, until doc_row_job_wait
// returns. Start and wait on one thread.
#pragma once
#include <cstddef>
#include <functional>

class DocRowJob {
  public:
    DocRowJob() = default;
    DocRowJob(const DocRowJob&) = delete;
    DocRowJob& operator=(const DocRowJob&) = delete;
    // Waits for the tasks still running: nothing outlives what they use.
    ~DocRowJob();

    bool running() const { return count_ > 0; }

  private:
    friend class DocRowPool;
    std::function<void(size_t)> task_;
    size_t count_ = 0;    // 0 when idle; the fields below are guarded by the pool
    size_t next_ = 0;     // the next task to hand out
    size_t finished_ = 0; // tasks done
};

// Starts `count` tasks (none when 0); the job must not be running.
void doc_row_job_start(DocRowJob& job, size_t count, std::function<void(size_t)> task);
// Returns once every task of the job has run (at once when it is idle).
void doc_row_job_wait(DocRowJob& job);

// The pool's threads: the processors the process may use less one, at most
// 15, made on first
// use. set_doc_row_threads changes the count for the jobs started later
// (0 runs every task on the thread that waits); tests use it to show that
// the bytes do not depend on it. Not while a job runs.
int doc_row_threads();
void set_doc_row_threads(int threads);
