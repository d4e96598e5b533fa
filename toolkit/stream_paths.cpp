// toolkit/stream_paths.cpp: the C-string and relative-path helpers of the streams.
#include "toolkit/stream_paths.h"

#include <cstring>

#include "toolkit/qz_file.h"

namespace {

constexpr char kRelativeMark = ':';

bool is_any_separator(char ch)
{
    return ch == '\\' || ch == '/' || ch == ':';
}

uint32_t count_separators(const char* text)
{
    uint32_t count = 0;
    for (; *text; ++text)
        count += *text == kQZPathSeparator;
    return count;
}

// Appends to out while it has room; remembers when it ran out.
struct Output {
    char* out;
    std::size_t size;
    std::size_t used = 0;
    bool overflow = false;

    void put(char ch)
    {
        // One byte is kept back for the NUL: with size 4, three characters fit and the fourth sets
        // overflow.
        if (used + 1 < size)
            out[used++] = ch;
        else
            overflow = true;
    }
    bool finish()
    {
        // With size 0 there is no room even for the NUL, so nothing is written.
        if (size == 0)
            return false;
        // A cut path could name a different file, so an overflow empties the result instead of
        // leaving its beginning.
        if (overflow)
            used = 0;
        out[used] = '\0';
        return !overflow;
    }
};

} // namespace

uint32_t cstr_length(const char* text)
{
    return text ? uint32_t(std::strlen(text)) : 0;
}

void cstr_copy_b(char* destination, const char* source, std::size_t size)
{
    if (size == 0)
        return;
    std::size_t n = 0;
    for (; n + 1 < size && source[n]; ++n)
        destination[n] = source[n];
    destination[n] = '\0';
}

int cstr_compare(const char* a, const char* b)
{
    // Bytes are subtracted as unsigned values, so 0xE9 sorts after 'a' even where char is signed.
    for (; *a && *b; ++a, ++b)
        if (*a != *b)
            return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
    return 0;
}

void cstr_to_pstr255(const char* source, uint8_t* destination, uint32_t maximum)
{
    // The count has to fit in the single byte at destination[0]; the destination needs room for
    // limit + 1 bytes.
    const uint32_t limit = maximum < 255 ? maximum : 255;
    uint32_t n = 0;
    for (; n < limit && source[n]; ++n)
        destination[n + 1] = uint8_t(source[n]);
    destination[0] = uint8_t(n);
}

// The destination needs one byte more than the characters copied, so at most 256.
void pstr_to_cstr255(const uint8_t* source, char* destination, uint32_t maximum)
{
    uint32_t n = source[0];
    if (maximum < n)
        n = maximum;
    std::memcpy(destination, source + 1, n);
    destination[n] = '\0';
}

bool ascii_equal_nocase(char a, char b)
{
    const unsigned char lo = static_cast<unsigned char>(a < b ? a : b);
    const unsigned char hi = static_cast<unsigned char>(a < b ? b : a);
    // The letter range matters: '@' and '`' are also 32 apart but are not a case pair.
    return lo == hi || (lo >= 'A' && lo <= 'Z' && hi == lo + 32);
}

// With '/' as kQZPathSeparator, path "/a/c/pic" and base "/a/b/doc" share two separators. The base
// has three, so one ':' is written for the step up, then "/c/pic" as ":c:pic", giving "::c:pic".
bool make_relative_path(const char* path, char* out, std::size_t size, const char* basePath)
{
    Output o{out, size};
    uint32_t common = 0;
    std::size_t lastCommon = 0;
    for (std::size_t i = 0; path[i] && basePath[i] && path[i] == basePath[i]; ++i) {
        // Only whole folder names count as shared: "/ab/x" and "/ac/y" have just the root in
        // common, although the 'a' matches too.
        if (path[i] == kQZPathSeparator) {
            ++common;
            lastCommon = i;
        }
    }
    if (common == 0) {
        for (const char* p = path; *p; ++p)
            o.put(*p);
        return o.finish();
    }
    for (uint32_t up = count_separators(basePath) - common; up > 0; --up)
        o.put(kRelativeMark);
    for (const char* p = path + lastCommon; *p; ++p)
        o.put(is_any_separator(*p) ? kRelativeMark : *p);
    return o.finish();
}

bool resolve_relative_path(const char* relative, char* out, std::size_t size, const char* basePath)
{
    Output o{out, size};
    if (relative[0] != kRelativeMark) {
        for (const char* p = relative; *p; ++p)
            o.put(*p);
        return o.finish();
    }
    const char* rest = relative + 1;
    uint32_t up = 0;
    for (; *rest == kRelativeMark; ++rest)
        ++up;
    const uint32_t separators = count_separators(basePath);
    // At least the first separator is kept when the base has one: 2 separators and 5 steps up give
    // 1, not a wrapped subtraction.
    const uint32_t keep = separators > up ? separators - up : (separators ? 1 : 0);
    uint32_t seen = 0;
    for (const char* p = basePath; *p && seen < keep; ++p) {
        o.put(*p);
        seen += *p == kQZPathSeparator;
    }
    for (const char* p = rest; *p; ++p)
        o.put(is_any_separator(*p) ? kQZPathSeparator : *p);
    return o.finish();
}
