// shell/rulers.cpp: drawing the rulers, their scale, origin and units, and
// snapping to their ticks.
#include "shell/rulers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/okt_colors.h"
#include "platform/okt_cursors.h"
#include "platform/okt_events.h"
#include "platform/okt_fonts.h"
#include "platform/okt_geometry.h"
#include "platform/okt_memory.h"
#include "platform/okt_pen.h"
#include "platform/okt_pictures.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_regions.h"
#include "platform/okt_resources.h"
#include "platform/okt_text.h"
#include "platform/okt_time.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "raster/view_mapping.h"
#include "script/command_binding.h"
#include "script/command_dispatch.h"
#include "shell/alerts.h"
#include "shell/app_cursors.h"
#include "shell/cursor_feedback.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_units.h"
#include "shell/document_window.h"
#include "shell/front_document.h"
#include "shell/guides.h"
#include "shell/menu_state.h"
#include "shell/resource_byte_order.h"
#include "shell/resource_type_table.h"
#include "shell/rulers_internal.h"
#include "shell/view_navigation.h"
#include "toolkit/be_io.h"
#include "toolkit/ui_fonts.h"

// Time and place of the last click in a ruler, recorded by ruler_click and compared by
// ruler_double_click.
uint32_t last_ruler_click_time = 0;
OktPoint last_ruler_click_point{};
uint8_t guide_xor_shown = 0;
// 1 while the origin crosshair is on the screen. draw_origin_crosshair flips it at each drawing,
// and the corner drag reads it to learn whether an old crosshair has to be erased.
uint8_t origin_xor_shown = 0;
// Picture pixels between labelled ticks, left behind by the last ruler drawn. It is 0 before that
// and when the ruler had no usable scale, and snap_to_ruler_ticks then leaves x alone.
double ruler_major_spacing = 0.0;
// Picture pixels between the smallest ticks, used to snap y. The starting value of 1.0 means whole
// pixels counted from the origin.
double ruler_minor_spacing = 1.0;
// Number of parts in the interval drawn last. draw_ruler_interval sets it and draw_ruler divides
// the step by it to get ruler_minor_spacing.
int16_t ruler_minor_count = 0;

