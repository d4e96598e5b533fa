/*
 * Answers case and locale questions for single-byte text. One pair of 256-entry tables, built at
 * compile time, serves the byte, whole-text and comparison functions, so they agree on case and
 * ignore the process locale. Only the decimal separator consults the user's locale settings.
 */
#include "platform/plat_system.h"

#include <array>
#include <clocale>

namespace {

// Windows-1252 letter pairs outside ASCII: (upper, lower).
constexpr std::pair<uint8_t, uint8_t> kExtraPairs[] = {
    {0x8A, 0x9A},
    {0x8C, 0x9C},
    {0x8E, 0x9E},
    {0x9F, 0xFF},
};

struct CaseTables {
    std::array<uint8_t, 256> upper{}, lower{};
    constexpr CaseTables()
    {
        for (int c = 0; c < 256; ++c)
            upper[c] = lower[c] = uint8_t(c);
        for (int c = 'a'; c <= 'z'; ++c) {
            upper[c] = uint8_t(c - 32);
            lower[c - 32] = uint8_t(c);
        }
        // Latin-1 letters: 0xE0-0xFE lower, 0xC0-0xDE upper, except the
        // division and multiplication signs.
        for (int c = 0xE0; c <= 0xFE; ++c) {
            // Skipping 0xF7 leaves 0xD7 alone too, since that is 0xF7 - 32.
            if (c == 0xF7)
                continue;
            upper[c] = uint8_t(c - 32);
            lower[c - 32] = uint8_t(c);
        }
        for (auto [u, l] : kExtraPairs) {
            upper[l] = u;
            lower[u] = l;
        }
    }
};

constexpr CaseTables kCase;

} // namespace

bool plat_is_japanese_system()
{
    return false;
}

uint8_t plat_char_upper(uint8_t c)
{
    return kCase.upper[c];
}

uint8_t plat_char_lower(uint8_t c)
{
    return kCase.lower[c];
}

void plat_text_upper(char* text)
{
    // char may be signed; the cast keeps bytes from 0x80 up from becoming negative indexes.
    for (; *text; ++text)
        *text = char(kCase.upper[uint8_t(*text)]);
}

void plat_text_lower(char* text)
{
    for (; *text; ++text)
        *text = char(kCase.lower[uint8_t(*text)]);
}

int plat_compare_nocase(const char* a, const char* b)
{
    const auto* p = reinterpret_cast<const uint8_t*>(a);
    const auto* q = reinterpret_cast<const uint8_t*>(b);
    for (;; ++p, ++q) {
        const int lp = kCase.lower[*p], lq = kCase.lower[*q];
        // Lower-casing decides the order too: "_" (95) sorts before "A", taken as 97. A text that
        // ends first meets a larger byte with its 0, so "ab" comes before "abc".
        if (lp != lq)
            return lp < lq ? -1 : 1;
        if (*p == 0)
            return 0;
    }
}

char plat_decimal_separator()
{
    char separator = '.';
    if (locale_t loc = newlocale(LC_NUMERIC_MASK, "", locale_t(0))) {
        // uselocale switches this thread alone. The character is copied before the locale is
        // freed, because conv points into data that may go with it.
        const locale_t previous = uselocale(loc);
        if (const lconv* conv = localeconv(); conv && conv->decimal_point && conv->decimal_point[0])
            separator = conv->decimal_point[0];
        uselocale(previous);
        freelocale(loc);
    }
    return separator;
}
