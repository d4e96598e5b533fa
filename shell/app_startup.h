// shell/app_startup.h: the application's life after its frame window exists:
// the global allocation, the initialisation steps, the main loop and the
// release at the end, and the shell globals set up on the way.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_cursors.h"
#include "platform/okt_types.h"

struct WindowObject;
class TQZTablet;

// Runs the whole life of the application: create_global_allocation, app_init
// and, when that succeeded, main_event_loop until it returns; the drop-down
// selectors and caches are released in every case. False when app_init
// failed (the main loop never ran).
bool app_run();
// Processor features, memory, monitors, the program folder and the window
// object list. False when the global tables cannot be allocated (after the
// message box).
bool create_global_allocation();
// The 42 initialisation steps in order; false stops the program.
bool app_init();

// ---- Shell globals

extern uint8_t starting_up;           // from the start of app_run until app_init succeeded
extern uint32_t fpu_control_word;     // the floating-point control state at start
extern uint8_t mmx_detected, sse2_detected;
extern uint8_t mmx_available;         // mmx_detected and the preference bit
extern uint8_t sse2_available;
extern uint8_t large_memory;          // more than 12,000,000 bytes were available
extern OktRect all_screens_rect;      // union of the monitors, inset by 4 once running
extern OktRect huge_rect;             // (-16000, -16000, 16000, 16000)
extern int16_t interface_res_file;    // the built-in resources (compiled palettes)
extern int16_t app_res_file;          // the application's resource file, read-only
extern int16_t prefs_file_refnum;     // the preferences file, read-write
extern int16_t separations_res_file;  // the separation tables, read-only
extern OktCursor arrow_cursor;
extern WindowObject* popup_window_object;

// Restores the floating-point control state saved in fpu_control_word.
void restore_fpu_control_word();

// The framework's largest free block plus its growable amount above this
// many bytes sets large_memory.
constexpr int64_t kLargeMemoryBytes = 12000000;
