// script/command_dispatch_bindings.cpp: the routines of the script engine and
// the undo engine, bound under their final names from the start.
#include "raster/undo/undo_engine.h"
#include "script/command_dispatch.h"
#include "script/command_dispatch_internal.h"
#include "script/playback_commands.h"
#include "script/player_controls.h"
#include "script/recording_control.h"
#include "script/script_library.h"
#include "script/script_options_dialog.h"

namespace {

bool bound_undo(const CommandCall& /*call*/)
{
    return undo_perform(0);
}
bool bound_redo(const CommandCall& /*call*/)
{
    return redo_perform();
}
bool bound_play(const CommandCall& call)
{
    play_command(call.value != 0);
    return true;
}
bool bound_pause(const CommandCall& call)
{
    pause_command(call.value != 0);
    return true;
}
bool bound_single_step(const CommandCall& call)
{
    single_step_command(call.value != 0);
    return true;
}
bool bound_stop(const CommandCall& call)
{
    stop_command(call.value != 0);
    return true;
}
// The recorder decides from its own state whether Record starts or ends a
// recording; the modifiers of the request change nothing there.
bool bound_toggle_recording(const CommandCall& /*call*/)
{
    toggle_recording();
    return true;
}
bool bound_play_chosen_script(const CommandCall& /*call*/)
{
    play_chosen_script();
    return true;
}
bool bound_script_options(const CommandCall& /*call*/)
{
    script_options_dialog();
    return true;
}
bool bound_open_script_library(const CommandCall& /*call*/)
{
    open_script_library_command();
    return true;
}

} // namespace

void bind_core_command_routines()
{
    bind_command_routine("undo_perform", bound_undo);
    bind_command_routine("redo_perform", bound_redo);
    bind_command_routine("play_command", bound_play);
    bind_command_routine("pause_command", bound_pause);
    bind_command_routine("single_step_command", bound_single_step);
    bind_command_routine("stop_command", bound_stop);
    bind_command_routine("toggle_recording", bound_toggle_recording);
    bind_command_routine("play_chosen_script", bound_play_chosen_script);
    bind_command_routine("script_options_dialog", bound_script_options);
    bind_command_routine("open_script_library_command", bound_open_script_library);
}
