// Equalize: the table, the histogram and its points, the percentage texts,
// the run on the effect frame and its token.
#include "effects/equalize.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "color/color_tables.h"
#include "effects/effect_frame.h"
#include "platform/okt_cursors.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "script/command_dispatch.h"
#include "script/token_payload.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "shell/progress.h"
#include "toolkit/user_abort.h"

namespace {

// The parameters shared by the whole effect: the histogram writes its points here,
// equalize_build_table reads them for the rows, and equalize_record puts them in the token.
EqualizeSettings g_equalize;
// Set by equalize_apply before run_effect, because the adjust and record callbacks take no such
// argument.
bool g_equalize_entire = false;

// Mask values lie in the lowest byte and so pass through the blue table; that works because
// equalize_prepare gives all the tables the same curve.
void equalize_row(void*, uint32_t* pixels, int32_t count, int32_t, int32_t, EffectFrameTarget target)
{
    if (target == EffectFrameTarget::kTransparency)
        apply_color_table_alpha(pixels, pixels, count);
    else
        apply_color_tables_rgb(pixels, pixels, count);
}

// The table into all four display tables.
void equalize_prepare(void*)
{
    ColorCorrectionTables* tables = color_correction_tables();
    equalize_build_table(tables->red);
    std::memcpy(tables->green, tables->red, sizeof tables->red);
    std::memcpy(tables->blue, tables->red, sizeof tables->red);
    std::memcpy(tables->alpha, tables->red, sizeof tables->red);
    clear_color_tables_identity();
}

// The entire-image option on the canvas: the whole picture, unmasked.
void equalize_adjust(EffectFrame* frame)
{
    // A floater keeps the scope it was given, even with the option on.
    if (!g_equalize_entire || frame->on_floater)
        return;
    // With the rectangle widened to the whole picture, mixing through the selection would still
    // hold back the unselected pixels, so it is turned off too.
    frame->blend = 0;
    frame->rect = OktRect{0, 0, frame->document->height, frame->document->width};
}

void equalize_record_current()
{
    equalize_record(g_equalize_entire);
}

uint32_t luminance(uint32_t p)
{
    // The weights add up to 100 and the 50 rounds, so white gives 25550 / 100 = 255 and the result
    // can index a 256-entry histogram.
    return (30 * ((p >> 16) & 0xFF) + 59 * ((p >> 8) & 0xFF) + 11 * (p & 0xFF) + 50) / 100;
}

} // namespace

EqualizeSettings& equalize_settings()
{
    return g_equalize;
}

bool equalize_display_identity(const EqualizeSettings& settings)
{
    return settings.black_point == 0 && settings.white_point == 255 &&
           settings.gamma_slider == kEqualizeGammaMiddle;
}

// Entries up to the black point become 0, those from the white point on 255, and a power curve
// joins them. If the points touch or cross, the curve loop has no entries and the last loop
// overwrites the first, leaving a step at the white point.
void equalize_build_table(uint8_t table[256])
{
    const int32_t b = std::clamp<int32_t>(g_equalize.black_point, 0, 255);
    const int32_t w = std::clamp<int32_t>(g_equalize.white_point, 0, 255);
    // A track of one pixel or less has no mid-tone position to divide by.
    const int32_t n = std::max<int32_t>(g_equalize.gamma_width, 2);
    const int32_t g = g_equalize.gamma;
    double e = 1.0;
    if (w - b >= 2) {
        // Scales the slider position 0..n-1 to the levels from b to w-1, rounded. With b 0, w 255,
        // n 101 and g 50, m is (12700 + 50) / 100 = 127.
        int32_t m = b + (g * (w - b - 1) + (n - 1) / 2) / (n - 1);
        // Kept strictly between the points, so that the exponent is finite.
        m = std::clamp(m, b + 1, w - 1);
        // Chosen so that level m maps to one half: its fraction raised to e is 0.5, which the loop
        // below turns into 128.
        e = -1.0 / std::log2(double(m - b) / double(w - b));
    }
    for (int32_t i = 0; i <= b; ++i)
        table[i] = 0;
    const double scale = 1.0 / double(w - b);
    for (int32_t i = b + 1; i < w; ++i) {
        const double v = std::trunc(255.0 * std::pow((i - b) * scale, e) + 0.5);
        table[i] = uint8_t(std::clamp(v, 0.0, 255.0));
    }
    for (int32_t i = w; i < 256; ++i)
        table[i] = 255;
}

void equalize_points_from_counts(const uint32_t counts[256], int16_t* black, int16_t* white)
{
    uint64_t total = 0;
    for (int i = 0; i < 256; ++i)
        total += counts[i];
    // One percent of the pixels is ignored at each end. For 1000 pixels the threshold is 10, so
    // the 11th darkest sets the black point; below 100 pixels it is 0 and the outermost used
    // levels count.
    const uint64_t threshold = total / 100;
    uint64_t sum = 0;
    for (int i = 0; i < 256; ++i) {
        sum += counts[i];
        if (sum > threshold) {
            *black = int16_t(i);
            break;
        }
    }
    sum = 0;
    for (int i = 255; i >= 0; --i) {
        sum += counts[i];
        if (sum > threshold) {
            *white = int16_t(i);
            break;
        }
    }
    // A single dominant level gives equal points, so they are moved one apart: 0 becomes 0 and 1,
    // 200 becomes 199 and 200.
    if (*black == *white) {
        if (*black == 0)
            *white = 1;
        else
            --*black;
    }
    // Counted pixels cannot cross the points; this catches an empty histogram, where neither loop
    // stores anything and the caller's old values remain.
    if (*white <= *black) {
        *black = 0;
        *white = 255;
    }
}

