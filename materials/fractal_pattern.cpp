// materials/fractal_pattern.cpp: the spectral synthesis of the fractal
// pattern and the settings it runs with.
#include "materials/fractal_pattern.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "materials/angle_tables.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "shell/alerts.h"
#include "shell/progress.h"
#include "toolkit/random.h"

namespace {

constexpr int16_t kFractalNoMemoryAlert = 11;
constexpr int16_t kFractalSynthesisTitle = 401;
constexpr int16_t kFractalOutputTitle = 402;
constexpr float kFractalTwoPi = 6.2831853f;
// The zero-frequency term every plane gets before the transform.
constexpr float kFractalZeroTerm = 0.70710677f;

struct FractalTables {
    std::unique_ptr<FractalComplex[]> plane;
    std::unique_ptr<float[]> phase; // (sin, cos) pairs
    std::unique_ptr<float[]> power; // 3 x edge
    std::unique_ptr<uint32_t[]> row;
};

bool allocate_fractal_tables(FractalTables* t, int32_t edge, double w)
{
    const size_t n = size_t(edge);
    t->plane.reset(new (std::nothrow) FractalComplex[n * n]);
    t->phase.reset(new (std::nothrow) float[2 * kFractalPhaseEntries]);
    t->power.reset(new (std::nothrow) float[3 * n]);
    t->row.reset(new (std::nothrow) uint32_t[n]);
    if (!t->plane || !t->phase || !t->power || !t->row)
        return false;
    for (int k = 0; k < kFractalPhaseEntries; ++k) {
        const double a = k * 2.0 * M_PI / kFractalPhaseEntries;
        t->phase[size_t(2 * k)] = float(std::sin(a));
        t->phase[size_t(2 * k + 1)] = float(std::cos(a));
    }
    t->power[0] = 0;
    for (size_t k = 1; k < 3 * n; ++k)
        t->power[k] = float(std::pow(double(k) / 4.0, w));
    return true;
}

// The amplitude of a frequency of radius m (X its 16.16 form, -1 when it does
// not fit one). A radius that is not finite (a stretch by a thinness of 0)
// carries nothing.
float fractal_amplitude(double m, int64_t x, double w, const float* power, int64_t power_entries)
{
    if (!(m > 0) || !std::isfinite(m))
        return 0;
    if (m < 10)
        return float(std::pow(m, w));
    if (x >= 0) {
        const int64_t index = (x + 0x2000) >> 14;
        if (index < power_entries)
            return power[index];
    }
    return float(std::pow(m, w));
}

// u / thinness where a zero numerator stays 0 (a thinness of 0 squeezes
// every other frequency to an infinite radius, not to 0 / 0).
double fractal_stretch(double value, double thinness)
{
    return value == 0 ? 0.0 : value / thinness;
}

struct FractalProgress {
    bool quiet;
    bool cancelled = false;
    // True when the run goes on.
    bool update(int64_t done, int64_t total)
    {
        if (quiet || cancelled)
            return !cancelled;
        cancelled = progress_update(uint16_t(std::min<int64_t>(0xFFFF, done * 0xFFFF / total)), 1);
        return !cancelled;
    }
};

uint8_t fractal_channel(float value)
{
    const float c = std::trunc(value * 255.0f + 0.5f);
    return uint8_t(std::clamp(c, 0.0f, 255.0f));
}

uint8_t fractal_direction(float dy, float dx)
{
    double angle = std::atan2(double(dy), double(dx));
    if (angle < 0)
        angle += 2 * M_PI;
    return uint8_t(std::clamp(std::trunc(angle * 255.0 / (2 * M_PI)), 0.0, 255.0));
}

} // namespace

FractalSettings& fractal_settings()
{
    static FractalSettings settings;
    return settings;
}

