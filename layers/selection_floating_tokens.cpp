// layers/selection_floating_tokens.cpp: the script command float_selection
// (token 31): two bytes (rectangular, copy) and the selection rectangle.
#include <cstdio>

#include "layers/floater_attribute_commands.h"
#include "layers/layer_services.h"
#include "layers/selection_floating.h"
#include "layers/selection_floating_internal.h"
#include "layers/selection_state.h"
#include "raster/picture.h"
#include "script/player.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"
#include "shell/front_document.h"
#include "toolkit/circular_list.h"

namespace {

// Turns a float of the selection from script text into a token and back, and plays the token on
// the front document. script_cmd_float_selection picks the job: parse writes the token straight
// from the text, while printing, playing and describing first go through read_payload, which fills
// a FloatPayload. The layout, two flag bytes and then four 16-bit words, is spelled out in parse,
// read_payload and describe, so a change to one must be made in the others.
constexpr int32_t kPayloadLength = 10;
constexpr int16_t kRectangularLabel = 298;
constexpr int16_t kOptionLabel = 299;
constexpr int16_t kRectLabels[4] = {82, 83, 84, 85};
constexpr int16_t kCoordinateLimit = 32767;
constexpr const char* kRectWords[4] = {"top", "left", "bottom", "right"};

struct FloatPayload {
    uint8_t rectangular = 0, copy = 0;
    int16_t rect[4] = {}; // top, left, bottom, right
    int32_t position = 0;
};

// A payload of exactly ten bytes; any other length is skipped and refused.
bool read_payload(Session* session, const ScriptToken& header, FloatPayload* out)
{
    // The token's length counts its own header, so the header size is added to the payload's
    // before comparing.
    if (header.length != kScriptTokenHeaderSize + kPayloadLength) {
        (void)session_skip_payload(session, header);
        return false;
    }
    ScriptTokenPayload<kPayloadLength> payload;
    if (!payload.read(session, header))
        return false;
    uint8_t flags[2] = {};
    if (!payload.reader.item(kItemBytes, flags, sizeof flags) ||
        !payload.reader.item(kItemWords16, out->rect, sizeof out->rect) || !payload.whole())
        return false;
    out->rectangular = flags[0];
    out->copy = flags[1];
    // Kept for describe, which names each parameter by where its bytes stand in the script, not by
    // value.
    out->position = payload.position;
    return true;
}

uint8_t parse(Session* session, const char** cursor)
{
    FloatPayload p;
    for (int i = 0; i < 4; ++i)
        if (!script_parse_short(cursor, kRectWords[i], &p.rect[i], -kCoordinateLimit, kCoordinateLimit))
            return 0;
    // Either word may be left out, which gives 0, but they are tried in this order, the one print
    // writes them in.
    p.rectangular = script_try_keyword(cursor, "rectangular") ? 1 : 0;
    p.copy = script_try_keyword(cursor, "option") ? 1 : 0;
    if (!script_parse_end_of_line(cursor))
        return 0;
    const uint8_t flags[2] = {p.rectangular, p.copy};
    ScriptTokenSink sink(session);
    // Each write runs only if those before it succeeded. The length announced here, 2 flag bytes
    // plus 4 words of 2 bytes, must match what follows.
    bool ok = sink.header(kTokenFloatSelection, 0, kScriptTokenHeaderSize + kPayloadLength) &&
              sink.put(flags, sizeof flags, kItemBytes);
    for (int16_t value : p.rect)
        ok = ok && sink.word(value);
    return ok;
}

bool print(const FloatPayload& p)
{
    // The longest line, with four values of six characters and both words, takes 85 characters and
    // the final zero.
    char line[160];
    std::snprintf(line, sizeof line, "float_selection top %d left %d bottom %d right %d%s%s\n", p.rect[0],
                  p.rect[1], p.rect[2], p.rect[3], p.rectangular ? " rectangular" : "",
                  p.copy ? " option" : "");
    return print_text(line);
}

// The float of a played token: the token's rectangle stands for a selection
// the document lacks; the document's own rectangular flag picks the mode.
void execute(const FloatPayload& p, const ScriptPlayer* player)
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    OktRect rect{p.rect[0], p.rect[1], p.rect[2], p.rect[3]};
    if (player != nullptr && player->map_to_selection)
        player->mapping.MapMacRect(rect);
    if (!doc_has_selection(document, nullptr)) {
        // The token's rectangle is used only when nothing is selected and there are no paths; with
        // paths it is ignored and the selection flags are set instead.
        if (list_is_empty(&document->paths)) {
            document->selection_rect = rect;
        } else {
            document->has_selection = 1;
            document->marquee_visible = 1;
        }
    }
    // Asked before the next line, because the answer depends on the current floater, which is
    // about to be deselected.
    FloaterRecord* source = selection_floating::float_source(document);
    deselect_current_floater(document, 0);
    if (float_selection(document, source, document->rect_selection, p.copy)) {
        deselect(document);
        refresh_floater_list_rows();
    } else {
        rebuild_channel_list();
        refresh_layer_palettes();
    }
}

void describe(const FloatPayload& p)
{
    // With the payload at position 100 the flags stand at 100 and 101, and the four words at 102,
    // 104, 106 and 108.
    describe_param_byte(kRectangularLabel, p.position);
    describe_param_byte(kOptionLabel, p.position + 1);
    for (int i = 0; i < 4; ++i)
        describe_param_short_range(kRectLabels[i], p.position + 2 + 2 * i, -kCoordinateLimit,
                                   kCoordinateLimit);
}

} // namespace

uint8_t script_cmd_float_selection(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                   int16_t)
{
    FloatPayload p;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("float_selection", script_cmd_float_selection);
        register_script_token(kTokenFloatSelection, script_cmd_float_selection, kTokenNeedsPicture);
        return 1;
    case kScriptOpParseText:
        return parse(session, context.text);
    case kScriptOpPrintText:
        return read_payload(session, *header, &p) && print(p);
    case kScriptOpExecute:
        if (!read_payload(session, *header, &p))
            return 0;
        // Playing answers 1 even when no document is open or the float fails; only an unreadable
        // payload gives 0.
        execute(p, context.player);
        return 1;
    case kScriptOpDescribe:
        if (!read_payload(session, *header, &p))
            return 0;
        describe(p);
        return 1;
    }
    return 1;
}
