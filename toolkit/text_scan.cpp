// toolkit/text_scan.cpp: the character-class table and the text scanners.
#include "toolkit/text_scan.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "platform/okt_fixmath.h"
#include "platform/okt_memory.h"
#include "toolkit/mb_chars.h"

namespace {

uint8_t* g_charClassTable = nullptr; // OktNewPtr, kept for the run

// The table is laid down in order: every character blank, then these ranges,
// then the single characters, each overriding what came before.
struct ClassRange {
    // Both ends are included: '0' to '9' fills 9 - 0 + 1 = 10 entries.
    unsigned char first, last;
    uint8_t cls;
};
// The wide first range must stay first, because the digit and letter ranges overwrite parts of it.
// Space (32) and DEL (127) lie just outside it and keep the blank class.
constexpr ClassRange kClassRanges[] = {
    {33, 126, kCharClassOther},
    {'0', '9', kCharClassDigit},
    {'A', 'Z', kCharClassLetter},
    {'a', 'z', kCharClassLetter},
};

struct SingleClass {
    unsigned char ch;
    uint8_t cls;
};
// NUL and CR are given a class other than blank so that scan_skip_blanks stops at the end of the
// text and at the end of a line.
constexpr SingleClass kSingleClasses[] = {
    {'\0', kCharClassOther},       {'\r', kCharClassOther},    {'_', kCharClassLetter},
    {'+', kCharClassPlus},         {'=', kCharClassEquals},    {'-', kCharClassMinus},
    {'*', kCharClassStar},         {'/', kCharClassSlash},     {'(', kCharClassOpenParen},
    {')', kCharClassCloseParen},   {'%', kCharClassPercent},   {'[', kCharClassOpenBracket},
    {']', kCharClassCloseBracket}, {'&', kCharClassAmpersand}, {'|', kCharClassBar},
    {'>', kCharClassGreater},      {'<', kCharClassLess},      {';', kCharClassSemicolon},
    {',', kCharClassComma},        {'"', kCharClassQuote},     {'\'', kCharClassApostrophe},
};

const uint8_t* table()
{
    // After a failed allocation the pointer is still null, so the next lookup tries to build the
    // table again.
    if (!g_charClassTable)
        build_char_class_table();
    return g_charClassTable;
}

bool is_class(char ch, uint8_t cls)
{
    // Where char is signed, a byte such as 0xE9 is negative; the cast turns it into the index 233.
    return char_class(static_cast<unsigned char>(ch)) == cls;
}

bool is_decimal_digit(char ch)
{
    return ch >= '0' && ch <= '9';
}

// 0-9 for digits, 10-35 for letters of either case, -1 otherwise.
int alnum_value(char ch)
{
    if (is_decimal_digit(ch))
        return ch - '0';
    if (ch >= 'A' && ch <= 'Z')
        return ch - 'A' + 10;
    if (ch >= 'a' && ch <= 'z')
        return ch - 'a' + 10;
    return -1;
}

int hex_value(char ch)
{
    const int v = alnum_value(ch);
    // The test also lets -1 through unchanged. 'F' gives 15, while 'G' has the value 16 and
    // becomes -1.
    return v < 16 ? v : -1;
}

// 10^0 .. 10^36, each the previous x 10 in extended precision.
constexpr int kPowerCount = 37;
const std::array<double, kPowerCount>& powers_of_ten()
{
    static const std::array<double, kPowerCount> powers = [] {
        std::array<double, kPowerCount> p{};
        long double v = 1;
        for (double& entry : p) {
            // Stored before the multiplication, so that entry n holds 10^n and entry 0 holds 1.
            entry = double(v);
            v *= 10;
        }
        return p;
    }();
    return powers;
}

// Beyond the table the power is computed directly.
double power_of_ten(int32_t n)
{
    // n must not be negative, as it becomes an array index; the parser handles negative exponents
    // by dividing 1 by the power.
    return n < kPowerCount ? powers_of_ten()[std::size_t(n)] : std::pow(10.0, n);
}

// Exponent digits are clamped here: any larger power is already infinite.
constexpr int32_t kMaxExponentDigitsValue = 100000;

// The floating-point parser: characters consumed from text (at most budget).
int32_t parse_double_text(const char* text, int32_t budget, double& value)
{
    int32_t i = 0;
    // NUL needs its own test, as it is also <= 32 and would otherwise be skipped as a blank.
    while (i < budget && text[i] != '\0' && static_cast<signed char>(text[i]) <= 32)
        ++i; // skip_control_blanks
    bool negative = false;
    if (i < budget && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    double mantissa = 0;
    for (; i < budget && is_decimal_digit(text[i]); ++i)
        mantissa = mantissa * 10 + (text[i] - '0');
    if (negative)
        mantissa = -mantissa;

    double fraction = 0;
    if (i < budget && text[i] == '.') {
        ++i;
        double digits = 0;
        int32_t count = 0;
        for (; i < budget && is_decimal_digit(text[i]); ++i, ++count)
            digits = digits * 10 + (text[i] - '0');
        // For ".125" digits is 125 and count is 3, giving 125 / 1000. A point without digits after
        // it divides 0 by 10^0 = 1.
        fraction = digits / power_of_ten(count);
    }

    double factor = 1;
    if (i < budget && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < budget && (text[i] == '+' || text[i] == '-')) {
            negativeExponent = text[i] == '-';
            ++i;
        }
        int32_t exponent = 0;
        // Every digit is consumed, but the value stops growing once it reaches 100000. It can be
        // at most 99999 x 10 + 9 = 999999, which fits int32_t; such a power is infinite, and its
        // reciprocal is 0.
        for (; i < budget && is_decimal_digit(text[i]); ++i)
            if (exponent < kMaxExponentDigitsValue)
                exponent = exponent * 10 + (text[i] - '0');
        factor = negativeExponent ? 1 / power_of_ten(exponent) : power_of_ten(exponent);
    }
    // The sign is taken from the flag, not from the mantissa, because in "-0.5" the mantissa is a
    // zero that does not compare below 0. For "-1.5e2" this is 100 x (-1 - 0.5) = -150.
    value = factor * (negative ? mantissa - fraction : mantissa + fraction);
    return i;
}

} // namespace