namespace {

// The framework font and size of the half-inch fraction.
constexpr int16_t kFractionFont = 3;
constexpr int16_t kFractionSize = 7;
// A tick that reaches across the whole strip.
constexpr int16_t kFullTick = 0x7FFF;
// Labels are drawn to the right of (below) their tick; an interval whose
// label could still reach into the strip is never skipped.
constexpr double kLabelReach = 64.0;

// Converting a double outside the target's range is undefined in C++, and tick positions can lie
// far outside the window at a high zoom. The negated comparison also catches NaN, which comes out
// as -32768.
int16_t clamp16(double v)
{
    if (!(v > -32768.0))
        return -32768;
    if (v > 32767.0)
        return 32767;
    return int16_t(v);
}

// The same guard for 32 bits, used for label numbers and for snapped fixed-point coordinates.
int32_t clamp_label(double v)
{
    if (!(v > -2147483648.0))
        return INT32_MIN;
    if (v > 2147483647.0)
        return INT32_MAX;
    return int32_t(v);
}

// The ticks of the ruler being drawn, one reach a pixel along it, painted as
// one region at the end (a row of ticks at a time). Kept between rulers so
// that drawing allocates nothing once the buffers have grown.
struct TickCollector {
    // True between begin_ticks and flush_ticks, while emit_tick records ticks instead of drawing
    // them.
    bool active = false;
    bool horizontal = true;
    int16_t start = 0, end = 0; // along the ruler, [start, end)
    // The edges across the ruler: near is the strip's top or left, far its bottom or right. Ticks
    // stand on the far edge and grow towards the near one.
    int16_t near_edge = 0, far_edge = 0;
    // Length of the longest tick at each pixel along the ruler; 0 means none, kFullTick one across
    // the whole strip.
    std::vector<int16_t> reach; // end - start entries
    OktRegion region;
};

// There is a single collector, made at first use, so only one ruler can be collected at a time.
TickCollector& ticks()
{
    static TickCollector collector;
    return collector;
}

void begin_ticks(bool horizontal, const OktRect& strip)
{
    TickCollector& t = ticks();
    t.active = true;
    t.horizontal = horizontal;
    t.start = horizontal ? strip.left : strip.top;
    t.end = horizontal ? strip.right : strip.bottom;
    t.near_edge = horizontal ? strip.top : strip.left;
    t.far_edge = horizontal ? strip.bottom : strip.right;
    // In a very small window the strip's end can lie before its start; the lower bound of 0 keeps
    // a length of -5 from turning into an enormous size_t. assign also wipes the ticks of the
    // previous ruler while keeping the storage.
    t.reach.assign(size_t(std::max(0, t.end - t.start)), 0);
}

// A tick at position `at` along the ruler, `length` pixels in from the far
// edge (kFullTick: across the strip).
void emit_tick(int16_t at, int16_t length, int16_t near_edge, int16_t far_edge, bool horizontal)
{
    TickCollector& t = ticks();
    if (t.active) {
        // Ticks outside the strip are dropped, among them those that clamp16 pushed to the limits
        // of the range. This check also keeps the index inside the buffer.
        if (at >= t.start && at < t.end) {
            int16_t& r = t.reach[size_t(at - t.start)];
            // The longest tick at a pixel wins, so the order of calls does not matter: a quarter
            // tick of 5 and a half tick of 7 on the same pixel leave 7.
            r = std::max(r, length);
        }
        return;
    }
    // With no collection running the tick is drawn at once as a line, from the far edge inwards,
    // or from edge to edge for kFullTick.
    const int16_t inner = length == kFullTick ? near_edge : int16_t(far_edge - length);
    const int16_t from = length == kFullTick ? near_edge : far_edge;
    const int16_t to = length == kFullTick ? far_edge : inner;
    if (horizontal) {
        OktMoveTo(at, from);
        OktLineTo(at, to);
    } else {
        OktMoveTo(from, at);
        OktLineTo(to, at);
    }
}

// Paints the collected ticks: the horizontal ruler row by row (a row holds
// every tick long enough to reach it), the vertical ruler one span a row.
void flush_ticks()
{
    TickCollector& t = ticks();
    // Collecting ends here, so a later emit_tick draws directly until begin_ticks is called again.
    t.active = false;
    OktRegion& region = t.region;
    region.bands.clear();
    region.spans.clear();
    const int16_t depth = int16_t(t.far_edge - t.near_edge);
    const size_t n = t.reach.size();
    if (t.horizontal) {
        for (int16_t row = t.near_edge; row < t.far_edge; ++row) {
            // The reach a tick needs to show in this row. With a far edge of 16, row 12 needs 4,
            // so ticks of 4, 5, 6 and 7 appear in it and one of 2 does not.
            const int16_t needed = int16_t(t.far_edge - row); // 1 at the bottom row
            const size_t first = region.spans.size();
            for (size_t i = 0; i < n; ++i) {
                const int16_t r = t.reach[i];
                if (r < needed && !(r == kFullTick))
                    continue;
                const int16_t x = int16_t(t.start + int16_t(i));
                // Neighbouring pixels are joined into one span. The comparison with `first` keeps
                // the join inside this row; without it, a span of the row above that happened to
                // end at the same x would be stretched instead.
                if (region.spans.size() > first && region.spans.back().right == x)
                    region.spans.back().right = int16_t(x + 1);
                else
                    region.spans.push_back(OktRgnSpan{x, int16_t(x + 1)});
            }
            region_add_band(region, row, int16_t(row + 1), first);
        }
    } else {
        for (size_t i = 0; i < n; ++i) {
            const int16_t r = t.reach[i];
            if (r == 0)
                continue;
            const int16_t y = int16_t(t.start + int16_t(i));
            // A tick as long as the strip is deep, or longer, is cut off at the near edge, so no
            // span starts outside the strip.
            const int16_t left = r == kFullTick || r >= depth ? t.near_edge : int16_t(t.far_edge - r);
            const size_t first = region.spans.size();
            region.spans.push_back(OktRgnSpan{left, t.far_edge});
            region_add_band(region, y, int16_t(y + 1), first);
        }
    }
    // The bounds can be settled only when every band is in. A ruler without ticks leaves no bands,
    // and nothing is painted.
    region_finish_bounds(region);
    if (!region.bands.empty())
        OktPaintRgn(&region);
}

// Gives the pen position for a label beside its tick. A tick at 100.7 puts the text at x = 102 on
// the horizontal ruler, 6 pixels above the strip's bottom, and at y = 109 on the vertical one, 2
// pixels in from the left.
void ruler_label_point(double at, const OktRect& strip, bool horizontal, int16_t* x, int16_t* y)
{
    if (horizontal) {
        *x = clamp16(std::trunc(at) + 2);
        *y = int16_t(strip.bottom - 6);
    } else {
        *x = int16_t(strip.left + 2);
        *y = clamp16(std::trunc(at) + 9);
    }
}

void draw_step_label(double value, double at, const OktRect& strip, bool horizontal)
{
    // Room for the length byte and the longest number, the 11 characters of -2147483648.
    uint8_t text[16];
    // A step widened for a small zoom can have a fraction, which the label drops: 166.67 is shown
    // as 166 and the next one, 333.33, as 333.
    OktNumToString(clamp_label(std::trunc(value)), text);
    int16_t x = 0, y = 0;
    ruler_label_point(at, strip, horizontal, &x, &y);
    draw_ruler_label(text, x, y, horizontal);
}

// The ticks of one interval for the units with a fixed set of subdivisions.
void subdivision_ticks(double a, double o, int16_t count, int16_t major_every, int16_t near_edge,
                       int16_t far_edge, bool horizontal, bool backward)
{
    const double dir = backward ? -1.0 : 1.0;
    // Counting starts at 1 because the caller has already drawn the tick at `a`. Each position is
    // worked out from `a` instead of the tick before it, so rounding errors do not add up.
    for (int16_t k = 1; k < count; ++k) {
        // Longer ticks mark the groups: with 10 parts and major_every 5 only tick 5 is 6 long, and
        // with 12 parts and major_every 3 ticks 3, 6 and 9 are.
        const int16_t length = k % major_every == 0 ? 6 : 4;
        emit_tick(clamp16(std::trunc(a + dir * k * o / count)), length, near_edge, far_edge, horizontal);
    }
}

// Ticks attract points only while the rulers are shown; the snap setting alone is not enough.
bool picture_point_snaps(const DocumentRecord* document)
{
    return document != nullptr && document->ruler_settings != nullptr &&
           document->ruler_settings->shown != 0 && document->ruler_settings->snap != 0;
}

void mark_changed(DocumentRecord* document)
{
    set_picture_changed(&document->changed, &kPictureChanged);
}

void invalidate_window(DocumentRecord* document)
{
    if (document->window == nullptr)
        return;
    const WindowPort port_scope(document->window);
    OktInvalRect(&document->window->portRect);
}

} // namespace

// ---- geometry ----------------------------------------------------------------

