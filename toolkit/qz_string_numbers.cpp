// The number texts of TQZString: integers, type codes and decimal numbers.
#include "toolkit/qz_string.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "toolkit/ascii_digit.h"
#include "toolkit/string_functions.h"

namespace {

// Reads digits into value, skipping "," unless it is the decimal separator,
// for at most `most` characters; returns the first character not taken and
// counts the digits read.
const char* read_digits(const char* p, char separator, int most, uint32_t& value, int& digits)
{
    for (; most > 0 && *p != '\0'; --most, ++p) {
        if (is_ascii_digit(*p)) {
            value = value * 10 + uint32_t(*p - '0');
            ++digits;
        } else if (*p != ',' || separator == ',') {
            break;
        }
    }
    return p;
}

} // namespace

void TQZString::AssignInt(int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%ld", long(value));
    AssignCString(text);
}

int32_t TQZString::AsInt() const
{
    // Commas are thousands separators: skipping them wherever they stand is
    // reading the text with every comma removed.
    const char* p = Text();
    auto skip_commas = [&p] {
        while (*p == ',')
            ++p;
    };
    for (skip_commas(); std::isspace(uint8_t(*p)); skip_commas())
        ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    // Unsigned so that an overlong number wraps instead of overflowing.
    uint32_t value = 0;
    for (skip_commas(); is_ascii_digit(*p); skip_commas())
        value = value * 10 + uint32_t(*p++ - '0');
    return int32_t(negative ? 0u - value : value);
}

void TQZString::AssignTypeCode(uint32_t code, bool asCharacters)
{
    if (!asCharacters && code <= 0x21212121) {
        AssignInt(int32_t(code));
        return;
    }
    const char bytes[4] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
    uint32_t n = 4;
    if (!asCharacters)
        n = uint32_t(std::find(bytes, bytes + 4, '\0') - bytes);
    Assign(bytes, n);
}

uint32_t TQZString::AsTypeCode() const
{
    uint32_t code = 0;
    for (int32_t i = 0; i < 4; ++i)
        code = code << 8 | (CharAt(i) & 0xFF);
    return code;
}

void TQZString::AssignFloat(float value, int32_t decimals)
{
    const int places = decimals > 0 ? decimals : 0;
    const double magnitude = std::floor(std::fabs(double(value)) * std::pow(10.0, places) + 0.5);
    // All the digits of the rounded magnitude; the last `places` are the fraction.
    char digits[400];
    const int n = std::snprintf(digits, sizeof digits, "%.0f", magnitude);
    const int whole = n > places ? n - places : 0;

    SetLength(0);
    if (value < 0 && magnitude != 0)
        AppendChar('-');
    if (whole == 0)
        AppendChar('0');
    else
        AppendString(TQZString1023(digits, uint32_t(whole)));
    if (places == 0)
        return;
    AppendChar(uint8_t(read_decimal_separator()));
    for (int zeros = places - (n - whole); zeros > 0; --zeros)
        AppendChar('0');
    AppendString(TQZString1023(digits + whole, uint32_t(n - whole)));
}

double TQZString::AsFloat() const
{
    const char separator = read_decimal_separator();
    const char* p = Text();
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    uint32_t whole = 0, fraction = 0;
    int wholeDigits = 0, fractionDigits = 0;
    p = read_digits(p, separator, INT32_MAX, whole, wholeDigits);
    if (*p == separator && separator != '\0')
        read_digits(p + 1, separator, 9, fraction, fractionDigits);
    const double result = whole + fraction / std::pow(10.0, fractionDigits);
    return negative ? 0.0 - result : result; // a lone "-" gives +0
}

void TQZString::AssignDouble2(double value)
{
    char text[400];
    std::snprintf(text, sizeof text, "%.2f", value);
    const char separator = locale_decimal_char();
    if (separator != '.')
        if (char* point = std::strchr(text, '.'))
            *point = separator;
    AssignCString(text);
}

double TQZString::AsDouble() const
{
    TQZString1023 copy(*this);
    const char separator = locale_decimal_char();
    for (char* p = copy.Text(); *p != '\0'; ++p)
        if (*p == separator)
            *p = '.';
    return std::strtod(copy.Text(), nullptr);
}

bool TQZString::IsNumeric() const
{
    const char separator = locale_decimal_char();
    const char* text = Text();
    for (uint32_t i = 0; i < byteLength_; ++i)
        if (!is_ascii_digit(text[i]) && text[i] != '+' && text[i] != '-' && text[i] != separator)
            return false;
    return true;
}
