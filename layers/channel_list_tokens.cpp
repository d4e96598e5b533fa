// layers/channel_list_tokens.cpp: the script commands select_mask (282) and
// mask_attributes (290), which name a channel by its kind and its index
// among the channels of that kind.
#include "layers/channel_list.h"

#include <cstdio>

#include "layers/channel_list_internal.h"
#include "layers/layers_list_internal.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "raster/view_mapping.h"
#include "script/recording.h"
#include "script/script_registry.h"
#include "script/session.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "script/text_form_import.h"
#include "script/token_payload.h"
#include "shell/front_document.h"

using namespace channel_list;

namespace {

constexpr uint16_t kChannelTokenFlags = kTokenNeedsPicture;
// The payload is two 16-bit words, the kind and then the index.
constexpr int32_t kSelectMaskLength = kScriptTokenHeaderSize + 4;
// Kind and index take 4 bytes, the colour 4, and opacity, visibility, polarity and enabled 8
// together, which makes 16.
constexpr int32_t kAttributesFixedBytes = 16; // the words before the name
// Kinds 0 to 4 are recorded, the layer mask's too, so they are all read back.
constexpr int16_t kLastKind = kChannelKindLayerMask;
// The highest index the text form accepts and the describe operation reports.
constexpr int16_t kLastIndex = 32;
// Recorded for what does not apply to the channel's kind.
constexpr uint32_t kNoMaskColor = 0xFFFF0000;
// Read as a signed word this is -1, which is why the text form lets viewMasked be -1.
constexpr uint16_t kNotApplicable = 0xFFFF;

// Parameter labels.
constexpr int16_t kKindParam = 428;
constexpr int16_t kIndexParam = 429;
constexpr int16_t kColorParam = 65;
constexpr int16_t kOpacityParam = 62;
constexpr int16_t kVisibilityParam = 434;
constexpr int16_t kViewMaskedParam = 505;
constexpr int16_t kNameParam = 124;

// ---- select_mask

struct KindIndex {
    int16_t kind = 0, index = 0;
};

// The length must be exact and the payload used up. out is written only after every check, so it
// keeps its old value on failure.
bool read_kind_index(Session* session, const ScriptToken& header, KindIndex* out)
{
    ScriptTokenPayload<4> payload;
    int16_t words[2] = {};
    if (header.length != kSelectMaskLength || !payload.read(session, header) ||
        !payload.reader.item(kItemWords16, words, sizeof words) || !payload.whole())
        return false;
    *out = KindIndex{words[0], words[1]};
    return true;
}

// The chain stops at the first failed write. The recording routine passes a null session, the
// script routine the one it was called with.
bool put_select_mask(Session* session, KindIndex value)
{
    ScriptTokenSink sink(session);
    return sink.header(kTokenSelectMask, 0, kSelectMaskLength) && sink.word(value.kind) &&
           sink.word(value.index);
}

// The labels are expected in this order, each call taking up the text where the one before left
// it. Kinds outside 0 to 4 and indexes outside 0 to 32 are refused.
bool parse_kind_index(const char** text, KindIndex* out)
{
    return script_parse_short(text, "mask_type", &out->kind, 0, kLastKind) &&
           script_parse_short(text, "index", &out->index, 0, kLastIndex);
}

// ---- mask_attributes

struct AttributesToken {
    KindIndex channel;
    uint32_t color = 0;
    uint16_t opacity = 0;
    // view_masked is -1 for kinds without a polarity; the other two are 0 or 1 when they come from
    // the text form.
    int16_t visibility = 0, view_masked = 0, enabled = 0;
    uint8_t name[256] = {};
};

// The writer puts this length in the header and the reader checks against it, so both must go on
// using this one calculation.
int32_t attributes_length(const uint8_t* name)
{
    return kScriptTokenHeaderSize + kAttributesFixedBytes + int32_t(counted_string_stored_size(name[0]));
}

// The write order fixes the offsets that read_attributes and the describe operation rely on: kind
// 0, index 2, colour 4, opacity 8, visibility 10, polarity 12, enabled 14, name 16.
bool put_attributes(Session* session, const AttributesToken& token)
{
    ScriptTokenSink sink(session);
    // Opacity travels as a signed word: 0xFFFF is stored as -1, and the cast in read_attributes
    // brings it back to 0xFFFF.
    const int16_t words[4] = {int16_t(token.opacity), token.visibility, token.view_masked, token.enabled};
    return sink.header(kTokenMaskAttributes, 0, attributes_length(token.name)) &&
           sink.word(token.channel.kind) && sink.word(token.channel.index) &&
           sink.put(&token.color, sizeof token.color, kItemLong32) &&
           sink.put(words, sizeof words, kItemWords16) && sink.counted(token.name);
}

// The name must end the token exactly: its length is the token's.
bool read_attributes(Session* session, const ScriptToken& header, AttributesToken* out)
{
    // Sized for the fixed words and the longest counted name, one count byte and 255 characters.
    ScriptTokenPayload<kAttributesFixedBytes + 256> payload;
    int16_t head[2] = {};
    int16_t words[4] = {};
    if (!payload.read(session, header) || !payload.reader.item(kItemWords16, head, sizeof head) ||
        !payload.reader.item(kItemLong32, &out->color, sizeof out->color) ||
        !payload.reader.item(kItemWords16, words, sizeof words) ||
        !payload.reader.counted_string(out->name, sizeof out->name) || !payload.whole() ||
        header.length != attributes_length(out->name))
        return false;
    // The colour and the name are read straight into out, so after a failure it may be half
    // filled. Callers use it only when the answer is true.
    out->channel = KindIndex{head[0], head[1]};
    out->opacity = uint16_t(words[0]);
    out->visibility = words[1];
    out->view_masked = words[2];
    out->enabled = words[3];
    return true;
}

// Expects the fields in the order print_attributes writes them, name first, so that printed text
// can be read back.
bool parse_attributes(const char** text, AttributesToken* out)
{
    int16_t red = 0, green = 0, blue = 0;
    int32_t opacity = 0;
    if (!script_parse_string(text, out->name) || !parse_kind_index(text, &out->channel) ||
        !script_parse_short(text, "red", &red, 0, 255) ||
        !script_parse_short(text, "green", &green, 0, 255) ||
        !script_parse_short(text, "blue", &blue, 0, 255) ||
        !script_parse_long(text, "opacity", &opacity, -32768, 65535) ||
        !script_parse_short(text, "visibility", &out->visibility, 0, 1) ||
        // -1: the kind has no polarity (recorded as 0xFFFF).
        !script_parse_short(text, "viewMasked", &out->view_masked, -1, 1) ||
        !script_parse_short(text, "enabled", &out->enabled, 0, 1) || !script_parse_end_of_line(text))
        return false;
    // Red 255, green 128, blue 0 gives 0x00FF8000. The top byte is always 0 here, so the no-colour
    // value, printed as 255 0 0, comes back as 0x00FF0000.
    out->color = (uint32_t(red) << 16) | (uint32_t(green) << 8) | uint32_t(blue);
    // Negative input wraps into the unsigned range: -1 is taken as 65535.
    out->opacity = uint16_t(opacity);
    return true;
}

bool print_attributes(const AttributesToken& token)
{
    char line[512];
    // The name has no terminating zero, so its count byte is passed as the precision that ends it.
    std::snprintf(line, sizeof line,
                  "mask_attributes \"%.*s\" mask_type %d index %d red %d green %d blue %d opacity %d "
                  "visibility %d viewMasked %d enabled %d\n",
                  int(token.name[0]), reinterpret_cast<const char*>(token.name + 1), token.channel.kind,
                  token.channel.index, int((token.color >> 16) & 0xFF), int((token.color >> 8) & 0xFF),
                  int(token.color & 0xFF), int(token.opacity), token.visibility, token.view_masked,
                  token.enabled);
    return print_text(line);
}

// The token's values for a node as it is now.
AttributesToken attributes_token_of(const ChannelNode* node, int16_t index)
{
    AttributesToken token;
    token.channel = KindIndex{int16_t(node->kind), index};
    const MaskRecord* mask = mask_of(node);
    // False for the composite, which has no mask, and for a floater's user mask, whose colour and
    // opacity are not recorded. Both get the placeholder colour and opacity 0.
    const bool coloured = mask != nullptr && node->kind != kChannelKindFloaterMask;
    token.color = coloured ? mask->mask_color : kNoMaskColor;
    token.opacity = coloured ? mask->mask_opacity : uint16_t(0);
    token.visibility = channel_is_visible(node) ? 1 : 0;
    token.view_masked =
        node->kind == kChannelKindDocumentMask ? int16_t(mask->viewMasked) : int16_t(kNotApplicable);
    // The cast back is valid because for this kind mask_of returned the user-mask part of a
    // LayerMaskRecord.
    token.enabled = node->kind == kChannelKindLayerMask
                        ? int16_t(static_cast<const LayerMaskRecord*>(mask)->layer_mask_enabled)
                        : int16_t(1);
    copy_counted_cut(node->name, token.name, int(sizeof token.name));
    return token;
}

// Applies the eye, then the kind's own attributes, then the name, and records the result. Colour
// and opacity are used for document masks and layer masks only; for other kinds the token changes
// just the eye and the node's name.
void execute_attributes(const AttributesToken& token)
{
    DocumentRecord* document = front_document();
    ChannelNode* node = find_by_kind_index_in(document, uint32_t(token.channel.kind), token.channel.index);
    // A token that names no existing channel is skipped without an error: the script routine still
    // answers 1.
    if (node == nullptr)
        return;
    // The eye only: the token itself is recorded once, below.
    if (channel_is_visible(node) != (token.visibility != 0))
        set_channel_visibility(document, node, token.visibility != 0);
    if (node->kind == kChannelKindDocumentMask) {
        MaskAttributes attributes;
        attributes.color = token.color;
        attributes.opacity = token.opacity;
        // Any nonzero word becomes 1, so the mask receives 0 or 1 whatever the token held.
        attributes.view_masked = token.view_masked != 0 ? 1 : 0;
        copy_counted_cut(token.name, attributes.name, kMaskNameBytes);
        apply_mask_attributes(document, mask_of(node), attributes);
    } else if (node->kind == kChannelKindLayerMask) {
        // The enabled value is recorded but not applied.
        apply_layer_mask_attributes(document, static_cast<LayerMaskRecord*>(node->mask), token.color,
                                    token.opacity);
    }
    // Has to precede the recording, which reads the name and the other values back from the node.
    copy_counted_cut(token.name, node->name, int(sizeof node->name));
    record_mask_attributes(node);
    // A floater's mask redraws only the selection rectangle; the other kinds redraw the whole
    // document window.
    if (node->kind == kChannelKindFloaterMask)
        picture_invalidate_rect(document, document->selection_rect);
    else
        invalidate_document_window(document);
    if (node->kind != kChannelKindLayerMask)
        redraw_channel_list();
    set_picture_changed(&document->changed, &kPictureChanged);
}

} // namespace