OktRect horizontal_ruler_strip(const OktRect& port)
{
    // OktRect takes top, left, bottom, right. The strip begins past the corner box and ends before
    // the scroll bar, so the three ruler areas do not overlap.
    return OktRect{port.top, int16_t(port.left + kRulerBand), int16_t(port.top + kRulerBand),
                   int16_t(port.right - kScrollBarSize)};
}

OktRect vertical_ruler_strip(const OktRect& port)
{
    return OktRect{int16_t(port.top + kRulerBand), port.left, int16_t(port.bottom - kScrollBarSize),
                   int16_t(port.left + kRulerBand)};
}

OktRect ruler_corner_box(const OktRect& port)
{
    return OktRect{port.top, port.left, int16_t(port.top + kRulerBand), int16_t(port.left + kRulerBand)};
}

// ---- scale -------------------------------------------------------------------

double ruler_base_step(int16_t unit)
{
    // Distance between labels in the ruler's own unit. ruler_scale starts from it and widens it
    // when the labels would come too close on the screen.
    switch (unit) {
    case kUnitPixels:
        return 50.0;
    case kUnitInches:
        return 1.0;
    case kUnitCentimetres:
        return 2.0;
    case kUnitPoints:
        return 36.0;
    case kUnitPicas:
        return 6.0;
    default:
        return 1.0;
    }
}

// Works out one interval between labels in three measures: `step` in the ruler's unit, `major` in
// picture pixels and `screen` in window pixels. Callers must look at `drawable` before using them,
// because the early returns leave values that cannot be drawn.
RulerScale ruler_scale(double resolution, int16_t unit, int32_t zoom)
{
    RulerScale scale;
    const double z = zoom / 65536.0;
    scale.step = ruler_base_step(unit);
    scale.major = units_to_pixels(scale.step, unit, resolution, 0.0);
    scale.screen = z * scale.major;
    // A zero or negative scale would never reach 24 pixels, and a zoom of 0
    // grows the step without end: such a ruler has nothing to show.
    if (!(scale.screen > 0.0) || !std::isfinite(scale.screen))
        return scale;
    // The step grows by the zoom factor until the labels have room. At a zoom of 0.25, 50 picture
    // pixels take only 12.5 on the screen; dividing by 0.25 makes the step 200, which takes 50.
    while (scale.screen < kRulerMinimumMajorPixels) {
        // Both branches make the step larger, which is what ends the loop. At a zoom of exactly 1
        // neither would change it, so the loop is left and the ruler is drawn with its narrow
        // intervals.
        if (z < 1.0)
            scale.step /= z;
        else if (z > 1.0)
            scale.step *= z;
        else
            break;
        scale.major = units_to_pixels(scale.step, unit, resolution, 0.0);
        scale.screen = z * scale.major;
        // Repeated widening at a tiny zoom can overflow to infinity, and such a scale is handed
        // back as not drawable.
        if (!std::isfinite(scale.screen) || !std::isfinite(scale.step))
            return scale;
    }
    scale.drawable = true;
    return scale;
}

// Turns picture pixels into window pixels at the front document's zoom, or leaves them unchanged
// when there is no document.
double ruler_zoomed_length(double length)
{
    const DocumentRecord* document = front_document();
    const double zoom = document != nullptr ? document->zoom / 65536.0 : 1.0;
    return length * zoom;
}

// Picks the finest division whose ticks stand at least 3 window pixels apart. For inches,
// centimetres, points and picas the thresholds are those of draw_ruler_interval, and the two must
// change together or points would snap where no tick is drawn. An inch of 72 pixels at zoom 1
// gives sixteenths of 4.5; at zoom 0.5 these would be 2.25 apart, so eighths are used.
double ruler_subdivision(double major, int16_t unit)
{
    switch (unit) {
    case kUnitPixels:
        return major * 0.1;
    case kUnitInches:
        if (ruler_zoomed_length(major / 16) >= 3)
            return major / 16;
        return ruler_zoomed_length(major / 8) >= 3 ? major / 8 : major / 4;
    case kUnitCentimetres:
        return ruler_zoomed_length(major / 10) >= 3 ? major / 10 : major / 5;
    case kUnitPoints:
    case kUnitPicas:
        if (ruler_zoomed_length(major / 12) >= 3)
            return major / 12;
        return ruler_zoomed_length(major / 6) >= 3 ? major / 6 : major / 3;
    default:
        return 0.1;
    }
}

// ---- drawing -----------------------------------------------------------------

void draw_ruler_label(const uint8_t* text, int16_t x, int16_t y, bool horizontal)
{
    use_ui_font();
    if (horizontal) {
        OktMoveTo(x, y);
        OktDrawString(text);
        return;
    }
    // The vertical ruler stacks the characters of the Pascal string, one font size apart. The
    // first stands one size above y: with size 9 and y = 100 the baselines are 91, 100 and 109.
    int16_t font = 0, size = 0;
    load_ui_font_setting(font, size);
    for (int i = 0; i < text[0]; ++i) {
        OktMoveTo(x, int16_t(y - size + i * size));
        OktDrawChar(text[1 + i]);
    }
}

void draw_ruler_fraction(int16_t numerator, int16_t denominator, int16_t x, int16_t y, bool horizontal)
{
    // The small font stays set on return. Labels are not affected, because draw_ruler_label
    // chooses its own font at each call.
    OktTextFont(kFractionFont);
    OktTextSize(kFractionSize);
    uint8_t top[16], bottom[16];
    OktNumToString(numerator, top);
    OktNumToString(denominator, bottom);
    OktMoveTo(x, y);
    OktDrawString(top);
    // Drawing the numerator has moved the pen, so the slash and the denominator follow on the same
    // line.
    if (horizontal) {
        OktDrawChar('/');
        OktDrawString(bottom);
        return;
    }
    // On the vertical ruler the fraction is stacked: a short bar 7 pixels below the numerator's
    // baseline and the denominator 14 below it.
    OktMoveTo(x, int16_t(y + 7));
    OktLineTo(int16_t(x + 4), int16_t(y + 7));
    OktMoveTo(x, int16_t(y + 14));
    OktDrawString(bottom);
}

