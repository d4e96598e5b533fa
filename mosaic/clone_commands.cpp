// mosaic/clone_commands.cpp: "Set Clone Type", the three clone-flag toggles,
// their script parameters (extended 78 to 81) and the clone point tokens.
#include "mosaic/clone_commands.h"

#include "brush/variant_record.h"
#include "mosaic/clone_mapping.h"
#include "script/command_dispatch.h"
#include "script/recording.h"
#include "script/session.h"
#include "script/state_binding.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"

namespace {

// Carries the clone type and three bits of the current variant's clone-flags between the command
// table, script text and script tokens. Commands and played tokens meet in apply_clone_type and
// apply_clone_flag, which change the variant, then the matching state, then record the value, so
// both routes have the same effect. The script entry points only pass on to clone_type_handler or
// clone_flag_handler, where the op selects registering, parsing, printing, playing or describing.
// Both handlers test a value's range before printing or playing it. bind_clone_commands ties the
// command side to its routines by name.
constexpr int kStateCloneType = 92;
// Labels of the values in the parameter editor (string list 24), by the
// values' extended ids.
constexpr int16_t kCloneTypeLabel = kExtendedCloneType;

// One bit of the variant's clone-flags, its script parameter and its state.
struct CloneFlag {
    // Registering and printing both take the word from here, so a printed line starts with the
    // keyword that the parser knows.
    const char* keyword;
    int16_t extended_id;
    // A mask, not a bit number: apply_clone_flag ors it in, or clears it through its complement.
    uint8_t bit;
    int state;
};

constexpr CloneFlag kObeyFlag{"obey_source_selection", kExtendedObeySourceSelection,
                              kCloneObeySourceSelection, 247};
constexpr CloneFlag kCopyFlag{"copy_source_selection", kExtendedCopySourceSelection,
                              kCloneCopySourceSelection, 104};
constexpr CloneFlag kTilingFlag{"4_pt_tiling", kExtended4PointTiling, kClone4PtTiling, 0};

// Takes 32 bits so that a command's value is tested before it is narrowed: 258 is refused here,
// while uint8_t(258) would pass as type 2.
bool valid_clone_type(int32_t type)
{
    return type >= 0 && type < kCloneTypeCount;
}

bool valid_flag_value(int16_t value)
{
    return value == 0 || value == 1;
}

// Sets the clone type as the command does (the next stroke takes its row
// routine) and records it; a type outside 0 to 8 changes nothing.
bool apply_clone_type(int32_t type)
{
    if (!valid_clone_type(type))
        return false;
    set_clone_type(uint8_t(type), 0);
    set_state_value(kStateCloneType, int16_t(type), true);
    record_param16(kExtendedCloneType, int16_t(type));
    return true;
}

void apply_clone_flag(const CloneFlag& flag, bool on)
{
    uint8_t& flags = current_variant.clone_flags;
    // Only flag.bit changes: with flags 0x3 and bit 0x4, on gives 0x7 and off leaves 0x3. The
    // casts narrow the int that the bit operators produce.
    flags = on ? uint8_t(flags | flag.bit) : uint8_t(flags & ~flag.bit);
    set_state_flag(flag.state, on ? 1 : 0, true);
    record_param16(flag.extended_id, on ? 1 : 0);
}

// Reads the single 16-bit word both kinds of parameter carry. The position is taken before the
// read, so it marks where the payload read begins, which is what the describe calls need. The
// value is written even when the read fails, so callers must test the result first; the range is
// left to them.
bool read_value(Session* session, const ScriptToken& header, int16_t* value, int32_t* position)
{
    *position = session_tell(session);
    int16_t words[1] = {};
    const bool ok = read_payload_words<1>(session, header, words);
    *value = words[0];
    return ok;
}

// Playing goes through apply_clone_type, whose own range test makes a bad type return 0 with
// nothing changed. Printing has no such step behind it, so it calls valid_clone_type itself.
uint8_t clone_type_handler(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context)
{
    int16_t value = 0;
    int32_t position = 0;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("clone_type", script_cmd_clone_type);
        register_script_extended(kExtendedCloneType, script_cmd_clone_type, 0);
        return 1;
    case kScriptOpParseText:
        return script_parse_short_ext16(session, context.text, kExtendedCloneType);
    case kScriptOpPrintText:
        return read_value(session, *header, &value, &position) && valid_clone_type(value) &&
               print_short_line("clone_type", value);
    case kScriptOpExecute:
        return read_value(session, *header, &value, &position) && apply_clone_type(value);
    case kScriptOpDescribe:
        if (!read_value(session, *header, &value, &position))
            return 0;
        describe_param_short_range(kCloneTypeLabel, position, 0, kCloneTypeCount - 1);
        return 1;
    }
    // An op without a case above is accepted and does nothing.
    return 1;
}

