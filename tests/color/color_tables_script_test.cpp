// The script commands "correct_colors" (token 220) and "negative" (token
// 24): the golden token bytes of a text, the text printed back, tables over
// fewer and longer lines, damaged text and tokens refused, and a played
// token that applies, records itself again and leaves the tables the
// identity.
#include <string>

#include <gtest/gtest.h>

#include "color/color_tables.h"
#include "color/color_tables_curves.h"
#include "color/negative.h"
#include "tests/layers/played_document_fixture.h"
#include "toolkit/user_abort.h"

namespace {

using recorder_test::Bytes;
using recorder_test::hex;

// The four tables of the golden case: red the identity, green inverted,
// blue constant 0x5A, alpha i x 3.
ColorCorrectionTables golden_tables()
{
    // Filled over the whole range below, because every one of the 1,024 bytes ends up in the token
    // that is compared.
    ColorCorrectionTables tables;
    for (int i = 0; i < 256; ++i) {
        tables.red[i] = uint8_t(i);
        tables.green[i] = uint8_t(255 - i);
        tables.blue[i] = 0x5A;
        // The product is cut to a byte, so it wraps: i = 85 gives 255, i = 86 gives 258 - 256 = 2.
        tables.alpha[i] = uint8_t(i * 3);
    }
    return tables;
}

Bytes golden_token()
{
    // The header is eight bytes: opcode 0x00DC (220), a zero word and the length 0x408 = 1032. The
    // length counts the header too: 8 + 4 x 256.
    Bytes bytes = hex("00DC 0000 00000408");
    const ColorCorrectionTables tables = golden_tables();
    // The struct is copied as it lies in memory. This works because its tables are plain bytes, so
    // there is no byte order to convert; a member added to the struct would change the token.
    const auto* raw = reinterpret_cast<const uint8_t*>(&tables);
    bytes.insert(bytes.end(), raw, raw + sizeof tables);
    return bytes;
}

// `between` goes before every pair but the first, so there is none at either end: bytes 00 01 with
// a blank give "00 01".
std::string hex_of(const uint8_t* bytes, size_t count, const char* between = "")
{
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        char pair[4];
        std::snprintf(pair, sizeof pair, "%02X", bytes[i]);
        if (i > 0)
            text += between;
        text += pair;
    }
    return text;
}

// The text of the tables with `per_line` bytes to a "hex_data" line and
// `between` between the pairs.
std::string tables_text(const ColorCorrectionTables& tables, size_t per_line, const char* between = "")
{
    std::string text = "correct_colors\n";
    // Every table starts on a new line, and its last line takes what is left. With 100 bytes a
    // line a table becomes lines of 100, 100 and 56.
    for (const uint8_t* table : {tables.red, tables.green, tables.blue, tables.alpha})
        for (size_t at = 0; at < 256; at += per_line)
            text += "hex_data " + hex_of(table + at, std::min<size_t>(per_line, 256 - at), between) + "\n";
    return text;
}

class CorrectColorsText : public recorder_test::RecorderTest {};

TEST_F(CorrectColorsText, TheTextReadsToTheGoldenTokenAndPrintsBack)
{
    const Bytes golden = golden_token();
    // 8 header bytes and 1,024 table bytes. A size that differs here means the struct has padding
    // or another layout, and the comparisons below would mislead.
    ASSERT_EQ(golden.size(), 1032u);
    const std::string printed = print_tokens(golden);
    EXPECT_EQ(printed, correct_colors_text(golden_tables()));
    EXPECT_EQ(import_text(printed), golden);
    // Fewer, longer lines, and blanks between the pairs, read the same.
    EXPECT_EQ(import_text(tables_text(golden_tables(), 64)), golden);
    EXPECT_EQ(import_text(tables_text(golden_tables(), 32, " ")), golden);
    EXPECT_EQ(import_text(tables_text(golden_tables(), 100)), golden) << "a table may end mid-line count";
}

// Each case spoils one thing in a text that is otherwise good. A refused text gives no token bytes
// at all, not a shortened token.
TEST_F(CorrectColorsText, DamagedTextIsRefused)
{
    const std::string good = tables_text(golden_tables(), 32);
    struct Case {
        const char* name;
        std::string text;
        int16_t error;
    };
    std::string bad_digit = good;
    // The 9 skips "hex_data " and lands on the first pair of the red table.
    bad_digit.replace(bad_digit.find("hex_data ") + 9, 2, "#1");
    std::string odd = good;
    // The pair "00" becomes one digit and a blank, so the line starts "0 01": a blank may stand
    // between pairs but not inside one.
    odd.replace(odd.find("hex_data ") + 9, 2, "0 ");
    std::string past = good;
    // The table then gets 33 + 7 x 32 = 257 bytes, so it overruns only on its eighth line.
    past.insert(past.find('\n', past.find("hex_data")), "FF"); // 33 bytes on the first line
    std::string short_table = good;
    // Drops everything from the last "hex_data" on, which leaves the alpha table with 224 of its
    // 256 bytes.
    short_table.erase(short_table.rfind("hex_data"));
    std::string foreign = good;
    foreign.replace(foreign.find("hex_data"), 8, "hex_date");
    // An error of 0 means that only the refusal is checked, not its code. The 514 digits of
    // "PastTheTable" are 257 bytes on one line, one more than a table holds. The 15 in substr is
    // the length of "correct_colors" and its line end.
    const Case cases[] = {
        {"BadDigit", bad_digit, kParseBadData},
        {"HalfPair", odd, kParseBadData},
        {"PastTheTable", "correct_colors\nhex_data " + std::string(514, 'A') + "\n", kParseLineTooLong},
        {"FirstLinePast", past, 0},
        {"MissingLine", short_table, 0},
        {"ForeignLine", foreign, 0},
        {"TextAfterKeyword", "correct_colors now\n" + good.substr(15), 0}};
    for (const Case& c : cases) {
        // Without this an error left by the case before could satisfy the check on the code.
        script_parse_clear();
        EXPECT_TRUE(import_text(c.text).empty()) << c.name;
        if (c.error != 0) {
            EXPECT_EQ(script_parse_state().error, c.error) << c.name;
        }
    }
    // 33 pairs on a line of the last table: the byte past the 256th.
    std::string tail = good;
    // The last line belongs to the alpha table, so no further table could take up the extra byte.
    const size_t last = tail.rfind("hex_data");
    tail.insert(tail.find('\n', last), "00");
    script_parse_clear();
    EXPECT_TRUE(import_text(tail).empty());
    EXPECT_EQ(script_parse_state().error, kParseBadData);
}

