// script/palette_callbacks_internal.h: the id-to-function tables behind the
// palette callback selectors.
#pragma once
#include <cstdint>
#include <span>

// One table row: a state or command id and the function it selects.
template <class Fn> struct ProcEntry {
    int16_t id;
    Fn fn;
};

// The function of `id` in `table`, or null (for -1 too). The tables are a
// few dozen rows, so a scan costs less than keeping them sorted by hand.
template <class Fn> Fn find_proc(std::span<const ProcEntry<Fn>> table, int16_t id)
{
    if (id < 0)
        return nullptr;
    for (const ProcEntry<Fn>& entry : table)
        if (entry.id == id)
            return entry.fn;
    return nullptr;
}
