// color/color_set_commands_tokens.cpp: the colour set's script tokens.
#include "color/color_set_commands_tokens.h"

#include <cstdio>
#include <cstring>
#include <span>

#include "color/color_set_commands.h"
#include "color/color_set_file.h"
#include "script/recording.h"
#include "script/script_token.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "toolkit/recorded_paths.h"

namespace {

// Five script handlers share one shape: a switch on the ScriptOp that registers the keyword and
// token, parses a text line into a token, prints a token as text, executes it or describes its
// parameters. The three commands without payload pass through plain_token; the other two read
// their payload with read_open_name or read_store_index, which check the length before reading.
// Printing, executing and describing start from a header already read, with the session standing
// at the payload. A handler returns 0 for a damaged token, while a command that merely fails on
// execution still counts as handled.
constexpr int32_t kStoreTokenLength = kScriptTokenHeaderSize + 2;
constexpr int16_t kStoreIndexMax = 255;
constexpr int16_t kStoreDescribeMax = 10000;
constexpr int16_t kStoreIndexLabel = 133;
constexpr int16_t kOpenNameLabel = 122;
// A counted string of up to 255 characters and its pad byte.
constexpr int32_t kOpenPayloadMax = 256;

// A token without payload: its one line of text and its execution.
using PlainAction = bool (*)();

// Each caller passes its own function as `handler`, so that keyword and token id both lead back to
// it. As these tokens carry no payload, any length other than the bare header is refused, after
// the payload has been handed to session_skip_payload.
uint8_t plain_token(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t id,
                    const char* keyword, uint16_t flags, ScriptHandler handler, PlainAction action)
{
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword(keyword, handler);
        register_script_token(id, handler, flags);
        return 1;
    case kScriptOpParseText:
        // The end of line is checked first, so a line with trailing text puts no token into the
        // session.
        return script_parse_end_of_line(context.text) && session_put_token(session, id);
    case kScriptOpPrintText: {
        if (header->length != kScriptTokenHeaderSize) {
            (void)session_skip_payload(session, *header);
            return 0;
        }
        char line[96];
        // This is the keyword given at registration, so the printed line can be parsed back into
        // the same token.
        std::snprintf(line, sizeof line, "%s\n", keyword);
        return print_text(line);
    }
    case kScriptOpExecute:
        if (header->length != kScriptTokenHeaderSize) {
            (void)session_skip_payload(session, *header);
            return 0;
        }
        (void)action();
        // The result of the action is dropped on purpose of the return code: 0 is kept for a token
        // that could not be read.
        return 1;
    case kScriptOpDescribe:
        if (header->length != kScriptTokenHeaderSize) {
            (void)session_skip_payload(session, *header);
            return 0;
        }
        // There are no parameters to describe, so a correct length is all that is checked.
        return 1;
    }
    // An operation the switch does not name is accepted without doing anything.
    return 1;
}

bool play_new_color_set()
{
    // PlainAction takes no arguments, so this wrapper fixes the one that new_color_set needs.
    return new_color_set(false);
}

bool play_add_color()
{
    return add_current_color_to_color_set();
}

bool play_posterize()
{
    // During playback posterize_using_color_set finds playback_running set and commits silently
    // instead of asking.
    return posterize_using_color_set();
}

// The position is taken before the read moves the session on; describing needs it to point at the
// index itself. The length must be exactly the header plus two bytes, and `index` is only
// meaningful when the result is true.
bool read_store_index(Session* session, const ScriptToken& header, int16_t* index, int32_t* position)
{
    *position = session_tell(session);
    if (header.length != kStoreTokenLength) {
        (void)session_skip_payload(session, header);
        return false;
    }
    return session_get_bytes(session, index, sizeof *index, kItemWords16) == kSessionReadDone;
}

// Header and index must go out in this order, as read_store_index expects the index right behind
// the header.
bool put_store_token(Session* session, int16_t index)
{
    const ScriptToken header{kColorSetSquareStoreToken, 0, kStoreTokenLength};
    return session_put_bytes(session, &header, sizeof header, kItemHeader) &&
           session_put_bytes(session, &index, sizeof index, kItemWords16);
}

bool read_open_name(Session* session, const ScriptToken& header, uint8_t* name, int32_t* position)
{
    *position = session_tell(session);
    const int32_t size = header.length - kScriptTokenHeaderSize;
    // A length smaller than the header gives a negative size, and one above 256 would overrun
    // `bytes`, so both are refused before the payload is fetched.
    if (size < 0 || size > kOpenPayloadMax) {
        (void)session_skip_payload(session, header);
        return false;
    }
    uint8_t bytes[kOpenPayloadMax];
    if (session_get_payload(session, header, bytes) != kSessionReadDone)
        return false;
    ScriptPayloadReader reader(std::span<const uint8_t>(bytes, size_t(size)));
    // The string has to fill the payload: bytes left over after it mark a damaged token.
    return reader.counted_string(name, 256) && reader.remaining() == 0;
}

} // namespace