void draw_ruler_interval(DocumentRecord* document, double start, double next, int16_t near_edge,
                         int16_t far_edge, bool horizontal, int16_t unit, bool backward)
{
    // Draws the full tick at `start` and the small ones on the way to `next`. The tick at `next`
    // is left to the following call, which starts there. When `backward` is set `next` lies before
    // `start`, so the length is taken without sign and `dir` carries the direction.
    const double a = start;
    emit_tick(clamp16(std::trunc(a)), kFullTick, near_edge, far_edge, horizontal);
    const double o = std::fabs(next - a);
    const double dir = backward ? -1.0 : 1.0;
    switch (unit) {
    case kUnitPixels: {
        // Small ticks stand 10 window pixels apart whatever the zoom: an interval of 50 gives a
        // count of 5 and ticks at 10, 20, 30 and 40. The clamp keeps a very long interval within
        // int16_t.
        ruler_minor_count = int16_t(std::clamp(std::trunc(o * 0.1), 0.0, 32767.0));
        if (ruler_minor_count >= 2)
            for (int16_t k = 1; k < ruler_minor_count; ++k)
                emit_tick(clamp16(std::trunc(a + dir * 10.0 * k)), 4, near_edge, far_edge, horizontal);
        break;
    }
    case kUnitInches: {
        bool set = false;
        // Sixteenths, eighths, quarters and the half are drawn on top of one another with lengths
        // 2, 4, 5 and 7, each finer set only if its ticks stand 3 pixels apart. At 72 pixels both
        // finer sets appear; at 36 the sixteenths would be 2.25 apart and are left out.
        if (o / 16 >= 3) {
            ruler_minor_count = 16;
            set = true;
            for (int k = 1; k <= 15; ++k)
                emit_tick(clamp16(std::trunc(a + dir * k * o / 16)), 2, near_edge, far_edge, horizontal);
        }
        if (o / 8 >= 3) {
            // The count describes the finest ticks drawn, so the eighths must not replace a 16
            // already chosen.
            if (!set)
                ruler_minor_count = 8;
            set = true;
            for (int k = 1; k <= 7; ++k)
                emit_tick(clamp16(std::trunc(a + dir * k * o / 8)), 4, near_edge, far_edge, horizontal);
        }
        if (!set)
            ruler_minor_count = 4;
        for (int k = 1; k <= 3; ++k)
            emit_tick(clamp16(std::trunc(a + dir * k * o / 4)), 5, near_edge, far_edge, horizontal);
        const int16_t half = clamp16(std::trunc(a + dir * o / 2));
        emit_tick(half, 7, near_edge, far_edge, horizontal);
        const int32_t dimension = document != nullptr ? (horizontal ? document->width : document->height) : 0;
        // When half an interval is longer than half the picture's dimension, the middle tick gets
        // a "1/2" label of its own. For a dimension of 100 this begins at an interval of 102
        // window pixels.
        if (int64_t(o / 2) > dimension / 2) {
            if (horizontal)
                draw_ruler_fraction(1, 2, int16_t(half + 2), int16_t(far_edge - 6), true);
            else
                draw_ruler_fraction(1, 2, int16_t(near_edge + 2), int16_t(half + 9), false);
        }
        break;
    }
    case kUnitCentimetres:
        if (o * 0.1 >= 3)
            ruler_minor_count = 10;
        else
            ruler_minor_count = 5;
        subdivision_ticks(a, o, ruler_minor_count, 5, near_edge, far_edge, horizontal, backward);
        break;
    case kUnitPoints:
    case kUnitPicas:
        if (o / 12 >= 3)
            ruler_minor_count = 12;
        else if (o / 6 >= 3)
            ruler_minor_count = 6;
        else
            ruler_minor_count = 3;
        subdivision_ticks(a, o, ruler_minor_count, 3, near_edge, far_edge, horizontal, backward);
        break;
    default:
        break; // the major tick only
    }
}

