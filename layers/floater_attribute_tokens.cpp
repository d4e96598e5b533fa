// layers/floater_attribute_tokens.cpp: the script commands of the attribute
// commands: floating_item_masking and floating_background_masking (token 99),
// shape_fill (token 210) and show_selection_marquee (extended 65).
#include "layers/floater_attribute_commands.h"

#include <cstdio>

#include "layers/floater_attributes_internal.h"
#include "raster/picture.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "shell/front_document.h"

namespace {

// Masking asks for a floater as well as a picture because its item form writes into the document's
// current floater. The shape fill, which goes to the selected shapes, asks for the picture alone.
constexpr uint16_t kMaskingFlags = kTokenNeedsPicture | kTokenNeedsFloater;
constexpr uint16_t kShapeFillFlags = kTokenNeedsPicture;
constexpr int16_t kMaskingLabel = 114;
constexpr int16_t kShapeFillLabel = 106;
constexpr int16_t kMarqueeLabel = 118;

// The format must hold exactly one int conversion, since value is passed as an int. The longest
// use, floating_background_masking with -32768 and its newline, takes 35 characters, well inside
// the 96 of the buffer.
bool print_word_line(const char* format, int16_t value)
{
    char line[96];
    std::snprintf(line, sizeof line, format, int(value));
    return print_text(line);
}

} // namespace

// One handler serves both keywords. The last registration argument, 1 for item and 0 for
// background, matches the keyword_flag test in the parse step, which becomes aux bit 0 of the
// token. Printing and execution tell the two forms apart by that bit alone, so it must survive
// every path.
uint8_t script_cmd_floating_item_masking(ScriptOp op, Session* session, ScriptToken* header,
                                         ScriptContext context, int16_t keyword_flag)
{
    int16_t value = 0;
    int32_t position = 0;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword_unique("floating_item_masking", script_cmd_floating_item_masking, 1);
        register_script_keyword_unique("floating_background_masking", script_cmd_floating_item_masking, 0);
        register_script_token(kTokenFloatingMasking, script_cmd_floating_item_masking, kMaskingFlags);
        return 1;
    case kScriptOpParseText:
        // The token is put last in the chain: a bad number or extra text on the line stops it
        // first, so a rejected line leaves no token behind.
        return script_parse_short(context.text, nullptr, &value, 1, kMaskingModes) &&
               script_parse_end_of_line(context.text) &&
               put_word_token(session, kTokenFloatingMasking, keyword_flag != 0 ? 1 : 0, value);
    case kScriptOpPrintText:
        // The keyword is chosen from aux, so the printed line parses back to the same token: aux 1
        // with value 2 gives "floating_item_masking 2", and aux 0 gives the background keyword.
        return read_token_word(session, *header, &value, &position) &&
               print_word_line((header->aux & 1) != 0 ? "floating_item_masking %d\n"
                                                      : "floating_background_masking %d\n",
                               value);
    case kScriptOpExecute: {
        // The value indexes the mode table: one outside 1..3 is a damaged token.
        if (!read_token_word(session, *header, &value, &position) || value < 1 || value > kMaskingModes)
            return 0;
        const bool is_item = (header->aux & 1) != 0;
        DocumentRecord* document = front_document();
        // Only the item form touches a floater, and it does so without an undo step.
        if (is_item && document != nullptr)
            apply_item_masking_value(document->current_floater, value);
        // Reached for both forms, even when no document is in front.
        record_masking_token(is_item, value);
        return 1;
    }
    case kScriptOpDescribe:
        // The read is needed for position, which tells the description where the parameter lies;
        // the value itself goes unused here.
        if (!read_token_word(session, *header, &value, &position))
            return 0;
        describe_param_short_range(kMaskingLabel, position, 1, kMaskingModes);
        return 1;
    }
    return 1;
}

uint8_t script_cmd_shape_fill(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                              int16_t)
{
    int16_t value = 0;
    int32_t position = 0;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("shape_fill", script_cmd_shape_fill);
        register_script_token(kTokenShapeFill, script_cmd_shape_fill, kShapeFillFlags);
        return 1;
    case kScriptOpParseText:
        // The word "is_on" must stay the same here and in the printed line, or exported scripts
        // would no longer parse.
        return script_parse_short(context.text, "is_on", &value, 0, 1) &&
               script_parse_end_of_line(context.text) && put_word_token(session, kTokenShapeFill, 0, value);
    case kScriptOpPrintText:
        return read_token_word(session, *header, &value, &position) &&
               print_word_line("shape_fill is_on %d\n", value);
    case kScriptOpExecute:
        if (!read_token_word(session, *header, &value, &position))
            return 0;
        // Any nonzero value turns the fill on, so 5 acts as 1. No token is recorded here because
        // set_shape_fill records its own.
        set_shape_fill(value != 0 ? 1 : 0);
        return 1;
    case kScriptOpDescribe:
        if (!read_token_word(session, *header, &value, &position))
            return 0;
        describe_param_short_range(kShapeFillLabel, position, 0, 1);
        return 1;
    }
    return 1;
}

// This command is registered under an extended id, and its value is read straight from the session
// rather than through the token header, which is why header stays unused.
uint8_t script_cmd_show_selection_marquee(ScriptOp op, Session* session, ScriptToken* header,
                                          ScriptContext context, int16_t)
{
    int16_t value = 0;
    int32_t position = 0;
    // Takes the 16-bit value from the session's present place. Anything but a completed read
    // counts as failure, and callers then leave value alone.
    const auto read = [&] {
        return session_get_bytes(session, &value, sizeof value, kItemWords16) == kSessionReadDone;
    };
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("show_selection_marquee", script_cmd_show_selection_marquee);
        register_script_extended(kExtendedShowSelectionMarquee, script_cmd_show_selection_marquee, 0);
        return 1;
    case kScriptOpParseText:
        return script_parse_checked(session, context.text, kExtendedShowSelectionMarquee);
    case kScriptOpPrintText:
        return read() && print_checked_line("show_selection_marquee", value);
    case kScriptOpExecute:
        if (!read())
            return 0;
        set_floater_marquee_visible(value != 0 ? 1 : 0);
        return 1;
    case kScriptOpDescribe:
        // The position must be taken before the read, which moves the session past the value;
        // afterwards it would point behind the parameter.
        position = session_tell(session);
        if (!read())
            return 0;
        describe_param_checkbox(kMarqueeLabel, position);
        return 1;
    }
    (void)header;
    return 1;
}
