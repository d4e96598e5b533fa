// fuzz/fresh_input.cpp: every input of a target over the program's core
// starts clean, whatever the target does.
//
// The targets built over the core are linked with --wrap of their entry
// point, so that the fuzzer (or the replay) calls the function here first,
// which clears what one input leaves behind for the next and then runs the
// target's own entry point. Without it the alert log, which keeps every
// alert asked for, would grow with each input until a long run stopped on
// a false out-of-memory.
#include <cstddef>
#include <cstdint>

#include "shell/alerts.h"

extern "C" int __real_LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int __wrap_LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    clear_alert_log();
    return __real_LLVMFuzzerTestOneInput(data, size);
}
