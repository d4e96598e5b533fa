// fuzz/replay_bound_check.cpp: a target for the replay's own test, whose
// input "never" does not end: the replay must give up on it after the bound
// of one input and name it. Every other input ends at once.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr char kNever[] = "never";
    if (size == sizeof kNever - 1 && std::memcmp(data, kNever, size) == 0)
        for (;;)
            pause();
    return 0;
}
