// layers/mask_tokens.cpp: the script commands of masks: new_mask (269),
// delete_mask (270), copy_mask (273), copy_mask_to_floater (274),
// new_layer_mask (329), delete_layer_mask (330), apply_layer_mask (331) and
// new_layer_mask_from_trans (332). A mask is named by its channel's kind
// and its 1-based index among the channels of that kind.
#include <cstdio>

#include "layers/channel_list.h"
#include "layers/mask_records.h"
#include "layers/mask_tokens.h"
#include "script/bare_command.h"
#include "script/text_form_describe.h"
#include "shell/front_document.h"

namespace {

// Turns the mask commands into script tokens and back, and plays them. Each handler is given an
// operation: registering its keyword and token, parsing text into payload words, printing them,
// executing or describing them. new_mask and delete_mask share pair_handler, copy_mask carries two
// pairs in its own handler, and the commands without a payload go through bare_handler. The record
// functions write the same words in the same order as the parsers, so a change to a payload must
// be made in both and in the readers.
constexpr int32_t kPairLength = kScriptTokenHeaderSize + 4;
// Two pairs of 16-bit words, 8 bytes after the header, against one pair of 4 bytes above. The
// lengths must agree with the words written and with the arrays the handlers read into.
constexpr int32_t kCopyLength = kScriptTokenHeaderSize + 8;
constexpr int16_t kKindLabel = 428;
constexpr int16_t kIndexLabel = 429;
// Equal to kMaxUserMasks; it bounds the index both when parsing and when describing.
constexpr int16_t kMaxIndex = 32;

// A kind and an index parsed from "<kind_name> %d index %d".
bool parse_pair(const char** text, const char* kind_name, int16_t lowest_kind, int16_t* kind, int16_t* index)
{
    // The kind is read first, as in the text, and a failure there leaves the index unread. Index 0
    // is accepted although real indexes start at 1, because copy_mask uses it to ask for a new
    // mask.
    return script_parse_short(text, kind_name, kind, lowest_kind, 3) &&
           script_parse_short(text, "index", index, 0, kMaxIndex);
}

void describe_pairs(int32_t position, int pairs, int16_t lowest_kind)
{
    for (int i = 0; i < pairs; ++i) {
        // A pair takes 4 bytes, the kind at 0 and the index at 2: from position 100 two pairs are
        // described at 100, 102, 104 and 106.
        describe_param_short_range(kKindLabel, position + 4 * i, lowest_kind, 3);
        describe_param_short_range(kIndexLabel, position + 4 * i + 2, 0, kMaxIndex);
    }
}

void put_pair(ScriptTokenSink& sink, const ChannelNode* node, int16_t index)
{
    (void)sink.word(int16_t(node->kind));
    (void)sink.word(index);
}

// Makes the node current unless it is.
void make_current(ChannelNode* node)
{
    DocumentRecord* document = front_document();
    // A channel that is already current is left alone, so select_channel runs only for a real
    // change.
    if (get_current_channel(document) != node)
        select_channel(document, node);
}

// new_mask and delete_mask: one kind (2..3) and index each.
struct PairCommand {
    const char* keyword;
    int16_t token;
    // Gets the two payload words; false makes the handler return 0.
    bool (*execute)(int16_t kind, int16_t index);
};

bool execute_new_mask(int16_t kind, int16_t index)
{
    new_mask_command();
    // Played into a document whose masks differ, the mask would be another one.
    const ChannelNode* current = get_current_channel(front_document());
    // The command has already run when this is tested, so false reports a mismatch without undoing
    // the mask: a token recorded with index 3 fails if the new mask turns out to be number 4.
    return current != nullptr && int16_t(current->kind) == kind && channel_kind_index(current) == index;
}

bool execute_delete_mask(int16_t kind, int16_t index)
{
    ChannelNode* node = find_channel_by_kind_index(uint32_t(kind), index);
    if (node != nullptr) {
        // delete_current_mask takes no argument and acts on the current channel, so the node has
        // to be selected first.
        make_current(node);
        delete_current_mask();
    }
    // A mask that is not found still counts as success, so the command simply does nothing.
    return true;
}

// These objects have static storage, so references to them can be template arguments. Each command
// thus gets a handler function of its own to register.
constexpr PairCommand kNewMask{"new_mask", kTokenNewMask, execute_new_mask};
constexpr PairCommand kDeleteMask{"delete_mask", kTokenDeleteMask, execute_delete_mask};

template <const PairCommand& Command>
uint8_t pair_handler(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t)
{
    int16_t words[2] = {};
    switch (op) {
    case kScriptOpRegister:
        // Registers this instantiation itself; the script_cmd function that wraps it runs the same
        // code.
        register_script_keyword(Command.keyword, pair_handler<Command>);
        register_script_token(Command.token, pair_handler<Command>, kTokenNeedsPicture);
        return 1;
    case kScriptOpParseText: {
        // Kinds start at 2 here, and text left over after the index makes the line fail before a
        // token is begun.
        if (!parse_pair(context.text, "mask_type", 2, &words[0], &words[1]) ||
            !script_parse_end_of_line(context.text))
            return 0;
        ScriptTokenSink sink(session);
        // The words follow in the order the readers expect, and the first failed write stops the
        // rest.
        return sink.header(Command.token, 0, kPairLength) && sink.word(words[0]) && sink.word(words[1]);
    }
    case kScriptOpPrintText: {
        if (!read_payload_words(session, *header, words))
            return 0;
        char line[96];
        std::snprintf(line, sizeof line, "%s mask_type %d index %d\n", Command.keyword, words[0], words[1]);
        return print_text(line);
    }
    case kScriptOpExecute:
        // If the payload cannot be read, the command is not run and the document stays untouched.
        return read_payload_words(session, *header, words) && Command.execute(words[0], words[1]) ? 1 : 0;
    case kScriptOpDescribe: {
        // Taken before the payload is read, since describe_pairs counts its offsets from the
        // payload's start.
        const int32_t position = session_tell(session);
        if (!read_payload_words(session, *header, words))
            return 0;
        describe_pairs(position, 1, 2);
        return 1;
    }
    }
    return 1;
}

void execute_new_layer_mask_from_trans()
{
    // Wraps the call because a bare command's routine takes no argument; null selects the front
    // document's current floater.
    new_layer_mask_from_transparency(nullptr);
}

constexpr BareCommand kCopyMaskToFloater{"copy_mask_to_floater", kTokenCopyMaskToFloater, kTokenNeedsPicture,
                                         "copy_mask_to_floater\n", copy_to_floater_mask};
constexpr BareCommand kNewLayerMask{"new_layer_mask", kTokenNewLayerMask, kTokenNeedsPicture,
                                    "new_layer_mask\n", layer_mask_new};
constexpr BareCommand kDeleteLayerMask{"delete_layer_mask", kTokenDeleteLayerMask, kTokenNeedsPicture,
                                       "delete_layer_mask\n", delete_layer_mask};
constexpr BareCommand kApplyLayerMask{"apply_layer_mask", kTokenApplyLayerMask, kTokenNeedsPicture,
                                      "apply_layer_mask\n", layer_mask_apply};
constexpr BareCommand kNewLayerMaskFromTrans{"new_layer_mask_from_trans", kTokenNewLayerMaskFromTrans,
                                             kTokenNeedsPicture, "new_layer_mask_from_trans\n",
                                             execute_new_layer_mask_from_trans};

void record_pair(int16_t token, const ChannelNode* node)
{
    // Worked out before the sink is opened, so a node that is not in its list leaves no
    // half-written token.
    const int16_t index = channel_kind_index(node);
    if (index < 0)
        return;
    ScriptTokenSink sink(nullptr);
    (void)sink.header(token, 0, kPairLength);
    put_pair(sink, node, index);
}

} // namespace

