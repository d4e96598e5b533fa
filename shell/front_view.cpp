// shell/front_view.cpp: the front document's current layer and switching
// the front document.
#include "shell/front_view.h"

#include "layers/floater_tree.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "shell/change_file_command.h"
#include "shell/document_window.h"
#include "shell/front_document.h"
#include "shell/loop_services.h"
#include "shell/toolbox.h"

namespace {

} // namespace

FloaterRecord* current_layer_or_document()
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return nullptr;
    FloaterRecord* layer = document->current_floater;
    // The mirror falls back to the document while the return value stays null, so callers must not
    // expect the two to match.
    g_front_current_floater = layer != nullptr ? layer : document;
    return layer;
}

void activate_document(DocumentRecord* document)
{
    // Taken before any window is reordered, so the highlight is removed from the window that was
    // in front on entry.
    DocumentRecord* previous = front_document();
    if (document == nullptr || document == previous)
        return;
    if (full_screen_mode != 0)
        leave_full_screen_mode();
    // The outline is erased while the old document is still the front one, before the windows
    // change places.
    if (current_tool == kToolBrush)
        erase_brush_cursor_overlay();
    if (document->window != nullptr)
        select_document_window(document->window);
    if (previous != nullptr && previous->window != nullptr) {
        OktHiliteWindow(previous->window, false);
        draw_document_window_chrome(previous->window);
    }
    if (document->window != nullptr)
        OktHiliteWindow(document->window, true);
    // A document without a window still becomes the front one, paired with a null window; the
    // selecting and highlighting steps above are simply skipped for it.
    set_front_document(document, document->window);
    record_change_file(document->file_name);
}
