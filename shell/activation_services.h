// shell/activation_services.h: what the floating-window passes and the
// program's activation ask of subsystems that are not built yet, by their
// final names.
//
// There is no automatic clone effect yet, so nothing sets its running flag;
// there is no frame-stack window, so there is none to show. Each is replaced
// by its subsystem's own when that lands. User-interface thread only.
#pragma once
#include <cstdint>

// The automatic clone effect runs: never yet.
extern uint8_t auto_clone_running;
// Shows the frame-stack window when one exists: none does yet.
void show_frame_stack_window();
