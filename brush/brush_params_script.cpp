// brush/brush_params_script.cpp: the script handler of every brush
// parameter (extended tokens 5 and 6) and of the wind direction (token 320).
#include <cmath>
#include <cstdio>
#include <cstring>

#include "brush/brush_params.h"
#include "brush/media_options.h"
#include "brush/variant_record.h"
#include "script/recording.h"
#include "script/session.h"
#include "script/state_binding.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"

namespace {

constexpr int16_t kWindState = 350;
constexpr int16_t kWindLabel = 320;
// A token's length counts its header too, so this means a payload of exactly one 4-byte float.
constexpr int32_t kWindTokenLength = kScriptTokenHeaderSize + 4;

// Reads the token's one value: 4 bytes of token 5 or 2 bytes of token 6.
// A token of another length is skipped whole and refused.
bool read_value(Session* session, const ScriptToken& header, bool is32, int32_t* value)
{
    const int32_t size = is32 ? 4 : 2;
    // Checked before any byte of the value is read. Skipping the payload of a mismatched token
    // leaves the session at the next token, so one refused token does not put the rest out of
    // step.
    if (header.length != kScriptTokenHeaderSize + size) {
        (void)session_skip_payload(session, header);
        return false;
    }
    if (is32)
        return session_get_bytes(session, value, 4, kItemInt32) == kSessionReadDone;
    // The short form is read into a 16-bit word of its own so that the assignment extends its
    // sign: the bytes of 0xFFFF give -1, not 65535. The output is written only after a complete
    // read.
    int16_t word = 0;
    if (session_get_bytes(session, &word, 2, kItemWords16) != kSessionReadDone)
        return false;
    *value = word;
    return true;
}

// The row's print form picks the parser here and the printer in print(), so both must treat a form
// alike for a printed line to be read back. Any form besides the two named ones is itself the
// number handed to the slider routines.
bool parse(const BrushParamRow& row, Session* session, const char** cursor)
{
    switch (row.print) {
    case ParamPrint::kChecked:
        return script_parse_checked(session, cursor, row.id);
    case ParamPrint::kNumber:
        return script_parse_short_ext16(session, cursor, row.id);
    default:
        return script_parse_slider(session, *cursor, row.id, int16_t(row.print));
    }
}

// The check box and number forms use the low 16 bits; the fixed form prints the full 32-bit value.
bool print(const BrushParamRow& row, int32_t value)
{
    switch (row.print) {
    case ParamPrint::kChecked:
        return print_checked_line(row.printed_keyword(), int16_t(value));
    case ParamPrint::kNumber:
        return print_short_line(row.printed_keyword(), int16_t(value));
    default:
        return print_fixed_line(row.printed_keyword(), value, int16_t(row.print));
    }
}

// The position is the place of the value within the session, not the value itself; the
// descriptor's kind decides which of its limits and display settings are used.
void describe(const BrushParamRow& row, int32_t position)
{
    const BrushParamDescriptor& d = row.descriptor;
    switch (d.kind) {
    case ParamDescriptorKind::kSlider:
        describe_param_slider(d.label, position, d.minimum, d.maximum, d.step, d.display);
        break;
    case ParamDescriptorKind::kCheckBox:
        describe_param_checkbox(d.label, position);
        break;
    case ParamDescriptorKind::kMenuChoice:
        describe_param_menu_choice(d.label, position, 0);
        break;
    case ParamDescriptorKind::kInteger:
        describe_param_short(d.label, position, d.display);
        break;
    case ParamDescriptorKind::kIntegerRange:
        describe_param_short_range(d.label, position, int16_t(d.minimum), int16_t(d.maximum));
        break;
    }
}

} // namespace

