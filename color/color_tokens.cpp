// color/color_tokens.cpp: the colour tokens, recorded and played back.
#include "color/color_tokens.h"

#include <cstdio>

#include "brush/brush_state.h"
#include "color/color_services.h"
#include "color/current_colors.h"
#include "materials/gradation.h"
#include "raster/picture.h"
#include "script/player.h"
#include "script/recording.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "shell/front_document.h"
#include "toolkit/user_abort.h"

// Carries colour settings between script text, recorded tokens and the program's state. The three
// script handlers share one shape: the same function registers itself, parses a text line into a
// token, prints a token as text, executes it and describes its parameter, as the op asks. A colour
// travels as a header followed by one RGB word; parse_rgb and put_color_token write it, read_color
// takes it back. Execution changes the setting and then records it again, so a script played while
// another is being recorded ends up in that recording too.
uint16_t color_recording_state = 0;

namespace {

// The length in a token's header counts the header itself plus the four bytes of the colour word.
constexpr int32_t kColorTokenLength = kScriptTokenHeaderSize + 4;
constexpr int16_t kColorLabel = 65;
constexpr int16_t kPrintableLabel = 376;
constexpr int16_t kSessionKindStream = 3;

// Writes the header, then the colour word, the order in which playback takes them. The word is not
// tried when the header fails, and false means the token is not complete.
bool put_color_token(Session* session, int16_t id, uint16_t aux, uint32_t rgb)
{
    const ScriptToken header{id, aux, kColorTokenLength};
    return session_put_bytes(session, &header, sizeof header, kItemHeader) &&
           session_put_bytes(session, &rgb, sizeof rgb, kItemRgb32);
}

// The same two items in the same order as put_color_token, so read_color can play back tokens from
// either route.
void record_color_token(int16_t id, uint16_t aux, uint32_t rgb)
{
    const ScriptToken header{id, aux, kColorTokenLength};
    record_item(&header, sizeof header, kItemHeader);
    record_item(&rgb, sizeof rgb, kItemRgb32);
}

// The colour word of a token whose header was read; false (the payload
// skipped) for a token of another size.
bool read_color(Session* session, const ScriptToken& header, uint32_t* rgb)
{
    // Skipping by the header's own length leaves the session at the next token, so one odd token
    // does not upset the reading of those after it.
    if (header.length != kColorTokenLength) {
        (void)session_skip_payload(session, header);
        return false;
    }
    if (session_get_bytes(session, rgb, sizeof *rgb, kItemRgb32) != kSessionReadDone)
        return false;
    *rgb &= 0x00FFFFFF;
    return true;
}

// "red %d green %d blue %d" and the line end, as one RGB word.
bool parse_rgb(const char** text, uint32_t* rgb)
{
    int16_t red = 0, green = 0, blue = 0;
    // The three parts must come in this order, and the 0 to 255 limits keep them from running into
    // each other when packed: red 255 green 128 blue 0 gives 0xFF8000. The caller's word is
    // written only when the whole line parses.
    if (!script_parse_short(text, "red", &red, 0, 255) ||
        !script_parse_short(text, "green", &green, 0, 255) ||
        !script_parse_short(text, "blue", &blue, 0, 255) || !script_parse_end_of_line(text))
        return false;
    *rgb = uint32_t(red) << 16 | uint32_t(green) << 8 | uint32_t(blue);
    return true;
}

bool print_rgb_line(const char* keyword, uint32_t rgb)
{
    // The longest line, background_color with three 3-digit values, takes 44 characters and the
    // terminator, well within the buffer.
    char line[96];
    std::snprintf(line, sizeof line, "%s red %d green %d blue %d\n", keyword, int((rgb >> 16) & 0xFF),
                  int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
    return print_text(line);
}

// A run of colour tokens for the same slot plays as its last colour: while
// the next token is one, its colour is taken instead. The first other token
// is left unread. Streams of the collaboration are played token by token.
bool take_last_of_run(Session* session, const ScriptContext& context, uint16_t aux, uint32_t* rgb)
{
    if (session->kind == kSessionKindStream || plays_collaboration_reader(context.player))
        return true;
    // For the tokens color A, color B, background_color C, the caller has read A; the first pass
    // replaces it with B, and the second meets C, whose aux bit differs, and steps back in front
    // of it. A failed header read, as at the end of the session, ends the run the same way.
    for (;;) {
        const int32_t position = session_tell(session);
        ScriptToken next;
        const bool same_slot =
            session_get_bytes(session, &next, sizeof next, kItemHeader) == kSessionReadDone &&
            next.id == kTokenColor && (next.aux & 1) == (aux & 1) && next.length == kColorTokenLength;
        // The header has already been consumed, so the position goes back to its start; otherwise
        // the player would begin the next token in its middle.
        if (!same_slot)
            return session_seek(session, position);
        // A long run can be stopped here. False makes the execute step return before any slot has
        // changed.
        if (user_abort_requested())
            return false;
        if (session_get_bytes(session, rgb, sizeof *rgb, kItemRgb32) != kSessionReadDone)
            return false;
        *rgb &= 0x00FFFFFF;
    }
}

} // namespace

void record_current_color(bool primary, uint32_t rgb)
{
    record_color_token(kTokenColor, primary ? 1 : 0, rgb & 0x00FFFFFF);
    // The bits accumulate: a primary and then a secondary colour leave 3.
    color_recording_state |= primary ? 1 : 2;
}

// Unlike record_current_color this leaves color_recording_state alone, and a failed write is not
// reported.
void record_color_command(Session* session, bool primary, uint32_t rgb)
{
    (void)put_color_token(session, kTokenColor, primary ? 1 : 0, rgb & 0x00FFFFFF);
}

void record_paper_color(uint32_t rgb)
{
    record_color_token(kTokenSetPaperColor, 0, rgb & 0x00FFFFFF);
}

uint8_t script_color(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                     int16_t keyword_flag)
{
    uint32_t rgb = 0;
    switch (op) {
    case kScriptOpRegister:
        // Both keywords lead to the same handler and the same token. The number given with each
        // comes back as keyword_flag when a line is parsed and becomes aux bit 0, which tells the
        // slots apart from then on.
        register_script_keyword_unique("color", script_color, 1);
        register_script_keyword_unique("background_color", script_color, 0);
        register_script_token(kTokenColor, script_color, kTokenFlagHeaderLike);
        return 1;
    case kScriptOpParseText:
        return parse_rgb(context.text, &rgb) &&
               put_color_token(session, kTokenColor, keyword_flag != 0 ? 1 : 0, rgb);
    case kScriptOpPrintText:
        return read_color(session, *header, &rgb) &&
               print_rgb_line((header->aux & 1) ? "color" : "background_color", rgb);
    case kScriptOpExecute: {
        // read_color comes first because take_last_of_run expects the session to stand just after
        // a colour token.
        if (!read_color(session, *header, &rgb) || !take_last_of_run(session, context, header->aux, &rgb))
            return 0;
        const bool primary = (header->aux & 1) != 0;
        // The token's slot may not be the active one. store_slot_color therefore sets that slot
        // and its paint colour, while apply_current_color(0) then refreshes controls and engines
        // from the active slot. A collapsed run is recorded as a single token.
        store_slot_color(primary, rgb);
        record_current_color(primary, rgb);
        apply_current_color(0);
        make_two_color_gradation();
        return 1;
    }
    case kScriptOpDescribe: {
        // Noted before read_color moves past the colour word, since the description refers to the
        // word's own place in the session.
        const int32_t position = session_tell(session);
        if (!read_color(session, *header, &rgb))
            return 0;
        describe_param_long(kColorLabel, position);
        return 1;
    }
    }
    // An operation without a case counts as done.
    return 1;
}

uint8_t script_set_paper_color(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                               int16_t)
{
    uint32_t rgb = 0;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("set_paper_color", script_set_paper_color);
        register_script_token(kTokenSetPaperColor, script_set_paper_color, kTokenNeedsPicture);
        return 1;
    case kScriptOpParseText:
        return parse_rgb(context.text, &rgb) && put_color_token(session, kTokenSetPaperColor, 0, rgb);
    case kScriptOpPrintText:
        return read_color(session, *header, &rgb) && print_rgb_line("set_paper_color", rgb);
    case kScriptOpExecute: {
        if (!read_color(session, *header, &rgb))
            return 0;
        // Without a front document no paper colour is stored, yet the token is still recorded and
        // the command succeeds.
        if (DocumentRecord* document = front_document())
            document->paper_color = rgb;
        record_paper_color(rgb);
        return 1;
    }
    case kScriptOpDescribe: {
        const int32_t position = session_tell(session);
        if (!read_color(session, *header, &rgb))
            return 0;
        describe_param_long(kColorLabel, position);
        return 1;
    }
    }
    return 1;
}

