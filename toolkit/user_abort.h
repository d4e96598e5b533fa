// toolkit/user_abort.h: the user-abort latch, the silent-alerts switch and
// the two values the shell records at start.
//
// Long operations clear `user_cancelled` when they start and poll
// user_abort_requested() as they go. User-interface thread only.
#pragma once
#include <cstdint>

// The user-abort latch: set by user_abort_requested(), cleared by callers.
extern uint8_t user_cancelled;

// While set, the shell's alert helpers only beep instead of showing their message.
extern uint8_t g_alertsSilent;

// The program's module instance and its frame window, written once at start by
// the shell. Opaque here: the module owns its string resources and the frame
// window owns what the shell opens.
extern void* g_toolkitInstance;
extern void* g_toolkitMainWindow;

// True, and latched, when an Escape key-down or "." with the command modifier
// waits in the event queue; the waiting mouse-down, mouse-up and key-down events
// are then removed. Otherwise answers the latch as it stands.
bool user_abort_requested();

void set_alerts_silent(bool flag);
bool alerts_silent();
