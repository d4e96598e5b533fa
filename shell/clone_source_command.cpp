// shell/clone_source_command.cpp: "Set Clone Source" from the clone-source
// menu's documents, and its script command set_clone_source (token 76).
#include "shell/clone_source_command.h"

#include <cstdio>

#include "mosaic/clone_source.h"
#include "raster/picture.h"
#include "script/command_dispatch.h"
#include "script/player.h"
#include "script/recording.h"
#include "script/session.h"
#include "script/state_binding.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"
#include "shell/document_window.h"
#include "shell/menu_state.h"
#include "toolkit/counted_string.h"

namespace {

constexpr int kStateCloneSource = 128;
constexpr int16_t kNameLabel = 93;

// The first open document of that file name, or null: a name never opens a file.
DocumentRecord* open_document_named(const uint8_t* name)
{
    // The list is a ring through its head, which is a bare link and no document, so the walk must
    // stop there before the cast.
    for (CircularList* node = open_documents.next; node != &open_documents; node = node->next) {
        auto* document = static_cast<DocumentRecord*>(static_cast<FloaterRecord*>(node));
        if (pstr_equal(document->file_name, name))
            return document;
    }
    return nullptr;
}

// Shared by printing, executing and describing, so all three accept the same payloads. `position`
// is written even when the read fails; callers use it only after success.
bool read_name(Session* session, const ScriptToken& header, uint8_t* name, int32_t* position)
{
    ScriptTokenPayload<258> payload;
    const bool ok =
        payload.read(session, header) && payload.reader.counted_string(name, 256) && payload.whole();
    *position = payload.position;
    return ok;
}

void execute_set_clone_source(const Session* session, const uint8_t* name)
{
    // A peer's choice must not undo the clone point this site has just set.
    if (session_is_from_other_site(session) && clone_point_set != 0)
        return;
    // Goes straight to set_clone_source_document: set_clone_source would record the command again
    // while it is being replayed.
    if (DocumentRecord* document = open_document_named(name))
        set_clone_source_document(document);
}

// Reports the command as handled even with a null document, which set_clone_source ignores.
bool set_clone_source_routine(const CommandCall& call)
{
    set_clone_source(call.document);
    return true;
}

} // namespace

void set_clone_source(DocumentRecord* document)
{
    if (document == nullptr)
        return;
    // The source changes first, because the state objects and the menu rebuilt below are to show
    // the new one.
    set_clone_source_document(document);
    record_set_clone_source(document->file_name);
    redraw_state_objects(kStateCloneSource, true);
    // The clone-source menu checks its item for the new source when rebuilt.
    rebuild_image_menus();
    if (tracing_paper_on != 0)
        invalidate_document_windows();
}

void record_set_clone_source(const uint8_t* name)
{
    record_pstring_token(kTokenSetCloneSource, name);
}

// Returns 0 when text does not parse or a payload cannot be read, and 1 otherwise, also for
// operations not listed here.
uint8_t script_cmd_set_clone_source(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                    int16_t)
{
    uint8_t name[256] = {};
    int32_t position = 0;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("set_clone_source", script_cmd_set_clone_source);
        register_script_token(kTokenSetCloneSource, script_cmd_set_clone_source, kTokenNeedsPicture);
        return 1;
    case kScriptOpParseText:
        // The token is stored only after both the string and the end of the line have parsed, so a
        // line with trailing text leaves nothing in the session.
        return script_parse_string(context.text, name) && script_parse_end_of_line(context.text) &&
               session_put_pstring_token(session, kTokenSetCloneSource, name);
    case kScriptOpPrintText: {
        if (!read_name(session, *header, name, &position))
            return 0;
        // The longest name has 255 characters; with 18 before it, 2 after it and the terminator
        // that makes 276 bytes. The precision comes from the length byte, as counted strings need
        // no terminator.
        char line[300];
        std::snprintf(line, sizeof line, "set_clone_source \"%.*s\"\n", int(name[0]),
                      reinterpret_cast<const char*>(name + 1));
        return print_text(line);
    }
    case kScriptOpExecute:
        if (!read_name(session, *header, name, &position))
            return 0;
        // A name that matches no open document still counts as success, so replay goes on.
        execute_set_clone_source(session, name);
        return 1;
    case kScriptOpDescribe:
        if (!read_name(session, *header, name, &position))
            return 0;
        // The name itself is not used; reading it proves the payload sound and yields the position
        // to describe.
        describe_param_bytes(kNameLabel, position, header->length - kScriptTokenHeaderSize);
        return 1;
    }
    return 1;
}

void bind_clone_source_command()
{
    bind_command_routine("set_clone_source", set_clone_source_routine);
}
