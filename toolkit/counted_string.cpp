/*
 * Copies, converts and edits text held behind a length byte or before a NUL. Two helpers do the
 * clipping for the counted copies and appends, while the C-string edits shift text within its own
 * buffer.
 */
#include "toolkit/counted_string.h"

#include <algorithm>
#include <cstring>

namespace {

void copy_clipped(uint8_t* destination, const uint8_t* source, uint8_t most)
{
    // Bytes of the destination beyond the clipped length keep their old contents.
    const uint8_t n = std::min(source[0], most);
    std::memmove(destination + 1, source + 1, n);
    destination[0] = n;
}

// Appends and returns the new length; never past the full form's 255.
int append_clipped(uint8_t* destination, const uint8_t* source)
{
    // With 250 characters present and 10 to add, 5 are moved and 255 is returned. The caller
    // stores the length.
    const int n = std::min(int(source[0]), 255 - destination[0]);
    std::memmove(destination + 1 + destination[0], source + 1, size_t(n));
    return destination[0] + n;
}

void shift_ascii_range(char* bytes, int16_t n, char first, char last, int delta)
{
    // Bytes above 0x7F lie outside both ranges, whether char is signed or not.
    for (int16_t i = 0; i < n; ++i)
        if (bytes[i] >= first && bytes[i] <= last)
            bytes[i] = char(bytes[i] + delta);
}

} // namespace

uint8_t* pstr_copy(uint8_t* destination, const uint8_t* source)
{
    std::memmove(destination, source, size_t(source[0]) + 1);
    return destination;
}

int pstr_copy_len(uint8_t* destination, const uint8_t* source)
{
    pstr_copy(destination, source);
    return destination[0] + 1;
}

void pstr_copy_to_str31(uint8_t* destination, const uint8_t* source)
{
    copy_clipped(destination, source, 31);
}

void pstr_copy_to_str32(uint8_t* destination, const uint8_t* source)
{
    copy_clipped(destination, source, 32);
}

void pstr_copy_to_str32_block(uint8_t* destination, const uint8_t* source)
{
    copy_clipped(destination, source, 32);
}

void pstr_copy_to_str63(uint8_t* destination, const uint8_t* source)
{
    copy_clipped(destination, source, 63);
}

void pstr_append(uint8_t* destination, const uint8_t* source)
{
    destination[0] = uint8_t(append_clipped(destination, source));
}

void pstr_append_max254(uint8_t* destination, const uint8_t* source)
{
    const int sum = append_clipped(destination, source);
    // A larger sum has already been clipped to 255, so 250 plus 10 is stored as 254 too.
    destination[0] = uint8_t(sum == 255 ? 254 : sum);
}

bool pstr_equal(const uint8_t* a, const uint8_t* b)
{
    // Lengths are compared first, so memcmp stays within both strings.
    return a[0] == b[0] && std::memcmp(a + 1, b + 1, a[0]) == 0;
}

void cstr_to_pstr(const char* text, uint8_t* destination)
{
    const size_t n = std::min(std::strlen(text), size_t(255));
    std::memmove(destination + 1, text, n);
    // Stored after the move, since text may begin at destination and its first character would be
    // lost.
    destination[0] = uint8_t(n);
}

char* pstr_to_cstr(const uint8_t* source, char* destination)
{
    // Read before the move, which overwrites the length byte when both strings share a buffer.
    const size_t n = source[0];
    std::memmove(destination, source + 1, n);
    destination[n] = '\0';
    return destination;
}

uint8_t* cstr_to_pstr_in_place(char* buffer)
{
    const size_t n = std::strlen(buffer);
    // The length byte takes the place of the NUL, so the text needs no more room than before. All
    // n characters move even when the stored length is clipped.
    std::memmove(buffer + 1, buffer, n);
    auto* counted = reinterpret_cast<uint8_t*>(buffer);
    counted[0] = uint8_t(std::min(n, size_t(255)));
    return counted;
}

char* cstr_copy(char* destination, const char* source)
{
    const size_t n = std::strlen(source);
    std::memmove(destination, source, n + 1);
    return destination + n;
}

bool bytes_equal(const void* a, const void* b, int16_t n)
{
    return n <= 0 || std::memcmp(a, b, size_t(n)) == 0;
}

void ascii_upper_in_place(char* bytes, int16_t n)
{
    shift_ascii_range(bytes, n, 'a', 'z', 'A' - 'a');
}

void ascii_lower_in_place(char* bytes, int16_t n)
{
    shift_ascii_range(bytes, n, 'A', 'Z', 'a' - 'A');
}

int cstr_find_char(const char* text, char character)
{
    // Searching for NUL finds the terminator, which gives the text's length as well.
    const char* hit = std::strchr(text, character);
    return int(hit ? hit - text : std::strlen(text));
}

char* trim_leading_spaces(char* text)
{
    const size_t blanks = std::strspn(text, " ");
    // The extra byte carries the NUL down with the text.
    if (blanks > 0)
        std::memmove(text, text + blanks, std::strlen(text + blanks) + 1);
    return text;
}

int16_t cstr_to_int(const char* text)
{
    const bool negative = *text == '-';
    // Unsigned so that the 16-bit wrap of long digit runs is defined.
    uint16_t value = 0;
    // "-1a2" gives -12; a "-" after the first character is skipped like other non-digits.
    for (const char* p = text + (negative ? 1 : 0); *p != '\0'; ++p)
        if (*p >= '0' && *p <= '9')
            value = uint16_t(value * 10u + unsigned(*p - '0'));
    // "40000" comes back as 40000 - 65536 = -25536.
    return int16_t(negative ? uint16_t(0u - value) : value);
}

char* short_to_cstr(char* buffer, int16_t value)
{
    char digits[6];
    int n = 0;
    // Widened to int first, so that -32768 can be negated; its five digits fit the array.
    int magnitude = value < 0 ? -int(value) : int(value);
    // Runs at least once, so 0 gives "0". Digits come out lowest first and are copied in reverse
    // below.
    do {
        digits[n++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    char* out = buffer;
    if (value < 0)
        *out++ = '-';
    while (n > 0)
        *out++ = digits[--n];
    *out = '\0';
    return out;
}

void cstr_overwrite(char* destination, const char* source)
{
    // The destination's NUL is never replaced, so its length stays: "abc" over "hello" gives
    // "abclo".
    for (; *destination != '\0' && *source != '\0'; ++destination, ++source)
        *destination = *source;
}

void cstr_prepend(char* text, const char* prefix)
{
    cstr_prepend_n(text, prefix, int(std::strlen(prefix)));
}

void cstr_prepend_n(char* text, const char* prefix, int n)
{
    // A negative n counts as 0 and leaves the text as it is.
    const size_t count = std::min(std::strlen(prefix), size_t(std::max(n, 0)));
    // The text and its NUL move up before the prefix is written over their old place. The prefix
    // must lie outside the buffer's used part, since this move could change it.
    std::memmove(text + count, text, std::strlen(text) + 1);
    std::memcpy(text, prefix, count);
}
