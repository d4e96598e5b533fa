/*
 * Shows a line of text in a palette and rewrites it when a bound state reports a value. The
 * setters hand each value to ShowFormatted in signed, unsigned and real form; the object's format
 * text decides which one is printed. The result replaces `name`, which is both the object's name
 * and the text Draw shows. A format is checked before each use, and one that does not hold exactly
 * one supported conversion leaves the text unchanged.
 */
#include "palettes/text_object.h"
#include "palettes/palette_compiler_internal.h"
#include "palettes/palette_content_port.h"
#include "palettes/palette_layer_source.h"

#include "palettes/palette_drawing.h"
#include "palettes/value_field.h"
#include "platform/okt_geometry.h"
#include "script/state_binding.h"
#include "shell/label_drawing.h"
#include "toolkit/number_text.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

bool is_format_flag(uint8_t c)
{
    return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0';
}

bool is_format_digit(uint8_t c)
{
    return c >= '0' && c <= '9';
}

// Skips a width or precision. More than two digits is refused: the text is
// cut at 31 characters anyway, and a huge width would only cost time.
bool skip_number(const uint8_t*& p, const uint8_t* end)
{
    // No digits at all is accepted, as a width or precision may be left out; "12" passes and "100"
    // is refused.
    int digits = 0;
    while (p < end && is_format_digit(*p)) {
        ++p;
        ++digits;
    }
    return digits <= 2;
}

// Length modifiers and `*` fall to the default and are refused. ShowFormatted passes a single int,
// 32-bit unsigned or double, so "%ld" or "%*d" would read an argument that is not there or has
// another size.
TextFormatArg conversion_arg(uint8_t c)
{
    switch (c) {
    case 'd':
    case 'i':
        return TextFormatArg::Signed;
    case 'u':
    case 'x':
    case 'X':
    case 'o':
        return TextFormatArg::Unsigned;
    case 'f':
    case 'e':
    case 'g':
        return TextFormatArg::Real;
    default:
        return TextFormatArg::None;
    }
}

} // namespace

// Takes a counted text and returns the argument kind of its only conversion, or None when there is
// no conversion, a second one or an unsupported one. In "%5.1f%%" the width 5 and precision 1 are
// skipped, `f` gives Real, and "%%" counts as plain text, so the result is Real. "%d %d" gives
// None.
TextFormatArg text_format_arg(const uint8_t* format)
{
    const uint8_t* p = format + 1;
    const uint8_t* const end = p + format[0];
    TextFormatArg found = TextFormatArg::None;
    while (p < end) {
        // A NUL would end the C text early and hide what follows it.
        if (*p == 0)
            return TextFormatArg::None;
        if (*p++ != '%')
            continue;
        if (p < end && *p == '%') {
            ++p;
            continue;
        }
        if (found != TextFormatArg::None)
            return TextFormatArg::None;
        while (p < end && is_format_flag(*p))
            ++p;
        if (!skip_number(p, end))
            return TextFormatArg::None;
        if (p < end && *p == '.' && !skip_number(++p, end))
            return TextFormatArg::None;
        // The text ended before a conversion letter, as in "50%" or "%5".
        if (p == end)
            return TextFormatArg::None;
        found = conversion_arg(*p++);
        if (found == TextFormatArg::None)
            return TextFormatArg::None;
    }
    return found;
}

text_object::text_object(PaletteReadCursor& cursor) : palette_obj(cursor)
{
    disabled = cursor.u8();
    kept_byte_1 = cursor.u8();
    kept_word_2 = cursor.s16();
    kept_word_4 = cursor.s16();
    kept_word_6 = cursor.s16();
    kept_long_8 = cursor.s32();
    cursor.counted(state_name, sizeof state_name);
    cursor.counted(format_text, sizeof format_text);
    // Only the drawing rectangle is widened, so that a name longer than the bounds is not cut by
    // Draw: with left 10 and a text 90 wide, a right edge of 80 becomes 100.
    const int16_t label_right = int16_t(bounds.left + measure_label_text(name, kValueFieldLabelKind).width);
    if (draw_rect.right < label_right)
        draw_rect.right = label_right;
    BindState(true);
}

text_object::text_object(const PaletteLayerSource& source) : palette_obj(source)
{
    // arg1 asks for the variant.
    kept_word_2 = source.arg1 != 0 ? 4 : 1;
}

text_object::text_object(int16_t object_id, uint32_t object_flags, PaletteRecord* object_owner,
                         PaletteStateRecord* object_state, const OktRect* rect, const uint8_t* object_name)
    : palette_obj(object_id, kTextObject, object_flags, object_owner, object_state, rect, object_name)
{
}

