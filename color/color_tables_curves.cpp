// The editor's curves: reset, composition into the tables, the four ways of
// shaping a curve, and the automatic black and white points.
#include "color/color_tables_curves.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>

#include "effects/effect_frame.h"
#include "platform/okt_fixmath.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "shell/progress.h"

namespace {

constexpr double kCurveSlope = 0.02772; // per step of brightness or contrast: +-ln 4 at 0 and 100
// The five spline offsets sit on these inputs, counted as fractions of 255. They must rise
// strictly, because the spline divides by the distance between neighbours.
constexpr double kSplineKnots[kCurvePoints] = {0.0, 0.25, 0.5, 0.75, 1.0};

// Rounds half up, so 0.5 gives 128. Callers pass 0..1, which keeps the result in 0..255.
int16_t curve_level_of(double y)
{
    return int16_t(std::trunc(y * 255.0 + 0.5));
}

// 1.0 becomes 0x10000, one more than 16 bits can hold.
int32_t curve_value_of(double y)
{
    return int32_t(std::trunc(y * 65536.0 + 0.5));
}

// A 16.16 value as a level, 0 below, 255 above.
int16_t curve_level_from_value(int32_t value)
{
    // The product is formed in 64 bits because a value dragged far outside the graph, times 255,
    // can pass 32 bits. Half a level is added before the shift: 0x8000 gives 128.
    const int64_t scaled = int64_t(value) * 255 + 0x8000;
    if (scaled < 0)
        return 0;
    return int16_t(std::min<int64_t>(255, scaled >> 16));
}

// The second derivatives of the natural cubic spline through the knots.
void spline_second_derivatives(const double* x, const double* y, int n, double* y2)
{
    // Room for kCurvePoints knots, so n must not be larger.
    double u[kCurvePoints] = {};
    y2[0] = u[0] = 0.0;
    // Forward sweep of the tridiagonal system: y2 holds the elimination factors for now and u the
    // reduced right-hand sides. Row i needs row i - 1 finished.
    for (int i = 1; i < n - 1; ++i) {
        const double sig = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
        const double p = sig * y2[i - 1] + 2.0;
        y2[i] = (sig - 1.0) / p;
        const double slope = (y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1]);
        u[i] = (6.0 * slope / (x[i + 1] - x[i - 1]) - sig * u[i - 1]) / p;
    }
    // Natural end condition, set before the back substitution because its first step reads this
    // entry.
    y2[n - 1] = 0.0;
    for (int k = n - 2; k >= 0; --k)
        y2[k] = y2[k] * y2[k + 1] + u[k];
}

double spline_at(const double* x, const double* y, const double* y2, int n, double at)
{
    int lo = 0, hi = n - 1;
    // Bisection for the interval around `at`. An input equal to an inner knot starts the interval
    // to its right: 0.5 ends with lo = 2 and hi = 3.
    while (hi - lo > 1) {
        const int mid = (hi + lo) / 2;
        if (x[mid] > at)
            hi = mid;
        else
            lo = mid;
    }
    const double h = x[hi] - x[lo];
    const double a = (x[hi] - at) / h;
    const double b = (at - x[lo]) / h;
    // A straight line between the two knots plus a cubic correction. At a knot one of a and b is 1
    // and the other 0, the correction vanishes and the curve passes exactly through y.
    return a * y[lo] + b * y[hi] + ((a * a * a - a) * y2[lo] + (b * b * b - b) * y2[hi]) * (h * h) / 6.0;
}

// Levels above `n` and below `n` of one histogram, walked once each way.
uint8_t histogram_white_point(const uint32_t* counts, uint64_t threshold)
{
    uint8_t white = 255;
    uint64_t above = 0;
    // Stopping at 1 keeps the white point above the black point when every pixel is 0. With a
    // threshold of 10, 4 pixels at 255 and 7 at 254, level 254 still passes with 4 above it, 253
    // fails with 11, and the answer is 254.
    for (int n = 255; n >= 1; --n) {
        if (n < 255)
            above += counts[n + 1];
        if (above >= threshold)
            break;
        white = uint8_t(n);
    }
    return white;
}

