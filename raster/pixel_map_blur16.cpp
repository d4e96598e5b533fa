// raster/pixel_map_blur16.cpp: the coverage blurs of 5-5-5 views, the three
// channels each on its own with outside neighbours 0. The flag bit marks a
// pixel, not a colour: a blurred pixel keeps the flag it had, and
// pair-sample blocks beyond the edge repeat the edge pixels unchanged.
#include "raster/coverage_blur_passes.h"

namespace {

struct Pixel555 {
    using Pixel = uint16_t;
    static constexpr int32_t kCount = 3;
    static constexpr ChannelField kChannels[kCount] = {{0, 0x1F}, {5, 0x1F}, {10, 0x1F}};
    static constexpr uint32_t kKeep = 0x8000;
    static constexpr Pixel kOutside = 0;
    static constexpr bool kRepeatEdges = true;
    static constexpr Pixel kEdgeMark = 0;
    static constexpr auto kCreate = &PixelMapView::Create16;
};

} // namespace

void PixelMapView::Blur16(int32_t radius)
{
    coverage_blur::blur<Pixel555>(*this, radius);
}

void PixelMapView::MotionBlur16(int32_t radius, int32_t angle)
{
    coverage_blur::motion_blur<Pixel555>(*this, radius, angle);
}

void PixelMapView::SmoothStep16(PixelMapView* t, int16_t step)
{
    coverage_blur::smooth_step<Pixel555>(*this, *t, step, 0x10000);
}

void PixelMapView::SmoothStepFrac16(PixelMapView* t, int16_t step, int32_t fraction)
{
    coverage_blur::smooth_step<Pixel555>(*this, *t, step, fraction);
}

void PixelMapView::MotionSmoothStep16(PixelMapView* target, int16_t step, int32_t angle) const
{
    coverage_blur::motion_smooth_step<Pixel555>(*this, *target, step, angle, 0x10000);
}

void PixelMapView::MotionSmoothStepFrac16(PixelMapView* target, int16_t step, int32_t angle,
                                          int32_t fraction) const
{
    coverage_blur::motion_smooth_step<Pixel555>(*this, *target, step, angle, fraction);
}

uint16_t PixelMapView::MotionPairSample16(int16_t x, int16_t y, int32_t vx, int32_t vy) const
{
    return coverage_blur::halved_pair<Pixel555>(*this, x, y, vx, vy);
}
