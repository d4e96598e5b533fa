// brush/line_rasterizer_pickup.cpp: the sums a colour pick-up gathers under a
// segment, one covered cell at a time.
#include "brush/engine_helpers.h"
#include "brush/segment_renderer.h"
#include "raster/layer_stack_sampling.h"
#include "raster/picture.h"

void SegmentRenderer::PickUpPixel(uint32_t pixel, float weight, int16_t docX, int16_t docY)
{
    if (engine_depth_pass) {
        depth_sum += weight * static_cast<float>(static_cast<int32_t>(pixel));
        weight_sum += weight;
        return;
    }
    const uint32_t transparency = pixel >> 24;
    if (stroke_pick_up_underlying && transparency != 0) {
        // Paint that lets the picture through is seen as it shows: over what
        // lies beneath it.
        uint32_t under =
            composite_pixel_wrapped(static_cast<DocumentRecord*>(picture), target_layer, docX, docY);
        blend_pixel(target_layer, &under, pixel);
        pixel = under;
    } else if (stroke_floater_transparency && transparency != 0) {
        // A layer's colour is held over white: take it as it looks there.
        const uint32_t opacity = 255 - transparency;
        uint32_t over_white = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const uint32_t channel = (pixel >> shift) & 0xFF;
            over_white |= (255 - (((255 - channel) * opacity * 257 + 0x8000) >> 16)) << shift;
        }
        pixel = over_white;
    }
    red_sum += weight * static_cast<float>((pixel >> 16) & 0xFF);
    green_sum += weight * static_cast<float>((pixel >> 8) & 0xFF);
    blue_sum += weight * static_cast<float>(pixel & 0xFF);
    weight_sum += weight;
}

void SegmentRenderer::PickUpByte(uint8_t value, float weight)
{
    mask_sum += weight * static_cast<float>(value);
    weight_sum += weight;
}
