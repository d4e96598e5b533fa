// The menu commands of the arrangement, bound under their routine names.
#include "layers/floater_arrangement.h"
#include "layers/floater_picking.h"
#include "script/command_dispatch.h"
#include "shell/front_document.h"

namespace {

// Fits a command without parameters to the signature the routine table takes. The answer is true
// even when the command found nothing to do, since a void command cannot report it.
template <void (*Command)()> bool run(const CommandCall&)
{
    Command();
    return true;
}

// Deselect Layers: the canvas becomes current, as leaving the adjuster.
bool deselect_layers(const CommandCall&)
{
    if (DocumentRecord* document = front_document())
        exit_layer_adjuster(document, true);
    return true;
}

} // namespace

// The strings are the keys the command table looks up, so renaming a function must not change
// them. The last one differs from its function, deselect_layers.
void bind_floater_arrangement_commands()
{
    bind_command_routine("group_floaters", run<group_floaters>);
    bind_command_routine("ungroup_floaters", run<ungroup_floaters>);
    bind_command_routine("move_floater_to_front", run<move_floater_to_front>);
    bind_command_routine("move_floater_to_back", run<move_floater_to_back>);
    bind_command_routine("move_floater_forward_one", run<move_floater_forward_one>);
    bind_command_routine("move_floater_back_one", run<move_floater_back_one>);
    bind_command_routine("trim_floater", run<trim_floater>);
    bind_command_routine("expand_floater", run<expand_floater>);
    bind_command_routine("deselect_current_floater", deselect_layers);
}
