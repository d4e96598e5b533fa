// color/current_colors.cpp: the two colour slots, the active slot and the
// paint colours that follow them.
#include "color/current_colors.h"

#include <utility>

#include "brush/brush_state.h"
#include "color/color_controls.h"
#include "color/color_services.h"
#include "color/color_tokens.h"
#include "fileio/separations.h"
#include "layers/layer_services.h"
#include "materials/gradation.h"
#include "platform/okt_colorpicker.h"
#include "raster/pixel_colour.h"
#include "script/state_binding.h"
#include "shapes/vector/shape_colors.h"
#include "shell/alerts.h"
#include "shell/front_document.h"

// Holds the primary and secondary colours and keeps what depends on them in step: paint colours,
// engine, text layer, shapes, controls and gradation. The active slot is known only by two
// pointers into it, which make_active moves together, and most entry points run init_color_slots
// first if they are still null. set_current_color and its HLS twin store into the active slot and
// pass through propagate_active_color, which also records a token; apply_current_color spreads the
// colour without recording. Slots keep the colour as chosen, and only the paint colours are
// converted for printing.
ColorSlot primary_slot;
// White in both forms: lightness 255 in bits 8 to 15 with hue and saturation 0, and 255 in all
// three RGB channels.
ColorSlot secondary_slot{0x0000FF00, 0x00FFFFFF};
uint32_t* current_color_slot_hls = nullptr;
uint32_t* current_color_slot = nullptr;

namespace {

constexpr int16_t kNoMemoryMessage = 11;

uint8_t g_printable_only = 0;

ColorSlot& active_slot()
{
    // Compared by address, not by colour. A null pointer falls to the primary slot, as it does in
    // primary_slot_active.
    return current_color_slot == &secondary_slot.rgb ? secondary_slot : primary_slot;
}

void make_active(ColorSlot& slot)
{
    current_color_slot_hls = &slot.hls;
    current_color_slot = &slot.rgb;
}

// The paint colour of a slot, converted while printable colours only is on.
uint32_t paint_form(uint32_t rgb)
{
    // Applied to paint colours only. Were a converted colour written back to its slot, turning the
    // option off could not bring the chosen colour back.
    return g_printable_only ? make_color_printable(rgb) : rgb;
}

void set_slot_paint_color(bool primary, uint32_t rgb)
{
    if (primary)
        set_paint_color(paint_form(rgb));
    else
        set_secondary_paint_color(paint_form(rgb));
}

// What follows a new colour in the active slot (its two forms already set).
void propagate_active_color(int16_t mode)
{
    // The slot's paint colour is set before the engine is told, because set_engine_color is handed
    // no colour. The token holds the slot's own colour, not the printable one.
    const bool primary = primary_slot_active();
    set_slot_paint_color(primary, *current_color_slot);
    refresh_color_controls(primary, mode);
    set_engine_color();
    set_text_layer_color(*current_color_slot, mode);
    record_current_color(primary, *current_color_slot);
    sync_color_sliders();
    show_color_numbers(mode);
    refresh_color_controls(primary, mode);
    update_two_color_gradation();
}

// The swatch redraws that follow a change of the active slot.
void redraw_slot_swatches(int16_t mode_primary, int16_t mode_secondary)
{
    // The first mode governs both current-colour states, the second the background state; each
    // redraws at once only for kColorDrawNow.
    redraw_state_objects(kStateCurrentColor, mode_primary == kColorDrawNow);
    redraw_state_objects(kStateCurrentColor2, mode_primary == kColorDrawNow);
    redraw_state_objects(kStateBackgroundColor, mode_secondary == kColorDrawNow);
}

} // namespace

void init_color_slots()
{
    make_active(primary_slot);
    // Only the primary slot is reset. The secondary keeps the white of its initializer, which
    // matches the white paint colour set below as long as nothing has stored into that slot yet.
    primary_slot = ColorSlot{};
    set_paint_color(0);
    set_secondary_paint_color(0x00FFFFFF);
}

void init_current_colors()
{
    init_color_slots();
    apply_current_color(kApplyByActiveSlot);
}

bool primary_slot_active()
{
    return current_color_slot != &secondary_slot.rgb;
}

