// materials/weave_library_tokens.cpp: "weaving" (token 108) and
// "weave_body" (168).
#include <cstdio>
#include <cstring>
#include <span>

#include "materials/library_body.h"
#include "materials/library_dialog.h"
#include "materials/library_kinds.h"
#include "materials/library_lookup.h"
#include "materials/weave_library.h"
#include "materials/weave_library_internal.h"
#include "platform/okt_text.h"
#include "script/player.h"
#include "script/session.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "shell/alerts.h"

namespace {

// Sets only the player's abort flag. Callers pair it with a false return, which script_weaving
// passes on as a 0 result of the execute operation.
void weave_stop_playback()
{
    playback_state().abort = 1;
}

// Runs load_weave_from_library in check mode, so the empty span given as the body is never stored.
bool weave_holds(const uint8_t* library, int16_t volume, int32_t folder, const uint8_t* weave)
{
    return load_weave_from_library(true, library, volume, folder, weave, {});
}

void weave_file_name_of(const uint8_t* library, uint8_t* out)
{
    // The length byte is copied with the text. `out` must be a 256-byte buffer because
    // library_file_name rewrites the name in place and may lengthen it with the extension.
    std::memcpy(out, library, size_t(library[0]) + 1);
    library_file_name(out);
}

// Step 2: while a collaboration session runs, a weave the open folder lacks
// is looked for in the session's folder. True to go on to step 4 (the
// library is open there), false to go on to step 3; `failed` when the
// playback stops.
bool weave_play_from_shared_folder(const uint8_t* library, const uint8_t* weave, LibraryFolderRef shared,
                                   bool* failed)
{
    const int16_t volume = weave_library_volume();
    const int32_t folder = weave_library_folder();
    // The open library's folder has priority: the shared folder counts only when the weave is
    // missing here and present there. If neither has it, false without `failed` sends weave_play
    // on to the open folder.
    if (weave_holds(library, volume, folder, weave) ||
        !weave_holds(library, shared.volume, shared.folder_id, weave))
        return false;
    uint8_t file_name[256];
    weave_file_name_of(library, file_name);
    // Volume and folder are compared along with the name, since a file of the same name in another
    // folder is a different library. On a full match nothing needs reopening.
    if (OktIdenticalString(file_name, weave_library_name()) && shared.volume == volume &&
        shared.folder_id == folder)
        return true;
    if (!open_weave_library_alerting(file_name, shared.volume, shared.folder_id, 0)) {
        // The previous library stays open.
        weave_stop_playback();
        *failed = true;
        return false;
    }
    // The cells still show the previous library; they must be rebuilt before weave_play looks the
    // weave up by name.
    refresh_weave_selector();
    return true;
}

// Replays a recorded choice. During a collaboration session a missing weave is sought in the
// shared folder and no dialog appears; outside one, the user is asked for it. Both normal paths
// end by selecting the weave and recording the choice again through select_weave.
bool weave_play(const uint8_t* library, const uint8_t* weave)
{
    const int16_t volume = weave_library_volume();
    const int32_t folder = weave_library_folder();
    LibraryFolderRef shared{};
    bool library_ready = false;
    if (collaboration_library_folder(&shared)) {
        bool failed = false;
        library_ready = weave_play_from_shared_folder(library, weave, shared, &failed);
        if (failed)
            return false;
    } else if (!weave_holds(library, volume, folder, weave)) {
        if (!library_item_name_dialog(kLibraryKindWeaves, weave, 0)) {
            weave_stop_playback();
            return false;
        }
        // After the dialog, the library and weave that are now current are recorded, not the names
        // from the token.
        select_weave(weave_library_name(), current_weave_name());
        return true;
    }
    if (!library_ready) {
        uint8_t file_name[256];
        weave_file_name_of(library, file_name);
        // Comparing names is enough here, because `volume` and `folder` were taken from the open
        // library itself.
        if (!OktIdenticalString(file_name, weave_library_name())) {
            if (!open_weave_library_alerting(file_name, volume, folder, 0)) {
                // The file name is set as parameter 1 before the alert that shows it. The open
                // itself was silent (alert 0), so this is the only message.
                set_alert_param(1, file_name);
                (void)alert_message(kAlertWeavePlayedLibrary);
                weave_stop_playback();
                return false;
            }
            refresh_weave_selector();
        }
    }
    show_weave_in_selector(weave);
    // Whether it was open already or has just been opened, the open library supplies the name that
    // is recorded.
    select_weave(weave_library_name(), weave);
    return true;
}

void weave_body_recorded_name(uint8_t* name)
{
    canonical_library_name(name);
}

bool weave_body_execute(const uint8_t* library, const uint8_t* weave, std::span<uint8_t> body)
{
    // What another site sends during a collaboration session goes to the
    // session's own folder, never into the user's libraries.
    if (LibraryFolderRef shared{}; collaboration_library_folder(&shared))
        return load_weave_from_library(false, library, shared.volume, shared.folder_id, weave, body);
    // Outside a session the body goes into the folder of the open library, but into the file named
    // by `library`, which need not be the open one.
    return load_weave_from_library(false, library, weave_library_volume(), weave_library_folder(), weave,
                                   body);
}

const LibraryBodyKind kWeaveBodyKindRow{kTokenWeaveBody,    "weave_body",     kTokenFlagHeaderLike,
                                        kWeaveLibraryLabel, kWeaveNameLabel,  weave_body_recorded_name,
                                        weave_body_execute, script_weave_body};

} // namespace

uint8_t script_weaving(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t)
{
    LibraryChoiceForm form;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("weaving", script_weaving);
        register_script_token(kTokenWeaving, script_weaving, kTokenFlagHeaderLike | kTokenNamesItem);
        return 1;
    case kScriptOpParseText:
        // Both strings and the end of the line must parse before anything is put into the session,
        // so a malformed line leaves no token.
        if (!script_parse_string(context.text, form.library) ||
            !script_parse_string(context.text, form.item) || !script_parse_end_of_line(context.text))
            return 0;
        canonical_library_name(form.library);
        // The text form holds the weave name in Windows characters and the token in Mac
        // characters; printing converts it back.
        OktWinToMacText(form.item);
        return put_library_choice(session, kTokenWeaving, form.library, form.item);
    case kScriptOpPrintText: {
        if (!read_library_choice(session, *header, &form))
            return 0;
        OktMacToWinText(form.item);
        // Two counted strings of up to 255 bytes, 14 fixed characters and the NUL need 525 bytes,
        // so 600 is enough. The precisions come from the length bytes, as the names are not
        // NUL-terminated.
        char line[600];
        std::snprintf(line, sizeof line, "weaving \"%.*s\" \"%.*s\"\n", int(form.library[0]),
                      reinterpret_cast<const char*>(form.library + 1), int(form.item[0]),
                      reinterpret_cast<const char*>(form.item + 1));
        return print_text(line);
    }
    case kScriptOpExecute:
        if (!read_library_choice(session, *header, &form))
            return 0;
        return weave_play(form.library, form.item) ? 1 : 0;
    case kScriptOpDescribe:
        if (!read_library_choice(session, *header, &form))
            return 0;
        describe_library_choice(form, kWeaveLibraryLabel, kWeaveNameLabel);
        return 1;
    }
    // Operations without a case here count as successful.
    return 1;
}

uint8_t script_weave_body(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t)
{
    return library_body_script_op(kWeaveBodyKindRow, op, session, header, context);
}
