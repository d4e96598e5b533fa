// color/color_commands.h: the menu and palette commands of the current
// colours, bound to the command dispatcher under their routine names, and
// their script handlers. User-interface thread only.
#pragma once

// Binds "set_red", "set_color_green", "set_blue", "set_color_component",
// "color_palette_command" (Swap Colors), "toggle_color_info_hsv",
// "toggle_hsv_rgb_square", "toggle_printable_colors_only" and
// "set_paper_color", and answers the dispatcher's primary colour.
void bind_color_commands();
