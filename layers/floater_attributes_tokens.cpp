// layers/floater_attributes_tokens.cpp: the script commands of the layer
// attributes: floating_opacity (98), floating_feather (97), shape_linewidth
// (213), liquid_ink_options (325), floating_select (90), floating_open_group
// and floating_close_group (92), compositing_method (extended 74),
// depth_compositing_method (extended 128) and the three painting options
// (extended 126, 127, 129).
#include "layers/floater_attributes.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "brush/stroke_driver_services.h"
#include "layers/floater_attribute_commands.h"
#include "layers/floater_attributes_internal.h"
#include "layers/layer_services.h"
#include "media/liquid_ink_layer.h"
#include "raster/floater_path_select.h"
#include "raster/picture.h"
#include "script/player.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"
#include "shell/front_document.h"

namespace {

// Registration flags for tokens that need a picture and a floater: the three 16.16 tokens and the
// group token. floating_select and liquid_ink_options register with kTokenNeedsPicture alone, and
// the extended commands register with 0, so these look for a document or floater themselves.
constexpr uint16_t kFloaterTokenFlags = kTokenNeedsPicture | kTokenNeedsFloater;
constexpr int16_t kMethodsOneHigherBefore = 5; // scripts before version 5 number methods one higher

// ---- the three 16.16 tokens

struct FixedToken {
    int16_t id;
    const char* keyword;
    // Limits what the text parser accepts, in plain units rather than 16.16. Execute hands the
    // value of a token on to its routine without checking it against this.
    double maximum; // of the text form
    int16_t label;
    int32_t describe_maximum;
    // Slider step in 16.16, by integer division: 0x10000 / 256 is 256, exactly 1/256, while
    // 0x10000 / 10 is 6553, a little under a tenth.
    int32_t step;
    int16_t display_kind;
};
constexpr FixedToken kOpacityToken{
    kTokenFloatingOpacity, "floating_opacity", 1.0, 119, 0x10000, 0x10000 / 256, 0};
constexpr FixedToken kFeatherToken{kTokenFloatingFeather, "floating_feather", 50.0, 120,
                                   kFeatherMax,           0x10000 / 10,       2};
// The stroke width is described as the feather is.
constexpr FixedToken kLinewidthToken{kTokenShapeLinewidth, "shape_linewidth", 100.0, 120,
                                     kFeatherMax,          0x10000 / 10,      2};

// The state has to be set first, because the apply call takes no argument and carries whatever the
// state holds into the selected floaters. The apply also does the recording, so no token is
// recorded here.
void execute_opacity(int32_t value)
{
    set_floater_opacity_state(value);
    apply_opacity_to_selected_floaters();
}

// Unlike opacity and line width, this bypasses the attribute state and the slider's apply command,
// which can go to the path feather instead when the path tool is active. The value goes straight
// to the current floater, and the token is recorded here, only when the change was accepted.
void execute_feather(int32_t value)
{
    DocumentRecord* document = front_document();
    if (document != nullptr && set_floater_feather_value(document->current_floater, value, true))
        record_fixed_token(kTokenFloatingFeather, value);
}

// Same order as for opacity: store the state, then let the apply command read it back and record
// it.
void execute_linewidth(int32_t value)
{
    set_shape_line_width_state(value);
    set_shape_stroke_width();
}

// Shared body of the three 16.16 commands. The token table supplies id, keyword and ranges,
// `execute` does the actual change, and `self` is the public handler, registered for both the
// keyword and the token so that text and recorded tokens come back to the same function. Print,
// execute and describe each read the payload first and return 0 if its length is wrong.
uint8_t fixed_token(const FixedToken& token, void (*execute)(int32_t), ScriptHandler self, ScriptOp op,
                    Session* session, ScriptToken* header, ScriptContext context)
{
    int32_t value = 0;
    int32_t position = 0;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword(token.keyword, self);
        register_script_token(token.id, self, kFloaterTokenFlags);
        return 1;
    case kScriptOpParseText: {
        // Both checks come before the put, so a line with a bad number or trailing text leaves
        // nothing in the session.
        if (!script_parse_fixed(context.text, nullptr, &value, 0.0, token.maximum) ||
            !script_parse_end_of_line(context.text))
            return 0;
        return put_fixed_token(session, token.id, value);
    }
    case kScriptOpPrintText: {
        if (!read_token_fixed(session, *header, &value, &position))
            return 0;
        char line[96];
        // Converts 16.16 to a decimal: 0x8000 is 32768, and 32768 / 65536.0 prints as 0.50000.
        std::snprintf(line, sizeof line, "%s %10.5f\n", token.keyword, value / 65536.0);
        return print_text(line);
    }
    case kScriptOpExecute:
        if (!read_token_fixed(session, *header, &value, &position))
            return 0;
        // The result of the change is not reported: once the payload has been read the command
        // returns 1, even if no floater was altered.
        execute(value);
        return 1;
    case kScriptOpDescribe:
        if (!read_token_fixed(session, *header, &value, &position))
            return 0;
        // The slider is given the payload's position in the session rather than the value, so the
        // read above is needed for the position as well as for the length check.
        describe_param_slider(token.label, position, 0, token.describe_maximum, token.step,
                              token.display_kind);
        return 1;
    }
    return 1;
}

