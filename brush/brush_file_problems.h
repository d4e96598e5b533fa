// brush/brush_file_problems.h: how a problem in one of the brush files (a
// brush definition, a category's data) is shown: stop alert 540 with the
// place in the file and the message.
// User-interface thread only.
#pragma once
#include <cstdint>
#include <string>

// The stop alert of every brush file problem, and the string list of the XML
// parser's messages (indexed by the parser's error code).
constexpr int16_t kBrushFileAlert = 540;
constexpr int16_t kXmlParserMessagesList = 504;

// Item `item` of string list `list`; empty when the list or item is missing.
std::string brush_file_string(int16_t list, int16_t item);

// The location text of a message: `format` with its conversions filled in
// order, "%s" by the file name and the next two "%d" (or "%ld") after it by
// the line and column; "%%" gives "%". The format comes from a resource the user may
// replace, so any other "%" sequence, or a conversion beyond the three,
// stays as written.
std::string brush_file_location_text(const std::string& format, const std::string& file_name, uint32_t line,
                                     uint32_t column);

// Shows stop alert 540 with ^0 `location` and ^1 `message` (each cut to 255
// characters).
void show_brush_file_alert(const std::string& location, const std::string& message);
