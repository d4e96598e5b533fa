// script/recording.cpp: the recording fan-out and the writers built on it.
#include "script/recording.h"

#include "script/header_token_ids.h"
#include "script/script_token.h"
#include "script/session.h"

#include "color/color_tokens.h"
#include "color/current_colors.h"
#include "layers/layer_services.h"
#include "layers/selection_state.h"
#include "raster/engine_random.h"
#include "raster/picture.h"
#include "script/playback_services.h"
#include "script/recording_state_services.h"
#include "shell/alerts.h"
#include "shell/artist_name.h"
#include "shell/front_document.h"
#include "toolkit/date_time.h"
#include "toolkit/random.h"

#include <cstring>

namespace {

// Turns commands into tokens and delivers them to the sessions that record. The record writers
// send a header and then its payload through record_item, which drops the item, gives it to the
// collaboration stream alone, or passes it to the targets in the session list. start_recording
// instead writes the opening tokens straight into its new session, so suppression and the floor do
// not affect those writes. Lengths in headers include the 8 header bytes, so the two 32-bit values
// of this token make 16.
constexpr ScriptToken kStartRandomHeader{kTokenStartRandom, 0, kScriptTokenHeaderSize + 8};

// Both bits must be set: flags of 0x0040 alone, masked with 0x0042, give 0x0040 and the session is
// passed over.
bool is_recording_target(const Session& session)
{
    constexpr uint16_t kTarget = kSessionWriting | kSessionRecordingTarget;
    return (session.flags & kTarget) == kTarget;
}

// A target whose storage refused the item records nothing more: the rest of
// the recording would be a script with a hole in it. The user hears of it once.
void stop_failed_target(Session& session)
{
    // With this bit gone is_recording_target fails, so later items skip the session and the alert
    // is not repeated.
    session.flags = uint16_t(session.flags & ~kSessionRecordingTarget);
    alert_message(kAlertRecordingStopped);
}

void put_into_every_target(const void* data, int32_t n, ScriptItemKind item_kind)
{
    // The head is a bare link, not a session; in an empty list it points to itself and the loop
    // does not run.
    CircularList* head = session_list();
    for (CircularList* node = head->next; node != head;) {
        // Works as long as the list link is the first member of Session.
        Session& session = *reinterpret_cast<Session*>(node);
        node = node->next; // the alert must not see a half-walked list
        if (is_recording_target(session) && !session_put_bytes(&session, data, n, item_kind))
            stop_failed_target(session);
    }
}

void record_header(int16_t id, uint16_t aux, int32_t length)
{
    const ScriptToken header{id, aux, length};
    record_item(&header, sizeof header, kItemHeader);
}

} // namespace

std::array<int16_t, 7> recording_time_record()
{
    QZDateTime now;
    now.SetNow();
    DateFields f;
    // An unreadable clock gives seven zeros, so the payload keeps its 14 bytes and the header
    // length of 22 stays right.
    if (!f.FromDateTime(now))
        return {};
    return {f.year, f.month, f.day, f.hour, f.minute, f.second, f.weekday};
}

NetRecordingState& net_recording_state()
{
    static NetRecordingState state;
    return state;
}

RecordingState& recording_state()
{
    static RecordingState state;
    return state;
}

void record_item(const void* data, int32_t n, ScriptItemKind item_kind)
{
    // Suppression is tested first, so it also keeps items from the collaboration stream.
    const RecordingState& rec = recording_state();
    if (rec.recording_suppressed)
        return;
    const NetRecordingState& net = net_recording_state();
    if (rec.playback_running && net.streams_recording && net.reader_session && net.stream_session &&
        rec.current_player_session) {
        // Tokens replayed from the collaboration are not echoed back to it.
        if (rec.current_player_session != net.reader_session)
            (void)session_put_bytes(net.stream_session, data, n, item_kind);
        // Returns whether or not the stream got the item, so during such a playback the targets in
        // the session list receive nothing from here.
        return;
    }
    if (net.other_site_holds_floor)
        return;
    put_into_every_target(data, n, item_kind);
}

void record_token_aux(int16_t id, uint16_t aux)
{
    record_header(id, aux, kScriptTokenHeaderSize);
}

void record_token(int16_t id)
{
    record_token_aux(id, 0);
}

void record_param32(int16_t extended_id, int32_t value)
{
    // Just the low byte of the id reaches the header, so ids must lie in 0 to 255: 260 would be
    // written as 4.
    const ScriptToken header = script_param32_header(uint8_t(extended_id));
    record_item(&header, sizeof header, kItemHeader);
    // The item kind must match the payload's type: kItemInt32 for 32-bit values, kItemWords16 for
    // 16-bit ones.
    record_item(&value, sizeof value, kItemInt32);
}

