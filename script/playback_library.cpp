// script/playback_library.cpp: the script a key starts.
#include "script/playback_library.h"

#include "platform/okt_resources.h"
#include "script/script_library.h"
#include "script/session.h"
#include "script/session_file.h"

namespace {

uint8_t key_upper_case(uint8_t c)
{
    return c >= 'a' && c <= 'z' ? uint8_t(c - 'a' + 'A') : c;
}

bool name_ends_with_key(const uint8_t* name, uint8_t key)
{
    // The first byte is the length: for "Run\k" n is 5, name[4] is the backslash and name[5] the
    // key. Testing n > 1 first keeps an empty name from reading before the array.
    const uint8_t n = name[0];
    return n > 1 && name[n - 1] == '\\' && key_upper_case(name[n]) == key_upper_case(key);
}

} // namespace

int16_t find_script_by_key(uint8_t key)
{
    const SessionLibraryFiles& library = session_library_files();
    uint8_t name[256];
    if (library.kind == kSessionFileEntry) {
        SessionFile* file = library.session_file;
        if (file == nullptr)
            return -1;
        for (int16_t n = 0; n < session_file_used_count(file); ++n) {
            // The loop counts used entries only, while the id returned is the entry's own index.
            const int16_t entry = session_file_nth_used_entry(file, n);
            session_file_copy_entry_name(file, entry, name);
            if (name_ends_with_key(name, key))
                return entry;
        }
        return -1;
    }
    if (library.script_library < 0)
        return -1;
    // The One-resource calls below look only in the current resource file, so the library is made
    // current and the caller's file restored at the end.
    const int16_t saved = OktCurResFile();
    OktUseResFile(library.script_library);
    const int16_t count = OktCount1Resources(kScriptFirstChunkType);
    int16_t found = -1;
    // Only names and ids are needed, so the script data stays unloaded. A match ends the loop
    // through its condition, not a return, so that loading is switched on again.
    OktSetResLoad(false);
    for (int16_t index = 1; index <= count && found < 0; ++index) {
        OktHandle script = OktGet1IndResource(kScriptFirstChunkType, index);
        if (script == nullptr)
            continue;
        int16_t id = -1;
        OktResType type = 0;
        OktGetResInfo(script, &id, &type, name);
        OktReleaseResource(script);
        if (is_library_chunk_id(id) && name_ends_with_key(name, key))
            found = id;
    }
    OktSetResLoad(true);
    OktUseResFile(saved);
    return found;
}
