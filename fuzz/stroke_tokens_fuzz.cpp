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
#include <string>

#include "brush/stroke_tokens.h"
#include "brush/variant_record.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/script_token_driver.h"
#include "raster/picture.h"
#include "script/player.h"
#include "script/recording.h"
#include "script/session.h"
#include "shell/front_document.h"

namespace {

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
    const bool all = fuzz_each_token(
        bytes, is_stroke_token,
        [op, &player](Session* session, ScriptToken* header) {
            const ScriptHandler handler = script_token_entry(header->id)->handler;
            fuzz_check(handler != nullptr, "every stroke token has its handler");
            return handler(op, session, header, ScriptContext{nullptr, &player}, 0) != 0;
        },
        true);
    if (op == kScriptOpExecute)
        finish_stroke_record(&player);
    return all;
}

// The stroke tokens in both forms: printed with a player at rest, and the
// tokens the stroke lines of a text import as (other lines are left out).
const FuzzTokenForms kForms{
    [](const std::string& tokens, ScriptOp op) { return run_tokens(tokens, op, 0); },
    [](const std::string& text) {
        pending_stroke_points.count = 0;
        return fuzz_imported_lines(text, [](const char* word) {
            return fuzz_keyword_handler(word, {"stroke_start", "pnt", "stroke_end", "pnt6"});
        });
    },
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzz_script_input_begins(size))
        return 0;
    static DocumentRecord* const picture = picture_new_default(64, 64, nullptr, 0x00FFFFFF, 0);
    fuzz_check(picture != nullptr, "a picture is made");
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
        const std::string tokens = kForms.import(rest);
        for (ScriptOp op : {kScriptOpExecute, kScriptOpDescribe})
            fuzz_check(run_tokens(tokens, op, data[0]) || op == kScriptOpExecute,
                       "the tokens a text made read");
        fuzz_check_text_round_trip(kForms, tokens, "a printed stroke imports as what prints the same");
    } else {
        for (ScriptOp op : {kScriptOpPrintText, kScriptOpExecute, kScriptOpDescribe})
            (void)run_tokens(rest, op, data[0]);
    }
    pending_stroke_points.count = 0;
    g_front_document = nullptr;
    playback_state() = PlaybackState{};
    return 0;
}
