// layers/selection_save_load_tokens.cpp: "load_selection" (271),
// "save_selection" (272) and "load_selection_from_layer" (333), and their
// recording. A channel is named by its kind and its 1-based index among the
// channels of that kind; index 0 of a save means a new mask.
#include "layers/selection_save_load.h"

#include <cstdio>

#include "layers/channel_list.h"
#include "raster/picture.h"
#include "script/recording.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"
#include "shell/front_document.h"

namespace {

// Three 16-bit words follow the header: kind, index and op.
constexpr int32_t kLoadLength = kScriptTokenHeaderSize + 6;
// Four words: kind, index, op and the name code. A name, when present, is added to this length by
// put_save_token.
constexpr int32_t kSaveFixedLength = kScriptTokenHeaderSize + 8;
constexpr int32_t kFromLayerLength = kScriptTokenHeaderSize + 2;
constexpr int16_t kKindLabel = 428;
constexpr int16_t kIndexLabel = 429;
constexpr int16_t kOpLabel = 430;
// The kinds a recording names: document masks, floater masks and, as the
// layer-mask load and save record them, layer masks.
constexpr int16_t kFirstKind = kChannelKindDocumentMask;
constexpr int16_t kLastKind = kChannelKindLayerMask;
// The text parser, the payload check and the parameter description all share this limit, so they
// accept the same indexes.
constexpr int16_t kMaxIndex = 32;

// A channel named by a token, and the op.
struct ChannelOpFields {
    int16_t kind = 0, index = 0, op = 0;
};

// Guards the later cast of a raw word to SelectionCombineOp.
bool op_in_range(int16_t op)
{
    return op >= 0 && op < int16_t(kSelectionCombineOpCount);
}

// Index 0 passes because a save uses it; the load token shares this check.
bool fields_in_range(const ChannelOpFields& f)
{
    return f.kind >= kFirstKind && f.kind <= kLastKind && f.index >= 0 && f.index <= kMaxIndex &&
           op_in_range(f.op);
}

// The words are expected in the order the print handlers write them, so a printed line can be
// parsed again. The limits given are inclusive, hence the count less one for the op.
bool parse_channel_op(const char** cursor, ChannelOpFields& f)
{
    return script_parse_short(cursor, "mask_type", &f.kind, kFirstKind, kLastKind) &&
           script_parse_short(cursor, "index", &f.index, 0, kMaxIndex) &&
           script_parse_short(cursor, "op", &f.op, 0, int16_t(kSelectionCombineOpCount - 1));
}

// Kind, index, op is the stored order. read_channel_op and the offsets in describe_channel_op
// depend on it and must change along with it.
bool put_channel_op(ScriptTokenSink& sink, const ChannelOpFields& f)
{
    return sink.word(f.kind) && sink.word(f.index) && sink.word(f.op);
}

// Takes the words without checking their values; the token readers call fields_in_range before
// anything uses them.
bool read_channel_op(ScriptPayloadReader& reader, ChannelOpFields& f)
{
    return reader.item(kItemWords16, &f.kind, sizeof f.kind) &&
           reader.item(kItemWords16, &f.index, sizeof f.index) &&
           reader.item(kItemWords16, &f.op, sizeof f.op);
}

// Each word is two bytes, so a payload starting at 100 has its kind at 100, its index at 102 and
// its op at 104.
void describe_channel_op(int32_t position)
{
    describe_param_short_range(kKindLabel, position, kFirstKind, kLastKind);
    describe_param_short_range(kIndexLabel, position + 2, 0, kMaxIndex);
    describe_param_short(kOpLabel, position + 4, int16_t(kSelectionCombineOpCount));
}

// The kind, index and op of a token read whole (LoadToken, SaveToken).
template <class Token>
uint8_t describe_channel_token(Token& token, Session* session, const ScriptToken& header)
{
    // Reading first both validates the token and sets the payload position the descriptions are
    // based on. For a save token only the three channel words are described, not the name code or
    // the name.
    if (!token.read(session, header))
        return 0;
    describe_channel_op(token.payload.position);
    return 1;
}

// ---- 271 ---------------------------------------------------------------------

struct LoadToken {
    ScriptTokenPayload<kLoadLength - kScriptTokenHeaderSize> payload;
    ChannelOpFields fields;

    // The whole payload of a token of the one length, its values in range.
    bool read(Session* session, const ScriptToken& header)
    {
        // Any other length is refused before a single field is read, and the payload is skipped so
        // that the session moves past it.
        if (header.length != kLoadLength) {
            (void)session_skip_payload(session, header);
            return false;
        }
        // The order matters: the payload is loaded, its words are taken, nothing may be left over,
        // and only then are the values judged.
        return payload.read(session, header) && read_channel_op(payload.reader, fields) && payload.whole() &&
               fields_in_range(fields);
    }
};

// ---- 272 ---------------------------------------------------------------------

struct SaveFields {
    ChannelOpFields channel;
    int16_t name_code = 0;
    // Byte 0 holds the length and the characters follow, so 256 bytes fit the longest counted name
    // of 255.
    uint8_t name[256] = {}; // counted; empty unless name_code is 1
};

struct SaveToken {
    // Room for the four fixed words plus 256 bytes of name.
    ScriptTokenPayload<kSaveFixedLength - kScriptTokenHeaderSize + 256> payload;
    SaveFields fields;

