// The selection commands: make a rectangle the selection, Select All, drop
// the selection keeping it for Reselect, Reselect, and the conversions.
#include "layers/selection_commands.h"

#include <new>

#include "layers/channel_list.h"
#include "layers/floater_creation.h"
#include "layers/layer_rows.h"
#include "layers/layer_services.h"
#include "layers/marquee_services.h"
#include "layers/selection_marquee.h"
#include "layers/selection_state.h"
#include "layers/shape_floater.h"
#include "layers/shape_services.h"
#include "platform/okt_geometry.h"
#include "raster/picture.h"
#include "raster/selection_services.h"
#include "raster/text_services.h"
#include "raster/undo/undo_engine.h"
#include "raster/view_mapping.h"
#include "script/recording.h"
#include "shapes/paths/path_record.h"
#include "shapes/vector/selection_display.h"
#include "shapes/vector/shape_point_selection.h"
#include "shapes/vector/shape_render.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"
#include "shell/toolbox.h"

namespace {

constexpr int16_t kShapeStyle = 4;
constexpr int16_t kShapeMarker = -1;
constexpr int16_t kTextTool = 13;
constexpr int16_t kPathTool = 8;
constexpr int16_t kShapeEditingTools[] = {9, 10, 14, 25};

OktRect canvas_of(const DocumentRecord& document)
{
    return OktRect{0, 0, document.height, document.width};
}

// Derives the window rectangle from selection_rect, so callers must have stored selection_rect
// first.
void show_selection_rect(DocumentRecord* document)
{
    document->selection_window_rect = picture_rect_to_window_clip(*document, &document->selection_rect);
    publish_selection_rectangle(0);
}

bool shape_editing_tool_current()
{
    for (int16_t tool : kShapeEditingTools)
        if (current_tool == tool)
            return true;
    return false;
}

// A selected text floater under the text tool takes Select All for its text.
TextObject* text_taking_select_all(const DocumentRecord& document)
{
    const FloaterRecord* floater = document.current_floater;
    if (floater == nullptr || floater->type != kFloaterText || !floater->selected ||
        current_tool != kTextTool)
        return nullptr;
    // The type test above is what makes this downcast valid.
    return static_cast<const TextFloaterRecord*>(floater)->text;
}

} // namespace

bool make_rect_selection(OktRect rect, int16_t mode)
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return false;
    // Made before the undo step begins and the old selection is dropped, so a failure here can
    // return with the document unchanged.
    ShapeRecord* shape = new_shape_floater(document, rect, kShapeKindRectangle, kShapeStyle, kShapeMarker);
    if (shape == nullptr)
        return false;
    (void)undo_begin_selection(document, kLabelRectangleSelection);
    (void)set_marquee_visible(0);
    deselect(document);
    // A successful conversion takes the shape over; it is freed here only when the conversion
    // answers false.
    if (!shape_to_selection_path(shape, mode, false, false))
        free_shape_floater(shape); // not converted: the shape was never the document's
    // Has to follow deselect, which turns the mask mode off when there was a selection.
    set_mask_mode(kMaskModeOutside);
    // Only a replacing rectangle leaves a selection that is itself a rectangle. With mode 1 or 2
    // the flag becomes 0 and selection_rect keeps its earlier value.
    document->rect_selection = mode == kSelectionModeReplace ? 1 : 0;
    if (document->rect_selection)
        document->selection_rect = rect;
    record_rectangle_selection(rect, mode);
    update_menus();
    return true;
}

void set_rectangular_selection_to_canvas(DocumentRecord* document)
{
    if (document == nullptr)
        return;
    const OktRect canvas = canvas_of(*document);
    // As in make_rect_selection, the shape comes first so that a failure leaves the present
    // selection alone. Here, though, no undo step is begun.
    ShapeRecord* shape = new_shape_floater(document, canvas, kShapeKindRectangle, kShapeStyle, kShapeMarker);
    if (shape == nullptr)
        return;
    (void)set_marquee_visible(0);
    deselect(document);
    if (!shape_to_selection_path(shape, kSelectionModeReplace, false, false))
        free_shape_floater(shape); // not converted: the shape was never the document's
    (void)set_marquee_visible(1);
    // Row 0 of the channel list is the composite.
    select_channel(document, get_channel_by_row(document, 0));
    // Must be set before show_selection_rect, which computes the window rectangle from it.
    document->selection_rect = canvas;
    document->rect_selection = 1;
    show_selection_rect(document);
}

