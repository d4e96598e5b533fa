// The selection commands' script tokens: "rectangle_selection" (25) with a
// rectangle and a mode, and the bare tokens 29, 30, 279, 285, 327 and 328.
#include "layers/selection_commands.h"

#include <cstdio>

#include "layers/selection_state.h"
#include "platform/okt_geometry.h"
#include "raster/picture.h"
#include "raster/view_mapping.h"
#include "script/player.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"
#include "shell/front_document.h"

namespace {

// In the order of the payload words, so one index serves both the label and the field it
// describes.
constexpr int16_t kRectLabels[] = {82, 83, 84, 85};
constexpr int16_t kModeLabel = 430;
constexpr int16_t kModeChoices = 3;
// Symmetric about zero: -32768 lies outside the range that the text form and the described
// parameters use, although a binary word can hold it.
constexpr int16_t kCoordinateLimit = 32767;
constexpr int32_t kFieldSize = 2;
// Scripts before this version deselect both the selection and the floater.
constexpr int16_t kFirstVersionSplittingDeselect = 6;

// ---- token 25 ----

struct RectanglePayload {
    int16_t values[5] = {}; // top, left, bottom, right, mode
    // Words read, 4 or 5. Five means that values[4] holds a mode taken from the token; mode() and
    // the printing and describing code choose their form by it.
    int16_t count = 0;
    // Base from which describe_rectangle places the fields: word i is at position + 2 * i, so
    // bottom is at position + 4 and the mode at position + 8.
    int32_t position = 0;

