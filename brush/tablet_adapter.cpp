// brush/tablet_adapter.cpp: the pressure curve and the tablet samples as
// stroke point values.
#include "brush/tablet_adapter.h"

#include "brush/brush_params.h"
#include "brush/brush_tracking.h"
#include "brush/stroke_state.h"
#include "brush/variant_record.h"
#include "platform/okt_events.h"
#include "platform/okt_fixmath.h"
#include "platform/okt_memory.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_time.h"
#include "shell/alerts.h"
#include "shell/app_startup.h"
#include "toolkit/fixed_math.h"
#include "toolkit/fixed_point.h"
#include "toolkit/pen_tablet.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// Turns tablet packets into stroke point values, passing raw pressure through a lookup table built
// from the brush tracking settings. tablet_read_packet refreshes the table if the tablet's range
// changed, looks up the packet for an event and records whether one was found.
// tablet_get_pen_state then reads the sample, so it must come after a successful read. Axes the
// sample lacks are filled from the mouse settings.
constexpr int16_t kOutOfMemoryMessage = 11;
// FindPacket is asked a second time after this wait.
constexpr uint32_t kFindPacketRetryTicks = 2;
// No table built yet: differs from every 16-bit top level.
constexpr int32_t kNoTop = -1;

int32_t* g_curve = nullptr; // OktNewPtr block of g_curve_size entries
int32_t g_curve_size = 0;
// Set even when the allocation failed, so it can name a top level while g_curve is null.
int32_t g_curve_top = kNoTop; // the top level the curve was built for
bool g_linear_fallback = false;
uint8_t g_tablet_data = 0;

// The top level of the tablet's pressure range. A tablet without a pressure
// axis reports 0 levels; it is treated as one level, so that the table is
// never sized by a count that wrapped below zero.
int32_t tablet_top_level()
{
    return std::max<int32_t>(tablet->pressureLevels, 1) - 1;
}

// i / top as 16.16, truncated; the framework's ratio, widened to the whole
// 16-bit level range.
int32_t level_ratio(int32_t level, int32_t top)
{
    // Level 512 of top 1023 gives 33554432 / 1023 = 32800, just over half. The shift needs 64 bits
    // because 65535 << 16 overflows int32_t. A top of 0 must be handled by the caller.
    return int32_t((int64_t(level) << 16) / top);
}

int32_t curve_entry(int32_t level, int32_t top, const BrushTracking& tracking)
{
    // The cap comes before the power, so all levels whose scaled ratio passes 1.0 share one entry.
    const int32_t t = std::min(OktFixDiv(level_ratio(level, top), tracking.pressure_scale), kFixedOne);
    return fixed_pow(t, tracking.pressure_power);
}

void free_curve()
{
    OktDisposePtr(g_curve);
    g_curve = nullptr;
    g_curve_size = 0;
}

void wait_ticks(uint32_t ticks)
{
    const uint32_t start = OktTickCount();
    // The unsigned difference stays right when the tick count wraps past zero.
    while (OktTickCount() - start < ticks)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace

void tablet_init_pressure_curve()
{
    if (tablet_present)
        build_pressure_curve(true);
}

void build_pressure_curve(bool force)
{
    assert_stroke_thread();
    if (tablet == nullptr || !tablet_present)
        return;
    const int32_t top = tablet_top_level();
    if (top == g_curve_top && !force)
        return;
    // A forced rebuild at the same top level refills the existing block. After a failed allocation
    // g_curve is null, so a forced build tries again.
    if (top != g_curve_top || g_curve == nullptr) {
        free_curve();
        // At least two entries, because the short case below writes both even when top is 0.
        const int32_t size = std::max(top + 1, 2);
        g_curve = reinterpret_cast<int32_t*>(OktNewPtr(int32_t(size * sizeof(int32_t))));
        // Recorded before the null check, so unforced builds at this level return early and the
        // alert is not repeated for every packet.
        g_curve_top = top;
        g_linear_fallback = g_curve == nullptr;
        if (g_linear_fallback) {
            alert_message(kOutOfMemoryMessage);
            return;
        }
        g_curve_size = size;
    }
    // With one or two levels every level reads as full pressure, and the division by a top of 0 is
    // avoided.
    if (top <= 1) {
        g_curve[0] = g_curve[1] = kFixedOne;
        return;
    }
    BrushTracking tracking;
    get_brush_tracking(&tracking);
    for (int32_t i = 0; i <= top; ++i)
        g_curve[i] = curve_entry(i, top, tracking);
}

int32_t tablet_pressure_curve_size()
{
    return g_curve_size;
}

bool tablet_pressure_curve_is_linear_fallback()
{
    return g_linear_fallback;
}

void tablet_free_pressure_curve()
{
    free_curve();
    // Forgetting the top level makes the next build allocate again, even for the same tablet.
    g_curve_top = kNoTop;
    g_linear_fallback = false;
}

int32_t tablet_pressure_at_level(int32_t level)
{
    // The level the table was built for takes precedence over the tablet's current one, so the
    // clamped index stays inside the table.
    const int32_t built = g_curve_top != kNoTop ? g_curve_top : (tablet != nullptr ? tablet_top_level() : 0);
    const int32_t top = std::max(built, 0);
    level = std::clamp(level, 0, top);
    if (g_curve != nullptr)
        return g_curve[level];
    // Without a table pressure is linear in the level.
    return top == 0 ? kFixedOne : level_ratio(level, top);
}

void tablet_read_packet(const OktEventRecord* event)
{
    assert_stroke_thread();
    g_tablet_data = 0;
    if (tablet == nullptr)
        return;
    // Unforced, so changed tracking settings alone do not refill the table here.
    build_pressure_curve(false);
    OktPoint global = event->where;
    OktLocalToGlobal(&global);
    bool found = tablet->FindPacket(event->when, global.h, global.v);
    if (!found) {
        wait_ticks(kFindPacketRetryTicks);
        found = tablet->FindPacket(event->when, global.h, global.v);
    }
    g_tablet_data = found ? 1 : 0;
}

bool tablet_data_present()
{
    return g_tablet_data != 0;
}

bool tablet_get_pen_state(int32_t* x, int32_t* y, int32_t* pressure, int32_t* time, int32_t* tilt,
                          int32_t* bearing, int32_t* wheel)
{
    assert_stroke_thread();
    TabletSample sample;
    if (!g_tablet_data || tablet == nullptr || !tablet->GetSample(sample))
        return false;
    *x = fixed_from_double(sample.x);
    *y = fixed_from_double(sample.y);
    *pressure = sample.hasPressure ? tablet_pressure_at_level(sample.rawPressure)
                                   : brush_param_sliders.mouse_pressure;
    *time = int32_t(sample.time);
    if (sample.hasOrientation) {
        *tilt = fixed_from_double(sample.tilt);
        *bearing = fixed_from_double(sample.bearing);
    } else {
        *tilt = fixed_from_double(current_variant.mouse_tilt);
        *bearing = fixed_from_double(current_variant.mouse_bearing);
    }
    *wheel = sample.hasTangentPressure ? fixed_from_double(sample.tangentPressure)
                                       : brush_param_sliders.mouse_wheel;
    // A pen-up sample still fills the outputs but returns false, and later calls fail until
    // another packet is found.
    g_tablet_data = sample.down;
    return g_tablet_data != 0;
}

void tablet_shutdown() {}
void tablet_reset() {}
void tablet_idle() {}
