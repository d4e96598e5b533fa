// brush/rendered_brush.h: the engine of rendered dabs.
//
// A rendered brush stamps no dabs: it paints the stroke as one continuous
// ribbon (brush/rendered_ribbon.h) whose width follows the size expression,
// coloured across and along its length by a colour, a gradation or a pattern
// and shaped across its width by the variant's profile. The engine keeps the
// paint well (the current, base and well colours) and turns each texture
// position the quad renderer fills into paint through the two pixel
// procedures below.
//
// User-interface thread only; not re-entrant (debug builds assert the thread).
#pragma once
#include <cstdint>
#include <memory>

#include "brush/engine_table.h"
#include "brush/variant_record.h"

class QuadRenderer;
class RenderedStrokeSource;
struct DepositRow;
struct TexturedTriangle;
struct DabPaintRecord;

class CRenderedBrush final : public CBrush {
  public:
    CRenderedBrush(int16_t index, BrushEngineContext* engine_context);
    ~CRenderedBrush();

    void Prepare() override;
    void BeginStroke(FloaterRecord* target, DocumentRecord* document, StrokeSelection* selection) override;
    void RenderSegment(const StrokeCursor* from, const StrokeCursor* to, uint8_t first, int32_t tile_pass,
                       uint8_t flip) override;
    void EndStroke(IntRect* touched) override;
    uint32_t* GetColor(uint32_t* out) override;
    void ResetColors() override;

    float half_width = 0.0f;                      // pixels, at the previous stroke point
    std::unique_ptr<RenderedStrokeSource> source; // from BeginStroke to EndStroke
    uint32_t current_color = 0;                   // the colour at the previous stroke point
    uint32_t base_color = 0;
    uint32_t well_color = 0;

  private:
    // Adds one piece through the colour and depth passes the stroke asks for;
    // `area` gets the union of what they drew.
    void AddPiecePasses(const StrokeCursor* from, const StrokeCursor* to, float h1, uint32_t new_color,
                        IntRect* area);
    // Finishes the ribbon through the same passes.
    void FinishPasses(IntRect* area);
};

// The profile weight across the ribbon at c (1 on the centre line, 0 at the
// edges) for a half-width of `half_width` pixels (0.5 or more). The outermost
// pixel is where 1 / h > c, tested as c x h < 1 to keep a division out of
// every pixel. Inline: it runs per pixel.
inline float rendered_profile_weight(int32_t profile, float c, float half_width)
{
    switch (DabProfile(profile)) {
    case kProfileCusp:
        return c * c;
    case kProfileCubic:
        return 3.0f * c * c - 2.0f * c * c * c;
    case kProfileLinear:
        return c;
    case kProfileRounded:
        return 1.0f - (1.0f - c) * (1.0f - c);
    case kProfileWaterColor:
        // The outermost pixel ramps to the edge; inside, the paint pools toward the rim.
        return c * half_width < 1.0f ? c * half_width : (1.0f - c) * (1.0f - c);
    case kProfileTrapezoid:
        return c * half_width < 1.0f ? c * half_width : 1.0f;
    }
    return c;
}

// The pixel procedures the ribbon's quad renderer calls for every pixel it
// fills: `data` is the RenderedStrokeSource, (a, v) the texture position,
// (x, y) the layer pixel, (offset_x, offset_y) what takes it to document
// coordinates and `mask_layer` the layer whose top byte masks it, or null.
void rendered_pixel_proc(void* data, uint32_t* pixel, float a, float v, int32_t x, int32_t y,
                         int32_t offset_x, int32_t offset_y, FloaterRecord* mask_layer);
void rendered_byte_proc(void* data, uint8_t* byte, float a, float v, int32_t x, int32_t y, int32_t offset_x,
                        int32_t offset_y, FloaterRecord* mask_layer);

// The same pixels as the quad renderer's scan through the two procedures
// above, a whole triangle at a time: the ribbon installs it in its quad
// renderer (QuadRenderer::triangle_fill), so that a pixel costs no call.
void rendered_triangle_fill(QuadRenderer& renderer, const TexturedTriangle& triangle, int16_t docOffsetX,
                            int16_t docOffsetY, FloaterRecord* maskLayer);

// The impasto depth row of the pattern-opacity source: raises (or, with the
// Subtract draw-to flag, lowers) the low 16 bits of each depth cell by the
// depth step weighted by the coverage and the row's mask mode; the upper
// 16 bits stay.
int32_t rendered_depth_row(DepositRow* row, DabPaintRecord* params);
