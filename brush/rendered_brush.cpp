// brush/rendered_brush.cpp: the rendered engine's slots: the paint well and
// the pieces it hands to its ribbon through the colour and depth passes. The
// pixel procedures are in brush/rendered_brush_pixels.cpp.
#include "brush/rendered_brush.h"

#include "brush/brush_state.h"
#include "brush/engine_helpers.h"
#include "brush/engtable_services.h"
#include "brush/rendered_ribbon.h"
#include "brush/variant_record.h"
#include "mosaic/clone_mapping.h"
#include "plugins/host/brush_services.h"
#include "raster/layer_stack_sampling.h"
#include "raster/picture.h"
#include "raster/raster_sampling.h"

#include <new>

namespace {

// Turns the cursor's 16.16 position into pixels, so 98304 becomes 1.5. The cursor's point is read
// unchecked; RenderSegment tests it for null before any call gets here.
float rendered_point_x(const StrokeCursor* cursor)
{
    return float(cursor->point->x) * (1.0f / 65536.0f);
}
float rendered_point_y(const StrokeCursor* cursor)
{
    return float(cursor->point->y) * (1.0f / 65536.0f);
}

// The clone source's colour under a 16.16 point of the target, mapped
// through the clone transform; `out` is left alone without a clone source.
void rendered_clone_color_at(const FloaterRecord* target, const DocumentRecord* document, FixedPoint point,
                             uint32_t* out)
{
    FloaterRecord* clone_source = nullptr;
    int32_t offset_v = 0, offset_h = 0;
    uint8_t composited = 0;
    if (klwGetCloneSource(&clone_source, &offset_v, &offset_h, &composited) != kKlwNoError ||
        clone_source == nullptr)
        return;
    // A layer's point is relative to the layer, so its h and v are added to reach document
    // coordinates; the document itself needs no shift. The shift runs on unsigned values because
    // an offset can be negative: h = -3 adds -196608, which is -3.0 in 16.16.
    if (target != document) {
        point.x += int32_t(uint32_t(target->h) << 16);
        point.y += int32_t(uint32_t(target->v) << 16);
    }
    FixedPoint mapped;
    sample_clone_source(point, &mapped);
    // The is_document test also guards the cast to DocumentRecord; a composited request on a plain
    // layer falls through to sampling that layer alone.
    if (composited && clone_source->is_document)
        *out = composite_sample_bilinear(static_cast<DocumentRecord*>(clone_source), mapped.x, mapped.y);
    else
        *out = layer_sample_bilinear_mmx(clone_source, mapped.x, mapped.y);
}

} // namespace

CRenderedBrush::CRenderedBrush(int16_t index, BrushEngineContext* engine_context)
    : CBrush(index, engine_context)
{
}

// Defined here because the header only forward-declares RenderedStrokeSource, and unique_ptr needs
// the complete type to delete it.
CRenderedBrush::~CRenderedBrush() = default;

void CRenderedBrush::Prepare()
{
    current_color = base_color = vary_paint_color(context->engine_color);
}

void CRenderedBrush::BeginStroke(FloaterRecord* target, DocumentRecord* stroke_doc,
                                 StrokeSelection* stroke_sel)
{
    assert_stroke_thread();
    target_layer = target;
    document = stroke_doc;
    selection = stroke_sel;
    current_color = base_color = vary_paint_color(context->engine_color);
    // A source that cannot be had leaves the stroke unpainted.
    source = new_rendered_stroke_source(target, stroke_doc, stroke_sel);
    set_dab_opacity(brush_fixed(current_variant.opacity));
    set_dab_grain(brush_fixed(current_variant.grain));
}