TEST_F(CorrectColorsText, TokensOfAnotherLengthAreRefused)
{
    Bytes shorter = golden_token();
    shorter.resize(1031);
    // Byte 7 is the lowest byte of the length, so 0x0408 becomes 0x0407 = 1031. Header and size
    // then agree, and only the fixed size of this token is left to refuse it.
    shorter[7] = 0x07; // length 1031
    EXPECT_EQ(print_tokens(shorter), "");
    Bytes bare = hex("00DC 0000 00000008");
    EXPECT_EQ(print_tokens(bare), "");
    // Execution turns the bare header down as printing does; it must not read tables that the
    // token does not carry.
    EXPECT_EQ(run(kScriptOpExecute, bare), 0);
}

// The token is its header alone: opcode 0x18 = 24 and length 8. Any word after the keyword makes
// the line refused.
TEST_F(CorrectColorsText, NegativeIsABareToken)
{
    EXPECT_EQ(parse_line("negative"), hex("0018 0000 00000008"));
    EXPECT_TRUE(parse_line("negative now").empty());
    EXPECT_EQ(print_tokens(hex("0018 0000 00000008")), "negative\n");
    EXPECT_EQ(import_text("negative\n"), hex("0018 0000 00000008"));
}

// ---- playing ----

class CorrectColorsPlay : public recorder_test::PlayedDocumentTest {
  protected:
    // Every pixel value expected in these tests is worked out from this colour.
    CorrectColorsPlay() : PlayedDocumentTest(0x00336699u) {}
    void SetUp() override
    {
        PlayedDocumentTest::SetUp();
        ASSERT_TRUE(alloc_color_tables());
        identity_color_tables();
        // Opened last, so nothing done during the setup lands in `recorded_`. The target writes
        // through the pointer, so the sink has to outlive it.
        target_ = recorder_test::open_recording_target(&recorded_);
    }
    void TearDown() override
    {
        recorder_test::close_recording_target(target_);
        // The tables and the cancel flag are global, and a test that fails half way could leave
        // them changed for the next one.
        identity_color_tables();
        user_cancelled = 0;
        PlayedDocumentTest::TearDown();
    }
    Session* target_ = nullptr;
    recorder_test::ByteSink recorded_;
};

// Follows one token through playback: the pixels change, the same bytes are recorded, the tables
// go back to the identity and one undo entry is made.
TEST_F(CorrectColorsPlay, APlayedTokenMapsThePictureAndRecordsItselfAgain)
{
    const Bytes golden = golden_token();
    ASSERT_TRUE(play(correct_colors_command, golden));
    // 0x336699 through red identity, green inverted, blue constant 0x5A.
    EXPECT_EQ(canvas_at(0, 0) & 0x00FFFFFFu, 0x33995Au);
    // By channel: 0x33 stays, 0x66 becomes 255 - 102 = 153 = 0x99, and blue is 0x5A whatever it
    // was.
    EXPECT_EQ(canvas_at(59, 39) & 0x00FFFFFFu, 0x33995Au);
    EXPECT_EQ(canvas_at(5, 5) >> 24, 0u) << "the top byte is not the tables'";
    EXPECT_EQ(recorded_.got, golden);
    EXPECT_TRUE(color_tables_identity());
    const ColorCorrectionTables& tables = *color_correction_tables();
    // The golden tables hold 255 and 0x5A here, so two zeros show that the contents were reset and
    // not just the flag.
    EXPECT_EQ(tables.green[0], 0);
    EXPECT_EQ(tables.blue[0], 0);
    EXPECT_EQ(list_count(&document_->undo_list), 1);
}

TEST_F(CorrectColorsPlay, APlayedNegativeInvertsAndRecords)
{
    ASSERT_TRUE(play(negative_command, hex("0018 0000 00000008")));
    // Each colour byte is taken from 255: 0x33 gives 0xCC, 0x66 gives 0x99 and 0x99 gives 0x66.
    EXPECT_EQ(canvas_at(3, 3) & 0x00FFFFFFu, 0xCC9966u);
    EXPECT_EQ(recorded_.got, hex("0018 0000 00000008"));
}

// A command that cannot act must leave no trace: no recorded bytes and no changed tables.
TEST_F(CorrectColorsPlay, WithoutAPictureNothingIsRecorded)
{
    g_front_document = nullptr;
    EXPECT_FALSE(play(correct_colors_command, golden_token()));
    EXPECT_TRUE(recorded_.got.empty());
    EXPECT_TRUE(color_tables_identity());
    // Put back before the fixture's teardown runs. The checks above are EXPECTs, so this line is
    // reached even when one fails.
    g_front_document = document_;
}

} // namespace