// ---- the extended 16-bit values

bool read_extended(Session* session, int16_t* value)
{
    // Takes the 16-bit value at the session's present position and moves past it. Anything but a
    // completed read counts as failure, and callers then return 0 without using the value.
    return session_get_bytes(session, value, sizeof *value, kItemWords16) == kSessionReadDone;
}

// What sets one extended 16-bit command apart from another; extended_choice supplies the rest.
struct ExtendedChoice {
    int16_t id;
    const char* keyword;
    // One above the highest number the setter takes: 25 + 1 = 26 for compositing methods and 3 + 1
    // = 4 for depth methods. The setters still refuse anything above 25 or 3 at execution.
    int16_t parse_maximum;
    int16_t label;
    int16_t menu_kind;
};
constexpr ExtendedChoice kMethodChoice{kExtendedCompositingMethod, "compositing_method",
                                       kCompositingMethodMax + 1, 132, 1};
constexpr ExtendedChoice kDepthChoice{kExtendedDepthCompositingMethod, "depth_compositing_method",
                                      kDepthMethodMax + 1, 212, 0};

void execute_method(int16_t value, const ScriptPlayer* player)
{
    // With a script of version 4, a recorded 6 becomes method 5, and 26 becomes 25, the highest
    // method. From version 5 on, or without a player, the number is used as it stands.
    if (player != nullptr && player->script_version < kMethodsOneHigherBefore)
        --value;
    // A refused method leaves the state as it was, and the apply carries it.
    (void)set_current_floater_compositing_method(value);
    set_floater_composite_method();
}

// Depth numbers are not shifted by script version. The player parameter is there only so that the
// signature matches the one extended_choice calls.
void execute_depth(int16_t value, const ScriptPlayer*)
{
    (void)set_current_floater_depth_method(value);
    set_floater_depth_method();
}

// Counterpart of fixed_token for commands whose value is a bare 16-bit number after an extended
// id. There is no token header to check, so a failed read is the only way print, execute or
// describe can reject the data.
uint8_t extended_choice(const ExtendedChoice& choice, void (*execute)(int16_t, const ScriptPlayer*),
                        ScriptHandler self, ScriptOp op, Session* session, ScriptContext context)
{
    int16_t value = 0;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword(choice.keyword, self);
        register_script_extended(choice.id, self, 0);
        return 1;
    case kScriptOpParseText:
        return script_parse_short(context.text, nullptr, &value, 0, choice.parse_maximum) &&
               script_parse_end_of_line(context.text) && session_put_ext16(session, choice.id, value);
    case kScriptOpPrintText: {
        if (!read_extended(session, &value))
            return 0;
        char line[96];
        std::snprintf(line, sizeof line, "%s %d\n", choice.keyword, int(value));
        return print_text(line);
    }
    case kScriptOpExecute:
        if (!read_extended(session, &value))
            return 0;
        // These commands register without the picture flag, so the document is checked here. The
        // value has already been read by then, which leaves the session past it, and the command
        // returns 1 with nothing changed.
        if (front_document() != nullptr)
            execute(value, context.player);
        return 1;
    case kScriptOpDescribe: {
        // The position must be taken before the read, which moves the session past the value that
        // the menu has to refer to.
        const int32_t position = session_tell(session);
        if (!read_extended(session, &value))
            return 0;
        describe_param_menu_choice(choice.label, position, choice.menu_kind);
        return 1;
    }
    }
    return 1;
}

