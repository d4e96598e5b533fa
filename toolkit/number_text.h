// toolkit/number_text.h: the number texts of sliders and dialog fields.
//
// Floating texts use the locale's decimal separator, cached in g_decimalChar.
// Texts are counted strings unless a parameter says "C text".
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

// The decimal separator: 0 until first needed, then the first byte of the
// framework's international resource 0 ('.' when it has none). Read once per
// process; whoever sets it first (tests do) decides it.
extern char g_decimalChar;

// Right-aligned in 3 characters for -99..999 (a minus sign counts), natural
// width beyond; "%" appended when asked.
void short_to_pstr_pct4(int16_t value, uint8_t* destination, bool with_percent);
// Natural decimal text, "%" appended when asked.
void short_to_pstr_pct(int16_t value, uint8_t* destination, bool with_percent);

// The texts the set_item_text_* routines give their items: formatted with
// "%7.1f", "%10.<decimals>f", "%7.<decimals>f", "%d" and "%ld", the floating
// ones with the locale separator, leading blanks removed.
void format_item_text_fixed1(double value, uint8_t* text);
void format_item_text_float_w10(double value, int16_t decimals, uint8_t* text);
void format_item_text_float_w7(double value, int16_t decimals, uint8_t* text);
void format_item_text_short(int16_t value, uint8_t* text);
void format_item_text_long(int32_t value, uint8_t* text);

// Set a dialog text item's text to the corresponding format_item_text_* text.
void set_item_text_fixed1(OktHandle item, double value);
void set_item_text_float_w10(OktHandle item, double value, int16_t decimals);
void set_item_text_float_w7(OktHandle item, double value, int16_t decimals);
void set_item_text_short(OktHandle item, int16_t value);
void set_item_text_long(OktHandle item, int32_t value);

// In a C text: every "." becomes g_decimalChar, or every g_decimalChar ".".
void decimal_point_to_locale(char* text);
void decimal_point_from_locale(char* text);
// Removes trailing "0"s from a C text, then a trailing g_decimalChar that
// follows at least one other character.
void strip_trailing_zeros(char* text);
