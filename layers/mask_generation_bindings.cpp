// layers/mask_generation_bindings.cpp: the mask generation commands bound
// under their command-table routine names.
#include <cstdio>

#include "layers/mask_generation.h"
#include "script/command_dispatch.h"

namespace {

// The second argument of "0, 1": Feather Select's selection flag.
uint8_t second_argument(const CommandCall& call)
{
    int first = 0, second = 0;
    // Both numbers must convert for the flag to count: "0, 1" gives 1, while "0, 0", "1" alone or
    // plain text gives 0. Any nonzero second number, such as 5, is reduced to 1.
    return std::sscanf(call.row.arguments, "%d, %d", &first, &second) == 2 && second != 0 ? 1 : 0;
}

} // namespace

void bind_mask_generation_commands()
{
    bind_command_routine("auto_mask_command", [](const CommandCall&) {
        // The 0 is the non_interactive argument, so a command run from here may still open its
        // source dialog.
        auto_mask_command(0);
        // The command returns nothing, so true reports that it was dispatched, even when the user
        // cancelled.
        return true;
    });
    bind_command_routine("auto_select_command", [](const CommandCall&) {
        auto_select_command(0);
        return true;
    });
    bind_command_routine("feather_current_channel", [](const CommandCall& call) {
        feather_current_channel(0, second_argument(call));
        return true;
    });
    bind_command_routine("super_soften", [](const CommandCall&) {
        super_soften(0);
        return true;
    });
    bind_command_routine("clear_current_mask", [](const CommandCall&) {
        clear_current_mask();
        return true;
    });
    bind_command_routine("invert_current_mask", [](const CommandCall&) {
        invert_current_mask();
        return true;
    });
}
