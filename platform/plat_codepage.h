// platform/plat_codepage.h: the system character set (Windows-1252) and the
// program's stored set (Mac Roman) in Unicode.
//
// Framework texts above the layer are Windows-1252 bytes; the layer turns
// them into code points where a service (FreeType, X11) wants Unicode, and
// into UTF-8 where the file system or another program wants it.
// Any thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Code point of one system-set byte. The five bytes the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) give U+FFFD, the replacement
// character.
char32_t plat_cp1252_to_unicode(uint8_t byte);
// The system-set byte of a code point: false, with *byte unchanged, when the
// set has none (U+FFFD included, so the undefined bytes never come back).
bool plat_unicode_to_cp1252(char32_t c, uint8_t* byte);

// Code point of one program-set byte; ASCII (control characters included)
// maps to itself.
char32_t plat_mac_roman_to_unicode(uint8_t byte);
// The program-set byte of a code point: false, with *byte unchanged, when the
// set has none.
bool plat_unicode_to_mac_roman(char32_t c, uint8_t* byte);

// System-set text to UTF-8. False, with *out unchanged, when a byte is one
// of the undefined five.
bool plat_system_to_utf8(const char* text, size_t length, std::string* out);
// UTF-8 to system-set text. A character the set lacks, NUL (which would end
// a system-set string) and each byte of a malformed sequence (overlong forms,
// surrogates and code points past U+10FFFF included) become '?' and clear
// *exact, which is set otherwise.
std::string plat_utf8_to_system(std::string_view utf8, bool* exact);
