// platform/okt_text_compare.cpp: the international order of counted strings
// in the stored set (Mac Roman).
#include "platform/okt_text.h"

#include <array>
#include <cstddef>

namespace {

// A character's three sort keys: its base letter (upper case) or the byte
// itself, an accent rank (0 plain) and a case rank (0 lower, 1 upper).
struct SortKey {
    uint8_t base = 0;
    uint8_t accent = 0;
    uint8_t upper = 0;
};

// The accented letters of the stored set and their base letters.
struct Accented {
    uint8_t code;
    char base;
};
constexpr Accented kAccented[] = {
    {0x80, 'A'}, {0x81, 'A'}, {0x82, 'C'}, {0x83, 'E'}, {0x84, 'N'}, {0x85, 'O'}, {0x86, 'U'}, {0x87, 'a'},
    {0x88, 'a'}, {0x89, 'a'}, {0x8A, 'a'}, {0x8B, 'a'}, {0x8C, 'a'}, {0x8D, 'c'}, {0x8E, 'e'}, {0x8F, 'e'},
    {0x90, 'e'}, {0x91, 'e'}, {0x92, 'i'}, {0x93, 'i'}, {0x94, 'i'}, {0x95, 'i'}, {0x96, 'n'}, {0x97, 'o'},
    {0x98, 'o'}, {0x99, 'o'}, {0x9A, 'o'}, {0x9B, 'o'}, {0x9C, 'u'}, {0x9D, 'u'}, {0x9E, 'u'}, {0x9F, 'u'},
    {0xA7, 's'}, {0xAE, 'A'}, {0xAF, 'O'}, {0xBE, 'a'}, {0xBF, 'o'}, {0xCB, 'A'}, {0xCC, 'A'}, {0xCD, 'O'},
    {0xCE, 'O'}, {0xCF, 'o'}, {0xD8, 'y'}, {0xD9, 'Y'}, {0xE5, 'A'}, {0xE6, 'E'}, {0xE7, 'A'}, {0xE8, 'E'},
    {0xE9, 'E'}, {0xEA, 'I'}, {0xEB, 'I'}, {0xEC, 'I'}, {0xED, 'I'}, {0xEE, 'O'}, {0xEF, 'O'}, {0xF1, 'O'},
    {0xF2, 'U'}, {0xF3, 'U'}, {0xF4, 'U'},
};

constexpr SortKey letter_key(char letter, uint8_t accent)
{
    const bool upper = letter >= 'A' && letter <= 'Z';
    return {uint8_t(upper ? letter : letter - 'a' + 'A'), accent, uint8_t(upper ? 1 : 0)};
}

constexpr std::array<SortKey, 256> make_keys()
{
    std::array<SortKey, 256> keys{};
    for (int c = 0; c < 256; ++c)
        keys[size_t(c)] = {uint8_t(c), 0, 0};
    for (char c = 'A'; c <= 'Z'; ++c)
        keys[uint8_t(c)] = letter_key(c, 0);
    for (char c = 'a'; c <= 'z'; ++c)
        keys[uint8_t(c)] = letter_key(c, 0);
    for (const Accented& a : kAccented)
        keys[a.code] = letter_key(a.base, a.code);
    return keys;
}
constexpr std::array<SortKey, 256> kKeys = make_keys();

int16_t sign(int difference)
{
    return int16_t((difference > 0) - (difference < 0));
}

// The first difference of one key over both strings' common length.
template <class Key> int16_t compare_by(const uint8_t* a, const uint8_t* b, int n, Key key)
{
    for (int i = 1; i <= n; ++i)
        if (const int d = int(key(kKeys[a[i]])) - int(key(kKeys[b[i]])))
            return sign(d);
    return 0;
}

} // namespace

int16_t OktCompareString(const uint8_t* a, const uint8_t* b)
{
    const int n = a[0] < b[0] ? a[0] : b[0];
    if (int16_t r = compare_by(a, b, n, [](SortKey k) { return k.base; }))
        return r;
    if (a[0] != b[0])
        return sign(int(a[0]) - int(b[0]));
    if (int16_t r = compare_by(a, b, n, [](SortKey k) { return k.accent; }))
        return r;
    return compare_by(a, b, n, [](SortKey k) { return k.upper; });
}

bool OktIdenticalString(const uint8_t* a, const uint8_t* b)
{
    if (a[0] != b[0])
        return false;
    for (int i = 1; i <= a[0]; ++i) {
        const SortKey ka = kKeys[a[i]], kb = kKeys[b[i]];
        if (ka.base != kb.base || ka.accent != kb.accent)
            return false;
    }
    return true;
}
