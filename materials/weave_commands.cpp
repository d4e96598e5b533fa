// materials/weave_commands.cpp: the weave palette's sliders and fibre
// switch, and the colours traded with the colour set.
#include "materials/weave_commands.h"

#include <algorithm>
#include <cstring>

#include "color/color_set_commands.h"
#include "color/color_set_file.h"
#include "color/color_set_palette.h"
#include "materials/weave_edit_dialog.h"
#include "materials/weave_pattern.h"
#include "platform/okt_fixmath.h"
#include "platform/okt_memory.h"
#include "script/command_dispatch.h"
#include "script/recording.h"
#include "script/state_binding.h"
#include "shell/dialog_slider.h"
#include "toolkit/counted_string.h"

namespace {

// Keeps the current weave's thread sizes in step with four sliders, and trades its colours with
// the colour set. Slider values are 16.16 fixed-point numbers kept in one shared record; a setter
// only stores and shows them, and the matching release routine turns them into whole thread sizes
// and records them. A drag updates the weave too, but records nothing. sync_weave_sliders goes the
// other way, from the weave to the sliders. The colour commands match swatches to colours by
// symbol, and need the weave's alphabet set in the shared pattern code first.
constexpr int32_t kFixedOne = 0x10000;

// One direction of the weave: the slider globals, the thread fields of the
// record and the states and parameters of its two sliders.
struct WeaveAxis {
    // Pointers to members let one set of templates serve both directions; the slider record and
    // the weave are supplied at the time of use.
    int32_t WeaveSliders::*scale;
    int32_t WeaveSliders::*thickness;
    int16_t WeaveRecord::*width;
    int16_t WeaveRecord::*gap;
    // The states are what the palette shows; the parameters are what goes into a recording.
    int16_t scale_state;
    int16_t thickness_state;
    int16_t scale_parameter;
    int16_t thickness_parameter;
};

constexpr WeaveAxis kHorizontal{&WeaveSliders::h_scale, &WeaveSliders::h_thickness, &WeaveRecord::warp_width,
                                &WeaveRecord::warp_gap, kStateWeaveHScale,          kStateWeaveHThickness,
                                kExtendedWeaveHScale,   kExtendedWeaveHThickness};
// For this direction the width is the weft's height, so the horizontal sliders set the warp and
// the vertical ones the weft.
constexpr WeaveAxis kVertical{&WeaveSliders::v_scale, &WeaveSliders::v_thickness, &WeaveRecord::weft_height,
                              &WeaveRecord::weft_gap, kStateWeaveVScale,          kStateWeaveVThickness,
                              kExtendedWeaveVScale,   kExtendedWeaveVThickness};

// Limits the scale to 1.0 through 32767.0, so that a pitch is at least one pixel and fits in 16
// bits.
int32_t clamp_scale(int32_t value)
{
    return std::clamp(value, kFixedOne, int32_t(0x7FFF0000));
}

// Thickness is the thread's share of the pitch, from 0 to 1.0; the rest is gap.
int32_t clamp_thickness(int32_t value)
{
    return std::clamp(value, int32_t(0), kFixedOne);
}

// The weave takes the axis's thread size from the kept scale and thickness.
bool apply_axis(const WeaveAxis& axis, bool draw_now)
{
    WeaveRecord* weave = current_weave();
    // The result tells the release routines whether there was a weave to change; without one they
    // record nothing.
    if (weave == nullptr)
        return false;
    const WeaveSliders& sliders = weave_sliders();
    const WeaveThread thread = weave_thread_from_slider(sliders.*axis.scale, sliders.*axis.thickness);
    weave->*axis.width = thread.width;
    weave->*axis.gap = thread.gap;
    weave_changed(draw_now);
    return true;
}

// Stores and shows the clamped value. The weave itself doesn't change until apply_axis runs.
template <const WeaveAxis& Axis> void set_axis_scale(int32_t value)
{
    weave_sliders().*Axis.scale = clamp_scale(value);
    set_state_fixed(Axis.scale_state, weave_sliders().*Axis.scale, true);
}

template <const WeaveAxis& Axis> void set_axis_thickness(int32_t value)
{
    weave_sliders().*Axis.thickness = clamp_thickness(value);
    set_state_fixed(Axis.thickness_state, weave_sliders().*Axis.thickness, true);
}

template <const WeaveAxis& Axis> void axis_scale_released()
{
    // Applies first and records after. The recorded value is the kept slider value, not the
    // rounded thread width.
    if (apply_axis(Axis, true))
        record_param32(Axis.scale_parameter, weave_sliders().*Axis.scale);
}

template <const WeaveAxis& Axis> void axis_thickness_released()
{
    if (apply_axis(Axis, true))
        record_param32(Axis.thickness_parameter, weave_sliders().*Axis.thickness);
}

// While a slider is dragged the weave follows it; the previews are only
// invalidated and nothing is recorded until the slider is let go.
template <const WeaveAxis& Axis, bool Scale> void track_axis(DialogSlider* slider)
{
    if (slider == nullptr || slider->variable == nullptr)
        return;
    int32_t WeaveSliders::*field = Scale ? Axis.scale : Axis.thickness;
    // The slider's variable may hold a value outside the range. The clamped one is written back to
    // the shared record, which is the same memory when the slider was set up by bind_axis.
    const int32_t value = Scale ? clamp_scale(*slider->variable) : clamp_thickness(*slider->variable);
    weave_sliders().*field = value;
    (void)apply_axis(Axis, false);
    set_state_fixed(Scale ? Axis.scale_state : Axis.thickness_state, value, false);
}

template <const WeaveAxis& Axis, bool Scale> DialogSlider* bind_axis(DialogSlider* slider)
{
    // The slider then writes straight into the shared record, which lives as long as the program.
    // A null slider is passed back unchanged.
    if (slider != nullptr)
        slider->variable = &(weave_sliders().*(Scale ? Axis.scale : Axis.thickness));
    return slider;
}

// The menu and palette commands: the setter with the control's value, then
// the routine that applies and records it.
template <void (*Set)(int32_t)> bool setter_routine(const CommandCall& call)
{
    // Only the setter runs here; the weave follows when the matching finish routine is called.
    Set(call.value);
    return true;
}

template <void (*Finish)()> bool finish_routine(const CommandCall&)
{
    Finish();
    return true;
}

bool fiber_type_routine(const CommandCall& call)
{
    toggle_weaving_fiber_type(call.value != 0 ? 1 : 0);
    return true;
}

bool get_color_routine(const CommandCall&)
{
    return get_weave_color_set();
}

bool put_color_routine(const CommandCall&)
{
    return put_color_set_in_weave();
}

bool edit_weave_routine(const CommandCall&)
{
    return edit_weave();
}

// The colour table entry of a colour symbol, or -1 for "." and symbols
// outside the weave's colour alphabet (the alphabet must be set).
int colour_entry_of(uint8_t symbol)
{
    // The conversion replaces the symbol by its position in the same byte; 255 means that it has
    // none.
    uint8_t position = symbol;
    pat_to_positions(&position, 1);
    return position == 255 ? -1 : position;
}

// The distinct symbols of a colour text in order of first appearance, lower
// case counted as upper case, appended to `symbols` (at most 256).
void collect_symbols(const char* text, char (&symbols)[257], int& count)
{
    // For example, "aBA." yields A, B and the dot: the small a is raised, and the second A is
    // already there. Stopping at 256 leaves the last of the 257 bytes free.
    for (const char* p = text; *p != '\0' && count < 256; ++p) {
        char symbol = *p;
        if (symbol >= 'a' && symbol <= 'z')
            symbol = char(symbol - 'a' + 'A');
        if (std::memchr(symbols, symbol, size_t(count)) == nullptr)
            symbols[count++] = symbol;
    }
}

// Adds the symbols of one colour text of the weave.
void collect_colour_text(const WeaveRecord& weave, const std::string& text, char (&symbols)[257], int& count)
{
    // The pattern code keeps its alphabet between calls, so it is reset and given this weave's own
    // before the text is expanded.
    pat_reset();
    pat_set_alphabet(weave.color_alphabet);
    char* result = getpat(text.c_str());
    // A text that can't be expanded adds no symbols, and there is nothing to free. Otherwise the
    // result is owned here and disposed of after use.
    if (result == nullptr)
        return;
    collect_symbols(result, symbols, count);
    OktDisposePtr(result);
}

} // namespace

