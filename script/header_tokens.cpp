// script/header_tokens.cpp: the handlers of the header tokens.
//
// Each handler reads its token's whole payload before it looks at it, so a
// payload of the wrong size is refused as a damaged token (playback stops)
// instead of being read into the next token.
#include "script/header_tokens.h"

#include "platform/okt_dates.h"
#include "raster/layer_services.h"
#include "raster/picture.h"
#include "raster/shell_services.h"
#include "script/playback_services.h"
#include "script/player.h"
#include "script/recording.h"
#include "script/recording_names.h"
#include "script/recording_state_services.h"
#include "script/session.h"
#include "script/text_form_date_time.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "toolkit/random.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <span>

namespace {

constexpr int16_t kStartTimeToken = 11;
constexpr int16_t kEndTimeToken = 12;
constexpr int16_t kArtistNameToken = 13;
constexpr int16_t kPlaybackSessionToken = 47;
constexpr int16_t kReferenceRectangleToken = 54;
constexpr int16_t kViewRotationToken = 80;
constexpr int16_t kInstructionToken = 81;
constexpr int16_t kStartRandomToken = 105;
constexpr int16_t kVersionMarkToken = 132;
constexpr int16_t kScriptVersionToken = 263;

constexpr uint16_t kHeaderFlags = kTokenFlagHeaderLike | kTokenNoSingleStep; // 0x0101

// The version from which a script reopens the default libraries it was made with.
constexpr int16_t kVersionWithDefaultLibraries = 6;
// A full turn in 16.16 radians, the view rotation slider's range.
constexpr int32_t kFullTurnFixed = 411776;

// The largest payload of these tokens: a counted string and its pad.
constexpr int32_t kPayloadMax = 256;

// The payload of the token whose header was just read, whole, with the
// session position where it starts. A payload longer than these tokens ever
// carry is skipped and refused.
struct HeaderPayload {
    uint8_t bytes[kPayloadMax];
    int32_t position = 0;
    ScriptPayloadReader reader{std::span<const uint8_t>{}};

    bool read(Session* session, const ScriptToken& header)
    {
        position = session_tell(session);
        const int32_t size = header.length - kScriptTokenHeaderSize;
        if (size < 0 || size > kPayloadMax) {
            (void)session_skip_payload(session, header);
            return false;
        }
        if (session_get_payload(session, header, bytes) != kSessionReadDone)
            return false;
        reader = ScriptPayloadReader(std::span<const uint8_t>(bytes, size_t(size)));
        return true;
    }
    // True when every byte was read and nothing was left over.
    bool whole() const { return reader.ok() && reader.remaining() == 0; }
};

uint8_t register_header(const char* keyword, int16_t id, uint16_t flags, ScriptHandler handler)
{
    register_script_keyword(keyword, handler);
    register_script_token(id, handler, flags);
    return 1;
}

bool put_header(Session* session, int16_t id, int32_t payload_size)
{
    const ScriptToken header{id, 0, kScriptTokenHeaderSize + payload_size};
    return session_put_bytes(session, &header, sizeof header, kItemHeader);
}

bool print_line(const char* format, auto... values)
{
    char line[kTextLineMaxChars + 2 + 64];
    std::snprintf(line, sizeof line, format, values...);
    return print_text(line);
}

// ---- Counted-string tokens: 13, 47, 81

bool read_counted(Session* session, const ScriptToken& header, HeaderPayload& payload, uint8_t* name)
{
    return payload.read(session, header) && payload.reader.counted_string(name, 256) && payload.whole();
}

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
        return script_parse_string(context.text, name) && script_parse_end_of_line(context.text) &&
               session_put_pstring_token(session, id, name);
    case kScriptOpPrintText:
        return read_counted(session, *header, payload, name) &&
               print_line("%s \"%.*s\"\n", keyword, int(name[0]), reinterpret_cast<const char*>(name + 1));
    case kScriptOpExecute:
        if (!read_counted(session, *header, payload, name))
            return 0;
        return execute == nullptr || execute(name, context.player);
    case kScriptOpDescribe:
        if (!read_counted(session, *header, payload, name))
            return 0;
        describe_param_bytes(label, payload.position, header->length - kScriptTokenHeaderSize);
        return 1;
    }
    return 1;
}

// ---- Date-time tokens: 11, 12

bool read_date_time(Session* session, const ScriptToken& header, HeaderPayload& payload, OktDateTimeRec* date)
{
    int16_t fields[7];
    if (!payload.read(session, header) || !payload.reader.item(kItemWords16, fields, sizeof fields) ||
        !payload.whole())
        return false;
    *date = OktDateTimeRec{fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6]};
    return true;
}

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
        return read_date_time(session, *header, payload, &date);
    case kScriptOpDescribe: {
        if (!read_date_time(session, *header, payload, &date))
            return 0;
        struct Field {
            int16_t label, minimum, maximum;
        };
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

int player_depth()
{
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
    if (player_depth() >= kPlayerStackLimit) {
        alert_message(kAlertPlaybackTooDeep);
        return false;
    }
    const Session* playing = player->session;
    const int16_t kind = playing->kind;
    const int16_t id =
        find_named_script(kind, session_library_files().script_library, playing->session_file, name);
    if (id < 0)
        return true;
    Session* nested = session_open(kind, id, player->type, nullptr);
    return nested != nullptr && player_push(nested, player->type);
}

} // namespace

