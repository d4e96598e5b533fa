// materials/paper_library_tokens.cpp: the script commands "texture" (the
// paper choice, token 8) and "paper_body" (a whole paper, token 165).
#include <cstdio>
#include <cstring>

#include "materials/library_body.h"
#include "materials/library_lookup.h"
#include "materials/paper_grain.h"
#include "materials/paper_library.h"
#include "materials/paper_library_internal.h"
#include "platform/okt_memory.h"
#include "platform/okt_text.h"
#include "script/player.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"
#include "shell/alerts.h"
#include "toolkit/counted_string.h"

namespace {

// Carries paper choices and whole papers between the program and its scripts. script_texture
// serves each operation on the "texture" token, whose payload is two counted strings, the library
// and then the paper; encode_texture_payload and decode_texture_payload must keep to that same
// layout. Library names go through library_name_for_recording before they are written and
// library_name_for_playback before they are looked up. Playback finds the library through the
// callbacks in kPaperLookup, while "paper_body" leaves its operations to the shared library code,
// described by kPaperBodyKind.
constexpr uint16_t kTextureFlags = 0x0201;
constexpr uint16_t kPaperBodyFlags = 0x0001;
constexpr int16_t kLibraryNameLabel = 225;
constexpr int16_t kPaperNameLabel = 226;

// ---- Playback lookup

bool paper_library_holds(const uint8_t* library, int16_t volume, int32_t folder, const uint8_t* item)
{
    // Passes true and no resource, where add_paper_body calls the same function with false and a
    // new body.
    return load_paper_from_library(true, library, volume, folder, item, nullptr);
}

LibraryFolderRef paper_library_folder_ref()
{
    return LibraryFolderRef{paper_library_volume(), paper_library_folder()};
}

bool open_paper_library_for_playback(const uint8_t* library, int16_t volume, int32_t folder)
{
    // The name can come from a script, so it is confined to the folder first; a refused name does
    // not reach the open call. The current paper is reloaded once the new library is open.
    if (!confine_paper_library_name(library, volume, folder) ||
        !open_paper_library_file(library, volume, folder))
        return false;
    reload_current_paper(nullptr, 0, 0);
    return true;
}

constexpr LibraryLookupKind kPaperLookup{kPaperLibraryKind, paper_library_holds, paper_library_name,
                                         paper_library_folder_ref, open_paper_library_for_playback};

// False stops playback and leaves the selection alone. A skipped token still counts as done, keeps
// the current paper and returns true.
bool execute_texture(const uint8_t* library, const uint8_t* paper, const ScriptPlayer* player)
{
    CountedString file_name{};
    // The name is adapted in place, so the work is done on a copy and the token's own string stays
    // as it was.
    pstr_copy(file_name, library);
    library_name_for_playback(file_name, kPaperLibraryFileType);
    switch (find_library_for_playback(kPaperLookup, file_name, paper, player)) {
    case LibraryLookupResult::Fail:
        playback_state().abort = 1;
        return false;
    case LibraryLookupResult::Skip:
        break;
    case LibraryLookupResult::Select:
        // A paper that is already current is not loaded a second time here.
        if (!pstr_equal(paper, current_paper_name()))
            (void)load_paper_with_defaults(paper);
        // When playback is mapped to a selection, the paper takes the mapping's horizontal scale.
        // It is then loaded again, even if its name matched above, because the scale was set after
        // the earlier load.
        if (player != nullptr && player->map_to_selection != 0) {
            set_paper_scale(player->mapping.scaleX);
            CountedString name{};
            pstr_copy(name, current_paper_name());
            (void)load_paper(name);
        }
        break;
    }
    select_paper(paper_library_name(), current_paper_name(), nullptr, nullptr, 0, 0);
    return true;
}

bool put_texture_token(Session* session, const uint8_t* library, const uint8_t* paper)
{
    const std::vector<uint8_t> payload = encode_texture_payload(library, paper);
    ScriptTokenSink sink(session);
    // The header states the full length, its own size plus the payload, so the payload is encoded
    // before anything is written. If the header fails, the payload is not put.
    return sink.header(kTokenTexture, 0, int32_t(kScriptTokenHeaderSize + payload.size())) &&
           sink.put(payload.data(), int32_t(payload.size()), kItemBytes);
}

// ---- "paper_body"

void paper_body_recorded_name(uint8_t* name)
{
    library_name_for_recording(name);
}

bool add_paper_body(const uint8_t* library, const uint8_t* item, std::span<uint8_t> body)
{
    // The body is the paper as a library stores it; its header must name
    // exactly the bytes that came.
    if (!paper_body_is_whole(body.data(), body.size(), false))
        return false;
    OktHandle resource = OktNewHandle(int32_t(body.size()));
    if (resource == nullptr || *resource == nullptr) {
        (void)alert_message(kPaperAlertNoMemory);
        return false;
    }
    // The copy fits because the block was allocated with the body's own size, which was checked
    // against the body's header above.
    std::memcpy(*resource, body.data(), body.size());
    return load_paper_from_library(false, library, paper_library_volume(), paper_library_folder(), item,
                                   resource);
}

constexpr LibraryBodyKind kPaperBodyKind{kTokenPaperBody,   "paper_body",     kPaperBodyFlags,
                                         kLibraryNameLabel, kPaperNameLabel,  paper_body_recorded_name,
                                         add_paper_body,    script_paper_body};

} // namespace