void set_current_color(uint32_t rgb, int16_t mode)
{
    if (current_color_slot == nullptr)
        init_color_slots();
    ColorSlot& slot = active_slot();
    slot.rgb = rgb & 0x00FFFFFF;
    // Derived from the masked word, so stray bits in the caller's top byte reach neither form.
    slot.hls = rgb_to_hls(slot.rgb);
    propagate_active_color(mode);
}

void set_current_color_hls(uint32_t hls, int16_t mode)
{
    if (current_color_slot == nullptr)
        init_color_slots();
    ColorSlot& slot = active_slot();
    // The HLS is kept as given rather than derived back from the RGB, so a hue chosen for a grey
    // or black is not lost here. It lasts until apply_current_color next rebuilds the HLS from the
    // RGB.
    slot.hls = hls & 0xFFFFFF00;
    slot.rgb = hls_to_rgb(slot.hls);
    propagate_active_color(mode);
}

void apply_current_color(int16_t target)
{
    if (current_color_slot == nullptr)
        init_color_slots();
    ColorSlot& slot = active_slot();
    slot.hls = rgb_to_hls(slot.rgb);
    // Targets 1 and 2 force a paint colour, and other values follow the active slot. With the
    // secondary slot active, target 1 puts the secondary slot's colour into the primary paint
    // colour while primary_slot keeps its own.
    const bool to_primary = target == kApplyPrimary || (target != kApplySecondary && primary_slot_active());
    set_slot_paint_color(to_primary, slot.rgb);
    if (to_primary)
        apply_primary_color_to_shapes(slot.rgb);
    else
        apply_secondary_color_to_shapes(slot.rgb);
    sync_color_sliders();
    set_engine_color();
    set_text_layer_color(slot.rgb, kColorDrawNow);
    refresh_color_controls(false, kColorDrawNow);
    refresh_color_controls(true, kColorDrawNow);
    show_color_numbers(kColorDrawNow);
}

void set_primary_and_secondary_colors(uint32_t primary_rgb, uint32_t secondary_rgb)
{
    if (current_color_slot == nullptr)
        init_color_slots();
    // set_current_color works only on the active slot, so each slot is made active in turn and the
    // pointers are put back afterwards. The primary goes second, which leaves the text layer with
    // its colour.
    uint32_t* const saved_hls = current_color_slot_hls;
    uint32_t* const saved_rgb = current_color_slot;
    make_active(secondary_slot);
    set_current_color(secondary_rgb, kColorDrawNow);
    make_active(primary_slot);
    set_current_color(primary_rgb, kColorDrawNow);
    current_color_slot_hls = saved_hls;
    current_color_slot = saved_rgb;
}

// The caller must follow with apply_current_color to reach the controls and engine, as
// script_color does.
void store_slot_color(bool primary, uint32_t rgb)
{
    ColorSlot& slot = primary ? primary_slot : secondary_slot;
    slot.rgb = rgb & 0x00FFFFFF;
    slot.hls = rgb_to_hls(slot.rgb);
    set_slot_paint_color(primary, slot.rgb);
}

void swap_colors()
{
    // The paint colours are exchanged as they are, because they already went through any printable
    // conversion; converting them again could shift them. The active pointers do not move, so with
    // red active and white in the other slot, the active slot reads white afterwards. It needs a
    // non-null active slot.
    const uint32_t paint = primary_color;
    set_paint_color(secondary_color);
    set_secondary_paint_color(paint);
    std::swap(primary_slot, secondary_slot);
    sync_color_sliders();
    redraw_slot_swatches(kColorInvalidate, kColorInvalidate);
    show_color_numbers(kColorInvalidate);
    set_engine_color();
    set_text_layer_color(*current_color_slot, kColorInvalidate);
    record_current_color(true, primary_slot.rgb);
    record_current_color(false, secondary_slot.rgb);
    apply_primary_color_to_shapes(primary_slot.rgb);
    apply_secondary_color_to_shapes(secondary_slot.rgb);
}