void record_select_mask(const ChannelNode* node)
{
    // Looked up in the front document, so a node from another document's list gives -1 and nothing
    // is recorded.
    const int16_t index = kind_index_in(front_document(), node);
    if (index < 0)
        return;
    (void)put_select_mask(nullptr, KindIndex{int16_t(node->kind), index});
}

void record_mask_attributes(const ChannelNode* node)
{
    const int16_t index = kind_index_in(front_document(), node);
    if (index < 0)
        return;
    (void)put_attributes(nullptr, attributes_token_of(node, index));
}

// One routine serves every operation on the token. It returns 0 when the text or the token cannot
// be read, or when a write or print fails, and 1 otherwise, also for operations it has no case
// for.
uint8_t script_select_mask(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t)
{
    KindIndex value;
    switch (op) {
    case kScriptOpRegister:
        // The keyword and the token number both lead back to this routine, so the text and the
        // binary form share it.
        register_script_keyword("select_mask", script_select_mask);
        register_script_token(kTokenSelectMask, script_select_mask, kChannelTokenFlags);
        return 1;
    case kScriptOpParseText:
        // The end of the line is checked before anything is written, so a line with extra text
        // after the index produces no token.
        return parse_kind_index(context.text, &value) && script_parse_end_of_line(context.text) &&
               put_select_mask(session, value);
    case kScriptOpPrintText: {
        if (!read_kind_index(session, *header, &value))
            return 0;
        // The longest line, with two six-character numbers, takes 43 bytes including the
        // terminating zero.
        char line[64];
        std::snprintf(line, sizeof line, "select_mask mask_type %d index %d\n", value.kind, value.index);
        return print_text(line);
    }
    case kScriptOpExecute: {
        if (!read_kind_index(session, *header, &value))
            return 0;
        DocumentRecord* document = front_document();
        ChannelNode* node = find_by_kind_index_in(document, uint32_t(value.kind), value.index);
        // A missing channel counts as done, so the script is not told of a failure.
        if (node == nullptr)
            return 1;
        // The click records the selection itself when it makes one.
        click_channel_in(document, node, false);
        redraw_channel_list();
        return 1;
    }
    case kScriptOpDescribe: {
        // Taken before the payload is read, because reading moves the session on and the offsets
        // below count from the payload's start.
        const int32_t position = session_tell(session);
        if (!read_kind_index(session, *header, &value))
            return 0;
        describe_param_short_range(kKindParam, position, 0, kLastKind);
        describe_param_short_range(kIndexParam, position + 2, 0, kLastIndex);
        return 1;
    }
    }
    return 1;
}

