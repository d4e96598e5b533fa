// script/header_tokens.cpp: the handlers of the header tokens that carry
// text: the artist, the start and end times, the nested playback and the
// instruction.
//
// Each handler reads its token's whole payload before it looks at it, so a
// payload of the wrong size is refused as a damaged token (playback stops)
// instead of being read into the next token.
#include "script/header_tokens.h"

#include "platform/okt_dates.h"
#include "script/header_token_ids.h"
#include "script/header_token_internal.h"
#include "script/player.h"
#include "script/script_library_scripts.h"
#include "script/session.h"
#include "script/text_form_date_time.h"
#include "script/text_form_describe.h"
#include "shell/alerts.h"

namespace {

using namespace header_token;

// ---- Counted-string tokens: 13, 47, 81

bool read_counted(Session* session, const ScriptToken& header, HeaderPayload& payload, uint8_t* name)
{
    // The name buffer must hold 256 bytes, a length byte and up to 255 characters. The string must
    // account for the whole payload, or the token is refused.
    return payload.read(session, header) && payload.reader.counted_string(name, 256) && payload.whole();
}

// Does the work for the three counted-string tokens. The caller passes itself as self, so
// registration stores the wrapper that knows the id, keyword and flags, and later operations come
// back through it.
uint8_t string_token(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t id,
                     const char* keyword, uint16_t flags, ScriptHandler self, int16_t label,
                     bool (*execute)(const uint8_t* name, ScriptPlayer* player))
{
    uint8_t name[256];
    HeaderPayload payload;
    switch (op) {
    case kScriptOpRegister:
        return register_header(keyword, id, flags, self);
    case kScriptOpParseText:
        // The token is written only after both the string and the end of the line have parsed, so
        // a bad line adds nothing to the session.
        return script_parse_string(context.text, name) && script_parse_end_of_line(context.text) &&
               session_put_pstring_token(session, id, name);
    case kScriptOpPrintText:
        // The characters have no terminator to rely on, so the length byte in name[0] limits how
        // many are printed.
        return read_counted(session, *header, payload, name) &&
               print_line("%s \"%.*s\"\n", keyword, int(name[0]), reinterpret_cast<const char*>(name + 1));
    case kScriptOpExecute:
        if (!read_counted(session, *header, payload, name))
            return 0;
        // A null execute means the token has nothing to do in playback and succeeds once its
        // payload is read; otherwise the callback's answer decides.
        return execute == nullptr || execute(name, context.player);
    case kScriptOpDescribe:
        if (!read_counted(session, *header, payload, name))
            return 0;
        // Covers the payload as stored, so the length byte and a pad byte, if there is one, are
        // included.
        describe_param_bytes(label, payload.position, header->length - kScriptTokenHeaderSize);
        return 1;
    }
    return 1;
}

// ---- Date-time tokens: 11, 12

bool read_date_time(Session* session, const ScriptToken& header, HeaderPayload& payload, OktDateTimeRec* date)
{
    // Seven words, 14 bytes, in the order year, month, day, hour, minute, second, day of week. The
    // date is assigned only after the size has proved exact.
    int16_t fields[7];
    if (!payload.read(session, header) || !payload.reader.item(kItemWords16, fields, sizeof fields) ||
        !payload.whole())
        return false;
    *date = OktDateTimeRec{fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6]};
    return true;
}

