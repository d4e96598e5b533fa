// brush/brush_state.cpp: the paint colours and the engines' context colour.
#include "brush/brush_state.h"

#include "color/current_colors.h"

uint32_t primary_color = 0;
uint32_t secondary_color = 0x00FFFFFF;

namespace {
uint32_t g_engine_color = 0;
} // namespace

void set_paint_color(uint32_t rgb)
{
    primary_color = rgb;
}

void set_secondary_paint_color(uint32_t rgb)
{
    secondary_color = rgb;
}

uint32_t engine_context_color()
{
    return g_engine_color;
}

void set_engine_color()
{
    g_engine_color = primary_slot.rgb;
}
