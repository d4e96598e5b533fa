// fuzz/script_outline_fuzz.cpp: the script list's outline walk over a
// stored script of any bytes: the rows, the value text of every parameter
// row as the list draws it, the row count, and the stored marks and
// clipboard that the commands change.
//
// Input: the bytes of one session-file entry, stored as a recording is.
#include <algorithm>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "script/script_list.h"
#include "script/script_list_internal.h"
#include "script/script_list_values.h"
#include "script/script_registry.h"
#include "script/session.h"
#include "script/session_file.h"

namespace {

int32_t g_rows = 0;
int32_t g_length = 0;

// What drawing a row reads and formats, with the walk's checks.
void describe_row(const ParamDescriptor& d, int32_t)
{
    ++g_rows;
    fuzz_check(d.position >= 0 && d.size >= 0 && d.position <= g_length - d.size,
               "every row lies in the entry");
    const int32_t width = param_value_width(d);
    uint8_t stored[258] = {};
    if (is_token_row(d) || width <= 0 || width > 256 || width > d.size ||
        !session_peek_at(script_walk_session(), d.position, stored, width))
        return;
    static const char* const kWords[2] = {"off", "on"};
    char text[256];
    param_value_text(d, stored, kWords, " %d %d %d", text, sizeof text);
    param_edit_text(d, stored, text, sizeof text);
    fuzz_check(std::memchr(text, 0, sizeof text) != nullptr, "the value text ends");
}

SessionFile* library()
{
    static SessionFile* file = [] {
        // In the process's own folder, the default folder once its path is
        // known: parallel jobs started from one folder would otherwise share
        // one file, each with its own copy of the index, and overwrite each
        // other's blocks between two walks of an entry.
        (void)fuzz_folder_path("lib");
        const uint8_t* name = reinterpret_cast<const uint8_t*>("\x03"
                                                               "lib");
        fuzz_check(session_file_create(name, 0, 0), "the library is made");
        SessionFile* f = session_file_open(name, 0, 0, kOktPermReadWrite);
        fuzz_check(f != nullptr, "the library opens");
        fuzz_check(script_init_handlers(), "the handlers are registered");
        return f;
    }();
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SessionLibraryFiles& files = session_library_files();
    files.kind = kSessionFileEntry;
    files.session_file = library();
    Session* writer = session_create(kSessionFileEntry, 1);
    fuzz_check(writer != nullptr, "an entry is made");
    for (size_t at = 0; at < size; at += 30000)
        (void)session_put_bytes(writer, data + at, int32_t(std::min<size_t>(30000, size - at)), kItemBytes);
    session_flush(writer);
    const int16_t entry = writer->entry;
    session_free(writer);
    g_length = session_file_entry_size(library(), entry);

    g_rows = 0;
    const int32_t walked = script_outline_walk(entry, describe_row, 1, false);
    fuzz_check(walked == -1 || walked == g_rows, "the walk counts the rows it emits");
    script_list_state() = ScriptListState{};
    script_list_state().shown = entry;
    fuzz_check(script_row_count() == std::max(0, walked), "the row count is the walk's");
    script_list_select_all();
    script_list_copy();
    script_list_deselect_all();
    fuzz_check(session_file_entry_size(library(), entry) == g_length,
               "marks never change the entry's length");
    script_list_paste(); // nothing selected: only an empty script takes it
    script_list_state() = ScriptListState{};
    (void)session_file_delete_entry(library(), entry);
    return 0;
}