uint8_t script_mask_attributes(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                               int16_t)
{
    AttributesToken token;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("mask_attributes", script_mask_attributes);
        register_script_token(kTokenMaskAttributes, script_mask_attributes, kChannelTokenFlags);
        return 1;
    case kScriptOpParseText:
        // The token is written only after the whole line has parsed, so a bad line leaves nothing
        // half written.
        return parse_attributes(context.text, &token) && put_attributes(session, token);
    case kScriptOpPrintText:
        return read_attributes(session, *header, &token) && print_attributes(token);
    case kScriptOpExecute:
        if (!read_attributes(session, *header, &token))
            return 0;
        execute_attributes(token);
        return 1;
    case kScriptOpDescribe: {
        const int32_t position = session_tell(session);
        if (!read_attributes(session, *header, &token))
            return 0;
        describe_param_short_range(kKindParam, position, 0, kLastKind);
        describe_param_short_range(kIndexParam, position + 2, 0, kLastIndex);
        // The offsets repeat the layout put_attributes writes, and have to change with it.
        describe_param_long(kColorParam, position + 4);
        describe_param_ushort_range(kOpacityParam, position + 8, 0, 0xFFFF, 1, 0);
        describe_param_short_range(kVisibilityParam, position + 10, 0, 1);
        describe_param_short_range(kViewMaskedParam, position + 12, 0, 1);
        // What remains after the header and the 16 fixed bytes is the stored name, count byte
        // included. read_attributes has already matched this length to the name, so it cannot be
        // negative.
        describe_param_bytes(kNameParam, position + kAttributesFixedBytes,
                             header->length - kScriptTokenHeaderSize - kAttributesFixedBytes);
        return 1;
    }
    }
    return 1;
}
