// palettes/color_selector_services.cpp: the shape colours kept for their
// swatches; no text layers.
#include "palettes/color_selector_services.h"

namespace {

struct ShapeColors {
    uint32_t stroke = 0;
    uint32_t fill = 0;
    uint32_t default_stroke = 0;
    uint32_t default_fill = 0;
};

ShapeColors& shape_colors()
{
    static ShapeColors colors;
    return colors;
}

} // namespace

uint32_t selected_shapes_stroke_color()
{
    return shape_colors().stroke;
}
void set_selected_shapes_stroke_color(uint32_t color)
{
    shape_colors().stroke = color;
}
uint32_t selected_shapes_fill_color()
{
    return shape_colors().fill;
}
void set_selected_shapes_fill_color(uint32_t color)
{
    shape_colors().fill = color;
}
uint32_t default_shape_stroke_color()
{
    return shape_colors().default_stroke;
}
void set_default_shape_stroke_color(uint32_t color)
{
    shape_colors().default_stroke = color;
}
uint32_t default_shape_fill_color()
{
    return shape_colors().default_fill;
}
void set_default_shape_fill_color(uint32_t color)
{
    shape_colors().default_fill = color;
}

bool current_text_layer_colors(uint32_t* /*first*/, uint32_t* /*second*/)
{
    return false;
}

bool text_settings_for_shadow()
{
    return false;
}
