// brush/method_commands.cpp: the method popups' commands and the script
// commands "method" and "plugin_method".
#include "brush/method_categories.h"

#include <cstdio>

#include "brush/brushstate_services.h"
#include "brush/paint_procs.h"
#include "brush/variant_diff.h"
#include "brush/variant_record.h"
#include "script/command_dispatch.h"
#include "script/script_registry.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"

namespace {

constexpr uint16_t kPluginMethodFlags = kTokenFlagHeaderLike;
constexpr int16_t kMethodLabel = 250;
constexpr int16_t kPluginMethodLabel = 425;

// The range check is left to set_brush_method_category, which ignores a category outside 0..8; the
// routine returns true either way.
bool set_category_routine(const CommandCall& call)
{
    set_brush_method_category(int16_t(call.value));
    return true;
}

bool apply_category_routine(const CommandCall&)
{
    apply_brush_method_category();
    return true;
}

bool set_submethod_routine(const CommandCall& call)
{
    set_brush_submethod(int16_t(call.value));
    return true;
}

bool update_controls_routine(const CommandCall&)
{
    update_method_controls();
    return true;
}

// What both commands do once the method is known.
void follow_method()
{
    // The two direct calls do their work even when no submethod popup is bound, because
    // update_method_popups then returns at once.
    select_paint_procs();
    update_method_popups();
    record_variant_method();
}

bool read_method(Session* session, const ScriptToken& header, int16_t* method)
{
    ScriptTokenPayload<2> payload;
    // The steps stop at the first failure, so the method is meaningful only when the result is
    // true.
    return payload.read(session, header) && payload.reader.item(kItemWords16, method, sizeof *method) &&
           payload.whole();
}

bool read_plugin_name(Session* session, const ScriptToken& header, uint8_t* name, int32_t* position)
{
    // The position is written whether or not the read succeeds, so callers test the result before
    // they use it.
    ScriptTokenPayload<256> payload;
    const bool ok =
        payload.read(session, header) && payload.reader.counted_string(name, 256) && payload.whole();
    *position = payload.position;
    return ok;
}

// A method in no category is refused: the script stops rather than paint
// with a method the popups cannot show.
bool execute_method(int16_t method)
{
    MethodPlace place;
    // The place is looked up before pen_type is written, so a refused method leaves the variant
    // and the popups untouched.
    if (!method_place(method, &place))
        return false;
    current_variant.pen_type = method;
    (void)set_method_from_variant(method);
    follow_method();
    return true;
}

void execute_plugin_method(uint8_t* name)
{
    // The quotes have to go before the brush is looked up by name. select_plugin_brush runs before
    // pen_type is read, so the popups take the method as it stands after the selection; when the
    // selection fails they take kMethodWithoutPlugin.
    trim_plugin_method_name(name);
    (void)set_method_from_variant(select_plugin_brush(name) ? current_variant.pen_type
                                                            : kMethodWithoutPlugin);
    follow_method();
}

} // namespace

// For the five characters "Oil" with both quotes, the first step shifts the text left and leaves a
// count of 4, then the second blanks the closing quote and leaves 3. A lone quote is too short for
// the first step; the second one makes it an empty name. The count byte is tested before any
// character is read, so an empty name passes through unchanged.
void trim_plugin_method_name(uint8_t* name)
{
    if (name[0] > 1 && name[1] == '"') {
        for (int i = 1; i < name[0]; ++i)
            name[i] = name[i + 1];
        --name[0];
    }
    if (name[0] > 0 && name[name[0]] == '"') {
        name[name[0]] = ' ';
        --name[0];
    }
}

// One handler serves the keyword and the extended number, and registers itself under both. The
// result is zero when the payload cannot be read or, on execution, when the method has no
// category.
uint8_t script_method(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t)
{
    int16_t method = 0;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("method", script_method);
        register_script_extended(kExtendedMethod, script_method, 0);
        return 1;
    case kScriptOpParseText:
        return context.text != nullptr && script_parse_short_ext16(session, context.text, kExtendedMethod);
    case kScriptOpPrintText:
        return read_method(session, *header, &method) && print_short_line("method", method);
    case kScriptOpExecute:
        return read_method(session, *header, &method) && execute_method(method);
    case kScriptOpDescribe:
        describe_param_short(kMethodLabel, session_tell(session), 0);
        return read_method(session, *header, &method);
    }
    // Operations without a case succeed and do nothing.
    return 1;
}

uint8_t script_plugin_method(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                             int16_t)
{
    // One count byte and up to 255 characters, the most a counted string can hold.
    uint8_t name[256] = {};
    int32_t position = 0;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("plugin_method", script_plugin_method);
        register_script_token(kTokenPluginMethod, script_plugin_method, kPluginMethodFlags);
        return 1;
    case kScriptOpParseText:
        return context.text != nullptr && script_parse_string(context.text, name) &&
               script_parse_end_of_line(context.text) &&
               session_put_pstring_token(session, kTokenPluginMethod, name);
    case kScriptOpPrintText: {
        if (!read_plugin_name(session, *header, name, &position))
            return 0;
        // The fixed text takes 17 characters and the name at most 255, so with the terminator the
        // line needs at most 273 bytes. The precision passes the name's length, since a counted
        // string is not ended by a terminator.
        char line[300];
        std::snprintf(line, sizeof line, "plugin_method \"%.*s\"\n", int(name[0]),
                      reinterpret_cast<char*>(name + 1));
        return print_text(line);
    }
    case kScriptOpExecute:
        if (!read_plugin_name(session, *header, name, &position))
            return 0;
        execute_plugin_method(name);
        return 1;
    case kScriptOpDescribe:
        if (!read_plugin_name(session, *header, name, &position))
            return 0;
        // The length described leaves out the token's header.
        describe_param_bytes(kPluginMethodLabel, position, header->length - kScriptTokenHeaderSize);
        return 1;
    }
    return 1;
}

void bind_method_category_commands()
{
    bind_command_routine("set_brush_method_category", set_category_routine);
    bind_command_routine("apply_brush_method_category", apply_category_routine);
    bind_command_routine("set_brush_submethod", set_submethod_routine);
    bind_command_routine("update_method_controls", update_controls_routine);
}
