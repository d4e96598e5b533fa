#include "shell/dialog_numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>

#include "platform/okt_dialogs.h"
#include "shell/alerts.h"
#include "toolkit/counted_string.h"
#include "toolkit/number_text.h"

namespace {

// Larger than any 32-bit value: an integer text that reaches it is out of
// every range the readers take, whatever digits follow.
constexpr int64_t kIntegerTextCap = int64_t(1) << 40;

enum class IntegerText { number, not_a_number };

// Reads an integer text: digits, spaces anywhere (ignored) and one minus
// sign before the first digit. The value saturates at kIntegerTextCap.
IntegerText read_integer_text(const uint8_t* text, int64_t* value)
{
    bool negative = false;
    bool has_digit = false;
    int64_t magnitude = 0;
    for (int i = 1; i <= text[0]; ++i) {
        const uint8_t c = text[i];
        if (c == ' ')
            continue;
        if (c == '-') {
            if (negative || has_digit)
                return IntegerText::not_a_number;
            negative = true;
            continue;
        }
        if (c < '0' || c > '9')
            return IntegerText::not_a_number;
        has_digit = true;
        if (magnitude < kIntegerTextCap)
            magnitude = magnitude * 10 + (c - '0');
    }
    if (!has_digit)
        return IntegerText::not_a_number;
    *value = negative ? -magnitude : magnitude;
    return IntegerText::number;
}

// The integer reader behind the short and long forms: [type_min, type_max]
// is what the result can hold.
bool read_integer_item(OktHandle item, int64_t* value, int64_t min, int64_t max, int64_t type_min,
                       int64_t type_max)
{
    uint8_t text[256];
    OktGetDialogItemText(item, text);
    const bool checked = min <= max;
    int64_t read = 0;
    if (read_integer_text(text, &read) == IntegerText::not_a_number) {
        if (checked)
            alert_message(kMessageNotANumber);
        return false;
    }
    const int64_t low = checked ? min : type_min;
    const int64_t high = checked ? max : type_max;
    if (read < low || read > high) {
        if (checked)
            alert_message(kMessageOutOfRange);
        return false;
    }
    *value = read;
    return true;
}

// The number at the start of a C text as "%lf" reads it, whatever locale
// the process runs in (the separator has been made '.' already).
bool read_leading_real(const char* text, double* value)
{
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    char* end = nullptr;
    const double read = strtod_l(text, &end, c_locale);
    if (end == text)
        return false;
    *value = read;
    return true;
}

bool real_text_character(char c)
{
    return (c >= '0' && c <= '9') || std::strchr(".eE+-%", c) != nullptr;
}

} // namespace

bool dialog_item_get_short(OktHandle item, int16_t* value, int16_t min, int16_t max)
{
    int64_t read = 0;
    if (!read_integer_item(item, &read, min, max, INT16_MIN, INT16_MAX))
        return false;
    *value = int16_t(read);
    return true;
}

bool dialog_item_get_long(OktHandle item, int32_t* value, int32_t min, int32_t max)
{
    int64_t read = 0;
    if (!read_integer_item(item, &read, min, max, INT32_MIN, INT32_MAX))
        return false;
    *value = int32_t(read);
    return true;
}

double dialog_item_get_real(OktHandle item)
{
    uint8_t counted[256];
    OktGetDialogItemText(item, counted);
    char text[256];
    pstr_to_cstr(counted, text);
    char* start = trim_leading_spaces(text);
    decimal_point_from_locale(start);
    double value = 0.0;
    if ((*start == '-' || (*start >= '0' && *start <= '9')) && read_leading_real(start, &value))
        return value;
    return 0.0;
}

bool parse_real_in_range(uint8_t* text, double* value, double min, double max)
{
    const bool checked = min <= max;
    char number[256];
    pstr_to_cstr(text, number);
    decimal_point_from_locale(number);
    std::memcpy(text + 1, number, text[0]); // the separators become '.' in the caller's text too
    const char* start = number + std::strspn(number, " ");
    double read = 0.0;
    const bool valid = *start != '\0' && std::all_of(start, start + std::strlen(start), real_text_character);
    if (!valid || !read_leading_real(start, &read)) {
        if (checked)
            alert_message(kMessageNotARealNumber);
        return false;
    }
    if (checked && (read < min || read > max)) {
        alert_message(kMessageOutOfRange);
        return false;
    }
    *value = read;
    return true;
}

bool dialog_item_get_real_in_range(OktHandle item, double* value, double min, double max)
{
    uint8_t text[256];
    OktGetDialogItemText(item, text);
    return parse_real_in_range(text, value, min, max);
}

void format_dialog_real(double value, int16_t integer_form, uint8_t* text)
{
    // Room for any double in "%f" (309 digits and the sign) and the decimals.
    char buffer[400];
    if (integer_form == 1) {
        double rounded = std::isnan(value) ? 0.0 : std::floor(value + 0.5);
        rounded = rounded < INT16_MIN ? INT16_MIN : rounded > INT16_MAX ? INT16_MAX : rounded;
        std::snprintf(buffer, sizeof buffer, "%ld", long(rounded));
        cstr_to_pstr(buffer, text);
        return;
    }
    std::snprintf(buffer, sizeof buffer, "%9.3f", value);
    size_t length = std::strlen(buffer);
    while (length >= 2 && buffer[length - 1] == '0' && buffer[length - 2] != '.')
        buffer[--length] = '\0';
    decimal_point_to_locale(buffer);
    cstr_to_pstr(trim_leading_spaces(buffer), text);
}

void dialog_item_set_real(OktHandle item, double value, int16_t integer_form)
{
    uint8_t text[256];
    format_dialog_real(value, integer_form, text);
    OktSetDialogItemText(item, text);
}
