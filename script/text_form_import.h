// script/text_form_import.h: reading a script's line-oriented text form back
// into a session, and the argument parsers every command handler's parse
// operation calls.
//
// A line holds at most 254 characters before its line end (CR, LF, CR LF or
// LF CR); the reader hands it to the parsers ending in CR, which every parser
// takes as the end of the line. Parsers advance the cursor over what they
// consume and return true on success; on failure they record an error number
// in the shared error state and return false.
// User-interface thread only.
#pragma once
#include <cstdint>
#include <string>

struct OktFileSpec;
struct Session;

// ---- Error numbers

enum : int16_t {
    kParseSyntax = 1,         // the line does not begin with a word
    kParseUnknownKeyword = 2, // the first word is no keyword
    kParseLineTooLong = 3,    // a line of 255 or more characters
    kParseValueMissing = 6,   // the line ends where a value is expected
    kParseBadNumber = 7,      // no valid number where one is expected
    kParseStringMissing = 8,  // the line ends where a quoted string is expected
    kParseBadString = 9,      // no opening quote, or no closing quote on the line
    kParseTextAfterArguments = 12,
    kParseNegativePercent = 13,
    kParseNotChecked = 14,    // neither "checked" nor "unchecked"
    kParseWordMissing = 17,   // ^2 = the expected word
    kParseWrongWord = 18,     // ^2 = expected, ^3 = found
    kParseFileEnded = 19,     // a continuation line is missing
    kParseWrongLineWord = 20, // ^2 = expected, ^3 = found
    kParseOutOfMemory = 21,   // recorded by handlers
    kParseBadData = 22,       // recorded by handlers: a bad hex pair or data character
};

// The longest line the reader accepts, without its line end.
constexpr int kTextLineMaxChars = 254;
// Characters of a word that are kept; further ones are consumed and dropped.
constexpr int kTextWordMaxChars = 62;
// The alert that shows an import error: ^1 the line number, ^2 and ^3 the words.
constexpr int16_t kImportErrorAlert = 129;

// The shared error state; the import clears it when it starts.
struct ScriptParseState {
    int16_t error = 0;
    uint8_t failed = 0;
    int32_t line = 0;     // the number of the line last read, continuation lines counted
    std::string expected; // ^2
    std::string found;    // ^3
};
ScriptParseState& script_parse_state();
// Records an error (for handlers: 21 and 22).
void script_parse_fail(int16_t error);
// Withdraws a recorded error, for a handler that accepts a line without an
// optional argument.
void script_parse_clear();

// ---- The import

// Reads the text file at `path` into `target` (a session open for writing,
// created and later flushed by the caller). True when the whole file was
// read; false when it cannot be opened or a line is refused. A refused line
// is shown in alert 129 with its error and line number; the session keeps
// the tokens of the lines before it.
bool session_import_text(Session* target, const char* path);
// The same for the file a file dialog chose; its name is confined to its
// folder first (a name that leads out of it is not read: false).
bool session_import_text_file(Session* target, const OktFileSpec& file);

// The keyword table's hash: h = rotl3(h) + c over the name's bytes as signed
// characters in 16-bit arithmetic, masked to 15 bits.
uint16_t keyword_hash(const char* name);

// ---- Shared parsers

// Skips blanks.
void script_skip_blanks(const char** cursor);
// Reads a word (a letter or '_' then letters and digits) into `word`, at most
// 62 characters kept; false, consuming nothing, when none stands there.
bool script_read_word(const char** cursor, char (&word)[kTextWordMaxChars + 1]);
// The command keyword that begins a line: a word, or digits that run into
// one ("4_pt_tiling", which the printer writes); digits alone are none.
bool script_read_keyword(const char** cursor, char (&word)[kTextWordMaxChars + 1]);

bool script_parse_keyword(const char** cursor, const char* word);
// The optional form: false without error at the line end or before another
// word (the cursor left on it); error 17 where no word stands.
bool script_try_keyword(const char** cursor, const char* word);
// Numbers, optionally after the word `name`; clamped into [minimum, maximum]
// when maximum >= minimum.
bool script_parse_short(const char** cursor, const char* name, int16_t* out, int16_t minimum,
                        int16_t maximum);
bool script_parse_long(const char** cursor, const char* name, int32_t* out, int32_t minimum, int32_t maximum);
bool script_parse_fixed(const char** cursor, const char* name, int32_t* out, double minimum, double maximum);
bool script_parse_double(const char** cursor, const char* name, double* out, double minimum, double maximum);
bool script_parse_float(const char** cursor, const char* name, float* out, float minimum, float maximum);
bool script_parse_end_of_line(const char** cursor);
// A quoted string (no escapes) into the counted string `out` (256 bytes).
bool script_parse_string(const char** cursor, uint8_t* out);
// The value of an extended 32-bit parameter in display kind 1 (percent),
// 2 (degrees), 3 (real) or 4 (integer), then the line end; writes token 5.
// The caller's cursor does not advance.
bool script_parse_slider(Session* session, const char* cursor, int16_t extended_id, int16_t display_kind);
// A 16-bit integer, then the line end; writes token 6.
bool script_parse_short_ext16(Session* session, const char** cursor, int16_t extended_id);
// "checked" (1) or "unchecked" (0), then the line end; writes token 6.
bool script_parse_checked(Session* session, const char** cursor, int16_t extended_id);
// Reads the next line of the import into `line` (256 bytes), requires it to
// begin with `word` and leaves the cursor at its data.
bool script_read_named_line(const char** cursor, char* line, const char* word);
