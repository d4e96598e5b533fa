#include "platform/okt_time.h"

#include <ctime>

namespace {

uint64_t monotonic_ns()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000000u + uint64_t(ts.tv_nsec);
}

uint64_t start_ns()
{
    static const uint64_t start = monotonic_ns();
    return start;
}

// Touched during static initialisation, so the clock counts from the start of
// the program even when nothing asks for a tick until later.
const uint64_t g_startTouch = start_ns();

} // namespace

uint32_t OktTickCount()
{
    const uint64_t elapsed = monotonic_ns() - start_ns();
    return uint32_t(elapsed * 60 / 1000000000u);
}

uint32_t OktGetDblTime()
{
    return 30;
}
