/*
 * Checks the text importer from its smallest parsers up to whole files. The number, word and
 * string parsers move a cursor along a line ended by a carriage return and record failures in one
 * shared parse state, which is cleared before a new case. The slider, short and checked parsers
 * then write tokens into a session whose stream keeps the bytes. Last, session_import_text runs on
 * temporary files with the script handlers registered, and the tests compare the captured tokens,
 * the line counter and the alerts.
 */
#include "script/text_form_import.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "raster/undo/undo_engine.h"
#include "script/script_registry.h"
#include "script/session.h"
#include "shell/alerts.h"
#include "tests/support/temp_folder.h"
#include "toolkit/mb_chars.h"

namespace {

using Bytes = std::vector<uint8_t>;

class Capture : public SessionStream {
  public:
    void send_session_data(const uint8_t* bytes, int32_t count, int32_t, bool) override
    {
        // Appends, so tokens sent one after another, or in several pieces, end up as one run of
        // bytes.
        got.insert(got.end(), bytes, bytes + count);
    }
    Bytes got;
};

// A collaboration-stream session that keeps what it is handed.
struct CaptureSession {
    CaptureSession()
    {
        session = session_open(kSessionNetworkStream, 0, 0, nullptr);
        // The session points at the capture member. The destructor body frees the session before
        // the members are destroyed, so the stream outlives its user.
        session->stream = &capture;
    }
    ~CaptureSession() { session_free(session); }
    Capture capture;
    Session* session = nullptr;
};

int32_t be32(const Bytes& b, std::size_t at)
{
    // Bytes are widened to unsigned before the shift, since a first byte of 0x80 or more would not
    // fit a signed int once shifted by 24. The caller makes sure that four bytes exist at the
    // offset.
    return int32_t(uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3]);
}

class TextParsers : public testing::Test {
  protected:
    void SetUp() override { script_parse_clear(); }
};

// ---- Numbers and words

struct NumberCase {
    const char* name;
    const char* line;
    // Takes an int32_t result for every parser, so that shorts, longs, fixed-point values and
    // floats can share one table.
    std::function<bool(const char**, int32_t*)> parse;
    bool ok;
    int32_t value; // when ok
    int16_t error; // when not
};

bool parse_short(const char** c, int32_t* v, int16_t lo, int16_t hi)
{
    // Starts at 0 so that the widened result has a defined value even when the parser stores
    // nothing.
    int16_t s = 0;
    const bool ok = script_parse_short(c, nullptr, &s, lo, hi);
    *v = s;
    return ok;
}

