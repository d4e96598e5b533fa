// script/text_form_string_data.h: raw text carried in a token (a layer or
// point reference) as the text form's "string_data" lines after the
// command's own line:
//       string_data  <at most 64 characters>
// User-interface thread only (the import's shared state).
#pragma once
#include <cstdint>
#include <span>
#include <vector>

constexpr int kStringDataPerLine = 64;

// Reads `size` characters from the string_data lines that follow; blanks
// between them are skipped and a control character is error 22. `room`
// bytes are asked of the tile cache first (message 11 and error 21 when it
// cannot make room); `out` grows with what is read, so a size claimed on
// the command's line allocates nothing by itself. With `line_must_end`,
// the last line must end after its characters (error 12).
bool parse_string_data(int32_t size, int32_t room, bool line_must_end, std::vector<uint8_t>& out);
// The text as string_data lines of at most 64 characters.
bool print_string_data(std::span<const uint8_t> text);
