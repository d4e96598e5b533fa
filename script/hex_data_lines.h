// script/hex_data_lines.h: the "hex_data" continuation lines that carry a
// command's long binary payload in the text form of a script.
//
//       hex_data  0001A2FF...
//
// Each line holds up to 64 bytes as two upper-case hexadecimal digits a
// byte, without separators; a reader also takes blanks between bytes.
#pragma once
#include <cstdint>
#include <span>

constexpr int kHexDataLineBytes = 64;

// Fills `data` from the "hex_data" lines that follow the current line; false
// on a missing line or a bad byte (parse error 22).
bool parse_hex_data_lines(std::span<uint8_t> data);
// Prints `data` as "  hex_data  " lines of 64 bytes, each ended by a line
// feed; false when the text cannot be written.
bool print_hex_data_lines(std::span<const uint8_t> data);
