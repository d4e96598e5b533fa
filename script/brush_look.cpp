// script/brush_look.cpp: brush-look captures.
#include "script/brush_look.h"

#include "platform/okt_dialogs.h"
#include "platform/okt_resources.h"
#include "raster/shell_services.h"
#include "script/library_services.h"
#include "script/player.h"
#include "script/recording.h"
#include "script/recording_name_dialog.h"
#include "script/recording_names.h"
#include "script/script_library_scripts.h"
#include "script/script_token.h"
#include "script/session.h"

namespace {

constexpr int16_t kLookVersionMarkToken = 132;
constexpr int16_t kLookScriptVersionToken = 263;
constexpr int16_t kReplaceLookAlert = 95;

bool write_look(Session* session)
{
    const int16_t version = kRecorderScriptVersion;
    const ScriptToken version_header{kLookScriptVersionToken, 0, kScriptTokenHeaderSize + 2};
    const bool written = session_put_token(session, kLookVersionMarkToken) &&
                         session_put_bytes(session, &version_header, sizeof version_header, kItemHeader) &&
                         session_put_bytes(session, &version, sizeof version, kItemWords16);
    record_current_state(session);
    session_flush(session);
    return written && !session->write_failed;
}

// A name for the look: none of another look, or one the user agreed to
// replace (the old look is deleted then).
bool ask_look_name(const Session& session, uint8_t* name)
{
    for (;;) {
        if (!ask_name_in_dialog(kBrushLookNameDialog, name))
            return false;
        const int16_t existing = find_named_chunk(session.resource_file, kRecordedLookFirstChunk, name);
        if (existing < 0 || existing == session.first_chunk_id)
            return true;
        OktParamText(name, nullptr, nullptr, nullptr);
        if (stop_alert(kReplaceLookAlert) == 1) {
            (void)delete_brush_look_by_name(name);
            return true;
        }
    }
}

} // namespace

bool capture_brush_look(uint8_t* name, int16_t* id)
{
    SessionLibraryFiles& libraries = session_library_files();
    const int16_t library_kind = libraries.kind;
    libraries.kind = kSessionResourceChunks; // looks are always resource chunks
    Session* session = session_create(kSessionResourceChunks, kPlayerBrushLook);
    bool stored = false;
    if (session != nullptr) {
        if (write_look(session) && ask_look_name(*session, name) &&
            name_recording_first_chunk(*session, name)) {
            *id = session->first_chunk_id;
            stored = true;
        } else {
            session_delete_storage(session);
        }
        session_free(session);
    }
    libraries.kind = library_kind;
    flush_volume(0);
    return stored;
}
