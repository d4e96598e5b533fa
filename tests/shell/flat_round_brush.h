// tests/shell/flat_round_brush.h: the brush tool with a plain round dab laid
// flat in the paint colour, for the headless program tests whose strokes
// must paint exactly where they go: no expression drives the dab, and dabs
// come every 3 pixels of the path.
#pragma once
#include <gtest/gtest.h>

#include "brush/build_state.h"
#include "brush/dab_builder.h"
#include "brush/engine_table.h"
#include "brush/variant_record.h"
#include "shell/toolbox.h"

// No expression drives the dab: size, angle, opacity and the rest as set.
inline void drive_no_expressions(BrushVariant& v)
{
    for (uint8_t BrushVariant::*animator :
         {&BrushVariant::radius_animator, &BrushVariant::angle_animator, &BrushVariant::jitter_animator,
          &BrushVariant::opacity_animator, &BrushVariant::grain_animator, &BrushVariant::graduation_animator,
          &BrushVariant::depth_animator})
        v.*animator = kExpressionNone;
}

inline void choose_flat_round_brush(float radius)
{
    set_tool(kToolBrush);
    BrushVariant& v = current_variant;
    v = BrushVariant{};
    v.radius_log = 1.01f;
    v.thinness = 1.0f;
    v.min_radius_fraction = 1.0f;
    v.radius = radius;
    v.dab_type = kDabCircular;
    v.profile = kProfileLinear;
    v.pen_type = kMethodFlatOverwrite;
    v.opacity = 1.0f;
    drive_no_expressions(v);
    v.advance = 0.0f;
    v.min_advance = 3.0f;
    refresh_brush_parameters();
    ASSERT_EQ(build_current_dab(false), kDabBuildDone);
    (void)brush_build_if_stale();
}
