// script/script_library_text.cpp: importing and exporting library scripts.
#include "script/script_library_text.h"

#include "script/script_icons.h"
#include "script/script_library.h"
#include "script/script_library_scripts.h"
#include "script/session.h"
#include "script/session_file.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"

#include "platform/okt_resources.h"

#include <algorithm>
#include <cstring>

namespace {

bool name_first_chunk(const Session& session, const uint8_t* name)
{
    const int16_t saved = OktCurResFile();
    OktUseResFile(session.resource_file);
    OktSetResLoad(false);
    OktHandle chunk = OktGet1Resource(kScriptFirstChunkType, session.first_chunk_id);
    OktSetResLoad(true);
    bool named = false;
    if (chunk) {
        OktSetResInfo(chunk, session.first_chunk_id, name);
        named = OktResError() == 0;
    }
    OktUseResFile(saved);
    return named;
}

// Writes the library's map or index with what the session changed.
bool write_library_index(const Session& session)
{
    if (session.kind == kSessionFileEntry)
        return session.session_file && session_file_flush(session.session_file);
    OktUpdateResFile(session.resource_file);
    return OktResError() == 0;
}

} // namespace

bool name_library_script(Session* session, const uint8_t* name)
{
    if (session->kind != kSessionFileEntry)
        return name_first_chunk(*session, name);
    if (!session->session_file || session->entry < 0)
        return false;
    uint8_t cut[kSessionNameMax + 1];
    cut[0] = uint8_t(std::min<int>(name[0], kSessionNameMax));
    std::memcpy(cut + 1, name + 1, cut[0]);
    session_file_rename_entry(session->session_file, session->entry, cut);
    return true;
}

bool import_script_from_text(const OktFileSpec& text_file, const uint8_t* name)
{
    Session* session = session_create(session_library_files().kind, 1);
    if (!session)
        return false;
    const bool imported = session_import_text_file(session, text_file);
    session_flush(session);
    // A script of the same name that the user agreed to replace goes only
    // once its successor is stored and named.
    const int16_t replaced = find_script_by_name(name);
    const bool stored = imported && !session->write_failed && name_library_script(session, name) &&
                        store_blank_session_icon(session, name) &&
                        (replaced < 0 || delete_script(replaced)) && write_library_index(*session);
    if (!stored) {
        session_delete_storage(session);
        (void)write_library_index(*session);
    }
    session_free(session);
    return stored;
}

bool export_script_as_text(int16_t id, const OktFileSpec& text_file)
{
    uint8_t name[256];
    Session* session = session_open(session_library_files().kind, id, 1, name);
    if (!session)
        return false;
    const bool written = session_export_text_file(session, text_file);
    session_close(session);
    session_free(session);
    return written;
}
