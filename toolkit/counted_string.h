// toolkit/counted_string.h: counted strings and the small C-string helpers.
//
// A counted string is a length byte n followed by n characters. The full form
// takes 256 bytes; the shorter forms used in records hold 31, 32 or 63
// characters. Text lives as counted strings in records, resources and
// framework calls; C strings appear only around formatting and comparisons.
// None of these routines allocates or reports an error: room in the
// destination is the caller's, except where a comment says the routine clips.
#pragma once
#include <cstdint>

using CountedString = uint8_t[256];
using CountedString31 = uint8_t[32];
using CountedString32 = uint8_t[33];
using CountedString63 = uint8_t[64];

// Copies the length byte and the characters; returns destination.
uint8_t* pstr_copy(uint8_t* destination, const uint8_t* source);
// The same; returns the bytes copied (length + 1).
int pstr_copy_len(uint8_t* destination, const uint8_t* source);
// Copies at most 31, 32 or 63 characters and stores the clipped length.
void pstr_copy_to_str31(uint8_t* destination, const uint8_t* source);
void pstr_copy_to_str32(uint8_t* destination, const uint8_t* source);
void pstr_copy_to_str32_block(uint8_t* destination, const uint8_t* source);
void pstr_copy_to_str63(uint8_t* destination, const uint8_t* source);
// Appends the source's characters to a full-form destination. A sum above 255
// is clipped at 255 characters. pstr_append_max254 stores a sum of exactly 255
// as 254, leaving the last appended character in the buffer uncounted.
void pstr_append(uint8_t* destination, const uint8_t* source);
void pstr_append_max254(uint8_t* destination, const uint8_t* source);
// Equal lengths and equal bytes (case-sensitive).
bool pstr_equal(const uint8_t* a, const uint8_t* b);
// C text into a full-form counted string, clipped at 255 characters.
void cstr_to_pstr(const char* text, uint8_t* destination);
// Characters and a NUL; returns destination (length + 1 bytes written).
char* pstr_to_cstr(const uint8_t* source, char* destination);
// Shifts the C text one byte right and stores its length (clipped at 255)
// in byte 0; returns buffer.
uint8_t* cstr_to_pstr_in_place(char* buffer);

// Copies up to and including the NUL; returns the address of the copied NUL.
char* cstr_copy(char* destination, const char* source);
// n bytes equal; n <= 0 gives true.
bool bytes_equal(const void* a, const void* b, int16_t n);
// Converts only a-z (resp. A-Z) of n bytes.
void ascii_upper_in_place(char* bytes, int16_t n);
void ascii_lower_in_place(char* bytes, int16_t n);
// Offset of the first occurrence of character, or the text's length when absent.
int cstr_find_char(const char* text, char character);
// Removes leading blanks (0x20 only) by moving the rest down; returns text.
char* trim_leading_spaces(char* text);
// An optional leading "-", then every decimal digit anywhere in the text in
// turn; other characters are skipped. Wraps at 16 bits.
int16_t cstr_to_int(const char* text);
// Decimal text, "-" before negative values; returns the address of the NUL.
char* short_to_cstr(char* buffer, int16_t value);
// Copies source characters over destination characters while both have some.
void cstr_overwrite(char* destination, const char* source);
// Inserts the prefix (at most n characters of it) at the front of text; the
// buffer must have room for both.
void cstr_prepend(char* text, const char* prefix);
void cstr_prepend_n(char* text, const char* prefix, int n);
