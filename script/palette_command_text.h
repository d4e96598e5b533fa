// script/palette_command_text.h: the line forms of the custom-palette text
// records, shared by the command records and the custom palettes file.
#pragma once
#include <cstdint>

class TQZiostream;

// Reads one line of at most `max_chars` characters into `buffer`
// (max_chars + 2 bytes). False when the stream fails, when nothing is left
// or when the line is longer.
bool read_text_line(TQZiostream& in, char* buffer, int max_chars);
// The text and a line feed; false when the stream failed.
bool write_text_line(TQZiostream& out, const char* text);
// A counted string as a line.
bool write_counted_line(TQZiostream& out, const uint8_t* text);
// A line of at most `max_chars` characters kept as a counted string of its
// first `keep` characters.
bool read_counted_line(TQZiostream& in, uint8_t* text, int max_chars, int keep);
// Three signed 16-bit numbers joined by "*"; false unless all three are
// there and within 16 bits.
bool parse_star_numbers(const char* line, int16_t numbers[3]);
// A signed decimal within [minimum, maximum] at `*text`, which moves past it.
bool parse_bounded_number(const char** text, long minimum, long maximum, long* value);
