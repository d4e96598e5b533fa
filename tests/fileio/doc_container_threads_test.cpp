/*
 * Checks that row jobs hand every index to their task exactly once, with the thread setting at 0,
 * 1 and 4. The setting is shared, so the fixture saves it before each test and puts it back
 * afterwards. A job is started, waited for, and may then be started again.
 */
#include "fileio/doc_container_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

class DocRowThreads : public testing::TestWithParam<int> {
  protected:
    void SetUp() override
    {
        kept_ = doc_row_threads();
        set_doc_row_threads(GetParam());
    }
    void TearDown() override { set_doc_row_threads(kept_); }
    int kept_ = 0;
};

TEST_P(DocRowThreads, TwoJobsInFlightRunEveryTaskOnce)
{
    std::vector<std::atomic<int>> first(1000), second(333);
    // Declared after the vectors: if an assertion returns early, the jobs go first and wait while
    // their tasks' counters still exist.
    DocRowJob a, b;
    doc_row_job_start(a, first.size(), [&](size_t i) { ++first[i]; });
    doc_row_job_start(b, second.size(), [&](size_t i) { second[i] += 2; });
    doc_row_job_wait(b);
    for (const auto& v : second)
        ASSERT_EQ(v.load(), 2);
    doc_row_job_wait(a);
    for (const auto& v : first)
        ASSERT_EQ(v.load(), 1);
    EXPECT_FALSE(a.running());
    // A job can run again once it has been waited for, and an empty one is done.
    doc_row_job_start(a, 0, [&](size_t i) { ++first[i]; });
    EXPECT_FALSE(a.running());
    doc_row_job_start(a, first.size(), [&](size_t i) { ++first[i]; });
    doc_row_job_wait(a);
    for (const auto& v : first)
        ASSERT_EQ(v.load(), 2);
}

TEST_P(DocRowThreads, AJobLeftRunningIsWaitedForWhenItGoes)
{
    // Plain ints suffice, since each task writes only its own element.
    std::vector<int> done(500, 0);
    {
        DocRowJob job;
        doc_row_job_start(job, done.size(), [&](size_t i) { done[i] = 1; });
    }
    for (int v : done)
        ASSERT_EQ(v, 1);
}

INSTANTIATE_TEST_SUITE_P(Threads, DocRowThreads, testing::Values(0, 1, 4),
                         [](const auto& c) { return "threads" + std::to_string(c.param); });

} // namespace
