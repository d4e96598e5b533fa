/*
 * Turns document commands such as open, close and save_as into script tokens, and tokens back into
 * commands. Each script_cmd handler serves one command and switches on the operation: it registers
 * itself, parses a text line into a token, prints a token as text, runs it or describes its
 * payload. The record functions build the same tokens when a command is carried out outside a
 * script. Writing, reading and describing a payload must agree on field order and sizes. File
 * names in open and save_as tokens are resolved against one allowed folder before use.
 */
#include "fileio/document_script_commands.h"

#include <cstdio>
#include <cstring>
#include <span>

#include "fileio/doccmds_services.h"
#include "fileio/document_commands.h"
#include "fileio/file_routing.h"
#include "platform/okt_files.h"
#include "raster/picture.h"
#include "script/player.h"
#include "script/recording.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"
#include "shell/document_window.h"
#include "shell/file_commands.h"
#include "shell/front_document.h"
#include "shell/loop_services.h"
#include "shell/menu_state.h"
#include "shell/window_title.h"
#include "toolkit/recorded_paths.h"

namespace {

// Registration and run-time flags of the tokens.
constexpr uint16_t kOpenRegistration = 0x0201, kCloneOpenRegistration = 0x0202, kPlainRegistration = 0x0002;
constexpr uint16_t kOpenAuxChoice = 0x0001; // the token holds the path choice
// Describe labels and the format menu.
constexpr int16_t kLabelPathChoice = 435, kLabelPath = 93, kLabelFlags = 95, kFormatMenu = 6;
// Token payloads above this are no tokens of these commands.
constexpr int32_t kDocumentTokenPayloadMax = 2 + 256 + 4;
// The limit for parsing and for the range shown by describe, so both change together.
constexpr int16_t kPathChoiceMax = 2;

using DocumentTokenSink = ScriptTokenSink;

using DocumentTokenPayload = ScriptTokenPayload<kDocumentTokenPayloadMax>;

// The size the path takes inside a token. Header lengths and describe offsets must both use it,
// not the bare text length.
int32_t stored_path_size(const uint8_t* text)
{
    return int32_t(counted_string_stored_size(text[0]));
}

// A C path as a token's counted path with '\' turned into ':'; false when
// it does not fit.
bool path_of_text(const char* path, uint8_t* out)
{
    const size_t length = std::strlen(path);
    // The length has to fit one byte. Longer paths are refused, not cut, since a shortened path
    // would name another file.
    if (length > 255)
        return false;
    out[0] = uint8_t(length);
    std::memcpy(out + 1, path, length);
    pstr_path_backslash_to_colon(out);
    return true;
}

uint8_t register_document_token(const char* keyword, int16_t id, uint16_t flags, uint16_t runtime,
                                ScriptHandler self)
{
    register_script_keyword(keyword, self);
    register_script_token(id, self, flags);
    // Zero means the token has no run-time flags, and then none are set.
    if (runtime != 0)
        set_script_token_flags(id, runtime);
    return 1;
}

// A recorded path as a file spec inside the allowed folder, named with
// ".RIF" when it has no extension; false when refused.
bool spec_of_recorded_path(const uint8_t* path, OktFileSpec* spec)
{
    int16_t volume = 0;
    int32_t folder = 0;
    // The base folder is looked up for each token, so it follows the start or end of a shared
    // session.
    recorded_path_folder(&volume, &folder);
    if (pstr_path_split_native(path, volume, folder, spec) != PathRefusal::kNone)
        return false;
    uint8_t bare[256];
    std::memcpy(bare, spec->name, size_t(spec->name[0]) + 1);
    strip_extension(bare);
    // If stripping changed nothing, there was no extension: "sketch" becomes "sketch.RIF", while
    // "sketch.tif" stays as it is.
    if (bare[0] == spec->name[0])
        append_extension(spec->name, kFileKindNative, false);
    return true;
}

// ---- open

struct OpenFields {
    int16_t choice = 0;
    uint8_t path[256] = {};
};

bool put_open_token(DocumentTokenSink& sink, const OpenFields& fields)
{
    // The length covers the header, the 2-byte choice and the stored path. A failed step ends the
    // chain, so nothing more is written after it.
    return sink.header(kTokenOpen, kOpenAuxChoice, 10 + stored_path_size(fields.path)) &&
           sink.word(fields.choice) && sink.counted(fields.path);
}

bool read_open_fields(DocumentTokenPayload& payload, const ScriptToken& header, OpenFields& fields)
{
    fields.choice = 0;
    // The choice word is present only if the header's aux bit says so. Without it the choice stays
    // 0 and the path comes first.
    if ((header.aux & kOpenAuxChoice) != 0 && !payload.reader.item(kItemWords16, &fields.choice, 2))
        return false;
    return payload.reader.counted_string(fields.path, sizeof fields.path) && payload.whole();
}

// Returns true in each case, so a refused path or a failed open does not count as a bad token.
bool run_open(const OpenFields& fields)
{
    OktFileSpec spec{};
    if (!spec_of_recorded_path(fields.path, &spec))
        return true; // refused: nothing outside the allowed folder is opened
    // The choice outlives this open: record_open_token puts the current value into the tokens it
    // records.
    open_path_choice() = fields.choice;
    if (open_document_and_show(&spec, true)) {
        // A sink without a session records the token. This happens only after a successful open,
        // and with the path as the script gave it, not the resolved one.
        DocumentTokenSink sink(nullptr);
        (void)put_open_token(sink, fields);
    }
    return true;
}

// ---- save_as

struct SaveAsFields {
    uint8_t path[256] = {};
    int16_t kind = 0, flags = 0;
};

bool put_save_as_token(DocumentTokenSink& sink, const SaveAsFields& fields)
{
    // The order is path, kind, flags. read_save_as_fields and the describe offsets in
    // script_cmd_save_as depend on it.
    return sink.header(kTokenSaveAs, 0, 12 + stored_path_size(fields.path)) && sink.counted(fields.path) &&
           sink.word(fields.kind) && sink.word(fields.flags);
}

bool read_save_as_fields(DocumentTokenPayload& payload, SaveAsFields& fields)
{
    return payload.reader.counted_string(fields.path, sizeof fields.path) &&
           payload.reader.item(kItemWords16, &fields.kind, 2) &&
           payload.reader.item(kItemWords16, &fields.flags, 2) && payload.whole();
}

bool run_save_as(const SaveAsFields& fields)
{
    DocumentRecord* document = front_document();
    OktFileSpec spec{};
    // With no document or a refused path, nothing is changed and the token still counts as
    // handled.
    if (document == nullptr || !spec_of_recorded_path(fields.path, &spec))
        return true;
    document->file_volume = spec.volume;
    document->file_parent = spec.parID;
    std::memset(document->file_name, 0, sizeof document->file_name);
    std::memcpy(document->file_name, spec.name, size_t(spec.name[0]) + 1);
    document->save_format = fields.kind;
    // Bit 1 is the uncompressed option and bit 0, passed on below, the format extra: flags 2 means
    // uncompressed without the extra.
    document->save_option = uint8_t((fields.flags >> 1) & 1);
    // Not asking is only a preference: save_document still shows the Save As dialog for an
    // untitled or clone name, or when the write fails.
    if (save_document(document, false, (fields.flags & 1) != 0)) {
        update_document_window_title(document->window, document);
        rebuild_image_menus();
        document->changed = 0;
    }
    update_menus();
    return true;
}

// The handlers of the tokens without payload. Those that write, close or
// reread a document's file are read past, not run, when they come from
// another site.
using BareAction = void (*)();

uint8_t bare_token(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t id,
                   const char* keyword, uint16_t runtime, bool touches_files, ScriptHandler self,
                   BareAction action)
{
    switch (op) {
    case kScriptOpRegister:
        return register_document_token(keyword, id, kPlainRegistration, runtime, self);
    case kScriptOpParseText: {
        // These commands take no arguments, so anything after the keyword is a parse failure.
        if (!script_parse_end_of_line(context.text))
            return 0;
        DocumentTokenSink sink(session);
        return sink.header(id, 0, kScriptTokenHeaderSize);
    }
    case kScriptOpPrintText: {
        // A length other than the bare header means a payload this command does not have, so the
        // token is refused.
        if (header->length != kScriptTokenHeaderSize)
            return 0;
        char line[64];
        std::snprintf(line, sizeof line, "%s\n", keyword);
        return print_text(line);
    }
    case kScriptOpExecute:
        if (header->length != kScriptTokenHeaderSize)
            return 0;
        // A skipped action still returns 1, so a token from another site counts as handled and not
        // as an error.
        if (!(touches_files && session_is_from_other_site(session)))
            action();
        return 1;
    case kScriptOpDescribe:
        return 1;
    }
    return 1;
}

void run_close()
{
    // Recorded only if the document really closed; a refused or cancelled close leaves no token.
    if (close_front_document())
        record_close_token();
}

void run_clone()
{
    clone_document(0, nullptr, true);
}

void run_save()
{
    command_file_save();
}

void run_revert()
{
    command_file_revert(true);
}

} // namespace

