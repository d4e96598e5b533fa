// shapes/paths/path_widen_commands.cpp: dialog 124 and the Widen, Contract,
// Border and Smooth selection commands (path_widen.h).
#include "shapes/paths/path_widen.h"

#include <algorithm>

#include "layers/layers_list_internal.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_resources.h"
#include "platform/okt_text.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/undo/undo_engine.h"
#include "raster/view_mapping.h"
#include "shapes/paths/path_alerts.h"
#include "shapes/paths/path_mask.h"
#include "shapes/paths/path_record.h"
#include "shapes/paths/path_services.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_numbers.h"
#include "shell/dialog_placement.h"
#include "shell/dialog_support.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"
#include "toolkit/system_services.h"

namespace {

constexpr int16_t kWidthDialogId = 124;
enum : int16_t { kOkItem = 1, kCancelItem = 2, kWidthItem = 3, kLabelItem = 5 };
constexpr int16_t kTitlesList = 400;
constexpr int16_t kFirstTitle = 68; // 68 widen, 69 contract, 70 border
constexpr int16_t kFirstLabel = 71; // 71 widen, 72 contract, 73 border
// Indexed by the operation, so the order must follow OutlineOperation: widen, contract, border.
constexpr int16_t kUndoLabels[] = {231, 280, 281};

// Returns a reference, so that outline_operation_dialog can store the accepted width through it
// while ask_width reads it for the text field.
int32_t& width_of(OutlineOperation operation)
{
    switch (operation) {
    case kOutlineWiden:
        return widen_width;
    case kOutlineContract:
        return contract_width;
    case kOutlineBorder:
        return border_width;
    }
    return widen_width;
}

// Searches groups to any depth and stops at the first selected path. A selected group counts
// without its children being looked at.
bool has_selected_path(CircularList* list)
{
    if (list_is_empty(list))
        return false;
    for (CircularList* node = list->next; node != list; node = node->next) {
        const PathRecord* path = as_path(node);
        if ((path->flags & kPathSelected) || (path->group && has_selected_path(&as_path(node)->children)))
            return true;
    }
    return false;
}

// The whole-pixel width the user types, or false when cancelled.
bool ask_width(OutlineOperation operation, const DocumentRecord& document, int32_t* pixels)
{
    OktInitCursor();
    OktDialogRecord* dialog = open_dialog(kWidthDialogId, nullptr, kOktDialogInFront);
    if (!dialog)
        return false;
    uint8_t text[256];
    OktGetIndString(text, kTitlesList, int16_t(kFirstTitle + operation));
    OktSetWTitle(dialog, text);
    OktGetIndString(text, kTitlesList, int16_t(kFirstLabel + operation));
    OktSetDialogItemText(dialog_item_handle(dialog, kLabelItem), text);
    // The 16.16 width is shown in whole pixels: 0xA0000 appears as 10.
    OktNumToString(width_of(operation) >> 16, text);
    OktSetDialogItemText(dialog_item_handle(dialog, kWidthItem), text);
    OktSelectDialogItemText(dialog, kWidthItem, 0, 32767);
    OktShowWindow(dialog);
    draw_default_button_ring(dialog);
    disable_menus_for_modal(true);
    // The shorter side of the document is the upper limit; for 640 by 480 the range asked for is 1
    // to 480.
    const int32_t largest = std::min<int32_t>(document.width, document.height);
    bool accepted = false;
    // OK closes the dialog only when the number is accepted; otherwise the loop goes on and the
    // user can correct it. Item 0 counts as a cancel.
    for (bool open = true; open;) {
        int16_t item = 0;
        OktModalDialog(standard_dialog_filter, &item);
        if (item == kCancelItem || item == 0)
            open = false;
        else if (item == kOkItem &&
                 dialog_item_get_long(dialog_item_handle(dialog, kWidthItem), pixels, 1, largest)) {
            accepted = true;
            open = false;
        }
    }
    // Reached by OK and Cancel alike, so the menus disabled above are enabled again either way.
    disable_menus_for_modal(false);
    OktDisposeDialog(dialog);
    update_menus();
    return accepted;
}

void invalidate_selection_bounds(DocumentRecord* document)
{
    invalidate_window_area(document,
                           view_picture_rect_to_window_rect(document->transforms, document->marquee_bounds));
}

} // namespace

// Asks for the width, then runs the operation on the selected paths. The result is true even when
// some paths ran out of memory, so the caller still rebuilds the selection from what is in the
// list.
bool outline_operation_dialog(OutlineOperation operation)
{
    DocumentRecord* document = front_document();
    if (!document || !has_selected_path(&document->paths))
        return false;
    int32_t pixels = 0;
    if (!ask_width(operation, *document, &pixels))
        return false;
    // Must be set before the operation, which reads the width from the global. It stays there as
    // the value the dialog offers next time.
    width_of(operation) = pixels << 16;
    (void)undo_begin_selection(document, kUndoLabels[operation]);
    // Cleared before the run because apply_outline_operation only ever sets it, and a failure from
    // an earlier command would otherwise be reported again.
    outline_out_of_memory = false;
    apply_outline_operation(&document->paths, false, operation);
    if (outline_out_of_memory)
        path_memory_alert();
    return true;
}

// Rebuilds the selection mask from the changed paths. The old mask is cleared and its area
// invalidated while marquee_bounds still describes it; the second invalidation, after
// make_selection_from_paths, covers the bounds as they are then.
void resize_selection_border(OutlineOperation operation)
{
    DocumentRecord* document = front_document();
    if (!document || !has_selected_path(&document->paths))
        return;
    if (!outline_operation_dialog(operation))
        return;
    clear_selection_mask_rect(document, document->marquee_bounds);
    document->selection_from_paths = 0;
    invalidate_selection_bounds(document);
    OktRect changed{};
    make_selection_from_paths(document, &document->paths, &changed);
    record_frisket_selection(true);
    document->rect_selection = 0;
    // Goes up only after the mask has been made from the paths; it is down during the rebuild.
    document->selection_from_paths = 1;
    document->marquee_traced = 0;
    invalidate_selection_bounds(document);
    OktInitCursor();
    show_path_outlines();
    hide_empty_selection_outline();
}

void smooth_selection()
{
    DocumentRecord* document = front_document();
    if (!document || !has_selected_path(&document->paths))
        return;
    (void)undo_begin_selection(document, 232);
    smooth_selected_paths();
    document->rect_selection = 0;
}
