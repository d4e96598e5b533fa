// script/recording_names.cpp: stored recordings and looks by name.
#include "script/recording_names.h"

#include "platform/okt_resources.h"
#include "script/session.h"
#include "script/session_file.h"

// Finds stored scripts and looks by name, and names a recording's first chunk. The resource
// lookups work on the current file, so each saves it, switches, and puts it back; loading is off
// only around the lookup itself. find_named_script picks the session file's entries or the
// resource search by library kind.
int16_t find_named_chunk(int16_t file, OktResType first_chunk_type, const uint8_t* name)
{
    if (file < 0)
        return -1;
    const int16_t saved = OktCurResFile();
    OktUseResFile(file);
    OktSetResLoad(false); // the id is all that is wanted, not the chunk's data
    OktHandle found = OktGet1NamedResource(first_chunk_type, name);
    OktSetResLoad(true);
    OktUseResFile(saved);
    if (found == nullptr)
        return -1;
    int16_t id = -1;
    OktResType type = 0;
    uint8_t unused[256];
    OktGetResInfo(found, &id, &type, unused);
    // Released only after the id has been read, as the handle is not valid afterwards.
    OktReleaseResource(found);
    return id;
}

int16_t find_named_script(int16_t kind, int16_t resource_file, const SessionFile* session_file,
                          const uint8_t* name)
{
    if (kind == kSessionFileEntry)
        return session_file != nullptr ? session_file_find_entry(session_file, name) : int16_t(-1);
    return find_named_chunk(resource_file, kRecordedScriptFirstChunk, name);
}

bool name_recording_first_chunk(const Session& session, const uint8_t* name)
{
    const int16_t saved = OktCurResFile();
    OktUseResFile(session.resource_file);
    OktSetResLoad(false);
    OktHandle chunk = OktGet1Resource(session.first_chunk_type, session.first_chunk_id);
    OktSetResLoad(true);
    if (chunk != nullptr) {
        // The id is passed back unchanged, so only the name differs; the update then writes the
        // change to the file.
        OktSetResInfo(chunk, session.first_chunk_id, name);
        OktReleaseResource(chunk);
        OktUpdateResFile(session.resource_file);
    }
    OktUseResFile(saved);
    return chunk != nullptr;
}
