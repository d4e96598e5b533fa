// raster/pixel_map_composite.cpp: compositing through pixel-map views, one
// row compositor call per row, rows walked by each view's own row step (so
// bottom-up views and views without a step are composited as they lie).
#include "raster/pixel_map_view.h"

#include "raster/pixel_map_view_internal.h"
#include "raster/row_composite.h"
#include "raster/row_composite_internal.h"

#include <algorithm>

// This view's width and height drive the walk and the target's size is never consulted, so the
// target must hold at least that many rows and columns.
void PixelMapView::CompositeColorRows8(PixelMapView* target, uint32_t color, int16_t method,
                                       int32_t opacity) const
{
    view_rows::for_each_row_pair<const uint8_t, uint32_t>(
        *this, *target, width, height, [&](const uint8_t* coverage, uint32_t* dst, int32_t count) {
            // The count is narrowed to 16 bits for the row compositor, so widths must stay within
            // 32767: 40000 would arrive as -25536. The same limit holds for the other row calls
            // here.
            composite_color_row_cov8(method, opacity, dst, color, coverage, int16_t(count));
        });
}

// The unnamed argument sits where CompositeColorRows8 takes its method, but has no effect: the row
// function called here receives no method.
void PixelMapView::CompositeColorBehind8(PixelMapView* target, uint32_t color, int32_t, int32_t opacity) const
{
    view_rows::for_each_row_pair<const uint8_t, uint32_t>(
        *this, *target, width, height, [&](const uint8_t* coverage, uint32_t* dst, int32_t count) {
            mask_row_composite_color_cov8(opacity, dst, color, coverage, int16_t(count));
        });
}

// Three views advance together, one row each per call. The size is this source view's, so both
// coverage and target must be at least as large.
void PixelMapView::CompositeRowsCov8(const PixelMapView& coverage, PixelMapView* target, int16_t method,
                                     int32_t opacity) const
{
    // The template types must follow the order of the views passed below. Rows are cast to these
    // types without a look at depth, so a swapped pair would read pixels at the wrong width.
    view_rows::for_each_row_triple<const uint32_t, const uint8_t, uint32_t>(
        *this, coverage, *target, width, height,
        [&](const uint32_t* src, const uint8_t* cov, uint32_t* dst, int32_t count) {
            composite_row_cov8(method, opacity, dst, src, cov, int16_t(count));
        });
}

void PixelMapView::CompositeRowsTrans(PixelMapView* target, int16_t method, int32_t opacity) const
{
    view_rows::for_each_row_pair<const uint32_t, uint32_t>(
        *this, *target, width, height, [&](const uint32_t* src, uint32_t* dst, int32_t count) {
            composite_row_trans(method, opacity, dst, src, int16_t(count));
        });
}

// The 32-bit rows serve as the mask here and the paint is the single colour. Colour is the last
// parameter, unlike in CompositeColorRows8, where it comes before the method.
void PixelMapView::CompositeColorMaskRows(PixelMapView* target, int16_t method, int32_t opacity,
                                          uint32_t color) const
{
    view_rows::for_each_row_pair<const uint32_t, uint32_t>(
        *this, *target, width, height, [&](const uint32_t* mask_row, uint32_t* dst, int32_t count) {
            composite_color_row_maskrow(method, opacity, dst, mask_row, int16_t(count), color);
        });
}

void PixelMapView::CompositeBehindCov8(const PixelMapView& coverage, PixelMapView* target, int32_t,
                                       int32_t opacity) const
{
    view_rows::for_each_row_triple<const uint32_t, const uint8_t, uint32_t>(
        *this, coverage, *target, width, height,
        [&](const uint32_t* src, const uint8_t* cov, uint32_t* dst, int32_t count) {
            mask_row_composite_cov8(opacity, dst, src, cov, int16_t(count));
        });
}

void PixelMapView::CompositeBehind(PixelMapView* target, int32_t, int32_t opacity) const
{
    view_rows::for_each_row_pair<const uint32_t, uint32_t>(
        *this, *target, width, height, [&](const uint32_t* src, uint32_t* dst, int32_t count) {
            mask_row_composite(opacity, dst, src, int16_t(count));
        });
}

// Works in place over this view's own width and height, as no second view is there to set the
// size.
void PixelMapView::CompositeColorBehind32(uint32_t color, int32_t opacity)
{
    view_rows::for_each_row<uint32_t>(*this, [&](uint32_t* dst, int32_t count) {
        mask_row_composite_color(opacity, dst, color, int16_t(count));
    });
}

// The roles turn round here: this view is the target, and coverage sets the size of the walk. Both
// source and this view must reach at least as far as coverage, because nothing is clipped.
void PixelMapView::CompositeOverCov8(const PixelMapView& source, const PixelMapView& coverage,
                                     int32_t opacity)
{
    view_rows::for_each_row_triple<const uint32_t, const uint8_t, uint32_t>(
        source, coverage, *this, coverage.width, coverage.height,
        [&](const uint32_t* src, const uint8_t* cov, uint32_t* dst, int32_t count) {
            row_composite::over_row_composite_cov8(opacity, dst, src, cov, int16_t(count));
        });
}

// As CompositeOverCov8, with one colour in place of the source rows, so two cursors are enough.
void PixelMapView::CompositeColorOverCov8(const PixelMapView& coverage, int32_t opacity, uint32_t color)
{
    view_rows::for_each_row_pair<const uint8_t, uint32_t>(
        coverage, *this, coverage.width, coverage.height,
        [&](const uint8_t* cov, uint32_t* dst, int32_t count) {
            row_composite::over_row_composite_color_cov8(opacity, dst, color, cov, int16_t(count));
        });
}

void PixelMapView::MixToward32(uint32_t color, int32_t weight)
{
    // Clamping has to come before the narrowing. A weight of 0x10000 cast directly would become 0
    // and mix nothing, and -1 would become 0xFFFF; clamped, they give 0xFFFF and 0.
    const auto u = uint16_t(std::clamp(weight, 0, 0xFFFF));
    view_rows::map_pixels<uint32_t>(*this,
                                    [&](uint32_t pixel) { return mix_colors_weight(pixel, color, u); });
}
