/*
 * Converts counted strings between character sets, to and from NUL-terminated text and to and from
 * decimal numbers, and answers script queries. The string routines work on the caller's buffers
 * and keep no state; the one shared object is a handle created on first request. Byte
 * classification first resolves the script through the script variable lookup, then walks the
 * text.
 */
#include "platform/okt_text.h"

#include <cstring>
#include <mutex>

#include "platform/okt_memory.h"
#include "platform/plat_codepage.h"
#include "platform/plat_system.h"

namespace {

// First bytes of the double-byte characters of the Japanese code page (932).
constexpr bool is_cp932_lead_byte(uint8_t b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

} // namespace

void OktMacToWinText(uint8_t* counted)
{
    for (int i = 1; i <= counted[0]; ++i)
        if (!plat_unicode_to_cp1252(plat_mac_roman_to_unicode(counted[i]), &counted[i]))
            counted[i] = '?';
}

void OktWinToMacText(uint8_t* counted)
{
    for (int i = 1; i <= counted[0]; ++i)
        if (!plat_unicode_to_mac_roman(plat_cp1252_to_unicode(counted[i]), &counted[i]))
            counted[i] = '?';
}

void OktPascalToC(const uint8_t* src, char* dst)
{
    // Read before the move, which overwrites the length byte when both pointers are the same
    // buffer.
    const size_t n = src[0];
    std::memmove(dst, src + 1, n);
    dst[n] = '\0';
}

void OktCToPascal(const char* src, uint8_t* dst)
{
    size_t n = std::strlen(src);
    if (n > 255)
        n = 255;
    std::memmove(dst + 1, src, n);
    // Written last: in place, this byte held the first character until the move.
    dst[0] = uint8_t(n);
}

void OktCToCounted(char* buffer)
{
    OktCToPascal(buffer, reinterpret_cast<uint8_t*>(buffer));
}

void OktNumToString(int32_t value, uint8_t* out)
{
    char digits[12];
    int n = 0;
    // Work in unsigned so that INT32_MIN has a magnitude.
    uint32_t magnitude = value < 0 ? 0u - uint32_t(value) : uint32_t(value);
    // Runs at least once, so zero yields "0". Digits come out lowest first: -40 stores '0', '4',
    // and the later loop reverses them after the sign.
    do {
        digits[n++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    uint8_t len = 0;
    if (value < 0)
        out[++len] = '-';
    while (n > 0)
        out[++len] = uint8_t(digits[--n]);
    out[0] = len;
}

void OktStringToNum(const uint8_t* str, int32_t* value)
{
    const int n = str[0];
    int i = 1;
    bool negative = false;
    if (i <= n && (str[i] == '-' || str[i] == '+'))
        negative = str[i++] == '-';
    uint32_t v = 0;
    for (; i <= n; ++i)
        v = v * 10 + uint32_t(str[i] - '0');
    *value = int32_t(negative ? 0u - v : v);
}

OktHandle OktGetIntlResource(int16_t id)
{
    if (id != 0)
        return nullptr;
    static OktHandle intl0 = nullptr;
    static std::once_flag once;
    // Runs once even if the allocation fails; every later call then returns null too.
    std::call_once(once, [] {
        intl0 = OktNewHandle(1);
        if (intl0)
            (*intl0)[0] = plat_decimal_separator();
    });
    return intl0;
}

int16_t OktCharacterByteType(const void* text, int16_t offset, int16_t script)
{
    if (script == kOktSystemScript)
        script = int16_t(OktGetScriptManagerVariable(kOktSysScriptVar));
    else if (script == kOktKeyboardScript)
        script = int16_t(OktGetScriptManagerVariable(kOktKeyScriptVar));
    if (script != kOktJapaneseScript || offset < 0)
        return 0;
    // A trail byte may itself lie in the lead-byte range, so where characters
    // start is known only by walking from the start of the text.
    const auto* bytes = static_cast<const uint8_t*>(text);
    // A two-byte step over the offset is caught as a trail byte, so the walk cannot pass it. For
    // 83 83 41 (hex), offset 1 gives 1 and offset 2 gives 0.
    for (int32_t i = 0;;) {
        const bool lead = is_cp932_lead_byte(bytes[i]);
        if (i == offset)
            return lead ? -1 : 0;
        if (lead && i + 1 == offset)
            return 1;
        i += lead ? 2 : 1;
    }
}

int32_t OktGetScriptManagerVariable(int16_t)
{
    return 0;
}
