// layers/floater_dialogs_token.cpp: floating_name_and_options (token 91),
// which replays a floater dialog's change, and the dialogs' commands.
#include "layers/floater_dialogs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "layers/floater_attribute_commands.h"
#include "raster/picture.h"
#include "script/command_dispatch.h"
#include "script/script_registry.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"
#include "shell/front_document.h"

namespace {

// Converts one floater change between three forms: the NameAndOptions struct, the binary token and
// a line of script text. Recording and parsing both end in put_token(); printing, executing and
// describing all start with read_token(), so the two must agree on the layout: three 16-bit words
// for top, left and method, then the counted name at byte 6. The link text is not in the token, so
// a replay has none to set. The command routines open the dialogs.
constexpr int32_t kFixedLength = kScriptTokenHeaderSize + 6; // three words
constexpr int16_t kMaximumMethod = 5;
constexpr int16_t kTopLabel = 122, kLeftLabel = 123, kNameLabel = 124, kMethodLabel = 132;
constexpr int16_t kMethodMenuKind = 0;

// The order top, left, method is relied on by the brace initialisation in
// record_floater_attributes().
struct NameAndOptions {
    int16_t top = 0, left = 0, method = 0;
    uint8_t name[32] = {}; // counted, at most 31
};

// Applied on writing and on reading, so a token holding method 9 is replayed as 5 and one holding
// -1 as 0.
int16_t clamp_method(int16_t method)
{
    return std::clamp<int16_t>(method, 0, kMaximumMethod);
}

void cut_name(const uint8_t* from, uint8_t* to)
{
    const uint8_t length = std::min<uint8_t>(from[0], kFloaterNameChars);
    to[0] = length;
    std::memcpy(to + 1, from + 1, length);
}

bool put_token(Session* session, const NameAndOptions& t)
{
    ScriptTokenSink sink(session);
    const int16_t words[3] = {t.top, t.left, clamp_method(t.method)};
    // The header carries the full length, so it is worked out before anything is written.
    const auto length = int32_t(kFixedLength + counted_string_stored_size(t.name[0]));
    return sink.header(kTokenFloatingNameAndOptions, 0, length) &&
           sink.put(words, sizeof words, kItemWords16) && sink.counted(t.name);
}

// The name's length byte must account for the rest of the token exactly.
bool read_token(Session* session, const ScriptToken& header, NameAndOptions& t, int32_t* position)
{
    // Room for the three words (6 bytes) and the longest counted string, a length byte with 255
    // characters.
    ScriptTokenPayload<6 + 256> payload;
    if (!payload.read(session, header))
        return false;
    *position = payload.position;
    int16_t words[3] = {};
    if (!payload.reader.item(kItemWords16, words, sizeof words) || payload.reader.remaining() < 1)
        return false;
    // Byte 6 is the first after the three words; the check for at least one remaining byte ensures
    // that it was read.
    const uint8_t length = payload.bytes[6];
    if (counted_string_stored_size(length) != payload.reader.remaining())
        return false;
    t.top = words[0];
    t.left = words[1];
    t.method = clamp_method(words[2]);
    // The exact length match above keeps this copy within the payload; a name over 31 characters
    // is cut, not refused.
    cut_name(payload.bytes + 6, t.name);
    return true;
}

bool parse_token(Session* session, const char** cursor)
{
    // Full size, since the string is cut to 31 only after the whole line has parsed; a line that
    // fails writes no token.
    uint8_t name[256] = {};
    NameAndOptions t;
    if (!script_parse_string(cursor, name) || !script_parse_short(cursor, "top", &t.top, -32767, 32767) ||
        !script_parse_short(cursor, "left", &t.left, -32767, 32767) ||
        !script_parse_short(cursor, "algorithm", &t.method, 0, kMaximumMethod) ||
        !script_parse_end_of_line(cursor))
        return false;
    cut_name(name, t.name);
    return put_token(session, t);
}

bool print_token(const NameAndOptions& t)
{
    // The longest line, with 31 name characters and two offsets of six characters, takes 95, so
    // 160 is enough. The name has no terminating zero, hence its explicit length in the format.
    char line[160];
    std::snprintf(line, sizeof line, "floating_name_and_options \"%.*s\" top %d left %d algorithm %d\n",
                  int(t.name[0]), reinterpret_cast<const char*>(t.name + 1), t.top, t.left, t.method);
    return print_text(line);
}

void describe_token(const NameAndOptions& t, int32_t position)
{
    // The additions of 2, 4 and 6 step over the words stored before each value.
    describe_param_short_range(kTopLabel, position, 1, 0);
    describe_param_short_range(kLeftLabel, position + 2, 1, 0);
    describe_param_menu_choice(kMethodLabel, position + 4, kMethodMenuKind);
    describe_param_bytes(kNameLabel, position + 6, int32_t(counted_string_stored_size(t.name[0])));
}

FloaterRecord* current_floater(DocumentRecord* document = nullptr)
{
    if (document == nullptr)
        document = front_document();
    return document != nullptr ? document->current_floater : nullptr;
}

bool floater_attributes_routine(const CommandCall& call)
{
    (void)floater_attributes_dialog(current_floater(call.document));
    return true;
}

bool liquid_ink_options_routine(const CommandCall& call)
{
    FloaterRecord* floater = current_floater(call.document);
    // The dialog itself checks only for null, so the type is tested here; with another type of
    // floater the command does nothing and still returns true.
    if (floater != nullptr && floater->type == kFloaterLiquidInk)
        (void)liquid_ink_options_dialog(floater);
    return true;
}

bool get_info_routine(const CommandCall&)
{
    get_info_dialog();
    return true;
}

} // namespace

void record_floater_attributes(const uint8_t* name, int16_t top_offset, int16_t left_offset, int16_t method)
{
    NameAndOptions t{top_offset, left_offset, method};
    cut_name(name, t.name);
    (void)put_token(nullptr, t);
}

uint8_t script_floating_name_and_options(ScriptOp op, Session* session, ScriptToken* header,
                                         ScriptContext context, int16_t)
{
    NameAndOptions t;
    int32_t position = 0;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("floating_name_and_options", script_floating_name_and_options);
        register_script_token(kTokenFloatingNameAndOptions, script_floating_name_and_options,
                              kTokenNeedsPicture | kTokenNeedsFloater | kTokenNamesItem);
        return 1;
    case kScriptOpParseText:
        return parse_token(session, context.text);
    case kScriptOpPrintText:
        return read_token(session, *header, t, &position) && print_token(t);
    case kScriptOpExecute:
        if (!read_token(session, *header, t, &position))
            return 0;
        // The offsets are relative, so a replay passes them on for whichever floater is current.
        // The token is recorded again even when there is no floater.
        if (FloaterRecord* floater = current_floater())
            apply_floater_attributes(floater, t.name, t.left, t.top, t.method);
        (void)put_token(nullptr, t);
        return 1;
    case kScriptOpDescribe:
        if (!read_token(session, *header, t, &position))
            return 0;
        describe_token(t, position);
        return 1;
    }
    return 1;
}

void bind_floater_dialog_commands()
{
    bind_command_routine("floater_attributes_dialog", floater_attributes_routine);
    bind_command_routine("plugin_floater_options", liquid_ink_options_routine);
    // The document window's Enter on a liquid-ink layer.
    bind_command_routine("liquid_ink_options_dialog", liquid_ink_options_routine);
    bind_command_routine("get_info_dialog", get_info_routine);
}
