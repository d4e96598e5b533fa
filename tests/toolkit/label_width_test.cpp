#include "toolkit/label_width.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/okt_fonts.h"
#include "string_test_support.h"

namespace {

// Widths come from the port's font itself, so no pixel figure is assumed.
int16_t width_of(const std::string& text)
{
    return OktStringWidth(counted(text).data());
}

const std::string kEllipsis = "\xC9";
const std::string kDoubleByteEllipsis = "\x81\x63";

TEST(LabelWidth, TextThatFitsIsLeftAlone)
{
    for (int extra : {0, 25}) {
        auto text = counted("Hello");
        EXPECT_FALSE(truncate_pstr_to_width(text.data(), int16_t(width_of("Hello") + extra)));
        EXPECT_EQ(counted_text(text.data()), "Hello");
    }
}

TEST(LabelWidth, RemovesCharactersUntilTheTextAndTheEllipsisFit)
{
    ASSERT_GT(width_of("Hello "), width_of("Hello"));
    const int16_t max = int16_t(width_of("Hello") + OktCharWidth(0xC9));
    ASSERT_GT(width_of("Hello world"), max);
    auto text = counted("Hello world");
    EXPECT_TRUE(truncate_pstr_to_width(text.data(), max));
    EXPECT_EQ(counted_text(text.data()), "Hello" + kEllipsis);
}

TEST(LabelWidth, KeepsAtLeastOneCharacter)
{
    for (const char* original : {"W", "WWW"}) {
        auto text = counted(original);
        EXPECT_TRUE(truncate_pstr_to_width(text.data(), int16_t(OktCharWidth('W') - 1)));
        EXPECT_EQ(counted_text(text.data()), "W" + kEllipsis) << original;
    }
}

TEST(LabelWidth, JapaneseSystemUsesTheTwoByteEllipsis)
{
    const JapaneseSystemScope japanese(true);
    ASSERT_GT(width_of("abcd"), width_of("abc"));
    const int16_t max = int16_t(width_of("abc") + width_of(kDoubleByteEllipsis));
    auto text = counted("abcdef");
    EXPECT_TRUE(truncate_pstr_to_width(text.data(), max));
    EXPECT_EQ(counted_text(text.data()), "abc" + kDoubleByteEllipsis);
}

TEST(LabelWidth, JapaneseRemovalTakesALeadByteLeftAtTheEnd)
{
    const JapaneseSystemScope japanese(true);
    // "a" and four double-byte characters. The width leaves room for "a", the
    // first character and the lead byte of the second: that byte must go too.
    const std::string kept = "a\x82\xA0";
    const int16_t max = int16_t(width_of(kept + "\x82") + width_of(kDoubleByteEllipsis));
    const std::string full = kept + "\x82W\x82W\x82W";
    ASSERT_GT(width_of(full), max);
    auto text = counted(full);
    EXPECT_TRUE(truncate_pstr_to_width(text.data(), max));
    EXPECT_EQ(counted_text(text.data()), kept + kDoubleByteEllipsis);
}

TEST(LabelWidth, JapaneseTrailByteInTheLeadRangeStays)
{
    const JapaneseSystemScope japanese(true);
    // Two characters 0x8281, then single bytes: once those are gone the last
    // byte, 0x81, is a trail byte although it lies in the lead-byte range.
    const std::string kept = "\x82\x81\x82\x81";
    const int16_t max = int16_t(width_of(kept) + width_of(kDoubleByteEllipsis));
    const std::string full = kept + "xxxxxxxxxxxx";
    ASSERT_GT(width_of(full), max);
    auto text = counted(full);
    EXPECT_TRUE(truncate_pstr_to_width(text.data(), max));
    EXPECT_EQ(counted_text(text.data()), kept + kDoubleByteEllipsis);
}

TEST(LabelWidth, JapaneseResultStaysWithin255Bytes)
{
    const JapaneseSystemScope japanese(true);
    const std::string full(255, 'W');
    const int16_t max = int16_t(width_of(full) - 1);
    const int budget = max - width_of(kDoubleByteEllipsis);
    size_t kept = 253; // room for the two ellipsis bytes
    while (kept > 1 && width_of(full.substr(0, kept)) > budget)
        --kept;
    auto text = counted(full);
    EXPECT_TRUE(truncate_pstr_to_width(text.data(), max));
    EXPECT_EQ(counted_text(text.data()), full.substr(0, kept) + kDoubleByteEllipsis);
}

} // namespace
