// shell/display_check.h: the start-up checks of the display and memory, and
// the framework hook slots of the start record.
//
// check_display binds the program's framework-state globals, then refuses a
// display the program cannot paint on and a framework heap below 2 MB, with
// an error message that names the reason. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_startup.h"

// What the display offers, as the frame window's device reports it.
struct DisplayCaps {
    int16_t planes = 0;
    int16_t bits_per_pixel = 0; // a plane
    int32_t raster_caps = 0;
};
constexpr int32_t kRasterCapsPalette = 0x100;
// The framework heap start-up needs free.
constexpr int32_t kDisplayCheckMinFreeMemory = 2097152;

// Refusal codes besides the binding's own (1 to 3).
enum : int16_t {
    kDisplayTooFewColours = 100,
    kDisplayEightBitsNoPalette = 101,
    kDisplayTooLittleMemory = 102,
};
// The string ids of LumartiIntl: the error box's title, and the first text.
constexpr int16_t kDisplayErrorTitleString = 2048;
constexpr int16_t kDisplayErrorFirstString = 2049;

// What the frame window's display offers.
DisplayCaps frame_display_caps();
// 0 when the program can paint on such a display; else kDisplayTooFewColours
// or kDisplayEightBitsNoPalette.
int16_t display_depth_refusal(const DisplayCaps& caps);
// The string that explains refusal `code`: 2049..2051 for the binding's
// codes 1..3, 2052..2054 for 100..102, 2056 for anything else.
int16_t display_error_string(int16_t code);
// Fills the globals record: size, version and the address of scrap_info in
// its slot; this layer reads no other slot.
void fill_system_globals(OktSystemGlobals& record);

// 1 when start-up may go on; 0 when it must stop: then an error box has been
// shown, unless the framework itself reported that it is not ready.
int32_t check_display();

// The start record's two hook slots: the first passes its pointer through,
// the second does nothing. clear_framework_hooks empties each slot that is set.
void* startup_pass_through(void* pointer, int32_t value);
void startup_no_op(int32_t value);
void install_framework_hooks(OktStartupRecord& record);
void clear_framework_hooks(OktStartupRecord& record);
