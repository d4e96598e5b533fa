// layers/floater_drop_tokens.cpp: the script commands of floater creation,
// conversion and dropping: create_floater and create_water_color (288),
// convert_to_floater (195), drop_command (89), drop_all (100),
// drop_with_mask (extended 66), drop_floating_selection (34) and
// delete_floating_selection (33).
#include <cstdio>

#include "layers/floater_creation.h"
#include "layers/floater_drops.h"
#include "raster/picture.h"
#include "raster/view_mapping.h"
#include "script/bare_command.h"
#include "script/recording.h"
#include "script/session.h"
#include "script/state_binding.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"
#include "shell/front_document.h"

namespace {

// Connects floater creation, conversion and dropping to the script language. Each handler serves
// one command for every op: it registers keywords and tokens, turns text into a token, prints a
// token as text, runs it, or describes its fields. Parsing and recording write the payload as
// 16-bit words in a fixed order, and printing, running and describing read them back in that
// order, so a layout change must reach all of them. Commands without a payload go through
// bare_handler with a BareCommand instead.
constexpr uint16_t kLayerTokenFlags = kTokenNeedsPicture | kTokenNeedsFloater;
// Four 16-bit words follow the header: x, y, width and height. With the 8-byte header of a bare
// token that makes 16.
constexpr int32_t kCreateLength = kScriptTokenHeaderSize + 8;
constexpr int32_t kDropSelectionLength = kScriptTokenHeaderSize + 2;
// In payload order, since the describe step indexes labels and words with the same i.
constexpr int16_t kCreateFieldLabels[4] = {188, 189, 325, 326};
constexpr int16_t kDropWithMaskLabel = 117;
constexpr int16_t kMaskedLabel = 300;
constexpr int kStateDropWithMaskScript = 177;

// The commands without a payload.

void execute_drop_all()
{
    drop_all_floaters_command();
}

// Needs a picture but no floater, unlike the drops below, which need both.
constexpr BareCommand kConvertToFloater{"convert_to_floater", kTokenConvertToFloater, kTokenNeedsPicture,
                                        "convert_to_floater\n", convert_selected_to_floaters};
constexpr BareCommand kDropCommand{"drop_command", kTokenDropCommand, kLayerTokenFlags, "drop_command\n",
                                   drop_floaters_command};
constexpr BareCommand kDropAll{"drop_all", kTokenDropAll, kLayerTokenFlags, "drop_all\n", execute_drop_all};

} // namespace

// ---- recording ------------------------------------------------------------------

void record_create_floater_token(int16_t left, int16_t top, int16_t width, int16_t height, bool water_colour)
{
    // Writes the same header and word order as the parse step of script_cmd_create_water_color, so
    // a recorded token prints and runs like a typed one. The write results are dropped, so a
    // failed recording is not reported to the caller.
    ScriptTokenSink sink(nullptr);
    (void)sink.header(kTokenCreateFloater, water_colour ? 1 : 0, kCreateLength);
    for (int16_t value : {left, top, width, height})
        (void)sink.word(value);
}

void record_drop_floating_selection(bool masked)
{
    ScriptTokenSink sink(nullptr);
    (void)sink.header(kTokenDropFloatingSelection, 0, kDropSelectionLength);
    (void)sink.word(masked ? 1 : 0);
}

void record_delete_floating_selection()
{
    record_token(kTokenDeleteFloatingSelection);
}

// ---- handlers ----------------------------------------------------------------------

uint8_t script_cmd_create_water_color(ScriptOp op, Session* session, ScriptToken* header,
                                      ScriptContext context, int16_t flag)
{
    int16_t words[4] = {};
    switch (op) {
    case kScriptOpRegister:
        // Both keywords share one handler and one token. The parse step stores which was used as 1
        // or 0 in the header's aux word, and printing and running test its low bit to choose
        // between water colour and plain floater.
        register_script_keyword_unique("create_water_color", script_cmd_create_water_color, 1);
        register_script_keyword_unique("create_floater", script_cmd_create_water_color, 0);
        register_script_token(kTokenCreateFloater, script_cmd_create_water_color, kTokenNeedsPicture);
        set_script_token_flags(kTokenCreateFloater, kTokenRunMakesLayer);
        return 1;
    case kScriptOpParseText: {
        // The fields must come in this order with nothing after them. A position may be negative,
        // but width and height start at 1. The sink is made only after the whole line has parsed,
        // so a bad line writes no part of a token.
        if (!script_parse_short(context.text, "x", &words[0], -32767, 32767) ||
            !script_parse_short(context.text, "y", &words[1], -32767, 32767) ||
            !script_parse_short(context.text, "width", &words[2], 1, 32767) ||
            !script_parse_short(context.text, "height", &words[3], 1, 32767) ||
            !script_parse_end_of_line(context.text))
            return 0;
        ScriptTokenSink sink(session);
        bool ok = sink.header(kTokenCreateFloater, uint16_t(flag != 0 ? 1 : 0), kCreateLength);
        for (int16_t word : words)
            ok = ok && sink.word(word);
        return ok;
    }
    case kScriptOpPrintText: {
        if (!read_payload_words(session, *header, words))
            return 0;
        // The longest line, create_water_color with four six-character numbers such as -32768,
        // takes 64 characters and the terminator, well within the buffer.
        char line[128];
        std::snprintf(line, sizeof line, "%s x %d y %d width %d height %d\n",
                      (header->aux & 1) != 0 ? "create_water_color" : "create_floater", words[0], words[1],
                      words[2], words[3]);
        return print_text(line);
    }
    case kScriptOpExecute:
        // The four words are not passed on, but reading them still matters: a payload that can't
        // be read stops the command before it makes a floater.
        if (!read_payload_words(session, *header, words))
            return 0;
        // The rectangle is the document's selection now, as the command takes it.
        (void)new_floater_command((header->aux & 1) != 0);
        return 1;
    case kScriptOpDescribe: {
        // Taken before the payload is read, so it marks the first word. Field i then lies at
        // position + 2 * i, which puts width, i = 2, four bytes in.
        const int32_t position = session_tell(session);
        if (!read_payload_words(session, *header, words))
            return 0;
        // The limits repeat those of the parse step: x and y from -32767, width and height from 1.
        // Change both together.
        for (int i = 0; i < 4; ++i)
            describe_param_short_range(kCreateFieldLabels[i], position + 2 * i, i < 2 ? -32767 : 1, 32767);
        return 1;
    }
    }
    // An op without a case above counts as handled.
    return 1;
}

