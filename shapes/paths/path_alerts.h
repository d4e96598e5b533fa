// shapes/paths/path_alerts.h: the few messages the path routines show
// themselves (their fixed texts and the shortage message), kept in one place
// so that the rest of the path engine reaches no window code.
#pragma once

// A stop alert with the routine's own fixed text.
void path_stop_alert(const char* text);
// Message 11 of the message list: not enough memory.
void path_memory_alert();
