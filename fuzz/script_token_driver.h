// fuzz/script_token_driver.h: what the targets of script command tokens
// share: the tokens of an input read through a session as playback reads
// them, each handled token checked to be read whole and never past, the text
// a run of tokens prints, the tokens text lines import as, and the check
// that a printed text imports as what prints the same.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

#include "script/script_registry.h"
#include "script/session.h"

// The start of a run over one input of `size` bytes: the script handlers
// registered (the first time). False for an empty
// input or one over 64 KiB, which the target leaves alone.
bool fuzz_script_input_begins(size_t size);

// A stream session's sink: collects every byte the session sends.
class FuzzTokenSink : public SessionStream {
  public:
    void send_session_data(const uint8_t* bytes, int32_t count, int32_t, bool) override;
    std::string got;
};

// A stream session reading `bytes` as its one last chunk (the session owns
// its copy); free it with session_free.
Session* fuzz_token_reader(const std::string& bytes);

// Reads the tokens of `bytes` in turn: a token `ours` accepts goes to
// `handle` (false: it was refused), any other is read past. Each handled
// token must be read whole and never past (or up to where the data end),
// and the tokens must end. With `stop_at_refusal` the first refusal ends
// the run. False when a token was refused.
bool fuzz_each_token(const std::string& bytes, const std::function<bool(int16_t id)>& ours,
                     const std::function<bool(Session*, ScriptToken*)>& handle, bool stop_at_refusal);

// The handler of the keyword `word` when it is one of `keywords`, else none.
ScriptHandler fuzz_keyword_handler(const char* word, std::initializer_list<const char*> keywords);

// The tokens the lines of `text` (split at line feeds, each cut to the
// longest line and ended with a carriage return) import as, each line whose
// first word `handler_for` gives a handler for parsed by it; other lines are
// left out.
std::string fuzz_imported_lines(const std::string& text,
                                const std::function<ScriptHandler(const char*)>& handler_for);

// The tokens a whole text file imports as, its continuation lines read in
// turn by the commands that take several lines; empty when the import
// refused a line.
std::string fuzz_imported_text(const std::string& text);

// The lines of `text` (split at line feeds) that begin, after any indent,
// with one of `words`, each ended with a line feed.
std::string fuzz_lines_starting(const std::string& text, std::initializer_list<const char*> words);

// A command's tokens in both forms: `run` runs one operation over every
// token of the command in the bytes (false: one refused); `import` gives the
// tokens a text imports as.
struct FuzzTokenForms {
    std::function<bool(const std::string& tokens, ScriptOp op)> run;
    std::function<std::string(const std::string& text)> import;
};

// The text the tokens print; they must all print.
std::string fuzz_printed(const FuzzTokenForms& forms, const std::string& tokens);

// Prints the tokens, imports that text and prints again: both prints must
// be the same (`what` names the expectation).
void fuzz_check_text_round_trip(const FuzzTokenForms& forms, const std::string& tokens, const char* what);

// The tokens of a command target's input, its first byte choosing the form of
// the rest: with the low bit set the rest is script text, imported into
// tokens that must describe and pass the text round trip (`what` names that);
// otherwise the rest is tokens as they are, printed and described.
std::string fuzz_command_tokens(const FuzzTokenForms& forms, const uint8_t* data, size_t size,
                                const char* what);

// How many regular files directly in `folder` have the extension `extension`
// (".GRD"): a command must not have written a library beside its own folder.
size_t fuzz_files_with_extension(const std::string& folder, const char* extension);