// ---- the painting options

struct LayerOption {
    const char* keyword;
    int16_t label;
};
// Evaluated at compile time for each instance of script_cmd_layer_option. An id without its own
// case falls to the default and gets the pick up underlying colour texts.
constexpr LayerOption layer_option(int16_t extended)
{
    switch (extended) {
    case kExtendedAutoSelectLayer:
        return {"auto_select_layer", 438};
    case kExtendedPreserveTransparency:
        return {"preserve_transparency", 439};
    default:
        return {"pick_up_underlying_color", 483};
    }
}

// Each setter records its extended id once; replaying preserve transparency
// switches pick up underlying colour off first.
void execute_option(int16_t extended, bool on)
{
    switch (extended) {
    case kExtendedAutoSelectLayer:
        set_auto_select_layer(on ? 1 : 0);
        return;
    case kExtendedPreserveTransparency:
        // This must come before the next call: set_preserve_transparency also records extended 129
        // with 1 while pick up is still on. It runs whichever way preserve transparency is being
        // switched, so replaying it with off clears pick up too.
        set_pick_up_underlying_color(0);
        set_preserve_transparency(on ? 1 : 0);
        return;
    default:
        set_pick_up_underlying_color(on ? 1 : 0);
        return;
    }
}

// ---- floating_select and the group tokens

constexpr int32_t kCountedCapacity = 256 + 2;

// The counted string of a token 90 whose length is 8 plus its padded size.
bool read_select_path(Session* session, const ScriptToken& header, uint8_t* counted, int32_t* position)
{
    // The capacity leaves room for a length byte, up to 255 characters and padding.
    ScriptTokenPayload<kCountedCapacity> payload;
    if (!payload.read(session, header))
        return false;
    *position = payload.position;
    // The size test comes first so that bytes[0] exists. Requiring the payload to be exactly the
    // stored size for that length byte also ensures that the copy below takes only bytes that were
    // read.
    if (payload.size < 1 || int32_t(counted_string_stored_size(payload.bytes[0])) != payload.size)
        return false;
    // Copies the length byte and the characters without the padding, at most 255 + 1 = 256 bytes,
    // so `counted` must have room for 256.
    std::memcpy(counted, payload.bytes, size_t(payload.bytes[0]) + 1);
    return true;
}

} // namespace

// Passes itself as `self`, because registration has to bind this public function and not the
// shared helper.
uint8_t script_cmd_floating_opacity(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                    int16_t)
{
    return fixed_token(kOpacityToken, execute_opacity, script_cmd_floating_opacity, op, session, header,
                       context);
}

uint8_t script_cmd_floating_feather(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                    int16_t)
{
    return fixed_token(kFeatherToken, execute_feather, script_cmd_floating_feather, op, session, header,
                       context);
}

uint8_t script_cmd_shape_linewidth(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                   int16_t)
{
    return fixed_token(kLinewidthToken, execute_linewidth, script_cmd_shape_linewidth, op, session, header,
                       context);
}

// The header goes unused: the method number is read from the session at its present position.
uint8_t script_cmd_compositing_method(ScriptOp op, Session* session, ScriptToken*, ScriptContext context,
                                      int16_t)
{
    return extended_choice(kMethodChoice, execute_method, script_cmd_compositing_method, op, session,
                           context);
}

uint8_t script_cmd_depth_compositing_method(ScriptOp op, Session* session, ScriptToken*,
                                            ScriptContext context, int16_t)
{
    return extended_choice(kDepthChoice, execute_depth, script_cmd_depth_compositing_method, op, session,
                           context);
}

