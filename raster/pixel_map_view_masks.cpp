// raster/pixel_map_view_masks.cpp: coverage and mask operations: uniting
// coverage, moving coverage into and out of the top byte of 32-bit pixels or
// the flag bit of 5-5-5 pixels, and the colour inversion that leaves the top
// byte alone.
#include "raster/pixel_map_view.h"

#include "raster/pixel_map_view_internal.h"

namespace {

using view_rows::for_each_row_pair;

// The coverage a over which v is laid: v where either is empty or full,
// otherwise what v leaves uncovered, times e, added to v.
uint8_t unite_coverage(uint8_t v, uint8_t e)
{
    if (v == 0)
        return e;
    if (v == 255 || e == 0)
        return v;
    if (e == 255)
        return 255;
    return uint8_t(v + (((255 - v) * e * 257) >> 16));
}

} // namespace

void PixelMapView::UnionCoverage8(const PixelMapView& other)
{
    for_each_row_pair<uint8_t, const uint8_t>(*this, other, other.width, other.height,
                                              [](uint8_t* a, const uint8_t* b, int32_t count) {
                                                  for (int32_t x = 0; x < count; ++x)
                                                      a[x] = unite_coverage(b[x], a[x]);
                                              });
}

// Full coverage becomes an opaque top byte (0).
void PixelMapView::CoverageToMaskByte(PixelMapView* target) const
{
    for_each_row_pair<const uint8_t, uint32_t>(
        *this, *target, width, height, [](const uint8_t* c, uint32_t* t, int32_t count) {
            for (int32_t x = 0; x < count; ++x)
                t[x] = (t[x] & 0x00FFFFFF) | uint32_t(255 - c[x]) << 24;
        });
}

void PixelMapView::MaskByteToCoverage(PixelMapView* target) const
{
    for_each_row_pair<const uint32_t, uint8_t>(*this, *target, width, height,
                                               [](const uint32_t* p, uint8_t* c, int32_t count) {
                                                   for (int32_t x = 0; x < count; ++x)
                                                       c[x] = uint8_t(255 - (p[x] >> 24));
                                               });
}

void PixelMapView::FlagBitToCoverage16(PixelMapView* target) const
{
    for_each_row_pair<const uint16_t, uint8_t>(*this, *target, width, height,
                                               [](const uint16_t* p, uint8_t* c, int32_t count) {
                                                   for (int32_t x = 0; x < count; ++x)
                                                       c[x] = (p[x] & 0x8000) ? 255 : 0;
                                               });
}

void PixelMapView::SetMaskByte32(uint8_t value)
{
    const uint32_t top = uint32_t(value) << 24;
    view_rows::map_pixels<uint32_t>(*this, [top](uint32_t p) { return (p & 0x00FFFFFF) | top; });
}

void PixelMapView::SetFlagBit16(uint8_t value)
{
    const auto flag = uint16_t((value & 1) << 15);
    view_rows::map_pixels<uint16_t>(*this, [flag](uint16_t p) { return uint16_t((p & 0x7FFF) | flag); });
}

void PixelMapView::InvertColors32()
{
    view_rows::map_pixels<uint32_t>(*this, [](uint32_t p) { return p ^ 0x00FFFFFF; });
}