// One handler serves every row: the id selects the row, and an unknown id answers 0 for any
// operation. Operations that read a token succeed only when its length fits the row.
uint8_t brush_param_script(int16_t id, ScriptHandler self, ScriptOp op, Session* session, ScriptToken* header,
                           ScriptContext context, int16_t)
{
    const BrushParamRow* row = brush_param_row(id);
    if (row == nullptr)
        return 0;
    // Continuous parameters carry 4 bytes and the others 2; the same flag is given at registration
    // and governs each read below.
    const bool is32 = row->is_continuous();
    int32_t value = 0;
    switch (op) {
    case kScriptOpRegister:
        // Both keywords lead to the same handler, so text written with either one reaches this
        // row.
        register_script_keyword(row->keyword, self);
        if (row->print_keyword != nullptr)
            register_script_keyword(row->print_keyword, self);
        register_script_extended(row->id, self, is32 ? 1 : 0);
        return 1;
    case kScriptOpParseText:
        return context.text != nullptr && parse(*row, session, context.text);
    case kScriptOpPrintText:
        return read_value(session, *header, is32, &value) && print(*row, value);
    case kScriptOpExecute:
        // The read comes first in the condition, so a short or wrong-sized token never changes the
        // brush.
        return read_value(session, *header, is32, &value) && brush_param_execute(*row, value, context.player);
    case kScriptOpDescribe:
        // The position must be taken before the read, which moves the session past the value. The
        // read still follows, so that the token is consumed.
        describe(*row, session_tell(session));
        return read_value(session, *header, is32, &value);
    }
    return 1;
}

// ---- The wind direction

namespace {

bool read_wind(Session* session, const ScriptToken& header, float* direction)
{
    if (header.length != kWindTokenLength) {
        (void)session_skip_payload(session, header);
        return false;
    }
    uint32_t bits = 0;
    if (session_get_bytes(session, &bits, 4, kItemLong32) != kSessionReadDone)
        return false;
    // Copies the bit pattern instead of converting the number: 0x3F800000 must become 1.0, where a
    // cast would give 1065353216.0.
    std::memcpy(direction, &bits, sizeof bits);
    return true;
}

// Writes the header and then the value, the order read_wind relies on; if the header fails, no
// value is written.
bool put_wind(Session* session, float direction)
{
    const ScriptToken token{kWindDirectionToken, 0, kWindTokenLength};
    uint32_t bits = 0;
    std::memcpy(&bits, &direction, sizeof bits);
    return session_put_bytes(session, &token, sizeof token, kItemHeader) &&
           session_put_bytes(session, &bits, sizeof bits, kItemLong32);
}

} // namespace

bool session_put_wind_direction(Session* session)
{
    return put_wind(session, current_variant.diffuse_direction);
}

// Records the same two items that put_wind writes, header first, so a recorded direction replays
// through read_wind.
void record_wind_direction()
{
    const ScriptToken token{kWindDirectionToken, 0, kWindTokenLength};
    uint32_t bits = 0;
    const float direction = current_variant.diffuse_direction;
    std::memcpy(&bits, &direction, sizeof bits);
    record_item(&token, sizeof token, kItemHeader);
    record_item(&bits, sizeof bits, kItemLong32);
}

uint8_t script_wind_direction(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                              int16_t)
{
    float direction = 0.0f;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("wind_direction", script_wind_direction);
        register_script_token(kWindDirectionToken, script_wind_direction, kTokenFlagHeaderLike);
        return 1;
    case kScriptOpParseText:
        // The token is written only after the number is within range and the line ends there, so a
        // bad line leaves no partial token behind.
        return context.text != nullptr &&
               script_parse_float(context.text, nullptr, &direction, 0.0f, kWindDirectionMaximum) &&
               script_parse_end_of_line(context.text) && put_wind(session, direction);
    case kScriptOpPrintText: {
        if (!read_wind(session, *header, &direction))
            return 0;
        // Even the largest finite float prints as 39 digits, a point and six decimals, so the line
        // stays well under 96 characters.
        char line[96];
        std::snprintf(line, sizeof line, "wind_direction %f\n", double(direction));
        return print_text(line);
    }
    case kScriptOpExecute:
        // A direction that is no number is refused; any other is kept to a turn.
        if (!read_wind(session, *header, &direction) || !std::isfinite(direction))
            return 0;
        // Clamps rather than wraps: -1 becomes 0, and a value past the maximum becomes the
        // maximum. The finite test above has to come first, since fmax would quietly turn a NaN
        // into 0.
        current_variant.diffuse_direction = std::fmin(std::fmax(direction, 0.0f), kWindDirectionMaximum);
        redraw_state_objects(kWindState, false);
        update_wind_direction_text(1);
        return 1;
    case kScriptOpDescribe: {
        // As for the other parameters, the position is taken before the read moves past the value.
        describe_param_float(kWindLabel, session_tell(session), 0.0f, kWindDirectionMaximum);
        return read_wind(session, *header, &direction);
    }
    }
    return 1;
}
