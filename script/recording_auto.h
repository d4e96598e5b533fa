// script/recording_auto.h: the automatic recording, kept in the session file
// for the whole run, and the purge of old automatic recordings.
//
// At start-up the purge runs first, then the automatic recording opens as a
// new session-file entry named with the date and time, marked automatic
// (entry flag 1, session flag 0x0400). It records every command until the
// script system closes at quit. User-interface thread only.
#pragma once
#include <cstdint>

struct Session;
struct SessionFile;

// The session the automatic recording writes, or null when it is not open.
Session* auto_record_session();

// Opens the automatic recording in the script library's session file; when
// that fails, alert 11 and the run goes on without it.
void open_auto_record_session();

// Deletes every automatic entry of `file` created more than `keep_days`
// days (a value below 1 counts as 1) before `now` (seconds since 1904), from
// the last entry to the first, then writes the index. Entries not marked
// automatic are never touched.
void purge_auto_recordings(SessionFile* file, uint32_t now, int16_t keep_days);
// The start-up purge of the script library's session file with the kept
// days of the general preferences (auto_record_keep_days).
void purge_old_auto_recordings();
// The general preferences' number of days automatic recordings are kept
// (default 1).
int16_t& auto_record_keep_days();

// At quit: ends the user's recording (which asks for its name) or else a
// playback, then the automatic recording (token 12, then the entry is
// complete and the index written; no name is asked), and closes every open
// session file.
void close_script_system();
