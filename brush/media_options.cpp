// brush/media_options.cpp: impasto, liquid-ink, resaturation taper, wind
// direction and clone-colour options.
#include "brush/media_options.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "brush/brush_params.h"
#include "brush/brushstate_services.h"
#include "brush/method_categories.h"
#include "brush/paint_procs.h"
#include "brush/stroke_driver.h"
#include "brush/variant_record.h"
#include "platform/okt_events.h"
#include "platform/okt_geometry.h"
#include "platform/okt_raster.h"
#include "platform/okt_regions.h"
#include "platform/okt_resources.h"
#include "script/recording.h"
#include "script/script_token.h"
#include "script/state_binding.h"
#include "script/state_groups.h"
#include "shell/toolbox.h"

namespace {

// Parameter ids and tokens.
constexpr int16_t kParamUseCloneColor = 18;
constexpr int16_t kParamResatTaper = 44;
constexpr int16_t kParamImpastoDrawTo = 119;
constexpr int16_t kParamImpastoDepthMethod = 120;
constexpr int16_t kParamImpastoInvert = 121;
constexpr int16_t kParamImpastoNegativeDepth = 122;
constexpr int16_t kParamLiquidInkType = 133;

// States.
constexpr int kStateBackgroundColor = 4;
constexpr int kStateBrushDryout = 42;
constexpr int kStateLiquidInkType = 50;
constexpr int kStateCurrentColor = 126;
constexpr int kStateImpastoDepthMethod = 205;
constexpr int kStateImpastoDrawTo = 206;
constexpr int kStateImpastoInvert = 207;
constexpr int kStateImpastoNegativeDepth = 208;
constexpr int kStateUseCloneColor = 330;
constexpr int kStateWindDirection = 350;
constexpr int kStateWindDirectionIndicator = 351;
constexpr int kStateCloneColorInUse = 395;

// The controls that only mean something while depth is drawn, in the order
// they are visited: Expression Depth, Expression Depth Invert, Impasto Depth
// Method, Impasto Invert, Impasto Negative Depth, Impasto Depth, Impasto
// Smoothing, Impasto Plow.
constexpr int kDepthControlStates[] = {152, 153, 205, 207, 208, 204, 209, 210};

// The string that holds the indicator text's format.
constexpr int16_t kTitlesList = 400;
constexpr int16_t kWindTextItem = 106;

constexpr int16_t kCloneToolNumber = 1;
constexpr int16_t kCloneMethodCategory = 5;

constexpr float kFullTurn = 6.2831855f;
constexpr double kMinDragDistance = 3.0;
// Pixel coordinates are 16-bit.
constexpr int32_t kMaxPictureSide = 0x7FFF;

// The taper slider value is the brush parameters' slider of parameter 44.
OktFixed& g_resat_taper = brush_param_sliders.resat_taper;

// Turns a mode into the draw-now argument of the state setters: 0 gives true, any other value
// false.
bool draws(int16_t mode)
{
    return mode == 0;
}

void set_mask_bit(int16_t bit, bool on)
{
    // Changes the given bit and keeps the others: with a mask of 3, setting bit 4 gives 7 and
    // clearing bit 1 gives 2.
    const int16_t mask = current_variant.z_drawing_mask;
    current_variant.z_drawing_mask = int16_t(on ? (mask | bit) : (mask & ~bit));
}

// Sets or clears one impasto flag bit and broadcasts it.
void apply_impasto_flag(int16_t bit, int state, int16_t flag)
{
    set_mask_bit(bit, flag != 0);
    set_state_flag(state, flag != 0 ? 1 : 0, true);
}

void apply_resat_taper(OktFixed value, bool draw_now)
{
    // Clamped before use, so the slider value, the variant and the broadcast agree even when the
    // caller passes a value out of range.
    g_resat_taper = std::clamp<OktFixed>(value, 0, kResatTaperOff);
    if (g_resat_taper == kResatTaperOff) {
        // Only the switch is cleared; the stored distance survives.
        current_variant.tapering_resat = 0;
    } else {
        current_variant.tapering_resat = 1;
        // The slider is logarithmic: 0 gives a distance of 1, and 0x10000 (1.0) gives e, about
        // 2.718.
        current_variant.resat_taper_dist = float(std::exp(double(g_resat_taper) / 65536.0));
    }
    set_state_fixed(kStateBrushDryout, g_resat_taper, draw_now);
}

// Digits a width or precision may have: printf pads to a width of billions
// as readily as to 3, and counts every character even when few are kept.
constexpr size_t kMaxFormatDigits = 2;

// The number of digits at `p`, or kMaxFormatDigits + 1 when there are more.
size_t digits_at(const char* p)
{
    size_t n = 0;
    // Stops after a third digit, which is enough to show the caller that there are too many. The
    // terminating zero is no digit, so the scan cannot run past the end.
    while (n <= kMaxFormatDigits && p[n] >= '0' && p[n] <= '9')
        ++n;
    return n;
}

// Length of a printf conversion at `p` (just after its '%') that takes one
// int: flags, a width and a precision of at most two digits, then 'd' or
// 'i'; 0 for anything else, '*' and length modifiers included.
size_t int_conversion_length(const char* p)
{
    size_t n = 0;
    // The test for the terminator is needed because strchr also finds the closing zero of its own
    // string; without it the loop would walk off the end of the text.
    while (p[n] != '\0' && std::strchr("-+ #0", p[n]) != nullptr)
        ++n;
    // Leading zeros were already taken as flags, so "05d" reads as the flag 0 and the width 5.
    const size_t width = digits_at(p + n);
    if (width > kMaxFormatDigits)
        return 0;
    n += width;
    if (p[n] == '.') {
        ++n;
        const size_t precision = digits_at(p + n);
        if (precision > kMaxFormatDigits)
            return 0;
        n += precision;
    }
    // The added 1 counts the conversion letter: "03d" gives 3, while "ld" gives 0 because of its
    // length modifier.
    return p[n] == 'd' || p[n] == 'i' ? n + 1 : 0;
}

// True when the text is a printf format that reads exactly one int.
bool is_single_int_format(const char* text)
{
    int conversions = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p != '%')
            continue;
        // A doubled percent sign prints one sign and reads no argument, so both characters are
        // skipped uncounted.
        if (p[1] == '%') {
            ++p;
            continue;
        }
        const size_t length = int_conversion_length(p + 1);
        if (length == 0)
            return false;
        ++conversions;
        // Leaves p on the conversion letter, and the loop's own step moves past it. So "%3d%%"
        // counts one conversion and passes, while "%d %d" counts two and fails.
        p += length;
    }
    return conversions == 1;
}