WeaveSliders& weave_sliders()
{
    // One record for the whole program. Its address stays the same, which the sliders' variable
    // pointers depend on.
    static WeaveSliders sliders;
    return sliders;
}

// Rounds the scale to a whole pitch and splits it into thread and gap. Scale 10.0 with thickness
// 0.25 gives pitch 10 and 2.5 for the thread, which rounds to 3, leaving a gap of 7.
WeaveThread weave_thread_from_slider(int32_t scale, int32_t thickness)
{
    scale = clamp_scale(scale);
    thickness = clamp_thickness(thickness);
    const int32_t pitch = std::min((scale + 0x8000) >> 16, int32_t(0x7FFF));
    // A thread is at least 1 wide, even at thickness 0, and at most the whole pitch, where the gap
    // is 0. The pitch is never below 1, so the limits stay in order.
    const int32_t width = std::clamp((OktFixMul(thickness, scale) + 0x8000) >> 16, int32_t(1), pitch);
    return {int16_t(width), int16_t(pitch - width)};
}

// Like the three setters after it, this leaves the weave alone; set_weave_h_scale_from_slider has
// to follow for the change to take effect.
void set_weave_h_scale(int32_t value)
{
    set_axis_scale<kHorizontal>(value);
}

void set_weave_h_thickness(int32_t value)
{
    set_axis_thickness<kHorizontal>(value);
}

