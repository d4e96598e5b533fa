// brush/color_variability_params.cpp: the colour variability type and amounts.
#include "brush/color_variability_params.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "brush/brushstate_services.h"
#include "brush/dab_deposit.h"
#include "brush/engine_table.h"
#include "brush/variant_record.h"
#include "color/color_controls.h"
#include "platform/okt_resources.h"
#include "script/recording.h"
#include "script/state_binding.h"

namespace {

constexpr int16_t kParamColorVariabilityType = 108;
constexpr int kStateColorVariabilityType = 101;

// Where the amounts' labels and pictures come from.
constexpr int16_t kLabelsList = 24;
constexpr int16_t kLabelSuffixItem = 21;
constexpr int16_t kTitlesList = 400;

struct StringRef {
    int16_t list, item;
};

// One row per amount, looked up by the numeric value of ColorAmount, so the rows of kAmounts must
// stay in the order hue, saturation, value. kSliders is indexed the same way and has to keep that
// order too.
struct AmountRow {
    int16_t param;
    int state;
    float BrushVariant::*field;
    // The HSV names sit in different string lists, so each name carries its own list number; the
    // pictures all come from kTitlesList and need only an item.
    StringRef hsv_name, rgb_name;
    int16_t hsv_picture, rgb_picture; // items of the titles list
};

// clang-format off
const AmountRow kAmounts[] = {
    {35, 139, &BrushVariant::h_jitter, {13, 5},  {kLabelsList, 313}, 126, 129},
    {36, 140, &BrushVariant::s_jitter, {2, 79},  {kLabelsList, 314}, 127, 130},
    {34, 141, &BrushVariant::v_jitter, {2, 80},  {kLabelsList, 315}, 128, 131},
};
// clang-format on

// The three slider values are the brush's fixed-point copies of the amounts,
// which the parameter refresh also writes.
OktFixed* const kSliders[] = {&brush_fixed_parameters.h_jitter, &brush_fixed_parameters.s_jitter,
                              &brush_fixed_parameters.v_jitter};

const AmountRow& row_of(ColorAmount amount)
{
    return kAmounts[static_cast<int>(amount)];
}

// Dab types below kDabCamelHair skip the engine preparation.
void prepare_engine()
{
    if (current_variant.dab_type >= kDabCamelHair)
        brush_engine_prepare();
}

// Clamps first and derives the field from the clamped slider, so the two copies agree. For
// example, 0xC000 is cut to 0x8000, which is 32768 / 65536 = 0.5 in the field; a negative value
// gives 0 in both.
void store(ColorAmount amount, OktFixed value)
{
    OktFixed& slider = *kSliders[static_cast<int>(amount)];
    slider = std::clamp<OktFixed>(value, 0, kMaxColorVariability);
    current_variant.*row_of(amount).field = float(slider) * (1.0f / 65536.0f);
}

// The amount's label: its name, a blank and the shared suffix. Nothing when
// the name is missing from the strings.
void relabel(int state, StringRef name_ref)
{
    // Counted strings: byte 0 holds the length and the text starts at byte 1.
    uint8_t name[256] = {};
    uint8_t suffix[256] = {};
    OktGetIndString(name, name_ref.list, name_ref.item);
    if (name[0] == 0)
        return;
    OktGetIndString(suffix, kLabelsList, kLabelSuffixItem);
    std::string text(reinterpret_cast<const char*>(name + 1), name[0]);
    text += ' ';
    text.append(reinterpret_cast<const char*>(suffix + 1), suffix[0]);
    uint8_t label[256] = {};
    // Name, blank and suffix can reach 255 + 1 + 255 = 511 characters, but the length byte holds
    // at most 255, so the end is cut off.
    label[0] = uint8_t(std::min<size_t>(text.size(), 255));
    std::memcpy(label + 1, text.data(), label[0]);
    set_state_objects_text(state, label);
}

void set_amount(ColorAmount amount, OktFixed value)
{
    store(amount, value);
    prepare_engine();
    // Reads the slider back instead of passing the argument, so the controls get the clamped
    // amount.
    set_state_fixed(row_of(amount).state, color_variability_value(amount), true);
    select_color_variability_proc();
}

void record_amount(ColorAmount amount)
{
    const AmountRow& row = row_of(amount);
    const OktFixed slider = color_variability_value(amount);
    // The slider already holds the new value here; storing it again clamps it and brings the
    // variant's field in line.
    store(amount, slider);
    prepare_engine();
    set_state_fixed(row.state, color_variability_value(amount), false);
    refresh_color_controls(true, 1);
    record_param32(row.param, color_variability_value(amount));
    select_color_variability_proc();
}

} // namespace

// Hands out the slider itself. A write through the reference is neither clamped nor copied to the
// variant's field until one of the record operations runs.
OktFixed& color_variability_value(ColorAmount amount)
{
    return *kSliders[static_cast<int>(amount)];
}

void change_color_variability_type(int16_t type)
{
    if (type < kColorVariabilityHSV || type > kColorVariabilityColorSet)
        return;
    current_variant.color_variability_type = type;
    set_state_value(kStateColorVariabilityType, type, true);
    // With the image hose the type is still stored and recorded, but the amount controls are
    // disabled and keep their previous pictures and labels.
    const bool amounts = (type == kColorVariabilityHSV || type == kColorVariabilityRGB) &&
                         current_variant.stroke_type != kStrokeImageHose;
    for (const AmountRow& row : kAmounts)
        enable_state_objects(amounts, row.state, true);
    if (amounts) {
        const bool hsv = type == kColorVariabilityHSV;
        for (const AmountRow& row : kAmounts) {
            // Cleared for each row, so no row can start with the picture name of the one before.
            uint8_t picture[256] = {};
            OktGetIndString(picture, kTitlesList, hsv ? row.hsv_picture : row.rgb_picture);
            set_state_objects_pict(int16_t(row.state), picture);
        }
        for (const AmountRow& row : kAmounts)
            relabel(row.state, hsv ? row.hsv_name : row.rgb_name);
    }
    record_param16(kParamColorVariabilityType, type);
    select_color_variability_proc();
    refresh_color_controls(true, 1);
    prepare_engine();
}

void play_color_variability_type(int16_t type)
{
    // The change would refuse a bad type by itself, but the direct record below would still write
    // it; this test keeps it out of the recording.
    if (type < kColorVariabilityHSV || type > kColorVariabilityColorSet)
        return;
    change_color_variability_type(type);
    record_param16(kParamColorVariabilityType, type);
    change_color_variability_type(type);
}

// Unlike the record operations, the three setters neither record the parameter nor refresh the
// colour controls.
void set_hue_variability(OktFixed value)
{
    set_amount(ColorAmount::Hue, value);
}
void set_saturation_variability(OktFixed value)
{
    set_amount(ColorAmount::Saturation, value);
}
void set_value_variability(OktFixed value)
{
    set_amount(ColorAmount::Value, value);
}

void record_hue_variability()
{
    record_amount(ColorAmount::Hue);
}
void record_saturation_variability()
{
    record_amount(ColorAmount::Saturation);
}
void record_value_variability()
{
    record_amount(ColorAmount::Value);
}

void play_color_variability_amount(ColorAmount amount, OktFixed value)
{
    const AmountRow& row = row_of(amount);
    store(amount, value);
    prepare_engine();
    set_state_fixed(row.state, color_variability_value(amount), true);
    select_color_variability_proc();
    refresh_color_controls(false, 0);
    refresh_color_controls(true, 0);
    // Records the clamped amount, which can differ from the value passed in.
    record_param32(row.param, color_variability_value(amount));
}
