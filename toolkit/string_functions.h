// toolkit/string_functions.h: functions on toolkit strings, and the locale's
// decimal separator as toolkit strings see it.
#pragma once
#include <cstdint>

#include "toolkit/qz_string.h"

template <class T> class GrowableArray;

// Case-insensitive comparison of the texts: < 0, 0 or > 0.
int string_compare_nocase(const TQZString& a, const TQZString& b);
// Upper- or lower-cases the text in place.
void string_to_upper(TQZString& s);
void string_to_lower(TQZString& s);

// Replaces every "^<n>" (n in decimal) by text. Searching resumes after each
// inserted text, so a text that holds the pattern itself is not expanded again.
void replace_caret_param_n(TQZString& s, const TQZString& text, int32_t n);
// The same for n = 0.
void replace_caret_param(TQZString& s, const TQZString& text);
// The same for every n from 0 to the list's count - 1 with the list's n-th
// string; null entries are skipped.
void replace_caret_params(TQZString& s, const GrowableArray<TQZString*>& list);

// The user's decimal separator, read afresh ('.' when unknown).
char read_decimal_separator();
// The same, read on first use and then kept in g_localeDecimal (0 until then).
extern char g_localeDecimal;
char locale_decimal_char();

// Adds one to the decimal number at the end of the text, carrying right to
// left and passing over characters that are not digits. A text without a
// digit below 9 is left as it is.
void increment_decimal_text(TQZString& s);
// In a text holding "." or ",", removes the zeros after the last nonzero
// fraction digit, and the separator too when no nonzero fraction digit remains.
void strip_decimal_zeros(TQZString& s);
// 8-bit hash of the text's bytes.
uint8_t string_hash8(const TQZString& s);
