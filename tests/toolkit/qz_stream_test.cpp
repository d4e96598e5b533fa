// Memory, big-endian, resource and counting streams, and the text forms.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "toolkit/count_stream.h"
#include "toolkit/mem_mgr.h"
#include "toolkit/qz_byteswap_stream.h"
#include "toolkit/qz_iostream.h"
#include "toolkit/qz_resource_stream.h"
#include "toolkit/qz_string.h"
#include "toolkit/qz_strstream.h"

namespace {

// Everything written to a growable stream so far (its position is the amount).
std::vector<uint8_t> written(TQZstrstream& s)
{
    // The amount must be taken before the Seek, since the position is the sole record of how much
    // was written. Reading that many bytes back returns the position to where it was, so a test
    // can go on writing afterwards.
    std::vector<uint8_t> bytes(std::size_t(s.Tell()));
    s.Seek(0, 0);
    s.Read(bytes.data(), int32_t(bytes.size()));
    return bytes;
}

std::string stream_text(TQZstrstream& s)
{
    // Building the text from iterators keeps zero bytes, where building it from a char pointer
    // would stop at the first one.
    const std::vector<uint8_t> bytes = written(s);
    return std::string(bytes.begin(), bytes.end());
}

// ---- text reads ----

TEST(QZStreamText, SignedIntStopsAtCommaAndKeepsIt)
{
    // The two leading blanks are skipped, then the sign and digits are taken up to the comma. The
    // preset 99 would show a read that stored nothing.
    TQZstrstream s("  -12,34");
    int32_t value = 99;
    s.ReadInt(value);
    EXPECT_EQ(value, -12);
    EXPECT_EQ(s.State(), 0u);
    char next = 0;
    s.Get(next);
    EXPECT_EQ(next, ',');
}

TEST(QZStreamText, BlankAfterNumberIsConsumed)
{
    // One blank behind the digits goes with the number, so the position is 2 and stands on the x.
    // A comma in the same place stays in the stream.
    TQZstrstream s("7 x");
    int32_t value = 0;
    s.ReadInt(value);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(s.Tell(), 2);
}

TEST(QZStreamText, LettersFailSignedStoresZeroUnsignedKeepsTarget)
{
    // The signed read stores its result even when it finds no digit, so 5 becomes 0. Callers that
    // rely on a default must check Failed, because the old value is gone.
    TQZstrstream a("abc");
    int32_t signedValue = 5;
    a.ReadInt(signedValue);
    EXPECT_EQ(signedValue, 0);
    EXPECT_TRUE(a.Failed());

    // The unsigned reads leave the target alone on failure, so a default set beforehand survives.
    TQZstrstream b("abc");
    uint32_t unsignedValue = 77;
    b.ReadUInt(unsignedValue);
    EXPECT_EQ(unsignedValue, 77u);
    EXPECT_TRUE(b.Failed());

    TQZstrstream c("abc");
    uint16_t shortValue = 9;
    c.ReadUShort(shortValue);
    EXPECT_EQ(shortValue, 9u);
    EXPECT_TRUE(c.Failed());
}

TEST(QZStreamText, UnsignedMinusNegatesAndPlusIsRefused)
{
    // The minus is accepted and the value negated modulo 2^32, which turns 1 into 0xFFFFFFFF. A
    // leading plus counts as no number at all, and the 3 stays in place.
    TQZstrstream a("-1");
    uint32_t value = 0;
    a.ReadUInt(value);
    EXPECT_EQ(value, 0xFFFFFFFFu);
    TQZstrstream b("+1");
    value = 3;
    b.ReadUInt(value);
    EXPECT_EQ(value, 3u);
    EXPECT_TRUE(b.Failed());
}

TEST(QZStreamText, ShortFormsKeepLow16Bits)
{
    // 70000 is 0x11170, whose low 16 bits are 0x1170, or 4464. Negated, the low bits are 0xEE90,
    // which reads as -4464 in a signed short. Neither case is clamped to the range of the type.
    TQZstrstream s("70000 -70000");
    uint16_t u = 0;
    int16_t i = 0;
    s.ReadUShort(u).ReadShort(i);
    EXPECT_EQ(u, uint16_t(70000 & 0xFFFF)); // 4464
    EXPECT_EQ(i, int16_t(uint16_t((0u - 70000u) & 0xFFFF)));
}

// A text with the value ReadDouble should give for it; the float test narrows the same value.
struct DoubleCase {
    const char* text;
    double want;
};
TEST(QZStreamText, DoubleCases)
{
    // 1e5 gives 0.0 because its exponent lies outside the accepted range, while 4e4 is at its
    // upper edge. The colon in 3:30 ends the number, and -.25 shows that no digit is needed before
    // the point.
    const DoubleCase cases[] = {
        {"1.5e3", 1500.0}, {"1e5", 0.0},    {"3:30", 3.0},    {"-.25", -0.25},
        {"+2.5", 2.5},     {"12e-2", 0.12}, {"4e4", 40000.0}, {"0.125", 0.125},
    };
    for (const DoubleCase& c : cases) {
        TQZstrstream s(c.text);
        // The preset -99 is none of the wanted values, so a read that stores nothing cannot pass,
        // not even in the 0.0 cases.
        double value = -99;
        s.ReadDouble(value);
        EXPECT_DOUBLE_EQ(value, c.want) << c.text;
        EXPECT_FALSE(s.Failed()) << c.text;
    }
}

// Exponents outside -5..4 give 0.0, however far outside: the exponent never
// overflows nor wraps back into the table. The text after the number stays.
TEST(QZStreamText, ExtremeExponentsGiveZero)
{
    // The cases at 9e+4 and 9e-5 sit on the two edges of the range, and 9e5 and 9e-6 lie one step
    // outside. An exponent out of range is no error: the value is zero and the state stays good.
    const DoubleCase cases[] = {
        {"1e2147483647", 0.0},
        {"1e2147483648", 0.0},
        {"1e-2147483648", 0.0},
        {"1e-2147483649", 0.0},
        {"1e4294967296", 0.0},  // 2^32: wrapped to 0, it read as 1
        {"1e4294967300", 0.0},  // wrapped to 4, it read as 10000
        {"1e-4294967295", 0.0}, // wrapped to 1, it read as 10
        {"-2.5e99999999999999999999", 0.0},
        {"7e-000000000000000000005", 7e-5}, // leading zeros are no size
        {"9e+4", 90000.0},
        {"9e-5", 9e-5},
        {"9e5", 0.0},
        {"9e-6", 0.0},
        {"4294967295e0", 4294967295.0},
    };
    for (const DoubleCase& c : cases) {
        // The trailing 7 shows that the whole exponent is consumed even when the result is zero.
        // Digits left behind would be picked up by the next ReadInt instead.
        const std::string text = std::string(c.text) + " 7";
        // A read moves the position, so the double and float forms need a stream of their own over
        // the same text.
        TQZstrstream wide(text.c_str()), narrow(text.c_str());
        double d = -99;
        float f = -99;
        int32_t after = 0, afterFloat = 0;
        wide.ReadDouble(d).ReadInt(after);
        narrow.ReadFloat(f).ReadInt(afterFloat);
        EXPECT_DOUBLE_EQ(d, c.want) << c.text;
        // The wanted double is rounded once to float and compared exactly. For 4294967295 both
        // sides are therefore 4294967296, the nearest float.
        EXPECT_EQ(f, float(c.want)) << c.text;
        EXPECT_EQ(after, 7) << c.text;
        EXPECT_EQ(afterFloat, 7) << c.text;
        EXPECT_FALSE(wide.Failed() || narrow.Failed()) << c.text;
    }
}

TEST(QZStreamText, TimeLikeDoubleLeavesMinutes)
{
    // The colon that ends the double does not get in the way of the next read: ReadInt goes
    // straight on to 30 with no Get in between.
    TQZstrstream s("3:30");
    double hours = 0;
    int32_t minutes = 0;
    s.ReadDouble(hours).ReadInt(minutes);
    EXPECT_EQ(hours, 3.0);
    EXPECT_EQ(minutes, 30);
}

TEST(QZStreamText, DoubleWithoutDigitsOrExponentDigitsFailsAndKeepsTarget)
{
    // An exponent mark without digits spoils the whole number. The 1 in front of the e is not
    // delivered, and the target keeps its 42.
    for (const char* text : {"x", "1e", "2e+"}) {
        TQZstrstream s(text);
        double value = 42;
        s.ReadDouble(value);
        EXPECT_TRUE(s.Failed()) << text;
        EXPECT_EQ(value, 42) << text;
    }
}

TEST(QZStreamText, CharAndBoolSkipBlanks)
{
    // Both reads skip blanks first, tabs included. ReadBool then tests the byte itself, and the
    // character 0 has the code 48, which is not zero.
    TQZstrstream s("  q \t0");
    char ch = 0;
    bool flag = false;
    s.ReadChar(ch).ReadBool(flag);
    EXPECT_EQ(ch, 'q');
    EXPECT_TRUE(flag); // the character '0' is not the value 0
}

TEST(QZStreamText, WordStopsAtBlankAndPutsItBack)
{
    // Two blanks and five letters put the position at 7, on the blank between the words. The next
    // read skips that blank itself, and the end of the data closes the second word.
    TQZstrstream s("  hello world");
    char word[16];
    s.ReadCString(word, sizeof word);
    EXPECT_STREQ(word, "hello");
    EXPECT_EQ(s.Tell(), 7);
    s.ReadCString(word, sizeof word);
    EXPECT_STREQ(word, "world");
    EXPECT_TRUE(s.AtEnd());
}

TEST(QZStreamText, QuotedTokenWithEscapes)
{
    TQZstrstream s(" \"a\\\"b\" plain\\ x");
    // The extra element is for the terminating NUL of a token of full length.
    char token[kQZTokenMaxChars + 1];
    s.ReadToken(token, sizeof token);
    EXPECT_STREQ(token, "a\"b");
    s.ReadToken(token, sizeof token);
    EXPECT_STREQ(token, "plain x"); // the backslash makes the space literal
}

// A word or token too long for its buffer is cut, and the rest of it is
// skipped: the next read starts at the next one.
TEST(QZStreamText, SmallBufferCutsAndKeepsStreamInStep)
{
    using Reader = TQZiostream& (TQZiostream::*)(char*, std::size_t);
    // The reader is held as a member pointer, so one loop can run the same check on words and on
    // tokens.
    struct Case {
        Reader read;
        const char* text;
        std::size_t size;
        const char* first;
        const char* next;
    };
    // The size includes the NUL: 4 leaves room for abc, and 5 for quot. For the quoted token, the
    // skipped rest runs through the blank up to the closing quote.
    const Case cases[] = {
        {&TQZiostream::ReadCString, "abcdefgh next", 4, "abc", "next"},
        {&TQZiostream::ReadToken, "\"quoted text\" after", 5, "quot", "after"},
    };
    for (const Case& c : cases) {
        TQZstrstream s(c.text);
        char first[16];
        (s.*c.read)(first, c.size);
        EXPECT_STREQ(first, c.first) << c.text;
        char next[16];
        (s.*c.read)(next, sizeof next);
        EXPECT_STREQ(next, c.next) << c.text;
    }
}

TEST(QZStreamText, TokenStopsAt256Characters)
{
    // With 300 characters and a buffer of 257, it is the token limit and not the buffer that ends
    // the read.
    std::string text(300, 'x');
    TQZstrstream s(text.c_str());
    char token[kQZTokenMaxChars + 1];
    s.ReadToken(token, sizeof token);
    EXPECT_EQ(std::strlen(token), 256u);
    // The 257th character was read and ended the token.
    EXPECT_EQ(s.Tell(), 257);
}

TEST(QZStreamText, ReadStringTakesToken)
{
    // The blank between the words survives because the quotes make both words one token. The
    // quotes themselves are not stored.
    TQZstrstream s("\"two words\"");
    TQZString31 value;
    s.ReadString(value);
    EXPECT_STREQ(value.Text(), "two words");
}

TEST(QZStreamText, GetLineEndsAndPairs)
{
    // The lines end in CR LF, in LF CR, in a lone CR and at the end of the data. Either order of
    // the pair counts as one line end, so no empty line appears between two lines.
    TQZstrstream s("ab\r\ncd\n\ref\rgh");
    // The limit passed to the line reads leaves out the NUL, so 15 characters need an array of 16.
    char line[16];
    s.GetLineDrop(line, 15, '\n');
    EXPECT_STREQ(line, "ab");
    EXPECT_EQ(s.LastCount(), 3); // two characters and the LF of the pair
    s.GetLineDrop(line, 15, '\n');
    EXPECT_STREQ(line, "cd");
    s.GetLineDrop(line, 15, '\n');
    EXPECT_STREQ(line, "ef");
    // A lone CR adds nothing to the count. The g behind it is not part of a pair and stays for the
    // next line.
    EXPECT_EQ(s.LastCount(), 2);
    s.GetLineDrop(line, 15, '\n');
    EXPECT_STREQ(line, "gh");
    EXPECT_TRUE(s.AtEnd());
}

TEST(QZStreamText, GetLineFullBufferLooksAtOneMore)
{
    // With size 0 the stream takes the length of the text from its terminator.
    char text[] = "abc\nrest;more";
    TQZstrstream s(text, 0, kQZStreamRead);
    char line[8];
    s.GetLineDrop(line, 3, '\n');
    EXPECT_STREQ(line, "abc");
    EXPECT_EQ(s.Tell(), 4); // the line end after a full buffer is consumed
    // The limit of 2 is reached at position 6. The character looked at there is s and not the
    // delimiter, so it stays in the stream, unlike the line end after abc.
    s.GetLineKeep(line, 2, ';');
    EXPECT_STREQ(line, "re");
    EXPECT_EQ(s.Tell(), 6); // 's' stays in the stream
    s.GetLineKeep(line, 7, ';');
    EXPECT_STREQ(line, "st");
    char ch = 0;
    s.Get(ch);
    EXPECT_EQ(ch, ';'); // kept
    // A limit of 0 still stores the terminator, so the old st is replaced by an empty line.
    s.GetLineDrop(line, 0, ';');
    EXPECT_STREQ(line, "");
}

TEST(QZStreamText, PutBackIntoReadOnlyTextLeavesItIntact)
{
    // The literal sits in read-only memory: parsing must not write into it.
    TQZstrstream s("12x");
    // The read must look at the x to learn that the number is over, and then give it back. On this
    // stream that means moving the position without storing the character.
    int32_t value = 0;
    s.ReadInt(value);
    EXPECT_EQ(value, 12);
    char ch = 0;
    s.Get(ch);
    EXPECT_EQ(ch, 'x');
}

// ---- text writes ----

TEST(QZStreamText, NumberFormats)
{
    TQZstrstream s;
    // The lowest int is written as a difference because 2147483648 does not fit an int as a
    // literal.
    s.WriteInt(-2147483647 - 1).WriteChar(' ');
    s.WriteUInt(0).WriteChar(' ');
    s.WriteShort(-5).WriteChar(' ');
    s.WriteUShort(65535).WriteChar(' ');
    s.WriteULong(4294967295u).WriteChar(' ');
    s.WriteDouble(1234.5).WriteChar(' ');
    s.WriteDouble(0.0).WriteChar(' ');
    // A value beyond the 32-bit range is held at its edge: -3e10 comes out as -2147483647, one
    // above the lowest int.
    s.WriteDouble(-3e10).WriteChar(' ');
    s.WriteDouble(0.0625).WriteChar(' ');
    s.WriteFloat(2.5f);
    EXPECT_EQ(stream_text(s), "-2147483648 0 -5 65535 4294967295 1234.5 0 -2147483647 0.0625 2.5");
}

TEST(QZStreamText, PrecisionLimitsFractionDigits)
{
    TQZstrstream s;
    // The setter returns the previous precision, which is 8 on a new stream, so a caller can put
    // it back later.
    EXPECT_EQ(s.SetPrecision(3), 8);
    s.WriteDouble(0.0625); // 0.0625 has four digits; three are kept, truncated
    EXPECT_EQ(stream_text(s), "0.062");
}

TEST(QZStreamText, QuotedWriteEscapes)
{
    // A quote and a backslash each get a backslash in front. Without it, the backslash at the end
    // of the second text would escape the closing quote, and a reader would run on into whatever
    // follows.
    TQZstrstream s;
    s.WriteQuoted("a\"b");
    s.WriteQuoted("c\\");
    EXPECT_EQ(stream_text(s), "\"a\\\"b\"\"c\\\\\"");
}

TEST(QZStreamText, QuotedWriteOf32768CharactersIsTwoQuotes)
{
    // A text of this length is left out whole and not cut. No error is checked here, since the
    // sign of it is the empty pair of quotes.
    std::string longText(32768, 'z');
    TQZstrstream s;
    s.WriteQuoted(longText.c_str());
    EXPECT_EQ(stream_text(s), "\"\"");
}

TEST(QZStreamText, RoundTripOfEveryTypedValue)
{
    TQZstrstream s;
    // The blank, the quotes and the backslash would each end or change a bare token, so getting
    // this text back depends on WriteString quoting and escaping it.
    TQZString63 text("say \"hi\"\\now");
    // The blanks between the values are needed: without them the digits of one number would run
    // into the next, and the reads could not tell them apart.
    s.WriteInt(-123456).WriteChar(' ').WriteUInt(4000000000u).WriteChar(' ');
    s.WriteLong(-7).WriteChar(' ').WriteULong(8).WriteChar(' ');
    s.WriteShort(-32768).WriteChar(' ').WriteUShort(65535).WriteChar(' ');
    s.WriteDouble(-1234.5).WriteChar(' ').WriteFloat(0.75f).WriteChar(' ');
    s.WriteString(text).WriteChar(' ').WriteChar('k').WriteChar(' ');
    s.WriteCString("word").ApplyOutput(ends);

    // Reads and writes share one position, so the stream must be rewound before anything can be
    // read back.
    s.Seek(0, 0);
    int32_t i = 0, l = 0;
    uint32_t u = 0, ul = 0;
    int16_t sh = 0;
    uint16_t ush = 0;
    double d = 0;
    float f = 0;
    TQZString63 back;
    char ch = 0;
    char word[8];
    s.ReadInt(i).ReadUInt(u).ReadLong(l).ReadULong(ul).ReadShort(sh).ReadUShort(ush);
    s.ReadDouble(d).ReadFloat(f).ReadString(back).ReadChar(ch).ReadCString(word, sizeof word);
    EXPECT_EQ(i, -123456);
    EXPECT_EQ(u, 4000000000u);
    EXPECT_EQ(l, -7);
    EXPECT_EQ(ul, 8u);
    EXPECT_EQ(sh, -32768);
    EXPECT_EQ(ush, 65535);
    // -1234.5 and 0.75 are exact in binary and short in decimal, so comparing without a tolerance
    // is fair after a trip through text.
    EXPECT_EQ(d, -1234.5);
    EXPECT_EQ(f, 0.75f);
    EXPECT_STREQ(back.Text(), text.Text());
    EXPECT_EQ(ch, 'k');
    EXPECT_STREQ(word, "word"); // the NUL from ends ended it
}

TEST(QZStreamText, ManipulatorsAndFlags)
{
    TQZstrstream s;
    // A line end is two bytes, CR and LF, whatever the platform, and ends adds a single zero byte.
    s.ApplyOutput(endl).ApplyOutput(ends);
    EXPECT_EQ(written(s), (std::vector<uint8_t>{'\r', '\n', 0}));
    // OrFlags returns the new flags and not the old ones, and so do ClearFlags and SetFlags below.
    // SetWidth differs and returns the previous width, here 12.
    EXPECT_EQ(s.OrFlags(0x10), 0x10u);
    // Choosing a format replaces the format bit set before and leaves the rest alone: 0x10 becomes
    // 0x12 and then 0x11.
    s.ApplyOutput(stream_format_2);
    EXPECT_EQ(s.Flags(), 0x12u);
    s.ApplyInput(stream_format_1);
    EXPECT_EQ(s.Flags(), 0x11u);
    EXPECT_EQ(s.ClearFlags(0x1), 0x10u);
    EXPECT_EQ(s.SetFlags(0x5, 0x14), 0x5u); // (0x10 & ~0x14) | 0x5
    EXPECT_EQ(s.SetWidth(3), 12);
    EXPECT_EQ(s.Width(), 3);
}

TEST(QZStreamBase, AttachedBlocksAreReplacedByKey)
{
    TQZstrstream s;
    EXPECT_EQ(s.FindBuffer(7), nullptr);
    // The length counts the NUL, so the attached blocks can be compared as C strings. Attaching
    // under key 7 again gives later lookups the new block and leaves key 8 as it was.
    ASSERT_TRUE(s.AttachBuffer(7, "one", 4));
    ASSERT_TRUE(s.AttachBuffer(8, "two", 4));
    ASSERT_TRUE(s.AttachBuffer(7, "three", 6));
    EXPECT_STREQ(static_cast<const char*>(s.FindBuffer(7)), "three");
    EXPECT_STREQ(static_cast<const char*>(s.FindBuffer(8)), "two");
}

// ---- memory stream ----

TEST(QZStreamMemory, GrowableStartsAt4096AndGrowsByWriteAndPage)
{
    TQZstrstream s;
    EXPECT_TRUE(s.AtEnd());
    // On a growable stream Size reports the space held, not the amount written, so it is 4096
    // before the first byte. The amount comes from Tell.
    EXPECT_EQ(s.Size(), 4096);
    // 5000 bytes do not fit the first 4096, so one write forces a growth. The new size is the old
    // one plus the write plus another 4096, or 13192.
    std::vector<uint8_t> block(5000, 0xAB);
    s.Write(block.data(), 5000);
    EXPECT_EQ(s.State(), 0u);
    EXPECT_EQ(s.Tell(), 5000);
    EXPECT_EQ(s.Size(), 4096 + 5000 + 4096);
    EXPECT_EQ(s.Tell(), 5000); // Size comes back to where it was
    EXPECT_EQ(written(s), block);
}

TEST(QZStreamMemory, FixedRefusesOverflowAndKeepsContents)
{
    char memory[4] = {'w', 'x', 'y', 'z'};
    TQZstrstream s(memory, 4, kQZStreamRead | kQZStreamWrite);
    // Five bytes for a block of four are refused whole, with nothing stored and no movement.
    s.Write("12345", 5);
    EXPECT_TRUE(s.Failed());
    EXPECT_EQ(std::string(memory, 4), "wxyz");
    EXPECT_EQ(s.Tell(), 0);
    // The failure state left by the refused write does not stop a later one that fits.
    s.Write("12", 2);
    EXPECT_EQ(std::string(memory, 4), "12yz");
    EXPECT_EQ(s.Length(), 4);
}

TEST(QZStreamMemory, SeekFromEndAndRange)
{
    char memory[10] = {};
    TQZstrstream s(memory, 10, kQZStreamRead);
    // From the end, the offset counts backwards: 10 - 3 is 7. The position just behind the last
    // byte, 10, is still allowed, but 11 is not.
    s.Seek(3, 2);
    EXPECT_EQ(s.Tell(), 7);
    EXPECT_EQ(s.State(), 0u);
    s.Seek(0, 2);
    EXPECT_EQ(s.Tell(), 10);
    EXPECT_TRUE(s.AtEnd());
    s.Seek(11, 0);
    EXPECT_TRUE(s.Failed());
    EXPECT_EQ(s.Tell(), 10);
    // Relative to position 10 this would be -1. A refused seek leaves the position where it was.
    s.Seek(-11, 1);
    EXPECT_TRUE(s.Failed());
    s.Seek(4, 9); // unknown whence does nothing
    EXPECT_EQ(s.Tell(), 10);
}

TEST(QZStreamMemory, ReadPastLimitDeliversWhatIsThere)
{
    char memory[] = {'a', 'b', 'c'};
    TQZstrstream s(memory, 3, kQZStreamRead);
    // The zeros behind the three delivered bytes end the text, since the source block has no
    // terminator.
    char out[8] = {};
    s.Read(out, 8);
    EXPECT_EQ(s.LastCount(), 3);
    EXPECT_TRUE(s.AtEnd());
    EXPECT_EQ(std::string(out), "abc");
    // The position steps back by one, but the C is dropped, so the next Get delivers the c that
    // was there before.
    s.PutBack('C');
    EXPECT_EQ(memory[2], 'c'); // read-only memory is not written
    s.Get(out[0]);
    EXPECT_EQ(out[0], 'c');
}

TEST(QZStreamMemory, ConstructionFailures)
{
    // A null buffer fails whatever its size. Size 0 fails for writing, but for reading a given
    // text it stands for the length up to the NUL.
    TQZstrstream noBuffer(nullptr, 8, kQZStreamRead);
    EXPECT_TRUE(noBuffer.Failed());
    char memory[4] = {};
    TQZstrstream noSize(memory, 0, kQZStreamWrite);
    EXPECT_TRUE(noSize.Failed());
    char text[] = "xyz";
    TQZstrstream cString(text, 0, kQZStreamRead);
    EXPECT_FALSE(cString.Failed());
    EXPECT_EQ(cString.Length(), 3);
    TQZstrstream empty("");
    EXPECT_TRUE(empty.AtEnd());
    EXPECT_EQ(empty.Length(), 0); // open mode 0 has no read bit
    EXPECT_TRUE(empty.Failed());
}

TEST(QZStreamMemory, WritesNeedWriteBitOnCallerMemory)
{
    char memory[4] = {'a', 'b', 'c', 'd'};
    TQZstrstream s(memory, 4, kQZStreamRead);
    s.Write("zz", 2);
    EXPECT_TRUE(s.Failed());
    EXPECT_EQ(std::string(memory, 4), "abcd");
}

TEST(QZStreamMemory, PutBackAtStartFails)
{
    TQZstrstream s("ab");
    s.PutBack('x');
    EXPECT_TRUE(s.Failed());
}

TEST(QZStreamMemory, FreezeHandsOverBuffer)
{
    TQZstrstream s;
    s.Write("data", 4);
    // Freeze passes ownership of the block to the caller. From then on the stream refuses writes
    // and seeks, and the caller must release the block with memmgr_free.
    char* buffer = s.Freeze();
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(std::string(buffer, 4), "data");
    s.Write("x", 1);
    EXPECT_TRUE(s.Failed());
    s.Seek(0, 0);
    EXPECT_TRUE(s.Failed());
    memmgr_free(buffer);
}

// ---- big-endian stream ----

TEST(QZStreamBigEndian, DocumentedBytes)
{
    TQZByteSwapStream s;
    s.WriteInt(1);
    s.WriteULong(0x01020304);
    s.WriteDouble(1.0);
    s.WriteShort(int16_t(0x1234));
    s.WriteFloat(1.0f);
    // The width of the length field follows the capacity of the string type: one byte at 255, four
    // bytes at 1023. Reading with a type of the other width would put all later fields out of
    // step.
    s.WriteString(TQZString255("ab"));
    s.WriteString(TQZString1023("ab"));
    s.WriteChar('Z');
    const std::vector<uint8_t> want = {
        0x00, 0x00, 0x00, 0x01,                         // int 1
        0x01, 0x02, 0x03, 0x04,                         // 0x01020304
        0x3F, 0xF0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // 1.0
        0x12, 0x34,                                     // short
        0x3F, 0x80, 0x00, 0x00,                         // 1.0f
        0x02, 0x61, 0x62,                               // "ab", capacity 255
        0x00, 0x00, 0x00, 0x02, 0x61, 0x62,             // "ab", capacity 1023
        0x5A,
    };
    EXPECT_EQ(written(s), want);
}

TEST(QZStreamBigEndian, EmptyStringWritesOnlyItsLength)
{
    TQZByteSwapStream s;
    s.WriteString(TQZString31(""));
    // The length byte is the whole record, as no terminator is stored behind the characters.
    EXPECT_EQ(written(s), std::vector<uint8_t>{0x00});
}

TEST(QZStreamBigEndian, RoundTripOfEveryTypedValue)
{
    TQZByteSwapStream s;
    s.WriteDouble(-2.75e100).WriteFloat(3.5f).WriteULong(0xDEADBEEF).WriteLong(-2);
    s.WriteUShort(0xFFFE).WriteShort(-300).WriteUInt(7).WriteInt(-2147483647 - 1);
    s.WriteUChar(0xC8)
        .WriteChar(' ')
        .WriteString(TQZString63("text"))
        .WriteString(TQZString1023("long form"));
    s.WriteChar(1); // a bool: the next non-blank byte

    s.Seek(0, 0);
    double d = 0;
    float f = 0;
    uint32_t ul = 0, ui = 0;
    int32_t l = 0, i = 0;
    uint16_t us = 0;
    int16_t sh = 0;
    uint8_t uc = 0;
    char c = 0;
    TQZString63 a;
    TQZString1023 b;
    bool flag = false;
    // The reads must repeat the types and order of the writes. The bytes hold no separators or
    // type marks, so one wrong width shifts everything behind it.
    s.ReadDouble(d).ReadFloat(f).ReadULong(ul).ReadLong(l).ReadUShort(us).ReadShort(sh);
    s.ReadUInt(ui).ReadInt(i).ReadUChar(uc).ReadChar(c).ReadString(a).ReadString(b).ReadBool(flag);
    EXPECT_EQ(d, -2.75e100);
    EXPECT_EQ(f, 3.5f);
    EXPECT_EQ(ul, 0xDEADBEEFu);
    EXPECT_EQ(l, -2);
    EXPECT_EQ(us, 0xFFFE);
    EXPECT_EQ(sh, -300);
    EXPECT_EQ(ui, 7u);
    EXPECT_EQ(i, -2147483647 - 1);
    EXPECT_EQ(uc, 0xC8);
    EXPECT_EQ(c, ' '); // a char read is one raw byte, blanks included
    EXPECT_STREQ(a.Text(), "text");
    EXPECT_STREQ(b.Text(), "long form");
    EXPECT_TRUE(flag);
    EXPECT_EQ(s.State(), 0u);
}

TEST(QZStreamBigEndian, StoredFormVariantIsChosenOnRead)
{
    // The count 10 covers everything from the first @ to the z. From this text the string receives
    // the part after @W up to the closing @z, not the stored bytes as they stand.
    const uint8_t data[] = {10, '@', 'M', 'x', '@', 'W', 'w', 'i', 'n', '@', 'z'};
    TQZByteSwapStream s(data, int32_t(sizeof data));
    TQZString255 value("old");
    s.ReadString(value);
    EXPECT_STREQ(value.Text(), "win");
}

TEST(QZStreamBigEndian, ShortReadsSetEndAndLeaveTargets)
{
    const uint8_t data[] = {0x01, 0x02, 0x03};
    TQZByteSwapStream s(data, 3);
    // An int needs four bytes and three are left, so the 55 stays and no partial value is built.
    // After the rewind a two-byte read succeeds, and the end mark is gone.
    int32_t value = 55;
    s.ReadInt(value);
    EXPECT_EQ(value, 55);
    EXPECT_TRUE(s.AtEnd());
    s.Seek(0, 0);
    uint16_t half = 0;
    s.ReadUShort(half);
    EXPECT_EQ(half, 0x0102);
    EXPECT_EQ(s.State(), 0u);
}

TEST(QZStreamBigEndian, StringLengthBeyondDataGivesEmptyString)
{
    // A 4-byte length of 2^31 with two bytes behind it: nothing is sized by it.
    const uint8_t data[] = {0x80, 0x00, 0x00, 0x00, 'a', 'b'};
    TQZByteSwapStream s(data, int32_t(sizeof data));
    // A string that cannot be read in full is emptied, unlike a number, which keeps its old value.
    // The one-byte length below, 5 with two bytes behind it, ends the same way.
    TQZString1023 value("keep");
    s.ReadString(value);
    EXPECT_STREQ(value.Text(), "");
    EXPECT_TRUE(s.AtEnd());

    const uint8_t shortData[] = {5, 'a', 'b'};
    TQZByteSwapStream t(shortData, int32_t(sizeof shortData));
    TQZString31 small("keep");
    t.ReadString(small);
    EXPECT_STREQ(small.Text(), "");
    EXPECT_TRUE(t.AtEnd());
}

TEST(QZStreamBigEndian, ReadOnlyDataIsNeverWritten)
{
    const uint8_t data[] = {1, 2, 3, 4};
    TQZByteSwapStream s(data, 4);
    s.WriteInt(0x7F7F7F7F);
    EXPECT_TRUE(s.Failed());
    EXPECT_EQ(data[0], 1);
    EXPECT_EQ(s.Length(), 4); // open mode 1: readable
}

TEST(QZStreamBigEndian, EmptyBlockIsNotTakenForText)
{
    const char data[] = "not to be read";
    // Here size 0 means no data. The rule of the text stream, which would look for a NUL and find
    // 14 characters, does not apply.
    TQZByteSwapStream s(data, 0);
    char ch = 0;
    s.Get(ch);
    EXPECT_TRUE(s.AtEnd());
    EXPECT_EQ(ch, 0);
}

// ---- resource stream ----

TEST(QZStreamResource, ReadsStringListOverCallerBlock)
{
    // A string list: count 2, then "ab" and "xyz" as counted strings.
    const uint8_t block[] = {0x00, 0x02, 2, 'a', 'b', 3, 'x', 'y', 'z'};
    // Over a caller's block there is no resource to report, so Resource is null. The bytes are
    // read in big-endian order, with a one-byte count before the characters.
    TQZResourceStream s(block, int32_t(sizeof block));
    EXPECT_EQ(s.Resource(), nullptr);
    uint16_t count = 0;
    s.ReadUShort(count);
    EXPECT_EQ(count, 2);
    TQZString255 first, second;
    s.ReadString(first).ReadString(second);
    EXPECT_STREQ(first.Text(), "ab");
    EXPECT_STREQ(second.Text(), "xyz");
    EXPECT_EQ(s.State(), 0u);

    // Past the end the two kinds of read differ again: the string is emptied, while the number
    // keeps its 9.
    TQZString255 third("unchanged");
    s.ReadString(third);
    EXPECT_TRUE(s.AtEnd());
    EXPECT_STREQ(third.Text(), "");
    uint32_t number = 9;
    s.ReadULong(number);
    EXPECT_TRUE(s.AtEnd());
    EXPECT_EQ(number, 9u);
}

TEST(QZStreamResource, SkipsOverStringsBySeeking)
{
    const uint8_t block[] = {0x00, 0x02, 2, 'a', 'b', 3, 'x', 'y', 'z'};
    TQZResourceStream s(block, int32_t(sizeof block));
    // Offset 2 is the length byte of the first string, behind the two-byte count. Reading it gives
    // 2 and moves to 3, and the relative seek lands on 5, the length byte of xyz.
    s.Seek(2, 0);
    uint8_t length = 0;
    s.ReadUChar(length);
    s.Seek(length, 1);
    TQZString31 wanted;
    s.ReadString(wanted);
    EXPECT_STREQ(wanted.Text(), "xyz");
    // The position is 9, the end of the block, so 50 more bytes are out of range.
    s.Seek(50, 1);
    EXPECT_TRUE(s.Failed());
}

// ---- counting stream ----

TEST(QZStreamCount, CountsWhatARealWriteStores)
{
    // Taking the base class lets one list of writes run on both streams, so a difference in the
    // totals can come from the streams alone.
    auto write_all = [](TQZiostream& s) {
        s.WriteInt(-42).ApplyOutput(endl);
        s.WriteDouble(3.25).WriteChar(' ').WriteQuoted("q\"t").WriteString(TQZString31("s"));
        s.WriteCString("tail");
    };
    TQZstrstream real;
    countstream counter;
    write_all(real);
    write_all(counter);
    EXPECT_EQ(counter.MaxPosition(), real.Tell());
    EXPECT_EQ(counter.Tell(), real.Tell());

    TQZByteSwapStream realBinary;
    countstream binaryCounter;
    realBinary.WriteInt(1);
    realBinary.WriteDouble(2);
    // The counter's typed writes count the text form of a number. For the binary form it is given
    // raw blocks of the same sizes, 4 and 8 bytes, which makes 12.
    binaryCounter.Write("1234", 4);
    binaryCounter.Write("12345678", 8);
    EXPECT_EQ(binaryCounter.MaxPosition(), realBinary.Tell());
}

TEST(QZStreamCount, SeekRaisesMaximumAndReadsFail)
{
    countstream s;
    s.Write("abcd", 4);
    // From the end, the offset counts backwards from the 4 bytes written, which gives 3.
    s.Seek(1, 2);
    EXPECT_EQ(s.Tell(), 3);
    EXPECT_EQ(s.State(), 0u);
    // Unlike a memory stream, the counter accepts a seek beyond what was written and takes the new
    // position as its maximum. It keeps no bytes, so there is nothing a read or a PutBack could
    // work on.
    s.Seek(10, 0);
    EXPECT_EQ(s.MaxPosition(), 10);
    EXPECT_TRUE(s.AtEnd());
    char ch = 0;
    s.Read(&ch, 1);
    EXPECT_TRUE(s.Failed());
    s.PutBack('x');
    EXPECT_TRUE(s.Failed());
}

} // namespace
