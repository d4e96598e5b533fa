/*
 * Holds the attribute values that the layer controls show and carries them into floaters. The work
 * has two stages: a setter stores a value in g_layer_attributes and publishes it to the bound
 * control, then an apply command, which takes no arguments, reads it back, opens an undo step,
 * changes the current or the selected floaters and records the change. A setter therefore has to
 * run before its apply command. The painting options skip the second stage: they go into the
 * general preferences and the paint procedures are derived again at once.
 */
#include "layers/floater_attributes.h"

#include "brush/paint_procs.h"
#include "brush/stroke_driver.h"
#include "layers/floater_attribute_commands.h"
#include "layers/floater_attributes_internal.h"
#include "layers/floater_groups.h"
#include "layers/floater_tree.h"
#include "layers/layer_rows.h"
#include "layers/layer_services.h"
#include "layers/layers_list.h"
#include "layers/selection_state.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_kinds.h"
#include "script/recording.h"
#include "script/state_binding.h"
#include "shapes/vector/selection_display.h"
#include "shapes/vector/shape_record.h"
#include "shell/front_document.h"
#include "shell/general_prefs.h"
#include "shell/toolbox.h"

LayerAttributeState g_layer_attributes;

namespace {

constexpr int16_t kMethodsLabel = 2;
constexpr int16_t kShapeMethodLabel = 211;
constexpr int16_t kOpacityLabel = 212;
constexpr int16_t kStrokeWidthLabel = 213;
constexpr int16_t kToolPaths = 8;

// The method's bits at their place inside the floater's flags, so that a shape's method can be
// replaced while its other flags stay.
constexpr uint32_t kShapeMethodMask = kShapeMethodBits << kShapeFillMethodShift;

// The stroke set-up and the paint procedures follow a changed painting
// option at once when an image floater is being painted.
void rederive_paint_procs()
{
    DocumentRecord* document = front_document();
    if (document == nullptr || document->current_floater == nullptr ||
        document->current_floater->type != kFloaterImage)
        return;
    (void)setup_stroke_target();
    // Must come after the stroke set-up, from which the procedures are derived, and before the
    // target is cleared. A stroke under way keeps its target.
    select_paint_procs();
    // Between strokes the set-up was only to derive the procedures: the
    // next stroke sets its own target up, and a kept one could outlive its layer.
    if (!stroke_in_progress())
        clear_stroke_target();
}

// Undo kind 20 with the floater's methods, then its field from the state.
void change_methods(DocumentRecord* document, FloaterRecord* floater, int16_t FloaterRecord::*field,
                    int16_t value)
{
    (void)undo_begin_floater_setting(floater, UNDO_METHODS, kMethodsLabel);
    // The undo step has to be open before this write, or it would hold the new value as the old
    // one. The member pointer lets one routine serve both composite_method and depth_method. A
    // step that cannot be opened does not stop the change.
    floater->*field = value;
    floater_attribute_changed(document, floater);
}

// Called for each selected floater inside the step its caller opened. The selection may mix kinds,
// so floaters other than shapes are passed over.
void set_shape_method(FloaterRecord* floater, void*)
{
    if (floater->type != kFloaterShape)
        return;
    (void)undo_note_layer_attributes(floater);
    // The old bits are cleared before the new ones go in: merging method 1 into a leftover 2 would
    // read as 3.
    floater->flags = (floater->flags & ~kShapeMethodMask) |
                     (uint32_t(g_layer_attributes.shape_compositing_method) << kShapeFillMethodShift);
    floater_attribute_changed(front_document(), floater);
}

void opacity_into(FloaterRecord* floater, void*)
{
    // Every floater's old opacity goes into the one step: a step of its
    // own per floater would close the step before and lose its change.
    (void)undo_note_layer_attributes(floater);
    store_floater_opacity(floater, g_layer_attributes.opacity);
}

void stroke_width_into(FloaterRecord* floater, void*)
{
    if (floater->type != kFloaterShape)
        return;
    (void)undo_note_layer_attributes(floater);
    // Noted for undo beforehand because this changes more than the width: the stroke flag is set
    // above 0 and cleared at 0, and the bounds are recomputed.
    set_shape_line_width(floater, g_layer_attributes.shape_stroke_width);
}

// Opens the step of a change of many floaters on the front document; the
// change goes on without it when the document keeps no undo.
bool begin_selected_step(int16_t label)
{
    // False means only that no document is in front. The apply commands then return before
    // touching a floater or recording anything.
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return false;
    (void)undo_begin(document, UNDO_SHAPE_ATTRIBUTES, label);
    return true;
}

// A group counts only when it holds nothing but shapes; a mixed group gets no method from the
// command.
bool shape_like(const FloaterRecord* floater)
{
    return floater->type == kFloaterShape ||
           (floater->type == kFloaterGroup && group_contains_only_shapes(floater));
}

} // namespace