uint8_t histogram_black_point(const uint32_t* counts, uint64_t threshold)
{
    uint8_t black = 0;
    uint64_t below = 0;
    // Mirror of the white point walk: `below` excludes level n itself, and the last level that
    // passed before the sum reached the threshold is kept.
    for (int n = 0; n <= 255; ++n) {
        if (n > 0)
            below += counts[n - 1];
        if (below >= threshold)
            break;
        black = uint8_t(n);
    }
    return black;
}

// Red goes in the highest of the three bytes, the order apply_black_white_points unpacks again.
uint32_t pack_points(uint8_t red, uint8_t green, uint8_t blue)
{
    return uint32_t(red) << 16 | uint32_t(green) << 8 | blue;
}

} // namespace

CurveEditorSettings& curve_editor_settings()
{
    static CurveEditorSettings settings;
    return settings;
}

void reset_curve_channel(CurveChannel* channel)
{
    channel->brightness = 50;
    channel->contrast = 50;
    std::fill(std::begin(channel->points), std::end(channel->points), int16_t(0));
    // The straight line in both forms. The colour tables are not touched, so the caller composes
    // them afterwards.
    for (int32_t i = 0; i < int32_t(kColorTableEntries); ++i) {
        channel->levels[i] = int16_t(i);
        channel->values[i] = OktFixRatio(int16_t(i), 255);
    }
}

void compose_curve_tables(const CurveChannel channels[kCurveChannels], int32_t first, int32_t last)
{
    ColorCorrectionTables* tables = color_correction_tables();
    if (tables == nullptr)
        return;
    const int16_t* master = channels[kCurveMaster].levels;
    first = std::max<int32_t>(first, 0);
    last = std::min<int32_t>(last, 255);
    for (int32_t i = first; i <= last; ++i) {
        // The colour curve comes first and the master is looked up with its result: red 100 -> 120
        // and master 120 -> 90 give red[100] = 90. Levels must be within 0..255 or the casts would
        // wrap them to another entry.
        tables->red[i] = uint8_t(master[uint8_t(channels[kCurveRed].levels[i])]);
        tables->green[i] = uint8_t(master[uint8_t(channels[kCurveGreen].levels[i])]);
        tables->blue[i] = uint8_t(master[uint8_t(channels[kCurveBlue].levels[i])]);
        tables->alpha[i] = uint8_t(master[i]);
    }
}

// Tests the curves, not the composed tables. A colour curve and a master that cancel each other
// out therefore still count as a change.
bool check_tables_identity(const CurveChannel channels[kCurveChannels])
{
    for (int16_t c = 0; c < kCurveChannels; ++c)
        for (int32_t i = 0; i < int32_t(kColorTableEntries); ++i)
            if (channels[c].levels[i] != i) {
                clear_color_tables_identity();
                return false;
            }
    // Every curve is the line: so are the composed tables.
    identity_color_tables();
    return true;
}

void curve_from_brightness_contrast(CurveChannel* channel)
{
    const double b = (channel->brightness - 50) * kCurveSlope;
    const double c = (channel->contrast - 50) * kCurveSlope;
    // The neutral setting takes the exact line instead of the summed x and the power functions, so
    // check_tables_identity recognises it.
    if (b == 0.0 && c == 0.0) {
        for (int32_t i = 0; i < int32_t(kColorTableEntries); ++i) {
            channel->levels[i] = int16_t(i);
            channel->values[i] = OktFixRatio(int16_t(i), 255);
        }
        return;
    }
    // Brightness is an exponent on the input, below 1 when brighter: at 100 it is about 0.25,
    // which lifts 0.0625 to 0.5. Contrast above 50 makes k greater than 1.
    const double g = std::exp(-b), k = std::exp(c);
    double x = 0.0;
    for (int32_t i = 0; i < int32_t(kColorTableEntries); ++i, x += 1.0 / 255.0) {
        // The sum can pass 1 by a rounding step; a power of a negative
        // number would be no number.
        const double a = std::clamp(std::pow(std::min(x, 1.0), g), 0.0, 1.0);
        // Two power curves mirrored about the middle, both giving 0.5 at a = 0.5, so they join
        // without a step. At contrast 100 and neutral brightness input 64 falls to 8 and input 191
        // rises to 247.
        const double y = a < 0.5 ? std::pow(2.0 * a, k) / 2.0 : 1.0 - std::pow(2.0 * (1.0 - a), k) / 2.0;
        channel->values[i] = curve_value_of(y);
        channel->levels[i] = curve_level_of(y);
    }
}