// Draws the scale, labels and guide markers of one ruler, and leaves the spacings that
// snap_to_ruler_ticks works with. Labels are drawn as they come up, while ticks are collected and
// painted together at the end. The window's port must already be current, as draw_rulers makes it;
// the clip is set to the strip here and to the whole port on leaving.
void draw_ruler(DocumentRecord* document, bool horizontal, const OktRect& strip)
{
    if (document == nullptr || document->ruler_settings == nullptr || document->window == nullptr)
        return;
    const RulerSettings& settings = *document->ruler_settings;
    OktClipRect(&strip);
    const RulerScale scale = ruler_scale(document->resolution, settings.unit, document->zoom);
    ruler_major_spacing = scale.drawable ? scale.major : 0.0;
    const OktPoint origin =
        picture_fixed_to_window_point(*document, FixedPoint{settings.origin_x, settings.origin_y});
    const OktRGBColor black{};
    OktRGBForeColor(&black);
    OktPenNormal();
    if (scale.drawable) {
        const double s = scale.screen;
        const double c = horizontal ? origin.h : origin.v;
        const double start = horizontal ? strip.left : strip.top;
        const double end = horizontal ? strip.right : strip.bottom;
        const int16_t near_edge = horizontal ? strip.top : strip.left;
        const int16_t far_edge = horizontal ? strip.bottom : strip.right;
        begin_ticks(horizontal, strip);

        // Forward from the origin. Intervals that end well before the strip
        // draw nothing that shows, so a far-off origin is skipped over.
        const double length = c < start ? end - c : end - start;
        // The distance to cover runs from the origin when that lies before the strip, and is
        // otherwise the strip's full length. It is 0 or less when the strip has no length.
        if (length > 0) {
            double i = 0, p = c, covered = 0;
            // Skips whole intervals but keeps `i`, the label number, in step with `p`. With s =
            // 50, start = 16 and an origin at -1000, floor(952 / 50) - 1 = 18 intervals are
            // skipped, and drawing starts at -100 with i = 18.
            if (c < start - kLabelReach - s) {
                const double skip = std::floor((start - kLabelReach - c) / s) - 1;
                if (skip > 0) {
                    i = skip;
                    p = c + skip * s;
                    covered = skip * s;
                }
            }
            do {
                draw_ruler_interval(document, p, p + s, near_edge, far_edge, horizontal, settings.unit,
                                    false);
                draw_step_label(i * scale.step, p, strip, horizontal);
                p += s;
                covered += s;
                i += 1;
            } while (covered < length);
        }
        // Turns one part of the step back into picture pixels: an inch in 16 parts at 72 pixels
        // per inch gives 4.5. The count comes from the intervals just drawn, so this has to follow
        // the forward pass.
        if (ruler_minor_count != 0)
            ruler_minor_spacing =
                units_to_pixels(scale.step / ruler_minor_count, settings.unit, document->resolution, 0.0);

        // Backward from the origin; these labels count up too.
        if (c > start) {
            // `p` is the end of the interval nearer the origin and `q` the farther one, which gets
            // the label. Counting starts at 1, since the origin's own 0 belongs to the forward
            // pass.
            double i = 1, p = c, q = c - s;
            // The same skipping for an origin far beyond the strip's end. With s = 50, end = 400
            // and c = 1000, q starts at 950 and 10 intervals are dropped, leaving p = 500, q = 450
            // and i = 11.
            if (q > end + s) {
                const double skip = std::floor((q - end) / s) - 1;
                if (skip > 0) {
                    i += skip;
                    p -= skip * s;
                    q -= skip * s;
                }
            }
            // Once `q` has passed the strip's start its tick is out of sight, so its label is left
            // out although the ticks between it and `p` may still show.
            bool suppress = q <= start;
            do {
                draw_ruler_interval(document, p, q, near_edge, far_edge, horizontal, settings.unit, true);
                if (!suppress)
                    draw_step_label(i * scale.step, q, strip, horizontal);
                p -= s;
                q -= s;
                if (q < start)
                    suppress = true;
                i += 1;
            } while (p > start);
        }
        // The ticks of both passes are painted here in one go, and collecting is switched off
        // again.
        flush_ticks();
    }
    const GuideSettings* guides = document->guides;
    if (guides != nullptr && guides->shown != 0) {
        // A vertical guide crosses the horizontal ruler, so its marker belongs there, and the
        // other way round.
        const CircularList& list = horizontal ? guides->vertical : guides->horizontal;
        draw_guide_markers(document, list, horizontal, strip);
    }
    OktClipRect(&document->window->portRect);
}

void draw_ruler_strip(DocumentRecord* document, const OktRect& strip, bool horizontal)
{
    OktEraseRect(&strip);
    const OktRGBColor black{};
    OktRGBForeColor(&black);
    OktPenNormal();
    // The line from (left, bottom - 1) to (right, bottom - 1), or from
    // (right - 1, top) to (right - 1, bottom), both ends included, painted as
    // the one-pixel rectangle it is.
    const OktRect border =
        horizontal ? OktRect{int16_t(strip.bottom - 1), strip.left, strip.bottom, int16_t(strip.right + 1)}
                   : OktRect{strip.top, int16_t(strip.right - 1), int16_t(strip.bottom + 1), strip.right};
    OktPaintRect(&border);
    draw_ruler(document, horizontal, strip);
}

void draw_rulers(DocumentRecord* document)
{
    if (document == nullptr || document->window == nullptr || document->ruler_settings == nullptr)
        return;
    const WindowPort port_scope(document->window);
    const OktRect port = document->window->portRect;
    draw_ruler_strip(document, horizontal_ruler_strip(port), true);
    draw_ruler_strip(document, vertical_ruler_strip(port), false);
    const OktRect corner = ruler_corner_box(port);
    OktEraseRect(&corner);
    // The current resource file is noted before the picture is fetched and set again afterwards,
    // so the caller's choice still holds.
    const int16_t resource_file = OktCurResFile();
    if (OktPicHandle picture = OktGetPicture(kCornerBoxPictureId))
        OktDrawPicture(picture, &corner);
    OktUseResFile(resource_file);
}

// Hidden rulers end this before the guides are reached. Otherwise the guides are drawn after the
// rulers.
void refresh_rulers_and_guides(DocumentRecord* document)
{
    if (document == nullptr || document->ruler_settings == nullptr || document->ruler_settings->shown == 0)
        return;
    draw_rulers(document);
    if (document->guides != nullptr && document->guides->shown != 0)
        draw_guides(document);
}

// ---- snapping ----------------------------------------------------------------

