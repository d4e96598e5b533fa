// platform/plat_codepage.h: the system character set (Windows-1252) in Unicode.
//
// Framework texts above the layer are Windows-1252 bytes; the layer turns
// them into code points where a service (FreeType, X11) wants Unicode.
#pragma once
#include <cstdint>

// Code point of one system-set byte. The five bytes the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) give U+FFFD, the replacement
// character. Any thread.
char32_t plat_cp1252_to_unicode(uint8_t byte);
