// script/palette_callbacks_kinds.cpp: the value texts of the slider display
// kinds.
#include "script/palette_callbacks.h"

#include <iterator>

#include "brush/brush_state.h"
#include "brush/size_params.h"
#include "toolkit/counted_string.h"
#include "toolkit/number_text.h"

namespace {

// The brush's exponential texts are printed in the C locale and keep the
// width's blanks; every real-number slider text shows the user's decimal
// separator and starts at its first digit.
template <void (*Format)(int32_t, uint8_t*)> void localized_real(OktFixed value, uint8_t* text, bool)
{
    Format(value, text);
    char c_text[256];
    pstr_to_cstr(text, c_text);
    decimal_point_to_locale(c_text);
    trim_leading_spaces(c_text);
    cstr_to_pstr(c_text, text);
}

void size_step_percent(OktFixed value, uint8_t* text, bool with_unit)
{
    slider_text_size_step(value, with_unit, text);
}

// Indexed by display kind.
constexpr SliderValueFormatter kFormatters[] = {
    nullptr,
    format_angle_degrees,                    // 1: degrees of radians
    localized_real<slider_text_size>,        // 2: 2 e^v
    format_real1_value,                      // 3
    format_real2_value,                      // 4
    format_real3_value,                      // 5
    format_fixed_as_integer,                 // 6
    format_percent_value_signed,             // 7
    localized_real<slider_text_resat_taper>, // 8: e^v, one decimal
    localized_real<slider_text_size_range>,  // 9: e^v, two decimals
    size_step_percent,                       // 10: (v - 1) x 100
    format_pixels_value,                     // 11
};

} // namespace

SliderValueFormatter slider_proc_for_kind(int16_t kind)
{
    if (kind < 1 || kind >= int16_t(std::size(kFormatters)))
        return nullptr;
    return kFormatters[kind];
}
