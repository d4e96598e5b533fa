/*
 * Reads and writes the line-based text of palette records and parses the numbers inside it.
 * Counted strings pass through C text on their way to and from the stream, and the number parser
 * moves a cursor along the line, so several numbers can be read in turn.
 */
#include "script/palette_command_text.h"

#include "toolkit/counted_string.h"
#include "toolkit/qz_iostream.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

bool read_text_line(TQZiostream& in, char* buffer, int max_chars)
{
    // One character more than allowed shows a line that is too long; an
    // empty line still moves the stream on, the end of the data does not.
    const int32_t start = in.Tell();
    in.GetLineDrop(buffer, max_chars + 1, '\n');
    if (in.Failed() || in.Tell() == start)
        return false;
    return std::strlen(buffer) <= static_cast<size_t>(max_chars);
}

bool write_text_line(TQZiostream& out, const char* text)
{
    out.WriteCString(text);
    out.WriteChar('\n');
    return !out.Failed();
}

bool write_counted_line(TQZiostream& out, const uint8_t* text)
{
    // Holds the longest counted string, 255 characters, and its terminator.
    char line[256];
    return write_text_line(out, pstr_to_cstr(text, line));
}

bool read_counted_line(TQZiostream& in, uint8_t* text, int max_chars, int keep)
{
    char line[258];
    // The 256 limit comes from the buffer: read_text_line needs max_chars + 2 bytes, here 258.
    if (max_chars > 256 || !read_text_line(in, line, max_chars))
        return false;
    // With keep 63, a line of 100 characters is accepted and its first 63 stored; text needs keep
    // + 1 bytes.
    const size_t length = std::min(std::strlen(line), static_cast<size_t>(keep));
    text[0] = static_cast<uint8_t>(length);
    std::memcpy(text + 1, line, length);
    return true;
}

bool parse_bounded_number(const char** text, long minimum, long maximum, long* value)
{
    const char* start = *text;
    while (*start == ' ' || *start == '\t')
        ++start;
    // strtol would also skip other white space, such as line breaks, so the first character is
    // checked beforehand.
    if (!(std::isdigit(static_cast<unsigned char>(*start)) || *start == '-' || *start == '+'))
        return false;
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(start, &end, 10);
    if (end == start || errno == ERANGE || parsed < minimum || parsed > maximum)
        return false;
    *value = parsed;
    *text = end;
    return true;
}

bool parse_star_numbers(const char* line, int16_t numbers[3])
{
    const char* at = line;
    for (int i = 0; i < 3; ++i) {
        // "3*-1*7" gives 3, -1 and 7, while "3*7" fails here at the end of the text. Numbers
        // parsed before a failure are already stored.
        if (i > 0 && *at++ != '*')
            return false;
        long value = 0;
        if (!parse_bounded_number(&at, INT16_MIN, INT16_MAX, &value))
            return false;
        numbers[i] = static_cast<int16_t>(value);
    }
    return true;
}
