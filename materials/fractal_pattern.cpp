// materials/fractal_pattern.cpp: the spectral synthesis of the fractal
// pattern and the settings it runs with.
#include "materials/fractal_pattern.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include <immintrin.h>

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
// The zero-frequency term every plane gets before the transform.
constexpr float kFractalZeroTerm = 0.70710677f;

// Working memory of one synthesis run. The owning pointers give it back on each way out, early
// returns included.
struct FractalTables {
    std::unique_ptr<FractalComplex[]> plane;
    std::unique_ptr<float[]> phase; // (sin, cos) pairs
    std::unique_ptr<float[]> power; // 3 x edge
    std::unique_ptr<uint32_t[]> row;
};

// Fills `t` for an edge of `edge` and the exponent `w`. When one allocation fails it returns
// false, and whatever was already obtained stays with `t` until the caller drops it. The plane's
// values are left for the synthesis loop to write.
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
    // Entry k is the amplitude at radius k / 4. Entry 0 is set by hand because a negative exponent
    // would make pow(0, w) infinite. The 3 x edge entries reach past the longest unstretched
    // radius: for an edge of 512 the last entry is radius 383.75, while the corner (256, 256) lies
    // at about 362.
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
    // Written as a negated comparison so that a NaN radius is caught along with zero.
    if (!(m > 0) || !std::isfinite(m))
        return 0;
    // Quarter steps are coarse against a small radius, so these are computed directly.
    if (m < 10)
        return float(std::pow(m, w));
    if (x >= 0) {
        // Adding an eighth and dropping 14 bits rounds the 16.16 radius to the nearest quarter:
        // 10.2 is 668467, which gives index 41, the entry for 10.25.
        const int64_t index = (x + 0x2000) >> 14;
        if (index < power_entries)
            return power[index];
    }
    // Reached by radii past the end of the table, which stretching can produce, and by those whose
    // x is -1.
    return float(std::pow(m, w));
}

// u / thinness where a zero numerator stays 0 (a thinness of 0 squeezes
// every other frequency to an infinite radius, not to 0 / 0).
double fractal_stretch(double value, double thinness)
{
    return value == 0 ? 0.0 : value / thinness;
}

// Progress of one run with a sticky cancel: once `cancelled` is set, by the user or by a failed
// row write, update() stops calling the progress display and keeps answering false. A quiet run
// makes no progress call.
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
    const float c = std::trunc(value * 255.0f + 0.5f); // truncation, as the vector rows convert
    return uint8_t(std::clamp(c, 0.0f, 255.0f));
}

// The direction of the slope as a byte, a whole turn being 255. atan2 gives -pi to pi, so negative
// angles are raised by one turn first: dy = -1, dx = 0 becomes 3 pi / 2, then 191.25, stored as
// 191.
uint8_t fractal_direction(float dy, float dx)
{
    double angle = std::atan2(double(dy), double(dx));
    if (angle < 0)
        angle += 2 * M_PI;
    return uint8_t(std::clamp(std::trunc(angle * 255.0 / (2 * M_PI)), 0.0, 255.0));
}

// Magnitudes of `count` values into `out` (which may be the plane's own
// floats: value p is read before float p is written), with the smallest and
// largest. Four at a time; sqrt, min and max are exact, so the order does
// not change the results.
void fractal_magnitudes(const FractalComplex* plane, size_t count, float* out, float* smallest,
                        float* largest)
{
    // The first value seeds both extremes, so `count` must be at least 1.
    const float first = std::sqrt(plane[0].re * plane[0].re + plane[0].im * plane[0].im);
    __m128 lo = _mm_set1_ps(first), hi = lo;
    size_t p = 0;
    const float* in = &plane[0].re;
    // Working in place holds for whole groups too: the group at p loads floats 2p to 2p + 7 before
    // it stores p to p + 3, so no store reaches a value still to be read.
    for (; p + 4 <= count; p += 4) {
        const __m128 a = _mm_loadu_ps(in + 2 * p), b = _mm_loadu_ps(in + 2 * p + 4);
        const __m128 re = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 im = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
        const __m128 m = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(re, re), _mm_mul_ps(im, im)));
        _mm_storeu_ps(out + p, m);
        lo = _mm_min_ps(lo, m);
        hi = _mm_max_ps(hi, m);
    }
    alignas(16) float l[4], h[4];
    _mm_store_ps(l, lo);
    _mm_store_ps(h, hi);
    float s = std::min(std::min(l[0], l[1]), std::min(l[2], l[3]));
    float b = std::max(std::max(h[0], h[1]), std::max(h[2], h[3]));
    // With a power-of-two edge, edge x edge is a multiple of four except for an edge of 1, which
    // is handled here alone.
    for (; p < count; ++p) {
        const float re = in[2 * p], im = in[2 * p + 1];
        const float m = std::sqrt(re * re + im * im);
        out[p] = m;
        s = std::min(s, m);
        b = std::max(b, m);
    }
    *smallest = s;
    *largest = b;
}