void set_weave_v_scale(int32_t value)
{
    set_axis_scale<kVertical>(value);
}

void set_weave_v_thickness(int32_t value)
{
    set_axis_thickness<kVertical>(value);
}

// Uses the values already in the shared record, so the slider or the setter must have stored them
// before this call.
void set_weave_h_scale_from_slider()
{
    axis_scale_released<kHorizontal>();
}

void set_weave_h_thickness_from_slider()
{
    axis_thickness_released<kHorizontal>();
}

void set_weave_v_scale_from_slider()
{
    axis_scale_released<kVertical>();
}

void set_weave_v_thickness_from_slider()
{
    axis_thickness_released<kVertical>();
}

DialogSlider* bind_weave_h_scale_slider(DialogSlider* slider)
{
    return bind_axis<kHorizontal, true>(slider);
}

DialogSlider* bind_weave_h_thickness_slider(DialogSlider* slider)
{
    return bind_axis<kHorizontal, false>(slider);
}

DialogSlider* bind_weave_v_scale_slider(DialogSlider* slider)
{
    return bind_axis<kVertical, true>(slider);
}

DialogSlider* bind_weave_v_thickness_slider(DialogSlider* slider)
{
    return bind_axis<kVertical, false>(slider);
}

// Called during a drag. With no current weave the kept value and its display still change, but no
// thread size does.
void weave_h_scale_slider_track(DialogSlider* slider)
{
    track_axis<kHorizontal, true>(slider);
}

void weave_h_thickness_slider_track(DialogSlider* slider)
{
    track_axis<kHorizontal, false>(slider);
}

void weave_v_scale_slider_track(DialogSlider* slider)
{
    track_axis<kVertical, true>(slider);
}

void weave_v_thickness_slider_track(DialogSlider* slider)
{
    track_axis<kVertical, false>(slider);
}

void weave_changed(bool draw_now)
{
    WeaveRecord* weave = current_weave();
    if (weave == nullptr)
        return;
    // Marks the weave before anything is redrawn. While a slider is dragged draw_now is false; the
    // release comes with true.
    weave->modified = 1;
    redraw_state_objects(kStateWeavePreview, draw_now);
    uint8_t text[256];
    cstr_to_pstr(weave_rows_text().c_str(), text);
    set_state_text(kStateWeaveRows, text, draw_now);
    cstr_to_pstr(weave_columns_text().c_str(), text);
    set_state_text(kStateWeaveColumns, text, draw_now);
    redraw_state_objects(kStateFillPreview, draw_now);
}

// Run this when the weave has changed by some other way than its sliders. It neither alters the
// weave nor records anything.
void sync_weave_sliders()
{
    const WeaveRecord* weave = current_weave();
    if (weave == nullptr)
        return;
    WeaveSliders& sliders = weave_sliders();
    // A stored weave's pitches are at least 1 (the reader refuses others).
    const int16_t column_pitch = int16_t(std::max(weave->warp_width + weave->warp_gap, 1));
    const int16_t row_pitch = int16_t(std::max(weave->weft_height + weave->weft_gap, 1));
    // Shifting by 16 turns the whole pitch into fixed point.
    sliders.h_scale = int32_t(column_pitch) << 16;
    sliders.v_scale = int32_t(row_pitch) << 16;
    // A thread of 3 with a gap of 7 gives scale 10.0 and thickness 0.3. Fed back through
    // weave_thread_from_slider, these give 3 and 7 again.
    sliders.h_thickness = clamp_thickness(OktFixRatio(weave->warp_width, column_pitch));
    sliders.v_thickness = clamp_thickness(OktFixRatio(weave->weft_height, row_pitch));
    set_state_fixed(kStateWeaveHScale, sliders.h_scale, true);
    set_state_fixed(kStateWeaveVScale, sliders.v_scale, true);
    set_state_fixed(kStateWeaveHThickness, sliders.h_thickness, true);
    set_state_fixed(kStateWeaveVThickness, sliders.v_thickness, true);
}

void toggle_weaving_fiber_type(int16_t v)
{
    WeaveRecord* weave = current_weave();
    if (weave == nullptr)
        return;
    v = v != 0 ? 1 : 0;
    // The weave stores the type as 1 or 2, while the switch and the recorded parameter use 0 or 1.
    const int16_t type = int16_t(v + 1);
    // Choosing the present type again leaves the weave unmarked and records nothing.
    if (type == weave->fiber_type)
        return;
    weave->fiber_type = type;
    set_state_value(kStateWeaveFiberType, type, true);
    weave_changed(true);
    set_state_flag(kStateWeaveFiberType, uint8_t(v), true);
    record_param16(kExtendedWeaveFiberType, v);
}

