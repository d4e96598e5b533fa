// script/script_list_values.cpp: parameter values as shown and as edited.
#include "script/script_list_values.h"

#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "script/script_token.h"
#include "toolkit/be_io.h"

namespace {

// 16.16 fixed point: 1.0 is stored as 65536.
constexpr double kFixedScale = 65536.0;
// 2.30 fixed point: 32 signed bits reach from -2 to just under 2.
constexpr double kFract30Scale = 1073741824.0;

// The cast brings back the sign: stored bytes FF FE load as 65534 and become -2.
int16_t load_short(const uint8_t* stored)
{
    return int16_t(load_be16(stored));
}
int32_t load_long(const uint8_t* stored)
{
    return int32_t(load_be32(stored));
}
// The bytes are first put in host order as an integer, then the bit pattern is copied; a pointer
// cast would break the aliasing rules.
float load_float(const uint8_t* stored)
{
    const uint32_t bits = load_be32(stored);
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
void store_float(float value, uint8_t* stored)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    store_be32(stored, bits);
}

// The scale of a 32-bit fixed-point kind, 0 for the others.
double fixed_scale(int16_t kind)
{
    // A result of 0 doubles as the test for "not fixed point" in param_edit_text and
    // param_bound_texts, so a new fixed-point kind must be added here.
    switch (kind) {
    case kDescribeSlider:
    case kDescribeLongPair:
        return kFixedScale;
    case kDescribeLongBounds:
        return kFract30Scale;
    default:
        return 0.0;
    }
}

// These kinds take their bounds from e and f; the bounds of the others come from integer_bounds.
bool is_real_kind(int16_t kind)
{
    return kind == kDescribeDouble || kind == kDescribeDouble4 || kind == kDescribeFloatSlider ||
           kind == kDescribeFloat;
}

// The real a real kind holds.
double real_value(const ParamDescriptor& d, const uint8_t* stored)
{
    if (d.kind == kDescribeDouble || d.kind == kDescribeDouble4)
        return load_extended_double(stored);
    if (d.kind == kDescribeFloatSlider || d.kind == kDescribeFloat)
        return double(load_float(stored));
    // Reached by the fixed-point kinds; any other kind would divide by a scale of 0. A slider
    // holding 98304 gives 98304 / 65536 = 1.5.
    return double(load_long(stored)) / fixed_scale(d.kind);
}

// The integer bounds of the integer kinds: 16-bit ones and kind 11.
void integer_bounds(const ParamDescriptor& d, int64_t* minimum, int64_t* maximum)
{
    // For the fixed-point kinds the bounds are in raw stored units, not scaled. Kinds without
    // bounds get 0 and 0, which param_range_applies reads as no range.
    switch (d.kind) {
    case kDescribeMenuChoice:
        *minimum = 1;
        *maximum = d.b;
        return;
    case kDescribeShortRange:
        *minimum = d.a;
        *maximum = d.b;
        return;
    case kDescribeLongRange:
    case kDescribeSlider:
    case kDescribeLongPair:
    case kDescribeLongBounds:
        *minimum = d.c;
        *maximum = d.d;
        return;
    default:
        *minimum = *maximum = 0;
        return;
    }
}

// Only blanks follow the number.
bool only_blanks(const char* end)
{
    while (*end == ' ' || *end == '\t')
        ++end;
    return *end == 0;
}

// A whole text that is one number; surrounding blanks are allowed.
bool parse_integer(const char* text, int64_t* out)
{
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    // An end that has not moved means no digits were found, as in an empty text.
    if (end == text || errno == ERANGE || !only_blanks(end))
        return false;
    *out = v;
    return true;
}

bool parse_real(const char* text, double* out)
{
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    // The finite test refuses "inf" and "nan", which strtod accepts, and also the infinity it
    // returns on overflow, so errno is not needed.
    if (end == text || !std::isfinite(v) || !only_blanks(end))
        return false;
    *out = v;
    return true;
}

// Exactly three %d conversions and no other: a localized format that is
// anything else is not given the three bytes.
bool three_int_format(const char* format)
{
    // Keeps the format matched to the three int arguments param_value_text passes. "%d, %d, %d"
    // passes and "%%" counts as plain text, but "%5d" or "%s" fails. A lone % at the end also
    // fails, because the next character is the terminator.
    int conversions = 0;
    for (const char* p = format; *p != 0; ++p) {
        if (*p != '%')
            continue;
        if (p[1] == '%') {
            ++p;
            continue;
        }
        if (p[1] != 'd')
            return false;
        ++conversions;
        ++p;
    }
    return conversions == 3;
}

} // namespace

