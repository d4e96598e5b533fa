// script/script_manager_dialog_list.cpp: the scripts dialog's rows and the
// buttons a selection allows.
#include "script/script_manager_dialog_list.h"

#include "script/recording_auto.h"
#include "script/script_library.h"
#include "script/session.h"
#include "script/session_file.h"

#include "platform/okt_resources.h"

#include <algorithm>
#include <cstring>

namespace {

void copy_row_text(uint8_t* to, const uint8_t* from)
{
    // The extra byte is the length itself; a full name of 255 characters takes 256 bytes, just the
    // size of the row's fields.
    std::memcpy(to, from, size_t(from[0]) + 1);
}

void add_resource_scripts(int16_t file, std::vector<LibraryScript>* rows)
{
    const int16_t saved = OktCurResFile();
    OktUseResFile(file);
    // Only ids and names are needed, so the resources are looked up without reading their data.
    // The setting is global and must be turned on again before leaving, as must the current file.
    OktSetResLoad(false);
    const int16_t count = OktCount1Resources(kScriptFirstChunkType);
    // Resource indexes start at 1, not 0.
    for (int16_t i = 1; i <= count; ++i) {
        LibraryScript row;
        OktGetResInfo(OktGet1IndResource(kScriptFirstChunkType, i), &row.id, nullptr, row.name);
        // A first chunk without a name is a recording not yet stored: it
        // cannot be chosen or deleted by name.
        if (OktResError() != 0 || row.name[0] == 0 || !is_library_chunk_id(row.id))
            continue;
        copy_row_text(row.shown, row.name);
        rows->push_back(row);
    }
    OktSetResLoad(true);
    OktUseResFile(saved);
}

void add_session_file_scripts(SessionFile* file, std::vector<LibraryScript>* rows)
{
    const Session* automatic = auto_record_session();
    const int16_t used = session_file_used_count(file);
    for (int16_t n = 0; n < used; ++n) {
        LibraryScript row;
        row.id = session_file_nth_used_entry(file, n);
        if (row.id < 0)
            continue;
        session_file_copy_entry_name(file, row.id, row.name);
        row.being_written = (session_file_entry_flags(file, row.id) & kEntryOpenForWriting) != 0;
        if (automatic && automatic->session_file == file && automatic->entry == row.id)
            OktGetIndString(row.shown, 1, kAutomaticRecordingTitle);
        else
            copy_row_text(row.shown, row.name);
        rows->push_back(row);
    }
}

} // namespace

bool counted_name_less(const uint8_t* a, const uint8_t* b)
{
    // Bytes are compared as unsigned values, without regard to language or case: "Zoo" comes
    // before "ant", since Z is 90 and a is 97.
    return std::lexicographical_compare(a + 1, a + 1 + a[0], b + 1, b + 1 + b[0]);
}

std::vector<LibraryScript> collect_library_scripts()
{
    std::vector<LibraryScript> rows;
    const SessionLibraryFiles& files = session_library_files();
    if (files.kind == kSessionFileEntry) {
        if (files.session_file)
            add_session_file_scripts(files.session_file, &rows);
    } else if (files.script_library >= 0) {
        add_resource_scripts(files.script_library, &rows);
    }
    // A stable sort, so rows with the same shown text keep their order in the library. With no
    // library open the vector is empty.
    std::stable_sort(rows.begin(), rows.end(), [](const LibraryScript& a, const LibraryScript& b) {
        return counted_name_less(a.shown, b.shown);
    });
    return rows;
}

// Everything is off without a selection, or for a resource library under a titled button. An entry
// still being written shows its size, and can be chosen only under a titled button; it can never
// be deleted, inspected or exported here.
ManagerButtons manager_buttons(const LibraryScript* selected, bool resource_library, int16_t button_title)
{
    ManagerButtons buttons;
    if (!selected || (resource_library && button_title != -1))
        return buttons;
    buttons.show_size = true;
    buttons.choose = !selected->being_written || button_title != -1;
    buttons.remove = buttons.info = buttons.save_text = !selected->being_written;
    return buttons;
}
