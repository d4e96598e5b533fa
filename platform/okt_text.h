// platform/okt_text.h: counted strings, number texts and the script services.
//
// A counted string is a length byte followed by that many characters (at
// most 255). Conversions work in place when source and destination are the
// same buffer.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

// Counted string to NUL-terminated text (len + 1 bytes written).
void OktPascalToC(const uint8_t* src, char* dst);
// NUL-terminated text to counted string, truncated at 255 characters.
void OktCToPascal(const char* src, uint8_t* dst);
// The same, in place.
void OktCToCounted(char* buffer);

// The two character sets of counted strings, converted in place one byte for
// one byte: the program's stored set (Mac Roman: records, string lists,
// script tokens, documents) and the system set (Windows-1252: file names,
// menu and dialog texts, everything drawn). A character the other set lacks
// becomes '?'.
void OktMacToWinText(uint8_t* counted);
void OktWinToMacText(uint8_t* counted);
// The international order of two counted strings in the stored set: -1, 0
// or 1. Letters compare by their base letter first, ignoring case and
// accents (a prefix sorts first); equal ones by accents, then by case (lower
// first).
int16_t OktCompareString(const uint8_t* a, const uint8_t* b);
// Whether two counted strings in the stored set are the same text, letters
// compared ignoring case (accents count).
bool OktIdenticalString(const uint8_t* a, const uint8_t* b);

// Signed decimal text, "-" before negative values.
void OktNumToString(int32_t value, uint8_t* out);
// Optional sign, then decimal digits; wraps at 32 bits and validates nothing.
void OktStringToNum(const uint8_t* str, int32_t* value);

// International resource 0: a handle whose first byte is the decimal
// separator of the process locale. The framework owns it; do not dispose.
OktHandle OktGetIntlResource(int16_t id);

// Script services. This target's system and keyboard scripts are Roman:
// both script variables answer 0.
enum : int16_t {
    kOktRomanScript = 0,
    kOktJapaneseScript = 1,
    kOktSystemScript = -1,
    kOktKeyboardScript = -2
};
enum : int16_t { kOktSysScriptVar = 18, kOktKeyScriptVar = 22 };

// The kind of the byte at `offset` of `text` in the script's code page: -1 the
// first byte of a double-byte character, 1 its second byte, 0 a single-byte
// character. Roman text is single bytes throughout; Japanese text (code page
// 932) starts a double-byte character with 0x81-0x9F or 0xE0-0xFC. The text
// must begin on a character: it is read from its start up to `offset`, and no
// further. Script -1 is the system script and -2 the keyboard script (Roman
// here); a negative offset answers 0. This is the one lead-byte table of the
// program: the toolkit's character helpers ask it.
int16_t OktCharacterByteType(const void* text, int16_t offset, int16_t script);
int32_t OktGetScriptManagerVariable(int16_t selector);
