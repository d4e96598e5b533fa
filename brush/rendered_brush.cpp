// brush/rendered_brush.cpp: the rendered engine's slots and its pixel procedures.
#include "brush/rendered_brush.h"

#include "brush/brush_state.h"
#include "brush/dab_methods.h"
#include "brush/engine_helpers.h"
#include "brush/engtable_services.h"
#include "brush/rendered_ribbon.h"
#include "brush/variant_record.h"
#include "plugins/host/brush_services.h"
#include "raster/layer_stack_sampling.h"
#include "raster/picture.h"
#include "raster/raster_sampling.h"
#include "raster/row_composite.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// A fraction 0..1 as 16.16, rounded to nearest; never given a negative value.
int32_t rendered_round_16(float value)
{
    return int32_t(value * 65536.0f + 0.5f);
}

// A weight as coverage 0..0x10000, rounded to nearest; anything outside 0..1
// (an opacity a file set too high, a NaN) is held to the range first.
uint32_t rendered_coverage(float weight)
{
    if (!(weight > 0.0f))
        return 0;
    if (weight >= 1.0f)
        return 0x10000;
    return uint32_t(rendered_round_16(weight));
}

float rendered_point_x(const StrokeCursor* cursor)
{
    return float(cursor->point->x) * (1.0f / 65536.0f);
}
float rendered_point_y(const StrokeCursor* cursor)
{
    return float(cursor->point->y) * (1.0f / 65536.0f);
}

// What every pixel of the ribbon works out before it is laid: the coverage
// (0..0x10000), the colour and, for the pattern-opacity source, the pattern.
struct RenderedPaint {
    uint32_t coverage = 0;
    uint32_t color = 0;
    uint32_t pattern = 0;
};

uint32_t rendered_pattern_at(const RenderedStrokeSource& source, float a, float v)
{
    const float t = source.TextureAt(a);
    if (source.state.level_flag)
        return sample_source_layer_scaled(v, t, source.LevelAt(a));
    return sample_source_layer(v, t);
}

[[gnu::always_inline]] inline RenderedPaint rendered_paint_at(const RenderedStrokeSource& source, float a,
                                                              float v)
{
    v = std::clamp(v, 0.0f, 1.0f);
    const float c = 1.0f - std::fabs(2.0f * v - 1.0f);
    const float weight = rendered_profile_weight(current_variant.profile, c, source.HalfWidthAt(a));
    RenderedPaint paint;
    paint.coverage = rendered_coverage(weight * source.OpacityAt(a));
    switch (BrushSource(current_variant.brush_source)) {
    case kBrushSourceColor:
        break;
    case kBrushSourceGradient:
        paint.color = sample_gradation_color(v);
        return paint;
    case kBrushSourceGradientRepeat: {
        const float t = source.TextureAt(a);
        paint.color = sample_gradation_color(t - std::floor(t));
        return paint;
    }
    case kBrushSourcePattern:
        paint.color = rendered_pattern_at(source, a, v);
        return paint;
    case kBrushSourcePatternWithMask:
        paint.color = rendered_pattern_at(source, a, v);
        paint.coverage = paint.coverage * (255 - (paint.color >> 24)) >> 8;
        return paint;
    case kBrushSourcePatternOpacity:
        paint.pattern = rendered_pattern_at(source, a, v);
        break;
    }
    // The colour source, the pattern-opacity source's colour, and a source
    // number outside the six: the start colour mixed toward the end colour.
    const RibbonPiece& piece = source.state.pending;
    paint.color = piece.start_color == piece.end_color
                      ? piece.start_color
                      : mix_pixel_weight(piece.start_color, piece.end_color, rendered_round_16(a));
    return paint;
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
    if (target != document) {
        point.x += int32_t(uint32_t(target->h) << 16);
        point.y += int32_t(uint32_t(target->v) << 16);
    }
    FixedPoint mapped;
    sample_clone_source(point, &mapped);
    if (composited && clone_source->is_document)
        *out = composite_sample_bilinear(static_cast<DocumentRecord*>(clone_source), mapped.x, mapped.y);
    else
        *out = layer_sample_bilinear_mmx(clone_source, mapped.x, mapped.y);
}

