// script/header_token_state.cpp: the handlers of the header tokens that
// set or mark the state a script plays in: the reference rectangle, the
// random states, the version and its mark, and the view rotation.
#include "script/header_tokens.h"

#include "brush/brush_random.h"
#include "layers/layer_services.h"
#include "layers/selection_state.h"
#include "materials/library_defaults.h"
#include "raster/engine_random.h"
#include "raster/picture.h"
#include "script/header_token_ids.h"
#include "script/header_token_internal.h"
#include "script/playback_services.h"
#include "script/player.h"
#include "script/recording.h"
#include "script/text_form_describe.h"
#include "shell/front_document.h"
#include "toolkit/random.h"

namespace {

using namespace header_token;

// The version from which a script reopens the default libraries it was made with.
constexpr int16_t kVersionWithDefaultLibraries = 6;
// A full turn in 16.16 radians, the view rotation slider's range.
constexpr int32_t kFullTurnFixed = 411776;

} // namespace

// Builds a 16.16 mapping from the reference rectangle to the selection: an origin on each side and
// one scale per axis. A reference 200 wide and a selection 100 wide give scaleX = (100 << 16) /
// 200 = 32768, which is one half.
bool reference_mapping(const OktRect& reference, const OktRect& selection, FixedMapping* mapping)
{
    const int32_t width = reference.right - reference.left;
    const int32_t height = reference.bottom - reference.top;
    // An empty or inverted reference would divide by zero or flip the scale. It is refused before
    // the mapping is written, so the caller's old values survive.
    if (width <= 0 || height <= 0)
        return false;
    // The shift is done unsigned because a coordinate may be negative: -3 becomes -196608.
    mapping->srcX = int32_t(uint32_t(int32_t(reference.left)) << 16);
    mapping->srcY = int32_t(uint32_t(int32_t(reference.top)) << 16);
    // The product is 64 bits wide because a side of 32768 or more, shifted by 16, no longer fits
    // in a signed 32-bit value.
    mapping->scaleX = int32_t((int64_t(selection.right - selection.left) << 16) / width);
    mapping->scaleY = int32_t((int64_t(selection.bottom - selection.top) << 16) / height);
    mapping->dstX = int32_t(uint32_t(int32_t(selection.left)) << 16);
    mapping->dstY = int32_t(uint32_t(int32_t(selection.top)) << 16);
    return true;
}

