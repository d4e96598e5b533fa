// brush/segment_renderer_quads.cpp: the textured-quad renderer and its patch subdivision.
#include "brush/segment_renderer.h"

void QuadRenderer::Reset()
{
    target_layer = nullptr;
    color_view = nullptr;
    byte_view = nullptr;
    mask_byte = 0;
}

void QuadRenderer::Init(FloaterRecord* target, FloaterRecord* document, void* strokeSelection,
                        float tolerance)
{
    target_layer = target;
    picture = document;
    selection = strokeSelection;
    flatness_tolerance = tolerance;
}

void QuadRenderer::SetPixelProcs(void* data, QuadPixelProc pixel, QuadByteProc byte)
{
    proc_data = data;
    pixel_proc = pixel;
    byte_proc = byte;
}

void QuadRenderer::RenderQuadPair(const float*, const float*, IntRect* touched)
{
    touched->SetEmpty();
}
void QuadRenderer::RenderTriangle(const float*, const float*, IntRect* touched)
{
    touched->SetEmpty();
}
void QuadRenderer::RenderTriangleByTiles(const TexturedTriangle&, IntRect* touched)
{
    touched->SetEmpty();
}
void QuadRenderer::Subdivide(const QuadPair&, IntRect* touched)
{
    touched->SetEmpty();
}
void QuadRenderer::BindTileView(PixelMapView*, bool) {}
void QuadRenderer::BindTileByteView(PixelMapView*) {}