// These widths must agree with what the load and store functions here touch, since those take no
// length of their own.
int32_t param_value_width(const ParamDescriptor& d)
{
    switch (d.kind) {
    case kDescribeByte:
        return 1;
    case kDescribeCheckbox:
    case kDescribeShort:
    case kDescribeMenuChoice:
    case kDescribeShortRange:
    case kDescribeShortSlider:
        return 2;
    case kDescribeSlider:
    case kDescribeFloatSlider:
    case kDescribeLongPair:
    case kDescribeLongRange:
    case kDescribeLongBounds:
    case kDescribeFloat:
    case kDescribeLong:
        return 4;
    case kDescribeDouble:
    case kDescribeDouble4:
        return kExtendedDoubleSize;
    case kDescribeBytes:
        return d.size > 0 ? d.size : 0;
    default:
        return 0;
    }
}

int16_t param_editor_dialog(const ParamDescriptor& d)
{
    switch (d.kind) {
    case kDescribeByte:
    case kDescribeCheckbox:
        return kEditCheckDialog;
    case kDescribeShort:
    case kDescribeShortSlider:
        return kEditValueDialog;
    case kDescribeMenuChoice:
    case kDescribeShortRange:
    case kDescribeSlider:
    case kDescribeDouble:
    case kDescribeFloatSlider:
    case kDescribeLongPair:
    case kDescribeLongRange:
    case kDescribeLongBounds:
    case kDescribeFloat:
    case kDescribeDouble4:
        // A menu choice with b = 1 has bounds 1 and 1, so it gets the plain value dialog.
        return param_range_applies(d) ? kEditRangeDialog : kEditValueDialog;
    case kDescribeLong:
        return kEditColorDialog;
    case kDescribeBytes:
        return d.size > 0 ? kEditTextDialog : kEditNone;
    default:
        return kEditNone;
    }
}

bool param_range_applies(const ParamDescriptor& d)
{
    // The comparison is strict, so equal bounds count as no range and param_parse_edit then skips
    // its bounds test.
    if (is_real_kind(d.kind))
        return d.e < d.f;
    int64_t minimum = 0, maximum = 0;
    integer_bounds(d, &minimum, &maximum);
    return minimum < maximum;
}

int32_t param_choice_index(const ParamDescriptor& d, const uint8_t* stored)
{
    // The stored value counts from 0 and a is the index of the first choice. With a = 5 and b = 3,
    // value 2 gives 7 and value 3 gives -1.
    const int16_t value = load_short(stored);
    if (value < 0 || value >= d.b)
        return -1;
    return int32_t(d.a) + value;
}