// The format must have passed is_single_int_format or be the built-in one, since exactly one int
// is supplied.
std::string format_degrees(const char* format, int32_t degrees)
{
    char text[256];
    const int n = std::snprintf(text, sizeof text, format, int(degrees));
    if (n < 0)
        return {};
    // snprintf returns the length the full text would have had, which can exceed the buffer, so
    // the length is capped at the 255 characters actually kept.
    return std::string(text, std::min<size_t>(size_t(n), sizeof text - 1));
}

// Live mouse source for a drag: each call asks the event layer afresh and nothing is kept between
// calls.
class EventWindPointer final : public WindPointer {
  public:
    bool StillDown() override { return OktStillDown(); }
    OktPoint Mouse() override
    {
        OktPoint p;
        OktGetMouse(&p);
        return p;
    }
};

// 64 bits wide because arrow_corners multiplies before it divides: half of the largest side in
// 16.16 is close to 2^30, and four times that no longer fits 32 bits.
struct DialPoint {
    int64_t x, y; // 16.16
};

OktPoint pixel_of(DialPoint p)
{
    // Adding half a pixel before the shift rounds to the nearest pixel: 2.5 is 0x28000, becomes
    // 0x30000 and gives 3. The vertical coordinate comes first in OktPoint.
    return OktPoint{int16_t((p.y + 0x8000) >> 16), int16_t((p.x + 0x8000) >> 16)};
}

uint32_t* pixel_at(const WindIndicatorPicture& picture, int32_t x, int32_t y)
{
    // Widened before the multiplication, so the row offset is not limited to 32 bits.
    return picture.pixels + int64_t(y) * picture.row_words + x;
}

