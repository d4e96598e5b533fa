// The clipboard's script commands (cut 37, copy 38, paste 39,
// paste_into_new_picture 40, clear 41) and its command-table routines.
#include <cstdio>

#include "fileio/clipboard.h"
#include "fileio/clipboard_internal.h"
#include "script/bare_command.h"
#include "script/command_dispatch.h"
#include "script/command_names.h"
#include "script/text_form_describe.h"

using clipboard_detail::kPasteAtLength;

namespace {

// Ties the clipboard commands to the script language and to the command table. Cut, copy, clear
// and paste-into-new each pass a constant BareCommand to a shared handler, while paste has a
// handler of its own because its token may carry a place. parse_paste turns text into such a
// token, and read_paste decodes it for printing, executing and describing. Both hold the place to
// the same limits, so a place that one accepts the other accepts too.
constexpr uint16_t kEditFlags = 10;
constexpr uint16_t kPasteFlags = 34;
constexpr uint16_t kPasteNewFlags = 32;
constexpr uint16_t kPasteNewRuntime = 1; // refused during collaboration and movie playback
constexpr int16_t kPlaceMinimum = -32000, kPlaceMaximum = 32000;
constexpr int16_t kLabelLeft = 83, kLabelTop = 82;

// Drops the result of copy_command so that it fits the routine slot of BareCommand; a failed copy
// is therefore not reported to the script.
void run_copy()
{
    (void)copy_command();
}

void run_paste_new()
{
    (void)paste_into_new_picture();
}

constexpr BareCommand kCut{"cut", kTokenCut, kEditFlags, "cut\n", cut_command};
constexpr BareCommand kCopy{"copy", kTokenCopy, kEditFlags, "copy\n", run_copy};
constexpr BareCommand kClear{"clear", kTokenClear, kEditFlags, "clear\n", clear_command};
constexpr BareCommand kPasteNew{"paste_into_new_picture", kTokenPasteIntoNewPicture, kPasteNewFlags,
                                "paste_into_new_picture\n", run_paste_new};

// A "paste" token: the bare header (centred), or left and top.
struct PastePlace {
    bool at_position = false;
    int16_t left = 0, top = 0;
    // Session offset of the payload, used to describe the parameters: left stands here and top two
    // bytes further on.
    int32_t position = 0;
};

bool read_paste(Session* session, const ScriptToken& header, PastePlace* out)
{
    // Taken before the payload is read, since reading moves the session on.
    out->position = session_tell(session);
    if (header.length == kScriptTokenHeaderSize)
        return true;
    // A token of any other length is skipped whole, which leaves the session past its payload, and
    // is then refused.
    if (header.length != kPasteAtLength) {
        (void)session_skip_payload(session, header);
        return false;
    }
    ScriptTokenPayload<4> payload;
    if (!payload.read(session, header) || !payload.reader.item(kItemWords16, &out->left, 2) ||
        !payload.reader.item(kItemWords16, &out->top, 2) || !payload.whole())
        return false;
    // Set before the range test, so `out` may be partly filled when the answer is false. A left of
    // 32001, for example, is refused with at_position already true; callers must check the result
    // first.
    out->at_position = true;
    // A recorded place is held to what the text form takes.
    return out->left >= kPlaceMinimum && out->left <= kPlaceMaximum && out->top >= kPlaceMinimum &&
           out->top <= kPlaceMaximum;
}

// Takes either nothing more on the line, or left and then top in that order. The whole line is
// parsed before the sink is touched, so a bad line writes no token.
uint8_t parse_paste(Session* session, const char** cursor)
{
    ScriptTokenSink sink(session);
    if (script_parse_end_of_line(cursor))
        return sink.header(kTokenPaste, 0, kScriptTokenHeaderSize);
    int16_t left = 0, top = 0;
    if (!script_parse_short(cursor, "left", &left, kPlaceMinimum, kPlaceMaximum) ||
        !script_parse_short(cursor, "top", &top, kPlaceMinimum, kPlaceMaximum) ||
        !script_parse_end_of_line(cursor))
        return 0;
    return sink.header(kTokenPaste, 0, kPasteAtLength) && sink.word(left) && sink.word(top);
}

bool print_paste(const PastePlace& p)
{
    if (!p.at_position)
        return print_text("paste\n");
    // The longest line, with both values at -32000, is 29 characters and a terminator, well inside
    // the buffer.
    char line[64];
    std::snprintf(line, sizeof line, "paste left %d top %d\n", p.left, p.top);
    return print_text(line);
}

// The Edit menu's routines. Paste In Place (its command, or the key that
// passes 1) pastes at the layer's own place.
bool paste_routine(const CommandCall& call)
{
    // Looked up on the first call and kept for later ones.
    static const CommandId kInPlace = command_id_from_name("Paste In Place");
    paste_in_place = call.row.id == kInPlace || call.value != 0 ? 1 : 0;
    const bool pasted = paste_command(0, 0, 0);
    // The flag is shared state that paste_command reads, so it is cleared at once. Left set, it
    // would turn a later bare script paste from centred into in place.
    paste_in_place = 0;
    return pasted;
}

} // namespace