// A mode 1 row: g = (magnitude - smallest) / range (0 for a flat plane),
// c = trunc(g x 255 + 0.5) held to 0..255, written as an opaque grey.
void fractal_grey_row(const float* magnitudes, int32_t n, float smallest, float range, uint32_t* row)
{
    int32_t j = 0;
    if (range > 0) {
        const __m128 s = _mm_set1_ps(smallest), r = _mm_set1_ps(range);
        const __m128 k255 = _mm_set1_ps(255.0f), half = _mm_set1_ps(0.5f);
        const __m128i zero = _mm_setzero_si128(), top = _mm_set1_epi32(255);
        const __m128i grey = _mm_set1_epi32(0x010101), opaque = _mm_set1_epi32(int32_t(0xFF000000u));
        for (; j + 4 <= n; j += 4) {
            const __m128 g = _mm_div_ps(_mm_sub_ps(_mm_loadu_ps(magnitudes + j), s), r);
            __m128i c = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(g, k255), half));
            c = _mm_min_epi32(_mm_max_epi32(c, zero), top);
            // Multiplying by 0x010101 copies the byte into all three colour channels: 0x80 becomes
            // 0x808080.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + j),
                             _mm_or_si128(_mm_mullo_epi32(c, grey), opaque));
        }
    }
    // Takes the whole row when the plane is flat, since the vector loop is skipped then, and
    // otherwise the columns left over from groups of four.
    for (; j < n; ++j) {
        const float g = range > 0 ? (magnitudes[j] - smallest) / range : 0.0f;
        const uint32_t c = fractal_channel(g);
        row[j] = 0xFF000000u | c << 16 | c << 8 | c;
    }
}

// A mode 2 or 3 row from the normalized plane.
template <typename GAt>
void fractal_colour_row(const GAt& g_at, int32_t i, int32_t n, int16_t mode, float min_dx, float min_dy,
                        float scale_x, float scale_y, uint32_t* row)
{
    for (int32_t j = 0; j < n; ++j) {
        const float g = g_at(i, j);
        // Slopes are the left and upper neighbours minus the value itself. Indices wrap, so column
        // 0 compares with column n - 1 and the pattern stays continuous when tiled.
        const float dx = g_at(i, (j + n - 1) % n) - g, dy = g_at((i + n - 1) % n, j) - g;
        const uint32_t red = fractal_direction(dy, dx);
        uint32_t green, blue;
        if (mode == kFractalModeGreyDirection) {
            green = blue = fractal_channel(g);
        } else {
            green = uint32_t(std::clamp(std::trunc((dx - min_dx) * scale_x), 0.0f, 255.0f));
            blue = uint32_t(std::clamp(std::trunc((dy - min_dy) * scale_y), 0.0f, 255.0f));
        }
        row[j] = 0xFF000000u | red << 16 | green << 8 | blue;
    }
}

} // namespace

// One instance shared by all callers and kept for the run, so a change made through the reference
// is seen by the next caller.
FractalSettings& fractal_settings()
{
    static FractalSettings settings;
    return settings;
}