void select_color_slot(bool primary)
{
    if (current_color_slot == nullptr)
        init_color_slots();
    // The comparison comes after the lazy setup, which makes the primary active, so a first call
    // asking for the primary ends here.
    if (primary_slot_active() == primary)
        return;
    if (primary) {
        make_active(primary_slot);
        redraw_slot_swatches(kColorDrawNow, kColorDrawNow);
        set_state_color(kStateCurrentColor, primary_slot.rgb, true);
    } else {
        make_active(secondary_slot);
        sync_color_sliders();
        redraw_slot_swatches(kColorInvalidate, kColorDrawNow);
    }
    apply_current_color(kApplyByActiveSlot);
}

bool choose_slot_color(bool primary)
{
    if (current_color_slot == nullptr)
        init_color_slots();
    ColorSlot& slot = primary ? primary_slot : secondary_slot;
    // Multiplying by 257 spreads 8 bits over the full 16: 0x80 becomes 0x8080 and 255 becomes
    // 65535. Dividing by 257 undoes it exactly, so a colour confirmed unchanged compares equal
    // below.
    const auto widen = [](uint32_t rgb, int shift) { return uint16_t(((rgb >> shift) & 0xFF) * 257); };
    const OktRGBColor in{widen(slot.rgb, 16), widen(slot.rgb, 8), widen(slot.rgb, 0)};
    OktRGBColor out = in;
    if (!OktGetColor(OktPoint{0, 0}, nullptr, &in, &out))
        return false;
    const uint32_t chosen = uint32_t(out.red / 257) << 16 | uint32_t(out.green / 257) << 8 | (out.blue / 257);
    // Cancelling or keeping the colour returns before make_active, so the active slot does not
    // change either.
    if (chosen == slot.rgb)
        return false;
    slot.rgb = chosen;
    slot.hls = rgb_to_hls(chosen);
    make_active(slot);
    redraw_slot_swatches(kColorDrawNow, kColorDrawNow);
    set_state_color(kStateCurrentColor, primary_slot.rgb, true);
    apply_current_color(kApplyByActiveSlot);
    return true;
}

bool printable_colors_only()
{
    return g_printable_only != 0;
}

bool set_printable_colors_only(bool on)
{
    // Asking for the state already in force changes nothing: converting or
    // restoring a second time would leave the paint colours out of step.
    if (on == (g_printable_only != 0))
        return true;
    if (g_printable_only) {
        release_separation_tables();
        // Restored from the slots, since the conversion of the paint colours is not reversed.
        set_paint_color(primary_slot.rgb);
        set_secondary_paint_color(secondary_slot.rgb);
    } else {
        uint8_t name[256] = {};
        OktGetIndString(name, kSeparationsNameList, kSeparationsNameItem);
        // Loaded before any paint colour changes, so a failure leaves colours and flag as they
        // were.
        if (!load_separation_tables(name)) {
            alert_message(kNoMemoryMessage);
            return false;
        }
        // Converted directly and not through paint_form, which would return them unchanged while
        // the flag is still 0.
        set_paint_color(make_color_printable(primary_color));
        set_secondary_paint_color(make_color_printable(secondary_color));
    }
    g_printable_only = on ? 1 : 0;
    refresh_color_controls(primary_slot_active(), kColorDrawNow);
    set_state_flag(kStatePrintableColorOnly, g_printable_only, true);
    return true;
}

uint32_t vary_color(uint32_t rgb)
{
    return color_variability_active() ? apply_color_variability(rgb) : rgb;
}

uint32_t mask_channel_grey(uint32_t rgb)
{
    DocumentRecord* document = front_document();
    const ChannelNode* channel = document != nullptr ? get_current_channel(document) : nullptr;
    if (channel == nullptr || channel->kind < 2 || channel->kind > 4)
        return rgb;
    // With a mask current, 0x123456 becomes 0x565656. Without a front document or a channel the
    // colour passes through untouched, top byte included.
    return (rgb & 0xFF) * 0x010101;
}

uint32_t current_paint_pixel()
{
    // Starts from the paint colour, so it follows the printable option but has no variability.
    return mask_channel_grey(primary_color & 0x00FFFFFFu);
}

uint32_t varied_current_color()
{
    // Starts from the slot, so the printable option has no effect here. Variation comes before the
    // grey, which is therefore taken from the varied blue byte.
    return mask_channel_grey(vary_color(primary_slot.rgb));
}
