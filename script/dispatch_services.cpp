// script/dispatch_services.cpp: the stand-ins of the dispatcher's queries.
#include "script/dispatch_services.h"

#include "layers/floater_transform.h"
#include "media/digital_wet.h"
#include "raster/picture.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"

namespace {

bool dispatch_none()
{
    return false;
}
int16_t dispatch_no_resource_file()
{
    return -1;
}
// The unit scale in fixed point with 16 fraction bits: 0x10000 is 1.0.
OktFixed dispatch_unit_scale()
{
    return 0x10000;
}
uint32_t dispatch_no_effect(int /*which*/)
{
    return 0;
}
int16_t dispatch_no_plugin()
{
    return -1;
}
bool dispatch_collaboration_idle()
{
    return true;
}
void dispatch_no_window(bool /*view_area_only*/) {}
bool dispatch_has_front_document()
{
    return front_document() != nullptr;
}
// The null test comes first, so without a front document the answer is false and no record is
// read.
bool dispatch_has_current_floater()
{
    DocumentRecord* document = front_document();
    return document != nullptr && document->current_floater != nullptr;
}
DocumentRecord* dispatch_no_document_at(int16_t /*item*/)
{
    return nullptr;
}
DocumentRecord* dispatch_no_document()
{
    return nullptr;
}
// Shared by the palette-window count and both first-item queries, so changing this value changes
// all three.
int16_t dispatch_no_item()
{
    return 0;
}
bool dispatch_no_palette_window(int16_t /*number*/)
{
    return false;
}

constexpr DispatchServices kStandInServices{
    .program_resource_file = dispatch_no_resource_file,
    .update_menus = update_menus,
    .has_front_window = dispatch_none,
    .front_view_scale = dispatch_unit_scale,
    .invalidate_front_window = dispatch_no_window,
    .front_document = front_document,
    .has_front_document = dispatch_has_front_document,
    .front_document_has_current_floater = dispatch_has_current_floater,
    .last_effect_menu_key = dispatch_no_effect,
    .current_floater_has_pending_transform = current_floater_has_pending_transform,
    .current_floater_is_shapes = dispatch_none,
    .floater_plugin_index = dispatch_no_plugin,
    .collaboration_idle = dispatch_collaboration_idle,
    .tracker_present = dispatch_none,
    .has_digital_wet_layer = has_digital_wet_layer,
    .clone_source_menu_document = dispatch_no_document_at,
    .window_menu_document = dispatch_no_document_at,
    .first_image_item = dispatch_no_item,
    .brush_creator_canvas_document = dispatch_no_document,
    .palette_window_count = dispatch_no_item,
    .palette_window_exists = dispatch_no_palette_window,
    .first_custom_palette_item = dispatch_no_item,
    .document_size_dialog = nullptr,
    .edit_rectangular_selection = nullptr,
    .set_grid_flag = nullptr,
    .set_grid_spacing = nullptr,
    .primary_color_pixel = nullptr,
};

// The working copy: replacing a member changes only this object, so the constant table stays
// intact for the reset.
DispatchServices g_dispatch_services = kStandInServices;

} // namespace

DispatchServices& dispatch_services()
{
    return g_dispatch_services;
}

// Overwrites the whole set, including operations an owner has bound, which become null again.
// References from dispatch_services stay valid and see the restored members.
void reset_dispatch_services()
{
    g_dispatch_services = kStandInServices;
}
