// shell/main_event_loop_globals.cpp: the loop's globals and its regions.
#include <xmmintrin.h>

#include "platform/okt_quickdraw.h"
#include "platform/okt_regions.h"
#include "platform/okt_windows.h"
#include "shell/main_event_loop.h"
#include "shell/main_event_loop_internal.h"

uint8_t quit_requested = 0;
uint8_t shutdown_done = 0;
uint8_t in_wait_next_event = 0;
uint32_t event_sleep_ticks = 0;
uint32_t wait_start_tick = 0;
uint32_t wait_sleep_ticks = 0;
uint8_t app_in_front = 1;
uint8_t previous_event_real = 0;
uint32_t last_event_tick = 0;
uint8_t background_work_armed = 0;
uint8_t marquee_phase_started = 0;
OktPoint last_mouse_point{};
OktRegion* mouse_region = nullptr;
WindowObject* mouse_up_target = nullptr;
uint32_t last_mouse_down_tick = 0;
uint32_t last_mouse_up_tick = 0;
uint8_t modal_click_active = 0;
uint8_t picture_change_pending = 0;
uint8_t picture_change_by_stroke = 0;
int32_t font_count_seen = 0;

// The processor's reset value (every exception masked, round to nearest)
// until start-up reads the real one, so that a restore never unmasks traps.
uint32_t fpu_control_word = 0x1F80;
OktRect all_screens_rect{};
OktWindowRecord* popup_window = nullptr;
int16_t app_res_file = 0;

LoopRegions& loop_regions()
{
    static LoopRegions regions;
    return regions;
}

bool event_loop_regions_make()
{
    LoopRegions& regions = loop_regions();
    OktRegion** all[] = {&regions.screens, &regions.accumulated, &regions.scratch, &mouse_region};
    for (OktRegion** region : all) {
        if (*region == nullptr)
            *region = OktNewRgn();
        if (*region == nullptr) {
            event_loop_regions_dispose();
            return false;
        }
    }
    // The whole screen, menu bar included: a pointer resting over the bar
    // must not wake the loop at every wait.
    OktPort* desktop = nullptr;
    OktGetWMgrPort(&desktop);
    OktRectRgn(regions.screens, &desktop->portRect);
    return true;
}

void event_loop_regions_dispose()
{
    LoopRegions& regions = loop_regions();
    OktRegion** all[] = {&regions.screens, &regions.accumulated, &regions.scratch, &mouse_region};
    for (OktRegion** region : all) {
        OktDisposeRgn(*region);
        *region = nullptr;
    }
}

// The program computes in SSE registers: their control and status register
// is the control word the framework and the native handlers may change.
uint32_t read_fpu_control_word()
{
    return _mm_getcsr();
}

void restore_fpu_control_word()
{
    _mm_setcsr(fpu_control_word);
}
