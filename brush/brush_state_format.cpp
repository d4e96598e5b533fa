// brush/brush_state_format.cpp: the value texts of the integer and angle
// sliders.
#include "brush/brush_state.h"

#include "platform/okt_fixmath.h"
#include "platform/okt_resources.h"
#include "platform/okt_text.h"
#include "platform/plat_system.h"
#include "shell/dialog_slider.h"
#include "toolkit/counted_string.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int16_t kMessageList = 1;
constexpr int16_t kDegreesMessage = 373;
constexpr int16_t kTitleList = 400;
constexpr int16_t kDegreesTitleJapanese = 211;
constexpr OktFixed kFixedPi = 0x32440; // 3.1416015625

int32_t round_fixed(int64_t value)
{
    return int32_t((value + 0x8000) >> 16);
}

// True when `format` holds exactly one integer conversion ("%d" or "%i",
// with flags and a width of at most two digits) and otherwise only "%%":
// the localized degrees text is a resource, and anything else in it must
// not reach the formatter.
bool is_one_integer_format(const char* format)
{
    int conversions = 0;
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%')
            continue;
        ++p;
        if (*p == '%')
            continue;
        while (*p == '-' || *p == '+' || *p == ' ' || *p == '0')
            ++p;
        for (int digits = 0; *p >= '0' && *p <= '9'; ++digits, ++p)
            if (digits == 2)
                return false;
        if (*p != 'd' && *p != 'i')
            return false;
        ++conversions;
    }
    return conversions == 1;
}

// The localized degrees format ("%d" and the unit), or "%3d" when the
// resource is missing or does not hold one integer conversion.
void degrees_format(char* format, std::size_t size)
{
    uint8_t text[256];
    if (plat_is_japanese_system())
        OktGetIndString(text, kTitleList, kDegreesTitleJapanese);
    else
        OktGetIndString(text, kMessageList, kDegreesMessage);
    // String lists are kept in the stored set; the text is drawn in the
    // system's, where the stored degree sign would read as another letter.
    OktMacToWinText(text);
    char c_text[256];
    pstr_to_cstr(text, c_text);
    if (text[0] == 0 || !is_one_integer_format(c_text))
        std::snprintf(format, size, "%%3d");
    else
        std::snprintf(format, size, "%s", c_text);
}

void set_counted(uint8_t* text, const char* c_text)
{
    const std::size_t length = std::min<std::size_t>(std::strlen(c_text), 255);
    text[0] = uint8_t(length);
    std::memcpy(text + 1, c_text, length);
}

} // namespace

void format_fixed_as_integer(OktFixed value, uint8_t* text, bool)
{
    char c_text[16];
    std::snprintf(c_text, sizeof c_text, "%d", round_fixed(value));
    set_counted(text, c_text);
}

void format_angle_degrees(OktFixed value, uint8_t* text, bool with_unit)
{
    const int32_t degrees = round_fixed(OktFixMul(value, OktFixDiv(180 << 16, kFixedPi)));
    char format[256] = "%3d";
    if (with_unit)
        degrees_format(format, sizeof format);
    char c_text[300];
    // The format holds one integer conversion and nothing else to fill.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(c_text, sizeof c_text, format, int(degrees));
#pragma GCC diagnostic pop
    set_counted(text, c_text);
    dialog_trim_leading_spaces(text);
}
