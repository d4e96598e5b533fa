// toolkit/text_scan.h: scanners over NUL-terminated text in memory.
//
// Line-oriented readers (text scripts, brush, art-material and colour files)
// parse their lines with these. Each scanner takes the address of a text
// cursor, recognises an item at the cursor (no blanks are skipped unless
// said) and, when it returns true, advances the cursor past the item; on
// false the cursor is unchanged. The character classes come from a 256-entry
// table built by build_char_class_table; a scanner that finds no table builds
// it first. User-interface thread only.
#pragma once
#include <cstddef>
#include <cstdint>

// Character classes (characters are looked up by their unsigned value).
enum : uint8_t {
    kCharClassBlank = 0,  // controls except CR, space, DEL, 128..255 (not Japanese)
    kCharClassLetter = 1, // A-Z, a-z, '_'
    kCharClassDigit = 2,
    kCharClassPlus = 3,
    kCharClassEquals = 4,
    kCharClassMinus = 5,
    kCharClassStar = 6,
    kCharClassSlash = 7,
    kCharClassOpenParen = 8,
    kCharClassCloseParen = 9,
    kCharClassPercent = 11,
    kCharClassOpenBracket = 12,
    kCharClassCloseBracket = 13,
    kCharClassAmpersand = 14,
    kCharClassBar = 15,
    kCharClassGreater = 22,
    kCharClassLess = 26,
    kCharClassSemicolon = 47,
    kCharClassComma = 48,
    kCharClassOther = 49, // other printables, NUL, CR; 127..255 on a Japanese system
    kCharClassQuote = 50,
    kCharClassApostrophe = 51,
};

// Longest identifier stored by scan_identifier (its buffer needs one more byte).
constexpr std::size_t kScanIdentifierMax = 62;

// (Re)builds the table; false when it cannot be allocated.
bool build_char_class_table();
// The class of a character (the table is built first when missing; blank
// when it cannot be).
uint8_t char_class(unsigned char ch);

// Advances over class-0 characters; the character then at the cursor (0 at the end).
char scan_skip_blanks(const char** cursor);
// Advances to the next CR or the end; true when stopped at a CR.
bool scan_to_line_end(const char** cursor);
// A letter followed by letters and digits. At most min(62, size - 1)
// characters are stored (a-z upper-cased when upper is set), the rest
// skipped; buffer is terminated when size > 0.
bool scan_identifier(const char** cursor, char* buffer, std::size_t size, bool upper);
// A double quote, the characters up to the next double quote on the line and
// that quote. At most size - 1 characters are stored (the rest skipped). False
// (cursor unchanged, buffer holding what was copied) without a closing quote
// before CR or the end.
bool scan_quoted_string(const char** cursor, char* buffer, std::size_t size);
// Optional '-', then decimal, 0x hexadecimal or 0-prefixed octal; wraps at 32 bits.
bool scan_integer(const char** cursor, int32_t* out);
// Optional '-', then decimal digits; wraps at 16 bits.
bool scan_short(const char** cursor, int16_t* out);
// Exactly two digit or letter characters (0-9, then A/a = 10 ... Z/z = 35),
// combined as (first << 4 | second) kept to 8 bits.
bool scan_hex_byte(const char** cursor, uint8_t* out);
// Optional '-', decimal digits, optional '.' and up to 4 fraction digits
// (more are skipped), as 16.16.
bool scan_fixed_decimal(const char** cursor, int32_t* out);
// A floating-point number after any bytes <= 32 as signed chars (controls,
// space and 128..255); true when at least one character was consumed (a lone
// sign gives 0).
bool scan_double(const char** cursor, double* out);
bool scan_float(const char** cursor, float* out);
