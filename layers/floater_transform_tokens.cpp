// layers/floater_transform_tokens.cpp: free_transform and commit_transform
// (no payload) and set_transform: retain_mask and interpolation as 16-bit
// words, then the twelve transform fields as 32-bit 16.16 values in record
// order, in three text lines.
#include <cstdio>

#include "layers/floater_moves_internal.h"
#include "layers/floater_transform_tokens.h"
#include "raster/picture.h"
#include "script/recording.h"
#include "script/session.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"
#include "shell/front_document.h"

namespace {

// Carries the three free-transform commands between script text, binary tokens, printed text and
// execution, with one handler per command switching on the ScriptOp. A set_transform payload is
// written by put_set_transform, for parsed text and for recording alike, and read back by
// read_set_transform_payload before it is printed, executed or described. Writer and reader both
// walk kTransformFields, so the order of that table is the token's layout. The two commands
// without a payload share bare_transform_handler and differ in keyword, id and the routine they
// run.
constexpr uint16_t kTransformTokenFlags = 2;

// The header states the length before any item is written, and the reader refuses every other
// length, so a change to the field table must change kSetTransformTokenLength too. Once a write
// fails, `ok` stops the later ones.
bool put_set_transform(Session* session, const SetTransformPayload& p)
{
    ScriptTokenSink sink(session);
    bool ok = sink.header(kTokenSetTransform, 0, kSetTransformTokenLength) && sink.word(p.retain_mask) &&
              sink.word(p.interpolation);
    for (const TransformField& field : kTransformFields) {
        const int32_t value = p.transform.*field.member;
        ok = ok && sink.put(&value, sizeof value, kItemInt32);
    }
    return ok;
}

// A real after its keyword, as 16.16; a value that is not finite or lies
// outside the 16.16 range is refused.
bool parse_transform_real(const char** cursor, const char* name, int32_t* out)
{
    double value = 0.0;
    if (!script_parse_double(cursor, name, &value, 0.0, -1.0))
        return false;
    if (!transform_real_to_fixed(value, out)) {
        script_parse_fail(kParseBadNumber);
        return false;
    }
    return true;
}

} // namespace

// `first` may be at most 8, since the loop reads four entries of a twelve-entry table. Values go
// straight into *t, so a failure on the third field leaves the first two already changed.
bool parse_transform_fields(const char** cursor, FloaterTransform* t, int first)
{
    for (int i = first; i < first + 4; ++i)
        if (!parse_transform_real(cursor, kTransformFields[i].name, &(t->*kTransformFields[i].member)))
            return false;
    return script_parse_end_of_line(cursor);
}

namespace {

// The command's own line comes from the cursor; the two continuation lines are read here. They can
// share one buffer because each is parsed to its end before the next is read. The token is written
// only after all three lines have parsed, so bad text emits nothing.
bool parse_set_transform(Session* session, const char** cursor)
{
    SetTransformPayload p;
    if (!script_parse_short(cursor, "retain_mask", &p.retain_mask, 0, 1) ||
        !script_parse_short(cursor, "interpolation", &p.interpolation, 0, -1) ||
        !parse_transform_fields(cursor, &p.transform, 0))
        return false;
    char line[256];
    const char* next = nullptr;
    if (!script_read_named_line(&next, line, "settransform2") ||
        !parse_transform_fields(&next, &p.transform, 4))
        return false;
    if (!script_read_named_line(&next, line, "settransform3") ||
        !parse_transform_fields(&next, &p.transform, 8))
        return false;
    return put_set_transform(session, p);
}

// Exact for every int32_t, as a double holds them all: 98304 gives 1.5. Rounding happens only when
// the value is printed.
double as_real(int32_t v)
{
    return double(v) / 65536.0;
}

bool print_set_transform(const SetTransformPayload& p)
{
    const FloaterTransform& t = p.transform;
    char text[512];
    // Five decimals are finer than the 16.16 step, so neighbouring values print differently: 1
    // gives 0.00002 and 2 gives 0.00003. The longest real, -32768.00000, takes twelve characters,
    // so the three lines fit the buffer.
    std::snprintf(
        text, sizeof text,
        "set_transform retain_mask %d interpolation %d source_x %8.5f source_y %8.5f forwards_xx %8.5f "
        "forwards_xy %8.5f\n"
        "settransform2 forwards_yx %8.5f forwards_yy %8.5f backwards_xx %8.5f backwards_xy %8.5f\n"
        "settransform3 backwards_yx %8.5f backwards_yy %8.5f dest_x %8.5f dest_y %8.5f\n",
        p.retain_mask, p.interpolation, as_real(t.source_x), as_real(t.source_y), as_real(t.forwards_xx),
        as_real(t.forwards_xy), as_real(t.forwards_yx), as_real(t.forwards_yy), as_real(t.backwards_xx),
        as_real(t.backwards_xy), as_real(t.backwards_yx), as_real(t.backwards_yy), as_real(t.dest_x),
        as_real(t.dest_y));
    return print_text(text);
}

// The live transform's source point: the top-left corner of the bounds of
// the floater the current one renders from (recordings carry 0 there).
void take_source_point(FloaterTransform* t)
{
    const DocumentRecord* document = front_document();
    const FloaterRecord* current = document != nullptr ? document->current_floater : nullptr;
    if (current == nullptr)
        return;
    const FloaterRecord* source = transform_level_zero_source(current);
    if (source == nullptr)
        return;
    // Whole coordinates become 16.16: a left edge of 10 is stored as 655360.
    t->source_x = int32_t(source->bounds.left) << 16;
    t->source_y = int32_t(source->bounds.top) << 16;
}

// Taken by value because the source point is replaced before use; whatever source_x and source_y
// the token held is ignored whenever a source floater is found.
void execute_set_transform(SetTransformPayload p)
{
    const DocumentRecord* document = front_document();
    if (document == nullptr || document->current_floater == nullptr)
        return;
    take_source_point(&p.transform);
    // A mask word read from a token is not limited to 0 and 1, so it is folded here: 5 is applied,
    // and recorded, as 1.
    apply_set_transform(p.transform, p.retain_mask != 0, p.interpolation);
    record_set_transform(p.transform, p.retain_mask != 0, p.interpolation);
}

// `header` is dereferenced only when printing, executing or describing, and context.text is used
// only when parsing; registration touches neither.
uint8_t bare_transform_handler(ScriptHandler self, const char* keyword, int16_t id, void (*run)(),
                               ScriptOp op, Session* session, ScriptToken* header, ScriptContext context)
{
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword(keyword, self);
        register_script_token(id, self, kTransformTokenFlags);
        return 1;
    case kScriptOpParseText: {
        if (!script_parse_end_of_line(context.text))
            return 0;
        ScriptTokenSink sink(session);
        // Token lengths count the header, so a command without a payload has exactly the header's
        // size.
        return sink.header(id, 0, kScriptTokenHeaderSize);
    }
    case kScriptOpPrintText: {
        if (!floater_bare_token_whole(session, *header))
            return 0;
        char line[40];
        std::snprintf(line, sizeof line, "%s\n", keyword);
        return print_text(line);
    }
    case kScriptOpExecute:
        if (!floater_bare_token_whole(session, *header))
            return 0;
        // `run` returns nothing, so execution reports 1 even when the routine found nothing to act
        // on.
        run();
        return 1;
    case kScriptOpDescribe:
        return floater_bare_token_whole(session, *header);
    }
    return 1;
}

