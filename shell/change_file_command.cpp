// shell/change_file_command.cpp: the "change_file" script command.
#include "shell/change_file_command.h"

#include <cstdio>
#include <span>

#include "raster/picture.h"
#include "script/recording.h"
#include "script/script_token.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "shell/document_window.h"
#include "shell/front_view.h"
#include "toolkit/stream_paths.h"

namespace {

constexpr char kChangeFileKeyword[] = "change_file";
// The payload: a counted string of up to 255 characters and its pad byte.
constexpr int32_t kChangeFilePayloadMax = 256;

// Reads the whole payload and the name in it; false for a damaged token.
bool read_change_file_name(Session* session, const ScriptToken& header, uint8_t* name, int32_t* position)
{
    *position = session_tell(session);
    const int32_t size = header.length - kScriptTokenHeaderSize;
    if (size < 0 || size > kChangeFilePayloadMax) {
        (void)session_skip_payload(session, header);
        return false;
    }
    uint8_t bytes[kChangeFilePayloadMax];
    if (session_get_payload(session, header, bytes) != kSessionReadDone)
        return false;
    ScriptPayloadReader reader(std::span<const uint8_t>(bytes, size_t(size)));
    return reader.counted_string(name, 256) && reader.remaining() == 0;
}

// Document names compare as the file system compares them: without case.
bool same_document_name(const uint8_t* a, const uint8_t* b)
{
    if (a[0] != b[0])
        return false;
    for (int i = 1; i <= a[0]; ++i)
        if (!ascii_equal_nocase(char(a[i]), char(b[i])))
            return false;
    return true;
}

void change_front_file(const uint8_t* name)
{
    for (CircularList* node = open_documents.next; node != &open_documents; node = node->next) {
        auto* document = static_cast<DocumentRecord*>(static_cast<FloaterRecord*>(node));
        if (same_document_name(document->file_name, name)) {
            // The switch records its own "change_file"; the command records
            // once, below, with the name it was given.
            const uint8_t was_suppressed = suppress_recording();
            activate_document(document);
            set_recording_suppressed(was_suppressed);
            break;
        }
    }
    // A name that matches nothing is recorded all the same, so the script
    // replays as it was written.
    record_change_file(name);
}

} // namespace

void record_change_file(const uint8_t* name)
{
    record_pstring_token(kChangeFileToken, name);
}

uint8_t script_change_file(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t)
{
    uint8_t name[256];
    int32_t position = 0;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword(kChangeFileKeyword, script_change_file);
        register_script_token(kChangeFileToken, script_change_file, kTokenNeedsPicture);
        set_script_token_flags(kChangeFileToken, kTokenRunSwitchesDocuments);
        return 1;
    case kScriptOpParseText:
        return script_parse_string(context.text, name) && script_parse_end_of_line(context.text) &&
               session_put_pstring_token(session, kChangeFileToken, name);
    case kScriptOpPrintText: {
        if (!read_change_file_name(session, *header, name, &position))
            return 0;
        char line[kTextLineMaxChars + 64];
        std::snprintf(line, sizeof line, "%s \"%.*s\"\n", kChangeFileKeyword, int(name[0]),
                      reinterpret_cast<const char*>(name + 1));
        return print_text(line);
    }
    case kScriptOpExecute:
        if (!read_change_file_name(session, *header, name, &position))
            return 0;
        change_front_file(name);
        return 1;
    case kScriptOpDescribe:
        if (!read_change_file_name(session, *header, name, &position))
            return 0;
        describe_param_bytes(kChangeFileLabel, position, header->length - kScriptTokenHeaderSize);
        return 1;
    }
    return 1;
}

void register_change_file_command()
{
    (void)script_change_file(kScriptOpRegister, nullptr, nullptr, ScriptContext{}, 0);
}
