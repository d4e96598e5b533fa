// layers/shape_floater_tokens.cpp: the script command "make_shape" (176):
// a shape's kind, its rectangle and flags.
#include <cstdio>

#include "layers/shape_floater.h"
#include "layers/shape_floater_internal.h"
#include "raster/picture.h"
#include "script/script_token.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"

namespace {

constexpr int16_t kShapeKindLabel = 351;
constexpr int16_t kMakeShapeLabels[] = {82, 83, 84, 85, 95}; // top, left, bottom, right, flags
constexpr int32_t kMakeShapeFieldSize = 2;
constexpr int kMakeShapeWords = 6;

// kind, top, left, bottom, right, flags
struct MakeShapePayload {
    // The words sit here in token order, so kind(), rect() and flags() pick them by index;
    // changing the order here means changing the writer, the parser and the printer too.
    int16_t values[kMakeShapeWords] = {};
    int32_t position = 0;

    int16_t kind() const { return values[0]; }
    // OktRect is built as top, left, bottom, right, which is also the order of words 1 to 4.
    OktRect rect() const { return OktRect{values[1], values[2], values[3], values[4]}; }
    int16_t flags() const { return values[5]; }
};

bool write_make_shape(Session* session, int16_t kind, const OktRect& rect, int16_t flags)
{
    // Holds the declared length to what is written below: 6 words of 2 bytes are 12, which with an
    // 8-byte header make 20.
    static_assert(kMakeShapeTokenLength == kScriptTokenHeaderSize + kMakeShapeWords * kMakeShapeFieldSize);
    ScriptTokenSink sink(session);
    // The chain stops at the first write that fails, so a false result may leave part of a token
    // behind.
    return sink.header(kTokenMakeShape, 0, kMakeShapeTokenLength) && sink.word(kind) && sink.word(rect.top) &&
           sink.word(rect.left) && sink.word(rect.bottom) && sink.word(rect.right) && sink.word(flags);
}

// Any length but 20 is refused.
bool read_make_shape(Session* session, const ScriptToken& header, MakeShapePayload* out)
{
    // Taken before the words are read, so it marks the kind word; the describe step counts its
    // field offsets from here.
    out->position = session_tell(session);
    return read_payload_words<kMakeShapeWords>(session, header, out->values);
}

bool parse_make_shape(Session* session, const char** text)
{
    static const char* const kNames[] = {"top", "left", "bottom", "right", "flags"};
    int16_t kind = 0;
    // The kind is limited to 101 and 102, so the text form cannot ask for a line or a default
    // shape.
    if (!script_parse_short(text, "type", &kind, kShapeKindRectangle, kShapeKindOval))
        return false;
    int16_t values[5] = {};
    for (int i = 0; i < 5; ++i)
        if (!script_parse_short(text, kNames[i], &values[i], 1, 0))
            return false;
    // The end of the line is checked before anything is written, so a line with extra text leaves
    // no token.
    return script_parse_end_of_line(text) &&
           write_make_shape(session, kind, OktRect{values[0], values[1], values[2], values[3]}, values[4]);
}

bool print_make_shape(const MakeShapePayload& p)
{
    char line[160];
    // Six values of at most 6 characters and 50 characters of fixed text come to 86, well within
    // the buffer.
    std::snprintf(line, sizeof line, "make_shape type %d top %d left %d bottom %d right %d flags %d\n",
                  p.values[0], p.values[1], p.values[2], p.values[3], p.values[4], p.values[5]);
    return print_text(line);
}

void describe_make_shape(const MakeShapePayload& p)
{
    describe_param_short_range(kShapeKindLabel, p.position, kShapeKindRectangle, kShapeKindOval);
    // Word 0 is the kind, so label i belongs to word i + 1: top lies at position + 2 and flags at
    // position + 10.
    for (int i = 0; i < 5; ++i)
        describe_param_short_range(kMakeShapeLabels[i], p.position + (i + 1) * kMakeShapeFieldSize, 1, 0);
}

bool execute_make_shape(const MakeShapePayload& p)
{
    // The text form clamps the kind; a binary one outside is refused.
    if (p.kind() < kShapeKindRectangle || p.kind() > kShapeKindOval)
        return false;
    DocumentRecord* document = front_document();
    // Without a document the command counts as done; only a bad kind or a shape that cannot be
    // made returns false.
    if (document == nullptr)
        return true;
    const OktRect rect = p.rect();
    // The recorded flags are not applied: the default shape's decide.
    ShapeRecord* shape = new_shape_floater(document, rect, p.kind(), 4, -1);
    if (shape == nullptr) {
        update_menus();
        alert_message(kAlertShapeOutOfMemory);
        return false;
    }
    // The token's own flags are passed on so that recording the command again repeats them, and
    // the winding is left as the outline gave it.
    add_made_shape(document, shape, rect, p.kind(), p.flags(), false);
    return true;
}

} // namespace

void record_make_shape(int16_t kind, const OktRect& rect, int16_t flags)
{
    (void)write_make_shape(nullptr, kind, rect, flags);
}

uint8_t script_cmd_make_shape(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                              int16_t)
{
    // Filled only by the operations that read a token; those also dereference `header`, which
    // registering and parsing never touch.
    MakeShapePayload payload;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("make_shape", script_cmd_make_shape);
        register_script_token(kTokenMakeShape, script_cmd_make_shape, kMakeShapeTokenFlags);
        return 1;
    case kScriptOpParseText:
        return parse_make_shape(session, context.text);
    case kScriptOpPrintText:
        return read_make_shape(session, *header, &payload) && print_make_shape(payload);
    case kScriptOpExecute:
        return read_make_shape(session, *header, &payload) && execute_make_shape(payload);
    case kScriptOpDescribe:
        if (!read_make_shape(session, *header, &payload))
            return 0;
        describe_make_shape(payload);
        return 1;
    }
    return 1;
}