uint8_t script_reference_rectangle(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                   int16_t)
{
    // This order is shared by the text form, the four payload words, the printed line and the
    // rectangle built for execution. Changing it in one place would swap edges in the others.
    constexpr const char* kNames[4] = {"top", "left", "bottom", "right"};
    int16_t fields[4];
    HeaderPayload payload;
    // Succeeds only for a payload of exactly four words, 8 bytes; a shorter or longer one fails
    // the operation.
    const auto read = [&] {
        return payload.read(session, *header) && payload.reader.item(kItemWords16, fields, sizeof fields) &&
               payload.whole();
    };
    switch (op) {
    case kScriptOpRegister:
        return register_header("playback_reference_rectangle", kTokenReferenceRectangle,
                               kTokenNoSingleStep | kTokenNeedsPicture, script_reference_rectangle);
    case kScriptOpParseText:
        for (int i = 0; i < 4; ++i)
            if (!script_parse_short(context.text, kNames[i], &fields[i], -32767, 32767))
                return 0;
        // The end of the line is checked before the first byte is written, so a line with trailing
        // text leaves no half token in the session.
        return script_parse_end_of_line(context.text) && put_header(session, kTokenReferenceRectangle, 8) &&
               session_put_bytes(session, fields, sizeof fields, kItemWords16);
    case kScriptOpPrintText:
        return read() && print_line("playback_reference_rectangle top %d left %d bottom %d right %d\n",
                                    fields[0], fields[1], fields[2], fields[3]);
    case kScriptOpExecute: {
        if (!read())
            return 0;
        // The payload is consumed before this test, so even without a player the session stands at
        // the next token.
        ScriptPlayer* player = context.player;
        if (player == nullptr)
            return 1;
        DocumentRecord* picture = front_document();
        // The selection stays null without a front document or when its selection is not
        // rectangular, and mapping is then switched off below.
        const OktRect* selection = picture != nullptr && selection_is_rectangular(picture)
                                       ? document_selection_rect(picture)
                                       : nullptr;
        const OktRect reference{fields[0], fields[1], fields[2], fields[3]};
        // Assigned on both outcomes, so a reference that cannot be mapped also ends the mapping
        // set by an earlier token.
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
        // Parameters 82 to 85 point at the words in the session itself, at payload offsets 0, 2, 4
        // and 6.
        for (int i = 0; i < 4; ++i)
            describe_param_short_range(int16_t(82 + i), payload.position + 2 * i, -32767, 32767);
        return 1;
    }
    // An operation without a case above is reported as done.
    return 1;
}

// The payload holds one or two 32-bit values: the first sets the toolkit generator, the second,
// when present, the brush generator. Text parsing writes both; reading accepts either form.
uint8_t script_start_random(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                            int16_t)
{
    int32_t values[2] = {0, 0};
    int count = 0;
    HeaderPayload payload;
    const auto read = [&] {
        if (!payload.read(session, *header))
            return false;
        // Eight bytes mean two values and other sizes are tried as one. A 6-byte payload then has
        // 2 bytes left over after the first value, and whole() refuses it.
        count = payload.reader.remaining() == 8 ? 2 : 1;
        return payload.reader.item(kItemInt32, values, size_t(count) * 4) && payload.whole();
    };
    switch (op) {
    case kScriptOpRegister:
        return register_header("start_random", kTokenStartRandom, kHeaderFlags, script_start_random);
    case kScriptOpParseText:
        if (!script_parse_long(context.text, nullptr, &values[0], 0, -1))
            return 0;
        script_skip_blanks(context.text);
        // The second number is optional in text. The line may end here with a carriage return or
        // the terminator.
        if (**context.text != '\r' && **context.text != '\0') {
            if (!script_parse_long(context.text, nullptr, &values[1], 0, -1))
                return 0;
        } else {
            // The brush generator's seed at parse time fills the gap, so a token made from text
            // has 8 bytes even when the line gave one number.
            values[1] = brush_random_seed();
        }
        return script_parse_end_of_line(context.text) && put_header(session, kTokenStartRandom, 8) &&
               session_put_bytes(session, values, sizeof values, kItemInt32);
    case kScriptOpPrintText:
        if (!read())
            return 0;
        // Only the values actually carried are printed, so a 4-byte token does not show a made-up
        // second seed.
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
        // A one-value token leaves the brush generator's seed as it was.
        if (count == 2)
            brush_random_set_seed(values[1]);
        // Must follow the brush seeding: the engine generator and the new recording both take the
        // brush seed in force now. Done earlier, they would get the seed from before this token.
        engine_random_set_seed(brush_random_seed());
        record_start_random(brush_random_seed());
        return 1;
    case kScriptOpDescribe:
        if (!read())
            return 0;
        // One parameter per value present, at payload offsets 0 and 4; a fixed two would point
        // past a 4-byte payload.
        for (int i = 0; i < count; ++i)
            describe_param_long(246, payload.position + 4 * i);
        return 1;
    }
    return 1;
}

// The mark carries no data: its presence is the message. Reading operations skip whatever length
// the header states instead of checking it for zero.
uint8_t script_version_mark(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                            int16_t)
{
    switch (op) {
    case kScriptOpRegister:
        return register_header("is_lumarti_3", kTokenVersionMark, kHeaderFlags, script_version_mark);
    case kScriptOpParseText:
        return script_parse_end_of_line(context.text) && session_put_token(session, kTokenVersionMark);
    case kScriptOpPrintText:
        return session_skip_payload(session, *header) && print_text("is_lumarti_3\n");
    case kScriptOpExecute:
        if (!session_skip_payload(session, *header))
            return 0;
        // Sets only the versioned flag; script_version is left for the version number token, which
        // sets both.
        if (context.player != nullptr)
            context.player->versioned = 1;
        record_token(kTokenVersionMark);
        return 1;
    case kScriptOpDescribe:
        return session_skip_payload(session, *header);
    }
    return 1;
}

// The payload is one 16.16 angle in radians, while the text form is a decimal number that printing
// puts in quotes.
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
        return register_header("view_rot_angle", kTokenViewRotation, kTokenNeedsPicture,
                               script_view_rotation);
    case kScriptOpParseText: {
        // The angle in radians as printed, quoted; a bare number reads too.
        script_skip_blanks(context.text);
        const char* cursor = *context.text;
        // A counted string: one length byte and up to 255 characters. The copy in number needs one
        // more byte for the terminator, which its 257 bytes cover.
        uint8_t quoted[256];
        char number[257];
        if (*cursor == '"') {
            if (!script_parse_string(context.text, quoted))
                return 0;
            std::snprintf(number, sizeof number, "%.*s", int(quoted[0]),
                          reinterpret_cast<const char*>(quoted + 1));
            // From here cursor tells the two forms apart: it points at number for a quoted angle
            // and into the script line for a bare one.
            cursor = number;
        }
        // Parsing moves this copy, so cursor keeps its start for the comparison below.
        const char* value = cursor;
        if (!script_parse_fixed(&value, nullptr, &angle, 0.0, -1.0))
            return 0;
        // A quoted string must be a number to its last character, so "1.5x" fails. For a bare
        // number the line position is moved past it instead, so that the end-of-line check starts
        // in the right place.
        if (cursor == number) {
            if (*value != '\0') {
                script_parse_fail(kParseBadNumber);
                return 0;
            }
        } else {
            *context.text = value;
        }
        return script_parse_end_of_line(context.text) && put_header(session, kTokenViewRotation, 4) &&
               session_put_bytes(session, &angle, sizeof angle, kItemInt32);
    }
    case kScriptOpPrintText:
        // Dividing by 65536 undoes the 16.16 scaling: 102944 prints as "1.570801", a quarter turn.
        return read() && print_line("view_rot_angle \"%f\"\n", double(angle) / 65536.0);
    case kScriptOpExecute:
        return read();
    case kScriptOpDescribe:
        if (!read())
            return 0;
        // The range is 0 to one full turn, and 411776 / 360 gives 1143 in integer division, about
        // one degree.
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
        return register_header("script_version_number", kTokenScriptVersion, kHeaderFlags,
                               script_version_number);
    case kScriptOpParseText:
        // Versions from 1 up to the recorder's own are accepted in text; zero and later ones fail
        // before the token is written.
        return script_parse_short(context.text, "version", &version, 1, kRecorderScriptVersion) &&
               script_parse_end_of_line(context.text) && put_header(session, kTokenScriptVersion, 2) &&
               session_put_bytes(session, &version, sizeof version, kItemWords16);
    case kScriptOpPrintText:
        return read() && print_line("script_version_number version %d\n", version);
    case kScriptOpExecute:
        if (!read())
            return 0;
        // Only these two fields need a player; recording the version and reopening the libraries
        // happen without one too.
        if (context.player != nullptr) {
            context.player->script_version = version;
            context.player->versioned = 1;
        }
        record_script_version(version);
        // The limit is inclusive: version 5 leaves the open libraries alone, version 6 reopens the
        // defaults.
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
