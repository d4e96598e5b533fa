// fuzz/script_token_driver.cpp: the shared driver of the script token targets.
#include "fuzz/script_token_driver.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "fuzz/fuzz_support.h"
#include "platform/okt_memory.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"

namespace {

// Each step takes at least one header, and a token is at least 8 bytes, so 64 KiB of raw tokens
// gives at most 8192 steps. Hitting this limit on such input points to a reader that no longer
// advances.
constexpr int kTokenStepLimit = 1 << 16;

} // namespace

bool fuzz_script_input_begins(size_t size)
{
    static const bool ready = script_init_handlers();
    fuzz_check(ready, "the handlers register");
    // The lower bound matters to fuzz_command_tokens, which reads data[0] and computes size - 1; a
    // size of 0 would wrap there.
    return size >= 1 && size <= (1u << 16);
}

void FuzzTokenSink::send_session_data(const uint8_t* bytes, int32_t count, int32_t, bool)
{
    got.append(reinterpret_cast<const char*>(bytes), size_t(count));
}

Session* fuzz_token_reader(const std::string& bytes)
{
    auto* session = new Session;
    session->kind = kSessionNetworkStream;
    session->buffer = OktNewHandle(int32_t(bytes.size()));
    fuzz_check(session->buffer != nullptr, "the tokens fit in memory");
    if (!bytes.empty())
        std::memcpy(*session->buffer, bytes.data(), bytes.size());
    session->cursor = reinterpret_cast<uint8_t*>(*session->buffer);
    session->available = int32_t(bytes.size());
    // The last-chunk flag marks the buffer as the end of the data, and the ownership flag leaves
    // the handle to the session, so callers must not dispose of it themselves.
    session->flags = kSessionLastChunk | kSessionOwnsBuffer;
    return session;
}

bool fuzz_each_token(const std::string& bytes, const std::function<bool(int16_t id)>& ours,
                     const std::function<bool(Session*, ScriptToken*)>& handle, bool stop_at_refusal)
{
    Session* session = fuzz_token_reader(bytes);
    bool all = true;
    ScriptToken header;
    int steps = 0;
    while (session_get_bytes(session, &header, sizeof header, kItemHeader) == kSessionReadDone) {
        fuzz_check(++steps < kTokenStepLimit, "the tokens end");
        // Taken after the header, so the payload ends at start + length - header size: a length of
        // the header size plus 12 must leave the position at start + 12.
        const int32_t start = session_tell(session);
        if (!ours(header.id)) {
            (void)session_skip_payload(session, header);
            continue;
        }
        const bool ok = handle(session, &header);
        // This is tested before the refusal, so a handler that returns false must still have
        // consumed its whole payload. Running out of data also passes, since a cut-off last token
        // cannot reach its stated end.
        const bool whole = session_tell(session) == start + header.length - kScriptTokenHeaderSize ||
                           session->available == 0;
        if (!whole)
            std::fprintf(stderr, "token %d (length %d) read to %d from %d\n", int(header.id),
                         int(header.length), int(session_tell(session)), int(start));
        fuzz_check(whole, "a handler reads its token whole and never past it");
        if (!ok) {
            all = false;
            if (stop_at_refusal)
                break;
        }
    }
    session_close(session);
    session_free(session);
    return all;
}

ScriptHandler fuzz_keyword_handler(const char* word, std::initializer_list<const char*> keywords)
{
    for (const char* keyword : keywords)
        if (std::strcmp(word, keyword) == 0)
            for (int k = 0; k < script_keyword_count(); ++k)
                if (std::strcmp(script_keyword_name(k), keyword) == 0)
                    return script_keyword(k).handler;
    // Also reached when a word is in the list but has no registered keyword. The comparison is
    // case-sensitive.
    return nullptr;
}

