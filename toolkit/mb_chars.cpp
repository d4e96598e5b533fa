/*
 * Counts, measures and steps over characters of one or two bytes. The size, value and stepping
 * helpers rest on mb_byte_type, which asks the platform about a byte after is_japanese_system has
 * settled and cached the system's kind. Where that answer is no, counting and stepping skip the
 * byte tests.
 */
#include "toolkit/mb_chars.h"

#include <cstring>

#include "platform/okt_text.h"
#include "platform/plat_system.h"

int8_t g_isJapanese = -1;

bool is_japanese_system()
{
    if (g_isJapanese < 0)
        g_isJapanese = plat_is_japanese_system() ? 1 : 0;
    return g_isJapanese != 0;
}

uint32_t mb_char_count(const char* text)
{
    return mb_char_count(text, uint32_t(std::strlen(text)));
}

uint32_t mb_char_count(const char* text, uint32_t bytes)
{
    if (!is_japanese_system())
        return bytes;
    uint32_t count = 0;
    // A lead byte in the last position counts as one byte, so i ends exactly at bytes.
    for (uint32_t i = 0; i < bytes; ++count)
        i += mb_char_size(text + i, bytes - i);
    return count;
}

int mb_byte_type(const void* text, int16_t offset)
{
    return is_japanese_system() ? OktCharacterByteType(text, offset, kOktJapaneseScript) : 0;
}

int mb_char_width(uint8_t byte)
{
    return mb_byte_type(&byte, 0) == -1 ? 2 : 1;
}

uint32_t mb_char_size(const char* p, uint32_t left)
{
    // The test of left comes first so that p[1] is not read past the end.
    return left > 1 && mb_char_width(uint8_t(*p)) == 2 && p[1] != '\0' ? 2 : 1;
}

uint16_t mb_char_value(const char* p)
{
    if (mb_char_size(p, 2) == 2)
        return uint16_t(uint8_t(p[0]) << 8 | uint8_t(p[1]));
    return uint8_t(p[0]);
}

const char* mb_advance(const char* p, int16_t n)
{
    if (!is_japanese_system())
        return p + n;
    for (; n > 0 && *p != '\0'; --n)
        p += mb_char_size(p, 2);
    return p;
}

const char* mb_retreat(const char* start, const char* p, int16_t n)
{
    if (!is_japanese_system())
        return p - start < n ? start : p - n;
    // A trail byte can look like a lead byte, so character starts are only
    // known by walking forward from the start of the text.
    for (; n > 0 && p > start; --n) {
        // previous trails q by one character, so it holds the start of the last character before p
        // when q arrives there. Each step back rescans from start.
        const char* previous = start;
        for (const char* q = start; q < p; q += mb_char_size(q, 2))
            previous = q;
        p = previous;
    }
    return p;
}