bool reference_mapping(const OktRect& reference, const OktRect& selection, FixedMapping* mapping)
{
    const int32_t width = reference.right - reference.left;
    const int32_t height = reference.bottom - reference.top;
    if (width <= 0 || height <= 0)
        return false;
    mapping->srcX = int32_t(uint32_t(int32_t(reference.left)) << 16);
    mapping->srcY = int32_t(uint32_t(int32_t(reference.top)) << 16);
    mapping->scaleX = int32_t((int64_t(selection.right - selection.left) << 16) / width);
    mapping->scaleY = int32_t((int64_t(selection.bottom - selection.top) << 16) / height);
    mapping->dstX = int32_t(uint32_t(int32_t(selection.left)) << 16);
    mapping->dstY = int32_t(uint32_t(int32_t(selection.top)) << 16);
    return true;
}

uint8_t script_start_time(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t)
{
    return date_time_token(op, session, header, context, kStartTimeToken, "start_time", script_start_time);
}

uint8_t script_end_time(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t)
{
    return date_time_token(op, session, header, context, kEndTimeToken, "end_time", script_end_time);
}

uint8_t script_artist_name(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t)
{
    return string_token(op, session, header, context, kArtistNameToken, "artist_name", kHeaderFlags,
                        script_artist_name, 244, nullptr);
}

uint8_t script_playback_session(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                int16_t)
{
    return string_token(op, session, header, context, kPlaybackSessionToken, "playback_session",
                        kTokenFlagHeaderLike | kTokenNamesItem, script_playback_session, 245, play_nested);
}

uint8_t script_instruction(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t)
{
    return string_token(op, session, header, context, kInstructionToken, "instruction_string",
                        kTokenFlagHeaderLike, script_instruction, 247, nullptr);
}

uint8_t script_reference_rectangle(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                   int16_t)
{
    constexpr const char* kNames[4] = {"top", "left", "bottom", "right"};
    int16_t fields[4];
    HeaderPayload payload;
    const auto read = [&] {
        return payload.read(session, *header) && payload.reader.item(kItemWords16, fields, sizeof fields) &&
               payload.whole();
    };
    switch (op) {
    case kScriptOpRegister:
        return register_header("playback_reference_rectangle", kReferenceRectangleToken,
                               kTokenNoSingleStep | kTokenNeedsPicture, script_reference_rectangle);
    case kScriptOpParseText:
        for (int i = 0; i < 4; ++i)
            if (!script_parse_short(context.text, kNames[i], &fields[i], -32767, 32767))
                return 0;
        return script_parse_end_of_line(context.text) && put_header(session, kReferenceRectangleToken, 8) &&
               session_put_bytes(session, fields, sizeof fields, kItemWords16);
    case kScriptOpPrintText:
        return read() && print_line("playback_reference_rectangle top %d left %d bottom %d right %d\n",
                                    fields[0], fields[1], fields[2], fields[3]);
    case kScriptOpExecute: {
        if (!read())
            return 0;
        ScriptPlayer* player = context.player;
        if (player == nullptr)
            return 1;
        DocumentRecord* picture = front_document();
        const OktRect* selection = picture != nullptr && selection_is_rectangular(picture)
                                       ? document_selection_rect(picture)
                                       : nullptr;
        const OktRect reference{fields[0], fields[1], fields[2], fields[3]};
        player->map_to_selection =
            selection != nullptr && reference_mapping(reference, *selection, &player->mapping) ? 1 : 0;
        // What follows is recorded in the selection's coordinates: it is the
        // reference of the new recording.
        if (player->map_to_selection)
            record_reference_rectangle(nullptr, *selection);
        return 1;
    }
    case kScriptOpDescribe:
        if (!read())
            return 0;
        for (int i = 0; i < 4; ++i)
            describe_param_short_range(int16_t(82 + i), payload.position + 2 * i, -32767, 32767);
        return 1;
    }
    return 1;
}

