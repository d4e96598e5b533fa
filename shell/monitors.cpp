/*
 * Keeps the rectangles of up to two monitors, their union and the key derived from the first one's
 * size. record_monitors takes a list such as system_monitors returns and sets all of these shared
 * values together. palette_locations_id reads the key, so it must be called after record_monitors.
 */
#include "shell/monitors.h"

#include <algorithm>

#include "platform/okt_geometry.h"
#include "platform/okt_screen.h"
#include "shell/app_startup.h"

namespace {

OktRect g_monitor_storage[kMaxMonitors];

} // namespace

OktRect* monitor_rects = g_monitor_storage;
int16_t monitor_count = 0;
int16_t screen_size_key = 0;

std::vector<OktRect> system_monitors()
{
    // The display gives the program one screen; a desktop spanning several
    // monitors reaches it as that one rectangle.
    return {OktScreenBounds()};
}

int16_t count_monitors()
{
    return system_monitors().size() >= 2 ? 2 : 1;
}

void enumerate_monitors(OktRect* rects, int16_t count)
{
    const std::vector<OktRect> found = system_monitors();
    for (int16_t i = 0; i < std::min<int16_t>(count, kMaxMonitors) && size_t(i) < found.size(); ++i)
        rects[i] = found[size_t(i)];
}

int16_t compute_screen_size_key(const OktRect& first_monitor)
{
    const int16_t width = int16_t(first_monitor.right - first_monitor.left);
    const int16_t height = int16_t(first_monitor.bottom - first_monitor.top);
    // 800 by 600 gives 800 and 640 by 480 gives 640, but 640 by 870 gives 870.
    return (width == 640 && height != 480) ? height : width;
}

int16_t palette_locations_id()
{
    return int16_t(screen_size_key + 2);
}

void record_monitors(const std::vector<OktRect>& found)
{
    // An empty list still counts as one monitor with an empty rectangle, which makes the key 0 and
    // the palette id 2.
    monitor_count = int16_t(std::clamp<size_t>(found.size(), 1, kMaxMonitors));
    for (int16_t i = 0; i < monitor_count; ++i)
        monitor_rects[i] = size_t(i) < found.size() ? found[size_t(i)] : OktRect{};
    screen_size_key = compute_screen_size_key(monitor_rects[0]);
    all_screens_rect = monitor_rects[0];
    for (int16_t i = 1; i < monitor_count; ++i)
        OktUnionRect(&all_screens_rect, &monitor_rects[i], &all_screens_rect);
}
