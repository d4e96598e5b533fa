// script/playback_services.h: what the player asks of subsystems that are
// not built yet. Each answers "not available" until its subsystem replaces it.
#pragma once
#include <cstdint>

// Enables or disables the whole menu bar while a script plays (the menu
// bar's owner replaces this; until then nothing changes).
void set_menu_bar_enabled(bool enabled);
