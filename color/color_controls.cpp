// color/color_controls.cpp: the colour swatches, read-outs and sliders.
#include "color/color_controls.h"

#include "color/color_palette_controls.h"
#include "color/color_services.h"
#include "color/current_colors.h"
#include "layers/fill_source.h"
#include "platform/okt_resources.h"
#include "raster/pixel_colour.h"
#include "script/command_binding.h"
#include "script/state_binding.h"

// Sends the current colours to the bound palette items by state id and takes slider movement back
// in. Outward, the active slot is split into three bytes that go into color_slider_values and on
// to the slider states. Inward, set_color_slider stores one value at a time and
// apply_color_sliders packs the three into a colour word for the slot. g_sliders_hls decides how
// both directions read the three values, so flag and values have to change together.
int32_t color_slider_values[3] = {};

namespace {

constexpr int kSliderStates[3] = {kStateColorRed, kStateColorGreen, kStateColorBlue};
// The slider titles of string list 400: from 202 in HLS mode, 205 in RGB
// mode; their short texts ten items later.
constexpr int16_t kTitleList = 400;
constexpr int16_t kHlsTitles = 202, kRgbTitles = 205, kShortTextOffset = 10;
// The command indexes whose bound items show the two modes.
constexpr int16_t kSlidersHsvCommandIndex = 143;
constexpr int16_t kInfoModeCommandIndex = 102;

// Independent of g_sliders_hls: the read-out can show one colour model while the sliders work in
// the other.
int16_t g_info_mode = kColorInfoHsvPercent;
uint8_t g_sliders_hls = 0;

bool draw_now(int16_t mode)
{
    return mode == kColorDrawNow;
}

// The active slot's three slider components: red, green, blue, or hue,
// saturation, lightness.
void slider_components(int32_t out[3])
{
    // The HLS word holds its components at shifts 24, 16 and 8, the RGB word at 16, 8 and 0, so
    // the first shift is all that differs. RGB 0x00102030 gives 16, 32, 48. The slot is read
    // unchecked here; the caller tests it for null.
    const uint32_t word = g_sliders_hls ? *current_color_slot_hls : *current_color_slot;
    const int first_shift = g_sliders_hls ? 24 : 16;
    for (int i = 0; i < 3; ++i)
        out[i] = int32_t((word >> (first_shift - 8 * i)) & 0xFF);
}

} // namespace

void refresh_color_controls(bool primary, int16_t mode)
{
    // The ring, the triangle and the hue picker show the active slot.
    if (current_color_slot != nullptr && primary == primary_slot_active())
        redraw_color_pickers(draw_now(mode));
    // The secondary colour has a single swatch state, so the work ends here for it.
    if (!primary) {
        redraw_state_objects(kStateBackgroundColor, draw_now(mode));
        return;
    }
    redraw_state_objects(kStateCurrentColor, draw_now(mode));
    redraw_state_objects(kStateCurrentColor2, draw_now(mode));
    redraw_state_objects(kStateFillPreview, draw_now(mode));
    // Unlike the redraws above, which just name a state, this reads the slot and so needs the null
    // test.
    if (current_color_slot != nullptr)
        set_state_color(kStateCurrentColor, *current_color_slot, draw_now(mode));
    if (get_fill_source() == kFillSourceColor)
        redraw_state_objects(kStateFillSelector, draw_now(mode));
}

void show_color_numbers(int16_t mode)
{
    if (current_color_slot == nullptr)
        return;
    const uint32_t rgb = *current_color_slot, hls = *current_color_slot_hls;
    const bool now = draw_now(mode);
    set_state_value(kStateColorRed, int16_t((rgb >> 16) & 0xFF), now);
    set_state_value(kStateColorGreen, int16_t((rgb >> 8) & 0xFF), now);
    set_state_value(kStateColorBlue, int16_t(rgb & 0xFF), now);
    // Hue is scaled by 256 and the next two by 255. Byte 255 therefore reads 99 for hue, which
    // keeps the end of the circle distinct from its start at 0, but 100 for saturation and
    // lightness.
    set_state_value(kStateColorHue, int16_t((((hls >> 24) & 0xFF) * 100) >> 8), now);
    set_state_value(kStateColorSaturation, int16_t(((hls >> 16) & 0xFF) * 100 / 255), now);
    set_state_value(kStateColorValue, int16_t(((hls >> 8) & 0xFF) * 100 / 255), now);
    redraw_state_objects(kStateInfoTopLeft, now);
    redraw_state_objects(kStateInfoBottomRight, now);
}