void param_value_text(const ParamDescriptor& d, const uint8_t* stored, const char* const words[2],
                      const char* color_format, char* out, size_t capacity)
{
    if (capacity == 0)
        return;
    // Kinds that print nothing below still leave a valid empty text.
    out[0] = 0;
    switch (d.kind) {
    case kDescribeByte:
    case kDescribeCheckbox:
        std::snprintf(out, capacity, " %s", words[param_flag(d, stored) ? 1 : 0]);
        return;
    case kDescribeShort:
        // A value with a choice name leaves the text empty; the number appears only when no choice
        // matches.
        if (param_choice_index(d, stored) < 0)
            std::snprintf(out, capacity, " %d", int(load_short(stored)));
        return;
    case kDescribeShortRange:
    case kDescribeShortSlider:
        std::snprintf(out, capacity, " %d", int(load_short(stored)));
        return;
    case kDescribeLongRange:
        std::snprintf(out, capacity, " %" PRId32, load_long(stored));
        return;
    case kDescribeSlider:
    case kDescribeLongPair:
    case kDescribeLongBounds:
    case kDescribeDouble:
    case kDescribeDouble4:
    case kDescribeFloatSlider:
    case kDescribeFloat:
        std::snprintf(out, capacity, " %f", real_value(d, stored));
        return;
    case kDescribeLong: {
        const uint32_t v = load_be32(stored);
        // snprintf trusts its format, so one that does not take exactly three ints is replaced.
        // The value 0x00FF8000 prints as 255, 128 and 0; the top byte is not shown.
        const char* format = three_int_format(color_format) ? color_format : " %d %d %d";
        std::snprintf(out, capacity, format, int(v >> 16 & 0xFF), int(v >> 8 & 0xFF), int(v & 0xFF));
        return;
    }
    case kDescribeBytes: {
        // The first byte is the character count and may claim more than the value holds. It is
        // capped at size - 1: with size 6, a count of 200 reads 5 characters. The precision in the
        // format is needed because the characters need not end in a zero byte.
        const int length = d.size > 0 ? std::min<int>(stored[0], d.size - 1) : 0;
        std::snprintf(out, capacity, " \"%.*s\"", length, reinterpret_cast<const char*>(stored + 1));
        return;
    }
    default:
        return;
    }
}

// Unlike param_value_text, this puts no blank before the number. Kinds that are not edited as a
// number leave the field empty.
void param_edit_text(const ParamDescriptor& d, const uint8_t* stored, char* out, size_t capacity)
{
    if (capacity == 0)
        return;
    out[0] = 0;
    switch (d.kind) {
    case kDescribeShort:
    case kDescribeMenuChoice:
    case kDescribeShortRange:
    case kDescribeShortSlider:
        std::snprintf(out, capacity, "%d", int(load_short(stored)));
        return;
    case kDescribeLongRange:
        std::snprintf(out, capacity, "%" PRId32, load_long(stored));
        return;
    default:
        if (fixed_scale(d.kind) != 0.0 || is_real_kind(d.kind))
            std::snprintf(out, capacity, "%f", real_value(d, stored));
        return;
    }
}

// Both buffers must hold capacity bytes. The texts are in the units the user types, so fixed-point
// bounds are divided by their scale: a slider with d = 32768 shows 0.500000.
void param_bound_texts(const ParamDescriptor& d, char* minimum, char* maximum, size_t capacity)
{
    if (is_real_kind(d.kind)) {
        std::snprintf(minimum, capacity, "%f", d.e);
        std::snprintf(maximum, capacity, "%f", d.f);
        return;
    }
    if (const double scale = fixed_scale(d.kind); scale != 0.0) {
        std::snprintf(minimum, capacity, "%f", double(d.c) / scale);
        std::snprintf(maximum, capacity, "%f", double(d.d) / scale);
        return;
    }
    int64_t lo = 0, hi = 0;
    integer_bounds(d, &lo, &hi);
    std::snprintf(minimum, capacity, "%" PRId64, lo);
    std::snprintf(maximum, capacity, "%" PRId64, hi);
}

bool real_to_stored(double x, double scale, int32_t* out)
{
    // Adding a half before the truncating cast rounds a positive value to the nearest unit: 0.3 ×
    // 65536 + 0.5 = 19661.3, stored as 19661.
    const double v = x * scale + 0.5;
    // Tested before the cast, because converting a double that does not fit is undefined. The
    // limits lie one unit outside the int32_t range since truncation still brings 2147483647.9 to
    // the maximum.
    if (!std::isfinite(v) || v <= double(std::numeric_limits<int32_t>::min()) - 1.0 ||
        v >= double(std::numeric_limits<int32_t>::max()) + 1.0)
        return false;
    *out = int32_t(v);
    return true;
}

