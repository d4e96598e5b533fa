// shell/front_view_bindings.cpp: the shell's answers to the dispatcher.
#include "shell/front_view_bindings.h"

#include "mosaic/clone_source.h"
#include "raster/picture.h"
#include "script/command_dispatch.h"
#include "script/dispatch_services.h"
#include "shell/app_startup.h"
#include "shell/document_window.h"
#include "shell/front_document.h"
#include "shell/front_view.h"
#include "shell/front_view_state.h"
#include "shell/frontview_services.h"
#include "shell/menu_routing.h"
#include "shell/menu_state.h"
#include "shell/menu_texts.h"
#include "shell/selection_size_dialog.h"
#include "shell/view_scale.h"

namespace {

// Like the other handlers here, it unpacks the call and returns true once the routine has run,
// even where the routine itself found nothing to do.
bool bound_set_view_scale(const CommandCall& call)
{
    set_view_scale(call.value, nullptr);
    return true;
}

bool bound_zoom_to_fit(const CommandCall&)
{
    zoom_to_fit();
    return true;
}

bool bound_set_last_effect(const CommandCall& call)
{
    // No palette object is passed, so set_last_effect cannot look an item up from a control: a
    // request with menu 0 and item 0 is dropped there and the remembered effects stay as they are.
    set_last_effect(call.request.menu_id(), call.request.menu_item(), nullptr);
    return true;
}

// "Last Effect" and "2nd Last Effect": the remembered effect runs again
// through its menu item, with the control that asked.
bool bound_menu_command_router(const CommandCall& call)
{
    // The key packs the menu in the high half and the item in the low half, as
    // last_effect_menu_key builds it: menu 170, item 3 gives 11141123. That function returns 0 for
    // no effect, so 0 is refused here.
    const auto menu_key = uint32_t(call.value);
    if (menu_key == 0)
        return false;
    menu_command_router(menu_key, 0, call.request.source);
    return true;
}

bool bound_activate_document(const CommandCall& call)
{
    // A null document, or the one already in front, is ignored by activate_document and still
    // counts as handled.
    activate_document(call.document);
    return true;
}

bool bound_set_brush_draw_style(const CommandCall& call)
{
    set_brush_draw_style(int16_t(call.value));
    return true;
}

bool shell_has_front_window()
{
    return front_document_window() != nullptr;
}

OktFixed shell_front_view_scale()
{
    const DocumentRecord* document = front_document();
    // 0x10000 is 1.0 in 16.16 fixed point, so without a front document the scale reads as 100
    // percent.
    return document != nullptr ? document->zoom : 0x10000;
}

// Entry `index` (from 0) of the window menu's documents.
DocumentRecord* shell_window_menu_document(int16_t index)
{
    // Both ends are checked because the clone-source look-up below can pass a negative index.
    return index >= 0 && index < kWindowMenuDocumentSlots ? window_menu_documents[index] : nullptr;
}

// Item 1 of the clone-source menu is the pattern; the documents follow it.
DocumentRecord* shell_clone_source_document(int16_t item)
{
    // Item 2 becomes index 0, the first document. Item 1 becomes -1, which the range check turns
    // into null.
    return shell_window_menu_document(int16_t(item - 2));
}

int16_t shell_first_image_item()
{
    // Read at each call, so the dispatcher gets the present value and not the one at binding time.
    return menu_bar_state.first_free_item_185;
}

} // namespace

void bind_front_view_commands()
{
    bind_command_routine("set_view_scale", bound_set_view_scale);
    bind_command_routine("zoom_to_fit", bound_zoom_to_fit);
    bind_command_routine("set_last_effect", bound_set_last_effect);
    bind_command_routine("menu_command_router", bound_menu_command_router);
    bind_command_routine("activate_document", bound_activate_document);
    bind_command_routine("set_brush_draw_style", bound_set_brush_draw_style);
    // Held by reference so that the assignments reach the dispatcher's own record and not a copy.
    DispatchServices& services = dispatch_services();
    services.update_menus = update_menus;
    services.has_front_window = shell_has_front_window;
    services.front_view_scale = shell_front_view_scale;
    services.last_effect_menu_key = last_effect_menu_key;
    services.document_size_dialog = selection_size_dialog;
    services.clone_source_menu_document = shell_clone_source_document;
    services.window_menu_document = shell_window_menu_document;
    services.first_image_item = shell_first_image_item;
    bind_menu_texts();
}