std::string fuzz_imported_lines(const std::string& text,
                                const std::function<ScriptHandler(const char*)>& handler_for)
{
    FuzzTokenSink sink;
    Session* session = session_open(kSessionNetworkStream, 0, 0, nullptr);
    fuzz_check(session != nullptr, "a stream session opens");
    // The sink is declared before the session and outlives it; it must be attached before a
    // handler writes any tokens.
    session->stream = &sink;
    size_t from = 0;
    while (from < text.size()) {
        size_t to = text.find('\n', from);
        if (to == std::string::npos)
            to = text.size();
        std::string line = text.substr(from, std::min<size_t>(to - from, kTextLineMaxChars)) + "\r";
        // Steps past the full line, so the tail of an overlong line is dropped and not parsed as a
        // line of its own. For "ab\ncd", from goes 0, 3, 6 and the loop ends.
        from = to + 1;
        // The cursor points into line, which must stay unchanged until the handler has finished
        // with it.
        const char* cursor = line.c_str();
        script_skip_blanks(&cursor);
        char word[kTextWordMaxChars + 1];
        if (!script_read_word(&cursor, word))
            continue;
        const ScriptHandler handler = handler_for(word);
        if (handler == nullptr)
            continue;
        // Clears the parse state so that nothing left by one line reaches the next. A refused line
        // does not stop the import, and whatever it sent stays in the result.
        script_parse_clear();
        (void)handler(kScriptOpParseText, session, nullptr, ScriptContext{&cursor, nullptr}, 0);
    }
    session_free(session);
    return sink.got;
}

std::string fuzz_imported_text(const std::string& text)
{
    const std::string path = fuzz_folder_path("script.txt");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    fuzz_check(file != nullptr, "the text file is made");
    if (!text.empty())
        fuzz_check(std::fwrite(text.data(), 1, text.size(), file) == text.size(), "the text is written");
    // Closing writes out the buffered text, which must be on disk before the import opens the
    // path.
    std::fclose(file);
    FuzzTokenSink sink;
    Session* session = session_open(kSessionNetworkStream, 0, 0, nullptr);
    fuzz_check(session != nullptr, "a stream session opens");
    session->stream = &sink;
    const bool ok = session_import_text(session, path.c_str());
    session_free(session);
    std::remove(path.c_str());
    // A refusal discards even the tokens of the lines that were accepted before it.
    return ok ? sink.got : std::string();
}

std::string fuzz_lines_starting(const std::string& text, std::initializer_list<const char*> words)
{
    std::string out;
    size_t from = 0;
    while (from < text.size()) {
        size_t to = text.find('\n', from);
        if (to == std::string::npos)
            to = text.size();
        const std::string line = text.substr(from, to - from);
        // The printed form indents a command's continuation lines.
        const size_t start = std::min(line.find_first_not_of(" \t"), line.size());
        // This matches prefixes, so "Set" also selects a line starting with "Settings". The break
        // keeps a line that matches two words from being added twice.
        for (const char* word : words)
            if (line.compare(start, std::strlen(word), word) == 0) {
                out += line + "\n";
                break;
            }
        from = to + 1;
    }
    return out;
}

std::string fuzz_printed(const FuzzTokenForms& forms, const std::string& tokens)
{
    char* text = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    fuzz_check(out != nullptr, "a memory stream opens");
    print_begin(out);
    const bool ok = forms.run(tokens, kScriptOpPrintText);
    fuzz_check(ok, "the tokens a text made print");
    // text and size are only final once the stream is flushed or closed, so this comes before they
    // are read. The buffer is malloc'd by open_memstream and remains ours to free.
    std::fclose(out);
    // Drops the printer's pointer to the stream just closed.
    print_begin(nullptr);
    std::string result(text, size);
    std::free(text);
    return result;
}

void fuzz_check_text_round_trip(const FuzzTokenForms& forms, const std::string& tokens, const char* what)
{
    const std::string text = fuzz_printed(forms, tokens);
    // Compares texts, not tokens: an import may yield different bytes as long as they print the
    // same.
    fuzz_check(fuzz_printed(forms, forms.import(text)) == text, what);
}

std::string fuzz_command_tokens(const FuzzTokenForms& forms, const uint8_t* data, size_t size,
                                const char* what)
{
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    if ((data[0] & 1) == 0) {
        // Raw bytes may be refused, so the results are ignored here, while imported tokens must
        // pass both operations. A first byte of 2 leads here, 3 to the import.
        for (ScriptOp op : {kScriptOpPrintText, kScriptOpDescribe})
            (void)forms.run(rest, op);
        return rest;
    }
    const std::string tokens = forms.import(rest);
    fuzz_check(forms.run(tokens, kScriptOpDescribe), "the tokens an import made describe");
    fuzz_check_text_round_trip(forms, tokens, what);
    return tokens;
}

size_t fuzz_files_with_extension(const std::string& folder, const char* extension)
{
    // With an error code, a folder that cannot be opened counts as 0 files instead of throwing.
    std::error_code ec;
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        count += entry.is_regular_file(ec) && entry.path().extension() == extension ? 1 : 0;
    return count;
}
