// shell/document_window_commands.cpp: the commands that act on document
// windows: tracing paper, impasto display, clearing the canvas, the full
// redraw, copying layers into another document, the layer drag outline and
// the selection modes.
#include "layers/floater_attribute_commands.h"
#include "layers/floater_lifecycle.h"
#include "layers/floater_tree.h"
#include "layers/layer_services.h"
#include "layers/selection_state.h"
#include "media/digital_wet.h"
#include "media/impasto_settings.h"
#include "mosaic/clone_source.h"
#include "platform/okt_pen.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/undo/undo_engine.h"
#include "script/state_binding.h"
#include "shell/document_window.h"
#include "shell/document_window_internal.h"
#include "shell/docwin_services.h"
#include "shell/frontview_services.h"
#include "shell/loop_services.h"
#include "shell/toolbox.h"
#include "shell/view_navigation.h"

// Changes a document or a display flag, then marks the affected windows invalid so that they
// repaint. The target is the front document, a record passed in, or the ring of open documents,
// and null targets end a command before anything changes. Copying layers walks the source's layers
// through a callback and repaints once at the end. The full redraw and the drag outline draw at
// once instead. The two selection modes are plain shared values with no link to a document.
int16_t selection_tool_mode = 2;
int16_t wand_selection_mode = 2;

namespace {

constexpr int kStateTracingPaper = 84;
constexpr int kStateGridShown = 91, kStateGridOverlay = 92;
constexpr int16_t kUndoKindObjects = 3, kUndoLabelCopyLayers = 39;

// Travels through the layer walk as its context pointer. Once failed is set, later layers are
// skipped, while copies already made stay in the target.
struct LayerCopy {
    DocumentRecord* target;
    OktPoint offset; // the source's origin less the target's
    bool failed;
};

void copy_one_layer(FloaterRecord* layer, void* context)
{
    auto& copy = *static_cast<LayerCopy*>(context);
    // Groups and layers without width are passed over without setting failed, so the walk goes on
    // to the others.
    if (copy.failed || layer->type == kFloaterGroup || layer->bounds.right <= layer->bounds.left)
        return;
    FloaterRecord* duplicate = duplicate_floater(layer, nullptr);
    if (duplicate == nullptr) {
        copy.failed = true;
        return;
    }
    // The copy's planes start at its bounds, so its origin is moved rather than the source's taken.
    duplicate->h = int16_t(duplicate->h + copy.offset.h);
    // With source origin 30 and target origin 10 the offset is 20, so a layer at 5 lands at 25 and
    // keeps its place, since 30 + 5 equals 10 + 25.
    duplicate->v = int16_t(duplicate->v + copy.offset.v);
    // The list is circular, so the node before its head is the last one and copies are appended in
    // the order of the walk.
    list_insert_after(copy.target->floaters.previous, duplicate);
    // Every copy becomes current in turn, which leaves the last one current after the walk.
    set_current_floater(copy.target, duplicate);
    layer_update_bounds(duplicate, 0);
    // When undo_begin refuses, the copy still stays in the target; only its undo note is skipped.
    if (undo_begin(copy.target, kUndoKindObjects, kUndoLabelCopyLayers))
        undo_note_object_added(duplicate, nullptr);
}

// A brush-creator canvas's handler redraws it whole: true when it did.
bool brush_creator_refreshed(DocumentRecord* document)
{
    // The document is read without a null check, so callers test for null first.
    if (document->brush_creator_canvas == 0)
        return false;
    brush_creator_handler_refresh_preview(document->brush_creator_handler);
    return true;
}

} // namespace

void invalidate_whole_window(OktWindowRecord* window)
{
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    // Invalidation acts on the current port, so the window's port is set for the call and the
    // caller's put back.
    OktSetPort(window);
    OktInvalRect(&window->portRect);
    OktSetPort(saved);
}