uint8_t script_printable_colors_only(ScriptOp op, Session* session, ScriptToken* header,
                                     ScriptContext context, int16_t)
{
    int16_t flag = 0;
    // Reads the one 16-bit flag that is this command's whole payload; it must run once per
    // operation, as it advances the session.
    const auto read = [&] {
        return session_get_bytes(session, &flag, sizeof flag, kItemWords16) == kSessionReadDone;
    };
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("printable_colors_only", script_printable_colors_only);
        register_script_extended(kExtendedPrintableColorsOnly, script_printable_colors_only, 0);
        return 1;
    case kScriptOpParseText:
        return script_parse_checked(session, context.text, kExtendedPrintableColorsOnly);
    case kScriptOpPrintText:
        return read() && print_checked_line("printable_colors_only", flag);
    case kScriptOpExecute:
        // Turning the setting on can fail while its tables load; the command then fails as well
        // and nothing is recorded.
        if (!read() || !set_printable_colors_only(flag != 0))
            return 0;
        // Any nonzero flag counts as on and is recorded as 1.
        record_param16(kExtendedPrintableColorsOnly, flag != 0 ? 1 : 0);
        return 1;
    case kScriptOpDescribe: {
        const int32_t position = session_tell(session);
        if (!read())
            return 0;
        describe_param_checkbox(kPrintableLabel, position);
        return 1;
    }
    }
    (void)header;
    return 1;
}
