// script/brush_look.cpp: brush-look captures.
#include "script/brush_look.h"

#include "platform/okt_dialogs.h"
#include "platform/okt_resources.h"
#include "script/header_token_ids.h"
#include "script/player.h"
#include "script/recording.h"
#include "script/recording_name_dialog.h"
#include "script/script_library_scripts.h"
#include "script/script_token.h"
#include "script/session.h"
#include "shell/dialog_files.h"

namespace {

bool write_look(Session* session)
{
    const int16_t version = kRecorderScriptVersion;
    const ScriptToken version_header{kTokenScriptVersion, 0, kScriptTokenHeaderSize + 2};
    const bool written = session_put_token(session, kTokenVersionMark) &&
                         session_put_bytes(session, &version_header, sizeof version_header, kItemHeader) &&
                         session_put_bytes(session, &version, sizeof version, kItemWords16);
    record_current_state(session);
    session_flush(session);
    // The put results cover only the version header. Errors while the state is recorded or flushed
    // can show only in write_failed, which is therefore read after session_flush.
    return written && !session->write_failed;
}

} // namespace

bool capture_brush_look(uint8_t* name, int16_t* id)
{
    SessionLibraryFiles& libraries = session_library_files();
    // The kind is a shared setting, so it is put back before returning, whether or not the look
    // was stored.
    const int16_t library_kind = libraries.kind;
    libraries.kind = kSessionResourceChunks; // looks are always resource chunks
    Session* session = session_create(kSessionResourceChunks, kPlayerBrushLook);
    bool stored = false;
    if (session != nullptr) {
        int16_t replaced = -1;
        // The steps run in this order and stop at the first failure or cancel: the look is written
        // before its name is asked, and an old look is deleted only after the name dialog has
        // succeeded. When the chain stops, the new look's storage is deleted below.
        if (write_look(session) && ask_free_name(NamedKind::look, session->first_chunk_id, name, &replaced) &&
            (replaced < 0 || delete_brush_look(replaced)) && name_library_script(session, name) &&
            write_library_index(*session)) {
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