void run_commit_current()
{
    if (DocumentRecord* document = front_document())
        (void)commit_floater_transform(document->current_floater);
}

} // namespace

bool read_set_transform_payload(Session* session, const ScriptToken& header, SetTransformPayload* out)
{
    // Checked first because the payload buffer below has a fixed size, the token length less its
    // header.
    if (header.length != kSetTransformTokenLength) {
        (void)session_skip_payload(session, header);
        return false;
    }
    ScriptTokenPayload<kSetTransformTokenLength - kScriptTokenHeaderSize> payload;
    if (!payload.read(session, header))
        return false;
    // Items are read into a local, so *out keeps its old contents on every failure.
    SetTransformPayload p;
    bool ok = payload.reader.item(kItemWords16, &p.retain_mask, sizeof p.retain_mask) &&
              payload.reader.item(kItemWords16, &p.interpolation, sizeof p.interpolation);
    for (const TransformField& field : kTransformFields)
        ok = ok && payload.reader.item(kItemInt32, &(p.transform.*field.member), sizeof(int32_t));
    if (!ok || !payload.whole())
        return false;
    *out = p;
    return true;
}

void record_free_transform()
{
    record_token(kTokenFreeTransform);
}

void record_commit_transform()
{
    record_token(kTokenCommitTransform);
}

void record_set_transform(const FloaterTransform& transform, uint8_t retain, int16_t interpolation)
{
    SetTransformPayload p;
    p.retain_mask = retain;
    p.interpolation = interpolation;
    p.transform = transform;
    // Zeroed in the copy, not in the caller's transform. Nothing is lost, because execution takes
    // the point afresh from the floater current at that time.
    p.transform.source_x = 0;
    p.transform.source_y = 0;
    (void)put_set_transform(nullptr, p);
}

uint8_t script_cmd_free_transform(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                  int16_t)
{
    return bare_transform_handler(script_cmd_free_transform, "free_transform", kTokenFreeTransform,
                                  free_transform_command, op, session, header, context);
}

uint8_t script_cmd_commit_transform(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                    int16_t)
{
    // The wrapper is needed because `run` takes no arguments, while the commit routine wants the
    // current floater.
    return bare_transform_handler(script_cmd_commit_transform, "commit_transform", kTokenCommitTransform,
                                  run_commit_current, op, session, header, context);
}

uint8_t script_cmd_set_transform(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                 int16_t)
{
    SetTransformPayload p;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("set_transform", script_cmd_set_transform);
        register_script_token(kTokenSetTransform, script_cmd_set_transform, kTransformTokenFlags);
        return 1;
    case kScriptOpParseText:
        return parse_set_transform(session, context.text);
    case kScriptOpPrintText:
        return read_set_transform_payload(session, *header, &p) && print_set_transform(p);
    case kScriptOpExecute:
        if (!read_set_transform_payload(session, *header, &p))
            return 0;
        execute_set_transform(p);
        return 1;
    // Describing only reports whether the payload reads whole; the values are dropped.
    case kScriptOpDescribe:
        return read_set_transform_payload(session, *header, &p);
    }
    return 1;
}