// ---- state setters

bool set_current_floater_compositing_method(int16_t method)
{
    // Changes the state, not the floater's own method, which set_floater_composite_method writes
    // later. A refused value leaves the state as it was, and a document without a current floater
    // still accepts one.
    DocumentRecord* document = front_document();
    if (document == nullptr || method < 0 || method > kCompositingMethodMax)
        return false;
    g_layer_attributes.compositing_method = method;
    // An image-like floater has its list row redrawn, while a shape has the separate shape method
    // brought along.
    if (FloaterRecord* floater = document->current_floater; floater != nullptr) {
        if (floater_is_image_like(floater))
            draw_layer_row(nullptr, floater, row_of_floater(floater));
        else if (floater->type == kFloaterShape)
            g_layer_attributes.shape_compositing_method = method;
    }
    set_state_value(kStateFloaterMethod, method, true);
    return true;
}

bool set_current_floater_depth_method(int16_t depth)
{
    if (front_document() == nullptr || depth < 0 || depth > kDepthMethodMax)
        return false;
    g_layer_attributes.depth_method = depth;
    set_state_value(kStateFloaterDepth, depth, true);
    return true;
}

// The value is 16.16 fixed point and is stored unclamped: 0x8000 is half and 0x10000 is full
// opacity.
void set_floater_opacity_state(int32_t value)
{
    g_layer_attributes.opacity = value;
    set_state_fixed(kStateFloaterOpacity, value, true);
}

// Also 16.16, so 0x28000 is a feather of 2.5. The same field feeds the floater and, with tool 8
// active, the paths.
void set_floater_feather(int32_t value)
{
    g_layer_attributes.feather = value;
    set_state_fixed(kStateFloaterFeather, value, true);
}

void set_shape_line_width_state(int32_t value)
{
    g_layer_attributes.shape_stroke_width = value;
    set_state_fixed(kStateShapeStrokeWidth, value, true);
}

void set_auto_select_layer(uint8_t on)
{
    // Reduced to 0 or 1 here and below, so the preference, the control and the recording agree
    // whatever nonzero value comes in.
    general_prefs().auto_select_layer = on != 0;
    set_state_flag(kStateAutoSelectLayer, on != 0, true);
    record_param16(kExtendedAutoSelectLayer, on != 0);
}

void set_preserve_transparency(uint8_t on)
{
    general_prefs().preserve_transparency = on != 0;
    // Comes after the preference is stored, so that the procedures are chosen with the new option.
    rederive_paint_procs();
    set_state_flag(kStatePreserveTransparency, on != 0, true);
    record_param16(kExtendedPreserveTransparency, on != 0);
    // The companion option is recorded along with this one only while it is on; when it is off,
    // nothing is recorded for it.
    if (pick_up_underlying_color())
        record_param16(kExtendedPickUpUnderlyingColor, 1);
}

void set_pick_up_underlying_color(uint8_t on)
{
    general_prefs().pick_up_underlying_color = on != 0;
    rederive_paint_procs();
    set_state_flag(kStatePickUpUnderlying, on != 0, true);
    record_param16(kExtendedPickUpUnderlyingColor, on != 0);
}

