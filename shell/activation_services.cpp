/*
 * Supplies a flag that starts at zero and an empty function.
 */
#include "shell/activation_services.h"

uint8_t auto_clone_running = 0;

void show_frame_stack_window() {}
