/*
 * Imports a text file into a session by cutting it into lines, looking up a line's first word in a
 * hashed keyword table and passing the rest to that keyword's handler. Handlers call back into the
 * script_parse functions, which move a cursor along the line; some of these also store the value
 * in the session. Two pieces of shared state tie this together: script_parse_state carries the
 * error, its two words and the line number, and g_tf_reader lets a handler pull continuation lines
 * from the same file position. The import resets the error state before the first line and reads
 * it after the last.
 */
#include "script/text_form_import.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "platform/okt_fixmath.h"
#include "script/script_library_paths.h"
#include "script/script_registry.h"
#include "script/session.h"
#include "shell/alerts.h"
#include "shell/progress.h"
#include "toolkit/mb_chars.h"

namespace {

// ---- Characters

bool tf_at_line_end(char c)
{
    // LF is missing here because ImportReader::next has already cut the line at it. NUL backs up
    // CR, so a scan that has passed the CR still stops.
    return c == '\r' || c == '\0';
}

bool tf_is_letter(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool tf_is_digit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// Everything but the printable characters 33-126, CR and NUL is a blank;
// on a Japanese system bytes 127-255 are characters of double-byte text.
bool tf_is_blank(unsigned char c)
{
    // CR and NUL must not count as blanks: script_skip_blanks has no other bound and would run
    // past the end of the line buffer.
    if (c == '\r' || c == '\0' || (c >= 33 && c <= 126))
        return false;
    return c < 127 || !is_japanese_system();
}

// Copies the run of letters and digits at the cursor into `word` (62
// characters kept, the rest consumed).
void tf_take_word(const char** cursor, char (&word)[kTextWordMaxChars + 1])
{
    const char* p = *cursor;
    int n = 0;
    // Consuming the dropped characters too keeps the tail of an overlong word from being read as
    // the next argument.
    for (; tf_is_letter(uint8_t(*p)) || tf_is_digit(uint8_t(*p)); ++p)
        if (n < kTextWordMaxChars)
            word[n++] = *p;
    word[n] = '\0';
    *cursor = p;
}

// ---- The file being imported

enum class LineRead { Line, End, TooLong };

// Holds the whole file in memory. The import loop and script_read_named_line share position, so a
// continuation line taken by a handler is not seen again by the loop.
struct ImportReader {
    std::string text;
    std::size_t position = 0;

    // Copies the next line into `line` ending in CR and NUL. A last line
    // without a line end is a line like any other.
    LineRead next(char* line)
    {
        // A line end at the end of the file adds no empty line: after "a\n" is read, position is
        // 2, the size, and the next call reports End.
        if (position >= text.size())
            return LineRead::End;
        const std::size_t end = text.find_first_of("\r\n", position);
        const std::size_t stop = end == std::string::npos ? text.size() : end;
        // The 254-character limit leaves room for CR and NUL in a 256-byte buffer. On TooLong
        // nothing is copied and position stays at the start of the line.
        if (stop - position > std::size_t(kTextLineMaxChars))
            return LineRead::TooLong;
        const std::size_t n = stop - position;
        std::memcpy(line, text.data() + position, n);
        line[n] = '\r';
        line[n + 1] = '\0';
        position = stop;
        if (position < text.size()) {
            // Two equal bytes are two line ends, so "\n\n" yields an empty line, which keeps the
            // reported line numbers in step with the file.
            const char first = text[position++];
            // CR LF and LF CR are one line end.
            if (position < text.size() && (text[position] == '\r' || text[position] == '\n') &&
                text[position] != first)
                ++position;
        }
        return LineRead::Line;
    }
};

// Non-null only while tf_import_lines runs, because it points at a local of session_import_text.
// Handlers are not passed the reader, so script_read_named_line reaches it here.
ImportReader* g_tf_reader = nullptr;

// ---- Keyword lookup

constexpr int kKeywordBuckets = 47;

struct KeywordHashEntry {
    uint16_t hash;
    int index;
};

// Maps keyword names to registry indexes. Buckets are filled in registry order, which is what
// makes the first of two equal names win in find.
class KeywordHashTable {
  public:
    KeywordHashTable() : buckets_(kKeywordBuckets)
    {
        for (int i = 0; i < script_keyword_count(); ++i) {
            const uint16_t h = keyword_hash(script_keyword_name(i));
            buckets_[h % kKeywordBuckets].push_back({h, i});
        }
    }
    // The first keyword registered under the name, or -1.
    int find(const char* name) const
    {
        // The stored hash is compared before the names, so strcmp runs only on a full hash match.
        // For example "ab" hashes to 874 and is looked for in bucket 874 % 47 = 28.
        const uint16_t h = keyword_hash(name);
        for (const KeywordHashEntry& e : buckets_[h % kKeywordBuckets])
            if (e.hash == h && std::strcmp(script_keyword_name(e.index), name) == 0)
                return e.index;
        return -1;
    }

  private:
    std::vector<std::vector<KeywordHashEntry>> buckets_;
};

// ---- Number scanning

// An optional '-' and decimal digits, in 16-bit arithmetic.
bool tf_read_short(const char** cursor, int16_t* out)
{
    const char* p = *cursor;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    if (!tf_is_digit(uint8_t(*p)))
        return false;
    // Too many digits wrap around instead of failing: "40000" becomes -25536 and "65537" becomes
    // 1. Unsigned arithmetic keeps the wrap, and the negation after it, well defined.
    uint16_t value = 0;
    while (tf_is_digit(uint8_t(*p)))
        value = uint16_t(value * 10u + uint16_t(*p++ - '0'));
    *out = int16_t(negative ? uint16_t(-value) : value);
    *cursor = p;
    return true;
}

int tf_hex_digit(unsigned char c)
{
    if (tf_is_digit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// An optional '-' and 0x hexadecimal, 0 octal or decimal digits, in 32-bit arithmetic.
bool tf_read_long(const char** cursor, int32_t* out)
{
    const char* p = *cursor;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    if (!tf_is_digit(uint8_t(*p)))
        return false;
    uint32_t value = 0;
    // The prefix counts only when a hexadecimal digit follows. "0x1F" gives 31, while "0xz" is
    // read as octal 0 with the cursor left on the 'x'.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && tf_hex_digit(uint8_t(p[2])) >= 0) {
        p += 2;
        for (int d; (d = tf_hex_digit(uint8_t(*p))) >= 0; ++p)
            value = value * 16u + uint32_t(d);
    } else if (*p == '0') {
        // Octal stops at the first digit above 7: "010" gives 8, but "089" gives 0 and leaves "89"
        // for the caller, where an end-of-line check refuses it.
        for (++p; *p >= '0' && *p <= '7'; ++p)
            value = value * 8u + uint32_t(*p - '0');
    } else {
        while (tf_is_digit(uint8_t(*p)))
            value = value * 10u + uint32_t(*p++ - '0');
    }
    *out = int32_t(negative ? 0u - value : value);
    *cursor = p;
    return true;
}

// A decimal real: sign, digits, fraction, exponent; finite values only.
bool tf_read_real(const char** cursor, double* out)
{
    const char* p = *cursor;
    const char* start = p;
    if (*p == '-' || *p == '+')
        ++p;
    // Digits on both sides of the point are counted together, so ".5" and "5." pass while "." and
    // a lone sign are refused.
    int digits = 0;
    for (; tf_is_digit(uint8_t(*p)); ++p)
        ++digits;
    if (*p == '.')
        for (++p; tf_is_digit(uint8_t(*p)); ++p)
            ++digits;
    if (digits == 0)
        return false;
    // An 'e' without digits after it is not part of the number: "2e" gives 2 and leaves the cursor
    // on the 'e'.
    if (*p == 'e' || *p == 'E') {
        const char* e = p + 1;
        if (*e == '-' || *e == '+')
            ++e;
        if (tf_is_digit(uint8_t(*e))) {
            while (tf_is_digit(uint8_t(*e)))
                ++e;
            p = e;
        }
    }
    // from_chars takes no '+'.
    const char* first = *start == '+' ? start + 1 : start;
    double value = 0.0;
    const auto [end, error] = std::from_chars(first, p, value);
    // The scan above and from_chars must agree on where the number ends. A value out of range for
    // a double is refused here, not clamped.
    if (error != std::errc() || end != p || !std::isfinite(value))
        return false;
    *out = value;
    *cursor = p;
    return true;
}

// x × 65536 rounded to the nearest (halves up), held within 32 bits. Rounding
// toward zero after adding one half would turn a printed negative value such
// as -0.00002 into 0 instead of the -1 it was printed from.
int32_t tf_to_fixed(double x)
{
    const double v = std::floor(x * 65536.0 + 0.5);
    // Written as a negated comparison so that a NaN also lands here, since converting it to
    // int32_t would be undefined.
    if (!(v > double(std::numeric_limits<int32_t>::min())))
        return std::numeric_limits<int32_t>::min();
    if (v >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return int32_t(v);
}

// The optional name, then blanks, then a value (error 6 at the line end).
bool tf_before_value(const char** cursor, const char* name)
{
    // A null name means the value stands alone, as script_parse_slider uses it.
    if (name != nullptr && !script_parse_keyword(cursor, name))
        return false;
    script_skip_blanks(cursor);
    if (tf_at_line_end(**cursor)) {
        script_parse_fail(kParseValueMissing);
        return false;
    }
    return true;
}

// A maximum below the minimum switches the limits off; callers pass 0 and -1 for that.
template <typename T> T tf_clamp(T value, T minimum, T maximum)
{
    if (maximum >= minimum) {
        if (value < minimum)
            value = minimum;
        if (value > maximum)
            value = maximum;
    }
    return value;
}

void tf_set_words(const char* expected, const char* found)
{
    ScriptParseState& s = script_parse_state();
    s.expected = expected;
    s.found = found;
}

void tf_set_counted_param(int16_t n, const std::string& text)
{
    // A counted string has one length byte, so at most 255 characters follow it and longer text is
    // cut.
    uint8_t counted[256];
    const std::size_t length = text.size() < 255 ? text.size() : 255;
    counted[0] = uint8_t(length);
    std::memcpy(counted + 1, text.data(), length);
    set_alert_param(n, counted);
}

// Shows a refused line: ^1 its number, ^2 and ^3 the words the parsers named.
void tf_show_import_error()
{
    const ScriptParseState& s = script_parse_state();
    tf_set_counted_param(1, std::to_string(s.line));
    tf_set_counted_param(2, s.expected);
    tf_set_counted_param(3, s.found);
    (void)alert_message(kImportErrorAlert);
}

bool tf_load_file(const char* path, std::string* text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    // Binary mode leaves CR and LF bytes as they are in the file, which ImportReader::next relies
    // on to pair them.
    text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Runs the lines of the reader; false at the first refused line.
bool tf_import_lines(Session* target, ImportReader& reader, const KeywordHashTable& keywords)
{
    ScriptParseState& state = script_parse_state();
    // Maps the byte position onto 0 to 65535: position 500 of 1000 gives 32767. An empty file gets
    // scale 0, which avoids a division by zero.
    const double scale = reader.text.empty() ? 0.0 : 65535.0 / double(reader.text.size());
    char line[kTextLineMaxChars + 2];
    for (;;) {
        // Counted before the read so that a line refused as too long is reported under its own
        // number. Blank lines count as well.
        ++state.line;
        const LineRead read = reader.next(line);
        if (read == LineRead::End)
            return true;
        if (read == LineRead::TooLong) {
            script_parse_fail(kParseLineTooLong);
            return false;
        }
        const double progress = double(reader.position) * scale;
        // A true result stops the import with no error recorded, so session_import_text returns
        // false without showing an alert. Tokens already written stay in the session.
        if (progress_update(uint16_t(progress < 65535.0 ? progress : 65535.0), 1))
            return false;
        const char* cursor = line;
        script_skip_blanks(&cursor);
        if (tf_at_line_end(*cursor))
            continue;
        char word[kTextWordMaxChars + 1];
        if (!script_read_keyword(&cursor, word)) {
            script_parse_fail(kParseSyntax);
            return false;
        }
        const int index = keywords.find(word);
        if (index < 0) {
            script_parse_fail(kParseUnknownKeyword);
            return false;
        }
        const ScriptKeywordEntry& entry = script_keyword(index);
        if (entry.handler == nullptr)
            return false;
        // The handler starts with the cursor just behind the keyword, blanks not yet skipped. If
        // it reads continuation lines, both reader.position and state.line move on before the loop
        // resumes.
        const uint8_t ok =
            entry.handler(kScriptOpParseText, target, nullptr, ScriptContext{&cursor, nullptr}, entry.flag);
        // The failed flag is checked besides the result because a handler can take a false from
        // script_try_keyword as "argument absent" and return success although error 17 was
        // recorded.
        if (!ok || state.failed)
            return false;
    }
}

// The leading byte is the length of a counted string, hexadecimal 10 for the 16 characters that
// follow. It must change with the text.
constexpr uint8_t kImportProgressTitle[] = "\x10Importing script";

} // namespace

ScriptParseState& script_parse_state()
{
    static ScriptParseState state;
    return state;
}

// A later call replaces the earlier error number. Parsers that name words call tf_set_words first;
// for other errors the words keep their previous content.
void script_parse_fail(int16_t error)
{
    ScriptParseState& s = script_parse_state();
    s.error = error;
    s.failed = 1;
}

// Leaves line alone, because a handler may call this in the middle of the import and the numbering
// has to go on.
void script_parse_clear()
{
    ScriptParseState& s = script_parse_state();
    s.error = 0;
    s.failed = 0;
    s.expected.clear();
    s.found.clear();
}

uint16_t keyword_hash(const char* name)
{
    uint16_t h = 0;
    // Rotates left by three and adds the signed byte, so bytes from 128 up subtract. For "ab": 97,
    // then 97 * 8 + 98 = 874.
    for (const char* p = name; *p != '\0'; ++p)
        h = uint16_t(uint16_t(h << 3 | h >> 13) + uint16_t(int16_t(static_cast<signed char>(*p))));
    return uint16_t(h & 0x7FFF);
}

bool session_import_text(Session* target, const char* path)
{
    ImportReader reader;
    // Fails before the progress display opens and before the error state is touched, so an
    // unreadable file gives no alert here.
    if (!tf_load_file(path, &reader.text))
        return false;
    const KeywordHashTable keywords;
    progress_begin(kImportProgressTitle);
    ScriptParseState& state = script_parse_state();
    state.line = 0;
    script_parse_clear();
    g_tf_reader = &reader;
    const bool whole = tf_import_lines(target, reader, keywords);
    g_tf_reader = nullptr;
    progress_end();
    // Error 0 with a false result means the progress call stopped the import, or a keyword had no
    // handler, or a handler failed without recording an error. These end without an alert.
    if (!whole && state.error != 0)
        tf_show_import_error();
    return whole;
}

bool session_import_text_file(Session* target, const OktFileSpec& file)
{
    std::string path;
    // The path is opened only after confined_file_path has accepted the name; otherwise the
    // session is left untouched.
    return confined_file_path(file, &path) && session_import_text(target, path.c_str());
}

void script_skip_blanks(const char** cursor)
{
    while (tf_is_blank(uint8_t(**cursor)))
        ++*cursor;
}

bool script_read_word(const char** cursor, char (&word)[kTextWordMaxChars + 1])
{
    if (!tf_is_letter(uint8_t(**cursor)))
        return false;
    tf_take_word(cursor, word);
    return true;
}

bool script_read_keyword(const char** cursor, char (&word)[kTextWordMaxChars + 1])
{
    // Looks ahead with a copy, so the cursor stays in place when the digits turn out to be a plain
    // number. tf_take_word then starts at the first digit and keeps "4_pt_tiling" whole.
    const char* p = *cursor;
    while (tf_is_digit(uint8_t(*p)))
        ++p;
    // Digits alone are a number, not a keyword.
    if (!tf_is_letter(uint8_t(*p)))
        return false;
    tf_take_word(cursor, word);
    return true;
}

bool script_parse_keyword(const char** cursor, const char* word)
{
    script_skip_blanks(cursor);
    char found[kTextWordMaxChars + 1];
    if (!script_read_word(cursor, found)) {
        tf_set_words(word, "");
        script_parse_fail(kParseWordMissing);
        return false;
    }
    // The comparison is case-sensitive and uses the kept characters, so an expected word must not
    // be longer than 62. On a mismatch the cursor stays behind the found word.
    if (std::strcmp(found, word) != 0) {
        tf_set_words(word, found);
        script_parse_fail(kParseWrongWord);
        return false;
    }
    script_skip_blanks(cursor);
    return true;
}

bool script_try_keyword(const char** cursor, const char* word)
{
    script_skip_blanks(cursor);
    if (tf_at_line_end(**cursor))
        return false;
    // Remembered so that a different word can be given back to the caller, who may then try the
    // next optional keyword at the same place.
    const char* start = *cursor;
    char found[kTextWordMaxChars + 1];
    if (!script_read_word(cursor, found)) {
        tf_set_words(word, "");
        script_parse_fail(kParseWordMissing);
        return false;
    }
    if (std::strcmp(found, word) != 0) {
        *cursor = start;
        return false;
    }
    script_skip_blanks(cursor);
    return true;
}

namespace {

// A named number: the optional name, the value read by `read`, blanks
// after it, the value clamped into [minimum, maximum].
template <typename T, typename Read>
bool tf_parse_number(const char** cursor, const char* name, T* out, T minimum, T maximum, Read read)
{
    if (!tf_before_value(cursor, name))
        return false;
    // Until the number has been read, only this local is written, so `out` keeps its old value on
    // failure.
    T value;
    if (!read(cursor, &value)) {
        script_parse_fail(kParseBadNumber);
        return false;
    }
    script_skip_blanks(cursor);
    *out = tf_clamp(value, minimum, maximum);
    return true;
}

} // namespace

bool script_parse_short(const char** cursor, const char* name, int16_t* out, int16_t minimum, int16_t maximum)
{
    return tf_parse_number(cursor, name, out, minimum, maximum, tf_read_short);
}

bool script_parse_long(const char** cursor, const char* name, int32_t* out, int32_t minimum, int32_t maximum)
{
    return tf_parse_number(cursor, name, out, minimum, maximum, tf_read_long);
}

bool script_parse_double(const char** cursor, const char* name, double* out, double minimum, double maximum)
{
    return tf_parse_number(cursor, name, out, minimum, maximum, tf_read_real);
}

bool script_parse_fixed(const char** cursor, const char* name, int32_t* out, double minimum, double maximum)
{
    double value;
    // The limits 0 and -1 turn clamping off for the real. The bounds are applied after conversion,
    // in 16.16 units, so value and limits are rounded alike.
    if (!script_parse_double(cursor, name, &value, 0.0, -1.0))
        return false;
    const int32_t stored = tf_to_fixed(value);
    *out = maximum >= minimum ? tf_clamp(stored, tf_to_fixed(minimum), tf_to_fixed(maximum)) : stored;
    return true;
}

bool script_parse_float(const char** cursor, const char* name, float* out, float minimum, float maximum)
{
    double value;
    if (!script_parse_double(cursor, name, &value, 0.0, -1.0))
        return false;
    // Tested before narrowing, because converting a double beyond the float range is undefined.
    // Such a value is refused even where a maximum would have clamped it.
    if (std::fabs(value) > double(std::numeric_limits<float>::max())) {
        script_parse_fail(kParseBadNumber);
        return false;
    }
    *out = tf_clamp(float(value), minimum, maximum);
    return true;
}

bool script_parse_end_of_line(const char** cursor)
{
    script_skip_blanks(cursor);
    if (tf_at_line_end(**cursor))
        return true;
    script_parse_fail(kParseTextAfterArguments);
    return false;
}

bool script_parse_string(const char** cursor, uint8_t* out)
{
    script_skip_blanks(cursor);
    const char* p = *cursor;
    if (tf_at_line_end(*p)) {
        script_parse_fail(kParseStringMissing);
        return false;
    }
    // Searches for the closing quote and becomes null at the line end, so a missing opening quote
    // and a missing closing one share the same error. An empty pair of quotes gives length 0.
    const char* close = *p == '"' ? p + 1 : nullptr;
    while (close != nullptr && *close != '"')
        close = tf_at_line_end(*close) ? nullptr : close + 1;
    if (close == nullptr) {
        script_parse_fail(kParseBadString);
        return false;
    }
    // A line is shorter than 255 characters, so the text fits a counted string.
    const std::size_t length = std::size_t(close - p - 1);
    out[0] = uint8_t(length);
    std::memcpy(out + 1, p + 1, length);
    *cursor = close + 1;
    script_skip_blanks(cursor);
    return true;
}

bool script_parse_slider(Session* session, const char* cursor, int16_t extended_id, int16_t display_kind)
{
    // Points at this function's own copy of the cursor, which is why the caller's does not move.
    const char** at = &cursor;
    int32_t value = 0;
    if (display_kind == 3) {
        double x;
        if (!script_parse_double(at, nullptr, &x, 0.0, -1.0))
            return false;
        value = tf_to_fixed(x);
    } else {
        int16_t n;
        if (!script_parse_short(at, nullptr, &n, 0, -1))
            return false;
        if (display_kind == 1) {
            if (n < 0) {
                script_parse_fail(kParseNegativePercent);
                return false;
            }
            if (!script_parse_keyword(at, "percent"))
                return false;
            // 50 percent becomes 32768, which is 0.5 in 16.16. Adding one half rounds correctly
            // because negative percentages were refused above.
            value = int32_t(n * 0.01 * 65536.0 + 0.5);
        } else if (display_kind == 2) {
            if (!script_parse_keyword(at, "degrees"))
                return false;
            // Converts degrees to radians: 205888 is about 3.1416 in 16.16, so the divisor is 180
            // / 3.1416, about 57.3, and 90 degrees come out near 1.5708.
            value = OktFixDiv(int32_t(n) * 65536, OktFixDiv(180 * 65536, 205888));
        } else {
            // The integer goes into the upper 16 bits. The shift is done unsigned so that negative
            // numbers are well defined: -1 becomes -65536.
            value = int32_t(uint32_t(uint16_t(n)) << 16);
        }
    }
    if (!script_parse_end_of_line(at))
        return false;
    return session_put_param32(session, extended_id, value);
}

bool script_parse_short_ext16(Session* session, const char** cursor, int16_t extended_id)
{
    script_skip_blanks(cursor);
    int16_t value;
    // Calls the scanner directly, so a line that ends here gives error 7 and not the missing-value
    // error 6 of script_parse_short.
    if (!tf_read_short(cursor, &value)) {
        script_parse_fail(kParseBadNumber);
        return false;
    }
    return script_parse_end_of_line(cursor) && session_put_ext16(session, extended_id, value);
}

bool script_parse_checked(Session* session, const char** cursor, int16_t extended_id)
{
    script_skip_blanks(cursor);
    char word[kTextWordMaxChars + 1];
    // -1 stands for "neither word" and also covers a line with no word at all, so both cases give
    // error 14.
    int16_t value = -1;
    if (script_read_word(cursor, word))
        value = std::strcmp(word, "checked") == 0 ? 1 : std::strcmp(word, "unchecked") == 0 ? 0 : -1;
    if (value < 0) {
        script_parse_fail(kParseNotChecked);
        return false;
    }
    return script_parse_end_of_line(cursor) && session_put_ext16(session, extended_id, value);
}

// The caller supplies its own buffer, since the handler's cursor still points into the command
// line held by tf_import_lines. The returned cursor is valid as long as that buffer keeps this
// line.
bool script_read_named_line(const char** cursor, char* line, const char* word)
{
    ScriptParseState& state = script_parse_state();
    ++state.line;
    // Outside an import there is no reader, and the call fails like a file that has ended.
    const LineRead read = g_tf_reader != nullptr ? g_tf_reader->next(line) : LineRead::End;
    if (read != LineRead::Line) {
        script_parse_fail(read == LineRead::TooLong ? kParseLineTooLong : kParseFileEnded);
        return false;
    }
    const char* p = line;
    script_skip_blanks(&p);
    char found[kTextWordMaxChars + 1];
    // A blank line is not skipped here as it is in tf_import_lines; it is refused with error 1.
    if (!script_read_word(&p, found)) {
        script_parse_fail(kParseSyntax);
        return false;
    }
    if (std::strcmp(found, word) != 0) {
        tf_set_words(word, found);
        script_parse_fail(kParseWrongLineWord);
        return false;
    }
    script_skip_blanks(&p);
    *cursor = p;
    return true;
}
