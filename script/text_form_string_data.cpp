// script/text_form_string_data.cpp: the string_data lines of the text form.
#include "script/text_form_string_data.h"

#include <algorithm>
#include <cstdio>

#include "raster/tile_store.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "shell/alerts.h"

namespace {

constexpr int16_t kOutOfMemoryMessage = 11;

bool at_line_end(char c)
{
    return c == '\0' || c == '\r' || c == '\n';
}

} // namespace

// Appends to `out` until it holds `size` bytes, reading as many string_data lines as that takes.
// Bytes already in `out` count, and with none missing no line is read.
bool parse_string_data(int32_t size, int32_t room, bool line_must_end, std::vector<uint8_t>& out)
{
    if (!tile_cache_make_room(room)) {
        (void)alert_message(kOutOfMemoryMessage);
        script_parse_fail(kParseOutOfMemory);
        return false;
    }
    char line[256];
    while (int32_t(out.size()) < size) {
        const char* p = nullptr;
        if (!script_read_named_line(&p, line, "string_data"))
            return false;
        for (;;) {
            script_skip_blanks(&p);
            // Once `size` is reached the rest of the line is left unread; line_must_end decides
            // whether text there is refused. A line without data adds nothing and the next one is
            // read.
            if (at_line_end(*p) || int32_t(out.size()) == size)
                break;
            if (uint8_t(*p) < ' ') {
                script_parse_fail(kParseBadData);
                return false;
            }
            out.push_back(uint8_t(*p++));
        }
        if (int32_t(out.size()) == size && line_must_end && !script_parse_end_of_line(&p))
            return false;
    }
    return true;
}

bool print_string_data(std::span<const uint8_t> text)
{
    for (std::size_t at = 0; at < text.size(); at += kStringDataPerLine) {
        // The prefix takes 15 characters, the line end and NUL two more, which leaves 79 for data;
        // kStringDataPerLine must not exceed that.
        char line[96];
        const std::size_t n = std::min<std::size_t>(kStringDataPerLine, text.size() - at);
        std::snprintf(line, sizeof line, "  string_data  %.*s\n", int(n),
                      reinterpret_cast<const char*>(text.data() + at));
        if (!print_text(line))
            return false;
    }
    return true;
}