std::vector<uint8_t> encode_texture_payload(const uint8_t* library, const uint8_t* paper)
{
    std::vector<uint8_t> out(counted_string_stored_size(library[0]) + counted_string_stored_size(paper[0]));
    store_counted_string(library, out.data());
    // The paper starts after the library's stored size, the same function that sized the buffer,
    // and not simply after its length byte and characters.
    store_counted_string(paper, out.data() + counted_string_stored_size(library[0]));
    return out;
}

// Refuses a payload with bytes left over after the second string. When the paper string fails,
// `library` may already be filled, so use the outputs only on true. Each buffer must hold 256
// bytes, a length byte and up to 255 characters.
bool decode_texture_payload(const uint8_t* payload, size_t size, uint8_t* library, uint8_t* paper)
{
    ScriptPayloadReader reader(std::span<const uint8_t>(payload, size));
    return reader.counted_string(library, 256) && reader.counted_string(paper, 256) &&
           reader.remaining() == 0;
}

// Copies the library name because the recording form is made in place. A failed write is not
// reported to the caller.
void record_texture_change(Session* session, const uint8_t* library, const uint8_t* paper)
{
    CountedString recorded{};
    pstr_copy(recorded, library);
    library_name_for_recording(recorded);
    (void)put_texture_token(session, recorded, paper);
}

uint8_t script_texture(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t)
{
    CountedString library{};
    CountedString paper{};
    ScriptTokenPayload<2 * 258> payload;
    // Fills `library` and `paper` for the print, describe and execute operations; decoding is
    // skipped when the payload cannot be read.
    const auto read = [&] {
        return payload.read(session, *header) &&
               decode_texture_payload(payload.bytes, size_t(payload.size), library, paper);
    };
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("texture", script_texture);
        register_script_token(kTokenTexture, script_texture, kTextureFlags);
        return 1;
    case kScriptOpParseText:
        if (context.text == nullptr || !script_parse_string(context.text, library) ||
            !script_parse_string(context.text, paper) || !script_parse_end_of_line(context.text))
            return 0;
        // Conversion waits until the whole line has parsed, so a malformed line writes no token.
        // The paper name is stored in Mac text, and printing turns it back.
        library_name_for_recording(library);
        OktWinToMacText(paper);
        return put_texture_token(session, library, paper);
    case kScriptOpPrintText: {
        if (!read())
            return 0;
        OktMacToWinText(paper);
        // The longest line fits: 14 fixed characters, two names of 255 and the closing zero make
        // 525 bytes. The precision arguments are needed because counted strings carry a length and
        // no terminator.
        char line[600];
        std::snprintf(line, sizeof line, "texture \"%.*s\" \"%.*s\"\n", int(library[0]),
                      reinterpret_cast<const char*>(library + 1), int(paper[0]),
                      reinterpret_cast<const char*>(paper + 1));
        return print_text(line);
    }
    case kScriptOpDescribe: {
        if (!read())
            return 0;
        const int32_t library_size = int32_t(counted_string_stored_size(library[0]));
        describe_param_bytes(kLibraryNameLabel, payload.position, library_size);
        // The paper takes what the library leaves: in a 24-byte payload with a 10-byte library, it
        // covers 14 bytes from offset 10. This is exact because decoding refuses left-over bytes.
        describe_param_bytes(kPaperNameLabel, payload.position + library_size, payload.size - library_size);
        return 1;
    }
    case kScriptOpExecute:
        // An unreadable payload returns 0 before the current paper or the playback state is
        // touched.
        return read() && execute_texture(library, paper, context.player);
    }
    return 1;
}

uint8_t script_paper_body(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t)
{
    return library_body_script_op(kPaperBodyKind, op, session, header, context);
}