// The id is a template argument because the handler receives nothing at run time that tells the
// three options apart. Each instance is a separate function that can be registered under its own
// keyword and extended id.
template <int16_t Extended>
uint8_t script_cmd_layer_option(ScriptOp op, Session* session, ScriptToken*, ScriptContext context, int16_t)
{
    constexpr LayerOption option = layer_option(Extended);
    int16_t value = 0;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword(option.keyword, script_cmd_layer_option<Extended>);
        register_script_extended(Extended, script_cmd_layer_option<Extended>, 0);
        return 1;
    case kScriptOpParseText:
        return script_parse_checked(session, context.text, Extended);
    case kScriptOpPrintText:
        return read_extended(session, &value) && print_checked_line(option.keyword, value);
    case kScriptOpExecute:
        if (!read_extended(session, &value))
            return 0;
        // Any non-zero value counts as on, so a stored 2 reaches the setter as 1.
        execute_option(Extended, value != 0);
        return 1;
    case kScriptOpDescribe: {
        // Taken before the read, as in extended_choice, so that the checkbox refers to the value
        // and not to what follows it.
        const int32_t position = session_tell(session);
        if (!read_extended(session, &value))
            return 0;
        describe_param_checkbox(option.label, position);
        return 1;
    }
    }
    return 1;
}

// The header only declares the template and its body is in this source file, so each instance used
// elsewhere has to be instantiated here or the program will not link. A new option also needs its
// own case in layer_option and execute_option.
template uint8_t script_cmd_layer_option<kExtendedAutoSelectLayer>(ScriptOp, Session*, ScriptToken*,
                                                                   ScriptContext, int16_t);
template uint8_t script_cmd_layer_option<kExtendedPreserveTransparency>(ScriptOp, Session*, ScriptToken*,
                                                                        ScriptContext, int16_t);
template uint8_t script_cmd_layer_option<kExtendedPickUpUnderlyingColor>(ScriptOp, Session*, ScriptToken*,
                                                                         ScriptContext, int16_t);

uint8_t script_cmd_liquid_ink_options(ScriptOp op, Session* session, ScriptToken* header,
                                      ScriptContext context, int16_t)
{
    // Threshold first, amount second. Parse, print and execute all rely on this order, which is
    // also the order in the token.
    float values[2] = {};
    int32_t position = 0;
    // Reads both floats at once, so the token must be exactly 8 + 8 = 16 bytes long; any other
    // length is skipped and refused.
    const auto read = [&] {
        return read_token_items(session, *header, values, sizeof values, kItemLong32, &position);
    };
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("liquid_ink_options", script_cmd_liquid_ink_options);
        register_script_token(kTokenLiquidInkOptions, script_cmd_liquid_ink_options, kTokenNeedsPicture);
        return 1;
    case kScriptOpParseText: {
        // Both keywords are required, in this order. The ranges bind the text form only; execute
        // checks just that the numbers are finite.
        if (!script_parse_float(context.text, "threshold", &values[0], -0.5f, 2.0f) ||
            !script_parse_float(context.text, "amount", &values[1], 0.0f, 10.0f) ||
            !script_parse_end_of_line(context.text))
            return 0;
        ScriptTokenSink sink(session);
        // The length in the header counts the header itself plus the two floats. The payload is
        // not written if the header could not be.
        return sink.header(kTokenLiquidInkOptions, 0, kScriptTokenHeaderSize + int32_t(sizeof values)) &&
               sink.put(values, sizeof values, kItemLong32);
    }
    case kScriptOpPrintText: {
        if (!read())
            return 0;
        char line[128];
        std::snprintf(line, sizeof line, "liquid_ink_options threshold %2.5f amount %2.5f\n",
                      double(values[0]), double(values[1]));
        return print_text(line);
    }
    case kScriptOpExecute: {
        // A value that is not a number would poison every rendering after it.
        if (!read() || !std::isfinite(values[0]) || !std::isfinite(values[1]))
            return 0;
        DocumentRecord* document = front_document();
        FloaterRecord* floater = document != nullptr ? document->current_floater : nullptr;
        // With no current floater, or one of another type, the command does nothing but still
        // returns 1, as it does on success.
        if (floater == nullptr || floater->type != kFloaterLiquidInk)
            return 1;
        // Both settings are stored before the render call, which receives the floater and not the
        // values.
        floater->liquid_ink_threshold = values[0];
        floater->liquid_ink_amount = values[1];
        (void)liquid_ink_render(floater, nullptr);
        return 1;
    }
    case kScriptOpDescribe:
        // Adds no controls to the description, but the read still checks the length and moves the
        // session past the payload.
        return read();
    }
    return 1;
}