// Counts the whole rectangle, without regard to the selection, then stores new points in the
// shared settings. An empty rectangle succeeds with zero counts and the points untouched; false
// means the row buffer could not be had.
bool equalize_histogram(const EffectFrame& frame, uint32_t counts[256])
{
    std::fill(counts, counts + 256, 0u);
    const int32_t width = frame.rect.right - frame.rect.left;
    if (width <= 0 || frame.rect.bottom <= frame.rect.top)
        return true;
    std::vector<uint32_t> row;
    try {
        row.resize(size_t(width));
    } catch (const std::bad_alloc&) {
        alert_message(kEqualizeNoMemory);
        return false;
    }
    if (const OktCursor* watch = OktGetCursor(kOktWatchCursor))
        OktSetCursor(watch);
    uint8_t title[256] = {};
    OktGetIndString(title, kGeneralMessagesList, kEqualizeCountingTitle);
    progress_begin(title);
    const bool mask = frame.target == EffectFrameTarget::kMask;
    const int32_t height = frame.rect.bottom - frame.rect.top;
    for (int32_t y = frame.rect.top; y < frame.rect.bottom; ++y) {
        effect_frame_read_row(frame, int16_t(y), row.data());
        if (mask)
            for (uint32_t p : row)
                ++counts[p & 0xFF];
        else
            for (uint32_t p : row)
                ++counts[luminance(p)];
        // The count always runs to the end; the command reads the latch after it.
        (void)progress_update(
            uint16_t(std::min<int64_t>(int64_t(y - frame.rect.top) * 65536 / height, 0xFFFF)), 1);
    }
    progress_end();
    equalize_points_from_counts(counts, &g_equalize.black_point, &g_equalize.white_point);
    return true;
}

// Writes a length byte and six characters, so text needs seven bytes. 1234 gives "123.4%"; the
// clamp keeps the whole part within three digits.
void format_tenths_percent(int32_t tenths, uint8_t* text)
{
    tenths = std::clamp<int32_t>(tenths, 0, 9999);
    char digits[12]; // room for any int, so no compiler doubts the fit
    const int32_t whole = tenths / 10;
    std::snprintf(digits, sizeof digits, "%3d", int(whole));
    text[0] = 6;
    std::memcpy(text + 1, digits, 3);
    text[4] = '.';
    text[5] = uint8_t('0' + tenths % 10);
    text[6] = '%';
}

void equalize_gamma_format(OktFixed value, uint8_t* text, bool)
{
    // 16.16 fixed point to tenths of a percent, rounded: 0x8000 gives 500, shown as "50.0%". The
    // 64-bit product avoids overflow.
    const int64_t tenths = (int64_t(value) * 1000 + 0x8000) >> 16;
    format_tenths_percent(int32_t(tenths), text);
    // Without the leading blanks.
    int skip = 0;
    while (skip < text[0] && text[1 + skip] == ' ')
        ++skip;
    std::memmove(text + 1, text + 1 + skip, size_t(text[0] - skip));
    text[0] = uint8_t(text[0] - skip);
}

bool equalize_apply(bool entire_image)
{
    // Fails before any setting is touched.
    if (!alloc_color_tables())
        return false;
    g_equalize_entire = entire_image;
    EffectRoad road;
    road.token = kEqualizeToken;
    road.progress_title = kEqualizeProgressTitle;
    road.operation = equalize_row;
    road.prepare = equalize_prepare;
    road.adjust = equalize_adjust;
    road.record = equalize_record_current;
    road.confirm_always = true;
    // Run as from a script, so the road needs no dialog here; confirm_always still has a layer
    // conversion confirmed.
    const bool done = run_effect(road, 1);
    // Done on every outcome, so this curve does not stay in the shared tables after a cancel or
    // failure.
    identity_color_tables();
    return done;
}

void equalize_record(bool entire_image)
{
    // The gamma position is recorded with its track width, since equalize_build_table can only
    // interpret it against that width. The chain stops at the first write that fails.
    const EqualizeSettings& s = g_equalize;
    ScriptTokenSink sink(nullptr);
    (void)(sink.header(kEqualizeToken, 0, kEqualizeTokenLength) && sink.word(entire_image ? 1 : 0) &&
           sink.word(s.black_point) && sink.word(s.white_point) && sink.word(s.gamma) &&
           sink.word(s.gamma_width));
}

void bind_equalize_commands()
{
    bind_command_routine("equalize_dialog", [](const CommandCall&) {
        equalize_dialog(0);
        return true;
    });
}
