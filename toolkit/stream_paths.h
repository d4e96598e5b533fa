// toolkit/stream_paths.h: the C-string and relative-path helpers of the streams.
//
// A file stream writes the names of other files relative to its own file, so
// a document and the files beside it can move together. The relative form
// starts with ':' and uses ':' between names; each further leading ':' goes
// one folder up from the base file's folder.
#pragma once
#include <cstddef>
#include <cstdint>

uint32_t cstr_length(const char* text);
// Copies source and its NUL into destination of size bytes, cut at size - 1
// characters; nothing when size is 0.
void cstr_copy_b(char* destination, const char* source, std::size_t size);
// Byte difference of the first differing bytes; 0 when one string is a
// prefix of the other.
int cstr_compare(const char* a, const char* b);
// At most min(maximum, 255) bytes of source into a counted string.
void cstr_to_pstr255(const char* source, uint8_t* destination, uint32_t maximum);
// At most min(maximum, 255, length) bytes of a counted string, then a NUL.
void pstr_to_cstr255(const uint8_t* source, char* destination, uint32_t maximum);
// Equal, or the smaller is 'A'..'Z' and the larger is 32 above it.
bool ascii_equal_nocase(char a, char b);

// path in a form relative to basePath (the path of the file that will hold
// it); path unchanged when they share no folder. File names compare with
// case, as this system's file names do. False (out empty) when the result
// does not fit out's size bytes.
bool make_relative_path(const char* path, char* out, std::size_t size, const char* basePath);
// The path a relative form names from basePath; a name that does not start
// with ':' is copied unchanged. Going up past the root stops at the root.
// False (out empty) when the result does not fit out's size bytes.
bool resolve_relative_path(const char* relative, char* out, std::size_t size, const char* basePath);
