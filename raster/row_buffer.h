// raster/row_buffer.h: scratch rows in framework pointer memory, freed on
// every way out of the scope that made them.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/okt_memory.h"

// `count` elements of T, not initialised; empty (false) when the memory
// cannot be had or the size does not fit a framework block.
template <class T> class RowBuffer {
  public:
    explicit RowBuffer(int32_t count)
    {
        const std::size_t bytes = std::size_t(count < 0 ? 0 : count) * sizeof(T);
        if (bytes <= std::size_t(INT32_MAX))
            data_ = reinterpret_cast<T*>(OktNewPtr(int32_t(bytes)));
    }
    ~RowBuffer() { OktDisposePtr(data_); }
    RowBuffer(const RowBuffer&) = delete;
    RowBuffer& operator=(const RowBuffer&) = delete;

    T* get() const { return data_; }
    explicit operator bool() const { return data_ != nullptr; }

  private:
    T* data_ = nullptr;
};
