#include "platform/okt_time.h"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

TEST(OktTime, TicksAdvanceAtSixtyPerSecond)
{
    const uint32_t t0 = OktTickCount();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    const uint32_t t1 = OktTickCount();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // 250 ms is 15 ticks; allow one tick of phase at each end and a slow machine.
    EXPECT_GE(t1 - t0, 14u);
    EXPECT_LE(double(t1 - t0), seconds * 60 + 1);
}

TEST(OktTime, TicksNeverGoBackwards)
{
    uint32_t last = OktTickCount();
    for (int i = 0; i < 100000; ++i) {
        const uint32_t now = OktTickCount();
        ASSERT_GE(now, last);
        last = now;
    }
}
