/*
 * Checks counting, reading and stepping over characters in text that may mix one-byte and two-byte
 * characters. The answers depend on whether the system is Japanese, so each test opens a
 * JapaneseSystemScope before its first call and keeps it open while it checks.
 */
#include "toolkit/mb_chars.h"

#include <gtest/gtest.h>

#include "string_test_support.h"

namespace {

// "a", the two-byte character 0x82A0, "b".
const char kMixed[] = "a\x82\xA0"
                      "b";

TEST(MbChars, LeadBytesOfTheJapaneseCodePage)
{
    const JapaneseSystemScope japanese(true);
    // Both ends of the two lead-byte ranges, 0x81 to 0x9F and 0xE0 to 0xFC, with the bytes just
    // outside them.
    const std::pair<uint8_t, int> cases[] = {
        {0x41, 1}, {0x80, 1}, {0x81, 2}, {0x9F, 2}, {0xA0, 1}, {0xDF, 1}, {0xE0, 2}, {0xFC, 2}, {0xFD, 1},
    };
    for (auto [byte, width] : cases)
        EXPECT_EQ(mb_char_width(byte), width) << int(byte);
}

TEST(MbChars, EveryByteIsACharacterOnOtherSystems)
{
    const JapaneseSystemScope roman(false);
    EXPECT_EQ(mb_char_width(0x82), 1);
    EXPECT_EQ(mb_char_count(kMixed), 4u);
    EXPECT_EQ(mb_char_value(kMixed + 1), 0x82);
    EXPECT_EQ(mb_advance(kMixed, 2), kMixed + 2);
    EXPECT_EQ(mb_retreat(kMixed, kMixed + 3, 2), kMixed + 1);
    // Five steps back from offset 1 stop at the start of the text.
    EXPECT_EQ(mb_retreat(kMixed, kMixed + 1, 5), kMixed);
}

TEST(MbChars, DoubleByteCountValueAndMoves)
{
    const JapaneseSystemScope japanese(true);
    EXPECT_EQ(mb_char_count(kMixed), 3u);
    EXPECT_EQ(mb_char_count(kMixed, 2), 2u) << "a lead byte cut off by the end counts alone";
    EXPECT_EQ(mb_char_value(kMixed + 1), 0x82A0);
    EXPECT_EQ(mb_char_value(kMixed), 'a');
    EXPECT_EQ(mb_advance(kMixed, 2), kMixed + 3);
    EXPECT_EQ(mb_advance(kMixed, 9), kMixed + 4) << "stops at the NUL";
    EXPECT_EQ(mb_retreat(kMixed, kMixed + 4, 1), kMixed + 3);
    // Two steps back from the NUL pass "b" at offset 3 and then the whole pair, landing on its
    // lead byte at 1.
    EXPECT_EQ(mb_retreat(kMixed, kMixed + 4, 2), kMixed + 1);
    EXPECT_EQ(mb_retreat(kMixed, kMixed + 4, 9), kMixed);
}

TEST(MbChars, LeadByteBeforeTheNulIsOneCharacter)
{
    const JapaneseSystemScope japanese(true);
    const char text[] = "a\x82";
    EXPECT_EQ(mb_char_count(text), 2u);
    EXPECT_EQ(mb_char_value(text + 1), 0x82);
    // The NUL must not be taken as a trail byte, or the move would run past the end of the text.
    EXPECT_EQ(mb_advance(text, 2), text + 2);
}

TEST(MbChars, ByteTypesFollowTheSystem)
{
    const char text[] = "\x82\x81\x82\x81"
                        "c";
    {
        const JapaneseSystemScope japanese(true);
        // -1 marks a lead byte, 1 a trail byte and 0 a single byte.
        const int types[] = {-1, 1, -1, 1, 0};
        for (int16_t i = 0; i < 5; ++i)
            EXPECT_EQ(mb_byte_type(text, i), types[i]) << i;
    }
    const JapaneseSystemScope roman(false);
    for (int16_t i = 0; i < 5; ++i)
        EXPECT_EQ(mb_byte_type(text, i), 0) << i;
}

TEST(MbChars, TrailByteThatLooksLikeALeadByte)
{
    const JapaneseSystemScope japanese(true);
    // 0x8281 is one character whose trail byte is itself in the lead-byte range.
    const char text[] = "\x82\x81"
                        "c";
    EXPECT_EQ(mb_char_count(text), 2u);
    // Judged alone, 0x81 at offset 1 could start a character, so its value is not enough to find
    // the boundary.
    EXPECT_EQ(mb_retreat(text, text + 2, 1), text);
}

} // namespace