void paint_pixel(const WindIndicatorPicture& picture, int32_t x, int32_t y, uint32_t rgb)
{
    // Clipping here lets callers paint shapes that reach over the edge, such as the centre mark on
    // a very small picture.
    if (x < 0 || y < 0 || x >= picture.width || y >= picture.height)
        return;
    // The top byte must survive, because wind_indicator_click reads it later to tell whether a
    // click hit the control's shape.
    uint32_t* px = pixel_at(picture, x, y);
    *px = (*px & 0xFF000000u) | rgb;
}

// The seven corners of the arrow from the centre along the angle.
void arrow_corners(const WindIndicatorPicture& picture, float angle, OktPoint out[7])
{
    // A NaN or infinite angle would give corners that cannot be converted to integers, so the
    // arrow points right instead.
    if (!std::isfinite(angle))
        angle = 0.0f;
    const double c = std::cos(double(angle));
    const double s = std::sin(double(angle));
    // Shifting by 15 rather than 16 halves the side while converting it: a width of 40 gives 20.0.
    const DialPoint centre{int64_t(picture.width) << 15, int64_t(picture.height) << 15};
    // Runs from the centre to the edge along the angle. The vertical part is negated because rows
    // count downward while angles turn counter-clockwise.
    const DialPoint v{int64_t(std::trunc((picture.width - 1) / 2.0 * c * 65536.0)),
                      int64_t(std::trunc(-(picture.height - 1) / 2.0 * s * 65536.0))};
    // At right angles to the arrow and 2 pixels long, so the arrow's thickness does not depend on
    // the picture's size.
    const DialPoint w{int64_t(std::trunc(2.0 * s * 65536.0)), int64_t(std::trunc(2.0 * c * 65536.0))};
    // centre + a v + b w, with a and b in quarters.
    auto at = [&](int a, int b) {
        return pixel_of({centre.x + (v.x * a + w.x * b) / 4, centre.y + (v.y * a + w.y * b) / 4});
    };
    // The corners go once round the outline. The shaft spans three quarters of v on either side of
    // the centre and reaches 1 pixel sideways (2 quarters of 2 pixels); the barbs reach 3 pixels,
    // and the tip lies at the full length of v.
    out[0] = at(-3, -2);
    out[1] = at(3, -2);
    out[2] = at(3, -6);
    out[3] = at(4, 0);
    out[4] = at(3, 6);
    out[5] = at(3, 2);
    out[6] = at(-3, 2);
}

} // namespace

int16_t impasto_draw_to_choice(int16_t mask)
{
    if ((mask & kDrawToColor) != 0 && (mask & kDrawToDepth) != 0)
        return 2;
    return (mask & kDrawToDepth) != 0 ? 1 : 0;
}

void change_impasto_draw_to(int16_t choice)
{
    switch (choice) {
    case 0:
        set_mask_bit(kDrawToDepth, false);
        set_mask_bit(kDrawToColor, true);
        break;
    case 1:
        set_mask_bit(kDrawToColor, false);
        set_mask_bit(kDrawToDepth, true);
        break;
    case 2:
        set_mask_bit(kDrawToColor, true);
        set_mask_bit(kDrawToDepth, true);
        break;
    default:
        // Leaves before anything is selected, enabled or recorded.
        return;
    }
    select_paint_procs();
    // Read back from the finished mask: true for choices 1 and 2, false for 0.
    const bool depth = (current_variant.z_drawing_mask & kDrawToDepth) != 0;
    for (int state : kDepthControlStates)
        enable_state_objects(depth, state, true);
    record_param16(kParamImpastoDrawTo, current_variant.z_drawing_mask);
}

void play_impasto_draw_to(int16_t mask)
{
    current_variant.z_drawing_mask = mask;
    // Broadcasts the derived choice rather than the mask, whose other bits mean nothing to the
    // pop-up.
    set_state_value(kStateImpastoDrawTo, impasto_draw_to_choice(mask), false);
}

