// script/hex_data_lines.cpp: reading and printing "hex_data" lines.
#include "script/hex_data_lines.h"

#include <algorithm>
#include <cstdio>

#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "toolkit/text_scan.h"

// Empty `data` succeeds without reading a line. On failure, the bytes already decoded stay in
// `data`.
bool parse_hex_data_lines(std::span<uint8_t> data)
{
    char line[256];
    std::size_t filled = 0;
    while (filled < data.size()) {
        const char* p = nullptr;
        if (!script_read_named_line(&p, line, "hex_data"))
            return false;
        // The end of the line stops this loop, not a count of 64, so shorter lines are accepted
        // and the outer loop fetches the next one.
        while (filled < data.size() && scan_skip_blanks(&p) != '\0' && *p != '\r' && *p != '\n') {
            if (!scan_hex_byte(&p, &data[filled])) {
                script_parse_fail(kParseBadData);
                return false;
            }
            ++filled;
        }
        // Only the line that completes the data can still have text left over; earlier lines were
        // read to their end.
        if (filled == data.size() && !script_parse_end_of_line(&p))
            return false;
    }
    return true;
}

bool print_hex_data_lines(std::span<const uint8_t> data)
{
    for (std::size_t at = 0; at < data.size(); at += kHexDataLineBytes) {
        // The longest line needs 142 characters: 12 of prefix, 128 digits, the line feed and the
        // closing null.
        char hex[16 + 2 * kHexDataLineBytes];
        int n = std::snprintf(hex, sizeof hex, "  hex_data  ");
        const std::size_t end = std::min(data.size(), at + kHexDataLineBytes);
        for (std::size_t i = at; i < end; ++i)
            n += std::snprintf(hex + n, sizeof hex - size_t(n), "%2.2X", data[i]);
        std::snprintf(hex + n, sizeof hex - size_t(n), "\n");
        if (!print_text(hex))
            return false;
    }
    return true;
}
