// The script commands of the floater moves: "float_move_delta" and the old
// scripts' "float_move" (token 32), and "floating_duplicate_selection"
// (token 96).
#include <cstdint>
#include <cstdio>

#include "layers/floater_attribute_commands.h"
#include "layers/floater_moves_internal.h"
#include "layers/floater_picking.h"
#include "layers/layer_services.h"
#include "layers/selection_state.h"
#include "raster/picture.h"
#include "script/player.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"

namespace {

constexpr uint16_t kFloaterTokenFlags = 6;
// Symmetric on purpose of use: both the text parser and the parameter editor get -32767 to 32767,
// so -32768 is outside their range.
constexpr int16_t kMoveValueLimit = 32767;
// Parameter labels of the parameter editor.
constexpr int16_t kDeltaLabels[] = {301, 302};
constexpr int16_t kRectLabels[] = {82, 83, 84, 85};
// Bytes taken by one stored value; the offsets given to the parameter editor are multiples of it.
constexpr int32_t kFieldSize = 2;

// Token 32 by its length: two values (dx, dy) or a rectangle (top, left,
// bottom, right); anything else is refused.
struct FloatMovePayload {
    // Only the first `count` entries carry data: dx, dy, or top, left, bottom, right in that
    // order.
    int16_t values[4] = {};
    int16_t count = 0;
    // Where the first value lies; describe_float_move adds 2 bytes for each value after it.
    int32_t position = 0;
};

bool read_float_move(Session* session, const ScriptToken& header, FloatMovePayload* out)
{
    // The two forms are told apart by token length alone, 4 or 8 bytes past the header, so these
    // constants must stay in step with the field size and the value counts.
    static_assert(kFloatMoveDeltaLength == kScriptTokenHeaderSize + 2 * kFieldSize &&
                  kFloatMoveRectLength == kScriptTokenHeaderSize + 4 * kFieldSize);
    return read_payload_words_either<2, 4>(session, header, out->values, &out->count, &out->position);
}

bool parse_named_values(const char** text, const char* const* names, int16_t* values, int count)
{
    // Read wide and clamped, so that a value past 16 bits is not wrapped.
    for (int i = 0; i < count; ++i) {
        // A bare 16-bit cast would turn 40000 into -25536, which is why the value is held in 32
        // bits until it has been limited.
        int32_t value = 0;
        if (!script_parse_long(text, names[i], &value, -kMoveValueLimit, kMoveValueLimit))
            return false;
        values[i] = int16_t(value);
    }
    // Anything left on the line after the last value makes the command fail.
    return script_parse_end_of_line(text);
}

bool parse_float_move(Session* session, const char** text, int16_t keyword_flag)
{
    static const char* const kDeltaNames[] = {"x", "y"};
    static const char* const kRectNames[] = {"top", "left", "bottom", "right"};
    // The flag is the one given with the keyword at registration: 1 for float_move_delta, 0 for
    // float_move.
    const bool delta = keyword_flag != 0;
    int16_t values[4] = {};
    const int count = delta ? 2 : 4;
    // The whole line is parsed before the sink is opened, so a malformed line writes no part of a
    // token.
    if (!parse_named_values(text, delta ? kDeltaNames : kRectNames, values, count))
        return false;
    ScriptTokenSink sink(session);
    // The header states the full length before the values follow. Once one write fails, `ok` keeps
    // the later ones from being tried.
    bool ok = sink.header(kTokenFloatMove, 0, delta ? kFloatMoveDeltaLength : kFloatMoveRectLength);
    for (int i = 0; i < count; ++i)
        ok = ok && sink.word(values[i]);
    return ok;
}

bool print_float_move(const FloatMovePayload& p)
{
    // Room to spare: the longest line, the rectangle form with four six-character values, takes 61
    // characters and the terminator.
    char line[96];
    if (p.count == 2)
        std::snprintf(line, sizeof line, "float_move_delta x %d y %d\n", p.values[0], p.values[1]);
    else
        std::snprintf(line, sizeof line, "float_move top %d left %d bottom %d right %d\n", p.values[0],
                      p.values[1], p.values[2], p.values[3]);
    // The names and their order match what parse_float_move expects, so printed text can be read
    // back as the same form.
    return print_text(line);
}

void describe_float_move(const FloatMovePayload& p)
{
    // The count picks the label table and label i goes with value i. For a delta, dx is described
    // at `position` and dy at `position` + 2.
    const int16_t* labels = p.count == 2 ? kDeltaLabels : kRectLabels;
    for (int16_t i = 0; i < p.count; ++i)
        describe_param_short_range(labels[i], p.position + i * kFieldSize, -kMoveValueLimit, kMoveValueLimit);
}

// The move the token asks for: the delta (scaled by the session's mapping
// when on), or the rectangle's top-left less the selection rectangle's.
bool move_of(const FloatMovePayload& p, const ScriptPlayer* player, const DocumentRecord& document,
             int32_t* dx, int32_t* dy)
{
    // Mapping needs a player; without one the values are taken as they stand.
    const bool mapped = player != nullptr && player->map_to_selection;
    if (p.count == 2) {
        int16_t h = p.values[0], v = p.values[1];
        if (mapped) {
            player->mapping.ScaleH(h);
            player->mapping.ScaleV(v);
        }
        *dx = h;
        *dy = v;
    } else {
        // Only the top-left corner decides the move; the size of the rectangle plays no part. With
        // top 50, left 80 and a selection rectangle at top 20, left 30, dy is 30 and dx is 50.
        OktRect r{p.values[0], p.values[1], p.values[2], p.values[3]};
        if (mapped)
            player->mapping.MapMacRect(r);
        *dy = int32_t(r.top) - document.selection_rect.top;
        *dx = int32_t(r.left) - document.selection_rect.left;
    }
    // The differences are taken in 32 bits and can reach 65535 (32767 less -32768), so they must
    // be tested before the caller narrows them.
    return fits_16_bits(*dx) && fits_16_bits(*dy);
}

bool execute_float_move(const FloatMovePayload& p, const ScriptPlayer* player)
{
    DocumentRecord* document = front_document();
    // With no current floater there is nothing to move, and the token counts as carried out.
    if (!doc_has_current_floater(document))
        return true;
    int32_t dx = 0, dy = 0;
    // A move that would leave 16-bit coordinates is refused, never wrapped.
    if (!move_of(p, player, *document, &dx, &dy))
        return false;
    // move_selected_floaters takes its offset from this global, so it has to be set before the
    // call, and only after move_of has accepted the values.
    g_floater_move_delta = FloaterMoveDelta{int16_t(dx), int16_t(dy)};
    if (!move_selected_floaters(document, true))
        return false;
    rebuild_channel_list();
    refresh_layer_palettes();
    update_menus();
    // What is recorded is the offset really used, after mapping, as a delta token. A rectangle
    // token is therefore recorded as a delta too, and a refused move records nothing.
    record_float_move_delta(int16_t(dx), int16_t(dy));
    return true;
}

} // namespace

