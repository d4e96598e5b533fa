// script/command_dispatch_inline_documents.cpp: the inline rows that work on
// the front document, its layers and its selection, and those that pick a
// document from a menu.
#include "layers/floater_tree.h"
#include "layers/selection_state.h"
#include "raster/picture.h"
#include "raster/view_mapping.h"
#include "script/command_binding.h"
#include "script/command_dispatch_internal.h"
#include "script/dispatch_services.h"
#include "script/enable_rule_selection.h"
#include "script/enable_rule_services.h"
#include "script/state_binding.h"
#include "shell/alerts.h"
#include "shell/front_document.h"

namespace {

constexpr int16_t kTracingPaperAlert = 81;
constexpr int kTracingPaperIndex = 84; // the rule index of the tracing-paper items
constexpr int kFloaterLockedState = 393;

// "Brightness/Contrast" works on the image, not on tracing paper: with
// tracing paper showing a clone source the user may turn it off first, or
// stop.
bool dispatch_brightness_contrast(const InlineCommandContext& context)
{
    if (tracing_paper_usable()) {
        if (stop_alert(kTracingPaperAlert) != 1)
            return true;
        context.run("toggle_tracing_paper");
        set_command_item_state(kTracingPaperIndex, 0);
        context.services.invalidate_front_window(false);
    }
    context.run("brightness_contrast_dialog");
    context.follow_up("set_last_effect");
    return true;
}

// "Dry Canvas" and "Diffuse Digital Water Color" act on the water-colour
// layer of the painting target: the current floater (for "Dry Canvas" only
// an image floater), else the canvas.
void dispatch_digital_wet(const InlineCommandContext& context, bool any_floater)
{
    DocumentRecord* document = context.services.front_document();
    if (document == nullptr)
        return;
    FloaterRecord* target = document;
    FloaterRecord* floater = document->current_floater;
    if (floater != nullptr && (any_floater || floater->type == kFloaterImage))
        target = floater;
    if (context.services.has_digital_wet_layer(target))
        context.run(context.row.routine, 0, document);
}

// "Edit Rectangular Selection": the selection rectangle typed in numbers.
void dispatch_edit_rectangular_selection(const InlineCommandContext& context)
{
    const DispatchServices& services = context.services;
    DocumentRecord* document = services.front_document();
    uint8_t rectangular = 0;
    if (document == nullptr || !doc_has_selection(document, &rectangular) || !rectangular)
        return;
    // Both are asked for before the dialog: numbers the user typed must not
    // be thrown away afterwards.
    if (!context.has(services.document_size_dialog, "document_size_dialog") ||
        !context.has(services.edit_rectangular_selection, "edit_rectangular_selection"))
        return;
    const OktRect old_rect = document->selection_rect;
    OktRect rect = old_rect;
    int16_t mode = 0;
    if (!services.document_size_dialog(&rect, &mode))
        return;
    publish_selection_rectangle(0);
    services.edit_rectangular_selection(rect, 0);
    picture_invalidate_rect(document, old_rect);
    picture_invalidate_rect(document, document->selection_rect);
}

// "Float": the selection lifts into a new floater; the floaters above it are
// brought up to date and the selection goes, once the float happened (a
// selection is never dropped for a float that did not take place).
void dispatch_float(const InlineCommandContext& context)
{
    DocumentRecord* document = context.services.front_document();
    if (document == nullptr || !doc_has_selection(document, nullptr))
        return;
    if (!context.run("float_selection", 0, document))
        return;
    update_dynamic_floaters_above(document, document->current_floater);
    deselect(document);
}

// "Plugin Floater Option": the options dialog of the current floater's kind.
void dispatch_floater_options(const InlineCommandContext& context)
{
    DocumentRecord* document = context.services.front_document();
    FloaterRecord* floater = document != nullptr ? document->current_floater : nullptr;
    if (floater == nullptr)
        return;
    switch (floater->type) {
    case kFloaterLiquidInk:
        context.run("plugin_floater_options", 0, document);
        break;
    case kFloaterShape:
        context.run("shape_attributes_dialog", 0);
        break;
    case kFloaterPlugin:
        context.run("send_floater_options", 0, document);
        break;
    default:
        break;
    }
}

// "Set Paper Color": the primary colour becomes the colour erased canvas
// shows.
void dispatch_set_paper_color(const InlineCommandContext& context)
{
    const DispatchServices& services = context.services;
    DocumentRecord* document = services.front_document();
    if (document == nullptr || !context.has(services.primary_color_pixel, "primary_color"))
        return;
    uint32_t pixel = 0;
    if (!services.primary_color_pixel(&pixel))
        return;
    document->paper_color = pixel;
    context.run(context.row.routine, 0, document);
}

void set_floater_lock(FloaterRecord* floater, void* locked)
{
    if (*static_cast<const bool*>(locked)) {
        floater->flags |= kFloaterLocked;
    } else {
        floater->flags &= ~kFloaterLocked;
    }
}

// "Toggle Floater Lock": a group locks or unlocks everything inside it.
void dispatch_toggle_floater_lock(const InlineCommandContext& context)
{
    DocumentRecord* document = context.services.front_document();
    FloaterRecord* floater = document != nullptr ? document->current_floater : nullptr;
    if (floater == nullptr)
        return;
    floater->flags ^= kFloaterLocked;
    bool locked = (floater->flags & kFloaterLocked) != 0;
    set_state_flag(kFloaterLockedState, locked ? 1 : 0, false);
    if (floater->type == kFloaterGroup)
        for_each_floater(floater, set_floater_lock, &locked);
    context.follow_up("refresh_layers_palette");
}

// "Set Clone Source": item 1 is the current pattern, the items below it the
// open documents.
void dispatch_set_clone_source(const InlineCommandContext& context)
{
    const int16_t item = context.request.menu_item();
    if (item == 0)
        return;
    const DispatchServices& services = context.services;
    if (item == 1) {
        context.run("set_clone_source_command");
    } else if (DocumentRecord* source = services.clone_source_menu_document(item)) {
        context.run("set_clone_source", 0, source);
    }
    if (tracing_paper_usable())
        services.invalidate_front_window(false);
}

// "Set Current Image": a pick in the window menu's image list.
void dispatch_set_current_image(const InlineCommandContext& context)
{
    const int16_t item = context.request.menu_item();
    if (item == 0)
        return;
    const DispatchServices& services = context.services;
    DocumentRecord* document =
        services.window_menu_document(static_cast<int16_t>(item - services.first_image_item()));
    if (document != nullptr && document != services.front_document())
        context.run(context.row.routine, 0, document);
}

// "Brush Lab": the open brush-creator canvas comes to the front (and the
// command ends there, menus untouched); without one a new canvas is made.
bool dispatch_brush_lab(const InlineCommandContext& context)
{
    if (DocumentRecord* canvas = context.services.brush_creator_canvas_document()) {
        context.run(context.row.routine, 0, canvas);
        return false;
    }
    context.run("command_file_new", 1);
    return true;
}

} // namespace

std::optional<bool> run_document_inline_row(const InlineCommandContext& context)
{
    switch (context.row.id) {
    case 32:
        return dispatch_brightness_contrast(context);
    case 116: // "Dry Canvas"
        dispatch_digital_wet(context, false);
        return true;
    case 694: // "Diffuse Digital Water Color"
        dispatch_digital_wet(context, true);
        return true;
    case 123:
        dispatch_edit_rectangular_selection(context);
        return true;
    case 137:
        dispatch_float(context);
        return true;
    case 253:
        dispatch_floater_options(context);
        return true;
    case 437:
        dispatch_set_paper_color(context);
        return true;
    case 545:
        dispatch_toggle_floater_lock(context);
        return true;
    case 349:
        dispatch_set_clone_source(context);
        return true;
    case 364:
        dispatch_set_current_image(context);
        return true;
    case 634:
        return dispatch_brush_lab(context);
    default:
        return std::nullopt;
    }
}