uint8_t script_start_random(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                            int16_t)
{
    int32_t values[2] = {0, 0};
    int count = 0;
    HeaderPayload payload;
    const auto read = [&] {
        if (!payload.read(session, *header))
            return false;
        count = payload.reader.remaining() == 8 ? 2 : 1;
        return payload.reader.item(kItemInt32, values, size_t(count) * 4) && payload.whole();
    };
    switch (op) {
    case kScriptOpRegister:
        return register_header("start_random", kStartRandomToken, kHeaderFlags, script_start_random);
    case kScriptOpParseText:
        if (!script_parse_long(context.text, nullptr, &values[0], 0, -1))
            return 0;
        script_skip_blanks(context.text);
        if (**context.text != '\r' && **context.text != '\0') {
            if (!script_parse_long(context.text, nullptr, &values[1], 0, -1))
                return 0;
        } else {
            values[1] = brush_random_seed();
        }
        return script_parse_end_of_line(context.text) && put_header(session, kStartRandomToken, 8) &&
               session_put_bytes(session, values, sizeof values, kItemInt32);
    case kScriptOpPrintText:
        if (!read())
            return 0;
        return count == 2 ? print_line("start_random %ld %ld\n", long(values[0]), long(values[1]))
                          : print_line("start_random %ld\n", long(values[0]));
    case kScriptOpExecute:
        if (!read())
            return 0;
        // A recorded value that is no generator state (0, negative, 2^31 - 1)
        // would stop the generator: it gets the generator's fallback seed.
        g_randomState =
            random_seed_from_ticks(uint32_t(values[0] > 0 && values[0] != 0x7FFFFFFF ? values[0] : 0));
        g_randomSeeded = 1;
        if (count == 2)
            brush_random_set_seed(values[1]);
        record_start_random(brush_random_seed());
        return 1;
    case kScriptOpDescribe:
        if (!read())
            return 0;
        for (int i = 0; i < count; ++i)
            describe_param_long(246, payload.position + 4 * i);
        return 1;
    }
    return 1;
}

uint8_t script_version_mark(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                            int16_t)
{
    switch (op) {
    case kScriptOpRegister:
        return register_header("is_lumarti_3", kVersionMarkToken, kHeaderFlags, script_version_mark);
    case kScriptOpParseText:
        return script_parse_end_of_line(context.text) && session_put_token(session, kVersionMarkToken);
    case kScriptOpPrintText:
        return session_skip_payload(session, *header) && print_text("is_lumarti_3\n");
    case kScriptOpExecute:
        if (!session_skip_payload(session, *header))
            return 0;
        if (context.player != nullptr)
            context.player->versioned = 1;
        record_token(kVersionMarkToken);
        return 1;
    case kScriptOpDescribe:
        return session_skip_payload(session, *header);
    }
    return 1;
}

uint8_t script_view_rotation(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                             int16_t)
{
    int32_t angle = 0;
    HeaderPayload payload;
    const auto read = [&] {
        return payload.read(session, *header) && payload.reader.item(kItemInt32, &angle, sizeof angle) &&
               payload.whole();
    };
    switch (op) {
    case kScriptOpRegister:
        return register_header("view_rot_angle", kViewRotationToken, kTokenNeedsPicture,
                               script_view_rotation);
    case kScriptOpParseText: {
        // The angle in radians as printed, quoted; a bare number reads too.
        script_skip_blanks(context.text);
        const char* cursor = *context.text;
        uint8_t quoted[256];
        char number[257];
        if (*cursor == '"') {
            if (!script_parse_string(context.text, quoted))
                return 0;
            std::snprintf(number, sizeof number, "%.*s", int(quoted[0]),
                          reinterpret_cast<const char*>(quoted + 1));
            cursor = number;
        }
        const char* value = cursor;
        if (!script_parse_fixed(&value, nullptr, &angle, 0.0, -1.0))
            return 0;
        if (cursor == number) {
            if (*value != '\0') {
                script_parse_fail(kParseBadNumber);
                return 0;
            }
        } else {
            *context.text = value;
        }
        return script_parse_end_of_line(context.text) && put_header(session, kViewRotationToken, 4) &&
               session_put_bytes(session, &angle, sizeof angle, kItemInt32);
    }
    case kScriptOpPrintText:
        return read() && print_line("view_rot_angle \"%f\"\n", double(angle) / 65536.0);
    case kScriptOpExecute:
        return read();
    case kScriptOpDescribe:
        if (!read())
            return 0;
        describe_param_slider(248, payload.position, 0, kFullTurnFixed, kFullTurnFixed / 360, 2);
        return 1;
    }
    return 1;
}

uint8_t script_version_number(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                              int16_t)
{
    int16_t version = 0;
    HeaderPayload payload;
    const auto read = [&] {
        return payload.read(session, *header) &&
               payload.reader.item(kItemWords16, &version, sizeof version) && payload.whole();
    };
    switch (op) {
    case kScriptOpRegister:
        return register_header("script_version_number", kScriptVersionToken, kHeaderFlags,
                               script_version_number);
    case kScriptOpParseText:
        return script_parse_short(context.text, "version", &version, 1, kRecorderScriptVersion) &&
               script_parse_end_of_line(context.text) && put_header(session, kScriptVersionToken, 2) &&
               session_put_bytes(session, &version, sizeof version, kItemWords16);
    case kScriptOpPrintText:
        return read() && print_line("script_version_number version %d\n", version);
    case kScriptOpExecute:
        if (!read())
            return 0;
        if (context.player != nullptr) {
            context.player->script_version = version;
            context.player->versioned = 1;
        }
        record_script_version(version);
        if (version >= kVersionWithDefaultLibraries)
            reopen_default_libraries();
        return 1;
    case kScriptOpDescribe:
        if (!read())
            return 0;
        describe_param_short_range(446, payload.position, 1, kRecorderScriptVersion);
        return 1;
    }
    return 1;
}