void snap_to_ruler_ticks(FixedPoint* point)
{
    // The two coordinates follow different rules: x goes to the tick at or before it, seen from
    // the origin, and y to the nearest one. The spacings are those left by the last ruler drawn,
    // while origin and unit come from the front document.
    const DocumentRecord* document = front_document();
    if (!picture_point_snaps(document))
        return;
    const RulerSettings& settings = *document->ruler_settings;
    // Nothing to snap to before a ruler has been drawn.
    if (ruler_major_spacing > 0.0) {
        // The origin is rounded to a whole pixel by adding half of 65536 before the shift: 10.5
        // becomes 11. The sum is done in 64 bits because it could overflow 32 near the top of the
        // range.
        const double ox = double((int64_t(settings.origin_x) + 0x8000) >> 16);
        const double d = point->x / 65536.0 - ox;
        // Truncation goes towards the origin on either side of it. With a major spacing of 72,
        // parts of 4.5 and d = 100: n = 1, base = 72, 28 / 4.5 truncates to m = 6, and the point
        // lands 72 + 27 = 99 from the origin.
        const double n = std::trunc(d / ruler_major_spacing);
        const double base = n * ruler_major_spacing;
        const double sub = ruler_subdivision(ruler_major_spacing, settings.unit);
        if (sub > 0.0) {
            const double m = std::trunc((d - base) / sub);
            point->x = clamp_label(std::trunc((ox + base + m * sub) * 65536.0 + 0.5));
        }
    }
    if (ruler_minor_spacing > 0.0) {
        const double oy = settings.origin_y / 65536.0;
        const double e = (point->y / 65536.0 - oy) / ruler_minor_spacing;
        // Nearest, exact halves towards zero.
        double k = std::round(e);
        // std::round takes halves away from zero, so exact halves are truncated instead: 2.5 gives
        // 2 and -2.5 gives -2.
        if (std::fabs(e - std::trunc(e)) == 0.5)
            k = std::trunc(e);
        point->y = clamp_label(std::trunc((k * ruler_minor_spacing + oy) * 65536.0 + 0.5));
    }
}

// ---- origin ------------------------------------------------------------------

void set_ruler_origin(OktPoint window_point)
{
    DocumentRecord* document = front_document();
    if (document == nullptr || document->ruler_settings == nullptr)
        return;
    // The origin is kept in picture coordinates, not window ones. Nothing is redrawn here; that is
    // left to the caller.
    const FixedPoint p = picture_window_point_to_fixed(*document, window_point);
    document->ruler_settings->origin_x = p.x;
    document->ruler_settings->origin_y = p.y;
}

void draw_origin_crosshair()
{
    DocumentRecord* document = front_document();
    if (document == nullptr || document->window == nullptr || document->ruler_settings == nullptr)
        return;
    // Drawing is in exclusive-or, so a second call with the same origin, zoom and scroll position
    // takes the crosshair away again. An old crosshair must therefore be erased before the origin
    // changes.
    const WideXorDrawing xor_drawing(document->window);
    const OktRect port = document->window->portRect;
    const OktPoint o = picture_fixed_to_window_point(
        *document, FixedPoint{document->ruler_settings->origin_x, document->ruler_settings->origin_y});
    // The lines cover only the area between the rulers and the scroll bars.
    OktMoveTo(o.h, int16_t(port.top + kRulerBand));
    OktLineTo(o.h, int16_t(port.bottom - kScrollBarSize));
    OktMoveTo(int16_t(port.left + kRulerBand), o.v);
    OktLineTo(int16_t(port.right - kScrollBarSize), o.v);
    origin_xor_shown = origin_xor_shown != 0 ? 0 : 1;
}

// ---- the mouse ---------------------------------------------------------------

bool ruler_double_click(uint32_t time, OktPoint point)
{
    // Compares with the click recorded before this one, so it has to be asked before ruler_click
    // stores the new time and place. Up to 2 pixels of movement each way are allowed.
    return time < last_ruler_click_time + OktGetDblTime() &&
           std::abs(point.h - last_ruler_click_point.h) <= 2 &&
           std::abs(point.v - last_ruler_click_point.v) <= 2;
}