void sync_color_sliders()
{
    if (current_color_slot == nullptr)
        return;
    int32_t components[3];
    slider_components(components);
    for (int i = 0; i < 3; ++i) {
        // The comparison is on the full 16.16 value, so a slider resting between two steps is
        // snapped: one at 0x7F8000 with a component of 127 is set to 0x7F0000.
        const int32_t value = components[i] << 16;
        if (value == color_slider_values[i])
            continue;
        color_slider_values[i] = value;
        set_state_fixed(kSliderStates[i], value, true);
    }
}

void set_color_slider(int index, int32_t value)
{
    // An index outside 0..2 is dropped, which protects both arrays. The value is stored without a
    // range check, and the current colour stays as it is until apply_color_sliders runs.
    if (index < 0 || index > 2)
        return;
    color_slider_values[index] = value;
    set_state_fixed(kSliderStates[index], value, true);
}

void apply_color_sliders()
{
    // Adding 0x8000 rounds to the nearest whole component: 0x7F8000 (127.5) becomes 128, while
    // 0x7F7FFF stays 127.
    uint32_t c[3];
    for (int i = 0; i < 3; ++i)
        c[i] = uint32_t(((color_slider_values[i] + 0x8000) >> 16) & 0xFF);
    // Components 128, 255, 64 pack to 0x80FF4000 in HLS, whose low byte stays zero, and to
    // 0x0080FF40 in RGB.
    if (g_sliders_hls)
        set_current_color_hls(c[0] << 24 | c[1] << 16 | c[2] << 8, kColorInvalidate);
    else
        set_current_color(c[0] << 16 | c[1] << 8 | c[2], kColorInvalidate);
}

int16_t color_info_mode()
{
    return g_info_mode;
}

bool color_sliders_show_hsv()
{
    return g_sliders_hls != 0;
}

void toggle_color_info_hsv()
{
    // The flag flips first because the title choice and sync_color_sliders below both read it.
    g_sliders_hls = g_sliders_hls ? 0 : 1;
    set_command_item_state(kSlidersHsvCommandIndex, g_sliders_hls);
    // HLS takes titles 202..204 with short texts 212..214, RGB takes 205..207 with 215..217.
    const int16_t base = g_sliders_hls ? kHlsTitles : kRgbTitles;
    for (int i = 0; i < 3; ++i) {
        uint8_t text[256] = {};
        OktGetIndString(text, kTitleList, int16_t(base + i));
        set_state_objects_label(kSliderStates[i], text);
        OktGetIndString(text, kTitleList, int16_t(base + kShortTextOffset + i));
        set_state_objects_text(kSliderStates[i], text);
    }
    // One colour has different components in the two models. Without this reload the next
    // apply_color_sliders would pack the old red, green and blue as hue, saturation and lightness,
    // or the reverse.
    sync_color_sliders();
}

void toggle_hsv_rgb_square(uint16_t modifiers)
{
    // A modifier leads to hexadecimal from either other mode. Once in hexadecimal, a call with or
    // without a modifier falls to the else branch and returns to HSV percent.
    if (modifiers != 0 && g_info_mode != kColorInfoHex)
        g_info_mode = kColorInfoHex;
    else
        g_info_mode = g_info_mode == kColorInfoHsvPercent ? kColorInfoRgb : kColorInfoHsvPercent;
    redraw_state_objects(kStateCurrentColor, false);
    redraw_state_objects(kStateCurrentColor2, false);
    set_command_item_state(kInfoModeCommandIndex, g_info_mode == kColorInfoHsvPercent ? 1 : 0);
}
