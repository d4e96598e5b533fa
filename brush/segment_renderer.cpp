// brush/segment_renderer.cpp: the line-segment renderer.
#include "brush/segment_renderer.h"

void SegmentRenderer::Reset()
{
    color_view = nullptr;
    water_view = nullptr;
    byte_view = nullptr;
    mask_byte = 0;
    result_color = nullptr;
    tile_clip_left = tile_clip_top = tile_clip_right = tile_clip_bottom = 0;
    row_proc = nullptr;
    row_proc_data = nullptr;
    previous_segment = nullptr;
}

bool SegmentRenderer::RenderSegment(float, float, float, uint32_t, float, float, float, uint32_t,
                                    IntRect* touched, bool)
{
    touched->SetEmpty();
    return false;
}

void SegmentRenderer::SegmentBounds(float, float, float, float, IntRect* out) const
{
    out->SetEmpty();
}

void SegmentRenderer::RenderInTile(float, float, float, uint32_t, float, float, float, uint32_t,
                                   IntRect* touched, bool, int16_t, int16_t, FloaterRecord*)
{
    touched->SetEmpty();
}

bool SegmentRenderer::ClipToTile(float*, float*, float*, float*, uint32_t*, float*, float*, float*, float*,
                                 uint32_t*) const
{
    return false;
}

uint32_t lerp_segment_color(uint32_t, uint32_t from, int32_t)
{
    return from;
}
