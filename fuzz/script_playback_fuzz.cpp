// fuzz/script_playback_fuzz.cpp: a recorded script from a damaged or hostile
// file, or tokens received from another site, played token by token by the
// registered handlers. Playback ends (on a refusal or at the end of the
// data) within a bounded number of steps, and closing it leaves no player.
// Each input starts with no document open: the documents a script opened
// are closed after it, so one input's large canvas does not slow the next.
//
// Input: byte 0 says where the tokens come from (bit 0 set: another site);
// the rest are the stored tokens.
#include <cstdint>
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "platform/okt_memory.h"
#include "raster/picture.h"
#include "script/player.h"
#include "script/recording.h"
#include "script/script_registry.h"
#include "script/session.h"
#include "shell/document_window.h"
#include "shell/front_document.h"
#include "shell/window_object.h"

namespace {

// A token is at least 8 bytes and every step reads at least one header, so a
// script cannot take more steps than this; nesting is bounded by the stack.
constexpr int kStepLimit = 1 << 16;

// A reading session over the bytes, as a chunk of a library script (kind 0)
// or as received from another site (kind 3).
Session* reader_over(const uint8_t* data, size_t size, bool other_site)
{
    auto* session = new Session;
    session->kind = other_site ? kSessionNetworkStream : kSessionResourceChunks;
    session->buffer = OktNewHandle(int32_t(size));
    fuzz_check(session->buffer != nullptr, "the script fits in memory");
    if (size > 0)
        std::memcpy(*session->buffer, data, size);
    session->cursor = reinterpret_cast<uint8_t*>(*session->buffer);
    session->available = int32_t(size);
    session->flags = kSessionLastChunk | kSessionOwnsBuffer;
    return session;
}

// What start-up gives playback before any script runs: the list of window
// records (a script may open document windows) and the registered handlers.
bool start_playback()
{
    window_object_list_init();
    return script_init_handlers();
}

// Closes every open document without asking to save it.
void close_documents()
{
    while (DocumentRecord* document = front_document()) {
        document->changed = 0;
        fuzz_check(close_front_document(), "an unchanged document closes");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = start_playback();
    fuzz_check(ready, "the handlers register");
    if (size < 1 || size > (1u << 20))
        return 0;
    session_list_reset();
    recording_state() = RecordingState{};
    const bool other_site = (data[0] & 1) != 0;
    fuzz_check(player_push(reader_over(data + 1, size - 1, other_site), kPlayerScript), "the player starts");
    int steps = 0;
    while (player_step(playback_state().current_player, false))
        fuzz_check(++steps < kStepLimit, "playback ends");
    (void)player_close(true);
    fuzz_check(playback_state().current_player == nullptr, "closing leaves no player");
    close_documents();
    return 0;
}