void change_impasto_depth_method(int16_t index)
{
    // The limits are method numbers, so each is lowered by 1 to compare with an item index. Index
    // -1 therefore passes and stores the default method.
    if (index < kDepthDefault - 1 || index > kDepthPenWeaving - 1)
        return;
    current_variant.z_drawing_type = int16_t(index + 1);
    select_paint_procs();
    record_param16(kParamImpastoDepthMethod, current_variant.z_drawing_type);
}

void play_impasto_depth_method(int16_t method)
{
    if (method < kDepthDefault || method > kDepthPenWeaving)
        return;
    current_variant.z_drawing_type = method;
    // Back from method to item index: method 5 shows item 4, and method 0 gives -1.
    set_state_value(kStateImpastoDepthMethod, int16_t(method - 1), false);
}

void change_impasto_invert(int16_t /*ignored*/, int16_t flag)
{
    set_mask_bit(kDrawToInvert, flag != 0);
    // The flag is reduced to 0 or 1, so the recorded value matches the broadcast one whatever
    // non-zero value came in.
    record_param16(kParamImpastoInvert, flag != 0 ? 1 : 0);
    set_state_flag(kStateImpastoInvert, flag != 0 ? 1 : 0, true);
}

void change_impasto_negative_depth(int16_t /*ignored*/, int16_t flag)
{
    set_mask_bit(kDrawToSubtract, flag != 0);
    record_param16(kParamImpastoNegativeDepth, flag != 0 ? 1 : 0);
    set_state_flag(kStateImpastoNegativeDepth, flag != 0 ? 1 : 0, true);
}

void set_impasto_invert(int16_t flag)
{
    // Goes through the shared helper, which records nothing, so playing a script does not add a
    // second token to the handler's.
    apply_impasto_flag(kDrawToInvert, kStateImpastoInvert, flag);
}

void set_impasto_negative_depth(int16_t flag)
{
    apply_impasto_flag(kDrawToSubtract, kStateImpastoNegativeDepth, flag);
}

void change_liquid_ink_type(int16_t index)
{
    // Out-of-range items are refused before the variant changes. Item 0 stands for the first type,
    // so there is no -1 here as there is for the depth method.
    if (index < kInkPlusColor - 1 || index > kInkPresoftenedInkPlusColor - 1)
        return;
    current_variant.liquid_ink_type = int16_t(index + 1);
    set_state_value(kStateLiquidInkType, index, true);
    update_method_popups();
    // Records the item index, not the stored type, which is one higher. The depth method does the
    // opposite and records the method, so the two conventions must not be mixed.
    record_param16(kParamLiquidInkType, index);
    update_brush_caution();
}

OktFixed& resat_taper_value()
{
    // Hands out the variable itself, so a slider can write to it directly. Such a write is neither
    // clamped nor copied to the variant until an apply step runs.
    return g_resat_taper;
}

void set_resat_taper(OktFixed value)
{
    apply_resat_taper(value, true);
}

void resat_taper_slider_action()
{
    // The slider value is both input and output here: applying it to itself clamps it and brings
    // the variant's fields into line.
    apply_resat_taper(g_resat_taper, false);
}

void record_resat_taper()
{
    record_param32(kParamResatTaper, g_resat_taper);
    set_state_fixed(kStateBrushDryout, g_resat_taper, true);
}

OktFixed refresh_resat_taper()
{
    if (current_variant.tapering_resat > 1)
        current_variant.tapering_resat = 0;
    // Off is the starting answer and is replaced only when tapering is on and the distance has a
    // usable logarithm.
    g_resat_taper = kResatTaperOff;
    if (current_variant.tapering_resat == 1) {
        // Reverses the exponential in apply_resat_taper. The added half rounds positive values to
        // the nearest step: a distance of 1 gives 0, and e gives 65536.
        const double value = std::log(double(current_variant.resat_taper_dist)) * 65536.0 + 0.5;
        // A distance of 0 gives minus infinity and a negative one NaN; both keep the off value.
        // Distances between 0 and 1 have negative logarithms and clamp to 0, those above e^10
        // (about 22026) to the top.
        if (std::isfinite(value))
            g_resat_taper = OktFixed(std::clamp(std::trunc(value), 0.0, double(kResatTaperOff)));
    }
    return g_resat_taper;
}

