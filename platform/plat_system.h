// platform/plat_system.h: system text and locale services that the toolkit
// calls directly.
//
// Text here is in the system set (Windows-1252 bytes), one byte per
// character: this target never runs a double-byte system code page.
#pragma once
#include <cstddef>
#include <cstdint>

// True when the system's default language is Japanese. This target keeps the
// Roman script only, so the answer is always false.
bool plat_is_japanese_system();

// Upper- and lower-case one byte, or a NUL-terminated text in place.
uint8_t plat_char_upper(uint8_t c);
uint8_t plat_char_lower(uint8_t c);
void plat_text_upper(char* text);
void plat_text_lower(char* text);

// Case-insensitive comparison of two NUL-terminated texts: <0, 0 or >0.
// Letters compare by their lower-case form.
int plat_compare_nocase(const char* a, const char* b);

// The first character of the user's decimal separator ('.' when unknown).
char plat_decimal_separator();
