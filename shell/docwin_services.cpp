// shell/docwin_services.cpp: stand-ins for what the document windows ask of
// subsystems not built yet (see the header).
#include "shell/docwin_services.h"

BLEventHandler* brush_creator_handler_new(DocumentRecord*)
{
    return nullptr;
}
void brush_creator_handler_release(BLEventHandler*) {}
void brush_creator_handler_activate(BLEventHandler*, bool) {}
void brush_creator_handler_draw(BLEventHandler*, const OktRegion*) {}
void brush_creator_handler_window_moved(BLEventHandler*, OktPoint) {}
void brush_creator_handler_refresh_preview(BLEventHandler*) {}
int16_t current_toolbox_button()
{
    return 0;
}
void select_tool_by_button(int16_t) {}

DocumentRecord* current_pattern_document()
{
    return nullptr;
}
void set_clone_source_command(DocumentRecord*) {}

FloaterRecord* duplicate_floater(FloaterRecord*)
{
    return nullptr;
}

bool frame_stack_frame_valid(FrameStack*)
{
    return false;
}
void close_frame_stack(DocumentRecord*) {}
void set_open_movie(FrameStack*) {}
void redraw_movie_frame() {}

bool impasto_layer_create(DocumentRecord*)
{
    return false;
}
void impasto_mark_for_relighting(DocumentRecord*) {}
void dry_wet_layer(DocumentRecord*) {}

bool output_preview_plugin_exists()
{
    return false;
}
bool docked_palette_rect(int16_t, OktRect*)
{
    return false;
}
void refresh_rulers_and_guides(DocumentRecord*) {}
void refresh_path_controls() {}
void refresh_info_palette() {}
void draw_window_overlays(DocumentRecord*) {}
void wand_clear_color_selection() {}
void publish_crop_ratio_states() {}

namespace {
bool g_frame_maximized = false;
}
bool frame_window_maximized()
{
    return g_frame_maximized;
}
void set_frame_window_maximized(bool maximized)
{
    g_frame_maximized = maximized;
}

FloaterRecord* current_layer_or_document()
{
    return nullptr;
}
void select_zoom_preset_for_scale() {}
void rebuild_image_menus() {}
void update_document_window_title(OktWindowRecord*, DocumentRecord*) {}
void zoom_to_fit() {}
void update_scroll_bars(OktWindowRecord*) {}
DocumentRecord* clone_source_document()
{
    return nullptr;
}
void compute_scroll_extents(DocumentRecord*) {}
void update_rotation_display(bool) {}
void apply_zoom_slider() {}
void dispose_zoom_field(DocumentRecord*) {}
bool render_document_view(DocumentRecord*, const OktRect*, OktRegion*)
{
    return false;
}
bool ask_save_changes(DocumentRecord*)
{
    return true;
}