// Lays one pixel of the pattern-opacity source through the paint method's
// row routine, as a one-pixel row.
void rendered_deposit_through_method(const RenderedPaint& paint, void* destination, int32_t doc_x,
                                     int32_t doc_y, FloaterRecord* mask_layer)
{
    if (engine_depth_pass ? !stroke_paints_depth : !stroke_paints_color)
        return;
    const RowRoutine routine = engine_depth_pass ? rendered_depth_row : paint_procs.row;
    if (routine == nullptr)
        return;
    const uint8_t* grain = klwGetPaperGrainAt(int16_t(doc_x), int16_t(doc_y), 1);
    static constexpr uint8_t kNoGrain = 0;
    if (grain == nullptr) {
        // Without paper a grain method has nothing to lay.
        if (current_variant.UsesGrain())
            return;
        grain = &kNoGrain;
    }
    const uint8_t coverage = uint8_t((paint.coverage * 255 + 0x8000) >> 16);
    uint32_t selection_word = 0;
    DepositRow row;
    row.mode =
        uint16_t((stroke_mask_mode & kDepositRowMaskModeBits) | kDepositRowHasGrain | kDepositRowHasSource);
    row.count = 1;
    row.destination = destination;
    row.coverage = &coverage;
    row.grain = grain;
    row.source = &paint.pattern;
    row.mask_row = static_cast<const uint32_t*>(destination);
    if (stroke_pick_up_underlying && mask_layer != nullptr) {
        selection_word = layer_get_color_pixel(mask_layer, int16_t(doc_x), int16_t(doc_y));
        row.mask_row = &selection_word;
    }
    row.x = int16_t(doc_x);
    row.y = int16_t(doc_y);
    // The row routines read the paint colour from the paint record; the
    // user's colour comes back once the pixel is laid.
    const uint32_t saved_color = dab_paint_record.primary_color;
    dab_paint_record.primary_color = paint.color;
    routine(&row, &dab_paint_record);
    dab_paint_record.primary_color = saved_color;
}

// The coverage scaled by the mask layer's top byte (its inverse in mask mode 3).
uint32_t rendered_masked_coverage(uint32_t coverage, int32_t doc_x, int32_t doc_y, FloaterRecord* mask_layer)
{
    if (mask_layer == nullptr || stroke_mask_mode == 1)
        return coverage;
    uint32_t m = layer_get_color_pixel(mask_layer, int16_t(doc_x), int16_t(doc_y)) >> 24;
    if (stroke_mask_mode == 3)
        m = 255 - m;
    const uint32_t c = coverage * m;
    return (c + (c >> 8)) >> 8;
}

} // namespace

void rendered_pixel_proc(void* data, uint32_t* pixel, float a, float v, int32_t x, int32_t y,
                         int32_t offset_x, int32_t offset_y, FloaterRecord* mask_layer)
{
    const auto& source = *static_cast<const RenderedStrokeSource*>(data);
    const RenderedPaint paint = rendered_paint_at(source, a, v);
    const int32_t doc_x = x + offset_x, doc_y = y + offset_y;
    if (current_variant.brush_source == kBrushSourcePatternOpacity) {
        rendered_deposit_through_method(paint, pixel, doc_x, doc_y, mask_layer);
        return;
    }
    const uint32_t coverage = rendered_masked_coverage(paint.coverage, doc_x, doc_y, mask_layer);
    if (coverage != 0)
        *pixel = blend_coverage_pixel(paint.color, *pixel, coverage);
}

