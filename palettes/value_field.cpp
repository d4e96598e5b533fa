/*
 * Converts numbers typed into palette fields to 16.16 fixed point and looks after the edit record
 * that holds the text. There are two conversions with different rules: the slider's takes a ready
 * double and may answer nothing, while the edit text's parses a counted string itself and falls
 * back to 0 before applying the range. Their results can differ slightly for the same number, so
 * they are not interchangeable. The edit record functions keep no state beyond the record they are
 * given.
 */
#include "palettes/value_field.h"

#include "platform/okt_colors.h"
#include "platform/okt_fixmath.h"
#include "platform/okt_fonts.h"
#include "platform/okt_memory.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_regions.h"
#include "platform/okt_textedit.h"
#include "platform/okt_windows.h"
#include "shell/dialog_numbers.h"
#include "toolkit/counted_string.h"
#include "toolkit/number_text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr double kOne = 65536.0;
// pi in 16.16, the constant the degree conversion of typed text uses.
constexpr OktFixed kPiFixed = 205888;
constexpr double kFixedLow = std::numeric_limits<OktFixed>::min();
constexpr double kFixedHigh = std::numeric_limits<OktFixed>::max();

bool fits_16_16(double y)
{
    return y >= kFixedLow && y <= kFixedHigh;
}

OktFixed held_to_16_16(double y)
{
    // The limits are tested before the cast, because converting a double outside the integer's
    // range is undefined. A NaN would pass both tests, so callers rule it out first.
    if (y <= kFixedLow)
        return std::numeric_limits<OktFixed>::min();
    if (y >= kFixedHigh)
        return std::numeric_limits<OktFixed>::max();
    return static_cast<OktFixed>(y);
}

// y + 0.5 truncated toward zero.
double round_half_up_toward_zero(double y)
{
    // Negative numbers also move up: 2.5 gives 3, but -2.7 gives -2.
    return std::trunc(y + 0.5);
}

// 65536 x ln(ratio) + 0.5 truncated, or nothing where the logarithm does not
// lead to a 16.16 value.
std::optional<OktFixed> log_16_16(double ratio)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative ratios.
    if (!(ratio > 0.0) || !std::isfinite(ratio))
        return std::nullopt;
    const double y = round_half_up_toward_zero(kOne * std::log(ratio));
    if (!fits_16_16(y))
        return std::nullopt;
    return static_cast<OktFixed>(y);
}

// (whole part of x) as 16.16, divided by 100 the fixed-point way.
OktFixed whole_percent(double x)
{
    // The fraction is lost before the division: 12.9 becomes 12, then 7864, which is 0.12 in
    // 16.16.
    return OktFixDiv(held_to_16_16(std::trunc(x) * kOne), 100 << 16);
}

OktFixed held_to_range(OktFixed v, OktFixed minimum, OktFixed maximum)
{
    if (v < minimum)
        return minimum;
    if (v > maximum)
        return maximum;
    return v;
}

bool is_leading_number_char(uint8_t c)
{
    return (c >= '0' && c <= '9') || c == '.' ||
           (g_decimalChar != 0 && c == static_cast<uint8_t>(g_decimalChar));
}

} // namespace

std::optional<OktFixed> slider_typed_value(int16_t kind, double x)
{
    if (!std::isfinite(x))
        return std::nullopt;
    switch (kind) {
    case 1:
        return held_to_16_16(round_half_up_toward_zero(x * M_PI / 180.0 * kOne));
    case 2:
        // The value is the logarithm of half the typed number, so typing 2 gives 0.
        return log_16_16(x / 2.0);
    case 3:
    case 4:
    case 5:
        return held_to_16_16(round_half_up_toward_zero(x * kOne));
    case 6:
    case 11:
        return held_to_16_16(std::trunc(x) * kOne);
    case 7:
        return whole_percent(x);
    case 8:
    case 9:
        return log_16_16(x);
    case 10:
        // The sum is made in double and held afterwards, so it cannot overflow: 25 gives 65536 +
        // 16384 = 81920, or 1.25.
        return held_to_16_16(kOne + whole_percent(x));
    default:
        return std::nullopt;
    }
}