uint8_t select_all(uint8_t drop_first)
{
    if (drop_first)
        drop_all_floaters_command();
    // Fetched only after the floaters were dropped, so the tests below see the document as that
    // command left it.
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return 0;
    // Text takes the command over completely: the canvas selection stays as it was and the answer
    // is still 1.
    if (TextObject* text = text_taking_select_all(*document)) {
        select_all_text(text);
        return 1;
    }
    // The selection is dropped inside the rectangle's own step, so that Undo
    // gives it back and a rectangle that cannot be made changes nothing.
    if (!make_rect_selection(canvas_of(*document), kSelectionModeReplace))
        return 0;
    // make_rect_selection stored selection_rect, because the mode was replace, but not the window
    // rectangle that goes with it.
    show_selection_rect(document);
    return 1;
}

void select_all_floaters()
{
    // Tested before the document is looked at, so with such a tool the command goes to shape
    // points whether or not there are floaters.
    if (shape_editing_tool_current()) {
        select_all_shape_points();
        return;
    }
    const DocumentRecord* document = front_document();
    if (document != nullptr && !list_is_empty(&document->floaters))
        select_all_rows();
}

void remove_selection(DocumentRecord* document)
{
    if (!doc_has_selection(document, nullptr))
        return;
    // A document keeps one saved selection, so the previous one is freed before its pointer is
    // overwritten.
    free_saved_selection(document);
    // Has to precede the clearing below, since the constructor copies the flags, bounds, mask and
    // paths from the document. If the allocation fails, the pointer is null and the selection is
    // removed all the same, with nothing kept for Reselect.
    document->reselect_state = new (std::nothrow) SavedSelection(document);
    set_mask_mode(kMaskModeOff);
    document->has_selection = 0;
    document->selection_from_paths = 0;
    document->marquee_traced = 0;
    document->rect_selection = 0;
    publish_selection_rectangle(0);
    (void)set_marquee_visible(0);
    // Runs while marquee_bounds and the paths are still in place; the two statements after it
    // empty them.
    render_paths_into_selection(document, &document->marquee_bounds, 0);
    document->marquee_bounds = OktRect{};
    clear_paths(document);
    record_token(kTokenRemoveSelection);
    update_menus();
}

void reselect(DocumentRecord* document)
{
    if (document == nullptr)
        return;
    if (document->reselect_state != nullptr) {
        // Puts the saved flags, bounds, paths and mask bytes back, so the tests below read
        // restored values. The record is not freed here and stays available for another Reselect.
        document->reselect_state->Restore();
        // The outline on record may be another selection's by now.
        if (document->marquee_traced && document == front_document()) {
            // A local copy is passed, so the argument does not alias the document's own field
            // during the update.
            const OktRect bounds = document->marquee_bounds;
            update_selection_marquee(&bounds);
        }
    }
    // Without a saved record, the document's present flags decide. If both are 0, or a draw limit
    // is on, neither the mask mode nor the token follows, even though a saved state may have been
    // written back above.
    if (document->draw_limit_on || (!document->selection_from_paths && !document->marquee_traced))
        return;
    // SavedSelection has no field for selection_rect, so it is rebuilt from the restored bounds,
    // which for a rectangular selection describe the same area.
    if (document->rect_selection)
        document->selection_rect = document->marquee_bounds;
    set_mask_mode(kMaskModeOutside);
    record_token(kTokenReselect);
    update_menus();
}

void convert_selection_to_path()
{
    DocumentRecord* document = front_document();
    // Runs only with a traced mask and an empty path list, so existing paths are never mixed with
    // the traced one.
    if (document == nullptr || !list_is_empty(&document->paths) || !document->marquee_traced)
        return;
    (void)undo_begin_selection(document, kLabelTransformSelection);
    CircularList* path = trace_mask_into_paths(document, document->marquee_bounds);
    if (path == nullptr) {
        // Nothing was traced: the step would undo nothing.
        (void)undo_perform(1);
        return;
    }
    if (path_is_empty(as_path(path))) {
        // Not linked into the document yet, so the path is still this function's to free.
        free_path(as_path(path));
    } else {
        as_path(path)->flags |= kPathActive | kPathSelected;
        // The list is circular, so inserting after the head's previous node appends at the tail;
        // in an empty list that node is the head itself.
        list_insert_after(document->paths.previous, path);
        update_selection_display();
        set_tool(kPathTool);
        set_path_mask_visible(0);
    }
    record_token(kTokenTransformSelection);
}

void convert_selection_to_shape()
{
    const DocumentRecord* document = front_document();
    // Either source is enough here, whereas convert_selection_to_path refuses when paths exist.
    if (document != nullptr && (!list_is_empty(&document->paths) || document->marquee_traced))
        convert_selection_to_shapes();
}

bool document_can_reselect(const DocumentRecord* document)
{
    if (document == nullptr || document->has_selection)
        return false;
    // A saved record decides alone: if it holds no paths and no traced mask the answer is false,
    // even when the document has paths now. The document's own state counts only when there is no
    // record.
    if (document->reselect_state != nullptr)
        return document->reselect_state->HasSelection();
    return !list_is_empty(&document->paths) || document->marquee_traced;
}
