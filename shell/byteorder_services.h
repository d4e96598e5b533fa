// shell/byteorder_services.h: the services of neighbouring parts of the
// program that the display check and the clipboard exchange call, until those
// parts exist.
//
// The system error box is not drawn yet: its title and text go to standard
// error, which is where the box's copy goes anyway.
// User-interface thread only.
#pragma once
#include <cstdint>

// Shows a system error box with a title and a text (counted strings, system set).
void show_system_error_box(const uint8_t* title, const uint8_t* text);