void invalidate_document_windows()
{
    // The list head is a bare node and not part of a document, so the loop must stop before
    // casting it.
    for (CircularList* node = open_documents.next; node != &open_documents; node = node->next) {
        auto* document = static_cast<DocumentRecord*>(static_cast<FloaterRecord*>(node));
        if (document->window != nullptr)
            invalidate_whole_window(document->window);
    }
}

void toggle_tracing_paper()
{
    if (clone_source_document() == nullptr)
        return;
    tracing_paper_on = uint8_t(tracing_paper_on == 0);
    set_state_flag(kStateTracingPaper, tracing_paper_on, true);
    // Turning the paper on clears both grid flags; turning it off does not bring them back.
    if (tracing_paper_on != 0) {
        set_state_flag(kStateGridShown, 0, true);
        set_state_flag(kStateGridOverlay, 0, true);
    }
    invalidate_document_windows();
    redraw_movie_frame();
}

void toggle_impasto_display()
{
    DocumentRecord* document = g_front_document;
    if (document == nullptr)
        return;
    // This must succeed before the flag flips; otherwise neither the flag nor the recorded script
    // changes.
    if (!impasto_ensure(document))
        return;
    document->impasto_shown = uint8_t(document->impasto_shown == 0);
    record_impasto_toggle(document->impasto_shown);
    update_ui_for_current_floater(0);
    if (document->window != nullptr)
        invalidate_whole_window(document->window);
}

void clear_canvas_command(DocumentRecord* document)
{
    if (document == nullptr || brush_creator_refreshed(document))
        return;
    // The whole canvas is the selection's rectangle when everything is selected.
    const OktRect canvas{0, 0, document->height, document->width};
    layer_fill_rect(document, canvas, document->paper_color, 0, 0);
    // The canvas was cleared: its own wet paint goes, whatever layer is current.
    if (DigitalWet* wet = layer_digital_wet(document))
        wet->Dry();
    document->changed = 1;
    if (document->window != nullptr)
        invalidate_whole_window(document->window);
}

void redraw_document_fully(DocumentRecord* document)
{
    if (document == nullptr || brush_creator_refreshed(document))
        return;
    // Drying precedes the window test, so a document without a window is dried too.
    dry_wet_layer(document);
    if (document->window == nullptr)
        return;
    recompute_view(document, 0);
    redraw_document_window(document);
}

void copy_layers_into_document(FloaterRecord* source, DocumentRecord* target)
{
    if (source == nullptr || target == nullptr || source == target)
        return;
    deselect_current_floater(target, 0);
    LayerCopy copy{target, OktPoint{int16_t(source->v - target->v), int16_t(source->h - target->h)}, false};
    for_each_floater_in(source, copy_one_layer, &copy);
    // This runs even after a failed copy, so layers added before the failure are shown.
    if (target->window != nullptr)
        invalidate_whole_window(target->window);
}

void draw_layer_drag_outline(OktPoint point, OktPoint size)
{
    OktWindowRecord* window = nullptr;
    OktFindWindow(point, &window);
    if (window == nullptr)
        return;
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    OktSetPort(window);
    // The conversion uses the current port, so the window's port has to be set first.
    OktGlobalToLocal(&point);
    OktPenSize(2, 2);
    // In exclusive-or mode, drawing the same outline again at the same point and size erases it.
    OktPenMode(kOktPatXor);
    OktPenPat(&kOktGrayPat);
    // Adding the full size to the halved start keeps odd sizes exact: size 5 around 100 runs from
    // 98 to 103.
    const OktRect box{int16_t(point.v - size.v / 2), int16_t(point.h - size.h / 2),
                      int16_t(point.v - size.v / 2 + size.v), int16_t(point.h - size.h / 2 + size.h)};
    OktFrameRect(&box);
    // Pen settings belong to the port, so they are reset before the port is switched back.
    OktPenNormal();
    OktSetPort(saved);
}

void set_selection_mode(int16_t mode)
{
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