uint8_t script_cmd_convert_to_floater(ScriptOp op, Session* session, ScriptToken* header,
                                      ScriptContext context, int16_t flag)
{
    return bare_handler<kConvertToFloater>(op, session, header, context, flag);
}

uint8_t script_cmd_drop_command(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                int16_t flag)
{
    return bare_handler<kDropCommand>(op, session, header, context, flag);
}

uint8_t script_cmd_drop_all(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                            int16_t flag)
{
    return bare_handler<kDropAll>(op, session, header, context, flag);
}

uint8_t script_cmd_drop_with_mask(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                  int16_t)
{
    int16_t value[1] = {};
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("drop_with_mask", script_cmd_drop_with_mask);
        register_script_extended(kExtParamDropWithMask, script_cmd_drop_with_mask, 0);
        return 1;
    case kScriptOpParseText:
        // Writes the token under the same extended parameter that registration ties to this
        // handler, so the two must name the same constant.
        return script_parse_checked(session, context.text, kExtParamDropWithMask);
    case kScriptOpPrintText:
        return read_payload_words(session, *header, value) && print_checked_line("drop_with_mask", value[0]);
    case kScriptOpExecute:
        if (!read_payload_words(session, *header, value))
            return 0;
        // Any nonzero word means on. The setting and the script state flag are both updated from
        // it, the flag reduced to 0 or 1, so that they agree after a run.
        set_drop_with_mask(value[0] != 0);
        set_state_flag(kStateDropWithMaskScript, value[0] != 0 ? 1 : 0, true);
        return 1;
    case kScriptOpDescribe: {
        const int32_t position = session_tell(session);
        if (!read_payload_words(session, *header, value))
            return 0;
        describe_param_checkbox(kDropWithMaskLabel, position);
        return 1;
    }
    }
    return 1;
}

uint8_t script_cmd_drop_floating_selection(ScriptOp op, Session* session, ScriptToken* header,
                                           ScriptContext context, int16_t)
{
    int16_t masked[1] = {};
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("drop_floating_selection", script_cmd_drop_floating_selection);
        register_script_token(kTokenDropFloatingSelection, script_cmd_drop_floating_selection,
                              kLayerTokenFlags);
        return 1;
    case kScriptOpParseText: {
        // The keyword is optional: its absence gives 0 and is no error. Any other text left on the
        // line fails the end-of-line check, so a misspelt option is refused instead of running as
        // an unmasked drop.
        masked[0] = script_try_keyword(context.text, "masked") ? 1 : 0;
        if (!script_parse_end_of_line(context.text))
            return 0;
        ScriptTokenSink sink(session);
        return sink.header(kTokenDropFloatingSelection, 0, kDropSelectionLength) && sink.word(masked[0]);
    }
    case kScriptOpPrintText:
        // Prints the two forms the parse step accepts, so printed text parses back to the same
        // payload.
        return read_payload_words(session, *header, masked) &&
               print_text(masked[0] != 0 ? "drop_floating_selection masked\n" : "drop_floating_selection\n");
    case kScriptOpExecute: {
        if (!read_payload_words(session, *header, masked))
            return 0;
        // Fetched once, so the drop and the redraw work on the same document. It may be null,
        // hence the test before its selection rectangle is read. No token is recorded here,
        // because drop_floating_selection records its own.
        DocumentRecord* document = front_document();
        drop_floating_selection(document, masked[0] != 0);
        if (document != nullptr)
            picture_invalidate_rect(document, document->selection_rect);
        return 1;
    }
    case kScriptOpDescribe: {
        // Taken before the read, so the checkbox is tied to the payload's only word and not to
        // what follows it.
        const int32_t position = session_tell(session);
        if (!read_payload_words(session, *header, masked))
            return 0;
        describe_param_checkbox(kMaskedLabel, position);
        return 1;
    }
    }
    return 1;
}

namespace {

void execute_delete_floating_selection()
{
    // The delete runs first and its token is recorded afterwards by this wrapper, unlike the
    // masked drop above, whose handler leaves recording to the function it calls.
    delete_floating_selection(front_document());
    record_delete_floating_selection();
}

constexpr BareCommand kDeleteFloatingSelection{"delete_floating_selection", kTokenDeleteFloatingSelection,
                                               kLayerTokenFlags, "delete_floating_selection\n",
                                               execute_delete_floating_selection};

} // namespace

uint8_t script_cmd_delete_floating_selection(ScriptOp op, Session* session, ScriptToken* header,
                                             ScriptContext context, int16_t flag)
{
    return bare_handler<kDeleteFloatingSelection>(op, session, header, context, flag);
}