// Limits apply only when the maximum is not below the minimum, so pairs such as 1, 0 or 0, -1 turn
// clamping off. Longs follow C prefixes: 0x1F is 31 and 017 is 15, while 09 reads as 0 and leaves
// the 9 for the end-of-line check to refuse. Fixed-point results are scaled by 65536, so 1.5 gives
// 98304, and 1e30 is held at INT32_MAX. Numbers beyond the range of the real type itself are
// errors, not clamped values.
const NumberCase kNumberCases[] = {
    {"ShortClampedHigh", "12\r", [](auto c, auto v) { return parse_short(c, v, 1, 8); }, true, 8, 0},
    {"ShortClampedLow", "-3\r", [](auto c, auto v) { return parse_short(c, v, 1, 8); }, true, 1, 0},
    {"ShortUnclampedWhenMaxBelowMin", "12\r", [](auto c, auto v) { return parse_short(c, v, 1, 0); }, true,
     12, 0},
    {"ShortAtLineEnd", "   \r", [](auto c, auto v) { return parse_short(c, v, 1, 0); }, false, 0,
     kParseValueMissing},
    {"ShortNotANumber", "x1\r", [](auto c, auto v) { return parse_short(c, v, 1, 0); }, false, 0,
     kParseBadNumber},
    {"LongHex", "0x1F\r", [](auto c, auto v) { return script_parse_long(c, nullptr, v, 0, -1); }, true, 31,
     0},
    {"LongOctal", "017\r", [](auto c, auto v) { return script_parse_long(c, nullptr, v, 0, -1); }, true, 15,
     0},
    {"LongNegativeDecimal", "-70000\r",
     [](auto c, auto v) { return script_parse_long(c, nullptr, v, 0, -1); }, true, -70000, 0},
    {"LongOctalStopsAtNine", "09\r",
     [](auto c, auto v) { return script_parse_long(c, nullptr, v, 0, -1) && script_parse_end_of_line(c); },
     false, 0, kParseTextAfterArguments},
    {"NamedLong", " size 7\r", [](auto c, auto v) { return script_parse_long(c, "size", v, 0, -1); }, true, 7,
     0},
    {"NamedLongWordMissing", " 7\r", [](auto c, auto v) { return script_parse_long(c, "size", v, 0, -1); },
     false, 0, kParseWordMissing},
    {"FixedRoundsHalfUp", "1.5\r",
     [](auto c, auto v) { return script_parse_fixed(c, nullptr, v, 0.0, -1.0); }, true, 98304, 0},
    {"FixedClamped", "9e3\r", [](auto c, auto v) { return script_parse_fixed(c, nullptr, v, 0.0, 2.0); },
     true, 131072, 0},
    {"FixedHugeHeldIn32Bits", "1e30\r",
     [](auto c, auto v) { return script_parse_fixed(c, nullptr, v, 0.0, -1.0); }, true, INT32_MAX, 0},
    {"RealWithoutDigits", "-.e5\r",
     [](auto c, auto v) { return script_parse_fixed(c, nullptr, v, 0.0, -1.0); }, false, 0, kParseBadNumber},
    {"FloatOutOfRange", "-1e39\r",
     [](auto c, auto v) {
         // -1e39 would fit a double but lies beyond the float limit of about 3.4e38, so this
         // parser has to refuse it.
         float f = 0;
         const bool ok = script_parse_float(c, nullptr, &f, 0.0f, -1.0f);
         *v = int32_t(f);
         return ok;
     },
     false, 0, kParseBadNumber},
    {"RealOutOfRange", "1e999\r", [](auto c, auto v) { return script_parse_fixed(c, nullptr, v, 0.0, -1.0); },
     false, 0, kParseBadNumber},
};

class NumberParsers : public testing::TestWithParam<NumberCase> {};