text_object* text_object::text_object_FromCode(int16_t object_id, uint32_t object_flags,
                                               PaletteRecord* object_owner, PaletteStateRecord* object_state,
                                               const OktRect* rect, const uint8_t* object_name,
                                               const uint8_t* format, const uint8_t* state)
{
    auto* text = new (std::nothrow)
        text_object(object_id, object_flags, object_owner, object_state, rect, object_name);
    // Null means that memory ran out; no binding has been made then.
    if (text == nullptr)
        return nullptr;
    // Both texts must be in place before BindState, which looks the state up by `state_name`. The
    // constructor used here does not bind by itself.
    pstr_copy_to_str63(text->format_text, format);
    pstr_copy_to_str63(text->state_name, state);
    text->BindState(true);
    return text;
}

bool text_object::Draw(PixelMapHandle /*offscreen*/, const OktRect& clip, int16_t pass)
{
    OktRect meet{};
    if (pass != kPassWindow || !OktSectRect(&draw_rect, &clip, &meet))
        return false;
    PalettePortScope scope(OwnerWindow(), &meet);
    draw_label_text_color(name, bounds, kValueFieldLabelKind, 0, disabled ? kPaletteGreyTextColor : 0x000000);
    return true;
}

// Writes the fields in the order the cursor constructor reads them: 12 bytes of numbers, then the
// two texts.
void text_object::WritePayload(PaletteWriteCursor& out) const
{
    out.u8(disabled);
    out.u8(kept_byte_1);
    out.s16(kept_word_2);
    out.s16(kept_word_4);
    out.s16(kept_word_6);
    out.s32(kept_long_8);
    out.counted(state_name, sizeof state_name);
    out.counted(format_text, sizeof format_text);
}

// An empty name keeps the present width, but the height still becomes 20. The drawing rectangle is
// reset to the bounds, which drops any earlier widening.
void text_object::FitToContent()
{
    if (name[0] != 0)
        bounds.right = int16_t(bounds.left + measure_label_text(name, kValueFieldLabelKind).width);
    bounds.bottom = int16_t(bounds.top + 20);
    draw_rect = bounds;
}

void text_object::BindState(bool bind)
{
    bind_state_object_by_name(bind, state_name, this);
}

void text_object::SetEnabled(bool enabled, bool mode)
{
    // `disabled` holds the opposite of `enabled`; an unchanged state returns early without a
    // redraw.
    const uint8_t now = enabled ? 0 : 1;
    if (disabled == now)
        return;
    disabled = now;
    Redraw(mode);
}

// The text does not depend on the on/off value, so this only repaints.
void text_object::SetOnOff(bool /*on*/, bool mode)
{
    Redraw(mode);
}

// The unsigned form is sign-extended to 32 bits first: -1 prints as -1 with "%d" and as FFFFFFFF
// with "%X".
void text_object::SetIndexValue(int16_t value, bool mode)
{
    ShowFormatted(value, static_cast<uint32_t>(int32_t(value)), value, mode);
}

// For example, 0x18000 shows 1.5 with "%.1f" but 98304 with "%d".
void text_object::SetFixedValue(OktFixed value, bool mode)
{
    // A real conversion shows the number the 16.16 value stands for; an
    // integer conversion shows the 32-bit word that holds it.
    ShowFormatted(value, static_cast<uint32_t>(value), value / 65536.0, mode);
}

// With "%06X", 0xFF8000 shows as FF8000.
void text_object::SetColorValue(uint32_t value, bool mode)
{
    ShowFormatted(static_cast<int32_t>(value), value, value, mode);
}

void text_object::ShowFormatted(int32_t as_signed, uint32_t as_unsigned, double as_real, bool mode)
{
    // Checked on each call, because snprintf trusts the format: the kind found here picks the
    // argument whose type the conversion will read.
    const TextFormatArg arg = text_format_arg(format_text);
    if (arg == TextFormatArg::None)
        return;
    char format[sizeof format_text] = {};
    pstr_to_cstr(format_text, format);
    // At most 31 characters: the rest of a long result is cut.
    char out[32] = {};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    switch (arg) {
    case TextFormatArg::Signed:
        std::snprintf(out, sizeof out, format, as_signed);
        break;
    case TextFormatArg::Unsigned:
        std::snprintf(out, sizeof out, format, as_unsigned);
        break;
    case TextFormatArg::Real:
        std::snprintf(out, sizeof out, format, as_real);
        // Only a real result can hold a decimal point to adapt.
        decimal_point_to_locale(out);
        break;
    case TextFormatArg::None:
        return;
    }
#pragma GCC diagnostic pop
    CountedString text{};
    cstr_to_pstr(out, text);
    SetText(text, mode);
}

void text_object::SetText(const uint8_t* text, bool mode)
{
    // The copy comes first, since the shortening works on `name` in place and leaves the caller's
    // text alone.
    pstr_copy_to_str31(name, text);
    // Shortening is to the width of the bounds, not of the drawing rectangle, and is skipped
    // without a window or for an empty text.
    if (OwnerWindow() != nullptr && text[0] != 0)
        shorten_palette_text(name, int16_t(bounds.right - bounds.left));
    Redraw(mode);
}