void recorded_path_folder(int16_t* volume, int32_t* folder)
{
    // The shared folder is used only while collaborating and only if one is found. Otherwise both
    // results come from the program's own folder.
    if (net_collaboration_state != 0 && collaboration_shared_folder(volume, folder))
        return;
    *volume = program_folder.volume;
    *folder = program_folder.dirID;
}

int16_t& open_path_choice()
{
    // Returned by reference, so run_open sets the value that record_open_token later reads.
    static int16_t choice = 0;
    return choice;
}

void record_open_token(const char* path)
{
    OpenFields fields;
    // A path over 255 characters cannot be held by a token, so the open goes unrecorded.
    if (!path_of_text(path, fields.path))
        return;
    fields.choice = open_path_choice();
    DocumentTokenSink sink(nullptr);
    (void)put_open_token(sink, fields);
}

void record_clone_open_token(const uint8_t* name)
{
    record_pstring_token(kTokenCloneOpen, name);
}

void record_close_token()
{
    record_token(kTokenClose);
}

void record_clone_token()
{
    record_token(kTokenClone);
}

void record_save_token()
{
    record_token(kTokenSave);
}

void record_revert_token()
{
    record_token(kTokenRevert);
}

void record_save_as_token(const char* path, int16_t kind, int16_t flags)
{
    // Kind and flags are stored as given. The caller has already packed the options into the flag
    // bits.
    SaveAsFields fields;
    if (!path_of_text(path, fields.path))
        return;
    fields.kind = kind;
    fields.flags = flags;
    DocumentTokenSink sink(nullptr);
    (void)put_save_as_token(sink, fields);
}

