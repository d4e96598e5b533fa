// brush/variant_xml_numbers.cpp: the text forms of single values (see the header).
#include "brush/variant_xml_numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Converts single values between their text and their binary form. The parse functions read from
// the left into local variables, insist that the whole text is used up, and write the result only
// just before returning 0; a refusal returns a message number and leaves the caller's value as it
// was. The format functions append to the string they are given and never clear it. The digit
// tests compare characters directly, so the locale has no influence on reading.
bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads decimal digits from text[at] on, stopping at the first other
// character; the value saturates at `cap` + 1 so that no digit count can
// overflow it. False when there is no digit.
bool scan_digits(std::string_view text, std::size_t& at, int32_t cap, int32_t& value)
{
    const std::size_t start = at;
    value = 0;
    // With a cap of 255, "9999" goes 9, 99, 256, 256, so the caller sees a value above its cap.
    for (; at < text.size() && is_digit(text[at]); ++at)
        value = std::min(value * 10 + (text[at] - '0'), cap + 1);
    return at > start;
}

// Lower-case digits give -1 and are refused, in line with the upper-case output of
// format_xml_hex_data.
int hex_digit_value(char c)
{
    if (is_digit(c))
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

// Accepts ".5" and "5." but not ".", a leading '+' or any space.
int16_t parse_xml_real(std::string_view text, float& out)
{
    std::size_t at = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative)
        ++at;
    double value = 0;
    bool mantissa_digit = false;
    for (; at < text.size() && is_digit(text[at]); ++at) {
        value = value * 10 + (text[at] - '0');
        mantissa_digit = true;
    }
    if (at < text.size() && text[at] == '.') {
        double scale = 0.1;
        for (++at; at < text.size() && is_digit(text[at]); ++at, scale *= 0.1) {
            // "2.75" adds 7 * 0.1 and then 5 * 0.01 to 2.
            value += (text[at] - '0') * scale;
            mantissa_digit = true;
        }
    }
    if (!mantissa_digit)
        return kXmlMsgBadReal;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        // Only '-' is skipped; in "1e+5" the '+' is left for scan_digits, which finds no digit and
        // refuses the text.
        const bool down = at < text.size() && text[at] == '-';
        if (down)
            ++at;
        int32_t exponent = 0;
        if (!scan_digits(text, at, kXmlMaxExponent, exponent))
            return kXmlMsgBadReal;
        if (exponent > kXmlMaxExponent)
            return kXmlMsgExponentTooLarge;
        value *= std::pow(10.0, down ? -exponent : exponent);
    }
    if (at != text.size())
        return kXmlMsgBadReal;
    const float result = static_cast<float>(negative ? -value : value);
    // Catches numbers that overflowed while the digits were gathered, scaled or narrowed to float.
    if (!std::isfinite(result))
        return kXmlMsgBadReal;
    out = result;
    return 0;
}

void format_xml_real(float value, const char* format, std::string& out)
{
    // "inf" or "nan" could not be read back by parse_xml_real, so 0 is written.
    if (!std::isfinite(value))
        value = 0;
    char text[64];
    const int n = std::snprintf(text, sizeof text, format, static_cast<double>(value));
    // snprintf returns the length it wanted, which can exceed the buffer, or a negative number on
    // failure.
    std::string_view s(text, n < 0 ? 0 : std::min<std::size_t>(std::size_t(n), sizeof text - 1));
    // A field width in the format pads with spaces, which parse_xml_real would refuse.
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    const std::size_t point = s.find('.');
    if (point != std::string_view::npos) {
        // Keeps one digit after the point: "1.500000" becomes "1.5" and "2.000000" becomes "2.0".
        // The format must not produce an exponent, whose zeros would be trimmed as well.
        while (s.size() > point + 2 && s.back() == '0')
            s.remove_suffix(1);
    }
    out.append(s);
}