bool fractal_synthesize(float power, float feature_size, float angle, float thinness, float softness,
                        int16_t edge, DocumentRecord* document, bool quiet, uint32_t* pixels, int16_t mode)
{
    if (!fractal_edge_is_power_of_two(edge) || mode < kFractalModeGrey || mode > kFractalModeRelief)
        return false;
    if (quiet ? pixels == nullptr : document == nullptr)
        return false;
    if (!quiet && (document->width < edge || document->height < edge))
        return false;
    const int32_t n = edge;
    const double w = double(power) - 0.5;
    FractalTables t;
    if (!allocate_fractal_tables(&t, n, w)) {
        if (!quiet)
            (void)alert_message(kFractalNoMemoryAlert);
        return false;
    }
    uint8_t title[256];
    if (!quiet) {
        OktGetIndString(title, kGeneralMessagesList, kFractalSynthesisTitle);
        progress_begin(title);
    }
    FractalProgress progress{quiet};

    const double q = 1.0 / double(feature_size);
    const double r = q + (n / 2.0 - q) * (1.0 - double(softness));
    const bool band_pass = !((feature_size == 1.0f || feature_size == 0.0f) && softness == 0.0f && thinness == 1.0f);
    const double q_lo = 0.875 * q, q_hi = 1.125 * q, r_lo = 0.875 * r, r_hi = 1.125 * r;
    const double cos_a = std::cos(double(angle)), sin_a = std::sin(double(angle));
    const int64_t power_entries = 3 * int64_t(n);
    const float* phase = t.phase.get();
    int32_t state = random_state();

    for (int32_t i = 0; i < n; ++i) {
        const int32_t u = i <= n - i ? i : i - n;
        FractalComplex* out = t.plane.get() + size_t(i) * size_t(n);
        for (int32_t j = 0; j < n; ++j) {
            const int32_t v = j <= n - j ? j : j - n;
            double m;
            int64_t x;
            if (thinness < 1.0f) {
                if (angle == 0.0f) {
                    const double a = fractal_stretch(u, thinness);
                    m = std::sqrt(a * a + double(v) * v);
                } else {
                    const double a = v * cos_a - u * sin_a;
                    const double b = fractal_stretch(u * cos_a + v * sin_a, thinness);
                    m = std::sqrt(a * a + b * b);
                }
                x = std::isfinite(m) && m < 1e9 ? int64_t(std::llround(m * 65536.0)) : -1;
            } else {
                x = table_vector_length(int16_t(u), int16_t(v));
                m = double(x) / 65536.0;
            }
            float amplitude = fractal_amplitude(m, x, w, t.power.get(), power_entries);
            if (band_pass) {
                if (m < q_lo || m > r_hi) {
                    out[j] = FractalComplex{};
                    continue;
                }
                if (m < q_hi) {
                    const double s = (m - q_lo) / (0.25 * q);
                    amplitude = float(amplitude * s * s * (3 - 2 * s));
                } else if (m > r_lo) {
                    const double s = (m - r_lo) / (0.25 * r);
                    amplitude = float(amplitude * (1 + s * s * (2 * s - 3)));
                }
            }
            state = park_miller_step(state);
            const int32_t k = (state >> 16) & 0xFFF;
            out[j].re = amplitude * phase[2 * k + 1];
            out[j].im = amplitude * phase[2 * k];
        }
        if (!progress.update(i + 1, n))
            break;
    }
    g_randomState = state;
    if (!quiet)
        progress_end();
    if (progress.cancelled)
        return false;

    FractalComplex* plane = t.plane.get();
    plane[0] = FractalComplex{kFractalZeroTerm, kFractalZeroTerm};
    if (!fft_2d(plane, n, 0, quiet))
        return false;

    if (!quiet) {
        OktGetIndString(title, kGeneralMessagesList, kFractalOutputTitle);
        progress_begin(title);
    }
    // The magnitudes go into the real parts. (The phase of each value is not
    // kept: no output mode reads it.)
    const size_t count = size_t(n) * size_t(n);
    float smallest = std::hypot(plane[0].re, plane[0].im), largest = smallest;
    for (int32_t i = 0; i < n && !progress.cancelled; ++i) {
        FractalComplex* line = plane + size_t(i) * size_t(n);
        for (int32_t j = 0; j < n; ++j) {
            const float magnitude = std::sqrt(line[j].re * line[j].re + line[j].im * line[j].im);
            line[j].re = magnitude;
            smallest = std::min(smallest, magnitude);
            largest = std::max(largest, magnitude);
        }
        (void)progress.update(i + 1, 4 * int64_t(n));
    }
    // Equal extremes (a flat plane) give g = 0 everywhere.
    const float range = largest - smallest;
    for (size_t p = 0; p < count; ++p)
        plane[p].re = range > 0 ? (plane[p].re - smallest) / range : 0.0f;
    (void)progress.update(2 * int64_t(n), 4 * int64_t(n));

    const auto g_at = [plane, n](int32_t row, int32_t column) { return plane[size_t(row) * size_t(n) + size_t(column)].re; };
    float min_dx = 0, max_dx = 0, min_dy = 0, max_dy = 0, scale_x = 0, scale_y = 0;
    if (mode == kFractalModeRelief) {
        for (int32_t i = 0; i < n; ++i)
            for (int32_t j = 0; j < n; ++j) {
                const float g = g_at(i, j);
                const float dx = g_at(i, (j + n - 1) % n) - g, dy = g_at((i + n - 1) % n, j) - g;
                min_dx = std::min(min_dx, dx);
                max_dx = std::max(max_dx, dx);
                min_dy = std::min(min_dy, dy);
                max_dy = std::max(max_dy, dy);
            }
        if (max_dx - min_dx != 0)
            scale_x = 255.0f / (max_dx - min_dx);
        if (max_dy - min_dy != 0)
            scale_y = 255.0f / (max_dy - min_dy);
    }

    uint32_t* row = t.row.get();
    for (int32_t i = 0; i < n && !progress.cancelled; ++i) {
        for (int32_t j = 0; j < n; ++j) {
            const float g = g_at(i, j);
            uint32_t red, green, blue;
            if (mode == kFractalModeGrey) {
                red = green = blue = fractal_channel(g);
            } else {
                const float dx = g_at(i, (j + n - 1) % n) - g, dy = g_at((i + n - 1) % n, j) - g;
                red = fractal_direction(dy, dx);
                if (mode == kFractalModeGreyDirection) {
                    green = blue = fractal_channel(g);
                } else {
                    green = uint32_t(std::clamp(std::trunc((dx - min_dx) * scale_x), 0.0f, 255.0f));
                    blue = uint32_t(std::clamp(std::trunc((dy - min_dy) * scale_y), 0.0f, 255.0f));
                }
            }
            row[j] = 0xFF000000u | red << 16 | green << 8 | blue;
        }
        if (quiet)
            std::memcpy(pixels + size_t(i) * size_t(n), row, size_t(n) * 4);
        else if (!tile_grid_put_row(&document->color_plane, int16_t(i), 0, int16_t(n), row))
            progress.cancelled = true;
        (void)progress.update(2 * int64_t(n) + 2 * (i + 1), 4 * int64_t(n));
    }
    if (!quiet)
        progress_end();
    return !progress.cancelled;
}
