// tests/brush/rendered_fixture.h: what the rendered engine's tests share:
// the variant, paint record and stroke flags they change, put back after each
// test, and a gradation whose colours are their ramp positions.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "brush/brush_state.h"
#include "brush/dab_methods.h"
#include "brush/engine_helpers.h"
#include "brush/stroke_state.h"
#include "brush/variant_record.h"
#include "materials/gradation.h"
#include "materials/gradation_record.h"
#include "platform/okt_memory.h"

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

// Makes current a gradation of 4,097 colours whose values are their ramp
// positions, so that a colour laid is the ramp entry t x 4096 that was sampled.
inline bool choose_rendered_test_gradation()
{
    std::vector<uint32_t> colors(4097);
    for (uint32_t i = 0; i < colors.size(); ++i)
        colors[i] = i;
    OktHandle record = OktNewHandleClear(int32_t(kGradationHeadSize + 4 * colors.size()));
    if (record == nullptr)
        return false;
    GradationHead head;
    head.type = kGradationLinear;
    head.count = int16_t(colors.size());
    head.spirality = 0x10000;
    std::memcpy(*record, &head, sizeof head);
    std::memcpy(*record + kGradationHeadSize, colors.data(), 4 * colors.size());
    const uint8_t name[] = "\x04Test";
    return choose_gradation(record, name);
}
