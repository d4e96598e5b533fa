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

// Signed decimal text, "-" before negative values.
void OktNumToString(int32_t value, uint8_t* out);
// Optional sign, then decimal digits; wraps at 32 bits and validates nothing.
void OktStringToNum(const uint8_t* str, int32_t* value);

// International resource 0: a handle whose first byte is the decimal
// separator of the process locale. The framework owns it; do not dispose.
OktHandle OktGetIntlResource(int16_t id);

// Script services. This target reports the Roman script only: every byte is
// a single-byte character (type 0), and both script variables answer 0.
enum : int16_t { kOktSystemScript = -1, kOktKeyboardScript = -2 };
enum : int16_t { kOktSysScriptVar = 18, kOktKeyScriptVar = 22 };
int16_t OktCharacterByteType(const void* text, int16_t offset, int16_t script);
int32_t OktGetScriptManagerVariable(int16_t selector);
