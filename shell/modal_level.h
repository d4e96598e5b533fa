// shell/modal_level.h: the number of the current palette layout, kept by the
// shell under the name its callers use for it. The "Set Palette Layout"
// command moves it and the check mark of the layout menu with it.
// User-interface thread only.
#pragma once
#include <cstdint>

void set_modal_level(int16_t value);
// 0 until a layout is chosen.
int16_t get_modal_level();
