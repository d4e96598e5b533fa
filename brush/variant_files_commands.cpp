// The variant file commands' rows of the command table, and "Toggle Auto
// Build Brush".
#include "brush/variant_files.h"

#include "brush/build_state.h"
#include "script/command_binding.h"
#include "script/command_dispatch.h"
#include "script/command_enable_rules.h"
#include "shell/alerts.h"
#include "shell/general_prefs.h"

void toggle_auto_build_brush()
{
    uint8_t& on = auto_build_brushes();
    on = on != 0 ? 0 : 1;
    set_command_item_state(kStateAutoBuildBrush, on != 0 ? kRuleTrue : kRuleFalse);
    // The record is encoded whole before the stored one is replaced, so a
    // failed write leaves the old preferences in the file.
    (void)save_general_prefs();
}

void bind_variant_file_commands()
{
    bind_command_routine("copy_variant_dialog", [](const CommandCall&) {
        copy_variant_dialog();
        return true;
    });
    bind_command_routine("remove_variant", [](const CommandCall&) {
        remove_variant();
        return true;
    });
    bind_command_routine("restore_default_variant", [](const CommandCall& call) {
        restore_variant_defaults(uint16_t(call.request.modifiers));
        return true;
    });
    bind_command_routine("restore_all_default_variants", [](const CommandCall& call) {
        restore_variant_defaults(uint16_t(call.request.modifiers | kRestoreAllModifier));
        return true;
    });
    bind_command_routine("capture_brush_category", [](const CommandCall&) {
        capture_brush_category();
        return true;
    });
    // "Save Built Variant" asks its question through the table's alert
    // routine; it is the only command that does.
    bind_command_routine("caution_alert",
                         [](const CommandCall& call) { return caution_alert(int16_t(call.value)) == 1; });
    bind_command_routine("save_built_variant", [](const CommandCall&) {
        save_built_variant();
        return true;
    });
    bind_command_routine("save_variant_as", [](const CommandCall&) {
        save_variant_as();
        return true;
    });
    bind_command_routine("toggle_auto_build_brush", [](const CommandCall&) {
        toggle_auto_build_brush();
        return true;
    });
}
