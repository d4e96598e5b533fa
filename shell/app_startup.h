// shell/app_startup.h: the application's life after its frame window exists:
// the global allocation, the initialisation steps, the main loop and the
// release at the end, and the shell globals set up on the way.
// User-interface thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/okt_cursors.h"
#include "platform/okt_menus.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_types.h"
#include "shell/main_event_loop.h"

struct OwnedWindowObject;
class TQZTablet;

// Runs the whole life of the application: create_global_allocation, app_init
// and, when that succeeded, main_event_loop until it returns; the drop-down
// selectors and caches are released in every case. False when start-up
// failed (the main loop never ran).
bool app_run();
// Processor features, memory, monitors, the program folder and the window
// object list. False when the global tables cannot be allocated (after the
// message box): the program must end.
bool create_global_allocation();
// The 42 initialisation steps in order; false stops the program.
bool app_init();

// The application's parameters: the files named on the command line and
// whether they are to be printed. The executable's entry fills them before
// app_run; the last start-up step queues the first file.
struct AppParameters {
    std::vector<std::string> files;
    bool print = false;
};
AppParameters& app_parameters();

// ---- Shell globals (fpu_control_word, all_screens_rect, popup_window and
// app_res_file are the event loop's, main_event_loop.h)

extern uint8_t starting_up; // from the start of app_run until app_init succeeded
extern uint8_t mmx_detected, sse2_detected;
extern uint8_t mmx_available; // mmx_detected and the preference bit
extern uint8_t sse2_available;
extern uint8_t large_memory;         // more than 12,000,000 bytes were available
extern OktRect huge_rect;            // (-16000, -16000, 16000, 16000)
extern int16_t interface_res_file;   // the built-in resources (compiled palettes)
extern int16_t prefs_file_refnum;    // the preferences file, read-write
extern int16_t separations_res_file; // the separation tables, read-only
extern OktCursor arrow_cursor;
extern OktPattern shell_grey_pattern; // the first pattern of 'PAT#' 1
extern OwnedWindowObject* popup_window_object;

// What building the menu bar leaves for the menus' owners: the first free
// item numbers of menus 185, 200 (their counts plus 2) and 201 (plus 1), and
// the 32 check-state words of menu 185.
struct MenuBarState {
    int16_t first_free_item_185 = 0;
    int16_t first_free_item_200 = 0;
    int16_t first_free_item_201 = 0;
    uint32_t check_states_185[32] = {};
};
extern MenuBarState menu_bar_state;
// A menu loaded at start-up to serve as a pop-up (41, 44, 45, 46, 49, 42,
// 47, 208, 43, 52, 56); null for another id or one that was missing.
OktMenuHandle app_popup_menu(int16_t id);

// The pen tablet and whether one was found.
extern TQZTablet* tablet;
extern uint8_t tablet_present;
// Creates the tablet object (rate 250, 10000 ring entries); false when it
// cannot be made (the program must end). delete_tablet destroys it.
bool init_tablet();
void delete_tablet();

// The framework's largest free block plus its growable amount above this
// many bytes sets large_memory.
constexpr int64_t kLargeMemoryBytes = 12000000;
