// shell/window_object_refs.h: 32-bit reference values for records that live
// at 64-bit addresses.
//
// A window's reference value, and the owner value kept in a record, are 32
// bits wide. A record is entered in a table and named by its slot number plus
// kWindowObjectFirstRefValue; the slot is given back when the record leaves,
// and a later record may take it, so a user of a value always checks that
// the record it finds is the one it expects. User-interface thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "shell/window_object.h"

template <class T> class RefValueTable {
  public:
    // The value naming `item`: its present one, else a free slot's.
    int32_t bind(T* item)
    {
        if (const int32_t present = find(item); present != 0)
            return present;
        std::size_t slot = 0;
        while (slot < slots_.size() && slots_[slot] != nullptr)
            ++slot;
        if (slot == slots_.size())
            slots_.push_back(nullptr);
        slots_[slot] = item;
        return int32_t(slot) + kWindowObjectFirstRefValue;
    }
    // Gives back the slot of `item`, when it has one.
    void release(const T* item)
    {
        if (const int32_t present = find(item); present != 0)
            slots_[std::size_t(present - kWindowObjectFirstRefValue)] = nullptr;
    }
    // The item a value names, or null.
    T* at(int32_t value) const
    {
        if (value < kWindowObjectFirstRefValue)
            return nullptr;
        const std::size_t slot = std::size_t(value - kWindowObjectFirstRefValue);
        return slot < slots_.size() ? slots_[slot] : nullptr;
    }

  private:
    int32_t find(const T* item) const
    {
        for (std::size_t slot = 0; slot < slots_.size(); ++slot)
            if (slots_[slot] == item)
                return int32_t(slot) + kWindowObjectFirstRefValue;
        return 0;
    }
    std::vector<T*> slots_;
};
