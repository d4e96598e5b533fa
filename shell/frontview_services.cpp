// shell/frontview_services.cpp: the stand-ins behind frontview_services.h.
#include "shell/frontview_services.h"

#include "platform/okt_fixmath.h"

bool document_window_maximised(OktWindowRecord*)
{
    return false;
}
void update_view_transform(DocumentRecord*) {}
void update_scroll_bars(OktWindowRecord*) {}

OktFixed zoom_preset_value(int16_t index)
{
    constexpr int16_t kFractions[] = {24, 20, 15, 12, 10, 8, 6, 5, 4, 3, 2}; // indices -11 .. -1
    constexpr int16_t kMultiples[] = {2, 3, 4, 5, 6, 8, 10, 12, 16};         // indices 1 .. 9
    if (index >= -11 && index < 0)
        return OktFixRatio(1, kFractions[index + 11]);
    if (index >= 1 && index <= 9)
        return OktFixed(kMultiples[index - 1]) << 16;
    return 0x10000;
}
int16_t zoom_preset_index = 11;

void about_box(uint16_t) {}
void select_saved_stroke(int16_t) {}
void erase_stroke_marker() {}
void invalidate_tool_cursor_geometry(DocumentRecord*) {}
bool scrap_has_text()
{
    return false;
}
FloaterRecord* copied_floater()
{
    return nullptr;
}
bool clone_source_is_current_pattern()
{
    return false;
}
DocumentRecord* clone_source_document()
{
    return nullptr;
}
bool thumbnail_render_busy()
{
    return false;
}
bool script_list_updating()
{
    return false;
}
bool info_palette_visible()
{
    return false;
}
bool perspective_grid_on()
{
    return false;
}
int16_t color_set_count()
{
    return 0;
}