// Serves the start and end times, which differ only in id and keyword. As with string_token, self
// is the wrapper to register.
uint8_t date_time_token(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t id,
                        const char* keyword, ScriptHandler self)
{
    OktDateTimeRec date;
    HeaderPayload payload;
    switch (op) {
    case kScriptOpRegister:
        return register_header(keyword, id, kHeaderFlags, self);
    case kScriptOpParseText: {
        if (!script_parse_date_time(context.text, &date))
            return 0;
        // The order must match read_date_time and the table under the describe operation, since
        // the payload has no field names.
        const int16_t fields[7] = {date.year,   date.month,  date.day,      date.hour,
                                   date.minute, date.second, date.dayOfWeek};
        return put_header(session, id, sizeof fields) &&
               session_put_bytes(session, fields, sizeof fields, kItemWords16);
    }
    case kScriptOpPrintText: {
        if (!read_date_time(session, *header, payload, &date))
            return 0;
        uint8_t text[256];
        date_time_to_text(date, text);
        return print_line("%s %.*s\n", keyword, int(text[0]), reinterpret_cast<const char*>(text + 1));
    }
    case kScriptOpExecute:
        // Playing a time only checks that its payload is intact; the date read is dropped.
        return read_date_time(session, *header, payload, &date);
    case kScriptOpDescribe: {
        if (!read_date_time(session, *header, payload, &date))
            return 0;
        struct Field {
            int16_t label, minimum, maximum;
        };
        // Each row gives a parameter number and its range, in payload order. Row 3 is the hour:
        // parameter 240, 0 to 23, at payload offset 6. A row out of place would put its limits on
        // another field.
        constexpr Field kFields[7] = {{237, 1904, 2040}, {238, 1, 12}, {239, 1, 31}, {240, 0, 23},
                                      {241, 0, 59},      {242, 0, 59}, {243, 1, 7}};
        for (int i = 0; i < 7; ++i)
            describe_param_short_range(kFields[i].label, payload.position + 2 * i, kFields[i].minimum,
                                       kFields[i].maximum);
        return 1;
    }
    }
    return 1;
}

// ---- Execution of the tokens that act

int nested_player_count()
{
    // Walks from the current player down the previous links, so the running script is counted too:
    // one script with nothing under it gives 1.
    int depth = 0;
    for (const ScriptPlayer* p = playback_state().current_player; p != nullptr; p = p->previous)
        ++depth;
    return depth;
}

// Token 47: the named script of the playing session's library, played on
// top of the running one with the same type. A name no script has is ignored.
bool play_nested(const uint8_t* name, ScriptPlayer* player)
{
    // A script is never run at another site's word: the token is read past.
    if (player == nullptr || player->session == nullptr || session_is_from_other_site(player->session))
        return true;
    // Tested before the name is looked up or a session opened, so at the limit nothing needs
    // undoing. Returning false fails the token, which also ends a script that keeps naming itself.
    if (nested_player_count() >= kPlayerStackLimit) {
        alert_message(kAlertPlaybackTooDeep);
        return false;
    }
    const Session* playing = player->session;
    const int16_t kind = playing->kind;
    // The search is given the playing session's own kind and file along with the script library; a
    // negative id means that no script has the name.
    const int16_t id =
        find_named_script(kind, session_library_files().script_library, playing->session_file, name);
    if (id < 0)
        return true;
    Session* nested = session_open(kind, id, player->type, nullptr);
    // Unlike an unknown name, a script that was found but cannot be opened or pushed fails the
    // token.
    return nested != nullptr && player_push(nested, player->type);
}

} // namespace

// Supplies the id and keyword, and hands itself over so that registration points back here.
uint8_t script_start_time(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t)
{
    return date_time_token(op, session, header, context, kTokenStartTime, "start_time", script_start_time);
}

uint8_t script_end_time(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t)
{
    return date_time_token(op, session, header, context, kTokenEndTime, "end_time", script_end_time);
}

// Passes no execute callback, so playing the token checks the name and changes nothing.
uint8_t script_artist_name(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t)
{
    return string_token(op, session, header, context, kTokenArtistName, "artist_name", kHeaderFlags,
                        script_artist_name, 244, nullptr);
}

// The one string token here that acts in playback, through play_nested. Its flags mark it as
// naming an item and leave out the no-single-step flag that the artist name carries.
uint8_t script_playback_session(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                int16_t)
{
    return string_token(op, session, header, context, kTokenPlaybackSession, "playback_session",
                        kTokenFlagHeaderLike | kTokenNamesItem, script_playback_session, 245, play_nested);
}

// Has no execute callback, and its flags also leave out no-single-step.
uint8_t script_instruction(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t)
{
    return string_token(op, session, header, context, kTokenInstruction, "instruction_string",
                        kTokenFlagHeaderLike, script_instruction, 247, nullptr);
}
