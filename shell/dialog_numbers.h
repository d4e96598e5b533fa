// shell/dialog_numbers.h: numeric edit fields read with range checks, and
// real numbers written back in the locale's form.
//
// `item` is the text handle of an edit item (OktGetDialogItem). Readers that
// refuse a text tell the user through alert_message: message 12 a text that
// is not a number, 13 a value out of range, 87 a text that is not a real
// number; the field keeps its text either way. A range whose minimum is
// above its maximum means "no range": nothing is checked against it and no
// message is shown. Real texts use the locale's decimal separator
// (g_decimalChar, toolkit/number_text.h); '.' is accepted as well.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

// Messages of string list 1 that the readers show.
constexpr int16_t kMessageNotANumber = 12;
constexpr int16_t kMessageOutOfRange = 13;
constexpr int16_t kMessageNotARealNumber = 87;

// An integer text holds only digits, spaces (ignored wherever they stand)
// and one minus sign before the first digit, and at least one digit. Such a text is read into *value when
// it lies in [min, max] (true). A text that is not one is message 12, a
// value outside the range (or beyond the 32 bits of the reader) message 13;
// both answer false and leave *value alone. With min > max neither message
// is shown and a value that does not fit the result's type is refused.
bool dialog_item_get_short(OktHandle item, int16_t* value, int16_t min, int16_t max);
bool dialog_item_get_long(OktHandle item, int32_t* value, int32_t min, int32_t max);

// The item's number, without checks or messages: leading spaces skipped,
// the locale separator read as '.', the number at the start of the text when
// it starts with '-' or a digit, else 0.
double dialog_item_get_real(OktHandle item);

// Reads the real number of the counted `text`, which is converted in place
// (locale separators become '.'). After leading spaces the text may hold
// only digits, the locale separator, '.', 'e', 'E', '+', '-' and '%'. An
// empty text, another character, or a text that holds no number at its start
// (only signs, exponents or percent signs) is message 87 (shown only when
// min <= max) and false. When min <= max a value below min or above max is
// message 13 and false. Otherwise *value is set and the answer is true.
bool parse_real_in_range(uint8_t* text, double* value, double min, double max);
// parse_real_in_range on a copy of the item's text.
bool dialog_item_get_real_in_range(OktHandle item, double* value, double min, double max);

// Writes `value` into the item. integer_form 1: rounded to the nearest
// integer (halves up), held to 16 bits (a value beyond them shows the
// nearest 16-bit limit). Otherwise three decimals, trailing zeros dropped
// down to one digit after the point, the point in the locale's form and no
// leading spaces: 2.5 "2.5", 3 "3.0", 0.125 "0.125".
void dialog_item_set_real(OktHandle item, double value, int16_t integer_form);
// The text dialog_item_set_real writes, as a counted string (256 bytes).
void format_dialog_real(double value, int16_t integer_form, uint8_t* text);