// Rebuilds the whole curve from the offsets, so whatever another mode drew in this channel is
// replaced. An offset of 10 on the second point puts that knot at 0.35, about level 89.
void curve_from_points(CurveChannel* channel)
{
    double y[kCurvePoints];
    for (int j = 0; j < kCurvePoints; ++j)
        y[j] = kSplineKnots[j] + channel->points[j] / 100.0;
    double y2[kCurvePoints];
    spline_second_derivatives(kSplineKnots, y, kCurvePoints, y2);
    for (int32_t i = 0; i < int32_t(kColorTableEntries); ++i) {
        // Offsets can put knots outside 0..1 and the spline can overshoot between them, hence the
        // clamp before rounding.
        const double at = std::clamp(spline_at(kSplineKnots, y, y2, kCurvePoints, i / 255.0), 0.0, 1.0);
        channel->values[i] = curve_value_of(at);
        channel->levels[i] = curve_level_of(at);
    }
}

void curve_drag_begin(const CurveChannel& channel, int32_t x0, CurveDrag* drag)
{
    drag->x0 = std::clamp<int32_t>(x0, 0, 255);
    drag->l0 = channel.levels[drag->x0];
    // The whole curve is kept, since each move of the drag is computed from this copy.
    std::copy(std::begin(channel.values), std::end(channel.values), drag->saved);
}

void curve_smooth_drag(CurveChannel* channel, const CurveDrag& drag, int32_t target, int32_t width)
{
    const int32_t w = std::clamp<int32_t>(width, 1, 256);
    // Limited first so that the cast to 16 bits cannot wrap. A move from level 100 to 151 is
    // 51/255, or 0.2 of full level.
    const OktFixed delta = OktFixRatio(int16_t(std::clamp<int32_t>(target - drag.l0, -32767, 32767)), 255);
    const int32_t first = std::max<int32_t>(0, drag.x0 - w);
    const int32_t last = std::min<int32_t>(255, drag.x0 + w);
    for (int32_t i = first; i <= last; ++i) {
        const double t = double(std::abs(i - drag.x0)) / double(w);
        // Falls from 1 at the grabbed column through 0.5 at half the width to 0 at the full width,
        // flat at both ends, so the moved part joins the rest without a corner.
        const double weight = 2.0 * t * t * t - 3.0 * t * t + 1.0;
        // Starts from the saved value, not the current one, so moves do not add up. The value is
        // stored unclamped and only the level is limited. The width must stay the same during a
        // drag, or columns a narrower one no longer reaches would keep the previous move.
        const int32_t value = drag.saved[i] + int32_t(std::trunc(double(delta) * weight + 0.5));
        channel->values[i] = value;
        channel->levels[i] = curve_level_from_value(value);
    }
}

bool curve_set_level(CurveChannel* channel, int32_t x, int32_t y)
{
    if (x < 0 || x > 255)
        return false;
    const int16_t level = int16_t(std::clamp<int32_t>(y, 0, 255));
    const bool changed = channel->levels[x] != level;
    channel->levels[x] = level;
    // Replaces the exact fraction even when the level is unchanged.
    channel->values[x] = OktFixRatio(level, 255);
    return changed;
}

bool curve_draw_segment(CurveChannel* channel, int32_t xa, int32_t ya, int32_t xb, int32_t yb)
{
    if (xa == xb)
        return false;
    // Left to right order keeps the divisor below positive and lets the loop run upward.
    if (xb < xa) {
        std::swap(xa, xb);
        std::swap(ya, yb);
    }
    xa = std::clamp<int32_t>(xa, 0, 255);
    xb = std::clamp<int32_t>(xb, 0, 255);
    ya = std::clamp<int32_t>(ya, 0, 255);
    yb = std::clamp<int32_t>(yb, 0, 255);
    // Two ends beyond the same side of the graph fall on one column after clamping and draw
    // nothing.
    if (xa == xb)
        return false;
    const OktFixed step = OktFixRatio(int16_t(yb - ya), int16_t(xb - xa));
    int32_t acc = ya << 16;
    bool changed = false;
    for (int32_t x = xa; x <= xb; ++x, acc += step) {
        // Rounds the running level in 16.16. From (0, 0) to (4, 10) the step is 2.5 and the levels
        // are 0, 3, 5, 8, 10, both ends included.
        const int16_t level = int16_t((acc + 0x8000) >> 16);
        changed = changed || channel->levels[x] != level;
        channel->levels[x] = level;
        // Keeps the unrounded level as a fraction of 255, finer than the stored level.
        channel->values[x] = OktFixDiv(acc, 255 << 16);
    }
    return changed;
}