// Builds a new colour set from the colours the weave really uses, one swatch per distinct symbol,
// the warp's first and then those the weft adds.
bool get_weave_color_set()
{
    const WeaveRecord* weave = current_weave();
    if (weave == nullptr)
        return false;
    char symbols[257] = {};
    int count = 0;
    collect_colour_text(*weave, weave->warp.color_pattern, symbols, count);
    collect_colour_text(*weave, weave->weft.color_pattern, symbols, count);
    // colour_entry_of relies on the alphabet, so it is set for the lookups in the loop.
    pat_set_alphabet(weave->color_alphabet);
    // The new set and its colours are this command's own steps: only its
    // parameter is recorded.
    const uint8_t suppressed = suppress_recording();
    bool made = new_color_set(true);
    for (int i = 0; made && i < count; ++i) {
        const int entry = colour_entry_of(uint8_t(symbols[i]));
        // Symbols without a colour, such as the dot, get no swatch.
        if (entry < 0)
            continue;
        // A counted string of length 1 that holds the symbol. put_color_set_in_weave reads this
        // character to find the way back to the entry.
        const uint8_t name[2] = {1, uint8_t(symbols[i])};
        // The mask keeps the 24 colour bits. If an entry can't be added the loop ends, and the
        // swatches made so far remain.
        if (!append_color_set_entry(name, weave->color_table[entry] & 0xFFFFFF,
                                    weave->color_table[entry] & 0xFFFFFF, false))
            break;
        grow_color_set_grid();
    }
    // Restored ahead of the early return, so a failed command doesn't leave recording off, and
    // ahead of this command's own parameter, which must be recorded.
    set_recording_suppressed(suppressed);
    if (!made)
        return false;
    color_set().changed = 1;
    rebuild_color_set_list();
    redraw_color_set_list();
    record_param16(kExtendedGetColor, 0);
    return true;
}

// Changes only the entries named by a swatch; the weave's other colours stay as they are.
bool put_color_set_in_weave()
{
    WeaveRecord* weave = current_weave();
    const ColorSet& set = color_set();
    if (weave == nullptr || set.entries == nullptr)
        return false;
    pat_reset();
    pat_set_alphabet(weave->color_alphabet);
    for (int32_t i = 0; i < set.count; ++i) {
        ColorSetEntry swatch;
        const char* name = color_set_entry_name(set, i);
        // A swatch without a name can't be matched to a symbol and is passed over, as is one that
        // can't be read.
        if (name[0] == '\0' || !color_set_entry(set, i, &swatch))
            continue;
        // Only the first character of the name counts: a swatch "Red" sets the colour of symbol R
        // if the alphabet has it. When two swatches lead to the same entry, the later one wins.
        const int entry = colour_entry_of(uint8_t(name[0]));
        if (entry >= 0)
            weave->color_table[entry] = swatch.rgb & 0xFFFFFF;
    }
    // Runs once, after the whole table has been updated.
    refresh_weave_colors(*weave);
    // weave_changed isn't needed here: the row and column texts don't depend on the colour table,
    // so the two previews are enough.
    weave->modified = 1;
    redraw_state_objects(kStateWeavePreview, true);
    redraw_state_objects(kStateFillPreview, true);
    record_param16(kExtendedPutColor, 0);
    return true;
}

void bind_weave_commands()
{
    bind_command_routine("edit_weave", edit_weave_routine);
    bind_command_routine("get_weave_color_set", get_color_routine);
    bind_command_routine("put_color_set_in_weave", put_color_routine);
    // Each slider has a pair of commands: the first stores the control's value, the second applies
    // and records it. Running them in the other order would apply the previous value.
    bind_command_routine("set_weave_h_scale", setter_routine<set_weave_h_scale>);
    bind_command_routine("set_weave_h_scale_from_slider", finish_routine<set_weave_h_scale_from_slider>);
    bind_command_routine("set_weave_h_thickness", setter_routine<set_weave_h_thickness>);
    bind_command_routine("set_weave_h_thickness_from_slider",
                         finish_routine<set_weave_h_thickness_from_slider>);
    bind_command_routine("set_weave_v_scale", setter_routine<set_weave_v_scale>);
    bind_command_routine("set_weave_v_scale_from_slider", finish_routine<set_weave_v_scale_from_slider>);
    bind_command_routine("set_weave_v_thickness", setter_routine<set_weave_v_thickness>);
    bind_command_routine("set_weave_v_thickness_from_slider",
                         finish_routine<set_weave_v_thickness_from_slider>);
    bind_command_routine("toggle_weaving_fiber_type", fiber_type_routine);
}
