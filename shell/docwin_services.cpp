// shell/docwin_services.cpp: stand-ins for what the document windows ask of
// subsystems not built yet (see the header).
#include "shell/docwin_services.h"

#include "shell/alerts.h"

BLEventHandler* brush_creator_handler_new(DocumentRecord*)
{
    // Callers have to accept null as the normal answer.
    return nullptr;
}
// The handler argument is ignored here and in the calls below, so the null from
// brush_creator_handler_new can be passed to them.
void brush_creator_handler_release(BLEventHandler*) {}
void brush_creator_handler_activate(BLEventHandler*, bool) {}
void brush_creator_handler_draw(BLEventHandler*, const OktRegion*) {}
void brush_creator_handler_window_moved(BLEventHandler*, OktPoint) {}
void brush_creator_handler_refresh_preview(BLEventHandler*) {}
int16_t current_toolbox_button()
{
    return 0;
}

void close_frame_stack(DocumentRecord*) {}
void set_open_movie(FrameStack*) {}
void redraw_movie_frame() {}

bool output_preview_plugin_exists()
{
    return false;
}
// The rectangle is left untouched, so a caller must test the result before reading it.
bool docked_palette_rect(int16_t, OktRect*)
{
    return false;
}
void refresh_path_controls() {}

namespace {
// Holds only what set_frame_window_maximized last stored; false until then.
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