    // The name, when there is one, must end the payload exactly: its stored
    // size and the header's length agree.
    bool read(Session* session, const ScriptToken& header)
    {
        // The length varies with the name, so there is no comparison with one fixed length as in
        // LoadToken; the closing check for a whole payload does that work.
        if (!payload.read(session, header) || !read_channel_op(payload.reader, fields.channel) ||
            !payload.reader.item(kItemWords16, &fields.name_code, sizeof fields.name_code) ||
            !fields_in_range(fields.channel) || (fields.name_code != 0 && fields.name_code != 1))
            return false;
        // The reader is given the size of the array as its limit. With name code 0 the name keeps
        // its zero length.
        if (fields.name_code == 1 && !payload.reader.counted_string(fields.name, sizeof fields.name))
            return false;
        return payload.whole();
    }
};

// Writes the token for both the text parser and the recorder, so the two produce the same layout.
bool put_save_token(ScriptTokenSink& sink, const SaveFields& f)
{
    const bool named = f.name_code == 1;
    // The header comes first and carries the full length, so the stored size of the name has to be
    // known before anything is written.
    const auto length = int32_t(kSaveFixedLength + (named ? counted_string_stored_size(f.name[0]) : 0));
    return sink.header(kTokenSaveSelection, 0, length) && put_channel_op(sink, f.channel) &&
           sink.word(f.name_code) && (!named || sink.counted(f.name));
}

void execute_save(const SaveFields& f)
{
    ChannelNode* node = find_channel_by_kind_index(uint32_t(f.channel.kind), f.channel.index);
    if (node == nullptr)
        return;
    const bool new_mask = f.channel.index == 0;
    // A null node makes save_selection_to_channel create a document mask. The name given here is
    // used only for such a new mask; an existing channel keeps its own.
    save_selection_to_channel(front_document(), new_mask ? nullptr : node, SelectionCombineOp(f.channel.op),
                              f.name_code == 1 ? f.name : nullptr);
}

// ---- 333 ---------------------------------------------------------------------

bool read_from_layer(Session* session, const ScriptToken& header, int16_t& op_value)
{
    if (header.length != kFromLayerLength) {
        (void)session_skip_payload(session, header);
        return false;
    }
    // Two bytes: the op is the only word in this payload.
    ScriptTokenPayload<2> payload;
    return payload.read(session, header) && payload.reader.item(kItemWords16, &op_value, sizeof op_value) &&
           payload.whole() && op_in_range(op_value);
}

} // namespace

// ---- recording ------------------------------------------------------------------

void record_load_selection(ChannelNode* node, SelectionCombineOp op)
{
    // A channel without an index among its kind cannot be named by a token, so nothing is
    // recorded.
    const int16_t index = channel_kind_index(node);
    if (index == -1)
        return;
    ScriptTokenSink sink(nullptr);
    (void)sink.header(kTokenLoadSelection, 0, kLoadLength);
    (void)put_channel_op(sink, ChannelOpFields{int16_t(node->kind), index, int16_t(op)});
}

void record_save_selection(bool made_new, ChannelNode* node, SelectionCombineOp op, bool named)
{
    // A new mask is recorded as index 0 even though it already has a place in the list, so that
    // playback makes a new mask instead of storing into an existing one.
    const int16_t index = made_new ? int16_t(0) : channel_kind_index(node);
    if (node == nullptr || index == -1)
        return;
    SaveFields fields;
    fields.channel = ChannelOpFields{int16_t(node->kind), index, int16_t(op)};
    fields.name_code = named ? 1 : 0;
    // The name comes from the node, not from the caller. The loop includes byte 0, the length: a
    // name of 5 characters copies 6 bytes.
    if (named)
        for (int i = 0; i <= node->name[0]; ++i)
            fields.name[i] = node->name[i];
    ScriptTokenSink sink(nullptr);
    (void)put_save_token(sink, fields);
}

void record_load_selection_from_layer(SelectionCombineOp op)
{
    ScriptTokenSink sink(nullptr);
    (void)sink.header(kTokenLoadSelectionFromLayer, 0, kFromLayerLength);
    (void)sink.word(int16_t(op));
}

// ---- handlers ----------------------------------------------------------------------

