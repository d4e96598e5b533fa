// shell/main_event_loop.h: the one loop that drives the user interface.
//
// main_event_loop asks the framework for the next event with a sleep time in
// ticks and a mouse region, dispatches it to the window objects, the menus
// and the key route (event_dispatch.h), and spends null events on idle work
// (idle_work.h). It runs from the end of start-up until `quit_requested`
// is set; the quit request is honoured only while the loop waits in the
// framework (`in_wait_next_event`). Modal loops elsewhere hand the events
// they do not take to modal_event_dispatch (modal_dispatch.h).
// User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct OktEventRecord;
struct OktRegion;
struct OktWindowRecord;
struct WindowObject;

// ---- The loop's globals

extern uint8_t quit_requested;        // ends the loop at the top of its next pass
extern uint8_t shutdown_done;         // everything saved and closed: no mouse region, cursor or text idle
extern uint8_t in_wait_next_event;    // 1 while the loop waits for the next event
extern uint32_t event_sleep_ticks;    // sleep of the next wait, lowered by idle work
extern uint32_t wait_start_tick;      // tick when the current wait began
extern uint32_t wait_sleep_ticks;     // sleep asked for by the current wait
extern uint8_t app_in_front;          // the application is the active one (1 at start)
extern uint8_t previous_event_real;   // the previous event was neither null nor mouse-moved
extern uint32_t last_event_tick;      // tick of the last real event
extern uint8_t background_work_armed; // idle tile work may run although the user was active
extern uint8_t marquee_phase_started; // marquee started since the last real event
extern OktPoint last_mouse_point;     // global mouse point of the last idle pass
extern OktRegion* mouse_region;       // handed to the wait; leaving it wakes the loop
extern WindowObject* mouse_up_target; // the record that received the last content click
extern uint32_t last_mouse_down_tick;
extern uint32_t last_mouse_up_tick;
extern uint8_t modal_click_active;       // a record's callback runs from modal_event_dispatch
extern uint8_t picture_change_pending;   // a picture changed since the last pass
extern uint8_t picture_change_by_stroke; // ... and the change came from a stroke
extern int32_t font_count_seen;          // the font count the font menu was built for

// Start-up globals the loop reads, defined with the loop so that the loop
// and the window objects stand alone; start-up fills them.
extern uint32_t fpu_control_word;     // the floating-point control word at start
extern OktRect all_screens_rect;      // union of the monitors inset by 4: windows drag within it
extern OktWindowRecord* popup_window; // the drop-down popup window, or null
extern int16_t app_res_file;          // the application's own resource file

// The loop's sleep when idle work asks for nothing less, in ticks.
constexpr uint32_t kIdleSleepTicks = 30;
// Background tile writing waits this long after the last real event.
constexpr uint32_t kBackgroundWorkDelayTicks = 150;

// Makes the six regions of the loop (the screens copy, the accumulated
// region, two spares, the mouse region, a scratch region): false when memory
// runs out. Disposes them (null afterwards); both are safe to repeat.
bool event_loop_regions_make();
void event_loop_regions_dispose();

// Runs until `quit_requested` is set.
void main_event_loop();
// One pass of the loop: false when it found `quit_requested` set.
bool main_event_loop_pass();

// Takes every pending mouse-down and mouse-up from the queue and handles it
// as the loop would (mouse-downs not from the loop).
void flush_mouse_events();
// Rebuilds `mouse_region` for the global point from the records' regions.
void update_mouse_region(OktPoint global);
// The key's bit in the 128-bit keyboard map.
bool key_is_down(uint8_t key_code);
// Writes the saved floating-point control word back (after framework calls
// that may change it).
void restore_fpu_control_word();
// Reads the floating-point control word now (start-up saves it).
uint32_t read_fpu_control_word();