uint8_t script_cmd_open(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                        int16_t keyword_flag)
{
    OpenFields fields;
    DocumentTokenPayload payload;
    // Checks and unpacks the token for the operations that receive one. Registering and parsing
    // text must not call it, as they have no finished token to read.
    const auto read_all = [&] {
        return payload.read(session, *header) && read_open_fields(payload, *header, fields);
    };
    switch (op) {
    case kScriptOpRegister:
        // Two keywords share this handler, told apart by keyword_flag: 1 expects a convert_paths
        // value before the path, while plain "open" goes straight to the path and leaves the
        // choice at 0.
        register_script_keyword_unique("lumarti5_open", script_cmd_open, 1);
        register_script_keyword_unique("open", script_cmd_open, 0);
        register_script_token(kTokenOpen, script_cmd_open, kOpenRegistration);
        set_script_token_flags(kTokenOpen, kTokenRunSwitchesDocuments);
        return 1;
    case kScriptOpParseText: {
        if (keyword_flag != 0) {
            if (!script_parse_short(context.text, "convert_paths", &fields.choice, 0, -1))
                return 0;
            // Values 0 to 2 pass; 3 or -1 ends the parse with a bad-number error.
            if (fields.choice < 0 || fields.choice > kPathChoiceMax) {
                script_parse_fail(kParseBadNumber);
                return 0;
            }
        }
        if (!script_parse_string(context.text, fields.path) || !script_parse_end_of_line(context.text))
            return 0;
        DocumentTokenSink sink(session);
        return put_open_token(sink, fields);
    }
    case kScriptOpPrintText: {
        if (!read_all())
            return 0;
        char line[kTextLineMaxChars + 64];
        // The long keyword is printed even if the script said "open", so that the choice survives
        // a round trip through text. The path has no terminator, hence the explicit length.
        std::snprintf(line, sizeof line, "lumarti5_open convert_paths %d \"%.*s\"\n", fields.choice,
                      int(fields.path[0]), reinterpret_cast<const char*>(fields.path + 1));
        return print_text(line);
    }
    case kScriptOpExecute:
        return read_all() && run_open(fields);
    case kScriptOpDescribe: {
        if (!read_all())
            return 0;
        // Offsets run from the start of the payload. With a choice word the path begins 2 bytes
        // further on; without one it begins at once.
        int32_t at = payload.position;
        if ((header->aux & kOpenAuxChoice) != 0) {
            describe_param_short_range(kLabelPathChoice, at, 0, kPathChoiceMax);
            at += 2;
        }
        describe_param_bytes(kLabelPath, at, stored_path_size(fields.path));
        return 1;
    }
    }
    return 1;
}

