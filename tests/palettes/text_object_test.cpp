/*
 * Checks text objects built from stored bytes or from code, without a window or an owner. A
 * counted printf-style format is first classified by the one numeric argument it can take;
 * broadcasts of an index, a fixed value or a colour then go through that format into the object's
 * name, which the tests read back. A format classed as None leaves the name as it was. The
 * remaining tests cover the stored payload, the 31-character limit, the disabled flag and fitting
 * the rectangles.
 */
#include "palettes/text_object.h"

#include <gtest/gtest.h>

#include "tests/palettes/slider_text_fixture.h"
#include "toolkit/number_text.h"

namespace slider_text_test {
namespace {

struct FormatCase {
    const char* name;
    const char* format;
    TextFormatArg want;
};

// The class tells which argument type may be passed to the format, so anything that would read a
// different argument, or more than one, must be None. A star takes an extra int, %s and %n take
// pointers, and %ld takes a long. Widths and precisions of two digits pass while three digits are
// refused, which bounds the length of the output. A doubled percent sign takes no argument and may
// stand beside a conversion.
const FormatCase kFormats[] = {
    {"Integer", "%d", TextFormatArg::Signed},
    {"IntegerWithPercentSign", "%d%%", TextFormatArg::Signed},
    {"IntegerInText", "Size: %3i px", TextFormatArg::Signed},
    {"Hex", "%06X", TextFormatArg::Unsigned},
    {"Octal", "%o", TextFormatArg::Unsigned},
    {"Unsigned", "%u", TextFormatArg::Unsigned},
    {"Real", "%4.2f", TextFormatArg::Real},
    {"RealAllFlags", "%-+ #08.3e", TextFormatArg::Real},
    {"General", "%g", TextFormatArg::Real},
    {"Empty", "", TextFormatArg::None},
    {"NoConversion", "abc", TextFormatArg::None},
    {"OnlyPercentSigns", "%%", TextFormatArg::None},
    {"String", "%s", TextFormatArg::None},
    {"Count", "%n", TextFormatArg::None},
    {"StarWidth", "%*d", TextFormatArg::None},
    {"StarPrecision", "%.*f", TextFormatArg::None},
    {"TwoConversions", "%d %d", TextFormatArg::None},
    {"LengthModifier", "%ld", TextFormatArg::None},
    {"Pointer", "%p", TextFormatArg::None},
    {"Unfinished", "%5", TextFormatArg::None},
    {"TwoDigitWidthAndPrecision", "%12.10f", TextFormatArg::Real},
    {"ThreeDigitWidth", "%100d", TextFormatArg::None},
    {"HugeWidth", "%999999999d", TextFormatArg::None},
    {"ThreeDigitPrecision", "%.100f", TextFormatArg::None},
    {"LonePercent", "50%", TextFormatArg::None},
};

class TextFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(TextFormat, OnlyOneNumericConversionIsUsable)
{
    const FormatCase& c = GetParam();
    const std::vector<uint8_t> format = counted(c.format);
    EXPECT_EQ(text_format_arg(format.data()), c.want);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextFormat, testing::ValuesIn(kFormats),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// The parameterized tests are registered as Cases/TextFormat, so this plain test can use the same
// suite name without mixing two fixtures in one suite.
TEST(TextFormat, AFormatWithAnEmbeddedNulIsNotUsable)
{
    // The length byte counts four characters, including the zero. Code that stopped at the zero
    // would see a usable %d, so the classification has to cover the full counted length. The
    // counted helper measures with strlen and could not build this array.
    const uint8_t format[] = {4, '%', 'd', 0, 's'};
    EXPECT_EQ(text_format_arg(format), TextFormatArg::None);
}

// The fields add up to the 140 bytes that PayloadSize must report: 1 + 1 + 2 + 2 + 2 + 4 and two
// text fields of 64. The order has to match what the object's constructor reads.
StoredBytes text_payload(const char* format, uint8_t disabled = 0)
{
    StoredBytes p;
    p.u8(disabled).u8(0xA5).s16(4).s16(9).s16(-1).s32(0x01020304);
    p.counted("", 64).counted(format, 64);
    return p;
}

StoredBytes text_header()
{
    StoredHeader h;
    h.type = kTextObject;
    h.bounds = OktRect{5, 10, 21, 80};
    // Wider than the bounds, 300 against 80 on the right, so the fitting test can see the draw
    // rect brought back to the bounds.
    h.draw_rect = OktRect{5, 10, 21, 300};
    h.name = "Opacity";
    return stored_header(h);
}

// Texts without an owner: nothing is drawn or shortened, only the name set.
std::unique_ptr<text_object> text_with(const char* format)
{
    return build<text_object>(joined(text_header(), text_payload(format)), nullptr);
}

TEST(TextObject, WritesItsPayloadBack)
{
    // A disabled byte of 1 makes the round trip carry a set flag; a writer that put a constant 0
    // there would fail the comparison.
    const std::vector<uint8_t> bytes = joined(text_header(), text_payload("%d%%", 1));
    const auto text = build<text_object>(bytes, nullptr);
    EXPECT_EQ(text->PayloadSize(), 140u);
    EXPECT_EQ(text->disabled, 1);
    EXPECT_EQ(written(*text), bytes);
}

TEST(TextObject, AnEmptyFormatIgnoresNumericBroadcasts)
{
    for (const char* format : {"", "%s", "%d %d"}) {
        const auto text = text_with(format);
        text->SetIndexValue(5, false);
        text->SetFixedValue(0x10000, false);
        text->SetColorValue(0xFF00FF, false);
        EXPECT_EQ(text_of(text->name), "Opacity") << format;
    }
}

struct ShownCase {
    const char* name;
    const char* format;
    char broadcast; // i index, f fixed, c colour
    // Wide enough for negative indexes and unsigned colours alike; the test narrows it to the type
    // of the chosen broadcast.
    int64_t value;
    const char* want;
};

// 0x18000 is 98304 as an integer and 1.5 as 16.16, so the same broadcast reads differently under
// %d and %4.2f. Index -1 is widened with its sign to 32 bits, giving eight f digits instead of
// four. In the last case the 7 is the fortieth digit, so the cut leaves zeros alone.
const ShownCase kShown[] = {
    {"IndexPercent", "%d%%", 'i', 50, "50%"},
    {"IndexNegative", "%d", 'i', -3, "-3"},
    {"IndexAsHexIs32Bit", "%x", 'i', -1, "ffffffff"},
    // An integer conversion shows the 32-bit word of the 16.16 value.
    {"FixedWord", "%d", 'f', 0x18000, "98304"},
    {"FixedReal", "%4.2f", 'f', 0x18000, "1.50"},
    {"ColourHex", "#%06X", 'c', 0xFF8000, "#FF8000"},
    // 40 digits are cut to 31 characters.
    {"BoundedTo31", "%040d", 'i', 7, "0000000000000000000000000000000"},
};

class TextShown : public testing::TestWithParam<ShownCase> {};

TEST_P(TextShown, TheFormatAppliesToTheBroadcastValue)
{
    const ShownCase& c = GetParam();
    const auto text = text_with(c.format);
    switch (c.broadcast) {
    case 'i':
        text->SetIndexValue(int16_t(c.value), false);
        break;
    case 'f':
        text->SetFixedValue(OktFixed(c.value), false);
        break;
    default:
        text->SetColorValue(uint32_t(c.value), false);
        break;
    }
    EXPECT_EQ(text_of(text->name), c.want);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextShown, testing::ValuesIn(kShown),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(TextObject, ARealTakesTheLocalesSeparator)
{
    const char saved = g_decimalChar;
    g_decimalChar = ',';
    const auto text = text_with("%4.2f");
    text->SetFixedValue(0x18000, false);
    // The name was formatted during SetFixedValue, so the global separator can be restored before
    // the check and later tests see the old one.
    g_decimalChar = saved;
    EXPECT_EQ(text_of(text->name), "1,50");
}

TEST(TextObject, TextsAreCutTo31Characters)
{
    const auto text = text_with("");
    const std::vector<uint8_t> long_text = counted("0123456789012345678901234567890123456789");
    // With its length byte, a 31-character name exactly fills the 32-byte name field of the stored
    // header.
    text->SetText(long_text.data(), false);
    EXPECT_EQ(text_of(text->name), "0123456789012345678901234567890");
}

TEST(TextObject, EnablingChangesOnlyTheDisabledFlag)
{
    const auto text = text_with("");
    text->SetEnabled(false, false);
    EXPECT_EQ(text->disabled, 1);
    text->SetEnabled(true, false);
    EXPECT_EQ(text->disabled, 0);
}

TEST(TextObject, FittingMakesItTwentyHighWithTheDrawRectOnTheBounds)
{
    const auto text = text_with("");
    // A zero length byte makes the counted name empty, whatever characters still follow it.
    text->name[0] = 0;
    text->FitToContent();
    // The top stays at 5 and the bottom becomes 5 + 20 = 25, up from 21.
    EXPECT_EQ(text->bounds, (OktRect{5, 10, 25, 80})) << "no name keeps the width";
    EXPECT_EQ(text->draw_rect, text->bounds);
}

TEST(TextObject, FromCodeTakesTheCompilersWordsAndItsTexts)
{
    const OktRect rect{1, 2, 17, 90};
    const std::vector<uint8_t> label = counted("Angle"), format = counted("%d"), state = counted("");
    // The factory returns a raw pointer that the caller owns, so it goes straight into a
    // unique_ptr.
    std::unique_ptr<text_object> text(text_object::text_object_FromCode(
        3, kObjAnchorLeftStays, nullptr, nullptr, &rect, label.data(), format.data(), state.data()));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->type, kTextObject);
    EXPECT_EQ(text->bounds, rect);
    EXPECT_EQ(text->draw_rect, rect);
    EXPECT_EQ(text->kept_word_2, 1);
    EXPECT_EQ(text->kept_word_4, 9);
    EXPECT_EQ(text->kept_word_6, -1);
    // The broadcast replaces the label Angle, which shows that the format passed to the factory
    // was stored.
    text->SetIndexValue(12, false);
    EXPECT_EQ(text_of(text->name), "12");
}

} // namespace
} // namespace slider_text_test