void record_param16(int16_t extended_id, int16_t value)
{
    const ScriptToken header = script_param16_header(uint8_t(extended_id));
    record_item(&header, sizeof header, kItemHeader);
    record_item(&value, sizeof value, kItemWords16);
}

void record_pstring_token(int16_t id, const uint8_t* counted)
{
    // Zeroed so that the pad byte is defined. Four characters and the length byte make 5 bytes,
    // stored as 6, and the header says 14.
    std::array<uint8_t, 257> padded{};
    std::memcpy(padded.data(), counted, size_t(counted[0]) + 1);
    const auto size = int32_t(counted_string_stored_size(counted[0]));
    record_header(id, 0, kScriptTokenHeaderSize + size);
    record_item(padded.data(), size, kItemBytes);
}

void record_start_random(int32_t brush_seed)
{
    // The global state is read at this call, so random numbers drawn earlier are not covered by
    // the token.
    const int32_t values[2] = {random_state(), brush_seed};
    record_item(&kStartRandomHeader, sizeof kStartRandomHeader, kItemHeader);
    record_item(values, sizeof values, kItemInt32);
}

void record_script_version(int16_t version)
{
    record_header(kTokenScriptVersion, 0, kScriptTokenHeaderSize + 2);
    record_item(&version, sizeof version, kItemWords16);
}

void record_reference_rectangle(Session* session, const OktRect& rectangle)
{
    const ScriptToken header{kTokenReferenceRectangle, 0, kScriptTokenHeaderSize + 8};
    const int16_t fields[4] = {rectangle.top, rectangle.left, rectangle.bottom, rectangle.right};
    // Without a session the token goes through record_item and obeys its checks; a given session
    // is written directly.
    if (!session) {
        record_item(&header, sizeof header, kItemHeader);
        record_item(fields, sizeof fields, kItemWords16);
        return;
    }
    // The fields follow only a stored header, so they cannot be taken for a token of their own.
    if (session_put_bytes(session, &header, sizeof header, kItemHeader))
        (void)session_put_bytes(session, fields, sizeof fields, kItemWords16);
}

// Returning the former value lets brackets nest: an inner call returns 1 and restores 1, and
// recording resumes when the outer one restores 0.
uint8_t suppress_recording()
{
    const uint8_t former = recording_state().recording_suppressed;
    recording_state().recording_suppressed = 1;
    return former;
}

void set_recording_suppressed(uint8_t value)
{
    recording_state().recording_suppressed = value;
}

Session* start_recording(bool record_initial_state)
{
    // The storage kind is read from the library at this moment, which is why
    // open_auto_record_session switches it around the call.
    Session* session = session_create(session_library_files().kind, 1);
    if (!session)
        return nullptr;
    session->flags |= kSessionRecordingTarget;
    const int16_t version = kRecorderScriptVersion;
    const std::array<int16_t, 7> now = recording_time_record();
    const ScriptToken version_header{kTokenScriptVersion, 0, kScriptTokenHeaderSize + 2};
    const ScriptToken time_header{kTokenStartTime, 0, kScriptTokenHeaderSize + int32_t(sizeof now)};
    // The chain stops at the first refused write, so no later token follows a gap.
    bool written = session_put_bytes(session, &version_header, sizeof version_header, kItemHeader) &&
                   session_put_bytes(session, &version, sizeof version, kItemWords16) &&
                   session_put_pstring_token(session, kTokenArtistName, artist_name()) &&
                   session_put_bytes(session, &time_header, sizeof time_header, kItemHeader) &&
                   session_put_bytes(session, now.data(), int32_t(sizeof now), kItemWords16);
    DocumentRecord* picture = front_document();
    // The null test comes first, so the selection is not asked for without a front picture; with
    // no rectangular selection the token is left out.
    const OktRect* selection =
        picture != nullptr && selection_is_rectangular(picture) ? document_selection_rect(picture) : nullptr;
    if (written && selection != nullptr)
        record_reference_rectangle(session, *selection);
    if (written && record_initial_state) {
        // Both values are read before the seed is set and stand in the same order as in
        // record_start_random.
        const int32_t values[2] = {random_state(), brush_random_seed()};
        written = session_put_bytes(session, &kStartRandomHeader, sizeof kStartRandomHeader, kItemHeader) &&
                  session_put_bytes(session, values, sizeof values, kItemInt32);
        engine_random_set_seed(values[1]); // as the token's playback does
        record_current_state(session);
        record_color_command(session, true, primary_slot.rgb);
        record_color_command(session, false, secondary_slot.rgb);
    }
    // write_failed covers the calls whose results are not kept in written: the reference
    // rectangle, the current state and the two colours.
    if (written && !session->write_failed)
        return session;
    // A recording that cannot hold its own header is no recording.
    session_flush(session);
    // The storage is deleted while the session still exists to identify it; freeing comes last.
    session_delete_storage(session);
    session_free(session);
    alert_message(kAlertRecordingStopped);
    return nullptr;
}
