// script/command_dispatch.cpp: the frame of every interface command and the
// families of the command table.
#include "script/command_dispatch.h"

#include "platform/okt_resources.h"
#include "script/command_dispatch_internal.h"
#include "script/dispatch_services.h"
#include "toolkit/counted_string.h"

namespace {

// The control's argument for the choice rows that pass "2 - choice" or
// "1 - choice" instead of the choice itself.
OktFixed choice_argument(const CommandTableRow& row, int16_t choice)
{
    const char* arguments = row.arguments;
    if (arguments[0] >= '1' && arguments[0] <= '9' && arguments[1] == ' ' && arguments[2] == '-') {
        return (arguments[0] - '0') - choice;
    }
    return choice;
}

// Runs the row's routine and then the routines it names after it, all with
// `value` (a setter and then its recorder or update).
void run_row_routines(const CommandRequest& request, const CommandTableRow& row, OktFixed value)
{
    run_command_routine(request, row, row.routine, value);
    run_then_routines(request, row, value);
}

// The operation of one row; false when the command ends without the menu
// refresh.
bool run_command_row(const CommandRequest& request, const CommandTableRow& row)
{
    CommandSourceControl* source = request.source;
    switch (row.family) {
    case CommandFamily::kNoCase:
        return true;
    case CommandFamily::kPlain:
        run_command_routine(request, row, row.routine, 0);
        return true;
    case CommandFamily::kLastEffect:
        run_command_routine(request, row, row.routine, 0);
        run_follow_up_routine(request, row, "set_last_effect");
        return true;
    case CommandFamily::kMenuItemOnly:
        if (request.menu_item() != 0)
            run_command_routine(request, row, row.routine, 0);
        return true;
    // A command started without a control (a menu, a function key, a
    // command object) has no value of any kind: only the menus refresh.
    case CommandFamily::kValue:
        if (source != nullptr && source->HasFixedValue())
            run_row_routines(request, row, source->GetFixedValue());
        return true;
    case CommandFamily::kChoice:
        if (source != nullptr && source->HasIndexValue()) {
            run_row_routines(request, row, choice_argument(row, source->GetIndexValue()));
        }
        return true;
    case CommandFamily::kOnOff:
        if (source != nullptr && source->HasOnOffValue())
            run_row_routines(request, row, source->GetOnOffValue() ? 1 : 0);
        return true;
    case CommandFamily::kInline:
        return run_inline_command(request, row);
    }
    return true;
}

} // namespace

void dispatch_named_command(const uint8_t* name, CommandSourceControl* source, uint32_t menu_key,
                            uint32_t modifiers)
{
    if (name == nullptr)
        return;
    const DispatchServices& services = dispatch_services();
    // Dialogs, alerts and strings of the features come from the program's
    // own resources, whatever file a feature left current.
    int16_t program_file = services.program_resource_file();
    if (program_file != -1)
        OktUseResFile(program_file);

    CommandReportScope report_scope;
    char text[256];
    pstr_to_cstr(name, text);
    const CommandRequest request{name, source, menu_key, modifiers};
    // The plug-in floater menu's items carry plug-in names, not commands.
    CommandId id =
        request.menu_id() == kPluginFloaterMenuId ? kInvokePluginFloaterCommand : command_id_from_name(text);
    bool refresh_menus = true;
    if (const CommandTableRow* row = command_table_row(id))
        refresh_menus = run_command_row(request, *row);
    if (refresh_menus)
        dispatch_services().update_menus();
}