bool build_char_class_table()
{
    // An existing block is refilled in place, so a repeated call allocates nothing and pointers to
    // the table stay valid.
    if (!g_charClassTable)
        g_charClassTable = reinterpret_cast<uint8_t*>(OktNewPtr(256));
    if (!g_charClassTable)
        return false;
    uint8_t* t = g_charClassTable;
    std::memset(t, kCharClassBlank, 256);
    // Fills the 129 entries from 127 to 255; the ranges and single characters below all lie under
    // 127 and leave them alone.
    if (is_japanese_system())
        std::memset(t + 127, kCharClassOther, 256 - 127);
    for (const ClassRange& r : kClassRanges)
        std::memset(t + r.first, r.cls, std::size_t(r.last - r.first + 1));
    for (const SingleClass& s : kSingleClasses)
        t[s.ch] = s.cls;
    return true;
}

uint8_t char_class(unsigned char ch)
{
    const uint8_t* t = table();
    return t ? t[ch] : uint8_t(kCharClassBlank);
}

char scan_skip_blanks(const char** cursor)
{
    const char* p = *cursor;
    while (is_class(*p, kCharClassBlank))
        ++p;
    *cursor = p;
    return *p;
}

bool scan_to_line_end(const char** cursor)
{
    const char* p = *cursor;
    // The cursor stays on the CR, so the caller must step over it to reach the next line. A line
    // feed does not stop the scan; after CR LF it begins the next line, where it has the blank
    // class.
    while (*p != '\0' && *p != '\r')
        ++p;
    *cursor = p;
    return *p == '\r';
}

bool scan_identifier(const char** cursor, char* buffer, std::size_t size, bool upper)
{
    const char* p = *cursor;
    if (!is_class(*p, kCharClassLetter))
        return false;
    // Limits only what is stored: the loop below runs to the end of the identifier, so the cursor
    // never stops inside one. With size 8, 7 characters are kept; the test for 0 keeps size - 1
    // from wrapping.
    const std::size_t room = size > 0 ? std::min(size - 1, kScanIdentifierMax) : 0;
    std::size_t stored = 0;
    for (; is_class(*p, kCharClassLetter) || is_class(*p, kCharClassDigit); ++p) {
        if (stored < room)
            buffer[stored++] = upper && *p >= 'a' && *p <= 'z' ? char(*p - 'a' + 'A') : *p;
    }
    if (size > 0)
        buffer[stored] = '\0';
    *cursor = p;
    return true;
}