// One body serves the three flags, told apart by the table entry. `self` is the public entry point
// for that entry, because registration needs a function of the script handler's signature and this
// one has an extra parameter.
uint8_t clone_flag_handler(const CloneFlag& flag, ScriptHandler self, ScriptOp op, Session* session,
                           ScriptToken* header, ScriptContext context)
{
    int16_t value = 0;
    int32_t position = 0;
    // The && keeps the range test from looking at a value whose read failed. The lambda leaves its
    // result in `value`, which the print and execute cases then use.
    const auto read_valid = [&] {
        return read_value(session, *header, &value, &position) && valid_flag_value(value);
    };
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword(flag.keyword, self);
        register_script_extended(flag.extended_id, self, 0);
        return 1;
    case kScriptOpParseText:
        return script_parse_checked(session, context.text, flag.extended_id);
    case kScriptOpPrintText:
        return read_valid() && print_checked_line(flag.keyword, value);
    case kScriptOpExecute:
        // The refusal has to come before the value becomes a bool: a 2 would otherwise count as
        // on.
        if (!read_valid())
            return 0;
        apply_clone_flag(flag, value != 0);
        return 1;
    case kScriptOpDescribe:
        if (!read_value(session, *header, &value, &position))
            return 0;
        describe_param_checkbox(flag.extended_id, position); // labelled as the type is
        return 1;
    }
    return 1;
}

// A type out of range is dropped without a report: apply_clone_type's result is ignored and the
// command still counts as handled.
bool set_clone_type_routine(const CommandCall& call)
{
    (void)apply_clone_type(call.value);
    return true;
}

// Makes a toggle fit the command table's routine signature. The toggle is a template argument, so
// each one yields a plain function that can be bound without captured data. The call's value
// decides the flag; nothing is flipped, so sending 1 twice leaves it on.
template <void (*Toggle)(int16_t)> bool toggle_routine(const CommandCall& call)
{
    Toggle(int16_t(call.value));
    return true;
}

} // namespace

void toggle_4_point_tiling(int16_t state)
{
    apply_clone_flag(kTilingFlag, state != 0);
}

void toggle_copy_source_selection(int16_t state)
{
    apply_clone_flag(kCopyFlag, state != 0);
}

void toggle_obey_source_selection(int16_t state)
{
    apply_clone_flag(kObeyFlag, state != 0);
}

// The strings are the command table's routine names and must match it exactly, since the binding
// is made by name alone.
void bind_clone_commands()
{
    bind_command_routine("set_clone_type", set_clone_type_routine);
    bind_command_routine("toggle_4_point_tiling", toggle_routine<toggle_4_point_tiling>);
    bind_command_routine("toggle_copy_source_selection", toggle_routine<toggle_copy_source_selection>);
    bind_command_routine("toggle_obey_source_selection", toggle_routine<toggle_obey_source_selection>);
}

uint8_t script_cmd_clone_type(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                              int16_t)
{
    return clone_type_handler(op, session, header, context);
}

uint8_t script_cmd_obey_source_selection(ScriptOp op, Session* session, ScriptToken* header,
                                         ScriptContext context, int16_t)
{
    return clone_flag_handler(kObeyFlag, script_cmd_obey_source_selection, op, session, header, context);
}

uint8_t script_cmd_copy_source_selection(ScriptOp op, Session* session, ScriptToken* header,
                                         ScriptContext context, int16_t)
{
    return clone_flag_handler(kCopyFlag, script_cmd_copy_source_selection, op, session, header, context);
}

uint8_t script_cmd_4_pt_tiling(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                               int16_t)
{
    return clone_flag_handler(kTilingFlag, script_cmd_4_pt_tiling, op, session, header, context);
}