// Builds a random spectrum, transforms it with fft_2d and writes the normalized magnitudes as
// opaque pixels: into `pixels` (edge x edge values) when quiet, otherwise into the top left of the
// document's colour plane. False means refused arguments, no memory, a cancel or a failed row
// write; rows written before a late stop remain.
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

    // q is the low edge of the band and r the high one. Softness pulls r from n / 2 down to q:
    // with n = 512, a feature size of 0.125 and softness 0.5, q is 8 and r is 132.
    const double q = 1.0 / double(feature_size);
    const double r = q + (n / 2.0 - q) * (1.0 - double(softness));
    // These neutral settings skip the band entirely, which also keeps the infinite q of a zero
    // feature size out of use.
    const bool band_pass =
        !((feature_size == 1.0f || feature_size == 0.0f) && softness == 0.0f && thinness == 1.0f);
    const double q_lo = 0.875 * q, q_hi = 1.125 * q, r_lo = 0.875 * r, r_hi = 1.125 * r;
    const double cos_a = std::cos(double(angle)), sin_a = std::sin(double(angle));
    const int64_t power_entries = 3 * int64_t(n);
    const float* phase = t.phase.get();
    // The generator runs on a local copy, stored back after the loop.
    int32_t state = random_state();

    for (int32_t i = 0; i < n; ++i) {
        // Indices past the middle stand for negative frequencies: with n = 8, row 4 is 4 and row 5
        // is -3.
        const int32_t u = i <= n - i ? i : i - n;
        FractalComplex* out = t.plane.get() + size_t(i) * size_t(n);
        for (int32_t j = 0; j < n; ++j) {
            const int32_t v = j <= n - j ? j : j - n;
            double m;
            int64_t x;
            // Only a thinness below 1 stretches the spectrum, so the angle has no effect
            // otherwise. The general case rotates (u, v) by the angle and divides one rotated axis
            // by the thinness.
            if (thinness < 1.0f) {
                if (angle == 0.0f) {
                    const double a = fractal_stretch(u, thinness);
                    m = std::sqrt(a * a + double(v) * v);
                } else {
                    const double a = v * cos_a - u * sin_a;
                    const double b = fractal_stretch(u * cos_a + v * sin_a, thinness);
                    m = std::sqrt(a * a + b * b);
                }
                // The bound is tested before rounding because llround has no defined result for an
                // infinite radius.
                x = std::isfinite(m) && m < 1e9 ? int64_t(std::llround(m * 65536.0)) : -1;
            } else {
                x = table_vector_length(int16_t(u), int16_t(v));
                m = double(x) / 65536.0;
            }
            float amplitude = fractal_amplitude(m, x, w, t.power.get(), power_entries);
            if (band_pass) {
                if (m < q_lo || m > r_hi) {
                    // A frequency outside the band draws no random number. Moving the draw above
                    // this test would change the phase of every later frequency for the same seed.
                    out[j] = FractalComplex{};
                    continue;
                }
                if (m < q_hi) {
                    // A smooth ramp from 0 at 0.875 q to 1 at 1.125 q; at m = q, s is 0.5 and the
                    // factor is 0.5. Where the two ramps overlap, this one wins.
                    const double s = (m - q_lo) / (0.25 * q);
                    amplitude = float(amplitude * s * s * (3 - 2 * s));
                } else if (m > r_lo) {
                    // The mirror ramp, from 1 at 0.875 r down to 0 at 1.125 r.
                    const double s = (m - r_lo) / (0.25 * r);
                    amplitude = float(amplitude * (1 + s * s * (2 * s - 3)));
                }
            }
            state = park_miller_step(state);
            // Twelve bits give k = 0 to 4095, so the phase table needs at least 4096 pairs.
            const int32_t k = (state >> 16) & 0xFFF;
            out[j].re = amplitude * phase[2 * k + 1];
            out[j].im = amplitude * phase[2 * k];
        }
        if (!progress.update(i + 1, n))
            break;
    }
    // Stored even after a cancel, so the next run continues the sequence.
    g_randomState = state;
    if (!quiet)
        progress_end();
    if (progress.cancelled)
        return false;

    FractalComplex* plane = t.plane.get();
    // The loop left this entry at zero amplitude, so it must be set after the loop and before the
    // transform.
    plane[0] = FractalComplex{kFractalZeroTerm, kFractalZeroTerm};
    // fft_2d shows its own progress and memory alert, so a failure needs no further message.
    if (!fft_2d(plane, n, 0, quiet))
        return false;

    if (!quiet) {
        OktGetIndString(title, kGeneralMessagesList, kFractalOutputTitle);
        progress_begin(title);
    }
    // The magnitudes, packed into the first edge x edge floats of the plane
    // (value p is read before float p is written). The phase of each value is
    // not kept: no output mode reads it.
    const size_t count = size_t(n) * size_t(n);
    // From here on the complex values are overwritten and `plane` must not be read as such.
    float* magnitudes = &plane[0].re;
    float smallest = 0, largest = 0;
    fractal_magnitudes(plane, count, magnitudes, &smallest, &largest);
    (void)progress.update(int64_t(n), 4 * int64_t(n));
    // Equal extremes (a flat plane) give g = 0 everywhere.
    const float range = largest - smallest;
    // The colour modes compare neighbours, so the whole plane is normalized first; the grey mode
    // normalizes row by row as it writes.
    if (mode != kFractalModeGrey) {
        for (size_t p = 0; p < count; ++p)
            magnitudes[p] = range > 0 ? (magnitudes[p] - smallest) / range : 0.0f;
    }
    (void)progress.update(2 * int64_t(n), 4 * int64_t(n));

    const auto g_at = [magnitudes, n](int32_t row, int32_t column) {
        return magnitudes[size_t(row) * size_t(n) + size_t(column)];
    };
    // Starting the extremes at 0 loses nothing: the smallest value of a wrapped row or column has
    // a neighbour at least as large, and the largest one at least as small.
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
        // Without a spread the scale stays 0 and the channel comes out 0. With dx from -0.25 to
        // 0.25 the scale is 510, and a level spot gives 127.
        if (max_dx - min_dx != 0)
            scale_x = 255.0f / (max_dx - min_dx);
        if (max_dy - min_dy != 0)
            scale_y = 255.0f / (max_dy - min_dy);
    }

    uint32_t* row = t.row.get();
    for (int32_t i = 0; i < n && !progress.cancelled; ++i) {
        if (mode == kFractalModeGrey) {
            fractal_grey_row(magnitudes + size_t(i) * size_t(n), n, smallest, range, row);
        } else {
            fractal_colour_row(g_at, i, n, mode, min_dx, min_dy, scale_x, scale_y, row);
        }
        // A refused row sets `cancelled`, which ends the loop and makes the result false.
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