// ---- recording ------------------------------------------------------------------

void record_new_mask(ChannelNode* node)
{
    record_pair(kTokenNewMask, node);
}

// Has to be called while the node is still in its list: once it is unlinked there is no index to
// write and nothing is recorded.
void record_delete_mask(ChannelNode* node)
{
    record_pair(kTokenDeleteMask, node);
}

void record_copy_mask(ChannelNode* source, bool is_new, ChannelNode* destination)
{
    const int16_t source_index = channel_kind_index(source);
    // Index 0 stands for a new mask, which is how the execute step of copy_mask reads it. The
    // destination is not touched in that case and may be null.
    const int16_t destination_index = is_new ? 0 : channel_kind_index(destination);
    if (source_index < 0 || destination_index < 0)
        return;
    ScriptTokenSink sink(nullptr);
    (void)sink.header(kTokenCopyMask, 0, kCopyLength);
    // The source pair goes first, then the destination pair, matching words[0] to words[3] in the
    // handler.
    put_pair(sink, source, source_index);
    (void)sink.word(int16_t(is_new ? kChannelKindDocumentMask : destination->kind));
    (void)sink.word(destination_index);
}

// ---- handlers ----------------------------------------------------------------------

uint8_t script_cmd_new_mask(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                            int16_t flag)
{
    return pair_handler<kNewMask>(op, session, header, context, flag);
}