int32_t wind_direction_degrees(float radians)
{
    // Converts to degrees in 16.16: a quarter turn, about 1.5708, becomes roughly 90 * 65536.
    const float scaled = radians * 57.29578f * 65536.0f + 0.5f;
    // -0x8000 is minus half a degree. Anything nearer to 0 than that still rounds to 0, and the
    // test also keeps NaN and infinity away from the integer conversion.
    if (!std::isfinite(scaled) || scaled <= -0x8000)
        return 0;
    // Anything at or past a full turn shows 359; keep the sum inside 32 bits.
    const int64_t sum = int64_t(std::min(scaled, float(360 << 16))) + 0x8000;
    if (sum < 0)
        return 0;
    // Together with the half added above, this rounds to whole degrees: 89.6 shows 90. An angle of
    // 359.7 would round to 360 and is held at 359.
    return int32_t(std::min<int64_t>(sum >> 16, 359));
}

std::string wind_direction_text(int32_t degrees, const uint8_t* localized)
{
    if (localized != nullptr && localized[0] != 0) {
        // The first byte is the length and the text starts after it, with no terminator, so it is
        // copied into a string before being scanned.
        const std::string format(reinterpret_cast<const char*>(localized + 1), localized[0]);
        // The check stops at a zero byte, so a text with one inside is refused rather than judged
        // by its first part. Both tests must pass before the text reaches snprintf, which would
        // read arguments that were not supplied.
        if (format.find('\0') == std::string::npos && is_single_int_format(format.c_str())) {
            const std::string text = format_degrees(format.c_str(), degrees);
            if (!text.empty())
                return text;
        }
    }
    return format_degrees(kWindDirectionFormat, degrees);
}

void update_wind_direction_text(int16_t mode)
{
    // Zeroed so that, if the lookup writes nothing, the length byte is 0 and the built-in format
    // is used.
    uint8_t localized[256] = {};
    OktGetIndString(localized, kTitlesList, kWindTextItem);
    const std::string text =
        wind_direction_text(wind_direction_degrees(current_variant.diffuse_direction), localized);
    uint8_t counted[256] = {};
    // Builds a counted string, whose single length byte can hold no more than 255.
    counted[0] = uint8_t(std::min<size_t>(text.size(), 255));
    std::memcpy(counted + 1, text.data(), counted[0]);
    set_state_text(kStateWindDirectionIndicator, counted, draws(mode));
}

bool wind_indicator_draw(const WindIndicatorPicture& picture)
{
    // The side limit keeps every pixel position within OktPoint's 16-bit coordinates, and a row
    // step shorter than the width would make rows overlap.
    if (picture.pixels == nullptr || picture.width <= 0 || picture.height <= 0 ||
        picture.width > kMaxPictureSide || picture.height > kMaxPictureSide ||
        picture.row_words < picture.width)
        return false;
    // Repaints the whole picture first, which removes the arrow of the previous angle.
    for (int32_t y = 0; y < picture.height; ++y)
        for (int32_t x = 0; x < picture.width; ++x)
            paint_pixel(picture, x, y, kWindIndicatorGrey);

    OktPoint corners[7];
    arrow_corners(picture, current_variant.diffuse_direction, corners);
    OktRegion* arrow = OktNewRgn();
    // When no region can be had, the picture has already been painted grey, but the result is
    // false.
    if (arrow == nullptr)
        return false;
    OktRasterPolygon(arrow, corners);
    // Tests each pixel against the region, so the cost grows with the picture's area.
    for (int32_t y = 0; y < picture.height; ++y)
        for (int32_t x = 0; x < picture.width; ++x)
            if (OktPtInRgn(OktPoint{int16_t(y), int16_t(x)}, arrow))
                paint_pixel(picture, x, y, kWindIndicatorArrow);
    OktDisposeRgn(arrow);

    const int32_t cx = picture.width / 2;
    const int32_t cy = picture.height / 2;
    // A square of 7 by 7 pixels around the middle; paint_pixel drops the part that does not fit.
    for (int32_t y = cy - 3; y <= cy + 3; ++y)
        for (int32_t x = cx - 3; x <= cx + 3; ++x)
            paint_pixel(picture, x, y, kWindIndicatorArrow);
    return true;
}