uint8_t script_cmd_load_selection(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                  int16_t)
{
    // One handler serves every script operation and the token is its scratch space. It returns 0
    // when the text, the token or the channel is unusable, and 1 otherwise, also for operations it
    // does not list.
    LoadToken token;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("load_selection", script_cmd_load_selection);
        register_script_token(kTokenLoadSelection, script_cmd_load_selection, kSaveLoadSelectionTokenFlags);
        return 1;
    case kScriptOpParseText: {
        // The line must end after the op. Nothing is written until the whole line has been
        // accepted, so a bad line leaves no partial token.
        if (!parse_channel_op(context.text, token.fields) || !script_parse_end_of_line(context.text))
            return 0;
        ScriptTokenSink sink(session);
        return sink.header(kTokenLoadSelection, 0, kLoadLength) && put_channel_op(sink, token.fields);
    }
    case kScriptOpPrintText: {
        if (!token.read(session, *header))
            return 0;
        // Each 16-bit value prints as at most 6 characters, so the line needs no more than 55
        // characters and fits.
        char line[96];
        std::snprintf(line, sizeof line, "load_selection mask_type %d index %d op %d\n", token.fields.kind,
                      token.fields.index, token.fields.op);
        return print_text(line);
    }
    case kScriptOpExecute: {
        if (!token.read(session, *header))
            return 0;
        ChannelNode* node = find_channel_by_kind_index(uint32_t(token.fields.kind), token.fields.index);
        // A channel that no longer exists fails the command before the selection is touched.
        if (node == nullptr)
            return 0;
        load_selection_from_channel(front_document(), node, SelectionCombineOp(token.fields.op));
        return 1;
    }
    case kScriptOpDescribe:
        return describe_channel_token(token, session, *header);
    }
    return 1;
}

uint8_t script_cmd_save_selection(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                  int16_t)
{
    SaveToken token;
    // An alias into the token, so parsing fills the same fields that reading a stored token does.
    SaveFields& f = token.fields;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("save_selection", script_cmd_save_selection);
        register_script_token(kTokenSaveSelection, script_cmd_save_selection, kSaveLoadSelectionTokenFlags);
        return 1;
    case kScriptOpParseText: {
        // The name is expected only after name code 1; with code 0 any further text on the line
        // makes the end-of-line check fail.
        if (!parse_channel_op(context.text, f.channel) ||
            !script_parse_short(context.text, "record_name_code", &f.name_code, 0, 1) ||
            (f.name_code == 1 && !script_parse_string(context.text, f.name)) ||
            !script_parse_end_of_line(context.text))
            return 0;
        ScriptTokenSink sink(session);
        return put_save_token(sink, f);
    }
    case kScriptOpPrintText: {
        if (!token.read(session, *header))
            return 0;
        // The fixed words and four numbers take at most 78 characters and a quoted 255-character
        // name with its newline 259, which together stay below 400.
        char line[400];
        const int written =
            std::snprintf(line, sizeof line, "save_selection mask_type %d index %d op %d record_name_code %d",
                          f.channel.kind, f.channel.index, f.channel.op, f.name_code);
        // The name is counted and has no terminating zero to rely on, so the length byte sets the
        // precision and printing starts at byte 1.
        if (f.name_code == 1)
            std::snprintf(line + written, sizeof line - size_t(written), " \"%.*s\"\n", int(f.name[0]),
                          reinterpret_cast<const char*>(f.name + 1));
        else
            std::snprintf(line + written, sizeof line - size_t(written), "\n");
        return print_text(line);
    }
    case kScriptOpExecute:
        if (!token.read(session, *header))
            return 0;
        execute_save(f);
        return 1;
    case kScriptOpDescribe:
        return describe_channel_token(token, session, *header);
    }
    return 1;
}

uint8_t script_cmd_load_selection_from_layer(ScriptOp op, Session* session, ScriptToken* header,
                                             ScriptContext context, int16_t)
{
    int16_t op_value = 0;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("load_selection_from_layer", script_cmd_load_selection_from_layer);
        register_script_token(kTokenLoadSelectionFromLayer, script_cmd_load_selection_from_layer,
                              kSaveLoadSelectionTokenFlags);
        return 1;
    case kScriptOpParseText: {
        if (!script_parse_short(context.text, "op", &op_value, 0, int16_t(kSelectionCombineOpCount - 1)) ||
            !script_parse_end_of_line(context.text))
            return 0;
        ScriptTokenSink sink(session);
        // The op was already limited by the parser, so it goes out as it is.
        return sink.header(kTokenLoadSelectionFromLayer, 0, kFromLayerLength) && sink.word(op_value);
    }
    case kScriptOpPrintText: {
        if (!read_from_layer(session, *header, op_value))
            return 0;
        char line[48];
        std::snprintf(line, sizeof line, "load_selection_from_layer op %d\n", op_value);
        return print_text(line);
    }
    case kScriptOpExecute: {
        if (!read_from_layer(session, *header, op_value))
            return 0;
        DocumentRecord* document = front_document();
        // With no front document the floater is passed as null as well, which avoids reading
        // through a null document.
        load_selection_from_layer(document, document != nullptr ? document->current_floater : nullptr,
                                  SelectionCombineOp(op_value));
        return 1;
    }
    case kScriptOpDescribe: {
        // Taken before the read, which moves the session on; read_from_layer keeps its payload
        // object to itself, so the position cannot be asked for afterwards.
        const int32_t position = session_tell(session);
        if (!read_from_layer(session, *header, op_value))
            return 0;
        describe_param_short(kOpLabel, position, int16_t(kSelectionCombineOpCount));
        return 1;
    }
    }
    return 1;
}
