// The portfolio's script tokens: "portfolio_change" (102), "portfolio_place"
// (103) and "floater_body" (170).
#include "materials/portfolio_library.h"

#include <cstdio>
#include <cstring>
#include <span>
#include <string>

#include "materials/library_body.h"
#include "materials/library_dialog.h"
#include "materials/library_file.h"
#include "materials/library_kinds.h"
#include "materials/library_lookup.h"
#include "materials/portfolio_library_internal.h"
#include "platform/okt_fixmath.h"
#include "script/player.h"
#include "script/script_registry.h"
#include "script/script_token.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"

namespace {

// Carries three script tokens between their text form, their recorded bytes and their effect. Each
// command answers one operation per call: register, parse, print, execute or describe. For the
// change and place tokens, the last three share one payload reader, so reader and writer must
// agree on the layout. Executing a change opens a library, and a later place looks for its item in
// that library or in one of the same name in another folder. The body token goes through the
// shared library body code, steered by a descriptor.
constexpr int32_t kPortfolioNamePayloadMax = 256;
// Two 16-bit coordinates, then a counted name of at most 256 bytes: the length byte and up to 255
// characters.
constexpr int32_t kPortfolioPlacePayloadMax = 4 + 256;

// An exact match of length and bytes, so names that differ only in case are different libraries.
bool portfolio_token_same(const uint8_t* a, const uint8_t* b)
{
    return a[0] == b[0] && std::memcmp(a + 1, b + 1, a[0]) == 0;
}

// Takes the length from the first byte, so the name needs no terminating zero.
std::string portfolio_text(const uint8_t* counted)
{
    return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

// ---- portfolio_change

bool read_portfolio_change(Session* session, const ScriptToken& header, uint8_t* name, int32_t* position,
                           int32_t* size)
{
    ScriptTokenPayload<kPortfolioNamePayloadMax> payload;
    if (!payload.read(session, header))
        return false;
    *position = payload.position;
    *size = payload.size;
    return payload.reader.counted_string(name, 256) && payload.whole();
}

bool parse_portfolio_change(Session* session, const char** cursor)
{
    uint8_t name[256] = {};
    // The rest of the line must be empty before anything is recorded, so a malformed line leaves
    // no token behind.
    if (!script_parse_string(cursor, name) || !script_parse_end_of_line(cursor))
        return false;
    record_portfolio_change(session, name);
    return true;
}

bool open_portfolio_there(const uint8_t* name, LibraryFolderRef folder)
{
    // A missing folder is marked by its volume. It counts as a failed attempt, and the caller goes
    // on to its next folder.
    if (folder.volume == kMissingLibraryFolderVolume)
        return false;
    return open_portfolio_library_file(name, folder.volume, folder.folder_id);
}

// Tries the folders in a fixed order: the legacy ones for old scripts, then the collaboration
// folder, then the current library's own folder. Every path returns true, so a library that can't
// be opened doesn't make the command fail.
bool execute_portfolio_change(const uint8_t* recorded, const ScriptPlayer* player)
{
    PortfolioLibraryState& state = g_portfolio_library;
    uint8_t name[256] = {};
    portfolio_name_for_playback(recorded, name);
    // Applies only while a player runs a script of version 6 or lower and at least one legacy
    // folder exists.
    if (player != nullptr && player->script_version < 7 && any_legacy_library_folder()) {
        // For an old script the name alone isn't enough: the open library must also come from a
        // legacy folder, or the legacy folders are tried in index order.
        if (portfolio_token_same(name, state.name) && is_legacy_library_folder(state.volume, state.folder))
            return true;
        for (int index = 0; index < kLegacyLibraryFolders; ++index)
            if (open_portfolio_there(name, legacy_library_folder(index)))
                return true;
    }
    // From here on the name decides: an open library of that name is kept, whichever folder it
    // came from.
    if (portfolio_token_same(name, state.name))
        return true;
    LibraryFolderRef collaboration;
    if (collaboration_library_folder(&collaboration) && open_portfolio_there(name, collaboration))
        return true;
    // The last attempt looks beside the current library. The selection moves only if the file
    // opened.
    if (open_portfolio_library_file(name, state.volume, state.folder))
        select_portfolio_library(state.name);
    refresh_portfolio_list();
    return true;
}

// ---- portfolio_place

struct PortfolioPlaceRead {
    int16_t x = 0, y = 0;
    uint8_t name[256] = {};
    // The payload's position in the recording; the describe operation adds each field's offset to
    // it.
    int32_t position = 0;
    int32_t name_size = 0;
};

bool read_portfolio_place(Session* session, const ScriptToken& header, PortfolioPlaceRead* read)
{
    ScriptTokenPayload<kPortfolioPlacePayloadMax> payload;
    if (!payload.read(session, header))
        return false;
    read->position = payload.position;
    // The reading order x, y, name is the token's layout. parse_portfolio_place and the recorder
    // in the placing code write the same order.
    if (!payload.reader.item(kItemWords16, &read->x, 2) || !payload.reader.item(kItemWords16, &read->y, 2) ||
        !payload.reader.counted_string(read->name, sizeof read->name))
        return false;
    // The bytes the name takes up in the payload, worked out from its length byte.
    read->name_size = int32_t(counted_string_stored_size(read->name[0]));
    return payload.whole();
}

bool parse_portfolio_place(Session* session, const char** cursor)
{
    uint8_t name[256] = {};
    int16_t x = 0, y = 0;
    // The text gives the name before the coordinates, while the token stores it after them.
    // Nothing is written until the whole line has been accepted.
    if (!script_parse_string(cursor, name) ||
        !script_parse_short(cursor, "x", &x, -kPortfolioPlaceCoordinateMax, kPortfolioPlaceCoordinateMax) ||
        !script_parse_short(cursor, "y", &y, -kPortfolioPlaceCoordinateMax, kPortfolioPlaceCoordinateMax) ||
        !script_parse_end_of_line(cursor))
        return false;
    ScriptTokenSink sink(session);
    // The header carries the full length, so it is worked out before the first write; the 4 covers
    // the two coordinate words.
    const auto length = int32_t(kScriptTokenHeaderSize + 4 + counted_string_stored_size(name[0]));
    return sink.header(kPortfolioPlaceToken, 0, length) && sink.word(x) && sink.word(y) && sink.counted(name);
}

// Asks whether a library in the given folder has the item. No body is handed over, unlike in
// portfolio_body_execute.
bool portfolio_holds(const uint8_t* library, int16_t volume, int32_t folder, const uint8_t* item)
{
    return load_portfolio_item_from_library(true, library, volume, folder, item, nullptr, 0);
}

bool place_current(const uint8_t* name, OktPoint point)
{
    PortfolioLibraryState& state = g_portfolio_library;
    std::memmove(state.item_name, name, size_t(name[0]) + 1);
    // The old address belongs to the previous item, so it is cleared and the placement looks the
    // new name up. The placement's own result is dropped, and playback goes on.
    state.item_address = kNoRecordAddress;
    (void)place_portfolio_item(point, state.item_name, &state.item_address);
    return true;
}

// Finds a library that holds the item, switches to it if needed, then places. When a library that
// should be opened fails to open, or the final dialog is declined, playback is aborted.
bool execute_portfolio_place(const PortfolioPlaceRead& read, const ScriptPlayer* player)
{
    PortfolioLibraryState& state = g_portfolio_library;
    // The point stores the vertical coordinate first, hence y before x.
    OktPoint point{read.y, read.x};
    if (player != nullptr && player->map_to_selection)
        player->mapping.MapMacPoint(point);
    uint8_t library[256] = {};
    // Keeps the library's name in a local buffer, because opening a library can replace the shared
    // state while the name is still needed.
    std::memcpy(library, state.name, size_t(state.name[0]) + 1);
    if (player != nullptr && player->script_version < 7 && any_legacy_library_folder()) {
        for (int index = 0; index < kLegacyLibraryFolders; ++index) {
            const LibraryFolderRef folder = legacy_library_folder(index);
            if (folder.volume == kMissingLibraryFolderVolume ||
                !portfolio_holds(library, folder.volume, folder.folder_id, read.name))
                continue;
            // The library is reopened only when the folder that holds the item isn't the one
            // already in use.
            if (folder.volume != state.volume || folder.folder_id != state.folder) {
                if (!open_portfolio_library_file(library, folder.volume, folder.folder_id)) {
                    playback_state().abort = 1;
                    return false;
                }
                refresh_portfolio_list();
            }
            return place_current(read.name, point);
        }
    }
    LibraryFolderRef collaboration;
    if (collaboration_library_folder(&collaboration)) {
        // The open library has priority. The collaboration folder is used only when the item is
        // missing from the first and present in the second.
        if (!portfolio_holds(library, state.volume, state.folder, read.name) &&
            portfolio_holds(library, collaboration.volume, collaboration.folder_id, read.name)) {
            if (!open_portfolio_library_file(library, collaboration.volume, collaboration.folder_id)) {
                playback_state().abort = 1;
                return false;
            }
            refresh_portfolio_list();
        }
        return place_current(read.name, point);
    }
    if (state.file != nullptr) {
        RecordAddress address = kNoRecordAddress;
        // The address found here only proves that the item exists; place_current clears the shared
        // one and the lookup runs again.
        if (find_library_item_address(state.file, read.name, &address))
            return place_current(read.name, point);
    }
    // The last resort is to ask the user. A true result ends the command as a success without
    // placing anything here.
    if (library_item_name_dialog(kPortfolioLibraryKind, read.name, 0))
        return true;
    playback_state().abort = 1;
    return false;
}

// ---- floater_body

void portfolio_body_recorded_name(uint8_t* name)
{
    uint8_t recorded[256] = {};
    portfolio_name_for_recording(name, recorded);
    std::memcpy(name, recorded, size_t(recorded[0]) + 1);
}

// Hands the recorded bytes over for the named item, using the folder of the portfolio's current
// library.
bool portfolio_body_execute(const uint8_t* library, const uint8_t* item, std::span<uint8_t> body)
{
    return load_portfolio_item_from_library(false, library, portfolio_library_volume(),
                                            portfolio_library_folder(), item, body.data(), body.size());
}

// Declared ahead because the descriptor below needs the handler's address, while the handler leads
// back to the descriptor through floater_body_command.
uint8_t floater_body_handler(ScriptOp operation, Session* session, ScriptToken* header, ScriptContext context,
                             int16_t keyword_flag);

const LibraryBodyKind kFloaterBodyKind{kFloaterBodyToken,      "floater_body",
                                       kFloaterBodyTokenFlags, kFloaterBodyLibraryParam,
                                       kFloaterBodyNameParam,  portfolio_body_recorded_name,
                                       portfolio_body_execute, floater_body_handler};

uint8_t floater_body_handler(ScriptOp operation, Session* session, ScriptToken* header, ScriptContext context,
                             int16_t keyword_flag)
{
    return floater_body_command(operation, session, header, context, keyword_flag);
}

} // namespace

uint8_t portfolio_change_command(ScriptOp operation, Session* session, ScriptToken* header,
                                 ScriptContext context, int16_t)
{
    // The locals stand before the switch because C++ doesn't allow a jump to a case label past an
    // initialised variable in the same scope.
    uint8_t name[256] = {};
    int32_t position = 0, size = 0;
    switch (operation) {
    case kScriptOpRegister:
        register_script_keyword("portfolio_change", portfolio_change_command);
        register_script_token(kPortfolioChangeToken, portfolio_change_command, kPortfolioChangeTokenFlags);
        return 1;
    case kScriptOpParseText:
        return parse_portfolio_change(session, context.text);
    case kScriptOpPrintText:
        // A payload that can't be read gives 0 and prints nothing; the && also keeps the name from
        // being used in that case.
        return read_portfolio_change(session, *header, name, &position, &size) &&
               print_text(("portfolio_change \"" + portfolio_text(name) + "\"\n").c_str());
    case kScriptOpExecute:
        return read_portfolio_change(session, *header, name, &position, &size) &&
               execute_portfolio_change(name, context.player);
    case kScriptOpDescribe:
        if (!read_portfolio_change(session, *header, name, &position, &size))
            return 0;
        // The name is the whole payload, so the parameter covers it from its first byte to its
        // last.
        describe_param_bytes(kPortfolioChangeParam, position, size);
        return 1;
    }
    // Operations without a case of their own count as handled.
    return 1;
}

uint8_t portfolio_place_command(ScriptOp operation, Session* session, ScriptToken* header,
                                ScriptContext context, int16_t)
{
    PortfolioPlaceRead read;
    switch (operation) {
    case kScriptOpRegister:
        register_script_keyword("portfolio_place", portfolio_place_command);
        register_script_token(kPortfolioPlaceToken, portfolio_place_command, kPortfolioPlaceTokenFlags);
        return 1;
    case kScriptOpParseText:
        return parse_portfolio_place(session, context.text);
    case kScriptOpPrintText: {
        if (!read_portfolio_place(session, *header, &read))
            return 0;
        const std::string line = "portfolio_place \"" + portfolio_text(read.name) + "\" x " +
                                 std::to_string(read.x) + " y " + std::to_string(read.y) + "\n";
        return print_text(line.c_str());
    }
    case kScriptOpExecute:
        return read_portfolio_place(session, *header, &read) && execute_portfolio_place(read, context.player);
    case kScriptOpDescribe:
        if (!read_portfolio_place(session, *header, &read))
            return 0;
        // The offsets follow the payload's layout. For a payload at position 100, x is at 100, y
        // at 102 and the name at 104.
        describe_param_short_range(kPortfolioPlaceXParam, read.position, -kPortfolioPlaceCoordinateMax,
                                   kPortfolioPlaceCoordinateMax);
        describe_param_short_range(kPortfolioPlaceYParam, read.position + 2, -kPortfolioPlaceCoordinateMax,
                                   kPortfolioPlaceCoordinateMax);
        describe_param_bytes(kPortfolioPlaceNameParam, read.position + 4, read.name_size);
        return 1;
    }
    return 1;
}

uint8_t floater_body_command(ScriptOp operation, Session* session, ScriptToken* header, ScriptContext context,
                             int16_t)
{
    // The shared code takes everything particular to this token, such as its keyword and its
    // callbacks, from the descriptor.
    return library_body_script_op(kFloaterBodyKind, operation, session, header, context);
}