WindPointer& event_wind_pointer()
{
    // One shared object for the whole run; it holds no data, so drags cannot disturb each other
    // through it.
    static EventWindPointer pointer;
    return pointer;
}

bool wind_indicator_click(const WindIndicatorPicture& picture, OktPoint where, WindPointer& pointer)
{
    if (picture.pixels == nullptr || !OktPtInRect(where, &picture.rect))
        return false;
    const int32_t px = where.h - picture.rect.left;
    const int32_t py = where.v - picture.rect.top;
    // The rect may be larger than the picture, so being inside the rect does not yet prove that
    // there is a pixel to read.
    if (px < 0 || py < 0 || px >= picture.width || py >= picture.height)
        return false;
    if ((*pixel_at(picture, px, py) >> 24) == 0xFF)
        return false;

    // The centre is kept in the rect's coordinates, the ones Mouse() reports in. The halves are
    // whole pixels: a width of 41 gives 20.
    const double cx = picture.rect.left + picture.width / 2;
    const double cy = picture.rect.top + picture.height / 2;
    OktPoint last = where;
    // Lets the first position through even though it equals the click point, so a click without
    // movement also sets the angle.
    bool first = true;
    while (pointer.StillDown()) {
        const OktPoint mouse = pointer.Mouse();
        // The loop polls until release; a resting mouse gives nothing new to compute.
        if (!first && mouse == last)
            continue;
        first = false;
        last = mouse;
        const double dx = mouse.h - cx;
        const double dy = mouse.v - cy;
        // Close to the centre a one-pixel move swings the angle widely, and at the centre itself
        // there is no direction at all.
        if (std::sqrt(dx * dx + dy * dy) < kMinDragDistance)
            continue;
        // The vertical distance is negated because it grows downward. atan2 answers from -pi to
        // pi, and a turn is added to negative results: straight down gives -1.571, stored as about
        // 4.712 (270 degrees).
        float angle = std::atan2(float(-dy), float(dx));
        if (angle < 0)
            angle += kFullTurn;
        if (angle != current_variant.diffuse_direction) {
            current_variant.diffuse_direction = angle;
            redraw_state_objects(kStateWindDirection, false);
            // Mode 1 only marks the text for redrawing, so the drag does not wait for it to be
            // drawn.
            update_wind_direction_text(1);
        }
    }
    // Recorded once, after release, so a whole drag leaves one entry however many angles it passed
    // through.
    record_wind_direction();
    return true;
}

void toggle_use_clone_color()
{
    // Any non-zero value turns to 0, so the field holds 0 or 1 afterwards.
    current_variant.clone_sample = current_variant.clone_sample == 0 ? 1 : 0;
    record_param16(kParamUseCloneColor, current_variant.clone_sample);
    set_state_value(kStateUseCloneColor, current_variant.clone_sample, true);
    apply_clone_colour_controls(current_tool);
    // The clone controls stay enabled for a brush of the clone method even when the option has
    // just been switched off.
    enable_clone_controls(current_brush_method() == kCloneMethodCategory || current_variant.clone_sample == 1,
                          true);
}

void apply_clone_colour_controls(int16_t tool)
{
    // Depends on both the option and the tool, so a change of either has to run this again to keep
    // the colour controls right.
    const bool replaced = current_variant.clone_sample == 1 && tool == kCloneToolNumber;
    enable_state_objects(!replaced, kStateCurrentColor, true);
    enable_state_objects(!replaced, kStateBackgroundColor, true);
    set_state_flag(kStateCloneColorInUse, replaced ? 1 : 0, true);
}

void set_use_clone_color(int16_t flag)
{
    // Reduced to 0 or 1 because the test in apply_clone_colour_controls compares with exactly 1.
    current_variant.clone_sample = flag != 0 ? 1 : 0;
    set_state_value(kStateUseCloneColor, current_variant.clone_sample, true);
    apply_clone_colour_controls(current_tool);
}
