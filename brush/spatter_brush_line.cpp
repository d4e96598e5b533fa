// The spray's stroke slots and the line airbrush's streaks, drawn through the
// segment renderer with a row procedure that shapes each streak.
#include <algorithm>
#include <new>

#include "brush/engine_helpers.h"
#include "brush/segment_renderer.h"
#include "brush/spatter_brush.h"
#include "brush/variant_record.h"
#include "media/liquid_ink_layer.h"
#include "raster/picture.h"
#include "raster/raster_sampling.h"
#include "raster/row_composite.h"

void CSpatterBrush::BeginStroke(FloaterRecord* target, DocumentRecord* stroke_doc,
                                StrokeSelection* stroke_sel)
{
    assert_stroke_thread();
    target_layer = target;
    document = stroke_doc;
    selection = stroke_sel;
    // Cleared first, so a stroke on another kind of layer does not keep the layer of the stroke
    // before.
    liquid_ink_layer = nullptr;
    if (engine_index == kLiquidInkAirbrushEngine && target != nullptr && target->type == kFloaterLiquidInk)
        liquid_ink_layer = as_liquid_ink_layer(target);
    if (!is_line_airbrush() || target == nullptr)
        return;
    // Frees a renderer still held from a stroke that was not ended; deleting null does nothing.
    delete renderer_;
    // Without a renderer the streaks are not drawn; the stroke goes on.
    renderer_ = new (std::nothrow) SegmentRenderer;
    if (renderer_ == nullptr)
        return;
    renderer_->Reset();
    renderer_->target_layer = target;
    renderer_->picture = stroke_doc;
    renderer_->selection = stroke_sel;
    renderer_->stroke_clip_left = 0;
    renderer_->stroke_clip_top = 0;
    renderer_->stroke_clip_right = target->width;
    renderer_->stroke_clip_bottom = target->height;
    // The renderer keeps a pointer to this brush's own line_data_, so what PaintStreak writes
    // there before each segment is what line_airbrush_row_proc reads.
    renderer_->row_proc_data = &line_data_;
    renderer_->row_proc = line_airbrush_row_proc;
}

void CSpatterBrush::EndStroke(IntRect* touched)
{
    // Streaks report their areas as they are painted and nothing is drawn here, so the rectangle
    // comes back empty.
    touched->SetEmpty();
    delete renderer_;
    // Null keeps the destructor from deleting the renderer twice and makes PaintStreak paint
    // nothing until the next BeginStroke.
    renderer_ = nullptr;
}

CSpatterBrush::~CSpatterBrush()
{
    delete renderer_;
}

IntRect CSpatterBrush::PaintStreak(float x, float y, float cx, float cy, uint32_t color, float opacity)
{
    IntRect area;
    area.SetEmpty();
    // BeginStroke makes a renderer only for a line airbrush with a target, so this test also
    // covers the uses of target_layer below.
    if (renderer_ == nullptr)
        return area;
    const BrushVariant& variant = current_variant;
    if (variant.bleed != 0.0f) {
        // Held to the layer and moved to the pixel's centre: on a layer 100 wide, x = 130 samples
        // at 99.5.
        const float bx = std::clamp(x, 0.0f, float(target_layer->width - 1)) + 0.5f;
        const float by = std::clamp(y, 0.0f, float(target_layer->height - 1)) + 0.5f;
        line_data_.bleed_color = layer_sample_bilinear_mmx(target_layer, brush_fixed(bx), brush_fixed(by));
        color = mix_pixel_float(color, line_data_.bleed_color, variant.bleed);
    }
    line_data_.drop_color = color;
    line_data_.opacity = brush_fixed(opacity);
    // The streak runs from the landing point away from the spray's centre.
    const float x1 = 2.0f * x - cx, y1 = 2.0f * y - cy;
    if (stroke_paints_color) {
        IntRect touched;
        renderer_->RenderSegment(x, y, 0.0f, 0, x1, y1, 0.0f, 0, &touched, 0);
        area.Union(touched);
    }
    if (stroke_paints_depth) {
        // While this is set the row procedure takes drop_color even for a gradient brush; it must
        // be back to 0 before the next colour pass.
        engine_depth_pass = 1;
        // A smoothing brush first takes up the depth along the streak and
        // lays that depth back.
        uint32_t ends = 0;
        if (dab_paint_record.impasto_smoothing > 0) {
            uint32_t depth = 0;
            renderer_->result_color = &depth;
            IntRect picked;
            // Only a successful pick-up replaces the drop colour and both end values. The pointer
            // is cleared afterwards because depth lives only in this block.
            if (renderer_->RenderSegment(x, y, 0.0f, 0, x1, y1, 0.0f, 0, &picked, 1))
                line_data_.drop_color = ends = depth;
            renderer_->result_color = nullptr;
        }
        IntRect touched;
        renderer_->RenderSegment(x, y, 0.0f, ends, x1, y1, 0.0f, ends, &touched, 0);
        area.Union(touched);
        engine_depth_pass = 0;
    }
    return area;
}

void line_airbrush_row_proc(void* line_data, int32_t t, uint32_t* color, int32_t* coverage)
{
    const auto& data = *static_cast<const LineAirbrushData*>(line_data);
    const BrushVariant& variant = current_variant;
    if (engine_depth_pass || variant.brush_source == kBrushSourceColor) {
        *color = data.drop_color;
    } else if (variant.brush_source == kBrushSourceGradient) {
        *color = sample_gradation_color(float(t) / 65536.0f);
        // The gradient colour replaces the one PaintStreak already mixed, so the bleed has to be
        // mixed in again here.
        if (variant.bleed > 0.0f)
            *color = mix_pixel_float(*color, data.bleed_color, variant.bleed);
    }
    // Coverage rises from 0 at t = 0 to the full opacity at 0x8000 and falls back to 0 at 0x10000.
    // With opacity 32768, t = 0x4000 gives tent 32768 and coverage 16384. The product can reach
    // 65536 x 65536, which needs 64 bits.
    const int64_t tent = t < 0x8000 ? 2 * int64_t(t) : 2 * (0x10000 - int64_t(t));
    *coverage = int32_t(int64_t(data.opacity) * tent / 65536);
}
