// toolkit/mb_chars.h: characters of the system code page, one or two bytes.
//
// On a system whose default language is Japanese a character is two bytes
// when its first byte is a lead byte of the code page; everywhere else each
// byte is one character and these helpers are plain pointer arithmetic.
// Texts are NUL-terminated; a lead byte directly before the NUL counts as a
// character of its own. Not thread-safe: the flag is a process global set
// on first use.
#pragma once
#include <cstdint>

// -1 until is_japanese_system() first asks the system, then 0 or 1. Tests set
// it directly to run the double-byte paths on a system that never has them.
extern int8_t g_isJapanese;

bool is_japanese_system();

// Characters of a NUL-terminated text, or of exactly `bytes` bytes of one.
uint32_t mb_char_count(const char* text);
uint32_t mb_char_count(const char* text, uint32_t bytes);
// The kind of the byte at `offset` of a text that begins on a character: -1
// the first byte of a two-byte character, 1 its second byte, 0 a one-byte
// character (always 0 on a system that is not Japanese). The platform's
// OktCharacterByteType answers, so its code-page table is the only one.
int mb_byte_type(const void* text, int16_t offset);
// 2 for a lead byte on a Japanese system, else 1.
int mb_char_width(uint8_t byte);
// Bytes of the character at p when `left` (> 0) bytes of the text remain: 1
// for a lead byte that has no trail byte before the end or a NUL.
uint32_t mb_char_size(const char* p, uint32_t left);
// The character at p: a lead byte goes to the high byte, its trail byte to the low byte.
uint16_t mb_char_value(const char* p);
// The pointer n characters on (stopping at the NUL), or n characters back
// (stopping at start).
const char* mb_advance(const char* p, int16_t n);
const char* mb_retreat(const char* start, const char* p, int16_t n);