namespace {

// A click in one ruler band: a guide's marker moves or opens that guide,
// elsewhere a new guide is dragged out.
void guide_band_click(DocumentRecord* document, const OktEventRecord& event, const OktRect& strip,
                      bool vertical, bool double_click)
{
    GuideSettings* guides = document->guides;
    if (guides == nullptr)
        return;
    // `vertical` describes the guide and not the ruler clicked: the top ruler makes vertical
    // guides, which the picture's width limits.
    const int32_t extent = vertical ? document->width : document->height;
    // Hidden guides cannot be hit, so a click then starts a new guide even on top of a hidden one.
    Guide* guide = guides->shown != 0 ? guide_marker_hit(document, vertical, strip, event.where) : nullptr;
    if (guide == nullptr) {
        // The first guide of a document turns the display of guides on. When there are guides
        // already, the setting stays as the user left it.
        if (list_is_empty(&guides->vertical) && list_is_empty(&guides->horizontal))
            guides->shown = 1;
        Guide* added = drag_new_guide(vertical ? event.where.h : event.where.v, vertical, strip);
        if (added == nullptr)
            return;
        // The pointer's brush outline may have come back over the picture during the drag.
        erase_brush_cursor_overlay();
        // The new guide is already in the document at this point, so one whose final position is
        // not kept has to be deleted again, and the window redrawn to remove its traces.
        if (!guide_position_kept(added->position, extent)) {
            delete_guide(added);
            invalidate_window(document);
        } else {
            draw_guide_line(document, added, vertical);
            const WindowPort port_scope(document->window);
            draw_guide_marker(document, added, vertical, strip);
        }
        mark_changed(document);
        return;
    }
    if (double_click) {
        // The dialog may have deleted all guides, so `guide` must not be used after this call.
        guide_options_dialog(guide, vertical);
        invalidate_window(document);
        return;
    }
    // A locked guide cannot be dragged, but a double click has been handled above, so its dialog
    // still opens and can unlock it.
    if (guide->locked != 0)
        return;
    const int16_t cursor = vertical ? kVerticalGuideCursorId : kHorizontalGuideCursorId;
    OktSetCursor(load_cursor(cursor));
    track_guide_drag(guide, vertical, strip, vertical ? event.where.h : event.where.v, cursor);
    // A guide dragged to a position that is not kept is deleted. One that stays may have passed
    // its neighbours, so it is put back in order within its list.
    if (!guide_position_kept(guide->position, extent))
        delete_guide(guide);
    else
        resort_guide(guide, vertical);
    if (document->changed == 0) {
        mark_changed(document);
        update_menus();
    }
    OktInitCursor();
    invalidate_window(document);
}

void corner_box_click(DocumentRecord* document, const OktEventRecord& event, bool double_click)
{
    // A double click puts the origin back at the picture's zero point, with no drag.
    if (double_click) {
        document->ruler_settings->origin_x = 0;
        document->ruler_settings->origin_y = 0;
        invalidate_window(document);
        return;
    }
    OktPoint last = event.where;
    for (;;) {
        OktPoint at{};
        int16_t kind = 0;
        wait_mouse_move_or_up(document->window, &at, &kind);
        if (kind != kTrackMouseMoved)
            break;
        // A press that only shakes does not move the origin.
        if (OktTickCount() - event.when < kOriginDragDelayTicks)
            continue;
        OktSetCursor(load_cursor(kRulerOriginCursorId));
        if (at.h == last.h && at.v == last.v)
            continue;
        last = at;
        // The old crosshair is erased while the origin still has its old value; moved first, the
        // second drawing would miss those pixels and leave the old lines on the screen.
        if (origin_xor_shown != 0)
            draw_origin_crosshair();
        set_ruler_origin(at);
        draw_origin_crosshair();
    }
    OktInitCursor();
    // Redrawing the whole window removes the last crosshair and shows the rulers with their new
    // origin.
    invalidate_window(document);
}

} // namespace

void ruler_click(OktEventRecord* event)
{
    DocumentRecord* document = front_document();
    if (event == nullptr || document == nullptr || document->window == nullptr ||
        document->ruler_settings == nullptr || document->ruler_settings->shown == 0)
        return;
    // Each click starts with nothing drawn in exclusive-or. A flag left set from an earlier drag
    // would make the first erasing call draw a stray line.
    guide_xor_shown = 0;
    origin_xor_shown = 0;
    // The brush outline is drawn in exclusive-or too: taken away first, it
    // cannot be erased later over the guide lines drawn meanwhile.
    erase_brush_cursor_overlay();
    // Asked before the two lines below record this click, which would otherwise be compared with
    // itself and always count as double.
    const bool double_click = ruler_double_click(event->when, event->where);
    last_ruler_click_time = event->when;
    last_ruler_click_point = event->where;
    const OktRect port = document->window->portRect;
    const OktRect top = horizontal_ruler_strip(port);
    const OktRect left = vertical_ruler_strip(port);
    const OktRect corner = ruler_corner_box(port);
    if (OktPtInRect(event->where, &top)) {
        // With the modifier held, a click in the top ruler opens the units dialog and does not
        // touch the guides.
        if ((event->modifiers & kRulerUnitsModifier) != 0) {
            ruler_units_dialog();
            invalidate_window(document);
            return;
        }
        guide_band_click(document, *event, top, true, double_click);
    } else if (OktPtInRect(event->where, &left)) {
        guide_band_click(document, *event, left, false, double_click);
    } else if (OktPtInRect(event->where, &corner)) {
        corner_box_click(document, *event, double_click);
    }
}

// ---- commands ----------------------------------------------------------------

namespace {

// Flips one setting byte of the front document and brings what shows it up to date.
enum class ToggleShows { kNothing, kWindow, kWindowAndView };
void toggle_front_setting(uint8_t* (*setting)(DocumentRecord&), ToggleShows shows, int command_item)
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    // The accessor returns null when the document has no record for the setting, and the command
    // then does nothing.
    uint8_t* value = setting(*document);
    if (value == nullptr)
        return;
    *value = *value != 0 ? 0 : 1;
    if (shows != ToggleShows::kNothing)
        invalidate_window(document);
    if (shows == ToggleShows::kWindowAndView)
        update_view_transform(document);
    // A negative item means the setting has no command item whose state must follow it.
    if (command_item >= 0)
        set_command_item_state(command_item, *value);
    mark_changed(document);
    update_menus();
}

// This accessor and the three after it return the address of a byte inside the document's own
// record, so that one routine can flip any of the four settings.
uint8_t* rulers_shown_of(DocumentRecord& d)
{
    return d.ruler_settings != nullptr ? &d.ruler_settings->shown : nullptr;
}
uint8_t* ruler_snap_of(DocumentRecord& d)
{
    return d.ruler_settings != nullptr ? &d.ruler_settings->snap : nullptr;
}
uint8_t* guides_shown_of(DocumentRecord& d)
{
    return d.guides != nullptr ? &d.guides->shown : nullptr;
}
uint8_t* guide_snap_of(DocumentRecord& d)
{
    return d.guides != nullptr ? &d.guides->snap : nullptr;
}

} // namespace

void toggle_rulers()
{
    // The image area moves by the rulers' bands.
    toggle_front_setting(rulers_shown_of, ToggleShows::kWindowAndView, kRulersCommandItem);
}

void toggle_snap_to_rulers()
{
    // Snapping changes nothing on the screen, so nothing is redrawn.
    toggle_front_setting(ruler_snap_of, ToggleShows::kNothing, -1);
}

