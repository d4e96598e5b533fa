// brush/brush_library_names.cpp: the names of libraries, categories and
// variants, and the encoding of the remembered variant.
#include "brush/brush_library.h"

#include <algorithm>
#include <cstring>

#include "platform/okt_text.h"

namespace {

constexpr char kLibrarySuffix[] = " Brushes";

// '\\' and ':' are separators to the file layer as much as '/'.
bool is_separator(uint8_t c)
{
    return c == '/' || c == '\\' || c == ':';
}

bool is_plain_character(uint8_t c)
{
    return c >= 0x20 && c != 0x7F && !is_separator(c);
}

} // namespace

void cut_item_name(uint8_t* name)
{
    name[0] = std::min(name[0], kItemNameMaxChars);
    std::replace(name + 1, name + 1 + name[0], uint8_t('/'), uint8_t('-'));
}

bool item_name_is_confined(const uint8_t* name)
{
    const uint8_t n = name[0];
    if (n == 0 || (n == 1 && name[1] == '.') || (n == 2 && name[1] == '.' && name[2] == '.'))
        return false;
    return std::all_of(name + 1, name + 1 + n, is_plain_character);
}

bool confine_item_name(uint8_t* name, uint8_t field)
{
    name[0] = std::min(name[0], field);
    return item_name_is_confined(name);
}

void normalize_library_name(const uint8_t* name, uint8_t* out)
{
    // Through a C string, as always: a NUL inside the name ends it.
    char text[256 + sizeof kLibrarySuffix];
    OktPascalToC(name, text);
    if (char* dot = std::strrchr(text, '.')) {
        *dot = 0;
        std::strcat(text, kLibrarySuffix);
    }
    const size_t n = std::min<size_t>(std::strlen(text), kItemNameMaxChars);
    out[0] = uint8_t(n);
    std::memcpy(out + 1, text, n);
}

void convert_pstring_charset(uint8_t* name, int16_t direction)
{
    if (direction == 1)
        OktWinToMacText(name);
    else
        OktMacToWinText(name);
}

void encode_category_variant_name(const uint8_t* name, uint8_t* encoded)
{
    uint8_t system[256];
    std::memcpy(system, name, size_t(name[0]) + 1);
    OktMacToWinText(system);
    // Two letters a byte: 127 bytes fill the 254 characters a counted string can take.
    const int n = std::min<int>(system[0], 127);
    for (int i = 0; i < n; ++i) {
        encoded[1 + 2 * i] = uint8_t('a' + (system[1 + i] >> 4));
        encoded[2 + 2 * i] = uint8_t('a' + (system[1 + i] & 15));
    }
    encoded[0] = uint8_t(2 * n);
}

void decode_category_variant_name(const uint8_t* encoded, uint8_t* name)
{
    const int n = (encoded[0] / 2) & 0x7F;
    for (int i = 0; i < n; ++i)
        name[1 + i] = uint8_t((encoded[1 + 2 * i] - 'a') * 16 + (encoded[2 + 2 * i] - 'a'));
    name[0] = uint8_t(n);
    OktWinToMacText(name);
}
