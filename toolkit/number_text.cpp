/*
 * Numbers are printed into a small C buffer by snprintf, adjusted there, and only then converted
 * to the counted string that callers and dialog items receive. Dialog item texts pass through
 * finish_item_text, which swaps in the locale's separator for floating values and drops the
 * padding; the percent routines skip that step and keep their padding. The set_item_text_*
 * routines build on the format_item_text_* ones. Whatever needs the separator shares g_decimalChar
 * through decimal_char, which fills it on demand.
 */
#include "toolkit/number_text.h"

#include <cstdio>
#include <cstring>

#include "platform/okt_dialogs.h"
#include "platform/okt_text.h"
#include "toolkit/counted_string.h"

char g_decimalChar = 0;

namespace {

// Room for any double in "%f" with its sign (309 digits) and a generous
// precision; longer results are cut by snprintf.
constexpr size_t kFormatRoom = 400;

char decimal_char()
{
    if (g_decimalChar == 0) {
        const OktHandle intl = OktGetIntlResource(0);
        // Both the handle and the pointer it holds are tested before the first byte is read; if
        // either is null, '.' is used.
        g_decimalChar = intl && *intl ? (*intl)[0] : '.';
    }
    return g_decimalChar;
}

void replace_char(char* text, char from, char to)
{
    for (; *text != '\0'; ++text)
        if (*text == from)
            *text = to;
}

// The separator is replaced before the conversion because replace_char stops at the terminating 0,
// which a C text has. With ',' as separator, 3.14159 in "%7.1f" goes from "    3.1" to "    3,1"
// to "3,1".
void finish_item_text(char* text, bool floating, uint8_t* out)
{
    if (floating)
        decimal_point_to_locale(text);
    trim_leading_spaces(text);
    cstr_to_pstr(text, out);
}

void format_floating(double value, int width, int decimals, uint8_t* out)
{
    char text[kFormatRoom];
    // A negative decimals counts as an omitted precision, so printf falls back to six digits.
    std::snprintf(text, sizeof text, "%*.*f", width, decimals, value);
    finish_item_text(text, true, out);
}

void format_short_padded(int16_t value, int width, bool with_percent, uint8_t* destination)
{
    // The longest result, "-32768%", takes 8 bytes with its terminator. With width 3, 7 gives "
    // 7%" and 1000 gives "1000%".
    char text[16];
    std::snprintf(text, sizeof text, "%*d%s", width, int(value), with_percent ? "%" : "");
    cstr_to_pstr(text, destination);
}

} // namespace

void short_to_pstr_pct4(int16_t value, uint8_t* destination, bool with_percent)
{
    format_short_padded(value, 3, with_percent, destination);
}

void short_to_pstr_pct(int16_t value, uint8_t* destination, bool with_percent)
{
    format_short_padded(value, 0, with_percent, destination);
}

void format_item_text_fixed1(double value, uint8_t* text)
{
    format_floating(value, 7, 1, text);
}

void format_item_text_float_w10(double value, int16_t decimals, uint8_t* text)
{
    format_floating(value, 10, decimals, text);
}

void format_item_text_float_w7(double value, int16_t decimals, uint8_t* text)
{
    format_floating(value, 7, decimals, text);
}

void format_item_text_short(int16_t value, uint8_t* text)
{
    char c_text[16];
    std::snprintf(c_text, sizeof c_text, "%d", int(value));
    finish_item_text(c_text, false, text);
}

void format_item_text_long(int32_t value, uint8_t* text)
{
    char c_text[16];
    std::snprintf(c_text, sizeof c_text, "%ld", long(value));
    finish_item_text(c_text, false, text);
}

void set_item_text_fixed1(OktHandle item, double value)
{
    CountedString text;
    format_item_text_fixed1(value, text);
    OktSetDialogItemText(item, text);
}

void set_item_text_float_w10(OktHandle item, double value, int16_t decimals)
{
    CountedString text;
    format_item_text_float_w10(value, decimals, text);
    OktSetDialogItemText(item, text);
}

void set_item_text_float_w7(OktHandle item, double value, int16_t decimals)
{
    CountedString text;
    format_item_text_float_w7(value, decimals, text);
    OktSetDialogItemText(item, text);
}

void set_item_text_short(OktHandle item, int16_t value)
{
    CountedString text;
    format_item_text_short(value, text);
    OktSetDialogItemText(item, text);
}

void set_item_text_long(OktHandle item, int32_t value)
{
    CountedString text;
    format_item_text_long(value, text);
    OktSetDialogItemText(item, text);
}

void decimal_point_to_locale(char* text)
{
    replace_char(text, '.', decimal_char());
}

void decimal_point_from_locale(char* text)
{
    replace_char(text, decimal_char(), '.');
}

// The text must already carry the locale separator: "12,500" becomes "12,5" and "3,00" becomes "3"
// when it is ','. Zeros are cut without looking for a separator, so "100" becomes "1".
void strip_trailing_zeros(char* text)
{
    size_t n = std::strlen(text);
    while (n > 0 && text[n - 1] == '0')
        --n;
    if (n > 1 && text[n - 1] == decimal_char())
        --n;
    text[n] = '\0';
}
