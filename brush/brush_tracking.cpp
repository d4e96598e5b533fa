// brush/brush_tracking.cpp: the current settings, their 'BTST' resource and
// the fit of a scribble. The page is in brush_tracking_page.cpp.
#include "brush/brush_tracking.h"

#include "brush/brush_tracking_internal.h"
#include "brush/tablet_adapter.h"
#include "shell/app_startup.h"
#include "shell/dialog_files.h"
#include "shell/settings_resources.h"
#include "toolkit/be_io.h"
#include "toolkit/fixed_math.h"

#include <algorithm>
#include <cmath>
#include <limits>

// The stored field order (outside the unnamed namespace, where wire_size finds it).
template <class Io> constexpr void transfer(Io& io, BrushTracking& t)
{
    io.i32(t.velocity_scale);
    io.i32(t.velocity_power);
    io.i32(t.pressure_scale);
    io.i32(t.pressure_power);
}

namespace {

BrushTracking g_brush_tracking;

static_assert(wire_size<BrushTracking>() == kBrushTrackingBytes, "documented 'BTST' size");

bool tracking_within_ranges(const BrushTracking& t)
{
    for (int i = 0; i < 4; ++i) {
        const int32_t value = t.*kBrushTrackingFields[i];
        if (value != clamp_to_range(value, kBrushTrackingRanges[i]))
            return false;
    }
    return true;
}

// Writes `tracking` as 'BTST' 0 of the preferences file and flushes the
// file's volume. Nothing without a preferences file.
void store_brush_tracking(const BrushTracking& tracking)
{
    if (prefs_file_refnum <= 0)
        return;
    uint8_t bytes[kBrushTrackingBytes];
    encode_brush_tracking(tracking, bytes);
    {
        PrefsFileCurrent prefs_file;
        (void)put_settings_resource(kBrushTrackingType, kBrushTrackingId, bytes, kBrushTrackingBytes);
    }
    (void)flush_volume(0); // the program folder's volume holds the preferences file
}

int32_t tracking_clamp_i32(int64_t v)
{
    return int32_t(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The speed OktFixDiv(length, dt x 65536) gives, which is length / dt
// truncated; worked in 64 bits, since a packet time difference of 32768 or
// more does not fit a 16.16 divisor.
int32_t tracking_speed(int32_t length, int32_t dt)
{
    return tracking_clamp_i32(int64_t(length) / dt);
}

// ln 0.5 / ln(mean / maximum) as 16.16 rounded to nearest, held within the
// power slider's range. The mean lies strictly between 0 and the maximum
// here; a ratio that rounds to 1 means an exponent beyond any slider.
int32_t tracking_fitted_power(double mean, double maximum)
{
    const double ratio = mean / maximum;
    if (ratio >= 1.0)
        return kPowerRange.maximum;
    const double power = std::log(0.5) / std::log(ratio) * 65536.0;
    return int32_t(std::lround(std::clamp(power, double(kPowerRange.minimum), double(kPowerRange.maximum))));
}

void fit_tracking_pair(double sum, int32_t count, int32_t maximum, const BrushTrackingRange& scale_range,
                       int32_t& scale, int32_t& power)
{
    const double mean = sum / count;
    if (mean == double(maximum) || maximum <= 0)
        return;
    scale = clamp_to_range(maximum, scale_range);
    power = tracking_fitted_power(mean, double(maximum));
}

} // namespace

void get_brush_tracking(BrushTracking* record)
{
    if (record != nullptr)
        *record = g_brush_tracking;
}

void set_brush_tracking(const BrushTracking* record)
{
    if (record == nullptr)
        return;
    g_brush_tracking = *record;
    build_pressure_curve(true);
    store_brush_tracking(g_brush_tracking);
}

void load_brush_tracking()
{
    BrushTracking loaded;
    if (prefs_file_refnum > 0) {
        PrefsFileCurrent prefs_file;
        if (OktHandle h = OktGet1Resource(kBrushTrackingType, kBrushTrackingId)) {
            // A damaged record leaves the defaults.
            if (*h != nullptr)
                (void)decode_brush_tracking(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(*h),
                                                                     size_t(std::max(OktSizeResource(h), 0))),
                                            &loaded);
            OktReleaseResource(h);
        }
    }
    g_brush_tracking = loaded;
}

void set_current_pressure_response(int32_t scale, int32_t power)
{
    g_brush_tracking.pressure_scale = scale;
    g_brush_tracking.pressure_power = power;
    build_pressure_curve(true);
}

void encode_brush_tracking(const BrushTracking& tracking, uint8_t (&out)[kBrushTrackingBytes])
{
    BeWriter io(std::span<uint8_t>(out, kBrushTrackingBytes));
    BrushTracking copy = tracking;
    transfer(io, copy);
}

bool decode_brush_tracking(std::span<const uint8_t> stored, BrushTracking* out)
{
    if (out == nullptr || stored.size() != size_t(kBrushTrackingBytes))
        return false;
    BeReader io(stored);
    BrushTracking read;
    transfer(io, read);
    if (!io.ok() || !tracking_within_ranges(read))
        return false;
    *out = read;
    return true;
}

int32_t clamp_to_range(int32_t value, const BrushTrackingRange& range)
{
    return std::clamp(value, range.minimum, range.maximum);
}

bool scribble_add_sample(ScribbleMeasure& m, const ScribbleSample& sample, int32_t* speed)
{
    if (!m.has_previous) {
        m.has_previous = true;
        m.previous = sample;
        return false;
    }
    if (sample.time == m.previous.time)
        return false;
    const int32_t dx = tracking_clamp_i32(int64_t(sample.x) - m.previous.x);
    const int32_t dy = tracking_clamp_i32(int64_t(sample.y) - m.previous.y);
    const int32_t dt = tracking_clamp_i32(int64_t(sample.time) - m.previous.time);
    const int32_t v = tracking_speed(fixed_hypot(dx, dy), dt);
    m.previous = sample;
    if (v < 0)
        return false;
    m.max_speed = std::max(m.max_speed, v);
    m.max_pressure = std::max(m.max_pressure, sample.pressure);
    m.speed_sum += v;
    m.pressure_sum += sample.pressure;
    ++m.count;
    if (speed != nullptr)
        *speed = v;
    return true;
}

BrushTracking fit_brush_tracking(const ScribbleMeasure& m, const BrushTracking& current)
{
    BrushTracking fitted = current;
    if (m.count < 1)
        return fitted;
    fit_tracking_pair(m.speed_sum, m.count, m.max_speed, kVelocityScaleRange, fitted.velocity_scale,
                      fitted.velocity_power);
    fit_tracking_pair(m.pressure_sum, m.count, m.max_pressure, kPressureScaleRange, fitted.pressure_scale,
                      fitted.pressure_power);
    return fitted;
}

uint8_t scribble_dot_hue(int32_t speed)
{
    const double turn = double(speed) / 65536.0 / 75.0 * 256.0;
    return turn >= 256.0 || turn < 0 ? 0 : uint8_t(turn);
}
