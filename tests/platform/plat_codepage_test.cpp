#include "platform/plat_codepage.h"

#include <gtest/gtest.h>

namespace {

struct CodeCase {
    uint8_t byte;
    char32_t want;
};

// Values from the published Windows-1252 code page.
constexpr CodeCase kCodeCases[] = {
    {0x00, 0x0000}, {0x41, 0x0041}, {0x7F, 0x007F}, {0x80, 0x20AC}, {0x82, 0x201A},
    {0x83, 0x0192}, {0x84, 0x201E}, {0x85, 0x2026}, {0x88, 0x02C6}, {0x8A, 0x0160},
    {0x8C, 0x0152}, {0x8E, 0x017D}, {0x91, 0x2018}, {0x92, 0x2019}, {0x93, 0x201C},
    {0x94, 0x201D}, {0x95, 0x2022}, {0x96, 0x2013}, {0x97, 0x2014}, {0x99, 0x2122},
    {0x9B, 0x203A}, {0x9C, 0x0153}, {0x9E, 0x017E}, {0x9F, 0x0178}, {0xA0, 0x00A0},
    {0xC9, 0x00C9}, {0xE9, 0x00E9}, {0xFF, 0x00FF},
    // The five bytes the code page leaves undefined.
    {0x81, 0xFFFD}, {0x8D, 0xFFFD}, {0x8F, 0xFFFD}, {0x90, 0xFFFD}, {0x9D, 0xFFFD},
};

}  // namespace

TEST(PlatCodepage, SpotValues)
{
    for (const CodeCase& c : kCodeCases)
        EXPECT_EQ(uint32_t(plat_cp1252_to_unicode(c.byte)), uint32_t(c.want)) << int(c.byte);
}

TEST(PlatCodepage, OutsideTheHighControlsIsLatin1)
{
    for (int byte = 0; byte < 256; ++byte) {
        if (byte >= 0x80 && byte <= 0x9F)
            continue;
        EXPECT_EQ(uint32_t(plat_cp1252_to_unicode(uint8_t(byte))), uint32_t(byte));
    }
}

TEST(PlatCodepage, HighControlsAreNeverC1Controls)
{
    // Every byte 0x80-0x9F is a printable character or the replacement character.
    for (int byte = 0x80; byte <= 0x9F; ++byte) {
        const char32_t cp = plat_cp1252_to_unicode(uint8_t(byte));
        EXPECT_TRUE(cp > 0x9F) << byte;
    }
}
