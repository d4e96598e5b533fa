// shell/document_window.cpp: stand-in bodies while the document windows are built.
#include "shell/document_window.h"

#include "raster/picture.h"

// Holds the state that document windows share: the list of open documents, the full-screen flags,
// the untitled counter, the window-menu slots and the two selection modes. The document count is
// taken from the list, and the mode getters return what the setters last stored. The other
// functions answer with a fixed empty result (null, false, zero) or do nothing. The list head
// links to itself in both directions, which is how an empty circular list looks.
CircularList open_documents{&open_documents, &open_documents};
uint8_t full_screen_mode = 0;
uint8_t full_screen_busy = 0;
OktWindowRecord* full_screen_window = nullptr;
int16_t untitled_counter = 1;
DocumentRecord* window_menu_documents[kWindowMenuDocumentSlots] = {};
// Both modes start at 2, new selection, and are kept apart, so changing one leaves the other as it
// was.
int16_t selection_tool_mode = 2;
int16_t wand_selection_mode = 2;

DocumentRecord* new_document_record(int16_t, int16_t, double, int16_t, int16_t, int16_t, uint32_t,
                                    const OktFileSpec*, int16_t)
{
    return nullptr;
}
bool new_untitled_document(int16_t, int16_t, double, const int16_t*, uint32_t, int16_t, bool)
{
    return false;
}
bool open_document_window(DocumentRecord*)
{
    return false;
}
OktPoint new_window_content_size(const DocumentRecord&, const OktRect&)
{
    return {};
}
bool close_front_document()
{
    // True also covers having nothing to close; false would tell the caller that the user
    // cancelled.
    return true;
}
void select_document_window(OktWindowRecord*) {}
void get_free_document_area(OktRect* area)
{
    *area = {};
}
int32_t open_document_count()
{
    return list_count(&open_documents);
}
void enter_full_screen_mode() {}
void leave_full_screen_mode() {}
void draw_document_window_chrome(OktWindowRecord*) {}
void layout_document_window(OktWindowRecord*) {}
// Both outputs are written, so a caller can test them for null without initialising them first.
void get_scroll_bars(OktWindowRecord*, OktControl** horizontal, OktControl** vertical)
{
    *horizontal = nullptr;
    *vertical = nullptr;
}
void document_view_origin(const DocumentRecord*, OktRect*) {}
DocumentChromeLayout document_chrome_layout(const DocumentRecord&, const OktRect&)
{
    return {};
}
DocumentRecord* document_of_window(OktWindowRecord*)
{
    return nullptr;
}
void document_update(WindowObject*, OktEventRecord*) {}
void document_activate(WindowObject*, OktEventRecord*) {}
void document_close_box(WindowObject*) {}
void document_drag(WindowObject*, OktEventRecord*) {}
void document_grow(WindowObject*, OktEventRecord*) {}
void document_zoom_box(WindowObject*, bool) {}
void standard_window_size(OktWindowRecord*) {}
void redraw_document_window(DocumentRecord*) {}
void paint_view_margins(DocumentRecord*) {}
void draw_selected_floater_handles(DocumentRecord*) {}
void invalidate_document_windows() {}
void toggle_tracing_paper() {}
void toggle_impasto_display() {}
void clear_canvas_command(DocumentRecord*) {}
void copy_layers_into_document(FloaterRecord*, DocumentRecord*) {}
void draw_layer_drag_outline(OktPoint, OktPoint) {}
void set_selection_mode(int16_t mode)
{
    // Stored as given with no range check; callers keep to 0, 1 or 2.
    selection_tool_mode = mode;
}
int16_t get_selection_mode()
{
    return selection_tool_mode;
}
int16_t get_wand_selection_mode()
{
    return wand_selection_mode;
}
void set_wand_selection_mode(int16_t mode)
{
    wand_selection_mode = mode;
}