int16_t parse_xml_integer(std::string_view text, int16_t& out)
{
    std::size_t at = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative)
        ++at;
    int32_t magnitude = 0;
    // The cap is 32768, not 32767, so that "-32768" gets through; 32769 stands for anything
    // larger.
    if (!scan_digits(text, at, 32768, magnitude) || at != text.size())
        return kXmlMsgBadInteger;
    const int32_t value = negative ? -magnitude : magnitude;
    if (value < -32768 || value > 32767)
        return kXmlMsgIntegerRange;
    out = static_cast<int16_t>(value);
    return 0;
}

int16_t parse_xml_truth(std::string_view text, bool& out)
{
    if (text == "True")
        out = true;
    else if (text == "False")
        out = false;
    else
        return kXmlMsgBadTruth;
    return 0;
}

int16_t parse_xml_color(std::string_view text, uint32_t& out)
{
    std::size_t at = 0;
    uint32_t rgb = 0;
    // Each round takes one opening character and the number after it, so "(255,128,0)" builds
    // 0xFF8000.
    for (const char opener : {'(', ',', ','}) {
        if (at >= text.size() || text[at] != opener)
            return kXmlMsgBadColor;
        ++at;
        int32_t channel = 0;
        if (!scan_digits(text, at, 255, channel) || channel > 255)
            return kXmlMsgBadColor;
        rgb = rgb << 8 | uint32_t(channel);
    }
    // The length is compared first, which guarantees that text[at] exists.
    if (at + 1 != text.size() || text[at] != ')')
        return kXmlMsgBadColor;
    out = rgb;
    return 0;
}

void format_xml_color(uint32_t rgb, std::string& out)
{
    // The longest result, "(255,255,255)", has 13 characters, so it is never cut and n is its true
    // length.
    char text[16];
    const int n = std::snprintf(text, sizeof text, "(%d,%d,%d)", int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF),
                                int(rgb & 0xFF));
    out.append(text, std::size_t(n));
}

int16_t parse_xml_type_code(std::string_view text, uint32_t& out)
{
    uint32_t code = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        // A text shorter than four characters supplies 0 here and fails the range test below.
        const auto c = i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
        if (c < 32 || c > 126)
            return kXmlMsgBadTypeCode;
        // The first character ends up in the highest byte: "ABCD" gives 0x41424344.
        code = code << 8 | c;
    }
    if (text.size() > 4)
        return kXmlMsgTypeCodeTooLong;
    out = code;
    return 0;
}

void format_xml_type_code(uint32_t code, std::string& out)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto c = static_cast<unsigned char>(code >> shift);
        // Unprintable bytes become spaces, so a code of 0 is written as four spaces and reads back
        // as 0x20202020.
        out.push_back(c >= 32 && c <= 126 ? static_cast<char>(c) : ' ');
    }
}

int16_t parse_xml_hex_data(std::string_view text, std::span<uint8_t, kXmlHexDataBytes> out)
{
    // Filled first and copied at the end, so a bad digit halfway leaves `out` untouched.
    uint8_t data[kXmlHexDataBytes];
    for (std::size_t i = 0; i < kXmlHexDataDigits; ++i) {
        // Text that ends too early counts as a bad digit.
        const int digit = i < text.size() ? hex_digit_value(text[i]) : -1;
        if (digit < 0)
            return kXmlMsgBadHexDigit;
        // The high half comes first: "3F" stores 0x30 and then adds 0x0F.
        if (i % 2 == 0)
            data[i / 2] = static_cast<uint8_t>(digit << 4);
        else
            data[i / 2] = static_cast<uint8_t>(data[i / 2] | digit);
    }
    if (text.size() > kXmlHexDataDigits)
        return kXmlMsgHexTooLong;
    std::copy(std::begin(data), std::end(data), out.begin());
    return 0;
}

void format_xml_hex_data(std::span<const uint8_t, kXmlHexDataBytes> data, std::string& out)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (const uint8_t byte : data) {
        out.push_back(kDigits[byte >> 4]);
        out.push_back(kDigits[byte & 0xF]);
    }
}
