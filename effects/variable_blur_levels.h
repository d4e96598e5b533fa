// effects/variable_blur_levels.h: the 256 disc kernels of a variable blur
// run and the means it forms with them, one window per pixel.
//
// Levels of equal radius share one kernel. A pixel's window lies in a band
// of rows read once per row of the picture: the rows of the widest window
// around the current row, each `stride` words long, the band's first column
// `extent` columns left of the run's first pixel. User-interface thread only.
#pragma once
#include <cstdint>

#include "raster/blur_kernels.h"

class VariableBlurLevels {
  public:
    VariableBlurLevels() = default;
    ~VariableBlurLevels();
    VariableBlurLevels(const VariableBlurLevels&) = delete;
    VariableBlurLevels& operator=(const VariableBlurLevels&) = delete;

    // The kernels of the levels between the 16.16 radii, with their
    // weights; false (none kept) when the memory cannot be had.
    [[nodiscard]] bool Build(int32_t low, int32_t high);
    const BlurKernel& level(int32_t i) const { return kernels_[i]; }
    // The largest window half-extent of the levels.
    int32_t extent() const { return extent_; }

    // The means of `count` pixels whose levels are `levels` (255 - source
    // byte already taken): each pixel's window from `band` (the band's
    // centre row is row extent(), its first column extent() left of the
    // first pixel), reduced as BlurKernel::Apply does in `mode`.
    void Row(const uint32_t* band, int32_t stride, const uint8_t* levels, int32_t count, BlurMode mode,
             uint32_t* out) const;

  private:
    void Release();
    BlurKernel kernels_[256];
    bool owner_[256] = {};
    int32_t extent_ = 0;
};

// The plain colour, mask-lane or top-byte mean of one window (`rows` rows a
// `stride` apart) as BlurKernel::Apply gives it (not transparency-aware).
uint32_t variable_blur_window_mean(const uint32_t* window, int32_t stride, const BlurKernel& kernel,
                                   BlurMode mode);
