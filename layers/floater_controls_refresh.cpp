// layers/floater_controls_refresh.cpp: the controls that follow the current
// floater, and the layers list's refresh helpers.
#include "layers/floater_attribute_commands.h"

#include "brush/stroke_driver.h"
#include "layers/floater_attributes.h"
#include "layers/floater_attributes_internal.h"
#include "layers/floater_picking.h"
#include "layers/floater_tree.h"
#include "layers/layer_rows.h"
#include "layers/layer_services.h"
#include "layers/layers_list.h"
#include "layers/selection_state.h"
#include "raster/picture.h"
#include "raster/selection_services.h"
#include "script/state_binding.h"
#include "shapes/vector/shape_colors.h"
#include "shapes/vector/shape_record.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"
#include "shell/toolbox_services.h"

// Brings the floater controls, the attribute states behind them and the layers list in line with
// the front document's current floater. update_ui_for_current_floater is the centre: it enables
// the controls, loads the floater's attributes by kind or resets them, then updates the shape
// palette, the item masking and the list. The functions that change the current floater or the
// selection do that first and call it afterwards, because it reads current_floater afresh. While
// this byte is nonzero it returns at once and leaves everything as it was.
uint8_t g_floater_controls_frozen = 0;

namespace {

// The states of a floater without attributes of its own (none current, a
// group, a shape's non-image parts): methods 0, full opacity, no feather, no
// masking.
void clear_attribute_states(bool keep_line_width)
{
    // Only the stored states are reset here; each caller publishes method, depth and opacity to
    // the controls itself.
    g_layer_attributes.compositing_method = 0;
    g_layer_attributes.depth_method = 0;
    g_layer_attributes.opacity = kFullOpacityState;
    if (!keep_line_width)
        g_layer_attributes.shape_stroke_width = 0;
    g_layer_attributes.feather = 0;
    g_item_masking_on = g_item_masking_inverted = 0;
    g_background_masking_on = g_background_masking_inverted = 0;
    // The masking values are stored as mode plus one, so 1 stands for mode 0.
    g_background_masking_value = 1;
}

void publish_method_states()
{
    // Reads what g_layer_attributes holds now, so the fields must be set before the call.
    set_state_value(kStateFloaterMethod, g_layer_attributes.compositing_method, true);
    set_state_value(kStateFloaterDepth, g_layer_attributes.depth_method, true);
    set_state_fixed(kStateFloaterOpacity, g_layer_attributes.opacity, false);
}

// The background-masking bytes and value of an image-like or plug-in floater.
void take_background_masking(const FloaterRecord* floater)
{
    g_background_masking_on = floater->background_masking_on;
    g_background_masking_inverted = floater->background_masking_inverted;
    // The inverted byte goes in negated here, while take_floater passes the item masking's
    // inverted byte as it is.
    g_background_masking_value =
        int16_t(masking_mode_of(g_background_masking_on, g_background_masking_inverted == 0) + 1);
}

void take_methods(const FloaterRecord* floater)
{
    // A method out of range leaves the state as it was.
    if (floater->composite_method >= 0 && floater->composite_method <= kCompositingMethodMax) {
        g_layer_attributes.compositing_method = floater->composite_method;
        set_state_value(kStateFloaterMethod, floater->composite_method, true);
    }
    // Checked apart from the compositing method, so a bad value in one does not keep the other
    // from being taken.
    if (floater->depth_method >= 0 && floater->depth_method <= kDepthMethodMax) {
        g_layer_attributes.depth_method = floater->depth_method;
        set_state_value(kStateFloaterDepth, floater->depth_method, true);
    }
    set_floater_opacity_state(opacity_state_of(floater->opacity));
    g_layer_attributes.feather = floater->feather_amount;
}

void take_floater(FloaterRecord* floater)
{
    switch (floater->type) {
    case kFloaterImage:
    case kFloaterWaterColor:
    case kFloaterLiquidInk:
        take_methods(floater);
        take_background_masking(floater);
        // Item masking is marked on for these kinds even when the floater's mask is not in use;
        // mask_in_use shows only in the value computed below.
        g_item_masking_on = 1;
        g_item_masking_inverted = floater->mask_inverted;
        g_item_masking_value = int16_t(masking_mode_of(floater->mask_in_use, floater->mask_inverted) + 1);
        // Undoes part of the enabling that update_ui_for_current_floater has just done, so that
        // loop has to run before this function.
        if (floater->type != kFloaterImage)
            enable_state_objects(false, kStatePreserveTransparency, true);
        return;
    case kFloaterGroup:
        clear_attribute_states(false);
        publish_method_states();
        return;
    case kFloaterShape: {
        const auto* shape = static_cast<const ShapeRecord*>(floater);
        // A shape keeps its compositing method packed in its flags: the shift brings the field
        // down to bit 0 and the mask drops the bits above it.
        const auto method = int16_t((shape->flags >> kShapeFillMethodShift) & kShapeMethodBits);
        // Must come before the assignments below, since it zeroes the compositing method and
        // resets the opacity. The line width is kept because the shape's own stroke width is set a
        // few lines on.
        clear_attribute_states(true);
        g_layer_attributes.shape_compositing_method = method;
        g_layer_attributes.compositing_method = method;
        set_floater_opacity_state(opacity_state_of(shape->fill_opacity));
        set_shape_line_width_state(shape->stroke_width);
        set_state_value(kStateFloaterMethod, method, true);
        set_state_value(kStateFloaterDepth, 0, true);
        return;
    }
    case kFloaterPlugin:
        // Plug-in floaters share the methods and background masking of the image kinds, but the
        // item masking bytes are not touched.
        take_methods(floater);
        take_background_masking(floater);
        return;
    case kFloaterText:
        // Text floaters load the text palette; none can be made yet.
        return;
    }
}

} // namespace

