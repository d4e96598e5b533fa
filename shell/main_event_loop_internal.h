// shell/main_event_loop_internal.h: the loop's regions, shared by the pass,
// the mouse region and the idle work.
#pragma once

struct OktRegion;

struct LoopRegions {
    OktRegion* screens = nullptr;     // the screens: the whole screen
    OktRegion* accumulated = nullptr; // the records' regions gathered by update_mouse_region
    OktRegion* scratch = nullptr;     // one record's region while it is filled
};
LoopRegions& loop_regions();
