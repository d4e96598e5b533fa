// raster/pixel_map_blur32.cpp: the coverage blurs of 32-bit views, every
// byte on its own. Outside the view the top byte counts as 255 (fully
// transparent), so the border fades to transparency, and pair-sample blocks
// read from beyond the edge are transparent copies of the edge pixels.
#include "raster/coverage_blur_passes.h"

namespace {

struct Packed32 {
    using Pixel = uint32_t;
    static constexpr int32_t kCount = 4;
    static constexpr ChannelField kChannels[kCount] = {{0, 0xFF}, {8, 0xFF}, {16, 0xFF}, {24, 0xFF}};
    static constexpr uint32_t kKeep = 0;
    static constexpr Pixel kOutside = 0xFF000000u;
    static constexpr bool kRepeatEdges = true;
    static constexpr Pixel kEdgeMark = 0xFF000000u;
    static constexpr auto kCreate = &PixelMapView::Create32;
};

} // namespace

void PixelMapView::Blur32(int32_t radius)
{
    coverage_blur::blur<Packed32>(*this, radius);
}

void PixelMapView::MotionBlur32(int32_t radius, int32_t angle)
{
    coverage_blur::motion_blur<Packed32>(*this, radius, angle);
}

void PixelMapView::SmoothStep32(PixelMapView* t, int16_t step)
{
    coverage_blur::smooth_step<Packed32>(*this, *t, step, 0x10000);
}

void PixelMapView::SmoothStepFrac32(PixelMapView* t, int16_t step, int32_t fraction)
{
    coverage_blur::smooth_step<Packed32>(*this, *t, step, fraction);
}

void PixelMapView::MotionSmoothStep32(PixelMapView* target, int16_t step, int32_t angle) const
{
    coverage_blur::motion_smooth_step<Packed32>(*this, *target, step, angle, 0x10000);
}

void PixelMapView::MotionSmoothStepFrac32(PixelMapView* target, int16_t step, int32_t angle,
                                          int32_t fraction) const
{
    coverage_blur::motion_smooth_step<Packed32>(*this, *target, step, angle, fraction);
}

uint32_t PixelMapView::MotionPairSample32(int16_t x, int16_t y, int32_t vx, int32_t vy) const
{
    return coverage_blur::halved_pair<Packed32>(*this, x, y, vx, vy);
}