void update_ui_for_current_floater(int16_t refresh_list)
{
    if (g_floater_controls_frozen != 0)
        return;
    DocumentRecord* document = front_document();
    FloaterRecord* floater = document != nullptr ? document->current_floater : nullptr;
    // A text floater counts as current, yet its controls are disabled just as if there were none.
    const bool enable = floater != nullptr && floater->type != kFloaterText;
    for (const int state : {kStatePreserveTransparency, kStatePickUpUnderlying, kStateFloaterDepth,
                            kStateFloaterMethod, kStateFloaterOpacity})
        enable_state_objects(enable, state, true);
    // Without a current floater the states are cleared and published here, and the shape palette
    // is told so with a null.
    if (floater == nullptr) {
        clear_attribute_states(false);
        set_state_value(kStateItemMasking, 0, true);
        publish_method_states();
        if (refresh_list != 0)
            refresh_layers_palette();
        (void)update_brush_caution();
        update_shape_palette(nullptr);
        return;
    }
    set_state_flag(kStateFloaterLocked, (floater->flags & kFloaterLocked) != 0, true);
    take_floater(floater);
    update_shape_palette(floater);
    set_state_value(kStateItemMasking, get_current_floater_item_masking(), true);
    // refresh_layers_palette publishes the selected floaters' bounds itself, so the other branch
    // has to do only that part.
    if (refresh_list != 0)
        refresh_layers_palette();
    else
        publish_selected_floaters_bounds(true);
    (void)update_brush_caution();
}

// ---- the layers list's refresh helpers

void refresh_layers_palette()
{
    // Scrolling comes first so that the redraw after it shows the list at its final position.
    keep_current_row_visible();
    redraw_state_objects(kLayersListState, true);
    publish_selected_floaters_bounds(true);
}

void refresh_floater_list_rows()
{
    (void)scroll_layers_list_to_current();
}

void keep_current_row_visible()
{
    // Redraws only when the scroll call returns true; refresh_floater_list_rows makes the same
    // call and never redraws.
    if (scroll_layers_list_to_current())
        redraw_state_objects(kLayersListState, true);
}

void finish_floater_conversion()
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    // The current floater is chosen again from the selection before anything is rebuilt, because
    // the channel list and controls are refreshed afterwards.
    make_first_selected_floater_current(document);
    rebuild_channel_list();
    update_ui_for_current_floater(1);
    update_menus();
}

void refresh_layers_and_channels_for(DocumentRecord* document)
{
    // The deselection acts on the document passed in, while the control update below reads the
    // front document.
    if (document == nullptr)
        return;
    (void)deselect_all_floaters_of(document);
    rebuild_channel_list();
    update_ui_for_current_floater(0);
}

void refresh_layer_palettes()
{
    // With no object bound to the list state, the list, channel and control work is skipped; the
    // marquee flag is still set.
    if (next_bound_object(nullptr, kLayersListState) != nullptr) {
        refresh_layers_palette();
        rebuild_channel_list();
        update_ui_for_current_floater(1);
    }
    set_state_flag(kStateFloaterMarquee, g_show_floater_marquee, true);
}

namespace {

// Deselects the selected floaters of a list, descending into expanded
// groups and image containers; true when anything changed.
bool deselect_in(CircularList* head)
{
    bool changed = false;
    // The list is circular and the head is no floater, so an empty list ends the loop at once.
    for (CircularList* node = head->next; node != head; node = node->next) {
        auto* floater = static_cast<FloaterRecord*>(node);
        if (floater->selected != 0) {
            floater->selected = 0;
            changed = true;
        }
        // A collapsed group is not entered, so floaters inside it keep their selected flags. An
        // image floater is entered whenever it holds others, whatever its expanded byte says.
        const bool descend = (floater->type == kFloaterGroup && floater->expanded != 0) ||
                             (floater->type == kFloaterImage && !list_is_empty(&floater->floaters));
        if (descend && deselect_in(&floater->floaters))
            changed = true;
    }
    return changed;
}

} // namespace

void deselect_all_layers()
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    bool changed = false;
    // set_current_floater with null leaves the old floater's selected flag set; deselect_in clears
    // it afterwards if it can reach it.
    if (document->current_floater != nullptr) {
        set_current_floater(document, nullptr);
        changed = true;
    }
    if (deselect_in(&document->floaters))
        changed = true;
    // Nothing is rebuilt when there was no current floater and no selected one was found.
    if (changed) {
        rebuild_channel_list();
        update_ui_for_current_floater(1);
    }
}
