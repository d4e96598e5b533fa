// brush/stroke_driver_target.cpp: what a stroke paints into, its undo step
// and the brush caution flag.
#include "brush/stroke_driver.h"

#include "brush/brush_state.h"
#include "brush/brush_tool.h"
#include "brush/stroke_driver_internal.h"
#include "brush/stroke_driver_services.h"
#include "brush/variant_record.h"
#include "layers/channel_list.h"
#include "layers/floater_attributes.h"
#include "layers/floater_drops.h"
#include "layers/group_collapse.h"
#include "layers/layer_services.h"
#include "media/impasto_settings.h"
#include "raster/blend_tables.h"
#include "raster/picture.h"
#include "raster/selection_services.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "raster/view_mapping.h"
#include "script/enable_rule_services.h"
#include "script/recording_state_services.h"
#include "script/state_binding.h"
#include "shell/document_window.h"
#include "shell/front_document.h"
#include "shell/general_prefs.h"
#include "shell/toolbox.h"
#include "toolkit/circular_list.h"

namespace {

// Decides which record a stroke paints into, the document itself for the canvas or one of its
// floaters, and publishes the choice in stroke_document, stroke_target_layer and stroke_selection.
// setup_stroke_target has to run first, because prepare_stroke_undo opens the undo step from those
// three globals. Outside a stroke the painted queries fall back on the front document and drop no
// floater. The brush checks at the end look at the current floater and its channel, not at the
// stroke's globals.
constexpr uint32_t kFloaterNotPaintable = 0x40000;
constexpr int16_t kImpastoDepthMethod = 1;
constexpr int16_t kSubtractiveCompositing = 1;
constexpr int kBrushCautionState = 20;

bool has_children(const FloaterRecord* floater)
{
    return !list_is_empty(&floater->floaters);
}

// The floater's last child, or null.
FloaterRecord* last_child(FloaterRecord* floater)
{
    if (!has_children(floater))
        return nullptr;
    // The list is circular and the floater holds its head, so the head's previous link is the last
    // child. On an empty list that link names no child, which is why emptiness is tested first.
    return static_cast<FloaterRecord*>(floater->floaters.previous);
}

// A floater target: merged into the image layer that holds it (or its last
// child merged into it); a plug-in floater may be painted through its source.
// False when the floater cannot be painted.
bool choose_floater_target(DocumentRecord* document)
{
    // setup_stroke_target calls this only when a floater is current, so the pointer needs no null
    // test.
    FloaterRecord* floater = document->current_floater;
    if ((floater->flags & kFloaterNotPaintable) != 0)
        return false;
    if (floater->type == kFloaterPlugin) {
        uint8_t lock = 0, source_layer = 0;
        if (!plugin_floater_brush_down(nullptr, &lock, &source_layer, floater))
            return false;
        // The source layer is asked for only when the brush-down set its flag; without the flag,
        // or without a source, the plug-in floater itself is the target.
        FloaterRecord* source = source_layer != 0 ? plugin_floater_source_layer(floater) : nullptr;
        stroke_target_layer = source != nullptr ? source : floater;
    } else {
        if (FloaterRecord* child = last_child(floater); child != nullptr)
            drop_floater_into_parent_layer(document, child, 0);
        else
            drop_floater_into_parent_layer(document, floater, 0);
        // The drop can change which floater is current, so the target is read again from the
        // document instead of reusing the old pointer. With no floater left the stroke goes to the
        // canvas.
        stroke_target_layer = document->current_floater != nullptr ? document->current_floater : document;
    }
    // The compositing change comes last in the condition, so it is attempted only for an automatic
    // target under a subtractive brush method, and the second call follows only if the first
    // reports true.
    if (floater_automatic_method(stroke_target_layer) && method_is_subtractive() &&
        set_current_floater_compositing_method(kSubtractiveCompositing))
        set_floater_composite_method();
    // setup_stroke_target has already read the channel, but the drop above may have changed the
    // current floater, so it is read again to go with the final target.
    stroke_selection = get_current_channel(document);
    return true;
}

// An impasto variant gives the document its impasto settings and the target
// its depth plane; false when impasto cannot be had.
bool prepare_impasto(DocumentRecord* document)
{
    if (!impasto_ensure(document))
        return false;
    FloaterRecord* target = stroke_target_layer;
    if (!target->third_plane.valid)
        impasto_depth_plane_init(target);
    // Showing impasto is done, and recorded, only when the document is not showing it yet; later
    // strokes skip this block.
    if (document->impasto_settings != nullptr && !document->impasto_shown) {
        document->impasto_shown = 1;
        record_impasto_toggle(1);
        // The whole picture is lit now, not only where the stroke goes.
        picture_invalidate_rect(document, OktRect{0, 0, document->height, document->width});
        if (document->window != nullptr)
            draw_document_window_chrome(document->window);
    }
    // Only a layer whose depth method is still none is given one, so a method already chosen is
    // kept. The canvas is left out.
    if (target != document && target->depth_method == kDepthNone &&
        set_current_floater_depth_method(kImpastoDepthMethod))
        set_floater_depth_method();
    return true;
}

} // namespace

// A null channel is not a mask.
bool channel_is_mask(const ChannelNode* channel)
{
    return channel != nullptr && channel->kind >= 2 && channel->kind <= 4;
}

