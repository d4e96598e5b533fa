// fuzz/stroke_tokens_fuzz.cpp: stroke tokens and stroke text lines from a
// damaged or hostile script, or from another site, through the stroke
// handlers: nothing reads past a token, a damaged token is refused, the
// stroke sees whole strokes (a start, points, an end), and the text form
// reads back: printing what a text imports as, importing that and printing
// again gives the same text.
//
// Input: byte 0 bit 0 set: the rest is text, lines split at line feeds;
// clear: stored tokens. Bits 1 to 4 start the player in a stroke, with its
// first point to come, skipping it, mapping onto a selection; bit 5 is
// movie mode.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "brush/stroke_tokens.h"
#include "brush/variant_record.h"
#include "fuzz/fuzz_support.h"
#include "platform/okt_memory.h"
#include "raster/picture.h"
#include "script/player.h"
#include "script/recording.h"
#include "script/session.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "shell/alerts.h"
#include "shell/front_document.h"

namespace {

constexpr int kStepLimit = 1 << 16;

class Collect : public SessionStream {
  public:
    void send_session_data(const uint8_t* bytes, int32_t count, int32_t, bool) override
    {
        got.append(reinterpret_cast<const char*>(bytes), size_t(count));
    }
    std::string got;
};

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

// The stroke as the driver would see it: a start, points, an end.
struct StrokeWatch {
    bool started = false;
};
StrokeWatch g_watch;

bool watch_start(const StrokePoint&)
{
    fuzz_check(!g_watch.started, "a stroke starts only when none is in progress");
    g_watch.started = true;
    return true;
}
void watch_add(const StrokePoint&)
{
    fuzz_check(g_watch.started, "points extend only a started stroke");
}
void watch_end()
{
    fuzz_check(g_watch.started, "only a started stroke ends");
    g_watch.started = false;
}

bool is_stroke_token(int16_t id)
{
    return id == kStrokeStartToken || id == kStrokePointToken || id == kStrokeEndToken ||
           id == kLegacyStrokeRunToken || id == kStrokePoint6Token || id == kStrokeRunToken;
}

// Runs one operation of the stroke handlers over every stroke token of the
// bytes (other tokens are read past). Each handler reads its token whole,
// or stops where the data ends; false when one refused.
bool run_tokens(const std::string& bytes, ScriptOp op, uint8_t player_bits)
{
    Session* session = reader_over(bytes);
    ScriptPlayer player;
    player.in_stroke = (player_bits & 2) != 0;
    player.stroke_pending = (player_bits & 4) != 0;
    player.skip_stroke = (player_bits & 8) != 0;
    player.map_to_selection = (player_bits & 16) != 0;
    player.mapping.scaleX = 0x30000;
    player.mapping.dstY = -0x100000;
    player.picture = front_document();
    // A player already past its stroke's first point has a stroke started.
    g_watch = StrokeWatch{player.in_stroke && !player.stroke_pending && !player.skip_stroke};
    bool all = true;
    ScriptToken header;
    int steps = 0;
    while (session_get_bytes(session, &header, sizeof header, kItemHeader) == kSessionReadDone) {
        fuzz_check(++steps < kStepLimit, "the tokens end");
        const int32_t start = session_tell(session);
        if (!is_stroke_token(header.id)) {
            (void)session_skip_payload(session, header);
            continue;
        }
        const ScriptHandler handler = script_token_entry(header.id)->handler;
        fuzz_check(handler != nullptr, "every stroke token has its handler");
        const bool ok = handler(op, session, &header, ScriptContext{nullptr, &player}, 0) != 0;
        fuzz_check(session_tell(session) == start + header.length - kScriptTokenHeaderSize ||
                       session->available == 0,
                   "a handler reads its token whole and never past it");
        if (!ok) {
            all = false;
            break;
        }
    }
    if (op == kScriptOpExecute)
        finish_stroke_record(&player);
    session_close(session);
    session_free(session);
    return all;
}

// The text printed for the stroke tokens of the bytes.
std::string printed(const std::string& bytes)
{
    char* text = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    fuzz_check(out != nullptr, "a memory stream opens");
    print_begin(out);
    const bool ok = run_tokens(bytes, kScriptOpPrintText, 0);
    fuzz_check(ok, "the tokens the text made print");
    std::fclose(out);
    print_begin(nullptr);
    std::string result(text, size);
    std::free(text);
    return result;
}

// The tokens the stroke lines of a text import as (other lines are left out).
std::string imported(const std::string& text)
{
    Collect sink;
    Session* session = session_open(kSessionNetworkStream, 0, 0, nullptr);
    fuzz_check(session != nullptr, "a stream session opens");
    session->stream = &sink;
    pending_stroke_points.count = 0;
    size_t from = 0;
    while (from < text.size()) {
        size_t to = text.find('\n', from);
        if (to == std::string::npos)
            to = text.size();
        std::string line = text.substr(from, std::min<size_t>(to - from, kTextLineMaxChars)) + "\r";
        from = to + 1;
        const char* cursor = line.c_str();
        script_skip_blanks(&cursor);
        char word[kTextWordMaxChars + 1];
        if (!script_read_word(&cursor, word))
            continue;
        ScriptHandler handler = nullptr;
        for (const char* keyword : {"stroke_start", "pnt", "stroke_end", "pnt6"})
            if (std::strcmp(word, keyword) == 0)
                for (int k = 0; k < script_keyword_count() && handler == nullptr; ++k)
                    if (std::strcmp(script_keyword_name(k), keyword) == 0)
                        handler = script_keyword(k).handler;
        if (handler == nullptr)
            continue;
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
    static DocumentRecord* const picture = picture_new_default(64, 64, nullptr, 0x00FFFFFF, 0);
    fuzz_check(ready && picture != nullptr, "the handlers register and a picture is made");
    if (size < 1 || size > (1u << 16))
        return 0;
    clear_alert_log();
    session_list_reset();
    recording_state() = RecordingState{};
    g_front_document = picture;
    current_variant = BrushVariant{};
    last_built_variant.Copy(current_variant);
    playback_state().movie_mode = (data[0] & 32) != 0;
    playback_state().frame_interval = 0;
    stroke_playback_calls() = StrokePlaybackCalls{watch_start, watch_add, watch_end};
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);

    if ((data[0] & 1) != 0) {
        const std::string tokens = imported(rest);
        for (ScriptOp op : {kScriptOpExecute, kScriptOpDescribe})
            fuzz_check(run_tokens(tokens, op, data[0]) || op == kScriptOpExecute,
                       "the tokens a text made read");
        const std::string text = printed(tokens);
        fuzz_check(printed(imported(text)) == text, "a printed stroke imports as what prints the same");
    } else {
        for (ScriptOp op : {kScriptOpPrintText, kScriptOpExecute, kScriptOpDescribe})
            (void)run_tokens(rest, op, data[0]);
    }
    pending_stroke_points.count = 0;
    g_front_document = nullptr;
    playback_state() = PlaybackState{};
    return 0;
}
