// raster/pixel_map_blur8.cpp: the coverage blurs of 8-bit views, which blur
// rendered text coverage: outside the view counts as no coverage.
#include "raster/coverage_blur_passes.h"

namespace {

// Traits that fit the shared blur templates to 8-bit views: one channel fills the whole byte, so
// kKeep has no bits left to name.
struct Coverage8 {
    using Pixel = uint8_t;
    static constexpr int32_t kCount = 1;
    static constexpr ChannelField kChannels[kCount] = {{0, 0xFF}};
    static constexpr uint32_t kKeep = 0;
    // Neighbours beyond the border count as 0, so solid coverage fades there: a 255 edge pixel
    // with one 255 neighbour weighs (0 + 2 x 255 + 255) / 4, about 191.
    static constexpr Pixel kOutside = 0;
    static constexpr bool kRepeatEdges = false;
    [[maybe_unused]] static constexpr Pixel kEdgeMark = 0; // edges are not repeated
    static constexpr auto kCreate = &PixelMapView::Create8;
};

} // namespace

void PixelMapView::Blur8(int32_t radius)
{
    coverage_blur::blur<Coverage8>(*this, radius);
}

void PixelMapView::MotionBlur8(int32_t radius, int32_t angle)
{
    coverage_blur::motion_blur<Coverage8>(*this, radius, angle);
}

void PixelMapView::SmoothStep8(PixelMapView* t, int16_t step)
{
    // 0x10000 is 1.0 in 16.16, so the template shared with SmoothStepFrac8 goes the whole way to
    // the smoothed value. t is dereferenced here and must not be null.
    coverage_blur::smooth_step<Coverage8>(*this, *t, step, 0x10000);
}

void PixelMapView::SmoothStepFrac8(PixelMapView* t, int16_t step, int32_t fraction)
{
    coverage_blur::smooth_step<Coverage8>(*this, *t, step, fraction);
}

void PixelMapView::MotionSmoothStep8(PixelMapView* target, int16_t step, int32_t angle) const
{
    coverage_blur::motion_smooth_step<Coverage8>(*this, *target, step, angle, 0x10000);
}

void PixelMapView::MotionSmoothStepFrac8(PixelMapView* target, int16_t step, int32_t angle,
                                         int32_t fraction) const
{
    coverage_blur::motion_smooth_step<Coverage8>(*this, *target, step, angle, fraction);
}

int32_t PixelMapView::MotionPairSample8(int16_t x, int16_t y, int32_t vx, int32_t vy) const
{
    // With one channel only sum[0] exists. It is returned unhalved, hence the wide return type.
    return coverage_blur::pair_sums<Coverage8>(*this, x, y, vx, vy).sum[0];
}
