#include "toolkit/system_services.h"

#include <ctime>

uint32_t tick_count_16()
{
    // The system tick count is in milliseconds since boot.
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const uint32_t ms = uint32_t(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u);
    return ms / 16;
}