void bind_clipboard_commands()
{
    // Cut and clear report true whatever happened, while copy and the paste commands pass on their
    // own result.
    bind_command_routine("cut_command", [](const CommandCall&) {
        cut_command();
        return true;
    });
    bind_command_routine("copy_command", [](const CommandCall&) { return copy_command(); });
    bind_command_routine("paste_command", paste_routine);
    bind_command_routine("paste_into_new_picture",
                         [](const CommandCall&) { return paste_into_new_picture(); });
    bind_command_routine("clear_command", [](const CommandCall&) {
        clear_command();
        return true;
    });
}

uint8_t script_cmd_cut(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                       int16_t flag)
{
    return bare_handler<kCut>(op, session, header, context, flag);
}

uint8_t script_cmd_copy(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                        int16_t flag)
{
    return bare_handler<kCopy>(op, session, header, context, flag);
}

uint8_t script_cmd_clear(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                         int16_t flag)
{
    return bare_handler<kClear>(op, session, header, context, flag);
}

uint8_t script_cmd_paste_into_new_picture(ScriptOp op, Session* session, ScriptToken* header,
                                          ScriptContext context, int16_t flag)
{
    const uint8_t result = bare_handler<kPasteNew>(op, session, header, context, flag);
    // The runtime flags are added after the shared handler has registered the token.
    if (op == kScriptOpRegister)
        set_script_token_flags(kTokenPasteIntoNewPicture, kPasteNewRuntime);
    return result;
}

uint8_t script_cmd_paste(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t)
{
    PastePlace p;
    switch (op) {
    case kScriptOpRegister:
        // The keyword and the token lead to this same handler, which tells the uses apart by `op`.
        register_script_keyword("paste", script_cmd_paste);
        register_script_token(kTokenPaste, script_cmd_paste, kPasteFlags);
        return 1;
    case kScriptOpParseText:
        return parse_paste(session, context.text);
    case kScriptOpPrintText:
        return read_paste(session, *header, &p) && print_paste(p);
    case kScriptOpExecute:
        // Only a malformed token counts as failure. The result of the paste is dropped, so a
        // script goes on even when the clipboard is empty.
        if (!read_paste(session, *header, &p))
            return 0;
        (void)paste_command(p.at_position ? 1 : 0, p.left, p.top);
        return 1;
    case kScriptOpDescribe:
        if (!read_paste(session, *header, &p))
            return 0;
        // A bare paste has no parameters to describe.
        if (p.at_position) {
            describe_param_short_range(kLabelLeft, p.position, kPlaceMinimum, kPlaceMaximum);
            describe_param_short_range(kLabelTop, p.position + 2, kPlaceMinimum, kPlaceMaximum);
        }
        return 1;
    }
    return 1;
}
