// toolkit/count_stream.h: a stream that stores nothing and measures writes.
//
// Writing a record to a countstream first tells its size without building
// it. Reads and PutBack fail (17004).
#pragma once
#include <cstdint>

#include "toolkit/qz_iostream.h"

class countstream : public TQZiostream {
  public:
    countstream() = default;

    int32_t Tell() override { return position_; }
    // A position beyond the maximum raises it and sets the end bit.
    void Seek(int32_t offset, int32_t whence) override;
    void Read(void* buffer, int32_t n) override;
    void PutBack(char ch) override;
    void Write(const void* buffer, int32_t n) override;

    // The furthest position reached: the size of everything written.
    int32_t MaxPosition() const { return maximum_; }

  private:
    int32_t maximum_ = 0;
    int32_t position_ = 0;
};
