// The nozzle library's script tokens: "nozzle_change" (162), "nozzle_body"
// (169), "check_out_nozzle" (301) and the extended "nozzle_scale_slider" (75).
#include "materials/nozzle_library.h"

#include <cstring>
#include <span>
#include <string>

#include "materials/library_body.h"
#include "materials/library_lookup.h"
#include "materials/nozzle_library_internal.h"
#include "platform/okt_text.h"
#include "script/bare_command.h"
#include "script/player.h"
#include "script/recording.h"
#include "script/script_registry.h"
#include "script/script_token.h"
#include "script/session.h"
#include "script/state_binding.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"

namespace {

// Reads two strings and the line's end before anything is put in the session, so a malformed line
// adds no token. The library name is stored in its recorded form and the nozzle name in Mac text,
// which is what the print and execute steps of nozzle_change_command expect.
bool parse_nozzle_change(Session* session, const char** cursor)
{
    uint8_t library[256] = {};
    uint8_t name[256] = {};
    if (!script_parse_string(cursor, library) || !script_parse_string(cursor, name) ||
        !script_parse_end_of_line(cursor))
        return false;
    uint8_t recorded[256] = {};
    nozzle_name_for_recording(library, recorded);
    OktWinToMacText(name);
    return put_library_choice(session, kNozzleChangeToken, recorded, name);
}

// The first byte is the length and the text follows without a terminator: the bytes 3, a, b, c
// give "abc".
std::string nozzle_quoted(const uint8_t* counted)
{
    return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

// The lookup's test for a nozzle in a given library. It uses the same loader as
// nozzle_body_execute, but with true as the first argument and no body buffer.
bool nozzle_holds(const uint8_t* library, int16_t volume, int32_t folder, const uint8_t* item)
{
    return load_nozzle_from_library(true, library, volume, folder, item, nullptr, 0);
}

const uint8_t* nozzle_lookup_name()
{
    return nozzle_library_name();
}

LibraryFolderRef nozzle_lookup_folder()
{
    return LibraryFolderRef{nozzle_library_volume(), nozzle_library_folder()};
}

// Hands the shared switching routine the nozzle library's own state, its open function and the
// step to run after opening.
bool nozzle_lookup_open(const uint8_t* library, int16_t volume, int32_t folder)
{
    return switch_open_library(g_nozzle_library, library, volume, folder, open_nozzle_library_file,
                               after_nozzle_library_opened);
}

// Finds the library first, then selects the nozzle, then applies the player's scale; the later
// steps work on the library that the lookup settled on.
bool execute_nozzle_change(const LibraryChoiceForm& read, const ScriptPlayer* player)
{
    uint8_t library[256] = {};
    // Undoes the swap made by parse_nozzle_change, so the lookup gets the default library's name
    // and not its recorded alias.
    nozzle_name_for_playback(read.library, library);
    static const LibraryLookupKind kLookup{kNozzleLibraryKind, nozzle_holds, nozzle_lookup_name,
                                           nozzle_lookup_folder, nozzle_lookup_open};
    // Skip counts as success and leaves the current nozzle as it is, while Fail makes the token
    // fail.
    switch (find_library_for_playback(kLookup, library, read.item, player)) {
    case LibraryLookupResult::Select:
        break;
    case LibraryLookupResult::Skip:
        return true;
    case LibraryLookupResult::Fail:
        return false;
    }
    NozzleLibraryState& state = g_nozzle_library;
    // The lengths are compared first, so the memcmp covers two names of equal length. A nozzle
    // that is already current is not selected again.
    if (read.item[0] != state.nozzle_name[0] ||
        std::memcmp(read.item + 1, state.nozzle_name + 1, read.item[0]) != 0)
        select_nozzle_by_name(read.item);
    // Runs even when the nozzle did not change, because the scale may have. Clearing the address
    // makes the load look the nozzle up by name, and its result does not affect the token's
    // success.
    if (player != nullptr && player->map_to_selection) {
        state.scale = player->mapping.scaleX;
        state.address = kNoRecordAddress;
        (void)load_current_nozzle(state.nozzle_name, &state.address);
    }
    return true;
}

// Swaps in place by way of a second buffer. The copy takes the length byte plus the text, so
// `name` must have room for the alias even if it is longer than the old name.
void nozzle_body_recorded_name(uint8_t* name)
{
    uint8_t recorded[256] = {};
    nozzle_name_for_recording(name, recorded);
    std::memcpy(name, recorded, size_t(recorded[0]) + 1);
}

// The nozzle is loaded into `body` from the volume and folder of the current nozzle library; the
// token itself carries just the two names.
bool nozzle_body_execute(const uint8_t* library, const uint8_t* item, std::span<uint8_t> body)
{
    return load_nozzle_from_library(false, library, nozzle_library_volume(), nozzle_library_folder(), item,
                                    body.data(), body.size());
}

// Ties the shared body-token code to the nozzle's token, parameters and two callbacks;
// nozzle_body_command does its work through this table.
const LibraryBodyKind kNozzleBodyKind{kNozzleBodyToken,      "nozzle_body",
                                      kNozzleBodyTokenFlags, kNozzleBodyLibraryParam,
                                      kNozzleBodyNameParam,  nozzle_body_recorded_name,
                                      nozzle_body_execute,   nozzle_body_command};

constexpr BareCommand kCheckOutNozzleCommand{"check_out_nozzle", kCheckOutNozzleToken,
                                             kCheckOutNozzleTokenFlags, "check_out_nozzle\n",
                                             check_out_nozzle_command};

} // namespace

std::string nozzle_slider_line(int32_t value)
{
    return library_scale_slider_line("nozzle_scale_slider", value);
}

namespace {

// The scale is set before the slider's finishing routine runs, and the bound state is updated last
// with the same value, so the control agrees with the scale a script has set.
void apply_nozzle_slider_scale(int32_t scale)
{
    set_nozzle_scale(scale);
    set_nozzle_scale_from_slider();
    set_state_fixed(kStateNozzleScale, scale, true);
}

const LibraryScaleSliderKind kNozzleScaleSliderKind{"nozzle_scale_slider", kExtNozzleScaleSlider,
                                                    kNozzleScaleSliderParam, apply_nozzle_slider_scale,
                                                    nozzle_scale_slider_command};

} // namespace

// The handler for each operation on the token, returning 0 on failure. Registration passes this
// same function for both the keyword and the token number; an operation without a case returns 1.
uint8_t nozzle_change_command(ScriptOp operation, Session* session, ScriptToken* header,
                              ScriptContext context, int16_t)
{
    LibraryChoiceForm read;
    switch (operation) {
    case kScriptOpRegister:
        register_script_keyword("nozzle_change", nozzle_change_command);
        register_script_token(kNozzleChangeToken, nozzle_change_command, kNozzleChangeTokenFlags);
        return 1;
    case kScriptOpParseText:
        return parse_nozzle_change(session, context.text);
    case kScriptOpPrintText: {
        if (!read_library_choice(session, *header, &read))
            return 0;
        // The nozzle name is held in Mac text, so it is turned back before printing. The library
        // name is printed in its recorded form, which parsing accepts.
        OktMacToWinText(read.item);
        const std::string line =
            "nozzle_change \"" + nozzle_quoted(read.library) + "\" \"" + nozzle_quoted(read.item) + "\"\n";
        return print_text(line.c_str());
    }
    // A token that cannot be read stops here, before any library is switched.
    case kScriptOpExecute:
        return read_library_choice(session, *header, &read) && execute_nozzle_change(read, context.player);
    case kScriptOpDescribe:
        if (!read_library_choice(session, *header, &read))
            return 0;
        describe_library_choice(read, kNozzleChangeLibraryParam, kNozzleChangeNameParam);
        return 1;
    }
    return 1;
}

uint8_t nozzle_body_command(ScriptOp operation, Session* session, ScriptToken* header, ScriptContext context,
                            int16_t)
{
    return library_body_script_op(kNozzleBodyKind, operation, session, header, context);
}

uint8_t check_out_nozzle_script_command(ScriptOp operation, Session* session, ScriptToken* header,
                                        ScriptContext context, int16_t aux)
{
    return bare_handler<kCheckOutNozzleCommand>(operation, session, header, context, aux);
}

uint8_t nozzle_scale_slider_command(ScriptOp operation, Session* session, ScriptToken* header,
                                    ScriptContext context, int16_t)
{
    return library_scale_slider_op(kNozzleScaleSliderKind, operation, session, header, context);
}