OktFixed edit_text_typed_value(int16_t kind, const uint8_t* text, OktFixed minimum, OktFixed maximum)
{
    // The locale's separator counts with the period: the field shows its
    // numbers with it, so reading it back must not cut them at the point.
    CountedString number{};
    int n = 0;
    while (n < text[0] && is_leading_number_char(text[1 + n]))
        ++n;
    number[0] = static_cast<uint8_t>(n);
    std::memcpy(number + 1, text + 1, static_cast<size_t>(n));

    double x = 0;
    if (!parse_real_in_range(number, &x, 1.0, 0.0) || !std::isfinite(x))
        return held_to_range(0, minimum, maximum);
    // The number is rounded to 16.16 here, and the kinds below work from that rounded value rather
    // than from x.
    const OktFixed v = held_to_16_16(round_half_up_toward_zero(x * kOne));
    OktFixed value = v;
    switch (kind) {
    case 1:
        // 180 gives kPiFixed itself, 205888, where slider_typed_value gives 205887.
        value = OktFixDiv(OktFixMul(v, kPiFixed), 180 << 16);
        break;
    case 2:
        // v is already scaled by 65536, so dividing by 131072 yields half the typed number.
        value = log_16_16(v / 131072.0).value_or(0);
        break;
    case 7:
        // Unlike whole_percent this keeps the fraction: 12.5 is 819200, and a hundredth of it is
        // 8192, or 0.125.
        value = v / 100;
        break;
    case 8:
    case 9:
        value = log_16_16(v / kOne).value_or(0);
        break;
    case 10:
        value = v / 100 + 65536;
        break;
    // Other kinds take the number as typed, fraction included, even kinds for which the slider
    // gives nothing.
    default:
        break;
    }
    return held_to_range(value, minimum, maximum);
}

OktFixed stepped_value(OktFixed value, OktFixed step, bool up, OktFixed minimum, OktFixed maximum)
{
    // Widened to 64 bits so that a step past the 32-bit limits is still compared correctly with
    // the range.
    const int64_t moved = up ? int64_t(value) + step : int64_t(value) - step;
    if (up)
        return static_cast<OktFixed>(moved < maximum ? moved : maximum);
    return static_cast<OktFixed>(moved > minimum ? moved : minimum);
}

OktEditRecord* new_value_edit_record(const OktRect& view, int16_t dest_outset, int16_t font, int16_t size)
{
    OktTextFont(font);
    OktTextSize(size);
    OktEditRecord* record = OktTENew(&view, &view, kOktTEOneLine);
    if (record == nullptr)
        return nullptr;
    record->txFont = font;
    record->txSize = size;
    OktTECalText(record);
    OktTESetAlignment(kOktTEJustCenter, record);
    OktTEAutoView(true, record);
    // Comes last because centring needs the record's lineHeight; it also rewrites both rectangles
    // given to OktTENew.
    place_edit_record(record, view, dest_outset);
    return record;
}

void place_edit_record(OktEditRecord* record, const OktRect& view, int16_t dest_outset)
{
    if (record == nullptr)
        return;
    // Both rectangles are rebuilt from `view`, so repeated calls do not add up the centring shift.
    record->viewRect = view;
    record->destRect = OktRect{int16_t(view.top - dest_outset), int16_t(view.left - dest_outset),
                               int16_t(view.bottom + dest_outset), int16_t(view.right + dest_outset)};
    const int16_t view_height = int16_t(view.bottom - view.top);
    // A 12-pixel line in a 20-pixel view moves both rectangles down by 4; a line as high as the
    // view or higher stays at the top.
    if (record->lineHeight < view_height)
        offset_edit_record(record, 0, int16_t((view_height - record->lineHeight) / 2));
}

void offset_edit_record(OktEditRecord* record, int16_t dh, int16_t dv)
{
    if (record == nullptr)
        return;
    for (OktRect* r : {&record->viewRect, &record->destRect}) {
        r->left = int16_t(r->left + dh);
        r->right = int16_t(r->right + dh);
        r->top = int16_t(r->top + dv);
        r->bottom = int16_t(r->bottom + dv);
    }
}

void set_edit_record_text(OktEditRecord* record, const uint8_t* text, bool select_all)
{
    if (record == nullptr)
        return;
    // If the text cannot be set, the selection is left alone.
    if (!OktTESetText(text + 1, text[0], record))
        return;
    if (select_all)
        OktTESetSelect(0, record->teLength, record);
    else
        OktTESetSelect(0, 0, record);
}

void edit_record_text(const OktEditRecord* record, uint8_t* out)
{
    // Set first so that the early return leaves an empty string. `out` needs room for 256 bytes,
    // the length and up to 255 characters.
    out[0] = 0;
    if (record == nullptr || record->hText == nullptr || *record->hText == nullptr)
        return;
    const int n = record->teLength < 255 ? record->teLength : 255;
    out[0] = static_cast<uint8_t>(n);
    std::memcpy(out + 1, *record->hText, static_cast<size_t>(n));
}

void set_field_colors(uint32_t color)
{
    // Multiplying by 257 repeats the byte in both halves, so 0xFF becomes 0xFFFF and 0x80 becomes
    // 0x8080.
    const OktRGBColor fore{uint16_t(((color >> 16) & 0xFF) * 257), uint16_t(((color >> 8) & 0xFF) * 257),
                           uint16_t((color & 0xFF) * 257)};
    const OktRGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
    OktRGBForeColor(&fore);
    OktRGBBackColor(&white);
}