TEST_P(NumberParsers, ReadClampAndFailAsDocumented)
{
    // This fixture has no SetUp of its own, so the shared parse state is cleared here.
    script_parse_clear();
    const NumberCase& c = GetParam();
    const char* cursor = c.line;
    int32_t value = 0;
    EXPECT_EQ(c.parse(&cursor, &value), c.ok);
    if (c.ok) {
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(script_parse_state().failed, 0);
    } else {
        EXPECT_EQ(script_parse_state().error, c.error);
        EXPECT_EQ(script_parse_state().failed, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, NumberParsers, testing::ValuesIn(kNumberCases),
                         [](const testing::TestParamInfo<NumberCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

TEST_F(TextParsers, RealsClampAsRealsAndFloatsAsFloats)
{
    // One cursor serves both calls, so the second number is found only if the first call stops
    // right behind its own. -25 is clamped to -10, and the reversed limits leave 7.25 as it is.
    const char* cursor = "-2.5e1 7.25\r";
    double d = 0;
    ASSERT_TRUE(script_parse_double(&cursor, nullptr, &d, -10.0, 10.0));
    EXPECT_EQ(d, -10.0);
    float f = 0;
    ASSERT_TRUE(script_parse_float(&cursor, nullptr, &f, 0.0f, -1.0f));
    EXPECT_EQ(f, 7.25f);
    EXPECT_TRUE(script_parse_end_of_line(&cursor));
}

TEST_F(TextParsers, KeywordsNameTheExpectedAndFoundWords)
{
    const char* cursor = " other\r";
    EXPECT_FALSE(script_parse_keyword(&cursor, "percent"));
    // A different word and no word at all are separate errors. Both record the expected word, and
    // the first also records what stood in its place.
    EXPECT_EQ(script_parse_state().error, kParseWrongWord);
    EXPECT_EQ(script_parse_state().expected, "percent");
    EXPECT_EQ(script_parse_state().found, "other");

    script_parse_clear();
    cursor = "  \r";
    EXPECT_FALSE(script_parse_keyword(&cursor, "percent"));
    EXPECT_EQ(script_parse_state().error, kParseWordMissing);
    EXPECT_EQ(script_parse_state().expected, "percent");
}

TEST_F(TextParsers, TryKeywordLeavesAnotherWordInPlace)
{
    const char* line = " alpha beta\r";
    const char* cursor = line;
    EXPECT_FALSE(script_try_keyword(&cursor, "beta"));
    // The blank is skipped but the word is not consumed, so a caller can try one keyword after
    // another at the same place.
    EXPECT_EQ(cursor, line + 1);
    EXPECT_TRUE(script_try_keyword(&cursor, "alpha"));
    EXPECT_TRUE(script_try_keyword(&cursor, "beta"));
    // Reaching the end of the line is an ordinary "no" here and leaves the failed flag at 0, which
    // lets a handler accept optional words.
    EXPECT_FALSE(script_try_keyword(&cursor, "beta"));
    EXPECT_EQ(script_parse_state().failed, 0);

    cursor = " 12\r";
    EXPECT_FALSE(script_try_keyword(&cursor, "beta"));
    // A number where a word could stand is an error, unlike another word or the end of the line.
    EXPECT_EQ(script_parse_state().error, kParseWordMissing);
}

TEST_F(TextParsers, WordsKeepSixtyTwoCharactersAndConsumeTheRest)
{
    const std::string long_word(70, 'k');
    const std::string line = long_word + " x\r";
    const char* cursor = line.c_str();
    // One byte more than the longest kept word, for the terminating null.
    char word[kTextWordMaxChars + 1];
    ASSERT_TRUE(script_read_word(&cursor, word));
    EXPECT_EQ(std::string(word), long_word.substr(0, 62));
    // All 70 letters are consumed although only 62 are kept. Otherwise the last eight would be
    // read as another word.
    EXPECT_EQ(*cursor, ' ');

    cursor = "4_pt_tiling\r";
    // The plain word reader refuses a leading digit; only script_read_keyword, tested next,
    // accepts this name.
    EXPECT_FALSE(script_read_word(&cursor, word));
}

// A line's keyword may begin with digits that run into a word, as the one
// keyword the printer writes so does; digits alone are still no keyword.
TEST_F(TextParsers, AKeywordMayBeginWithDigitsThatRunIntoAWord)
{
    struct Case {
        const char* line;
        bool read;
        const char* word;
        char next;
    };
    // Digits count only when a letter or underscore follows them directly. When the read fails the
    // cursor must stay on the first character, which is what the last column checks.
    const Case cases[] = {
        {"4_pt_tiling checked\r", true, "4_pt_tiling", ' '},
        {"12ab3 x\r", true, "12ab3", ' '},
        {"undo\r", true, "undo", '\r'},
        {"123 x\r", false, "", '1'},
        {"4-x\r", false, "", '4'},
        {"-4_x\r", false, "", '-'},
    };
    for (const Case& c : cases) {
        const char* cursor = c.line;
        char word[kTextWordMaxChars + 1] = "";
        EXPECT_EQ(script_read_keyword(&cursor, word), c.read) << c.line;
        EXPECT_EQ(std::string(word), c.read ? c.word : "") << c.line;
        EXPECT_EQ(*cursor, c.next) << c.line;
    }
}

TEST_F(TextParsers, QuotedStrings)
{
    // Room for a length byte and the 255 characters it can count.
    uint8_t s[256];
    const char* cursor = " \"it's a; b\" \r";
    ASSERT_TRUE(script_parse_string(&cursor, s));
    // The quotes are not stored, and the apostrophe and semicolon inside them are ordinary text.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s + 1), s[0]), "it's a; b");
    EXPECT_TRUE(script_parse_end_of_line(&cursor));

    const struct {
        const char* line;
        // A line with nothing left has its own error; a quote missing at either end gives the
        // other.
        int16_t error;
    } bad[] = {{"  \r", kParseStringMissing}, {"\"open\r", kParseBadString}, {"bare\"\r", kParseBadString}};
    for (const auto& b : bad) {
        script_parse_clear();
        cursor = b.line;
        EXPECT_FALSE(script_parse_string(&cursor, s)) << b.line;
        EXPECT_EQ(script_parse_state().error, b.error) << b.line;
    }
}

TEST_F(TextParsers, HighBytesAreBlanksExceptOnAJapaneseSystem)
{
    // The flag is global, so its value is kept and put back for the tests that follow.
    const int8_t saved = g_isJapanese;
    for (const int8_t japanese : {int8_t(0), int8_t(1)}) {
        g_isJapanese = japanese;
        script_parse_clear();
        const char* cursor = " \xE9\x7F\r";
        // Outside Japanese mode the two bytes are skipped like blanks and the line counts as
        // finished. In Japanese mode they are text, so the same line fails.
        EXPECT_EQ(script_parse_end_of_line(&cursor), japanese == 0);
        EXPECT_EQ(script_parse_state().error, japanese ? kParseTextAfterArguments : 0);
    }
    g_isJapanese = saved;
}

TEST(KeywordHash, RotatesAndAddsSignedBytes)
{
    // u=117; 117*8+110 = 1046; 1046*8+100 = 8468; rotl3(8468) = 2209, + 111.
    EXPECT_EQ(keyword_hash("undo"), 2320);
    // 0xE9 is -23 as a signed character: 0xFFE9 masked to 15 bits.
    EXPECT_EQ(keyword_hash("\xE9"), 0x7FE9);
    EXPECT_EQ(keyword_hash(""), 0);
}

// ---- Values written as tokens

struct SliderCase {
    const char* name;
    const char* line;
    int16_t kind;
    int32_t value; // written when error is 0
    int16_t error;
};

// All kinds store 16.16 fixed point: 50 percent is 0.5, or 0x8000, and the integer -2 is -131072.
// Percent and degrees need their unit word after the number, while kinds 3 and 4 take the number
// alone.
const SliderCase kSliderCases[] = {
    {"PercentHalf", " 50 percent\r", 1, 0x8000, 0},
    {"PercentNegative", " -5 percent\r", 1, 0, kParseNegativePercent},
    {"PercentWordMissing", " 50\r", 1, 0, kParseWordMissing},
    {"PercentOtherWord", " 50 pct\r", 1, 0, kParseWrongWord},
    {"PercentAtLineEnd", " \r", 1, 0, kParseValueMissing},
    // 180 × 65536 / (180 × 65536 / 205888 = 3754895) truncates to 205888.
    {"DegreesHalfTurnIsPi", " 180 degrees\r", 2, 205888, 0},
    {"Real", " 1.5\r", 3, 98304, 0},
    {"RealBad", " x\r", 3, 0, kParseBadNumber},
    {"IntegerNegative", " -2\r", 4, -131072, 0},
    {"TextAfterValue", " 3 more\r", 4, 0, kParseTextAfterArguments},
};

class SliderLines : public testing::TestWithParam<SliderCase> {};

TEST_P(SliderLines, WriteTokenFiveOrFail)
{
    script_parse_clear();
    const SliderCase& c = GetParam();
    CaptureSession out;
    const char* cursor = c.line;
    const bool ok = script_parse_slider(out.session, cursor, 42, c.kind);
    EXPECT_EQ(cursor, c.line) << "the caller's cursor stays";
    if (c.error == 0) {
        ASSERT_TRUE(ok);
        // Token 5, extended id 42 and a length of 12, which counts the 8 header bytes and the
        // 4-byte value.
        const Bytes header = {0, 5, 0, 42, 0, 0, 0, 12};
        ASSERT_EQ(out.capture.got.size(), 12u);
        EXPECT_EQ(Bytes(out.capture.got.begin(), out.capture.got.begin() + 8), header);
        EXPECT_EQ(be32(out.capture.got, 8), c.value);
    } else {
        EXPECT_FALSE(ok);
        EXPECT_EQ(script_parse_state().error, c.error);
        // A refused line must leave no bytes behind. For " 3 more" this means that the rest of the
        // line is checked before the value is sent.
        EXPECT_TRUE(out.capture.got.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SliderLines, testing::ValuesIn(kSliderCases),
                         [](const testing::TestParamInfo<SliderCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

TEST_F(TextParsers, ShortAndCheckedValuesWriteTokenSix)
{
    // A blank line gives kParseBadNumber here, whereas script_parse_short reports
    // kParseValueMissing for it. In the checked form only the two words are accepted, so the
    // number 1 is refused as well.
    struct {
        const char* line;
        bool checked_form;
        int16_t value;
        int16_t error;
    } cases[] = {
        {" -7\r", false, -7, 0},
        {" \r", false, 0, kParseBadNumber},
        {" 7 7\r", false, 0, kParseTextAfterArguments},
        {" checked\r", true, 1, 0},
        {" unchecked \r", true, 0, 0},
        {" maybe\r", true, 0, kParseNotChecked},
        {" 1\r", true, 0, kParseNotChecked},
    };
    for (const auto& c : cases) {
        script_parse_clear();
        CaptureSession out;
        const char* cursor = c.line;
        const bool ok = c.checked_form ? script_parse_checked(out.session, &cursor, 9)
                                       : script_parse_short_ext16(out.session, &cursor, 9);
        EXPECT_EQ(ok, c.error == 0) << c.line;
        EXPECT_EQ(script_parse_state().error, c.error) << c.line;
        if (c.error == 0) {
            // The length is 10: 8 header bytes and a 2-byte value. Converting to unsigned first
            // gives the two's complement bytes, so -7 is 0xFFF9 and is sent as FF F9.
            const Bytes want = {0, 6, 0, 9, 0, 0, 0, 10, uint8_t(uint16_t(c.value) >> 8), uint8_t(c.value)};
            EXPECT_EQ(out.capture.got, want) << c.line;
        }
    }
}

// ---- The import

class TextImport : public testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(script_init_handlers());
        clear_alert_log();
    }
    // The continuation test adds keywords to the shared registry, so the handlers are set up again
    // after each test.
    void TearDown() override { script_init_handlers(); }
    // Each call overwrites the same file, so a test has to import one text before it writes the
    // next.
    std::string write(const std::string& text)
    {
        const std::string path = folder_.path() + "/script.txt";
        EXPECT_TRUE(write_file_bytes(path, text));
        return path;
    }
    // Builds the expected bytes with the session's own writer, so the import tests depend on which
    // tokens come out and in what order, not on the header layout.
    static Bytes tokens(std::initializer_list<int16_t> ids)
    {
        CaptureSession s;
        for (int16_t id : ids)
            EXPECT_TRUE(session_put_token(s.session, id));
        return s.capture.got;
    }
    TempFolder folder_;
};

constexpr int16_t kUndo = kUndoToken;
constexpr int16_t kRedo = kRedoToken;

TEST_F(TextImport, EveryLineEndAndBlankLinesReadBack)
{
    CaptureSession out;
    // CR LF, LF CR, CR and LF ends; a blank-only line; a last line without an end.
    const std::string path = write("undo\r\nredo\n\r  \t \rundo  \nredo");
    EXPECT_TRUE(session_import_text(out.session, path.c_str()));
    EXPECT_EQ(out.capture.got, tokens({kUndo, kRedo, kUndo, kRedo}));
    // Five lines were read, and the attempt that met the end of the file counts as the sixth. CR
    // LF and LF CR must each count as one line end for this to hold, and the blank line is counted
    // although it writes nothing.
    EXPECT_EQ(script_parse_state().line, 6);
    EXPECT_TRUE(alert_log().empty());
}

TEST_F(TextImport, AnEmptyFileGivesAnEmptySession)
{
    for (const char* text : {"", "\n\n   \r\n"}) {
        CaptureSession out;
        // A file without commands is a successful import, not an error.
        EXPECT_TRUE(session_import_text(out.session, write(text).c_str()));
        EXPECT_TRUE(out.capture.got.empty());
    }
}

TEST_F(TextImport, AMissingFileFailsWithoutAlert)
{
    CaptureSession out;
    // A file that cannot be opened only returns false; the import alert is kept for errors that
    // belong to a line.
    EXPECT_FALSE(session_import_text(out.session, (folder_.path() + "/none.txt").c_str()));
    EXPECT_TRUE(alert_log().empty());
}

struct ImportErrorCase {
    const char* name;
    std::string text;
    int16_t error;
    int32_t line;
    int tokens_before; // undo tokens written before the refused line
};

// Blanks count toward the line length: 251 of them and "undo" make 255 characters, one more than
// the longest line accepted. In "42 undo" the blank keeps the digits from running into the word,
// so no keyword is found.
const ImportErrorCase kImportErrors[] = {
    {"KeywordsAreCaseSensitive", "undo\nUndo\n", kParseUnknownKeyword, 2, 1},
    {"DigitsAloneAreNoKeyword", "undo\n42 undo\n", kParseSyntax, 2, 1},
    {"TextAfterTheCommand", "undo\nundo\nundo now\nundo\n", kParseTextAfterArguments, 3, 2},
    {"LineOf255Characters", "undo\n" + std::string(251, ' ') + "undo\nundo\n", kParseLineTooLong, 2, 1},
};

class ImportErrors : public TextImport, public testing::WithParamInterface<ImportErrorCase> {};

TEST_P(ImportErrors, StopAtTheLineAndTellTheUser)
{
    const ImportErrorCase& c = GetParam();
    CaptureSession out;
    EXPECT_FALSE(session_import_text(out.session, write(c.text).c_str()));
    EXPECT_EQ(script_parse_state().error, c.error);
    EXPECT_EQ(script_parse_state().line, c.line);
    EXPECT_EQ(out.capture.got.size(), std::size_t(8 * c.tokens_before));
    ASSERT_EQ(alert_log().size(), 1u);
    EXPECT_EQ(alert_log()[0].index, kImportErrorAlert);
    // The first alert parameter is the line number as decimal text, which is how the user finds
    // the refused line.
    EXPECT_EQ(alert_log()[0].params[0], std::to_string(c.line));
}

INSTANTIATE_TEST_SUITE_P(Table, ImportErrors, testing::ValuesIn(kImportErrors),
                         [](const testing::TestParamInfo<ImportErrorCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

TEST_F(TextImport, ALineOf254CharactersIsRead)
{
    CaptureSession out;
    const std::string line = std::string(250, ' ') + "undo";
    // Guards the test's own arithmetic: 250 blanks and four letters must sit exactly on the limit.
    ASSERT_EQ(line.size(), 254u);
    EXPECT_TRUE(session_import_text(out.session, write(line + "\n").c_str()));
    EXPECT_EQ(out.capture.got, tokens({kUndo}));
}

// A handler with one continuation line "data <number>".
uint8_t continued(ScriptOp op, Session* session, ScriptToken*, ScriptContext context, int16_t)
{
    // Does work only for the text-parsing operation; other operations are answered with 1 and no
    // effect.
    if (op != kScriptOpParseText)
        return 1;
    char line[256];
    const char* cursor = nullptr;
    int32_t value = 0;
    // The handler must finish its own line before it asks for the next one, which is read into the
    // local buffer and gives the cursor its place behind "data". The chain stops at the first
    // failure, so the parse state keeps the error that caused it.
    if (script_parse_end_of_line(context.text) && script_read_named_line(&cursor, line, "data") &&
        script_parse_long(&cursor, nullptr, &value, 0, -1) && script_parse_end_of_line(&cursor))
        return session_put_param32(session, 7, value);
    // Also returns 1 after a failed parse. The import learns of the error from the parse state, as
    // the refused texts in the test below show.
    return 1;
}

uint8_t second_undo(ScriptOp, Session*, ScriptToken*, ScriptContext, int16_t)
{
    // Writes no token, so the expected undo bytes would be missing if the import ever chose this
    // handler.
    return 0;
}

TEST_F(TextImport, ContinuationLinesAndTheFirstRegisteredKeyword)
{
    register_script_keyword("continued", continued);
    register_script_keyword("undo", second_undo); // never reached: the first "undo" wins
    {
        CaptureSession out;
        EXPECT_TRUE(session_import_text(out.session, write("continued\n  data  0x10\nundo\n").c_str()));
        // Token 5 with extended id 7, length 12 and the value 16, read from 0x10.
        Bytes want = {0, 5, 0, 7, 0, 0, 0, 12, 0, 0, 0, 16};
        const Bytes undo = tokens({kUndo});
        want.insert(want.end(), undo.begin(), undo.end());
        EXPECT_EQ(out.capture.got, want);
        // Three lines and the attempt that meets the end of the file; the line read inside the
        // handler is counted like the others.
        EXPECT_EQ(script_parse_state().line, 4);
    }
    const struct {
        const char* text;
        int16_t error;
        const char* found;
    } bad[] = {{"continued\n", kParseFileEnded, ""},
               {"continued\n  info 1\n", kParseWrongLineWord, "info"},
               {"continued\n  12\n", kParseSyntax, ""}};
    for (const auto& b : bad) {
        // Emptied for each text, because exactly one alert is expected per import.
        clear_alert_log();
        CaptureSession out;
        EXPECT_FALSE(session_import_text(out.session, write(b.text).c_str())) << b.text;
        EXPECT_EQ(script_parse_state().error, b.error) << b.text;
        // The parse state is not cleared in this loop, so the import has to do it: "info" from the
        // second text must be gone when the third one fails.
        EXPECT_EQ(script_parse_state().found, b.found) << b.text;
        ASSERT_EQ(alert_log().size(), 1u) << b.text;
        EXPECT_EQ(alert_log()[0].params[0], "2") << b.text;
    }
}

} // namespace