    OktRect rect() const { return OktRect{values[0], values[1], values[2], values[3]}; }
    // The four-word form carries no mode and acts as a replacing selection.
    int16_t mode() const { return count == 5 ? values[4] : kSelectionModeReplace; }
};

// Lengths other than the two forms are refused.
bool read_rectangle(Session* session, const ScriptToken& header, RectanglePayload* out)
{
    // Ties the two named lengths to the word counts given to the reader below: 8 or 10 bytes after
    // the header. Changing the payload without the constants stops the build.
    static_assert(kRectangleSelectionOldLength == kScriptTokenHeaderSize + 4 * kFieldSize &&
                  kRectangleSelectionLength == kScriptTokenHeaderSize + 5 * kFieldSize);
    return read_payload_words_either<4, 5>(session, header, out->values, &out->count, &out->position);
}

// Writes the five-word form when `mode` is given and the four-word form when it is null. The
// length goes out in the header before the words, so both decisions must test the same pointer.
// The chain stops at the first write that fails.
bool write_rectangle(Session* session, const OktRect& rect, const int16_t* mode)
{
    ScriptTokenSink sink(session);
    const int32_t length = mode != nullptr ? kRectangleSelectionLength : kRectangleSelectionOldLength;
    bool ok = sink.header(kTokenRectangleSelection, 0, length) && sink.word(rect.top) &&
              sink.word(rect.left) && sink.word(rect.bottom) && sink.word(rect.right);
    return ok && (mode == nullptr || sink.word(*mode));
}

// Reads the four named coordinates in a fixed order, then an optional style. The token is written
// only after the end of the line has been checked, so a line with trailing text fails without
// leaving a token in the session.
bool parse_rectangle(Session* session, const char** text)
{
    static const char* const kNames[] = {"top", "left", "bottom", "right"};
    // Read wide and clamped, so that a value past 16 bits is not wrapped.
    int32_t values[4] = {};
    for (int i = 0; i < 4; ++i)
        if (!script_parse_long(text, kNames[i], &values[i], -kCoordinateLimit, kCoordinateLimit))
            return false;
    // The narrowing loses nothing, because the values were held to -32767..32767 when they were
    // read.
    const OktRect rect{int16_t(values[0]), int16_t(values[1]), int16_t(values[2]), int16_t(values[3])};
    // A line without a style becomes the four-word token, so the absence of a mode survives the
    // trip through the binary form.
    if (!script_try_keyword(text, "style"))
        return script_parse_end_of_line(text) && write_rectangle(session, rect, nullptr);
    int32_t mode = 0;
    // No name is passed because the "style" keyword has already been matched above.
    if (!script_parse_long(text, nullptr, &mode, kSelectionModeReplace, kSelectionModeSubtract))
        return false;
    const auto style = int16_t(mode);
    return script_parse_end_of_line(text) && write_rectangle(session, rect, &style);
}

// Uses the same keywords in the same order as parse_rectangle, so a printed line can be read back.
// The style is printed whenever the token had a fifth word, even for the replacing mode, which
// keeps the two forms distinct.
bool print_rectangle(const RectanglePayload& p)
{
    // The longest line, with five values of six characters such as -32768, takes 83 characters and
    // the terminator, so 128 bytes hold either form.
    char line[128];
    if (p.count == 5)
        std::snprintf(line, sizeof line, "rectangle_selection top %d left %d bottom %d right %d style %d\n",
                      p.values[0], p.values[1], p.values[2], p.values[3], p.values[4]);
    else
        std::snprintf(line, sizeof line, "rectangle_selection top %d left %d bottom %d right %d\n",
                      p.values[0], p.values[1], p.values[2], p.values[3]);
    return print_text(line);
}

void describe_rectangle(const RectanglePayload& p)
{
    for (int16_t i = 0; i < 4; ++i)
        describe_param_short_range(kRectLabels[i], p.position + i * kFieldSize, -kCoordinateLimit,
                                   kCoordinateLimit);
    if (p.count == 5)
        describe_param_short(kModeLabel, p.position + 4 * kFieldSize, kModeChoices);
}

// Returns false only for a mode out of range. With no front document it changes nothing and still
// reports success.
bool execute_rectangle(const RectanglePayload& p, const ScriptPlayer* player)
{
    const int16_t mode = p.mode();
    // Only the text form clamps the mode; a binary one outside is refused.
    if (mode < kSelectionModeReplace || mode > kSelectionModeSubtract)
        return false;
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return true;
    OktRect rect = p.rect();
    // Mapping comes before the clip, so that the mapped rectangle is the one held to the canvas.
    if (player != nullptr && player->map_to_selection)
        player->mapping.MapMacRect(rect);
    // On a canvas 100 high and 200 wide, top -10, left 50, bottom 40, right 300 is cut to 0, 50,
    // 40, 200.
    const OktRect canvas{0, 0, document->height, document->width};
    OktRect inside{};
    (void)OktSectRect(&rect, &canvas, &inside);
    (void)make_rect_selection(inside, mode);
    publish_selection_rectangle(0);
    // Computed from the document's own selection_rect, not from `inside`, so it must follow
    // make_rect_selection.
    document->selection_window_rect = picture_rect_to_window_clip(*document, &document->selection_rect);
    return true;
}

// ---- the bare tokens ----

struct BareToken {
    int16_t id;
    int16_t flags;
    // The index is also bit 0 of the token's auxiliary value, so swapping a pair would change the
    // meaning of recorded scripts.
    const char* keywords[2]; // flag 0, flag 1 (null: one keyword)
    void (*execute)(uint16_t aux, const ScriptPlayer* player);
};

// A bare token is a header and nothing else. One with a payload is refused, but its payload is
// skipped first so that it is not left to be taken for the next token.
bool bare_token_whole(Session* session, const ScriptToken& header)
{
    if (header.length == kScriptTokenHeaderSize)
        return true;
    (void)session_skip_payload(session, header);
    return false;
}

// The shared body of the bare token handlers. Each wrapper passes its table entry and its own
// address, which registration needs; a result of 0 means that the operation failed.
uint8_t bare_token_op(const BareToken& token, ScriptHandler handler, ScriptOp op, Session* session,
                      ScriptToken* header, ScriptContext context, int16_t flag)
{
    switch (op) {
    case kScriptOpRegister:
        if (token.keywords[1] == nullptr) {
            register_script_keyword(token.keywords[0], handler);
        } else {
            // A pair shares one handler; the number registered with each keyword tells them apart
            // when the text is parsed.
            register_script_keyword_unique(token.keywords[0], handler, 0);
            register_script_keyword_unique(token.keywords[1], handler, 1);
        }
        register_script_token(token.id, handler, token.flags);
        return 1;
    case kScriptOpParseText:
        // The flag is reduced to 0 or 1 and stored as the auxiliary value: "deselect" gives 0 and
        // "sel_none" gives 1.
        return script_parse_end_of_line(context.text) &&
               session_put_token_aux(session, token.id, uint16_t(flag != 0 ? 1 : 0));
    case kScriptOpPrintText: {
        if (!bare_token_whole(session, *header))
            return 0;
        // The null test comes first because a token with one keyword may still arrive with bit 0
        // set, and there is no second string to print for it.
        const bool second = token.keywords[1] != nullptr && (header->aux & 1) != 0;
        char line[64];
        std::snprintf(line, sizeof line, "%s\n", token.keywords[second ? 1 : 0]);
        return print_text(line);
    }
    case kScriptOpExecute:
        if (!bare_token_whole(session, *header))
            return 0;
        token.execute(header->aux, context.player);
        return 1;
    case kScriptOpDescribe:
        // There are no parameters to describe, so only the length is checked.
        return bare_token_whole(session, *header);
    }
    // Operations not handled above count as done.
    return 1;
}

void execute_marquee(uint16_t aux, const ScriptPlayer*)
{
    // The bit is inverted on the way: 0, "show_marquee", passes 1, and 1, "hide_marquee", passes
    // 0.
    toggle_selection_marquee((aux & 1) == 0 ? 1 : 0);
}

// From version 6 on, bit 0 chooses between dropping the selection (1) and leaving the current
// floater (0). A script of version 5 does both whatever its bit says, the selection first. Without
// a player the newer rule applies.
void execute_deselect(uint16_t aux, const ScriptPlayer* player)
{
    DocumentRecord* document = front_document();
    const bool old_script = player != nullptr && player->script_version < kFirstVersionSplittingDeselect;
    if (old_script || (aux & 1) != 0)
        deselect(document);
    if (old_script || (aux & 1) == 0)
        deselect_current_floater(document, 1);
}

constexpr BareToken kMarqueeToken{
    kTokenMarquee, kSelectionTokenFlags, {"show_marquee", "hide_marquee"}, execute_marquee};
constexpr BareToken kDeselectTokenSpec{
    kDeselectToken, kSelectionTokenFlags, {"deselect", "sel_none"}, execute_deselect};
constexpr BareToken kInvertToken{kTokenInvertSelection,
                                 kInvertSelectionTokenFlags,
                                 {"invert_selection", nullptr},
                                 [](uint16_t, const ScriptPlayer*) { invert_selection(1); }};
constexpr BareToken kTransformToken{kTokenTransformSelection,
                                    kSelectionTokenFlags,
                                    {"transform_selection", nullptr},
                                    [](uint16_t, const ScriptPlayer*) { convert_selection_to_path(); }};
constexpr BareToken kRemoveToken{kTokenRemoveSelection,
                                 kSelectionTokenFlags,
                                 {"remove_selection", nullptr},
                                 [](uint16_t, const ScriptPlayer*) { remove_selection(front_document()); }};
constexpr BareToken kReselectToken{kTokenReselect,
                                   kSelectionTokenFlags,
                                   {"reselect", nullptr},
                                   [](uint16_t, const ScriptPlayer*) { reselect(front_document()); }};

} // namespace

