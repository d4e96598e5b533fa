/*
 * Converts code points one by one to bytes of the chosen set, stopping at the first that has none;
 * the result is built aside, so a failure leaves the output untouched.
 */
#include "tools/rescomp/rescomp_charset.h"

#include "platform/plat_codepage.h"
#include "tools/rescomp/rescomp_lexer.h"

#include <cstdio>

bool encode_text(const std::u32string& text, Charset set, std::string& out, std::string& message)
{
    std::string bytes;
    for (const char32_t c : text) {
        uint8_t byte = 0;
        bool found = true;
        // Raw bytes are taken out first and bypass both sets' lookups, so they come through
        // unchanged.
        if (c >= kRawByte)
            byte = uint8_t(c - kRawByte);
        else if (set == Charset::MacRoman)
            found = plat_unicode_to_mac_roman(c, &byte);
        else
            found = plat_unicode_to_cp1252(c, &byte);
        if (!found) {
            char buf[80];
            std::snprintf(buf, sizeof buf, "character U+%04X has no %s form", unsigned(c),
                          set == Charset::MacRoman ? "Mac Roman" : "Windows-1252");
            message = buf;
            return false;
        }
        bytes += char(byte);
    }
    out = std::move(bytes);
    return true;
}
