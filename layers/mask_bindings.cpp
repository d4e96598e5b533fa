// layers/mask_bindings.cpp: the mask commands under their command-table
// routine names.
#include "layers/mask_records.h"
#include "script/command_dispatch.h"

// Each binding ties a command-table name to a small lambda that ignores its CommandCall, so the
// commands find their own target, such as the front document or its current channel. The lambdas
// return true whatever happened: a command that found no document, failed or was cancelled still
// counts as handled here.
void bind_mask_commands()
{
    bind_command_routine("new_mask_command", [](const CommandCall&) {
        new_mask_command();
        return true;
    });
    bind_command_routine("delete_current_mask", [](const CommandCall&) {
        delete_current_mask();
        return true;
    });
    // The menus' Duplicate Mask (command 119).
    bind_command_routine("CMaskListPContextMenu::HandleCommand", [](const CommandCall&) {
        // Returns only once the dialog has closed and any copy is made, because the routine runs
        // its own event loop.
        duplicate_mask_dialog();
        return true;
    });
    bind_command_routine("copy_to_floater_mask", [](const CommandCall&) {
        copy_to_floater_mask();
        return true;
    });
    bind_command_routine("layer_mask_new", [](const CommandCall&) {
        layer_mask_new();
        return true;
    });
    bind_command_routine("new_layer_mask_from_transparency", [](const CommandCall&) {
        new_layer_mask_from_transparency(nullptr);
        return true;
    });
    bind_command_routine("layer_mask_toggle_enabled", [](const CommandCall&) {
        layer_mask_toggle_enabled();
        return true;
    });
    bind_command_routine("layer_mask_apply", [](const CommandCall&) {
        layer_mask_apply();
        return true;
    });
    bind_command_routine("delete_layer_mask", [](const CommandCall&) {
        delete_layer_mask();
        return true;
    });
}
