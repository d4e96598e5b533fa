// shell/shell_commands.h: the shell's routines behind the command
// dispatcher's rows: closing, the view, the screen mode, the selection
// modes, the window titles. User-interface thread only.
#pragma once

// Binds the routines under their dispatcher names.
void bind_shell_commands();
