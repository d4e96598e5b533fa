// script/script_library_text.cpp: importing and exporting library scripts.
#include "script/script_library_text.h"

#include "script/script_icons.h"
#include "script/script_library.h"
#include "script/script_library_scripts.h"
#include "script/session.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"

bool import_script_from_text(const OktFileSpec& text_file, const uint8_t* name)
{
    Session* session = session_create(session_library_files().kind, 1);
    if (!session)
        return false;
    // The result is held rather than returned at once, because a failed import must still reach
    // the removal of its storage and the free below.
    const bool imported = session_import_text_file(session, text_file);
    session_flush(session);
    // A script of the same name that the user agreed to replace goes only
    // once its successor is stored and named.
    const int16_t replaced = find_script_by_name(name);
    // The order matters, as the first failure stops the chain: the old script is not deleted until
    // the new one is written, named and has its icon. If delete_script refuses the old one, for
    // instance an entry the palette shows, the import fails and the new script is removed.
    const bool stored = imported && !session->write_failed && name_library_script(session, name) &&
                        store_blank_session_icon(session, name) &&
                        (replaced < 0 || delete_script(replaced)) && write_library_index(*session);
    if (!stored) {
        // Removes the partial or unwanted new script, then writes the map or index again so that
        // it matches.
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
    // The result is kept so that the session is closed and freed after a failed export too.
    const bool written = session_export_text_file(session, text_file);
    session_close(session);
    session_free(session);
    return written;
}