void rendered_byte_proc(void* data, uint8_t* byte, float a, float v, int32_t x, int32_t y, int32_t offset_x,
                        int32_t offset_y, FloaterRecord* mask_layer)
{
    const auto& source = *static_cast<const RenderedStrokeSource*>(data);
    const RenderedPaint paint = rendered_paint_at(source, a, v);
    const int32_t doc_x = x + offset_x, doc_y = y + offset_y;
    if (current_variant.brush_source == kBrushSourcePatternOpacity) {
        rendered_deposit_through_method(paint, byte, doc_x, doc_y, mask_layer);
        return;
    }
    const uint32_t coverage = rendered_masked_coverage(paint.coverage, doc_x, doc_y, mask_layer);
    if (coverage != 0)
        *byte = blend_coverage_byte(paint.color, *byte, coverage);
}

int32_t rendered_depth_row(DepositRow* row, DabPaintRecord* params)
{
    const int32_t mode = row->mode & kDepositRowMaskModeBits;
    if (mode < 1 || mode > 3)
        return 0;
    const uint64_t depth = params->impasto_depth8;
    const bool subtract = (params->impasto_draw_method & kDrawToSubtract) != 0;
    auto* cells = static_cast<uint32_t*>(row->destination);
    for (int32_t i = 0; i < row->count; ++i) {
        const uint64_t c = row->coverage[i];
        if (c == 0)
            continue;
        uint64_t step = 0;
        if (mode == 1) {
            step = (c * depth * 257) >> 15;
        } else {
            uint64_t m = row->mask_row[i] >> 24;
            if (mode == 3)
                m = 255 - m;
            step = (depth * ((c * m * 257 + 128) >> 8)) >> 15;
        }
        const int64_t height = int64_t(cells[i] & 0xFFFF);
        const int64_t moved =
            std::clamp<int64_t>(subtract ? height - int64_t(step) : height + int64_t(step), 0, 0xFFFF);
        cells[i] = (cells[i] & 0xFFFF0000u) | uint32_t(moved);
    }
    return 0;
}

CRenderedBrush::CRenderedBrush(int16_t index, BrushEngineContext* engine_context)
    : CBrush(index, engine_context)
{
}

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
    const float h1 = (variant.min_radius_fraction +
                      brush_expression(BrushExpression::Size, to) * (1.0f - variant.min_radius_fraction)) *
                     variant.radius;
    const FixedPoint to_point{to->point->x, to->point->y};
    IntRect touched;
    touched.SetEmpty();
    if (first != 0 || from == nullptr || from->point == nullptr) {
        current_color = well_color = PickUpColor(to_point, base_color, variant.clone_sample != 0, false,
                                                 rendered_point_x(to), rendered_point_y(to));
    } else {
        const uint32_t picked = layer_sample_bilinear_mmx(target_layer, to_point.x, to_point.y);
        uint32_t source_color = base_color;
        if (variant.clone_sample != 0)
            rendered_clone_color_at(target_layer, document, to_point, &source_color);
        const uint32_t new_color = resaturate_color(source_color, well_color, variant.resat, to);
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
    const float o0 = brush_expression(BrushExpression::Opacity, from) * current_variant.opacity;
    const float o1 = brush_expression(BrushExpression::Opacity, to) * current_variant.opacity;
    const RibbonPoint p0{rendered_point_x(from), rendered_point_y(from)};
    const RibbonPoint p1{rendered_point_x(to), rendered_point_y(to)};
    IntRect drawn;
    if (stroke_paints_color) {
        RibbonState saved;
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
    engine_depth_pass = 1;
    source->AddPiece(p0, p1, half_width, h1, o0, o1, current_color, new_color, &drawn);
    engine_depth_pass = 0;
    area->Union(drawn);
}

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
    touched->SetEmpty();
    if (!source)
        return;
    FinishPasses(touched);
    source.reset();
}

uint32_t* CRenderedBrush::GetColor(uint32_t* out)
{
    *out = context->engine_color;
    return out;
}

void CRenderedBrush::ResetColors() {}

CBrush* new_rendered_brush(int16_t index, BrushEngineContext* engine_context)
{
    return new (std::nothrow) CRenderedBrush(index, engine_context);
}
