// shell/frontview_services.cpp: the stand-ins behind frontview_services.h.
#include "shell/frontview_services.h"

#include "shell/front_document.h"

void set_front_document(DocumentRecord* document, OktWindowRecord*)
{
    g_front_document = document;
}
void select_document_window(OktWindowRecord*) {}
void layout_document_window(OktWindowRecord*) {}
bool full_screen_mode_on()
{
    return false;
}
bool document_window_maximised(OktWindowRecord*)
{
    return false;
}
void leave_full_screen_mode() {}
DocumentRecord* next_open_document(const DocumentRecord*)
{
    return nullptr;
}
int16_t window_menu_document_count()
{
    return 0;
}
DocumentRecord* window_menu_document_at(int16_t)
{
    return nullptr;
}
void update_zoom_standard_state() {}
void update_view_transform(DocumentRecord*) {}
void update_scroll_bars(OktWindowRecord*) {}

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
