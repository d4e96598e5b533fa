// brush/brush_params_commands.cpp: the palette commands of the brush
// parameters. A slider's command sets and then records its parameter; a
// pop-up's or check box's command runs the parameter's change operation.
// The routines find their parameter by the command they were called for.
#include <cstring>

#include "brush/brush_params.h"
#include "script/command_dispatch.h"

namespace {

const BrushParamRow* row_of(const CommandCall& call)
{
    return brush_param_row_for_command(call.row.id);
}

bool set_routine(const CommandCall& call)
{
    if (const BrushParamRow* row = row_of(call))
        brush_param_set(*row, call.value);
    return true;
}

bool record_routine(const CommandCall& call)
{
    if (const BrushParamRow* row = row_of(call))
        brush_param_record(*row);
    return true;
}

bool change_routine(const CommandCall& call)
{
    if (const BrushParamRow* row = row_of(call))
        brush_param_change(*row, int16_t(call.value));
    return true;
}

} // namespace

void bind_brush_param_commands()
{
    for (const BrushParamRow& row : brush_param_rows()) {
        const CommandTableRow* command = command_table_row(row.command);
        if (command == nullptr || command->routine[0] == '\0')
            continue;
        switch (command->family) {
        case CommandFamily::kValue:
            bind_command_routine(command->routine, set_routine);
            // The recorder that follows the setter (one name, no others).
            if (std::strncmp(command->then, "record_", 7) == 0 && std::strchr(command->then, ',') == nullptr)
                bind_command_routine(command->then, record_routine);
            break;
        case CommandFamily::kInline: // the slider already set the value: record only
            bind_command_routine(command->routine, record_routine);
            break;
        default:
            bind_command_routine(command->routine, change_routine);
            break;
        }
    }
}
