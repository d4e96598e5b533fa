// brush/rake_internal.h: what the rake's stroke and its tines share.
#pragma once
#include <algorithm>
#include <cstdint>

#include "brush/brush_state.h"
#include "brush/dab_deposit_internal.h"
#include "toolkit/fixed_point.h"

struct FloaterRecord;

// Angles in 16.16 radians.
constexpr int32_t kRakePi = 205887;     // round(pi x 65536)
constexpr int32_t kRakeTwoPi = 411775;  // round(2 pi x 65536)
constexpr int32_t kRakeHalfPi = 102944; // the edge of the contact angle

// A 16.16 factor as the 16-bit fraction a dab takes: 0 below 0, 0xFFFF at
// 1.0 and above.
inline uint16_t tine_fraction(int32_t factor)
{
    return uint16_t(std::clamp(factor, 0, 0xFFFF));
}

// The target's colour under a 16.16 point (top byte 0), or `fallback`
// without a target.
uint32_t rake_target_color(const StrokePoint& point, uint32_t fallback);
// The target's colour under the point moved toward `color` by the variant's
// resaturation (the colour itself at 1.0, the target's at 0).
uint32_t rake_resaturated_color(const StrokePoint& point, uint32_t color);

// Saves the paint colours and their working forms, and the dab's grain and
// opacity, and puts them back however the scope ends.
class RakePaintGuard {
  public:
    RakePaintGuard() : grain_(dab_paint_record.grain), opacity_(dab_paint_record.opacity) {}
    ~RakePaintGuard()
    {
        set_dab_grain(grain_);
        set_dab_opacity(opacity_);
    }
    RakePaintGuard(const RakePaintGuard&) = delete;
    RakePaintGuard& operator=(const RakePaintGuard&) = delete;

  private:
    PaintColorGuard colours_;
    int32_t grain_;
    int32_t opacity_;
};
