/*
 * Converts text between single-byte sets and Unicode by table, and builds and parses UTF-8 by
 * hand. Encoding goes byte by byte through plat_cp1252_to_unicode() and append_utf8(), and gives
 * up at an undefined byte. Decoding goes through next_utf8() and plat_unicode_to_cp1252(), and
 * puts '?' for what fails instead of giving up. The tables are constant, and calls share nothing
 * else.
 */
#include "platform/plat_codepage.h"

namespace {

// Also marks the empty slots of kHighControls; no defined byte maps to it, so callers can test for
// it.
constexpr char16_t kUndefined = 0xFFFD;

// 0x80-0x9F, where the code page differs from Latin-1; every other byte is
// its own code point.
constexpr char16_t kHighControls[32] = {
    0x20AC,     kUndefined, 0x201A, 0x0192, 0x201E, 0x2026,     0x2020, 0x2021,     // 80-87
    0x02C6,     0x2030,     0x0160, 0x2039, 0x0152, kUndefined, 0x017D, kUndefined, // 88-8F
    kUndefined, 0x2018,     0x2019, 0x201C, 0x201D, 0x2022,     0x2013, 0x2014,     // 90-97
    0x02DC,     0x2122,     0x0161, 0x203A, 0x0153, kUndefined, 0x017E, 0x0178,     // 98-9F
};

// Code points from the system set are all below U+10000: at most three bytes.
void append_utf8(std::string* out, char32_t c)
{
    if (c < 0x80) {
        out->push_back(char(c));
    } else if (c < 0x800) {
        // U+00E9 becomes C3 A9: 0xE9 >> 6 is 3, and the low six bits are 0x29.
        out->push_back(char(0xC0 | (c >> 6)));
        out->push_back(char(0x80 | (c & 0x3F)));
    } else {
        out->push_back(char(0xE0 | (c >> 12)));
        out->push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(char(0x80 | (c & 0x3F)));
    }
}

// One UTF-8 sequence at text[*i], advancing *i past it; false for a malformed
// one, of which only the first byte is consumed.
bool next_utf8(std::string_view text, size_t* i, char32_t* out)
{
    const uint8_t lead = uint8_t(text[*i]);
    ++*i;
    if (lead < 0x80) {
        *out = lead;
        return true;
    }
    const int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    if (more == 0 || lead >= 0xF5)
        return false;
    // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for one, two or three more bytes.
    // E2 82 AC starts at 2, grows to 0x82 and ends as 0x20AC.
    char32_t c = lead & (0x3F >> more);
    // A separate index, so a failure further on leaves *i just past the lead and the next call
    // resumes at the byte after it.
    size_t j = *i;
    for (int k = 0; k < more; ++k, ++j) {
        if (j >= text.size() || (uint8_t(text[j]) & 0xC0) != 0x80)
            return false;
        c = (c << 6) | (uint8_t(text[j]) & 0x3F);
    }
    constexpr char32_t kShortestFrom[4] = {0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms: C0 80 decodes to 0, below the 0x80 that a two-byte form starts from.
    if (c < kShortestFrom[more] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return false;
    *i = j;
    *out = c;
    return true;
}

// The program set (Mac Roman): code points of its bytes 0x80..0xFF.
constexpr char16_t kMacRomanHighHalf[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, // 80
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, // 90
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF, // A0
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211, // B0
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, // C0
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, // D0
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, // E0
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC, // F0
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

} // namespace

char32_t plat_cp1252_to_unicode(uint8_t byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return kHighControls[byte - 0x80];
    return byte;
}

bool plat_unicode_to_cp1252(char32_t c, uint8_t* byte)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        *byte = uint8_t(c);
        return true;
    }
    // Without this the search would match an empty slot and give 0x81.
    if (c == kUndefined)
        return false;
    for (uint8_t i = 0; i < 32; ++i) {
        if (kHighControls[i] == c) {
            *byte = uint8_t(0x80 + i);
            return true;
        }
    }
    return false;
}

bool plat_system_to_utf8(const char* text, size_t length, std::string* out)
{
    // Built aside so that *out keeps its value when a later byte fails.
    std::string result;
    result.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        const char32_t c = plat_cp1252_to_unicode(uint8_t(text[i]));
        if (c == kUndefined)
            return false;
        append_utf8(&result, c);
    }
    *out = std::move(result);
    return true;
}

std::string plat_utf8_to_system(std::string_view utf8, bool* exact)
{
    std::string result;
    result.reserve(utf8.size());
    *exact = true;
    for (size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        uint8_t b = 0;
        if (!next_utf8(utf8, &i, &c) || c == 0 || !plat_unicode_to_cp1252(c, &b)) {
            *exact = false;
            // A truncated E2 82 at the end gives two of these, one for each byte.
            b = '?';
        }
        result.push_back(char(b));
    }
    return result;
}

char32_t plat_mac_roman_to_unicode(uint8_t byte)
{
    return byte < 0x80 ? char32_t(byte) : char32_t(kMacRomanHighHalf[byte - 0x80]);
}

bool plat_unicode_to_mac_roman(char32_t c, uint8_t* byte)
{
    if (c < 0x80) {
        *byte = uint8_t(c);
        return true;
    }
    // The table fills all 128 slots, so a miss means the set lacks the character; U+00E9 is found
    // at index 14 and gives 0x8E.
    for (int i = 0; i < 128; ++i) {
        if (kMacRomanHighHalf[i] == c) {
            *byte = uint8_t(0x80 + i);
            return true;
        }
    }
    return false;
}