bool pick_up_underlying_color()
{
    return general_prefs().pick_up_underlying_color != 0;
}

bool auto_select_layer_on()
{
    return general_prefs().auto_select_layer != 0;
}

// ---- apply commands

void set_floater_composite_method()
{
    DocumentRecord* document = front_document();
    FloaterRecord* floater = document != nullptr ? document->current_floater : nullptr;
    if (floater == nullptr)
        return;
    const int16_t method = g_layer_attributes.compositing_method;
    // These kinds change the current floater alone, under the methods undo kind. A plug-in floater
    // skips the brush caution and the row redraw.
    if (floater_is_image_like(floater) || floater->type == kFloaterPlugin) {
        change_methods(document, floater, &FloaterRecord::composite_method, method);
        record_param16(kExtendedCompositingMethod, method);
        if (floater->type != kFloaterPlugin) {
            (void)update_brush_caution();
            draw_layer_row(nullptr, floater, row_of_floater(floater));
        }
        return;
    }
    if (!shape_like(floater))
        return;
    // Copied before the loop because set_shape_method reads this field, not compositing_method.
    // The current floater only decides whether the command runs; the change then reaches every
    // selected shape.
    g_layer_attributes.shape_compositing_method = method;
    if (!begin_selected_step(kShapeMethodLabel))
        return;
    apply_to_selected_floaters(set_shape_method, nullptr);
    record_param16(kExtendedCompositingMethod, g_layer_attributes.shape_compositing_method);
}

void set_floater_depth_method()
{
    DocumentRecord* document = front_document();
    FloaterRecord* floater = document != nullptr ? document->current_floater : nullptr;
    // Narrower than the compositing method: depth applies to image and plug-in floaters only.
    if (floater == nullptr || (floater->type != kFloaterImage && floater->type != kFloaterPlugin))
        return;
    const int16_t depth = g_layer_attributes.depth_method;
    change_methods(document, floater, &FloaterRecord::depth_method, depth);
    record_param16(kExtendedDepthCompositingMethod, depth);
}

void apply_opacity_to_selected_floaters()
{
    // The one step is opened before the loop and each floater's old values are noted into it, so a
    // single undo restores the whole selection. One token likewise stands for all of them.
    if (!begin_selected_step(kOpacityLabel))
        return;
    apply_to_selected_floaters(opacity_into, nullptr);
    record_fixed_token(kTokenFloatingOpacity, g_layer_attributes.opacity);
}

void set_shape_stroke_width()
{
    if (!begin_selected_step(kStrokeWidthLabel))
        return;
    apply_to_selected_floaters(stroke_width_into, nullptr);
    record_fixed_token(kTokenShapeLinewidth, g_layer_attributes.shape_stroke_width);
}

void set_floater_feather_from_slider()
{
    DocumentRecord* document = front_document();
    // With this tool active the slider's value goes to the path feather instead, and the current
    // floater is left alone.
    if (current_tool == kToolPaths) {
        g_layer_attributes.path_feather = g_layer_attributes.feather;
        set_state_fixed(kStatePathFeather, g_layer_attributes.path_feather, true);
        if (document != nullptr)
            refresh_paths_after_layer_change(document);
        return;
    }
    FloaterRecord* floater = document != nullptr ? document->current_floater : nullptr;
    if (floater == nullptr || floater->type != kFloaterImage)
        return;
    // The token is recorded only when the feather was really applied; a floater without paths or
    // with a painted mask refuses it and leaves no entry in the script.
    if (set_floater_feather_value(floater, g_layer_attributes.feather, true))
        record_fixed_token(kTokenFloatingFeather, g_layer_attributes.feather);
}

void refresh_paths_after_layer_change(DocumentRecord* document)
{
    if (document == nullptr)
        return;
    render_paths_into_selection(document, nullptr, 1);
}
