// tests/brush/rendered_fixture.h: what the rendered engine's tests share:
// the variant, paint record and stroke flags they change, put back after each
// test, and a cursor over a stroke point.
#pragma once
#include <cstdint>

#include "brush/brush_state.h"
#include "brush/dab_methods.h"
#include "brush/engine_helpers.h"
#include "brush/stroke_state.h"
#include "brush/variant_record.h"

// The paint record and flags every rendered test changes, put back afterwards.
class RenderedEngineState {
  public:
    RenderedEngineState()
        : variant_(current_variant), paint_(dab_paint_record), procs_(paint_procs),
          color_(stroke_paints_color), depth_(stroke_paints_depth), pass_(engine_depth_pass),
          variability_(stroke_state.variability_procedure)
    {
        // Colour variability would vary the paint from stroke to stroke.
        stroke_state.variability_procedure = nullptr;
        current_variant = BrushVariant{};
        current_variant.radius = 4.0f;
        current_variant.opacity = 1.0f;
        current_variant.profile = kProfileLinear;
        current_variant.brush_source = kBrushSourceColor;
        current_variant.pen_type = kMethodOpacity;
        current_variant.radius_animator = kExpressionNone;
        current_variant.opacity_animator = kExpressionNone;
        current_variant.resat = 1.0f;
        dab_paint_record.mask_mode = 1;
        dab_paint_record.layer_transparency = 0;
        dab_paint_record.pick_up_underlying = 0;
        stroke_paints_color = 1;
        stroke_paints_depth = 0;
        engine_depth_pass = 0;
    }
    ~RenderedEngineState()
    {
        current_variant = variant_;
        dab_paint_record = paint_;
        paint_procs = procs_;
        stroke_paints_color = color_;
        stroke_paints_depth = depth_;
        engine_depth_pass = pass_;
        stroke_state.variability_procedure = variability_;
    }

  private:
    BrushVariant variant_;
    DabPaintRecord paint_;
    PaintProcedureSlots procs_;
    uint8_t color_, depth_, pass_;
    ColorProcedure variability_;
};

// A cursor over `point`, which is set to (x, y) at full pressure.
inline StrokeCursor rendered_cursor_at(StrokePoint* point, float x, float y)
{
    point->x = int32_t(x * 65536.0f);
    point->y = int32_t(y * 65536.0f);
    point->pressure = 0x10000;
    return StrokeCursor{point, 0, 0, 0};
}