uint8_t script_cmd_floating_select(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                   int16_t)
{
    uint8_t counted[256] = {};
    int32_t position = 0;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("floating_select", script_cmd_floating_select);
        register_script_token(kTokenFloatingSelect, script_cmd_floating_select, kTokenNeedsPicture);
        return 1;
    case kScriptOpParseText:
        // The && chain writes the token only after the string and the end of the line have both
        // been accepted.
        return script_parse_string(context.text, counted) && script_parse_end_of_line(context.text) &&
               session_put_pstring_token(session, kTokenFloatingSelect, counted);
    case kScriptOpPrintText: {
        if (!read_select_path(session, *header, counted, &position))
            return 0;
        char line[300];
        // The precision argument is needed because the string is counted: with 255 characters the
        // buffer has no terminating zero. The longest line is 17 + 255 + 2 characters and a
        // terminator, 275 bytes, which fits in 300.
        std::snprintf(line, sizeof line, "floating_select \"%.*s\"\n", int(counted[0]), counted + 1);
        return print_text(line);
    }
    case kScriptOpExecute: {
        if (!read_select_path(session, *header, counted, &position))
            return 0;
        // The selection call takes a zero-terminated path, so the counted form is copied out; 255
        // characters and the terminator fill the buffer exactly.
        char path[256];
        std::memcpy(path, counted + 1, counted[0]);
        path[counted[0]] = '\0';
        // A path that cannot be selected fails the command, and nothing is recorded. The token is
        // recorded only after success, in the counted form that was read.
        if (!select_floater_path_front(path))
            return 0;
        record_pstring_token(kTokenFloatingSelect, counted);
        return 1;
    }
    case kScriptOpDescribe:
        if (!read_select_path(session, *header, counted, &position))
            return 0;
        // The length is that of the whole payload, so it includes the length byte and the padding,
        // not just the characters.
        describe_param_bytes(121, position, header->length - kScriptTokenHeaderSize);
        return 1;
    }
    return 1;
}

// One handler and one token serve two keywords. The 1 or 0 given at registration comes back as
// `keyword_flag` when text is parsed and is stored in the token's aux; print and execute then look
// only at bit 0 of aux.
uint8_t script_cmd_floating_group(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                  int16_t keyword_flag)
{
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword_unique("floating_open_group", script_cmd_floating_group, 1);
        register_script_keyword_unique("floating_close_group", script_cmd_floating_group, 0);
        register_script_token(kTokenFloatingGroupOpen, script_cmd_floating_group, kFloaterTokenFlags);
        return 1;
    case kScriptOpParseText: {
        // The token is a header with no payload, which is why the other operations insist on a
        // length of exactly the header size.
        return script_parse_end_of_line(context.text) &&
               ScriptTokenSink(session).header(kTokenFloatingGroupOpen, keyword_flag != 0 ? 1 : 0,
                                               kScriptTokenHeaderSize);
    }
    case kScriptOpPrintText:
        if (header->length != kScriptTokenHeaderSize)
            return 0;
        return print_text((header->aux & 1) != 0 ? "floating_open_group\n" : "floating_close_group\n");
    case kScriptOpExecute: {
        if (header->length != kScriptTokenHeaderSize)
            return 0;
        DocumentRecord* document = front_document();
        // Without a document or a current floater there is nothing to open or close; the command
        // returns 1 and records nothing.
        if (document == nullptr || document->current_floater == nullptr)
            return 1;
        const uint16_t open = header->aux & 1;
        // Set before the list rebuild and interface update below, so that both run with the
        // floater's new open or closed state.
        document->current_floater->expanded = uint8_t(open);
        record_token_aux(kTokenFloatingGroupOpen, open);
        rebuild_channel_list();
        update_ui_for_current_floater(1);
        return 1;
    }
    case kScriptOpDescribe:
        return header->length == kScriptTokenHeaderSize;
    }
    return 1;
}
