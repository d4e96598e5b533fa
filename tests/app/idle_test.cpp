// An idle program sleeps: with no tablet and nothing to do, none of its
// threads wakes more than a few times a second.
#include <dirent.h>

#include "tests/app/program_fixture.h"

namespace program_test {

namespace {

// The context switches of every thread of `pid` so far: each one a wake-up.
long wake_ups(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    long total = 0;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator(tasks, ec)) {
        std::istringstream status(read_text(task.path().string() + "/status"));
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
                line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                total += std::stol(line.substr(line.find(':') + 1));
    }
    return total;
}

// Wake-ups of `pid` during one second of doing nothing.
long wake_ups_in_a_second(pid_t pid)
{
    const long before = wake_ups(pid);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    return wake_ups(pid) - before;
}

} // namespace

TEST_F(ProgramTest, AnIdleProgramSleepsBeforeAndAfterAPress)
{
    const std::string log = home_.path() + "/idle.log";
    const pid_t pid = start({}, home_.path(), log);
    const Window frame = wait_for_ready_frame(30);
    ASSERT_NE(frame, 0u) << read_text(log);
    settled_pixels(frame);
    // A poller running for nothing wakes at its rate, 250 times a second.
    constexpr long kMostWakeUps = 25;
    EXPECT_LE(wake_ups_in_a_second(pid), kMostWakeUps);
    // A press and release on the desktop is sampled, then the program sleeps again.
    move_to(frame, 600, 500);
    button(true);
    move_to(frame, 620, 510);
    button(false);
    settled_pixels(frame);
    EXPECT_LE(wake_ups_in_a_second(pid), kMostWakeUps);
}

} // namespace program_test
