// script/playback_library.cpp: looking scripts up in the open script library.
#include "script/playback_library.h"

#include "platform/okt_resources.h"
#include "script/session.h"
#include "script/session_file.h"

namespace {

constexpr OktResType kRecordedScriptType = OktFourCC("RECS");

// Makes the script library the current resource file for one scope.
class ScriptLibraryScope {
  public:
    explicit ScriptLibraryScope(int16_t library) : saved_(OktCurResFile()) { OktUseResFile(library); }
    ~ScriptLibraryScope() { OktUseResFile(saved_); }
    ScriptLibraryScope(const ScriptLibraryScope&) = delete;
    ScriptLibraryScope& operator=(const ScriptLibraryScope&) = delete;

  private:
    int16_t saved_;
};

uint8_t upper_case(uint8_t c)
{
    return c >= 'a' && c <= 'z' ? uint8_t(c - 'a' + 'A') : c;
}

bool name_ends_with_key(const uint8_t* name, uint8_t key)
{
    const uint8_t n = name[0];
    return n > 1 && name[n - 1] == '\\' && upper_case(name[n]) == upper_case(key);
}

} // namespace

int16_t find_script_by_name(const uint8_t* name)
{
    const SessionLibraryFiles& library = session_library_files();
    if (library.kind == kSessionFileEntry)
        return library.session_file ? session_file_find_entry(library.session_file, name) : int16_t(-1);
    if (library.script_library < 0)
        return -1;
    ScriptLibraryScope scope(library.script_library);
    OktSetResLoad(false); // the name and id are all that is needed
    OktHandle found = OktGet1NamedResource(kRecordedScriptType, name);
    OktSetResLoad(true);
    if (found == nullptr)
        return -1;
    int16_t id = -1;
    OktResType type = 0;
    uint8_t unused[256];
    OktGetResInfo(found, &id, &type, unused);
    OktReleaseResource(found);
    return id;
}

int16_t find_script_by_key(uint8_t key)
{
    const SessionLibraryFiles& library = session_library_files();
    uint8_t name[256];
    if (library.kind == kSessionFileEntry) {
        SessionFile* file = library.session_file;
        if (file == nullptr)
            return -1;
        for (int16_t n = 0; n < session_file_used_count(file); ++n) {
            const int16_t entry = session_file_nth_used_entry(file, n);
            session_file_copy_entry_name(file, entry, name);
            if (name_ends_with_key(name, key))
                return entry;
        }
        return -1;
    }
    if (library.script_library < 0)
        return -1;
    ScriptLibraryScope scope(library.script_library);
    const int16_t count = OktCount1Resources(kRecordedScriptType);
    int16_t found = -1;
    OktSetResLoad(false);
    for (int16_t index = 1; index <= count && found < 0; ++index) {
        OktHandle script = OktGet1IndResource(kRecordedScriptType, index);
        if (script == nullptr)
            continue;
        int16_t id = -1;
        OktResType type = 0;
        OktGetResInfo(script, &id, &type, name);
        OktReleaseResource(script);
        if (name_ends_with_key(name, key))
            found = id;
    }
    OktSetResLoad(true);
    return found;
}
