#include "platform/okt_text.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

std::string counted(const uint8_t* s)
{
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

TEST(OktText, PascalAndCConvertBothWaysInPlace)
{
    uint8_t buf[300];
    buf[0] = 3;
    std::memcpy(buf + 1, "abc", 3);
    char c[300];
    OktPascalToC(buf, c);
    EXPECT_STREQ(c, "abc");
    OktPascalToC(buf, reinterpret_cast<char*>(buf)); // in place
    EXPECT_STREQ(reinterpret_cast<char*>(buf), "abc");
    OktCToPascal(reinterpret_cast<char*>(buf), buf); // and back
    EXPECT_EQ(counted(buf), "abc");
}

TEST(OktText, CToPascalTruncatesAt255)
{
    const std::string longText(300, 'x');
    uint8_t out[256];
    OktCToPascal(longText.c_str(), out);
    EXPECT_EQ(out[0], 255);
    char buf[301];
    std::strcpy(buf, longText.c_str());
    OktCToCounted(buf);
    EXPECT_EQ(uint8_t(buf[0]), 255);
    EXPECT_EQ(buf[255], 'x');
}

struct NumCase {
    int32_t value;
    const char* text;
};
const NumCase kNumbers[] = {
    {0, "0"}, {7, "7"}, {-42, "-42"}, {2147483647, "2147483647"}, {INT32_MIN, "-2147483648"},
};

TEST(OktText, NumToStringAndBack)
{
    for (const NumCase& c : kNumbers) {
        uint8_t s[256];
        OktNumToString(c.value, s);
        EXPECT_EQ(counted(s), c.text);
        int32_t back = 1;
        OktStringToNum(s, &back);
        EXPECT_EQ(back, c.value) << c.text;
    }
}

TEST(OktText, StringToNumTakesAPlusSignAndWraps)
{
    const uint8_t plus[] = {3, '+', '1', '2'};
    const uint8_t big[] = {10, '4', '2', '9', '4', '9', '6', '7', '2', '9', '7'}; // 2^32 + 1
    const uint8_t empty[] = {0};
    int32_t v = -1;
    OktStringToNum(plus, &v);
    EXPECT_EQ(v, 12);
    OktStringToNum(big, &v);
    EXPECT_EQ(v, 1);
    OktStringToNum(empty, &v);
    EXPECT_EQ(v, 0);
}

TEST(OktText, IntlResourceHoldsTheDecimalSeparator)
{
    OktHandle intl = OktGetIntlResource(0);
    ASSERT_NE(intl, nullptr);
    const char sep = (*intl)[0];
    EXPECT_TRUE(sep == '.' || sep == ',') << int(sep);
    EXPECT_EQ(OktGetIntlResource(0), intl); // one block for the run
    EXPECT_EQ(OktGetIntlResource(1), nullptr);
}

TEST(OktText, RomanScriptOnly)
{
    const uint8_t text[] = {0x82, 0xA0};
    EXPECT_EQ(OktCharacterByteType(text, 0, kOktSystemScript), 0);
    EXPECT_EQ(OktGetScriptManagerVariable(kOktSysScriptVar), 0);
}

} // namespace
