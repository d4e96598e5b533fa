// shell/monitors.h: the monitors the program knows (the first two) and the
// key that names the palette layout saved for the first one's size.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/okt_types.h"

constexpr int kMaxMonitors = 2;

extern OktRect* monitor_rects; // monitor_count rectangles
extern int16_t monitor_count;
extern int16_t screen_size_key;

// The monitors the display reports, in its order.
std::vector<OktRect> system_monitors();
// 2 when a second monitor exists, else 1.
int16_t count_monitors();
// Fills the first rectangle and, with count 2 or more, the second.
void enumerate_monitors(OktRect* rects, int16_t count);
// The first monitor's width; its height when the width is 640 and the
// height is not 480.
int16_t compute_screen_size_key(const OktRect& first_monitor);
// The id of the palette-locations resource: screen_size_key + 2.
int16_t palette_locations_id();
// Counts and fills monitor_rects from `found` (at most the first two), sets
// screen_size_key from the first and all_screens_rect to their union.
void record_monitors(const std::vector<OktRect>& found);