uint8_t script_cmd_delete_mask(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                               int16_t flag)
{
    return pair_handler<kDeleteMask>(op, session, header, context, flag);
}

uint8_t script_cmd_copy_mask(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                             int16_t)
{
    // Source kind, source index, destination kind, destination index.
    int16_t words[4] = {};
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("copy_mask", script_cmd_copy_mask);
        register_script_token(kTokenCopyMask, script_cmd_copy_mask, kTokenNeedsPicture);
        return 1;
    case kScriptOpParseText: {
        // Unlike new_mask and delete_mask, both pairs accept kind 1 as well.
        if (!parse_pair(context.text, "src_mask_type", 1, &words[0], &words[1]) ||
            !parse_pair(context.text, "dest_mask_type", 1, &words[2], &words[3]) ||
            !script_parse_end_of_line(context.text))
            return 0;
        ScriptTokenSink sink(session);
        bool ok = sink.header(kTokenCopyMask, 0, kCopyLength);
        // Once a write fails, ok stays false and the remaining words are skipped.
        for (int16_t word : words)
            ok = ok && sink.word(word);
        return ok;
    }
    case kScriptOpPrintText: {
        if (!read_payload_words(session, *header, words))
            return 0;
        char line[128];
        std::snprintf(line, sizeof line, "copy_mask src_mask_type %d index %d dest_mask_type %d index %d\n",
                      words[0], words[1], words[2], words[3]);
        return print_text(line);
    }
    case kScriptOpExecute: {
        if (!read_payload_words(session, *header, words))
            return 0;
        ChannelNode* source = find_channel_by_kind_index(uint32_t(words[0]), words[1]);
        // A missing source is passed over as success, leaving the current channel as it was.
        if (source == nullptr)
            return 1;
        // duplicate_channel copies from the current channel, so the source must be selected before
        // either call.
        make_current(source);
        // With a destination index of 0 the kind in words[2] is not used. Otherwise the pair is
        // looked up after the source has been selected.
        if (words[3] == 0)
            duplicate_channel(true, nullptr);
        else
            duplicate_channel(false, find_channel_by_kind_index(uint32_t(words[2]), words[3]));
        return 1;
    }
    case kScriptOpDescribe: {
        const int32_t position = session_tell(session);
        if (!read_payload_words(session, *header, words))
            return 0;
        describe_pairs(position, 2, 1);
        return 1;
    }
    }
    return 1;
}

// The token names no mask or floater, so playing it works on whichever are current at that moment.
uint8_t script_cmd_copy_mask_to_floater(ScriptOp op, Session* session, ScriptToken* header,
                                        ScriptContext context, int16_t flag)
{
    return bare_handler<kCopyMaskToFloater>(op, session, header, context, flag);
}

uint8_t script_cmd_new_layer_mask(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                  int16_t flag)
{
    return bare_handler<kNewLayerMask>(op, session, header, context, flag);
}

uint8_t script_cmd_delete_layer_mask(ScriptOp op, Session* session, ScriptToken* header,
                                     ScriptContext context, int16_t flag)
{
    return bare_handler<kDeleteLayerMask>(op, session, header, context, flag);
}

uint8_t script_cmd_apply_layer_mask(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                    int16_t flag)
{
    return bare_handler<kApplyLayerMask>(op, session, header, context, flag);
}

// Ends in execute_new_layer_mask_from_trans, so a script cannot name another floater than the
// current one.
uint8_t script_cmd_new_layer_mask_from_trans(ScriptOp op, Session* session, ScriptToken* header,
                                             ScriptContext context, int16_t flag)
{
    return bare_handler<kNewLayerMaskFromTrans>(op, session, header, context, flag);
}