// Kind 2 goes to the document even when a floater is current. Kinds 3 and 4 go to the current
// floater, except that kind 4 on a group, shape or text floater prefers its rendered copy if there
// is one. Otherwise the current floater is taken, or the document when there is none: kind 3
// without a floater gives the document, and a null channel counts as kind 0.
FloaterRecord* stroke_target_for(DocumentRecord* document, const ChannelNode* channel)
{
    FloaterRecord* floater = document->current_floater;
    const int32_t kind = channel != nullptr ? channel->kind : 0;
    if (kind == 2)
        return document;
    if ((kind == 3 || kind == 4) && floater != nullptr) {
        const bool rendered = kind == 4 && (floater->type == kFloaterGroup ||
                                            floater->type == kFloaterShape || floater->type == kFloaterText);
        FloaterRecord* copy = rendered ? floater_rendered_copy(floater) : nullptr;
        return copy != nullptr ? copy : floater;
    }
    return floater != nullptr ? floater : document;
}

bool setup_stroke_target()
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return false;
    // If a later step returns false, these globals keep what was set here; clear_stroke_target
    // puts them back to null.
    stroke_selection = get_current_channel(document);
    stroke_document = document;
    // The mask case comes before the floater case, so a mask can be painted on a floater whose
    // flags forbid painting its pixels, and no floater is dropped for it. brush_target_unpaintable
    // makes the same exception.
    if (channel_is_mask(stroke_selection)) {
        stroke_target_layer = stroke_target_for(document, stroke_selection);
    } else if (document->current_floater != nullptr) {
        if (!choose_floater_target(document))
            return false;
    } else {
        stroke_target_layer = document;
    }
    // This must follow the choice of target, because prepare_impasto gives the depth plane to
    // stroke_target_layer.
    if ((current_variant.z_drawing_mask & kDrawDepth) != 0 && !prepare_impasto(document))
        return false;
    // On the canvas both layer flags below are 0, whatever the preferences say.
    const bool on_layer = stroke_target_layer != document;
    // What the row routines read of the document and the tables: the eraser
    // lays the paper's colour, the density methods go through the tables
    // (loaded after the brush state starts, so taken here, not at start).
    dab_paint_record.paper_color = document->paper_color;
    dab_paint_record.density_forward = g_blend_tables.forward;
    dab_paint_record.density_back = g_blend_tables.back;
    dab_paint_record.layer_transparency = on_layer && get_preserve_transparency() == 0 ? 1 : 0;
    dab_paint_record.pick_up_underlying = on_layer && pick_up_underlying_color() ? 1 : 0;
    return true;
}

FloaterRecord* find_stroke_target_layer()
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return nullptr;
    return stroke_target_for(document, get_current_channel(document));
}

DocumentRecord* painted_document()
{
    return stroke_document != nullptr ? stroke_document : front_document();
}

// Outside a stroke the layer is worked out from the front document's current channel; the result
// is null when no document is open.
FloaterRecord* painted_target_layer()
{
    return stroke_target_layer != nullptr ? stroke_target_layer : find_stroke_target_layer();
}

void prepare_stroke_undo(int16_t command_code)
{
    DocumentRecord* document = stroke_document;
    FloaterRecord* target = stroke_target_layer;
    // Without a target no step is opened, and the cleared flag tells the painting code not to save
    // tiles.
    if (document == nullptr || target == nullptr) {
        stroke_undo_snapshot = 0;
        return;
    }
    const uint8_t mask = channel_is_mask(stroke_selection) ? 1 : 0;
    const bool opened = target == document ? undo_begin_canvas(document, mask, command_code, nullptr)
                                           : undo_begin_layer(document, target, mask, command_code, nullptr);
    stroke_undo_snapshot = opened ? 1 : 0;
    if (!opened)
        return;
    // The step just opened is the first entry of the document's undo list, so this is valid only
    // after the begin call has succeeded.
    UndoRecord* record = undo_record_of(document->undo_list.next);
    if (target != document)
        record->is_layer = 1;
    // With no channel the kind is 0, and then only the cloning case saves the rectangle.
    const int32_t kind = stroke_selection != nullptr ? stroke_selection->kind : 0;
    // The end of a cloning stroke that copies the source's selection changes
    // the selection rectangle: undo puts it back.
    if (stroke_copies_source_selection() || kind == 4 || kind == 1)
        record->saved_selection_rect = target->selection_rect;
}

// No document counts as unpaintable, but no floater does not, since the canvas can then take the
// stroke. A floater flagged not paintable gives true on channel kind 0 and false on kind 3, where
// its mask is painted.
bool brush_target_unpaintable()
{
    const DocumentRecord* document = front_document();
    if (document == nullptr)
        return true;
    const FloaterRecord* floater = document->current_floater;
    const int16_t channel = document_current_channel_kind(document);
    const bool mask_channel = channel >= 2 && channel <= 4;
    return floater != nullptr && (floater->flags & kFloaterNotPaintable) != 0 && !mask_channel;
}

// Returns true only when the flag changed, and the dependent state objects are redrawn only then,
// so it can be called often at little cost.
bool update_brush_caution()
{
    const uint8_t before = brush_caution;
    DocumentRecord* document = front_document();
    const FloaterRecord* floater = document != nullptr ? document->current_floater : nullptr;
    bool caution = false;
    if (document != nullptr && !channel_is_mask(get_current_channel(document)) && floater != nullptr &&
        floater->type == kFloaterImage && get_preserve_transparency() == 0 && current_tool == kToolBrush &&
        !floater_automatic_method(floater)) {
        // The two method flags tested next are refreshed here first; otherwise they could describe
        // the previously chosen method.
        update_method_caution_flags();
        // Composite method 0 goes with a cover method and 1 with a subtractive one. A floater at 1
        // raises the caution under the cover flag but not under the subtractive flag alone; with
        // both flags set, any composite method raises it.
        caution = (method_caution_cover && floater->composite_method != 0) ||
                  (method_caution_subtractive && floater->composite_method != kSubtractiveCompositing);
    }
    brush_caution = caution ? 1 : 0;
    if (brush_caution == before)
        return false;
    redraw_state_objects(kBrushCautionState, true);
    return true;
}
