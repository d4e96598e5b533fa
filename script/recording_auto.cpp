// script/recording_auto.cpp: the automatic recording and its purge.
#include "script/recording_auto.h"

#include "script/recording.h"
#include "script/recording_control.h"
#include "script/session.h"
#include "script/session_file.h"
#include "script/session_file_internal.h"

#include "shell/alerts.h"
#include "shell/artist_name.h"
#include "toolkit/date_time.h"
#include "toolkit/qz_string.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Keeps an automatic recording open during the run and deletes outdated ones from the session
// file. Opening starts the recording, then names and marks its entry; the entry mark is what the
// purge later tests, together with the creation time. The session pointer is shared through
// auto_record_session until close_script_system ends the recording.
constexpr int16_t kAlertOutOfMemory = 11;
constexpr int32_t kSecondsPerDay = 86400;

Session*& auto_session()
{
    static Session* session = nullptr;
    return session;
}

// "date time" as the user's locale writes them, cut to an entry name.
void auto_record_name(uint8_t* name)
{
    QZDateTime now;
    now.SetNow();
    TQZString255 date, time;
    std::string text;
    if (now.FormatDate(date) && now.FormatTime(time, true))
        text = std::string(date.Text()) + " " + time.Text();
    // Cuts the text to the caller's buffer of kSessionNameMax + 1 bytes; if date or time cannot be
    // formatted, the name is empty.
    const size_t length = std::min<size_t>(text.size(), kSessionNameMax);
    name[0] = uint8_t(length);
    std::memcpy(name + 1, text.data(), length);
}

} // namespace

Session* auto_record_session()
{
    return auto_session();
}

int16_t& auto_record_keep_days()
{
    static int16_t days = 1;
    return days;
}

void open_auto_record_session()
{
    // Must come before start_recording, which writes the artist name as one of its first tokens.
    if (artist_name()[0] == 0)
        set_artist_name_from_login();
    SessionLibraryFiles& libraries = session_library_files();
    const int16_t library_kind = libraries.kind;
    libraries.kind = kSessionFileEntry; // the automatic recording always lives in the session file
    Session* session = start_recording(recording_state().record_initial_state != 0);
    // Restored before the result is tested, so a failed start leaves the user's library kind
    // unchanged too.
    libraries.kind = library_kind;
    if (!session) {
        alert_message(kAlertOutOfMemory);
        return;
    }
    uint8_t name[kSessionNameMax + 1];
    auto_record_name(name);
    session_file_rename_entry(session->session_file, session->entry, name);
    session_file_set_entry_flags(session->session_file, session->entry, kEntryAutomaticRecording);
    session_mark_automatic(session);
    auto_session() = session;
}

void purge_auto_recordings(SessionFile* file, uint32_t now, int16_t keep_days)
{
    if (!file)
        return;
    // Signed 64-bit keeps a small clock value from wrapping: now 50000 with one day gives -36400,
    // and no entry is older than that.
    const int64_t cutoff = int64_t(now) - int64_t(keep_days < 1 ? 1 : keep_days) * kSecondsPerDay;
    // Runs downwards because a deletion shortens the used list; going up would skip the entry that
    // moves into the gap.
    for (int16_t n = int16_t(session_file_used_count(file) - 1); n >= 0; --n) {
        const int16_t index = session_file_nth_used_entry(file, n);
        if (index >= 0 && (session_file_entry_flags(file, index) & kEntryAutomaticRecording) &&
            int64_t(session_file_entry_time(file, index)) < cutoff)
            (void)session_file_delete_entry(file, index);
    }
    (void)session_file_flush(file);
}

void purge_old_auto_recordings()
{
    purge_auto_recordings(session_library_files().session_file, session_file_internal::seconds_since_1904(),
                          auto_record_keep_days());
}

void close_script_system()
{
    close_user_recording_and_playback();
    if (Session* session = auto_session()) {
        // Cleared first, since stop_recording frees the session.
        auto_session() = nullptr;
        stop_recording(session); // the automatic recording: no name is asked
    }
    // Ends because closing a file takes it off the list.
    while (!open_session_files().empty())
        session_file_close(open_session_files().front());
    session_library_files().session_file = nullptr;
}