void CRenderedBrush::RenderSegment(const StrokeCursor* from, const StrokeCursor* to, uint8_t first, int32_t,
                                   uint8_t)
{
    assert_stroke_thread();
    if (!source || to == nullptr || to->point == nullptr)
        return;
    const BrushVariant& variant = current_variant;
    // The size expression moves the half-width between the minimum fraction and the full radius:
    // fraction 0.25, size 0.5 and radius 20 give (0.25 + 0.5 x 0.75) x 20 = 12.5 pixels.
    const float h1 = (variant.min_radius_fraction +
                      brush_expression(BrushExpression::Size, to) * (1.0f - variant.min_radius_fraction)) *
                     variant.radius;
    const FixedPoint to_point{to->point->x, to->point->y};
    IntRect touched;
    touched.SetEmpty();
    // A piece needs two ends, so the first point only fills the well and, below, records its
    // half-width; the touched rectangle stays empty.
    if (first != 0 || from == nullptr || from->point == nullptr) {
        current_color = well_color = PickUpColor(to_point, base_color, variant.clone_sample != 0, false,
                                                 rendered_point_x(to), rendered_point_y(to));
    } else {
        // Only the bleed reads the picked colour; without bleed the sample is not taken.
        const uint32_t picked =
            variant.bleed != 0.0f ? layer_sample_bilinear_mmx(target_layer, to_point.x, to_point.y) : 0;
        // The base colour stands in when cloning finds no source, since the clone lookup then
        // leaves this value alone.
        uint32_t source_color = base_color;
        if (variant.clone_sample != 0)
            rendered_clone_color_at(target_layer, document, to_point, &source_color);
        const uint32_t new_color = resaturate_color(source_color, well_color, variant.resat, to);
        // The piece starts from the members current_color and half_width, still those of the
        // previous point, so both may be replaced only after this call. The bleed sample was
        // likewise taken before it, so it can't pick up this piece's own paint.
        AddPiecePasses(from, to, h1, new_color, &touched);
        current_color = new_color;
        well_color = bleed_color(current_color, picked, to);
    }
    half_width = h1;
    FlushTouchedRect(touched);
}

void CRenderedBrush::AddPiecePasses(const StrokeCursor* from, const StrokeCursor* to, float h1,
                                    uint32_t new_color, IntRect* area)
{
    // The two end opacities are interpolated along the piece: ends of 0.4 and 0.8 give 0.6
    // halfway. A product above 1 is allowed here, as the pixel coverage is held to 0..1 later.
    const float o0 = brush_expression(BrushExpression::Opacity, from) * current_variant.opacity;
    const float o1 = brush_expression(BrushExpression::Opacity, to) * current_variant.opacity;
    const RibbonPoint p0{rendered_point_x(from), rendered_point_y(from)};
    const RibbonPoint p1{rendered_point_x(to), rendered_point_y(to)};
    IntRect drawn;
    if (stroke_paints_color) {
        RibbonState saved;
        // Adding a piece changes the ribbon's state, so with both passes on it is saved first and
        // put back after the colour pass. The depth pass then lays the same piece from the same
        // start instead of continuing past it.
        if (stroke_paints_depth)
            source->SaveState(&saved);
        source->AddPiece(p0, p1, half_width, h1, o0, o1, current_color, new_color, &drawn);
        area->Union(drawn);
        if (!stroke_paints_depth)
            return;
        source->RestoreState(saved);
    } else if (!stroke_paints_depth) {
        return;
    }
    set_stroke_impasto_depth(to);
    // The flag is global, and the triangle fill reads it to leave its plain blend. It must be back
    // at 0 before the next colour pass.
    engine_depth_pass = 1;
    source->AddPiece(p0, p1, half_width, h1, o0, o1, current_color, new_color, &drawn);
    engine_depth_pass = 0;
    area->Union(drawn);
}

// Ends the ribbon once per pass, rewinding between them as for a piece. There is no cursor here,
// so no new impasto depth is set.
void CRenderedBrush::FinishPasses(IntRect* area)
{
    IntRect drawn;
    if (stroke_paints_color) {
        RibbonState saved;
        if (stroke_paints_depth)
            source->SaveState(&saved);
        source->Finish(&drawn);
        area->Union(drawn);
        if (!stroke_paints_depth)
            return;
        source->RestoreState(saved);
    } else if (!stroke_paints_depth) {
        return;
    }
    engine_depth_pass = 1;
    source->Finish(&drawn);
    engine_depth_pass = 0;
    area->Union(drawn);
}

void CRenderedBrush::EndStroke(IntRect* touched)
{
    assert_stroke_thread();
    // Emptied before the source test, so a stroke that never got a source reports no touched area.
    touched->SetEmpty();
    if (!source)
        return;
    FinishPasses(touched);
    // Released only after the finishing passes have used it; a later RenderSegment or EndStroke
    // then returns early until BeginStroke makes a new one.
    source.reset();
}

uint32_t* CRenderedBrush::GetColor(uint32_t* out)
{
    *out = context->engine_color;
    return out;
}

// Nothing to do: BeginStroke and the first point set the colours afresh.
void CRenderedBrush::ResetColors() {}

CBrush* new_rendered_brush(int16_t index, BrushEngineContext* engine_context)
{
    // Yields null when memory runs out, instead of throwing.
    return new (std::nothrow) CRenderedBrush(index, engine_context);
}
