// shell/menu_not_available.h: what the user is told when a command reaches a
// part of the program that this version does not have. User-interface
// thread only.
#pragma once
#include <string>

#include "script/command_dispatch.h"

// The name the user knows the command by: the label of the menu item it was
// picked from, without the ellipsis of an item that opens a dialog; the
// command's own name when it came from elsewhere (a palette, a key, a
// script) or the item has no text.
std::string command_display_name(const CommandRequest& request);

// The dispatcher's not-available hook of the running program: the "not
// available" note naming the command (alert 2170). Installed at start-up.
void alert_command_not_available(const CommandRequest& request, CommandId id, const char* routine);
