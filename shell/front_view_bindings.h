// shell/front_view_bindings.h: hands the dispatcher and the command binding
// the front-document, view-scale and menu operations of the shell.
#pragma once

// Binds the routines "set_view_scale", "zoom_to_fit", "set_last_effect",
// "activate_document" and "set_brush_draw_style", the dispatcher's services
// that answer from the front document, the window menu and the remembered
// effects, and the menu texts. Start-up calls it once the script engine's
// handlers are registered, together with register_change_file_command.
void bind_front_view_commands();