bool scan_quoted_string(const char** cursor, char* buffer, std::size_t size)
{
    const char* p = *cursor;
    std::size_t stored = 0;
    bool closed = false;
    // Without an opening quote, closed stays false and the buffer comes back empty.
    if (*p == '"') {
        for (++p; *p != '\0' && *p != '\r'; ++p) {
            if (*p == '"') {
                closed = true;
                ++p;
                break;
            }
            // Written as stored + 1 < size to keep a byte for the NUL, and to store nothing when
            // size is 0, where size - 1 would wrap.
            if (stored + 1 < size)
                buffer[stored++] = *p;
        }
    }
    if (size > 0)
        buffer[stored] = '\0';
    if (closed)
        *cursor = p;
    return closed;
}

bool scan_integer(const char** cursor, int32_t* out)
{
    const char* p = *cursor;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    // Failing here leaves the caller's cursor before the sign, since only the local copy has
    // moved.
    if (!is_class(*p, kCharClassDigit))
        return false;
    // Unsigned arithmetic makes the wrap well defined: "4294967295" ends as -1.
    uint32_t value = 0;
    // The prefix picks the base: "0x1F" is 31 and "017" is 15. A single "0", or one followed by a
    // point, takes the decimal branch.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        for (p += 2; hex_value(*p) >= 0; ++p)
            value = value * 16 + uint32_t(hex_value(*p));
    } else if (p[0] == '0' && is_decimal_digit(p[1])) {
        for (++p; *p >= '0' && *p <= '7'; ++p)
            value = value * 8 + uint32_t(*p - '0');
    } else {
        for (; is_decimal_digit(*p); ++p)
            value = value * 10 + uint32_t(*p - '0');
    }
    *out = int32_t(negative ? 0u - value : value);
    *cursor = p;
    return true;
}

bool scan_short(const char** cursor, int16_t* out)
{
    const char* p = *cursor;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    if (!is_decimal_digit(*p))
        return false;
    // Cut to 16 bits after each digit, so "40000" comes out as 40000 - 65536 = -25536. There are
    // no prefixes here: "010" is 10, where scan_integer gives 8.
    uint16_t value = 0;
    for (; is_decimal_digit(*p); ++p)
        value = uint16_t(value * 10 + (*p - '0'));
    *out = int16_t(negative ? uint16_t(0u - value) : value);
    *cursor = p;
    return true;
}

bool scan_hex_byte(const char** cursor, uint8_t* out)
{
    const char* p = *cursor;
    const int high = alnum_value(p[0]);
    if (high < 0)
        return false;
    // p[1] is read only after p[0] proved to be a digit or letter, so the scan cannot run past the
    // NUL.
    const int low = alnum_value(p[1]);
    if (low < 0)
        return false;
    *out = uint8_t(high << 4 | low);
    *cursor = p + 2;
    return true;
}

bool scan_fixed_decimal(const char** cursor, int32_t* out)
{
    constexpr int kMaxFractionDigits = 4;
    const char* p = *cursor;
    if (!(*p == '-' || *p == '.' || is_decimal_digit(*p)))
        return false;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    uint32_t integer = 0;
    for (; is_decimal_digit(*p); ++p)
        integer = integer * 10 + uint32_t(*p - '0');
    int16_t digits = 0;
    int16_t divisor = 1;
    if (*p == '.') {
        int count = 0;
        for (++p; is_decimal_digit(*p); ++p, ++count) {
            // Four digits reach at most 9999 over a divisor of 10000; a fifth would take the
            // divisor to 100000, beyond int16_t. Further digits are passed over without rounding.
            if (count < kMaxFractionDigits) {
                digits = int16_t(digits * 10 + (*p - '0'));
                divisor = int16_t(divisor * 10);
            }
        }
    }
    // For "-1.25" this is 65536 + 25/100 in 16.16 (16384) = 81920, negated below to -81920. The
    // sign waits until both parts are joined, so that the fraction is negated as well.
    const uint32_t result = (integer << 16) + uint32_t(OktFixRatio(digits, divisor));
    *out = int32_t(negative ? 0u - result : result);
    *cursor = p;
    return true;
}

bool scan_double(const char** cursor, double* out)
{
    const char* text = *cursor;
    double value = 0;
    const int32_t consumed = parse_double_text(text, int32_t(std::strlen(text)), value);
    // Skipped blanks count as consumed; text such as "abc" gives 0 and leaves both the cursor and
    // the result alone.
    if (consumed <= 0)
        return false;
    *out = value;
    *cursor = text + consumed;
    return true;
}

bool scan_float(const char** cursor, float* out)
{
    double value = 0;
    // scan_double has already moved the cursor on success, so only the narrowing to float is left.
    if (!scan_double(cursor, &value))
        return false;
    *out = float(value);
    return true;
}
