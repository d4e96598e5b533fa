// script/script_library_scripts.cpp: script sizes and deletion by name.
#include "script/script_library_scripts.h"

#include "script/script_icons.h"
#include "script/script_library.h"
#include "script/script_list.h"
#include "script/session.h"
#include "script/session_file.h"

#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "toolkit/system_services.h"

#include <algorithm>
#include <cstring>

namespace {

// Makes `file` current with resource loading off for a scope (existence,
// ids and sizes only); both come back on every way out.
class ScriptLibraryScope {
  public:
    explicit ScriptLibraryScope(int16_t file) : saved_(OktCurResFile())
    {
        OktUseResFile(file);
        OktSetResLoad(false);
    }
    ~ScriptLibraryScope()
    {
        OktSetResLoad(true);
        OktUseResFile(saved_);
    }
    ScriptLibraryScope(const ScriptLibraryScope&) = delete;
    ScriptLibraryScope& operator=(const ScriptLibraryScope&) = delete;

  private:
    int16_t saved_;
};

// Removes chunk `id` of `first` type, every chunk of `more` type that
// follows it by id, and (when `icon` is not 0) the icon with its id; then
// writes the file's map. False, removing nothing, when there is no such
// first chunk or the file will not let it go (a protected resource). A
// protected icon or continuation stays where it is: with its first chunk
// gone it belongs to no script.
bool remove_chunk_chain(int16_t file, int16_t id, OktResType first, OktResType more, OktResType icon)
{
    if (file < 0 || id < 0)
        return false;
    {
        ScriptLibraryScope scope(file);
        OktHandle head = OktGet1Resource(first, id);
        if (!head || !remove_and_dispose_resource(head))
            return false;
        if (icon != 0)
            if (OktHandle picture = OktGet1Resource(icon, id))
                (void)remove_and_dispose_resource(picture);
        for (int32_t next = int32_t(id) + 1; next <= INT16_MAX; ++next) {
            OktHandle chunk = OktGet1Resource(more, int16_t(next));
            if (!chunk)
                break;
            (void)remove_and_dispose_resource(chunk);
        }
    }
    OktUpdateResFile(file);
    return true;
}

} // namespace

int16_t find_named_chunk(int16_t file, OktResType type, const uint8_t* name)
{
    if (file < 0)
        return -1;
    ScriptLibraryScope scope(file);
    OktHandle head = OktGet1NamedResource(type, name);
    if (!head)
        return -1;
    int16_t id = -1;
    OktGetResInfo(head, &id, nullptr, nullptr);
    if (is_library_chunk_id(id))
        return id;
    // The first of the name is no script: a later one of the name may be.
    const int16_t count = OktCount1Resources(type);
    for (int16_t i = 1; i <= count; ++i) {
        uint8_t other[256] = {};
        OktGetResInfo(OktGet1IndResource(type, i), &id, nullptr, other);
        if (OktResError() == 0 && is_library_chunk_id(id) && other[0] == name[0] &&
            std::memcmp(other + 1, name + 1, name[0]) == 0)
            return id;
    }
    return -1;
}

int16_t find_named_script(int16_t kind, int16_t resource_file, const SessionFile* session_file,
                          const uint8_t* name)
{
    if (kind == kSessionFileEntry)
        return session_file ? session_file_find_entry(session_file, name) : int16_t(-1);
    return find_named_chunk(resource_file, kScriptFirstChunkType, name);
}

int16_t find_script_by_name(const uint8_t* name)
{
    const SessionLibraryFiles& files = session_library_files();
    return find_named_script(files.kind, files.script_library, files.session_file, name);
}

bool name_library_script(Session* session, const uint8_t* name)
{
    if (session->kind == kSessionFileEntry) {
        if (!session->session_file || session->entry < 0)
            return false;
        uint8_t cut[kSessionNameMax + 1];
        cut[0] = uint8_t(std::min<int>(name[0], kSessionNameMax));
        std::memcpy(cut + 1, name + 1, cut[0]);
        session_file_rename_entry(session->session_file, session->entry, cut);
        return true;
    }
    OktHandle chunk = nullptr;
    {
        ScriptLibraryScope scope(session->resource_file);
        chunk = OktGet1Resource(session->first_chunk_type, session->first_chunk_id);
        if (chunk)
            OktSetResInfo(chunk, session->first_chunk_id, name);
    }
    return chunk && OktResError() == 0;
}

bool write_library_index(const Session& session)
{
    if (session.kind == kSessionFileEntry)
        return session.session_file && session_file_flush(session.session_file);
    OktUpdateResFile(session.resource_file);
    return OktResError() == 0;
}

int32_t script_size(int16_t id)
{
    const SessionLibraryFiles& files = session_library_files();
    if (files.kind == kSessionFileEntry)
        return files.session_file && id >= 0 ? session_file_entry_size(files.session_file, id) : 0;
    if (files.script_library < 0)
        return 0;
    ScriptLibraryScope scope(files.script_library);
    OktHandle chunk = OktGet1Resource(kScriptFirstChunkType, id);
    int32_t total = 0;
    for (int32_t next = int32_t(id) + 1; chunk; ++next) {
        total += OktSizeResource(chunk);
        chunk = next <= INT16_MAX ? OktGet1Resource(kScriptMoreChunkType, int16_t(next)) : nullptr;
    }
    return total;
}

bool delete_script(int16_t id)
{
    const SessionLibraryFiles& files = session_library_files();
    if (files.kind != kSessionFileEntry)
        return remove_chunk_chain(files.script_library, id, kScriptFirstChunkType, kScriptMoreChunkType,
                                  kScriptIconType);
    SessionFile* file = files.session_file;
    // An entry still being written would have its blocks freed under the writer.
    if (!file || id < 0 || id == script_list_shown_script() ||
        (session_file_entry_flags(file, id) & kEntryOpenForWriting))
        return false;
    if (!session_file_delete_entry(file, id))
        return false;
    (void)session_file_flush(file);
    return true;
}

bool delete_script_by_name(const uint8_t* name)
{
    return delete_script(find_script_by_name(name));
}

bool delete_brush_look(int16_t id)
{
    return remove_chunk_chain(session_library_files().brush_look_library, id, kLookFirstChunkType,
                              kLookMoreChunkType, 0);
}

bool delete_brush_look_by_name(const uint8_t* name)
{
    return delete_brush_look(
        find_named_chunk(session_library_files().brush_look_library, kLookFirstChunkType, name));
}