void toggle_guides()
{
    // Guides lie over the picture without moving it: the window is redrawn, but the view transform
    // stays.
    toggle_front_setting(guides_shown_of, ToggleShows::kWindow, kGuidesCommandItem);
}

void toggle_snap_to_guides()
{
    toggle_front_setting(guide_snap_of, ToggleShows::kNothing, kSnapToGuidesCommandItem);
}

void rulers_menu_text(uint8_t* out)
{
    // The text names what the command will do, so shown rulers give the "hide" wording. `out`
    // receives a Pascal string and needs room for 256 bytes.
    const DocumentRecord* document = front_document();
    const bool shown =
        document != nullptr && document->ruler_settings != nullptr && document->ruler_settings->shown != 0;
    OktGetIndString(out, kGeneralMessagesList, shown ? kHideRulersText : kShowRulersText);
}

void guides_menu_text(uint8_t* out)
{
    const DocumentRecord* document = front_document();
    const bool shown = document != nullptr && document->guides != nullptr && document->guides->shown != 0;
    OktGetIndString(out, kGeneralMessagesList, shown ? kHideGuidesText : kShowGuidesText);
}

// ---- 'RULR' ------------------------------------------------------------------

namespace {

// Lays the settings out big-endian at fixed offsets: shown 0, snap 1, unit 2, origin 4 and 8,
// guides shown 12 and guide snap 13. decode_ruler_payload reads the same offsets, so the two must
// change together. Without a guides record the last two bytes are 0.
void encode_ruler_payload(const RulerSettings& rulers, const GuideSettings* guides,
                          uint8_t out[kRulerPayloadSize])
{
    out[0] = rulers.shown;
    out[1] = rulers.snap;
    store_be16(out + 2, uint16_t(rulers.unit));
    store_be32(out + 4, uint32_t(rulers.origin_x));
    store_be32(out + 8, uint32_t(rulers.origin_y));
    out[12] = guides != nullptr ? guides->shown : 0;
    out[13] = guides != nullptr ? guides->snap : 0;
}

void decode_ruler_payload(const uint8_t in[kRulerPayloadSize], RulerSettings* rulers, GuideSettings* guides)
{
    rulers->shown = in[0];
    rulers->snap = in[1];
    // The unsigned value is cast back to a signed one of the same width, as are the two origins
    // below, so negative numbers survive the trip.
    rulers->unit = int16_t(load_be16(in + 2));
    rulers->origin_x = int32_t(load_be32(in + 4));
    rulers->origin_y = int32_t(load_be32(in + 8));
    // Without a guides record the last two bytes are passed over.
    if (guides != nullptr) {
        guides->shown = in[12];
        guides->snap = in[13];
    }
}

} // namespace

// Returns a new handle that the caller takes over, or null when the document has no ruler settings
// or memory runs out.
OktHandle ruler_settings_to_handle(const DocumentRecord* document)
{
    if (document == nullptr || document->ruler_settings == nullptr)
        return nullptr;
    OktHandle handle = OktNewHandle(kRulerPayloadSize);
    if (handle == nullptr)
        return nullptr;
    encode_ruler_payload(*document->ruler_settings, document->guides, reinterpret_cast<uint8_t*>(*handle));
    // The payload was written in file order and is turned here, so the handle holds machine order,
    // which is what ruler_settings_from_handle expects.
    payload_to_machine_order(kChunkTypeRulers, handle);
    return handle;
}

void ruler_settings_from_handle(DocumentRecord* document, OktHandle handle)
{
    // A handle that is too short leaves the settings untouched; bytes beyond the payload size are
    // ignored.
    if (document == nullptr || document->ruler_settings == nullptr || handle == nullptr ||
        OktGetHandleSize(handle) < kRulerPayloadSize)
        return;
    // The conversion works in place, so it is done on a copy and the caller's handle keeps its
    // machine order.
    uint8_t file_order[kRulerPayloadSize];
    std::memcpy(file_order, *handle, sizeof file_order);
    payload_to_file_order(kChunkTypeRulers, file_order, kRulerPayloadSize);
    decode_ruler_payload(file_order, document->ruler_settings, document->guides);
}

void payload_to_machine_order(uint32_t type, OktHandle handle)
{
    // A type that is not in the table has index -1 and its data stay as they are. The converter's
    // result is not looked at: a block it refuses is unchanged too.
    if (const int index = resource_type_index(type); index >= 0)
        convert_resource_byte_order(kToMachineOrder, index, OktGetHandleSize(handle), *handle);
}

void payload_to_file_order(uint32_t type, void* data, int32_t length)
{
    if (const int index = resource_type_index(type); index >= 0)
        convert_resource_byte_order(kToFileOrder, index, length, data);
}

// ---- binding -----------------------------------------------------------------

namespace {

// Gives a plain routine the form the command dispatcher calls. The call's arguments are ignored,
// and the result is true even when the routine found nothing to do.
template <void (*Command)()> bool run_ruler_command(const CommandCall&)
{
    Command();
    return true;
}

} // namespace

void bind_ruler_commands()
{
    bind_command_routine("toggle_rulers", &run_ruler_command<toggle_rulers>);
    bind_command_routine("toggle_snap_to_rulers", &run_ruler_command<toggle_snap_to_rulers>);
    bind_command_routine("toggle_guides", &run_ruler_command<toggle_guides>);
    bind_command_routine("toggle_snap_to_guides", &run_ruler_command<toggle_snap_to_guides>);
    // The units dialog needs no argument and can be run as a command. guide_options_dialog is not
    // bound here, because it has to be given a guide.
    bind_command_routine("ruler_units_dialog", &run_ruler_command<ruler_units_dialog>);
}
