// tests/toolkit/mem_fail_scope.h: the allocator's failure test mode for one scope.
//
// While a scope is open almost any allocation may fail, so nothing in it may
// allocate through operator new (no assertions, no strings): record results
// in locals and check them after the scope closes.
#pragma once
#include <cstdint>

#include "toolkit/mem_mgr.h"
#include "toolkit/mem_mgr_internal.h"

class MemFailScope {
  public:
    // Turns the mode on with the window of `width` and starts the generator at `state`.
    MemFailScope(uint32_t width, uint32_t state) : saved_(g_memFailTest)
    {
        g_memFailTest.on = false;
        on_ = memmgr_toggle_fail_test(width);
        g_memFailTest.state = state;
        g_memFailTest.seeded = true; // or the first allocation would reseed from the clock
    }
    ~MemFailScope() { g_memFailTest = saved_; }
    MemFailScope(const MemFailScope&) = delete;
    MemFailScope& operator=(const MemFailScope&) = delete;

    bool turned_on() const { return on_; }

  private:
    MemFailTest saved_;
    bool on_ = false;
};

// Every draw fails except the states 0 and 0xFFFFFFFF.
constexpr uint32_t kFailAlmostAlways = 0xFFFFFFFF;
