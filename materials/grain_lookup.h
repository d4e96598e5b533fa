// materials/grain_lookup.h: the wrap of canvas coordinates onto the current
// paper, and the single grain value, inline for the per-pixel callers.
//
// The paper-grain code (materials/paper_grain.cpp) sets the lookup whenever it
// installs a paper; everything else only reads it. User-interface thread only.
#pragma once
#include <cstddef>
#include <cstdint>

// The positive remainder of a coordinate by a paper size without a divide,
// for coordinates from -65,535 to 65,535 (a canvas coordinate less a grain
// offset) and sizes from 1 to 32,767. The coordinate is first lifted by a
// multiple of the size so that it is not negative and below 2^18; the
// quotient is then a multiply by ceil(2^40 / size) and a shift, exact there:
// the reciprocal's excess e (< size) adds under coordinate x e / 2^40 <
// 2^18 x 2^15 / 2^40 of a step, less than the 1 / size a quotient that is
// not whole lies below the next whole number.
class GrainWrap {
  public:
    explicit GrainWrap(uint32_t size = 1)
        : size_(size ? size : 1), lift_((65535 + size_ - 1) / size_ * size_),
          reciprocal_(((uint64_t(1) << 40) + size_ - 1) / size_)
    {
    }
    int32_t of(int32_t value) const
    {
        const uint64_t lifted = uint64_t(int64_t(value) + lift_);
        return int32_t(lifted - ((lifted * reciprocal_) >> 40) * size_);
    }

  private:
    uint32_t size_;
    uint32_t lift_;
    uint64_t reciprocal_;
};

// The grain buffer (null before the first paper), its stride, and the wraps
// by the paper's rows and width.
struct GrainLookup {
    const uint8_t* grain = nullptr;
    size_t stride = 0;
    GrainWrap rows, columns;
};

namespace paper_grain_detail {
extern GrainLookup lookup;
} // namespace paper_grain_detail

// The value at (row mod rows, column mod width), positive remainders, the
// grain offset not applied; 0 without a grain buffer.
inline uint8_t paper_grain_value_at(int16_t column, int16_t row)
{
    const GrainLookup& g = paper_grain_detail::lookup;
    if (g.grain == nullptr)
        return 0;
    return g.grain[size_t(g.rows.of(row)) * g.stride + size_t(g.columns.of(column))];
}