uint8_t script_cmd_clone_open(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                              int16_t)
{
    uint8_t name[256] = {};
    DocumentTokenPayload payload;
    const auto read_all = [&] {
        return payload.read(session, *header) && payload.reader.counted_string(name, sizeof name) &&
               payload.whole();
    };
    switch (op) {
    case kScriptOpRegister:
        return register_document_token("clone_open", kTokenCloneOpen, kCloneOpenRegistration,
                                       kTokenRunSwitchesDocuments, script_cmd_clone_open);
    case kScriptOpParseText: {
        if (!script_parse_string(context.text, name) || !script_parse_end_of_line(context.text))
            return 0;
        DocumentTokenSink sink(session);
        // The payload is the counted name alone, so the length is the header plus the name's
        // stored size.
        return sink.header(kTokenCloneOpen, 0, kScriptTokenHeaderSize + stored_path_size(name)) &&
               sink.counted(name);
    }
    case kScriptOpPrintText: {
        if (!read_all())
            return 0;
        char line[kTextLineMaxChars + 32];
        std::snprintf(line, sizeof line, "clone_open \"%.*s\"\n", int(name[0]),
                      reinterpret_cast<const char*>(name + 1));
        return print_text(line);
    }
    case kScriptOpExecute: {
        if (!read_all())
            return 0;
        OktFileSpec spec{};
        // A name that gives no acceptable spec clones nothing, yet the token still counts as
        // handled.
        if (make_default_file_spec(&spec, name) == PathRefusal::kNone)
            clone_document(kCloneOpenFlag, &spec, true);
        return 1;
    }
    case kScriptOpDescribe:
        if (!read_all())
            return 0;
        describe_param_bytes(kLabelPath, payload.position, stored_path_size(name));
        return 1;
    }
    return 1;
}

uint8_t script_cmd_close(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t)
{
    // The true argument marks a command that touches files, so a close sent by another site is
    // passed over.
    return bare_token(op, session, header, context, kTokenClose, "close", kTokenRunSwitchesDocuments, true,
                      script_cmd_close, run_close);
}

uint8_t script_cmd_clone(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t)
{
    // False here lets a clone sent by another site run, unlike close, save and revert.
    return bare_token(op, session, header, context, kTokenClone, "clone", kTokenRunSwitchesDocuments, false,
                      script_cmd_clone, run_clone);
}

uint8_t script_cmd_save(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t)
{
    return bare_token(op, session, header, context, kTokenSave, "save", 0, true, script_cmd_save, run_save);
}

uint8_t script_cmd_revert(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t)
{
    // Reverting rereads the file and drops the current content, so it too is passed over when
    // another site sends it.
    return bare_token(op, session, header, context, kTokenRevert, "revert", 0, true, script_cmd_revert,
                      run_revert);
}

uint8_t script_cmd_save_as(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t)
{
    SaveAsFields fields;
    DocumentTokenPayload payload;
    const auto read_all = [&] {
        return payload.read(session, *header) && read_save_as_fields(payload, fields);
    };
    switch (op) {
    case kScriptOpRegister:
        return register_document_token("save_as", kTokenSaveAs, kPlainRegistration, 0, script_cmd_save_as);
    case kScriptOpParseText: {
        // The text order is path, type, flags, the same as in the token. Nothing is written until
        // the whole line has parsed.
        if (!script_parse_string(context.text, fields.path) ||
            !script_parse_short(context.text, "type", &fields.kind, -32767, 32767) ||
            !script_parse_short(context.text, "flags", &fields.flags, -32767, 32767) ||
            !script_parse_end_of_line(context.text))
            return 0;
        DocumentTokenSink sink(session);
        return put_save_as_token(sink, fields);
    }
    case kScriptOpPrintText: {
        if (!read_all())
            return 0;
        char line[kTextLineMaxChars + 64];
        std::snprintf(line, sizeof line, "save_as \"%.*s\" type %d flags %d\n", int(fields.path[0]),
                      reinterpret_cast<const char*>(fields.path + 1), fields.kind, fields.flags);
        return print_text(line);
    }
    // The token is read in full first, so a damaged one fails even when it comes from another
    // site. A sound one from there returns 1 without running.
    case kScriptOpExecute:
        // Another site never names a file this site overwrites.
        return read_all() && (session_is_from_other_site(session) || run_save_as(fields));
    case kScriptOpDescribe: {
        if (!read_all())
            return 0;
        // The kind follows the stored path and the flags come 2 bytes later: with a stored path of
        // 12 bytes they are at 12 and 14 from the payload's start.
        const int32_t at = payload.position + stored_path_size(fields.path);
        describe_param_bytes(kLabelPath, payload.position, stored_path_size(fields.path));
        describe_param_menu_choice(kFormatMenu, at, 0);
        describe_param_short_range(kLabelFlags, at + 2, -32767, 32767);
        return 1;
    }
    }
    return 1;
}
