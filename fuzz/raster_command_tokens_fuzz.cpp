// fuzz/raster_command_tokens_fuzz.cpp: the tokens of "resize_image" (79)
// and "color_overlay" (18) from a damaged or hostile script, in token and in
// text form: a handler never reads past its token, a damaged token is
// refused, and the text form reads back: what a text imports as prints,
// and importing that print prints the same again.
//
// Input: byte 0 bit 0 set: the rest is text, lines split at line feeds;
// clear: stored tokens.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/okt_memory.h"
#include "script/recording.h"
#include "script/script_registry.h"
#include "script/session.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "shell/alerts.h"

namespace {

// Inputs are at most 65536 bytes and each step reads a whole header, so stored tokens run out long
// before this. Reaching it means that the session no longer moves forward.
constexpr int kStepLimit = 1 << 16;
// Must cover the same commands as kKeywords. A command listed only there would be imported from
// text, but run_tokens would skip its tokens and they would not be printed.
constexpr int16_t kTokens[] = {79, 18};
constexpr const char* kKeywords[] = {"resize_image", "color_overlay"};

// Stands in for the receiving end of a stream session: whatever the handlers send while parsing
// text is appended here, and imported() returns it as token bytes.
class Collect : public SessionStream {
  public:
    void send_session_data(const uint8_t* bytes, int32_t count, int32_t, bool) override
    {
        got.append(reinterpret_cast<const char*>(bytes), size_t(count));
    }
    std::string got;
};

// Builds a session by hand over a copy of the bytes. It is marked as holding the last chunk, so
// reading ends with them, and as owning the buffer, which is why nothing here disposes of the
// handle.
Session* reader_over(const std::string& bytes)
{
    auto* session = new Session;
    session->kind = kSessionNetworkStream;
    session->buffer = OktNewHandle(int32_t(bytes.size()));
    fuzz_check(session->buffer != nullptr, "the tokens fit in memory");
    if (!bytes.empty())
        std::memcpy(*session->buffer, bytes.data(), bytes.size());
    session->cursor = reinterpret_cast<uint8_t*>(*session->buffer);
    session->available = int32_t(bytes.size());
    session->flags = kSessionLastChunk | kSessionOwnsBuffer;
    return session;
}

// Keeps the walk to the tokens under test; handlers of other commands are not called.
bool is_ours(int16_t id)
{
    for (int16_t token : kTokens)
        if (id == token)
            return true;
    return false;
}

// One operation over every token of ours in the bytes (others are read
// past); false when a handler refused one.
bool run_tokens(const std::string& bytes, ScriptOp op)
{
    Session* session = reader_over(bytes);
    bool all = true;
    ScriptToken header;
    int steps = 0;
    // Ends when no whole header is left, so a few stray bytes at the end are no failure.
    while (session_get_bytes(session, &header, sizeof header, kItemHeader) == kSessionReadDone) {
        fuzz_check(++steps < kStepLimit, "the tokens end");
        // Taken after the header was read, so it marks the start of the payload.
        const int32_t start = session_tell(session);
        const ScriptTokenEntry* entry = script_token_entry(header.id);
        if (!is_ours(header.id) || entry == nullptr || entry->handler == nullptr) {
            (void)session_skip_payload(session, header);
            continue;
        }
        const bool ok = entry->handler(op, session, &header, ScriptContext{}, 0) != 0;
        // The length counts the header: a token of length 20 with its 12-byte header must leave
        // the session 8 bytes past start. A token that claims more than the input holds may
        // instead stop where the bytes end. This is tested before the result, so it binds refusals
        // too.
        fuzz_check(session_tell(session) == start + header.length - kScriptTokenHeaderSize ||
                       session->available == 0,
                   "a handler reads its token whole and never past it");
        // After a refusal the remaining tokens are left alone, as the damaged one gives no
        // reliable place to go on from.
        if (!ok) {
            all = false;
            break;
        }
    }
    session_close(session);
    session_free(session);
    return all;
}

// Runs the print operation with its output caught in memory. The bytes must come from an import,
// since a refused token fails the check here.
std::string printed(const std::string& bytes)
{
    char* text = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    fuzz_check(out != nullptr, "a memory stream opens");
    print_begin(out);
    const bool ok = run_tokens(bytes, kScriptOpPrintText);
    fuzz_check(ok, "the tokens the text made print");
    // The text pointer and size are only certain once the stream is flushed or closed, so this
    // comes before they are read.
    std::fclose(out);
    // Detaches the printer from the stream that was just closed.
    print_begin(nullptr);
    std::string result(text, size);
    std::free(text);
    return result;
}

// Looks the handler up in the program's own keyword table, but only for the two commands under
// test; any other word gives null and its line is dropped.
ScriptHandler handler_of(const char* word)
{
    for (const char* keyword : kKeywords)
        if (std::strcmp(word, keyword) == 0)
            for (int k = 0; k < script_keyword_count(); ++k)
                if (std::strcmp(script_keyword_name(k), keyword) == 0)
                    return script_keyword(k).handler;
    return nullptr;
}

// Feeds the text line by line to the parse operation and returns the tokens the handlers sent.
// Lines that are blank, unknown or refused are passed over without failing.
std::string imported(const std::string& text)
{
    Collect sink;
    Session* session = session_open(kSessionNetworkStream, 0, 0, nullptr);
    fuzz_check(session != nullptr, "a stream session opens");
    session->stream = &sink;
    size_t from = 0;
    while (from < text.size()) {
        size_t to = text.find('\n', from);
        if (to == std::string::npos)
            to = text.size();
        // A line longer than the limit is cut and its tail dropped, not treated as a further line.
        // The parser gets a carriage return as line end, whatever ended the line in the input.
        std::string line = text.substr(from, std::min<size_t>(to - from, kTextLineMaxChars)) + "\r";
        from = to + 1;
        const char* cursor = line.c_str();
        script_skip_blanks(&cursor);
        char word[kTextWordMaxChars + 1];
        if (!script_read_word(&cursor, word))
            continue;
        ScriptHandler handler = handler_of(word);
        if (handler == nullptr)
            continue;
        // Parsing keeps state outside the session, so it is cleared for each line and one line's
        // errors or values do not reach the next.
        script_parse_clear();
        (void)handler(kScriptOpParseText, session, nullptr, ScriptContext{&cursor, nullptr}, 0);
    }
    session_free(session);
    return sink.got;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = script_init_handlers();
    fuzz_check(ready, "the handlers register");
    // An empty input has no byte 0 to choose the form, and the upper limit keeps the token walk
    // below kStepLimit.
    if (size < 1 || size > (1u << 16))
        return 0;
    // The alert log, the session list and the recording state outlast one input; resetting them
    // makes a result depend on this input alone.
    clear_alert_log();
    session_list_reset();
    recording_state() = RecordingState{};
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    if ((data[0] & 1) != 0) {
        const std::string tokens = imported(rest);
        fuzz_check(run_tokens(tokens, kScriptOpDescribe), "the tokens a text made describe");
        const std::string text = printed(tokens);
        // Compares two prints, not the print with the input, because the input's spacing and
        // dropped lines need not come back.
        fuzz_check(printed(imported(text)) == text, "a printed token imports as what prints the same");
    } else {
        // Refusals are allowed for stored tokens, so the results are ignored; what counts are the
        // checks run_tokens makes on the way.
        for (ScriptOp op : {kScriptOpPrintText, kScriptOpDescribe})
            (void)run_tokens(rest, op);
    }
    return 0;
}