// Writes the five-word form even for a replacing selection. The null session is handed on to the
// token sink, in place of the session that the text form passes.
void record_rectangle_selection(const OktRect& rect, int16_t mode)
{
    (void)write_rectangle(nullptr, rect, &mode);
}

// Printing, executing and describing each read the payload first, and a refused payload returns 0
// before anything is printed, selected or described.
uint8_t script_cmd_rectangle_selection(ScriptOp op, Session* session, ScriptToken* header,
                                       ScriptContext context, int16_t)
{
    RectanglePayload payload;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("rectangle_selection", script_cmd_rectangle_selection);
        register_script_token(kTokenRectangleSelection, script_cmd_rectangle_selection, kSelectionTokenFlags);
        return 1;
    case kScriptOpParseText:
        return parse_rectangle(session, context.text);
    case kScriptOpPrintText:
        return read_rectangle(session, *header, &payload) && print_rectangle(payload);
    case kScriptOpExecute:
        return read_rectangle(session, *header, &payload) && execute_rectangle(payload, context.player);
    case kScriptOpDescribe:
        if (!read_rectangle(session, *header, &payload))
            return 0;
        describe_rectangle(payload);
        return 1;
    }
    return 1;
}

uint8_t script_cmd_marquee(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                           int16_t flag)
{
    return bare_token_op(kMarqueeToken, script_cmd_marquee, op, session, header, context, flag);
}

uint8_t script_cmd_deselect(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                            int16_t flag)
{
    return bare_token_op(kDeselectTokenSpec, script_cmd_deselect, op, session, header, context, flag);
}

uint8_t script_cmd_invert_selection(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                    int16_t flag)
{
    return bare_token_op(kInvertToken, script_cmd_invert_selection, op, session, header, context, flag);
}

uint8_t script_cmd_transform_selection(ScriptOp op, Session* session, ScriptToken* header,
                                       ScriptContext context, int16_t flag)
{
    return bare_token_op(kTransformToken, script_cmd_transform_selection, op, session, header, context, flag);
}

uint8_t script_cmd_remove_selection(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                    int16_t flag)
{
    return bare_token_op(kRemoveToken, script_cmd_remove_selection, op, session, header, context, flag);
}

uint8_t script_cmd_reselect(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                            int16_t flag)
{
    return bare_token_op(kReselectToken, script_cmd_reselect, op, session, header, context, flag);
}