bool color_set_token_name_is_plain(const uint8_t* name)
{
    // The first byte is the character count, so the text starts at name + 1 and needs no
    // terminator.
    if (name == nullptr || name[0] == 0)
        return false;
    const std::string_view text(reinterpret_cast<const char*>(name + 1), name[0]);
    if (text == "." || text == "..")
        return false;
    // A zero byte is refused as well, since it would end the name early wherever it is used as a C
    // string. "Warm 2" passes, "sets/Warm" does not.
    for (const char c : text)
        if (c == '/' || c == '\\' || c == ':' || c == 0)
            return false;
    return true;
}

bool open_color_set_named(const uint8_t* name)
{
    // The recorded name is a name in the program folder, never a path.
    if (!color_set_token_name_is_plain(name))
        return false;
    if (!read_color_set_file(name, program_folder.volume, program_folder.dirID))
        return false;
    // Recorded only after a successful read, and with the name of the set now open: when the named
    // file could not be opened, that is the folder's default set and not `name`.
    record_pstring_token(kOpenColorSetToken, color_set().name);
    return true;
}

// Writes the layout of put_store_token to the recording instead of a session, so read_store_index
// accepts the result.
void record_color_set_square_store(int16_t index)
{
    const ScriptToken header{kColorSetSquareStoreToken, 0, kStoreTokenLength};
    record_item(&header, sizeof header, kItemHeader);
    record_item(&index, sizeof index, kItemWords16);
}

uint8_t script_new_color_set(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                             int16_t)
{
    return plain_token(op, session, header, context, kNewColorSetToken, "new_color_set", kTokenFlagHeaderLike,
                       script_new_color_set, play_new_color_set);
}

uint8_t script_add_color(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t)
{
    return plain_token(op, session, header, context, kAddColorToken, "add_color", kTokenFlagHeaderLike,
                       script_add_color, play_add_color);
}

uint8_t script_posterize_using_color_set(ScriptOp op, Session* session, ScriptToken* header,
                                         ScriptContext context, int16_t)
{
    // Unlike the other tokens here this one works on a picture and gives up without a front
    // document, hence its different flag.
    return plain_token(op, session, header, context, kPosterizeUsingColorSetToken,
                       "posterize_using_color_set", kTokenNeedsPicture, script_posterize_using_color_set,
                       play_posterize);
}

uint8_t script_open_color_set(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                              int16_t)
{
    uint8_t name[256];
    int32_t position = 0;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("open_color_set", script_open_color_set);
        register_script_token(kOpenColorSetToken, script_open_color_set,
                              kTokenNamesItem | kTokenFlagHeaderLike);
        return 1;
    case kScriptOpParseText:
        // Only the syntax is checked here. Whether the name is a bare one is decided on execution,
        // by open_color_set_named.
        return script_parse_string(context.text, name) && script_parse_end_of_line(context.text) &&
               session_put_pstring_token(session, kOpenColorSetToken, name);
    case kScriptOpPrintText: {
        if (!read_open_name(session, *header, name, &position))
            return 0;
        char line[kTextLineMaxChars + 64];
        // The counted name has no terminator, so its length byte limits how much is printed.
        std::snprintf(line, sizeof line, "open_color_set \"%.*s\"\n", int(name[0]),
                      reinterpret_cast<const char*>(name + 1));
        return print_text(line);
    }
    case kScriptOpExecute:
        if (!read_open_name(session, *header, name, &position))
            return 0;
        (void)open_color_set_named(name);
        // A refused name or a failed read still returns 1, because the token itself was sound.
        return 1;
    case kScriptOpDescribe:
        if (!read_open_name(session, *header, name, &position))
            return 0;
        // The described bytes are the whole payload, the length byte of the name included.
        describe_param_bytes(kOpenNameLabel, position, header->length - kScriptTokenHeaderSize);
        return 1;
    }
    return 1;
}

uint8_t script_color_set_square_store(ScriptOp op, Session* session, ScriptToken* header,
                                      ScriptContext context, int16_t)
{
    int16_t index = 0;
    int32_t position = 0;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("color_set_square_store", script_color_set_square_store);
        register_script_token(kColorSetSquareStoreToken, script_color_set_square_store, kTokenFlagHeaderLike);
        return 1;
    case kScriptOpParseText:
        // The text form takes 0 to 255; a number outside that range fails before a token is put.
        return script_parse_short(context.text, "index", &index, 0, kStoreIndexMax) &&
               script_parse_end_of_line(context.text) && put_store_token(session, index);
    case kScriptOpPrintText: {
        if (!read_store_index(session, *header, &index, &position))
            return 0;
        char line[64];
        std::snprintf(line, sizeof line, "color_set_square_store index %d\n", int(index));
        return print_text(line);
    }
    case kScriptOpExecute:
        if (!read_store_index(session, *header, &index, &position))
            return 0;
        // An index the set does not hold stores nothing.
        (void)color_set_square_store(index);
        return 1;
    case kScriptOpDescribe:
        if (!read_store_index(session, *header, &index, &position))
            return 0;
        // The range described here is wider than the one the text form accepts.
        describe_param_short_range(kStoreIndexLabel, position, 0, kStoreDescribeMax);
        return 1;
    }
    return 1;
}
