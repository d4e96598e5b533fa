// materials/pattern_library_tokens.cpp: "pattern_change", "pattern_body",
// "check_out_pattern" and "pattern_scale_slider".
#include <cstdio>
#include <cstring>
#include <span>

#include "materials/library_body.h"
#include "materials/library_lookup.h"
#include "materials/pattern_library.h"
#include "materials/pattern_library_internal.h"
#include "mosaic/clone_movie.h"
#include "platform/okt_text.h"
#include "raster/picture.h"
#include "script/player.h"
#include "script/recording.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "shell/loop_services.h"

namespace {

constexpr int16_t kDescribeLibraryName = 340;
constexpr int16_t kDescribeItemName = 341;
constexpr int16_t kDescribePatternScale = 342;

// Passing false selects the store mode of load_pattern_from_library, which leaves an item already
// in the library as it is. The library name comes from the token, but the volume and folder are
// those of the current library.
bool store_pattern_body(const uint8_t* library, const uint8_t* item, std::span<uint8_t> body)
{
    return load_pattern_from_library(false, library, pattern_library_volume(), pattern_library_folder(), item,
                                     body);
}

void apply_pattern_slider_scale(int32_t scale)
{
    set_pattern_scale(scale);
    set_pattern_scale_from_slider();
}

// The entry holds pattern_scale_slider_command, and that handler hands this same entry back to
// library_scale_slider_op, so the two must stay paired.
constexpr LibraryScaleSliderKind kPatternScaleSliderKind{"pattern_scale_slider", kExtendedPatternScale,
                                                         kDescribePatternScale, apply_pattern_slider_scale,
                                                         pattern_scale_slider_command};

constexpr LibraryBodyKind kPatternBodyKind{kTokenPatternBody,    "pattern_body",
                                           kTokenFlagHeaderLike, kDescribeLibraryName,
                                           kDescribeItemName,    pattern_name_for_recording,
                                           store_pattern_body,   pattern_body_command};

// The chosen pattern is reloaded only when needed, but a player that maps to the selection sets
// the scale in either case.
void execute_pattern_change(LibraryChoiceForm& form, const ScriptPlayer* player)
{
    uint8_t library[256];
    // Copies the length byte and the text, so a 12-character name takes 13 bytes and the longest,
    // 255, just fills the buffer. The copy is needed because pattern_name_for_playback rewrites
    // its argument in place.
    std::memcpy(library, form.library, size_t(form.library[0]) + 1);
    pattern_name_for_playback(library);
    LibraryLookupResult result = LibraryLookupResult::Skip;
    // On false neither the pattern nor the scale is touched.
    if (!pattern_lookup_for_playback(library, form.item, player, &result))
        return;
    const DocumentRecord* pattern = current_pattern();
    const uint8_t* current = current_pattern_name();
    // Lengths are compared first, so memcmp runs only over names of equal length. The match is
    // byte for byte: "Oak" and "oak" differ.
    const bool differs =
        current[0] != form.item[0] || std::memcmp(current + 1, form.item + 1, current[0]) != 0;
    // A matching name is not enough to skip the load: the pattern must also be in memory and have
    // no window.
    if (differs || pattern == nullptr || pattern->window != nullptr) {
        const PlaybackState& playback = playback_state();
        // While a movie-frames player runs with movie_clone_flag set, the clone source stays as it
        // is and only the current pattern changes.
        const bool keep_source = playback.current_player != nullptr &&
                                 playback.current_player->type == kPlayerMovieFrames && movie_clone_flag != 0;
        select_pattern_by_name(form.item, keep_source);
    }
    // Only the horizontal factor of the mapping is used. The reload must follow, since a pattern
    // loaded above was sized at the former scale; false leaves the scale's state alone.
    if (player != nullptr && player->map_to_selection) {
        set_pattern_scale(player->mapping.scaleX);
        reload_pattern_at_scale(false);
    }
}

} // namespace

void record_pattern_change(Session* session, const uint8_t* library, const uint8_t* name)
{
    if (library == nullptr || name == nullptr)
        return;
    (void)put_library_choice(session, kTokenPatternChange, library, name);
    // Only a choice sent to every recording session marks the change mask; one put into a given
    // session, as when text is parsed, does not.
    if (session == nullptr)
        command_change_flags |= kChangePatternChoice;
}

uint8_t pattern_change_command(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                               int16_t)
{
    LibraryChoiceForm form;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("pattern_change", pattern_change_command);
        register_script_token(kTokenPatternChange, pattern_change_command,
                              kTokenFlagHeaderLike | kTokenNamesItem);
        return 1;
    case kScriptOpParseText:
        // The order is library, item, end of line, and a failure at any of them returns before a
        // token is written.
        if (!script_parse_string(context.text, form.library) ||
            !script_parse_string(context.text, form.item) || !script_parse_end_of_line(context.text))
            return 0;
        pattern_name_for_recording(form.library);
        OktWinToMacText(form.item);
        return put_library_choice(session, kTokenPatternChange, form.library, form.item);
    case kScriptOpPrintText: {
        if (!read_library_choice(session, *header, &form))
            return 0;
        // Undoes the conversion made when parsing, so the item name survives a round trip through
        // text.
        OktMacToWinText(form.item);
        char library[256], name[256];
        OktPascalToC(form.library, library);
        OktPascalToC(form.item, name);
        // Two names of 255 characters plus 21 of fixed text and the terminator come to 532 bytes,
        // so the line is not cut short.
        char line[600];
        std::snprintf(line, sizeof line, "pattern_change \"%s\" \"%s\"\n", library, name);
        return print_text(line);
    }
    case kScriptOpExecute:
        if (!read_library_choice(session, *header, &form))
            return 0;
        execute_pattern_change(form, context.player);
        return 1;
    case kScriptOpDescribe:
        if (!read_library_choice(session, *header, &form))
            return 0;
        describe_library_choice(form, kDescribeLibraryName, kDescribeItemName);
        return 1;
    }
    return 1;
}

uint8_t pattern_body_command(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                             int16_t)
{
    return library_body_script_op(kPatternBodyKind, op, session, header, context);
}

uint8_t check_out_pattern_script_command(ScriptOp op, Session* session, ScriptToken* header,
                                         ScriptContext context, int16_t)
{
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("check_out_pattern", check_out_pattern_script_command);
        register_script_token(kTokenCheckOutPattern, check_out_pattern_script_command, 0);
        return 1;
    case kScriptOpParseText:
        // The end of line is tested first, so trailing text leaves the session without a token.
        return script_parse_end_of_line(context.text) && session_put_token(session, kTokenCheckOutPattern);
    case kScriptOpPrintText:
        return session_skip_payload(session, *header) && print_text("check_out_pattern\n");
    case kScriptOpExecute:
        // The payload is passed over before the command runs, and a failure there prevents the
        // check-out.
        if (!session_skip_payload(session, *header))
            return 0;
        check_out_pattern_command();
        return 1;
    case kScriptOpDescribe:
        return session_skip_payload(session, *header);
    }
    return 1;
}

uint8_t pattern_scale_slider_command(ScriptOp op, Session* session, ScriptToken* header,
                                     ScriptContext context, int16_t)
{
    return library_scale_slider_op(kPatternScaleSliderKind, op, session, header, context);
}