bool param_parse_edit(const ParamDescriptor& d, const char* text, uint8_t* stored)
{
    // Each case finishes its tests before it stores, so a refused text leaves the old bytes in
    // place. The real kinds ignore lo and hi and compare with e and f instead.
    const bool ranged = param_range_applies(d);
    int64_t lo = 0, hi = 0;
    integer_bounds(d, &lo, &hi);
    switch (d.kind) {
    case kDescribeShort:
    case kDescribeMenuChoice:
    case kDescribeShortRange:
    case kDescribeShortSlider: {
        int64_t v = 0;
        // The 16-bit limits apply even without a range; otherwise 65537 would be narrowed to 1.
        if (!parse_integer(text, &v) || v < INT16_MIN || v > INT16_MAX || (ranged && (v < lo || v > hi)))
            return false;
        store_be16(stored, uint16_t(int16_t(v)));
        return true;
    }
    case kDescribeLongRange: {
        int64_t v = 0;
        if (!parse_integer(text, &v) || v < INT32_MIN || v > INT32_MAX || (ranged && (v < lo || v > hi)))
            return false;
        store_be32(stored, uint32_t(int32_t(v)));
        return true;
    }
    case kDescribeSlider:
    case kDescribeLongPair:
    case kDescribeLongBounds: {
        double x = 0;
        int32_t v = 0;
        // The range is tested after scaling because lo and hi are stored units. For a slider with
        // bounds 0 and 65536, "1" becomes 65536 and passes, while "1.5" becomes 98304 and is
        // refused.
        if (!parse_real(text, &x) || !real_to_stored(x, fixed_scale(d.kind), &v) ||
            (ranged && (v < lo || v > hi)))
            return false;
        store_be32(stored, uint32_t(v));
        return true;
    }
    case kDescribeDouble:
    case kDescribeDouble4:
    case kDescribeFloatSlider:
    case kDescribeFloat: {
        double x = 0;
        const bool single = d.kind == kDescribeFloatSlider || d.kind == kDescribeFloat;
        // The bounds are compared at double precision, before any narrowing. A text such as 1e39
        // is a finite double but too large for a float, so the single kinds refuse it.
        if (!parse_real(text, &x) || (ranged && (x < d.e || x > d.f)) || (single && !std::isfinite(float(x))))
            return false;
        if (single)
            store_float(float(x), stored);
        else
            store_extended_double(x, stored);
        return true;
    }
    default:
        return false;
    }
}

bool param_parse_color(const char* const texts[3], uint8_t* stored)
{
    uint32_t value = 0;
    // Each pass shifts the earlier parts up 8 bits, so the first text ends highest: 255, 128, 0
    // becomes 0x00FF8000. Nothing is stored until all three have passed.
    for (int i = 0; i < 3; ++i) {
        int64_t v = 0;
        if (!parse_integer(texts[i], &v) || v < 0 || v > 255)
            return false;
        value = value << 8 | uint32_t(v);
    }
    store_be32(stored, value);
    return true;
}

// Writes one byte or two, matching param_value_width; two bytes for a byte kind would overrun its
// value.
void param_store_flag(const ParamDescriptor& d, bool on, uint8_t* stored)
{
    if (d.kind == kDescribeByte)
        stored[0] = on ? 1 : 0;
    else
        store_be16(stored, on ? 1 : 0);
}

bool param_flag(const ParamDescriptor& d, const uint8_t* stored)
{
    // Any nonzero value reads as on, not just the 1 that param_store_flag writes.
    return d.kind == kDescribeByte ? stored[0] != 0 : load_be16(stored) != 0;
}
