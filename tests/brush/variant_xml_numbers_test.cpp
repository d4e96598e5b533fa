// The single values of a brush definition: the number grammar, integers,
// truths, colours, type codes, hex data and how reals are printed.
#include "brush/variant_xml_numbers.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>

namespace {

struct RealCase {
    const char* text;
    int16_t message; // 0: valid
    float value;     // when valid
};

// Accepted is an optional minus, digits with at most one point and at least one digit beside it,
// then an optional exponent with its own optional minus. The exponent may be at most 35 either
// way, judged by value, so "035" passes and "-99999999999999" does not. "10000e35" passes that
// limit but comes to 1e39, above the largest float.
const RealCase kRealCases[] = {
    {"12", 0, 12.0f},
    {"12.", 0, 12.0f},
    {".5", 0, 0.5f},
    {"-0.0", 0, -0.0f},
    {"-3.25", 0, -3.25f},
    {"0.001", 0, 0.001f},
    {"1e2", 0, 100.0f},
    {"1E2", 0, 100.0f},
    {"1e-2", 0, 0.01f},
    {"2.5e-1", 0, 0.25f},
    {".5e1", 0, 5.0f},
    {"1e035", 0, 1e35f},
    {"1e-35", 0, 1e-35f},
    {"+1", kXmlMsgBadReal, 0},
    {" 1", kXmlMsgBadReal, 0},
    {"1 ", kXmlMsgBadReal, 0},
    {"1e", kXmlMsgBadReal, 0},
    {"1e-", kXmlMsgBadReal, 0},
    {"", kXmlMsgBadReal, 0},
    {"-", kXmlMsgBadReal, 0},
    {".", kXmlMsgBadReal, 0},
    {"e5", kXmlMsgBadReal, 0},
    {"1.2.3", kXmlMsgBadReal, 0},
    {"1e2.5", kXmlMsgBadReal, 0},
    {"1e2e3", kXmlMsgBadReal, 0},
    {"--1", kXmlMsgBadReal, 0},
    {"1-2", kXmlMsgBadReal, 0},
    {"0x10", kXmlMsgBadReal, 0},
    {"1e36", kXmlMsgExponentTooLarge, 0},
    {"1e-99999999999999", kXmlMsgExponentTooLarge, 0},
    // Fits no float: refused rather than stored as an infinity.
    {"10000e35", kXmlMsgBadReal, 0},
    {"999999999999999999999999999999999999999999999999", kXmlMsgBadReal, 0},
};

TEST(VariantXmlNumbers, RealGrammar)
{
    for (const RealCase& c : kRealCases) {
        // A value that no case expects, so that a write on refusal shows.
        float value = 123.0f;
        EXPECT_EQ(parse_xml_real(c.text, value), c.message) << '"' << c.text << '"';
        if (c.message != 0) {
            EXPECT_EQ(value, 123.0f) << "a refused text leaves the output: " << c.text;
            continue;
        }
        // The tolerance scales with the value, from 1e-35 up to 1e35, and is zero for zero. As
        // -0.0 compares equal to 0.0, the sign bit is checked separately.
        EXPECT_NEAR(value, c.value, std::fabs(c.value) * 1e-6f) << c.text;
        EXPECT_EQ(std::signbit(value), std::signbit(c.value)) << c.text;
    }
}

TEST(VariantXmlNumbers, RealPrinting)
{
    struct Case {
        float value;
        const char* format;
        const char* text;
    };
    // The number is printed with the format, then padding and trailing zeros go, but one digit
    // stays after the point: "0.500" becomes "0.5", "   0.87" becomes "0.87" and "0.000" becomes
    // "0.0". The width is only a minimum, so 12345.0 is not cut.
    const Case cases[] = {
        {0.5f, "%5.3f", "0.5"},         {1.0f, "%5.3f", "1.0"},    {100.0f, "%5.1f", "100.0"},
        {12.34f, "%6.3f", "12.34"},     {0.0f, "%5.3f", "0.0"},    {20.0f, "%5.2f", "20.0"},
        {-0.25f, "%5.3f", "-0.25"},     {0.87f, "%7.2f", "0.87"},  {0.005f, "%6.3f", "0.005"},
        {12345.0f, "%5.1f", "12345.0"}, {0.0004f, "%5.3f", "0.0"},
    };
    for (const Case& c : cases) {
        // The text is appended to what the string already holds, which is why the later checks
        // clear it between calls.
        std::string out = "x";
        format_xml_real(c.value, c.format, out);
        EXPECT_EQ(out, std::string("x") + c.text) << c.value << ' ' << c.format;
    }
    // A value no reader could take back is written as zero.
    std::string out;
    format_xml_real(std::nanf(""), "%5.3f", out);
    EXPECT_EQ(out, "0.0");
    out.clear();
    format_xml_real(-INFINITY, "%5.1f", out);
    EXPECT_EQ(out, "0.0");
}

TEST(VariantXmlNumbers, Integers)
{
    struct Case {
        const char* text;
        int16_t message;
        int16_t value;
    };
    // 52 stands for a number outside 16 bits and 53 for a text that is no integer. A bad character
    // wins over the range: "9999999999x" is already too large before the x, yet gives 53.
    const Case cases[] = {
        {"0", 0, 0},
        {"-32768", 0, -32768},
        {"32767", 0, 32767},
        {"007", 0, 7},
        {"32768", 52, 0},
        {"-32769", 52, 0},
        {"99999999999999999999", 52, 0},
        {"", 53, 0},
        {"-", 53, 0},
        {"+1", 53, 0},
        {"1.0", 53, 0},
        {"1 ", 53, 0},
        {"1-", 53, 0},
        {"9999999999x", 53, 0},
    };
    for (const Case& c : cases) {
        int16_t value = 11;
        EXPECT_EQ(parse_xml_integer(c.text, value), c.message) << c.text;
        EXPECT_EQ(value, c.message == 0 ? c.value : 11) << c.text;
    }
}

TEST(VariantXmlNumbers, Truths)
{
    bool value = false;
    EXPECT_EQ(parse_xml_truth("True", value), 0);
    EXPECT_TRUE(value);
    EXPECT_EQ(parse_xml_truth("False", value), 0);
    EXPECT_FALSE(value);
    // The match is exact in case and length, so a trailing blank is enough for a refusal.
    for (const char* bad : {"true", "TRUE", "1", "", "True "})
        EXPECT_EQ(parse_xml_truth(bad, value), kXmlMsgBadTruth) << bad;
}

TEST(VariantXmlNumbers, Colours)
{
    uint32_t rgb = 7;
    // Red goes into bits 16 to 23, green into 8 to 15 and blue into 0 to 7: 255, 128, 0 gives FF,
    // 80, 00.
    EXPECT_EQ(parse_xml_color("(255,128,0)", rgb), 0);
    EXPECT_EQ(rgb, 0x00FF8000u);
    EXPECT_EQ(parse_xml_color("(0,0,0255)", rgb), 0);
    EXPECT_EQ(rgb, 0x000000FFu);
    // Exactly three channels from 0 to 255 are taken, with no blanks and no sign. The eleven-digit
    // channel checks that a large number is refused and does not wrap into range.
    for (const char* bad : {"(256,0,0)", "(1,2)", "(1,2,3", "1,2,3)", "(1,2,3) ", "( 1,2,3)", "(1,,3)",
                            "(1,2,3,4)", "", "(-1,2,3)", "(99999999999,0,0)"}) {
        rgb = 7;
        EXPECT_EQ(parse_xml_color(bad, rgb), kXmlMsgBadColor) << bad;
        EXPECT_EQ(rgb, 7u);
    }
    std::string out;
    format_xml_color(0x12FF8001, out); // the top byte is not a channel
    EXPECT_EQ(out, "(255,128,1)");
}

TEST(VariantXmlNumbers, TypeCodes)
{
    uint32_t code = 0;
    EXPECT_EQ(parse_xml_type_code("PPIC", code), 0);
    // The first character lands in the top byte, so the code reads in the same order as the text.
    EXPECT_EQ(code, 0x50504943u);
    EXPECT_EQ(parse_xml_type_code("a\"'\\", code), 0);
    EXPECT_EQ(code, uint32_t('a') << 24 | uint32_t('"') << 16 | uint32_t('\'') << 8 | uint32_t('\\'));
    EXPECT_EQ(parse_xml_type_code("ABC", code), kXmlMsgBadTypeCode);
    EXPECT_EQ(parse_xml_type_code("AB\tC", code), kXmlMsgBadTypeCode);
    // The literal is split because a hex escape takes every hex digit that follows, and "\xE9C"
    // would be read as one character.
    EXPECT_EQ(parse_xml_type_code("AB\xE9"
                                  "C",
                                  code),
              kXmlMsgBadTypeCode);
    EXPECT_EQ(parse_xml_type_code("ABCDE", code), kXmlMsgTypeCodeTooLong);

    std::string out;
    format_xml_type_code(0, out);
    EXPECT_EQ(out, "    ");
    out.clear();
    // Bytes that are not printable ASCII come out as blanks: 41 and 42 give A and B, FF and 7F a
    // blank each. Such a code does not read back as the same number.
    format_xml_type_code(0x41FF7F42, out);
    EXPECT_EQ(out, "A  B");
}

TEST(VariantXmlNumbers, HexData)
{
    std::array<uint8_t, kXmlHexDataBytes> data{};
    // 37 is odd, so no two of these bytes are equal and a swapped pair would show. The first three
    // are 5, 42 and 79, which is 052A4F.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 37 + 5);
    std::string text;
    format_xml_hex_data(data, text);
    ASSERT_EQ(text.size(), kXmlHexDataDigits);
    EXPECT_EQ(text.substr(0, 6), "052A4F");

    std::array<uint8_t, kXmlHexDataBytes> back{};
    EXPECT_EQ(parse_xml_hex_data(text, back), 0);
    EXPECT_EQ(back, data);

    // Stays all zero through three refusals: a lower-case digit, a text one digit short and one a
    // digit too long. The good digits ahead of an error must not be stored either.
    std::array<uint8_t, kXmlHexDataBytes> untouched{};
    std::string lower = text;
    lower[10] = 'a';
    EXPECT_EQ(parse_xml_hex_data(lower, untouched), kXmlMsgBadHexDigit);
    EXPECT_EQ(parse_xml_hex_data(text.substr(0, 87), untouched), kXmlMsgBadHexDigit);
    EXPECT_EQ(parse_xml_hex_data(text + "0", untouched), kXmlMsgHexTooLong);
    EXPECT_EQ(untouched, (std::array<uint8_t, kXmlHexDataBytes>{}));
}

} // namespace