bool black_white_points_from_histograms(const uint32_t red[256], const uint32_t green[256],
                                        const uint32_t blue[256], uint64_t total, BlackWhitePoints* points)
{
    // Below 200 pixels the threshold is 0, which no count is below: the
    // points would stay at their start and the curves would go flat.
    const uint64_t threshold = total / 200;
    if (threshold == 0)
        return false;
    points->white =
        pack_points(histogram_white_point(red, threshold), histogram_white_point(green, threshold),
                    histogram_white_point(blue, threshold));
    points->black =
        pack_points(histogram_black_point(red, threshold), histogram_black_point(green, threshold),
                    histogram_black_point(blue, threshold));
    return true;
}

bool find_black_white_points(BlackWhitePoints* points)
{
    EffectFrame frame;
    if (!effect_frame_scope(g_front_document, EffectFrameCommit::kAsk, &frame))
        return false;
    const int32_t width = frame.rect.right - frame.rect.left;
    const int32_t height = frame.rect.bottom - frame.rect.top;
    struct Counts {
        uint32_t red[256], green[256], blue[256];
    };
    // The braces zero the counters, which the loop only increments.
    const std::unique_ptr<Counts> counts(new (std::nothrow) Counts{});
    const std::unique_ptr<uint32_t[]> row(new (std::nothrow) uint32_t[size_t(width)]);
    if (!counts || !row) {
        alert_message(kColorTablesNoMemory);
        return false;
    }
    uint8_t title[256] = {};
    OktGetIndString(title, kGeneralMessagesList, kAutoPointsProgressTitle);
    progress_begin(title);
    for (int32_t y = frame.rect.top; y < frame.rect.bottom; ++y) {
        (void)tile_grid_get_row(&frame.layer->color_plane, int16_t(y), frame.rect.left, int16_t(width),
                                row.get());
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t p = row[size_t(x)];
            ++counts->red[(p >> 16) & 0xFF];
            ++counts->green[(p >> 8) & 0xFF];
            ++counts->blue[p & 0xFF];
        }
        (void)progress_update(
            uint16_t(std::min<uint32_t>(uint32_t(y - frame.rect.top) * 0x10000u / uint32_t(height), 0xFFFF)),
            0);
    }
    progress_end();
    const uint64_t total = uint64_t(width) * uint64_t(height);
    return black_white_points_from_histograms(counts->red, counts->green, counts->blue, total, points);
}

void apply_black_white_points(CurveChannel channels[kCurveChannels], const BlackWhitePoints& points)
{
    for (int16_t c = kCurveRed; c <= kCurveBlue; ++c) {
        // Relies on red, green and blue being channels 0, 1 and 2: the shifts are 16, 8 and 0.
        const int shift = 16 - 8 * c;
        const int32_t black = int32_t((points.black >> shift) & 0xFF);
        const int32_t white = int32_t((points.white >> shift) & 0xFF);
        if (black > 0)
            (void)curve_draw_segment(&channels[c], 0, 0, black, 0);
        (void)curve_draw_segment(&channels[c], black, 0, white, 255);
        if (white != 255)
            (void)curve_draw_segment(&channels[c], white, 255, 255, 255);
    }
    compose_curve_tables(channels, 0, 255);
    (void)check_tables_identity(channels);
}

std::string correct_colors_text(const ColorCorrectionTables& tables)
{
    std::string text = "correct_colors\n";
    const uint8_t* bytes[] = {tables.red, tables.green, tables.blue, tables.alpha};
    for (const uint8_t* table : bytes) {
        for (size_t at = 0; at < kColorTableEntries; at += kCorrectColorsBytesPerLine) {
            text += "  hex_data  ";
            // Reads full lines only, so the bytes per line must divide the table size.
            for (size_t i = at; i < at + kCorrectColorsBytesPerLine; ++i) {
                char pair[3];
                std::snprintf(pair, sizeof pair, "%2.2X", table[i]);
                text += pair;
            }
            text += '\r';
        }
    }
    return text;
}
