// shell/front_document.cpp: the front document and what follows it when it
// changes.
#include "shell/front_document.h"
#include "layers/crop_tool.h"
#include "layers/floater_picking.h"
#include "layers/magic_wand.h"

#include "layers/floater_attribute_commands.h"
#include "layers/layer_services.h"
#include "layers/selection_marquee.h"
#include "layers/selection_state.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/selection_services.h"
#include "script/state_binding.h"
#include "shell/cursor_feedback.h"
#include "shell/document_window.h"
#include "shell/document_window_internal.h"
#include "shell/docwin_services.h"
#include "shell/filecmds_services.h"
#include "shell/front_view.h"
#include "shell/frontview_services.h"
#include "shell/info_box.h"
#include "shell/loop_services.h"
#include "shell/menu_state.h"
#include "shell/rulers.h"
#include "shell/toolbox.h"
#include "shell/view_navigation.h"
#include "shell/view_scale.h"

// Keeps the front document and its window as one pair and brings everything that depends on them
// into line when the pair changes. set_front_document stores the new pair first, then runs the
// refreshes, and only at the end repaints the old and new windows and passes the brush creator's
// activation from one document to the other. refresh_window_after_resize is separate: it works on
// whichever document it is given, front or not, and leaves the pair alone.
DocumentRecord* g_front_document = nullptr;
OktWindowRecord* g_front_document_window = nullptr;

namespace {

constexpr int16_t kToolMagicWand = 6, kToolCrop = 7;
constexpr int kStateWindowControls = 22;

// Compares addresses only until a list entry matches, so a pointer to a document that has left
// open_documents is never read through. The list is circular with open_documents as its head, so
// coming back to the head ends the search with false.
bool still_open_with_window(const DocumentRecord* document)
{
    for (const CircularList* node = open_documents.next; node != &open_documents; node = node->next) {
        if (node == document)
            return document->window != nullptr;
    }
    return false;
}

} // namespace

DocumentRecord* front_document()
{
    return g_front_document;
}

OktWindowRecord* front_document_window()
{
    return g_front_document_window;
}

void set_front_document(DocumentRecord* document, OktWindowRecord* window)
{
    DocumentRecord* previous = g_front_document;
    // Both globals change before the first refresh, because current_layer_or_document reads the
    // front document back through front_document().
    g_front_document_window = window;
    g_front_document = document;
    (void)current_layer_or_document();
    if (document != nullptr) {
        if (document->ruler_settings != nullptr && document->ruler_settings->shown != 0)
            refresh_rulers_and_guides(document);
        draw_document_window_chrome(window);
    }
    refresh_path_controls();
    select_zoom_preset_for_scale();
    rebuild_image_menus();
    update_rotation_display(true);
    redraw_state_objects(kStateWindowControls, true);
    forget_brush_cursor_overlay();
    rebuild_channel_list();
    update_ui_for_current_floater(1);
    if (document != nullptr)
        set_open_movie(document->frame_stack);

    update_menus();
    // With the wand or the crop tool chosen, the newly fronted document loses its selection. This
    // happens before the selection rectangle and floater bounds are published below, so those
    // calls run on the cleared state.
    if (document != nullptr && current_tool == kToolMagicWand) {
        deselect(document);
        wand_clear_color_selection();
    } else if (document != nullptr && current_tool == kToolCrop) {
        deselect(document);
        deselect_current_floater(document, 0);
        publish_crop_ratio_states();
    }
    publish_selection_rectangle(1);
    publish_selected_floaters_bounds(false);
    info_refresh_for_tool();

    // The old document may have been closed on the way here, hence the list check before its
    // window is used. Setting the same document again skips this block but still repaints and
    // activates it below.
    if (previous != nullptr && previous != document && still_open_with_window(previous)) {
        invalidate_whole_window(previous->window);
        if (previous->brush_creator_handler != nullptr)
            brush_creator_handler_activate(previous->brush_creator_handler, false);
    }
    if (document != nullptr && window != nullptr) {
        invalidate_whole_window(window);
        if (document->brush_creator_handler != nullptr)
            brush_creator_handler_activate(document->brush_creator_handler, true);
    }
    mark_marquee_erased();
}

void refresh_window_after_resize(DocumentRecord* document, int16_t old_height, int16_t old_width)
{
    if (document == nullptr || document->window == nullptr)
        return;
    // An old size of zero or less leaves the origin as it is, which also keeps the divisions from
    // dividing by zero.
    if (old_height > 0 && old_width > 0) {
        FixedPoint& origin = document->picture_origin;
        // The product is taken in 64 bits and divided last. An x of 6553600 with the width going
        // from 400 to 800 passes through 5242880000, too large for 32 bits, and ends as 13107200.
        origin.x = int32_t(int64_t(origin.x) * document->width / old_width);
        origin.y = int32_t(int64_t(origin.y) * document->height / old_height);
    }
    compute_scroll_extents(document);
    // In full screen the present zoom is set again in place of the window layout and view
    // transform.
    if (full_screen_mode) {
        set_view_scale(document->zoom, nullptr);
    } else {
        layout_document_window(document->window);
        update_view_transform(document);
    }
    update_scroll_bars(document->window);
    invalidate_whole_window(document->window);
    draw_document_window_chrome(document->window);
}