bool floater_bare_token_whole(Session* session, const ScriptToken& header)
{
    // A bare token is exactly its header. For a longer one the payload is skipped before refusing,
    // so that reading can go on behind it.
    if (header.length == kScriptTokenHeaderSize)
        return true;
    (void)session_skip_payload(session, header);
    return false;
}

void record_float_move_delta(int16_t dx, int16_t dy)
{
    ScriptTokenSink sink(nullptr);
    (void)(sink.header(kTokenFloatMove, 0, kFloatMoveDeltaLength) && sink.word(dx) && sink.word(dy));
}

void record_floating_duplicate_selection()
{
    record_token(kTokenFloatingDuplicateSelection);
}

uint8_t script_cmd_float_move(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                              int16_t flag)
{
    FloatMovePayload payload;
    switch (op) {
    case kScriptOpRegister:
        // Both keywords share this handler and one token; the last argument comes back as `flag`
        // when text is parsed and tells the two spellings apart.
        register_script_keyword_unique("float_move_delta", script_cmd_float_move, 1);
        register_script_keyword_unique("float_move", script_cmd_float_move, 0);
        register_script_token(kTokenFloatMove, script_cmd_float_move, kFloaterTokenFlags);
        return 1;
    case kScriptOpParseText:
        return parse_float_move(session, context.text, flag);
    case kScriptOpPrintText:
        return read_float_move(session, *header, &payload) && print_float_move(payload);
    case kScriptOpExecute:
        // The payload is read first and a refused one stops here, so execution does not start on
        // half-filled values.
        return read_float_move(session, *header, &payload) && execute_float_move(payload, context.player);
    case kScriptOpDescribe:
        if (!read_float_move(session, *header, &payload))
            return 0;
        describe_float_move(payload);
        return 1;
    }
    return 1;
}

uint8_t script_cmd_floating_duplicate_selection(ScriptOp op, Session* session, ScriptToken* header,
                                                ScriptContext context, int16_t)
{
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("floating_duplicate_selection", script_cmd_floating_duplicate_selection);
        register_script_token(kTokenFloatingDuplicateSelection, script_cmd_floating_duplicate_selection,
                              kFloaterTokenFlags);
        return 1;
    case kScriptOpParseText: {
        if (!script_parse_end_of_line(context.text))
            return 0;
        ScriptTokenSink sink(session);
        return sink.header(kTokenFloatingDuplicateSelection, 0, kScriptTokenHeaderSize);
    }
    case kScriptOpPrintText:
        return floater_bare_token_whole(session, *header) && print_text("floating_duplicate_selection\n");
    case kScriptOpExecute:
        // The length is checked before anything is duplicated, so a token with an unexpected
        // payload has no effect on the document.
        if (!floater_bare_token_whole(session, *header))
            return 0;
        // Without a current floater nothing is duplicated and the token still counts as carried
        // out.
        if (doc_has_current_floater(front_document()))
            duplicate_selected_floaters();
        return 1;
    case kScriptOpDescribe:
        // There are no parameters to offer the editor; describing comes down to the length check.
        return floater_bare_token_whole(session, *header);
    }
    return 1;
}
